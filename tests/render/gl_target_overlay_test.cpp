// The interface's target laid over a scene on the OpenGL device: only the parts the interface drew are
// drawn, and the picture is the one the whole quad gives.
#include "platform/d3d9/gl_backend.h"
#include "render/mesh.h"
#include "render/render_device.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "render/sprite.h"
#include "render/textures.h"
#include "render/vertex_formats.h"
#include "tests/support/gl_window_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace d3d9;

namespace {

namespace F = RenderStateField;

std::string InterfaceShader(const char* name) {
    return (std::filesystem::path(std::getenv("VELMORA_TEST_DATA")) / "../data/Interface/Shaders" / name)
        .string();
}

// Sprites in their vertex colour alone.
constexpr const char* ColourPixelShader = R"(in vec4 vColor;
void main() {
    outColor = vColor;
}
)";

// A 96 x 72 interface target laid over a 64 x 48 frame (two thirds of a texel a pixel), as the arena
// lays its interface over the battle.
class GlTargetOverlayTest : public GlRenderTest {
protected:
    void SetUp() override {
        GlRenderTest::SetUp();
        sceneIndex = Render->Scene_Add("ARENA");
        Scene = Render->Scene_Get(sceneIndex);
        gui = Scene->Pass(
            Scene->AddPass("GUI", D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN, 96, 72, PassTargetSize::AsShown));
        gui->SetClearValues(D3DCLEAR_TARGET, 0, 1.0f);
        gui->SetExcludeMask(1); // no scene mesh: the 2D list alone
        gui->SetDraw2D(true);
        frame = Scene->Pass(
            Scene->AddPass("FRAME", D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN, 64, 48, PassTargetSize::AsShown));
        frame->SetClearValues(D3DCLEAR_TARGET, 0xFF336699u, 1.0f);

        const int32_t mesh = Render->Mesh_Add(MESH_SPRITE, "overlay", 1);
        T3D_VertexArray vertices(4, ZeroInputVertex());
        const float corners[4][4] = {
            {-0.5f, -0.5f, 0, 0}, {63.5f, -0.5f, 1, 0}, {63.5f, 47.5f, 1, 1}, {-0.5f, 47.5f, 0, 1}};
        for (size_t i = 0; i < 4; ++i) {
            vertices[i].Position = {corners[i][0], corners[i][1], 0.0f};
            vertices[i].TexCoord0 = {corners[i][2], corners[i][3]};
            vertices[i].Color = 0xFFFFFFFFu;
        }
        Render->Mesh_Get(mesh)->ImportGeometry(vertices, {0, 2, 1, 0, 3, 2});
        Render->Mesh_Get(mesh)->Update(true);
        overlay = Scene->GetMesh(Scene->AddMesh(mesh, "overlay"));
        overlay->NoCulling = 1;
        overlay->Textures.push_back(T3D_SceneMeshTexture{gui->Target, 0, 1, 1});
        overlay->SetShader(InterfaceShader("Sprite_VS.bin"), "FRAME", SHADER_VERTEX);
        overlay->SetShader(InterfaceShader("Sprite_PS.bin"), "FRAME", SHADER_PIXEL);
        overlay->SetState(StateMask{F::Cull}, StateValue{FieldValue(TCullMode::None)});
        overlay->SetState(StateMask{F::Filter(0)}, StateValue{FieldValue(TTextureFilter::Linear)});
        overlay->SetState(StateMask{F::AlphaMode}, StateValue{AlphaModeBits(TAlphaMode::Blend)});
        overlay->SetState(StateMask{F::SourceBlend}, StateValue{FieldValue(TSourceBlend::One)});
        overlay->SetState(StateMask{F::DestBlend}, StateValue{FieldValue(TDestBlend::InverseSourceAlpha)});
        overlay->SetState(StateMask{F::DepthTest}, StateValue{FieldValue(TDepthTest::Always)});
        overlay->SetState(StateMask{F::DepthWrite}, StateValue{FieldValue(TDepthWrite::Off)});
        overlay->TargetOverlay = 1;
        Scene->SortByPass("FRAME");

        copy = Render->Texture_CreateTarget(TEXTURE_OFFSCREEN, 64, 48, 1, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    }

    int32_t Sprite(float width, float height, uint32_t rgb, uint8_t alpha) {
        const int32_t index = Render->Sprite_Add(width, height);
        T3D_Sprite& sprite = *Render->Sprite_Get(index);
        sprite.SetShader(InterfaceShader("Sprite_VS.bin"), "GUI", SHADER_VERTEX);
        sprite.SetShader(Dir.Write("Colour_PS.bin", ColourPixelShader), "GUI", SHADER_PIXEL);
        sprite.SetState(StateMask{F::Cull}, StateValue{FieldValue(TCullMode::None)});
        sprite.SetColor(rgb, -1);
        sprite.SetAlpha(alpha, -1);
        return index;
    }

    // Draws the frame with the 2D list of the sprites at their places; the pixels of the frame and the
    // pixel shader's runs of the drawing.
    std::vector<uint32_t> Draw(const std::vector<std::array<int32_t, 3>>& sprites, uint64_t& runs) {
        for (const auto& [sprite, x, y] : sprites)
            Render->Scene_DrawSprite(sceneIndex, sprite, static_cast<float>(x), static_cast<float>(y), -1);
        EXPECT_TRUE(StartPipelineCounting(Render->Device));
        Scene->Render(false);
        const TPipelineCounts counts = StopPipelineCounting(Render->Device);
        runs = counts.PixelShaderRuns;
        Render->Texture_CopyTarget(frame->Target, copy);
        std::vector<uint32_t> pixels;
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x)
                pixels.push_back(ReadRgb(*Render, copy, x, y));
        return pixels;
    }

    // The pixel shader's runs of drawing the frame alone over what the interface target holds.
    uint64_t FrameRuns() {
        Scene->EnablePass("GUI", false);
        uint64_t runs = 0;
        Draw({}, runs);
        return runs;
    }

    TempDir Dir;
    int32_t sceneIndex = -1;
    T3D_Scene* Scene = nullptr;
    T3D_RenderPass* gui = nullptr;
    T3D_RenderPass* frame = nullptr;
    T3D_SceneMesh* overlay = nullptr;
    int32_t copy = -1;
};

TEST_F(GlTargetOverlayTest, OnlyWhatTheInterfaceDrewIsLaidOverAndThePictureStaysTheSame) {
    // An opaque panel at the top left, a half-transparent one at the bottom right of the interface, and one
    // across the edge of the panel's tiles (32 pixels a tile), which would show a pixel drawn twice.
    const int32_t panel = Sprite(30, 20, 0xFF8040u, 255);
    const int32_t glass = Sprite(16, 16, 0x20C0FFu, 128);
    const std::vector<std::array<int32_t, 3>> sprites{{panel, 4, 6}, {glass, 72, 50}, {glass, 4, 26}};
    uint64_t runs = 0;
    const std::vector<uint32_t> overlaid = Draw(sprites, runs);
    // The panel shows where it lies (its centre at interface pixel 19, 16: frame pixel 12, 10); the frame
    // far from both keeps its clear colour.
    EXPECT_EQ(overlaid[10 * 64 + 12], 0xFF8040u);
    EXPECT_EQ(overlaid[30 * 64 + 24], 0x336699u);
    const uint64_t overlaidRuns = FrameRuns();

    overlay->TargetOverlay = 0;
    Scene->EnablePass("GUI", true);
    EXPECT_EQ(Draw(sprites, runs), overlaid);
    // The whole quad shades the whole frame; laid over the tiles the panels touched, far less.
    EXPECT_LT(overlaidRuns, FrameRuns() * 4 / 5);
}

TEST_F(GlTargetOverlayTest, AnInterfaceThatDrewNothingLaysNothingOver) {
    uint64_t runs = 0;
    const std::vector<uint32_t> pixels = Draw({}, runs);
    EXPECT_EQ(runs, 0u);
    EXPECT_EQ(pixels, std::vector<uint32_t>(64 * 48, 0x336699u));
}

TEST_F(GlTargetOverlayTest, ATargetWrittenSinceItsDrawingIsLaidOverWhole) {
    const int32_t panel = Sprite(30, 20, 0xFF8040u, 255);
    uint64_t runs = 0;
    Draw({{panel, 4, 6}}, runs);
    // Something else wrote the interface target after its pass drew it: what it holds is not known.
    Render->Textures.Get(gui->Target)->ContentSerial = T3D_Render::NextContentSerial();
    const uint64_t afterWrite = FrameRuns();
    overlay->TargetOverlay = 0;
    EXPECT_EQ(afterWrite, FrameRuns());
}

} // namespace
