// The map view's procedures in the campaign's seams: the ground points of the movement and of the story
// events, the building of a cell, the terrain rebuild and the map and path grids of a saved game's load.
#include "game/campaign/path_grid.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/story_seams.h"
#include "game/mapview/map_view_install.h"
#include "tests/game/mapview/map_grid_fixture.h"

namespace {

class MapViewInstallTest : public MapGridTest {
protected:
    void SetUp() override {
        MapGridTest::SetUp();
        InstallMapViewLinks();
    }
    void TearDown() override {
        ResetMapViewLink();
        ResetStoryNeighbours();
        ResetSavedGame();
        MapGridTest::TearDown();
    }
};

TEST_F(MapViewInstallTest, GroundPointsOfTheMovementAndTheStoryEvents) {
    for (int32_t x = 0; x <= N(); ++x)
        for (int32_t z = 0; z <= N(); ++z)
            V(x, z).Height = 200;
    V(5, 5).WaterLevel = 500;
    SetBuildings({{9, 9, 31}});
    fake->Decks[1] = {{0, 6, -5}, {0, 6, 5}};
    BuildMapGrid();
    Cell(9, 9).CoverBuilding = 1;

    const TGroundPoint water = MapViewLink.GetGroundPoint({5, 0, 5}, false);
    EXPECT_FLOAT_EQ(water.Y, 5);
    EXPECT_FLOAT_EQ(MapViewLink.GetGroundPoint({5, 0, 5}, true).Y, 2);
    const TGroundPoint bridge = MapViewLink.GetGroundPoint({9, 0, 9}, true);
    EXPECT_FLOAT_EQ(bridge.Y, 6);
    EXPECT_FLOAT_EQ(bridge.X, 9);
    EXPECT_FLOAT_EQ(MapViewLink.GetGroundPoint({20, 0, 3}, true).X, 16);

    float story[3] = {5, 0, 5};
    StoryNeighbours.GetGroundPoint(story);
    EXPECT_FLOAT_EQ(story[1], 2) << "story events put armies on the ground under the water";
    float onBridge[3] = {9, 0, 9};
    StoryNeighbours.GetGroundPoint(onBridge);
    EXPECT_FLOAT_EQ(onBridge[1], 6);
}

TEST_F(MapViewInstallTest, TheBuildingOfACellComesFromTheGrid) {
    SetBuildings({{4.4f, 6.6f, 1}});
    BuildMapGrid();
    EXPECT_EQ(StoryNeighbours.MapCellBuilding(4, 7), 1);
    EXPECT_EQ(StoryNeighbours.MapCellBuilding(4, 6), 0);
    EXPECT_EQ(StoryNeighbours.MapCellBuilding(17, 7), 0);
    EXPECT_EQ(StoryNeighbours.MapCellBuilding(-1, 7), 0);
}

TEST_F(MapViewInstallTest, TheRebuildAndTheLoadsGridsAreTheMapViews) {
    Ground(2, 0, {{6, 100}});
    BuildMapGrid();
    fake->Picture.Point(N(), 8, 8, 1);
    SetBuildings({{8, 8, 1}});
    MapViewLink.RebuildTerrainBlocks();
    EXPECT_EQ(fake->Picture.Renders, 1);
    EXPECT_EQ(Val(Cell(8, 8).CoverBuilding), 1);
    EXPECT_EQ(Val(Cell(7, 7).PathCost), 5);
    EXPECT_EQ(SavedGameView.BuildMapScene, &BuildMapGrid);
    EXPECT_EQ(SavedGameView.InitPathGrid, &InitPathGrid);
}

} // namespace
