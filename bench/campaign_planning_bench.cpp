// Campaign frames of 30 armies: the arrival checks of every army, and the replanning budget served with
// cached target scores and with every score stale (each stale hostile pair fights a forecast battle in the
// battle engine; the armies' units are not fit to fight, so each forecast ends before its first turn and
// the figure is the planner's own cost).
#include "game/campaign/campaign_relations.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/encounters.h"
#include "game/campaign/target_choice.h"
#include "tools/worlds/campaign_map_fake.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int32_t FieldArmies = 29;

void BuildWorld() {
    InstallFakeCampaignMap();
    BuildMovementWorld(FieldArmies, 10);
    for (int32_t a = 0; a <= FieldArmies; ++a) {
        PlaceArmy(a, static_cast<float>(140 + (a % 6) * 4), static_cast<float>(140 + (a / 6) * 4));
        TMapArmy& m = MapArmy(a);
        m.UnitCount = 1;
        ArmyUnit(a, 1).CurHits = 1;
        m.AttacksArmies = 1;
        m.AreaPointCount = 1;
        m.AreaPoints[0].Cell = (150 << 16) | 150;
        m.AreaPoints[0].Radius = 100;
        for (int32_t b = 0; b <= FieldArmies; ++b)
            if (a != b && (a + b) % 2 == 1)
                ArmyRelation(a, b).Relation = -60;
    }
}

void RequestAll() {
    for (int32_t a = 1; a <= FieldArmies; ++a)
        if (ReplanPriorities[static_cast<size_t>(a)] == 0) {
            ReplanPriorities[static_cast<size_t>(a)] = 2;
            ++ReplanWaiting;
        }
}

void BM_ArrivalChecks(benchmark::State& state) {
    BuildWorld();
    for (auto _ : state)
        for (int32_t a = 0; a <= FieldArmies; ++a) {
            UpdateArmyDistances(a);
            benchmark::DoNotOptimize(CheckArmyArrival(a));
        }
    state.SetItemsProcessed(state.iterations() * (FieldArmies + 1));
    ResetMovementWorld();
}
BENCHMARK(BM_ArrivalChecks)->Unit(benchmark::kMicrosecond);

// One frame's replanning: B + 1 = 3 plans of priority 2.
void BM_ReplanningFrame(benchmark::State& state) {
    const bool stale = state.range(0) != 0;
    BuildWorld();
    RequestAll();
    ScheduleReplanning(); // the first plans fill the caches
    for (auto _ : state) {
        state.PauseTiming();
        RequestAll();
        if (stale)
            for (int32_t a = 0; a <= FieldArmies; ++a)
                MarkRelationsChanged(a);
        state.ResumeTiming();
        ScheduleReplanning();
    }
    state.SetItemsProcessed(state.iterations() * 3);
    state.SetLabel(stale ? "every score stale" : "cached scores");
    ResetMovementWorld();
}
BENCHMARK(BM_ReplanningFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
