// The map screen's campaign step, which needs no device: the clock delta of a frame, the clock's
// advance and the army loop (re-planning, each army's movement and arrival, the computer armies'
// encounters at once, the hero's contacts queued in PendingArmies). The map frame calls it with the
// game's options; the headless campaign runner calls it with its stand-ins.
#pragma once

#include "game/campaign/encounters.h"

#include <cstdint>

// A copy of AssaultParameters taken when a contact of the hero is queued: later arrivals of computer
// armies in the same frame overwrite AssaultParameters.
extern TAssaultParameters SavedAssaultParameters;
// The hero's last own arrival was a building contact (arrival kinds 4 to 6).
extern bool HeroContactAtBuilding;

struct TMapArmyLoopOptions {
    // Stands in for the route planner of the headless runner: called after ScheduleReplanning for every
    // army whose request still waits, the request then dropped. The game passes none: the requests over
    // ScheduleReplanning's budget wait for a later frame. campaign_sim (on request) and the campaign
    // benchmark route the rest at once with a simpler planner of their own, and their runs depend on it:
    // the procedure is a headless program's own, not a seam between layers.
    void (*StandInPlanner)(int32_t army) = nullptr;
    // The hero's encounters are fought at once like a computer army's (no player).
    bool HeroFightsAsComputer = false;
};

// Ticks of MapTime for a frame of elapsedMs at speed 1 and at the speed step (round(80 / factor x
// 10,000)).
int64_t SpeedOneClockDelta(int32_t elapsedMs);
int64_t SpeedClockDelta(int32_t elapsedMs, int64_t speedStep);
// The frame's clock delta from MapClockStart, MapFrameElapsed and MapSpeedStep, the presentation head,
// PresentationPaused and the clock fast-forward (TimeSkip, at the frame time now in milliseconds). A
// fast-forward's end clears TimeSkipActive and may set MapTime (its last stretch).
int64_t MapClockDelta(int32_t now);

// The re-planning step: waiting requests scheduled (HeroRouteDisplayRequest := 1 when the hero was
// planned), then the stand-in planner for the requests still waiting.
void MapReplanStep(const TMapArmyLoopOptions& options);
// Every army 0..MapArmyCount in order: activity, movement by delta, arrival and what the arrival asks.
void MapArmyLoop(int64_t delta, const TMapArmyLoopOptions& options);
// The campaign part of a frame: ProximityWatch, AdvanceMapClock (delta may change), then, unless a
// fast-forward runs with a delta of 100,000 or more, the re-planning step and the army loop; finally
// AssaultParameters := SavedAssaultParameters while PendingArmies is not empty. True when the daily
// work ran.
bool RunMapCampaignStep(int64_t& delta, const TMapArmyLoopOptions& options);

// The contact state of this file back to its start.
void ResetMapArmyLoop();
