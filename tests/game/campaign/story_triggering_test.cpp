/*
 * Checks how story events are selected: which event comes back, which automatic choice is prepared
 * with it, and which armies or buildings are listed or counted around it. Tests add events to a
 * freshly reset world, set up the hero as army 0, then read both return values and shared globals
 * such as AutoChoice and ForcedEventPending. Events are numbered from 1 in the order they are
 * added, and the selection tests depend on that order.
 */
#include "tests/game/campaign/story_world.h"

namespace {

using StoryTriggering = StoryWorld;

// Chooses the random base so that the event's weighted draw at the current time gives r.
void DrawWillBe(int32_t event, int32_t r) {
    // The search itself uses up the draw, so r comes again only if the code under test reseeds
    // from the same event and map time. Change neither between this call and the check.
    for (int32_t base = 0; base < 100000; ++base) {
        MapRandomBase = base;
        ReseedFromMapTime(event, 0, 0);
        if (MapRandomInt(100) == r)
            return;
    }
    FAIL() << "no base draws " << r;
}

// Weights add up: with 30/30/40 a draw of 59 is past 30 but below 60, so choice 1; 30/30/30 ends
// at 90, so 99 picks nothing. Gold 600 takes the last threshold it reaches, 500. The variable must
// match instead: 7 takes choice 0, although 3 is also below it.
TEST_F(StoryTriggering, AutomaticChoiceByModes) {
    struct Case {
        const char* name;
        TChoiceMode mode;
        std::vector<int32_t> values;
        int32_t draw; // mode 3
        bool made;
        int32_t choice;
    } cases[] = {
        {"weights 30/30/40, r 59", TChoiceMode::ByWeight, {30, 30, 40}, 59, true, 1},
        {"weights 30/30/30, r 99", TChoiceMode::ByWeight, {30, 30, 30}, 99, false, 0},
        {"weights 30/30/40, r 0", TChoiceMode::ByWeight, {30, 30, 40}, 0, true, 0},
        {"gold thresholds 100/500/1000, gold 600", TChoiceMode::ByGold, {100, 500, 1000}, 0, true, 1},
        {"gold thresholds 700/800, gold 600", TChoiceMode::ByGold, {700, 800}, 0, false, 0},
        {"unit count 2 of 1/2/2", TChoiceMode::ByUnitCount, {1, 2, 2}, 0, true, 2},
        {"variable value 7 of 7/3", TChoiceMode::ByVariable, {7, 3}, 0, true, 0},
        {"player's choice", TChoiceMode::PlayerPicks, {0, 0}, 0, false, 0},
    };
    MapArmy(0).Gold = 600;
    MapArmy(0).UnitCount = 2;
    EventVariables[2] = 7;
    for (const Case& c : cases) {
        std::vector<std::vector<TEventResult>> choices(c.values.size());
        const int32_t e = AddEvent({Rec(TEventConditionKind::Time, TTimeForm::Always, 0)}, choices);
        Event(e).ChoiceMode = c.mode;
        Event(e).ChoiceVariable = 2;
        for (size_t k = 0; k < c.values.size(); ++k)
            Event(e).Choices[k].ChoiceValue = c.values[k];
        // This has to follow AddEvent, because the event's number is part of the seed.
        if (c.mode == TChoiceMode::ByWeight)
            DrawWillBe(e, c.draw);
        // The result tells whether a choice was made: the player's-choice case expects false
        // although its condition always holds.
        EXPECT_EQ(CheckEventStart(e), c.made) << c.name;
        EXPECT_EQ(AutoChoiceMade, c.made) << c.name;
        EXPECT_EQ(AutoChoice, c.choice) << c.name;
    }
}

TEST_F(StoryTriggering, FirstHoldingEventIsReturnedAndPrepared) {
    const int32_t never = AddEvent({Rec(TEventConditionKind::Time, TTimeForm::Never, 0)});
    const int32_t due = AddEvent({Rec(TEventConditionKind::Time, TTimeForm::Always, 0)}, {{}, {}});
    // AddEvent records a dependent only under an event with a lower number, so the chained event
    // must be added after the one it names.
    const int32_t chained = AddEvent({Rec(TEventConditionKind::Chained, 0, due)});
    Event(due).ChoiceMode = TChoiceMode::ByGold;
    Event(due).Choices[1].ChoiceValue = -1;
    EXPECT_EQ(never, 1);
    EXPECT_EQ(SelectTriggeredEvents(), due);
    EXPECT_TRUE(AutoChoiceMade);
    EXPECT_EQ(AutoChoice, 1);
    EXPECT_EQ(ChainedEvents, (TIntArray{chained}));
}

TEST_F(StoryTriggering, ApproachEventInABuildingGoesToTheBuildingWindow) {
    MapArmy(0).Building = 2;
    const int32_t inBuilding = AddEvent({Rec(TEventConditionKind::Distance, 0, 0, 2, 0)}, {{}}, {1});
    Event(inBuilding).HeroApproach = 1;
    const int32_t later = AddEvent({Rec(TEventConditionKind::Time, TTimeForm::Always, 0)});
    EXPECT_EQ(SelectTriggeredEvents(), later);
    // The approach event is set aside in TriggeredEvents and the scan goes on, so the later event
    // is the one returned.
    EXPECT_EQ(TriggeredEvents, (TIntArray{inBuilding}));
}

TEST_F(StoryTriggering, ForcedEventIsReturnedUncheckedAndAForcedNumberOutOfRangeIsDropped) {
    const int32_t failing = AddEvent({Rec(TEventConditionKind::Time, TTimeForm::Never, 0)});
    const int32_t other = AddEvent({Rec(TEventConditionKind::Time, TTimeForm::Always, 0)});
    ForcedEventPending = true;
    ForcedEvent = failing;
    EXPECT_EQ(SelectTriggeredEvents(), failing);
    RunEventAction(failing, 0);
    EXPECT_FALSE(ForcedEventPending);
    EXPECT_EQ(SelectTriggeredEvents(), other);

    ForcedEventPending = true;
    // Only events 1 and 2 exist. Selection itself clears the request here and falls back to the
    // ordinary checks.
    ForcedEvent = 99;
    EXPECT_EQ(SelectTriggeredEvents(), other);
    EXPECT_FALSE(ForcedEventPending);
}

TEST_F(StoryTriggering, ArmiesInABuildingWithTheirMeetingEvents) {
    MapArmy(2).Building = 3;
    MapArmy(4).Building = 3;
    MapArmy(5).Building = 3;
    MapArmy(5).Hidden = 1;
    const int32_t meetFour = AddEvent({Rec(TEventConditionKind::Meeting, 0, 4)});
    AddEvent({Rec(TEventConditionKind::Meeting, 0, 2),
              Rec(TEventConditionKind::Time, TTimeForm::Never, 0)}); // never holds
    // Marker values: listing evaluates meeting events, yet both globals must read the same
    // afterwards.
    ContactArmy = 1;
    HeroTargetArmy = 6;
    TArmyInBuildingArr list;
    ListArmiesInBuilding(3, list);
    // Army 5 is hidden and army 2's only meeting event fails on its second condition, which leaves
    // army 4.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Army, 4);
    EXPECT_EQ(list[0].Event, meetFour);
    EXPECT_EQ(ContactArmy, 1);
    EXPECT_EQ(HeroTargetArmy, 6);
}

TEST_F(StoryTriggering, HeroBuildingsOfAKind) {
    MapBuildings[1].Kind = bkCastle;
    MapBuildings[2].Kind = bkCastle;
    MapBuildings[3].Kind = bkVillage;
    BuildingState(1).Owner = 0;
    // The second castle belongs to army 3, so it must not raise the count.
    BuildingState(2).Owner = 3;
    BuildingState(3).Owner = 0;
    EXPECT_EQ(CountHeroBuildingsOfKind(1), 1);
    EXPECT_EQ(CountHeroBuildingsOfKind(6), 1);
    EXPECT_EQ(CountHeroBuildingsOfKind(2), 0);
}

} // namespace
