// The built game at its main menu, left alone: the game program of the run folder started as a player
// starts it (without the launcher, in a fresh user folder, on the display of the environment, else SDL's
// offscreen driver, in the window of the shipped options), timed to its main menu and then measured while
// nobody touches it. Reported: "menu_ms", the time from the start to the main menu (the loading screen
// writes the options file just before it hands over), the mean of the starts; "menu_rss_mb", the memory it
// holds at the main menu, the most of the starts; "idle_cores_least" and "idle_cores_most", the CPU time
// of every thread of the process per second of wall time over the idle seconds (state.range(0)), measured
// from /proc after a settling second, the least and the most of the starts. The run folder is
// VELMORA_RUN_FOLDER, else "run" beside the benchmark's folder.
#include "bench/bench_window.h"
#include "bench/player_home.h"
#include "bench/process_stats.h"
#include "tools/worlds/game_process.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The value of a key in an ini text ("" when it is not there).
std::string IniValue(const fs::path& file, const std::string& key) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + "=", 0) != 0)
            continue;
        std::string value = line.substr(key.size() + 1);
        while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
            value.pop_back();
        return value;
    }
    return {};
}

// The user's options: the shipped ones with a progress-bar size no loading screen measures, so that the
// measured one, written just before the main menu opens, tells that it has.
void WriteMarkedOptions(const fs::path& shipped, const fs::path& user) {
    std::ifstream in(shipped);
    std::ofstream out(user);
    std::string line;
    while (std::getline(in, line))
        out << (line.rfind("Loading_ProgressBarSize=", 0) == 0 ? std::string("Loading_ProgressBarSize=1\r")
                                                               : line)
            << "\n";
}

pid_t ChildNamed(const std::string& program) {
    const std::vector<pid_t> pids = outside::ProcessesNamed(program);
    return pids.empty() ? -1 : pids.front();
}

void IdleMainMenu(benchmark::State& state) {
    const std::string run = BenchRunFolder();
    const std::string program = run + "Velmora_Tarn";
    if (!fs::exists(program)) {
        state.SkipWithError("no game program in the run folder");
        return;
    }
    const int idleSeconds = static_cast<int>(state.range(0));
    double menuMs = 0, rss = 0, coresLeast = 1e9, coresMost = 0;
    int starts = 0;
    for (auto _ : state) {
        const std::optional<fs::path> home = MakePlayerHome("/tmp/velmora_idle_XXXXXX");
        if (!home) {
            state.SkipWithError("no temporary folder");
            return;
        }
        const fs::path folder = *home;
        const fs::path options = folder / "share" / "Velmora_Tarn" / "Options_Game.ini";
        WriteMarkedOptions(fs::path(run) / "Options_Game.ini", options);
        std::vector<std::string> environment = {
            "VELMORA_SKIP_LAUNCHER=1",
            "SDL_AUDIODRIVER=dummy",
            "XDG_DATA_HOME=" + (folder / "share").string(),
            "XDG_CACHE_HOME=" + (folder / "cache").string(),
            "XDG_RUNTIME_DIR=" + (folder / "runtime").string(),
        };
        if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
            environment.push_back("SDL_VIDEODRIVER=offscreen");
        outside::GameProcess game;
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        if (!game.Start(program, run, environment, (folder / "game.log").string(), error)) {
            state.SkipWithError(("the game does not start: " + error).c_str());
            return;
        }
        bool atMenu = false;
        while (!atMenu && game.Running() &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const std::string value = IniValue(options, "Loading_ProgressBarSize");
            atMenu = !value.empty() && value != "1";
        }
        menuMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const pid_t pid = ChildNamed(program);
        if (!atMenu || pid < 0) {
            game.Stop();
            state.SkipWithError("the game did not reach its main menu");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        rss = std::max(rss, ResidentMegabytes(pid));
        const double cpuBefore = ProcessCpuSeconds(pid);
        const auto idleStart = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
        const double cpuAfter = ProcessCpuSeconds(pid);
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - idleStart).count();
        const double cores = (cpuAfter - cpuBefore) / wall;
        coresLeast = std::min(coresLeast, cores);
        coresMost = std::max(coresMost, cores);
        ++starts;
        game.Stop();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    state.counters["menu_ms"] = starts > 0 ? menuMs / starts : 0;
    state.counters["menu_rss_mb"] = rss;
    state.counters["idle_cores_least"] = coresLeast;
    state.counters["idle_cores_most"] = coresMost;
}

// Four starts: the menu's background picture is chosen at random, and some pictures carry a particle
// effect that moves all the time (the picture changes every frame); the least is a still menu.
BENCHMARK(IdleMainMenu)->Arg(10)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
