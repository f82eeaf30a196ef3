/*
 * Checks what StartBattle leaves behind: the prepared battle state, the dump files in the save
 * folder and the reports caught by the fixture's recorder. Sides are built with a battle builder,
 * copied with an owner and handed over together with the inputs. The start first tries the battle
 * with the AI on both sides, and in a shown mode then returns to the opening position. Tests that
 * need this run to fail plant a freezing actor or a misplaced unit before the start. The state
 * object is shared by the cases of a test, so each start has to clear what the last one left.
 */
#include "game/battle/battle_dump.h"
#include "game/battle/battle_error.h"
#include "game/battle/battle_field.h"
#include "game/battle/battle_unit.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_paths.h"
#include "tests/game/battle/battle_start_fixture.h"
#include "tests/support/battle_orders.h"

#include <algorithm>
#include <cstring>

namespace {

using B = TBonusType;

class StartBattleTest : public BattleStartTest {
protected:
    // One unit a side, facing each other.
    void TwoUnits() {
        b.Place(1, 1, -1, 3).Name.Assign("Knight");
        b.Place(2, 1, 1, 3).Name.Assign("Orc");
        // Initiative 9 lets the knight act before the orc; the freeze tests count on this when
        // they expect unit #1 of army 1 in the report.
        b.State().Unit(1, 1).BattleInitiative = 9;
        for (int32_t side = 1; side <= 2; ++side)
            b.State().Unit(side, 1).ActionsPerTurn = b.State().Unit(side, 1).ActionsLeft = 1;
    }
};

// No turn was begun and no unit used an action: the battle was not fought.
void ExpectNotFought(const TBattleState& state, const TBattleArmy& given1, const TBattleArmy& given2) {
    EXPECT_EQ(state.CurTurn, 0);
    // Covers the slots above 12 as well, and compares with the sides as they were handed over, so
    // a unit that began with no actions does not look as if it had used them.
    for (int32_t slot = 1; slot <= BattleSlotCount; ++slot) {
        EXPECT_EQ(state.Unit(1, slot).ActionsLeft, given1.Unit(slot).ActionsLeft) << "side 1 slot " << slot;
        EXPECT_EQ(state.Unit(2, slot).ActionsLeft, given2.Unit(slot).ActionsLeft) << "side 2 slot " << slot;
    }
}

TEST_F(StartBattleTest, SideWithoutLivingUnitsEndsTheBattleBeforeDumpAndRun) {
    struct Case {
        const char* name;
        bool side1Alive;
        bool side2Alive;
        bool side2OnlyAbove12;
    };
    // A living unit in slot 13 does not keep a side in the battle, so the third case has to end
    // just like an empty side.
    const Case cases[] = {
        {"first side empty", false, true, false},
        {"second side empty", true, false, false},
        {"second side only in slots 13..15", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBattleBuilder local;
        if (c.side1Alive)
            local.Place(1, 1, -1, 3);
        if (c.side2Alive)
            local.Place(2, 1, 1, 3);
        if (c.side2OnlyAbove12)
            local.Place(2, 13, 1, 3);
        TBattleArmy s1 = local.State().Army(1);
        TBattleArmy s2 = local.State().Army(2);
        StartBattle(*state, s1, s2, TArenaKind::Plain, 0, bmPlayerSide1, inputs);
        EXPECT_EQ(state->BattleOver, 1);
        // The mode passed in is not taken over, because the start ends before it prepares a shown
        // battle.
        EXPECT_EQ(state->Mode, 0);
        ExpectNotFought(*state, s1, s2);
        // An empty side is an ordinary outcome and not an error, so neither a dump nor a report
        // may appear.
        EXPECT_TRUE(SavedFiles().empty());
        EXPECT_TRUE(ReportsSeen().empty());
    }
}

TEST_F(StartBattleTest, LancesSwitchWhereTheArenaForbidsThem) {
    struct Case {
        TArenaKind arena;
        B mastery;
        bool switched;
    };
    // In the forest either mastery bonus lets the rider keep the lance. In Wood and Castle
    // pHorseMaster does not help, and in RuinsOther HorseMaster does not either. Plain and Lake
    // allow lances without a mastery.
    const Case cases[] = {
        {TArenaKind::Forest, B::NoBonus, true},      {TArenaKind::Forest, B::pHorseMaster, false},
        {TArenaKind::Forest, B::HorseMaster, false}, {TArenaKind::Wood, B::NoBonus, true},
        {TArenaKind::Wood, B::pHorseMaster, true},   {TArenaKind::Plain, B::NoBonus, false},
        {TArenaKind::Castle, B::pHorseMaster, true}, {TArenaKind::PineForest, B::NoBonus, true},
        {TArenaKind::Lake, B::NoBonus, false},       {TArenaKind::RuinsOther, B::HorseMaster, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "arena " << int(c.arena) << " mastery " << int(Ord(c.mastery)));
        TBattleBuilder local;
        TBattleBuilder::DefineUnitType();
        TBattleBuilder::DefineItem(9, Ord(TItemType::Sword));
        std::vector<B> bonuses{B::bLance};
        if (c.mastery != B::NoBonus)
            bonuses.push_back(c.mastery);
        TPersonage& rider = local.Place(1, 1, -1, 3, TUnitSpec().Bonuses(bonuses));
        rider.UnitBonus[2] = Ord(B::bLance);
        rider.Mounted = 1;
        rider.Item[0] = 5;  // the lance in hand
        rider.Item[13] = 9; // the spare weapon
        local.Place(2, 1, 1, 3);
        // The shown mode brings the state back to the start once the battle has been measured.
        StartBattle(*state, local.State().Army(1), local.State().Army(2), c.arena, 0, bmComputerShown,
                    inputs);
        // A switch puts the spare weapon in hand and the lance aside.
        const TPersonage& after = state->Unit(1, 1);
        EXPECT_EQ(after.Item[0], c.switched ? 9 : 5);
        EXPECT_EQ(after.Item[13], c.switched ? 5 : 9);
        // Putting the lance aside also means dismounting, so Mounted drops to 0 together with the
        // swap.
        EXPECT_EQ(state->Unit(1, 1).Mounted, c.switched ? 0 : 1);
    }
}

TEST_F(StartBattleTest, PlacesUnitsWithShieldInitiativeAndFacing) {
    // The shield spell comes from the inputs, and its Time of 3 should turn up in the running
    // effect of the unit that has the tFerrumShield bonus.
    TBattleBuilder::DefineSpell(7).Time = 3;
    inputs.BattleShield = 7;
    TPersonage& fighter = b.Place(1, 1, -1, 3, TUnitSpec().Bonuses({B::tFerrumShield}));
    fighter.LevelUp = Ord(TAttackKind::Fight);
    fighter.Stat[prMagicPower - 1] = 11;
    fighter.BattleInitiative = 6;
    // Left over from an earlier battle; the start has to clear it, or it would count in the next
    // sharing of experience.
    fighter.EarnedExp = 77;
    TPersonage& archer = b.Place(2, 1, 1, 3);
    archer.LevelUp = Ord(TAttackKind::Shoot);
    archer.BattleInitiative = 6;
    TPersonage& fighter2 = b.Place(2, 2, 1, 4);
    fighter2.LevelUp = Ord(TAttackKind::Fight);
    fighter2.BattleInitiative = 6;
    StartBattle(*state, Side(1, 1), Side(2, 2), TArenaKind::Plain, 0, bmPlayerSide1, inputs);

    const TPersonage& f = state->Unit(1, 1);
    EXPECT_EQ(f.RunningEffects[0][0], 7);
    EXPECT_EQ(f.RunningEffects[0][1], 1);
    EXPECT_EQ(f.RunningEffects[0][3], 3);
    // All three units came in with 6. Side 1's Fight unit and side 2's Shoot unit are raised to 7,
    // while side 2's Fight unit stays at 6.
    EXPECT_EQ(f.BattleInitiative, 7);
    EXPECT_EQ(f.EarnedExp, 0);
    // Angles are in ten-thousandths of a radian: 31416 is half a turn, so side 1 and side 2 face
    // in opposite directions.
    EXPECT_EQ(f.Facing, 31416);
    EXPECT_EQ(state->Unit(2, 1).BattleInitiative, 7);
    EXPECT_EQ(state->Unit(2, 2).BattleInitiative, 6);
    EXPECT_EQ(state->Unit(2, 1).Facing, 0);
    // A field cell holds the slot number, positive for side 1 and negative for side 2, so slot 2
    // of side 2 reads -2.
    EXPECT_EQ(GetIntMapCell(state->Field, TCellPos{-1, 3}), 1);
    EXPECT_EQ(GetIntMapCell(state->Field, TCellPos{1, 4}), -2);
    EXPECT_EQ(state->Army(1).TestStrike, 1);
    // Both totals are taken over side 2's two units, and the trial run must not have lowered the
    // health pool.
    EXPECT_EQ(state->Army(2).Stat(bsStartHealth), 40);
    EXPECT_EQ(state->Army(2).Stat(bsHealthPool), 40);
}

TEST_F(StartBattleTest, FrozenRunsAreReportedWithTheLastActor) {
    struct Case {
        const char* name;
        int32_t owner1;
        int32_t owner2;
        const char* text;
    };
    // The names are set in both cases, so the owner decides whether they are used. With owner -1
    // the line naming both armies is dropped and the acting army appears by its side number, #1.
    const Case cases[] = {
        {"armies named", 3, 25,
         "Battle AI test battle freeze.\n#3 Raiders attack #25 Castle Dun\nCurTurn 0, army #3 Raiders, unit "
         "#1 "
         "Knight"},
        {"negative owner", -1, 4, "Battle AI test battle freeze.\nCurTurn 0, army #1, unit #1 Knight"},
    };
    inputs.SideLogNames[0] = "#3 Raiders";
    inputs.SideLogNames[1] = "#25 Castle Dun";
    TwoUnits();
    // Has to come before Side() copies the army, or the unit in the started battle would not
    // freeze.
    MakeFreezingActor(b.State(), 1, 1); // the knight acts first
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportsSeen().clear();
        StartBattle(*state, Side(1, c.owner1), Side(2, c.owner2), TArenaKind::Plain, 0, bmComputer, inputs);
        ASSERT_EQ(ReportsSeen().size(), 1u);
        EXPECT_EQ(ReportsSeen()[0].Text, c.text);
        EXPECT_EQ(ReportsSeen()[0].Caption, "Batte AI");
        EXPECT_EQ(state->ActingArmy, 0);
    }
}

TEST_F(StartBattleTest, ARunOfTheStartedBattleStopsWhenOneActorFreezesIt) {
    inputs.SideLogNames[0] = "#3 Raiders";
    inputs.SideLogNames[1] = "#4 Orcs";
    TwoUnits();
    StartBattle(*state, Side(1, 3), Side(2, 4), TArenaKind::Plain, 0, bmPlayerSide1, inputs);
    ASSERT_TRUE(ReportsSeen().empty()) << "the start's own run was fought to its end";
    // Planted only after the start; earlier it would freeze the start's own run and leave a report
    // before the one tested here.
    MakeFreezingActor(*state, 1, 1); // the knight acts first
    int32_t side = 0;
    int32_t slot = 0;
    // RunBattle hands back the last actor through side and slot, and ReportBattleRun needs both to
    // name the unit. A freeze does not set BattleOver.
    EXPECT_EQ(RunBattle(*state, side, slot), TRunEnd::Freeze);
    EXPECT_EQ(side, 1);
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(state->BattleOver, 0);
    ReportBattleRun(*state, TRunEnd::Freeze, side, slot);
    ASSERT_EQ(ReportsSeen().size(), 1u);
    EXPECT_EQ(ReportsSeen()[0].Text, "Battle AI test battle freeze.\n#3 Raiders attack #4 Orcs\nCurTurn 0, "
                                     "army #3 Raiders, unit #1 Knight");
}

TEST_F(StartBattleTest, ErrorDumpOnlyInAWindow) {
    inputs.DumpTitles[1] = u"Raiders";
    TwoUnits();
    MakeFreezingActor(b.State(), 1, 1); // the knight acts first
    struct Case {
        bool windowed;
        std::vector<std::string> files;
        size_t reports;
    };
    // The normal dump is written either way. The second dump, with Error! before the title, and
    // the report appear only when the reporter is set as windowed.
    const Case cases[] = {
        {true, {"Error! Raiders.Bgd", "Raiders.Bgd"}, 1},
        {false, {"Raiders.Bgd"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowed);
        // Clears the first case's files; its error dump would otherwise still be listed in the
        // second case.
        for (const std::string& f : SavedFiles())
            std::filesystem::remove(dir.Path() / "Saves" / f);
        ReportsSeen().clear();
        SetBattleReporter(RecordReport, c.windowed);
        StartBattle(*state, Side(1, 3), Side(2, 4), TArenaKind::Plain, 0, bmPlayerSide1, inputs);
        EXPECT_EQ(SavedFiles(), c.files);
        EXPECT_EQ(ReportsSeen().size(), c.reports);
        // The shown battle is prepared as usual.
        EXPECT_EQ(state->BattleOver, 0);
        EXPECT_EQ(state->Visual, 1);
    }
    std::string normal = dir.Read("Saves/Raiders.Bgd");
    EXPECT_EQ(normal.size(), size_t(BattleDumpSize));
}

TEST_F(StartBattleTest, UnitsThatCannotBePlacedMakeTheStartAFailure) {
    struct Case {
        const char* name;
        TCellPos second;
        int32_t slot;
        const char* text;
    };
    // The slot 14 case leaves UnitCount alone, so a living unit lies outside the counted ones.
    // Unlike the side with nobody but slot 13, this side has a living unit in slot 1, and the
    // start reports an error instead of ending quietly.
    const Case cases[] = {
        {"off the field",
         {-3, 6},
         2,
         "Battle AI test battle error.\n#3 Raiders attack #0 Hero army\nCurTurn 0, army #3 Raiders, unit #2 "
         "Knight"},
        {"on a taken cell",
         {-1, 3},
         2,
         "Battle AI test battle error.\n#3 Raiders attack #0 Hero army\nCurTurn 0, army #3 Raiders, unit #2 "
         "Knight"},
        {"living beyond the counted slots",
         {-2, 3},
         14,
         "Battle AI test battle error.\n#3 Raiders attack #0 Hero army\nCurTurn 0, army #3 Raiders, unit #14 "
         "Knight"},
    };
    inputs.SideLogNames[0] = "#3 Raiders";
    inputs.SideLogNames[1] = "#0 Hero army";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBattleBuilder local;
        local.Place(1, 1, -1, 3).Name.Assign("Knight");
        local.Place(2, 1, 1, 3);
        TBattleArmy s1 = local.State().Army(1);
        s1.Owner = 3;
        TBattleArmy s2 = local.State().Army(2);
        s2.Owner = 0;
        TPersonage& bad = s1.Unit(c.slot);
        // A full copy of the knight, so that only its cell or its slot can be the reason for the
        // failure.
        bad = s1.Unit(1);
        SetUnitCell(bad, c.second);
        if (c.slot == 2) {
            s1.UnitCount = 2;
        }
        ReportsSeen().clear();
        StartBattle(*state, s1, s2, TArenaKind::Plain, 0, bmComputer, inputs);
        EXPECT_EQ(state->BattleOver, 1);
        ExpectNotFought(*state, s1, s2);
        // Nobody wins a battle that could not be set up, so both sides stay at srFighting although
        // BattleOver is set.
        EXPECT_EQ(state->Army(1).SideResult, srFighting);
        EXPECT_EQ(state->Army(2).SideResult, srFighting);
        ASSERT_EQ(ReportsSeen().size(), 1u);
        EXPECT_EQ(ReportsSeen()[0].Text, c.text);
    }
}

} // namespace
