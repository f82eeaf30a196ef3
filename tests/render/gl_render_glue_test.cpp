// The render glue on the OpenGL device with the run folder's sample data: an image sprite and a line
// of the interface font set drawn through the interface pass with the game's sprite shaders and the
// glue's sprite states.
#include "engine/main_window.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "render/d3d_check.h"
#include "render/font.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/sprite.h"
#include "render/textures.h"

#include <gtest/gtest.h>

using namespace d3d9;

namespace {

// Draws a tinted picture and a line of text through a one-pass 2D scene on a 64 by 64 window, then
// checks the target's pixels. The window, renderer, settings and paths are module globals, so the
// fixture resets modules on both sides of a test. A test builds the scene first, queues sprites by
// the scene's index, renders once and only then reads the target. The reading goes through an
// offscreen copy, which gives plain RGB values to compare.
win32::LRESULT WindowProc(win32::HWND window, win32::UINT message, win32::WPARAM wParam,
                          win32::LPARAM lParam) {
    return win32::DefWindowProc(window, message, wParam, lParam);
}

// Holds no alpha, so it compares directly with the values from ReadTarget; InterfaceScene adds the
// opaque alpha byte for the clear.
constexpr uint32_t Background = 0x0000FFu;

class GlRenderGlueTest : public testing::Test {
protected:
    void SetUp() override {
        ResetSystemModule();
        ResetD3DCheck();
        ResetRenderDeviceModule();
        ResetMainWindowModule();
        ResetRenderGlue();
        ResetRenderSettings();
        ResetSupportFolders();
        CreateMainWindow(64, 64, WindowProc, false, "GlRenderGlueTest");
        // A failed assertion leaves SetUp before StartRender can get a null window. TearDown still
        // runs then, which is why it tests MainRender first.
        ASSERT_NE(MainWindow, nullptr);
        AntiAliasing = false;
        StartRender(MainWindow, 64, 64, false);
        // Both paths need their trailing separator, because file and folder names are appended to
        // them directly.
        InterfacePath = std::string(VELMORA_RUN_FOLDER) + "/Interface\\";
        ShadersPath = InterfacePath + "Shaders\\";
    }
    void TearDown() override {
        if (MainRender)
            MainRender->Destroy();
        ResetRenderGlue();
        ResetRenderSettings();
        ResetSupportFolders();
        ResetMainWindowModule();
        ResetD3DCheck();
        ResetSystemModule();
    }

    // The interface scene: one pass into a target cleared to the background, drawing the 2D list.
    T3D_Scene& InterfaceScene() {
        T3D_Scene& scene = *MainRender->Scene_Get(MainRender->Scene_Add("2D"));
        T3D_RenderPass& gui = *scene.Pass(scene.AddPass("GUI", D3DFMT_A8R8G8B8, 0, 64, 64));
        // The 1 is D3DCLEAR_TARGET: colour alone is cleared.
        gui.SetClearValues(1, 0xFF000000u | Background, 1.0f);
        gui.SetDraw2D(true);
        return scene;
    }

    // The pass's target read back: pixel (x, y) as 0xRRGGBB.
    std::vector<uint32_t> ReadTarget(const T3D_Scene& scene) {
        const int32_t copy =
            MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, 64, 64, 1, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
        MainRender->Texture_CopyTarget(scene.FindPass("GUI")->Target, copy);
        std::vector<uint32_t> pixels;
        for (int32_t y = 0; y < 64; ++y) {
            for (int32_t x = 0; x < 64; ++x) {
                uint8_t bytes[4] = {};
                MainRender->Texture_ReadPixel(copy, x, y, bytes);
                // The bytes lie in memory as blue, green, red, alpha. FF 00 00 therefore packs to
                // 0x0000FF, the background, and alpha is dropped.
                pixels.push_back(uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16);
            }
        }
        return pixels;
    }
};

TEST_F(GlRenderGlueTest, ImageSpriteAndFontSetTextDrawThroughTheInterfacePass) {
    T3D_Scene& scene = InterfaceScene();
    const int32_t picture = NewImageSprite(InterfacePath + "White", 1);
    T3D_Sprite& white = *MainRender->Sprite_Get(picture);
    white.SetSize(0, 10, 8);
    white.SetColor(0xFF0000u, -1);
    // At (4, 4) with a size of 10 by 8 the picture covers columns 4 to 13 and rows 4 to 11.
    MainRender->Scene_DrawSprite(scene.Index, picture, 4, 4, -1);

    LoadFontSet(InterfacePath + "Common\\Fonts\\");
    const int32_t text = NewShaderSprite();
    MainRender->Font_Get(UIFonts[25])->PrintAnsi("Tarn", text, FontSpacingDefault, 0xFFFFFFFFu);
    const T3D_Sprite& line = *MainRender->Sprite_Get(text);
    // The size comes from printing the text; with no width the text box below would be
    // meaningless.
    ASSERT_GT(line.Width, 0.0f);
    MainRender->Scene_DrawSprite(scene.Index, text, 20, 30, -1);
    scene.Render(false);

    const std::vector<uint32_t> pixels = ReadTarget(scene);
    auto at = [&](int32_t x, int32_t y) { return pixels[static_cast<size_t>(y * 64 + x)]; };
    EXPECT_EQ(at(8, 8), 0xFF0000u);    // inside the picture
    EXPECT_EQ(at(15, 13), Background); // beside it
    EXPECT_EQ(at(2, 2), Background);
    int ink = 0;
    int strays = 0;
    const auto right = static_cast<int32_t>(20 + line.Width);
    const auto bottom = static_cast<int32_t>(30 + line.Height);
    for (int32_t y = 0; y < 64; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
            // Both boxes are one pixel wider than the sprites on each side, so softened edges do
            // not count as strays.
            const bool inText = x >= 19 && x <= right && y >= 29 && y <= bottom;
            const bool inPicture = x >= 3 && x <= 14 && y >= 3 && y <= 12;
            if (at(x, y) == Background)
                continue;
            // Any colour other than the background is ink, so half-covered glyph edges count as
            // well as full white.
            if (inText)
                ++ink;
            else if (!inPicture)
                ++strays;
        }
    }
    EXPECT_GT(ink, 20); // the glyphs are blended over the background
    EXPECT_EQ(strays, 0);
}

} // namespace
