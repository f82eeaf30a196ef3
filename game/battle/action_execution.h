// ExecuteAction: one action of a battle unit carried out on a battle state, from the move or the blow to
// the end of the unit's turn, described as a list of visual steps.
#pragma once

#include "game/battle/action_steps.h"
#include "game/battle/battle_state.h"

// Carries out the action (copied on entry) and fills the list, emptied first, with its steps in order.
void ExecuteAction(TBattleState& state, const TBattleAction& action, TActionList& list);
