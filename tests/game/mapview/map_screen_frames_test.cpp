// The map screen driven by scripted frames through the real window layer: "Map_Window" made from the
// run folder's Map.ini, opened, F5 and F8 pressed and released, and the hero's arrival at the building
// he walked to opening the building window's stand-in.
#include "engine/game_clock.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/saved_game.h"
#include "game/mapview/event_window.h"
#include "game/mapview/map_army_figures.h"
#include "game/mapview/map_camera.h"
#include "game/mapview/map_hud.h"
#include "game/mapview/map_screen.h"
#include "game/mapview/mini_map.h"
#include "game/menus/save_lists.h"
#include "game/party/building_window.h"
#include "game/shell/console.h"
#include "game/shell/frame_tick.h"
#include "game/shell/game_start.h"
#include "game/shell/hint_frames.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/presentation.h"
#include "game/shell/shell_services.h"
#include "gui/gui.h"
#include "gui/gui_drawing.h"
#include "gui/gui_graphic_window.h"
#include "gui/window_names.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"
#include "render/sprite.h"
#include "tests/support/interface_texts.h"
#include "tests/support/recorded_drawing.h"
#include "tests/support/screen_driver.h"
#include "tests/support/temp_dir.h"
#include "tools/worlds/campaign_map_fake.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

uint32_t gameTicks = 0;
uint32_t GameTicks() {
    return gameTicks;
}

class MapScreenFrames : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        MainRender = Render;
        savedInterface_ = InterfacePath;
        InterfacePath = std::string(VELMORA_RUN_FOLDER) + "/Interface/";
        savedShaders_ = ShadersPath;
        ShadersPath = InterfacePath + "Shaders\\";
        InstallFakeCampaignMap();
        BuildMovementWorld(1, 1);
        gameTicks = 50000;
        SetTickSource(GameTicks);
        ResetMapScreen();
        ResetSaveLists();
        // The quicksaves go to a save folder of the test's own.
        savedUserData_ = UserDataPath;
        UserDataPath = saves_.Folder();
        ASSERT_TRUE(PrepareSaveFolder());
        ClearPresentationTasks();
        PendingArmies.clear();
        ProfileName = "Player1";
        QuicksaveNumber = 0;
        MapHeld = false;
        MapPaused = false;
        HeroTargetBuilding = 0;
        // The building window the hero's arrival opens (a plain window of that name here).
        building_ = std::make_unique<TGUI_GraphicWindow>(Render, WindowNames::Building);
        ::BuildingWindow = building_.get();
        ResetMapAmbientUpdate();
        CreateMapWindow();
        ASSERT_NE(MapWindow, nullptr);
        EnterMapScreen();
        OpenRoot(MapWindow);
        Frame();
    }
    void TearDown() override {
        DestroyMapWindow();
        JoinSaveWriter();
        ::BuildingWindow = nullptr;
        BuildingWin = TBuildingWindowState{};
        building_.reset();
        UserDataPath = savedUserData_;
        SaveToLoad.clear();
        SetTickSource(nullptr);
        ResetMovementWorld();
        ResetMapScreen();
        ResetSaveLists();
        ClearPresentationTasks();
        PendingArmies.clear();
        MapHeld = false;
        MapPaused = false;
        HeroTargetBuilding = 0;
        InterfacePath = savedInterface_;
        ShadersPath = savedShaders_;
        MainRender = nullptr;
        GuiFixture::TearDown();
    }
    void Frame() {
        gameTicks += 33;
        RunFrame();
    }
    void Key(SDL_Scancode code) {
        KeyDown(code);
        Frame();
        KeyUp(code);
        Frame();
        Frame();
    }
    std::string savedInterface_, savedShaders_, savedUserData_;
    TempDir saves_;
    std::unique_ptr<TGUI_GraphicWindow> building_;
};

TEST_F(MapScreenFrames, TheLayoutHoldsTheHudControls) {
    for (const char* name : {"c_Speed", "c_Time", "c_Date", "c_Gold", "c_Income", "c_Castles", "c_Units",
                             "c_Units2", "cb_Go", "cb_Pause", "b_Minus", "b_Plus", "b_Army", "b_Journal",
                             "b_Menu", "b_Companions", "b_Companions_Close", "c_Companions"})
        EXPECT_NE(MapWindow->FindObject(name), nullptr) << name;
    for (const char* name : {"s_Time", "s_PauseShadow", "s_Pause", "s_Panel_resource", "s_TimePanel", "frame",
                             "s_Companion1", "s_Companion9"})
        EXPECT_GE(MapWindow->FindSprite(name), 0) << name;
    EXPECT_GE(FadeSprite, 0);
    EXPECT_GE(LetterboxSprite, 0);
    for (int32_t plate : NamePlateBackgrounds)
        EXPECT_GE(plate, 0);
}

TEST_F(MapScreenFrames, OpeningPlacesTheMiniMap) {
    EXPECT_EQ(MiniMap.Y, 37);
    EXPECT_EQ(MiniMap.Width, 300);
    EXPECT_EQ(MiniMap.Height, 300);
    EXPECT_TRUE(MiniMap.MapMode);
    EXPECT_TRUE(MapRunsThisFrame);
}

// The minimap is drawn inside the scroll at the right edge of the GUI space: the map window, which has no
// background picture, once kept a width of 0 and put the minimap 310 pixels left of the screen.
TEST_F(MapScreenFrames, TheMiniMapStandsInsideTheScrollAtTheRightEdge) {
    const int32_t savedWidth = GuiWidth, savedHeight = GuiHeight;
    GuiWidth = 1866;
    GuiHeight = 1050;
    DestroyMapWindow();
    CreateMapWindow();
    ASSERT_NE(MapWindow, nullptr);
    EXPECT_EQ(MapWindow->Width, 1866);
    EXPECT_EQ(MapWindow->Height, 1050);
    EnterMapScreen();
    OpenRoot(MapWindow);
    Frame();
    EXPECT_EQ(MiniMap.X, 1866 - 320 + 10);
    EXPECT_EQ(MiniMap.Y, 37);
    GuiWidth = savedWidth;
    GuiHeight = savedHeight;
}

// The notice of a screenshot taken on the paused map, with a long path, stands below the pause banner
// and its shadow band, clear of the minimap at the right edge, in the widest and the narrowest GUI spaces.
TEST_F(MapScreenFrames, TheScreenshotNoticeStandsClearOfThePauseBannerAndTheMiniMap) {
    const int32_t savedWidth = GuiWidth, savedHeight = GuiHeight;
    recorded_drawing::Attach(Render);
    const int32_t bold = Render->Font_Load(InterfacePath + "Console\\SanSerif_11px_Bold.ini");
    ASSERT_GE(bold, 0);
    recorded_drawing::AddFont(bold, 7, 0, 11);
    const std::u16string notice = u"Screenshot: /home/a-player-with-a-long-name/.local/share/Velmora_Tarn/"
                                  u"Velmora_ScreenShot_2026-12-17-2001020345.tga";
    for (const int32_t width : {1866, 1500}) {
        SCOPED_TRACE(width);
        GuiWidth = width;
        GuiHeight = 1050;
        DestroyMapWindow();
        CreateMapWindow();
        ASSERT_NE(MapWindow, nullptr);
        EnterMapScreen();
        OpenRoot(MapWindow);
        Frame();
        SetMapPause(true);
        InitConsole();
        ShowConsoleNotice(notice, 4000);
        recorded_drawing::ClearDraws();
        Frame();
        ASSERT_EQ(ConsoleNoticeShown(), notice);

        const TConsoleSprites& sprites = ConsoleSprites();
        const T3D_Scene* scene = Render->Scene_Get(MapWindow->Scene);
        ASSERT_NE(scene, nullptr);
        const T3D_2DCommand* drawn = nullptr;
        for (int32_t i = 0; i < scene->CommandCount; ++i) {
            const T3D_2DCommand& c = scene->Commands[static_cast<size_t>(i)];
            if (c.Kind == COMMAND_SPRITE && c.Left == sprites.NoticeBackground)
                drawn = &c;
        }
        ASSERT_NE(drawn, nullptr) << "the notice's background is drawn";
        const float left = drawn->X, top = drawn->Y;
        const float right = left + static_cast<float>(GuiSpriteWidth(Render, sprites.NoticeBackground));
        const float bottom = top + static_cast<float>(GuiSpriteHeight(Render, sprites.NoticeBackground));
        EXPECT_GT(right - left, 7.0f * static_cast<float>(notice.size())) << "the whole text fits";
        EXPECT_GE(left, 0.0f);

        // The banner and its shadow band, as the paused map places them.
        for (const int32_t index : {MapInterfacePanels.PauseShadow, MapInterfacePanels.PauseSprite}) {
            const T3D_Sprite* banner = Render->Sprite_Get(index);
            ASSERT_NE(banner, nullptr);
            ASSERT_FALSE(banner->Vertices.empty());
            EXPECT_GE(banner->Vertices[0].Y, 0.0f) << "the banner shows";
            EXPECT_GE(top, banner->Vertices[0].Y + banner->Height) << "the notice lies below the banner";
        }
        // The minimap's scroll, which reaches from the top edge down past the notice's line, begins 10
        // pixels left of the minimap.
        EXPECT_LE(right, static_cast<float>(MiniMap.X - 10))
            << "the notice (" << left << ", " << top << ") - (" << right << ", " << bottom
            << ") over the minimap's scroll";
        SetMapPause(false);
    }
    ResetConsole();
    recorded_drawing::Uninstall();
    GuiWidth = savedWidth;
    GuiHeight = savedHeight;
}

TEST_F(MapScreenFrames, F5SavesAndF8LoadsTheQuicksave) {
    Key(SDL_SCANCODE_F5);
    JoinSaveWriter();
    ASSERT_EQ(PrivateSaves.size(), 1u);
    EXPECT_EQ(PrivateSaves[0].Title, u"Player1 001 (quicksave)");
    EXPECT_TRUE(std::filesystem::exists(saves_.Path() / PrivateSaves[0].FileName))
        << PrivateSaves[0].FileName;
    EXPECT_EQ(SaveToLoad, "");
    Key(SDL_SCANCODE_F8);
    EXPECT_EQ(SaveToLoad, PrivateSaves[0].FileName);
}

TEST_F(MapScreenFrames, ReachingTheGoalBuildingOpensTheBuildingWindow) {
    HeroTargetBuilding = 1;
    MapArmy(0).Building = 1;
    BuildingState(1).Owner = 0;
    Frame();
    Frame();
    EXPECT_EQ(BuildingWin.CurrentBuilding, 1);
    EXPECT_EQ(WindowStack.back(), ::BuildingWindow);
    // Held under the building window: the map runs no campaign time.
    const int64_t time = MapTime;
    Frame();
    EXPECT_EQ(MapTime, time);
}

// The hint frames run in every map frame, not only in one that shows notices: a pointer resting on a HUD
// button shows its "MapButton" hint, and leaving it hides the hint again.
TEST_F(MapScreenFrames, APointerOnAHudButtonShowsItsHint) {
    const int32_t savedWidth = GuiWidth, savedHeight = GuiHeight;
    GuiWidth = 1280;
    GuiHeight = 720;
    DestroyMapWindow();
    CreateMapWindow();
    ASSERT_NE(MapWindow, nullptr);
    EnterMapScreen();
    OpenRoot(MapWindow);
    CreateHintSlots(12);
    interface_texts::Set("Hints", "MapButton2", u"Journal (M)");
    TGUI_Object* journal = MapWindow->FindObject("b_Journal");
    ASSERT_NE(journal, nullptr);
    // The layout places the buttons by the screen's size, which this device does not have.
    journal->X = 900;
    journal->Y = 600;
    MoveTo(journal->X + journal->Width / 2, journal->Y + journal->Height / 2);
    for (int i = 0; i < 4; ++i)
        Frame();
    const THint& hint = HintSlots[0];
    EXPECT_EQ(hint.Owner, journal);
    EXPECT_EQ(hint.State, HintShown);
    MoveTo(5, 300);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_NE(HintSlots[0].State, HintShown);
    TextsIni.Clear();
    ResetHintModule();
    GuiWidth = savedWidth;
    GuiHeight = savedHeight;
}

// The invisible objects over the time panel and the resource panel take the layout's rectangles, though
// nothing has arranged the window before the HUD is built.
TEST_F(MapScreenFrames, TheTimeAndResourceAreasCoverTheirPanels) {
    DestroyMapWindow();
    CreateMapWindow();
    ASSERT_NE(MapWindow, nullptr);
    const TGUI_Object* time = MapInterfacePanels.TimeArea;
    const TGUI_Object* resources = MapInterfacePanels.ResourceArea;
    ASSERT_NE(time, nullptr);
    ASSERT_NE(resources, nullptr);
    EXPECT_EQ(time->Width, MapWindow->GetValue("s_TimePanel.Width"));
    EXPECT_EQ(time->Height, MapWindow->GetValue("s_TimePanel.Height"));
    EXPECT_EQ(time->Y, MapWindow->GetValue("s_TimePanel.Y"));
    EXPECT_GT(time->Width, 0);
    EXPECT_GT(time->Height, 0);
    EXPECT_EQ(resources->X, MapWindow->GetValue("s_Panel_resource.X"));
    EXPECT_EQ(resources->Width, MapWindow->GetValue("s_Panel_resource.Width"));
    EXPECT_GT(resources->Width, 0);
    EXPECT_GT(resources->Height, 0);
}

} // namespace
