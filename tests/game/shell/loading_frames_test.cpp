// The loading screen in scripted frames through the real window layer, on the recording device and the
// sample data of the run folder, while the options step (the screens' set-up call, a fake here) holds the
// loading thread: the console key opens the console during loading, and closing the window during loading
// shuts down in order (the thread finishes, its real content load included, before the event log is
// written back).
#include "engine/main_window.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/campaign/ai_rules.h"
#include "game/core/content_module.h"
#include "game/core/content_paths.h"
#include "game/core/game_texts.h"
#include "game/core/unit_types.h"
#include "game/shell/console.h"
#include "game/shell/event_log.h"
#include "game/shell/frame_tick.h"
#include "game/shell/game_start.h"
#include "game/shell/hint_frames.h"
#include "game/shell/input_record.h"
#include "game/shell/scene_2d.h"
#include "game/shell/screen_utils.h"
#include "game/shell/shell_services.h"
#include "game/shell/sound_tables.h"
#include "gui/gui_graphic_window.h"
#include "platform/win32/window.h"
#include "render/particle.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"
#include "render/textures.h"
#include "tests/support/content_fixtures.h"
#include "tests/support/halt_catcher.h"
#include "tests/support/screen_driver.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::mutex eventsLock;
std::vector<std::string> events;
std::atomic<bool> releaseLoad{false};
// The map scene's colour target the start-up is told of.
int32_t mapColourTarget = -1;
// The gameplay event log's file in the test's own user folder.
std::filesystem::path eventLogFile;

void Note(const std::string& event) {
    std::lock_guard lock(eventsLock);
    events.push_back(event);
}

// The options step holds the thread until the test releases it.
void HeldOptionsLoad() {
    Note("options begin");
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!releaseLoad.load() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    Note(std::filesystem::exists(eventLogFile) ? "options end after the event log was written"
                                               : "options end");
}

// The content load, the thread's next step, has filled the tables.
void ContentLoaded() {
    if (UnitTypeCount > 0)
        Note(std::filesystem::exists(eventLogFile) ? "content loaded after the event log was written"
                                                   : "content loaded");
}

class LoadingFrames : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        if (HasFatalFailure())
            return;
        ResetGameStart();
        ResetRenderGlue();
        ResetRenderSettings();
        ResetSupportFolders();
        ResetShellServices();
        ResetConsole();
        ResetFrameTick();
        events.clear();
        releaseLoad = false;
        MainRender = Render;
        MainRenderExists = true;
        GUIProcessor = Processor.get();
        UseGameFolder(std::string(VELMORA_RUN_FOLDER) + "/");
        InitContentGlobals();
        SetContentLanguage(LangEng);
        ScreenWidth = 640;
        ScreenHeight = 480;
        const TGuiSpace space = ComputeGuiSpace(ScreenWidth, ScreenHeight);
        GuiScaled = true;
        GuiPassName = "GUI";
        GuiWidth = space.Width;
        GuiHeight = space.Height;
        SetLanguageKeys("ENG");
        ASSERT_TRUE(TextsIni.Load(GamePath + "Config/Texts.ini"));
        TextsIni.SelectSection("Texts");
        OptionsIni.LoadFromText("[Main]\nLoading_ProgressBarSize=0\n");
        OptionsIni.SelectSection("Main");
        ShellServices.LoadGameOptions = HeldOptionsLoad;
        // The step after the content load (the map's light options) notes the loaded tables.
        ShellServices.LoadMapLightOptions = ContentLoaded;
        // The sound database is not what these frames are about.
        SoundEnabled = false;
        // The event log goes to a user folder of the test's own, with the "Velmora" folder it is written to.
        const char* home = std::getenv("XDG_DATA_HOME");
        savedHome = home == nullptr ? std::string() : home;
        setenv("XDG_DATA_HOME", userHome.Path().c_str(), 1);
        std::filesystem::create_directories(userHome.Path() / "Velmora");
        eventLogFile = userHome.Path() / "Velmora" / "Velmora_beta.dat";
        mapColourTarget = Render->Texture_CreateTarget(TEXTURE_RENDERTARGET, ScreenWidth, ScreenHeight, 1,
                                                       d3d9::D3DFMT_X8R8G8B8, d3d9::D3DFMT_D24S8);
        ShellServices.MapColourTarget = [] { return mapColourTarget; };
        InitLoadingScreen();
        OpenRoot(LoadingWindow);
    }
    void TearDown() override {
        releaseLoad = true;
        WaitForLoadingThread();
        ResetAIOptions();
        ResetContentModule();
        ResetConsole();
        ResetGameStart();
        OptionsIni.Clear();
        ResetShellServices();
        ResetFrameTick();
        ResetGameTexts();
        ResetHintModule();
        ResetSoundTables();
        ResetEventLog();
        if (savedHome.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", savedHome.c_str(), 1);
        MainRender = nullptr;
        MainRenderExists = false;
        ResetRenderGlue();
        ResetRenderSettings();
        ResetSupportFolders();
        GuiFixture::TearDown();
    }

    // Frames until the condition holds (at most about ten seconds).
    bool FramesUntil(const std::function<bool()>& condition) {
        for (int i = 0; i < 2000 && !condition(); ++i) {
            RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return condition();
    }
    std::vector<std::string> Events() {
        std::lock_guard lock(eventsLock);
        return events;
    }
    TempDir userHome;
    std::string savedHome;
};

// The dialogs' blurred background is made from the map's picture, from the start.
TEST_F(LoadingFrames, TheBlurOfThe2DSceneReadsTheMapsColourTarget) {
    ASSERT_GE(mapColourTarget, 0);
    const T3D_Scene* scene = Render->Scene_Find("2D");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(BlurSourceTexture(*scene), mapColourTarget);
}

// The background picture's particle effect runs on the loading screen, every frame.
TEST_F(LoadingFrames, TheBackgroundsEffectAdvancesEveryFrame) {
    const TParticleEffect saved = BackgroundEffect;
    BackgroundEffect = TParticleEffect{};
    BackgroundEffect.SystemsCount = 1;
    BackgroundEffect.Systems.resize(1);
    BackgroundEffect.Systems[0].LastProcess = -12345;
    RunFrame();
    const int32_t first = BackgroundEffect.Systems[0].LastProcess;
    EXPECT_NE(first, -12345) << "the effect was not advanced";
    BackgroundEffect = saved;
}

TEST_F(LoadingFrames, TheConsoleKeyOpensTheConsoleWhileTheThreadLoads) {
    // The loading thread runs on its own: wait until it is inside its loads, too.
    ASSERT_TRUE(FramesUntil([this] { return ConsoleState.load() == ConsoleHidden && !Events().empty(); }));
    ASSERT_EQ(LoadingState.load(), TLoadingState::Running);
    KeyDown(SDL_SCANCODE_GRAVE);
    RunFrame();
    KeyUp(SDL_SCANCODE_GRAVE);
    RunFrame();
    const uint8_t state = ConsoleState.load();
    EXPECT_TRUE(state == ConsoleOpening || state == ConsoleOpen) << int(state);
    // Still loading: the options step has not ended.
    EXPECT_EQ(LoadingState.load(), TLoadingState::Running);
    EXPECT_EQ(Events(), std::vector<std::string>{"options begin"});
}

TEST_F(LoadingFrames, ClosingTheWindowDuringLoadingWaitsForTheThreadBeforeTheShutdownSteps) {
    ASSERT_TRUE(FramesUntil([this] { return !Events().empty(); }));
    win32::PostMessage(GetMainWindow(), win32::WM_CLOSE, 0, 0);
    bool quit = false;
    for (int i = 0; i < 100 && !quit; ++i)
        quit = Pump();
    ASSERT_TRUE(quit);
    EXPECT_EQ(LoadingState.load(), TLoadingState::Running);
    // The options step ends a little later, while the shutdown waits; the content load follows it.
    std::thread release([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        releaseLoad = true;
    });
    FinishGame();
    release.join();
    EXPECT_EQ(LoadingState.load(), TLoadingState::Reaped);
    EXPECT_EQ(Events(), (std::vector<std::string>{"options begin", "options end", "content loaded"}));
    EXPECT_TRUE(std::filesystem::exists(eventLogFile))
        << "the event log is written once the thread has ended";
}

} // namespace

namespace {

// The loading screen's tip frame of the sample Loading.ini stands only under a tip: a language without tip
// texts shows no empty frame.
TEST_F(LoadingFrames, TheTipFrameShowsOnlyUnderATip) {
    const auto frameVisible = [] {
        for (const TGUI_SpriteElement& element : LoadingWindow->SpriteElements)
            if (element.Name == "frame")
                return int(element.Visible);
        return -1;
    };
    AddTipList(*LoadingWindow);
    ShowLoadingTip(*LoadingWindow, u"");
    EXPECT_EQ(frameVisible(), 0) << "no tip: the frame is hidden";
    ShowLoadingTip(*LoadingWindow, u"Rest in towns.");
    EXPECT_EQ(frameVisible(), 1) << "a tip stands in its frame";
    ShowLoadingTip(*LoadingWindow, u"");
    EXPECT_EQ(frameVisible(), 0) << "hidden again without a tip";
}

// A damaged Loading.ini whose tip pane is a few pixels wide wraps a tip into more rows than the pane holds:
// the halt names the layout file, not only the list.
TEST_F(LoadingFrames, ATipOutgrowingADamagedPaneHaltsNamingLoadingIni) {
    LoadingWindow->SetValue("frame.width", "45", true);
    AddTipList(*LoadingWindow);
    try {
        ShowLoadingTip(*LoadingWindow, u"Heroes who rest in a town heal their wounded for a fee of gold.");
        ADD_FAILURE() << "no halt";
    } catch (const HaltException& e) {
        EXPECT_NE(e.Log.find("STRINGLIST OVERFLOW!"), std::string::npos) << e.Log;
        EXPECT_NE(e.Log.find("TGUI_StringList.Source="), std::string::npos) << e.Log;
        EXPECT_NE(e.Log.find("Loading.ini"), std::string::npos) << e.Log;
    }
}

} // namespace
