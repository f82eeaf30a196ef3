/*
 * Tests the queue of timed battle events from both ends: what queueing a step stores and does to
 * BusyUntil, and what the busy check and UpdateUnitMotion later make of it. Time stands still on a
 * fake clock until a test assigns FakeNow, so each expected position or facing can be worked out
 * by hand from start, duration and clock. The fixture supplies a battle builder and an options
 * hook that reads cascadeSwitch, which decides how a blocking event moves BusyUntil. Ended events
 * leave the queue only in UpdateUnitMotion, so tests that never call it can count what they
 * queued.
 */
#include "engine/support_folders.h"
#include "game/battle/battle_field.h"
#include "game/battle/menus_seam.h"
#include "game/battle/visual_timeline.h"
#include "tools/worlds/battle_builder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

uint32_t FakeNow = 0;
uint8_t cascadeSwitch = 0; // the options' switch the battle reads

// A packed field read as a value.
float Value(float v) {
    // The gtest macros bind their arguments by reference, which a packed field may not allow at
    // its alignment. The by-value parameter gives them an ordinary aligned copy.
    return v;
}

uint32_t FakeClock(bool) {
    return FakeNow;
}

// A fake game clock and the CascadeBattle option off for every test.
class VisualTimeline : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = GameClockProc;
        GameClockProc = FakeClock;
        FakeNow = 10000;
        cascadeSwitch = 0;
        // The lambda reads cascadeSwitch at each call, so a test can change the option between two
        // steps without installing the hook again.
        BattleMenuOptions.CascadeBattle = [] { return cascadeSwitch; };
    }
    void TearDown() override {
        // The clock is a global that outlives the test, so the one found in SetUp is put back.
        GameClockProc = previous_;
        ResetBattleMenuOptions();
    }

    static TVisualStep Step(int32_t side, int32_t slot, uint8_t kind, int32_t start, int32_t duration) {
        TVisualStep s;
        s.Side = side;
        s.Slot = slot;
        s.Kind = kind;
        s.StartTime = start;
        s.Duration = duration;
        return s;
    }

    TBattleBuilder b;

private:
    TGameClockProc previous_ = nullptr;
};

TEST_F(VisualTimeline, StepOfDurationZeroIsNotQueuedAndLeavesBusyUntil) {
    TBattleState& s = b.State();
    s.BlockPause = 400;
    s.BusyUntil = 0;
    // Kind 4 blocks and BlockPause is 400, so an accepted step would move BusyUntil to 10400. That
    // it stays 0 shows that a refused step has no side effect.
    EXPECT_FALSE(QueueVisualEvent(s, Step(1, 1, 4, FakeNow, 0)));
    EXPECT_FALSE(QueueVisualEvent(s, Step(1, 1, 4, FakeNow, -5)));
    EXPECT_EQ(s.VisualCount, 0);
    EXPECT_EQ(s.BusyUntil, 0);
}

TEST_F(VisualTimeline, BusyUntilByCascadeOption) {
    struct Case {
        uint8_t cascade;
        int32_t busyBefore;
        // Queued in this order, the longer first. With the option on, 3000 gives 13000, and the
        // 700 that follows, ending at 10700, must not pull it back.
        int32_t durations[2];
        uint8_t kind;
        int32_t busyAfter;
    } cases[] = {
        // Off: now + BlockPause, however long the events are.
        {0, 0, {3000, 700}, 4, 10400},
        {0, 50000, {3000, 700}, 13, 10400},
        // On: the later end; an end before the present BusyUntil leaves it.
        {1, 0, {3000, 700}, 4, 13000},
        {1, 20000, {3000, 700}, 4, 20000},
        // Kinds that do not block never touch it.
        {0, 0, {3000, 700}, 2, 0},
        {1, 0, {3000, 700}, 22, 0},
    };
    for (const Case& c : cases) {
        TBattleState& s = b.State();
        // All cases share one battle, so the count and BusyUntil are set afresh for each.
        s.VisualCount = 0;
        s.BlockPause = 400;
        s.BusyUntil = c.busyBefore;
        cascadeSwitch = c.cascade;
        for (int32_t d : c.durations)
            EXPECT_TRUE(QueueVisualEvent(s, Step(1, 1, c.kind, FakeNow, d)));
        EXPECT_EQ(s.VisualCount, 2);
        EXPECT_EQ(s.BusyUntil, c.busyAfter) << int(c.cascade) << " kind " << int(c.kind);
    }
}

TEST_F(VisualTimeline, QueuedEventKeepsFields) {
    TBattleState& s = b.State();
    // The start lies 2000 ms ahead of the clock, so the end of 12250 can only come from start plus
    // duration, not from the present time.
    TVisualStep step = Step(2, 7, 26, 12000, 250);
    step.SubKind = 5;
    ASSERT_TRUE(QueueVisualEvent(s, step));
    // VisualEntry counts from 1, so this is the first event queued.
    const TVisualEvent& e = s.VisualEntry(1);
    EXPECT_EQ(e.Army, 2);
    EXPECT_EQ(e.Unit, 7);
    EXPECT_EQ(e.Kind, 26);
    EXPECT_EQ(e.SubKind, 5);
    EXPECT_EQ(e.StartTime, 12000);
    EXPECT_EQ(e.EndTime, 12250);
}

TEST_F(VisualTimeline, FullQueueRefusesInsteadOfWritingPastItsEnd) {
    TBattleState& s = b.State();
    // i % 15 keeps the slots within 1 to 15 however large the queue is.
    for (int32_t i = 0; i < VisualQueueSize; ++i)
        ASSERT_TRUE(QueueVisualEvent(s, Step(1, 1 + i % 15, 22, FakeNow, 100)));
    EXPECT_FALSE(QueueVisualEvent(s, Step(2, 1, 22, FakeNow, 100)));
    EXPECT_EQ(s.VisualCount, VisualQueueSize);
}

TEST_F(VisualTimeline, QueueHoldsTheStepsOfAMassSpellOverAFullFieldWithEventsStillRunning) {
    TBattleState& s = b.State();
    // Earlier events still running, then a mass spell: caster step, and per unit of both full sides a
    // spell taken, a hit and a put-out step.
    for (int32_t i = 0; i < 40; ++i)
        ASSERT_TRUE(QueueVisualEvent(s, Step(1, 1, 22, FakeNow, 2000)));
    ASSERT_TRUE(QueueVisualEvent(s, Step(1, 1, 18, FakeNow, 900)));
    // These steps start at now + 900, when the caster's step ends, so all of them wait in the
    // queue together with the 40 earlier events.
    for (int32_t side = 1; side <= 2; ++side)
        for (int32_t slot = 1; slot <= 15; ++slot)
            for (uint8_t kind : {26, 22, 27})
                ASSERT_TRUE(QueueVisualEvent(s, Step(side, slot, kind, FakeNow + 900, 500)));
    // 2 sides x 15 slots x 3 kinds = 90, which with the others makes 131. VisualQueueSize must not
    // fall below that.
    EXPECT_EQ(s.VisualCount, 40 + 1 + 90);
}

TEST_F(VisualTimeline, QueueActionListSetsEveryDuration) {
    // A local type with its own field order: QueueActionList has to be a template that finds the
    // fields by name, not by layout.
    struct Step2 {
        int32_t Side, Slot, StartTime, Duration;
        uint8_t Kind, SubKind;
    };
    std::vector<Step2> list = {{1, 1, 10000, 0, 4, 0}, {2, 1, 10000, 0, 22, 0}};
    TBattleState& s = b.State();
    // The duration passed in is written to the steps, so 0 makes both of them steps that the queue
    // refuses.
    QueueActionList(s, list, 0);
    EXPECT_EQ(s.VisualCount, 0);
    QueueActionList(s, list, 300);
    EXPECT_EQ(list[1].Duration, 300);
    EXPECT_EQ(s.VisualCount, 2);
}

TEST_F(VisualTimeline, BusyTest) {
    TBattleState& s = b.State();
    // The end itself still counts as busy: with BusyUntil 10400 the unit is busy at 10400 and free
    // at 10401.
    s.BusyUntil = 10400;
    EXPECT_TRUE(IsUnitBusy(s, 1, 1)) << "not after BusyUntil";
    FakeNow = 10400;
    EXPECT_TRUE(IsUnitBusy(s, 1, 1)) << "at BusyUntil";
    FakeNow = 10401;
    EXPECT_FALSE(IsUnitBusy(s, 1, 1));
    // The clock is past BusyUntil and kind 22 does not move it, so only the unit's own event can
    // make it busy. Side and slot must both match, hence the check on side 2, slot 3.
    ASSERT_TRUE(QueueVisualEvent(s, Step(1, 3, 22, FakeNow, 100)));
    EXPECT_TRUE(IsUnitBusy(s, 1, 3));
    EXPECT_FALSE(IsUnitBusy(s, 2, 3));
}

TEST_F(VisualTimeline, BusyUntilZeroIgnoresTheClock) {
    TBattleState& s = b.State();
    s.BusyUntil = 0;
    // BusyUntil 0 means that nothing blocks; it is not a time. Compared as one, a clock of 0 would
    // be "at BusyUntil", and 0x80000000 or 0xFFFFFFFF, negative as signed numbers, would lie
    // before it.
    for (uint32_t now : {0u, 1u, 0x80000000u, 0xFFFFFFFFu}) {
        FakeNow = now;
        EXPECT_FALSE(IsUnitBusy(s, 1, 1)) << now;
    }
}

TEST_F(VisualTimeline, TimesCompareAcrossTheWrapOfTheClock) {
    TBattleState& s = b.State();
    // 0x7FFFFF00 + 400 = 0x80000090, which is negative as an int32_t. A plain signed comparison
    // would take it for long past.
    FakeNow = 0x7FFFFF00u;
    s.BlockPause = 400;
    ASSERT_TRUE(QueueVisualEvent(s, Step(1, 1, 4, static_cast<int32_t>(FakeNow), 100)));
    // The event is dropped so that the answers below depend on BusyUntil alone.
    s.VisualCount = 0;
    FakeNow = 0x80000010u; // past 2^31 ms, still before BusyUntil
    EXPECT_TRUE(IsUnitBusy(s, 1, 1));
    FakeNow = 0x80000200u;
    EXPECT_FALSE(IsUnitBusy(s, 1, 1));
}

TEST_F(VisualTimeline, EventEndingExactlyNowStaysUntilTheNextCall) {
    TBattleState& s = b.State();
    ASSERT_TRUE(QueueVisualEvent(s, Step(1, 1, 22, 9000, 1000)));
    ASSERT_TRUE(QueueVisualEvent(s, Step(1, 2, 22, 9000, 500)));
    ASSERT_TRUE(QueueVisualEvent(s, Step(1, 3, 22, 9000, 3000)));
    // The ends are 10000, 9500 and 12000 with the clock at 10000. Only the second lies before now
    // and goes; the third moves up to entry 2, so the order is kept.
    UpdateUnitMotion(s);
    ASSERT_EQ(s.VisualCount, 2);
    EXPECT_EQ(s.VisualEntry(1).Unit, 1);
    EXPECT_EQ(s.VisualEntry(2).Unit, 3);
    FakeNow = 10001;
    UpdateUnitMotion(s);
    ASSERT_EQ(s.VisualCount, 1);
    EXPECT_EQ(s.VisualEntry(1).Unit, 3);
}

TEST_F(VisualTimeline, WithoutVisualsEndedEventsGoAndNoUnitMoves) {
    TBattleState& s = b.State();
    TPersonage& u = b.Place(1, 1, 0, 3);
    u.MoveOffset[0] = 1.0f;
    u.MoveOffset[2] = 1.0f;
    u.Turn = 10000;
    u.TurnStart = 0;
    // With Visual 0 the queue is still cleaned, but position and turn stay untouched, even though
    // the second event runs until 10800.
    s.Visual = 0;
    ASSERT_TRUE(QueueVisualEvent(s, Step(1, 1, 2, 9000, 500)));
    ASSERT_TRUE(QueueVisualEvent(s, Step(1, 1, 2, 9800, 1000)));
    UpdateUnitMotion(s);
    EXPECT_EQ(s.VisualCount, 1);
    EXPECT_EQ(Value(u.Position[0]), 0.0f);
    EXPECT_EQ(u.Facing, 0);
    EXPECT_EQ(u.Turn, 10000);
}

TEST_F(VisualTimeline, MoveIsInterpolatedToItsEnd) {
    TBattleState& s = b.State();
    s.Visual = 1;
    TPersonage& u = b.Place(1, 1, 0, 3);
    // MoveOffset is the way from the start to the cell, so the unit begins at cell.X - 2, cell.Z +
    // 1. At 10250 three quarters remain: cell.X - 1.5, cell.Z + 0.75.
    u.MoveOffset[0] = 2.0f;
    u.MoveOffset[2] = -1.0f;
    TWorldPoint cell = CellToWorld(0, 3);
    ASSERT_TRUE(QueueVisualEvent(s, Step(1, 1, 3, 10000, 1000)));
    struct Case {
        uint32_t now;
        float part; // of the move still to come
    } cases[] = {{10000, 1.0f}, {10250, 0.75f}, {10500, 0.5f}, {11000, 0.0f}};
    for (const Case& c : cases) {
        FakeNow = c.now;
        UpdateUnitMotion(s);
        EXPECT_FLOAT_EQ(Value(u.Position[0]), cell.X - 2.0f * c.part) << c.now;
        EXPECT_FLOAT_EQ(Value(u.Position[2]), cell.Z + 1.0f * c.part) << c.now;
        EXPECT_EQ(Value(u.Position[1]), 0.0f);
    }
    // Past its end the offset is cleared, the unit stands on its cell and the event is gone.
    FakeNow = 11001;
    UpdateUnitMotion(s);
    EXPECT_EQ(Value(u.MoveOffset[0]), 0.0f);
    EXPECT_FLOAT_EQ(Value(u.Position[0]), cell.X);
    EXPECT_EQ(s.VisualCount, 0);
}

TEST_F(VisualTimeline, StrikeTurnsFrom330MsOver500Ms) {
    TBattleState& s = b.State();
    s.Visual = 1;
    TPersonage& u = b.Place(1, 1, 0, 3);
    // The turn is over 830 ms after the start, although the event itself lasts 2000.
    ASSERT_TRUE(QueueVisualEvent(s, Step(1, 1, 4, 10000, 2000)));
    struct Case {
        uint32_t now;
        int64_t facing;
        int64_t turnLeft;
    } cases[] = {
        {10330, 1000, 20000},  // not begun
        {10580, 11000, 20000}, // half way: 1,000 + 20,000 x 0.5
        {10830, 21000, 20000}, // g = 1: the whole turn, still kept
        {10831, 21000, 0},     // past: done
    };
    u.Facing = 1000;
    u.TurnStart = 1000;
    u.Turn = 20000;
    for (const Case& c : cases) {
        FakeNow = c.now;
        UpdateUnitMotion(s);
        EXPECT_EQ(u.Facing, c.facing) << c.now;
        EXPECT_EQ(u.Turn, c.turnLeft) << c.now;
    }
}

TEST_F(VisualTimeline, OtherEventsTurnInTheirFirstFifth) {
    TBattleState& s = b.State();
    s.Visual = 1;
    TPersonage& u = b.Place(1, 1, 0, 3);
    u.TurnStart = 0;
    u.Turn = -10000;
    ASSERT_TRUE(QueueVisualEvent(s, Step(1, 1, 22, 10000, 1000)));
    // A fifth of 1000 ms is 200, so 100 ms are half the turn. Angles count 10,000 to the radian,
    // 62832 to a whole turn, and 0 - 5000 comes out as 57832.
    FakeNow = 10100; // g = 0.5
    UpdateUnitMotion(s);
    EXPECT_EQ(u.Facing, 62832 - 5000);
    FakeNow = 10201;
    UpdateUnitMotion(s);
    EXPECT_EQ(u.Facing, 62832 - 10000);
    EXPECT_EQ(u.Turn, 0);
}

TEST_F(VisualTimeline, FacingsStayWithinOneWholeTurn) {
    // Facings are brought into 0 to 62831: 60000 + 5000 = 65000 becomes 2168, and 2000 - 5000 =
    // -3000 becomes 59832.
    struct Case {
        int64_t turnStart;
        int64_t turn;
        int64_t halfWay; // the facing at g = 0.5
        int64_t facing;  // at the end
    } cases[] = {
        {60000, 10000, 2168, 7168},   // past 2 pi
        {31416, 31416, 47124, 0},     // a half turn from the back ends at 0, not 2 pi
        {2000, -10000, 59832, 54832}, // below 0
        {1000, 20000, 11000, 21000},  // inside: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turnStart);
        // A new battle per case, so no event or turn is left over from the one before.
        TBattleBuilder fresh;
        TBattleState& s = fresh.State();
        s.Visual = 1;
        TPersonage& u = fresh.Place(1, 1, 0, 3);
        u.Facing = u.TurnStart = c.turnStart;
        u.Turn = c.turn;
        ASSERT_TRUE(QueueVisualEvent(s, Step(1, 1, 22, 10000, 1000)));
        FakeNow = 10100;
        UpdateUnitMotion(s);
        EXPECT_EQ(u.Facing, c.halfWay);
        FakeNow = 10201;
        UpdateUnitMotion(s);
        EXPECT_EQ(u.Facing, c.facing);
    }
}

} // namespace
