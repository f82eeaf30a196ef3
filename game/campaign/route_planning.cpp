// Which armies plan in a frame, and one plan: every candidate target a start of the army's tracker, places
// to avoid as penalties, one spread from all targets to the army.
#include "engine/path_finder.h"
#include "game/campaign/ai_rules.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_relations.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/path_grid.h"
#include "game/campaign/scenario_tables.h"
#include "game/campaign/target_choice.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int32_t ReplanBudgetDivisor = 15;

// The cast keeps a negative column from overwriting the row bits.
int32_t Pack(int32_t x, int32_t z) {
    return (z << 16) | static_cast<uint16_t>(x);
}

// Reads the table that PlanRoute refreshes for the planning army; an army beyond its end gets 0,
// which AddCandidates skips.
int32_t Distance(int32_t army) {
    return static_cast<size_t>(army) < ArmyDistances.size() ? ArmyDistances[static_cast<size_t>(army)] : 0;
}

// Enters the army's standing target with cost 1. An index out of range adds nothing, so the
// tracker may be left without a start, and PlanRoute then finds no route.
void AddCurrentTarget(int32_t a, TMapArmy& m, TPF_Tracker& t) {
    switch (m.TargetKind) {
    case TArmyTargetKind::Building:
        if (m.TargetIndex >= 1 && m.TargetIndex <= MapBuildings.Count)
            t.AddStart(static_cast<uint32_t>(
                           Pack(MapBuildings[m.TargetIndex].CellX, MapBuildings[m.TargetIndex].CellZ)),
                       1);
        break;
    case TArmyTargetKind::Army:
        if (m.TargetIndex >= 0 && m.TargetIndex <= MapArmyCount) {
            t.AddStart(static_cast<uint32_t>(ArmyCell(MapArmy(m.TargetIndex))), 1);
            // Also exempts the target from the penalties of AvoidNearbyArmies.
            ArmyRelation(a, m.TargetIndex).Pursuing = 1;
        }
        break;
    case TArmyTargetKind::MapPoint:
        if (m.TargetIndex >= 1 && m.TargetIndex <= MapPoints.Count)
            t.AddStart(
                static_cast<uint32_t>(Pack(MapPoints[m.TargetIndex].CellX, MapPoints[m.TargetIndex].CellZ)),
                1);
        break;
    default:
        break;
    }
}

// Rates armies in sight, buildings and patrol points as further targets. For armies and buildings
// the sign of the rating decides: above 0 a target, below 0 a penalty around the place, 0 neither.
void AddCandidates(int32_t a, TMapArmy& m, TPF_Tracker& t) {
    // A hidden army looks for no other armies, but still considers buildings and patrol points.
    if (m.Hidden == 0) {
        const int32_t sight = ArmySightRange[std::min<size_t>(m.Kind, ArmySightRange.size() - 1)];
        for (int32_t d = 0; d <= MapArmyCount; ++d) {
            const int32_t e = Distance(d);
            if (e <= 0 || e > sight)
                continue;
            const int32_t v = AI_Army_TargetToArmy(a, d);
            const int32_t cell = ArmyCell(MapArmy(d));
            if (v < 1) {
                ArmyRelation(a, d).Pursuing = 0;
                if (v < 0)
                    t.AddPenalty(static_cast<uint32_t>(cell), -v, 4);
            } else if (IsCellInArmyArea(a, cell)) {
                ArmyRelation(a, d).Pursuing = 1;
                AddRouteTarget(a, cell, v, 1);
            }
        }
    }
    for (int32_t b = 1; b <= BuildingCount && b <= MapBuildings.Count; ++b) {
        const TMapBuilding& def = MapBuildings[b];
        const int32_t cell = Pack(def.CellX, def.CellZ);
        // A building without a title or outside the army's area is neither a target nor a penalty.
        if (b > MapBuildingTexts.Count || MapBuildingTexts[b].Title.empty() || !IsCellInArmyArea(a, cell))
            continue;
        const int32_t v = AI_Army_TargetToBuilding(a, b);
        if (v > 0)
            AddRouteTarget(a, cell, v, 0);
        else if (v < 0)
            t.AddPenalty(static_cast<uint32_t>(cell), -v, 4);
        // Added whatever the rating was, so such a building can be a target and carry a penalty at
        // once. Both range tests depend on the order of the enum values.
        if (m.Kind >= akWerwolf && m.Kind <= akUndeads && def.Kind >= bkMonastery && def.Kind <= bkChapel)
            t.AddPenalty(static_cast<uint32_t>(cell), 32, 2);
    }
    const int32_t own = ArmyCell(m);
    for (int32_t i = 0; i < m.PatrolPointCount && i < 4; ++i) {
        TPatrolPoint& p = m.PatrolPoints[i];
        // Column 0 marks an unused entry.
        if (p.Column == 0)
            continue;
        const int32_t cell = Pack(p.Column, p.Row);
        if (GetPathCost(cell) != 0 && cell != own)
            AddRouteTarget(a, cell, MainAIOptions[std::min<size_t>(m.AIProfile, 4)].RandomTargetPriority, 2);
        else
            p = TPatrolPoint{};
    }
}

// Must run after the targets are added, because the Pursuing marks set there keep a pursued army
// from being avoided. It applies only while ProximityWatch is set and the hero is no more than 64
// away.
void AvoidNearbyArmies(int32_t a, TPF_Tracker& t) {
    if (ProximityWatch == 0 || Distance(PlayerArmyIndex) > 64)
        return;
    for (int32_t g = 0; g <= MapArmyCount; ++g) {
        const int32_t e = Distance(g);
        const TMapArmy& o = MapArmy(g);
        if (e < 2 || e > 5 || ArmyRelation(a, g).Pursuing != 0 || o.Building != 0)
            continue;
        t.AddPenalty(static_cast<uint32_t>(ArmyCell(o)), 4, 1);
        if (ArmyTracker(g).KeyPointCount > 0) {
            // Heading is in ten-thousandths of a radian. An army with a route is also avoided two
            // cells ahead: heading 15708 gives a sine near 1 and a cosine near 0, so the penalty
            // lies at column + 2 in the same row.
            const long double h = static_cast<long double>(o.Heading) / 10000;
            const auto x = static_cast<int32_t>(std::nearbyint(2 * std::sin(h) + o.CellX));
            const auto z = static_cast<int32_t>(std::nearbyint(2 * std::cos(h) + o.CellZ));
            t.AddPenalty(static_cast<uint32_t>(Pack(x, z)), 4, 1);
        }
    }
}

// One plan of army a; heroGoal is the hero's (army 0) goal, unused for the others.
bool PlanRoute(int32_t a, const THeroGoal& heroGoal) {
    TMapArmy& m = MapArmy(a);
    const int32_t own = ArmyCell(m);
    const int32_t heroTarget = Pack(heroGoal.Cell.Column, heroGoal.Cell.Row);
    // Leaves before the tracker is touched, so its previous contents stay.
    if (a == PlayerArmyIndex && own == heroTarget)
        return false;
    UpdateArmyDistances(a);
    TPF_Tracker& t = ArmyTracker(a);
    // The tracker keeps its starts and penalties between plans, so those of the last plan must go
    // first.
    t.ClearStarts();
    t.ResetPenalty();
    const bool pursuit = a == PlayerArmyIndex && heroGoal.Army > 0;
    if (a == PlayerArmyIndex) {
        if (pursuit) {
            // The pursued army's cell may be blocked in the grid, which would make it unreachable.
            // It is opened for this plan only, with at least cost 1; the end of the function puts
            // the map cell's PathCost back, so no return may come in between.
            const uint8_t fallback = MapCellOf(heroTarget).TerrainCost;
            SetPathCost(heroTarget, fallback != 0 ? fallback : 1);
            ArmyRelation(a, heroGoal.Army).Pursuing = 1;
        }
        t.AddStart(static_cast<uint32_t>(heroTarget), 0);
    } else {
        AddCurrentTarget(a, m, t);
        // An army with a standing target considers others only when KeepsScanning is set.
        if (m.TargetKind == TArmyTargetKind::None || m.KeepsScanning != 0)
            AddCandidates(a, m, t);
    }
    AvoidNearbyArmies(a, t);
    bool started = false;
    // A cell outside the grid or blocked cannot be reached: the result is known without flooding the grid.
    const bool reachable = GetPathCost(own) != 0 && t.StartCount > 0;
    if (reachable)
        t.Spread(static_cast<uint32_t>(own), true);
    if (!reachable || !t.Reached) {
        // Without a route the tracker is reduced to the army's own cell, so no stale path remains.
        t.SetSinglePoint(static_cast<uint32_t>(own));
    } else {
        t.TracePath(static_cast<uint32_t>(own), true);
        if (t.KeyPointCount >= 1) {
            RestartArmyPath(a, false);
            started = true;
        }
    }
    if (pursuit)
        SetPathCost(heroTarget, MapCellOf(heroTarget).PathCost);
    return started;
}

} // namespace

// Lowers the cost of targets nearer than 32 cells, more strongly in mode 0 than in mode 1. Cost 30
// at distance 16 becomes 30 / 3 = 10 in mode 0 and 30 / 2 = 15 in mode 1; mode 2 and distances
// from 32 on leave it unchanged.
int32_t RouteTargetCost(int32_t e, int32_t cost, int32_t mode) {
    if (e >= 32 || mode == 2)
        return cost;
    const long double step = mode == 0 ? 8 : 16;
    const long double divisor = std::nearbyint((1 + (32 - e) / step) * 10000) / 10000;
    return static_cast<int32_t>(std::nearbyint(cost / divisor));
}

void AddRouteTarget(int32_t army, int32_t cell, int32_t cost, int32_t mode) {
    const int32_t e = CellDistance(cell, ArmyCell(MapArmy(army)));
    ArmyTracker(army).AddStart(static_cast<uint32_t>(cell), RouteTargetCost(e, cost, mode));
}

THeroGoal RecordedHeroGoal() {
    return {HeroTargetCell, HeroTargetArmy};
}

bool PlanHeroRoute(const THeroGoal& goal) {
    return PlanRoute(PlayerArmyIndex, goal);
}

bool PlanArmyRoute(int32_t a) {
    return PlanRoute(a, a == PlayerArmyIndex ? RecordedHeroGoal() : THeroGoal{});
}

// Picks the armies first, from priority 5 down to 1, and plans them afterwards. The result tells
// whether the hero was among them, not whether a route was found.
bool ScheduleReplanning() {
    std::vector<int32_t> lists[2];
    // With MapArmyCount 44 this is 45 / 15 = 3, so lower priorities are accepted until four armies
    // have been taken.
    const int32_t budget = (MapArmyCount + 1) / ReplanBudgetDivisor;
    int32_t taken = 0;
    size_t current = 0;
    for (int32_t j = 5; j >= 1; --j)
        for (int32_t a = 0; a <= MapArmyCount && static_cast<size_t>(a) < ReplanPriorities.size(); ++a) {
            int32_t& priority = ReplanPriorities[static_cast<size_t>(a)];
            if (priority != j || MapArmy(a).WaitUntil > MapTime)
                continue;
            // Priority 5 ignores the budget but still counts towards it.
            if (j == 5 || taken < budget + 1) {
                lists[current].push_back(a);
                priority = 0;
                --ReplanWaiting;
                ++taken;
                // Alternating between the lists changes the planning order: armies picked as A, B,
                // C, D are planned as A, C, B, D.
                current = 1 - current;
            } else {
                // An army passed over moves up one step, so it reaches 5 after a few calls and
                // cannot wait forever behind others. As j counts down, it is not met again in this
                // call.
                priority = j + 1;
            }
        }
    bool hero = false;
    for (const std::vector<int32_t>& list : lists)
        for (int32_t a : list) {
            hero = hero || a == PlayerArmyIndex;
            PlanArmyRoute(a);
        }
    return hero;
}
