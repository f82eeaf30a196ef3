// The built game left alone on its still 3D screens: the game program of the run folder started as a
// player starts it (without the launcher, in a fresh user folder with the shipped options), on the X
// display of the environment, and walked by X input events as a player walks it: New game, the hero,
// Normal, the scenario's loading, the opening story over the map, the map after the story (it opens
// paused), the map running after Space, paused again, the tent. On each screen, after a settling second,
// the CPU time of every thread of the process per second of wall time is measured while nobody touches
// it (state.range(0) seconds): "story_cores" (the story window over the blurred map), "paused_map_cores"
// (the paused map, its figures idling), "running_map_cores" (the clock running, the hero standing),
// "tent_cores" (the tent with the member standing in the camp), each with the pixels that changed over the
// idle seconds ("story_changed_pixels", ...). The pictures of the screens go to
// VELMORA_BENCH_PICTURES when it names a folder. Without an X display the benchmark is skipped. The run
// folder is VELMORA_RUN_FOLDER, else "run" beside the benchmark's folder.
#include "bench/bench_window.h"
#include "bench/player_home.h"
#include "bench/process_stats.h"
#include "tools/worlds/game_process.h"
#include "tools/worlds/x_player.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The screen positions at 1280 x 720 (the interface space of 1866 x 1050 shown full-screen).
struct Point {
    int X, Y;
};
constexpr Point MenuNewGame{640, 286};
constexpr Point HeroNext{557, 661};
constexpr Point LevelNormal{640, 288};
constexpr Point LevelNext{749, 490};
constexpr Point StoryNext{640, 685};
constexpr Point HudArmy{991, 699};
constexpr Point TentExit{638, 679};

bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {16, 8, 0})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// A button of the interface's brown kind with a word on it, centred at the point.
bool ButtonShown(const outside::Picture& p, Point centre) {
    return Near(p.Mean(centre.X - 50, centre.Y - 8, 100, 16), 0x574636, 28) &&
           p.BrightPerMille(centre.X - 50, centre.Y - 8, 100, 16, 170) >= 15;
}

// A small button of the tent (its word in a narrow frame), centred at the point.
bool SmallButtonShown(const outside::Picture& p, Point centre) {
    return Near(p.Mean(centre.X - 18, centre.Y - 6, 36, 12), 0x5A4834, 40) &&
           p.BrightPerMille(centre.X - 18, centre.Y - 6, 36, 12, 170) >= 10;
}

bool HudShown(const outside::Picture& p) {
    return Near(p.Mean(HudArmy.X - 30, HudArmy.Y - 6, 60, 12), 0x574636, 28) &&
           p.BrightPerMille(HudArmy.X - 30, HudArmy.Y - 6, 60, 12, 170) >= 15 &&
           p.ColourCount(0, 0, p.Width, p.Height / 2) > 20;
}

struct Walker {
    outside::XPlayer& Player;
    pid_t Game = -1;
    std::string Pictures;

    bool WaitFor(int seconds, const std::function<bool(const outside::Picture&)>& test) {
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < end) {
            if (test(Player.Grab()))
                return true;
            if (kill(Game, 0) != 0)
                return false;
            outside::SleepMs(250);
        }
        return false;
    }

    void Snap(const std::string& name) {
        if (!Pictures.empty())
            outside::SavePng(Player.Grab(), Pictures + "/" + name + ".png");
    }

    // Cores used over the idle seconds, after a settling second; the pixels that differ between the
    // pictures before and after them (as "<name>_changed_pixels").
    double Idle(benchmark::State& state, const std::string& name, int seconds) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const outside::Picture before = Player.Grab();
        const double cpuBefore = ProcessCpuSeconds(Game);
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const double cpuAfter = ProcessCpuSeconds(Game);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const outside::Picture after = Player.Grab();
        if (!Pictures.empty())
            outside::SavePng(after, Pictures + "/" + name + ".png");
        int64_t changed = 0;
        if (before.Pixels.size() == after.Pixels.size())
            for (size_t i = 0; i < after.Pixels.size(); ++i)
                changed += before.Pixels[i] != after.Pixels[i] ? 1 : 0;
        state.counters[name + "_changed_pixels"] = static_cast<double>(changed);
        return (cpuAfter - cpuBefore) / wall;
    }
};

void IdleStill3DScreens(benchmark::State& state) {
    const std::string run = BenchRunFolder();
    const std::string program = run + "Velmora_Tarn";
    outside::XPlayer player;
    if (!OpenPlayer(state, run, player))
        return;
    std::string error;
    const int idleSeconds = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const std::optional<fs::path> home = MakePlayerHome("/tmp/velmora_idle3d_XXXXXX");
        if (!home) {
            state.SkipWithError("no temporary folder");
            return;
        }
        const fs::path folder = *home;
        const std::vector<std::string> environment = PlayerEnvironment(folder);
        outside::GameProcess game;
        if (!game.Start(program, run, environment, (folder / "game.log").string(), error)) {
            state.SkipWithError(("the game does not start: " + error).c_str());
            return;
        }
        Walker walk{player, -1,
                    std::getenv("VELMORA_BENCH_PICTURES") ? std::getenv("VELMORA_BENCH_PICTURES") : ""};
        const auto stop = [&](const char* why) {
            walk.Snap("failed");
            game.Stop();
            state.SkipWithError(why);
        };
        for (int i = 0; i < 100 && walk.Game < 0; ++i) {
            const std::vector<pid_t> pids = outside::ProcessesNamed(program);
            walk.Game = pids.empty() ? -1 : pids.front();
            outside::SleepMs(100);
        }
        if (walk.Game < 0 ||
            !walk.WaitFor(120, [](const outside::Picture& p) { return ButtonShown(p, MenuNewGame); }))
            return stop("the main menu was not seen");
        outside::SleepMs(1000);
        player.QuickClick(MenuNewGame.X, MenuNewGame.Y);
        if (!walk.WaitFor(60, [](const outside::Picture& p) { return ButtonShown(p, HeroNext); }))
            return stop("the hero's selection was not seen");
        outside::SleepMs(500);
        player.Click(HeroNext.X, HeroNext.Y);
        if (!walk.WaitFor(60, [](const outside::Picture& p) { return ButtonShown(p, LevelNext); }))
            return stop("the difficulty window was not seen");
        player.Click(LevelNormal.X, LevelNormal.Y);
        outside::SleepMs(300);
        player.Click(LevelNext.X, LevelNext.Y);
        if (!walk.WaitFor(400, [](const outside::Picture& p) { return ButtonShown(p, StoryNext); }))
            return stop("the opening story was not seen");
        // The window's opening fade settles.
        outside::SleepMs(2000);
        state.counters["story_cores"] = walk.Idle(state, "story", idleSeconds);
        for (int page = 0; page < 12 && ButtonShown(player.Grab(), StoryNext); ++page) {
            player.Click(StoryNext.X, StoryNext.Y);
            outside::SleepMs(1500);
        }
        if (!walk.WaitFor(60, HudShown))
            return stop("the map was not seen after the story");
        outside::SleepMs(1500);
        // The map opens paused.
        state.counters["paused_map_cores"] = walk.Idle(state, "paused_map", idleSeconds);
        player.Key("space");
        outside::SleepMs(500);
        state.counters["running_map_cores"] = walk.Idle(state, "running_map", idleSeconds);
        player.Key("space");
        outside::SleepMs(500);
        player.Click(HudArmy.X, HudArmy.Y);
        if (!walk.WaitFor(60, [](const outside::Picture& p) { return SmallButtonShown(p, TentExit); }))
            return stop("the tent was not seen");
        outside::SleepMs(1500);
        state.counters["tent_cores"] = walk.Idle(state, "tent", idleSeconds);
        game.Stop();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
}

BENCHMARK(IdleStill3DScreens)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
