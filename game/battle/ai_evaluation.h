// The battle AI's rating of every unit on the field before a decision: the damage it is likely to take
// before it acts again, the damage it can deal and what it is worth. The figures go into the unit's
// CurrentEvaluation, or into its TrialEvaluation while a trial unit is set (ActingArmy above 0).
#pragma once

#include "game/battle/battle_state.h"

#include <cstdint>

// Rates every unit of both armies (army 1 then 2, slots ascending) with respect to the acting unit.
// Nothing is allocated.
void EvaluateUnits(TBattleState& state, int32_t actingArmy, int32_t actingSlot);

// The record EvaluateUnits writes for the state as it stands.
TUnitEvaluation& EvaluationRecord(const TBattleState& state, TPersonage& unit);

// Test support: with false each enemy's cut reach map is rebuilt for every unit rated instead of once
// per evaluation (the figures must not differ).
void SetEvaluationMapCache(bool enabled);
