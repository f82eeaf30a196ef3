// Stand-ins for what the action rules call outside their own files while it is not built: the unit types
// of summoned ghosts (campaign AI rules) and the Engaged flag of the battle AI's maps. The definitions
// are weak: a real definition linked into the same program takes their place.
#pragma once

#include <cstdint>

namespace fakes {

// Every SummonGhostIndex entry back to 0 and the call count to 0.
void ResetBattleSeamsFake();
// Calls of UpdateEngaged since the reset.
int32_t UpdateEngagedCalls();

} // namespace fakes
