// Whole battles between seeded sides fought by the battle AI on both sides.
#include "engine/game_clock.h"
#include "game/battle/battle_start.h"
#include "game/battle/turn_flow.h"
#include "programs/battle_sides/battle_sides.h"
#include "tests/programs/battle_sides/stepped_battle.h"
#include "tools/worlds/battle_builder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::string Reported;

void RecordReport(const std::string& text, const std::string&) {
    Reported += text;
}

class AIFoughtBattles : public ::testing::Test {
protected:
    void SetUp() override {
        Reported.clear();
        SetBattleReporter(RecordReport, true);
        InstallBattleSideContent();
    }
    void TearDown() override {
        ResetBattleStart();
        ClearBattleContent();
    }
};

TEST_F(AIFoughtBattles, EndWithinTheLastTurnWithoutAFreeze) {
    int32_t codes[256] = {};
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        std::unique_ptr<TBattleSetup> setup = BuildBattleSides(seed);
        SetRandomSeed(seed);
        auto state = std::make_unique<TBattleState>();
        // The shown mode: the trial run by the AI, then the state back at the start.
        StartBattle(*state, setup->Side1, setup->Side2, setup->Arena, setup->DayKind, bmComputerShown,
                    setup->Inputs);
        EXPECT_EQ(Reported, "") << "seed " << seed;
        EXPECT_GE(state->ExpectedTurns, 0);
        EXPECT_LE(state->ExpectedTurns, state->Rules.BattleEndTurn) << "seed " << seed;
        // Fought again step by step, without the visual pauses.
        TSteppedRun r = StepBattle(*state);
        EXPECT_EQ(state->BattleOver, 1) << "seed " << seed;
        EXPECT_LE(state->CurTurn, state->Rules.BattleEndTurn) << "seed " << seed;
        EXPECT_LT(r.LongestRepeat, 50) << "seed " << seed;
        EXPECT_GT(r.Steps, 1) << "seed " << seed;
        for (int32_t c = 0; c < 256; ++c)
            codes[c] += r.Codes[c];
    }
    // The AI used its whole range over the seeds: moves, strikes, shots, spells on foes and friends,
    // potions and retreats.
    for (uint8_t c : {acMove, acMelee, acShoot, acAbilityEnemy, acAbilityFriend, acItem, acRetreat})
        EXPECT_GT(codes[c], 0) << "code " << int32_t(c);
}

TEST_F(AIFoughtBattles, FullSidesFoughtByTheComputer) {
    TBattleSideOptions options;
    options.Units = 12;
    for (uint32_t seed = 100; seed <= 104; ++seed) {
        std::unique_ptr<TBattleSetup> setup = BuildBattleSides(seed, options);
        SetRandomSeed(seed);
        auto state = std::make_unique<TBattleState>();
        StartBattle(*state, setup->Side1, setup->Side2, setup->Arena, setup->DayKind, bmComputer,
                    setup->Inputs);
        EXPECT_EQ(Reported, "") << "seed " << seed;
        EXPECT_EQ(state->BattleOver, 1) << "seed " << seed;
        EXPECT_LE(state->CurTurn, state->Rules.BattleEndTurn) << "seed " << seed;
    }
}

} // namespace
