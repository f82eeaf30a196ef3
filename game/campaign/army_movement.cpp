/*
 * Moves armies across the map and decides when a beaten army comes back. MoveArmy spends a span of
 * time on one army: Walk follows the key points of its tracker, and entering a new cell updates
 * the building, the step budget and the target. A route that ends leads to a request for
 * replanning, new patrol points and perhaps a wait. Walking goes along Heading, not straight at
 * the key point, so a new path needs RestartArmyPath first, which sets position and heading.
 * Positions are in cells, while headings, speeds and distances are mostly whole numbers scaled by
 * 10,000.
 */
#include "game/campaign/army_movement.h"

#include "engine/game_clock.h"
#include "engine/records.h"
#include "engine/support_folders.h"
#include "game/campaign/ai_rules.h"
#include "game/campaign/campaign_ai_guard.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_relations.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/path_grid.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_keywords.h"
#include "game/core/unit_types.h"

#include <algorithm>
#include <cmath>

// Nonzero lets MoveArmy look for armies closing in after a step.
uint8_t ProximityWatch = 1;
// Map time at which the player's army last entered a new cell.
int64_t HeroLastStepTime = 0;

namespace {

// Cells a computer army may enter on one route before it asks for a new plan; a route to another
// army gets half, 7, because that target moves.
constexpr int32_t RouteStepBudget = 15;
constexpr int32_t PathCostOfZero = 4;
constexpr int32_t LowestTravelerCost = 5;
constexpr long double WalkFactor = 190;
// Two cells, scaled by 10,000.
constexpr int64_t ArrivalRadius = 20000;
// 15 degrees in radians; smaller turns are shown at once.
constexpr long double TurnSnapAngle = 0.2617993877991494L;
// Half a turn, 3.14 radians, takes about 500 ms.
constexpr long double TurnMsPerRadian = 159.2L;
constexpr int32_t WatchHeroDistance = 64;
constexpr int32_t WatchArmyDistance = 9;
constexpr int32_t UrgentDistance = 5;
constexpr long double HostileSpeed = 0.8L, NeutralSpeed = 0.9L;
constexpr int32_t PatrolDrawLimit = 64;

TArmyMotionState& Motion(int32_t a) {
    // Throws instead of reading outside the list when an army has no motion record.
    if (a < 0 || static_cast<size_t>(a) >= ArmyMotionStates.size())
        throw CampaignAIError("army " + std::to_string(a) + " has no motion state");
    return ArmyMotionStates[static_cast<size_t>(a)];
}

int64_t NowTicks() {
    // Turns are timed with the game clock and not with MapTime; the factor brings milliseconds to
    // the unit of TurnStart and TurnEnd.
    return static_cast<int64_t>(GameClockProc(true)) * 10000;
}

int32_t Pack(int64_t x, int64_t z) {
    // X goes into the low 16 bits and Z into the high ones: x 3, z 2 gives 2 x 65,536 + 3 =
    // 131,075. The masks keep a negative X from spilling into Z.
    return static_cast<int32_t>((static_cast<uint32_t>(z & 0xFFFF) << 16) |
                                static_cast<uint32_t>(x & 0xFFFF));
}

int32_t BuildingCell(int32_t b) {
    const TMapBuilding& d = MapBuildings[b];
    return Pack(static_cast<uint16_t>(d.CellX), static_cast<uint16_t>(d.CellZ));
}

// The tracker's current key point when the army has a path to walk.
bool CurrentPoint(const TPF_Tracker& t, TPFKeyPoint& point) {
    // Positions count from 1, with element 0 unused. When there is no current point the caller's
    // value stays as it was.
    if (t.KeyPointCount < 1 || t.Position < 1 || t.Position > t.KeyPointCount ||
        static_cast<size_t>(t.Position) >= t.KeyPoints.size())
        return false;
    point = t.KeyPoints[static_cast<size_t>(t.Position)];
    return true;
}

int32_t WaitInFieldMinutes(const TMapArmy& m) {
    // A profile without a row in MainAIOptions is reported as a fault rather than read past the
    // table.
    if (m.AIProfile >= MainAIOptions.size())
        throw CampaignAIError("AI profile " + std::to_string(m.AIProfile) + " outside 0..4");
    return MainAIOptions[m.AIProfile].TimeWaitInField;
}

// The end of a route for a computer army: replanning, new patrol points and a wait in the field.
void RouteEnded(int32_t a, int32_t priority) {
    TMapArmy& m = MapArmy(a);
    // An army that was chasing another one is replanned with priority 5, whatever the caller asked
    // for.
    RequestReplanning(a, m.TargetKind == TArmyTargetKind::Army ? 5 : priority);
    PickPatrolPoints(a);
    // With a target still set the army must stay ready to go on, so it waits only without one.
    if (m.WaitsInField != 0 && m.TargetKind == TArmyTargetKind::None)
        SetArmyWait(a, TArmyWaitKind::InField, WaitInFieldMinutes(m));
}

// The hire stock value of a building: count x unit value over the slots with a unit type and stock.
int64_t HireStockValue(int32_t b) {
    int64_t value = 0;
    for (const THireSlot& slot : BuildingState(b).HireSlots) {
        // Empty slots and sold-out ones add nothing, so a building with nothing to hire is worth
        // 0.
        if (slot.UnitType < 0 || slot.Available <= 0)
            continue;
        const TPersonage* type = UnitTypes.Find(slot.UnitType);
        value += static_cast<int64_t>(slot.Available) * (type != nullptr ? type->Strength : 0);
    }
    return value;
}

// The reactivation place: the first rule that yields a building; in each rule the first building with
// the greatest value.
int32_t RespawnBuilding(int32_t a, const TIntArray& list) {
    const TMapArmy& m = MapArmy(a);
    // Element 0 is the count and is held to the real length; the caller has already made sure that
    // the list is not empty.
    const int32_t count = std::min<int32_t>(list[0], static_cast<int32_t>(list.size()) - 1);
    // Returns the building whose value rises above the starting bound, or 0. A start of -1 lets an
    // owned building with a garrison strength of 0 win, while a start of 0 leaves out buildings
    // without hire stock.
    auto best = [&](int64_t start, auto&& value) {
        int32_t found = 0;
        int64_t top = start;
        for (int32_t i = 1; i <= count; ++i) {
            const int32_t b = list[static_cast<size_t>(i)];
            int64_t v = 0;
            if (value(b, v) && v > top) {
                top = v;
                found = b;
            }
        }
        return found;
    };
    int32_t b = 0;
    if (m.RespawnAtOwned != 0)
        b = best(-1, [&](int32_t k, int64_t& v) {
            // A building held by an army linked to this one counts as its own.
            const int32_t owner = BuildingState(k).Owner;
            if (owner != a && !(owner >= 0 && MapArmy(owner).LinkedArmy == a))
                return false;
            v = MapArmy(BuildingObjectIndex(k)).Strength;
            return true;
        });
    if (b == 0 && m.RespawnAtGroup != 0)
        b = best(0, [&](int32_t k, int64_t& v) {
            if (BuildingState(k).OwnerGroup != m.Group)
                return false;
            v = HireStockValue(k);
            return true;
        });
    if (b == 0 && m.RespawnAtFriendly != 0)
        b = best(0, [&](int32_t k, int64_t& v) {
            // Buildings are passed to GetRelation as negative numbers; only a negative relation
            // rules one out, so neutral ones qualify.
            if (GetRelation(a, -k, false) < 0)
                return false;
            // Distance lowers the value: a stock of 1200 five cells away gives 1200 / 6 = 200 and
            // loses to a stock of 300 in the army's own cell. Whole-number division can bring a
            // small, far stock to 0, which then cannot win.
            v = HireStockValue(k) / (CellDistance(ArmyCell(m), BuildingCell(k)) + 1);
            return true;
        });
    return b;
}

bool ArmyActiveBody(int32_t a) {
    ReseedFromMapTime(a, MapMinutes, 0);
    TMapArmy& m = MapArmy(a);
    // An active army still holds back until the map time has passed its ActiveFrom minute.
    if (m.Active != 0)
        return MapTime > static_cast<int64_t>(m.ActiveFrom) * TicksPerMinute;
    if (m.Defeated == 0 || m.RespawnPending == 0 || m.CanRespawn == 0)
        return false;
    if (m.Kind >= BuildingKindLists.size())
        throw CampaignAIError("army kind " + std::to_string(m.Kind) + " outside 0..14");
    const TIntArray& list = BuildingKindLists[m.Kind];
    if (list.empty() || list[0] <= 0)
        return false;
    // The waiting time runs from the defeat: 2 days are 2 x 1440 = 2880 minutes, turned into
    // ticks.
    if (MapTime <= static_cast<int64_t>(m.RespawnDays) * 1440 * TicksPerMinute + m.DefeatTime)
        return false;
    // Without a fitting building the pending return is cancelled, so it is not tried again on
    // every call. The answer is false even when the army was just activated, so it does not act in
    // this same call.
    const int32_t b = RespawnBuilding(a, list);
    if (b > 0)
        ActivateArmy(a, b);
    else
        m.RespawnPending = 0;
    return false;
}

bool IsNight() {
    return std::find(std::begin(NightPeriods), std::end(NightPeriods), DayPeriod) != std::end(NightPeriods);
}

// The path cost C of a step: 0 counts as 4; a leader with tTraveler lowers a cost above 5, to 5 at least.
int64_t StepCost(int32_t a, int64_t cost) {
    // Walk divides by the cost, so a 0 must not get through.
    if (cost == 0)
        cost = PathCostOfZero;
    const TPersonage& leader = ArmyUnit(a, 1);
    // With a bonus of 3, a cost of 10 becomes 7 and a cost of 7 becomes 5; costs of 5 and less
    // stay as they are.
    if (cost > LowestTravelerCost && leader.BonusSet.Has(Ord(TBonusType::tTraveler)))
        cost = std::max<int64_t>(LowestTravelerCost, cost - BonusValues[Ord(TBonusType::tTraveler)]);
    return cost;
}

void ShowTurn(TMapArmy& m, TArmyMotionState& motion) {
    const int64_t now = NowTicks();
    if (motion.Turning != 0 && now < motion.TurnEnd && motion.TurnEnd != motion.TurnStart) {
        // f is the share of the turn still to come x 10,000, and that share of TurnDelta is taken
        // off the final heading. Halfway through a turn of 10,000 toward 15,708 the army is shown
        // at 10,708. Only the picture lags: the walk uses Heading from the start.
        const int64_t f = RoundToInt64(static_cast<long double>(motion.TurnEnd - now) /
                                       static_cast<long double>(motion.TurnEnd - motion.TurnStart) * 10000);
        m.ShownHeading = RoundToInt64(
            (static_cast<long double>(m.Heading) * 10000 - static_cast<long double>(motion.TurnDelta) * f) /
            10000);
    } else {
        m.ShownHeading = m.Heading;
        motion.Turning = 0;
    }
}

// Target reached on entering a cell: a building or an army within 2 cells in the same building, a map
// point within 2 cells.
void CheckTargetReached(int32_t a) {
    TMapArmy& m = MapArmy(a);
    const int32_t here = ArmyCell(m);
    bool reached = false;
    // Being near is not enough: the army must also have entered the target building. For an army
    // target both must be in the same building or both in the open.
    if (m.TargetKind == TArmyTargetKind::Building)
        reached =
            static_cast<int64_t>(CellDistance(here, BuildingCell(m.TargetIndex))) * 10000 <= ArrivalRadius &&
            m.Building == m.TargetIndex;
    else if (m.TargetKind == TArmyTargetKind::Army) {
        const TMapArmy& target = MapArmy(m.TargetIndex);
        reached = static_cast<int64_t>(CellDistance(here, ArmyCell(target))) * 10000 <= ArrivalRadius &&
                  m.Building == target.Building;
    }
    if (reached) {
        m.TargetKind = TArmyTargetKind::None;
        m.TargetIndex = 0;
        // The rest of the route is dropped so that the army does not walk on past a target it has
        // already reached.
        ArmyTracker(a).SetSinglePoint(static_cast<uint32_t>(here));
        RequestReplanning(a, 1);
        UpdateArmyStationary(a);
        return;
    }
    if (m.TargetKind == TArmyTargetKind::MapPoint) {
        const TMapPoint& p = MapPoints[m.TargetIndex];
        const int32_t cell = Pack(static_cast<uint16_t>(p.CellX), static_cast<uint16_t>(p.CellZ));
        if (static_cast<int64_t>(CellDistance(here, cell)) * 10000 > ArrivalRadius)
            return;
        m.TargetKind = TArmyTargetKind::None;
        m.TargetIndex = 0;
        RequestReplanning(a, 1);
        // A wait in the field follows only a reached map point, not a building or an army.
        if (m.WaitsInField != 0)
            SetArmyWait(a, TArmyWaitKind::InField, WaitInFieldMinutes(m));
        UpdateArmyStationary(a);
    }
}

void EnterCell(int32_t a, TArmyMotionState& motion) {
    TMapArmy& m = MapArmy(a);
    m.CellX = static_cast<uint16_t>(RoundToInt64(m.X));
    m.CellZ = static_cast<uint16_t>(RoundToInt64(m.Z));
    ArmyTracker(a).StepCount += 1;
    if (a != PlayerArmyIndex && m.StepBudget > 0) {
        // Only the step that brings the budget to 0 asks for a new plan; after that it stays at 0
        // until RestartArmyPath fills it again for a new route.
        m.StepBudget -= 1;
        if (m.StepBudget == 0)
            RequestReplanning(a, 1);
    }
    const TMapCell& cell = MapCellAt(m.CellX, m.CellZ);
    // In a cell of path cost 0 the building fields keep their old values.
    if (cell.PathCost != 0) {
        // Set only on the step where the building changes, also when leaving one for the open; a
        // further cell of the same building clears it again.
        m.AtBuilding = m.Building != cell.Building ? 1 : 0;
        m.EnteredBuilding = m.AtBuilding;
        if (m.AtBuilding != 0) {
            m.Building = cell.Building;
            // A bridge is crossed and not visited: Building goes back to 0 and no visit is noted.
            if (m.Building > 0 && MapBuildings[m.Building].ModelType == BridgeModelType)
                m.Building = 0;
            if (m.Building > 0)
                BuildingRelation(a, m.Building).LastVisit = MapTime;
        }
    }
    motion.Moved = 1;
    CheckTargetReached(a);
    if (a == PlayerArmyIndex) {
        const int32_t here = ArmyCell(m);
        // Each new cell of the player's army uncovers the buildings within DetectionRange for
        // good.
        for (int32_t b = 1; b <= BuildingCount; ++b) {
            TBuildingState& s = BuildingState(b);
            if (s.Undiscovered != 0 && CellDistance(here, BuildingCell(b)) <= DetectionRange)
                s.Undiscovered = 0;
        }
        HeroLastStepTime = MapTime;
    }
}

// Walks the key points that the remaining time reaches, then steps toward the current point.
void Walk(int32_t a, int64_t remaining, TArmyMotionState& motion) {
    TMapArmy& m = MapArmy(a);
    TPF_Tracker& tracker = ArmyTracker(a);
    int64_t speed = RoundToInt64(static_cast<long double>(m.SpeedFloat) * 10000);
    // The army the hero is pursuing is slowed so that he can catch it: to 80 percent if hostile,
    // 90 percent if neutral. A friendly one keeps its speed.
    if (a == HeroTargetArmy && HeroTargetArmy > 0) {
        const int32_t g = GetRelation(a, 0, false);
        if (g < 0)
            speed = RoundToInt64(speed * HostileSpeed);
        else if (g == 0)
            speed = RoundToInt64(speed * NeutralSpeed);
    }
    ShowTurn(m, motion);
    TPFKeyPoint point{};
    CurrentPoint(tracker, point);
    int64_t cost = GetPathCost(static_cast<int32_t>(point.Packed()));
    int64_t d = 0, w = 0;
    do {
        cost = StepCost(a, cost);
        CurrentPoint(tracker, point);
        const long double dx = static_cast<long double>(point.X) - m.X,
                          dz = static_cast<long double>(point.Y) - m.Z;
        d = RoundToInt64(std::sqrt(dx * dx + dz * dz) * 10000);
        // The distance the remaining time pays for, in the same scale as d: time 100,000 at speed
        // 20,000 and cost 5 gives 40,000, which is 4 cells.
        w = RoundToInt64(static_cast<long double>(remaining) * speed / cost / 10000);
        if (d >= w)
            break;
        if (tracker.Position < tracker.KeyPointCount) {
            // Setting the army exactly on the key point before RestartArmyPath keeps errors from
            // adding up, as the heading to the next point is worked out from this position.
            m.X = point.X;
            m.Z = point.Y;
            RestartArmyPath(a, true);
            // The time left after this leg: with d 10,000 and w 40,000, three quarters of 100,000,
            // so 75,000. The loop goes round again with it and with the cost of the next point.
            const int64_t rest = RoundToInt64((1 - static_cast<long double>(d) / w) * remaining);
            motion.WalkCounter += static_cast<int32_t>(RoundToInt64(
                static_cast<long double>(remaining - rest) * WalkFactor * speed / cost / 100000000));
            remaining = rest;
            CurrentPoint(tracker, point);
            cost = GetPathCost(static_cast<int32_t>(point.Packed()));
        } else {
            // At the last point the time is cut to what the distance needs, here 25,000, so the
            // step below ends on the point instead of beyond it. Setting w to 0 ends the loop.
            remaining = RoundToInt64(static_cast<long double>(remaining) * d / w);
            if (a == PlayerArmyIndex)
                tracker.SetSinglePoint(static_cast<uint32_t>(ArmyCell(m)));
            else
                RouteEnded(a, 3);
            w = 0;
        }
    } while (d < w);
    // A heading of 0 points along Z, hence sine for X and cosine for Z, matching the atan2(dx, dz)
    // in RestartArmyPath. The step is in units of 1/100,000,000 cell: 25,000 x 20,000 / 5 is
    // exactly one cell.
    const long double h = static_cast<long double>(m.Heading) / 10000;
    const long double step = static_cast<long double>(remaining) * speed / cost;
    const long double x = (std::sin(h) * step + static_cast<long double>(m.X) * 1e8L) / 1e8L;
    const long double z = (std::cos(h) * step + static_cast<long double>(m.Z) * 1e8L) / 1e8L;
    motion.WalkCounter += static_cast<int32_t>(RoundToInt64(step * WalkFactor / 1e8L));
    const TGroundPoint ground =
        MapViewLink.GetGroundPoint({static_cast<float>(x), 0.0f, static_cast<float>(z)}, true);
    // A step that would leave the map grid (a heading still turning at the end of a route) ends the
    // route where the army stands instead.
    const int64_t cellX = RoundToInt64(ground.X), cellZ = RoundToInt64(ground.Z);
    if (cellX < 0 || cellX >= MapCellStride() || cellZ < 0 || cellZ >= MapCellStride()) {
        if (a == PlayerArmyIndex)
            tracker.SetSinglePoint(static_cast<uint32_t>(ArmyCell(m)));
        else
            RouteEnded(a, 3);
        return;
    }
    m.X = ground.X;
    m.Y = ground.Y;
    m.Z = ground.Z;
    // Cells are centred on whole numbers, so the army changes cell halfway between two of them.
    if (RoundToInt64(m.X) != m.CellX || RoundToInt64(m.Z) != m.CellZ)
        EnterCell(a, motion);
}

bool HasPath(int32_t a) {
    TPFKeyPoint point{};
    return CurrentPoint(ArmyTracker(a), point);
}

// Armies closing in on the army that just stepped ask for replanning: priority 5 within 5 cells, 4 at 8
// or 9 cells.
void WatchProximity(int32_t a) {
    const TMapArmy& m = MapArmy(a);
    const long double h = static_cast<long double>(m.Heading) / 10000;
    for (int32_t j = 0; j <= MapArmyCount; ++j) {
        // Relies on ArmyDistances having just been filled for army a, which MoveArmy does before
        // calling.
        const int32_t dist = ArmyDistances[static_cast<size_t>(j)];
        if (dist <= 0 || dist > WatchArmyDistance)
            continue;
        const TMapArmy& other = MapArmy(j);
        long double x1 = m.X, z1 = m.Z, x2 = other.X, z2 = other.Z;
        // Half the present distance. Both armies are moved ahead by this much along their
        // headings, and they count as closing in if the gap then is smaller than l. Two armies 8
        // cells apart and facing each other would meet, a gap of 0 against 4; side by side in the
        // same direction the gap stays 8 and nothing happens.
        const int64_t l = RoundToInt64(std::hypot(x2 - x1, z2 - z1) / 2 * 10000);
        x1 += static_cast<long double>(l) / 10000 * std::sin(h);
        z1 += static_cast<long double>(l) / 10000 * std::cos(h);
        int64_t e = 0;
        if (!HasPath(j)) {
            // An army without a path is given half of l, which passes the test below whatever the
            // heading of a.
            e = RoundToInt64(static_cast<long double>(l) / 2);
        } else {
            const long double hj = static_cast<long double>(other.Heading) / 10000;
            x2 += static_cast<long double>(l) / 10000 * std::sin(hj);
            z2 += static_cast<long double>(l) / 10000 * std::cos(hj);
            e = RoundToInt64(std::hypot(x2 - x1, z2 - z1) * 10000);
        }
        if (l <= e)
            continue;
        // The request is made for army a, the one that stepped, not for the other. At 6 or 7 cells
        // nothing is asked.
        if (dist <= UrgentDistance)
            RequestReplanning(a, 5);
        else if (dist >= 8)
            RequestReplanning(a, 4);
    }
}

} // namespace

bool AI_Army_Active(int32_t a) {
    // The false is what the guard gives back when the check faults, so such an army simply counts
    // as inactive.
    return GuardCampaignAI(
        "AI_Army_Active", false, [a] { return GetArmyLogName(a); }, [a] { return ArmyActiveBody(a); });
}

bool MoveArmy(int32_t a, int64_t delta) {
    TMapArmy& m = MapArmy(a);
    // Comes before the day and night rule, so ghosts and undead that settled in a building stay
    // hidden for as long as they wait.
    if (m.WaitUntil > MapTime || m.Stationary != 0)
        return false;
    if (a >= 1 && a <= MapArmyCount && (m.Kind == akGhosts || m.Kind == akUndeads)) {
        // Ghosts and undead are seen only at night; the model is updated only when that changes.
        const uint8_t hidden = IsNight() ? 0 : 1;
        if (m.Hidden != hidden) {
            m.Hidden = hidden;
            CampaignView.UpdateArmyModel(a);
        }
    }
    if (delta < 0)
        return false;
    TArmyMotionState& motion = Motion(a);
    // Cleared before the walk, since EnterCell sets it and the return value reports whether a new
    // cell was entered in this call.
    motion.Moved = 0;
    if (!HasPath(a)) {
        RouteEnded(a, 2);
    } else {
        Walk(a, delta, motion);
    }
    UpdateArmyDistances(a);
    // An army that was still waiting would have returned at the top, so this is a wait begun
    // during this call. It is lifted at once when another army is too near.
    if (NearestArmyDistance < WaitMinArmyDist && m.WaitUntil > MapTime)
        SetArmyWait(a, TArmyWaitKind::None, 0);
    // Limited to armies within 64 cells of army 0, which saves the comparison for those far away.
    if (motion.Moved != 0 && ProximityWatch != 0 && ArmyDistances[0] <= WatchHeroDistance)
        WatchProximity(a);
    return motion.Moved != 0;
}

void RestartArmyPath(int32_t a, bool advance) {
    TMapArmy& m = MapArmy(a);
    TPF_Tracker& tracker = ArmyTracker(a);
    if (advance) {
        tracker.Position += 1;
    } else {
        // Only a new route refills the budget; moving on to the next key point keeps what is left.
        tracker.Position = 1;
        m.StepBudget = static_cast<uint8_t>(m.TargetKind == TArmyTargetKind::Army ? RouteStepBudget / 2
                                                                                  : RouteStepBudget);
    }
    TPFKeyPoint point{};
    if (!CurrentPoint(tracker, point))
        return;
    TArmyMotionState& motion = Motion(a);
    const long double dx =
        static_cast<long double>(RoundToInt64((point.X - static_cast<long double>(m.X)) * 10000)) / 10000;
    const long double dz =
        static_cast<long double>(RoundToInt64((point.Y - static_cast<long double>(m.Z)) * 10000)) / 10000;
    m.Heading = RoundToInt64(std::atan2(dx, dz) * 10000);
    // Brings the turn to the shorter way round, with pi as 31,415.93. From a shown -30,000 to a
    // heading of 30,000 the plain difference is 60,000; less a full circle it is -2,832, a small
    // turn the other way.
    long double turn = static_cast<long double>(m.Heading) - static_cast<long double>(m.ShownHeading);
    if (turn > 31415.93L)
        turn -= 62831.85L;
    else if (turn < -31415.93L)
        turn += 62831.85L;
    motion.TurnDelta = RoundToInt64(turn);
    const long double angle = std::fabs(static_cast<long double>(motion.TurnDelta)) / 10000;
    if (angle <= TurnSnapAngle) {
        m.ShownHeading = m.Heading;
        return;
    }
    motion.Turning = 1;
    motion.TurnStart = NowTicks();
    // The time grows with the angle: 0.2832 radians x 159.2 gives 45 ms, stored as 450,000.
    motion.TurnEnd = RoundToInt64(angle * TurnMsPerRadian) * 10000 + motion.TurnStart;
}

void RestartHeroWalk() {
    RestartArmyPath(PlayerArmyIndex, false);
    if (ArmyMotionStates.empty())
        return;
    TArmyMotionState& motion = ArmyMotionStates.at(ArmyIndex(PlayerArmyIndex));
    const TMapArmy& hero = MapArmy(PlayerArmyIndex);
    // The new walk is measured from where the hero stands now, so progress from the old segment
    // must not carry over.
    motion.StepProgress1 = 0;
    motion.StepProgress2 = 0;
    motion.SegmentStartX = hero.X;
    motion.SegmentStartZ = hero.Z;
}

void SetArmyWait(int32_t a, TArmyWaitKind kind, int32_t minutes) {
    TMapArmy& m = MapArmy(a);
    if (kind != TArmyWaitKind::None) {
        m.WaitUntil = RoundToInt64(static_cast<long double>(minutes) * TicksPerMinute + MapTime);
        m.WaitKind = kind;
        // A single point in the army's own cell replaces the route, so it does not resume the old
        // path when the wait ends. Lifting a wait leaves the tracker alone.
        ArmyTracker(a).SetSinglePoint(static_cast<uint32_t>(ArmyCell(m)));
    } else {
        m.WaitKind = TArmyWaitKind::None;
        m.WaitUntil = 0;
    }
}

void PickPatrolPoints(int32_t a) {
    TMapArmy& m = MapArmy(a);
    const int32_t n = std::min<int32_t>(m.AreaPointCount, 4);
    if (n == 0) {
        // Without area points the army may roam the whole map except a band of 32 cells at the
        // edges: on a map of 256 the draws run from 32 to 223.
        for (TPatrolPoint& p : m.PatrolPoints) {
            p.Column = static_cast<uint16_t>(RandomInt(MapInitData.MapSize - 64) + 32);
            p.Row = static_cast<uint16_t>(RandomInt(MapInitData.MapSize - 64) + 32);
        }
        return;
    }
    for (TPatrolPoint& p : m.PatrolPoints) {
        // Each patrol point draws its area on its own, so several may fall into the same one.
        const TAreaPointDef& area = m.AreaPoints[RandomInt(n)];
        // Plain areas are narrowed to a quarter from radius 5 on: 20 becomes 5, while 4 stays 4. A
        // radius of 0 leaves the old patrol point.
        const int32_t spread = area.Kind == apPlain && area.Radius >= 5 ? area.Radius / 4 : area.Radius;
        if (spread == 0)
            continue;
        const int32_t cx = static_cast<int32_t>(static_cast<uint32_t>(area.Cell) & 0xFFFFu);
        const int32_t cz = static_cast<int32_t>(static_cast<uint32_t>(area.Cell) >> 16);
        // An area in water or in the border band has no cell to offer: the old point stays after a
        // bounded number of draws.
        for (int32_t draw = 0; draw < PatrolDrawLimit; ++draw) {
            // Draws from cx - spread to cx + spread - 1: around 100 with a spread of 5, from 95 to
            // 104.
            const int32_t x = cx + RandomInt(2 * spread) - spread;
            const int32_t z = cz + RandomInt(2 * spread) - spread;
            // The lower bound is tested before Pack, which would turn a negative coordinate into a
            // large one by keeping only 16 bits.
            if (x >= 1 && z >= 1 && IsCellInArmyArea(a, Pack(x, z))) {
                p.Column = static_cast<uint16_t>(x);
                p.Row = static_cast<uint16_t>(z);
                break;
            }
        }
    }
}

void ResetArmyMovement() {
    // Returns the switches and notices to their starting values; the armies' own motion records
    // are not touched.
    ProximityWatch = 1;
    HeroLastStepTime = 0;
    CaptureNotices.clear();
}
