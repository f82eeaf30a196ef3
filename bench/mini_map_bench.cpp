// The minimap's per-frame pass: 250 armies and 1,500 buildings mapped, checked for visibility and given
// their icon cells, in map mode (following the hero) and on the zoomed journal map. No renderer: the
// pass without its sprite updates. Aim: under 0.5 ms.
#include "game/campaign/ai_rules.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/mapview/mini_map.h"
#include "game/mapview/mini_map_icons.h"

#include <benchmark/benchmark.h>

namespace {

// Times the minimap update on one generated world under two settings of the map rectangle. Both
// benchmarks build the world, set the rectangle, repeat the update and tear the world down; the
// journal one also zooms, after its rectangle is set. The world lives in global state, and the
// icons are built last, once buildings, armies and relations are filled in.
void BuildMiniMapWorld() {
    ResetCampaignState();
    ResetScenarioModule();
    ResetMiniMap();
    MapInitData.MapSize = 1024;
    ArmyVisibility = 400;
    const int32_t buildings = 1500, armies = 250;
    MapBuildings.Reset(buildings);
    MapBuildingTexts.Reset(buildings);
    BuildingCount = buildings;
    BuildingStates.assign(static_cast<size_t>(buildings) + 1, TBuildingState{});
    for (int32_t b = 1; b <= buildings; ++b) {
        // Both coordinates stay within 128 to 895, inside the map size of 1024. Since 37 and 91
        // share no factor with 768, the values repeat only after 768 buildings: building 30 gets X
        // = 128 + 1110 % 768 = 470.
        MapBuildings[b].X = static_cast<float>(128 + (b * 37) % 768);
        MapBuildings[b].Z = static_cast<float>(128 + (b * 91) % 768);
        MapBuildings[b].Kind = static_cast<uint8_t>(b % 21);
        MapBuildingTexts[b].Title = u"Building";
        // Every third building gets -1, the others an army number from 0 to 249.
        BuildingStates[static_cast<size_t>(b)].Owner = b % 3 == 0 ? -1 : b % armies;
    }
    MapArmyCount = armies;
    MapArmyTexts.Reset(armies);
    MapArmies.assign(static_cast<size_t>(armies) + 1, TMapArmy{});
    RelationMatrix.assign(static_cast<size_t>(armies) + 1, std::vector<TArmyRelation>(armies + 1));
    // Starts at 0, unlike the buildings, because army 0 is the other side of each relation set
    // below.
    for (int32_t a = 0; a <= armies; ++a) {
        TMapArmy& m = MapArmies[static_cast<size_t>(a)];
        m.Active = 1;
        m.Group = static_cast<uint8_t>(a % 3);
        m.CellX = static_cast<uint16_t>(128 + (a * 53) % 768);
        m.CellZ = static_cast<uint16_t>(128 + (a * 29) % 768);
        // Cycles through -80, -40, 0, 40 and 80, the same in both directions; army 8 gets (3 - 2)
        // * 40 = 40. Relations between two armies other than 0 keep their default.
        RelationMatrix[static_cast<size_t>(a)][0].Relation = static_cast<int16_t>((a % 5 - 2) * 40);
        RelationMatrix[0][static_cast<size_t>(a)].Relation = static_cast<int16_t>((a % 5 - 2) * 40);
    }
    BuildMiniMapIcons();
}

void TearDownMiniMapWorld() {
    FreeMiniMapResources();
    ResetMiniMap();
    ResetCampaignState();
    ResetScenarioModule();
    // Set directly by the builder, so it is put back directly here.
    ArmyVisibility = 0;
}

void BM_UpdateMiniMapMapMode(benchmark::State& state) {
    BuildMiniMapWorld();
    SetMiniMapRect(1556, 37, 300, true, 300);
    for (auto _ : state) {
        UpdateMiniMap();
        benchmark::DoNotOptimize(MiniMapIcons.data());
    }
    TearDownMiniMapWorld();
}
BENCHMARK(BM_UpdateMiniMapMapMode)->Unit(benchmark::kMicrosecond);

void BM_UpdateMiniMapJournal(benchmark::State& state) {
    BuildMiniMapWorld();
    SetMiniMapRect(600, 150, 560, false, 520);
    ZoomMiniMap(false, 2.5f, 0, 0);
    for (auto _ : state) {
        UpdateMiniMap();
        benchmark::DoNotOptimize(MiniMapIcons.data());
    }
    TearDownMiniMapWorld();
}
BENCHMARK(BM_UpdateMiniMapJournal)->Unit(benchmark::kMicrosecond);

} // namespace
