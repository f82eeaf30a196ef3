// The map grid's queries: cells by position and index, quad splits, terrain and ground points, bridge
// decks, the 16-point blocks and the offset table.
#include "tests/game/mapview/map_grid_fixture.h"

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>

namespace {

// The tests pin down how a world position turns into a cell, a block or a height. Most inputs sit
// on a boundary: a tie, the map's edge, a NaN or an index one past the end. Landscape values are
// set before BuildMapGrid, which turns them into cells, while SetQuad and the bridge tests write
// to cells directly, after any build, so that their values stay. Height queries build on each
// other: the quad's split picks the triangle, the triangle gives the terrain height, and a
// covering bridge can raise that to its deck.
void SetQuad(int x, int z, std::array<float, 4> h) {
    MapCellAt(x, z).Height = h[0];
    MapCellAt(x + 1, z).Height = h[1];
    MapCellAt(x, z + 1).Height = h[2];
    MapCellAt(x + 1, z + 1).Height = h[3];
}

// The split is the number of the lowest corner. When the lowest height is shared, it is the corner
// opposite the first highest one, which is 5 minus its number: for {0, 5, 0, 5} the first highest
// is corner 2, so the split is 3.
TEST_F(MapGridTest, QuadSplitTakesTheLowestCornerOrOnATieTheHighest) {
    struct Case {
        std::array<float, 4> Heights; // corners (x, z), (x+1, z), (x, z+1), (x+1, z+1)
        int Split;
    };
    const Case cases[] = {
        {{0, 1, 2, 3}, 1},   {{3, 0, 2, 1}, 2}, {{3, 2, 0, 1}, 3},
        {{3, 2, 1, 0}, 4},   {{0, 0, 0, 0}, 4}, // all equal: the first highest is corner 1
        {{1, 1, 2, 3}, 1},                      // lowest 1 tied with 2: highest is 4
        {{0, 5, 0, 5}, 3},                      // tie 1 and 3: the first highest is 2
        {{2, 1, 3, 1}, 2},                      // tie 2 and 4: highest 3
        {{2, 2, 1, 3}, 3},                      // the lowest alone decides
        {{-1, 4, 4, -1}, 3},                    // tie 1 and 4: the first highest is 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Heights));
        SetQuad(5, 7, c.Heights);
        EXPECT_EQ(ChooseQuadDiagonal(5, 7), c.Split);
    }
    // Quads run from 0 to N - 1, here 15, because each needs the cells at x + 1 and z + 1. Outside
    // that range the answer is 0, which is no corner number; the last quad (15, 15) is flat and
    // gives 4.
    EXPECT_EQ(ChooseQuadDiagonal(16, 3), 0);
    EXPECT_EQ(ChooseQuadDiagonal(3, 16), 0);
    EXPECT_EQ(ChooseQuadDiagonal(-1, 3), 0);
    EXPECT_EQ(ChooseQuadDiagonal(15, 15), 4);
}

TEST_F(MapGridTest, CellsByPositionAndIndex) {
    BuildMapGrid();
    struct Case {
        float X, Z;
        int CellX, CellZ;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Coordinates round to the nearest point with halves going to the even number, so 2.5 gives 2
    // and 3.5 gives 4. The range is checked before rounding: 16.3 would round to 16 but still
    // falls back to cell (0, 0), as does NaN.
    const Case cases[] = {
        {3.4f, 5.6f, 3, 6}, {2.5f, 3.5f, 2, 4}, {16, 16, 16, 16}, {16.3f, 5, 0, 0},
        {-0.2f, 5, 0, 0},   {5, 16.01f, 0, 0},  {nan, 5, 0, 0},   {5, nan, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.X) + "," + std::to_string(c.Z));
        // Comparing addresses proves that it is the very cell of the grid, not another with equal
        // contents.
        EXPECT_EQ(&GetMapCellAt({c.X, 7, c.Z}), &Cell(c.CellX, c.CellZ));
    }
    EXPECT_EQ(CellIndex(3, 5), 3 * 17 + 5);
    EXPECT_EQ(&GetMapCellByIndex(CellIndex(3, 5)), &Cell(3, 5));
    EXPECT_EQ(&GetMapCellByIndex(17 * 17 - 1), &Cell(16, 16));
    // The 17 x 17 cells have indices 0 to 288; 289 and -1 both fall back to cell (0, 0).
    EXPECT_EQ(&GetMapCellByIndex(17 * 17), &Cell(0, 0));
    EXPECT_EQ(&GetMapCellByIndex(-1), &Cell(0, 0));
}

TEST_F(MapGridTest, TerrainPointsLieOnTheTrianglesClampedToTheMap) {
    // Height x + 2z on the whole map: every triangle lies in that plane.
    for (int32_t x = 0; x <= N(); ++x)
        for (int32_t z = 0; z <= N(); ++z)
            V(x, z).Height = static_cast<int16_t>(100 * x + 200 * z);
    // Landscape values are in hundredths, so this is a water level of 20, above the ground height
    // of 15 at this point.
    V(5, 5).WaterLevel = 2000;
    BuildMapGrid();
    struct Case {
        TVector3 In;
        bool GroundOnly;
        TVector3 Out;
    };
    // The input's y is ignored and x and z are clamped first: (16.3, 2) becomes (16, 2) with
    // height 16 + 2 x 2 = 20. Points on the far edge have no quad starting at them, yet must still
    // get the plane's height.
    const Case cases[] = {
        {{2.3f, 9, 4.6f}, true, {2.3f, 11.5f, 4.6f}},
        {{16.3f, 0, 2}, true, {16, 20, 2}},
        {{-3, 0, 17}, true, {0, 32, 16}},
        {{16, 0, 16}, true, {16, 48, 16}},
        {{16, 0, 15.5f}, true, {16, 47, 15.5f}},
        {{5.2f, 0, 4.8f}, false, {5.2f, 20, 4.8f}}, // under the water of point (5, 5)
        {{5.2f, 0, 4.8f}, true, {5.2f, 14.8f, 4.8f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.In.x) + "," + std::to_string(c.In.z));
        const TVector3 p = GetTerrainPoint(c.In, c.GroundOnly);
        EXPECT_FLOAT_EQ(p.x, c.Out.x);
        EXPECT_NEAR(p.y, c.Out.y, 1e-4);
        EXPECT_FLOAT_EQ(p.z, c.Out.z);
    }
}

TEST_F(MapGridTest, APointOnTheQuadDiagonalGetsOneHeightFromBothTriangles) {
    BuildMapGrid();
    SetQuad(4, 4, {0, 1, 2, 5}); // split 1: the diagonal runs from (5, 4) to (4, 5)
    // The expected heights below hold only for this split, so the test stops here if it differs.
    ASSERT_EQ(ChooseQuadDiagonal(4, 4), 1);
    // A quarter of the way from height 2 at (4, 5) to height 1 at (5, 4): 0.75 x 2 + 0.25 x 1 =
    // 1.75. The next two points lie just either side of the diagonal and show that there is no
    // step across it.
    EXPECT_FLOAT_EQ(GetTerrainPoint({4.25f, 0, 4.75f}, true).y, 1.75f);
    EXPECT_NEAR(GetTerrainPoint({4.2501f, 0, 4.7501f}, true).y, 1.75f, 1e-3);
    EXPECT_NEAR(GetTerrainPoint({4.2499f, 0, 4.7499f}, true).y, 1.75f, 1e-3);
    // Away from the diagonal each triangle has its own plane: corner 4 lifts only the far one.
    EXPECT_NEAR(GetTerrainPoint({4.9f, 0, 4.9f}, true).y, 5 - 0.1f * 3 - 0.1f * 4, 1e-4);
    EXPECT_NEAR(GetTerrainPoint({4.1f, 0, 4.1f}, true).y, 0.1f * 1 + 0.1f * 2, 1e-4);
    SetQuad(6, 6, {3, 0, 1, 2}); // split 2: the diagonal runs from (6, 6) to (7, 7)
    ASSERT_EQ(ChooseQuadDiagonal(6, 6), 2);
    // Halfway between heights 3 and 2. The other diagonal would give 0.5, the middle of 0 and 1.
    EXPECT_FLOAT_EQ(GetTerrainPoint({6.5f, 0, 6.5f}, true).y, 2.5f);
}

TEST_F(MapGridTest, Block16IndexOfPositions) {
    // The size must be set before the build, which derives Blocks16 from it.
    MapInitData.MapSize = 64;
    BuildMapGrid();
    ASSERT_EQ(Blocks16, 4);
    struct Case {
        float X, Z;
        int Block;
    };
    // Blocks count from 1 along z first: (16, 0) is 1 x 4 + 0 + 1 = 5. The edge coordinate 64
    // belongs to the last block. Here rounding comes before the range check, unlike in
    // GetMapCellAt: -0.4 counts as 0, while -0.6 and 64.6 fall outside and give 0.
    const Case cases[] = {
        {0, 0, 1},
        {15.4f, 0, 1},
        {16, 0, 5},
        {0, 16, 2},
        {63, 64, 16},
        {64, 0, 13},
        {64, 64, 16},
        {64, 63, 16},
        {-0.4f, 0, 1},
        {-0.6f, 0, 0},
        {64.6f, 0, 0},
        {3, 64.6f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 3, 0},
        {1e30f, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.X) + "," + std::to_string(c.Z));
        EXPECT_EQ(GetBlock16Index(c.X, c.Z), c.Block);
    }
}

TEST_F(MapGridTest, OffsetTableHoldsTheSevenBySevenSquareInGrowingRings) {
    std::set<std::pair<int, int>> seen;
    int previous = 0;
    for (const TGridOffset& o : GridOffsets) {
        EXPECT_LE(std::abs(o.Dx), 3);
        EXPECT_LE(std::abs(o.Dz), 3);
        const int distance = o.Dx * o.Dx + o.Dz * o.Dz;
        EXPECT_GE(distance, previous) << int(o.Dx) << "," << int(o.Dz);
        previous = distance;
        seen.insert({o.Dx, o.Dz});
    }
    // With both parts limited to -3..3, 49 different pairs can only be the full square. The
    // growing distance then puts (0, 0) at index 0.
    EXPECT_EQ(seen.size(), 49u);
    const std::pair<int, int> named[] = {{1, 0}, {0, 1},  {-1, 0},  {0, -1},
                                         {1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
    for (int e = 1; e <= 8; ++e)
        EXPECT_EQ(std::make_pair(int(GridOffsets[e].Dx), int(GridOffsets[e].Dz)), named[e - 1]);
    EXPECT_EQ(std::make_pair(int(GridOffsets[13].Dx), int(GridOffsets[13].Dz)), std::make_pair(1, 2));
    EXPECT_EQ(std::make_pair(int(GridOffsets[48].Dx), int(GridOffsets[48].Dz)), std::make_pair(-3, 3));
    // The last argument multiplies the offset: entry 1 is (1, 0), so a factor of 1 leads from x 16
    // to 17, off the map, and -5 leads to 11. With factor 0 the point itself is tested, but index
    // 49 is past the table and fails even then.
    EXPECT_TRUE(IsOffsetInMap(16, 16, 0, 1));
    EXPECT_FALSE(IsOffsetInMap(16, 16, 1, 1));
    EXPECT_TRUE(IsOffsetInMap(16, 16, 1, -5));
    EXPECT_FALSE(IsOffsetInMap(2, 2, 27, 1));
    EXPECT_TRUE(IsOffsetInMap(2, 2, 27, 0));
    EXPECT_FALSE(IsOffsetInMap(2, 2, 49, 0));
}

// A bridge (kind 31) at (8, 0.5, 8) whose deck rises from y 1 at model z 0 to y 3 at model z 10.
class BridgeTest : public MapGridTest {
protected:
    // The buildings are added after the build, so no cell is marked for them and each test sets
    // the cover it needs. The mill gets the same deck as the bridge, so only its kind can make the
    // results differ.
    void SetUp() override {
        MapGridTest::SetUp();
        BuildMapGrid();
        SetBuildings({{8, 8, 31, u"", 2, 0.5f}, {4, 4, 1, u"Mill", 2, 0.5f}});
        const std::vector<TVector3> deck = {{0, 1, 0}, {0, 3, 10}, {2, 1, 0}};
        BuildingModelOf(1).EnterVertices = deck;
        BuildingModelOf(2).EnterVertices = deck;
    }
};

TEST_F(BridgeTest, DeckHeightBetweenTwoVertices) {
    struct Case {
        TVector3 Point;
        float Scale, Yaw, BuildingScale;
        float Y;
    };
    const float pi = std::numbers::pi_v<float>;
    const Case cases[] = {
        {{8, 0, 13}, 2, 0, 0.5f, 2.5f}, // model z 5: deck 2, + 0.5
        {{8, 0, 8}, 2, 0, 0.5f, 1.5f},  // on the first vertex
        {{8, 0, 10}, 4, 0, 0.5f, 2.9f}, // model z 1 at scale 2: deck 1.2 x 2 + 0.5
        {{8, 0, 3}, 2, pi, 0.5f, 2.5f}, // turned half round: world -z is model +z
        {{8, 9, 13}, 2, 0, 0.5f, 9},    // the point lies above the deck
        {{8, 0, 13}, 0, 0, 0.5f, 0},    // no scale: the point unchanged
        {{8, 0, 13}, 2, 0, 0, 0},
        {{8, 0, 19}, 2, 0, 0.5f, 3.5f}, // beyond the last vertex: toward the far default point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Point.z) + " scale " + std::to_string(c.Scale));
        // Every case sets all three values, so nothing carries over from the case before it.
        MapBuildings[1].Scale = c.Scale;
        MapBuildings[1].Yaw = c.Yaw;
        MapModelScales.Building = c.BuildingScale;
        const TVector3 p = GetBridgeHeight(c.Point, 1);
        EXPECT_NEAR(p.y, c.Y, 1e-3);
        // Only y may change, so x and z are compared exactly.
        EXPECT_EQ(p.x, c.Point.x);
        EXPECT_EQ(p.z, c.Point.z);
    }
}

// The first two vertices both lie at the point's model z 5, which leaves no z distance to
// interpolate over; the first one's height 1 plus the bridge's 0.5 gives 1.5. A deck of a single
// vertex works the same way: 4 + 0.5.
TEST_F(BridgeTest, VerticesSharingTheirZGiveTheFirstOnesHeight) {
    BuildingModelOf(1).EnterVertices = {{0, 1, 5}, {1, 3, 5}, {0, 7, 0}};
    EXPECT_FLOAT_EQ(GetBridgeHeight({8, 0, 13}, 1).y, 1.5f);
    BuildingModelOf(1).EnterVertices = {{0, 4, 5}};
    EXPECT_FLOAT_EQ(GetBridgeHeight({8, 0, 13}, 1).y, 4.5f);
}

// Building numbers start at 1, so 0 means none and 3 is past the two that are set. In each of
// these cases the point comes back with its own y.
TEST_F(BridgeTest, OnlyABridgeWithADeckRaisesThePoint) {
    EXPECT_EQ(GetBridgeHeight({4, 0, 9}, 2).y, 0) << "not of the bridge kind";
    EXPECT_EQ(GetBridgeHeight({8, 0, 13}, 3).y, 0) << "no such building";
    EXPECT_EQ(GetBridgeHeight({8, 0, 13}, 0).y, 0);
    BuildingModelOf(1).EnterVertices.clear();
    EXPECT_EQ(GetBridgeHeight({8, 0, 13}, 1).y, 0) << "no deck loaded";
}

TEST_F(BridgeTest, GroundPointsClimbOntoTheBridgeThatCoversThem) {
    // Cover is looked up at the rounded cell, but the deck height uses the exact position: (8.2,
    // 12.8) finds cell (8, 13), and model z 4.8 gives 1.96 + 0.5 = 2.46.
    Cell(8, 13).CoverBuilding = 1;
    Cell(4, 5).CoverBuilding = 2;
    // Cell levels are in whole units, not hundredths. At z 12 the deck stands at 1.8 + 0.5 = 2.3,
    // so the water at 4 wins unless only the ground is asked for.
    Cell(8, 12).WaterLevel = 4;
    Cell(8, 12).CoverBuilding = 1;
    EXPECT_NEAR(GetGroundPoint({8, 0, 13}, true).y, 2.5f, 1e-4);
    EXPECT_NEAR(GetGroundPoint({8.2f, 0, 12.8f}, false).y, 2.46f, 1e-4);
    EXPECT_NEAR(GetGroundPoint({8, 0, 12}, false).y, 4, 1e-4) << "the water lies above the deck";
    EXPECT_NEAR(GetGroundPoint({8, 0, 12}, true).y, 2.3f, 1e-4);
    EXPECT_EQ(GetGroundPoint({4, 0, 5}, true).y, 0) << "covered by a building that is no bridge";
    // The deck itself reaches past z 14, so it is the missing cover mark alone that keeps the
    // point on the ground.
    EXPECT_EQ(GetGroundPoint({8, 0, 14}, true).y, 0) << "not covered";
}

} // namespace
