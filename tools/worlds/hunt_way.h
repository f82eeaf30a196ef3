// The way of a hunt across the campaign map, as the outside player chooses it from a quicksave read back:
// straight at the army hunted, or round another army that stands in the way (a walk that passes within
// three cells of a hostile army is a battle with it), and which of the points found on the screen may be
// the hunted army's figure rather than another's.
#pragma once

#include "tools/worlds/screen_search.h"

#include <vector>

namespace outside {

// A place on the campaign map in cells: x to the east, z to the north, as a save holds it.
struct MapPlace {
    double X = 0, Z = 0;
};

// Another army on the map that the hero's walk must keep clear of: its number in the save and its place.
struct ArmyInTheWay {
    int Number = 0;
    MapPlace Place;
};

// How near the walk of a hunt passes another army, in cells: three cells start a battle, and the armies walk
// on while the hero walks.
inline constexpr double HuntClearance = 8;

// The least distance between the place and the straight walk from one place to another.
double DistanceToWalk(MapPlace place, MapPlace from, MapPlace to);

// The straight walk from one place to another passes none of the armies nearer than the clearance.
bool WalkClear(MapPlace from, MapPlace to, const std::vector<ArmyInTheWay>& others, double clearance);

// Where one hop of a hunt heads: the army hunted itself (Around -1) when the straight walk there (up to three
// cells short of it, where its battle starts) is clear of the other armies; else a place beside the first
// army in the way (Around its number) from which the walk on to the army hunted is clear, the shortest such
// way first. When no way round keeps the clearance, the way round that keeps farthest from the armies; when
// none keeps out of a battle's reach by a cell (an army beside the one hunted), the army hunted itself.
struct HuntWay {
    MapPlace Toward;
    int Around = -1;
};
HuntWay ChooseHuntWay(MapPlace hero, MapPlace hunted, const std::vector<ArmyInTheWay>& others,
                      double clearance = HuntClearance);

// The candidates for the hunted army's figure on the screen without those that lie nearer another army's
// estimated place on the screen than the hunted army's (a click there would send the hero at that army),
// in their order.
std::vector<ScreenPoint> NearerTheHunted(const std::vector<ScreenPoint>& candidates, ScreenPoint hunted,
                                         const std::vector<ScreenPoint>& others);

} // namespace outside
