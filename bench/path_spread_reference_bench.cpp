// The path finder's spread beside a plain bucketed 8-way search, in the same run on the same grids: a
// random grid (costs 1 to 4, a tenth of the cells blocked) and an all-open grid, 257, 1025 and 2049
// cells a side. Both spread from the centre over the whole reachable grid (the tracker without starts,
// so with no early exit), steps weighing 2 (straight) and 3 (diagonal) times the entered cell's cost.
// The reference keeps no penalties and no frontier order: the ratio of the two is the spread's overhead.
#include "engine/path_finder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kBorder = 128;

std::unique_ptr<TPFGrid> MakeGrid(int32_t side, bool open) {
    auto grid = PF_NewGrid(static_cast<uint16_t>(side), static_cast<uint16_t>(side));
    uint32_t seed = 2024;
    for (uint16_t& cell : grid->Cells) {
        seed = seed * 1664525u + 1013904223u;
        const uint32_t r = seed >> 8;
        cell = open ? 1 : (r % 10 == 0 ? 0 : static_cast<uint16_t>(1 + (r / 10) % 4));
    }
    const size_t centre =
        static_cast<size_t>(side / 2) * static_cast<size_t>(side) + static_cast<size_t>(side / 2);
    grid->Cells[centre] = 1;
    return grid;
}

// A plain bucketed search: a ring of buckets of cell indexes, one per distance, stale entries skipped.
void ReferenceSpread(const TPFGrid& grid, int32_t startX, int32_t startY, std::vector<uint16_t>& distance,
                     std::vector<std::vector<int32_t>>& ring) {
    const int32_t w = grid.Width, h = grid.Height;
    const std::vector<uint16_t>& cost = grid.Cells;
    distance.assign(cost.size(), PF_Unreached);
    const uint16_t maxCost = *std::max_element(cost.begin(), cost.end());
    const size_t ringSize = static_cast<size_t>(3) * maxCost + 1;
    ring.resize(ringSize);
    for (auto& bucket : ring)
        bucket.clear();
    static constexpr int32_t dx[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
    static constexpr int32_t dy[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
    static constexpr int32_t weight[8] = {3, 2, 3, 2, 3, 2, 3, 2};
    const int32_t start = startY * w + startX;
    distance[static_cast<size_t>(start)] = 0;
    ring[0].push_back(start);
    size_t pending = 1;
    for (uint32_t current = 0; pending > 0; ++current) {
        std::vector<int32_t>& bucket = ring[current % ringSize];
        for (size_t i = 0; i < bucket.size(); ++i) {
            const int32_t cell = bucket[i];
            --pending;
            if (distance[static_cast<size_t>(cell)] != current)
                continue;
            const int32_t x = cell % w, y = cell / w;
            for (int d = 0; d < 8; ++d) {
                const int32_t nx = x + dx[d], ny = y + dy[d];
                if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                    continue;
                const int32_t n = ny * w + nx;
                const uint16_t c = cost[static_cast<size_t>(n)];
                if (c == 0)
                    continue;
                const uint32_t offer = std::min<uint32_t>(current + uint32_t{c} * weight[d], PF_MaxDistance);
                if (offer < distance[static_cast<size_t>(n)]) {
                    distance[static_cast<size_t>(n)] = static_cast<uint16_t>(offer);
                    ring[offer % ringSize].push_back(n);
                    ++pending;
                }
            }
        }
        bucket.clear();
    }
}

void BM_SpreadReference(benchmark::State& state) {
    const int32_t side = static_cast<int32_t>(state.range(0));
    auto grid = MakeGrid(side, state.range(1) != 0);
    std::vector<uint16_t> distance;
    std::vector<std::vector<int32_t>> ring;
    for (auto _ : state) {
        ReferenceSpread(*grid, side / 2, side / 2, distance, ring);
        benchmark::DoNotOptimize(distance.data());
    }
}

void BM_SpreadTracker(benchmark::State& state) {
    const int32_t side = static_cast<int32_t>(state.range(0));
    auto grid = MakeGrid(side, state.range(1) != 0);
    TPFMapSet set;
    PF_CreateMapSet(grid.get(), set);
    TPF_Tracker tracker;
    tracker.Init(&set, kBorder, false);
    const uint32_t centre =
        static_cast<uint32_t>(side / 2 + kBorder) | (static_cast<uint32_t>(side / 2 + kBorder) << 16);
    for (auto _ : state) {
        tracker.ResetPenalty();
        tracker.Spread(centre, false);
        benchmark::DoNotOptimize(set.DistanceGrid->Cells.data());
    }
    tracker.Done();
    PF_FreeMapSet(set);
}

// The army's search: a goal at the centre and the army in a corner, so that the ordered passes (the
// wave can stop at the army) run over nearly the whole grid.
void BM_SpreadTrackerToArmy(benchmark::State& state) {
    const int32_t side = static_cast<int32_t>(state.range(0));
    auto grid = MakeGrid(side, state.range(1) != 0);
    grid->Cells[0] = 1;
    TPFMapSet set;
    PF_CreateMapSet(grid.get(), set);
    TPF_Tracker tracker;
    tracker.Init(&set, kBorder, false);
    const uint32_t centre =
        static_cast<uint32_t>(side / 2 + kBorder) | (static_cast<uint32_t>(side / 2 + kBorder) << 16);
    const uint32_t corner = static_cast<uint32_t>(kBorder) | (static_cast<uint32_t>(kBorder) << 16);
    for (auto _ : state) {
        tracker.ResetPenalty();
        tracker.ClearStarts();
        tracker.AddStart(centre, 0);
        tracker.Spread(corner, true);
        benchmark::DoNotOptimize(set.DistanceGrid->Cells.data());
    }
    if (!tracker.Reached)
        state.SkipWithError("the army's cell was not reached");
    tracker.Done();
    PF_FreeMapSet(set);
}

// Arguments: cells a side, open grid (1) or random grid (0).
void GridSizes(benchmark::internal::Benchmark* b) {
    for (int64_t open : {0, 1})
        for (int64_t side : {257, 1025, 2049})
            b->Args({side, open});
    b->ArgNames({"side", "open"});
    b->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_SpreadReference)->Apply(GridSizes);
BENCHMARK(BM_SpreadTracker)->Apply(GridSizes);
BENCHMARK(BM_SpreadTrackerToArmy)->Apply(GridSizes);
