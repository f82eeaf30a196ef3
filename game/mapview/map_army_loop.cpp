/*
 * Turns a frame's elapsed time into campaign ticks and spends them on the clock, the route
 * planning and the armies. MapClockDelta comes first and gives the delta; RunMapCampaignStep then
 * advances the clock, replans and moves the armies with it. Contacts of a hero led by the player
 * wait in PendingArmies, while those of other armies are resolved at once unless the hero is part
 * of them. During a fast-forward MapClockDelta also changes TimeSkip and sometimes MapTime, so it
 * is not a plain query.
 */
#include "game/mapview/map_army_loop.h"

#include "engine/records.h"
#include "game/campaign/army_in_building.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/encounters.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/target_choice.h"
#include "game/shell/frame_tick.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/presentation.h"

#include <cmath>

TAssaultParameters SavedAssaultParameters;
bool HeroContactAtBuilding = false;

namespace {

// Both the length of a skip's last stretch and a marker: a TimeSkip.Delta of exactly this value
// ends the skip at once.
constexpr int64_t SkipStepTicks = 10000;
constexpr int64_t SkipMinDelta = 10;
constexpr int64_t SkipMaxDelta = 100000;

int64_t RoundTicks(long double value) {
    return static_cast<int64_t>(RoundHalfEven(value));
}

void EndTimeSkip() {
    TimeSkipActive = false;
    TimeSkip.Delta = 0;
}

// The fast-forward's delta for this frame; ends it at its target.
int64_t TimeSkipDelta(int32_t now) {
    if (TimeSkip.Delta == SkipStepTicks) {
        EndTimeSkip();
        return SkipMinDelta;
    }
    const int64_t elapsed = static_cast<int64_t>(now) - TimeSkip.StartTime;
    int64_t delta = 0;
    // The duration is tested before it divides, so a duration of 0 ends the skip at once.
    if (elapsed >= TimeSkip.Duration) {
        delta = SkipStepTicks;
        // Jumps to 10,000 ticks before the target, so the test below finds the target reached,
        // keeps a delta of 10,000 and ends the skip.
        MapTime = TimeSkip.Target - SkipStepTicks;
    } else {
        // The share is the part of the duration still to come. With Target 1,000,000, Delta
        // 400,000, Duration 2000 and 500 ms elapsed it is 0.75, so the clock belongs at 700,000;
        // from a MapTime of 650,000 the delta is 50,000.
        const long double share = 1.0L - static_cast<long double>(elapsed) / TimeSkip.Duration;
        delta = RoundTicks(static_cast<long double>(TimeSkip.Target) - share * TimeSkip.Delta - MapTime);
        if (delta < 0)
            delta = SkipMinDelta;
        if (delta > SkipMaxDelta)
            delta = SkipMaxDelta;
    }
    // Trims the last delta so that the clock lands exactly on the target: with 30,000 ticks left,
    // 50,000 becomes 30,000.
    if (MapTime + delta >= TimeSkip.Target) {
        delta = TimeSkip.Target - MapTime;
        EndTimeSkip();
        MapViewChanged = true;
    }
    return delta;
}

bool InEncounters(int32_t army) {
    for (int32_t entry : EncounterQueue)
        if (entry == army)
            return true;
    return false;
}

void HeroArrival(TArmyArrival code) {
    // The range tests rely on the order of TArmyArrival: the hostile kinds must stay adjacent,
    // with the building contacts after HostileArmy.
    if (code >= TArmyArrival::HostileArmy && code <= TArmyArrival::HostileBuilding) {
        if (EncounterQueue.empty())
            return;
        PendingArmies.assign(EncounterQueue.begin(), EncounterQueue.end());
        SavedAssaultParameters = AssaultParameters;
        HeroContactAtBuilding = code >= TArmyArrival::FortifiedBuilding;
    } else if (code == TArmyArrival::EmptyBuilding) {
        CaptureBuilding(PlayerArmyIndex, 0, 0);
    }
}

void ComputerArrival(int32_t army, TArmyArrival code, bool heroFights) {
    if (code >= TArmyArrival::HostileArmy && code <= TArmyArrival::HostileBuilding) {
        // An encounter that includes the hero is left to the player, so the army joins the pending
        // ones instead of fighting now.
        if (InEncounters(PlayerArmyIndex) && !heroFights) {
            AddPendingArmy(army);
            SavedAssaultParameters = AssaultParameters;
        } else {
            ResolveArmyEncounters(army);
        }
    } else if (code == TArmyArrival::EmptyBuilding) {
        CaptureBuilding(army, 0, 0);
    } else if (code == TArmyArrival::OwnedBuilding && army != PlayerArmyIndex) {
        AI_Army_MoveInBuilding(army);
    }
}

// The hero chases a moving army: his goal follows it.
void FollowHeroTarget() {
    if (HeroTargetArmy <= 0 || HeroTargetArmy > MapArmyCount)
        return;
    const TMapArmy& target = MapArmy(HeroTargetArmy);
    // An unmoved target keeps its route, which saves planning it again every frame.
    if (HeroTargetPoint.X == target.X && HeroTargetPoint.Z == target.Z)
        return;
    HeroTargetPoint = {target.X, 0, target.Z};
    const int32_t cell = ArmyCell(target);
    // The cell number carries two coordinates, the first in its low 16 bits: 0x00140007 gives 7
    // and 20.
    HeroTargetCell = {static_cast<uint16_t>(cell & 0xFFFF), static_cast<uint16_t>((cell >> 16) & 0xFFFF)};
    HeroRouteDisplayRequest = PlanHeroRoute({HeroTargetCell, HeroTargetArmy}) ? THeroRouteDisplay::Rebuild
                                                                              : THeroRouteDisplay::Hide;
}

} // namespace

int64_t SpeedOneClockDelta(int32_t elapsedMs) {
    return RoundTicks(static_cast<long double>(elapsedMs) / 80 / MapClockScale * 1e8L);
}

// The step is 800,000 at speed 1, where both formulas agree: 16 ms give 20,000,000 ticks before
// the division by MapClockScale. A step of 400,000 doubles that. A step of 0 or less falls back to
// speed 1 and never divides.
int64_t SpeedClockDelta(int32_t elapsedMs, int64_t speedStep) {
    if (speedStep <= 0)
        return SpeedOneClockDelta(elapsedMs);
    return RoundTicks(static_cast<long double>(elapsedMs) / speedStep / MapClockScale * 1e12L);
}

int64_t MapClockDelta(int32_t now) {
    if (MapClockStart <= 0)
        return 0;
    int64_t delta = SpeedClockDelta(MapFrameElapsed, MapSpeedStep);
    if (!PresentationTasks.empty() && PresentationTasks.front().Kind == ptHeroWalk)
        delta = SpeedOneClockDelta(MapFrameElapsed);
    // The pause returns before the fast-forward is looked at, so TimeSkip stays untouched
    // meanwhile.
    if (PresentationPaused)
        return SpeedOneClockDelta(MapFrameElapsed);
    if (TimeSkipActive)
        delta = TimeSkipDelta(now);
    return delta;
}

void MapReplanStep(const TMapArmyLoopOptions& options) {
    if (ReplanWaiting > 0 && ScheduleReplanning())
        HeroRouteDisplayRequest = THeroRouteDisplay::Rebuild;
    if (options.StandInPlanner == nullptr || ReplanWaiting <= 0)
        return;
    for (int32_t a = 0; a <= MapArmyCount && static_cast<size_t>(a) < ReplanPriorities.size(); ++a)
        if (ReplanPriorities[static_cast<size_t>(a)] > 0) {
            // Cleared before the planner runs, so that a request raised during the call is not
            // wiped afterwards. ReplanWaiting drops with it to keep the count in step with the
            // table.
            ReplanPriorities[static_cast<size_t>(a)] = 0;
            --ReplanWaiting;
            options.StandInPlanner(a);
        }
}

// Each army's arrival is settled before the next army moves, so the order of the numbers affects
// the outcome.
void MapArmyLoop(int64_t delta, const TMapArmyLoopOptions& options) {
    for (int32_t a = 0; a <= MapArmyCount; ++a) {
        if (!AI_Army_Active(a) || !MoveArmy(a, delta))
            continue;
        const TArmyArrival code = CheckArmyArrival(a);
        if (a != PlayerArmyIndex || options.HeroFightsAsComputer) {
            ComputerArrival(a, code, options.HeroFightsAsComputer);
            continue;
        }
        HeroArrival(code);
        FollowHeroTarget();
    }
}

bool RunMapCampaignStep(int64_t& delta, const TMapArmyLoopOptions& options) {
    ProximityWatch = TimeSkipActive ? 0 : 1;
    const bool daily = AdvanceMapClock(delta);
    // Tested after AdvanceMapClock, which may have changed delta. Since the frame that reaches the
    // skip's target has already cleared TimeSkipActive, planning and movement run in it whatever
    // the delta.
    if (!(TimeSkipActive && delta >= SkipMaxDelta)) {
        MapReplanStep(options);
        MapArmyLoop(delta, options);
    }
    if (!PendingArmies.empty())
        AssaultParameters = SavedAssaultParameters;
    return daily;
}

void ResetMapArmyLoop() {
    SavedAssaultParameters = TAssaultParameters{};
    HeroContactAtBuilding = false;
}
