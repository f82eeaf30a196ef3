// A whole 12 v 12 computer battle fought by the battle AI, from StartBattle to the settlement, over seeded
// sides with and without casters, and the rules read that every start makes.
#include "engine/file_utils.h"
#include "engine/support_folders.h"
#include "game/battle/battle_results.h"
#include "game/battle/battle_rules.h"
#include "game/battle/battle_start.h"
#include "programs/battle_sides/battle_sides.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t SeedCount = 16;

void WholeBattle(benchmark::State& bench, bool casters) {
    InstallBattleSideContent();
    std::vector<std::unique_ptr<TBattleSetup>> setups;
    for (uint32_t seed = 1; seed <= SeedCount; ++seed)
        setups.push_back(BuildBattleSides(seed, {12, casters}));
    auto state = std::make_unique<TBattleState>();
    auto side1 = std::make_unique<TBattleArmy>();
    auto side2 = std::make_unique<TBattleArmy>();
    size_t k = 0;
    int64_t turns = 0;
    for (auto _ : bench) {
        const TBattleSetup& s = *setups[k++ % setups.size()];
        StartBattle(*state, s.Side1, s.Side2, s.Arena, s.DayKind, bmComputer, s.Inputs);
        SettleBattleResults(*state, *side1, *side2);
        turns += state->CurTurn;
        benchmark::DoNotOptimize(side1->ExperienceGained);
    }
    bench.counters["turns"] =
        benchmark::Counter(static_cast<double>(turns), benchmark::Counter::kAvgIterations);
}

void BM_ComputerBattle12v12(benchmark::State& bench) {
    WholeBattle(bench, true);
}
BENCHMARK(BM_ComputerBattle12v12)->Unit(benchmark::kMicrosecond);

void BM_ComputerBattle12v12NoCasters(benchmark::State& bench) {
    WholeBattle(bench, false);
}
BENCHMARK(BM_ComputerBattle12v12NoCasters)->Unit(benchmark::kMicrosecond);

// The rules read at the start of every battle, with an Options_AI.ini in the game folder (read once,
// then kept while the file is unchanged).
void BM_LoadBattleRulesAtStart(benchmark::State& bench) {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "velmora-bench-rules";
    std::filesystem::create_directories(folder / "Config");
    WriteFileAtomic(
        (folder / "Config" / "Options_AI.ini").string(),
        "[DefaultRules]\nUseRetreat=Yes\nBattleEndTurn=25\nMinDamage=5\nExpCorrection=1,4,1,3,1,3\n");
    std::string previous = GamePath;
    GamePath = folder.string() + "/";
    InvalidatePathCache();
    ResetBattleRules();
    for (auto _ : bench)
        benchmark::DoNotOptimize(LoadBattleRules());
    GamePath = previous;
    InvalidatePathCache();
    ResetBattleRules();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_LoadBattleRulesAtStart)->Unit(benchmark::kMicrosecond);

} // namespace
