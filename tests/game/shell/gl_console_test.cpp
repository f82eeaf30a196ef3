// The developer console drawn for real on the OpenGL device over a plain window, through the interface
// scene's 2D list as the game draws it: the pane backgrounds, the sample console fonts and the version
// label. The frame is saved as "gl_console_frame.tga" in the test's working folder for a person to look
// at.
#include "engine/game_clock.h"
#include "engine/main_window.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/shell/console.h"
#include "game/shell/shell_services.h"
#include "gui/gui.h"
#include "platform/win32/virtual_keys.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/screenshot.h"
#include "render/textures.h"
#include "tests/support/gl_window_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/writers/image_files.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace d3d9;

namespace {

// A square frame: the copy of the pass's target must have the target's allocated size.
constexpr int32_t W = 640;
constexpr int32_t H = 640;
constexpr uint32_t Background = 0x000080u;

uint32_t ticks = 0;
uint32_t Ticks() {
    return ticks;
}

class GlConsole : public GlWindowTest {
protected:
    GlConsole() : GlWindowTest(W, H) {}
    void SetUp() override {
        ResetRenderGlue();
        ResetRenderSettings();
        ResetSupportFolders();
        ResetGuiModule();
        GlWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        AntiAliasing = false;
        StartRender(MainWindow, W, H, false);
        const std::string runInterface = std::string(VELMORA_RUN_FOLDER) + "/Interface";
        ShadersPath = runInterface + "\\Shaders\\";
        // The console's folder of an interface of the test's own: the sample console fonts, and as the
        // background a mid-grey picture whose every byte is 0x80, alpha included.
        std::filesystem::copy(runInterface + "/Console", dir.Path() / "Console");
        dir.Write("Console/Bkg.tga", WriteSolidTga(16, 16, 0x80));
        InterfacePath = dir.Folder();
        GuiWidth = W;
        GuiHeight = H;
        previousTick = SetTickSource(Ticks);
        ticks = 1000;
        ResetGameClock();
        ResetShellServices();
    }
    void TearDown() override {
        ResetConsole();
        SetTickSource(previousTick);
        ResetGameClock();
        GUIProcessor = nullptr;
        if (MainRender)
            MainRender->Destroy();
        ResetRenderGlue();
        ResetRenderSettings();
        ResetSupportFolders();
        ResetGuiModule();
        GlWindowTest::TearDown();
    }

    TempDir dir;
    TickSource previousTick = nullptr;
};

} // namespace

TEST_F(GlConsole, TheOpenConsoleShowsItsPanesAndTheVersionLabel) {
    T3D_Scene& scene = *MainRender->Scene_Get(MainRender->Scene_Add("2D"));
    T3D_RenderPass& gui = *scene.Pass(scene.AddPass("GUI", D3DFMT_A8R8G8B8, 0, W, H));
    gui.SetClearValues(1, 0xFF000000u | Background, 1.0f);
    gui.SetDraw2D(true);
    // A plain window on top, drawing into the interface scene.
    TGUI_Processor processor("Console test");
    TGUI_Window window(MainRender, "Plain_Window");
    window.Scene = scene.Index;
    processor.TopWindow = &window;
    GUIProcessor = &processor;

    InitConsole();
    ASSERT_EQ(ConsoleState.load(), ConsoleHidden);
    KeyStates[win32::VK_OEM_3].Released = 1;
    DrawDebugOverlay();
    KeyStates[win32::VK_OEM_3] = TKeyState{};
    ticks = 1300;
    ExecuteConsoleCommand(u"help");
    ExecuteConsoleCommand(u"Привет");
    DrawDebugOverlay();
    ASSERT_EQ(ConsoleState.load(), ConsoleOpen);
    scene.Render(false);

    const int32_t copy =
        MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, W, H, 1, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    MainRender->Texture_CopyTarget(gui.Target, copy);
    const std::filesystem::path frame = std::filesystem::current_path() / "gl_console_frame.tga";
    EXPECT_TRUE(SaveTextureTGA(*MainRender, copy, frame.string(), win32::RECT{0, 0, W, H}));
    RecordProperty("frame", frame.string());

    auto pixel = [&](int32_t x, int32_t y) { return ReadRgb(*MainRender, copy, x, y); };
    // The picture at alpha 210 over the dark blue: about 53 in red and green (64 at full alpha). The
    // points lie in the frames around the statistics, log, command line and object panes.
    for (const auto& [x, y] :
         {std::pair{195, 155}, std::pair{205, 130}, std::pair{205, 150}, std::pair{445, 155}}) {
        const uint32_t p = pixel(x, y);
        EXPECT_NEAR(static_cast<int>(p >> 16 & 0xFF), 53, 4) << x << "," << y;
        EXPECT_NEAR(static_cast<int>(p >> 8 & 0xFF), 53, 4) << x << "," << y;
    }
    // Outside the console the window's blue is untouched.
    EXPECT_EQ(pixel(320, 300), Background);
    // The version label's ink in the top right corner.
    int light = 0;
    for (int32_t y = 2; y < 20; ++y)
        for (int32_t x = 540; x < 640; ++x)
            light += (pixel(x, y) >> 16 & 0xFF) > 160 ? 1 : 0;
    EXPECT_GT(light, 20);
    // The log's text inside the log pane.
    int text = 0;
    for (int32_t y = 0; y < 127; ++y)
        for (int32_t x = 212; x < 428; ++x)
            text += (pixel(x, y) >> 16 & 0xFF) > 160 ? 1 : 0;
    EXPECT_GT(text, 50);
    GUIProcessor = nullptr;
}
