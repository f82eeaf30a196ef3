// A simple deterministic action chooser that stands in for the battle AI's decision in seeded battles:
// a wounded unit drinks a healing potion, a caster heals the most wounded friend, summons or strikes
// with the first spell that has a target, a fighter or archer strikes the first enemy it can, else it
// steps one cell towards the nearest enemy (once a turn), takes its stance or passes.
#pragma once

#include "game/battle/battle_state.h"

bool StandInChooseAction(TBattleState& state, TBattleAction& action);
