// What the story-event engine takes from the path grid, the map view and the map grid, as replaceable
// procedures. The map view fills the ground point, the building on a map cell and the army redraw; the
// path cost defaults to the campaign's path grid and remains for the story tests' world, which has none.
// Relations, waits, map points and unit removal the story events call directly.
#pragma once

#include <cstdint>

struct TStoryNeighbours {
    // The path cost of a packed cell, 0 impassable.
    int32_t (*GetPathCost)(int32_t cell);
    // The ground point under a position (three floats, changed in place).
    void (*GetGroundPoint)(float* position);
    // The building standing on a map cell, 0 none.
    int32_t (*MapCellBuilding)(int32_t column, int32_t row);
    // Asks the map view to rebuild an army's model and marker.
    void (*MarkArmyRedraw)(int32_t army);
};
extern TStoryNeighbours StoryNeighbours;

void ResetStoryNeighbours();
