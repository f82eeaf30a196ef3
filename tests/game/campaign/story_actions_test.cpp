/*
 * Fires story events through RunEventAction and checks what their results leave in global state:
 * armies, buildings, relations, points and variables, plus EventResultLists and the follow-up
 * rows. The fixture's Run wraps a single result in a new event and fires its choice 0, and Rows
 * turns the queued rows into text that is compared whole, order included. Tables without a SetUp
 * call work on one shared world, so a later case can depend on an earlier one. Several tables of
 * the second suite call SetUp before each case and then place what it needs.
 */
#include "tests/game/campaign/story_world.h"

#include "game/core/items.h"

#include <string>
#include <utility>
#include <vector>

namespace {

class StoryActions : public StoryWorld {
protected:
    // Runs one result as the only result of an event's only choice.
    void Run(const TEventResult& r) {
        const int32_t e = AddEvent({Rec(TEventConditionKind::Time, TTimeForm::Always, 0)}, {{r}});
        RunEventAction(e, 0);
    }
    // Joins the queued follow-ups as "(RowKind,Class,Value)" in queue order. An empty queue gives
    // an empty string, so a test can also require that a result left no row.
    static std::string Rows() {
        std::string out;
        for (const TEventFollowUp& f : EventFollowUps)
            out += "(" + std::to_string(f.RowKind) + "," + std::to_string(f.Class) + "," +
                   std::to_string(f.Value) + ")";
        return out;
    }
};

TEST_F(StoryActions, FiringIsCountedAndTheResultListsStartEmpty) {
    const int32_t e =
        AddEvent({Rec(TEventConditionKind::Time, TTimeForm::Always, 0)}, {{}, {Rec(rkGold, 0, 5, 0)}});
    // A leftover that the firing must wipe. The check below wants 5; a value that was only added
    // to would be 77 + 5 = 82.
    EventResultLists.GoldChange = 77;
    MapTime = At(3, 12);
    RunEventAction(e, 1);
    EXPECT_EQ(StoryEventState(e).FireCount, 1);
    EXPECT_EQ(StoryEventState(e).LastChoice, 1);
    EXPECT_EQ(StoryEventState(e).LastFireTime, At(3, 12));
    EXPECT_EQ(EventResultLists.GoldChange, 5);
    // A choice the event does not have is ignored.
    RunEventAction(e, 2);
    RunEventAction(e, -1);
    RunEventAction(99, 0);
    EXPECT_EQ(StoryEventState(e).FireCount, 1);
    EXPECT_EQ(MapArmy(0).Gold, 5);
}

// Gold stops at 0 and GoldChange holds the real change, not the requested one: 30 - 50 leaves 0
// and reports -30. It speaks for army 0 alone, so the same loss in army 2 empties that army's gold
// but reports 0.
TEST_F(StoryActions, GoldChangesAndWhatTheHeroActuallyLost) {
    struct Case {
        int32_t army, gold, change, after, goldChange;
    } cases[] = {{0, 30, -50, 0, -30}, {0, 30, 20, 50, 20}, {2, 30, -50, 0, 0}, {2, 10, 5, 15, 0}};
    for (const Case& c : cases) {
        MapArmy(c.army).Gold = c.gold;
        Run(Rec(rkGold, 0, c.change, c.army));
        EXPECT_EQ(MapArmy(c.army).Gold, c.after) << c.army << " " << c.change;
        EXPECT_EQ(EventResultLists.GoldChange, c.goldChange) << c.army << " " << c.change;
    }
}

TEST_F(StoryActions, TakingItemsFromBagAndEquipmentButNotStandardItems) {
    constexpr int32_t item = 7;
    // Index 0 of the bag is a filler and the items start at 1, so two items make a list of three
    // with a BagCount of 2. List and count have to change together.
    ArmyBag(0) = {0, 3, item};
    MapArmy(0).BagCount = 2;
    AddUnit(0, 1);
    TPersonage& wearer = AddUnit(0, 7);
    wearer.Item[5] = item; // slot 6
    TPersonage& standard = AddUnit(0, 8);
    standard.Item[1] = item; // slot 2, its standard item
    standard.DefaultItem[1] = item;
    // Asks for three of the item. The bag and slot 6 give one each and the standard item stays, so
    // the removal ends at two without failing.
    Run(Rec(rkItems, 0, item, 0, 0, 1, 3));
    EXPECT_EQ(ArmyBag(0), (TIntArray{0, 3}));
    EXPECT_EQ(MapArmy(0).BagCount, 1);
    EXPECT_EQ(ArmyUnit(0, 2).Item[5], 0);
    EXPECT_EQ(ArmyUnit(0, 3).Item[1], item);
    ASSERT_EQ(EventResultLists.ItemChanges.size(), 1u);
    EXPECT_EQ(EventResultLists.ItemChanges[0].Count, 2);
    EXPECT_EQ(EventResultLists.ItemChanges[0].Sign, -1);
    EXPECT_EQ(Rows(), "(2,10,0)");

    // Taking what the hero does not have leaves no row; giving adds to the bag.
    Run(Rec(rkItems, 0, 9, 0, 0, 1, 0));
    EXPECT_TRUE(EventResultLists.ItemChanges.empty());
    Run(Rec(rkItems, 0, 9, 0, 0, 0, 2));
    EXPECT_EQ(ArmyBag(0), (TIntArray{0, 3, 9, 9}));
    ASSERT_EQ(EventResultLists.ItemChanges.size(), 1u);
    EXPECT_EQ(EventResultLists.ItemChanges[0].Count, 2);
}

// Eleven of twelve places are taken and three units of type 9 arrive. At level 1 no room is made:
// one gets in and the count is 12. At level 3 two old units go, 11 - 2 + 3 = 12, so all three get
// in.
TEST_F(StoryActions, AddingUnitsToAnAlmostFullArmy) {
    struct Case {
        int8_t level;
        int32_t count, removed;
    } cases[] = {{1, 12, 0}, {3, 12, 2}};
    for (const Case& c : cases) {
        ArmyUnits[2] = TArmyRoster{};
        MapArmy(2).UnitCount = 0;
        AddUnit(2, 5).Strength = 90; // slot 1
        for (int32_t k = 2; k <= 11; ++k) {
            TPersonage& u = AddUnit(2, 5);
            u.Strength = static_cast<uint16_t>(100 + k);
            u.HireCategory = k == 3 ? THireCategory::Companion : THireCategory::Recruit;
        }
        // Now the lowest strength of all, below the 90 in slot 1, so a choice by strength alone
        // would remove the companion first.
        ArmyUnit(2, 3).Strength = 10; // a companion: never made room for
        Run(Rec(rkUnits, 0, 9, 2, 0, 0, 3, static_cast<uint8_t>(c.level)));
        EXPECT_EQ(MapArmy(2).UnitCount, c.count) << int(c.level);
        int32_t added = 0;
        for (int32_t s = 1; s <= 12; ++s)
            added += ArmyUnit(2, s).Index == 9 ? 1 : 0;
        EXPECT_EQ(added, c.removed == 0 ? 1 : 3) << int(c.level);
        if (c.removed > 0) {
            // Slot 1 still holds a unit of type 5 but not the one with strength 90: another old
            // unit took the freed slot rather than a newcomer.
            EXPECT_EQ(ArmyUnit(2, 1).Index, 5) << "the weakest (slot 1, 90) went first";
            EXPECT_NE(ArmyUnit(2, 1).Strength, 90);
        }
    }
}

TEST_F(StoryActions, RemovingAnyUnitSparesTheHeroClassesAndImportantPersons) {
    AddUnit(0, 1);                   // the hero unit
    AddUnit(0, 4);                   // a hero class
    AddUnit(0, 12).ImportantNPC = 1; // an important person
    AddUnit(0, 12).Strength = 5;     // may go
    // None of these units has type 250, yet one of type 12 goes: the number takes any unit that
    // may be lost. Five are asked for, one of the four qualifies, and the rest of the request
    // lapses.
    Run(Rec(rkUnits, 0, 250, 0, 0, 1, 5));
    EXPECT_EQ(MapArmy(0).UnitCount, 3);
    EXPECT_EQ(ArmyUnit(0, 1).Index, 1);
    EXPECT_EQ(ArmyUnit(0, 2).Index, 4);
    EXPECT_EQ(ArmyUnit(0, 3).ImportantNPC, 1);
    ASSERT_EQ(EventResultLists.UnitChanges.size(), 1u);
    EXPECT_EQ(EventResultLists.UnitChanges[0].UnitType, 12);
    EXPECT_EQ(EventResultLists.UnitChanges[0].Sign, -1);
}

TEST_F(StoryActions, ArmyResultsWithoutAnArmyDoNothing) {
    MapArmy(3).Active = 0;
    Run(Rec(rkArmy, TArmyResultForm::Activate, -1, 1)); // activate the contact army: there is none
    for (int32_t a = 1; a <= Armies; ++a)
        MapArmy(a).Active = 0;
    Run(Rec(rkArmy, TArmyResultForm::Activate, -2, 1)); // the nearest active army: there is none
    Run(Rec(rkArmy, TArmyResultForm::Deactivate, -2));
    EXPECT_EQ(Rows(), "");
    // The first result of this test is now repeated with a contact army. The -1 resolves to 3, and
    // the row carries that resolved number, not the -1.
    ContactArmy = 3;
    Run(Rec(rkArmy, TArmyResultForm::Activate, -1, 1));
    EXPECT_EQ(MapArmy(3).Active, 1);
    EXPECT_EQ(Rows(), "(2,10,3)");
}

// A wound halves the chance, rounding down: 25 gives 12. Otherwise the chance moves half of the
// way to 100, the step rounded down: 75 + (100 - 75) / 2 = 87. After five steps 50 has become 1 or
// 98.
TEST_F(StoryActions, RandomWoundChancesHalveOnAWoundAndGrowOtherwise) {
    int32_t chance = 50;
    std::vector<int32_t> wounded, spared;
    for (int32_t k = 0; k < 6; ++k) {
        wounded.push_back(chance);
        chance = NextWoundChance(chance, true);
    }
    chance = 50;
    for (int32_t k = 0; k < 6; ++k) {
        spared.push_back(chance);
        chance = NextWoundChance(chance, false);
    }
    EXPECT_EQ(wounded, (std::vector<int32_t>{50, 25, 12, 6, 3, 1}));
    EXPECT_EQ(spared, (std::vector<int32_t>{50, 75, 87, 93, 96, 98}));
}

TEST_F(StoryActions, WoundsStayWithinTheirLimitAndHealingNeedsAHurtUnit) {
    TPersonage& u = AddUnit(1, 5);
    u.Wounds = 3;
    ChangeUnitWounds(1, 1, 5);
    EXPECT_EQ(u.Wounds, 4);
    ChangeUnitWounds(1, 1, -9);
    EXPECT_EQ(u.Wounds, 0);
    // Healing by selection 2 or 4 when everyone is at full health does nothing.
    u.Wounds = 2;
    // Hits equal to Stat[0] are full health. The unit still has 2 wounds, so selections 2 and 4 go
    // by lost hits, and wounds alone do not make a unit eligible.
    u.CurHits = u.Stat[0];
    Run(Rec(rkArmy, TArmyResultForm::Heal, 1, 1, 0, 0, 2));
    Run(Rec(rkArmy, TArmyResultForm::Heal, 1, 1, 0, 0, 4));
    EXPECT_EQ(u.Wounds, 2);
}

// A change is limited only in the direction it moves. Raising 90 by 30 stops at 100 and lowering
// -90 by 30 stops at -100, but lowering 150 by 10 gives 140: a value already beyond the limit is
// not pulled back to it.
TEST_F(StoryActions, RelationsAreClampedOnTheSideOfTheChange) {
    struct Case {
        int32_t before, change;
        uint8_t lower;
        int32_t after;
    } cases[] = {{90, 30, 0, 100}, {-90, 30, 1, -100}, {150, 10, 1, 140}, {-150, 10, 0, -140}};
    MapArmy(1).Group = 1;
    MapArmy(2).Group = 2;
    for (const Case& c : cases) {
        GroupDiplomacy[1][2] = c.before;
        ArmyRelation(1, 2).Relation = static_cast<int16_t>(c.before);
        Run(Rec(rkRelations, TRelationForm::Groups, 1, 2, c.change, 0, 0, c.lower));
        EXPECT_EQ(GroupDiplomacy[1][2], c.after) << c.before;
        EXPECT_EQ(ArmyRelation(1, 2).Relation, c.after) << c.before;
    }
}

TEST_F(StoryActions, ActivationTimeMovesOrStartsFromNow) {
    const int32_t plain = AddEvent({Rec(TEventConditionKind::Time, TTimeForm::PeriodOfDay, 0)});
    const int32_t fromNow = AddEvent({Rec(TEventConditionKind::Time, TTimeForm::FromNowPeriodOfDay, 0)});
    StoryEventState(plain).ActivationTime = At(5, 10);
    StoryEventState(fromNow).ActivationTime = At(5, 10);
    MapTime = At(2, 12);
    // The shift is stored in an unsigned byte, where -2 becomes 254; the result has to read it as
    // signed to go back two hours.
    const uint8_t minusTwo = static_cast<uint8_t>(-2);
    // The plain form shifts the stored time, day 5 at 10:00 back to 8:00. The from-now form drops
    // the stored time and counts from MapTime: day 2 at 12:00 becomes 10:00.
    Run(Rec(rkActivationTime, 0, plain, 0, 0, 0, minusTwo));
    Run(Rec(rkActivationTime, 0, fromNow, 0, 0, 0, minusTwo));
    EXPECT_EQ(StoryEventState(plain).ActivationTime, At(5, 8));
    EXPECT_EQ(StoryEventState(fromNow).ActivationTime, At(2, 10));
}

// The cases run in order on one world: the subtraction of 4 needs the 11 that the case before it
// stored, and gives 7. Tax at once is reached by setting the next tax time a whole day back. The
// check of the last case accepts anything; the case is there to run a result with a building
// number that does not exist.
TEST_F(StoryActions, BuildingsPointsEventsAndTheJournal) {
    struct Case {
        const char* name;
        TEventResult result;
        bool (*check)();
    } cases[] = {
        {"form 0 closes", Rec(rkBuilding, TBuildingResultForm::Known, 2, 0, 0, 1),
         [] { return BuildingState(2).ClosedByEvent == 1; }},
        {"form 2 closes recruitment", Rec(rkBuilding, TBuildingResultForm::Recruitment, 2, 0, 0, 1),
         [] { return BuildingState(2).Byte280 == 0; }},
        {"form 6 tax at once", Rec(rkBuilding, TBuildingResultForm::TaxTime, 2),
         [] { return BuildingState(2).NextTaxTime == MapTime - TicksPerDay; }},
        {"form 7 owner", Rec(rkBuilding, TBuildingResultForm::Owner, 2, 3),
         [] { return BuildingState(2).Owner == 3; }},
        {"point objects shown", Rec(rkMapPoint, 0, 4, 0, 0, 2), [] { return PointStates[4][1] == 0; }},
        {"point closed", Rec(rkMapPoint, 0, 4, 0, 0, 1), [] { return PointStates[4][0] == 1; }},
        {"variable set", Rec(rkVariable, 0, 2, 11, 0, 2), [] { return EventVariables[2] == 11; }},
        {"variable subtract", Rec(rkVariable, 0, 2, 4, 0, 1), [] { return EventVariables[2] == 7; }},
        {"journal counted", Rec(rkJournal, 2, 1, 0, 0, 1), [] { return StoryJournalChanges == 1; }},
        {"nothing for a building that does not exist",
         Rec(rkBuilding, TBuildingResultForm::Known, 9, 0, 0, 1), [] { return true; }},
    };
    // Set beforehand so that showing the objects has something to clear; with a 0 here that case
    // would pass without the result doing anything.
    PointStates[4][1] = 1;
    for (const Case& c : cases) {
        Run(c.result);
        EXPECT_TRUE(c.check()) << c.name;
    }
}

TEST_F(StoryActions, CountedFiringAndForcedEvent) {
    const int32_t other =
        AddEvent({Rec(TEventConditionKind::Relation, 1, 0)}, {{}}); // a condition that always holds
    Event(other).OncePerDay = 1;
    // A 1 in the sixth field counts the event as fired with choice 0. The time is recorded too,
    // since OncePerDay blocks the event an hour later.
    Run(Rec(rkEvents, 0, other, 0, 0, 1));
    EXPECT_EQ(StoryEventState(other).FireCount, 1);
    EXPECT_EQ(StoryEventState(other).LastChoice, 0);
    MapTime += TicksPerHour;
    EXPECT_FALSE(EvaluateEventCondition(other, false)) << "the counted firing is seen by OncePerDay";
    // A 0 in that field forces the event: it is named in ForcedEvent and marked as pending,
    // although its condition has just been found false.
    Run(Rec(rkEvents, 0, other, 0, 0, 0));
    EXPECT_TRUE(ForcedEventPending);
    EXPECT_EQ(ForcedEvent, other);
}

TEST_F(StoryActions, HeroPresentationRows) {
    struct Case {
        TEventResult result;
        const char* rows;
    } cases[] = {
        {Rec(rkHero, THeroResultForm::Rest, 2, 0, 0, 3), "(15,16,0)(12,16,3060)(16,16,0)(12,16,1)"},
        {Rec(rkHero, THeroResultForm::Presentation, 0, 0, 0, 1), "(7,16,0)(9,16,0)(13,16,0)"},
        {Rec(rkHero, THeroResultForm::Presentation, 0, 0, 0, 0), "(8,16,0)(10,16,0)(14,16,0)"},
        {Rec(rkHero, THeroResultForm::Visibility, 1), "(15,16,0)"},
        {Rec(rkHero, THeroResultForm::Target, 3, 0, 0, 1), "(11,16,0)"},
        {Rec(rkHero, THeroResultForm::Teleport, 2, 0, 0, 1), "(6,10,0)"},
        {Rec(rkArmy, TArmyResultForm::Pending, 2), "(4,10,2)"},
    };
    for (const Case& c : cases) {
        EventFollowUps.clear();
        Run(c.result);
        EXPECT_EQ(Rows(), c.rows) << int(c.result.Kind) << "/" << int(c.result.Form);
    }
    EXPECT_EQ(MapArmy(0).Building, 2) << "teleported into building 2";
    EXPECT_EQ(MapArmy(0).TargetKind, TArmyTargetKind::Building);
}

} // namespace

namespace {

class StoryArmyActions : public StoryActions {};

TEST_F(StoryArmyActions, ArmyFormsChangeTheArmyAndLeaveTheirRows) {
    struct Case {
        const char* name;
        void (*setup)();
        TEventResult result;
        bool (*check)();
        const char* rows;
    } cases[] = {
        {"activate at the definition's place", [] { MapArmy(2).Active = 0; },
         Rec(rkArmy, TArmyResultForm::Activate, 2, 0),
         [] { return MapArmy(2).Active == 1 && MapArmy(2).CellX == 50 && MapArmy(2).CellZ == 60; },
         "(2,10,2)"},
        {"activate at a building: none with a title", [] { MapArmy(2).Active = 0; },
         Rec(rkArmy, TArmyResultForm::Activate, 2, 2), [] { return MapArmy(2).Active == 0; }, ""},
        {"activate at its group's titled building",
         [] {
             // The army must be inactive, or the activation does nothing. Its group matches the
             // OwnerGroup of building 3 and that building has a title, so the army appears there,
             // at (30, 31).
             MapArmy(2).Active = 0;
             MapArmy(2).Group = 1;
             BuildingState(3).OwnerGroup = 1;
             MapBuildingTexts[3].Title = u"Keep";
         },
         Rec(rkArmy, TArmyResultForm::Activate, 2, 2),
         [] { return MapArmy(2).Active == 1 && MapArmy(2).CellX == 30 && MapArmy(2).CellZ == 31; },
         "(2,10,2)"},
        {"activating an active army does nothing", [] {}, Rec(rkArmy, TArmyResultForm::Activate, 2, 0),
         [] { return MapArmy(2).CellX == 0; }, ""},
        {"deactivate",
         [] {
             // Deactivation also has to clear what refers to the army: it is the contact army, and
             // its replanning request is the one counted in ReplanWaiting, which drops from 1 to
             // 0.
             ContactArmy = 2;
             ReplanPriorities[2] = 3;
             ReplanWaiting = 1;
         },
         Rec(rkArmy, TArmyResultForm::Deactivate, 2),
         [] { return MapArmy(2).Active == 0 && ContactArmy == 0 && ReplanWaiting == 0; }, "(2,10,2)"},
        {"target a building", [] {}, Rec(rkArmy, TArmyResultForm::Target, 2, 3, 0, 0, 1, 1),
         [] {
             // Besides the target, the result sets KeepsScanning and asks for replanning at
             // priority 5; the skipped target further down leaves the priority at 0.
             return MapArmy(2).TargetKind == TArmyTargetKind::Building && MapArmy(2).TargetIndex == 3 &&
                    MapArmy(2).KeepsScanning == 1 && ReplanPriorities[2] == 5;
         },
         ""},
        {"area points cut to those of the definition", [] {},
         Rec(rkArmy, TArmyResultForm::Area, 2, 4, 0, 0, 1), [] { return MapArmy(2).AreaPointCount == 2; },
         ""},
        {"a target that does not exist is skipped", [] {},
         Rec(rkArmy, TArmyResultForm::Target, 2, 9, 0, 0, 1),
         [] { return MapArmy(2).TargetKind == TArmyTargetKind::None && ReplanPriorities[2] == 0; }, ""},
        {"a move to a point that does not exist is skipped", [] {},
         Rec(rkArmy, TArmyResultForm::Move, 2, 99, 0, 0, 2), [] { return MapArmy(2).CellX == 0; }, ""},
        {"pending list", [] {}, Rec(rkArmy, TArmyResultForm::Pending, 2), [] { return true; }, "(4,10,2)"},
        {"move to a point", [] {}, Rec(rkArmy, TArmyResultForm::Move, 2, 7, 0, 0, 2),
         [] { return MapArmy(2).CellX == 70 && MapArmy(2).CellZ == 71; }, "(2,10,2)"},
        {"move next to an army",
         [] {
             OpenGround();
             PlaceArmy(4, 200, 200);
         },
         Rec(rkArmy, TArmyResultForm::Move, 2, 4, 0, 0, 3),
         [] { return MapArmy(2).CellX == 200 && MapArmy(2).CellZ == 197; }, "(2,10,2)"},
        {"wound every living unit", [] {}, Rec(rkArmy, TArmyResultForm::Wound, 2, 1, 0, 0, 0),
         [] {
             return ArmyUnit(2, 1).Wounds == 1 && ArmyUnit(2, 2).Wounds == 1 && ArmyUnit(2, 3).Wounds == 0;
         },
         ""},
    };
    for (const Case& c : cases) {
        // GoogleTest calls SetUp once per test, so each case calls it again for a fresh world.
        // Without this, the army moved by one case would break the CellX == 0 check of a later
        // one.
        SetUp();
        MapArmyDefs[2].X = 50;
        MapArmyDefs[2].Z = 60;
        MapArmyDefs[2].AreaPoints[0].Cell = 5;
        MapArmyDefs[2].AreaPoints[1].Cell = 6;
        PlaceBuilding(3, 30, 31);
        PlacePoint(7, 70, 71);
        AddUnit(2, 5);
        AddUnit(2, 5);
        AddUnit(2, 5, 0); // dead
        c.setup();
        Run(c.result);
        EXPECT_TRUE(c.check()) << c.name;
        EXPECT_EQ(Rows(), c.rows) << c.name;
    }
}

// The near cells are tried from the farthest ring back to the army's own cell; the last one the path
// grid holds open wins.
TEST_F(StoryArmyActions, AMoveNextToAnArmyTakesTheLastOpenNearCellOfThePathGrid) {
    // Each closing removes the winner of the case before: (200, 197), then (197, 200), which
    // leaves (200, 203). Around (60, 60) no near cell is usable, so the army is put on the very
    // cell of the army it moves to.
    struct Case {
        const char* name;
        int32_t column, row;
        std::vector<std::pair<int32_t, int32_t>> closed;
        int32_t x, z;
    } cases[] = {
        {"all open: three cells before it", 200, 200, {}, 200, 197},
        {"that one closed: three cells to its left", 200, 200, {{200, 197}}, 197, 200},
        {"both closed: three cells behind it", 200, 200, {{200, 197}, {197, 200}}, 200, 203},
        {"outside the grid: onto the army's own cell", 60, 60, {}, 60, 60},
    };
    for (const Case& c : cases) {
        SetUp();
        OpenGround();
        PlaceArmy(4, c.column, c.row);
        for (const auto& [x, z] : c.closed)
            SetPathCostXY(x, z, 0);
        Run(Rec(rkArmy, TArmyResultForm::Move, 2, 4, 0, 0, 3));
        EXPECT_EQ(MapArmy(2).CellX, c.x) << c.name;
        EXPECT_EQ(MapArmy(2).CellZ, c.z) << c.name;
    }
}

// A hero teleported to a map point, or an army moved to one, is inside the building the map grid records
// on the point's cell, and an army that was not there before has just arrived.
TEST_F(StoryArmyActions, AMoveOrTeleportToAPointTakesTheBuildingOfItsCell) {
    // AtBuilding tells that the building changed, not that there is one: 0 to 3 and 3 to 0 both
    // give 1, while 3 to 3 gives 0.
    struct Case {
        const char* name;
        int32_t army;
        TEventResult result;
        int32_t building, atBuilding;
    } cases[] = {
        {"the hero onto the keep's cell", 0, Rec(rkHero, THeroResultForm::Teleport, 6, 0, 0, 2), 3, -1},
        {"the hero onto open ground", 0, Rec(rkHero, THeroResultForm::Teleport, 7, 0, 0, 2), 0, -1},
        {"an army onto the keep's cell", 2, Rec(rkArmy, TArmyResultForm::Move, 2, 6, 0, 0, 2), 3, 1},
        {"an army already inside stays", 5, Rec(rkArmy, TArmyResultForm::Move, 5, 6, 0, 0, 2), 3, 0},
        {"an army out of its building", 5, Rec(rkArmy, TArmyResultForm::Move, 5, 7, 0, 0, 2), 0, 1},
        {"a building placed off its own cell counts where the grid has it", 2,
         Rec(rkArmy, TArmyResultForm::Move, 2, 8, 0, 0, 2), 4, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        PlaceBuilding(3, 30, 31);
        PlaceBuilding(4, 90, 91);
        MapBuildings[4].CellX = 12; // the grid holds building 4 on (90, 91) alone
        PlacePoint(6, 30, 31);
        PlacePoint(7, 70, 71);
        PlacePoint(8, 90, 91);
        MapArmy(0).Building = 2;
        MapArmy(5).Building = 3;
        Run(c.result);
        const TMapArmy& m = MapArmy(c.army);
        EXPECT_EQ(m.Building, c.building) << c.name;
        if (c.atBuilding >= 0) {
            EXPECT_EQ(m.AtBuilding, c.atBuilding) << c.name;
        }
    }
}

// A move next to an army stands the army on the map view's ground under its new cell, never on a water
// surface.
TEST_F(StoryArmyActions, AMoveNextToAnArmyStandsOnTheMapViewsGround) {
    struct Asked {
        float X = 0, Z = 0;
        bool GroundOnly = false;
        int32_t Calls = 0;
    };
    static Asked asked;
    asked = {};
    OpenGround();
    PlaceArmy(4, 200, 200);
    // The reply is moved by a quarter in X and Z and has its own height, so the checks can tell
    // whether the army took the returned point or the one asked for.
    MapViewLink.GetGroundPoint = [](TGroundPoint p, bool groundOnly) {
        asked = {p.X, p.Z, groundOnly, asked.Calls + 1};
        return TGroundPoint{p.X + 0.25f, 7.5f, p.Z - 0.25f};
    };
    Run(Rec(rkArmy, TArmyResultForm::Move, 2, 4, 0, 0, 3));
    // The link is global and would keep the stub for later tests, so it is restored as soon as the
    // move is done.
    ResetMapViewLink();
    EXPECT_EQ(asked.Calls, 1);
    EXPECT_TRUE(asked.GroundOnly);
    EXPECT_FLOAT_EQ(asked.X, 200);
    EXPECT_FLOAT_EQ(asked.Z, 197);
    const TMapArmy& m = MapArmy(2);
    EXPECT_FLOAT_EQ(m.X, 200.25f);
    EXPECT_FLOAT_EQ(m.Y, 7.5f);
    EXPECT_FLOAT_EQ(m.Z, 196.75f);
    // The cell stays the one that was asked for: cutting the returned Z of 196.75 to a whole
    // number would give 196, not 197.
    EXPECT_EQ(m.CellX, 200);
    EXPECT_EQ(m.CellZ, 197);
}

TEST_F(StoryArmyActions, LossOfValuablesTakesWhatCostsSomethingButNotStandardItems) {
    Items[5].Cost = 10;
    Items[6].Cost = 0;
    ArmyBag(0) = {0, 5, 6, 5};
    MapArmy(0).BagCount = 3;
    TPersonage& u = AddUnit(0, 1);
    u.Item[0] = u.DefaultItem[0] = 5; // standard item of slot 1: kept
    u.Item[5] = 5;                    // slot 6: emptied
    u.Item[13] = 5;                   // slot 14: its standard item back
    u.DefaultItem[13] = 2;
    Run(Rec(rkHero, THeroResultForm::LoseValuables, 0));
    EXPECT_EQ(ArmyBag(0), (TIntArray{0, 6}));
    EXPECT_EQ(u.Item[0], 5);
    EXPECT_EQ(u.Item[5], 0);
    EXPECT_EQ(u.Item[13], 2);
    // Four entries: two from the bag, one from slot 6 and one from slot 14. The item kept in slot
    // 1 is not listed.
    EXPECT_EQ(EventResultLists.ItemChanges.size(), 4u);
}

// Each unit levels as soon as the experience reaches its next level: the hero's units by the automatic
// stage (the choice waits for the player), a computer army's at once.
TEST_F(StoryArmyActions, ExperienceForEveryUnitThenItsLevelUps) {
    AddUnit(0, 1).Experience = 5;
    AddUnit(0, 7);
    AddUnit(3, 7);
    for (auto [army, slot] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{3, 1}})
        ArmyUnit(army, slot).NextLevelExp = 22;
    Run(Rec(rkExperience, 0, 20, 0));
    Run(Rec(rkExperience, 0, 20, 3));
    // 5 + 20 reaches 22: one level, 3 left over; 20 does not.
    EXPECT_EQ(ArmyUnit(0, 1).Experience, 3);
    EXPECT_EQ(ArmyUnit(0, 1).CurLevel, 1);
    EXPECT_EQ(ArmyUnit(0, 1).LevelUpFlag, 1);
    EXPECT_EQ(ArmyUnit(0, 2).Experience, 20);
    EXPECT_EQ(ArmyUnit(0, 2).CurLevel, 0);
    EXPECT_EQ(ArmyUnit(3, 1).Experience, 20);
    EXPECT_EQ(ArmyUnit(3, 1).CurLevel, 0);
    // 20 + 2 is exactly 22: reaching the threshold is enough, and nothing is left over.
    Run(Rec(rkExperience, 0, 2, 3));
    EXPECT_EQ(ArmyUnit(3, 1).Experience, 0);
    EXPECT_EQ(ArmyUnit(3, 1).CurLevel, 1);
}

// The building copies group and coat from its new owner, so the 2 and 9 set here must turn up in
// its state. The army entry with the negated building number, -2, takes the coat as well.
TEST_F(StoryArmyActions, NewOwnerOfABuildingGivesItsGroupAndCoat) {
    MapArmy(3).Group = 2;
    MapArmy(3).Coat = 9;
    Run(Rec(rkBuilding, TBuildingResultForm::Owner, 2, 3));
    EXPECT_EQ(BuildingState(2).Owner, 3);
    EXPECT_EQ(BuildingState(2).OwnerGroup, 2);
    EXPECT_EQ(BuildingState(2).Coat, 9);
    EXPECT_EQ(MapArmy(-2).Coat, 9);
}

} // namespace
