// The call of the action rules into the battle AI's maps: the Engaged flag of a unit.
#pragma once

#include <cstdint>

struct TBattleState;

// Sets the unit's Engaged flag when one of its six neighbours holds a unit hostile to it (for a unit under
// eInsanity, one of its own army), else clears it.
void UpdateEngaged(TBattleState& state, int32_t army, int32_t slot);
