// One campaign frame on a 1024 map with 200 field armies walking: the clock step, each army's activity
// and movement (with its distances to every army), as the map screen runs them; beside it the plain loop
// of 200 x 200 cell distances that the frame's distance updates amount to.
#include "engine/path_finder.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_state.h"
#include "tools/campaign_sim/campaign_frame_driver.h"
#include "tools/worlds/campaign_map_fake.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int32_t kArmies = 200;

// A square loop of side 300 around the army's start, walked over and over.
void GiveLoop(int32_t a) {
    const TMapArmy& m = MapArmy(a);
    const int32_t x = m.CellX, z = m.CellZ;
    GiveArmyPath(a, {{x + 300, z}, {x + 300, z + 300}, {x, z + 300}, {x, z}});
}

void BuildWorld() {
    InstallFakeCampaignMap();
    BuildMovementWorld(kArmies, 0, 1024);
    PlaceArmy(0, 140, 140);
    for (int32_t a = 1; a <= kArmies; ++a) {
        TMapArmy& m = MapArmy(a);
        PlaceArmy(a, static_cast<float>(200 + (a % 20) * 15), static_cast<float>(200 + (a / 20) * 15));
        m.AreaPointCount = 1;
        m.AreaPoints[0] = {ArmyCell(m), 1, 50};
        GiveLoop(a);
    }
}

void RouteAgain(int32_t a) {
    if (a != PlayerArmyIndex && ArmyTracker(a).KeyPointCount == 0)
        GiveLoop(a);
}

void BM_CampaignFrame200Armies(benchmark::State& state) {
    BuildWorld();
    CampaignFrameDriver driver;
    driver.StandInPlanner = RouteAgain;
    for (auto _ : state)
        benchmark::DoNotOptimize(driver.RunFrame(50000));
    int64_t cells = 0;
    for (int32_t a = 1; a <= kArmies; ++a)
        cells += ArmyTracker(a).StepCount;
    state.counters["cells_entered_per_frame"] =
        static_cast<double>(cells) / static_cast<double>(driver.Frames());
    ResetMovementWorld();
}
BENCHMARK(BM_CampaignFrame200Armies)->Unit(benchmark::kMicrosecond);

void BM_CellDistances200x200(benchmark::State& state) {
    int32_t cells[kArmies][2];
    for (int32_t a = 0; a < kArmies; ++a) {
        cells[a][0] = 200 + (a % 20) * 15;
        cells[a][1] = 200 + (a / 20) * 15;
    }
    for (auto _ : state) {
        int64_t sum = 0;
        for (int32_t a = 0; a < kArmies; ++a)
            for (int32_t b = 0; b < kArmies; ++b)
                sum += PF_Distance(cells[a][0], cells[a][1], cells[b][0], cells[b][1]);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_CellDistances200x200)->Unit(benchmark::kMicrosecond);

} // namespace
