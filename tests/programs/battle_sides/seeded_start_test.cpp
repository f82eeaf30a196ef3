// Starting seeded battles: a shown battle comes back to its start after the run, a computer battle is
// fought out, and the sides may be the state's own.
#include "game/battle/battle_unit.h"
#include "programs/battle_sides/battle_sides.h"
#include "tests/game/battle/battle_start_fixture.h"
#include "tests/support/stand_in_chooser.h"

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
};

TEST_F(SeededStart, ShownBattlesRestoreEveryUnitAfterTheRun) {
    struct Case {
        uint8_t mode;
        uint8_t player1;
        uint8_t player2;
        uint8_t track;
    };
    const Case cases[] = {{bmPlayerSide1, 1, 0, 1}, {bmPlayerSide2, 0, 1, 1}, {bmComputerShown, 0, 0, 0}};
    SetActionChooser(StandInChooseAction);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        std::unique_ptr<TBattleSetup> setup = BuildBattleSides(11, {6, true});
        // The state before the run, as a first look of the chooser sees it.
        static std::unique_ptr<TBattleState> before;
        before.reset();
        static int32_t lastTurn = 0;
        SetActionChooser([](TBattleState& s, TBattleAction& a) {
            if (!before)
                before = std::make_unique<TBattleState>(s);
            lastTurn = s.CurTurn;
            return StandInChooseAction(s, a);
        });
        StartBattle(*state, setup->Side1, setup->Side2, setup->Arena, 0, c.mode);
        ASSERT_TRUE(before);
        EXPECT_TRUE(ReportsSeen().empty());
        for (int32_t side = 1; side <= 2; ++side) {
            TBattleArmy expected = before->Army(side);
            std::copy(std::begin(state->Army(side).PredictedStats),
                      std::end(state->Army(side).PredictedStats), std::begin(expected.PredictedStats));
            expected.PlayerControlled = side == 1 ? c.player1 : c.player2;
            EXPECT_EQ(std::memcmp(&expected, &state->Army(side), sizeof(TBattleArmy)), 0) << "side " << side;
            EXPECT_EQ(state->Side(side).Kills, 0);
        }
        EXPECT_EQ(state->Field, before->Field);
        // Nothing of the run's last turn counts in the shown battle.
        EXPECT_EQ(state->TurnDamage[0], 0);
        EXPECT_EQ(state->TurnDamage[1], 0);
        EXPECT_GE(state->ExpectedTurns, lastTurn);
        EXPECT_GT(state->ExpectedTurns, 0);
        EXPECT_EQ(state->CurTurn, 0);
        EXPECT_EQ(state->BattleOver, 0);
        EXPECT_EQ(state->Visual, 1);
        EXPECT_EQ(state->BlockPause, 400);
        EXPECT_EQ(state->TrackChanges, c.track);
        EXPECT_EQ(state->Mode, c.mode);
        EXPECT_EQ(state->ActingArmy, 0);
        SetActionChooser(StandInChooseAction);
    }
}

TEST_F(SeededStart, ComputerBattleIsFoughtOutAndKeepsItsFlags) {
    SetActionChooser(StandInChooseAction);
    std::unique_ptr<TBattleSetup> setup = BuildBattleSides(5, {4, true});
    setup->Side1.PlayerControlled = 1;
    StartBattle(*state, setup->Side1, setup->Side2, setup->Arena, 0, bmComputer);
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
    SetActionChooser(StandInChooseAction);
    std::unique_ptr<TBattleSetup> setup = BuildBattleSides(3, {5, false});
    auto fresh = std::make_unique<TBattleState>();
    StartBattle(*fresh, setup->Side1, setup->Side2, setup->Arena, 0, bmComputer);
    // A reused state whose own sides are passed in.
    state->Armies[0] = setup->Side1;
    state->Armies[1] = setup->Side2;
    state->ExpectedTurns = 99;
    StartBattle(*state, state->Armies[0], state->Armies[1], setup->Arena, 0, bmComputer);
    EXPECT_EQ(state->CurTurn, fresh->CurTurn);
    EXPECT_EQ(std::memcmp(&state->Armies[0], &fresh->Armies[0], sizeof(TBattleArmy)), 0);
    EXPECT_EQ(std::memcmp(&state->Armies[1], &fresh->Armies[1], sizeof(TBattleArmy)), 0);
}

} // namespace
