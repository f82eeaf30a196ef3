// The hero before the castle of the sample scenario November_Battle (walls 40, a garrison of skeletons),
// with the content, the scenario and the rules of the run folder: the arrival check offers an assault,
// the assault window previews both armies through the battle engine's trial start, and Yes opens the
// battle loading screen (a recording stand-in) with the garrison as the enemy.
#include "engine/support_folders.h"
#include "engine/system.h"
#include "game/battle/battle_state.h"
#include "game/campaign/ai_rules.h"
#include "game/campaign/battle_sides_campaign.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_install.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/encounters.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/path_grid.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/scenario_file.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/bonus_spells.h"
#include "game/core/campaign_services.h"
#include "game/core/content_module.h"
#include "game/core/content_paths.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "game/mapview/assault_window.h"
#include "game/mapview/hero_contacts.h"
#include "game/party/army_panel.h"
#include "game/shell/frame_tick.h"
#include "game/shell/map_screen_flags.h"
#include "gui/gui.h"
#include "gui/window_names.h"
#include "render/render_glue.h"
#include "tests/game/mapview/sample_scenario.h"
#include "tests/support/content_fixtures.h"
#include "tests/support/screen_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int16_t Skeleton = 12; // the sample content's unit type

int32_t ContactEnemy = 0;

// Open ground everywhere but water; a building's cell names it (as the headless campaign tool does).
// The map screen's contact check as far as the assault needs it: the first building entry's garrison is
// the enemy, both sides prepared, and the assault offered to an attacking hero before walls.
void CheckContactsAtBuilding() {
    PendingArmies.assign(EncounterQueue.begin(), EncounterQueue.end());
    for (int32_t entry : PendingArmies)
        if (entry < 0) {
            ContactEnemy = BuildingObjectIndex(-entry);
            break;
        }
    PrepareBattleSide(PlayerArmyIndex, false, BattleSetupArmies[0]);
    PrepareBattleSide(ContactEnemy, true, BattleSetupArmies[1]);
    if (AssaultParameters.Attacker == PlayerArmyIndex && AssaultParameters.WallValue > 0)
        OpenAssaultWindow();
}

class AssaultAtTheCastle : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        MainRender = Render;
        LoadSampleContent(true);
        ResetHeroContacts();
        ContactEnemy = 0;

        ASSERT_TRUE(LoadSampleScenario());
        FlatSampleMapCells(TSampleCells::WaterBlocks);
        StartSampleCampaign(1, 7);

        CreateAssaultWindow();
        ASSERT_NE(AssaultWindow, nullptr);
        map = MakeWindow(WindowNames::Map);
        loading = MakeWindow(WindowNames::BattleLoading);
        OpenRoot(map);
        RunFrame();
    }
    void TearDown() override {
        DestroyAssaultWindow();
        ResetHeroContacts();
        ResetBattleSidesCampaign();
        PendingArmies.clear();
        ResetCampaignState();
        ResetCampaignClock();
        ResetCampaignSetup();
        ResetScenarioModule();
        ResetCampaignSeams();
        SetCampaignServices(nullptr);
        ResetAIOptions();
        ResetUnitTypeTables();
        ResetItemTables();
        ResetBonusSpellTables();
        ResetContentModule();
        ResetSupportFolders();
        ResetSavedGame();
        MainRender = nullptr;
        GuiFixture::TearDown();
    }
    TGUI_Window* map = nullptr;
    TGUI_Window* loading = nullptr;
};

TEST_F(AssaultAtTheCastle, TheGarrisonIsPreviewedAndYesOpensTheBattleLoading) {
    int32_t castle = 0;
    for (int32_t b = 1; b <= MapBuildings.Count; ++b)
        if (MapBuildings[b].WallValue == 40)
            castle = b;
    ASSERT_GT(castle, 0);
    const int32_t garrison = BuildingObjectIndex(castle);
    ASSERT_GT(MapArmy(garrison).UnitCount, 0);
    for (int32_t s = 1; s <= MapArmy(garrison).UnitCount; ++s)
        EXPECT_EQ(ArmyUnit(garrison, s).Index, Skeleton) << s;

    // The hero walks into the castle.
    TMapArmy& hero = MapArmy(PlayerArmyIndex);
    hero.CellX = static_cast<uint16_t>(MapBuildings[castle].CellX);
    hero.CellZ = static_cast<uint16_t>(MapBuildings[castle].CellZ);
    hero.X = hero.CellX;
    hero.Z = hero.CellZ;
    hero.Building = castle;
    hero.AtBuilding = 1;
    const TArmyArrival arrival = CheckArmyArrival(PlayerArmyIndex);
    EXPECT_TRUE(arrival == TArmyArrival::FortifiedBuilding || arrival == TArmyArrival::HostileBuilding)
        << static_cast<int32_t>(arrival);
    EXPECT_EQ(AssaultParameters.Attacker, PlayerArmyIndex);
    EXPECT_EQ(AssaultParameters.WallValue, 40);

    TArmyRoster heroUnits = ArmyUnits.at(ArmyIndex(PlayerArmyIndex));
    TArmyRoster garrisonUnits = ArmyUnits.at(ArmyIndex(garrison));
    OnHandler(map, [](int32_t) { CheckContactsAtBuilding(); });
    RunFrame();
    OnHandler(map, nullptr);
    RunFrame();
    ASSERT_EQ(WindowStack.back(), AssaultWindow);
    EXPECT_EQ(ContactEnemy, garrison);
    ASSERT_NE(AssaultHeroPanel, nullptr);
    ASSERT_NE(AssaultEnemyPanel, nullptr);
    EXPECT_EQ(AssaultHeroPanel->Army, PlayerArmyIndex);
    EXPECT_EQ(AssaultEnemyPanel->Army, garrison);
    EXPECT_GT(BattleState.Armies[1].UnitCount, 0); // the trial battle was set up with the garrison
    EXPECT_EQ(BattleState.Armies[1].Owner, garrison);

    TakeLog();
    KeyDown(SDL_SCANCODE_SPACE);
    RunFrame();
    KeyUp(SDL_SCANCODE_SPACE);
    RunFrame();
    RunFrame();
    std::vector<std::string> changes;
    for (const std::string& entry : TakeLog())
        if (entry.ends_with(":OPEN") || entry.ends_with(":CLOSE"))
            changes.push_back(entry);
    EXPECT_EQ(changes, (std::vector<std::string>{"Map_Window:CLOSE", "BattleLoading_Window:OPEN"}));
    EXPECT_EQ(WindowStack.back(), loading);
    EXPECT_EQ(BattleSetupArmies[1].Owner, garrison); // the battle loading starts the fight with the garrison
    EXPECT_EQ(ContactEnemy, garrison);
    EXPECT_EQ(
        std::memcmp(ArmyUnits.at(ArmyIndex(PlayerArmyIndex)).data(), heroUnits.data(), sizeof heroUnits), 0);
    EXPECT_EQ(
        std::memcmp(ArmyUnits.at(ArmyIndex(garrison)).data(), garrisonUnits.data(), sizeof garrisonUnits), 0);
}

} // namespace
