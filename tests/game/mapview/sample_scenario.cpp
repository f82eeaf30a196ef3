/*
 * Brings the campaign's global state to the start of a new game on the sample scenario, one step
 * per function. The content comes first, because it sets the game folder from which the scenario
 * is then read. The flat cells are optional and need the loaded landscape; the campaign start
 * comes last and can be repeated on the same loaded scenario. The results stay in globals, so the
 * calling test has to release them.
 */
#include "tests/game/mapview/sample_scenario.h"

#include "engine/support_folders.h"
#include "game/campaign/ai_rules.h"
#include "game/campaign/campaign_install.h"
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/path_grid.h"
#include "game/campaign/scenario_file.h"
#include "game/campaign/scenario_tables.h"
#include "tests/support/content_fixtures.h"

#include <string>

void LoadSampleContent(bool aiOptions) {
    UseGameFolder(std::string(VELMORA_RUN_FOLDER) + "/");
    LoadContentDatabase();
    if (aiOptions)
        LoadAIOptions();
    InstallCampaignRoutines();
}

bool LoadSampleScenario() {
    return LoadScenarioMap(GamePath + "Scenarios/November_Battle.ToV");
}

void FlatSampleMapCells(TSampleCells cells) {
    const int32_t n = MapInitData.MapSize;
    for (int32_t x = 0; x <= n; ++x)
        for (int32_t z = 0; z <= n; ++z) {
            TMapCell& c = MapCellAt(x, z);
            c = TMapCell{};
            c.X = static_cast<float>(x);
            c.Z = static_cast<float>(z);
            bool water = false, cliff = false;
            // Open cells never look at the landscape, so they all cost 10. With WaterBlocks a dry
            // cliff also costs 10; only WaterCliffBlock brings it to 0.
            if (cells != TSampleCells::Open) {
                const TLandscapeVertex& v = LandscapeAt(x, z);
                using T = TTerrainKind;
                const T k = v.TerrainKind;
                water = v.WaterLevel > v.Height;
                cliff = cells == TSampleCells::WaterCliffBlock &&
                        (k == T::Cliff1 || k == T::Cliff2 || k == T::Cliff3 || k == T::Cliff4 ||
                         k == T::Cliff5 || k == T::Cliff6);
            }
            c.TerrainCost = c.BasePathCost = c.PathCost = cliff || water ? 0 : 10;
            c.PlaceKind = water ? pkWater1 : pkField;
        }
    if (cells == TSampleCells::Open)
        return;
    for (int32_t b = 1; b <= MapBuildings.Count; ++b) {
        const TMapBuilding& d = MapBuildings[b];
        if (d.CellX >= 0 && d.CellX <= n && d.CellZ >= 0 && d.CellZ <= n)
            MapCellAt(d.CellX, d.CellZ).Building = static_cast<uint16_t>(b);
    }
}

void StartSampleCampaign(int32_t heroClass, int32_t randomBase) {
    // The hero class is set before the campaign map is made, and the path grid is ready by then
    // too.
    HeroClass = heroClass;
    InitPathGrid();
    InitCampaignMap(false, randomBase);
}
