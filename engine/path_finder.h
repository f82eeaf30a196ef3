// The grid path finder of the campaign armies.
//
// A distance wave spreads over an 8-connected grid of cell costs from goal cells (the starts) until it
// reaches the army's cell; the path is then traced downhill on the distance grid from the army's cell
// to a goal and reduced to key points between which the army walks in straight lines over cells of one
// effective cost. Temporary penalties raise the cost of cells for one search.
//
// Directions (x to the right, y downwards), index: step, weight: 0 (-1,-1) 3, 1 (0,-1) 2, 2 (1,-1) 3,
// 3 (1,0) 2, 4 (1,1) 3, 5 (0,1) 2, 6 (-1,1) 3, 7 (-1,0) 2. Odd indexes are straight steps.
//
// Cells handed to a tracker are packed in 32 bits, x in the low and y in the high 16 bits, in map
// coordinates; the tracker subtracts its border offset to get grid coordinates and adds it back to the
// points it returns. Main thread only: trackers over one map set share its work grids.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A grid of 16-bit cells stored row by row, cell (x, y) at index y w + x.
struct TPFGrid {
    uint16_t Width = 0;
    uint16_t Height = 0;
    std::vector<uint16_t> Cells;
};

// Cost grid values: 0 is impassable, any other value the cost of entering the cell. Distance grid values:
// 0xFFFF is unreached; reached distances saturate at 0xFFFE. Effective costs (cost x penalty) saturate
// at 0xFFFF and are 0 only where the cost is 0.
constexpr uint16_t PF_Unreached = 0xFFFF;
constexpr uint16_t PF_MaxDistance = 0xFFFE;
constexpr uint16_t PF_MaxEffectiveCost = 0xFFFF;

struct TPFFrontierEntry {
    uint16_t X;
    uint16_t Y;
    int32_t Cost;
};
static_assert(sizeof(TPFFrontierEntry) == 8);

// A frontier entry of the spread: a cell index on the padded work grids and its distance.
struct TPFWorkEntry {
    uint32_t Cell;
    int32_t Cost;
};
static_assert(sizeof(TPFWorkEntry) == 8);

struct TPFPathPoint {
    uint16_t X;
    uint16_t Y;
    // The direction index of the step from this point to the next.
    int32_t Direction;
};
static_assert(sizeof(TPFPathPoint) == 8);

struct TPFKeyPoint {
    uint16_t X;
    uint16_t Y;
    // x in the low 16 bits, y in the high 16 bits.
    uint32_t Packed() const { return static_cast<uint32_t>(X) | (static_cast<uint32_t>(Y) << 16); }
};
static_assert(sizeof(TPFKeyPoint) == 4);

// One bucket of the full spread's ring: the cell indexes of one distance (modulo the ring's size).
struct TPFBucket {
    std::vector<uint32_t> Store;
};

// The cost grid and the work grids that several trackers share.
struct TPFMapSet {
    TPFGrid* CostGrid = nullptr;
    // The penalty grid holds the effective costs during and after a spread.
    std::unique_ptr<TPFGrid> PenaltyGrid;
    std::unique_ptr<TPFGrid> DistanceGrid;
    // The spread's work: the effective costs and distances on grids one cell wider on every side (the
    // border impassable, so that neighbours need no bounds tests), the current and next frontier of the
    // ordered passes (padded cell indexes) and the ring of cost buckets of the full spread.
    std::vector<uint16_t> PaddedEffective;
    std::vector<uint16_t> PaddedDistance;
    std::vector<TPFWorkEntry> ListA;
    std::vector<TPFWorkEntry> ListB;
    std::vector<TPFBucket> Buckets;
    // Per bucket: where the next cell goes and where its storage ends (grown only when they meet).
    std::vector<uint32_t*> BucketTop;
    std::vector<uint32_t*> BucketEnd;
    // 1: the cost grid belongs to the caller. 0: the set owns it (a grid released from PF_NewGrid) and
    // frees it with the set.
    uint8_t CallerOwnsCostGrid = 1;
};

// max(|dx|, |dy|) + min(|dx|, |dy|) div 2.
int32_t PF_Distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// A zeroed grid.
std::unique_ptr<TPFGrid> PF_NewGrid(uint16_t width, uint16_t height);
// The cell, or 0 outside the grid (or for no grid).
uint16_t PF_GetCell(const TPFGrid* grid, int32_t x, int32_t y);
// Sets the cell when inside; nothing outside.
void PF_SetCell(TPFGrid* grid, int32_t x, int32_t y, uint16_t value);
// A map set over the caller's cost grid: new penalty and distance grids of its size and empty frontiers.
void PF_CreateMapSet(TPFGrid* costGrid, TPFMapSet& set);
// Frees the set's work grids and lists, and the cost grid when the set owns it.
void PF_FreeMapSet(TPFMapSet& set);

// The state of one path search; every campaign army keeps one.
struct TPF_Tracker {
    // dx + dy w per direction.
    int32_t NeighbourOffsets[8] = {};
    // Goals of the next spread, with their stored costs (given cost + 1).
    static constexpr int32_t StartCapacity = 512;
    TPFFrontierEntry Starts[StartCapacity] = {};
    int32_t StartCount = 0;

    TPFMapSet* Set = nullptr;
    TPFGrid* CostGrid = nullptr;
    TPFGrid* PenaltyGrid = nullptr;
    TPFGrid* DistanceGrid = nullptr;
    int32_t Width = 0;
    int32_t Height = 0;
    bool OwnsSet = false;
    int32_t BorderOffset = 0;

    // Grid coordinates while a trace runs, map coordinates after it.
    std::vector<TPFPathPoint> PathPoints;
    // The index of the last path point (0 for a path of one point).
    int32_t PathCount = 0;
    int32_t PathCost = 0;
    float PathLength = 0.0f;
    // The index of the last key point: 0 means the army stands on KeyPoints[0]. The campaign walks and
    // the map draws the key points.
    int32_t KeyPointCount = 0;
    std::vector<TPFKeyPoint> KeyPoints;

    // Campaign movement state: the 1-based key point the army walks to, and the cells it has entered.
    int32_t Position = 0;
    int32_t StepCount = 0;
    // Set by Spread: the target's distance is below unreached.
    bool Reached = false;

    void Init(TPFMapSet* mapSet, int32_t borderOffset, bool ownsSet);
    void ClearStarts();
    // Refuses cells outside the grid or impassable; caps the cost at 32766.
    void AddStart(uint32_t cell, int32_t cost);
    // Every penalty becomes 1.
    void ResetPenalty();
    // Raises the penalties of the cells at most radius away along each axis: by (radius - d) div divisor
    // + 1 where that is positive, d being twice the longer plus the shorter axis distance. Penalties
    // saturate at 0xFFFF; a divisor of 0 does nothing.
    void AddPenalty(uint32_t cell, int32_t radius, int32_t divisor);
    // Fills the distance grid from the starts (useStarts) until the target is reached, or from the target
    // alone over the whole reachable grid. StartCount becomes the size of the first frontier.
    //
    // The wave runs in passes: each expands the frontier entries at the lowest distance in frontier order,
    // an entry's new neighbours taking its place in that order, and stops at the first offer that enters
    // the target. Where the target can stop the wave, the distances it leaves depend on that order, so the
    // ordered passes run; otherwise the distances are the shortest ones whatever the order, and a plain
    // ring of cost buckets computes them.
    void Spread(uint32_t targetCell, bool useStarts);
    // Walks down the distance grid from the cell to a start; with keyPoints the path is reduced to the
    // points where a straight walk over cells of one effective cost ends.
    void TracePath(uint32_t fromCell, bool keyPoints);
    void SetSinglePoint(uint32_t cell);
    void Done();

private:
    void SpreadOrdered(uint32_t target, uint32_t paddedWidth, size_t count);
    void SpreadBuckets(uint32_t paddedWidth, uint16_t largestEffective, size_t count);
    uint16_t Effective(int32_t x, int32_t y) const;
    bool SegmentMatches(const TPFPathPoint& from, const TPFPathPoint& to, uint16_t cost) const;
    void WriteWalk(int32_t index, const TPFPathPoint& from, const TPFPathPoint& to);
    void ReduceToKeyPoints();
};
