// The arena on the OpenGL device: pick codes through the 5-6-5 picking targets, and a sample arena of the
// run folder drawn with textures written here (ground colour, hex grid lines, a prop's shadow, the clear
// colour above the ground). The picture is also written as gl_arena_plain.tga beside the test program.
#include "engine/color_helpers.h"
#include "engine/file_utils.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/arena/arena_scene.h"
#include "game/arena/arena_snapshot.h"
#include "platform/d3d9/d3d9_constants.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/screenshot.h"
#include "render/shaders.h"
#include "render/textures.h"
#include "tests/support/gl_window_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/writers/image_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace d3d9;

namespace {

std::string RunFile(const std::string& relative) {
    return std::string(VELMORA_RUN_FOLDER) + "/" + relative;
}

// A DXT1 picture of width x height (multiples of 4) whose texels are colour c (5-6-5) where inked returns
// true and transparent black elsewhere (three-colour blocks: index 3).
template <typename Ink> std::string Dxt1(uint32_t width, uint32_t height, uint16_t c, Ink inked) {
    std::string file = WriteDds(width, height, 1, 0x31545844u);
    std::string blocks;
    for (uint32_t by = 0; by < height / 4; ++by) {
        for (uint32_t bx = 0; bx < width / 4; ++bx) {
            uint32_t indices = 0;
            for (uint32_t t = 0; t < 16; ++t) {
                const bool ink = inked((bx * 4 + t % 4 + 0.5f) / width, (by * 4 + t / 4 + 0.5f) / height);
                indices |= (ink ? 0u : 3u) << (2 * t);
            }
            const uint16_t colors[2] = {c, 0xFFFF};
            blocks.append(reinterpret_cast<const char*>(colors), 4);
            blocks.append(reinterpret_cast<const char*>(&indices), 4);
        }
    }
    file.replace(128, blocks.size(), blocks);
    return file;
}

std::string SolidDxt1(uint16_t c) {
    return Dxt1(16, 16, c, [](float, float) { return true; });
}

class GlArenaTest : public GlRenderTest {
protected:
    GlArenaTest() : GlRenderTest(320, 180) {}
    void SetUp() override {
        GlRenderTest::SetUp();
        if (HasFatalFailure())
            return;
        ResetRenderSettings();
        ResetSupportFolders();
        ResetArenaModule();
        MainRender = Render;
        MainRenderExists = true;
        ArenaSceneSettings.ShadowMapSize = 1024;
    }
    void TearDown() override {
        for (size_t i = 0; i < SceneInfo.Objects.size(); ++i)
            RemoveSceneObject(static_cast<int32_t>(i));
        ResetArenaModule();
        ResetRenderGlue();
        ResetRenderSettings();
        ResetSupportFolders();
        GlRenderTest::TearDown();
    }

    void Copy(const std::string& from, const std::string& to) {
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(from, bytes)) << from;
        Dir.Write(to, bytes);
    }

    TempDir Dir;
};

TEST_F(GlArenaTest, EveryPickCodeComesBackFromA565Target) {
    // All 65,536 codes: a quad whose pixel (x, y) writes code 256 y + x as UnpackRGB565 turns it into a
    // colour.
    T3D_Scene& scene = *Render->Scene_Get(Render->Scene_Add("PICK"));
    T3D_RenderPass& codes = *scene.Pass(scene.AddPass("CODES", D3DFMT_R5G6B5, 0, 256, 256));
    codes.SetShader(RunFile("Landscape/Shaders/Screen_VS.bin"), SHADER_VERTEX, 1);
    codes.SetShader(Dir.Write("Codes_PS.bin", R"(in vec2 vTexCoord;
void main() {
    int code = int(gl_FragCoord.y) * 256 + int(gl_FragCoord.x);
    outColor = vec4(float(code >> 11) / 31.0, float((code >> 5) & 63) / 63.0, float(code & 31) / 31.0, 1.0);
}
)"),
                    SHADER_PIXEL, 1);
    codes.CreateScreenQuad(false);
    codes.SetState(StateMask{RenderStateField::Cull}, StateValue{FieldValue(TCullMode::None)});
    codes.SetClearValues(1, 0, 1.0f);
    // The arena's own index shader with the code in "_CpIndex", one code at a time.
    T3D_RenderPass& index = *scene.Pass(scene.AddPass("INDEX", D3DFMT_R5G6B5, 0, 4, 4));
    index.SetShader(RunFile("Landscape/Shaders/Screen_VS.bin"), SHADER_VERTEX, 1);
    index.SetShader(RunFile("Arenas/Shaders/Picking_Index_PS.bin"), SHADER_PIXEL, 1);
    index.SetConstantName(CONSTANT_PIXEL, 1, 1, "_CpIndex");
    index.CreateScreenQuad(false);
    index.SetState(StateMask{RenderStateField::Cull}, StateValue{FieldValue(TCullMode::None)});
    scene.EnablePass("INDEX", false);
    scene.Render(false);

    const int32_t copy =
        Render->Texture_CreateTarget(TEXTURE_OFFSCREEN, 256, 256, 1, D3DFMT_R5G6B5, D3DFMT_UNKNOWN);
    Render->Texture_CopyTarget(codes.Target, copy);
    IDirect3DSurface9* surface = Render->Textures.Get(copy)->OffscreenSurface;
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    int32_t wrong = 0, first = -1;
    for (int32_t y = 0; y < 256; ++y) {
        const auto* row =
            reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
        for (int32_t x = 0; x < 256; ++x) {
            const int32_t code = 256 * y + x;
            if (row[x] != code && wrong++ == 0)
                first = code;
        }
    }
    surface->UnlockRect();
    EXPECT_EQ(wrong, 0) << "first wrong code " << first;

    // The float vector of a code, as the battle screen sets it, is the shader's formula.
    for (uint32_t code : {0u, 1u, 0x7E0u, 0xF81Fu, 0xFFFFu, 0x1234u}) {
        const TVector3 v = UnpackRGB565(code);
        EXPECT_FLOAT_EQ(v.x, static_cast<float>(code >> 11) / 31.0f);
        EXPECT_FLOAT_EQ(v.y, static_cast<float>((code >> 5) & 63) / 63.0f);
    }
    const int32_t small =
        Render->Texture_CreateTarget(TEXTURE_OFFSCREEN, 4, 4, 1, D3DFMT_R5G6B5, D3DFMT_UNKNOWN);
    for (uint32_t code = 0; code < 65536; code += 257) {
        const TVector3 v = UnpackRGB565(code);
        index.Constants.SetVector4(CONSTANT_PIXEL, 1, "_CpIndex", v.x, v.y, v.z, 0, 1);
        scene.RenderPassByName("INDEX");
        Render->Texture_CopyTarget(index.Target, small);
        uint16_t read = 0;
        Render->Texture_ReadPixel(small, 1, 1, &read);
        EXPECT_EQ(read, code);
    }
}

TEST_F(GlArenaTest, SampleArenaShowsGroundGridShadowAndSky) {
    for (const char* file : {"Plain.kvs", "Ground.D3D", "House.D3D", "Tower.D3D"})
        ASSERT_NO_FATAL_FAILURE(
            Copy(RunFile(std::string("Arenas/Plain/") + file), std::string("Arenas/Plain/") + file));
    TStringArray shaders;
    ListFiles(RunFile("Arenas/Shaders/*.bin"), shaders, false);
    ASSERT_FALSE(shaders.empty());
    for (const std::string& name : shaders)
        ASSERT_NO_FATAL_FAILURE(Copy(RunFile("Arenas/Shaders/" + name), "Arenas/Shaders/" + name));
    for (const char* file : {"Landscape/Shaders/Screen_VS.bin", "Landscape/Shaders/Screen_PS.bin",
                             "Interface/Common/HexBattlefield6x7.d3d", "Interface/Common/Empty.tga"})
        ASSERT_NO_FATAL_FAILURE(Copy(RunFile(file), file));
    // Ground a mid green, buildings light grey, and the grid's outline of one cell (white, on a clear
    // picture).
    const uint16_t green = (6 << 11) | (40 << 5) | 8;
    const uint16_t grey = (24 << 11) | (48 << 5) | 24;
    Dir.Write("Arenas/Plain/Ground_d.DDS", SolidDxt1(green));
    Dir.Write("Arenas/Plain/House_d.DDS", SolidDxt1(grey));
    Dir.Write("Arenas/Plain/Tower_d.DDS", SolidDxt1(grey));
    Dir.Write("Interface/Common/HEX_grid.DDS", Dxt1(64, 64, 0xFFFE, [](float u, float v) {
                  const float x = u - 0.5f, y = v - 0.5f;
                  float reach = 0.0f;
                  for (int k = 0; k < 3; ++k) {
                      const float a = static_cast<float>(k) * 3.14159265f / 3.0f;
                      reach = std::max(reach, std::fabs(x * std::cos(a) + y * std::sin(a)));
                  }
                  return reach > 0.36f && reach < 0.45f;
              }));
    GamePath = Dir.Folder();
    ArenasPath = GamePath + "Arenas/";
    ArenaShadersPath = ArenasPath + "Shaders/";
    InterfacePath = GamePath + "Interface/";
    LandscapeShadersPath = GamePath + "Landscape/Shaders/";

    ResetArenaSettings();
    CreateArenaScene();
    SetArenaSunLight();
    ApplyArenaLighting();
    SetArenaViewport(Width, Height);
    UpdateArenaCamera(true, true);
    LoadSceneInfo(ArenasPath + "Plain/Plain.kvs");
    SetArenaObjectTags("");
    ASSERT_EQ(SceneInfo.HexFieldObject, 1);
    // A shallower view than the scene's, so that the clear colour shows above the ground's far edge.
    SceneInfo.Angle_X = -0.3f;
    UpdateArenaCamera(true, false);

    const int32_t picture = RenderArenaToTexture();
    ASSERT_GE(picture, 0);
    SaveTextureTGA(*Render, picture, "gl_arena_plain.tga", win32::RECT{0, 0, Width, Height});
    const TMatrix4 toClip =
        MatMultiply(MatMultiply(SceneInfo.CameraMatrix, SceneInfo.ViewMatrix), SceneInfo.ProjectionMatrix);
    auto onScreen = [&](TVector3 world, int32_t& x, int32_t& y) {
        const TVector4 c = Vec4Transform(Vec4Make(world.x, world.y, world.z, 1), toClip);
        x = static_cast<int32_t>((c.x / c.w + 1.0f) * 0.5f * static_cast<float>(Width));
        y = static_cast<int32_t>((1.0f - c.y / c.w) * 0.5f * static_cast<float>(Height));
        return c.w > 0 && x >= 0 && y >= 0 && x < Width && y < Height;
    };
    auto rgb = [&](TVector3 world) {
        int32_t x = 0, y = 0;
        EXPECT_TRUE(onScreen(world, x, y)) << world.x << "," << world.z;
        return ReadRgb(*Render, picture, x, y);
    };
    auto channel = [](uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
    auto brightness = [&](uint32_t c) { return channel(c, 16) + channel(c, 8) + channel(c, 0); };

    // The middle of a cell shows the lit ground: green above red and blue.
    const uint32_t ground = rgb({-0.5125f, 0.0f, 0.0f});
    EXPECT_GT(channel(ground, 8), channel(ground, 16) + 20);
    EXPECT_GT(channel(ground, 8), channel(ground, 0) + 20);
    // The edge between two cells carries a grid line.
    const uint32_t line = rgb({0.5125f, 0.0f, 0.0f});
    EXPECT_GT(brightness(line), brightness(ground) + 60);
    // Above the far edge of the ground the clear colour shows.
    const uint32_t sky = ReadRgb(*Render, picture, Width / 2, 1);
    const uint32_t clear = ArenaClearColor(SceneInfo.BkgColor);
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(channel(sky, shift), channel(clear, shift), 3) << shift;
    // A building casts its shadow away from the sun: the ground there is darker than on its sunny side.
    const TVector3 sun = Vec3Normalize(SceneInfo.SunPosition);
    const TVector3 away = Vec3Normalize(Vec3Make(-sun.x, 0, -sun.z));
    int32_t compared = 0;
    for (const TObjectInfo& o : SceneInfo.Objects) {
        if (o.Name != "Tower" && o.Name != "House")
            continue;
        // Just past the corners of the footprint, in the building's shadow and on its sunny side.
        const TVector3 base = Vec3Make(o.X, 0.0f, o.Z);
        const TVector3 shaded = Vec3Add(base, Vec3Scale(away, 3.0f));
        const TVector3 lit = Vec3Sub(base, Vec3Scale(away, 3.0f));
        int32_t x = 0, y = 0;
        if (!onScreen(shaded, x, y) || !onScreen(lit, x, y))
            continue;
        EXPECT_LT(brightness(rgb(shaded)) * 10, brightness(rgb(lit)) * 8) << o.X << "," << o.Z;
        ++compared;
    }
    EXPECT_GE(compared, 1);
    Render->Texture_Delete(picture, true);
}

} // namespace
