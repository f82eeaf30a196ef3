// The end of a battle: the strength of a side before and after the fight, the winner, and the experience
// each side hands out to its units in proportion to what they earned.
#pragma once

#include "game/battle/battle_state.h"

#include <cstdint>

// Sets the side's Strength and StrengthLeft from its units 1..StartCount (summons do not count).
void CalcArmyStrength(TBattleArmy& side);

// Decides the winner, measures both sides and hands out the experience in the state, then copies both
// sides out whole.
void SettleBattleResults(TBattleState& state, TBattleArmy& side1, TBattleArmy& side2);

// The ratio factor of side a against its opponent o (value x 10,000) under the cap C (value x 10,000).
int64_t ExperienceRatio(int32_t ownStrength, int32_t otherStrength, int64_t cap);
