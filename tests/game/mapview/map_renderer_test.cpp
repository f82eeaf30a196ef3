// The map scene's passes and scene objects on a recording device (1920 x 1080).
#include "game/mapview/map_renderer.h"

#include "engine/color_helpers.h"
#include "engine/file_utils.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/shell/scene_2d.h"
#include "platform/d3d9/recording_device.h"
#include "platform/win32/sleep.h"
#include "render/d3d_check.h"
#include "render/main_thread_jobs.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "render/shaders.h"
#include "render/textures.h"
#include "tests/game/mapview/map_grid_fixture.h"
#include "tests/support/temp_dir.h"

#include <map>
#include <sstream>

namespace {

// A folder as the shader table keeps it: lower case with backslashes.
std::string TableFolder(std::string folder) {
    std::replace(folder.begin(), folder.end(), '/', '\\');
    return LowerCaseText(folder);
}

const char* const ShaderFiles[] = {
    "Shadow_VS.bin",        "Shadow_PS.bin",      "Picking_VS.bin",      "Picking_XYZ_PS.bin",
    "Picking_Index_PS.bin", "Object_VS.bin",      "Object_PS.bin",       "Screen_VS.bin",
    "Screen_PS.bin",        "Army_VS.bin",        "Army_PS.bin",         "Shadow_Army_VS.bin",
    "Picking_Army_VS.bin",  "Tree_VS.bin",        "Tree_PS.bin",         "Shadow_Tree_VS.bin",
    "Grass_VS.bin",         "Grass_PS.bin",       "Shadow_Grass_VS.bin", "Land_VS.bin",
    "Land_PS.bin",          "Shadow_Land_PS.bin", "Water_VS.bin",        "Water_PS.bin",
    "Grid_VS.bin",          "Grid_PS.bin",        "PathArrow_VS.bin",    "PathArrow_PS.bin",
};

class MapRendererTest : public MapGridTest {
protected:
    void SetUp() override {
        MapGridTest::SetUp();
        ResetRenderSettings();
        saved_ = LandscapeShadersPath;
        LandscapeShadersPath = dir_.Folder();
        for (const char* name : ShaderFiles) {
            dir_.Write(name, "// shader");
            dir_.Write(std::string("WithoutShadows/") + name, "// shader");
        }
        InvalidatePathCache();
        BindMainThreadJobs();
        ResetRenderDeviceModule();
        win32::SetSleepWaits(false);
        session_ = d3d9::InstallRecordingBackend();
        render_ = T3D_Render::Create();
        static int window;
        render_->InitDevice(reinterpret_cast<win32::HWND>(&window), 1920, 1080, false, 1, 0,
                            d3d9::D3DFMT_D24S8);
        MainRender = render_;
    }
    void TearDown() override {
        MainRender = nullptr;
        render_->Destroy();
        EXPECT_EQ(session_->Faults, std::vector<std::string>{});
        d3d9::UninstallRecordingBackend();
        ResetMapRenderer();
        ResetRenderSettings();
        LandscapeShadersPath = saved_;
        InvalidatePathCache();
        MapGridTest::TearDown();
    }
    T3D_Scene& Scene() { return *render_->Scene_Get(MapScene); }
    bool Enabled(const char* pass) {
        T3D_Scene& s = Scene();
        for (int32_t i = 0; i < s.PassCount(); ++i)
            if (s.Pass(i)->Name == pass)
                return s.PassEnabled[static_cast<size_t>(i)] != 0;
        return false;
    }
    std::string ShaderFolder(int32_t shader) { return render_->Shaders.Get(shader)->Folder; }
    // A scene mesh of a new mesh of that name and format.
    int32_t Object(const std::string& name, int32_t format = 3) {
        const int32_t mesh = render_->Mesh_Add(format, name, 0);
        return Scene().AddMesh(mesh, name);
    }

    TempDir dir_;
    std::string saved_;
    std::shared_ptr<d3d9::RecordingSession> session_;
    T3D_Render* render_ = nullptr;
};

TEST_F(MapRendererTest, EightPassesInOrder) {
    MapShadowMapSize = 2048;
    InitMapRenderer(1600, 900);
    struct Pass {
        const char* Name;
        uint32_t Exclude;
        int32_t Width, Height; // 0: the screen
        bool Enabled;
    };
    const Pass passes[] = {
        {"1DEPTH", 0x7AC0 | MapGroup::GuiQuad, 2048, 2048, true},
        {"CP_XYZ", 0x6EF7 | MapGroup::GuiQuad, 1024, 1024, false},
        {"CP_INDEX", 0x7CEE | MapGroup::GuiQuad, 1024, 1024, false},
        {"MAP_INDEX", 0x4EDF | MapGroup::GuiQuad, 2560, 2560, false},
        {"EARLY_Z", 0x70C4 | MapGroup::GuiQuad, 0, 0, false},
        {"GUI", MapGroup::GuiQuad, GuiWidth, GuiHeight, true},
        {"MAIN", 0x30C0, 0, 0, true},
        {"PIPE", 0, 0, 0, false},
    };
    ASSERT_EQ(Scene().PassCount(), 8);
    for (int32_t i = 0; i < 8; ++i) {
        const Pass& p = passes[i];
        SCOPED_TRACE(p.Name);
        const T3D_RenderPass& pass = *Scene().Pass(i);
        EXPECT_EQ(pass.Name, p.Name);
        EXPECT_EQ(pass.ExcludeMask, p.Exclude);
        EXPECT_EQ(Enabled(p.Name), p.Enabled);
        if (p.Width != 0) {
            ASSERT_GE(pass.Target, 0);
            EXPECT_EQ(render_->Textures.Get(pass.Target)->Width, p.Width);
            EXPECT_EQ(render_->Textures.Get(pass.Target)->Height, p.Height);
        }
    }
    // Depth buffers only where a pass tests depth: not the footprint's, not the interface's.
    for (const char* name : {"MAP_INDEX", "GUI"})
        EXPECT_EQ(render_->Textures.Get(Scene().FindPass(name)->Target)->DepthFormat, d3d9::D3DFMT_UNKNOWN)
            << name;
    for (const char* name : {"CP_XYZ", "CP_INDEX"})
        EXPECT_EQ(render_->Textures.Get(Scene().FindPass(name)->Target)->DepthFormat, d3d9::D3DFMT_D16)
            << name;
    // The shadow map is the target's 32-bit float depth alone: no colour target, no 16-bit depth test.
    const T3D_Texture& shadow = *render_->Textures.Get(Scene().FindPass("1DEPTH")->Target);
    EXPECT_EQ(shadow.Format, d3d9::D3DFMT_D32F_LOCKABLE);
    EXPECT_EQ(shadow.DepthFormat, d3d9::D3DFMT_UNKNOWN);
    EXPECT_TRUE(Scene().FindPass("1DEPTH")->KeepStillDepth);
    // MAIN and EARLY_Z draw into the frame; the picking targets are remembered.
    EXPECT_EQ(Scene().FindPass("MAIN")->Target, -1);
    EXPECT_EQ(Scene().FindPass("EARLY_Z")->Target, -1);
    EXPECT_EQ(CpXyzTarget, Scene().FindPass("CP_XYZ")->Target);
    EXPECT_EQ(render_->Textures.Get(CpXyzTarget)->Format, d3d9::D3DFMT_A16B16G16R16);
    EXPECT_EQ(render_->Textures.Get(CpIndexTarget)->Format, d3d9::D3DFMT_R5G6B5);
    EXPECT_EQ(render_->Textures.Get(MapIndexReadback)->Width, 2560);
    EXPECT_EQ(render_->Textures.Get(CpXyzReadback)->Format, d3d9::D3DFMT_A16B16G16R16);
    EXPECT_EQ(Scene().FindPass("EARLY_Z")->ClearFlags, 2u);
    EXPECT_EQ(Scene().FindPass("CP_INDEX")->SourcePass, Scene().PassCount() - 1);
    EXPECT_EQ(ShaderFolder(Scene().FindPass("MAIN")->Shaders[0].Shader), TableFolder(LandscapeShadersPath));
}

// The picture of the map behind the dialogs is read by the "2D" scene's blur with the share of a padded
// square target: its target is padded so, and the share takes exactly the window's picture. At the
// window's own size the blur showed the top 56 % of the map stretched over the screen.
TEST_F(MapRendererTest, TheBackdropTargetHoldsTheWindowsPictureAsTheBlurReadsIt) {
    InitMapRenderer(1600, 900);
    const T3D_Texture* backdrop = render_->Textures.Get(MapBackdropTarget);
    ASSERT_NE(backdrop, nullptr);
    const TTargetCoords share = TargetTexCoords(render_->Width, render_->Height);
    EXPECT_FLOAT_EQ(share.U * static_cast<float>(backdrop->Width), static_cast<float>(render_->Width));
    EXPECT_FLOAT_EQ(share.V * static_cast<float>(backdrop->Height), static_cast<float>(render_->Height));
}

// The map's renderer is made behind the loading screen: its backdrop takes device memory (a padded
// screen-sized colour target and depth buffer) only when a screen first draws the map into it or blurs
// it, not at the start-up or in the main menu.
TEST_F(MapRendererTest, TheBackdropTargetIsMadeWhenFirstUsed) {
    InitMapRenderer(1600, 900);
    const T3D_Texture* backdrop = render_->Textures.Get(MapBackdropTarget);
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->Surface, nullptr);
    const T3D_Texture* used = render_->Texture_InUse(MapBackdropTarget);
    ASSERT_EQ(used, backdrop);
    EXPECT_NE(used->Surface, nullptr);
    EXPECT_NE(used->DepthSurface, nullptr);
}

TEST_F(MapRendererTest, WhichPassDrawsWhichGroup) {
    InitMapRenderer(1600, 900);
    const std::map<std::string, std::vector<uint32_t>> draws = {
        {"1DEPTH", {1, 2, 4, 8, 16, 32, 256, 1024}},
        {"CP_XYZ", {8, 256, 4096}},
        {"CP_INDEX", {1, 16, 256, 512}},
        {"MAP_INDEX", {32, 256, 4096, 8192}},
        {"EARLY_Z", {1, 2, 8, 16, 32, 256, 512, 1024, 2048}},
        {"MAIN", {1, 2, 4, 8, 16, 32, 256, 512, 1024, 2048, 16384, MapGroup::GuiQuad}},
        // The interface pass renders the texture the composite quad shows: every group but the quad's.
        {"GUI", {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384}},
    };
    for (const auto& [name, groups] : draws)
        for (uint32_t bit = 1; bit <= MapGroup::GuiQuad; bit <<= 1) {
            const bool drawn = (Scene().FindPass(name)->ExcludeMask & bit) == 0;
            EXPECT_EQ(drawn, std::find(groups.begin(), groups.end(), bit) != groups.end())
                << name << " " << bit;
        }
}

// With shadows off the start-up points the landscape shader folder at its "WithoutShadows\" subfolder;
// every map shader, the GUI pass's included, comes from that subfolder, named once.
TEST_F(MapRendererTest, ShadowsOff) {
    const std::string subfolder = LandscapeShadersPath + "WithoutShadows\\";
    DisableShadowOnMap = true;
    LandscapeShadersPath = subfolder;
    InitMapRenderer(1600, 900);
    EXPECT_FALSE(Enabled("1DEPTH"));
    EXPECT_EQ(MapShaderFolder(), subfolder);
    EXPECT_TRUE(IsDirectory(MapShaderFolder()));
    for (const char* pass : {"1DEPTH", "CP_XYZ", "MAIN", "GUI"})
        for (const T3D_PassShaderEntry& s : Scene().FindPass(pass)->Shaders)
            EXPECT_EQ(ShaderFolder(s.Shader), TableFolder(subfolder)) << pass;
    const int32_t land = Object("PlainCell1", 4);
    CreateMapSceneObject("MAP", land, mokLand, "", 1);
    for (const T3D_PassShader& s : Scene().GetMesh(land)->Shaders)
        EXPECT_EQ(ShaderFolder(s.Shader), TableFolder(subfolder));
}

TEST_F(MapRendererTest, TheViewIsCentredOnTheScreen) {
    InitMapRenderer(1600, 900);
    EXPECT_EQ(std::vector<int32_t>(MapViewRect, MapViewRect + 4), (std::vector<int32_t>{160, 90, 1760, 990}));
    const std::array<int32_t, 4> view{160, 90, 1760, 990};
    EXPECT_EQ(Scene().FindPass("MAIN")->TargetRect, view);
    EXPECT_EQ(Scene().FindPass("PIPE")->TargetRect, view);
    EXPECT_EQ(Scene().FindPass("CP_XYZ")->TargetRect, (std::array<int32_t, 4>{0, 0, 1024, 1024}));
    EXPECT_EQ(Scene().SourceRect.left, 160);
    EXPECT_EQ(Scene().SourceRect.bottom, 990);
    EXPECT_EQ(Scene().DestRect.right, 1600);
    EXPECT_EQ(Scene().DestRect.bottom, 900);
    SetMapViewport(1920, 1080);
    EXPECT_EQ(Scene().FindPass("MAIN")->TargetRect, (std::array<int32_t, 4>{0, 0, 1920, 1080}));
}

TEST_F(MapRendererTest, ARowPerObjectKind) {
    SetBuildings({{5, 5, 1}, {6, 6, 31}});
    InitMapRenderer(1600, 900);
    struct Row {
        const char* Mesh;
        int32_t Format, Kind, Number;
        uint32_t Group;
        int32_t Picking; // 0: no picking constant
        int32_t Class;
        TAlphaMode Alpha;
    };
    const TAlphaMode test = TAlphaMode::Test, blend = TAlphaMode::Blend, none = TAlphaMode::Opaque;
    const Row rows[] = {
        {"House-0", 3, mokBuilding, 7, 1, 7, 0, test},
        {"House-2 Enter", 3, mokBuilding, 7, 4096, 16391, 4, none},
        {"House-1 Collision", 3, mokBuilding, 7, 8192, 7, 2, none},
        {"Bridge-1 Collision", 3, mokBuilding, 2, 8192, 2, 1, none},
        {"Bridge-2 Enter", 3, mokBuilding, 2, 4096, 16386, 3, none},
        {"Rock", 3, mokObject, 31, 32, 3031, 0, test},
        {"PlantTrunk16", 3, mokTrunk, 1, 2, 0, 0, test},
        {"PlantFoliage16", 8, mokFoliage, 1, 2, 0, 0, test},
        {"PlantGrass16", 9, mokGrass, 1, 4, 0, 5, blend},
        {"PlainCell1", 4, mokLand, 1, 8, 0, 0, none},
        {"WaterCell1", 7, mokWater, 1, 8, 0, 0, none},
        {"Shrine", 3, mokKind9, 1, 512, 9001, 0, test},
        {"Army", 5, mokArmy, 3, 16, 6003, 0, test},
        {"Grid", 1, mokGrid11, 0, 64, 0, 0, none},
        {"Arrow", 3, mokRouteArrow, 0, 16384, 0, 6, blend},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Mesh);
        const int32_t slot = Object(r.Mesh, r.Format);
        CreateMapSceneObject("MAP", slot, r.Kind, "", r.Number);
        T3D_SceneMesh& object = *Scene().GetMesh(slot);
        EXPECT_EQ(object.Mask, r.Group);
        EXPECT_EQ(object.Layer, r.Class);
        EXPECT_EQ(object.States.Value & RenderStateField::AlphaMode, AlphaModeBits(r.Alpha));
        const T3D_Constant* picking = object.Constants.Find("_CpIndex");
        if (r.Picking == 0) {
            EXPECT_EQ(picking, nullptr);
            continue;
        }
        ASSERT_NE(picking, nullptr);
        const TVector3 colour = UnpackRGB565(static_cast<uint32_t>(r.Picking));
        EXPECT_EQ(picking->Register, 1);
        EXPECT_FLOAT_EQ(picking->Value[0], colour.x);
        EXPECT_FLOAT_EQ(picking->Value[2], colour.z);
        ASSERT_NE(object.Constants.Find("Proj_pixel"), nullptr);
        EXPECT_EQ(object.Constants.Find("Proj_pixel")->Register, 15);
    }
    // Building 7's Enter part: "CP_XYZ" and "MAP_INDEX" draw it, "CP_INDEX" does not.
    EXPECT_EQ(Scene().FindPass("CP_XYZ")->ExcludeMask & MapGroup::Enter, 0u);
    EXPECT_EQ(Scene().FindPass("MAP_INDEX")->ExcludeMask & MapGroup::Enter, 0u);
    EXPECT_NE(Scene().FindPass("CP_INDEX")->ExcludeMask & MapGroup::Enter, 0u);
    EXPECT_NE(Scene().FindPass("CP_INDEX")->ExcludeMask & MapGroup::Object, 0u);
}

// A skinned figure sends each bone's skin matrix as "Joint" j (three registers from 32 + 3 j) from its own
// scene mesh; without them the skinned vertex shaders place every vertex at one point and nothing shows.
TEST_F(MapRendererTest, SkinnedObjectsSendTheirJoints) {
    InitMapRenderer(1600, 900);
    const int32_t figure = render_->Mesh_Add(5, "Figure", 0);
    render_->Mesh_Get(figure)->Skin.Bones.resize(3);
    const int32_t box = render_->Mesh_Add(3, "Box", 0);
    const struct {
        int32_t Mesh, Kind, Joints;
    } rows[] = {{figure, mokArmy, 3}, {figure, mokObject, 3}, {figure, mokBuilding, 3}, {box, mokArmy, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Kind * 10 + r.Joints);
        const int32_t slot = Scene().AddMesh(r.Mesh, "Army001");
        CreateMapSceneObject("MAP", slot, r.Kind, "", 1);
        T3D_SceneMesh& object = *Scene().GetMesh(slot);
        for (int32_t j = 0; j < 3; ++j) {
            const T3D_Constant* joint = object.Constants.Find("Joint" + std::to_string(j));
            if (j >= r.Joints) {
                EXPECT_EQ(joint, nullptr);
                continue;
            }
            ASSERT_NE(joint, nullptr);
            EXPECT_EQ(joint->Kind, CONSTANT_VERTEX);
            EXPECT_EQ(joint->Register, 32 + 3 * j);
            EXPECT_EQ(joint->Source, &object.BoneSkin[static_cast<size_t>(j)].m[0][0]);
        }
    }
}

// A frame of the map with the interface's composite quad, as the scenario loader lays it. The shaders
// that read a texture name their samplers, so that the recording device can tell a draw that reads the
// target it draws into (a fault the fixture's end checks).
class MapFrameTest : public MapRendererTest {
protected:
    void SetUp() override {
        MapRendererTest::SetUp();
        const std::string reads =
            "void main() { outColor = texture(S0, vTexCoord) * texture(S3, vTexCoord); }";
        for (const char* name : {"Screen_PS.bin", "Object_PS.bin", "Land_PS.bin"})
            dir_.Write(name, reads);
        savedShadersPath_ = ShadersPath;
        ShadersPath = dir_.Folder() + "Interface/";
        dir_.Write("Interface/Sprite_VS.bin", "// shader");
        dir_.Write("Interface/Sprite_PS.bin", reads);
        InvalidatePathCache();
        GuiScaled = true;
        GuiWidth = 1866;
        GuiHeight = 1050;
        MapShadowMapSize = 1024;
        InitMapRenderer(1920, 1080);
        CreateGuiQuadMesh(*render_, 1920, 1080);
        quad_ = CreateMapGuiQuad(static_cast<int32_t>(MapGroup::GuiQuad));
        // A piece of land in front of the camera: the shadow and main passes draw something.
        land_ = Object("PlainCell1", 4);
        CreateMapSceneObject("MAP", land_, mokLand, "", 1);
    }
    void TearDown() override {
        ShadersPath = savedShadersPath_;
        MapRendererTest::TearDown();
    }
    // The scene's passes drawn once, the shared pipeline prepared first as the map's drawing does; the
    // log of the frame.
    std::vector<std::string> RenderFrame() {
        InvalidateMapPasses();
        Scene().FindPass("PIPE")->Prepare();
        session_->TakeLog();
        Scene().Render(false);
        return session_->TakeLog();
    }
    std::string SurfaceOf(const char* pass) {
        return d3d9::RecordingSession::NameOf(render_->Textures.Get(Scene().FindPass(pass)->Target)->Surface);
    }

    std::string savedShadersPath_;
    int32_t quad_ = -1;
    int32_t land_ = -1;
};

// The interface pass renders the picture the composite quad lays over the map: the quad is drawn by
// "MAIN" only, never into the target it shows.
TEST_F(MapFrameTest, TheCompositeQuadIsDrawnOnlyByTheMainPass) {
    ASSERT_GE(quad_, 0);
    RenderFrame();
    EXPECT_EQ(Scene().FindPass("GUI")->DrawCount, 0) << "the interface pass drew a scene mesh";
    // The main pass's one scene mesh is the quad (which lays nothing over here: the interface drew
    // nothing).
    const T3D_RenderPass& main = *Scene().FindPass("MAIN");
    ASSERT_EQ(main.EntryCount, 1);
    EXPECT_EQ(main.Entries[0].Index, quad_);
    for (const char* pass : {"1DEPTH", "CP_XYZ", "CP_INDEX", "MAP_INDEX", "EARLY_Z", "GUI"})
        EXPECT_NE(Scene().GetMesh(quad_)->Mask & Scene().FindPass(pass)->ExcludeMask, 0u) << pass;
    // One value, one meaning: the quad's group is no other group of the map's meshes.
    for (uint32_t group : {MapGroup::Building, MapGroup::Tree, MapGroup::Grass, MapGroup::Terrain,
                           MapGroup::Army, MapGroup::Object, MapGroup::Grid11, MapGroup::Grid12,
                           MapGroup::Kind9, MapGroup::Enter, MapGroup::Collision, MapGroup::RouteArrow})
        EXPECT_EQ(group & MapGroup::GuiQuad, 0u) << group;
}

// The interface target holds exactly the interface space (no square padding) and has no depth buffer: the
// 2D drawing tests no depth, and the pass clears the colour alone.
TEST_F(MapFrameTest, TheInterfaceTargetIsTheInterfaceSpaceWithoutDepth) {
    const std::vector<std::string> log = RenderFrame();
    // The targets are made when first drawn.
    const std::string gui = SurfaceOf("GUI");
    std::string target;
    std::vector<std::string> clears;
    for (const std::string& line : log) {
        if (line.rfind("SetRenderTarget 0 ", 0) == 0)
            target = line.substr(18, line.find(' ', 18) - 18);
        else if (line.rfind("SetDepthStencilSurface ", 0) == 0 && target == gui)
            EXPECT_EQ(line, "SetDepthStencilSurface NULL");
        else if (line.rfind("Clear ", 0) == 0 && target == gui)
            clears.push_back(line.substr(0, 10));
    }
    EXPECT_EQ(clears, std::vector<std::string>{"Clear 0 1 "});
    const T3D_Texture& texture = *render_->Textures.Get(Scene().FindPass("GUI")->Target);
    EXPECT_EQ(texture.Width, 1866);
    EXPECT_EQ(texture.Height, 1050);
    EXPECT_EQ(texture.DepthSurface, nullptr);
}

// The shadow map starts at the far depth, as the arena's do: a texel that no caster reaches shadows
// nothing. It has no colour to clear.
TEST_F(MapFrameTest, TheShadowMapIsClearedToTheFarDepth) {
    const std::vector<std::string> log = RenderFrame();
    const std::string shadow = SurfaceOf("1DEPTH");
    std::string target;
    std::vector<std::string> clears;
    for (const std::string& line : log) {
        if (line.rfind("SetRenderTarget 0 ", 0) == 0)
            target = line.substr(18, line.find(' ', 18) - 18);
        else if (line.rfind("Clear ", 0) == 0 && target == shadow)
            clears.push_back(line);
    }
    ASSERT_EQ(clears.size(), 1u);
    // "Clear count flags colour depth stencil": the far colour and the far depth.
    std::istringstream words(clears[0]);
    std::string clear, count, flags, colour;
    float depth = 0;
    words >> clear >> count >> flags >> colour >> depth;
    EXPECT_EQ(flags, "2");
    EXPECT_EQ(depth, 1.0f);
    // Drawn into no colour: the target's surface stores nothing, its depth is the shadow map.
    const T3D_Texture& texture = *render_->Textures.Get(Scene().FindPass("1DEPTH")->Target);
    d3d9::D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture.Surface->GetDesc(&desc), d3d9::D3D_OK);
    EXPECT_EQ(desc.Format, d3d9::D3DFMT_NULL);
    ASSERT_EQ(texture.DepthSurface->GetDesc(&desc), d3d9::D3D_OK);
    EXPECT_EQ(desc.Format, d3d9::D3DFMT_D32F_LOCKABLE);
}

TEST_F(MapRendererTest, PixelAndFootprintProjections) {
    InitMapRenderer(1600, 900);
    const TVector4 corner = Vec4Transform({-1, 1, 0, 1}, ProjPixel);
    EXPECT_FLOAT_EQ(corner.x, 0.5f / 1024);
    EXPECT_FLOAT_EQ(corner.y, 0.5f / 1024);
    const TVector4 far = Vec4Transform({1, -1, 0, 1}, ProjPixel);
    EXPECT_FLOAT_EQ(far.x, 1 + 0.5f / 1024);
    // World (x, z) lands on the texel centre (2x, 2(N - z)) of the 2560 target.
    const TMatrix4 m = MapIndexProjection(1024);
    for (const auto& [x, z] :
         {std::pair{0.0f, 1024.0f}, std::pair{100.0f, 1000.0f}, std::pair{1023.5f, 0.5f}}) {
        const TVector4 clip = Vec4Transform({x, 37, z, 1}, m);
        EXPECT_NEAR((clip.x + 1) * 1280, 2 * x - 0.5f, 1e-2f);
        EXPECT_NEAR((1 - clip.y) * 1280, 2 * (1024 - z) - 0.5f, 1e-2f);
    }
}

} // namespace

// The drawing order puts what stands on the terrain before it, but only among meshes that write depth
// without blending: grass blends over what was drawn before it, a grid lies on the ground and so may a
// figure's part (drawn after the terrain it wins the ties of the depth test), so each keeps what went
// before it and what came after it. Asked again, the order stays.
TEST_F(MapRendererTest, OccludersGoBeforeTheTerrainWithinRunsOfOpaqueMeshes) {
    InitMapRenderer(1600, 900);
    const std::vector<std::pair<const char*, uint32_t>> meshes = {
        {"Land1", MapGroup::Terrain},  {"Building1", MapGroup::Building}, {"Land2", MapGroup::Terrain},
        {"Tree1", MapGroup::Tree},     {"Grass1", MapGroup::Grass},       {"Land3", MapGroup::Terrain},
        {"Army1", MapGroup::Army},     {"Grid1", MapGroup::Grid11},       {"Land4", MapGroup::Terrain},
        {"Object1", MapGroup::Object}, {"Arrow1", MapGroup::RouteArrow},  {"Army2", MapGroup::Army},
        {"Quad", MapGroup::GuiQuad},
    };
    for (const auto& [name, group] : meshes)
        Scene().GetMesh(Object(name))->Mask = group;
    auto order = [&] {
        std::string names;
        for (const T3D_SortKey& key : Scene().SortKeys)
            if (const T3D_SceneMesh* mesh = Scene().GetMesh(key.Index))
                names += mesh->Name + " ";
        return names;
    };
    EXPECT_TRUE(OrderMapOccludersFirst(Scene()));
    EXPECT_EQ(order(),
              "Building1 Tree1 Land1 Land2 Grass1 Land3 Army1 Grid1 Object1 Land4 Arrow1 Army2 Quad ");
    EXPECT_FALSE(OrderMapOccludersFirst(Scene()));

    // A mesh added later takes the first free key: a terrain block in a tree's place leaves the order
    // as it should be, a tree in a terrain block's place is moved before the terrain of its run.
    Scene().DeleteMesh(Scene().SortKeys[1].Index);
    Scene().GetMesh(Object("Land5"))->Mask = MapGroup::Terrain;
    EXPECT_EQ(order(),
              "Building1 Land5 Land1 Land2 Grass1 Land3 Army1 Grid1 Object1 Land4 Arrow1 Army2 Quad ");
    EXPECT_FALSE(OrderMapOccludersFirst(Scene()));
    Scene().DeleteMesh(Scene().SortKeys[2].Index);
    Scene().GetMesh(Object("Tree2"))->Mask = MapGroup::Tree;
    EXPECT_TRUE(OrderMapOccludersFirst(Scene()));
    EXPECT_EQ(order(),
              "Building1 Tree2 Land5 Land2 Grass1 Land3 Army1 Grid1 Object1 Land4 Arrow1 Army2 Quad ");
}

// The interface quad is drawn last: a mesh added once the quad is in the scene (the hero's route after his
// first click, a figure) takes a key behind the quad, and the order puts the quad after it again; the next
// mesh added then takes a free key before the quad.
TEST_F(MapRendererTest, TheInterfaceQuadStaysLastWhenMeshesAreAddedAfterIt) {
    InitMapRenderer(1600, 900);
    Scene().GetMesh(Object("Land1"))->Mask = MapGroup::Terrain;
    Scene().GetMesh(Object("Quad"))->Mask = MapGroup::GuiQuad;
    OrderMapOccludersFirst(Scene());
    auto order = [&] {
        std::string names;
        for (const T3D_SortKey& key : Scene().SortKeys)
            if (const T3D_SceneMesh* mesh = Scene().GetMesh(key.Index))
                names += mesh->Name + " ";
        return names;
    };
    Scene().GetMesh(Object("ArmyPath"))->Mask = MapGroup::RouteArrow;
    ASSERT_EQ(order(), "Land1 Quad ArmyPath ");
    EXPECT_TRUE(OrderMapOccludersFirst(Scene()));
    EXPECT_EQ(order(), "Land1 ArmyPath Quad ");
    EXPECT_FALSE(OrderMapOccludersFirst(Scene()));
    const int32_t army = Object("Army1");
    Scene().GetMesh(army)->Mask = MapGroup::Army;
    OrderMapOccludersFirst(Scene());
    EXPECT_EQ(order(), "Land1 ArmyPath Army1 Quad ");
}
