// The visual timeline of a shown battle: timed visual events of units (moves, turns, blows), the test
// whether a unit is still busy on screen, and the interpolation of walking and turning from the game
// clock. Battles without visuals queue nothing.
//
// Game times are the 32-bit milliseconds of the game clock (GameClockProc); they may wrap, so they are
// compared only through GameTimeAfter.
#pragma once

#include "game/battle/battle_state.h"

#include <cstdint>

// The fields of an action step that the timeline keeps.
struct TVisualStep {
    int32_t Side = 0;
    int32_t Slot = 0;
    int32_t StartTime = 0;
    int32_t Duration = 0;
    uint8_t Kind = 0;
    uint8_t SubKind = 0;
};

// The game time now, in ms, through the clock source.
int32_t BattleTimeMs();
// a - b on the wrapping 32-bit clock.
int32_t GameTimeDiff(int32_t a, int32_t b);
// Whether time a lies after time b.
bool GameTimeAfter(int32_t a, int32_t b);

// Step kinds that keep the whole battle busy: 4, 5, 8, 9, 13..20.
bool IsBlockingStepKind(uint8_t kind);
// Step kinds that walk a unit between cells: 2, 3, 32.
bool IsMovingStepKind(uint8_t kind);

// Appends one event; false and nothing queued when the duration is below 1 or the queue is full
// (VisualQueueSize events, far more than one action's steps over a full field).
bool QueueVisualEvent(TBattleState& state, const TVisualStep& step);

// Sets every step's duration and queues it. Works on any list of steps with the fields Side, Slot,
// StartTime, Duration, Kind and SubKind.
template <class TList> void QueueActionList(TBattleState& state, TList& list, int32_t duration) {
    for (auto& step : list) {
        step.Duration = duration;
        TVisualStep v;
        v.Side = step.Side;
        v.Slot = step.Slot;
        v.StartTime = step.StartTime;
        v.Duration = step.Duration;
        v.Kind = step.Kind;
        v.SubKind = step.SubKind;
        QueueVisualEvent(state, v);
    }
}

// True while an event of the unit is queued, or while the game time has not passed BusyUntil; a
// BusyUntil of 0 (nothing blocking was queued) holds nobody back.
bool IsUnitBusy(const TBattleState& state, int32_t side, int32_t slot);

// Advances the positions and facings of the units with events (only while Visual is set) and removes
// the events that have ended.
void UpdateUnitMotion(TBattleState& state);
