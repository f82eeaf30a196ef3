// The map camera and input: limits, wheel zoom, drag, the picking read on read-back texels of the
// recording device, the hover cursor, the click that plans the hero's route, speed, pause and hot keys.
#include "game/mapview/map_camera.h"

#include "engine/game_clock.h"
#include "engine/support_folders.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/path_grid.h"
#include "game/campaign/scenario_tables.h"
#include "game/mapview/journal_quests.h"
#include "game/mapview/map_hud.h"
#include "game/mapview/map_renderer.h"
#include "game/party/info_popups.h"
#include "game/shell/frame_tick.h"
#include "game/shell/input_record.h"
#include "game/shell/presentation.h"
#include "game/shell/shell_services.h"
#include "gui/gui_check_box.h"
#include "gui/gui_label.h"
#include "gui/gui_processor.h"
#include "render/sprite.h"
#include "render/textures.h"
#include "tests/render/render_fixture.h"
#include "tools/worlds/campaign_map_fake.h"

#include <cmath>
#include <numbers>

namespace {

// The world is built with this size, and the camera limits follow from it: the clamp cases expect
// both target coordinates to stay between 32 - 512 = -480 and -32.
constexpr int32_t MapSize = 512;

// The tick source of the engine's game clock, which the map input reads.
uint32_t FakeNow = 0;
// Time stands still unless a test writes FakeNow, so zoom start and end times can be compared
// exactly.
uint32_t FakeTicks() {
    return FakeNow;
}

// Fixture for tests that call the map handlers directly: a test sets MouseState, FakeNow and the
// picking texels, runs the steps of a frame in the order it needs, and reads the globals they
// leave. Those globals outlive a test, so SetUp writes their start values and TearDown resets them
// again.
class MapCameraTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // Must follow the base SetUp, which supplies Render for this test.
        MainRender = Render;
        ResetGuiModule();
        ResetCampaignState();
        ResetScenarioModule();
        ResetShellServices();
        ResetFrameTick();
        ResetMapCameraInput();
        ResetMapHud();
        // The zoom tests count from this value: a zoom begun before FakeNow is changed has
        // StartTime 1000.
        FakeNow = 1000;
        SetTickSource(FakeTicks);
        ResetGameClock();
        MapCamera = {};
        // A target inside the limits of -480 and -32, so clamping leaves it alone in tests that
        // are not about the target.
        MapCamera.TargetX = MapCamera.TargetZ = -200;
        // Start as if the view had settled, with no click waiting. Picking reads the texels only
        // in the Valid state, so a test that does not move the camera can call ReadMapPicking at
        // once.
        MapPickState = TMapPickState::Valid;
        MapClickPending = TMapClick::None;
        MapHoverObject = 0;
        MapViewChanged = false;
        MapPaused = false;
        HeroControlEnabled = true;
        MapInputLocked = false;
        // PointAt uses the same 1280 x 720 as literals to find the texel under the pointer.
        // Changing the size here without changing it there would make picking read a different
        // texel from the one written.
        ScreenWidth = 1280;
        ScreenHeight = 720;
        MouseState = {};
        // Comes last because it needs Render for the two picking textures and fills the campaign
        // and scenario state that was reset above.
        BuildWorld();
    }
    void TearDown() override {
        ResetMapCameraInput();
        ResetMapHud();
        ResetShellServices();
        ResetMovementWorld();
        ResetScenarioModule();
        FreeMapCells();
        ResetTickSource();
        ResetGameClock();
        ResetGuiModule();
        // Forget the texture ids before the renderer that made them is torn down, so that no stale
        // id is left for the next test. MainRender drops its pointer for the same reason.
        CpIndexReadback = CpXyzReadback = -1;
        MainRender = nullptr;
        RenderFixture::TearDown();
    }

    // The hero (army 0), armies 1..3, buildings 1..3 (3 a bridge), all on an open 512 map with its path
    // grid (the playable area is 128..384); the two picking copies of 1024 x 1024 texels.
    void BuildWorld() {
        BuildMovementWorld(3, 3, MapSize);
        // The armies stand in a row at Z 220: the hero at X 200, army 1 at 210, army 2 at 220 and
        // army 3 at 230. The click tests rely on these positions.
        for (int32_t a = 0; a < 4; ++a)
            PlaceArmy(a, 200.0f + 10.0f * static_cast<float>(a), 220);
        MapBuildings[1].X = 250;
        MapBuildings[1].Z = 260;
        MapBuildingTexts[1].Title = u"Mill";
        MapBuildings[2].X = 300;
        MapBuildings[2].Z = 300; // no name
        // The model type is what makes building 3 a bridge for picking. It has a title too, so the
        // missing pick in the tests cannot come from a missing name.
        MapBuildings[3].ModelType = MapPickBridgeModel;
        MapBuildingTexts[3].Title = u"Bridge";
        // One 16-bit word per texel for the object id. The second copy holds four words per texel:
        // ground X, Y and Z, and a mark that is nonzero where something was drawn.
        CpIndexReadback = Render->Texture_CreateTarget(TEXTURE_OFFSCREEN, 1024, 1024, 1, d3d9::D3DFMT_R5G6B5,
                                                       d3d9::D3DFMT_UNKNOWN);
        CpXyzReadback = Render->Texture_CreateTarget(TEXTURE_OFFSCREEN, 1024, 1024, 1,
                                                     d3d9::D3DFMT_A16B16G16R16, d3d9::D3DFMT_UNKNOWN);
    }

    // Writes the texels at (x, y) of both copies, as the map worker's snapshot would hold them.
    void PutTexels(int32_t x, int32_t y, uint16_t id, float gx, float gy, float gz, uint16_t drawn) {
        WriteTexel(CpIndexReadback, x, y, {id});
        // Packs a coordinate of 0 to 1024 into the full 16-bit range. 240 becomes 15359.8, rounded
        // to 15360, which reads back as about 240.004. Rounding costs at most half a step, about
        // 0.008, hence the tolerance of 0.01 in the click test.
        auto word = [](float v) { return static_cast<uint16_t>(std::lround(v * 65535.0f / 1024.0f)); };
        WriteTexel(CpXyzReadback, x, y, {word(gx), word(gy), word(gz), drawn});
    }
    // Writes one texel of an offscreen texture; the number of words must match the texel size of
    // its format, since it also serves as the stride along the row. The ASSERT leaves only this
    // helper when the lock fails, and the test itself runs on.
    void WriteTexel(int32_t texture, int32_t x, int32_t y, std::vector<uint16_t> words) {
        d3d9::IDirect3DSurface9* surface = Render->Texture_InUse(texture)->OffscreenSurface;
        d3d9::D3DLOCKED_RECT locked{};
        ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), d3d9::D3D_OK);
        // Pitch counts bytes and may be larger than the visible row, so the row is found on a byte
        // pointer before the cast to 16-bit words.
        auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
        for (size_t k = 0; k < words.size(); ++k)
            row[static_cast<size_t>(x) * words.size() + k] = words[k];
        surface->UnlockRect();
    }
    // The pointer at client pixels (x, y) of the 1280 x 720 window, with the texels under it.
    void PointAt(int32_t x, int32_t y, uint16_t id, float gx, float gz, uint16_t drawn) {
        MouseState.X = x;
        MouseState.Y = y;
        // Integer division picks the texel: pointer (300, 300) lands on texel (240, 426). The
        // ground height is written as 0.
        PutTexels(x * 1024 / 1280, y * 1024 / 720, id, gx, 0, gz, drawn);
    }
    // Plays one frame's wheel movement, 120 to a notch. The value is cleared afterwards so that a
    // later zoom step cannot count the same notch twice.
    static void Wheel(int32_t value) {
        MouseState.Wheel = value;
        ZoomMapCamera();
        MouseState.Wheel = 0;
    }
};

// ---- Camera limits, zoom and drag ----

TEST_F(MapCameraTest, ClampKeepsDistancePitchAndTargetInTheirLimits) {
    // ZoomStopped covers two results at once: a distance cut to 70 or 130 ends the running zoom
    // and marks the view as changed, while cutting the pitch or the target does neither.
    struct Case {
        float Distance, Pitch, TargetX;
        float WantDistance, WantPitch, WantTargetX;
        bool ZoomStopped;
    };
    // The far edge, -480. The cases take the edge itself, which must stay as it is, and 5 beyond
    // it, which must come back.
    const float low = 32.0f - MapSize;
    const Case cases[] = {
        {131, 0.6f, -100, 130, 0.6f, -100, true},
        {69, 0.6f, -100, 70, 0.6f, -100, true},
        {100, 1.3f, -100, 100, MapPitchHighest, -100, false},
        {100, 0.4f, -100, 100, MapPitchLowest, -100, false},
        {100, 0.6f, -31, 100, 0.6f, -32, false},
        {100, 0.6f, -32, 100, 0.6f, -32, false},
        {100, 0.6f, low, 100, 0.6f, low, false},
        {100, 0.6f, low - 5, 100, 0.6f, low, false},
    };
    for (const Case& c : cases) {
        MapCamera.Distance = c.Distance;
        MapCamera.Pitch = c.Pitch;
        // Both axes get the same value because they share the same limits on a square map.
        MapCamera.TargetX = MapCamera.TargetZ = c.TargetX;
        // A zoom is running on entry, so that the case can tell whether the clamp stopped it.
        MapZoom = {true, 100, 120, 5, 105};
        MapViewChanged = false;
        ClampMapCamera();
        EXPECT_FLOAT_EQ(MapCamera.Distance, c.WantDistance) << c.Distance;
        EXPECT_FLOAT_EQ(MapCamera.Pitch, c.WantPitch) << c.Pitch;
        EXPECT_FLOAT_EQ(MapCamera.TargetX, c.WantTargetX) << c.TargetX;
        EXPECT_FLOAT_EQ(MapCamera.TargetZ, c.WantTargetX) << c.TargetX;
        EXPECT_EQ(!MapZoom.Running, c.ZoomStopped) << c.Distance;
        EXPECT_EQ(MapViewChanged, c.ZoomStopped) << c.Distance;
    }
}

// A positive wheel value brings the camera closer. At 130 only a move inwards starts a zoom, at 70
// only a move outwards, and a wheel at rest starts none.
TEST_F(MapCameraTest, WheelIsIgnoredAtTheLimitItPointsPast) {
    struct Case {
        float Distance;
        int32_t Wheel;
        bool Starts;
    };
    const Case cases[] = {
        {130, -120, false}, {70, 120, false}, {130, 120, true}, {70, -120, true}, {100, 0, false}};
    for (const Case& c : cases) {
        // Without this, a zoom started by the case before would still be running and look like one
        // started here.
        MapZoom = {};
        MapCamera.Distance = c.Distance;
        Wheel(c.Wheel);
        EXPECT_EQ(MapZoom.Running, c.Starts) << c.Distance << " " << c.Wheel;
    }
}

// A notch takes 6 off the distance, and further notches the same way extend the running zoom
// instead of starting anew: 100 - 3 * 6 = 82, with 3 * 100 ms counted from the first notch at
// 1000. The later notches at 1030 and 1060 therefore do not shift the end time.
TEST_F(MapCameraTest, ThreeQuickNotchesLowerTheTargetBy18AndEnd300MsAfterTheFirst) {
    MapCamera.Distance = 100;
    Wheel(120);
    FakeNow = 1030;
    Wheel(120);
    FakeNow = 1060;
    Wheel(120);
    EXPECT_FLOAT_EQ(MapZoom.Start, 100);
    EXPECT_FLOAT_EQ(MapZoom.Target, 82);
    EXPECT_EQ(MapZoom.StartTime, 1000);
    EXPECT_EQ(MapZoom.EndTime, 1300);

    // 150 of 300 ms have passed, so the distance is 100 - 18 / 2 = 91. While the camera moves, the
    // picking state leaves Valid, because the texels no longer match the view.
    FakeNow = 1150; // half-way
    AnimateMapCamera();
    EXPECT_FLOAT_EQ(MapCamera.Distance, 91);
    EXPECT_EQ(MapPickState, TMapPickState::Settling);
    FakeNow = 1300;
    AnimateMapCamera();
    EXPECT_FLOAT_EQ(MapCamera.Distance, 82);
    EXPECT_TRUE(MapZoom.Running) << "the animation ends on the frame after the target was reached";
    // One more call at the same time is needed to clear Running; code that waits for the end of a
    // zoom sees it one call after the distance has arrived.
    AnimateMapCamera();
    EXPECT_FALSE(MapZoom.Running);
}

// The first notch aims at 94 and takes 100 ms, so after 50 ms the distance is 97. Turning the
// wheel back drops the old target: two notches outwards give 97 + 12 = 109. The new zoom lasts 100
// ms although the value holds two notches, since time is added per wheel event.
TEST_F(MapCameraTest, TheWheelTheOtherWayRestartsTheAnimationFromTheCurrentDistance) {
    MapCamera.Distance = 100;
    Wheel(120);
    FakeNow = 1050;
    AnimateMapCamera();
    Wheel(-240);
    EXPECT_FLOAT_EQ(MapZoom.Start, 97);
    EXPECT_FLOAT_EQ(MapZoom.Target, 109);
    EXPECT_EQ(MapZoom.StartTime, 1050);
    EXPECT_EQ(MapZoom.EndTime, 1150);
}

// Both angles are scaled by the screen width, the vertical movement included. 320 pixels, a
// quarter of 1280, take 1.0 off the yaw; 64 pixels down add pi * 64 / 1280, about 0.157, to the
// pitch, which brings it to about 0.757, still under the upper limit.
TEST_F(MapCameraTest, RightDragTurnsAndTiltsByTheScreenWidth) {
    MapCamera.Yaw = 0.25f;
    MapCamera.Pitch = 0.6f;
    MouseState.X = 100;
    MouseState.Y = 100;
    MapRightMouseDown(nullptr);
    ASSERT_TRUE(MapDragState.Active);
    MouseState.X = 420;
    MouseState.Y = 164;
    MapDrag(nullptr);
    EXPECT_FLOAT_EQ(MapCamera.Yaw, 0.25f - 1.0f);
    EXPECT_NEAR(MapCamera.Pitch, 0.6f + std::numbers::pi_v<float> * 64 / 1280, 1e-6);
    MouseState.Y = 1000; // tilted past the limit
    MapDrag(nullptr);
    EXPECT_FLOAT_EQ(MapCamera.Pitch, MapPitchHighest);
    // After the release MapDrag may still be called with a moved pointer, and it must leave the
    // camera alone.
    EndCameraDrag(nullptr);
    MouseState.X = 0;
    MapDrag(nullptr);
    EXPECT_FLOAT_EQ(MapCamera.Yaw, 0.25f - 1.0f) << "no drag after the release";
}

// On a named building or an army the right button opens that one's pop-up instead of dragging.
TEST_F(MapCameraTest, RightClickOnABuildingWithoutANameDragsAndOnANamedOneOrAnArmyShowsItsPopUp) {
    // The pop-ups as the loading makes them, with the run folder's pictures.
    InterfacePath = std::string(VELMORA_RUN_FOLDER) + "/Interface/";
    // The pop-ups are created from these folders, so the paths must be set before the two Create
    // calls.
    WindowsPath = InterfacePath + "Windows\\";
    ShadersPath = InterfacePath + "Shaders\\";
    CreateBuildingInfoWindow();
    CreateArmyInfoWindow();
    ASSERT_NE(BuildingInfoPopup, nullptr);
    ASSERT_NE(ArmyInfoPopup, nullptr);
    // Building 2 was given no title, so there is nothing to show and the button starts a drag.
    MapHoverObject = 2;
    MapRightMouseDown(nullptr);
    EXPECT_TRUE(MapDragState.Active);
    // Ids picked on the map: a building has its own index, an army has 6000 plus its index, so
    // 6002 is army 2.
    const struct {
        int32_t Id;
        bool Building;
        int32_t Shown;
    } cases[] = {{1, true, 1}, {6002, false, 2}};
    for (const auto& c : cases) {
        // The drag from the step before is still active and has to be cleared, or the check below
        // would see it instead of the result of this click.
        MapDragState = {};
        MapHoverObject = c.Id;
        // Both pop-ups are emptied, so a number left by the case before cannot pass for this one.
        BuildingInfoPopup->Building = ArmyInfoPopup->Army = 0;
        MapRightMouseDown(nullptr);
        EXPECT_FALSE(MapDragState.Active) << c.Id;
        EXPECT_EQ(c.Building ? BuildingInfoPopup->Building : ArmyInfoPopup->Army, c.Shown) << c.Id;
    }
    // Pop-ups and folder paths are not covered by the fixture's TearDown, so the test undoes them
    // itself.
    ResetInfoPopups();
    ResetSupportFolders();
}

// Save, wipe, load and save again: the two saved states must match byte for byte, which also
// covers the Zero field. Wiping the camera in between proves that the values come from the saved
// state. Loading must also raise MapViewChanged, because the view is now a different one.
TEST_F(MapCameraTest, ACameraSavedAndLoadedBackIsEqual) {
    MapCamera = {-120.5f, 3.25f, -300.75f, 88.5f, -7.125f, 0.9f, 0.61f};
    const TMapViewSaveState saved = GetMapViewState();
    EXPECT_EQ(saved.Zero[0], 0);
    MapCamera = {};
    SetMapViewState(saved);
    const TMapViewSaveState again = GetMapViewState();
    EXPECT_EQ(std::memcmp(&saved, &again, sizeof saved), 0);
    EXPECT_FLOAT_EQ(MapCamera.Distance, 88.5f);
    EXPECT_TRUE(MapViewChanged);
}

// ---- Picking ----

TEST_F(MapCameraTest, PickingReadsTheObjectAndTheGroundUnderThePointer) {
    // Cells that give bare ground a meaning: one covered by the mill, one covered by the bridge,
    // and one that cannot be entered because its path cost is 0.
    MapCellAt(260, 270).CoverBuilding = 1;
    MapCellAt(150, 150).CoverBuilding = 3;
    MapCellAt(170, 170).PathCost = 0;
    // The hero is hostile to army 3 and friendly to army 2. The mill takes its cursor from its
    // owner, army 2, and so shows as a friendly building.
    RelationMatrix[0][3].Relation = -100;
    RelationMatrix[0][2].Relation = 40;
    BuildingStates[1].Owner = 2; // the friendly army holds the mill
    // Drawn is what tells ground from sky: the same point (200, 200) gives ground with 1 and
    // nothing with 0. WantGround is false for a picked army or building, as its ground point is
    // not used.
    struct Case {
        const char* What;
        uint16_t Id;
        float X, Z;
        uint16_t Drawn;
        int32_t WantId;
        bool WantGround;
        TCursorKind WantCursor;
    };
    const Case cases[] = {
        {"a bridge is never picked", 3, 200, 200, 1, 0, true, TCursorKind::Normal},
        {"a cover building promotes a ground point", 0, 260, 270, 1, 1, true, TCursorKind::FriendlyBuilding},
        {"a bridge does not cover", 0, 150, 150, 1, 0, true, TCursorKind::Normal},
        {"blocked ground", 0, 170, 170, 1, 0, true, TCursorKind::Blocked},
        {"a hostile army", 6003, 0, 0, 1, 6003, false, TCursorKind::Hostile},
        {"a friendly army", 6002, 0, 0, 1, 6002, false, TCursorKind::FriendlyArmy},
        {"nothing drawn", 0, 200, 200, 0, 0, false, TCursorKind::Normal},
        {"a building without a name", 2, 0, 0, 1, 2, false, TCursorKind::Normal},
    };
    int32_t tx = 10;
    for (const Case& c : cases) {
        PointAt(tx, 40, c.Id, c.X, c.Z, c.Drawn);
        // Reading comes first: it sets MapHoverObject, from which the cursor is then chosen.
        ReadMapPicking();
        UpdateMapHoverCursor();
        EXPECT_EQ(MapPickRead.Id, c.WantId) << c.What;
        EXPECT_EQ(MapHoverObject, c.WantId) << c.What;
        EXPECT_EQ(MapPickRead.HasGround, c.WantGround) << c.What;
        EXPECT_EQ(CursorKind, c.WantCursor) << c.What;
        // The next case gets a texel of its own: pointer X 10, 17 and 24 fall on texels 8, 13 and
        // 19. A read at an old position would return the wrong case.
        tx += 7;
    }
}

// 1235 * 1024 / 1280 = 988 and 360 * 1024 / 720 = 512. The GUI position 1800 would give 1440,
// beyond the 1024 texels of the copy.
TEST_F(MapCameraTest, PickingScalesTheClientPositionByTheScreenSize) {
    PutTexels(988, 512, 6001, 0, 0, 0, 1);
    MouseState.X = 1235;
    MouseState.Y = 360;
    MouseState.GuiX = 1800; // the GUI position must not be read against the screen size
    MouseState.GuiY = 525;
    ReadMapPicking();
    EXPECT_EQ(MapPickRead.Id, 6001);
}

// The texel under the pointer does hold army 1, and the hover object still names it, yet a view
// that is settling must give id 0 and the normal cursor.
TEST_F(MapCameraTest, PickingOutsideStateZeroReadsNothing) {
    PointAt(0, 0, 6001, 0, 0, 1);
    MapHoverObject = 6001;
    MapPickState = TMapPickState::Settling;
    ReadMapPicking();
    EXPECT_EQ(MapPickRead.Id, 0);
    EXPECT_EQ(CursorKind, TCursorKind::Normal);
}

// ---- Click ----

TEST_F(MapCameraTest, AClickDuringAZoomIsCarriedOutInTheFirstValidFrame) {
    PointAt(300, 300, 0, 240, 250, 1);
    MapCamera.Distance = 100;
    Wheel(120);
    MapLeftMouseDown(nullptr);
    EXPECT_EQ(MapClickPending, TMapClick::Pending);
    // The frames run at 1040, 1080 and 1120. The zoom is already stopped in the first of them,
    // before its own end at 1100, and the click waits on because the picking state has not
    // returned to Valid.
    for (int frame = 0; frame < 3; ++frame) {
        FakeNow += 40;
        AnimateMapCamera(); // the view moves: no valid snapshot
        ReadMapPicking();
        CarryOutMapClick();
        EXPECT_EQ(MapClickPending, TMapClick::Pending);
        EXPECT_FALSE(MapZoom.Running) << "the pending click stops the zoom";
    }
    EXPECT_FALSE(HeroArmyWalks());
    // Nothing called in this test brings the state back to Valid, so it is set by hand.
    MapPickState = TMapPickState::Valid;
    ReadMapPicking();
    CarryOutMapClick();
    EXPECT_EQ(MapClickPending, TMapClick::None);
    EXPECT_TRUE(HeroArmyWalks()) << "the hero's route is planned";
    // The route's last point stands at index KeyPointCount itself, not one before it. Its Y is the
    // map row, which corresponds to Z in world coordinates.
    EXPECT_EQ(ArmyTracker(0).KeyPoints[static_cast<size_t>(ArmyTracker(0).KeyPointCount)].X, 240);
    EXPECT_EQ(ArmyTracker(0).KeyPoints[static_cast<size_t>(ArmyTracker(0).KeyPointCount)].Y, 250);
    EXPECT_NEAR(HeroTargetPoint.X, 240, 0.01);
    EXPECT_NEAR(HeroTargetPoint.Z, 250, 0.01);
    EXPECT_EQ(HeroTargetPoint.Y, 0);
    EXPECT_EQ(HeroTargetCell.Column, 240);
    EXPECT_EQ(HeroTargetCell.Row, 250);
    // The walk starts from where the hero stands, X 200.
    EXPECT_FLOAT_EQ(ArmyMotionStates[0].SegmentStartX, 200);
}

// Each of these clicks is used up: the pending mark goes back to None although no route was
// planned, so the click cannot fire later on another spot. The point (50, 50) lies outside the
// playable area, which begins at 128.
TEST_F(MapCameraTest, ClicksThatPlanNothing) {
    BuildingStates[1].ClosedByEvent = 1;
    struct Case {
        const char* What;
        uint16_t Id;
        float X, Z;
        uint16_t Drawn;
    };
    const Case cases[] = {
        {"the sky", 0, 0, 0, 0},
        {"a closed building", 1, 0, 0, 1},
        {"ground outside the playable area", 0, 50, 50, 1},
        {"blocked ground", 0, 170, 170, 1},
    };
    MapCellAt(170, 170).PathCost = 0;
    int32_t tx = 100;
    for (const Case& c : cases) {
        PointAt(tx, 100, c.Id, c.X, c.Z, c.Drawn);
        MapLeftMouseDown(nullptr);
        ReadMapPicking();
        CarryOutMapClick();
        EXPECT_FALSE(HeroArmyWalks()) << c.What;
        EXPECT_EQ(MapClickPending, TMapClick::None) << c.What;
        tx += 5;
    }
}

// The hero is sent after an army, then to a building, then to the building he is already in, and
// last from a blocked cell. Later steps build on the targets left by the earlier ones.
TEST_F(MapCameraTest, AClickOnAnArmyOrABuildingTargetsIt) {
    RelationMatrix[0][2].Pursuing = 1;
    HeroTargetArmy = 2;
    PointAt(500, 500, 6003, 0, 0, 1);
    MapLeftMouseDown(nullptr);
    ReadMapPicking();
    CarryOutMapClick();
    EXPECT_EQ(RelationMatrix[0][2].Pursuing, 0) << "the old target's mark is cleared";
    EXPECT_EQ(HeroTargetArmy, 3);
    // Army 3 stands at X 230, and the goal is taken from the army, not from the ground texel,
    // which holds 0.
    EXPECT_FLOAT_EQ(HeroTargetPoint.X, 230);
    EXPECT_TRUE(HeroArmyWalks()) << "the hero pursues the army";
    EXPECT_EQ(RelationMatrix[0][3].Pursuing, 1);

    // Placing him anew ends his walk. Otherwise the next click would only stop him and plan
    // nothing.
    PlaceArmy(0, 200, 220); // stopped where he stood
    PointAt(510, 500, 1, 0, 0, 1);
    MapLeftMouseDown(nullptr);
    ReadMapPicking();
    CarryOutMapClick();
    EXPECT_EQ(HeroTargetArmy, 0);
    EXPECT_EQ(HeroTargetBuilding, 1);
    EXPECT_TRUE(HeroArmyWalks());
    // The route ends at the building's own position, (250, 260).
    EXPECT_EQ(ArmyTracker(0).KeyPoints[static_cast<size_t>(ArmyTracker(0).KeyPointCount)].X, 250);
    EXPECT_EQ(ArmyTracker(0).KeyPoints[static_cast<size_t>(ArmyTracker(0).KeyPointCount)].Y, 260);

    PlaceArmy(0, 200, 220);
    MapArmies[0].Building = 1; // already inside
    MapLeftMouseDown(nullptr);
    ReadMapPicking();
    CarryOutMapClick();
    EXPECT_FALSE(HeroArmyWalks());

    // The hero's own cell is blocked: the planner finds no route and he stays.
    MapArmies[0].Building = 0;
    // The building is still set as the target even though no route comes of it, so
    // HeroTargetBuilding alone does not mean that he is on his way.
    SetPathCost(ArmyCell(MapArmy(0)), 0);
    MapLeftMouseDown(nullptr);
    ReadMapPicking();
    CarryOutMapClick();
    EXPECT_EQ(HeroTargetBuilding, 1);
    EXPECT_FALSE(HeroArmyWalks());
}

// The first click only stops him: his target cell becomes the cell he stands in, and no click is
// left pending. A second click is needed to send him elsewhere.
TEST_F(MapCameraTest, AClickWhileTheHeroWalksStopsHimAndPlansNothing) {
    GiveArmyPath(0, {{220, 220}, {240, 230}});
    ASSERT_TRUE(HeroArmyWalks());
    MapLeftMouseDown(nullptr);
    EXPECT_FALSE(HeroArmyWalks()) << "the hero stops where he stands";
    EXPECT_EQ(HeroTargetCell.Column, 200);
    EXPECT_EQ(HeroTargetCell.Row, 220);
    EXPECT_EQ(MapClickPending, TMapClick::None);

    MapInputLocked = true;
    // With no key points left he is not walking, so only the lock can keep this click from
    // becoming pending.
    ArmyPathTrackers[0].KeyPointCount = 0;
    MapLeftMouseDown(nullptr);
    EXPECT_EQ(MapClickPending, TMapClick::None) << "locked map input takes no clicks";
}

// ---- Speed, pause and hot keys ----

class MapControlsTest : public MapCameraTest {
protected:
    // Builds the few controls the hot keys and speed buttons work on. MapInterfacePanels gets
    // plain pointers while the fixture's unique_ptrs own the controls.
    void SetUp() override {
        MapCameraTest::SetUp();
        speed = std::make_unique<TGUI_Label>(Render);
        go = std::make_unique<TGUI_CheckBox>(Render);
        pause = std::make_unique<TGUI_CheckBox>(Render);
        minus = std::make_unique<TGUI_Object>(Render);
        plus = std::make_unique<TGUI_Object>(Render);
        journal = std::make_unique<TGUI_Object>(Render);
        menu = std::make_unique<TGUI_Object>(Render);
        MapInterfacePanels.Speed = speed.get();
        MapInterfacePanels.Go = go.get();
        MapInterfacePanels.Pause = pause.get();
        MapInterfacePanels.Minus = minus.get();
        MapInterfacePanels.Plus = plus.get();
        MapInterfacePanels.Journal = journal.get();
        MapInterfacePanels.Menu = menu.get();
        WireMapHudControls();
        // Each click is recorded, then the control's own operation runs.
        Clicks.clear();
        // Must come after WireMapHudControls, which sets the handlers that are saved here. The
        // recording handlers call them in turn, so a test sees both the click and its effects.
        JournalOperation = journal->OnClick;
        MenuOperation = menu->OnClick;
        journal->OnClick = [](TGUI_Object* sender) {
            Clicks.push_back("journal");
            JournalOperation(sender);
        };
        menu->OnClick = [](TGUI_Object* sender) {
            Clicks.push_back("menu");
            MenuOperation(sender);
        };
        KeyStates = {};
    }
    // One key change and one hot key pass. Released holds for that single pass, while Down stays
    // set until the key is let go, as with a key held over several frames.
    static void Key(int32_t code, bool down) {
        KeyStates[static_cast<size_t>(code)].Down = down ? 1 : 0;
        KeyStates[static_cast<size_t>(code)].Released = down ? 0 : 1;
        RunMapHotKeys();
        KeyStates[static_cast<size_t>(code)].Released = 0;
    }
    std::unique_ptr<TGUI_Label> speed;
    std::unique_ptr<TGUI_CheckBox> go, pause;
    std::unique_ptr<TGUI_Object> minus, plus, journal, menu;
    // Static, because the recording lambdas capture nothing. The list therefore survives from test
    // to test and is cleared in SetUp.
    static inline std::vector<std::string> Clicks;
    static inline TGUI_ObjectEvent JournalOperation = nullptr, MenuOperation = nullptr;
};

// The buttons move the factor by 0.5 within 0.5 to 4, and act on MouseDown. The step is 800000
// divided by the factor, as a whole number: 800000 / 1.5 gives 533333.
TEST_F(MapControlsTest, SpeedStaysWithinItsBoundsAndShowsItsFactor) {
    struct Case {
        float From;
        TGUI_Object* Button;
        float Want;
        const char16_t* Label;
        int64_t Step;
    };
    const Case cases[] = {
        {4, plus.get(), 4, u"4", 200000},        {0.5f, minus.get(), 0.5f, u"0.5", 1600000},
        {1, minus.get(), 0.5f, u"0.5", 1600000}, {0.5f, plus.get(), 1, u"1", 800000},
        {1, plus.get(), 1.5f, u"1.5", 533333},
    };
    for (const Case& c : cases) {
        SetGameSpeed(c.From);
        c.Button->MouseDown();
        EXPECT_FLOAT_EQ(MapSpeedFactor, c.Want) << c.From;
        EXPECT_EQ(speed->GetText(), c.Label) << c.From;
        EXPECT_EQ(MapSpeedStep, c.Step) << c.From;
    }
}

// The space bar toggles on the way down only. A key still held must not toggle again on the next
// pass, or the pause would flicker, and its release changes nothing.
TEST_F(MapControlsTest, SpacePressedAndReleasedTwicePausesAndResumes) {
    SetMapPause(false);
    Key(32, true);
    EXPECT_TRUE(MapPaused);
    EXPECT_TRUE(pause->Ticked);
    EXPECT_FALSE(go->Ticked);
    Key(32, true); // held: no repeat
    EXPECT_TRUE(MapPaused);
    Key(32, false);
    EXPECT_TRUE(MapPaused);
    Key(32, true);
    EXPECT_FALSE(MapPaused);
    EXPECT_TRUE(go->Ticked);
    Key(32, false);
    EXPECT_FALSE(MapPaused);
}

// The box sets the pause and never toggles it: clicked when already paused, it stays ticked and
// the game stays paused. Only the go box resumes here.
TEST_F(MapControlsTest, ThePauseBoxClickedWithTheMouseAlwaysPauses) {
    for (bool before : {false, true, true}) {
        SetMapPause(before);
        pause->Click();
        EXPECT_TRUE(MapPaused) << before;
        EXPECT_TRUE(pause->Ticked) << before;
    }
    go->Click();
    EXPECT_FALSE(MapPaused);
}

TEST_F(MapControlsTest, HotKeysPressOnTheWayDownAndClickOnTheWayUp) {
    SetGameSpeed(1);
    Key(107, true); // numeric-pad plus: the button goes down at once
    EXPECT_FLOAT_EQ(MapSpeedFactor, 1.5f);
    Key(107, false);
    EXPECT_FLOAT_EQ(MapSpeedFactor, 1.5f);
    Key(109, true);
    Key(109, false);
    EXPECT_FLOAT_EQ(MapSpeedFactor, 1.0f);

    // Values that differ from what opening the journal leaves behind, so that the checks below
    // show the journal's own operation ran, not just the recording.
    MapHeld = false;
    MapClockStart = 77;
    JournalUpdates = 3;
    Key(77, true); // M
    EXPECT_TRUE(Clicks.empty()) << "the journal opens on release";
    Key(77, false);
    EXPECT_EQ(Clicks, std::vector<std::string>{"journal"});
    EXPECT_TRUE(MapHeld);
    EXPECT_EQ(MapClockStart, 0);
    EXPECT_EQ(JournalUpdates, 0) << "the journal opened has seen its news";
    Key(27, true);
    Key(27, false);
    EXPECT_EQ(Clicks, (std::vector<std::string>{"journal", "menu"}));

    MapInputLocked = true;
    Key(74, true);
    Key(74, false);
    EXPECT_EQ(Clicks.size(), 2u) << "no hot keys while the map input is locked";
}

// The screen keeps one key flag: a second hot key held with the first neither presses nor clicks its
// control, whichever comes up first.
TEST_F(MapControlsTest, TwoHotKeysHeldTogetherPressAndClickOnlyTheFirst) {
    MapHeld = false;
    // When both go down in the same pass, M wins and Escape is passed over, so its release later
    // clicks nothing.
    KeyStates[77].Down = 1; // M and Escape go down in one frame
    KeyStates[27].Down = 1;
    RunMapHotKeys();
    KeyStates = {};
    KeyStates[77].Released = 1;
    KeyStates[27].Released = 1;
    RunMapHotKeys();
    EXPECT_EQ(Clicks, std::vector<std::string>{"journal"});
    KeyStates = {};
    Clicks.clear();
    SetMapPause(false);
    // With both keys up again the flag is free, and Escape can take it this time.
    Key(27, true); // Escape held, then the space bar: the box is not toggled
    Key(32, true);
    EXPECT_FALSE(MapPaused);
    Key(27, false);
    EXPECT_EQ(Clicks, std::vector<std::string>{"menu"});
}

// A key went down on the map and came up while another window had the keys: once the map has its keys
// back with the stamps cleared, that key's next release clicks nothing and its next press counts again.
TEST_F(MapControlsTest, ClearedStampsLeaveNoKeyHalfPressed) {
    MapHeld = false;
    Key(77, true); // M: the journal button shows pressed
    // The release is lost to the other window: the key states are empty without Released ever
    // having been seen here.
    KeyStates = {};
    ClearMapHotKeyStamp();
    Key(77, false);
    EXPECT_TRUE(Clicks.empty()) << "a release without its press";
    Key(77, true);
    Key(77, false);
    EXPECT_EQ(Clicks, std::vector<std::string>{"journal"});

    SetMapPause(false);
    Key(32, true);
    ASSERT_TRUE(MapPaused);
    KeyStates = {};
    ClearMapHotKeyStamp();
    // Without the clearing, this press would pass for the first one still being held and be
    // ignored.
    Key(32, true);
    EXPECT_FALSE(MapPaused) << "the space bar's next press toggles at once";
}

// The sprite is centred on the GUI width, not the screen's: (1866 - 200) / 2 = 833. Hiding moves
// both sprites to Y -100, which puts their 64 rows fully above the top edge.
TEST_F(MapControlsTest, PauseSpriteIsCentredInTheGuiSpace) {
    GuiWidth = 1866;
    GuiHeight = 1050;
    MapInterfacePanels.PauseSprite = Render->Sprite_Add(200, 64);
    MapInterfacePanels.PauseShadow = Render->Sprite_Add(1866, 64);
    SetMapPause(true);
    EXPECT_FLOAT_EQ(Render->Sprite_Get(MapInterfacePanels.PauseSprite)->Vertices[0].X, 833);
    EXPECT_FLOAT_EQ(Render->Sprite_Get(MapInterfacePanels.PauseSprite)->Vertices[0].Y, 0);
    SetMapPause(false);
    EXPECT_FLOAT_EQ(Render->Sprite_Get(MapInterfacePanels.PauseSprite)->Vertices[0].Y, -100);
    EXPECT_FLOAT_EQ(Render->Sprite_Get(MapInterfacePanels.PauseShadow)->Vertices[0].Y, -100);
    Render->Sprite_Delete(MapInterfacePanels.PauseSprite);
    Render->Sprite_Delete(MapInterfacePanels.PauseShadow);
}

} // namespace
