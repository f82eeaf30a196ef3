// The map's drawing: depth fitting, camera and shadow matrices, light constants, the backdrop render and
// the map picture, on a recording device.
#include "game/mapview/map_drawing.h"

#include "engine/render_settings.h"
#include "engine/shadow_fit.h"
#include "engine/support_folders.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/scenario_tables.h"
#include "game/mapview/map_screen.h"
#include "game/mapview/mini_map.h"
#include "render/render_pass.h"
#include "render/vertex_formats.h"
#include "tests/game/mapview/map_scene_fixture.h"

#include <cmath>
#include <numbers>

namespace {

const float* Constant(T3D_ShaderConstant& set, const char* name) {
    const T3D_Constant* c = set.Find(name);
    return c != nullptr ? c->Value.data() : nullptr;
}

TEST(MapDrawingMath, SegmentAtHeight) {
    struct Case {
        float FromY, ToY, Height;
        bool Found;
        float X; // the point's x (x runs 0..10 along the segment)
    };
    const Case cases[] = {
        {2, 4, 3, true, 5},  {2, 4, 4, true, 10}, {2, 4, 2, false, 0}, {4, 2, 3, true, 5},
        {4, 2, 4, false, 0}, {4, 2, 2, true, 10}, {2, 2, 2, false, 0},
    };
    for (const Case& c : cases) {
        TVector3 p{-1, -1, -1};
        const bool found = SegmentAtHeight({0, c.FromY, 0}, {10, c.ToY, 0}, c.Height, p);
        EXPECT_EQ(found, c.Found) << c.FromY << " " << c.ToY << " " << c.Height;
        if (found) {
            EXPECT_FLOAT_EQ(p.x, c.X);
            EXPECT_FLOAT_EQ(p.y, c.Height);
        }
    }
}

TEST(MapDrawingMath, FarDistanceBeforeFitting) {
    EXPECT_FLOAT_EQ(MapCameraFar(2500, 1024), 3524);
    EXPECT_FLOAT_EQ(MapCameraFar(2000, 1024), 2000);
    EXPECT_FLOAT_EQ(MapCameraFar(100, 512), 2000);
}

TEST(MapDrawingMath, PreviewSpansThePlayableArea) {
    const TMatrix4 p = MapPreviewProjection(0, 512);
    EXPECT_FLOAT_EQ(Vec3Transform({128, 0, 128}, p).x, -1);
    EXPECT_FLOAT_EQ(Vec3Transform({384, 0, 384}, p).x, 1);
    EXPECT_FLOAT_EQ(Vec3Transform({128, 0, 128}, p).y, -1);
    EXPECT_FLOAT_EQ(Vec3Transform({384, 0, 384}, p).y, 1);
    EXPECT_FLOAT_EQ(Vec3Transform({0, 10, 0}, p).z, 0.99901f - 0.1f);
    // A 1024 picture of the same map covers half the range.
    EXPECT_FLOAT_EQ(Vec3Transform({384, 0, 384}, MapPreviewProjection(1024, 512)).x, 0.5f);
}

class MapDrawingTest : public MapSceneTest {
protected:
    void SetUp() override {
        MapSceneTest::SetUp();
        MapInitData.MapSize = 128;
        MinTerrainHeight = 0;
        MaxTerrainHeight = 10;
    }
    void TearDown() override {
        MinTerrainHeight = MaxTerrainHeight = 0;
        MapSceneTest::TearDown();
    }
    bool Enabled(const char* pass) {
        T3D_Scene& s = Scene();
        for (int32_t i = 0; i < s.PassCount(); ++i)
            if (s.Pass(i)->Name == pass)
                return s.PassEnabled[static_cast<size_t>(i)] != 0;
        return false;
    }
};

// A camera 100 above the middle of a 128 map looking straight down through a 90-degree frustum: the
// height band 0..10 lies 89..99 in front of the near plane, and the outline at height 0 is the square
// 50 either side of the middle for the corners (+-0.5, +-0.5).
TEST_F(MapDrawingTest, FitDepthRangeOnAKnownFrustum) {
    TMatrix4 view = MatIdentity(), projection = MatIdentity();
    MatLookAt(view, {64, 100, 64}, {64, 0, 64}, {0, 0, 1});
    MatPerspective(projection, std::numbers::pi_v<float> / 2, 1, 1, 1000);
    TMapFitRecord record;
    record.Corners = {Vec2Make(-0.5f, 0.5f), Vec2Make(0.5f, 0.5f), Vec2Make(0.5f, -0.5f),
                      Vec2Make(-0.5f, -0.5f)};
    FitDepthRange(MatMultiply(view, projection), true, record, 1000, 1);
    EXPECT_NEAR(record.Near, 90, 0.01f);
    EXPECT_NEAR(record.Far, 100, 0.01f);
    EXPECT_EQ(record.RegionCount, 8);
    for (const TVector3& p : record.Outline) {
        EXPECT_NEAR(p.y, 0, 0.001f);
        EXPECT_NEAR(std::fabs(p.x - 64), 50, 0.01f);
        EXPECT_NEAR(std::fabs(p.z - 64), 50, 0.01f);
    }
    // Without keepPoints only the range is fitted.
    TMapFitRecord bare;
    bare.Corners = record.Corners;
    FitDepthRange(MatMultiply(view, projection), false, bare, 1000, 1);
    EXPECT_NEAR(bare.Far, 100, 0.01f);
    EXPECT_EQ(bare.RegionCount, 0);
}

TEST_F(MapDrawingTest, CascadeConstantDividesByTheCrossedExtents) {
    LoadMapLightOptionsFromText("[MapLight]\nSunDD=16777215,10,60,30,100,0,0,0,50\n");
    ApplyMapLighting(1, 1, false, false, 0);
    MapCamera = {-64, 0, -64, 100, 0.3f, 0.9f, 0.5f};
    SetMapViewport(1600, 1200);
    UpdateShadowCascades(false);
    ASSERT_GT(MapLightExtentX, 0);
    ASSERT_GT(MapLightExtentY, 0);
    EXPECT_NE(MapLightExtentX, MapLightExtentY);
    const float r = 0.0049f * 0.5f + 0.0001f;
    const float* c = Constant(Scene().Constants, "Cascad1_XY");
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c[0], r / MapLightExtentY);
    EXPECT_FLOAT_EQ(c[1], r / MapLightExtentX);
    EXPECT_FLOAT_EQ(c[2], 0.5f);
    // The view's outline lies on the map's height band.
    for (const TVector3& p : MapGroundCorners)
        EXPECT_TRUE(p.y >= -0.001f && p.y <= 10.001f) << p.y;
    EXPECT_LT(MapDepthNear, MapDepthFar);
}

TEST_F(MapDrawingTest, InverseViewOnlyInNormalMode) {
    MapCamera = {-64, 0, -64, 100, 0.3f, 0.9f, 0.5f};
    SetMapViewport(1600, 1200);
    ApplyMapLighting(0, 0, false, false, 0);
    MapShadowMapSize = 1024;
    UpdateShadowCascades(false);
    const TMatrix4 light = MatMultiply(MapLightView, MapLightProjection);
    const TMatrix4 normal = ShadowTextureMatrix(MatMultiply(MapInverseCameraView, light), 1024);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(MapShadowMatrix.m[r][c], normal.m[r][c], 1e-5f);
    UpdateShadowCascades(true);
    const TMatrix4 preview = ShadowTextureMatrix(MatMultiply(MapLightView, MapLightProjection), 1024);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(MapShadowMatrix.m[r][c], preview.m[r][c], 1e-5f);
}

TEST_F(MapDrawingTest, LightConstantsAndMaterialsOnlyWhenTheLightChanged) {
    LoadMapLightOptionsFromText("[MapLight]\nSunMD=8421631,30,30,45,100,16777215,16711680,40,2,50,50,50,"
                                "65280,255,20,40,400,70\n");
    Models(BuildingModels, {1});
    MapBuildings.Reset(1);
    MapBuildings[1].ModelType = 1;
    WaterMeshes = {0, Mesh("Water")};
    CreateMapObjects();
    ApplyMapLighting(0, 0, false, false, 0);
    MapCamera.Distance = 90;
    MapTimeValue = 1234;
    SetMapLightConstants();
    T3D_ShaderConstant& scene = Scene().Constants;
    const float* view = Constant(scene, "_vView");
    EXPECT_FLOAT_EQ(view[1], 90);
    EXPECT_FLOAT_EQ(view[3], 1234);
    const float* light = Constant(scene, "color_Light"); // red 255, green 128, blue 128
    EXPECT_FLOAT_EQ(light[0], 1);
    EXPECT_NEAR(light[1], 128.0f / 255, 1e-6f);
    EXPECT_FLOAT_EQ(Constant(scene, "k_SunPower")[0], 3);
    const float* fog = Constant(scene, "k_FogInfo");
    EXPECT_FLOAT_EQ(fog[0], std::pow(0.01f, 1.0f / 400));
    EXPECT_FLOAT_EQ(fog[1], 100);
    EXPECT_FLOAT_EQ(fog[2], 400);
    EXPECT_FLOAT_EQ(fog[3], 0.4f);
    const float* fogColour = Constant(scene, "color_Fog"); // green, not normalised
    EXPECT_FLOAT_EQ(fogColour[0], 0);
    EXPECT_FLOAT_EQ(fogColour[1], 1);
    const float* tint = Constant(scene, "clr_All_str"); // blue at 0.4
    EXPECT_FLOAT_EQ(tint[2], 1);
    EXPECT_FLOAT_EQ(tint[3], 0.4f);
    EXPECT_FALSE(MapLightingChanged);

    T3D_SceneMesh& building = *SceneMesh(MapSceneObjectLists.BuildingSceneMeshes[1][0]);
    T3D_SceneMesh& water = *SceneMesh(MapSceneObjectLists.WaterSceneMeshes[1]);
    EXPECT_FLOAT_EQ(Constant(water.Constants, "k_AGSO")[0], 0.7f);
    EXPECT_FLOAT_EQ(Constant(building.Constants, "k_AGSO")[0], 1.0f);
    // Unchanged light: the meshes' constants are left alone.
    building.Constants.SetVector4(CONSTANT_PIXEL, 0, "k_AGSO", 9, 9, 9, 9, 0xFFFFFFFFu);
    SetMapLightConstants();
    EXPECT_FLOAT_EQ(Constant(building.Constants, "k_AGSO")[0], 9);
    ApplyMapLighting(0, 0, false, false, 0);
    SetMapLightConstants();
    EXPECT_FLOAT_EQ(Constant(building.Constants, "k_AGSO")[0], 1);
}

TEST_F(MapDrawingTest, BackdropKeepsShadowsOffAndRestoresThePasses) {
    for (bool shadowsOff : {true, false}) {
        SCOPED_TRACE(shadowsOff);
        DisableShadowOnMap = shadowsOff;
        Scene().EnablePass("1DEPTH", !shadowsOff);
        DrawMapBehindWindow();
        EXPECT_EQ(Enabled("1DEPTH"), !shadowsOff);
        EXPECT_TRUE(Enabled("GUI"));
        EXPECT_EQ(Scene().FindPass("MAIN")->Target, -1);
        EXPECT_EQ(Scene().FindPass("EARLY_Z")->Target, -1);
    }
}

TEST_F(MapDrawingTest, PreviewCameraAndRestoredPasses) {
    MapInitData.MapSize = 512;
    const uint32_t mainMask = Scene().FindPass("MAIN")->ExcludeMask;
    const auto mainRect = Scene().FindPass("MAIN")->TargetRect;
    ApplyMapLighting(MiniMapLightRecord, MiniMapLightRecord, false, false, 0);
    const TVector3 light = MapLightState.Position;
    RenderScenarioPreview(0);
    EXPECT_FLOAT_EQ(MapCamera.Distance, 5120);
    EXPECT_FLOAT_EQ(MapCamera.TargetX, -256);
    EXPECT_FLOAT_EQ(MapCamera.Pitch, std::numbers::pi_v<float> / 2);
    EXPECT_FLOAT_EQ(Vec3Transform({128, 0, 128}, MapCameraProjection).x, -1);
    EXPECT_FLOAT_EQ(Vec3Transform({384, 0, 384}, MapCameraProjection).y, 1);
    EXPECT_FLOAT_EQ(MapLightState.Position.y, light.z);
    EXPECT_EQ(Scene().FindPass("MAIN")->ExcludeMask, mainMask);
    EXPECT_EQ(Scene().FindPass("MAIN")->TargetRect, mainRect);
    EXPECT_EQ(Scene().FindPass("MAIN")->Target, -1);
    EXPECT_TRUE(Enabled("GUI"));
}

TEST_F(MapDrawingTest, PreviewOfASmallMapDrawsNothing) {
    MapInitData.MapSize = 256;
    MapCamera.Distance = 77;
    RenderScenarioPreview(0);
    EXPECT_FLOAT_EQ(MapCamera.Distance, 77);
}

// The map view's refresh: the light constants every time; the shadow cascades, the minimap and the passes
// only when the view changed; the "MAIN" pass drawn again only when a model changed.
TEST_F(MapDrawingTest, TheViewIsRefreshedOnlyWhenItChanged) {
    T3D_ShaderConstant& constants = Scene().Constants;
    T3D_RenderPass& pipe = *Scene().FindPass("PIPE");
    T3D_RenderPass& main = *Scene().FindPass("MAIN");
    struct Seen {
        bool Light, Shadows, MiniMap, MainDrawn, Invalidated, PipePrepared;
    };
    const auto refresh = [&] {
        constants.SetVector4(CONSTANT_PIXEL, 2, "k_Time", -1, 0, 0, 0, 0xFFFFFFFFu);
        MapSkyVector = {};
        MiniMap.MapMode = false;
        MiniMap.OriginX = -7;
        main.Dirty = 0;
        pipe.Dirty = 1;
        session_->TakeLog();
        RenderMapView();
        return Seen{Constant(constants, "k_Time")[0] != -1,
                    MapSkyVector.y != 0,
                    MiniMap.OriginX != -7,
                    !session_->LogLinesStartingWith("BeginScene").empty(),
                    main.Dirty != 0,
                    pipe.Dirty == 0};
    };
    const Seen still = refresh();
    EXPECT_TRUE(still.Light);
    EXPECT_FALSE(still.Shadows || still.MiniMap || still.MainDrawn || still.Invalidated ||
                 still.PipePrepared);
    MapModelsChanged = true;
    const Seen models = refresh();
    EXPECT_TRUE(models.Light && models.MainDrawn && models.Invalidated && models.PipePrepared);
    EXPECT_FALSE(models.Shadows || models.MiniMap);
    MapViewChanged = true;
    const Seen view = refresh();
    EXPECT_TRUE(view.Light && view.Shadows && view.MiniMap && view.Invalidated && view.PipePrepared);
    EXPECT_FALSE(view.MainDrawn);
    EXPECT_FALSE(MapViewChanged || MapModelsChanged);
}

// The shadow map's light lags behind the sun only while the end of the longest shadow moves by at most a
// quarter of a shadow-map texel: casters 10 above the lowest ground, texels of 0.1.
TEST(MapDrawingMath, TheShadowLightLagsOnlyWhileTheLongestShadowMovesLessThanAQuarterTexel) {
    struct Case {
        const char* What;
        float Elevation; // of the held sun, radians
        double Fall;     // of the sun since, radians
        float CasterHeight;
        bool Hidden;
    };
    // Under a sun at 30 degrees the longest shadow is 20 long: a fall of 0.00125 moves its end 0.025.
    const Case cases[] = {
        {"the same sun", 0.5236f, 0, 10, true},
        {"a fall that moves the shadow's end a fifth of a texel", 0.5236f, 0.001, 10, true},
        {"a fall that moves it more than a quarter", 0.5236f, 0.0015, 10, false},
        {"the same fall from straight above: the shadow is half as long", 1.5708f, 0.0015, 10, true},
        {"the same fall over casters twice as high", 1.5708f, 0.0015, 20, false},
        {"a sun at the horizon casts shadows without end", 0.006f, 0.0001, 10, false},
        {"nothing above the lowest ground casts a shadow", 0.5236f, 0.3, 0, true},
    };
    for (const Case& c : cases) {
        const double e = c.Elevation, f = e - c.Fall;
        const TVector3 held{static_cast<float>(std::cos(e) * 2e6), static_cast<float>(std::sin(e) * 2e6), 0};
        const TVector3 exact{static_cast<float>(std::cos(f) * 2e6), static_cast<float>(std::sin(f) * 2e6), 0};
        EXPECT_EQ(ShadowLightLagHidden(held, exact, c.CasterHeight, 0.1), c.Hidden) << c.What;
        EXPECT_EQ(ShadowLightLagHidden(exact, held, c.CasterHeight, 0.1), c.Hidden) << c.What;
    }
}

// On a running map with a still camera the sun moves with the clock, a game minute at a time; the
// land's depth in the shadow map is drawn again only where the shadow map's light steps, straight into the
// kept depth, a walking figure alone every frame over a copy of it. The shadow map's light
// stays while the sun's moves would not show in it; the land is lit by the sun of the minute throughout.
TEST_F(MapDrawingTest, ARunningMapWithAStillCameraDrawsTheLandsShadowOnlyWhereTheShadowLightSteps) {
    MainRender->SkipUnchangedPasses = true;
    const auto geometry = [&](const char* name, float height) {
        const int32_t mesh = render_->Mesh_Add(MESH_TEXTURED, name, 1);
        T3D_VertexArray vertices(3, ZeroInputVertex());
        vertices[0].Position = {40, 0, 40};
        vertices[1].Position = {90, 0, 40};
        vertices[2].Position = {64, height, 90};
        render_->Mesh_Get(mesh)->ImportGeometry(vertices, TWordArray{0, 1, 2});
        render_->Mesh_Get(mesh)->Update(true);
        return mesh;
    };
    const int32_t land = Scene().AddMesh(geometry("Land", 8), "Land000");
    CreateMapSceneObject("MAP", land, 6, "", 0);
    const int32_t figure = Scene().AddMesh(geometry("Figure", 2), "Figure");
    CreateMapSceneObject("MAP", figure, 1, "", 1);
    for (int32_t slot : {land, figure})
        SceneMesh(slot)->NoCulling = 1;
    const T3D_RenderPass& depth = *Scene().FindPass("1DEPTH");
    static uint32_t clock = 100000;
    GameClockProc = [](bool) { return clock; };
    MapRunsThisFrame = true;
    MapPaused = false;

    struct Sun {
        const char* What;
        const char* Records;
        int32_t Steps; // of the shadow map's light after the first frames
    };
    // 60 frames of 33 ms at game speed 1 from 09:00: eight game minutes. Over the highest caster, 10
    // above the lowest ground, a texel of the shadow map is 0.04 wide.
    const Sun suns[] = {
        // From the morning's to the midday's sun over six hours: each minute moves the end of the longest
        // shadow by more than a quarter of a texel, and the shadow map's light steps with it.
        {"the day's sun", "[MapLight]\nSunMD=16777215,10,25,100\nSunDD=16777215,10,60,160\n", 8},
        // A sun that rises by one degree over the six hours: the shadow map keeps its light.
        {"a sun that barely moves", "[MapLight]\nSunMD=16777215,10,40,130\nSunDD=16777215,10,41,130\n", 0},
    };
    for (const Sun& sun : suns) {
        SCOPED_TRACE(sun.What);
        LoadMapLightOptionsFromText(sun.Records);
        ResetMapDrawing();
        MapCamera = {};
        MapCamera.TargetX = MapCamera.TargetZ = -64;
        int64_t time = 9 * 60 * TicksPerMinute;
        int32_t landDraws = 0, lightSteps = 0;
        TVector3 shadowLight{};
        for (int32_t frame = 0; frame < 60; ++frame) {
            SCOPED_TRACE(frame);
            time += 1375;
            clock += 33;
            SetMapLightTime(time);
            SceneMesh(figure)->World = MatTranslation(0.01f * static_cast<float>(frame), 0, 0);
            // The running map marks its view changed every frame.
            MapViewChanged = true;
            RenderMapView();
            Scene().Render(false);
            const TVector3 now = MapShadowLightPosition();
            const bool moved = now.x != shadowLight.x || now.y != shadowLight.y || now.z != shadowLight.z;
            lightSteps += frame > 0 && moved ? 1 : 0;
            shadowLight = now;
            // The first frames also settle what the passes before leave.
            const bool stepped = frame < 3 || moved;
            ASSERT_FALSE(depth.Skipped);
            const bool landDrawn = depth.MovingDraws < 0 || depth.DrawCount > depth.MovingDraws;
            landDraws += landDrawn ? 1 : 0;
            EXPECT_TRUE(!landDrawn || stepped);
            const float* lit = Constant(Scene().Constants, "LightL");
            EXPECT_EQ(lit[0], MapLightState.Position.x);
            EXPECT_EQ(lit[1], MapLightState.Position.y);
            EXPECT_EQ(lit[2], MapLightState.Position.z);
        }
        EXPECT_EQ(lightSteps, sun.Steps);
        EXPECT_LE(landDraws, lightSteps + 3);
    }
    GameClockProc = nullptr;
    MapRunsThisFrame = false;
}

} // namespace
