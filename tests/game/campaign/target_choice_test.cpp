// Replanning turns, the steps of the target scores, the activity window and cached forecast scores.
#include "engine/path_finder.h"
#include "game/battle/battle_state.h"
#include "game/campaign/ai_rules.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/battle_sides_campaign.h"
#include "game/campaign/campaign_ai_guard.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/path_grid.h"
#include "game/campaign/scenario_tables.h"
#include "game/campaign/target_choice.h"
#include "game/core/campaign_services.h"
#include "game/core/content_keywords.h"
#include "game/core/items.h"
#include "game/core/personage.h"
#include "game/core/unit_types.h"
#include "tests/support/campaign_battles.h"
#include "tests/support/fakes/campaign_fakes.h"
#include "tools/worlds/campaign_map_fake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

class TargetChoiceTest : public testing::Test {
protected:
    void SetUp() override {
        InstallFakeCampaignMap();
        BuildMovementWorld(3, 2);
        ResetBattleSidesCampaign();
    }
    void TearDown() override {
        ResetMovementWorld();
        ResetBattleSidesCampaign();
        ResetAIOptions();
        ResetItemTables();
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

    MapArmy(1).TargetKind = TArmyTargetKind::Army;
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

// A cached score is served as it is; a stale one is forecast again in a battle and cached: a later
// change of the armies does not change it until the relations change.
TEST_F(TargetChoiceTest, CachedHostileScoreNeedsNoBattle) {
    MainAIOptions[0].AtackArmyPriorityNormal = 800;
    Hostile(1, 2);
    MapArmy(1).AttacksArmies = 1;
    PutChampion(1, 1);
    PutWeakling(2, 1);
    ArmyRelation(1, 2).ScoreStale = 0;
    ArmyRelation(1, 2).TargetScore = 42;
    EXPECT_EQ(AI_Army_TargetToArmy(1, 2), 42);
    EXPECT_EQ(ArmyRelation(1, 2).Pursuing, 1);

    MarkRelationsChanged(2);
    EXPECT_EQ(ArmyRelation(1, 2).ScoreStale, 1);
    const int32_t cost = AI_Army_TargetToArmy(1, 2);
    EXPECT_GT(cost, 0) << "a sure win";
    EXPECT_EQ(ArmyRelation(1, 2).ScoreStale, 0);
    EXPECT_EQ(ArmyRelation(1, 2).TargetScore, cost);
    PutWeakling(1, 1); // a battle now would be lost
    PutChampion(2, 1);
    EXPECT_EQ(AI_Army_TargetToArmy(1, 2), cost);
    MarkRelationsChanged(2);
    EXPECT_LT(AI_Army_TargetToArmy(1, 2), 0) << "forecast again: no longer a win";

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

// A forecast between armies without fit units is undecided and scores 0.
TEST_F(TargetChoiceTest, ForecastWithAnEmptySideScoresZero) {
    Hostile(1, 2);
    MapArmy(1).AttacksArmies = 1;
    ArmyUnit(1, 1) = TPersonage{};
    ArmyUnit(2, 1) = TPersonage{};
    ArmyRelation(1, 2).ScoreStale = 1;
    EXPECT_EQ(AI_Army_TargetToArmy(1, 2), 0);
    EXPECT_EQ(ArmyRelation(1, 2).ScoreStale, 0);
}

// Forecast battles worked by hand, fought in the battle engine between two champions and two weaklings:
// the champions win unhurt, so the loss share of their side comes from the health they started with.
// Relation level -3 gives k = Round(14 / 16 x 10,000) = 8,750; row 0 has N = 800 and U = 200, so
// N x k = 7,000,000 and U x k = 1,750,000. A side of two units has P = 500,000; a unit at full health keeps
// P, one at a fifth of its health (100 of 500) (0.2 + 1) x P / 2 = 300,000.
TEST_F(TargetChoiceTest, ForecastScoresByResultLossAndAggression) {
    struct Case {
        const char* what;
        uint8_t result; // side 1's
        bool hurt;      // the counted side's champions: the second (won) or both (lost) at 100 of 500
        int8_t aggression;
        int32_t cost;
    };
    const Case cases[] = {
        // Won, L = 0: s = 7,000,000; cost Round(3,010,000 / 10,000).
        {"won unhurt", srWon, false, 0, 301},
        // Bold: 10,000,000 - 3,000,000 x 50 / 100 = 8,500,000.
        {"won unhurt bold", srWon, false, 50, 151},
        {"won unhurt a little cautious", srWon, false, -10, 301},
        // Won, L = 200,000: 7,000,000 - 200,000 / 8,750 x 10,000 = 6,771,429.
        {"won hurt", srWon, true, 0, 324},
        // Cautious: 7,000,000 - 50 x 200,000 / 4 = 4,500,000, less 228,571 = 4,271,429, not below
        // N / 2 x 10,000.
        {"won hurt cautious", srWon, true, -50, 574},
        // Very cautious: 7,000,000 - 4,000,000 - 228,571 is below N / 2 x 10,000:
        // -200,000 - 1,000,000 - 800,000 = -2,000,000, cost -2,000,000 / 5 / 10,000.
        {"won hurt very cautious", srWon, true, -80, -40},
        // Lost, b's L = 1,000,000 - 2 x 300,000 = 400,000. Bold 20: L above 200,000:
        // ((7,000,000 - 1,750,000) x 200,000 / 80 + 1,750,000 x 10,000) / 10,000 = 3,062,500.
        {"lost bold", srLost, true, 20, 695},
        // Bold 90: L not above 900,000: 900,000 + 400,000 - 3,000,000 = -1,700,000.
        {"lost very bold", srLost, true, 90, -34},
        // Not bold: 400,000 - 4,000,000 = -3,600,000, x (100 - G) / 100.
        {"lost", srLost, true, 0, -72},
        {"lost cautious", srLost, true, -50, -108},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuildMovementWorld(3, 2);
        MainAIOptions[0].AtackArmyPriorityNormal = 800;
        MainAIOptions[0].AtackArmyPrioritySuicidal = 200;
        Hostile(1, 2);
        const int32_t strong = c.result == srWon ? 1 : 2;
        for (int32_t slot = 1; slot <= 2; ++slot) {
            TPersonage& champion = PutChampion(strong, slot);
            if (c.hurt && (slot == 2 || c.result == srLost))
                champion.CurHits = 100;
            PutWeakling(3 - strong, slot);
        }
        MapArmy(1).AttacksArmies = 1;
        MapArmy(1).Aggression = c.aggression;
        ArmyRelation(1, 2).ScoreStale = 1;
        ArmyRelation(1, 2).Pursuing = 0;
        EXPECT_EQ(AI_Army_TargetToArmy(1, 2), c.cost);
        EXPECT_EQ(ArmyRelation(1, 2).TargetScore, c.cost); // cached
        EXPECT_EQ(ArmyRelation(1, 2).ScoreStale, 0);
        EXPECT_EQ(ArmyRelation(1, 2).Pursuing, c.cost > 0 ? 1 : 0);
    }
}

// Buildings worked by hand for army 1 (group 0): a score s becomes Round((10,010,000 - s) / 10,000).
TEST_F(TargetChoiceTest, BuildingScoresWorkedByHand) {
    struct Case {
        const char* what;
        std::function<void()> setup;
        int32_t cost;
    };
    const Case cases[] = {
        // 300 x 10,000.
        {"its own, passing by", [] { BuildingState(1).Owner = 1; }, 701},
        // (300 div 2) x 10,000.
        {"its group's", [] { BuildingState(1).OwnerGroup = 0; }, 851},
        // (300 div 3) x 10,000; the owner is a friendly army of another group.
        {"a friend's",
         [] {
             BuildingState(1).Owner = 2;
             BuildingState(1).OwnerGroup = 5;
         },
         901},
        // Healing, 40 percent wounded: (100 + 500 x 40 / 100) x 10,000; no passing by.
        {"healing",
         [] {
             BuildingState(1).Owner = 1;
             MapArmy(1).VisitsPossessions = 0;
             MapArmy(1).WoundedPercent = 40;
             MapBuildings[1].ServiceSettings[SettingHealing] = 1;
         },
         701},
        // Selling two swords of 100 and 50 gold where weapons trade at full price: the building pays seven
        // tenths, V = 70 + 35 = 105 above 100, F = 20 + 5 x 10 = 70 below V: 40 + Round((105 - 30) x 7 / 105)
        // = 40 + 5 = 45 (at the buying prices, 150, it would be 46).
        {"selling",
         [] {
             BuildingState(1).Owner = 1;
             MapArmy(1).VisitsPossessions = 0;
             MapBuildings[1].ServiceFlags[ServiceShop] = 1;
             MapBuildings[1].TradeFlags[Ord(TTradeFlag::MeleeWeapons)] = 1;
             MapBuildings[1].PricePercents[0] = 100;
             InstallCampaignServices();
             ItemCount = 8;
             Items[7].Cost = 100;
             Items[8].Cost = 50;
             ArmyBehaviorOptions[0].FirstBuildingFlag = 1;
             ArmyBag(1) = {0, 7, 8};
             MapArmy(1).BagCount = 2;
             MapArmy(1).Gold = 20;
             MapArmy(1).NetIncome = 10;
         },
         956},
        // Hostile (its owner at level -3) with no fit garrison: 400 x 8,750.
        {"hostile, empty garrison", [] { BuildingState(1).Owner = 2; }, 651},
        // Bold 50: 10,000,000 - 6,500,000 x 50 / 100.
        {"hostile, empty garrison, bold",
         [] {
             BuildingState(1).Owner = 2;
             MapArmy(1).Aggression = 50;
         },
         326},
        // Visited within the last four hours: nothing.
        {"just visited",
         [] {
             BuildingState(1).Owner = 1;
             BuildingRelation(1, 1).LastVisit = MapTime - 1000;
         },
         0},
        // The activity window: 30 minutes before the centre (w = 300,000), 20 cells away at speed 10,000
        // (travel 800,000): w := Round(100 x 300,000 / (600,000 + 800,000) x 10,000) = 214,286; its own
        // building: Round(224,286 / 10,000) x 1.
        {"activity window",
         [] {
             BuildingState(1).Owner = 1;
             MapArmy(1).VisitsPossessions = 0;
             MapArmyDefs[1].MaySettle = 1;
             ArmyBehaviorOptions[0].BuildingKinds = 1u << 3;
             MapBuildings[1].Kind = bkMonastery;
             ArmyBehaviorOptions[0].ActivityCentre = 720;
             ArmyBehaviorOptions[0].ActivityHalfWidth = 60;
             MapTime = TicksPerDay + 690 * TicksPerMinute;
         },
         22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuildMovementWorld(3, 2);
        SetCampaignServices(nullptr);
        TMainAIRow& row = MainAIOptions[0];
        row.BypassPossession = 300;
        row.MinHealingTarget = 100;
        row.MaxHealingTarget = 600;
        row.AtackBuildingPriorityNormal = 400;
        row.MinSellingTarget = 40;
        row.SellingSpan = 7;
        row.GoldSellingTarget = 100;
        if (std::string(c.what).rfind("hostile", 0) == 0)
            Hostile(1, 2);
        MapTime = 2 * TicksPerDay;
        MapArmy(1).VisitsPossessions = 1;
        MapBuildings[1].CellX = 170;
        MapBuildings[1].CellZ = 150;
        BuildingState(1).Owner = -1;
        BuildingState(1).OwnerGroup = -1;
        BuildingRelation(1, 1).LastVisit = 0;
        c.setup();
        EXPECT_EQ(AI_Army_TargetToBuilding(1, 1), c.cost);
    }
}

// One plan of army 1 at (150, 150), its own cell blocked so that the tracker keeps what the plan laid
// out: the candidates as starts with their route costs and the places to avoid as penalties.
TEST_F(TargetChoiceTest, PlanLaysOutCandidatesAndPenalties) {
    BuildMovementWorld(3, 2, 512); // path grid 128 .. 384
    TMainAIRow& row = MainAIOptions[0];
    row.BypassPossession = 300;
    row.AtackBuildingPriorityNormal = 400;
    row.RandomTargetPriority = 900;
    TMapArmy& m = MapArmy(1);
    m.Kind = 13; // sight 100; keeps away from churches
    m.AttacksArmies = 1;
    m.VisitsPossessions = 1;
    m.AreaPointCount = 1;
    m.AreaPoints[0] = {(150 << 16) | 150, 1, 70};
    PlaceArmy(2, 170, 150); // 20 cells: a target of cost 300
    PlaceArmy(3, 160, 165); // a place to avoid: -20
    Hostile(1, 2);
    Hostile(1, 3);
    ArmyRelation(1, 2).ScoreStale = 0;
    ArmyRelation(1, 2).TargetScore = 300;
    ArmyRelation(1, 3).ScoreStale = 0;
    ArmyRelation(1, 3).TargetScore = -20;
    MapBuildingTexts[1].Title = u"Keep";
    MapBuildingTexts[2].Title = u"Chapel";
    MapBuildings[1].CellX = 190; // its own, 40 cells away: 701
    MapBuildings[1].CellZ = 150;
    BuildingState(1).Owner = 1;
    MapBuildings[2].CellX = 150; // army 3's church, 30 cells away: 651
    MapBuildings[2].CellZ = 180;
    MapBuildings[2].Kind = bkChurch;
    BuildingState(2).Owner = 3;
    m.PatrolPointCount = 3;
    m.PatrolPoints[0] = {200, 200}; // offered at 900
    m.PatrolPoints[1] = {150, 150}; // its own cell: cleared
    m.PatrolPoints[2] = {210, 205}; // impassable: cleared
    SetPathCostXY(210, 205, 0);
    SetPathCostXY(150, 150, 0);
    EXPECT_FALSE(PlanArmyRoute(1));

    const TPF_Tracker& t = ArmyTracker(1);
    std::vector<std::array<int32_t, 3>> starts;
    for (int32_t i = 0; i < t.StartCount; ++i)
        starts.push_back(
            {t.Starts[i].X + PathGridBorder, t.Starts[i].Y + PathGridBorder, t.Starts[i].Cost - 1});
    std::sort(starts.begin(), starts.end());
    const std::vector<std::array<int32_t, 3>> expected = {
        {150, 180, 521}, // 651 / (1 + (32 - 30) / 8)
        {170, 150, 171}, // 300 / (1 + (32 - 20) / 16)
        {190, 150, 701},
        {200, 200, 900},
    };
    EXPECT_EQ(starts, expected);
    EXPECT_EQ(ArmyRelation(1, 2).Pursuing, 1);
    EXPECT_EQ(ArmyRelation(1, 3).Pursuing, 0);
    EXPECT_EQ(static_cast<int>(m.PatrolPoints[0].Column), 200);
    EXPECT_EQ(static_cast<int>(m.PatrolPoints[1].Column), 0);
    EXPECT_EQ(static_cast<int>(m.PatrolPoints[2].Column), 0);
    auto penalty = [&t](int32_t x, int32_t z) {
        return PF_GetCell(t.PenaltyGrid, x - PathGridBorder, z - PathGridBorder);
    };
    EXPECT_EQ(penalty(160, 165), 1 + 20 / 4 + 1); // army 3: reach 20, divisor 4
    EXPECT_EQ(penalty(150, 180), 1 + 32 / 2 + 1); // the church: reach 32, divisor 2
    EXPECT_EQ(penalty(170, 150), 1);              // a target is no place to avoid
    EXPECT_EQ(penalty(200, 200), 1);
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
