// The game's start-up loading on the sample data of the run folder, on the OpenGL device (Mesa where
// there is no GPU) in a 1280 x 720 window: the loading screen's frames run on this thread while the
// loading thread fills the content tables, the shared meshes and sprites; the run ends in the frame in
// which the thread is reaped and the renderer's queue is empty. Reported: the total time and the
// longest main-thread frame ("longest_frame_ms"), and the frames run. The run folder is
// VELMORA_RUN_FOLDER, else "run" beside the benchmark's folder.
#include "bench/bench_window.h"
#include "engine/main_window.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "game/core/content_graphics.h"
#include "game/core/game_texts.h"
#include "game/shell/game_start.h"
#include "game/shell/input_record.h"
#include "game/shell/render_content_graphics.h"
#include "gui/gui.h"
#include "gui/gui_graphic_window.h"
#include "render/main_thread_jobs.h"
#include "render/render_device.h"
#include "render/render_glue.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

void SetGameFolders(const std::string& game) {
    GamePath = game;
    LandscapePath = GamePath + "Landscape\\";
    BuildingsPath = LandscapePath + "Buildings\\";
    ObjectsPath = LandscapePath + "Objects\\";
    TreesPath = LandscapePath + "Trees\\";
    LandscapeShadersPath = LandscapePath + "Shaders\\";
    PersonagesPath = GamePath + "Personages\\";
    WeaponsPath = PersonagesPath + "Weapons\\";
    ArenasPath = GamePath + "Arenas\\";
    ArenaShadersPath = ArenasPath + "Shaders\\";
    InterfacePath = GamePath + "Interface\\";
    WindowsPath = InterfacePath + "Windows\\";
    ShadersPath = InterfacePath + "Shaders\\";
    MusicPath = GamePath + "Music\\";
    BattleArenasPath = ArenasPath;
    ModelPersonagesPath = PersonagesPath;
}

void LoadingOnOpenGL(benchmark::State& state) {
    if (!std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    constexpr int32_t W = 1280;
    constexpr int32_t H = 720;
    for (auto _ : state) {
        state.PauseTiming();
        SetGameFolders(BenchRunFolder());
        if (!std::filesystem::exists(GamePath + "Config")) {
            state.SkipWithError("no run folder with the sample data");
            return;
        }
        CreateMainWindow(W, H, BenchWindowProc, false, "LoadingBench");
        if (!MainWindow) {
            state.SkipWithError("no window");
            return;
        }
        auto processor = std::make_unique<TGUI_Processor>("Loading bench");
        GUIProcessor = processor.get();
        AntiAliasing = false;
        StartRender(MainWindow, W, H, false);
        ScreenWidth = W;
        ScreenHeight = H;
        const TGuiSpace space = ComputeGuiSpace(W, H);
        GuiScaled = true;
        GuiPassName = "GUI";
        GuiWidth = space.Width;
        GuiHeight = space.Height;
        SetLanguageKeys("ENG");
        TextsIni.Load(GamePath + "Config/Texts.ini");
        TextsIni.SelectSection("Texts");
        const std::filesystem::path options =
            std::filesystem::temp_directory_path() / "velmora_loading_bench.ini";
        OptionsIni.LoadFromText("[Main]\nLoading_ProgressBarSize=0\n");
        OptionsIni.SetPath(options.string());
        OptionsIni.SelectSection("Main");
        SetContentGraphics(&RenderContentGraphics());
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        InitLoadingScreen();
        LoadingWindowProc(GUI_STATE_OPEN, LoadingWindow);
        double longest = 0;
        int64_t frames = 0;
        while (!(LoadingState.load() == TLoadingState::Reaped && MainRender->IsDeferredQueueEmpty())) {
            const auto frameStart = std::chrono::steady_clock::now();
            LoadingWindowProc(GUI_STATE_ACTIVE, LoadingWindow);
            DrainMainThreadJobs();
            const std::chrono::duration<double, std::milli> spent =
                std::chrono::steady_clock::now() - frameStart;
            longest = std::max(longest, spent.count());
            ++frames;
        }
        const std::chrono::duration<double, std::milli> total = std::chrono::steady_clock::now() - start;

        state.PauseTiming();
        state.counters["total_ms"] = total.count();
        state.counters["longest_frame_ms"] = longest;
        state.counters["frames"] = static_cast<double>(frames);
        SetContentGraphics(nullptr);
        GUIProcessor = nullptr;
        ResetGameStart();
        processor.reset();
        MainRender->Destroy();
        ResetRenderGlue();
        ResetMainWindowModule();
        std::filesystem::remove(options);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(LoadingOnOpenGL)->Unit(benchmark::kMillisecond)->Iterations(1);
