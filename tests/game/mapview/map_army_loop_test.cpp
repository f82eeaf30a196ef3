// The map frame's army loop on a campaign built in code: the hero's contacts queued first, computer
// armies that meet him appended once, their other encounters fought at once, the arrivals at buildings
// and the hero's chase of a moving army.
#include "game/battle/battle_state.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/battle_sides_campaign.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/encounters.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/scenario_tables.h"
#include "game/mapview/map_army_loop.h"
#include "game/shell/frame_tick.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/presentation.h"
#include "tests/support/campaign_battles.h"
#include "tools/worlds/campaign_map_fake.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int64_t TenMinutes = 10 * TicksPerMinute;

class MapArmyLoopTest : public testing::Test {
protected:
    void SetUp() override {
        InstallFakeCampaignMap();
        BuildMovementWorld(3, 2);
        ResetBattleSidesCampaign();
        ResetAssaultParameters();
        ResetMapArmyLoop();
        ClearPresentationTasks();
        PendingArmies.clear();
        HeroTargetArmy = 0;
        HeroTargetPoint = {};
        HeroRouteDisplayRequest = THeroRouteDisplay::Nothing;
        PlaceArmy(1, 200, 200);
        PlaceArmy(2, 200, 230);
        PlaceArmy(3, 230, 200);
    }
    void TearDown() override {
        ResetMovementWorld();
        ResetBattleSidesCampaign();
        ResetAssaultParameters();
        ResetMapArmyLoop();
        PendingArmies.clear();
        HeroTargetArmy = 0;
        HeroRouteDisplayRequest = THeroRouteDisplay::Nothing;
    }
    static void Hostile(int32_t a, int32_t b) {
        ArmyRelation(a, b).Relation = -60;
        ArmyRelation(b, a).Relation = -60;
    }
    // The battle settled once, between the armies, the first the winner; the loser left the map.
    static void ExpectOneWonBattle(int32_t winner, int32_t loser) {
        ASSERT_EQ(SettledBattles.size(), 1u);
        const TSettledBattle& b = SettledBattles[0];
        EXPECT_EQ(b.Owner[0], winner);
        EXPECT_EQ(b.Owner[1], loser);
        EXPECT_EQ(b.SideResult[0], srWon);
        EXPECT_EQ(b.SideResult[1], srLost);
        EXPECT_EQ(MapArmy(loser).Defeated, 1);
        EXPECT_EQ(MapArmy(loser).Active, 0);
        EXPECT_EQ(MapArmy(winner).Active, 1);
    }
    static bool Frame(int64_t delta = TenMinutes) { return RunMapCampaignStep(delta, TMapArmyLoopOptions{}); }
};

TEST_F(MapArmyLoopTest, TheHerosContactsComeFirstAndAnArmyMeetingHimIsAppendedOnce) {
    PlaceArmy(0, 150, 150);
    GiveArmyPath(0, {{150, 170}});
    PlaceArmy(1, 150, 154); // stands three cells ahead once the hero steps
    PlaceArmy(2, 150, 147);
    GiveArmyPath(2, {{150, 170}}); // follows the hero, three cells behind him after its step
    Hostile(0, 1);
    Hostile(0, 2);
    Frame();
    EXPECT_EQ(PendingArmies, (std::vector<int32_t>{1, 2}));
    EXPECT_FALSE(HeroContactAtBuilding);
    // The next frame: the hero's arrival replaces the list, army 2 meets him again and is not repeated.
    Frame();
    EXPECT_EQ(std::count(PendingArmies.begin(), PendingArmies.end(), 2), 1);
    EXPECT_EQ(PendingArmies.front(), 1);
}

TEST_F(MapArmyLoopTest, TheHerosAssaultValuesSurviveLaterArrivals) {
    // The hero reaches a fortified ownerless building (an assault); army 1 arrives somewhere after him,
    // which resets the live values.
    PlaceArmy(0, 150, 150);
    GiveArmyPath(0, {{150, 170}});
    MapCellAt(150, 151).Building = 1;
    MapBuildings[1].ServiceFlags[ServiceFortified] = 1;
    BuildingState(1).Owner = -1;
    BuildingState(1).OwnerGroup = -1;
    BuildingState(1).WallValue = 5;
    GiveArmyPath(1, {{200, 220}});
    Frame();
    EXPECT_EQ(PendingArmies, (std::vector<int32_t>{-1}));
    EXPECT_TRUE(HeroContactAtBuilding);
    EXPECT_EQ(AssaultParameters.Attacker, 0);
    EXPECT_EQ(AssaultParameters.WallValue, 5);
    EXPECT_EQ(SavedAssaultParameters.WallValue, 5);
}

TEST_F(MapArmyLoopTest, EncountersWithoutTheHeroAreFoughtAtOnce) {
    PlaceArmy(0, 300, 300);
    PlaceArmy(1, 200, 200);
    GiveArmyPath(1, {{200, 220}});
    PlaceArmy(2, 200, 204);
    Hostile(1, 2);
    PutChampion(1, 1);
    PutWeakling(2, 1);
    Frame();
    EXPECT_TRUE(PendingArmies.empty());
    ExpectOneWonBattle(1, 2);
}

TEST_F(MapArmyLoopTest, AHeroThatFightsAsAComputerArmyQueuesNothing) {
    PlaceArmy(0, 150, 150);
    GiveArmyPath(0, {{150, 170}});
    PlaceArmy(1, 150, 154);
    Hostile(0, 1);
    PutChampion(0, 1);
    PutWeakling(1, 1);
    TMapArmyLoopOptions options;
    options.HeroFightsAsComputer = true;
    int64_t delta = TenMinutes;
    RunMapCampaignStep(delta, options);
    EXPECT_TRUE(PendingArmies.empty());
    ExpectOneWonBattle(0, 1);
}

TEST_F(MapArmyLoopTest, ArrivalsAtBuildings) {
    struct Case {
        const char* name;
        int32_t army;
        bool tax;      // an open building: no garrison to fight (kind 7)
        int32_t owner; // -1 ownerless, else the owner (the army itself: kind 8)
        int32_t capturedBy;
        std::vector<int32_t> pending;
        bool atBuilding;
    };
    const Case cases[] = {
        {"hero takes an open building", 0, true, -1, 0, {}, false},
        {"hero meets a garrison", 0, false, -1, -1, {-1}, true},
        {"computer army takes an open building", 1, true, -1, 1, {}, false},
    };
    for (const Case& c : cases) {
        SetUp();
        PlaceArmy(0, 300, 300);
        PlaceArmy(c.army, 150, 150);
        GiveArmyPath(c.army, {{150, 170}});
        MapCellAt(150, 151).Building = 1;
        MapBuildings[1].ServiceFlags[ServiceTax] = c.tax ? 1 : 0;
        BuildingState(1).Owner = c.owner;
        BuildingState(1).OwnerGroup = c.owner;
        Frame();
        EXPECT_EQ(BuildingState(1).Owner, c.capturedBy) << c.name;
        EXPECT_EQ(PendingArmies, c.pending) << c.name;
        EXPECT_EQ(HeroContactAtBuilding, c.atBuilding) << c.name;
        TearDown();
    }
}

TEST_F(MapArmyLoopTest, TheHerosGoalFollowsTheArmyHeChases) {
    PlaceArmy(0, 140, 140);
    GiveArmyPath(0, {{140, 160}});
    PlaceArmy(1, 150, 160);
    GiveArmyPath(1, {{150, 170}});
    HeroTargetArmy = 1;
    // The hero moves first: his goal is where army 1 stands before its own step.
    Frame();
    EXPECT_FLOAT_EQ(HeroTargetPoint.X, 150);
    EXPECT_FLOAT_EQ(HeroTargetPoint.Z, 160);
    EXPECT_EQ(HeroTargetCell.Column, 150);
    EXPECT_EQ(HeroTargetCell.Row, 160);
    EXPECT_EQ(HeroRouteDisplayRequest, THeroRouteDisplay::Rebuild);
    EXPECT_GT(ArmyTracker(0).KeyPointCount, 0);
}

TEST_F(MapArmyLoopTest, ALargeFastForwardStepMovesNoArmy) {
    PlaceArmy(1, 200, 200);
    GiveArmyPath(1, {{200, 220}});
    TimeSkipActive = true;
    TimeSkip = {0, 10000000, MapTime + 10000000, 1000};
    Frame(100000);
    EXPECT_FLOAT_EQ(MapArmy(1).Z, 200);
    EXPECT_EQ(ProximityWatch, 0);
    ClearPresentationTasks();
    Frame();
    EXPECT_GT(MapArmy(1).Z, 200);
    EXPECT_EQ(ProximityWatch, 1);
}

} // namespace
