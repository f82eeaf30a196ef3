// Scripted frames of the map's input: the HUD controls and the input object in a "Map_Window" on the
// real window layer and the recording device; wheel, right drag, a left click on a building, the space
// bar, the numeric-pad plus, M and Escape arrive as the system sends them.
#include "engine/game_clock.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/scenario_tables.h"
#include "game/mapview/journal_window.h"
#include "game/mapview/map_camera.h"
#include "game/mapview/map_hud.h"
#include "game/mapview/map_renderer.h"
#include "game/menus/map_menu.h"
#include "game/party/info_popups.h"
#include "game/shell/frame_tick.h"
#include "game/shell/input_record.h"
#include "game/shell/presentation.h"
#include "game/shell/shell_services.h"
#include "gui/gui_graphic_window.h"
#include "gui/window_names.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/textures.h"
#include "tests/support/screen_driver.h"
#include "tools/worlds/campaign_map_fake.h"

namespace {

// The engine's game clock, which the map input reads, runs on the fixture's clock.
uint32_t FixtureTicks() {
    return GuiFixture::Now;
}

// The map frame's input steps, in the map screen's order.
void MapFrameHandler(int32_t code, TGUI_Window* window) {
    // Only the active state runs the input steps. Every code, the active one included, still
    // reaches the default handler below.
    if (code == GUI_STATE_ACTIVE) {
        RunMapHotKeys();
        AnimateMapCamera();
        // The pick comes before the cursor and the click. The building test relies on this: one
        // frame after the pointer moves, it expects the cursor kind to match the texel under it.
        ReadMapPicking();
        UpdateMapHoverCursor();
        CarryOutMapClick();
    }
    TGUI_Window::DefaultHandler(code, window);
}

// Most of the state under test lives in globals, so SetUp gives each a known start and TearDown
// puts them back for the next test. The controls belong to the fixture; the window gets only raw
// pointers to them.
class MapInputFrames : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        MainRender = Render;
        ResetCampaignState();
        ResetScenarioModule();
        ResetShellServices();
        ResetMapCameraInput();
        ResetMapHud();
        // The tick source is installed before the clock is reset, so a reset that reads the time
        // reads the fixture's.
        SetTickSource(FixtureTicks);
        ResetGameClock();
        // Interface and screen have one size, so a client position is also a control position.
        // PutTexels has the same 640 x 480 written into its scaling.
        GuiWidth = ScreenWidth = 640;
        GuiHeight = ScreenHeight = 480;
        MapInitData.MapSize = 512;
        MapCamera = {};
        MapCamera.TargetX = MapCamera.TargetZ = -200;
        // The tests write the picking snapshot themselves through PutTexels, so the pick is marked
        // valid by hand.
        MapPickState = TMapPickState::Valid;
        MapClickPending = TMapClick::None;
        MapPaused = false;
        HeroControlEnabled = true;
        MapInputLocked = false;

        // The hero on an open 512 map with its path grid, and one building.
        BuildMovementWorld(0, 1, 512);
        PlaceArmy(0, 200, 200);
        // Slot 1 is the id that PutTexels writes for this building, and (300, 310) is where the
        // planned route must end. The title makes it a named building, which the pop-up test
        // needs.
        MapBuildings[1].X = 300;
        MapBuildings[1].Z = 310;
        MapBuildingTexts[1].Title = u"Mill";
        // This format has one 16-bit word per texel and the next one four; Write depends on both.
        // The side of 1024 is repeated in PutTexels.
        CpIndexReadback = Render->Texture_CreateTarget(TEXTURE_OFFSCREEN, 1024, 1024, 1, d3d9::D3DFMT_R5G6B5,
                                                       d3d9::D3DFMT_UNKNOWN);
        CpXyzReadback = Render->Texture_CreateTarget(TEXTURE_OFFSCREEN, 1024, 1024, 1,
                                                     d3d9::D3DFMT_A16B16G16R16, d3d9::D3DFMT_UNKNOWN);

        // The windows the journal and menu buttons open.
        JournalWindow = new TGUI_GraphicWindow(Render, "Journal");
        MapMenuWindow = new TGUI_GraphicWindow(Render, "MapMenu");

        window = new TGUI_GraphicWindow(Render, WindowNames::Map);
        window->Handler = MapFrameHandler;
        AddControl<TGUI_Label>("c_Speed", 0, 0, 40, 20);
        AddControl<TGUI_Object>("b_Minus", 10, 440, 30, 30);
        AddControl<TGUI_Object>("b_Plus", 50, 440, 30, 30);
        AddControl<TGUI_CheckBox>("cb_Go", 90, 440, 30, 30);
        AddControl<TGUI_CheckBox>("cb_Pause", 130, 440, 30, 30);
        AddControl<TGUI_Object>("b_Journal", 170, 440, 30, 30);
        AddControl<TGUI_Object>("b_Menu", 210, 440, 30, 30);
        // The HUD gets the window only after the named controls have been added to it.
        CreateMapHud(*window);
        OpenRoot(window);
        // Speed 1 and no pause are the start that the key test counts from: one plus gives 1.5,
        // one space pauses.
        SetGameSpeed(1);
        SetMapPause(false);
    }
    void TearDown() override {
        // The window stack and the HUD are cleared first, so neither is left with a pointer to a
        // window deleted below.
        ResetWindowStack();
        ResetMapHud();
        delete window;
        delete JournalWindow;
        delete MapMenuWindow;
        JournalWindow = nullptr;
        MapMenuWindow = nullptr;
        // The controls go after the window, whose destructor therefore still finds the objects it
        // points to alive.
        controls.clear();
        ResetMapCameraInput();
        ResetShellServices();
        ResetMovementWorld();
        ResetScenarioModule();
        FreeMapCells();
        ResetTickSource();
        ResetGameClock();
        CpIndexReadback = CpXyzReadback = -1;
        MainRender = nullptr;
        GuiFixture::TearDown();
    }

    template <class T> void AddControl(const char* name, int32_t x, int32_t y, int32_t w, int32_t h) {
        auto control = std::make_unique<T>(Render);
        control->X = x;
        control->Y = y;
        control->Width = w;
        control->Height = h;
        window->AddObject(control.get(), name, pmByCode);
        controls.push_back(std::move(control));
    }

    // The snapshot's texels under the client position (x, y) of the 640 x 480 window.
    void PutTexels(int32_t x, int32_t y, uint16_t id, uint16_t gx, uint16_t gz) {
        // Scales client pixels to snapshot texels in whole numbers: (300, 150) becomes texel (480,
        // 320).
        const int32_t tx = x * 1024 / 640, ty = y * 1024 / 480;
        Write(CpIndexReadback, tx, ty, {id});
        Write(CpXyzReadback, tx, ty, {gx, 0, gz, 1});
    }
    // The number of words doubles as the texel's width. At x = 480 one word lands at index 480 of
    // the row, four words at 1920 to 1923. It must therefore match the texture's format.
    void Write(int32_t texture, int32_t x, int32_t y, std::vector<uint16_t> words) {
        d3d9::IDirect3DSurface9* surface = Render->Texture_InUse(texture)->OffscreenSurface;
        d3d9::D3DLOCKED_RECT locked{};
        // A failed ASSERT leaves only this helper; the calling test runs on with the failure
        // recorded.
        ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), d3d9::D3D_OK);
        // Pitch counts bytes, so the row is found on the byte pointer before the cast to 16-bit
        // words.
        auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
        for (size_t k = 0; k < words.size(); ++k)
            row[static_cast<size_t>(x) * words.size() + k] = words[k];
        surface->UnlockRect();
    }
    void Frames(int n) {
        for (int k = 0; k < n; ++k) {
            Now += 20;
            RunFrame();
        }
    }
    // Press and release each get a frame of their own, because some keys act only on the release,
    // as M does.
    void Tap(SDL_Scancode key) {
        KeyDown(key);
        RunFrame();
        KeyUp(key);
        RunFrame();
    }

    TGUI_GraphicWindow* window = nullptr;
    std::vector<std::unique_ptr<TGUI_Object>> controls;
};

TEST_F(MapInputFrames, TheWheelZoomsTheCameraIn) {
    MoveTo(320, 200);
    RunFrame();
    Wheel(2, 320, 200);
    RunFrame();
    EXPECT_TRUE(MapZoom.Running);
    EXPECT_FLOAT_EQ(MapZoom.Target, 88);
    // Twelve frames move the clock by 240 ticks, by which time the zoom must have arrived and
    // stopped.
    Frames(12);
    EXPECT_FLOAT_EQ(MapCamera.Distance, 88);
    EXPECT_FALSE(MapZoom.Running);
}

TEST_F(MapInputFrames, ARightDragTurnsTheView) {
    MoveTo(200, 200);
    RunFrame();
    Press(SDL_BUTTON_RIGHT, 200, 200);
    RunFrame();
    MoveTo(360, 200);
    RunFrame();
    // The pointer went 160 pixels to the right, a quarter of the window's width, for a yaw of -1.
    EXPECT_FLOAT_EQ(MapCamera.Yaw, -1.0f);
    Release(SDL_BUTTON_RIGHT, 360, 200);
    RunFrame();
    MoveTo(100, 200);
    RunFrame();
    EXPECT_FLOAT_EQ(MapCamera.Yaw, -1.0f) << "the drag ended with the release";
}

TEST_F(MapInputFrames, ALeftClickOnABuildingPlansTheRouteToIt) {
    PutTexels(300, 150, 1, 0, 0);
    MoveTo(300, 150);
    RunFrame();
    EXPECT_EQ(CursorKind, TCursorKind::Hostile) << "an unowned building is not friendly";
    Press(SDL_BUTTON_LEFT, 300, 150);
    RunFrame();
    Release(SDL_BUTTON_LEFT, 300, 150);
    RunFrame();
    EXPECT_EQ(HeroTargetBuilding, 1);
    // The snapshot's ground position was written as (0, 0), so 300 can only come from the
    // building's record, not from the picked point.
    EXPECT_FLOAT_EQ(HeroTargetPoint.X, 300);
    ASSERT_TRUE(HeroArmyWalks()) << "the hero's route is planned";
    const TPF_Tracker& route = ArmyTracker(0);
    // The last key point sits at index KeyPointCount itself, not one below it. Its Y holds the
    // map's Z, here 310.
    EXPECT_EQ(route.KeyPoints[static_cast<size_t>(route.KeyPointCount)].X, 300);
    EXPECT_EQ(route.KeyPoints[static_cast<size_t>(route.KeyPointCount)].Y, 310);
}

TEST_F(MapInputFrames, KeysPressTheHudButtons) {
    Tap(SDL_SCANCODE_SPACE);
    EXPECT_TRUE(MapPaused);
    Tap(SDL_SCANCODE_SPACE);
    EXPECT_FALSE(MapPaused);
    Tap(SDL_SCANCODE_KP_PLUS);
    EXPECT_FLOAT_EQ(MapSpeedFactor, 1.5f);
    EXPECT_EQ(static_cast<TGUI_Label*>(window->FindObject("c_Speed"))->GetText(), u"1.5");
    // M is pressed and released by hand instead of through Tap, to look at the journal between the
    // two.
    KeyDown(SDL_SCANCODE_M);
    RunFrame();
    EXPECT_FALSE(JournalWindow->IsOpen);
    KeyUp(SDL_SCANCODE_M);
    RunFrame();
    EXPECT_TRUE(JournalWindow->IsOpen) << "M opens the journal on its release";
    EXPECT_FALSE(MapMenuWindow->IsOpen);
    EXPECT_TRUE(MapHeld);
}

TEST_F(MapInputFrames, EscapeOpensTheMapsMenu) {
    Tap(SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(MapMenuWindow->IsOpen);
    EXPECT_FALSE(JournalWindow->IsOpen);
    EXPECT_TRUE(MapHeld);
}

TEST_F(MapInputFrames, TheScrollsToggleFoldsAndOpensTheMinimapScroll) {
    ASSERT_TRUE(MiniMapScrollOpen());
    for (const bool open : {false, true}) {
        // None of the fixture's own controls covers (600, 5), so the toggle hit here comes from
        // the HUD. The first click folds the scroll, the second opens it again.
        Press(SDL_BUTTON_LEFT, 600, 5);
        RunFrame();
        Release(SDL_BUTTON_LEFT, 600, 5);
        RunFrame();
        EXPECT_EQ(MiniMapScrollOpen(), open);
    }
    EXPECT_EQ(MapClickPending, TMapClick::None) << "a click on the scroll's toggle is not a click on the map";
}

} // namespace

// The right button held on a named building opens its information pop-up over the map, the top window
// while the button stays down, and no drag starts; the button's release over it closes it.
TEST_F(MapInputFrames, HoldingTheRightButtonOnANamedBuildingShowsItsPopUpUntilTheRelease) {
    const std::string savedInterface = InterfacePath;
    // The folders must be set before the pop-up's window is created.
    InterfacePath = std::string(VELMORA_RUN_FOLDER) + "/Interface/";
    WindowsPath = InterfacePath + "Windows\\";
    CreateBuildingInfoWindow();
    ASSERT_NE(BuildingInfoPopup, nullptr);
    TGUI_Window* popup = BuildingInfoPopup->Window;
    PutTexels(300, 150, 1, 0, 0);
    MoveTo(300, 150);
    Frames(2);
    Press(SDL_BUTTON_RIGHT, 300, 150);
    Frames(3);
    EXPECT_FALSE(MapDragState.Active);
    EXPECT_EQ(BuildingInfoPopup->Building, 1);
    EXPECT_TRUE(popup->IsOpen);
    ASSERT_FALSE(WindowStack.empty());
    EXPECT_EQ(WindowStack.back(), popup) << "the pop-up is the top window while the button is held";
    Release(SDL_BUTTON_RIGHT, 300, 150);
    Frames(3);
    EXPECT_FALSE(popup->IsOpen) << "the release closes it";
    // The stack is emptied before the pop-ups are reset, so it keeps no pointer to the pop-up's
    // window.
    ResetWindowStack();
    ResetInfoPopups();
    InterfacePath = savedInterface;
    ResetSupportFolders();
}
