// The "2D" scene of the interface on the OpenGL device: the interface drawn in GUI units and scaled to a
// small window, the GUI target copied unblended and the blur's source picture.
#include "game/shell/scene_2d.h"

#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/shell/game_start.h"
#include "gui/gui.h"
#include "render/mesh.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/shaders.h"
#include "render/sprite.h"
#include "render/textures.h"
#include "tests/support/gl_window_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace d3d9;

namespace {

// A 320 x 180 window: its GUI space is 1866 x 1050 units.
constexpr int32_t W = 320;
constexpr int32_t H = 180;

class GlScene2D : public GlWindowTest {
protected:
    GlScene2D() : GlWindowTest(W, H) {}
    void SetUp() override {
        ResetRenderGlue();
        ResetRenderSettings();
        ResetSupportFolders();
        GlWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        StartInterfaceRender(std::string(VELMORA_RUN_FOLDER) + "/");
        LandscapeShadersPath = GamePath + "Landscape\\Shaders\\";
        const TGuiSpace space = ComputeGuiSpace(W, H);
        GuiScaled = true;
        GuiPassName = "GUI";
        GuiWidth = space.Width;
        GuiHeight = space.Height;
    }
    void TearDown() override {
        if (MainRender)
            MainRender->Destroy();
        ResetRenderGlue();
        ResetRenderSettings();
        ResetSupportFolders();
        GlWindowTest::TearDown();
    }

    // A white sprite of the GUI pass, tinted, drawn at a GUI position.
    void DrawPanel(int32_t scene, float x, float y, int32_t width, int32_t height, uint32_t color) {
        const int32_t sprite = MainRender->Sprite_Add(width, height);
        T3D_Sprite& panel = *MainRender->Sprite_Get(sprite);
        panel.SetTextureSlotFile(InterfacePath + "White.tga", 0, true);
        panel.SetShader(ShadersPath + "Sprite_VS.bin", "GUI", SHADER_VERTEX);
        panel.SetShader(ShadersPath + "Sprite_PS.bin", "GUI", SHADER_PIXEL);
        panel.SetState(StateMask{RenderStateField::Cull}, StateValue{FieldValue(TCullMode::None)});
        panel.SetState(StateMask{RenderStateField::DepthTest}, StateValue{FieldValue(TDepthTest::Always)});
        panel.SetColor(color, -1);
        MainRender->Scene_DrawSprite(scene, sprite, x, y, -1);
    }

    // The back buffer's pixels as 0xRRGGBB, read through a system-memory copy.
    void ReadBackBuffer(const std::function<void(std::function<uint32_t(int32_t, int32_t)>)>& check) {
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(MainRender->BackBuffer->GetDesc(&desc), D3D_OK);
        IDirect3DSurface9* copy = nullptr;
        ASSERT_EQ(MainRender->Device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                                  D3DPOOL_SYSTEMMEM, &copy, nullptr),
                  D3D_OK);
        ASSERT_EQ(MainRender->Device->GetRenderTargetData(MainRender->BackBuffer, copy), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(copy->LockRect(&locked, nullptr, 0), D3D_OK);
        check([&](int32_t x, int32_t y) {
            const auto* row = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch;
            return uint32_t{row[4 * x]} | uint32_t{row[4 * x + 1]} << 8 | uint32_t{row[4 * x + 2]} << 16;
        });
        copy->UnlockRect();
        copy->Release();
    }
};

TEST_F(GlScene2D, PassesBlurGuiAndMainWithTheGuiTargetOfTheGuiSpace) {
    ASSERT_EQ(GuiWidth, 1866);
    ASSERT_EQ(GuiHeight, 1050);
    const int32_t index = Create2DScene(*MainRender, W, H);
    T3D_Scene& scene = *MainRender->Scene_Get(index);
    ASSERT_EQ(scene.PassCount(), 3);
    EXPECT_EQ(scene.Pass(0)->Name, "BLUR");
    EXPECT_EQ(scene.Pass(1)->Name, "GUI");
    EXPECT_EQ(scene.Pass(2)->Name, "MAIN");
    // The blur runs only in the frames a screen switches it on.
    EXPECT_EQ(scene.PassEnabled[0], 0);
    EXPECT_EQ(scene.PassEnabled[1], 1);
    const T3D_RenderPass& gui = *scene.Pass(1);
    EXPECT_EQ(gui.Width, 1866);
    EXPECT_EQ(gui.Height, 1050);
    // The interface target is the interface space itself, and neither it nor the blur's has a depth
    // buffer: nothing drawn into them tests depth.
    const T3D_Texture& guiTarget = *MainRender->Texture_InUse(gui.Target);
    EXPECT_EQ(guiTarget.Width, 1866);
    EXPECT_EQ(guiTarget.Height, 1050);
    EXPECT_EQ(guiTarget.DepthSurface, nullptr);
    EXPECT_EQ(MainRender->Texture_InUse(scene.Pass(0)->Target)->DepthSurface, nullptr);
    EXPECT_EQ(gui.Draw2D, 1);
    EXPECT_EQ(scene.Pass(2)->Draw2D, 0);
    EXPECT_EQ(scene.Pass(2)->Target, -1);
    ASSERT_EQ(scene.Pass(2)->Textures.size(), 1u);
    EXPECT_EQ(scene.Pass(2)->Textures[0].Texture, gui.Target);
    ASSERT_EQ(scene.Pass(1)->Textures.size(), 1u);
    EXPECT_EQ(scene.Pass(1)->Textures[0].Texture, scene.Pass(0)->Target);
    EXPECT_NE(scene.Constants.Find("Blur_Radius"), nullptr);
    EXPECT_NE(scene.Constants.Find("Source_Size"), nullptr);

    const int32_t mesh = CreateGuiQuadMesh(*MainRender, W, H);
    ASSERT_EQ(MainRender->Mesh_Find("GUI_Quad_Mesh"), MainRender->Mesh_Get(mesh));
    EXPECT_EQ(MainRender->Mesh_Get(mesh)->VertexCount, 4);
}

// The interface is laid out in GUI units: a panel over the bottom-right quarter of the GUI space covers
// the bottom-right quarter of the window, whatever the window's size.
TEST_F(GlScene2D, TheInterfaceInGuiUnitsIsScaledToTheWindow) {
    const int32_t index = Create2DScene(*MainRender, W, H);
    T3D_Scene& scene = *MainRender->Scene_Get(index);
    DrawPanel(index, 933, 525, 933, 525, 0x30C060u);
    DrawPanel(index, 0, 0, 187, 105, 0xE02020u); // a tenth of each edge at the top left
    scene.Render(false);

    ReadBackBuffer([](const std::function<uint32_t(int32_t, int32_t)>& pixel) {
        EXPECT_EQ(pixel(W - 3, H - 3), 0x30C060u);
        EXPECT_EQ(pixel(W / 2 + 2, H / 2 + 2), 0x30C060u);
        EXPECT_EQ(pixel(W / 2 - 3, H / 2 - 3), 0x000000u);
        EXPECT_EQ(pixel(W / 2 + 2, H / 2 - 3), 0x000000u);
        EXPECT_EQ(pixel(W / 2 - 3, H - 1), 0x000000u);
        EXPECT_EQ(pixel(0, 0), 0xE02020u);
        EXPECT_EQ(pixel(W / 10 - 3, H / 10 - 3), 0xE02020u);
        EXPECT_EQ(pixel(W / 10 + 2, H / 10 + 2), 0x000000u);
    });
}

// The window shows the GUI target as it is: a half-transparent white panel over the black GUI target
// is mid grey on the window. The copy to the window is opaque, also after sprites left blending on (a
// blended copy would darken it by the target's alpha).
TEST_F(GlScene2D, TheWindowShowsTheGuiTargetUnblended) {
    const int32_t index = Create2DScene(*MainRender, W, H);
    T3D_Scene& scene = *MainRender->Scene_Get(index);
    const int32_t sprite = MainRender->Sprite_Add(933, 525);
    T3D_Sprite& panel = *MainRender->Sprite_Get(sprite);
    panel.SetTextureSlotFile(InterfacePath + "White.tga", 0, true);
    panel.SetShader(ShadersPath + "Sprite_VS.bin", "GUI", SHADER_VERTEX);
    panel.SetShader(ShadersPath + "Sprite_PS.bin", "GUI", SHADER_PIXEL);
    panel.SetState(StateMask{RenderStateField::Cull}, StateValue{FieldValue(TCullMode::None)});
    panel.SetState(StateMask{RenderStateField::DepthTest}, StateValue{FieldValue(TDepthTest::Always)});
    // Blended by its alpha, as the interface's sprites are.
    panel.SetState(StateMask{RenderStateField::AlphaMode}, StateValue{AlphaModeBits(TAlphaMode::Blend)});
    panel.SetState(StateMask{RenderStateField::SourceBlend},
                   StateValue{FieldValue(TSourceBlend::SourceAlpha)});
    panel.SetState(StateMask{RenderStateField::DestBlend},
                   StateValue{FieldValue(TDestBlend::InverseSourceAlpha)});
    panel.SetColor(0xFFFFFFu, -1);
    panel.SetAlpha(0x80, -1);
    MainRender->Scene_DrawSprite(index, sprite, 0, 0, -1);
    scene.Render(false);
    ReadBackBuffer([](const std::function<uint32_t(int32_t, int32_t)>& pixel) {
        const uint32_t p = pixel(10, 10);
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(static_cast<int>((p >> shift) & 0xFF), 0x80, 3) << std::hex << p;
        EXPECT_EQ(pixel(W - 3, H - 3), 0x000000u);
    });
}

// The blur starts switched off, and its target (a window-sized picture) takes no memory until a screen
// first blurs: meanwhile the interface pass reads it as transparent black, so the window shows the
// interface over black. The first blurring makes it.
TEST_F(GlScene2D, TheBlursTargetIsMadeWhenTheBlurFirstRuns) {
    const int32_t index = Create2DScene(*MainRender, W, H);
    T3D_Scene& scene = *MainRender->Scene_Get(index);
    const int32_t blurTarget = scene.Pass(0)->Target;
    DrawPanel(index, 933, 525, 933, 525, 0x30C060u);
    const int32_t bytesBefore = MainRender->TextureBytes;
    scene.Render(false);
    EXPECT_EQ(MainRender->Textures.Get(blurTarget)->Texture, nullptr);
    EXPECT_EQ(MainRender->TextureBytes - bytesBefore, 0);
    ReadBackBuffer([](const std::function<uint32_t(int32_t, int32_t)>& pixel) {
        EXPECT_EQ(pixel(W - 3, H - 3), 0x30C060u);
        EXPECT_EQ(pixel(3, 3), 0x000000u);
    });

    scene.EnablePass("BLUR", true);
    scene.Render(false);
    EXPECT_NE(MainRender->Textures.Get(blurTarget)->Texture, nullptr);
}

// The blur reads the picture the screens draw behind their dialogs: while it runs, the window shows
// that picture (a plain colour stays the same colour when blurred); without a source it has none.
TEST_F(GlScene2D, TheBlurShowsItsSourcePicture) {
    const int32_t source =
        MainRender->Texture_CreateTarget(TEXTURE_RENDERTARGET, W, H, 1, D3DFMT_X8R8G8B8, D3DFMT_D24S8);
    ASSERT_GE(source, 0);
    IDirect3DDevice9& device = *MainRender->Device;
    ASSERT_EQ(device.SetRenderTarget(0, MainRender->Textures.Get(source)->Surface), D3D_OK);
    ASSERT_EQ(device.Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF3080C0u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device.SetRenderTarget(0, MainRender->BackBuffer), D3D_OK);

    const int32_t index = Create2DScene(*MainRender, W, H, source);
    T3D_Scene& scene = *MainRender->Scene_Get(index);
    EXPECT_EQ(BlurSourceTexture(scene), source);
    scene.EnablePass("BLUR", true);
    scene.Render(false);
    scene.EnablePass("BLUR", false);
    ReadBackBuffer([](const std::function<uint32_t(int32_t, int32_t)>& pixel) {
        for (const auto& [x, y] : {std::pair{W / 2, H / 2}, std::pair{10, 10}, std::pair{W - 10, H - 10}}) {
            const uint32_t p = pixel(x, y);
            EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0x30, 2) << x << "," << y;
            EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 0x80, 2) << x << "," << y;
            EXPECT_NEAR(static_cast<int>(p & 0xFF), 0xC0, 2) << x << "," << y;
        }
    });

    // The picture stays in the blur's target while the blur is off.
    scene.Render(false);
    ReadBackBuffer([](const std::function<uint32_t(int32_t, int32_t)>& pixel) {
        EXPECT_NEAR(static_cast<int>(pixel(W / 2, H / 2) & 0xFF), 0xC0, 2);
    });

    EXPECT_EQ(BlurSourceTexture(*MainRender->Scene_Get(Create2DScene(*MainRender, W, H))), -1);
}

} // namespace
