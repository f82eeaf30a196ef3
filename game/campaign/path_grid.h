// The path grid of the campaign's route planning: one 16-bit cost per inner map cell (map cells 128 ..
// MapSize - 128 on both axes; map cell (x, y) is grid cell (x - 128, y - 128); 0 impassable), filled from
// the PathCost of MapCells; and the open or closed state of a map point applied to the cells and map
// objects within its radius. The grid itself is PathGrid (campaign_setup.h).
#pragma once

#include <cstdint>

inline constexpr int32_t PathGridBorder = 128;

// MapSize - 128: the last map coordinate the grid covers.
extern int32_t PathGridLimit;

// Sets PathGridLimit; makes the grid (and the campaign's map set over it) anew whenever its size differs
// from MapSize - 255; fills it when another scenario was loaded or the grid is new.
void InitPathGrid();
// Rebuilds the map view's terrain data, then copies PathCost of every covered cell into the grid.
void FillPathGrid();
// The cost of a packed cell; 0 outside the grid or without one.
uint16_t GetPathCost(int32_t cell);
// Coordinates are taken as unsigned 16-bit values before 128 is subtracted; nothing outside the grid.
void SetPathCostXY(int32_t x, int32_t y, uint16_t cost);
void SetPathCost(int32_t cell, uint16_t cost);
// Re-derives PathCost (0 closed; else BasePathCost, or TerrainCost where that is 0) of the cells within
// the point's radius and copies it into the grid.
void ApplyPointToPathGrid(int32_t point);
// Shows or hides the map objects within the point's radius by the point's second state byte.
void ApplyPointToObjects(int32_t point);
// Both of the above: the point's state applied to the objects and the cells within its radius.
void ApplyPointState(int32_t point);
