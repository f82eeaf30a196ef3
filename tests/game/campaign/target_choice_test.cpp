// Replanning turns, the steps of the target scores, the activity window and cached forecast scores.
#include "game/battle/battle_state.h"
#include "game/campaign/ai_rules.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/battle_sides_campaign.h"
#include "game/campaign/campaign_ai_guard.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/economy_seams.h"
#include "game/campaign/scenario_tables.h"
#include "game/campaign/target_choice.h"
#include "game/core/personage.h"
#include "game/core/unit_types.h"
#include "tests/support/fakes/campaign_battle_fake.h"
#include "tests/support/fakes/campaign_fakes.h"
#include "tests/support/fakes/campaign_map_fake.h"

#include <gtest/gtest.h>

namespace {

class TargetChoiceTest : public testing::Test {
protected:
    void SetUp() override {
        InstallFakeCampaignMap();
        BuildMovementWorld(3, 2);
        ResetBattleSidesCampaign();
        ResetTargetChoice();
        fakes::ResetCampaignBattleFake();
    }
    void TearDown() override {
        ResetMovementWorld();
        ResetBattleSidesCampaign();
        ResetTargetChoice();
        fakes::ResetCampaignBattleFake();
        ResetAIOptions();
    }
    static void Hostile(int32_t a, int32_t b) {
        ArmyRelation(a, b).Relation = -60;
        ArmyRelation(b, a).Relation = -60;
    }
};

TEST_F(TargetChoiceTest, UrgentRequestsAreAllServedAndOthersRise) {
    BuildMovementWorld(29, 1); // 30 armies with the hero: B = 2
    for (int32_t a : {3, 7, 11, 15, 19}) {
        ReplanPriorities[static_cast<size_t>(a)] = 5;
        ++ReplanWaiting;
    }
    for (int32_t a : {4, 8, 12, 16}) {
        ReplanPriorities[static_cast<size_t>(a)] = 2;
        ++ReplanWaiting;
    }
    MapArmy(20).WaitUntil = MapTime + 1; // a waiting army keeps its request
    ReplanPriorities[20] = 1;
    ++ReplanWaiting;
    EXPECT_FALSE(ScheduleReplanning());
    for (int32_t a : {3, 7, 11, 15, 19})
        EXPECT_EQ(ReplanPriorities[static_cast<size_t>(a)], 0) << a;
    for (int32_t a : {4, 8, 12, 16})
        EXPECT_EQ(ReplanPriorities[static_cast<size_t>(a)], 3) << a;
    EXPECT_EQ(ReplanPriorities[20], 1);
    EXPECT_EQ(ReplanWaiting, 5);

    // The next frame serves the budget: B + 1 = 3 of the raised requests, lower numbers first.
    EXPECT_FALSE(ScheduleReplanning());
    EXPECT_EQ(ReplanPriorities[4], 0);
    EXPECT_EQ(ReplanPriorities[8], 0);
    EXPECT_EQ(ReplanPriorities[12], 0);
    EXPECT_EQ(ReplanPriorities[16], 4);
}

TEST_F(TargetChoiceTest, HeroPlanIsReported) {
    ReplanPriorities[0] = 5;
    ReplanWaiting = 1;
    HeroTargetCell = {160, 150};
    EXPECT_TRUE(ScheduleReplanning());
    EXPECT_EQ(ReplanWaiting, 0);
}

TEST_F(TargetChoiceTest, ScoresBecomeCostsAndCurrentTargetsRankAhead) {
    struct Case {
        int64_t score;
        int32_t cost;
    };
    for (const Case c :
         {Case{10000000, 1}, Case{5000000, 501}, Case{0, 0}, Case{-500000, -10}, Case{-75000, -2}})
        EXPECT_EQ(ScoreToCost(c.score), c.cost) << c.score;

    MapArmy(1).TargetKind = 6;
    MapArmy(1).KeepsScanning = 1;
    EXPECT_EQ(AdjustTargetCost(1, 200), 600);
    EXPECT_EQ(AdjustTargetCost(1, -20), -20);
    MapArmy(1).KeepsScanning = 0;
    EXPECT_EQ(AdjustTargetCost(1, 200), 200);
}

TEST_F(TargetChoiceTest, NearTargetsCostLessByMode) {
    struct Case {
        int32_t distance, cost, mode, result;
    };
    const Case cases[] = {
        {0, 500, 0, 100}, {0, 500, 1, 167}, {16, 300, 0, 100}, {32, 300, 0, 300}, {0, 500, 2, 500}};
    for (const Case& c : cases)
        EXPECT_EQ(RouteTargetCost(c.distance, c.cost, c.mode), c.result) << c.distance << "/" << c.mode;
}

TEST_F(TargetChoiceTest, ActivityOffsetCountsMinutesToAndFromTheCentre) {
    MapArmyDefs[1].Kind = 6;
    ArmyBehaviorOptions[6].ActivityCentre = 720;
    ArmyBehaviorOptions[6].ActivityHalfWidth = 60;
    struct Case {
        int32_t minutes, offset;
    };
    for (const Case c : {Case{690, 30}, Case{750, -30}, Case{720, 1}, Case{840, 0}, Case{1440 + 700, 20}}) {
        MapTime = c.minutes * TicksPerMinute;
        EXPECT_EQ(GetActivityOffset(1), c.offset) << c.minutes;
    }
}

TEST_F(TargetChoiceTest, CachedHostileScoreNeedsNoBattle) {
    Hostile(1, 2);
    MapArmy(1).AttacksArmies = 1;
    fakes::InstallCampaignBattleFake({});
    ArmyRelation(1, 2).ScoreStale = 0;
    ArmyRelation(1, 2).TargetScore = 42;
    EXPECT_EQ(AI_Army_TargetToArmy(1, 2), 42);
    EXPECT_EQ(fakes::StartBattleCalls(), 0);
    EXPECT_EQ(ArmyRelation(1, 2).Pursuing, 1);

    MarkRelationsChanged(2);
    EXPECT_EQ(ArmyRelation(1, 2).ScoreStale, 1);
    fakes::TScriptedBattle won;
    won.Side1.SideResult = srWon;
    won.Side2.SideResult = srLost;
    fakes::SetBattleScript(won);
    const int32_t cost = AI_Army_TargetToArmy(1, 2);
    EXPECT_EQ(fakes::StartBattleCalls(), 1);
    EXPECT_EQ(ArmyRelation(1, 2).ScoreStale, 0);
    EXPECT_EQ(ArmyRelation(1, 2).TargetScore, cost);
    EXPECT_EQ(AI_Army_TargetToArmy(1, 2), cost);
    EXPECT_EQ(fakes::StartBattleCalls(), 1);

    MapArmy(1).AttacksArmies = 0;
    EXPECT_EQ(AI_Army_TargetToArmy(1, 2), 0);
}

TEST_F(TargetChoiceTest, GarrisonMarksItsBuildingStaleForEveryArmy) {
    for (int32_t a = 0; a <= 3; ++a)
        BuildingRelation(a, 2).ScoreStale = 0;
    BuildingRelation(1, 1).ScoreStale = 0;
    MarkRelationsChanged(MapArmyCount + 2);
    for (int32_t a = 0; a <= 3; ++a)
        EXPECT_EQ(BuildingRelation(a, 2).ScoreStale, 1) << a;
    EXPECT_EQ(BuildingRelation(1, 1).ScoreStale, 0);
}

TEST_F(TargetChoiceTest, ForecastWithAnEmptySideScoresZero) {
    Hostile(1, 2);
    MapArmy(1).AttacksArmies = 1;
    ArmyUnit(2, 1) = TPersonage{}; // the opponent has no unit
    ArmyRelation(1, 2).ScoreStale = 1;
    fakes::TScriptedBattle lost;
    lost.Side1.SideResult = srLost;
    lost.Side2.SideResult = srWon;
    fakes::InstallCampaignBattleFake(lost);
    EXPECT_EQ(AI_Army_TargetToArmy(1, 2), 0);
}

// The scores price hiring, upkeep and trade as the economy does: the upkeep of a unit type is asked for
// a unit of that type in the slot's hire category.
TEST_F(TargetChoiceTest, EconomyOfTheScoresIsTheEconomysRules) {
    const int32_t savedCost = UnitTypes[2].Cost;
    UnitTypes[2].Cost = 40;
    EconomyRules.GetUnitMaintenance = [](const TPersonage& u) { return u.Cost * 10 + u.HireCategory; };
    EconomyRules.GetHireCost = [](int32_t b, int32_t s, int32_t a) { return b * 100 + s * 10 + a; };
    EconomyRules.GetItemPrice = [](bool selling, int32_t item, int32_t, int32_t) {
        return selling ? item : -item;
    };
    EXPECT_EQ(TargetEconomy.GetUnitMaintenance(2, 1), 401);
    EXPECT_EQ(TargetEconomy.GetUnitMaintenance(2, 2), 402);
    EXPECT_EQ(TargetEconomy.GetUnitMaintenance(0, 1), 0);
    EXPECT_EQ(TargetEconomy.GetUnitMaintenance(UnitTypeMax + 1, 1), 0);
    EXPECT_EQ(TargetEconomy.GetHireCost(2, 3, 1), 231);
    EXPECT_EQ(TargetEconomy.GetItemPrice(true, 7, 1, 2), 7);
    EXPECT_EQ(TargetEconomy.GetItemPrice(false, 7, 1, 2), -7);
    UnitTypes[2].Cost = savedCost;
    ResetEconomySeams();
}

bool Windowed() {
    return true;
}

TEST_F(TargetChoiceTest, AFaultIsReportedAndScoresZero) {
    FakeCampaignView& view = InstallFakeCampaignView();
    CampaignAIReport.Windowed = Windowed;
    MapArmyTexts[1].Title = u"Raiders";
    MapTime = TicksPerDay + 600 * TicksPerMinute;
    MapArmy(1).AIProfile = 1;
    ArmyRelation(1, 2).Relation = 60;
    ArmyRelation(2, 1).Relation = 60;
    RelationMatrix[1].resize(2); // the cell toward army 2 is missing: the range check throws
    EXPECT_EQ(AI_Army_TargetToArmy(1, 2), 0);
    ASSERT_EQ(view.Boxes.size(), 1u);
    EXPECT_EQ(view.Boxes[0].Caption, "Main AI Error");
    EXPECT_EQ(view.Boxes[0].Text.rfind("AI_Army_TargetToArmy, time ", 0), 0u) << view.Boxes[0].Text;
    EXPECT_NE(view.Boxes[0].Text.find(", army #1 Raiders, to army #2"), std::string::npos)
        << view.Boxes[0].Text;
    ResetCampaignAIGuard();
    ResetCampaignSeams();
}

} // namespace
