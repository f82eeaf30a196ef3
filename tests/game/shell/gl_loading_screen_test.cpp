// The loading screen drawn for real on the OpenGL device, on the sample data of the run folder, in a
// 640 x 360 window (GUI space 1866 x 1050): the bar holds exactly the width the progress gives and the
// tip's ink lies inside its frame. The GUI picture is saved as "gl_loading_screen.tga" in the test's
// working folder for a person to look at.
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/core/game_texts.h"
#include "game/shell/frame_tick.h"
#include "game/shell/game_start.h"
#include "game/shell/input_record.h"
#include "game/shell/shell_services.h"
#include "gui/gui.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_string_list.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/screenshot.h"
#include "render/textures.h"
#include "tests/support/gl_window_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace d3d9;

namespace {

constexpr int32_t W = 640;
constexpr int32_t H = 360;

class GlLoadingScreen : public GlWindowTest {
protected:
    GlLoadingScreen() : GlWindowTest(W, H) {}
    void SetUp() override {
        ResetGameStart();
        ResetRenderGlue();
        ResetRenderSettings();
        ResetSupportFolders();
        ResetGuiModule();
        ResetShellServices();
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
        ScreenWidth = W;
        ScreenHeight = H;
        SetLanguageKeys("ENG");
        ASSERT_TRUE(TextsIni.Load(GamePath + "Config/Texts.ini"));
        TextsIni.SelectSection("Texts");
        processor = std::make_unique<TGUI_Processor>("Loading test");
        GUIProcessor = processor.get();
    }
    void TearDown() override {
        LoadingState = TLoadingState::NotStarted;
        GUIProcessor = nullptr;
        ResetGameStart();
        processor.reset();
        OptionsIni.Clear();
        if (MainRender)
            MainRender->Destroy();
        ResetRenderGlue();
        ResetRenderSettings();
        ResetSupportFolders();
        ResetGuiModule();
        ResetFrameTick();
        ResetGameTexts();
        GlWindowTest::TearDown();
    }

    std::unique_ptr<TGUI_Processor> processor;
};

TEST_F(GlLoadingScreen, BarHoldsTheComputedWidthAndTheTipLiesInItsFrame) {
    // Half the expected bytes arrive after the window opened: a 64 x 64 picture of 16384 bytes.
    OptionsIni.LoadFromText("[Main]\nLoading_ProgressBarSize=32768\n");
    OptionsIni.SelectSection("Main");
    InitLoadingScreen();
    ASSERT_NE(LoadingWindow, nullptr);
    ASSERT_NE(LoadingTipList, nullptr);
    EXPECT_TRUE(LoadingTipList->Visible);
    EXPECT_GT(LoadingTipList->Count, 0);
    LoadingWindowProc(GUI_STATE_OPEN, LoadingWindow);
    MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, 64, 64, 1, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    // The thread counts as running, so the frame neither starts nor reaps one.
    LoadingState = TLoadingState::Running;
    LoadingWindowProc(GUI_STATE_ACTIVE, LoadingWindow);
    const int32_t width = LoadingBarWidth(16384, 32768);
    ASSERT_EQ(width, 115);

    T3D_Scene& scene = *MainRender->Scene_Find("2D");
    const T3D_RenderPass& gui = *scene.FindPass("GUI");
    const T3D_Texture& target = *MainRender->Textures.Get(gui.Target);
    const int32_t copy = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, target.Width, target.Height, 1,
                                                          D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    MainRender->Texture_CopyTarget(gui.Target, copy);
    const std::filesystem::path frame = std::filesystem::current_path() / "gl_loading_screen.tga";
    // Pictures are written into the build folder, whatever folder the program was started from.
    EXPECT_TRUE(std::filesystem::equivalent(frame.parent_path(), std::getenv("VELMORA_TEST_WORK_FOLDER")));
    EXPECT_FALSE(std::filesystem::equivalent(frame.parent_path(),
                                             std::filesystem::path(std::getenv("VELMORA_TEST_DATA")) / ".."));
    EXPECT_TRUE(SaveTextureTGA(*MainRender, copy, frame.string(), win32::RECT{0, 0, GuiWidth, GuiHeight}));
    RecordProperty("frame", frame.string());
    auto pixel = [&](int32_t x, int32_t y) { return ReadRgb(*MainRender, copy, x, y); };

    // The bar's middle row: the bar's picture over exactly `width` pixels, then the flat backing.
    const int32_t barX = LoadingWindow->GetValue("s_Bar.x");
    const int32_t barY = LoadingWindow->GetValue("s_Bar.y") + 7;
    ASSERT_GT(barX, 0);
    const uint32_t backing = pixel(barX - 1, barY);
    EXPECT_EQ(backing, 0x303848u);
    int32_t lit = 0;
    for (int32_t x = barX; x < barX + LoadingBarFullWidth; ++x)
        lit += pixel(x, barY) != backing ? 1 : 0;
    EXPECT_EQ(lit, width);
    EXPECT_NE(pixel(barX + width - 1, barY), backing);
    EXPECT_EQ(pixel(barX + width, barY), backing);

    // The tip's dark ink lies inside the frame, and only there.
    const int32_t fx = LoadingWindow->GetValue("frame.x"), fy = LoadingWindow->GetValue("frame.y");
    const int32_t fw = LoadingWindow->GetValue("frame.width"), fh = LoadingWindow->GetValue("frame.height");
    auto dark = [&](int32_t x, int32_t y) {
        const uint32_t p = pixel(x, y);
        return (p >> 16 & 0xFF) < 90 && (p >> 8 & 0xFF) < 90 && (p & 0xFF) < 90;
    };
    int32_t inside = 0;
    for (int32_t y = fy; y < fy + fh; ++y)
        for (int32_t x = fx; x < fx + fw; ++x)
            inside += dark(x, y) ? 1 : 0;
    EXPECT_GT(inside, 200);
    // The frame's own corner is free of ink: the text keeps the list's margins.
    EXPECT_FALSE(dark(fx + 5, fy + 5));
}

} // namespace
