// What the story-event engine takes from army movement, the path grid, the map view and the unit rules,
// as replaceable procedures with least defaults, until those neighbours declare them themselves.
#pragma once

#include <cstdint>

enum class TArmyWaitKind : uint8_t; // game/campaign/campaign_records.h

struct TStoryNeighbours {
    // The relation level of an army toward an army (0 or more) or a building (-b); below 0 hostile.
    int32_t (*GetRelation)(int32_t army, int32_t other, bool theirView);
    // Kind 0 ends an army's wait.
    void (*SetArmyWait)(int32_t army, TArmyWaitKind kind, int32_t minutes);
    // The path cost of a packed cell, 0 impassable.
    int32_t (*GetPathCost)(int32_t cell);
    // A map point's closed state applied to the path grid, its hidden state to the map objects.
    void (*ApplyPointToPathGrid)(int32_t point);
    void (*ApplyPointToObjects)(int32_t point);
    // The ground point under a position (three floats, changed in place).
    void (*GetGroundPoint)(float* position);
    // The building standing on a map cell, 0 none.
    int32_t (*MapCellBuilding)(int32_t column, int32_t row);
    // Asks the map view to rebuild an army's model and marker.
    void (*MarkArmyRedraw)(int32_t army);
    // Takes a unit out of an army: its equipped items into the bag (always for a computer army, for
    // the hero when keepItems), the later units up one slot, the army's summary renewed.
    void (*RemoveUnitFromArmy)(int32_t army, int32_t slot, bool keepItems);
};
extern TStoryNeighbours StoryNeighbours;

// The least unit removal (the default of StoryNeighbours.RemoveUnitFromArmy).
void RemoveUnitLeast(int32_t army, int32_t slot, bool keepItems);
void ResetStoryNeighbours();
