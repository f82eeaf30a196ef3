// The recomputation of a battle unit's fighting values from its natural values and everything lasting
// that acts on it: running spells, the stance, stun, fear, armour damage, used items, auras of its
// neighbours and leaders, the place and the time. With a trial spell it writes only the active copy and
// makes the unit the battle's acting unit.
#pragma once

#include "game/battle/unit_rules_seam.h"
