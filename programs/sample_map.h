// The sample scenario November_Battle loaded as the scenario loader does and the map screen entered over
// it, on the main renderer of a window that already exists: shared by mapshot and the map frame benchmark.
#pragma once

#include <cstdint>
#include <string>

// The start-up loading (content, the map's options and scene, the landscape) and the scenario loader's
// steps for a new scenario from the file: landscape, grid, terrain and plant meshes, scene objects,
// campaign and army figures. The renderer must run on a window of width x height; with mapScreen the map's
// interface space is the window. False, with the reason on stderr, when the scenario cannot be loaded.
bool LoadSampleScenario(const std::string& scenario, int32_t width, int32_t height, bool mapScreen);

// Frees what LoadSampleScenario made, the renderer with it.
void CloseSampleScenario();

// The hero's own building nearest to him (0 none).
int32_t NearestHeroBuilding();

// The hero's route to a point (and the building there), as a click on it plans and shows it.
bool RouteHeroTo(float x, float z, int32_t building);

// The map screen entered over the loaded scenario as the game does, on the fake clock given, with nothing
// opening over the map (no building window is made, so the hero's arrival at a building opens none; no
// story events, sounds or minimap), the map window with its HUD drawn into the map scene's interface pass
// (its creation starts the map worker on its own thread), the clock running at the game speed, and the hero
// routed to his nearest own building.
struct TSampleMapScreen {
    bool WindowAndWorker = false;
    int32_t Town = 0;
    bool Routed = false;
};
TSampleMapScreen EnterSampleMapScreen(float speed, uint32_t (*ticks)());

// Leaves the map screen: the screen and its HUD freed while the renderer still exists, the clock given back.
void LeaveSampleMapScreen();
