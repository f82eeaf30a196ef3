#include "tools/worlds/hunt_way.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace outside {

namespace {

// The least distance of the walk to any of the armies (infinity for none).
double LeastClearance(MapPlace from, MapPlace to, const std::vector<ArmyInTheWay>& others) {
    double least = std::numeric_limits<double>::infinity();
    for (const ArmyInTheWay& o : others)
        least = std::min(least, DistanceToWalk(o.Place, from, to));
    return least;
}

double Distance(MapPlace a, MapPlace b) {
    return std::hypot(a.X - b.X, a.Z - b.Z);
}

// Where a walk at the army hunted ends: three cells short of it, where its battle starts.
MapPlace BattleReach(MapPlace from, MapPlace hunted) {
    const double length = Distance(from, hunted);
    if (length <= 3)
        return from;
    return {hunted.X + (from.X - hunted.X) * 3 / length, hunted.Z + (from.Z - hunted.Z) * 3 / length};
}

// A way round that keeps at least this far from every army does not meet one: the three cells of a battle
// and one more.
constexpr double LeastWayRound = 4;

} // namespace

double DistanceToWalk(MapPlace place, MapPlace from, MapPlace to) {
    const double dx = to.X - from.X, dz = to.Z - from.Z, length2 = dx * dx + dz * dz;
    const double along =
        length2 <= 0 ? 0
                     : std::clamp(((place.X - from.X) * dx + (place.Z - from.Z) * dz) / length2, 0.0, 1.0);
    return Distance(place, {from.X + dx * along, from.Z + dz * along});
}

bool WalkClear(MapPlace from, MapPlace to, const std::vector<ArmyInTheWay>& others, double clearance) {
    return LeastClearance(from, to, others) >= clearance;
}

HuntWay ChooseHuntWay(MapPlace hero, MapPlace hunted, const std::vector<ArmyInTheWay>& others,
                      double clearance) {
    if (WalkClear(hero, BattleReach(hero, hunted), others, clearance))
        return {hunted, -1};
    // The army in the way that the hero would reach first.
    const double dx = hunted.X - hero.X, dz = hunted.Z - hero.Z, length2 = std::max(dx * dx + dz * dz, 1e-9);
    const ArmyInTheWay* first = nullptr;
    double firstAlong = std::numeric_limits<double>::infinity();
    for (const ArmyInTheWay& o : others) {
        if (DistanceToWalk(o.Place, hero, hunted) >= clearance)
            continue;
        const double along = ((o.Place.X - hero.X) * dx + (o.Place.Z - hero.Z) * dz) / length2;
        if (along < firstAlong) {
            firstAlong = along;
            first = &o;
        }
    }
    // Places on rings round it, every 15 degrees: the way through one of them that keeps the clearance on
    // both of its walks and is shortest; failing that, the one that keeps farthest from the armies.
    MapPlace best = hunted;
    double bestClear = -1, bestLength = std::numeric_limits<double>::infinity();
    for (const double radius : {clearance * 1.5, clearance * 2.5, clearance * 4}) {
        for (int step = 0; step < 24; ++step) {
            const double angle = step * std::numbers::pi / 12;
            const MapPlace by{first->Place.X + radius * std::cos(angle),
                              first->Place.Z + radius * std::sin(angle)};
            const double clear = std::min({LeastClearance(hero, by, others),
                                           LeastClearance(by, BattleReach(by, hunted), others), clearance});
            const double length = Distance(hero, by) + Distance(by, hunted);
            if (clear > bestClear + 1e-9 || (clear > bestClear - 1e-9 && length < bestLength)) {
                best = by;
                bestClear = clear;
                bestLength = length;
            }
        }
    }
    // An army that stands so near the one hunted that no way round keeps clear of it: straight on.
    if (bestClear < LeastWayRound)
        return {hunted, -1};
    return {best, first->Number};
}

std::vector<ScreenPoint> NearerTheHunted(const std::vector<ScreenPoint>& candidates, ScreenPoint hunted,
                                         const std::vector<ScreenPoint>& others) {
    const auto distance = [](ScreenPoint a, ScreenPoint b) {
        return std::hypot(double(a.X - b.X), double(a.Y - b.Y));
    };
    std::vector<ScreenPoint> kept;
    for (const ScreenPoint& p : candidates)
        if (std::none_of(others.begin(), others.end(),
                         [&](ScreenPoint o) { return distance(p, o) < distance(p, hunted); }))
            kept.push_back(p);
    return kept;
}

} // namespace outside
