// A skinned figure on the OpenGL device with the run folder's arena shaders: a red body with a blue blade
// on its "HP_right" hard point, caught in the middle of the 300 ms blend from "stand" (hand at 1.0) to
// "attack" (hand at 1.8). The blade must start at the blended hand height 1.4, so it covers 2.2 (which the
// stand pose leaves empty) and not 1.2 (which the stand pose covers). The picture is written as
// gl_arena_figure.tga beside the test program.
#include "engine/file_utils.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/arena/arena_models.h"
#include "game/arena/arena_scene.h"
#include "game/arena/arena_snapshot.h"
#include "game/core/content_module.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "render/mesh.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "render/screenshot.h"
#include "render/vertex_formats.h"
#include "tests/support/gl_window_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/writers/image_files.h"
#include "tools/writers/mesh_writer.h"

#include <gtest/gtest.h>

namespace {

// Draws one armed figure through the arena's own loading, equipment, animation and rendering
// calls, and judges the picture by its colour at a few world points. The models and textures are
// built in memory and written to a temporary game folder, next to shaders copied from the run
// folder. Order matters in the test: files and paths come first, then scene, light and camera,
// then the figure and its weapon, and the pose is set just before the picture is drawn.
std::string RunFile(const std::string& relative) {
    return std::string(VELMORA_RUN_FOLDER) + "/" + relative;
}

// An uncompressed 32-bit TGA of 4 x 4 texels of one colour (0xRRGGBB, opaque).
std::string ColorTga(uint32_t rgb) {
    // The header is 18 bytes and starts as zeros, so only the fields that matter are set: type 2
    // for uncompressed true colour, the low bytes of width and height, 32 bits per texel and 8
    // alpha bits.
    std::string file(18, '\0');
    file[2] = 2;
    file[12] = 4;
    file[14] = 4;
    file[16] = 32;
    file[17] = 8;
    for (int i = 0; i < 16; ++i) {
        // TGA stores blue first, so 0xD02020 is written as 20 20 D0 FF. With one colour
        // throughout, the row order makes no difference.
        file.push_back(static_cast<char>(rgb & 0xFF));
        file.push_back(static_cast<char>((rgb >> 8) & 0xFF));
        file.push_back(static_cast<char>((rgb >> 16) & 0xFF));
        file.push_back(static_cast<char>(0xFF));
    }
    return file;
}

// A box bound whole to joint 0, faces wound outwards.
void Box(T3D_VertexArray& v, TWordArray& idx, TVector3 lo, TVector3 hi) {
    const TVector3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                           {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    // Rows of faces and normals belong together. The corner order gives the outward direction: for
    // face 0 the edges 0 to 3 and 0 to 2 have a cross product along -z, which is normals[0].
    // Changing one table alone would light or cull a side wrongly.
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3},
                             {1, 2, 6, 5}, {3, 7, 6, 2}, {0, 1, 5, 4}};
    const TVector3 normals[6] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (int f = 0; f < 6; ++f) {
        // Each face has its own four vertices because a corner needs a different normal on each
        // side. The second face starts at 4 and gets the triangles 4, 5, 6 and 4, 6, 7.
        const auto base = static_cast<uint16_t>(v.size());
        for (int k = 0; k < 4; ++k) {
            T3D_InputVertex x = ZeroInputVertex();
            x.Position = c[faces[f][k]];
            x.Normal = normals[f];
            x.TexCoord0 = {0.5f, 0.5f};
            x.BoneWeights[0] = 1;
            v.push_back(x);
        }
        for (uint16_t i : {0, 1, 2, 0, 2, 3})
            idx.push_back(static_cast<uint16_t>(base + i));
    }
}

// A skinned block of one box; joints Root and (for the body) HP_right, whose clips put the hand at the
// given heights.
std::string SkinnedBox(const std::string& name, TVector3 lo, TVector3 hi,
                       const std::vector<std::pair<std::string, float>>& clips, bool hand) {
    T3D_VertexArray v;
    TWordArray idx;
    Box(v, idx, lo, hi);
    TMeshFileBlock block = MakeMeshBlock(name, MESH_SKINNED, v, idx);
    block.Skin.BindShape = MatIdentity();
    for (const char* bone : {"Root", "HP_right"}) {
        // Root comes first and gets index 0, which the hand uses as its parent. Without a hand the
        // loop ends there, so the blade has a single joint.
        if (!hand && std::string(bone) == "HP_right")
            break;
        T3D_Bone b;
        b.Name = b.NodeName = bone;
        b.Parent = std::string(bone) == "Root" ? -1 : 0;
        b.InverseBind = MatIdentity();
        block.Skin.Bones.push_back(b);
    }
    // Clips and tracks are added in step, so track n of each bone belongs to animation n.
    for (const auto& [clip, height] : clips) {
        block.Skin.Animations.push_back({clip, 1000});
        for (size_t b = 0; b < block.Skin.Bones.size(); ++b) {
            T3D_BoneTrack t;
            t.Rest = MatIdentity();
            // Bone 1 is the hand, as built above. It sits at x = 0.6, clear of the body that ends
            // at 0.3, so the blade can be seen on its own.
            const TMatrix4 key = b == 1 ? MatTranslation(0.6f, height, 0) : MatIdentity();
            t.Times = {0.0f, 1.0f};
            // Both keys are equal, so the hand stands still within a clip. A height between those
            // of two clips can come only from the blend.
            t.Keys = {key, key};
            block.Skin.Bones[b].Tracks.push_back(t);
        }
    }
    return WriteMeshFile({block});
}

// Prepares a small window and clean global settings for drawing the figure. The device belongs to
// the base fixture, so its setup runs first and its teardown last, after the scene and the modules
// have let go of their data.
class GlFigureTest : public GlRenderTest {
protected:
    GlFigureTest() : GlRenderTest(240, 240) {}
    void SetUp() override {
        GlRenderTest::SetUp();
        // A fatal failure in the base setup only leaves that function, so it has to be tested here
        // before Render is used.
        if (HasFatalFailure())
            return;
        ResetRenderSettings();
        ResetSupportFolders();
        ResetArenaModule();
        ResetContentModule();
        MainRender = Render;
        MainRenderExists = true;
        ArenaSceneSettings.ShadowMapSize = 512;
    }
    void TearDown() override {
        FreeBattleScene();
        ResetContentModule();
        ResetArenaModule();
        ResetRenderGlue();
        ResetRenderSettings();
        ResetSupportFolders();
        GlRenderTest::TearDown();
    }
    // ASSERT_TRUE returns from this helper only. Callers wrap it in ASSERT_NO_FATAL_FAILURE so
    // that a missing file ends the test.
    void Copy(const std::string& from, const std::string& to) {
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(from, bytes)) << from;
        Dir.Write(to, bytes);
    }
    TempDir Dir;
};

// The attack starts at 1000 and the pose is taken at 1150, so the blend is at 150 / 300 = 0.5 and
// the hand at 1.0 + 0.5 * 0.8 = 1.4. The blade is 1.0 long and covers 1.4 to 2.4; in the stand
// pose it would cover 1.0 to 2.0.
TEST_F(GlFigureTest, SkinnedFigureWithASwordMidBlend) {
    TStringArray shaders;
    ListFiles(RunFile("Arenas/Shaders/*.bin"), shaders, false);
    ASSERT_FALSE(shaders.empty());
    for (const std::string& name : shaders)
        ASSERT_NO_FATAL_FAILURE(Copy(RunFile("Arenas/Shaders/" + name), "Arenas/Shaders/" + name));
    for (const char* file : {"Landscape/Shaders/Screen_VS.bin", "Landscape/Shaders/Screen_PS.bin",
                             "Interface/Common/HexBattlefield6x7.d3d", "Interface/Common/Empty.tga"})
        ASSERT_NO_FATAL_FAILURE(Copy(RunFile(file), file));
    // The clip names carry a weapon prefix. The test later asks for plain stand and attack, which
    // must find the sword_ clips once the blade is in hand.
    Dir.Write("Personages/Knight.D3D",
              SkinnedBox("Knight", {-0.3f, 0, -0.2f}, {0.3f, 1.6f, 0.2f},
                         {{"na_stand", 1.0f}, {"sword_stand", 1.0f}, {"sword_attack", 1.8f}}, true));
    Dir.Write("Personages/Textures/Knight_d.tga", ColorTga(0xD02020u));
    Dir.Write("Personages/Weapons/Blade.D3D",
              SkinnedBox("Blade", {-0.08f, 0, -0.08f}, {0.08f, 1.0f, 0.08f}, {{"stand", 0}}, false));
    Dir.Write("Personages/Weapons/Textures/Blade_d.tga", ColorTga(0x2020D0u));
    // Paths are joined by plain appending, so each folder ends in a slash. They must be set before
    // the scene is created and the models are loaded.
    GamePath = Dir.Folder();
    ArenasPath = GamePath + "Arenas/";
    ArenaShadersPath = ArenasPath + "Shaders/";
    InterfacePath = GamePath + "Interface/";
    LandscapeShadersPath = GamePath + "Landscape/Shaders/";
    PersonagesPath = GamePath + "Personages/";
    WeaponsPath = PersonagesPath + "Weapons/";

    ResetArenaSettings();
    SceneInfo.SunPower = 20;
    SceneInfo.Ambient = 35;
    SceneInfo.SkyLight = 100;
    SceneInfo.LightRotate = 45;
    SceneInfo.LightHeight = 45;
    // White light and a grey background keep red and blue balanced, so a clear lead of one channel
    // in the picture comes from the textures.
    SceneInfo.LightColor = 0xFFFFFF;
    SceneInfo.ShadowColor = 0xFFFFFF;
    SceneInfo.BkgColor = 0x808080;
    CreateArenaScene();
    SetArenaSunLight();
    ApplyArenaLighting();
    SetArenaViewport(Width, Height);
    SceneInfo.Distance = 5.0f;
    SceneInfo.Angle_X = -0.1f;
    // The camera looks at the blended hand height, which keeps the points checked below at 0.8,
    // 1.2 and 2.2 inside the picture.
    SceneInfo.Target_pos = {0.0f, 1.4f, 0.0f};
    UpdateArenaCamera(true, true);

    // Slot 0 of ARENA holds a scene object in a battle; the figure must not get it.
    ArenaScene()->AddMesh(Render->Mesh_Add(MESH_NORMALMAPPED, "Placeholder", 1), "Placeholder");
    TPersonage& type = UnitTypes[5];
    type.Index = 5;
    type.FileName = "Knight.D3D";
    type.ModelHandle = type.ModelHandle2 = -1;
    type.Material.Ambient = 100;
    type.Material.Gamma = 100;
    type.Material.Occlusion = 100;
    type.Material.Scale = 100;
    const int32_t blade = Render->Mesh_Add(MESH_SKINNED, "Blade", 1);
    Render->Mesh_Load(blade, WeaponsPath + "Blade.D3D", "Blade", TANGENT_RADIAL);
    // The item carries the mesh loaded above, and the unit wears it through Item[0] = 1, the
    // item's index.
    Items[1].MainType = 0;
    Items[1].Mesh = blade;
    Items[1].Material = type.Material;

    TPersonage unit{};
    unit.Item[0] = 1;
    TPersRenderAnimationData figure;
    LoadPersonageModel("Knight_1", 5, figure, 33);
    // Greater than 0, not just valid: slot 0 is taken by the placeholder, and a figure there would
    // have replaced it or shared its place.
    ASSERT_GT(figure.SceneMesh, 0);
    // The test's pictures are TGA files: set them as the renderer would set the DDS ones.
    ArenaScene()->GetMesh(figure.SceneMesh)->SetTexture(PersonagesPath + "Textures/Knight_d.tga", 0, 0);
    InitPersRenderAnimation("ARENA", unit, figure);
    AttachPersEquipment("ARENA", unit, figure, 33, LoadEquipmentMesh);
    // The slot is read after the equipment is attached, since that is what puts the blade's scene
    // mesh there.
    const int32_t weapon = figure.Slots[SLOT_HP_RIGHT].SceneMesh;
    ASSERT_GT(weapon, 0);
    ArenaScene()->GetMesh(weapon)->SetTexture(WeaponsPath + "Textures/Blade_d.tga", 0, 0);
    ASSERT_EQ(figure.Prefix, "sword_");
    PlayPersAnimation(figure, "stand", 0, true);
    // Starting the attack while the stand clip is playing is what sets off the blend; the update
    // at 1150 then catches it halfway.
    PlayPersAnimation(figure, "attack", 1000, true);
    PlacePersModel("ARENA", figure, 0, 0, 0, 0, 1);
    UpdatePersAnimation("ARENA", figure, 1150, 0);
    RefreshPasses = PreparePipe = RenderPipe = true;

    const int32_t picture = RenderArenaToTexture();
    ASSERT_GE(picture, 0);
    SaveTextureTGA(*Render, picture, "gl_arena_figure.tga", win32::RECT{0, 0, Width, Height});
    const TMatrix4 toClip =
        MatMultiply(MatMultiply(SceneInfo.CameraMatrix, SceneInfo.ViewMatrix), SceneInfo.ProjectionMatrix);
    // Projects a world point and reads the pixel there. After the division by w, -1 to 1 becomes 0
    // to 240, so 0 lands on pixel 120; y is turned over because picture rows run downwards. A
    // point off screen fails the check but does not stop the test, so the clamp keeps the read
    // inside the picture.
    auto rgb = [&](TVector3 world) {
        const TVector4 c = Vec4Transform(Vec4Make(world.x, world.y, world.z, 1), toClip);
        const auto x = static_cast<int32_t>((c.x / c.w + 1.0f) * 0.5f * static_cast<float>(Width));
        const auto y = static_cast<int32_t>((1.0f - c.y / c.w) * 0.5f * static_cast<float>(Height));
        EXPECT_TRUE(c.w > 0 && x >= 0 && y >= 0 && x < Width && y < Height) << world.x << "," << world.y;
        return ReadRgb(*Render, picture, std::clamp(x, 0, Width - 1), std::clamp(y, 0, Height - 1));
    };
    auto red = [](uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); };
    auto blue = [](uint32_t c) { return static_cast<int>(c & 0xFF); };
    // Half the body's height of 1.6, away from the blade, where the red texture must win by a
    // clear margin.
    const uint32_t body = rgb({0.0f, 0.8f, 0.0f});
    EXPECT_GT(red(body), blue(body) + 30) << std::hex << body;
    const uint32_t tip = rgb({0.6f, 2.2f, 0.0f});
    EXPECT_GT(blue(tip), red(tip) + 30) << std::hex << tip;
    const uint32_t below = rgb({0.6f, 1.2f, 0.0f});
    EXPECT_LT(blue(below), red(below) + 30) << std::hex << below;
    const uint32_t clear = ArenaClearColor(SceneInfo.BkgColor);
    // Being not blue is not enough, as the red body would pass too. Matching the clear colour
    // shows that nothing is drawn at this point.
    EXPECT_NEAR(red(below), red(clear), 8) << "the blended hand leaves 1.2 empty";
    Render->Texture_Delete(picture, true);
}

} // namespace
