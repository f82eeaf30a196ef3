// The path grid: its size and offset, its refill, single cells, and map point states applied to cells and
// objects.
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/path_grid.h"
#include "game/campaign/scenario_tables.h"
#include "tools/worlds/campaign_map_fake.h"

#include <gtest/gtest.h>

namespace {

// Packs a cell as the cost functions expect it, z in the upper 16 bits and x in the lower. The
// tests around it check the path grid, which holds route costs for map cells 128 to MapSize - 128
// only. InitPathGrid fills it from the path costs of the map cells, so a cost exists in both
// places, and a closed or opened point has to change both. Cells outside the grid read as 0.
int32_t Cell(int32_t x, int32_t z) {
    return (z << 16) | x;
}

class PathGridTest : public testing::Test {
protected:
    void SetUp() override {
        map = &InstallFakeCampaignMap();
        BuildMovementWorld(1, 1);
    }
    void TearDown() override { ResetMovementWorld(); }

    // Point 1 at (x, z) with radius r and its two state bytes.
    void SetPoint(int16_t x, int16_t z, uint8_t r, uint8_t closed, uint8_t hidden) {
        // Points count from one, so the state list needs two entries for a single point. The first
        // state byte acts on path cells, the second on objects.
        MapPoints.Reset(1);
        MapPoints[1].CellX = x;
        MapPoints[1].CellZ = z;
        MapPoints[1].Radius = r;
        PointStates.assign(2, {});
        PointStates[1] = {closed, hidden};
    }
    FakeCampaignMap* map = nullptr;
};

TEST_F(PathGridTest, AMapOf1024HasA769GridShiftedBy128) {
    FillMapCells(1024, 3, 7);
    // The two corner cells of the grid and the first cell beyond it get costs of their own, so a
    // shift by one cell would show.
    MapCellAt(128, 128).PathCost = 9;
    MapCellAt(896, 896).PathCost = 8;
    MapCellAt(897, 896).PathCost = 7;
    MapInitData.MapSize = 1024;
    ScenarioChanged = true;
    InitPathGrid();
    ASSERT_TRUE(PathGrid);
    // The last cell is 1024 - 128 = 896, and both ends count: 896 - 128 + 1 = 769.
    EXPECT_EQ(PathGrid->Width, 769);
    EXPECT_EQ(PathGrid->Height, 769);
    EXPECT_EQ(PathGridLimit, 896);
    EXPECT_EQ(PF_GetCell(PathGrid.get(), 0, 0), 9);
    EXPECT_EQ(GetPathCost(Cell(128, 128)), 9);
    EXPECT_EQ(GetPathCost(Cell(896, 896)), 8);
    EXPECT_EQ(GetPathCost(Cell(897, 896)), 0); // outside the grid
    EXPECT_EQ(GetPathCost(Cell(127, 500)), 0);
    EXPECT_EQ(map->Rebuilds, 2); // the world's grid and this one
    EXPECT_EQ(CampaignMapSet.CostGrid, PathGrid.get());
}

TEST_F(PathGridTest, AnotherSizeOfTheSameClassMakesTheGridAnew) {
    FillMapCells(1024, 3, 7);
    MapInitData.MapSize = 1024;
    InitPathGrid();
    MapInitData.MapSize = 1000;
    // With both change flags off, only the differing size can cause the new grid. Its width is 872
    // - 128 + 1 = 745.
    MapSizeClassChanged = false;
    ScenarioChanged = false;
    InitPathGrid();
    EXPECT_EQ(PathGrid->Width, 745);
    EXPECT_EQ(GetPathCost(Cell(800, 800)), 3); // filled although the scenario counts as the same
    EXPECT_EQ(CampaignMapSet.CostGrid, PathGrid.get());

    // The same size and scenario keep the grid and its run-time changes.
    SetPathCostXY(300, 300, 1);
    // A refill at this point would bring back the map cell's cost of 3 and lose the 1 just
    // written.
    InitPathGrid();
    EXPECT_EQ(GetPathCost(Cell(300, 300)), 1);
}

TEST_F(PathGridTest, AMapTooSmallForTheBorderHasNoGrid) {
    // At 255 the last cell would be 127, before the first one at 128. At 256 both are 128, which
    // leaves a grid of a single cell.
    MapInitData.MapSize = 255;
    InitPathGrid();
    EXPECT_FALSE(PathGrid);
    EXPECT_EQ(CampaignMapSet.CostGrid, nullptr);
    EXPECT_EQ(GetPathCost(Cell(128, 128)), 0);
    SetPathCostXY(128, 128, 5); // ignored
    MapInitData.MapSize = 256;
    InitPathGrid();
    ASSERT_TRUE(PathGrid);
    EXPECT_EQ(PathGrid->Width, 1);
    EXPECT_EQ(GetPathCost(Cell(128, 128)), 10);
}

TEST_F(PathGridTest, SingleCellsAreSetInsideOnly) {
    SetPathCostXY(130, 140, 77);
    EXPECT_EQ(GetPathCost(Cell(130, 140)), 77);
    SetPathCost(Cell(131, 141), 66);
    // The grid itself counts from 0, so map cell (131, 141) is its cell (3, 13).
    EXPECT_EQ(PF_GetCell(PathGrid.get(), 3, 13), 66);
    SetPathCostXY(-1, 140, 55); // 65535 as a 16-bit value: outside
    SetPathCostXY(127, 140, 55);
    EXPECT_EQ(GetPathCost(Cell(127, 140)), 0);
    EXPECT_EQ(GetPathCost(Cell(65535, 140)), 0);
}

TEST_F(PathGridTest, AClosedPointAtTheBorderChangesCellsFrom128On) {
    // Radius 5 around x = 130 reaches from 125 to 135, but the change starts at 128, where the
    // grid begins.
    SetPoint(130, 150, 5, 1, 0);
    ApplyPointToPathGrid(1);
    EXPECT_EQ(MapCellAt(128, 150).PathCost, 0);
    EXPECT_EQ(MapCellAt(135, 150).PathCost, 0);
    EXPECT_EQ(MapCellAt(127, 150).PathCost, 10); // below the grid: untouched
    EXPECT_EQ(MapCellAt(136, 150).PathCost, 10);
    EXPECT_EQ(MapCellAt(134, 153).PathCost, 0); // distance 4 + 3 div 2 = 5
    EXPECT_EQ(GetPathCost(Cell(128, 150)), 0);
    EXPECT_EQ(GetPathCost(Cell(135, 154)), 10); // distance 5 + 2 = 7: outside
}

TEST_F(PathGridTest, RadiusZeroChangesTheOwnCellAlone) {
    SetPoint(150, 150, 0, 1, 0);
    ApplyPointToPathGrid(1);
    EXPECT_EQ(GetPathCost(Cell(150, 150)), 0);
    EXPECT_EQ(GetPathCost(Cell(151, 150)), 10);
    EXPECT_EQ(GetPathCost(Cell(150, 149)), 10);
}

TEST_F(PathGridTest, OpeningRestoresTheBaseCostOrTheTerrainCost) {
    // Three neighbours show the order of choice on opening: a base cost of 6 is used as it is, a
    // base cost of 0 gives way to the terrain cost 4, and an unchanged cell returns to 10.
    MapCellAt(150, 150).BasePathCost = 6;
    MapCellAt(151, 150).BasePathCost = 0;
    MapCellAt(151, 150).TerrainCost = 4;
    SetPoint(150, 150, 1, 1, 0);
    ApplyPointToPathGrid(1);
    EXPECT_EQ(GetPathCost(Cell(151, 150)), 0);
    PointStates[1][0] = 0;
    ApplyPointToPathGrid(1);
    EXPECT_EQ(MapCellAt(150, 150).PathCost, 6);
    EXPECT_EQ(GetPathCost(Cell(150, 150)), 6);
    EXPECT_EQ(GetPathCost(Cell(151, 150)), 4);
    EXPECT_EQ(GetPathCost(Cell(150, 151)), 10);
}

TEST_F(PathGridTest, ObjectsWithinTheRadiusFollowTheHiddenByte) {
    MapObjects.Reset(3);
    MapObjects[1].X = 152.4f;
    MapObjects[1].Z = 150;
    MapObjects[2].X = 160;
    MapObjects[2].Z = 150;
    MapObjects[3].X = 150;
    MapObjects[3].Z = 147.6f;
    SetPoint(150, 150, 3, 0, 1);
    ApplyPointToObjects(1);
    using Call = std::pair<int32_t, bool>;
    // Object 2 is 10 cells away with a radius of 3, so it gets no call at all, not even one that
    // shows it.
    EXPECT_EQ(map->ObjectVisibility, (std::vector<Call>{{1, false}, {3, false}}));
    PointStates[1][1] = 0;
    ApplyPointState(1);
    EXPECT_EQ(map->ObjectVisibility.back(), (Call{3, true}));
}

} // namespace
