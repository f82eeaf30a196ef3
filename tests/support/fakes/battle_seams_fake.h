// A stand-in for what the action rules read of the campaign: the unit types of summoned ghosts (campaign
// AI rules). The definition is weak: a real definition linked into the same program takes its place.
#pragma once

namespace fakes {

// Every SummonGhostIndex entry back to 0.
void ResetBattleSeamsFake();

} // namespace fakes
