// A fake of the campaign's map view for movement and path-grid tests: flat ground at a fixed height,
// recorded terrain rebuilds and object visibility, a settable interface clock (GameClockProc), and a
// world of field armies and buildings on a flat MapCells patch built in code.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

struct FakeCampaignMap {
    float GroundHeight = 0;
    int32_t Rebuilds = 0;
    std::vector<std::pair<int32_t, bool>> ObjectVisibility; // (object, visible) in call order
    uint32_t ClockMs = 1000;                                // GameClockProc's answer
};
// Installs the fake map view and the fake interface clock (the object lives until the next call).
FakeCampaignMap& InstallFakeCampaignMap();
// The system clock source and the default map view back.
void RemoveFakeCampaignMap();

// Every MapCells cell (x, z), x and z in 0..n, gets the three costs and the place kind.
void FillMapCells(int32_t n, uint8_t cost, uint8_t placeKind);

// A campaign of fieldArmies field armies (1..fieldArmies, and the hero 0) and buildings buildings on a
// flat n x n map (costs 10, open field): the tables sized, the path grid made and filled, every tracker
// over the campaign's map set, every army active at (150, 150) facing +z with Speed 1.0 and one living unit,
// the clock at day 0 12:00. The scenario tables get buildings and empty texts. The fake map view stays
// as installed; the campaign seams are back to their defaults (a fake recalculation installed).
void BuildMovementWorld(int32_t fieldArmies, int32_t buildings, int32_t n = 300);
// Everything the world touched back to its start state, the fake map view removed.
void ResetMovementWorld();
// The library's reset, which the tests' shared reset calls before each test: the movement world reset and
// the fake map's record emptied.
void ResetCampaignWorlds();

// Puts the army at (x, z) on its cell, facing +z, with a path of key points (point 0 its own cell).
void PlaceArmy(int32_t army, float x, float z);
void GiveArmyPath(int32_t army, const std::vector<std::pair<int32_t, int32_t>>& points);
