// The battle log's pending steps: which steps wait for a line, which lose their other unit, and how
// entries are reused.
#include "game/battleview/battle_log.h"

#include <gtest/gtest.h>

namespace {

TActionStep Step(uint8_t kind) {
    TActionStep step;
    step.Kind = kind;
    step.Side = 1;
    step.Slot = 2;
    step.OtherSide = 2;
    step.OtherSlot = 3;
    return step;
}

class BattleLogTest : public testing::Test {
protected:
    void SetUp() override { ClearBattleLog(); }
    void TearDown() override { ClearBattleLog(); }
};

TEST_F(BattleLogTest, MovesAreDroppedAndLoneKindsLoseTheirOtherUnit) {
    struct Case {
        uint8_t Kind;
        bool Kept;
        int32_t OtherSide;
    };
    const Case cases[] = {
        {2, false, 0}, {3, false, 0}, {32, false, 0}, {1, true, 0},  {22, true, 0},
        {27, true, 0}, {29, true, 0}, {36, true, 0},  {37, true, 0}, {48, true, 0},
        {49, true, 0}, {4, true, 2},  {25, true, 2},  {16, true, 2}, {33, true, 2},
    };
    for (const Case& c : cases) {
        ClearBattleLog();
        AddPendingLogStep(Step(c.Kind), 900);
        ASSERT_EQ(BattleLog.Pending.size(), c.Kept ? 1u : 0u) << int(c.Kind);
        if (!c.Kept)
            continue;
        EXPECT_EQ(BattleLog.Pending[0].Due, 900) << int(c.Kind);
        EXPECT_EQ(BattleLog.Pending[0].Step.OtherSide, c.OtherSide) << int(c.Kind);
        EXPECT_EQ(BattleLog.Pending[0].Step.OtherSlot, c.OtherSide == 0 ? 0 : 3) << int(c.Kind);
        EXPECT_EQ(BattleLog.Pending[0].Step.Slot, 2) << int(c.Kind);
    }
}

TEST_F(BattleLogTest, AFreeEntryIsReusedBeforeTheListGrows) {
    AddPendingLogStep(Step(4), 800);
    AddPendingLogStep(Step(5), 1000);
    AddPendingLogStep(Step(8), 1200);
    ASSERT_EQ(BattleLog.Pending.size(), 3u);
    BattleLog.Pending[1].Due = 0; // written
    AddPendingLogStep(Step(9), 1500);
    ASSERT_EQ(BattleLog.Pending.size(), 3u);
    EXPECT_EQ(BattleLog.Pending[1].Step.Kind, 9);
    EXPECT_EQ(BattleLog.Pending[1].Due, 1500);
    AddPendingLogStep(Step(10), 1600);
    EXPECT_EQ(BattleLog.Pending.size(), 4u);
    ClearBattleLog();
    EXPECT_TRUE(BattleLog.Pending.empty());
}

} // namespace
