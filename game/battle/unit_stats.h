// The recomputation of a battle unit's fighting values from its natural values and everything lasting
// that acts on it: running spells, the stance, stun, fear, armour damage, used items, auras of its
// neighbours and leaders, the place and the time. With a trial spell it writes only the active copy and
// makes the unit the battle's acting unit.
#pragma once

#include <cstdint>

struct TBattleState;

// Recomputes the unit's battle values: trial 0 the current values (and clears the acting unit), a trial
// spell above 0 or -1 the active copy (the unit becomes the acting unit).
void RecalcUnitStats(TBattleState& state, int32_t army, int32_t unit, bool friendly, int32_t power,
                     int32_t slotValue, int32_t trialSpell);
