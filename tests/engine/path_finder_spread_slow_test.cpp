// The spread against the original pass-list spread, kept here as the reference: thousands of seeded
// grids, starts, penalties and targets must give equal effective costs, distance grids, first frontiers,
// traces and key points.
#include "engine/path_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Map coordinates are grid coordinates plus this border. It keeps the packed halves non-negative
// for the cells a few steps outside the grid that the cases draw on purpose.
constexpr int32_t kBorder = 16;

uint32_t Cell(int32_t x, int32_t y) {
    return static_cast<uint32_t>(x + kBorder) | (static_cast<uint32_t>(y + kBorder) << 16);
}

// The original spread: pass lists, each pass expanding the entries at the lowest cost in list order and
// copying the others to the next list, the children of an entry taking its place.
void ReferenceSpread(TPF_Tracker& t, uint32_t targetCell, bool useStarts) {
    static constexpr int32_t dirX[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
    static constexpr int32_t dirY[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
    static constexpr int32_t weight[8] = {3, 2, 3, 2, 3, 2, 3, 2};
    t.Reached = false;
    if (t.Set == nullptr || t.Width == 0 || t.Height == 0)
        return;
    const int32_t width = t.Width, height = t.Height;
    // Unpacks the map cell, x in the low half and y in the high half, and removes the border. A
    // target outside the grid is allowed and simply cannot be reached.
    int32_t tx = static_cast<int32_t>(targetCell & 0xFFFFu) - t.BorderOffset;
    int32_t ty = static_cast<int32_t>(targetCell >> 16) - t.BorderOffset;
    bool targetInside = tx >= 0 && ty >= 0 && tx < width && ty < height;

    // The penalty grid is overwritten with cost times penalty, so it must be reset before another
    // spread or the costs would multiply again. A cell of cost 0 stays 0 and thus impassable.
    std::vector<uint16_t>& effective = t.PenaltyGrid->Cells;
    const std::vector<uint16_t>& cost = t.CostGrid->Cells;
    for (size_t i = 0; i < effective.size(); ++i) {
        // Two 16-bit factors fit in 32 unsigned bits even at 65535 x 65535, so the cap is applied
        // to the true product.
        uint32_t product = static_cast<uint32_t>(cost[i]) * effective[i];
        effective[i] = static_cast<uint16_t>(std::min<uint32_t>(product, PF_MaxEffectiveCost));
    }
    std::vector<uint16_t>& distance = t.DistanceGrid->Cells;
    std::fill(distance.begin(), distance.end(), PF_Unreached);

    std::vector<TPFFrontierEntry> current, next;
    // Stays -1, which matches no cell, when the target is outside or is itself the origin of the
    // wave. The spread then runs until no entries are left.
    int64_t target = -1;
    if (useStarts) {
        for (int32_t i = 0; i < t.StartCount; ++i) {
            const TPFFrontierEntry& start = t.Starts[i];
            // A start on the target is dropped and not counted, so StartCount can become 0 even
            // though starts were added.
            if (start.X == tx && start.Y == ty)
                continue;
            if (start.X >= width || start.Y >= height)
                continue;
            current.push_back(start);
            // For a repeated cell the last entry sets the distance. An earlier, dearer entry stays
            // in the list and is thrown out below when its cost exceeds the distance.
            distance[static_cast<size_t>(start.Y) * width + start.X] = static_cast<uint16_t>(start.Cost);
        }
        if (targetInside)
            target = static_cast<int64_t>(ty) * width + tx;
    } else if (targetInside) {
        current.push_back({static_cast<uint16_t>(tx), static_cast<uint16_t>(ty), 0});
        distance[static_cast<size_t>(ty) * width + tx] = 0;
    }
    t.StartCount = static_cast<int32_t>(current.size());

    // Entries above the threshold wait. With starts at costs 1 and 8 on ground of cost 1, the
    // first pass expands the 1 into entries of 3 and 4 and copies the 8, and the next pass works
    // at 3. If no entry is as low as 1, the first pass just finds the lowest cost.
    int32_t threshold = 1;
    bool done = current.empty();
    while (!done && !current.empty()) {
        int32_t lowest = PF_Unreached;
        auto push = [&](const TPFFrontierEntry& entry) {
            next.push_back(entry);
            lowest = std::min(lowest, entry.Cost);
        };
        for (size_t e = 0; e < current.size() && !done; ++e) {
            // Taken by value, since the entry is both expanded and handed on to the other list.
            const TPFFrontierEntry entry = current[e];
            if (entry.Cost > threshold) {
                push(entry);
                continue;
            }
            int64_t index = static_cast<int64_t>(entry.Y) * width + entry.X;
            // The cell was given a lower distance after this entry was queued, and the entry for
            // that distance does the work instead.
            if (entry.Cost > distance[static_cast<size_t>(index)])
                continue;
            // The order from 7 down to 0 is part of the result. It fixes the order of the next
            // list, and because the search can stop in the middle of an entry, it decides which
            // cells have a distance by then and which are still unreached.
            for (int d = 7; d >= 0; --d) {
                int32_t nx = entry.X + dirX[d], ny = entry.Y + dirY[d];
                if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                    continue;
                size_t n = static_cast<size_t>(index + dirX[d] + dirY[d] * width);
                // An impassable neighbour keeps this value, which can never be below a stored
                // distance. Passable ones are capped at PF_MaxDistance, so a very dear cell still
                // counts as reached.
                int32_t offer = PF_Unreached;
                if (effective[n] != 0)
                    offer = std::min<int32_t>(entry.Cost + effective[n] * weight[d], PF_MaxDistance);
                if (offer < distance[n]) {
                    distance[n] = static_cast<uint16_t>(offer);
                    push({static_cast<uint16_t>(nx), static_cast<uint16_t>(ny), offer});
                    // The search ends with the first distance the target gets, not the lowest one
                    // possible. At target cost 5, a diagonal step from 3 offers 18 and ends the
                    // search, though a straight step from 4 would have offered 14.
                    if (static_cast<int64_t>(n) == target) {
                        done = true;
                        break;
                    }
                }
            }
        }
        // The lowest cost pushed in this pass, copied entries included, so the next pass expands
        // at least one entry.
        threshold = lowest;
        current.swap(next);
        next.clear();
    }
    if (targetInside)
        t.Reached = distance[static_cast<size_t>(ty) * width + tx] < PF_Unreached;
}

// A small linear congruential generator, so that every run draws the same cases.
struct Random {
    uint32_t state;
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        // Drops the low eight bits, the ones with the shortest cycles in such a generator.
        return state >> 8;
    }
    // n must be above 0, as it is the divisor. Between includes both of its ends.
    int32_t Below(int32_t n) { return static_cast<int32_t>(Next() % static_cast<uint32_t>(n)); }
    int32_t Between(int32_t lo, int32_t hi) { return lo + Below(hi - lo + 1); }
};

// One tracker over its own work grids on a shared cost grid.
struct Side {
    explicit Side(TPFGrid* grid) {
        PF_CreateMapSet(grid, set);
        tracker.Init(&set, kBorder, false);
    }
    ~Side() {
        // The tracker works on the set through a pointer, so it is shut down before the set is
        // freed. Init was told that the tracker does not own the set, which leaves the freeing to
        // this struct.
        tracker.Done();
        PF_FreeMapSet(set);
    }
    TPFMapSet set;
    TPF_Tracker tracker;
};

std::unique_ptr<TPFGrid> RandomGrid(Random& random, int32_t width, int32_t height) {
    auto grid = PF_NewGrid(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    // Uniform ground (ties everywhere), low varied costs, high costs, and huge costs that saturate.
    const int32_t kind = random.Below(4);
    // Gives 0, 8, 16 or 24 percent of impassable cells.
    const int32_t blocked = random.Below(4) * 8;
    for (uint16_t& cell : grid->Cells) {
        if (random.Below(100) < blocked) {
            cell = 0;
            continue;
        }
        switch (kind) {
        case 0:
            cell = 1;
            break;
        case 1:
            cell = static_cast<uint16_t>(random.Between(1, 4));
            break;
        case 2:
            cell = static_cast<uint16_t>(random.Between(1, 300));
            break;
        default:
            cell = static_cast<uint16_t>(random.Between(1, 0xFFFF));
            break;
        }
    }
    return grid;
}

void ExpectSameTrace(const TPF_Tracker& a, const TPF_Tracker& b) {
    // The counts and sizes are asserted first, so that the loops below index both sides within the
    // same bounds. The loops include the count itself, because PathCount is the number of steps
    // and n steps have n + 1 points.
    ASSERT_EQ(a.PathCount, b.PathCount);
    EXPECT_EQ(a.PathCost, b.PathCost);
    EXPECT_EQ(a.PathLength, b.PathLength);
    // A trace from outside the grid leaves the points as they were.
    ASSERT_EQ(a.PathPoints.size(), b.PathPoints.size());
    ASSERT_EQ(a.KeyPoints.size(), b.KeyPoints.size());
    if (a.PathPoints.empty() || a.KeyPoints.empty())
        return;
    for (int32_t i = 0; i <= a.PathCount; ++i) {
        const TPFPathPoint& p = a.PathPoints[static_cast<size_t>(i)];
        const TPFPathPoint& q = b.PathPoints[static_cast<size_t>(i)];
        ASSERT_TRUE(p.X == q.X && p.Y == q.Y && p.Direction == q.Direction) << "path point " << i;
    }
    ASSERT_EQ(a.KeyPointCount, b.KeyPointCount);
    for (int32_t i = 0; i <= a.KeyPointCount; ++i)
        ASSERT_EQ(a.KeyPoints[static_cast<size_t>(i)].Packed(), b.KeyPoints[static_cast<size_t>(i)].Packed())
            << "key point " << i;
}

// One seeded case: a grid, starts (some repeated, some refused), penalties, a target (inside, outside,
// blocked or on a start) and the search mode; both spreads must agree on every result.
void CompareCase(uint32_t seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Random random{seed};
    // One case in eight is large. The small ones go down to a single cell, where borders and
    // starts on the target come up often.
    const bool large = random.Below(8) == 0;
    const int32_t width = large ? random.Between(20, 90) : random.Between(1, 24);
    const int32_t height = large ? random.Between(20, 90) : random.Between(1, 24);
    auto grid = RandomGrid(random, width, height);
    Side mine(grid.get()), reference(grid.get());

    auto randomCell = [&](int32_t margin) {
        return Cell(random.Between(-margin, width - 1 + margin),
                    random.Between(-margin, height - 1 + margin));
    };
    const int32_t rounds = random.Between(1, 3);
    // Further rounds reuse the same trackers on the same grid, so results left over from an
    // earlier round would show up as a difference.
    for (int32_t round = 0; round < rounds; ++round) {
        mine.tracker.ClearStarts();
        reference.tracker.ClearStarts();
        // Needed in each round, since a spread leaves the products of cost and penalty in this
        // grid.
        mine.tracker.ResetPenalty();
        reference.tracker.ResetPenalty();
        const int32_t starts = random.Between(0, 6);
        std::vector<uint32_t> added;
        for (int32_t s = 0; s < starts; ++s) {
            // One start in five repeats an earlier cell, to exercise the choice between two costs
            // on one cell. The margin of 1 lets other starts fall just outside the grid and be
            // refused.
            uint32_t cell = !added.empty() && random.Below(5) == 0
                                ? added[static_cast<size_t>(random.Below(static_cast<int32_t>(added.size())))]
                                : randomCell(1);
            added.push_back(cell);
            // One kind is zero or negative, one is close to or beyond the cap on start costs, and
            // the remaining four are ordinary small costs that often tie.
            const int32_t costKind = random.Below(6);
            const int32_t cost = costKind == 0   ? random.Between(-5, 0)
                                 : costKind == 1 ? random.Between(30000, 40000)
                                                 : random.Between(0, 40);
            mine.tracker.AddStart(cell, cost);
            reference.tracker.AddStart(cell, cost);
        }
        const int32_t penalties = random.Below(3);
        for (int32_t p = 0; p < penalties; ++p) {
            const uint32_t cell = randomCell(3);
            const int32_t radius = random.Between(0, 12), divisor = random.Between(0, 3);
            mine.tracker.AddPenalty(cell, radius, divisor);
            reference.tracker.AddPenalty(cell, radius, divisor);
        }
        // One target in six may lie up to two cells outside the grid, and one in ten is then moved
        // onto the first start.
        uint32_t target = random.Below(6) == 0 ? randomCell(2) : randomCell(0);
        if (!added.empty() && random.Below(10) == 0)
            target = added.front();
        const bool useStarts = random.Below(5) != 0;

        mine.tracker.Spread(target, useStarts);
        ReferenceSpread(reference.tracker, target, useStarts);
        ASSERT_EQ(mine.tracker.StartCount, reference.tracker.StartCount);
        ASSERT_EQ(mine.tracker.Reached, reference.tracker.Reached);
        // After the spread the penalty grids hold the effective costs, so this compares the
        // products before the distances built from them.
        ASSERT_EQ(mine.set.PenaltyGrid->Cells, reference.set.PenaltyGrid->Cells);
        ASSERT_EQ(mine.set.DistanceGrid->Cells, reference.set.DistanceGrid->Cells);

        // The army's own trace and one from another cell, with and without key points.
        const bool keyPoints = random.Below(4) != 0;
        // The second cell may never have been reached, or may lie off the route to the target, so
        // the trace is also compared where the search was not aimed.
        for (uint32_t from : {target, randomCell(0)}) {
            mine.tracker.TracePath(from, keyPoints);
            reference.tracker.TracePath(from, keyPoints);
            ExpectSameTrace(mine.tracker, reference.tracker);
        }
    }
}

TEST(PathFinderSpread, MatchesTheReferenceOnSeededCases) {
    for (uint32_t seed = 1; seed <= 4000; ++seed) {
        CompareCase(seed);
        // A fatal failure ends just CompareCase, so the loop has to stop itself. The scoped trace
        // in the report names the seed to run again.
        if (testing::Test::HasFatalFailure())
            return;
    }
}

// Larger grids where the wave runs long: open ground reached at the far corner and varied ground.
TEST(PathFinderSpread, MatchesTheReferenceOnLargeGrids) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        // The multiplier spreads the small seeds apart and gives other draws than the same seeds
        // in the test above.
        Random random{seed * 7919u};
        const int32_t side = random.Between(120, 220);
        auto grid = RandomGrid(random, side, side);
        Side mine(grid.get()), reference(grid.get());
        for (Side* s : {&mine, &reference}) {
            s->tracker.ClearStarts();
            s->tracker.ResetPenalty();
            s->tracker.AddStart(Cell(1, 2), 0);
            s->tracker.AddStart(Cell(side - 3, 4), 7);
            s->tracker.AddPenalty(Cell(side / 2, side / 2), 30, 4);
        }
        const uint32_t target = Cell(side - 2, side - 1);
        // Seeds 3, 6, 9 and 12 spread from the target instead of the starts. That wave has no cell
        // to stop at and covers all the ground it can get to.
        const bool useStarts = seed % 3 != 0;
        mine.tracker.Spread(target, useStarts);
        ReferenceSpread(reference.tracker, target, useStarts);
        ASSERT_EQ(mine.tracker.Reached, reference.tracker.Reached);
        ASSERT_EQ(mine.set.DistanceGrid->Cells, reference.set.DistanceGrid->Cells);
        mine.tracker.TracePath(target, true);
        reference.tracker.TracePath(target, true);
        ExpectSameTrace(mine.tracker, reference.tracker);
    }
}

} // namespace
