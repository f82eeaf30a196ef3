// The turn flow of a battle: who acts next, the start of a new turn and the end of the battle by turns.
// NextBattleStep asks the battle AI (ChooseUnitAction) for the action of the unit whose turn it is; the
// turn order is the battle's own ActorOrderScore.
#pragma once

#include "game/battle/battle_state.h"

#include <cstdint>

// Decides whose action comes next and fills the action; true when the caller should carry it out now
// (codes other than 28 "no action" and 30 "not now").
bool NextBattleStep(TBattleState& state, TBattleAction& action);
// Begins the next turn: CurTurn + 1, turn damage booked, every living unit's actions refilled; returns
// BattleOver (a side without living units, or CurTurn reaching BattleEndTurn).
bool StartNewTurn(TBattleState& state);
