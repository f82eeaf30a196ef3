/*
 * Keeps one shared table of map-view procedures, filled from the start so that a caller finds a
 * working entry before a map view installs its own.
 */
#include "game/campaign/story_seams.h"

#include "game/campaign/army_movement.h"
#include "game/campaign/campaign_pending.h"
#include "game/campaign/campaign_relations.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/unit_rules.h"

namespace {

void SameGround(float*) {}

// Scans upward from building 1, so the lowest number wins a shared cell.
int32_t BuildingAtCell(int32_t column, int32_t row) {
    for (int32_t b = 1; b <= MapBuildings.Count; ++b)
        if (MapBuildings[b].CellX == column && MapBuildings[b].CellZ == row)
            return b;
    return 0;
}

void NoRedraw(int32_t) {}

constexpr TStoryNeighbours Defaults{SameGround, BuildingAtCell, NoRedraw};

} // namespace

TStoryNeighbours StoryNeighbours = Defaults;

void ResetStoryNeighbours() {
    StoryNeighbours = Defaults;
}
