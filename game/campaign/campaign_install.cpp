#include "game/campaign/campaign_install.h"

#include "game/campaign/campaign_services.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/path_grid.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/story_seams.h"
#include "game/campaign/target_choice.h"
#include "game/core/army_rules.h"

namespace {

// The building that the map grid records on a cell; 0 outside the grid.
int32_t CellBuilding(int32_t column, int32_t row) {
    if (column < 0 || column > MapCellStride() - 1 || row < 0 || row > MapCellStride() - 1)
        return 0;
    return MapCellAt(column, row).Building;
}

// The map view's ground point under a position.
void GroundPoint(float* position) {
    const TGroundPoint p = MapViewLink.GetGroundPoint({position[0], position[1], position[2]}, true);
    position[0] = p.X;
    position[1] = p.Y;
    position[2] = p.Z;
}

} // namespace

void InstallCampaignRoutines() {
    InstallCampaignServices();
    StoryNeighbours.MapCellBuilding = CellBuilding;
    StoryNeighbours.GetGroundPoint = GroundPoint;
}
