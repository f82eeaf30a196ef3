// A new game of the sample scenario through the scenario loader, on the recording device: the loader's
// thread and the main thread build the map scene with the map view's own builders, and a second load
// releases the first map's scene on the main thread.
#include "engine/file_utils.h"
#include "engine/support_folders.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/content_module.h"
#include "game/mapview/landscape_resources.h"
#include "game/mapview/map_hud.h"
#include "game/mapview/map_lighting.h"
#include "game/mapview/map_scene.h"
#include "game/mapview/map_view_install.h"
#include "game/mapview/mini_map_icons.h"
#include "game/menus/hero_selection.h"
#include "game/menus/save_lists.h"
#include "game/menus/scenario_lists.h"
#include "game/menus/scenario_loader.h"
#include "game/party/upgrade_tree.h"
#include "game/shell/game_start.h"
#include "game/shell/map_screen_flags.h"
#include "render/render_glue.h"
#include "tests/game/mapview/map_scene_fixture.h"
#include "tests/game/mapview/sample_scenario.h"
#include "tests/support/heap_bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>

namespace {

class ScenarioLoadScene : public MapSceneTest {
protected:
    void SetUp() override {
        MapSceneTest::SetUp();
        LoadSampleContent(false);
        // The map view's procedures in the campaign's seams, as the game program installs them.
        InstallMapViewLinks();
        LandscapePath = GamePath + "Landscape\\";
        BuildingsPath = LandscapePath + "Buildings\\";
        ObjectsPath = LandscapePath + "Objects\\";
        TreesPath = LandscapePath + "Trees\\";
        InvalidatePathCache();
        LoadLandscapeResources(nullptr);
        SaveFolderPath = saves_.Folder();
        ScanScenarioFolders(MainScenarioList, nullptr);
        for (int32_t i = 0; i < MainScenarioList.Count(); ++i)
            if (MainScenarioList.Files[static_cast<size_t>(i)] == "November_Battle.ToV")
                SelectedScenarioIndex = i;
        ProfileName = "Ann";
        HeroChoice = 1;
        HeroName = u"Sir Test";
    }
    void TearDown() override {
        ResetScenarioLoader();
        JoinSaveWriter();
        ResetSavedGame();
        ResetScenarioLists();
        ResetHeroSelection();
        ReleaseContentTables();
        ResetCampaignSeams();
        ResetMapViewLink();
        ResetSupportFolders();
        MapSceneTest::TearDown();
    }
    // Runs the loading screen's control and the main thread's jobs, as the frames do, until the loader is
    // reaped; by the clock, not by a count of frames (slow machines).
    static void Load() {
        ScenarioLoadingOpened();
        for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(180);
             ScenarioLoadState.load() < TScenarioLoadState::Reaped &&
             std::chrono::steady_clock::now() < until;) {
            ScenarioLoadingControl();
            DrainMainThreadJobs();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_GE(ScenarioLoadState.load(), TScenarioLoadState::Reaped);
    }
    static int32_t LiveOf(const std::vector<int32_t>& slots, T3D_Scene& scene) {
        int32_t n = 0;
        for (const int32_t slot : slots)
            n += slot >= 0 && scene.GetMesh(slot) != nullptr ? 1 : 0;
        return n;
    }

    // What holds memory for a map: the renderer's textures, meshes and sprites, the map scene's meshes
    // and the device's objects.
    std::array<int32_t, 5> LiveObjects() {
        int32_t textures = 0, meshes = 0, sprites = 0;
        for (int32_t i = 0; i < render_->TextureCount(); ++i)
            textures += render_->Textures.Get(i) != nullptr ? 1 : 0;
        for (int32_t i = 0; i < render_->_r_Meshes.Count(); ++i)
            meshes += render_->_r_Meshes.Get(i) != nullptr ? 1 : 0;
        for (int32_t i = 0; i < render_->Sprites.Count(); ++i)
            sprites += render_->Sprites.Get(i) != nullptr ? 1 : 0;
        return {textures, meshes, sprites, LiveSceneMeshes(), session_->LiveObjectCount()};
    }

    TempDir saves_;
};

TEST_F(ScenarioLoadScene, ANewGameBuildsTheMapSceneAndTheNextReleasesItOnTheMainThread) {
    LastAutoSaveTime = -1;
    Load();
    ASSERT_TRUE(ScenarioLoadSucceeded.load()) << LastScenarioLoadError();
    ASSERT_EQ(LastScenarioName, "november_battle");

    // The terrain, the buildings and the armies' figures stand in "MAP".
    const TMapSceneObjectLists& lists = MapSceneObjectLists;
    EXPECT_GT(LiveOf(lists.LandSceneMeshes, Scene()), 0);
    int32_t shown = 0;
    for (int32_t b = 1; b <= MapBuildings.Count; ++b)
        shown += BuildingModelShown(b) ? 1 : 0;
    EXPECT_GT(shown, 0);
    ASSERT_EQ(MapArmyRenders.size(), static_cast<size_t>(MapArmyCount) + 1);
    const TMapArmyGameRender& hero = MapArmyRenders[static_cast<size_t>(PlayerArmyIndex)];
    ASSERT_NE(SceneMesh(hero.Anim.SceneMesh), nullptr);
    EXPECT_EQ(hero.Visible, 1);
    EXPECT_EQ(hero.AnimationName, "relax");
    // The main thread's part: the evening light, the minimap's icons, the name plates, the map screen
    // entered and the hero's skill tree.
    EXPECT_EQ(MapLightState.LightColor, MapLightRecords[18].LightColor);
    EXPECT_EQ(MiniMapIcons.size(), static_cast<size_t>(MapArmyCount + BuildingCount));
    EXPECT_EQ(NamePlates.size(), static_cast<size_t>(MapBuildings.Count) + 1);
    EXPECT_EQ(MapPickState, TMapPickState::Requested);
    EXPECT_EQ(LastAutoSaveTime, MapTime);
    EXPECT_FALSE(HeroSkillTree.Nodes.empty());

    // The same scenario again: the old map's scene goes on the main thread (the device refuses calls from
    // the loader's thread) and the new one takes its place, no mesh left over.
    const int32_t live = LiveSceneMeshes();
    JoinSaveWriter();
    Load();
    ASSERT_TRUE(ScenarioLoadSucceeded.load()) << LastScenarioLoadError();
    EXPECT_EQ(LiveSceneMeshes(), live);
    EXPECT_EQ(session_->Faults, std::vector<std::string>{});
}

// A player who starts one new game after another: from the second game on, each leaves the renderer and
// the device with as many objects as the one before and the heap where it was, so a long sitting does not
// grow by a map a game.
TEST_F(ScenarioLoadScene, NewGamesOneAfterAnotherKeepTheObjectsAndTheHeapLevel) {
    session_->Logging = false; // the device's log would grow by every call
    for (int game = 0; game < 2; ++game) {
        JoinSaveWriter();
        Load();
        ASSERT_TRUE(ScenarioLoadSucceeded.load()) << LastScenarioLoadError();
    }
    JoinSaveWriter();
    const std::array<int32_t, 5> second = LiveObjects();
    const size_t heap = LiveHeapBytes();

    Load();
    ASSERT_TRUE(ScenarioLoadSucceeded.load()) << LastScenarioLoadError();
    JoinSaveWriter();
    EXPECT_EQ(LiveObjects(), second) << "textures, meshes, sprites, scene meshes, device objects";
    // The device keeps a small record of every object it ever made (for its fault reports): some tens of
    // kilobytes a map, far below what one map's meshes, pictures and tables hold.
    const size_t after = LiveHeapBytes();
    EXPECT_LT(after, heap + (1u << 20)) << "the heap grew by " << (after - heap) / 1024 << " kB";
    EXPECT_EQ(session_->Faults, std::vector<std::string>{});
}

// With the interface drawn into its own target, each map shows it through one composite quad in "MAP".
// Loads of the running game's start file and new games one after another leave one quad there, not one
// more a load (each a full-window draw over the one before).
TEST_F(ScenarioLoadScene, LoadsAndNewGamesKeepOneInterfaceQuadInTheMapScene) {
    GuiScaled = true;
    render_->Mesh_Add(MESH_SPRITE, "GUI_Quad_Mesh", 1);
    session_->Logging = false;
    const auto quads = [this] {
        int32_t n = 0;
        for (int32_t i = 0; i < Scene().MeshSlotCount(); ++i)
            if (const T3D_SceneMesh* mesh = Scene().GetMesh(i);
                mesh != nullptr && mesh->Name == "GUI_Quad_Mesh")
                ++n;
        return n;
    };
    Load();
    ASSERT_TRUE(ScenarioLoadSucceeded.load()) << LastScenarioLoadError();
    JoinSaveWriter();
    ASSERT_EQ(quads(), 1);
    const int32_t live = LiveSceneMeshes();
    const std::string startFile = StartScenarioName + ".startscenario";
    for (int load = 1; load <= 10; ++load) {
        SaveToLoad = startFile;
        Load();
        ASSERT_TRUE(ScenarioLoadSucceeded.load()) << "load " << load << ": " << LastScenarioLoadError();
        EXPECT_EQ(quads(), 1) << "after load " << load;
    }
    EXPECT_EQ(LiveSceneMeshes(), live);
    for (int game = 1; game <= 10; ++game) {
        JoinSaveWriter();
        Load();
        ASSERT_TRUE(ScenarioLoadSucceeded.load()) << "new game " << game << ": " << LastScenarioLoadError();
        EXPECT_EQ(quads(), 1) << "after new game " << game;
    }
    JoinSaveWriter();
    EXPECT_EQ(LiveSceneMeshes(), live);
    ASSERT_GE(MapGuiQuad, 0);
    EXPECT_EQ(Scene().GetMesh(MapGuiQuad)->Name, "GUI_Quad_Mesh");
    EXPECT_EQ(session_->Faults, std::vector<std::string>{});
}

} // namespace
