// The map screen's frames on the sample scenario November_Battle, on the OpenGL device (Mesa where there
// is no GPU) in a 1280 x 720 window, in the game's own settings: the interface space of the window
// (1866 x 1050 units, drawn into the "GUI" pass and laid over the picture by the composite quad), the
// shadow-map edge of the run folder's default options, the map drawn into the frame. The scenario is loaded
// and the map screen entered as mapshot --frames does, the hero routed to his nearest own building and the
// campaign's armies walking on a fake clock of 33 ms a frame at game speed 1. Each timed frame is the map
// screen's frame as the game runs it: campaign step, army models, the map scene drawn by the worker's step
// (its picking renders included) and presented once. Reported: the mean, median and worst frame and the
// CPU time per frame (every thread of the process) of the frames after the first few, the first frame's
// time, the shadow-map edge, and the time from the scenario file to the entered map screen
// ("scenario_load_ms", content loading included), and the timed frames that drew the land's depth into the
// shadow map again ("shadow_redrawn_frames"; the others kept it and drew only the moving casters over it).
// With still_camera:1 the hero is not routed: he stands, the camera with him, while the clock runs and
// the other armies walk. The run folder is VELMORA_RUN_FOLDER, else "run" beside the benchmark's folder.
#include "bench/bench_window.h"
#include "engine/file_utils.h"
#include "engine/main_window.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "game/campaign/campaign_state.h"
#include "game/core/content_database.h"
#include "game/mapview/hero_contacts.h"
#include "game/mapview/map_drawing.h"
#include "game/mapview/map_renderer.h"
#include "game/mapview/map_screen.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/scene_2d.h"
#include "platform/win32/window.h"
#include "programs/sample_map.h"
#include "render/main_thread_jobs.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"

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
    const bool stillCamera = state.range(1) != 0;
    for (auto _ : state) {
        UseGameFolder(BenchRunFolder());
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
        MapShadowMapSize = BenchShadowMapSize();
        UseGameGuiSpace(W, H);
        StartRender(MainWindow, W, H, false);
        // As the game draws: a pass whose picture cannot have changed is not drawn again.
        MainRender->SkipUnchangedPasses = true;
        const auto loadStart = std::chrono::steady_clock::now();
        if (!LoadSampleScenario(scenario, W, H, false)) {
            state.SkipWithError("the sample scenario cannot be loaded");
            return;
        }
        // The interface's composite quad, as the start-up makes its mesh and the scenario loader adds it.
        CreateGuiQuadMesh(*MainRender, W, H);
        CreateMapGuiQuad(static_cast<int32_t>(MapGroup::GuiQuad));
        // The hero's arrival at his building opens no window (none is made here): the map goes on.
        const TSampleMapScreen entered = EnterSampleMapScreen(1.0f, MapTicks);
        if (stillCamera)
            StopHeroArmy(false);
        const double loadMs = Milliseconds(loadStart);
        if (!entered.WindowAndWorker) {
            state.SkipWithError("no map window or worker");
            return;
        }
        // The map screen draws into the frame (mapshot keeps it in the backdrop target to read it).
        MapDraw::SetPassTarget("EARLY_Z", -1);
        MapDraw::SetPassTarget("MAIN", -1);
        std::vector<float> startX;
        for (int32_t a = 0; a <= MapArmyCount; ++a)
            startX.push_back(MapArmies[static_cast<size_t>(a)].X + MapArmies[static_cast<size_t>(a)].Z);

        const T3D_Scene* scene = MainRender->Scene_Find("MAP");
        const T3D_RenderPass* shadow = scene != nullptr ? scene->FindPass("1DEPTH") : nullptr;
        int32_t shadowRedrawn = 0;
        TFrameTimes times(WarmFrames, MainRender->Device);
        for (int32_t frame = 0; frame < frames; ++frame) {
            mapTicks += 33;
            times.Start(frame);
            // The worker's step renders the scene and presents it.
            MapScreenFrame();
            DrainMainThreadJobs();
            times.Stop(frame);
            if (frame >= WarmFrames && shadow != nullptr && !shadow->Skipped &&
                (shadow->MovingDraws < 0 || shadow->DrawCount > shadow->MovingDraws))
                ++shadowRedrawn;
        }
        int32_t moved = 0;
        for (int32_t a = 0; a <= MapArmyCount; ++a)
            moved += MapArmies[static_cast<size_t>(a)].X + MapArmies[static_cast<size_t>(a)].Z !=
                             startX[static_cast<size_t>(a)]
                         ? 1
                         : 0;
        times.Report(state);
        state.counters["shadow_map"] = MapShadowMapSize;
        state.counters["scenario_load_ms"] = loadMs;
        state.counters["armies_moved"] = moved;
        state.counters["shadow_redrawn_frames"] = shadowRedrawn;

        LeaveSampleMapScreen();
        CloseSampleScenario();
        ResetRenderGlue();
        ResetMainWindowModule();
    }
}

} // namespace

BENCHMARK(MapFramesOnOpenGL)
    ->ArgNames({"frames", "still_camera"})
    ->Args({120, 0})
    ->Args({120, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
