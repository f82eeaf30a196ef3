/*
 * Checks the path search on small maps drawn as text, where the expected distances and key points
 * can be worked out by hand. A Board turns the drawing into a cost grid and a tracker. Spread then
 * sends a wave from the goals to the army, and TracePath walks back from the army and reduces the
 * walk to key points. Spread turns the penalty grid into effective costs, so a test that adds
 * penalties does so between building the board and spreading. Tracker calls take packed map cells
 * that include the border, while the drawings and expected values use grid coordinates.
 */
#include "engine/path_finder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kBorder = 128;
constexpr int U = PF_Unreached;

// Packs x into the low and y into the high 16 bits after adding the border, so Cell(2, 0) holds
// 130 and 128. Coordinates down to -128 stay non-negative.
uint32_t Cell(int32_t x, int32_t y) {
    return static_cast<uint32_t>(x + kBorder) | (static_cast<uint32_t>(y + kBorder) << 16);
}

using Point = std::pair<int, int>;

// A small map drawn as text: '#' impassable, '.' cost 1, '1'..'9' that cost, 'S' a goal added with start
// cost 0, 'A' the army's cell (both of cost 1).
class Board {
public:
    // Rows must all be as wide as the first. The penalty grid is reset to 1 at the end, which
    // leaves the costs unchanged until a test adds a penalty.
    explicit Board(std::vector<std::string> art) : rows(std::move(art)) {
        grid = PF_NewGrid(static_cast<uint16_t>(rows[0].size()), static_cast<uint16_t>(rows.size()));
        for (int y = 0; y < static_cast<int>(rows.size()); ++y)
            for (int x = 0; x < static_cast<int>(rows[0].size()); ++x) {
                char c = rows[y][x];
                uint16_t cost = c == '#' ? 0 : (c >= '1' && c <= '9') ? static_cast<uint16_t>(c - '0') : 1;
                PF_SetCell(grid.get(), x, y, cost);
                if (c == 'S')
                    starts.push_back({x, y});
                if (c == 'A')
                    army = {x, y};
            }
        PF_CreateMapSet(grid.get(), set);
        tracker.Init(&set, kBorder, false);
        tracker.ResetPenalty();
    }
    // The grid and the set are members of the board, so the tracker lets go of them here before
    // they are destroyed.
    ~Board() { tracker.Done(); }

    // The army movement's search: goals as starts, spread to the army, then the trace with key points.
    void Search() {
        Spread();
        // No starts are left after the spread when the goals lay on the army's own cell, so there
        // is no wave to trace and the path is that one cell.
        if (tracker.StartCount == 0)
            tracker.SetSinglePoint(Cell(army.first, army.second));
        else
            tracker.TracePath(Cell(army.first, army.second), true);
    }
    void Spread() {
        tracker.ClearStarts();
        for (const Point& s : starts)
            tracker.AddStart(Cell(s.first, s.second), 0);
        tracker.Spread(Cell(army.first, army.second), true);
    }

    int Distance(int x, int y) const { return PF_GetCell(set.DistanceGrid.get(), x, y); }
    std::vector<std::vector<int>> Distances() const {
        std::vector<std::vector<int>> out(rows.size(), std::vector<int>(rows[0].size()));
        for (size_t y = 0; y < rows.size(); ++y)
            for (size_t x = 0; x < rows[0].size(); ++x)
                out[y][x] = Distance(static_cast<int>(x), static_cast<int>(y));
        return out;
    }
    // Key points in grid coordinates.
    std::vector<Point> KeyPoints() const {
        std::vector<Point> out;
        // KeyPointCount is the index of the last key point, so a count of 0 still gives one point.
        for (int32_t i = 0; i <= tracker.KeyPointCount; ++i)
            out.push_back({tracker.KeyPoints[i].X - kBorder, tracker.KeyPoints[i].Y - kBorder});
        return out;
    }
    bool Blocked(int x, int y) const { return rows[y][x] == '#'; }

    std::vector<std::string> rows;
    std::unique_ptr<TPFGrid> grid;
    TPFMapSet set;
    TPF_Tracker tracker;
    std::vector<Point> starts;
    // Without an 'A' in the drawing the army is outside the grid, and a search toward it covers
    // everything it can get to.
    Point army{-1, -1};
};

// Independent of the tracker's own tests: samples the straight segment between two cell centres densely
// and checks that every cell it passes through has the first cell's effective cost (cell boundaries
// themselves are not counted).
bool SegmentStaysOnOneCost(const Board& board, Point p, Point q) {
    // Holds the effective costs once Spread has run, so this check is meant for boards already
    // searched.
    const TPFGrid* effective = board.set.PenaltyGrid.get();
    uint16_t cost = PF_GetCell(effective, p.first, p.second);
    const int samples = 4000;
    for (int i = 0; i <= samples; ++i) {
        double t = static_cast<double>(i) / samples;
        double x = p.first + t * (q.first - p.first);
        double y = p.second + t * (q.second - p.second);
        // Cell centres lie on whole numbers, so the borders between cells are at halves such as
        // 2.5. A sample on a border belongs to no single cell and is skipped.
        if (std::abs(x - std::floor(x) - 0.5) < 1e-9 || std::abs(y - std::floor(y) - 0.5) < 1e-9)
            continue;
        int cx = static_cast<int>(std::floor(x + 0.5)), cy = static_cast<int>(std::floor(y + 0.5));
        if (PF_GetCell(effective, cx, cy) != cost)
            return false;
    }
    return true;
}

void ExpectSegmentsStayOnOneCost(const Board& board) {
    std::vector<Point> keys = board.KeyPoints();
    for (size_t i = 1; i < keys.size(); ++i) {
        // A single traced step is always walkable; longer segments must stay on one cost.
        Point a = keys[i - 1], b = keys[i];
        // A single step may lead onto ground of another cost, as the trace itself took it.
        if (std::max(std::abs(a.first - b.first), std::abs(a.second - b.second)) <= 1)
            continue;
        EXPECT_TRUE(SegmentStaysOnOneCost(board, a, b))
            << a.first << "," << a.second << " -> " << b.first << "," << b.second;
    }
}

// The results equal the longer axis plus half the shorter one, rounded down: 3 and 3 give 3 + 1 =
// 4, and 5 and 5 give 5 + 2 = 7.
TEST(PathFinder, DistanceEstimate) {
    struct Case {
        int x1, y1, x2, y2, expected;
    };
    const Case cases[] = {
        {0, 0, 3, 1, 3}, {0, 0, 3, 3, 4}, {5, 5, 0, 0, 7}, {-2, 0, 2, 1, 4}, {1, 1, 1, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(PF_Distance(c.x1, c.y1, c.x2, c.y2), c.expected)
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
}

TEST(PathFinder, GridCellsOutsideReadZeroAndIgnoreWrites) {
    auto grid = PF_NewGrid(3, 2);
    PF_SetCell(grid.get(), 2, 1, 7);
    // Without a check on x, column 3 of a grid 3 wide would land on the first cell of the next
    // row. The loop at the end looks for such a stray 9.
    PF_SetCell(grid.get(), 3, 0, 9);
    PF_SetCell(grid.get(), -1, 0, 9);
    EXPECT_EQ(PF_GetCell(grid.get(), 2, 1), 7);
    EXPECT_EQ(PF_GetCell(grid.get(), 3, 0), 0);
    EXPECT_EQ(PF_GetCell(grid.get(), 0, -1), 0);
    EXPECT_EQ(PF_GetCell(nullptr, 0, 0), 0);
    for (uint16_t v : grid->Cells)
        EXPECT_TRUE(v == 0 || v == 7);
}

// Full waves: the army's cell is walled off, so the spread never meets its target.
TEST(PathFinder, SpreadDistances) {
    struct Case {
        const char* name;
        std::vector<std::string> art;
        std::vector<std::vector<int>> expected;
    };
    const Case cases[] = {
        {"straight steps weigh 2 and diagonal ones 3",
         {"S....", ".....", "..#..", "#####", "A...."},
         {{1, 3, 5, 7, 9}, {3, 4, 6, 8, 10}, {5, 6, U, 9, 11}, {U, U, U, U, U}, {U, U, U, U, U}}},
        {"cell costs multiply the weights",
         {"S23", "...", "###", "A.."},
         {{1, 5, 11}, {3, 4, 6}, {U, U, U}, {U, U, U}}},
        {"several starts meet",
         {"S.....S", "#######", "A......"},
         {{1, 3, 5, 7, 5, 3, 1}, {U, U, U, U, U, U, U}, {U, U, U, U, U, U, U}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board board(c.art);
        board.Spread();
        EXPECT_EQ(board.Distances(), c.expected);
        EXPECT_FALSE(board.tracker.Reached);
    }
}

// The army is two straight steps away, 1 + 2 + 2 = 5. The wave ends there, so the far end of the
// row is still unreached.
TEST(PathFinder, SpreadStopsWhenItReachesTheArmy) {
    Board board({"S.A...."});
    board.Spread();
    EXPECT_TRUE(board.tracker.Reached);
    EXPECT_EQ(board.Distance(2, 0), 5);
    EXPECT_EQ(board.Distance(6, 0), U);
}

TEST(PathFinder, StartCosts) {
    struct Case {
        const char* name;
        std::vector<int32_t> costs; // added in order on one cell
        int distance;
    };
    const Case cases[] = {
        {"cost 0 gives distance 1", {0}, 1},       {"a cheaper repeat wins", {5, 2}, 3},
        {"a dearer repeat is refused", {2, 5}, 3}, {"costs are capped", {40000}, 32767},
        {"negative costs count as 0", {-7}, 1},
    };
    for (const Case& c : cases) {
        // The target (1, 1) is a wall, so the wave runs to its end and the neighbour at (1, 0)
        // gets the start's distance plus 2.
        Board board({"..", ".#"});
        for (int32_t cost : c.costs)
            board.tracker.AddStart(Cell(0, 0), cost);
        board.tracker.Spread(Cell(1, 1), true);
        EXPECT_EQ(board.Distance(0, 0), c.distance) << c.name;
        EXPECT_EQ(board.Distance(1, 0), c.distance + 2) << c.name;
    }
}

TEST(PathFinder, StartsOnImpassableOrOutsideCellsAreRefused) {
    Board board({".#", ".."});
    board.tracker.AddStart(Cell(1, 0), 0);
    board.tracker.AddStart(Cell(2, 0), 0);
    board.tracker.AddStart(Cell(-1, 0), 0);
    EXPECT_EQ(board.tracker.StartCount, 0);
    board.tracker.AddStart(Cell(0, 1), 0);
    EXPECT_EQ(board.tracker.StartCount, 1);
}

// Radius 32 and divisor 2 add 17 at the centre, 16 one straight step away and 15 one diagonal step
// away. The addition is down to 1 at 16 cells and gone at 17. The lambda takes off the 1 that the
// grid holds after a reset.
TEST(PathFinder, PenaltyFallsOffWithDistance) {
    std::vector<std::string> art(70, std::string(70, '.'));
    Board board(art);
    board.tracker.AddPenalty(Cell(35, 35), 32, 2);
    auto penalty = [&](int x, int y) { return PF_GetCell(board.set.PenaltyGrid.get(), x, y) - 1; };
    struct Case {
        int x, y, added;
    };
    const Case cases[] = {
        {35, 35, 17}, {36, 35, 16}, {35, 34, 16}, {36, 36, 15}, {34, 34, 15},
        {51, 36, 1},  {19, 34, 1},  {52, 35, 0},  {18, 35, 0},  {35, 52, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(penalty(c.x, c.y), c.added) << c.x << "," << c.y;
}

// The four calls add up. The first adds 1 to the columns 1 to 3, and the second, clipped at the
// corner, adds 1 to the columns 0 to 3. Radius 0 touches just its own cell, and divisor 0 adds
// nothing. So the middle columns reach 3, and the last cell 2.
TEST(PathFinder, PenaltyWindowIsCentredAndClipped) {
    Board board({".....", ".....", "....."});
    board.tracker.AddPenalty(Cell(2, 1), 1, 4);
    board.tracker.AddPenalty(Cell(0, 0), 3, 100);
    board.tracker.AddPenalty(Cell(4, 2), 0, 1);
    board.tracker.AddPenalty(Cell(4, 0), 2, 0);
    std::vector<uint16_t> expected = {2, 3, 3, 3, 1, //
                                      2, 3, 3, 3, 1, //
                                      2, 3, 3, 3, 2};
    EXPECT_EQ(board.set.PenaltyGrid->Cells, expected);
}

TEST(PathFinder, PenaltyTurnsARouteAside) {
    Board board({"S...A", "....."});
    // Each call with radius 0 adds 1, so the middle cell costs 3 and a straight step onto it costs
    // 3 x 2 = 6. Passing below it through (2, 1) is cheaper, and that cell becomes a key point.
    board.tracker.AddPenalty(Cell(2, 0), 0, 1);
    board.tracker.AddPenalty(Cell(2, 0), 0, 1);
    board.Search();
    EXPECT_EQ(board.Distance(2, 0), 3 + 3 * 2);
    EXPECT_EQ(board.KeyPoints(), (std::vector<Point>{{4, 0}, {2, 1}, {0, 0}}));
    ExpectSegmentsStayOnOneCost(board);
}

// In 16 bits 256 x 256 would wrap to 0 and turn dear ground into a wall, 300 x 219 would wrap to
// 164, and 2 x 32769 to 2. All three have to end at 0xFFFF instead.
TEST(PathFinder, EffectiveCostsSaturateInsteadOfWrapping) {
    struct Case {
        uint16_t cost, penalty, effective;
    };
    const Case cases[] = {{3, 5, 15}, {256, 256, 0xFFFF}, {300, 219, 0xFFFF}, {2, 32769, 0xFFFF}};
    for (const Case& c : cases) {
        Board board({"S.A"});
        // The set uses the board's own cost grid, so a change made after construction still takes
        // effect. Spread does not reset the penalty written on the next line.
        PF_SetCell(board.grid.get(), 1, 0, c.cost);
        PF_SetCell(board.set.PenaltyGrid.get(), 1, 0, c.penalty);
        board.Spread();
        EXPECT_EQ(PF_GetCell(board.set.PenaltyGrid.get(), 1, 0), c.effective) << c.cost << " x " << c.penalty;
        EXPECT_TRUE(board.tracker.Reached);
    }
}

// The step onto 40000 would give 1 + 2 x 40000 = 80001 and is capped at 0xFFFE, one below
// unreached. The cells behind it get the same value, so the army counts as reached, but the
// distances no longer fall on the way to the goal.
TEST(PathFinder, DistancesSaturateBelowUnreached) {
    Board board({"S..A"});
    PF_SetCell(board.grid.get(), 1, 0, 40000);
    board.Spread();
    EXPECT_EQ(board.Distances(), (std::vector<std::vector<int>>{{1, 0xFFFE, 0xFFFE, 0xFFFE}}));
    EXPECT_TRUE(board.tracker.Reached);
    board.tracker.TracePath(Cell(3, 0), true);
    EXPECT_EQ(board.tracker.KeyPointCount, 0); // no usable route
}

TEST(PathFinder, StartOnTheArmysCellGivesASinglePoint) {
    Board board({"..A.."});
    board.starts = {{2, 0}};
    board.Search();
    EXPECT_EQ(board.tracker.StartCount, 0);
    EXPECT_EQ(board.tracker.KeyPointCount, 0);
    EXPECT_EQ(board.tracker.KeyPoints[0].Packed(), Cell(2, 0));
    EXPECT_EQ(board.tracker.PathCount, 0);
}

TEST(PathFinder, TraceFromTheWaveOriginIsOnePointInMapCoordinates) {
    Board board({"...", "..."});
    // With false the wave starts from the given cell at distance 0 and ignores the starts, and the
    // cell itself is counted as the one start.
    board.tracker.Spread(Cell(1, 1), false);
    EXPECT_EQ(board.tracker.StartCount, 1);
    EXPECT_EQ(board.Distance(1, 1), 0);
    EXPECT_EQ(board.Distance(0, 0), 3);
    board.tracker.TracePath(Cell(1, 1), true);
    EXPECT_EQ(board.tracker.PathCount, 0);
    EXPECT_EQ(board.tracker.KeyPointCount, 0);
    EXPECT_EQ(board.tracker.KeyPoints[0].Packed(), Cell(1, 1));
    // A trace toward the origin never steps onto its distance of 0.
    board.tracker.TracePath(Cell(0, 0), true);
    EXPECT_EQ(board.tracker.PathCount, 1);
    EXPECT_EQ(board.tracker.PathPoints[1].X, Cell(1, 0) & 0xFFFF);
    EXPECT_EQ(board.tracker.PathPoints[1].Y, Cell(1, 0) >> 16);
}

// The left goal is two straight steps and a diagonal away, 1 + 2 + 2 + 3 = 8, and the right one
// four straight steps, 1 + 8 = 9.
TEST(PathFinder, TraceStopsAtTheNearestStart) {
    Board board({"S.......", "...A...S"});
    board.Search();
    ASSERT_TRUE(board.tracker.Reached);
    std::vector<Point> keys = board.KeyPoints();
    EXPECT_EQ(keys.front(), Point(3, 1));
    EXPECT_EQ(keys.back(), Point(0, 0));
    EXPECT_EQ(board.tracker.PathCount, 3);
    EXPECT_EQ(board.tracker.PathCost, 1 + 1 + 1); // two straight steps and one diagonal at cost 1
    EXPECT_NEAR(board.tracker.PathLength, 3.41f, 1e-5f);
    EXPECT_EQ(board.tracker.PathPoints.back().X - kBorder, 0);
}

TEST(PathFinder, PathLengthRoundsToSinglePrecisionAtEveryStep) {
    Board board({"S.....", "......", "......", "......", "......", ".....A"});
    board.Search();
    ASSERT_EQ(board.tracker.PathCount, 5);
    // Five diagonal steps of 1.41, each sum kept as a single float: 7.04999971, not 7.05.
    EXPECT_EQ(board.tracker.PathLength, 0x1.c33332p+2f);
}

TEST(PathFinder, DiagonalStepCostsRoundedFourTenthsMore) {
    Board board({"S.", ".5"});
    // Set by hand, because the army's cell has to cost 5 and an 'A' in the drawing would make it
    // 1.
    board.army = {1, 1};
    board.Search();
    EXPECT_EQ(board.tracker.PathCount, 1);
    // The step is charged for the cell it leaves, not for the goal of cost 1: 5 plus four tenths
    // of 5, which is 2.
    EXPECT_EQ(board.tracker.PathCost, 7);
}

// Tries the 120 goal positions around the army on an 11 x 11 map. The traced walk may bend, for
// example diagonal first and straight after, yet the key points must reduce it to its two ends.
TEST(PathFinder, KeyPointsOnOpenGroundAreTheEndsOfOneStraightWalk) {
    for (int dy = -5; dy <= 5; ++dy)
        for (int dx = -5; dx <= 5; ++dx) {
            if (dx == 0 && dy == 0)
                continue;
            std::vector<std::string> art(11, std::string(11, '.'));
            art[5][5] = 'A';
            art[5 + dy][5 + dx] = 'S';
            Board board(art);
            board.Search();
            SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy));
            ASSERT_EQ(board.KeyPoints(), (std::vector<Point>{{5, 5}, {5 + dx, 5 + dy}}));
            // The path buffer holds the walk: king steps ending on the goal.
            const auto& path = board.tracker.PathPoints;
            for (int32_t i = 1; i <= board.tracker.PathCount; ++i) {
                EXPECT_LE(std::abs(path[i].X - path[i - 1].X), 1);
                EXPECT_LE(std::abs(path[i].Y - path[i - 1].Y), 1);
            }
            EXPECT_EQ(path[board.tracker.PathCount].X - kBorder, 5 + dx);
            EXPECT_EQ(path[board.tracker.PathCount].Y - kBorder, 5 + dy);
        }
}

// A straight segment between key points never crosses a cell of another effective cost: the segment
// ends at the last point that passed, and the segment to the goal is tested like every other.
TEST(PathFinder, KeyPointsDoNotCutCorners) {
    // In the last map a straight line from (3, 2) to (0, 0) passes x = 2 at y = 1.33, inside the
    // cell of cost 9, so the point (2, 2) has to stay. In the first map the wall forces the route
    // out to (3, 1) and back.
    struct Case {
        const char* name;
        std::vector<std::string> art;
        std::vector<Point> keys;
    };
    const Case cases[] = {
        {"around the end of a wall", {"S....", "###..", "A...."}, {{0, 2}, {2, 2}, {3, 1}, {2, 0}, {0, 0}}},
        {"last segment to the goal", {"....", "###S", "A..."}, {{0, 2}, {2, 2}, {3, 1}}},
        {"dearer ground is not crossed", {"S...", "..9.", "...A"}, {{3, 2}, {2, 2}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board board(c.art);
        board.Search();
        EXPECT_EQ(board.KeyPoints(), c.keys);
        ExpectSegmentsStayOnOneCost(board);
    }
}

TEST(PathFinder, KeyPointsOnAWindingRouteAvoidEveryWall) {
    Board board({"S.#......", "..#.###..", "..#...#..", "..###.#..", "......#.A"});
    board.Search();
    ASSERT_TRUE(board.tracker.Reached);
    std::vector<Point> keys = board.KeyPoints();
    // The exact turning points are not fixed here, just the two ends and that the long segments
    // between them stay on one cost.
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(keys.front(), Point(8, 4));
    EXPECT_EQ(keys.back(), Point(0, 0));
    ExpectSegmentsStayOnOneCost(board);
}

TEST(PathFinder, TraceWithoutKeyPointsKeepsOnlyTheFirst) {
    Board board({"S...A"});
    board.Spread();
    // The walk of four steps is still recorded. Only the reduction to key points is left out, so
    // the list holds the army's cell alone.
    board.tracker.TracePath(Cell(4, 0), false);
    EXPECT_EQ(board.tracker.PathCount, 4);
    EXPECT_EQ(board.tracker.KeyPointCount, 0);
    EXPECT_EQ(board.tracker.KeyPoints[0].Packed(), Cell(4, 0));
}

TEST(PathFinder, DoneFreesAnOwnedSet) {
    auto grid = PF_NewGrid(4, 4);
    TPFMapSet set;
    // The set takes over the cost grid from the unique pointer, and the 0 on the next line tells
    // it so. The tracker is then made the owner of the set, which is why Done has to free the cost
    // grid along with the work grids.
    PF_CreateMapSet(grid.release(), set);
    set.CallerOwnsCostGrid = 0;
    TPF_Tracker tracker;
    tracker.Init(&set, kBorder, true);
    tracker.Done();
    EXPECT_EQ(set.CostGrid, nullptr);
    EXPECT_EQ(set.PenaltyGrid, nullptr);
    EXPECT_EQ(tracker.KeyPointCount, 0);

    Board board({"S.A"});
    // Done runs again when the board is destroyed, so a second call has to be harmless.
    board.tracker.Done(); // not the owner: the set stays
    EXPECT_NE(board.set.PenaltyGrid, nullptr);
}

} // namespace
