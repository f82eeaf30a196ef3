// The replaceable procedures of the campaign, as a program runs them after InstallCampaignRoutines: every
// entry of every table either points at the routine of its owning library, or is installed by the menus
// (their installs, as the game program calls them), or stands for the map view or the game shell, whose
// installs this test does not run (listed by name below: the map view's installation, map_view_install.h,
// and the game program fill them). A new entry changes a table's size and fails the size checks until it is
// audited here.
#include "engine/game_clock.h"
#include "game/battle/menus_seam.h"
#include "game/campaign/ai_rules.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/battle_sides_campaign.h"
#include "game/campaign/campaign_ai_guard.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_install.h"
#include "game/campaign/campaign_relations.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/path_grid.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/army_rules.h"
#include "game/core/campaign_services.h"
#include "game/core/content_graphics.h"
#include "game/core/game_texts.h"
#include "game/core/unit_rules.h"
#include "game/core/unit_types.h"
#include "game/menus/main_menu.h"
#include "game/menus/options.h"
#include "game/menus/save_lists.h"
#include "game/menus/scenario_loader.h"
#include "game/menus/transfer.h"
#include "game/menus/tutorials.h"
#include "game/shell/event_log.h"
#include "game/shell/game_start.h"
#include "game/shell/shell_services.h"
#include "tools/campaign_sim/campaign_frame_driver.h"
#include "tools/worlds/unit_rule_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <type_traits>

namespace {

// Every table is a plain list of procedure pointers: a new entry changes its size.
template <class T> constexpr size_t Entries() {
    return sizeof(T) / sizeof(void (*)());
}
static_assert(Entries<TCampaignView>() == 10);
static_assert(Entries<TSavedGameView>() == 14);
static_assert(Entries<TMapViewLink>() == 3);
static_assert(Entries<TCampaignAIReport>() == 2);
// The battle rules' reach into the menus' options.
static_assert(Entries<TBattleMenuOptions>() == 1);
// The unit rules' reach into the campaign, and the content database's into the renderer.
static_assert(Entries<TCampaignServices>() == 39);
static_assert(Entries<TContentGraphics>() == 13);
// The shell's reach into the screens it does not link: the services and the screen creators.
static_assert(Entries<TShellServices>() == 27);
static_assert(ScreenCreatorCount == 30);

// The entries that the map view's installation or the game program fills, which this test does not run:
// they keep their defaults here.
const std::set<std::string> FilledElsewhere = {
    // The map view.
    "CampaignView.ResizeMapSceneObjectLists", "CampaignView.UpdateArmyModel",
    "CampaignView.SetMapArmyRenderCount", "CampaignView.MarkArmyRedraw", "MapViewLink.GetGroundPoint",
    "MapViewLink.RebuildTerrainBlocks", "MapViewLink.SetObjectGroupVisible", "SavedGameView.GetMapViewState",
    "SavedGameView.SetMapViewState", "SavedGameView.ClearMapArmies", "SavedGameView.ClearMapScene",
    "SavedGameView.BuildMapScene", "SavedGameView.CreateMapObjects", "SavedGameView.CreateArmyObjects",
    "SavedGameView.SelectMainPass",
    // The game shell: the interface flag, the message boxes and the cursor (the game program routes them
    // itself, programs/campaign_reports.cpp).
    "CampaignView.InterfaceRunning", "CampaignView.ShowMessageBox", "CampaignAIReport.Windowed",
    "CampaignAIReport.ShowCursor", "SavedGameView.ReportSaveFailure"};

// Hero 0, field armies 1 and 2, one building whose garrison is army 3; unit types from the unit rules'
// fixtures, a sword for sale.
class SeamAuditTest : public testing::Test {
protected:
    void SetUp() override {
        previous = SetCampaignServices(nullptr);
        ResetAll();
        MapArmyCount = 2;
        BuildingCount = GarrisonCount = 1;
        MapArmies.assign(4, TMapArmy{});
        ArmyUnits.assign(4, TArmyRoster{});
        ArmyItems.assign(4, TIntArray{0});
        ArmyPathTrackers = std::vector<TPF_Tracker>(3);
        ReplanPriorities.assign(3, 0);
        RelationMatrix.assign(3, std::vector<TArmyRelation>(3));
        ArmyBuildingRelations.assign(3, std::vector<TBuildingRelation>(2));
        GroupDiplomacy.assign(3, std::vector<int32_t>(3, 0));
        BuildingStates.assign(2, TBuildingState{});
        MapBuildings.Reset(1);
        MapArmyDefs.Reset(2);
        MapArmyTexts.Reset(2);
        for (int32_t a = 0; a <= 3; ++a)
            MapArmy(a).Active = 1;
        soldier = world.AddType([](TPersonage& t) { t.Cost = 200; });
        loner = world.AddType();
        sword = world.AddItem(TItemType::Sword, [](TItems& i) { i.Cost = 90; });
        UnitCostOptions.RecruitHiring = 50;
        BuildingState(1).Owner = -1;
        BuildingState(1).OwnerGroup = -1;
        BuildingState(1).HireSlots[0].UnitType = static_cast<int16_t>(soldier);
        BuildingState(1).HireSlots[0].Available = 2;
        MapBuildings[1].TradeFlags[0] = 1;
        MapArmy(0).Gold = MapArmy(1).Gold = 1000;
        ArmyRelation(1, 2).Relation = -60;
        ArmyRelation(2, 1).Relation = -60;
        // Army 1 is in its kind's activity window: 30 minutes before its centre.
        MapArmyDefs[1].Kind = 6;
        ArmyBehaviorOptions[6].ActivityCentre = 720;
        ArmyBehaviorOptions[6].ActivityHalfWidth = 60;
        MapTime = 690 * TicksPerMinute;
        InstallCampaignRoutines();
        CreateNamedUnit(1, soldier, THireCategory::Recruit);
        CreateNamedUnit(1, loner, THireCategory::Recruit);
        CreateNamedUnit(0, soldier, THireCategory::Mercenary);
        ArmyUnit(1, 1).CurHits = 1;
        ArmyUnit(1, 2).Item[0] = sword;
    }
    void TearDown() override {
        ResetAll();
        FreeMapCells();
        SetCampaignServices(previous);
    }
    static void ResetAll() {
        ResetCampaignState();
        ResetCampaignClock();
        ResetAIOptions();
        ResetCampaignSetup();
        ResetCampaignSeams();
        ResetSavedGame();
        ResetMapViewLink();
        ResetBattleSidesCampaign();
        ResetCampaignAIGuard();
        ResetScenarioModule();
    }

    template <class P> void SamePointer(const std::string& name, P entry, std::type_identity_t<P> real) {
        EXPECT_EQ(FilledElsewhere.count(name), 0u) << name;
        audited.insert(name);
        EXPECT_EQ(entry, real) << name;
    }

    RulesWorld world;
    const TCampaignServices* previous = nullptr;
    int32_t soldier = 0, loner = 0, sword = 0;
    std::set<std::string> audited;
};

TEST_F(SeamAuditTest, EveryEntryRunsItsOwnersRoutine) {
    // The campaign set-up's view.
    SamePointer("CampaignView.FindLocalizedFile", CampaignView.FindLocalizedFile, &FindScenarioTextFile);
    SamePointer("CampaignView.SeedNewCampaign", CampaignView.SeedNewCampaign, &RandomizeSeed);
    // The menus' entries, as the game program installs them: the event log, the tutorials, the options and
    // the loading screen.
    InstallEventLog();
    InstallTutorialLinks();
    InstallGameOptions();
    InstallNewGameLinks();
    auto menuEntry = [&](const std::string& name) {
        EXPECT_EQ(FilledElsewhere.count(name), 0u) << name;
        audited.insert(name);
    };
    menuEntry("CampaignView.LogSessionStart");
    EXPECT_EQ(CampaignView.LogSessionStart, &LogSessionStart);
    menuEntry("SavedGameView.EventLogData");
    EXPECT_EQ(SavedGameView.EventLogData(), GameLogData());
    menuEntry("SavedGameView.TutorialFlags");
    menuEntry("SavedGameView.SetTutorialFlag");
    TutorialsList.assign(3, tTutorialsList{});
    SavedGameView.SetTutorialFlag(1, true);
    EXPECT_EQ(TutorialsList[1].Shown, 1);
    EXPECT_EQ(SavedGameView.TutorialFlags(), (std::vector<uint8_t>{0, 1, 0}));
    menuEntry("SavedGameView.OptionsDifficulty");
    const int32_t difficulty = DifficultyOption;
    DifficultyOption = 3;
    EXPECT_EQ(SavedGameView.OptionsDifficulty(), 3);
    DifficultyOption = difficulty;
    menuEntry("BattleMenuOptions.CascadeBattle");
    CascadeBattleOption = 1;
    EXPECT_EQ(CascadeBattleSetting(), 1);
    CascadeBattleOption = 0;
    EXPECT_EQ(CascadeBattleSetting(), 0);
    menuEntry("SavedGameView.ScenarioPlayable");
    EXPECT_EQ(SavedGameView.ScenarioPlayable, &SavedScenarioPlayable);
    menuEntry("CampaignView.AdvanceLoadProgress");
    const int32_t progress = LoadProgressCount.load();
    CampaignView.AdvanceLoadProgress();
    EXPECT_EQ(LoadProgressCount.load(), progress + 1);
    ResetBattleMenuOptions();
    ResetTutorials();
    ResetEventLog();
    ResetShellServices();
    ScreenCreators = {};

    // The unit rules reach this campaign's own tables.
    ASSERT_NE(CampaignServices(), nullptr);
    EXPECT_EQ(CampaignServices()->ArmyUnit(1, 2), &ArmyUnit(1, 2));
    // The campaign fills every entry of that table: none keeps its inert default.
    const TCampaignServices inert;
    for (size_t i = 0; i < Entries<TCampaignServices>(); ++i) {
        const size_t at = i * sizeof(void (*)());
        EXPECT_NE(std::memcmp(reinterpret_cast<const char*>(CampaignServices()) + at,
                              reinterpret_cast<const char*>(&inert) + at, sizeof(void (*)())),
                  0)
            << "entry " << i << " of the campaign's table";
    }

    // Every entry is either audited above or listed as filled elsewhere.
    const size_t entries = Entries<TCampaignView>() + Entries<TSavedGameView>() + Entries<TMapViewLink>() +
                           Entries<TCampaignAIReport>() + Entries<TBattleMenuOptions>();
    EXPECT_EQ(audited.size() + FilledElsewhere.size(), entries);
}

} // namespace
