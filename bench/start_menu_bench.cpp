// The built game's start as a player sees it: the game program of the run folder started without the
// launcher, in a fresh user folder with the shipped options, on the X display of the environment, and
// timed from its start to the first picture on the screen that shows the main menu (its "New game"
// button). Mesa keeps its compiled shaders in the user's cache folder: the benchmark keeps one cache
// folder over its starts, so the first start fills it ("cold_menu_ms") and the others start with a warm
// cache. Reported over the warm starts: "menu_ms_least", "menu_ms_median" and "menu_ms_most", the time to
// the main menu's picture; "menu_cpu_ms_least" and "menu_cpu_ms_median", the CPU time of every thread of
// the process by then (less at the mercy of other work on the machine than the wall time);
// "menu_rss_mb_least" and "menu_rss_mb_most", the resident memory a second after the main menu shows
// (from /proc). The pictures of the main menu, a second after it shows, go to
// VELMORA_BENCH_PICTURES when it names a folder ("main_menu_<start>.png", the first start 0). Without an
// X display the benchmark is skipped. The run folder is VELMORA_RUN_FOLDER, else "run" beside the
// benchmark's folder.
#include "bench/bench_window.h"
#include "bench/player_home.h"
#include "bench/process_stats.h"
#include "tools/worlds/game_process.h"
#include "tools/worlds/x_player.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {16, 8, 0})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// The main menu's "New game" button (the interface's brown button with its word) at 1280 x 720.
bool MainMenuShown(const outside::Picture& p) {
    constexpr int x = 640, y = 286;
    if (p.Width < 1280 || p.Height < 720)
        return false;
    return Near(p.Mean(x - 50, y - 8, 100, 16), 0x574636, 28) &&
           p.BrightPerMille(x - 50, y - 8, 100, 16, 170) >= 15;
}

struct TStart {
    double MenuMs = -1;
    double CpuMs = -1;
    double RssMb = -1;
};

// One start (numbered for its picture) in a fresh user folder with the given cache folder; MenuMs stays -1
// when the menu was not seen.
TStart StartOnce(outside::XPlayer& player, const std::string& run, const fs::path& cache, int number,
                 std::string& error) {
    TStart result;
    const std::optional<fs::path> home = MakePlayerHome("/tmp/velmora_start_XXXXXX");
    if (!home) {
        error = "no temporary folder";
        return result;
    }
    const fs::path folder = *home;
    const std::vector<std::string> environment = PlayerEnvironment(folder, cache);
    const std::string program = run + "Velmora_Tarn";
    outside::GameProcess game;
    const auto start = Clock::now();
    if (!game.Start(program, run, environment, (folder / "game.log").string(), error))
        return result;
    bool seen = false;
    while (!seen && game.Running() && Clock::now() - start < std::chrono::seconds(60)) {
        seen = MainMenuShown(player.Grab());
        if (!seen)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (seen) {
        result.MenuMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        const std::vector<pid_t> pids = outside::ProcessesNamed(program);
        if (!pids.empty())
            result.CpuMs = 1000.0 * ProcessCpuSeconds(pids.front());
        std::this_thread::sleep_for(std::chrono::seconds(1));
        if (!pids.empty())
            result.RssMb = ResidentMegabytes(pids.front());
        if (const char* pictures = std::getenv("VELMORA_BENCH_PICTURES"))
            outside::SavePng(player.Grab(),
                             std::string(pictures) + "/main_menu_" + std::to_string(number) + ".png");
    } else {
        error = "the main menu was not seen";
    }
    game.Stop();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return result;
}

void StartToMainMenu(benchmark::State& state) {
    const std::string run = BenchRunFolder();
    outside::XPlayer player;
    if (!OpenPlayer(state, run, player))
        return;
    std::string error;
    char pattern[] = "/tmp/velmora_start_cache_XXXXXX";
    const char* cacheFolder = mkdtemp(pattern);
    if (cacheFolder == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const fs::path cache(cacheFolder);
    const TStart cold = StartOnce(player, run, cache, 0, error);
    std::vector<double> times, cpu, rss;
    for (auto _ : state) {
        const TStart warm =
            cold.MenuMs < 0 ? cold : StartOnce(player, run, cache, static_cast<int>(times.size()) + 1, error);
        if (warm.MenuMs < 0)
            break;
        times.push_back(warm.MenuMs);
        cpu.push_back(warm.CpuMs);
        rss.push_back(warm.RssMb);
    }
    std::error_code ignored;
    fs::remove_all(cache, ignored);
    if (times.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    std::sort(rss.begin(), rss.end());
    state.counters["cold_menu_ms"] = cold.MenuMs;
    state.counters["menu_ms_least"] = times.front();
    state.counters["menu_ms_median"] = times[times.size() / 2];
    state.counters["menu_ms_most"] = times.back();
    state.counters["menu_cpu_ms_least"] = cpu.front();
    state.counters["menu_cpu_ms_median"] = cpu[cpu.size() / 2];
    state.counters["menu_rss_mb_least"] = rss.front();
    state.counters["menu_rss_mb_most"] = rss.back();
}

BENCHMARK(StartToMainMenu)->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
