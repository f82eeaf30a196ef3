// What the story-event engine takes from the map view, as replaceable procedures: the map view fills the
// ground point, the building on a map cell and the army redraw; the defaults (the same ground, the
// buildings' own cells, no redraw) serve the headless programs and the rules' tests. The path grid,
// relations, waits, map points and unit removal the story events call directly.
#pragma once

#include <cstdint>

struct TStoryNeighbours {
    // The ground point under a position (three floats, changed in place).
    void (*GetGroundPoint)(float* position);
    // The building standing on a map cell, 0 none.
    int32_t (*MapCellBuilding)(int32_t column, int32_t row);
    // Asks the map view to rebuild an army's model and marker.
    void (*MarkArmyRedraw)(int32_t army);
};
extern TStoryNeighbours StoryNeighbours;

void ResetStoryNeighbours();
