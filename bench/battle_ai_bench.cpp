// One EvaluateUnits on a 12 v 12 field in the middle of a battle (melee, archers and casters, units in
// contact and apart), as the battle AI runs it once per decision; the same with every enemy's cut reach
// map rebuilt for each unit rated, for comparison.
#include "game/battle/ai_evaluation.h"
#include "tests/support/battle_builder.h"
#include "tests/support/mid_battle_field.h"

#include <benchmark/benchmark.h>

namespace {

void RunEvaluation(benchmark::State& st, bool cache) {
    TBattleBuilder b;
    BuildMidBattleField(b);
    SetEvaluationMapCache(cache);
    int32_t actor = 1;
    for (auto _ : st) {
        EvaluateUnits(b.State(), 1 + actor % 2, 1 + actor % 10);
        benchmark::DoNotOptimize(b.State().Unit(1, 1).CurrentEvaluation.Worth);
        ++actor;
    }
    SetEvaluationMapCache(true);
}

void BM_EvaluateUnits(benchmark::State& st) {
    RunEvaluation(st, true);
}
BENCHMARK(BM_EvaluateUnits)->Unit(benchmark::kMicrosecond);

void BM_EvaluateUnitsMapsPerPair(benchmark::State& st) {
    RunEvaluation(st, false);
}
BENCHMARK(BM_EvaluateUnitsMapsPerPair)->Unit(benchmark::kMicrosecond);

} // namespace
