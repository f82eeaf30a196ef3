// Starting seeded battles: a shown battle comes back to its start after the run, a computer battle is
// fought out, and the sides may be the state's own.
#include "game/battle/battle_field.h"
#include "game/battle/battle_unit.h"
#include "programs/battle_sides/battle_sides.h"
#include "tests/game/battle/battle_start_fixture.h"

#include <algorithm>
#include <cstring>

namespace {

class SeededStart : public BattleStartTest {
protected:
    void SetUp() override {
        BattleStartTest::SetUp();
        InstallBattleSideContent();
    }
    void TearDown() override {
        ClearBattleContent();
        BattleStartTest::TearDown();
    }

    // The setup's battle started in the mode under rules that end a battle at the turn limit.
    std::unique_ptr<TBattleState> StartWithTurnLimit(const TBattleSetup& setup, uint8_t mode, int32_t limit) {
        dir.Write("Config/Options_AI.ini", "[DefaultRules]\nBattleEndTurn=" + std::to_string(limit) + "\n");
        ResetBattleRules();
        auto s = std::make_unique<TBattleState>();
        StartBattle(*s, setup.Side1, setup.Side2, setup.Arena, 0, mode, setup.Inputs);
        EXPECT_EQ(s->Rules.BattleEndTurn, limit);
        return s;
    }
};

TEST_F(SeededStart, ShownBattlesRestoreEveryUnitAfterTheRun) {
    struct Case {
        uint8_t mode;
        uint8_t player1;
        uint8_t player2;
        uint8_t track;
    };
    const Case cases[] = {{bmPlayerSide1, 1, 0, 1}, {bmPlayerSide2, 0, 1, 1}, {bmComputerShown, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        std::unique_ptr<TBattleSetup> setup = BuildBattleSides(11, {6, true});
        // The same start measured by a run the rules cut off after the first turn and by the whole run:
        // what the shown battle starts from may not depend on how far the run went.
        std::unique_ptr<TBattleState> cut = StartWithTurnLimit(*setup, c.mode, 1);
        std::unique_ptr<TBattleState> whole = StartWithTurnLimit(*setup, c.mode, 25);
        EXPECT_TRUE(ReportsSeen().empty());
        EXPECT_EQ(cut->ExpectedTurns, 1);
        EXPECT_GT(whole->ExpectedTurns, 1);
        EXPECT_LE(whole->ExpectedTurns, 25);
        for (int32_t side = 1; side <= 2; ++side) {
            SCOPED_TRACE(side);
            TBattleArmy& shown = whole->Army(side);
            // The prediction is the run's own: the whole run fought more than the cut one.
            EXPECT_NE(std::memcmp(shown.PredictedStats, cut->Army(side).PredictedStats,
                                  sizeof(shown.PredictedStats)),
                      0);
            TBattleArmy expected = cut->Army(side);
            std::copy(std::begin(shown.PredictedStats), std::end(shown.PredictedStats),
                      std::begin(expected.PredictedStats));
            EXPECT_EQ(std::memcmp(&expected, &shown, sizeof(TBattleArmy)), 0);
            EXPECT_EQ(shown.PlayerControlled, side == 1 ? c.player1 : c.player2);
            EXPECT_EQ(whole->Side(side).Kills, 0);
            // Every unit of the side stands on its own cell with the health it was given.
            const TBattleArmy& given = side == 1 ? setup->Side1 : setup->Side2;
            ASSERT_EQ(shown.AliveCount, given.UnitCount);
            for (int32_t slot = 1; slot <= given.UnitCount; ++slot) {
                const TCellPos cell = UnitCell(given.Unit(slot));
                EXPECT_EQ(GetIntMapCell(whole->Field, cell), side == 1 ? slot : -slot) << "slot " << slot;
                EXPECT_EQ(shown.Unit(slot).CurHits, given.Unit(slot).CurHits) << "slot " << slot;
            }
        }
        EXPECT_EQ(whole->Field, cut->Field);
        // Nothing of the run's last turn counts in the shown battle.
        EXPECT_EQ(whole->TurnDamage[0], 0);
        EXPECT_EQ(whole->TurnDamage[1], 0);
        EXPECT_EQ(whole->CurTurn, 0);
        EXPECT_EQ(whole->BattleOver, 0);
        EXPECT_EQ(whole->Visual, 1);
        EXPECT_EQ(whole->BlockPause, 400);
        EXPECT_EQ(whole->TrackChanges, c.track);
        EXPECT_EQ(whole->Mode, c.mode);
        EXPECT_EQ(whole->ActingArmy, 0);
    }
}

TEST_F(SeededStart, ComputerBattleIsFoughtOutAndKeepsItsFlags) {
    std::unique_ptr<TBattleSetup> setup = BuildBattleSides(5, {4, true});
    setup->Side1.PlayerControlled = 1;
    StartBattle(*state, setup->Side1, setup->Side2, setup->Arena, 0, bmComputer, setup->Inputs);
    EXPECT_EQ(state->BattleOver, 1);
    EXPECT_EQ(state->Mode, bmComputer);
    EXPECT_EQ(state->Visual, 0);
    EXPECT_EQ(state->ActingArmy, 0);
    EXPECT_EQ(state->ExpectedTurns, state->Rules.BattleEndTurn);
    EXPECT_EQ(state->Army(1).PlayerControlled, 1);
    for (int32_t side = 1; side <= 2; ++side)
        for (int32_t k = 1; k <= 6; ++k)
            EXPECT_EQ(state->Army(side).PredictedStat(k), state->Army(side).Stat(k));
    EXPECT_TRUE(SavedFiles().empty()) << "computer battles write no dump";
}

TEST_F(SeededStart, SidesMayComeFromTheStateItself) {
    std::unique_ptr<TBattleSetup> setup = BuildBattleSides(3, {5, false});
    auto fresh = std::make_unique<TBattleState>();
    StartBattle(*fresh, setup->Side1, setup->Side2, setup->Arena, 0, bmComputer, setup->Inputs);
    // A reused state whose own sides are passed in.
    state->Armies[0] = setup->Side1;
    state->Armies[1] = setup->Side2;
    state->ExpectedTurns = 99;
    StartBattle(*state, state->Armies[0], state->Armies[1], setup->Arena, 0, bmComputer, setup->Inputs);
    EXPECT_EQ(state->CurTurn, fresh->CurTurn);
    EXPECT_EQ(std::memcmp(&state->Armies[0], &fresh->Armies[0], sizeof(TBattleArmy)), 0);
    EXPECT_EQ(std::memcmp(&state->Armies[1], &fresh->Armies[1], sizeof(TBattleArmy)), 0);
}

} // namespace
