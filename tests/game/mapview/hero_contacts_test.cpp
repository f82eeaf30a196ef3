// The hero's contacts: empty buildings taken without a battle, enemies fought one after the other, the
// choice of the assault window, the arrival at a building and the stop of the hero's army.
#include "game/campaign/battle_sides_campaign.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/encounters.h"
#include "game/campaign/map_cells.h"
#include "game/mapview/hero_contacts.h"
#include "game/mapview/map_army_loop.h"
#include "game/shell/frame_tick.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/presentation.h"
#include "gui/gui_processor.h"
#include "gui/gui_window.h"
#include "gui/window_names.h"
#include "tools/worlds/campaign_map_fake.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The contact code works on globals, so SetUp and TearDown both reset them and a test only states
// what differs. Tests queue contacts in PendingArmies, where a positive entry is an army number
// and a negative one is a building: -2 means building 2. They then call CheckHeroContacts and read
// the enemy, the hold on the map and the window requests.
class HeroContactsTest : public testing::Test {
protected:
    void SetUp() override {
        InstallFakeCampaignMap();
        BuildMovementWorld(3, 2);
        ResetBattleSidesCampaign();
        ResetAssaultParameters();
        ResetHeroContacts();
        ClearPresentationTasks();
        // The windows the contacts ask for by name; the requests stay in the processor's list.
        GUIProcessor = &processor;
        processor.RequestList.clear();
        PendingArmies.clear();
        MapHeld = false;
        MapPickState = TMapPickState::Valid;
        // A start value other than 0 lets the tests tell a clock that was reset to 0 from one that
        // was left alone.
        MapClockStart = 5;
        HeroTargetBuilding = 0;
        // Army 0 is the hero's and is fit in each test; the others get a unit only where a test
        // needs them as defenders.
        Fit(0);
    }
    void TearDown() override {
        ResetMovementWorld();
        ResetBattleSidesCampaign();
        ResetAssaultParameters();
        ResetHeroContacts();
        ClearPresentationTasks();
        // The processor is a member of the fixture and dies with it, so the global must stop
        // pointing at it first.
        GUIProcessor = nullptr;
        PendingArmies.clear();
        MapHeld = false;
        MapPickState = TMapPickState::Valid;
        MapClockStart = 0;
        HeroTargetBuilding = 0;
    }
    // The window state requests made so far: "Map_Window close" and the like.
    std::vector<std::string> Screens() const {
        // A request without a window, or with a state other than open or close, still yields an
        // entry with a question mark, so an unexpected request fails the comparison instead of
        // vanishing.
        std::vector<std::string> screens;
        for (const TGUI_Request& r : processor.RequestList)
            screens.push_back((r.Window != nullptr ? r.Window->Name : std::string("?")) +
                              (r.Code == GUI_STATE_OPEN    ? " open"
                               : r.Code == GUI_STATE_CLOSE ? " close"
                                                           : " ?"));
        return screens;
    }

    TGUI_Processor processor{"hero contacts"};
    TGUI_Window mapWindow{nullptr, WindowNames::Map};
    TGUI_Window loadingWindow{nullptr, WindowNames::BattleLoading};

    // Gives the army one unit in slot 1 with 10 of 10 hits, and sets the army's counts to match
    // that single unit. It takes a garrison's index as well as a map army's.
    static void Fit(int32_t army) {
        TPersonage& u = ArmyUnit(army, 1);
        u.Index = 1;
        u.Stat[0] = 10;
        u.FullHits = 10;
        u.CurHits = 10;
        u.MainAction = 4;
        MapArmy(army).Active = 1;
        MapArmy(army).UnitCount = 1;
        MapArmy(army).FitCount = 1;
    }
    // Garrisons share the army tables and come after the map armies, so building 2's garrison is
    // MapArmyCount + 2.
    static int32_t Garrison(int32_t b) { return MapArmyCount + b; }
};

TEST_F(HeroContactsTest, AnEmptyBuildingIsCapturedWithoutABattle) {
    // Building 1 has no fit garrison here, so its entry is used up at once, the owner becomes 0
    // and no battle is reported.
    PendingArmies = {-1};
    EXPECT_FALSE(CheckHeroContacts());
    EXPECT_EQ(BuildingState(1).Owner, 0);
    EXPECT_TRUE(PendingArmies.empty());
    EXPECT_TRUE(Screens().empty());
    EXPECT_FALSE(MapHeld);
    EXPECT_EQ(EnemyArmyIndex, 0);
}

TEST_F(HeroContactsTest, TwoEnemiesAreFoughtInOrder) {
    Fit(1);
    Fit(2);
    PendingArmies = {1, 2};
    ASSERT_TRUE(CheckHeroContacts());
    EXPECT_EQ(EnemyArmyIndex, 1);
    EXPECT_EQ(Screens(), (std::vector<std::string>{"Map_Window close", "BattleLoading_Window open"}));
    EXPECT_TRUE(MapHeld);
    EXPECT_EQ(MapPickState, TMapPickState::Requested);
    EXPECT_EQ(MapClockStart, 0);
    // Side 0 of the battle setup is the hero's army, side 1 the enemy's.
    EXPECT_EQ(BattleSetupArmies[0].Owner, 0);
    EXPECT_EQ(BattleSetupArmies[1].Owner, 1);
    // After the first battle army 1 is beaten; the second comes when the map runs again.
    MapArmy(1).Defeated = 1;
    // The first contact left the map held, so the test releases it by hand before asking again.
    MapHeld = false;
    processor.RequestList.clear();
    ASSERT_TRUE(CheckHeroContacts());
    EXPECT_EQ(EnemyArmyIndex, 2);
    // Army 1's entry is gone now that it is defeated, while the entry of the enemy being fought
    // stays in the list.
    EXPECT_EQ(PendingArmies, (std::vector<int32_t>{2}));
}

TEST_F(HeroContactsTest, AGarrisonAfterAnEmptyBuildingIsTheEnemy) {
    Fit(Garrison(2));
    PendingArmies = {-1, -2};
    ASSERT_TRUE(CheckHeroContacts());
    EXPECT_EQ(EnemyArmyIndex, Garrison(2));
    // The empty building's entry was consumed; it is not captured while a fight waits.
    EXPECT_EQ(PendingArmies, (std::vector<int32_t>{-2}));
    // The owner is still -1, nobody, whereas the same building went to owner 0 when no garrison
    // followed it.
    EXPECT_EQ(BuildingState(1).Owner, -1);
}

TEST_F(HeroContactsTest, AnAssaultOnlyForTheHeroAttackingWalls) {
    struct Case {
        int32_t attacker;
        uint16_t walls, fire;
        bool assault;
    };
    // Only attacker 0 with a wall value above 0 gets the assault: {0, 5, 0} does. With walls 0 a
    // fire value of 7 does not help, and walls of 5 do not help attackers 3 and -12345.
    const Case cases[] = {{0, 5, 0, true}, {0, 0, 7, false}, {3, 5, 0, false}, {-12345, 5, 0, false}};
    for (const Case& c : cases) {
        // Each case needs fresh globals, so the fixture's own steps are repeated inside the loop.
        // The parameters must be set after this call, because it resets them.
        SetUp();
        Fit(Garrison(1));
        PendingArmies = {-1};
        AssaultParameters.Attacker = c.attacker;
        AssaultParameters.WallValue = c.walls;
        AssaultParameters.FireValue = c.fire;
        ASSERT_TRUE(CheckHeroContacts());
        // The assault window opens over the held map; otherwise the map gives way to the battle loading.
        const std::vector<std::string> expected =
            c.assault ? std::vector<std::string>{}
                      : std::vector<std::string>{"Map_Window close", "BattleLoading_Window open"};
        EXPECT_EQ(Screens(), expected) << c.attacker << " " << c.walls;
        EXPECT_TRUE(MapHeld);
        TearDown();
    }
}

TEST_F(HeroContactsTest, ArrivalAtABuilding) {
    struct Case {
        const char* name;
        int32_t building, owner, target;
        int16_t relation;
        bool garrison, closed;
        bool result;
        TBuildingArrival arrival;
    };
    // Hostile defenders count even when the building is not the goal: relation -60 with a garrison
    // and target 0 gives Defended. Without a garrison, or with relation 60, the window opens
    // because the target is building 1. A building closed by an event gives None even as the goal.
    const Case cases[] = {
        {"no building", 0, -1, 0, 0, false, false, false, TBuildingArrival::None},
        {"the walk's goal", 1, -1, 1, 0, false, false, true, TBuildingArrival::OpenWindow},
        {"not the goal", 1, -1, 2, 0, false, false, false, TBuildingArrival::None},
        {"closed by a story event", 1, -1, 1, 0, false, true, false, TBuildingArrival::None},
        {"hostile and defended", 1, 2, 0, -60, true, false, true, TBuildingArrival::Defended},
        {"hostile without defenders, the goal", 1, 2, 1, -60, false, false, true,
         TBuildingArrival::OpenWindow},
        {"friendly and defended, the goal", 1, 2, 1, 60, true, false, true, TBuildingArrival::OpenWindow},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.building > 0) {
            BuildingState(c.building).Owner = c.owner;
            BuildingState(c.building).OwnerGroup = c.owner;
            if (c.garrison)
                Fit(Garrison(c.building));
        }
        if (c.owner > 0) {
            // Relations are kept for each ordered pair of sides, so both directions get the same
            // value.
            ArmyRelation(0, c.owner).Relation = c.relation;
            ArmyRelation(c.owner, 0).Relation = c.relation;
        }
        HeroTargetBuilding = c.target;
        if (c.building > 0)
            BuildingState(c.building).ClosedByEvent = c.closed ? 1 : 0;
        // Starting from a value that no case expects proves that the call writes the arrival even
        // when it returns false.
        auto arrival = static_cast<TBuildingArrival>(-1);
        EXPECT_EQ(CheckHeroAtBuilding(c.building, arrival), c.result) << c.name;
        EXPECT_EQ(arrival, c.arrival) << c.name;
        TearDown();
    }
}

TEST_F(HeroContactsTest, StoppingTheWalkingHeroLeavesHimOnHisCell) {
    PlaceArmy(0, 150, 150);
    GiveArmyPath(0, {{150, 170}, {160, 170}});
    // Stopping does not remove this task from the list: it is still at the front afterwards, with
    // a duration of 0.
    PresentationTasks.push_back({ptHeroWalk, 1, 1, 100000, 0});
    MapClickPending = TMapClick::Pending;
    StopHeroArmy(false);
    EXPECT_EQ(ArmyTracker(0).KeyPointCount, 0);
    // The path led on to {160, 170}, but the target becomes the cell where the hero stands.
    EXPECT_EQ(HeroTargetCell.Column, 150);
    EXPECT_EQ(HeroTargetCell.Row, 150);
    EXPECT_EQ(MapPickState, TMapPickState::Settling);
    EXPECT_EQ(MapClickPending, TMapClick::None);
    EXPECT_FALSE(MapHeld);
    EXPECT_EQ(MapClockStart, 5);
    EXPECT_EQ(PresentationTasks.front().Duration, 0);
    // With true the call also holds the map, resets the clock and requests a new picking snapshot,
    // even though the army has already stopped. With false the hold and the clock were left as
    // they were.
    StopHeroArmy(true);
    EXPECT_EQ(MapPickState, TMapPickState::Requested);
    EXPECT_EQ(MapClockStart, 0);
    EXPECT_TRUE(MapHeld);
}

} // namespace
