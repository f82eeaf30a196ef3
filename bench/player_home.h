// A fresh player's home for one start of the built game by a benchmark: a new folder under /tmp with
// share/Velmora_Tarn (XDG_DATA_HOME), cache/ and runtime/, and the environment a player's start has there
// (no launcher, no sound device, the X display of the environment).
#pragma once

#include "tools/worlds/x_player.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The folder, made from a mkdtemp pattern ("/tmp/velmora_..._XXXXXX"); none when it cannot be made.
inline std::optional<std::filesystem::path> MakePlayerHome(std::string pattern) {
    const char* made = mkdtemp(pattern.data());
    if (made == nullptr)
        return std::nullopt;
    const std::filesystem::path folder(made);
    for (const char* sub : {"share/Velmora_Tarn", "cache", "runtime"})
        std::filesystem::create_directories(folder / sub);
    return folder;
}

// The game's environment in that home; Mesa's shader cache in cache (the home's own when empty), so that
// starts can share one.
inline std::vector<std::string> PlayerEnvironment(const std::filesystem::path& home,
                                                  const std::filesystem::path& cache = {}) {
    return {
        "VELMORA_SKIP_LAUNCHER=1",
        "SDL_AUDIODRIVER=dummy",
        "-SDL_VIDEODRIVER",
        "XDG_DATA_HOME=" + (home / "share").string(),
        "XDG_CACHE_HOME=" + (cache.empty() ? home / "cache" : cache).string(),
        "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
    };
}

// The player on the X display of the environment, for the game program of the run folder; false (the
// benchmark skipped with the reason) without that program or a display.
inline bool OpenPlayer(benchmark::State& state, const std::string& run, outside::XPlayer& player) {
    if (!std::filesystem::exists(run + "Velmora_Tarn")) {
        state.SkipWithError("no game program in the run folder");
        return false;
    }
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display to play the game on");
        return false;
    }
    std::string error;
    if (!player.Open(error)) {
        state.SkipWithError(("the X display: " + error).c_str());
        return false;
    }
    return true;
}
