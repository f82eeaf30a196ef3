// The map view's procedures in the campaign's seams: the ground point of the movement and of the story
// events (on the bridge decks of the loaded models), the terrain rebuild and the map and path grids of a
// saved game's load.
#include "game/campaign/map_cells.h"
#include "game/campaign/path_grid.h"
#include "game/campaign/saved_game.h"
#include "game/mapview/landscape_resources.h"
#include "game/mapview/map_view_install.h"
#include "game/mapview/map_view_seams.h"
#include "game/mapview/terrain_meshes.h"
#include "tests/game/mapview/map_grid_fixture.h"

#include <span>
#include <vector>

namespace {

class MapViewInstallTest : public MapGridTest {
protected:
    void SetUp() override {
        MapGridTest::SetUp();
        InstallMapViewLinks();
    }
    void TearDown() override {
        ResetMapViewLink();
        ResetSavedGame();
        ResetLandscapeResources();
        MapGridTest::TearDown();
    }
};

// The loaded landscape's building models: kind 31 (the bridges) has the deck model and one without an
// Enter part, kind 1 one model whose Enter part is a door area.
void LoadBuildingModels(const std::vector<TVector3>& deck) {
    BuildingModels.Clear(32);
    BuildingModels.Kinds[31] = {1, 2};
    BuildingModels.Kinds[1] = {3, 1};
    TMapModel bridge, plain, house;
    bridge.Meshes = {7, 8};
    bridge.EnterVertices = deck;
    house.EnterVertices = deck;
    BuildingModels.Models.insert(BuildingModels.Models.end(), {bridge, plain, house});
    BuildingModels.Total = 3;
}

TEST_F(MapViewInstallTest, GroundPointsOnWaterAndOnABridgeDeck) {
    for (int32_t x = 0; x <= N(); ++x)
        for (int32_t z = 0; z <= N(); ++z)
            V(x, z).Height = 200;
    V(5, 5).WaterLevel = 500;
    SetBuildings({{9, 9, 31}});
    LoadBuildingModels({{0, 6, -5}, {0, 6, 5}});
    BuildMapGrid();
    Cell(9, 9).CoverBuilding = 1;

    const TGroundPoint water = MapViewLink.GetGroundPoint({5, 0, 5}, false);
    EXPECT_FLOAT_EQ(water.Y, 5);
    EXPECT_FLOAT_EQ(MapViewLink.GetGroundPoint({5, 0, 5}, true).Y, 2) << "the ground under the water";
    const TGroundPoint bridge = MapViewLink.GetGroundPoint({9, 0, 9}, true);
    EXPECT_FLOAT_EQ(bridge.Y, 6);
    EXPECT_FLOAT_EQ(bridge.X, 9);
    EXPECT_FLOAT_EQ(MapViewLink.GetGroundPoint({20, 0, 3}, true).X, 16);
}

// An arched deck over the river along the model's z axis, at twice the model's size on the map.
TEST_F(MapViewInstallTest, ArmiesCrossABridgeOnItsDeck) {
    for (int32_t x = 0; x <= N(); ++x)
        for (int32_t z = 0; z <= N(); ++z)
            V(x, z).Height = 250;
    const std::vector<TVector3> deck = {{-1, 1, -4}, {1, 1, -4}, {-1, 2, 0},
                                        {1, 2, 0},   {-1, 1, 4}, {1, 1, 4}};
    LoadBuildingModels(deck);
    SetBuildings({{8, 8, 31, u"", 4}, {3, 3, 31, u"", 4}, {13, 3, 1, u"", 4}});
    MapBuildings[2].ModelVariant = 1; // the bridge model without a deck
    BuildMapGrid();
    for (int32_t z = 0; z <= 16; ++z)
        Cell(8, z).CoverBuilding = 1;
    Cell(3, 3).CoverBuilding = 2;
    Cell(13, 3).CoverBuilding = 3;

    const std::span<const TVector3> kept = BridgeDeckVertices(1);
    EXPECT_EQ(kept.data(), BuildingModels.Models[1].EnterVertices.data());
    EXPECT_EQ(kept.size(), deck.size());
    EXPECT_TRUE(BridgeDeckVertices(2).empty());
    EXPECT_TRUE(BridgeDeckVertices(4).empty()) << "no such building";
    EXPECT_TRUE(BridgeDeckVertices(0).empty());

    struct Case {
        const char* Name;
        float X, Z, Y;
    };
    for (const Case& c :
         {Case{"the deck's crown", 8, 8, 4}, Case{"half-way up the ramp", 8, 4, 3},
          Case{"the deck's end lies below the ground", 8, 0, 2.5f}, Case{"beside the bridge", 10, 8, 2.5f},
          Case{"a bridge model without a deck", 3, 3, 2.5f},
          Case{"a building that is no bridge", 13, 3, 2.5f}}) {
        SCOPED_TRACE(c.Name);
        EXPECT_FLOAT_EQ(MapViewLink.GetGroundPoint({c.X, 0, c.Z}, true).Y, c.Y);
    }
}

TEST_F(MapViewInstallTest, TheGridRecordsABuildingOnItsRoundedCell) {
    FreeMapCells();
    EXPECT_EQ(MapCellBuilding(4, 7), 0) << "before any grid";
    SetBuildings({{4.4f, 6.6f, 1}});
    BuildMapGrid();
    EXPECT_EQ(MapCellBuilding(4, 7), 1);
    EXPECT_EQ(MapCellBuilding(4, 6), 0);
    EXPECT_EQ(MapCellBuilding(17, 7), 0) << "off the grid";
    EXPECT_EQ(MapCellBuilding(-1, 7), 0);
}

TEST_F(MapViewInstallTest, TheRebuildAndTheLoadsGridsAreTheMapViews) {
    // Without a map scene the rebuild reads the empty footprint picture: the costs come from the terrain.
    Ground(TTerrainKind::Open1, 0, {{6, 100}});
    BuildMapGrid();
    SetBuildings({{8, 8, 1}});
    for (int32_t x : {7, 8})
        Cell(x, x).CoverBuilding = 1;
    Cell(7, 7).PathCost = 0;
    MapViewLink.RebuildTerrainBlocks();
    EXPECT_EQ(Val(Cell(8, 8).CoverBuilding), 0);
    EXPECT_EQ(Val(Cell(7, 7).PathCost), 5);
    // A saved game's map scene: the grid, then the terrain and plant mesh lists of its blocks.
    MapInitData.MapSize = 64;
    SavedGameView.BuildMapScene();
    EXPECT_EQ(Blocks64, 1);
    EXPECT_EQ(WaterMeshes.size(), 2u);
    EXPECT_EQ(HillMeshes.size(), 2u);
    EXPECT_EQ(GrassMeshes.size(), 17u);
    ResetTerrainMeshes();
}

} // namespace

namespace {

TEST_F(MapViewInstallTest, ModelTablesOnceTheLandscapeIsLoaded) {
    SetBuildings({{9, 9, 5}, {12, 12, 5}, {15, 15, 6}});
    MapBuildings[2].ModelVariant = 1;
    // Before loading every variant is kept.
    EXPECT_EQ(LoadedModelCount(TMapModelGroup::Buildings, 5), -1);
    EXPECT_FALSE(BuildingCollisionOnly(1));

    BuildingModels.Clear(32);
    TreeModels.Clear(13);
    ObjectModels.Clear(6);
    BuildingModels.Kinds[5] = {1, 2};
    BuildingModels.Kinds[6] = {3, 0};
    TMapModel solid;
    solid.CollisionOnly = true;
    BuildingModels.Models.push_back(TMapModel{});
    BuildingModels.Models.push_back(solid);
    BuildingModels.Total = 2;
    TreeModels.Kinds[4] = {1, 3};
    EXPECT_EQ(LoadedModelCount(TMapModelGroup::Buildings, 5), 2);
    EXPECT_EQ(LoadedModelCount(TMapModelGroup::Trees, 4), 3);
    EXPECT_EQ(LoadedModelCount(TMapModelGroup::Objects, 2), 0);
    EXPECT_FALSE(BuildingCollisionOnly(1));
    EXPECT_TRUE(BuildingCollisionOnly(2));
    EXPECT_FALSE(BuildingCollisionOnly(3));
    EXPECT_FALSE(BuildingCollisionOnly(4));
    // Without a map scene the footprint picture is the empty one.
    EXPECT_EQ(&MapFootprintPicture(), &EmptyFootprintPicture());
}

} // namespace
