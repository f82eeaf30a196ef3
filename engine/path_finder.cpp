#include "engine/path_finder.h"

#include "engine/records.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int32_t kDirX[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
constexpr int32_t kDirY[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
constexpr int32_t kMaxStartCost = 32766;

bool IsStraight(int32_t direction) {
    return direction % 2 == 1;
}

int32_t CellX(uint32_t cell) {
    return static_cast<int32_t>(cell & 0xFFFFu);
}
int32_t CellY(uint32_t cell) {
    return static_cast<int32_t>(cell >> 16);
}

// The straight walk from (x0, y0) to (x1, y1): the longer axis is the major one (y when the spans are
// equal); every cell entered after the first is visited in order until the visitor refuses one.
template <typename Visit> bool StraightWalk(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Visit visit) {
    int32_t dx = x1 - x0, dy = y1 - y0;
    int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    int32_t ax = std::abs(dx), ay = std::abs(dy);
    bool yMajor = ay >= ax;
    int32_t major = yMajor ? ay : ax;
    int32_t minor = yMajor ? ax : ay;
    int32_t error = major - 2 * minor;
    int32_t x = x0, y = y0;
    for (int32_t step = 0; step < major; ++step) {
        if (yMajor)
            y += sy;
        else
            x += sx;
        if (error < 0) {
            if (yMajor)
                x += sx;
            else
                y += sy;
            error += 2 * major;
        }
        error -= 2 * minor;
        if (!visit(x, y))
            return false;
    }
    return true;
}

// The index steps to the 8 neighbours on a padded grid (unsigned, wrapping for the negative ones).
struct Offsets {
    explicit Offsets(uint32_t paddedWidth)
        : N(0u - paddedWidth), S(paddedWidth), NW(N - 1), NE(N + 1), SW(S - 1), SE(S + 1) {}
    uint32_t N, S, NW, NE, SW, SE;
    static constexpr uint32_t E = 1u, W = 0u - 1u;
};

uint16_t SaturatedAdd(uint16_t a, int64_t b) {
    int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<uint16_t>(std::clamp<int64_t>(sum, 0, 0xFFFF));
}

} // namespace

int32_t PF_Distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    int64_t dx = std::abs(static_cast<int64_t>(x1) - x2);
    int64_t dy = std::abs(static_cast<int64_t>(y1) - y2);
    int64_t longer = std::max(dx, dy), shorter = std::min(dx, dy);
    return static_cast<int32_t>((2 * longer + shorter) >> 1);
}

std::unique_ptr<TPFGrid> PF_NewGrid(uint16_t width, uint16_t height) {
    auto grid = std::make_unique<TPFGrid>();
    grid->Width = width;
    grid->Height = height;
    grid->Cells.assign(static_cast<size_t>(width) * height, 0);
    return grid;
}

uint16_t PF_GetCell(const TPFGrid* grid, int32_t x, int32_t y) {
    if (grid == nullptr || x < 0 || y < 0 || x >= grid->Width || y >= grid->Height)
        return 0;
    return grid->Cells[static_cast<size_t>(y) * grid->Width + static_cast<size_t>(x)];
}

void PF_SetCell(TPFGrid* grid, int32_t x, int32_t y, uint16_t value) {
    if (grid == nullptr || x < 0 || y < 0 || x >= grid->Width || y >= grid->Height)
        return;
    grid->Cells[static_cast<size_t>(y) * grid->Width + static_cast<size_t>(x)] = value;
}

void PF_CreateMapSet(TPFGrid* costGrid, TPFMapSet& set) {
    PF_FreeMapSet(set);
    set.CostGrid = costGrid;
    uint16_t w = costGrid != nullptr ? costGrid->Width : 0;
    uint16_t h = costGrid != nullptr ? costGrid->Height : 0;
    set.PenaltyGrid = PF_NewGrid(w, h);
    set.DistanceGrid = PF_NewGrid(w, h);
    size_t room = static_cast<size_t>(w) * h / 8;
    set.ListA.reserve(room);
    set.ListB.reserve(room);
    const size_t paddedSize = (static_cast<size_t>(w) + 2) * (static_cast<size_t>(h) + 2);
    set.PaddedEffective.assign(paddedSize, 0);
    set.PaddedDistance.assign(paddedSize, PF_Unreached);
    set.CallerOwnsCostGrid = 1;
}

void PF_FreeMapSet(TPFMapSet& set) {
    if (set.CallerOwnsCostGrid == 0)
        delete set.CostGrid;
    set.CostGrid = nullptr;
    set.PenaltyGrid.reset();
    set.DistanceGrid.reset();
    std::vector<uint16_t>().swap(set.PaddedEffective);
    std::vector<uint16_t>().swap(set.PaddedDistance);
    std::vector<TPFWorkEntry>().swap(set.ListA);
    std::vector<TPFWorkEntry>().swap(set.ListB);
    std::vector<TPFBucket>().swap(set.Buckets);
    std::vector<uint32_t*>().swap(set.BucketTop);
    std::vector<uint32_t*>().swap(set.BucketEnd);
    set.CallerOwnsCostGrid = 1;
}

void TPF_Tracker::Init(TPFMapSet* mapSet, int32_t borderOffset, bool ownsSet) {
    Set = mapSet;
    CostGrid = mapSet != nullptr ? mapSet->CostGrid : nullptr;
    PenaltyGrid = mapSet != nullptr ? mapSet->PenaltyGrid.get() : nullptr;
    DistanceGrid = mapSet != nullptr ? mapSet->DistanceGrid.get() : nullptr;
    bool usable = CostGrid != nullptr && PenaltyGrid != nullptr && DistanceGrid != nullptr;
    Width = usable ? CostGrid->Width : 0;
    Height = usable ? CostGrid->Height : 0;
    OwnsSet = ownsSet;
    BorderOffset = borderOffset;
    for (int d = 0; d < 8; ++d)
        NeighbourOffsets[d] = kDirX[d] + kDirY[d] * Width;
    std::fill(std::begin(Starts), std::end(Starts), TPFFrontierEntry{});
    StartCount = 0;
    PathPoints.assign(static_cast<size_t>(Width) * Height / 8, TPFPathPoint{});
    PathCount = 0;
    PathCost = 0;
    PathLength = 0.0f;
    KeyPointCount = 0;
    KeyPoints.clear();
    Position = 0;
    StepCount = 0;
    Reached = false;
}

void TPF_Tracker::ClearStarts() {
    StartCount = 0;
}

void TPF_Tracker::AddStart(uint32_t cell, int32_t cost) {
    int32_t x = CellX(cell) - BorderOffset;
    int32_t y = CellY(cell) - BorderOffset;
    if (x < 0 || y < 0)
        return;
    if (PF_GetCell(CostGrid, x, y) == 0)
        return;
    // Negative costs count as 0, so that a start's distance is always positive and never wraps.
    int32_t stored = std::clamp(cost, 0, kMaxStartCost) + 1;
    for (int32_t i = 0; i < StartCount; ++i)
        if (Starts[i].X == x && Starts[i].Y == y && Starts[i].Cost < stored)
            return;
    if (StartCount >= StartCapacity)
        return;
    Starts[StartCount++] = {static_cast<uint16_t>(x), static_cast<uint16_t>(y), stored};
}

void TPF_Tracker::ResetPenalty() {
    if (PenaltyGrid != nullptr)
        std::fill(PenaltyGrid->Cells.begin(), PenaltyGrid->Cells.end(), uint16_t{1});
}

void TPF_Tracker::AddPenalty(uint32_t cell, int32_t radius, int32_t divisor) {
    if (PenaltyGrid == nullptr || divisor == 0)
        return;
    int64_t cx = CellX(cell) - BorderOffset;
    int64_t cy = CellY(cell) - BorderOffset;
    int64_t b = radius;
    // The window spans radius cells on each side of the centre, cut at the grid's edges.
    auto window = [b](int64_t centre, int64_t size, int64_t& first, int64_t& end) {
        first = std::max<int64_t>(centre - b, 0);
        end = std::min<int64_t>(centre + b + 1, size);
    };
    int64_t col0, col1, row0, row1;
    window(cx, Width, col0, col1);
    window(cy, Height, row0, row1);
    for (int64_t row = row0; row < row1; ++row)
        for (int64_t col = col0; col < col1; ++col) {
            int64_t t = std::abs(cx - col), o = std::abs(cy - row);
            int64_t d = t >= o ? 2 * t + o : 2 * o + t;
            int64_t u = (b - d) / divisor + 1;
            if (u > 0) {
                uint16_t& p = PenaltyGrid->Cells[static_cast<size_t>(row * Width + col)];
                p = SaturatedAdd(p, u);
            }
        }
}

void TPF_Tracker::Spread(uint32_t targetCell, bool useStarts) {
    Reached = false;
    if (Set == nullptr || Width == 0 || Height == 0)
        return;
    const size_t paddedWidth = static_cast<size_t>(Width) + 2;
    const size_t paddedSize = paddedWidth * (static_cast<size_t>(Height) + 2);
    // Cell indexes are 32 bits wide (a grid that large would not fit in memory anyway).
    if (paddedSize > UINT32_MAX)
        return;
    int32_t tx = CellX(targetCell) - BorderOffset;
    int32_t ty = CellY(targetCell) - BorderOffset;
    bool targetInside = tx >= 0 && ty >= 0 && tx < Width && ty < Height;
    auto padded = [paddedWidth](int64_t x, int64_t y) {
        return static_cast<uint32_t>((static_cast<size_t>(y) + 1) * paddedWidth + static_cast<size_t>(x) + 1);
    };

    // The effective costs, into the penalty grid and the padded grid (whose border stays 0).
    std::vector<uint16_t>& paddedEffective = Set->PaddedEffective;
    if (paddedEffective.size() != paddedSize)
        paddedEffective.assign(paddedSize, 0);
    std::vector<uint16_t>& effective = PenaltyGrid->Cells;
    const std::vector<uint16_t>& cost = CostGrid->Cells;
    uint16_t largest = 0;
    for (int32_t y = 0; y < Height; ++y) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(Width);
        uint16_t* out = paddedEffective.data() + padded(0, y);
        for (int32_t x = 0; x < Width; ++x) {
            const size_t i = row + static_cast<size_t>(x);
            uint32_t product = static_cast<uint32_t>(cost[i]) * effective[i];
            uint16_t value = static_cast<uint16_t>(std::min<uint32_t>(product, PF_MaxEffectiveCost));
            effective[i] = value;
            out[x] = value;
            largest = std::max(largest, value);
        }
    }
    std::vector<uint16_t>& distance = Set->PaddedDistance;
    distance.assign(paddedSize, PF_Unreached);

    // The first frontier, at the front of the list storage.
    std::vector<TPFWorkEntry>& first = Set->ListA;
    if (first.size() < static_cast<size_t>(StartCapacity) + 1)
        first.resize(static_cast<size_t>(StartCapacity) + 1);
    size_t count = 0;
    if (useStarts) {
        for (int32_t i = 0; i < StartCount; ++i) {
            const TPFFrontierEntry& start = Starts[i];
            if (start.X == tx && start.Y == ty)
                continue;
            if (start.X >= Width || start.Y >= Height)
                continue;
            const uint32_t cell = padded(start.X, start.Y);
            first[count++] = {cell, start.Cost};
            distance[cell] = static_cast<uint16_t>(start.Cost);
        }
    } else if (targetInside) {
        const uint32_t cell = padded(tx, ty);
        first[count++] = {cell, 0};
        distance[cell] = 0;
    }
    StartCount = static_cast<int32_t>(count);

    // Only the starts' wave can stop at the target, and only where the target can be entered.
    const uint32_t target = targetInside ? padded(tx, ty) : 0;
    if (useStarts && targetInside && paddedEffective[target] != 0)
        SpreadOrdered(target, static_cast<uint32_t>(paddedWidth), count);
    else
        SpreadBuckets(static_cast<uint32_t>(paddedWidth), largest, count);

    std::vector<uint16_t>& out = DistanceGrid->Cells;
    for (int32_t y = 0; y < Height; ++y)
        std::copy_n(distance.begin() + padded(0, y), Width, out.begin() + static_cast<ptrdiff_t>(y) * Width);
    if (targetInside)
        Reached = distance[target] < PF_Unreached;
}

// The passes in frontier order, each expanding the entries at the threshold (the lowest distance in the
// frontier) and keeping the others in place, until an offer enters the target. The lists are storage
// only (never shrunk, so never filled again): a pass writes at most 8 entries for each it reads.
void TPF_Tracker::SpreadOrdered(uint32_t target, uint32_t paddedWidth, size_t count) {
    const uint16_t* effective = Set->PaddedEffective.data();
    uint16_t* distance = Set->PaddedDistance.data();
    std::vector<TPFWorkEntry>* current = &Set->ListA;
    std::vector<TPFWorkEntry>* next = &Set->ListB;
    const Offsets o(paddedWidth);

    int32_t threshold = 1;
    bool done = count == 0;
    while (!done && count != 0) {
        if (next->size() < 8 * count)
            next->resize(8 * count);
        const TPFWorkEntry* in = current->data();
        const TPFWorkEntry* const inEnd = in + count;
        TPFWorkEntry* out = next->data();
        int32_t lowest = PF_Unreached;
        for (; in != inEnd; ++in) {
            const TPFWorkEntry entry = *in;
            if (entry.Cost > threshold) {
                *out++ = entry;
                lowest = std::min(lowest, entry.Cost);
                continue;
            }
            // An entry whose cell has improved since offers nothing better.
            if (entry.Cost > distance[entry.Cell])
                continue;
            // True when the offer enters the target.
            auto offer = [&](uint32_t n, int32_t weight) {
                const int32_t e = effective[n];
                if (e == 0)
                    return false;
                const int32_t value = std::min<int32_t>(entry.Cost + e * weight, PF_MaxDistance);
                if (value >= distance[n])
                    return false;
                distance[n] = static_cast<uint16_t>(value);
                *out++ = {n, value};
                lowest = std::min(lowest, value);
                return n == target;
            };
            // Directions 7 down to 0.
            const uint32_t c = entry.Cell;
            if (offer(c + o.W, 2) || offer(c + o.SW, 3) || offer(c + o.S, 2) || offer(c + o.SE, 3) ||
                offer(c + o.E, 2) || offer(c + o.NE, 3) || offer(c + o.N, 2) || offer(c + o.NW, 3)) {
                done = true;
                break;
            }
        }
        count = static_cast<size_t>(out - next->data());
        threshold = lowest;
        std::swap(current, next);
    }
}

namespace {

// The ring of the full spread, its hot pointers apart from the storage.
struct TRing {
    std::vector<TPFBucket>& Buckets;
    uint32_t** Top;
    uint32_t** End;

    // Makes room for one more cell in bucket k (kept out of the inner loop).
    __attribute__((noinline)) void Grow(uint32_t k) {
        std::vector<uint32_t>& store = Buckets[k].Store;
        const size_t used = store.empty() ? 0 : static_cast<size_t>(Top[k] - store.data());
        store.resize(std::max<size_t>(256, 2 * store.size()));
        Top[k] = store.data() + used;
        End[k] = store.data() + store.size();
    }
    void Push(uint32_t k, uint32_t cell) {
        if (Top[k] == End[k])
            Grow(k);
        *Top[k]++ = cell;
    }
};

// Empties bucket k of the ring at distance `current`; returns the cells taken out. Saturating: offers
// may pass the largest distance and are cut to it (they may then join this very bucket).
template <bool Saturating>
size_t EmptyBucket(TRing& ring, uint32_t k, uint32_t mask, uint32_t current, const uint16_t* effective,
                   uint16_t* distance, const uint32_t* offsets, size_t& pending) {
    const uint32_t* cells = ring.Buckets[k].Store.data();
    size_t i = 0;
    for (; cells + i != ring.Top[k]; ++i) {
        const uint32_t cell = cells[i];
        if (current != distance[cell])
            continue;
        auto offer = [&](uint32_t n, uint32_t weight) {
            const uint32_t e = effective[n];
            if (e == 0)
                return;
            uint32_t value = current + e * weight;
            if (Saturating)
                value = std::min<uint32_t>(value, PF_MaxDistance);
            if (value < distance[n]) {
                distance[n] = static_cast<uint16_t>(value);
                ring.Push(value & mask, n);
                ++pending;
            }
        };
        offer(cell + offsets[0], 3);
        offer(cell + offsets[1], 2);
        offer(cell + offsets[2], 3);
        offer(cell + offsets[3], 2);
        offer(cell + offsets[4], 3);
        offer(cell + offsets[5], 2);
        offer(cell + offsets[6], 3);
        offer(cell + offsets[7], 2);
        if (Saturating)
            cells = ring.Buckets[k].Store.data();
    }
    return i;
}

} // namespace

// The whole reachable grid in a ring of cost buckets: the shortest distances, in no particular order.
// The starts join the ring by cost as the wave reaches it; offers at the saturated distance join the
// bucket being emptied.
void TPF_Tracker::SpreadBuckets(uint32_t paddedWidth, uint16_t largestEffective, size_t count) {
    const uint16_t* const effective = Set->PaddedEffective.data();
    uint16_t* const distance = Set->PaddedDistance.data();
    if (count == 0)
        return;
    TPFWorkEntry* const starts = Set->ListA.data();
    std::sort(starts, starts + count,
              [](const TPFWorkEntry& a, const TPFWorkEntry& b) { return a.Cost < b.Cost; });

    // Offers lie between the current distance and 3 times the largest effective cost above it, and never
    // above the saturated distance.
    const uint32_t largestStep = 3u * largestEffective;
    uint32_t ringSize = 1;
    while (ringSize <= largestStep && ringSize < 0x10000u)
        ringSize *= 2;
    const uint32_t mask = ringSize - 1;
    std::vector<TPFBucket>& buckets = Set->Buckets;
    if (buckets.size() < ringSize)
        buckets.resize(ringSize);
    std::vector<uint32_t*>& tops = Set->BucketTop;
    std::vector<uint32_t*>& ends = Set->BucketEnd;
    tops.resize(buckets.size());
    ends.resize(buckets.size());
    for (uint32_t k = 0; k < ringSize; ++k) {
        tops[k] = buckets[k].Store.data();
        ends[k] = tops[k] + buckets[k].Store.size();
    }
    TRing ring{buckets, tops.data(), ends.data()};

    // Directions 0 to 7.
    const Offsets o(paddedWidth);
    const uint32_t offsets[8] = {o.NW, o.N, o.NE, o.E, o.SE, o.S, o.SW, o.W};

    size_t nextStart = 0;
    size_t pending = 0;
    uint32_t current = static_cast<uint32_t>(starts[0].Cost);
    while (true) {
        while (nextStart < count && static_cast<uint32_t>(starts[nextStart].Cost) == current) {
            ring.Push(current & mask, starts[nextStart].Cell);
            ++nextStart;
            ++pending;
        }
        const uint32_t k = current & mask;
        const bool saturating = current + largestStep > PF_MaxDistance;
        pending -= saturating
                       ? EmptyBucket<true>(ring, k, mask, current, effective, distance, offsets, pending)
                       : EmptyBucket<false>(ring, k, mask, current, effective, distance, offsets, pending);
        ring.Top[k] = buckets[k].Store.data();
        if (pending == 0) {
            if (nextStart == count)
                break;
            current = static_cast<uint32_t>(starts[nextStart].Cost);
        } else {
            ++current;
        }
    }
}

uint16_t TPF_Tracker::Effective(int32_t x, int32_t y) const {
    return PenaltyGrid->Cells[static_cast<size_t>(y) * Width + x];
}

// True when every cell whose interior the straight segment between the two cell centres passes
// through has the given effective cost. These are the cells of the straight walk plus those the segment
// clips on the way (touching a corner does not count), so an army walking the segment never rounds
// into a cell of another cost.
bool TPF_Tracker::SegmentMatches(const TPFPathPoint& from, const TPFPathPoint& to, uint16_t cost) const {
    int32_t dx = to.X - from.X, dy = to.Y - from.Y;
    bool yMajor = std::abs(dy) >= std::abs(dx);
    int64_t major = yMajor ? std::abs(dy) : std::abs(dx);
    int64_t minor = yMajor ? std::abs(dx) : std::abs(dy);
    int32_t majorStep = (yMajor ? dy : dx) < 0 ? -1 : 1;
    int32_t minorStep = (yMajor ? dx : dy) < 0 ? -1 : 1;
    if (major == 0)
        return true;
    // In units of 1 / (2 major) cells: over major column k the segment's minor offset runs from lo to
    // hi; minor cell c spans ((2c - 1) major, (2c + 1) major).
    for (int64_t k = 0; k <= major; ++k) {
        int64_t lo = std::max<int64_t>(2 * k - 1, 0) * minor;
        int64_t hi = std::min<int64_t>(2 * k + 1, 2 * major) * minor;
        for (int64_t c = lo / (2 * major); (2 * c - 1) * major < hi; ++c) {
            if ((2 * c + 1) * major <= lo)
                continue;
            int32_t x = from.X + static_cast<int32_t>(yMajor ? c * minorStep : k * majorStep);
            int32_t y = from.Y + static_cast<int32_t>(yMajor ? k * majorStep : c * minorStep);
            if (Effective(x, y) != cost)
                return false;
        }
    }
    return true;
}

void TPF_Tracker::WriteWalk(int32_t index, const TPFPathPoint& from, const TPFPathPoint& to) {
    int32_t px = from.X, py = from.Y;
    StraightWalk(from.X, from.Y, to.X, to.Y, [&](int32_t x, int32_t y) {
        int32_t direction = 0;
        for (int d = 0; d < 8; ++d)
            if (kDirX[d] == x - px && kDirY[d] == y - py)
                direction = d;
        PathPoints[static_cast<size_t>(index - 1)].Direction = direction;
        PathPoints[static_cast<size_t>(index)] = {static_cast<uint16_t>(x), static_cast<uint16_t>(y), 0};
        px = x;
        py = y;
        ++index;
        return true;
    });
}

// Each segment runs from key point i to the farthest later path point j such that every point up to j
// has i's effective cost and the segment from i to j crosses only cells of that cost; it ends at the
// last point that passed, and the segment to the path's end is tested like every other. The next point
// is always taken, being one traced step away. The straight walk replaces the path between them.
void TPF_Tracker::ReduceToKeyPoints() {
    KeyPoints.assign(1, {PathPoints[0].X, PathPoints[0].Y});
    int32_t i = 0;
    while (i < PathCount) {
        const TPFPathPoint from = PathPoints[static_cast<size_t>(i)];
        uint16_t r = Effective(from.X, from.Y);
        int32_t j = i + 1;
        while (j < PathCount) {
            const TPFPathPoint& candidate = PathPoints[static_cast<size_t>(j + 1)];
            if (Effective(candidate.X, candidate.Y) != r || !SegmentMatches(from, candidate, r))
                break;
            ++j;
        }
        const TPFPathPoint to = PathPoints[static_cast<size_t>(j)];
        WriteWalk(i + 1, from, to);
        PathPoints[static_cast<size_t>(j)] = to;
        KeyPoints.push_back({to.X, to.Y});
        i = j;
    }
    KeyPointCount = static_cast<int32_t>(KeyPoints.size()) - 1;
}

void TPF_Tracker::TracePath(uint32_t fromCell, bool keyPoints) {
    PathCount = 0;
    PathCost = 0;
    PathLength = 0.0f;
    int32_t fx = CellX(fromCell) - BorderOffset;
    int32_t fy = CellY(fromCell) - BorderOffset;
    if (DistanceGrid == nullptr || fx < 0 || fy < 0 || fx >= Width || fy >= Height)
        return;

    PathPoints.resize(1);
    PathPoints[0] = {static_cast<uint16_t>(fx), static_cast<uint16_t>(fy), 0};
    const std::vector<uint16_t>& distance = DistanceGrid->Cells;
    int32_t x = fx, y = fy;
    if (distance[static_cast<size_t>(y) * Width + x] != 0) {
        int64_t cost = 0;
        uint16_t c = PF_GetCell(CostGrid, x, y);
        while (true) {
            uint16_t best = distance[static_cast<size_t>(y) * Width + x];
            int direction = -1;
            for (int d = 0; d < 8; ++d) {
                int32_t nx = x + kDirX[d], ny = y + kDirY[d];
                if (nx < 0 || ny < 0 || nx >= Width || ny >= Height)
                    continue;
                uint16_t nd = distance[static_cast<size_t>(ny) * Width + nx];
                if (nd > 0 && nd < best) {
                    best = nd;
                    direction = d;
                }
            }
            if (direction < 0)
                break;
            PathPoints.back().Direction = direction;
            x += kDirX[direction];
            y += kDirY[direction];
            PathPoints.push_back({static_cast<uint16_t>(x), static_cast<uint16_t>(y), 0});
            // The length is a single float that grows step by step, so it rounds at every step.
            if (IsStraight(direction)) {
                cost += c;
                PathLength = static_cast<float>(PathLength + 1.0L);
            } else {
                cost += RoundToInt64(c * 1.4L);
                PathLength = static_cast<float>(PathLength + 1.41L);
            }
            c = PF_GetCell(CostGrid, x, y);
        }
        PathCount = static_cast<int32_t>(PathPoints.size()) - 1;
        PathCost = static_cast<int32_t>(std::min<int64_t>(cost, INT32_MAX));
    }

    if (keyPoints && PathCount > 0) {
        ReduceToKeyPoints();
    } else {
        KeyPoints.assign(1, {PathPoints[0].X, PathPoints[0].Y});
        KeyPointCount = 0;
    }

    for (TPFPathPoint& p : PathPoints) {
        p.X = static_cast<uint16_t>(p.X + BorderOffset);
        p.Y = static_cast<uint16_t>(p.Y + BorderOffset);
    }
    for (TPFKeyPoint& k : KeyPoints) {
        k.X = static_cast<uint16_t>(k.X + BorderOffset);
        k.Y = static_cast<uint16_t>(k.Y + BorderOffset);
    }
}

void TPF_Tracker::SetSinglePoint(uint32_t cell) {
    PathCount = 0;
    PathCost = 0;
    PathLength = 0.0f;
    PathPoints.resize(1);
    PathPoints[0] = {static_cast<uint16_t>(CellX(cell)), static_cast<uint16_t>(CellY(cell)), 0};
    KeyPoints.assign(1, {PathPoints[0].X, PathPoints[0].Y});
    KeyPointCount = 0;
}

void TPF_Tracker::Done() {
    std::vector<TPFPathPoint>().swap(PathPoints);
    std::vector<TPFKeyPoint>().swap(KeyPoints);
    PathCount = 0;
    KeyPointCount = 0;
    if (OwnsSet && Set != nullptr)
        PF_FreeMapSet(*Set);
    Set = nullptr;
    CostGrid = nullptr;
    PenaltyGrid = nullptr;
    DistanceGrid = nullptr;
    Width = 0;
    Height = 0;
    StartCount = 0;
}
