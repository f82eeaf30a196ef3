/*
 * Gives frame benchmarks their window procedure, run folder, start-up options and frame timing. A
 * benchmark's loop calls Start and Stop around each frame with its number, then Report once after
 * the last. Start takes the CPU baseline at the first timed frame, Stop gathers wall times from
 * that frame on, and Report turns both into counters and ends the pixel counting that Start began.
 * BenchShadowMapSize finds its options through BenchRunFolder, so VELMORA_RUN_FOLDER moves both.
 */
#include "bench/bench_window.h"

#include "engine/ini_file.h"
#include "engine/render_settings.h"
#include "engine/system.h"
#include "game/shell/game_start.h"
#include "platform/d3d9/gl_backend.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <numeric>

win32::LRESULT BenchWindowProc(win32::HWND window, win32::UINT message, win32::WPARAM wParam,
                               win32::LPARAM lParam) {
    return win32::DefWindowProc(window, message, wParam, lParam);
}

std::string BenchRunFolder() {
    if (const char* folder = std::getenv("VELMORA_RUN_FOLDER"))
        return std::string(folder) + "/";
    // While ProgramFolder is still empty, the program's own path comes from /proc. The ".." is
    // then removed as text, without touching the disk: /a/bin gives /a/run/.
    const std::filesystem::path program = ProgramFolder.empty()
                                              ? std::filesystem::read_symlink("/proc/self/exe").parent_path()
                                              : std::filesystem::path(ProgramFolder);
    return (program / ".." / "run").lexically_normal().string() + "/";
}

int32_t BenchShadowMapSize() {
    TIniFile options;
    options.Load(BenchRunFolder() + "Options_Game.ini");
    options.SelectSection("Main");
    return ShadowMapSizeOption(options.ReadInteger("Render_ShadowsResolution", -1, 0));
}

void UseGameGuiSpace(int32_t width, int32_t height) {
    const TGuiSpace space = ComputeGuiSpace(width, height);
    GuiScaled = true;
    GuiPassName = "GUI";
    GuiWidth = space.Width;
    GuiHeight = space.Height;
}

namespace {

double ProcessCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

} // namespace

void TFrameTimes::Start(int32_t frame) {
    // Equality makes this happen once: with 3 warm-up frames, frames 0 to 2 pass by and frame 3
    // sets the baseline. It comes before started_ is read, so that frame's wall time leaves out
    // this set-up.
    if (frame == warmFrames_) {
        cpuAtFirstTimed_ = ProcessCpuMs();
        counting_ = device_ != nullptr && d3d9::StartPipelineCounting(device_);
    }
    started_ = std::chrono::steady_clock::now();
}

void TFrameTimes::Stop(int32_t frame) {
    const double spent =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started_).count();
    if (frame == 0)
        first_ = spent;
    if (frame >= warmFrames_) {
        times_.push_back(spent);
        // Overwritten at each timed frame, so Report finds the value of the last one.
        cpuAtLast_ = ProcessCpuMs();
    }
}

void TFrameTimes::Report(benchmark::State& state) {
    std::vector<double> sorted = times_;
    std::sort(sorted.begin(), sorted.end());
    const double count = static_cast<double>(sorted.size());
    state.counters["mean_frame_ms"] =
        sorted.empty() ? 0 : std::accumulate(sorted.begin(), sorted.end(), 0.0) / count;
    // With an even count this is the upper of the two middle times: of 4 times, the third
    // smallest.
    state.counters["median_frame_ms"] = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    state.counters["worst_frame_ms"] = sorted.empty() ? 0 : sorted.back();
    // The CPU time between the frames (the benchmark's own bookkeeping) is a few microseconds a frame.
    state.counters["cpu_frame_ms"] =
        sorted.empty() || cpuAtFirstTimed_ < 0 ? 0 : (cpuAtLast_ - cpuAtFirstTimed_) / count;
    state.counters["first_frame_ms"] = first_;
    if (!counting_)
        return;
    // Cleared before the early return below, so that a second Report does not stop the counting
    // again.
    counting_ = false;
    const d3d9::TPipelineCounts counts = d3d9::StopPipelineCounting(device_);
    if (count == 0)
        return;
    if (counts.PixelShaderRunsKnown)
        state.counters["shader_runs_per_frame"] = static_cast<double>(counts.PixelShaderRuns) / count;
    state.counters["cleared_pixels_per_frame"] = static_cast<double>(counts.ClearedPixels) / count;
}
