/*
 * Connects the campaign's replaceable procedures to the map view, with small adapters where
 * argument lists or point types differ.
 */
#include "game/mapview/map_view_install.h"

#include "game/campaign/map_cells.h"
#include "game/campaign/path_grid.h"
#include "game/campaign/saved_game.h"
#include "game/mapview/landscape_resources.h"
#include "game/mapview/map_camera.h"
#include "game/mapview/map_grid.h"
#include "game/mapview/map_lighting.h"
#include "game/mapview/map_renderer.h"
#include "game/mapview/map_scene.h"
#include "game/mapview/terrain_meshes.h"

namespace {

// The campaign and the map view use different point types, so the point is converted on the way in
// and again on the way out.
TGroundPoint MovementGround(TGroundPoint p, bool groundOnly) {
    const TVector3 q = GetGroundPoint({p.X, p.Y, p.Z}, groundOnly);
    return {q.x, q.y, q.z};
}

void RebuildWholeMap() {
    RebuildTerrainBlocks({});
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
    SavedGameView.BuildMapScene = BuildMapScene;
    InstallMapSceneLinks();
    // Set after InstallMapSceneLinks, so these two procedures win should that call fill the same
    // fields.
    SavedGameView.GetMapViewState = GetMapViewState;
    SavedGameView.SetMapViewState = SetMapViewState;
}
