// Particle effects, the CPU side of one frame: 20 systems of 500 live particles each, with emission,
// waves and turning, written into their sprites.
#include "engine/game_clock.h"
#include "platform/d3d9/recording_device.h"
#include "platform/win32/sleep.h"
#include "render/d3d_check.h"
#include "render/particle.h"
#include "render/render_device.h"
#include "tools/writers/image_files.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Times one 16 ms step of a particle effect that has already filled up. The function writes an
// effect file and its pictures into a temporary folder, loads them through a renderer on the
// recording backend, and runs the effect for about three seconds before measuring. Everything is
// then released in the reverse order of its making: effect, renderer, backend, folder.
constexpr int Systems = 20;

void ParticleFrame(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "velmora_particle_bench";
    std::filesystem::create_directories(folder);
    TgaFixture tga;
    tga.Width = tga.Height = 32;
    tga.Pixels.assign(32 * 32 * 4, 0xC0);
    std::string text = "[Main]\nSystemsCount=" + std::to_string(Systems) + "\n";
    for (int n = 1; n <= Systems; ++n) {
        // One picture per system, named after the effect file and the system's number, Bench1.TGA
        // to Bench20.TGA beside Bench.psi.
        std::ofstream(folder / ("Bench" + std::to_string(n) + ".TGA"), std::ios::binary) << WriteTga(tga);
        // 500 a second living 1 to 2 s: a pool of 500, always full.
        text += "[System" + std::to_string(n) +
                "]\nMinTime=1000\nMaxTime=2000\nTimeSys=1000\nTimeSpeed=500\nTimeInfinity=Yes\n"
                "StartSizeX=40\nStartSizeY=40\nStartAngle=180\nSpeedMin=20\nSpeedMax=80\nSpeedAngle=30\n"
                "AngleSpeed=20\nWindSpeed=5\nWaveAmplitude=4\nWaveLength=30\nWaveTransverse=Yes\n"
                "SizeStart=50\nSizeEnd=10\nRotateStart=45\nRotateEnd=-45\nColorStart=255,200,100,255\n"
                "ColorEnd=100,50,20,0\n";
    }
    const std::string path = (folder / "Bench.psi").string();
    std::ofstream(path, std::ios::binary) << text;

    win32::SetSleepWaits(false);
    auto session = d3d9::InstallRecordingBackend();
    T3D_Render* render = T3D_Render::Create();
    static int window;
    render->InitDevice(reinterpret_cast<win32::HWND>(&window), 640, 480, false, 1, 0, d3d9::D3DFMT_D24S8);
    Particles_SetRender(render);
    // A fixed seed gives each run the same starting point for its random numbers, so that timings
    // can be compared.
    SetRandomSeed(99);
    TParticleEffect effect;
    Particles_Load(path, "", "", effect, "GUI");
    int32_t time = 0;
    Particles_Start(effect, time, 320, 240);
    // Warm-up outside the timing, with steps at 0, 16 and so on to 2992 ms. That is longer than
    // the longest life of 2000 ms, so the first particles have already died and been replaced when
    // measuring begins.
    for (; time < 3000; time += 16)
        Particles_Process(effect, 0, time, 320, 240, 1, false);

    for (auto _ : state) {
        time += 16;
        benchmark::DoNotOptimize(Particles_Process(effect, 0, time, 320, 240, 1, false));
    }
    // Counted after the loop as a check on the load: full pools give 20 x 500 = 10,000.
    int live = 0;
    for (const TParticleSystem& system : effect.Systems)
        for (const TParticle& particle : system.Particles)
            live += particle.Lifetime >= 1 ? 1 : 0;
    state.counters["live"] = live;
    Particles_Free(effect);
    ResetParticlesModule();
    render->Destroy();
    d3d9::UninstallRecordingBackend();
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(ParticleFrame)->Unit(benchmark::kMicrosecond);
