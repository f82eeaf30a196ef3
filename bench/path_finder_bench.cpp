// A full-map search on the campaign's largest grid: 1025 x 1025 cells of varied cost with walls, a goal
// in one corner and the army in the other.
#include "engine/path_finder.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int32_t kSize = 1025;
constexpr int32_t kBorder = 128;

uint32_t Cell(int32_t x, int32_t y) {
    return static_cast<uint32_t>(x + kBorder) | (static_cast<uint32_t>(y + kBorder) << 16);
}

std::unique_ptr<TPFGrid> MakeMap() {
    auto grid = PF_NewGrid(kSize, kSize);
    uint32_t seed = 12345;
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x) {
            seed = seed * 1103515245u + 12345u;
            uint16_t cost = static_cast<uint16_t>(1 + (seed >> 16) % 6);
            // Long walls with gaps every 128 cells.
            if (x % 64 == 32 && y % 128 > 8)
                cost = 0;
            PF_SetCell(grid.get(), x, y, cost);
        }
    return grid;
}

void BM_PathFinderFullMapSearch(benchmark::State& state) {
    auto grid = MakeMap();
    TPFMapSet set;
    PF_CreateMapSet(grid.get(), set);
    TPF_Tracker tracker;
    tracker.Init(&set, kBorder, false);
    for (auto _ : state) {
        tracker.ClearStarts();
        tracker.ResetPenalty();
        tracker.AddStart(Cell(2, 2), 0);
        tracker.AddPenalty(Cell(500, 500), 40, 4);
        tracker.Spread(Cell(kSize - 3, kSize - 3), true);
        tracker.TracePath(Cell(kSize - 3, kSize - 3), true);
        if (!tracker.Reached || tracker.KeyPointCount < 1)
            state.SkipWithError("no route");
        benchmark::DoNotOptimize(tracker.KeyPointCount);
    }
    tracker.Done();
    PF_FreeMapSet(set);
}
BENCHMARK(BM_PathFinderFullMapSearch)->Unit(benchmark::kMillisecond);

} // namespace
