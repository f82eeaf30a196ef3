// The campaign's replaceable procedures as a program runs them: the defaults of its own table find the
// scenario's text file and seed the generator, and after InstallCampaignRoutines the unit rules reach the
// campaign's tables through every entry of its services. The menus' entries are run through their installs
// where the menus are tested (the event log, the tutorials, the options and the new game's links).
#include "engine/game_clock.h"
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
#include "game/core/content_paths.h"
#include "game/core/game_texts.h"
#include "game/core/unit_rules.h"
#include "game/core/unit_types.h"
#include "game/menus/main_menu.h"
#include "game/menus/scenario_loader.h"
#include "game/shell/game_start.h"
#include "game/shell/shell_services.h"
#include "tests/support/temp_dir.h"
#include "tools/campaign_sim/campaign_frame_driver.h"
#include "tools/worlds/unit_rule_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The campaign's routines installed over army 1 with a member in slot 2.
class InstalledCampaign : public testing::Test {
protected:
    void SetUp() override {
        previous = SetCampaignServices(nullptr);
        MapArmyCount = 1;
        MapArmies.assign(2, TMapArmy{});
        ArmyUnits.assign(2, TArmyRoster{});
        ArmyItems.assign(2, TIntArray{0});
        MapArmy(1).Active = 1;
        InstallCampaignRoutines();
        const int32_t soldier = world.AddType();
        CreateNamedUnit(1, soldier, THireCategory::Recruit);
        CreateNamedUnit(1, soldier, THireCategory::Recruit);
    }
    void TearDown() override {
        ResetCampaignState();
        ResetCampaignSeams();
        SetCampaignServices(previous);
    }

    RulesWorld world;
    const TCampaignServices* previous = nullptr;
};

// The defaults of the campaign's view, which the headless programs keep: the scenario's text file of the
// current language, else the English one, else none; a new campaign seeds the generator from its source.
TEST(CampaignViewDefaults, FindTheScenariosTextFileAndSeedTheGenerator) {
    TempDir dir;
    const std::string scenario = dir.Folder() + "Ford.ToV";
    const uint8_t language = CurrentLanguage;
    CurrentLanguage = 2;
    EXPECT_EQ(CampaignView.FindLocalizedFile(scenario), "");
    const std::string english = dir.Write("Ford." + std::string(LanguageCodes[LangEng]), "texts");
    EXPECT_EQ(CampaignView.FindLocalizedFile(scenario), english);
    const std::string own = dir.Write("Ford." + std::string(LanguageCodes[2]), "texts");
    EXPECT_EQ(CampaignView.FindLocalizedFile(scenario), own);
    CurrentLanguage = language;

    for (const uint32_t seed : {4242u, 7u}) {
        static uint32_t next = 0;
        next = seed;
        RandomSeedSource = [] { return next; };
        SetRandomSeed(1);
        CampaignView.SeedNewCampaign();
        EXPECT_EQ(GetRandomSeed(), seed);
    }
    ResetTickSource();
}

TEST_F(InstalledCampaign, TheUnitRulesReachTheCampaignsTablesThroughEveryEntry) {
    ASSERT_NE(CampaignServices(), nullptr);
    EXPECT_EQ(CampaignServices()->ArmyUnit(1, 2), &ArmyUnit(1, 2));
    EXPECT_EQ(CampaignServices()->ArmyUnit(1, 2)->Index, ArmyUnit(1, 2).Index);
    // The campaign fills every entry of that table: none keeps its inert default (what each entry does is
    // checked in campaign_services_test.cpp and campaign_rules_services_test.cpp).
    const TCampaignServices inert;
    for (size_t i = 0; i < sizeof(TCampaignServices) / sizeof(void (*)()); ++i) {
        const size_t at = i * sizeof(void (*)());
        EXPECT_NE(std::memcmp(reinterpret_cast<const char*>(CampaignServices()) + at,
                              reinterpret_cast<const char*>(&inert) + at, sizeof(void (*)())),
                  0)
            << "entry " << i << " of the campaign's table";
    }
}

// The new game's links count the campaign's loading steps for the loading screen.
TEST(NewGameLinks, CountTheCampaignsLoadingSteps) {
    InstallNewGameLinks();
    const int32_t progress = LoadProgressCount.load();
    CampaignView.AdvanceLoadProgress();
    CampaignView.AdvanceLoadProgress();
    EXPECT_EQ(LoadProgressCount.load(), progress + 2);
    ResetCampaignSeams();
    ResetSavedGame();
    ResetShellServices();
    ScreenCreators = {};
}

} // namespace
