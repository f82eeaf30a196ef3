// The map screen's frames on the sample scenario November_Battle, on the OpenGL device (Mesa where there
// is no GPU) in a 1280 x 720 window: the scenario loaded and the map screen entered as mapshot --frames
// does, the hero routed to his nearest own building and the campaign's armies walking on a fake clock of
// 33 ms a frame at game speed 1. Each timed frame is the map screen's frame (campaign step, army models,
// the map scene drawn, the worker's picking renders run on this thread) and the present that waits for
// the device. Reported: the median and the worst frame ("median_frame_ms", "worst_frame_ms") of the frames
// after the first few, the first frame's time, and the time from the scenario file to the entered map
// screen ("scenario_load_ms", content loading included). The run folder is VELMORA_RUN_FOLDER, else "run"
// beside the benchmark's folder.
#include "bench/bench_window.h"
#include "engine/file_utils.h"
#include "engine/main_window.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "game/campaign/campaign_state.h"
#include "game/mapview/map_screen.h"
#include "game/mapview/map_screen_flags.h"
#include "platform/win32/window.h"
#include "programs/sample_map.h"
#include "render/main_thread_jobs.h"
#include "render/render_device.h"
#include "render/render_glue.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

uint32_t mapTicks = 100000;
uint32_t MapTicks() {
    return mapTicks;
}

double Milliseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

void MapFramesOnOpenGL(benchmark::State& state) {
    if (!std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    constexpr int32_t W = 1280;
    constexpr int32_t H = 720;
    constexpr int32_t WarmFrames = 5;
    const int32_t frames = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        SetSampleGameFolder(BenchRunFolder());
        const std::string scenario = ScenariosPath + "November_Battle.ToV";
        if (!IsFilePresent(scenario)) {
            state.SkipWithError("no run folder with the sample scenario");
            return;
        }
        CreateMainWindow(W, H, BenchWindowProc, false, "MapFrameBench");
        if (!MainWindow) {
            state.SkipWithError("no window");
            return;
        }
        AntiAliasing = false;
        StartRender(MainWindow, W, H, false);
        const auto loadStart = std::chrono::steady_clock::now();
        if (!LoadSampleScenario(scenario, W, H, true)) {
            state.SkipWithError("the sample scenario cannot be loaded");
            return;
        }
        // The hero's arrival at his building: the window's stand-in closes at once, the map goes on.
        const TSampleMapScreen entered =
            EnterSampleMapScreen(1.0f, MapTicks, [](int32_t) { HeroTargetBuilding = 0; });
        const double loadMs = Milliseconds(loadStart);
        if (!entered.WindowAndWorker) {
            state.SkipWithError("no map window or worker");
            return;
        }
        std::vector<float> startX;
        for (int32_t a = 0; a <= MapArmyCount; ++a)
            startX.push_back(MapArmies[static_cast<size_t>(a)].X + MapArmies[static_cast<size_t>(a)].Z);

        std::vector<double> times;
        double first = 0;
        for (int32_t frame = 0; frame < frames; ++frame) {
            mapTicks += 33;
            const auto frameStart = std::chrono::steady_clock::now();
            MapScreenFrame();
            DrainMainThreadJobs();
            MainRender->Device->Present(nullptr, nullptr, nullptr, nullptr);
            const double spent = Milliseconds(frameStart);
            if (frame == 0)
                first = spent;
            if (frame >= WarmFrames)
                times.push_back(spent);
        }
        int32_t moved = 0;
        for (int32_t a = 0; a <= MapArmyCount; ++a)
            moved += MapArmies[static_cast<size_t>(a)].X + MapArmies[static_cast<size_t>(a)].Z !=
                             startX[static_cast<size_t>(a)]
                         ? 1
                         : 0;
        std::sort(times.begin(), times.end());
        state.counters["median_frame_ms"] = times.empty() ? 0 : times[times.size() / 2];
        state.counters["worst_frame_ms"] = times.empty() ? 0 : times.back();
        state.counters["first_frame_ms"] = first;
        state.counters["scenario_load_ms"] = loadMs;
        state.counters["armies_moved"] = moved;

        LeaveSampleMapScreen();
        CloseSampleScenario();
        ResetRenderGlue();
        ResetMainWindowModule();
    }
}

} // namespace

BENCHMARK(MapFramesOnOpenGL)->Arg(120)->Unit(benchmark::kMillisecond)->Iterations(1);
