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

// A saved game's map: the grid, then the terrain and plant meshes made from it.
void BuildMapScene() {
    BuildMapGrid();
    BuildTerrainMeshes();
    BuildPlantMeshes();
}

} // namespace

void InstallMapViewLinks() {
    MapViewLink.GetGroundPoint = MovementGround;
    MapViewLink.RebuildTerrainBlocks = RebuildWholeMap;
    StoryNeighbours.GetGroundPoint = StoryGround;
    StoryNeighbours.MapCellBuilding = CellBuilding;
    SavedGameView.BuildMapScene = BuildMapScene;
    InstallMapSceneLinks();
    SavedGameView.GetMapViewState = GetMapViewState;
    SavedGameView.SetMapViewState = SetMapViewState;
}
