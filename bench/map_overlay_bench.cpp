// The map's per-frame overlay: 1,500 building plates and 250 army coats projected, faded and listed
// (the draw commands themselves go to the toolkit's empty default). Aim: under 1 ms a frame.
#include "engine/render_settings.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/content_module.h"
#include "game/mapview/map_hud.h"
#include "game/mapview/map_renderer.h"

#include <benchmark/benchmark.h>

namespace {

// Times the map overlay's update over a made-up campaign held in global state. The builder resets
// that state, fills in buildings, armies and coats, and then derives the name plates from them, so
// the order of its steps matters. The benchmark repeats the update on this one world and
// afterwards resets the globals, so that a later benchmark in the same process does not inherit
// them.
void BuildOverlayWorld() {
    ResetCampaignState();
    ResetScenarioModule();
    ResetMapHud();
    GuiWidth = 1866;
    GuiHeight = 1050;
    MapCameraView = MapCameraSecond = MapCameraProjection = MatIdentity();
    // Ten icons cover the coat numbers 0 to 9 that b % 10 and a % 10 hand out below.
    CoatIcons.assign(10, TCoatIcon{});
    const int32_t buildings = 1500, armies = 250;
    MapBuildings.Reset(buildings);
    MapBuildingTexts.Reset(buildings);
    BuildingCount = buildings;
    BuildingStates.assign(static_cast<size_t>(buildings) + 1, TBuildingState{});
    for (int32_t b = 1; b <= buildings; ++b) {
        // The identity matrices leave positions as they are, so these must already lie between -1
        // and 1: X runs from -0.9 to about 0.87 (39 / 22 - 0.9), Z from -0.4 to 0.4.
        MapBuildings[b].X = static_cast<float>(b % 40) / 22.0f - 0.9f;
        MapBuildings[b].Z = static_cast<float>(b % 17) / 20.0f - 0.4f;
        MapBuildings[b].Kind = static_cast<uint8_t>(b % 20);
        MapBuildingTexts[b].Title = u"Building";
        BuildingStates[static_cast<size_t>(b)].Coat = b % 10;
    }
    MapArmyCount = armies;
    MapArmies.assign(static_cast<size_t>(armies) + 1, TMapArmy{});
    ArmyUnits.assign(static_cast<size_t>(armies) + 1, TArmyRoster{});
    for (int32_t a = 1; a <= armies; ++a) {
        TMapArmy& m = MapArmies[static_cast<size_t>(a)];
        m.Active = 1;
        m.Coat = a % 10;
        m.X = static_cast<float>(a % 25) / 14.0f - 0.9f;
        m.Y = -5;
        m.Building = a % 5 == 0 ? a : 0; // every fifth army stands in a building
    }
    BuildNamePlates();
    // Sizes are written once the plates exist. Widths run from 90 to 189, so that plates differ:
    // plate 250 gets 90 + 50 = 140.
    for (size_t b = 1; b < NamePlates.size(); ++b) {
        NamePlates[b].Width = 90 + static_cast<int32_t>(b % 100);
        NamePlates[b].Height = 0;
    }
}

void BM_UpdateMapScene(benchmark::State& state) {
    BuildOverlayWorld();
    for (auto _ : state)
        UpdateMapScene();
    ResetMapHud();
    ResetCampaignState();
    ResetScenarioModule();
    CoatIcons.clear();
}
BENCHMARK(BM_UpdateMapScene)->Unit(benchmark::kMicrosecond);

} // namespace
