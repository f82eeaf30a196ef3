/*
 * Checks when the conditions of a story event hold, by calling EvaluateEventCondition. The tests
 * build events with AddEvent, set the globals that conditions read, such as MapTime, the event
 * variables, the contact army and the placed armies, and often evaluate the same event again after
 * a change. Slots and groups decide how the conditions of one event combine. The second argument
 * matters for chained conditions, which hold only when it is true.
 */
#include "tests/game/campaign/story_world.h"

namespace {

using StoryConditions = StoryWorld;

// Both events use group 2 and differ when nothing holds: the history group accepts none or one,
// the variable group needs exactly one. With two holding, both fail.
TEST_F(StoryConditions, GroupTwoOfHistoryAllowsAtMostOneAndOfVariablesExactlyOne) {
    const int32_t e1 = AddEvent({Rec(TEventConditionKind::Time, TTimeForm::Always, 0)}),
                  e2 = AddEvent({Rec(TEventConditionKind::Time, TTimeForm::Always, 0)}),
                  e3 = AddEvent({Rec(TEventConditionKind::Time, TTimeForm::Always, 0)});
    const int32_t history = AddEvent({Rec(TEventConditionKind::EventHistory, 2, e1),
                                      Rec(TEventConditionKind::EventHistory, 2, e2),
                                      Rec(TEventConditionKind::EventHistory, 2, e3)});
    // Variables 1..3 compared "greater than 0".
    const int32_t variables = AddEvent({Rec(TEventConditionKind::Variable, 2, 1, 0, 0, 1),
                                        Rec(TEventConditionKind::Variable, 2, 2, 0, 0, 1),
                                        Rec(TEventConditionKind::Variable, 2, 3, 0, 0, 1)});
    struct Case {
        int32_t holding;
        bool history, variables;
    } cases[] = {{2, false, false}, {1, true, true}, {0, true, false}};
    for (const Case& c : cases) {
        for (int32_t k = 1; k <= 3; ++k) {
            StoryEventState(k).FireCount = k <= c.holding ? 1 : 0;
            EventVariables[static_cast<size_t>(k)] = k <= c.holding ? 1 : 0;
        }
        EXPECT_EQ(EvaluateEventCondition(history, false), c.history) << c.holding;
        EXPECT_EQ(EvaluateEventCondition(variables, false), c.variables) << c.holding;
    }
}

TEST_F(StoryConditions, HistoryWithAChoiceAndItsNegation) {
    const int32_t e1 = AddEvent({Rec(TEventConditionKind::Time, TTimeForm::Always, 0)});
    // The condition counts choices from 1 and LastChoice from 0, so the 2 here matches LastChoice
    // 1. A negated event number turns the condition round; without a choice it asks that the event
    // has not fired.
    const int32_t chose2 = AddEvent({Rec(TEventConditionKind::EventHistory, 0, e1, 0, 0, 2)});
    const int32_t notChose2 = AddEvent({Rec(TEventConditionKind::EventHistory, 0, -e1, 0, 0, 2)});
    const int32_t never = AddEvent({Rec(TEventConditionKind::EventHistory, 0, -e1)});
    StoryEventState(e1).FireCount = 1;
    StoryEventState(e1).LastChoice = 1;
    EXPECT_TRUE(EvaluateEventCondition(chose2, false));
    EXPECT_FALSE(EvaluateEventCondition(notChose2, false));
    EXPECT_FALSE(EvaluateEventCondition(never, false));
    StoryEventState(e1).LastChoice = 0;
    EXPECT_FALSE(EvaluateEventCondition(chose2, false));
    EXPECT_TRUE(EvaluateEventCondition(notChose2, false));
}

// With R = 2 the days 0, 2 and 4 qualify and 1 and 3 do not. On such a day the window runs from
// the activation minute, 8:00, up to and including 8:05; 7:59 and 8:06 are outside.
TEST_F(StoryConditions, MinuteConditionHoldsFiveMinutesOfEveryRthDay) {
    const int32_t e = AddEvent({Rec(TEventConditionKind::Time, TTimeForm::ActivationMinute, 0, 2)}); // R = 2
    StoryEventState(e).ActivationTime = At(0, 8);
    struct Case {
        int64_t time;
        bool holds;
    } cases[] = {{At(0, 8), true},     {At(0, 8, 5), true}, {At(0, 8, 6), false}, {At(0, 7, 59), false},
                 {At(1, 8, 2), false}, {At(2, 8), true},    {At(2, 8, 5), true},  {At(2, 8, 6), false},
                 {At(4, 8, 3), true},  {At(3, 8), false}};
    for (const Case& c : cases) {
        MapTime = c.time;
        EXPECT_EQ(EvaluateEventCondition(e, false), c.holds) << c.time / TicksPerMinute;
    }
    // Fired today already: not again the same day, whatever OncePerDay says.
    StoryEventState(e).LastFireTime = At(2, 8, 1);
    // 8:04 on day 2 lies inside the window, so only the firing at 8:01 can make this fail;
    // OncePerDay was not set on the event.
    MapTime = At(2, 8, 4);
    EXPECT_FALSE(EvaluateEventCondition(e, false));
}

TEST_F(StoryConditions, NightPeriodCountsOneNightAsOneDay) {
    const int32_t e =
        AddEvent({Rec(TEventConditionKind::Time, TTimeForm::PeriodOfDay, 0, 1, 6)}); // every day, P = 6
    Event(e).OncePerDay = 1;
    MapTime = At(1, 2);
    EXPECT_TRUE(EvaluateEventCondition(e, false));
    MapTime = At(1, 12);
    EXPECT_FALSE(EvaluateEventCondition(e, false)) << "daytime";
    // 23:00 on day 0 and 2:00 on day 1 have different dates but belong to one night, so comparing
    // dates alone would allow a second firing. 21:00 on day 1 is in the next night.
    StoryEventState(e).LastFireTime = At(0, 23);
    MapTime = At(1, 2);
    EXPECT_FALSE(EvaluateEventCondition(e, false)) << "the same night";
    MapTime = At(1, 21);
    EXPECT_TRUE(EvaluateEventCondition(e, false)) << "the next night";
}

// Hours 9 to 17 belong to the period: 9 passes, 8 and 18 fail. The last fire time of -10000 keeps
// the same-day rule out of those cases. The other two were both last fired on day 1 at 10:00, and
// only the one on day 2 passes.
TEST_F(StoryConditions, DayPeriodsAndTheSameDayRule) {
    const int32_t e = AddEvent({Rec(TEventConditionKind::Time, TTimeForm::PeriodOfDay, 0, 1, 3)}); // 9..17
    Event(e).OncePerDay = 1;
    struct Case {
        int64_t time, lastFire;
        bool holds;
    } cases[] = {{At(1, 9), -10000, true},
                 {At(1, 18), -10000, false},
                 {At(1, 12), At(1, 10), false},
                 {At(2, 12), At(1, 10), true},
                 {At(1, 8), -10000, false}};
    for (const Case& c : cases) {
        MapTime = c.time;
        StoryEventState(e).LastFireTime = c.lastFire;
        EXPECT_EQ(EvaluateEventCondition(e, false), c.holds) << c.time / TicksPerMinute;
    }
}

// Form 0 measures to a building and form 1 to a point. Within one slot, building and point must
// both be near, but of two buildings one is enough. With the point at column 160 it is 60 away, so
// the first event fails while the second still holds through building 3.
TEST_F(StoryConditions, DistanceSlotsNeedEveryTargetSortButOneOfEachSort) {
    PlaceArmy(5, 100, 100);
    PlaceBuilding(3, 105, 100);
    PlaceBuilding(4, 150, 100);
    // Army 5 within 10 of building 3 and of point 7: one slot.
    const int32_t both = AddEvent(
        {Rec(TEventConditionKind::Distance, 0, 5, 3, 10), Rec(TEventConditionKind::Distance, 1, 5, 7, 10)},
        {{}}, {1, 1});
    const int32_t either = AddEvent(
        {Rec(TEventConditionKind::Distance, 0, 5, 3, 10), Rec(TEventConditionKind::Distance, 0, 5, 4, 10)},
        {{}}, {1, 1});
    struct Case {
        int32_t pointColumn, building3Column;
        bool both, either;
    } cases[] = {{104, 105, true, true}, {160, 105, false, true}, {104, 160, false, false}};
    for (const Case& c : cases) {
        PlacePoint(7, c.pointColumn, 100);
        PlaceBuilding(3, c.building3Column, 100);
        EXPECT_EQ(EvaluateEventCondition(both, false), c.both) << c.pointColumn << "," << c.building3Column;
        EXPECT_EQ(EvaluateEventCondition(either, false), c.either)
            << c.pointColumn << "," << c.building3Column;
    }
}

TEST_F(StoryConditions, DistanceToADestroyedArmyFails) {
    PlaceArmy(5, 100, 100);
    PlaceBuilding(3, 102, 100);
    const int32_t e = AddEvent({Rec(TEventConditionKind::Distance, 0, 5, 3, 10)}, {{}}, {1});
    EXPECT_TRUE(EvaluateEventCondition(e, false));
    // The army keeps its cell two columns from the building, so the failure comes from its state
    // and not from the distance.
    MapArmy(5).Active = 0;
    MapArmy(5).Defeated = 1;
    EXPECT_FALSE(EvaluateEventCondition(e, false));
}

TEST_F(StoryConditions, EverySlotOfAnEventCountsNotOnlyTheFirstFive) {
    std::vector<TEventCondition> conditions;
    std::vector<int32_t> slots;
    PlaceArmy(0, 100, 100);
    for (int32_t a = 1; a <= 6; ++a) {
        PlaceArmy(a, 100, 100 + a);
        conditions.push_back(Rec(TEventConditionKind::Distance, 2, a, 0, 20)); // army a within 20 of the hero
        slots.push_back(a);
    }
    const int32_t e = AddEvent(conditions, {{}}, slots);
    EXPECT_TRUE(EvaluateEventCondition(e, false));
    // Armies 1 to 5 stay in range; only the sixth slot fails, which a check of five slots would
    // miss.
    PlaceArmy(6, 300, 300);
    EXPECT_FALSE(EvaluateEventCondition(e, false));
}

TEST_F(StoryConditions, HeroInTheBuildingOfAnApproachEventMarksTheEntry) {
    MapArmy(0).Building = 2;
    const int32_t e = AddEvent({Rec(TEventConditionKind::Distance, 0, 0, 2, 0)}, {{}}, {1});
    EXPECT_FALSE(EvaluateEventCondition(e, false)) << "B4 0 without approach or entry";
    // With distance 0, being inside building 2 counts only for an approach event. Evaluating it
    // also sets EnteredBuildingFlag, so the call changes state.
    Event(e).HeroApproach = 1;
    EXPECT_TRUE(EvaluateEventCondition(e, false));
    EXPECT_TRUE(EnteredBuildingFlag);
}

// Only AttackShot with 30 is above 20, so the result tells whether that value was picked: kind 13
// picks it, and 4, 16 and 0 do not.
TEST_F(StoryConditions, AttackValueFollowsTheHeroUnitsAttackKind) {
    TPersonage& hero = AddUnit(0, 1);
    hero.Stat[2] = 5;                                                                  // AttackBlow
    hero.Stat[3] = 30;                                                                 // AttackShot
    hero.Stat[4] = 7;                                                                  // MagicPower
    const int32_t e = AddEvent({Rec(TEventConditionKind::HeroValue, 0, 5, 20, 0, 1)}); // above 20
    struct Case {
        uint8_t kind;
        bool holds;
    } cases[] = {{13, true}, {4, false}, {16, false}, {0, false}};
    for (const Case& c : cases) {
        hero.MainAction = c.kind;
        EXPECT_EQ(EvaluateEventCondition(e, false), c.holds) << int(c.kind);
    }
}

TEST_F(StoryConditions, RepeatLimitTwoFiresThreeTimes) {
    const int32_t e = AddEvent({Rec(TEventConditionKind::Time, TTimeForm::Always, 0)});
    // The limit counts repeats after the first firing: 1 + 2 = 3, and the other three of the six
    // attempts are refused.
    Event(e).RepeatLimit = 2;
    int32_t fired = 0;
    for (int32_t k = 0; k < 6; ++k) {
        MapTime += TicksPerHour;
        if (EvaluateEventCondition(e, false)) {
            RunEventAction(e, 0);
            ++fired;
        }
    }
    EXPECT_EQ(fired, 3);
}

TEST_F(StoryConditions, OperandsNamingNothingFail) {
    const std::vector<TEventCondition> cases = {Rec(TEventConditionKind::EventHistory, 0, 99),
                                                Rec(TEventConditionKind::Variable, 0, 9, 0, 0, 9),
                                                Rec(TEventConditionKind::Meeting, 0, 99),
                                                Rec(TEventConditionKind::ArmyFate, 4, 99),
                                                Rec(TEventConditionKind::BuildingOwner, 2, 9),
                                                Rec(TEventConditionKind::CarriedItems, 0, 999, 0, 0, 0, 2),
                                                Rec(TEventConditionKind::Distance, 1, 1, 99, 5),
                                                Rec(TEventConditionKind::Relation, 3, 99, 1),
                                                Rec(TEventConditionKind::Chained, 0, 99)};
    for (const TEventCondition& c : cases) {
        // The Always condition holds, so only the added one can fail the event. Evaluating with
        // true matters for the last case, as a chained condition fails anyway with false.
        const int32_t e = AddEvent({Rec(TEventConditionKind::Time, TTimeForm::Always, 0), c});
        EXPECT_FALSE(EvaluateEventCondition(e, true)) << "kind " << int(c.Kind);
    }
}

TEST_F(StoryConditions, ArmyFateAndComeBack) {
    TMapArmy& a = MapArmy(3);
    a.Defeated = 1;
    a.Active = 0;
    // The victor is army 0, the hero's, whose group is 0. Form 0 therefore holds, form 1 (not by
    // the hero) fails, and form 6, which asks for group 1, fails as well.
    a.DefeatedBy = 0;
    MapArmy(0).Group = 0;
    a.Group = 1;
    const int32_t byHero = AddEvent({Rec(TEventConditionKind::ArmyFate, 0, 3)}),
                  notByHero = AddEvent({Rec(TEventConditionKind::ArmyFate, 1, 3)});
    const int32_t gone = AddEvent({Rec(TEventConditionKind::ArmyFate, 3, 3)}),
                  byGroup0 = AddEvent({Rec(TEventConditionKind::ArmyFate, 5 + 0 + 1, 3)});
    EXPECT_TRUE(EvaluateEventCondition(byHero, false));
    EXPECT_FALSE(EvaluateEventCondition(notByHero, false));
    EXPECT_FALSE(EvaluateEventCondition(byGroup0, false)) << "form 6 is group 1";
    EXPECT_TRUE(EvaluateEventCondition(gone, false));
    // It may come back to building 2 of its group.
    a.Kind = 9;
    a.RespawnPending = a.CanRespawn = a.RespawnAtGroup = 1;
    BuildingKindLists[9] = {1, 2};
    // Building 2 is in the list for kind 9 and now belongs to the army's group 1, so there is a
    // place to return to and the army no longer counts as gone.
    BuildingState(2).OwnerGroup = 1;
    EXPECT_FALSE(EvaluateEventCondition(gone, false));
}

TEST_F(StoryConditions, MeetingNeedsTheContactAndForApproachTheHerosTarget) {
    const int32_t e =
        AddEvent({Rec(TEventConditionKind::Meeting, 0, 2), Rec(TEventConditionKind::Meeting, 0, 4)});
    EXPECT_FALSE(EvaluateEventCondition(e, false));
    // One matching Meeting condition is enough: the contact is army 4, while the condition for
    // army 2 stays unmet.
    ContactArmy = 4;
    EXPECT_TRUE(EvaluateEventCondition(e, false));
    Event(e).HeroApproach = 1;
    MapArmy(4).WaitKind = TArmyWaitKind::InField;
    EXPECT_FALSE(EvaluateEventCondition(e, false));
    // For an approach event, contact with an army waiting in the field is not enough;
    // HeroTargetArmy has to name it as well.
    HeroTargetArmy = 4;
    EXPECT_TRUE(EvaluateEventCondition(e, false));
}

// The event referred to has a condition that holds at any time, so the second argument alone
// decides between the two outcomes.
TEST_F(StoryConditions, ChainedConditionHoldsOnlyWhenEveryConditionIsEvaluated) {
    const int32_t first = AddEvent({Rec(TEventConditionKind::Time, TTimeForm::Always, 0)});
    const int32_t chained = AddEvent({Rec(TEventConditionKind::Chained, 0, first)});
    EXPECT_FALSE(EvaluateEventCondition(chained, false));
    EXPECT_TRUE(EvaluateEventCondition(chained, true));
}

} // namespace
