// The sample data set's scenario "November_Battle" from the run folder, set up as a new game of it starts,
// for the tests that play on the real scenario. The steps stand apart because the tests put their own
// set-up between them.
#pragma once

#include <cstdint>

// The run folder as the game folder, its content database and the campaign's routines; with aiOptions
// also the AI rules file.
void LoadSampleContent(bool aiOptions);
// Loads "Scenarios/November_Battle.ToV" of the game folder; false when it does not load.
bool LoadSampleScenario();

// How the flat map cells that stand in for the map screen's grid treat the landscape.
enum class TSampleCells {
    Open,            // every cell passable, no buildings on the cells
    WaterBlocks,     // water cells cost 0; each building on its cell
    WaterCliffBlock, // water and cliff cells cost 0; each building on its cell
};
// Flat map cells over the scenario's landscape: each cell at its grid position with path cost 10.
void FlatSampleMapCells(TSampleCells cells);
// A new campaign of the hero class on the loaded scenario: the path grid and the campaign map.
void StartSampleCampaign(int32_t heroClass, int32_t randomBase = 0);
