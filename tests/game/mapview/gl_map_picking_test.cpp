// The picking snapshot drawn for real (OpenGL on Mesa) with the game's picking shaders: the whole "MAP"
// scene rendered by the map worker's step with "CP_INDEX" and "CP_XYZ" enabled, both targets copied into
// their readable textures, and the numbers and ground points read back where the camera sees each box.
#include "engine/file_utils.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/campaign/scenario_tables.h"
#include "game/mapview/map_drawing.h"
#include "game/mapview/map_picking.h"
#include "game/mapview/map_renderer.h"
#include "game/mapview/map_screen.h"
#include "game/mapview/map_screen_flags.h"
#include "game/mapview/map_worker.h"
#include "game/shell/scene_2d.h"
#include "render/main_thread_jobs.h"
#include "render/mesh.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/textures.h"
#include "tests/support/gl_window_fixture.h"
#include "tests/support/temp_dir.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

std::string DataShader(const char* name, const char* folder = "Landscape/Shaders") {
    std::string bytes;
    const std::string path =
        (std::filesystem::path(std::getenv("VELMORA_TEST_DATA")) / "../data" / folder / name).string();
    EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
    return bytes;
}

constexpr int32_t MapSize = 256;

class GlMapPickingTest : public GlRenderTest {
protected:
    GlMapPickingTest() : GlRenderTest(320, 240) {}
    void SetUp() override {
        GlRenderTest::SetUp();
        ResetRenderSettings();
        saved_ = LandscapeShadersPath;
        LandscapeShadersPath = dir_.Folder();
        for (const char* name :
             {"Picking_VS.bin", "Picking_Army_VS.bin", "Picking_Index_PS.bin", "Picking_XYZ_PS.bin",
              "Shadow_VS.bin", "Shadow_PS.bin", "Screen_VS.bin", "Screen_PS.bin"})
            dir_.Write(name, DataShader(name));
        // The main pass's shaders are stood in for by the grid's (they only draw colour).
        for (const char* kind : {"Object", "Army", "Land"}) {
            dir_.Write(std::string(kind) + "_VS.bin", DataShader("Grid_VS.bin"));
            dir_.Write(std::string(kind) + "_PS.bin", DataShader("Grid_PS.bin"));
        }
        dir_.Write("Shadow_Army_VS.bin", DataShader("Shadow_VS.bin"));
        dir_.Write("Shadow_Land_PS.bin", DataShader("Shadow_PS.bin"));
        InvalidatePathCache();
        BindMainThreadJobs();
        MainRender = Render;
        MapInitData.MapSize = MapSize;
        InitMapRenderer(Width, Height);
        // Looking down on the middle of the map from above.
        MapCamera = TMapCamera{-128, 0, -128, 100, 0, 1.2217305f, 0.5235988f};
    }
    void TearDown() override {
        StopMapPickWorker();
        ResetMapScreen();
        MapPickState = TMapPickState::Valid;
        MainRender = nullptr;
        ResetMapDrawing();
        ResetMapRenderer();
        MapInitData.MapSize = 0;
        LandscapeShadersPath = saved_;
        ShadersPath = savedShaders_;
        GuiScaled = false;
        MapGuiQuad = -1;
        ResetRenderSettings();
        InvalidatePathCache();
        GlRenderTest::TearDown();
    }
    // A flat part from (x0, z0) to (x1, z1) at height y, as a scene object of the map.
    void Quad(const std::string& name, float x0, float z0, float x1, float z1, float y, int32_t kind,
              int32_t number) {
        const int32_t mesh = Render->Mesh_Add(MESH_NORMALMAPPED, name, 1);
        T3D_VertexArray vertices(4, ZeroInputVertex());
        const TVector3 corners[4] = {{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}};
        for (size_t i = 0; i < 4; ++i) {
            vertices[i].Position = corners[i];
            vertices[i].Normal = {0, 1, 0};
        }
        Render->Mesh_Get(mesh)->ImportGeometry(vertices, {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2});
        Render->Mesh_Get(mesh)->Update(true);
        T3D_Scene& scene = *Render->Scene_Get(MapScene);
        CreateMapSceneObject("MAP", scene.AddMesh(mesh, name), kind, "", number);
    }
    // The view's matrices and passes brought up to date as the map frame does after the worker.
    void PrepareView() {
        UpdateShadowCascades(false);
        SetMapLightConstants();
        InvalidateMapPasses();
        Render->Scene_Get(MapScene)->FindPass("PIPE")->Prepare();
    }
    // The texel under a world point.
    static void Texel(float x, float y, float z, int32_t& u, int32_t& v) {
        ASSERT_TRUE(PickingTexelOf(x, y, z, u, v)) << x << ", " << z;
    }

    // The HUD's quad over the map, as the scenario loader lays it: the GUI pass's picture on the screen.
    void AddHudQuad() {
        savedShaders_ = ShadersPath;
        ShadersPath = dir_.Folder() + "Interface/";
        for (const char* name : {"Sprite_VS.bin", "Sprite_PS.bin"})
            dir_.Write(std::string("Interface/") + name, DataShader(name, "Interface/Shaders"));
        InvalidatePathCache();
        GuiScaled = true;
        ASSERT_GE(CreateGuiQuadMesh(*Render, Width, Height), 0);
        ASSERT_GE(CreateMapGuiQuad(static_cast<int32_t>(MapGroup::GuiQuad)), 0);
    }
    void PicksEveryBoxAndTheGround(bool withHud);

    TempDir dir_;
    std::string saved_;
    std::string savedShaders_ = ShadersPath;
};

struct TPickCase {
    const char* Name;
    float X, Z;
    int32_t Kind, Number;
    uint16_t Expected;
};
const TPickCase PickCases[] = {
    {"Hall-0", 112, 112, mokBuilding, 1, 1},       {"Mill-0", 144, 112, mokBuilding, 31, 31},
    {"Keep-0", 112, 144, mokBuilding, 2999, 2999}, {"Figure", 144, 144, mokArmy, 3, 6003},
    {"Sign", 128, 128, mokKind9, 1, 9001},
};

void GlMapPickingTest::PicksEveryBoxAndTheGround(bool withHud) {
    for (const TPickCase& c : PickCases)
        Quad(c.Name, c.X - 4, c.Z - 4, c.X + 4, c.Z + 4, 2, c.Kind, c.Number);
    Quad("Land", 96, 96, 150, 160, 0, mokLand, 1);
    if (withHud) {
        ASSERT_NO_FATAL_FAILURE(AddHudQuad());
    }
    PrepareView();

    // The worker on its own thread renders the scene with the picking passes; the frame copies them.
    StartMapPickWorker();
    MapPickState = TMapPickState::Requested;
    SignalMapPickWorker();
    WaitForMapPickWorker();
    ASSERT_EQ(MapPickState, TMapPickState::Rendered);
    CopyPickingTargets();

    int32_t u = 0, v = 0;
    for (const TPickCase& c : PickCases) {
        ASSERT_NO_FATAL_FAILURE(Texel(c.X, 2, c.Z, u, v));
        EXPECT_EQ(PickingNumberAt(u, v), c.Expected) << c.Name << " at " << u << ", " << v;
    }
    // The land writes no number, but its ground point: x and z within one step of 1024/65535.
    ASSERT_NO_FATAL_FAILURE(Texel(100, 0, 150, u, v));
    EXPECT_EQ(PickingNumberAt(u, v), 0);
    uint16_t words[4] = {};
    ASSERT_TRUE(PickingGroundAt(u, v, words));
    const float step = 1024.0f / 65535.0f;
    // The texel's centre lies within a fraction of a world unit of the point at this distance.
    const float texel = 0.25f;
    EXPECT_NEAR(words[0] * step, 100, texel + step);
    EXPECT_NEAR(words[2] * step, 150, texel + step);
    EXPECT_NE(words[3], 0);
    // Off the geometry the fourth word is 0.
    ASSERT_NO_FATAL_FAILURE(Texel(156, 0, 128, u, v));
    ASSERT_TRUE(PickingGroundAt(u, v, words));
    EXPECT_EQ(words[3], 0);
    EXPECT_EQ(PickingNumberAt(u, v), 0);
}

TEST_F(GlMapPickingTest, TheWorkerRendersPickingNumbersAndGroundPointsReadBackExactly) {
    PicksEveryBoxAndTheGround(false);
}

// With the HUD's quad over the map, as in the game: the picking passes leave the quad out, so every box
// and the bare ground still read back as themselves, not as the last object drawn.
TEST_F(GlMapPickingTest, TheHudQuadStaysOutOfThePicking) {
    PicksEveryBoxAndTheGround(true);
}

// The HUD's picture lies over the land as the player sees it: the map's MAIN pass tests depth for every
// mesh it draws, so a quad at the far plane was hidden wherever the land stood.
TEST_F(GlMapPickingTest, TheHudQuadShowsOverTheLand) {
    Quad("Land", 96, 96, 160, 160, 0, mokLand, 1);
    ASSERT_NO_FATAL_FAILURE(AddHudQuad());
    T3D_Scene& scene = *Render->Scene_Get(MapScene);
    // The interface layer an opaque blue everywhere: what its pass clears to.
    scene.FindPass("GUI")->SetClearValues(3, 0xFF2040C0u, 1.0f);
    // The frame drawn into a target of the window's size with a depth buffer, to be read back.
    T3D_RenderPass& main = *scene.FindPass("MAIN");
    main.Target = Render->Texture_CreateTarget(TEXTURE_RENDERTARGET, Width, Height, 1, d3d9::D3DFMT_A8R8G8B8,
                                               d3d9::D3DFMT_D24S8);
    Copy = Render->Texture_CreateTarget(TEXTURE_OFFSCREEN, Width, Height, 1, d3d9::D3DFMT_A8R8G8B8,
                                        d3d9::D3DFMT_UNKNOWN);
    ASSERT_GE(main.Target, 0);
    PrepareView();
    scene.Render(false);
    Render->Texture_CopyTarget(main.Target, Copy);
    // The middle of the window looks at the land.
    int32_t u = 0, v = 0;
    ASSERT_NO_FATAL_FAILURE(Texel(128, 0, 128, u, v));
    for (const auto& [x, y] : {std::pair{Width / 2, Height / 2}, std::pair{Width / 4, Height / 3}})
        EXPECT_EQ(ReadRgb(*Render, Copy, x, y), 0x2040C0u) << "at " << x << ", " << y;
}

} // namespace
