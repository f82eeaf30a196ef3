// The visual timeline: queueing, the busy test and the motion of units between cells and headings.
#include "game/battle/visual_timeline.h"

#include "engine/records.h"
#include "engine/support_folders.h"
#include "game/battle/battle_field.h"
#include "game/battle/menus_seam.h"

namespace {

// Keeps a queue of timed events in the battle state and turns it into unit positions and facings
// as the game clock runs. QueueVisualEvent appends entries and, for blocking kinds, sets
// BusyUntil; UpdateUnitMotion moves the units and drops ended entries; IsUnitBusy reads both.
constexpr int32_t StrikeTurnDelay = 330; // ms after a strike's start at which its turn begins
constexpr int32_t StrikeTurnLength = 500;

void MoveAlong(TPersonage& u, const TVisualEvent& e, int32_t now) {
    int32_t length = GameTimeDiff(e.EndTime, e.StartTime);
    // The share of time left: 1 at the start, 0.25 with 250 of 1000 ms to go, negative once the
    // end has passed.
    float f =
        length > 0 ? static_cast<float>(GameTimeDiff(e.EndTime, now)) / static_cast<float>(length) : -1.0f;
    if (f < 0)
        for (int k = 0; k < 3; ++k)
            u.MoveOffset[k] = 0;
    TWorldPoint p = CellToWorld(u.FormationRow, u.FormationPlace);
    // The unit already belongs to its target cell; the shrinking offset draws it back towards
    // where it came from.
    u.Position[0] = p.X - u.MoveOffset[0] * f;
    u.Position[1] = 0;
    u.Position[2] = p.Z - u.MoveOffset[2] * f;
}

void TurnAlong(TPersonage& u, const TVisualEvent& e, int32_t now) {
    if (u.Turn == 0)
        return;
    float g;
    if (e.Kind == acMelee) {
        // The turn of a strike takes 500 ms after the delay: 580 ms after the start, g is 0.5.
        g = static_cast<float>(GameTimeDiff(now, e.StartTime) - StrikeTurnDelay) / StrikeTurnLength;
    } else {
        int32_t length = GameTimeDiff(e.EndTime, e.StartTime);
        // Other turns are done in the first fifth of the event: at 100 of 1000 ms, g is 0.5. An
        // event without length finishes its turn at once.
        g = length > 0 ? static_cast<float>(static_cast<int64_t>(GameTimeDiff(now, e.StartTime)) * 5) /
                             static_cast<float>(length)
                       : 2.0f;
    }
    if (g > 1) {
        u.Facing = NormalFacing(u.TurnStart + u.Turn);
        // Marks the turn as done, so later calls return at the top.
        u.Turn = 0;
    } else if (g > 0) {
        u.Facing = NormalFacing(u.TurnStart + RoundToInt64(static_cast<long double>(u.Turn) * g));
    }
}

} // namespace

int32_t BattleTimeMs() {
    return static_cast<int32_t>(GameClockProc(true));
}

int32_t GameTimeDiff(int32_t a, int32_t b) {
    // Unsigned subtraction wraps without overflow, so a time just after the wrap still counts as
    // later than one just before it.
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

bool GameTimeAfter(int32_t a, int32_t b) {
    return GameTimeDiff(a, b) > 0;
}

bool IsBlockingStepKind(uint8_t kind) {
    return kind == acMelee || kind == acFightGroup || kind == acFightLong || kind == acFightCounter ||
           (kind >= acShoot && kind <= acAllyAll);
}

bool IsMovingStepKind(uint8_t kind) {
    return kind == acMoveStep || kind == acMove || kind == acRetreat;
}

bool QueueVisualEvent(TBattleState& state, const TVisualStep& step) {
    if (step.Duration < 1 || state.VisualCount >= VisualQueueSize)
        return false;
    TVisualEvent& e = state.VisualEntry(++state.VisualCount);
    e.Army = step.Side;
    e.Unit = step.Slot;
    e.Kind = step.Kind;
    e.SubKind = step.SubKind;
    e.StartTime = step.StartTime;
    e.EndTime =
        static_cast<int32_t>(static_cast<uint32_t>(step.StartTime) + static_cast<uint32_t>(step.Duration));
    if (IsBlockingStepKind(step.Kind)) {
        // Without cascading, each blocking event restarts a fixed pause from now; otherwise
        // BusyUntil keeps the latest end.
        if (CascadeBattleSetting() == 0)
            state.BusyUntil = static_cast<int32_t>(static_cast<uint32_t>(BattleTimeMs()) +
                                                   static_cast<uint32_t>(state.BlockPause));
        else if (state.BusyUntil == 0 || GameTimeAfter(e.EndTime, state.BusyUntil))
            state.BusyUntil = e.EndTime;
    }
    return true;
}

bool IsUnitBusy(const TBattleState& state, int32_t side, int32_t slot) {
    for (int32_t i = 0; i < state.VisualCount && i < VisualQueueSize; ++i)
        if (state.VisualQueue[i].Army == side && state.VisualQueue[i].Unit == slot)
            return true;
    return state.BusyUntil != 0 && !GameTimeAfter(BattleTimeMs(), state.BusyUntil);
}

void UpdateUnitMotion(TBattleState& state) {
    int32_t now = BattleTimeMs();
    int32_t i = 1;
    while (i <= state.VisualCount) {
        TVisualEvent& e = state.VisualEntry(i);
        // Without visuals nothing moves, but ended events are still removed below.
        if (state.Visual != 0 && e.Army >= 1 && e.Army <= 2 && e.Unit >= 1 && e.Unit <= BattleSlotCount) {
            TPersonage& u = state.Unit(e.Army, e.Unit);
            if (IsMovingStepKind(e.Kind))
                MoveAlong(u, e, now);
            TurnAlong(u, e, now);
        }
        // Tested after the motion, so the last pass still puts the unit on its cell.
        if (GameTimeAfter(now, e.EndTime)) {
            // Closing the gap keeps the order; i stays, as the next event now stands there.
            for (int32_t k = i; k < state.VisualCount; ++k)
                state.VisualEntry(k) = state.VisualEntry(k + 1);
            --state.VisualCount;
        } else {
            ++i;
        }
    }
}
