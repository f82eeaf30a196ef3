// Loading textures through the texture table: 200 generated 512 x 512 files (DDS with their mip
// levels, or 32-bit TGA), read, created and uploaded on the recording device. Reported in MB/s of file
// bytes.
#include "engine/system.h"
#include "platform/d3d9/recording_device.h"
#include "platform/win32/sleep.h"
#include "render/d3d_check.h"
#include "render/render_device.h"
#include "render/textures.h"
#include "tools/writers/image_files.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int FileCount = 200;
constexpr int Side = 512;

// Writes the same bytes under FileCount different names, so generating the picture costs one
// encoding and each path is still a separate file to load. totalBytes is the size of all files
// together, the basis of the MB/s figure.
std::vector<std::string> WriteFiles(const std::string& folder, bool dds, int64_t& totalBytes) {
    std::filesystem::create_directories(folder);
    std::string bytes;
    if (dds) {
        // Ten levels are the full chain for a side of 512: 512, 256 and so on down to 1.
        bytes = WriteDds(Side, Side, 10, d3d9::D3DFMT_DXT5);
    } else {
        TgaFixture tga;
        tga.Width = Side;
        tga.Height = Side;
        tga.Depth = 32;
        // Four bytes per pixel make 1,048,576 bytes, so one pass over the TGA files reads about
        // 210 MB.
        tga.Pixels.assign(static_cast<size_t>(Side * Side * 4), 0x5A);
        bytes = WriteTga(tga);
    }
    std::vector<std::string> paths;
    totalBytes = 0;
    for (int i = 0; i < FileCount; ++i) {
        paths.push_back(folder + "/t" + std::to_string(i) + (dds ? ".dds" : ".tga"));
        std::ofstream(paths.back(), std::ios::binary) << bytes;
        totalBytes += static_cast<int64_t>(bytes.size());
    }
    return paths;
}

void LoadThroughTable(benchmark::State& state, bool dds) {
    // The flag becomes "1" or "0" in the name, which keeps the DDS and TGA files in separate
    // folders.
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("velmora_texture_bench_" + std::to_string(dds))).string();
    int64_t totalBytes = 0;
    const std::vector<std::string> paths = WriteFiles(folder, dds, totalBytes);

    win32::SetSleepWaits(false);
    auto session = d3d9::InstallRecordingBackend();
    T3D_Render* render = T3D_Render::Create();
    static int window;
    render->InitDevice(reinterpret_cast<win32::HWND>(&window), 640, 480, false, 1, 0, d3d9::D3DFMT_D24S8);
    render->SetTextureDefaults(0, 1);
    for (auto _ : state) {
        for (const std::string& path : paths)
            benchmark::DoNotOptimize(render->Texture_Load(path));
        // The textures are deleted between rounds so that the next round has to load them again,
        // and the log is taken so that it does not pile up. Neither is part of the load time.
        state.PauseTiming();
        render->Texture_DeleteGroup(1, true);
        session->TakeLog();
        state.ResumeTiming();
    }
    state.counters["MB/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(totalBytes) / 1e6,
                           benchmark::Counter::kIsRate);
    // The renderer is destroyed while its backend is still installed; the generated files go last.
    render->Destroy();
    d3d9::UninstallRecordingBackend();
    std::filesystem::remove_all(folder);
}

void BM_LoadDdsTextures(benchmark::State& state) {
    LoadThroughTable(state, true);
}

void BM_LoadTgaTextures(benchmark::State& state) {
    LoadThroughTable(state, false);
}

} // namespace

BENCHMARK(BM_LoadDdsTextures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTgaTextures)->Unit(benchmark::kMillisecond);
