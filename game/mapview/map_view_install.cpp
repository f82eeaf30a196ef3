#include "game/mapview/map_view_install.h"

#include "game/campaign/map_cells.h"
#include "game/campaign/path_grid.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/story_seams.h"
#include "game/mapview/landscape_resources.h"
#include "game/mapview/map_camera.h"
#include "game/mapview/map_grid.h"
#include "game/mapview/map_grid_internal.h"
#include "game/mapview/map_lighting.h"
#include "game/mapview/map_renderer.h"
#include "game/mapview/map_scene.h"
#include "game/mapview/map_view_seams.h"
#include "game/mapview/terrain_meshes.h"

namespace {

TGroundPoint MovementGround(TGroundPoint p, bool groundOnly) {
    const TVector3 q = GetGroundPoint({p.X, p.Y, p.Z}, groundOnly);
    return {q.x, q.y, q.z};
}

void RebuildWholeMap() {
    RebuildTerrainBlocks({});
}

// The story events place armies on the ground itself, never on a water surface.
void StoryGround(float* position) {
    const TVector3 q = GetGroundPoint({position[0], position[1], position[2]}, true);
    position[0] = q.x;
    position[1] = q.y;
    position[2] = q.z;
}

int32_t CellBuilding(int32_t column, int32_t row) {
    const int32_t n = GridSize();
    if (column < 0 || row < 0 || column > n || row > n)
        return 0;
    return GridCell(column, row).Building;
}

// The loaded model tables; -1 (keep every variant) while the landscape has not been loaded.
int32_t LoadedModelCount(TMapModelGroup group, int32_t kind) {
    const TModelGroup& models = group == TMapModelGroup::Buildings ? BuildingModels
                                : group == TMapModelGroup::Trees   ? TreeModels
                                                                   : ObjectModels;
    if (models.Kinds.empty())
        return -1;
    return models.Count(kind);
}

bool LoadedCollisionOnly(int32_t building) {
    if (building < 1 || building > MapBuildings.Count)
        return false;
    const TMapBuilding& b = MapBuildings[building];
    const TMapModel* model = BuildingModels.Model(b.ModelType, b.ModelVariant);
    return model != nullptr && model->CollisionOnly;
}

// The Enter part of building b's loaded model: for a bridge, the deck its crossing armies walk on.
std::span<const TVector3> LoadedEnterVertices(int32_t building) {
    if (building < 1 || building > MapBuildings.Count)
        return {};
    const TMapBuilding& b = MapBuildings[building];
    const TMapModel* model = BuildingModels.Model(b.ModelType, b.ModelVariant);
    return model != nullptr ? std::span<const TVector3>(model->EnterVertices) : std::span<const TVector3>();
}

// The map scene's footprint pass once the scene exists; the empty picture before.
TFootprintPicture& ScenePicture() {
    return MapScene >= 0 ? MapIndexPicture() : EmptyFootprintPicture();
}

// A saved game's map: the grid, then the terrain and plant meshes made from it.
void BuildMapScene() {
    BuildMapGrid();
    BuildTerrainMeshes();
    BuildPlantMeshes();
}

} // namespace

void InstallMapViewLinks() {
    MapViewNeighbours.ModelCount = LoadedModelCount;
    MapViewNeighbours.BuildingCollisionOnly = LoadedCollisionOnly;
    MapViewNeighbours.FootprintPicture = ScenePicture;
    MapViewNeighbours.DefBuildingScale = [] { return MapModelScales.Building; };

    MapViewNeighbours.BridgeDeckVertices = LoadedEnterVertices;

    MapViewLink.GetGroundPoint = MovementGround;
    MapViewLink.RebuildTerrainBlocks = RebuildWholeMap;
    StoryNeighbours.GetGroundPoint = StoryGround;
    StoryNeighbours.MapCellBuilding = CellBuilding;
    SavedGameView.BuildMapScene = BuildMapScene;
    SavedGameView.InitPathGrid = InitPathGrid;
    InstallMapSceneLinks();
    SavedGameView.GetMapViewState = GetMapViewState;
    SavedGameView.SetMapViewState = SetMapViewState;
}
