// The path finder's spread beside a careful bucketed 8-way search, in the same run on the same grids: a
// random grid (costs 1 to 4, a tenth of the cells blocked) and an all-open grid, 257, 1025 and 2049
// cells a side. Both spread from the centre over the whole reachable grid (the tracker without starts,
// so with no early exit), steps weighing 2 (straight) and 3 (diagonal) times the entered cell's cost, and
// both give the same distances. The reference works on a grid padded by one impassable cell on every
// side (no bounds tests), keeps a ring of 16 buckets of cell indexes (the largest step, 3 x 4, fits) whose
// ends it holds apart from their storage, and keeps no penalties: the ratio of the two is the tracker's
// overhead (its effective costs, the distance grid it hands out, the ring sized for any cost).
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

// The careful search: the padded cost grid is made from the caller's grid on every run, as the tracker
// makes its effective costs; the distances stay on the padded grid.
class TCarefulSpread {
public:
    void Run(const TPFGrid& grid, int32_t startX, int32_t startY) {
        const uint32_t w = grid.Width, h = grid.Height, pw = w + 2;
        const size_t size = static_cast<size_t>(pw) * (h + 2);
        cost_.assign(size, 0);
        for (uint32_t y = 0; y < h; ++y)
            std::copy_n(grid.Cells.data() + static_cast<size_t>(y) * w, w, cost_.data() + (y + 1) * pw + 1);
        distance_.assign(size, PF_Unreached);
        for (uint32_t k = 0; k < kRing; ++k) {
            if (store_[k].empty())
                store_[k].resize(1024);
            top_[k] = store_[k].data();
            end_[k] = top_[k] + store_[k].size();
        }
        const uint16_t* cost = cost_.data();
        uint16_t* distance = distance_.data();
        const uint32_t start = (static_cast<uint32_t>(startY) + 1) * pw + static_cast<uint32_t>(startX) + 1;
        distance[start] = 0;
        *top_[0]++ = start;
        size_t pending = 1;
        for (uint32_t current = 0; pending > 0; ++current) {
            const uint32_t k = current & (kRing - 1);
            // No step is 0 or 16, so nothing joins the bucket being emptied.
            const uint32_t* cells = store_[k].data();
            const uint32_t* const last = top_[k];
            for (const uint32_t* p = cells; p != last; ++p) {
                const uint32_t c = *p;
                if (distance[c] != current)
                    continue;
                auto offer = [&](uint32_t n, uint32_t weight) {
                    const uint32_t e = cost[n];
                    if (e == 0)
                        return;
                    const uint32_t v = current + e * weight;
                    if (v < distance[n]) {
                        distance[n] = static_cast<uint16_t>(v);
                        Push(v & (kRing - 1), n);
                        ++pending;
                    }
                };
                offer(c - pw - 1, 3);
                offer(c - pw, 2);
                offer(c - pw + 1, 3);
                offer(c + 1, 2);
                offer(c + pw + 1, 3);
                offer(c + pw, 2);
                offer(c + pw - 1, 3);
                offer(c - 1, 2);
            }
            pending -= static_cast<size_t>(last - cells);
            top_[k] = store_[k].data();
        }
    }
    // The distance of grid cell (x, y).
    uint16_t Distance(int32_t x, int32_t y, int32_t width) const {
        return distance_[static_cast<size_t>(y + 1) * static_cast<size_t>(width + 2) +
                         static_cast<size_t>(x) + 1];
    }
    const uint16_t* Data() const { return distance_.data(); }

private:
    static constexpr uint32_t kRing = 16;
    void Push(uint32_t k, uint32_t cell) {
        if (top_[k] == end_[k])
            Grow(k);
        *top_[k]++ = cell;
    }
    __attribute__((noinline)) void Grow(uint32_t k) {
        const size_t used = static_cast<size_t>(top_[k] - store_[k].data());
        store_[k].resize(2 * store_[k].size());
        top_[k] = store_[k].data() + used;
        end_[k] = store_[k].data() + store_[k].size();
    }
    std::vector<uint16_t> cost_;
    std::vector<uint16_t> distance_;
    std::vector<uint32_t> store_[kRing];
    uint32_t* top_[kRing] = {};
    uint32_t* end_[kRing] = {};
};

void BM_SpreadReference(benchmark::State& state) {
    const int32_t side = static_cast<int32_t>(state.range(0));
    auto grid = MakeGrid(side, state.range(1) != 0);
    TCarefulSpread reference;
    for (auto _ : state) {
        reference.Run(*grid, side / 2, side / 2);
        benchmark::DoNotOptimize(reference.Data());
    }
    // The tracker's distances are the same.
    TPFMapSet set;
    PF_CreateMapSet(grid.get(), set);
    TPF_Tracker tracker;
    tracker.Init(&set, kBorder, false);
    tracker.ResetPenalty();
    tracker.Spread(
        static_cast<uint32_t>(side / 2 + kBorder) | (static_cast<uint32_t>(side / 2 + kBorder) << 16), false);
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x)
            if (set.DistanceGrid->Cells[static_cast<size_t>(y * side + x)] !=
                reference.Distance(x, y, side)) {
                state.SkipWithError("the tracker's distances differ from the reference's");
                y = side;
                break;
            }
    tracker.Done();
    PF_FreeMapSet(set);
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
