// What the benchmarks that open a real window share: the plain window procedure, the sample run folder
// and the frame figures they report.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/win32/window.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

win32::LRESULT BenchWindowProc(win32::HWND window, win32::UINT message, win32::WPARAM wParam,
                               win32::LPARAM lParam);

// VELMORA_RUN_FOLDER, else the "run" folder beside the program's folder; with a final "/".
std::string BenchRunFolder();

// The shadow-map edge the game starts with on the run folder's default options ("Options_Game.ini", its
// "Render_ShadowsResolution"), as the game's start-up reads it.
int32_t BenchShadowMapSize();

// The game's interface space of a window (at least 1500 x 1050 units with the window's aspect ratio) set
// as the start-up sets it: the interface is drawn into the "GUI" passes and scaled to the window.
void UseGameGuiSpace(int32_t width, int32_t height);

// The timed frames of a frame benchmark: the wall time of each frame after the warm-up ones and the
// process's CPU time over them (every thread: the device's rasteriser threads are where a software
// renderer spends it).
//
// Given the device, it also counts over the timed frames what the device's rasteriser did: the pixel
// shader's runs ("shader_runs_per_frame", where GL has pipeline statistics) and the pixels that clears
// covered ("cleared_pixels_per_frame"), each per timed frame.
class TFrameTimes {
public:
    explicit TFrameTimes(int32_t warmFrames, d3d9::IDirect3DDevice9* device = nullptr)
        : warmFrames_(warmFrames), device_(device) {}
    // Around each frame, in order; frame counts from 0.
    void Start(int32_t frame);
    void Stop(int32_t frame);
    // "mean_frame_ms", "median_frame_ms", "worst_frame_ms", "cpu_frame_ms" (CPU time per timed frame) and
    // "first_frame_ms"; after the last frame (it ends the counting).
    void Report(benchmark::State& state);

private:
    int32_t warmFrames_;
    d3d9::IDirect3DDevice9* device_;
    bool counting_ = false;
    std::chrono::steady_clock::time_point started_;
    double cpuAtFirstTimed_ = -1;
    double cpuAtLast_ = 0;
    double first_ = 0;
    std::vector<double> times_;
};
