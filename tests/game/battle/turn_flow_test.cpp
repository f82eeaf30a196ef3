/*
 * Drives the choice of the next battle action through NextBattleStep, under a clock that stands
 * still until a test moves it. The call picks the unit with the highest initiative among those
 * with actions left and starts a new turn when there are none. It returns false with acNotNow
 * while an event holds the actor or its target, and with acNoAction once the battle is over. It
 * does not spend the action, so the caller must take one off before asking again. Pass orders make
 * the battle AI predictable, and a marked score map shows whether it was asked at all.
 */
#include "engine/support_folders.h"
#include "game/battle/ai_maps.h"
#include "game/battle/battle_unit.h"
#include "game/battle/turn_flow.h"
#include "game/battle/visual_timeline.h"
#include "tests/support/battle_orders.h"
#include "tools/worlds/battle_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Shared with FakeClock, so SetUp sets it back to 5000 before each test.
uint32_t FakeNow = 5000;

uint32_t FakeClock(bool) {
    return FakeNow;
}

// The clock hook is global: it is saved on the way in and put back afterwards, or later tests in
// the same program would run on frozen time.
class TurnFlow : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = GameClockProc;
        GameClockProc = FakeClock;
        FakeNow = 5000;
    }
    void TearDown() override { GameClockProc = previous_; }

    // A living unit with one action per turn and the given Initiative; the units of its side hold pass
    // orders, so the battle AI passes with each of them.
    TPersonage& Unit(int32_t side, int32_t slot, int32_t x, int32_t y, int32_t initiative = 10) {
        TPersonage& u = b.Place(side, slot, x, y);
        // Parameter numbers start at 1 and Stat at 0.
        u.Stat[prInitiative - 1] = static_cast<int16_t>(initiative);
        u.ActionsPerTurn = 1;
        u.ActionsLeft = 1;
        // Given again after each placement, so that the unit just placed is among those with
        // orders.
        GivePassOrders(b.State(), side);
        return u;
    }
    // The battle AI clears the score map whenever it weighs an actor's action: a map still marked after
    // a step shows that no actor was handed to the AI.
    void MarkScoreMap() { b.State().ScoreMap.fill(ScoreMark); }
    // One changed cell is enough. The mark has to be a value that clearing does not leave, or a
    // cleared map would look untouched.
    bool AIWasAsked() {
        return std::any_of(b.State().ScoreMap.begin(), b.State().ScoreMap.end(),
                           [](int32_t v) { return v != ScoreMark; });
    }
    static constexpr int32_t ScoreMark = 4242;
    // Carries the action out as far as the turn flow cares: one action used.
    void Execute(const TBattleAction& a) { --b.State().Unit(a.Army, a.Unit).ActionsLeft; }

    TBattleBuilder b;

private:
    TGameClockProc previous_ = nullptr;
};

// Initiative is equal for the whole field, so the slot decides first and the side only between
// equal slots: slot 1 of side 2 goes before slot 2 of side 1.
TEST_F(TurnFlow, EqualInitiativesTakeTheLowerSlotAndThenSide1) {
    struct Case {
        std::vector<std::pair<int32_t, int32_t>> withActions;
        std::pair<int32_t, int32_t> first;
    } cases[] = {
        {{{2, 2}, {1, 2}, {2, 1}, {1, 1}}, {1, 1}},
        {{{2, 2}, {1, 2}, {2, 1}}, {2, 1}},
        {{{2, 2}, {1, 2}}, {1, 2}},
        {{{2, 3}, {2, 2}}, {2, 2}},
    };
    for (const Case& c : cases) {
        // One world serves all the cases, so the end flag is cleared before the next one.
        b.State().BattleOver = 0;
        const TCellPos cells[4] = {{-1, 2}, {-1, 3}, {1, 2}, {1, 3}};
        // k runs through (1,1), (1,2), (2,1) and (2,2). They lose their actions here, and only
        // those the case lists get one back.
        for (int32_t k = 0; k < 4; ++k) {
            TPersonage& u = Unit(k < 2 ? 1 : 2, 1 + k % 2, cells[k].X, cells[k].Y);
            u.ActionsLeft = 0;
        }
        Unit(2, 3, 2, 3).ActionsLeft = 0;
        for (auto [side, slot] : c.withActions)
            b.State().Unit(side, slot).ActionsLeft = 1;
        TBattleAction a;
        ASSERT_TRUE(NextBattleStep(b.State(), a));
        EXPECT_EQ(std::make_pair(a.Army, a.Unit), c.first);
    }
}

// A unit that waited keeps its action but comes after one that did not: 12 goes first, and once
// marked it yields to 10. ActorInitiative follows the unit chosen.
TEST_F(TurnFlow, HigherInitiativeFirstAndWaitingDropsBehind) {
    Unit(1, 1, -1, 3, 10);
    Unit(2, 1, 1, 3, 12);
    TBattleAction a;
    ASSERT_TRUE(NextBattleStep(b.State(), a));
    EXPECT_EQ(a.Army, 2);
    EXPECT_EQ(b.State().ActorInitiative, 12);
    b.State().Unit(2, 1).Waited = 1;
    ASSERT_TRUE(NextBattleStep(b.State(), a));
    EXPECT_EQ(a.Army, 1);
    EXPECT_EQ(b.State().ActorInitiative, 10);
}

// Starting a turn refills ActionsLeft from ActionsPerTurn, clears the moves, and takes the side's
// damage of the turn into its maximum before zeroing it: 40 replaces 25. Initiative being equal,
// side 1 then acts within the same call.
TEST_F(TurnFlow, EmptyQueueStartsTheNextTurnAndActsInTheSameCall) {
    Unit(1, 1, -1, 3).ActionsLeft = 0;
    TPersonage& other = Unit(2, 1, 1, 3);
    other.ActionsLeft = 0;
    other.ActionsPerTurn = 2;
    other.MovedThisTurn = 3;
    b.State().SideTurnDamage(2) = 40;
    b.State().Army(2).Stat(bsMaxTurnDamage) = 25;
    TBattleAction a;
    ASSERT_TRUE(NextBattleStep(b.State(), a));
    EXPECT_EQ(b.State().CurTurn, 1);
    EXPECT_EQ(a.Army, 1);
    EXPECT_EQ(a.Code, acPass);
    EXPECT_EQ(other.ActionsLeft, 2);
    EXPECT_EQ(other.MovedThisTurn, 0);
    EXPECT_EQ(b.State().Army(2).Stat(bsMaxTurnDamage), 40);
    EXPECT_EQ(b.State().SideTurnDamage(2), 0);
}

// Turns count from 0, so an end turn of 1 allows turn 0 alone. The third call finds no actions
// left, steps to turn 1 and ends the battle there without asking the AI. A further call changes
// nothing more.
TEST_F(TurnFlow, BattleEndTurnOnePlaysOnlyTurnZero) {
    b.State().Rules.BattleEndTurn = 1;
    Unit(1, 1, -1, 3);
    Unit(2, 1, 1, 3);
    TBattleAction a;
    for (int32_t k = 0; k < 2; ++k) {
        ASSERT_TRUE(NextBattleStep(b.State(), a));
        Execute(a);
    }
    MarkScoreMap();
    EXPECT_FALSE(NextBattleStep(b.State(), a));
    EXPECT_EQ(a.Code, acNoAction);
    EXPECT_EQ(a.Army, 0);
    EXPECT_EQ(b.State().CurTurn, 1);
    EXPECT_EQ(b.State().BattleOver, 1);
    EXPECT_FALSE(AIWasAsked());
    EXPECT_FALSE(NextBattleStep(b.State(), a));
    EXPECT_EQ(a.Code, acNoAction);
    EXPECT_EQ(b.State().CurTurn, 1);
}

TEST_F(TurnFlow, BattleEndedByADeathGives28AtOnce) {
    Unit(1, 1, -1, 3);
    Unit(2, 1, 1, 3);
    b.State().BattleOver = 1;
    b.State().ActorInitiative = 77;
    MarkScoreMap();
    TBattleAction a;
    // Old values, to show that the refusal overwrites them.
    a.Code = 4;
    a.Army = 2;
    EXPECT_FALSE(NextBattleStep(b.State(), a));
    EXPECT_EQ(a.Code, acNoAction);
    EXPECT_EQ(a.Army, 0);
    EXPECT_EQ(a.Unit, 0);
    EXPECT_EQ(b.State().ActorInitiative, 77);
    EXPECT_EQ(b.State().CurTurn, 0);
    EXPECT_FALSE(AIWasAsked());
}

// The missing side is noticed when a new turn begins, which is why the one unit placed has no
// actions left.
TEST_F(TurnFlow, SideWithoutLivingUnitsEndsTheBattleAtTheTurn) {
    Unit(1, 1, -1, 3).ActionsLeft = 0;
    b.State().Army(2).AliveCount = 0;
    TBattleAction a;
    EXPECT_FALSE(NextBattleStep(b.State(), a));
    EXPECT_EQ(a.Code, acNoAction);
    EXPECT_EQ(b.State().BattleOver, 1);
}

// The event holds its unit up to and including its last moment, 5000 + 300 = 5300, and lets go at
// 5301. The flow waits for that unit instead of passing to the one with initiative 5. The AI is
// not asked until then, so it chooses on the state after the event.
TEST_F(TurnFlow, BusyActorGives30AndKeepsItsActions) {
    TPersonage& u = Unit(1, 1, -1, 3);
    Unit(2, 1, 1, 3, 5);
    TVisualStep step;
    step.Side = 1;
    step.Slot = 1;
    step.Kind = acDefense;
    step.StartTime = 5000;
    step.Duration = 300;
    ASSERT_TRUE(QueueVisualEvent(b.State(), step));
    MarkScoreMap();
    TBattleAction a;
    for (uint32_t now : {5000u, 5100u, 5300u}) {
        FakeNow = now;
        EXPECT_FALSE(NextBattleStep(b.State(), a)) << now;
        EXPECT_EQ(a.Code, acNotNow);
        EXPECT_EQ(a.Army, 1);
        EXPECT_EQ(u.ActionsLeft, 1);
    }
    EXPECT_FALSE(AIWasAsked());
    FakeNow = 5301; // the event has ended
    EXPECT_TRUE(NextBattleStep(b.State(), a));
    EXPECT_EQ(a.Army, 1);
    EXPECT_EQ(a.Code, acPass);
    EXPECT_TRUE(AIWasAsked());
}

// BusyUntil belongs to no unit, so it holds an actor that has no event of its own.
TEST_F(TurnFlow, BattleWideBusyTimeHoldsEveryActor) {
    Unit(1, 1, -1, 3);
    b.State().BusyUntil = 5400;
    TBattleAction a;
    EXPECT_FALSE(NextBattleStep(b.State(), a));
    EXPECT_EQ(a.Code, acNotNow);
    FakeNow = 5401;
    EXPECT_TRUE(NextBattleStep(b.State(), a));
}

// Here the actor itself is free, so its order is weighed first, and the target is already filled
// in when the step is put off.
TEST_F(TurnFlow, BusyTargetGives30) {
    Unit(1, 1, -1, 3);
    Unit(2, 1, 1, 3, 5);
    // The strike order comes after the placements, because Unit hands out pass orders to its side.
    GiveStrikeOrder(b.State(), 1, 1, 2, 1);
    TVisualStep step;
    step.Side = 2;
    step.Slot = 1;
    step.Kind = acDefense;
    step.StartTime = 5000;
    step.Duration = 300;
    ASSERT_TRUE(QueueVisualEvent(b.State(), step));
    TBattleAction a;
    EXPECT_FALSE(NextBattleStep(b.State(), a));
    EXPECT_EQ(a.Code, acNotNow);
    EXPECT_EQ(a.Army, 1);
    EXPECT_EQ(a.TargetArmy, 2);
    EXPECT_EQ(a.TargetUnit, 1);
    // Once the target's event has ended the strike is carried out.
    FakeNow = 5301;
    EXPECT_TRUE(NextBattleStep(b.State(), a));
    EXPECT_EQ(a.Code, acMelee);
    EXPECT_EQ(a.Army, 1);
    EXPECT_EQ(a.TargetArmy, 2);
    EXPECT_EQ(a.TargetUnit, 1);
}

// Initiatives 11, 10, 9 and 8 fix the order, and the unit with two actions spends both before the
// next one comes. Turns 0 to 24 give 25 lists of five steps, and the battle ends on entering turn
// 25.
TEST_F(TurnFlow, PassingSidesRunTurnByTurnToBattleEndTurn) {
    Unit(1, 1, -1, 3, 10);
    Unit(1, 2, -2, 3, 8);
    Unit(2, 1, 1, 3, 9);
    TPersonage& fast = Unit(2, 2, 2, 3, 11);
    fast.ActionsPerTurn = 2;
    fast.ActionsLeft = 2;
    std::vector<std::vector<std::pair<int32_t, int32_t>>> turns;
    TBattleAction a;
    int32_t calls = 0;
    while (NextBattleStep(b.State(), a)) {
        // Stops the loop if the battle fails to end; 25 turns of 5 steps need 125 calls.
        ASSERT_LT(++calls, 1000);
        // A turn's list is opened at its first step, which works because the turn goes up by one
        // at a time.
        if (static_cast<int32_t>(turns.size()) <= b.State().CurTurn)
            turns.emplace_back();
        turns[static_cast<size_t>(b.State().CurTurn)].emplace_back(a.Army, a.Unit);
        // Without this the same unit would be chosen again and its turn would not end.
        Execute(a);
    }
    EXPECT_EQ(a.Code, acNoAction);
    EXPECT_EQ(b.State().CurTurn, 25);
    EXPECT_EQ(b.State().BattleOver, 1);
    ASSERT_EQ(turns.size(), 25u);
    const std::vector<std::pair<int32_t, int32_t>> order = {{2, 2}, {2, 2}, {1, 1}, {2, 1}, {1, 2}};
    for (const auto& t : turns)
        EXPECT_EQ(t, order);
}

} // namespace
