/*
 * Brings a campaign scenario up without the game's shell, runs its map screen on a caller's clock,
 * and takes both down again. The calls nest: load the scenario, enter the map screen, leave it,
 * then close the scenario, because leaving still works on objects that closing destroys. Nearly
 * all state lives in the engine's and game's globals, so one scenario and one screen exist at a
 * time. Entering picks the hero's nearest own building and routes him there with the same two
 * functions that callers can use directly.
 */
#include "programs/sample_map.h"

#include "engine/file_utils.h"
#include "engine/game_clock.h"
#include "engine/main_window.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "game/campaign/ai_rules.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_install.h"
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/path_grid.h"
#include "game/campaign/scenario_file.h"
#include "game/campaign/scenario_tables.h"
#include "game/campaign/target_choice.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_database.h"
#include "game/core/content_module.h"
#include "game/core/content_paths.h"
#include "game/core/game_texts.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "game/mapview/army_route_display.h"
#include "game/mapview/hero_contacts.h"
#include "game/mapview/landscape_resources.h"
#include "game/mapview/map_camera.h"
#include "game/mapview/map_drawing.h"
#include "game/mapview/map_grid.h"
#include "game/mapview/map_hud.h"
#include "game/mapview/map_lighting.h"
#include "game/mapview/map_picking.h"
#include "game/mapview/map_renderer.h"
#include "game/mapview/map_scene.h"
#include "game/mapview/map_screen.h"
#include "game/mapview/map_view_install.h"
#include "game/mapview/map_worker.h"
#include "game/mapview/terrain_meshes.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/render_content_graphics.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_processor.h"
#include "render/main_thread_jobs.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"
#include "render/textures.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Owns the processor while the map screen is up; the global GUIProcessor is only a raw pointer to
// it.
std::unique_ptr<TGUI_Processor> mapProcessor;
// Set by EnterSampleMapScreen and null outside the screen; SampleGameClock calls it without a
// test, so it must be valid whenever that clock is installed.
uint32_t (*clockTicks)() = nullptr;
// The game clock before the map screen was entered, given back when it is left.
TGameClockProc clockBefore = nullptr;

// Adapts the caller's tick function to the game clock's signature; the flag is ignored, so both
// kinds of request read the same ticks.
uint32_t SampleGameClock(bool) {
    return clockTicks();
}

} // namespace

bool LoadSampleScenario(const std::string& scenario, int32_t width, int32_t height, bool mapScreen) {
    BindMainThreadJobs();

    // Start-up loading: content, the map's options and scene, the landscape.
    // The renderer's content graphics stay installed for the scenario's loading after the tables.
    SetContentGraphics(&RenderContentGraphics());
    LoadContentDatabase({.Language = LangEng, .LanguageKeys = true, .KeysLanguage = 0, .ItemModels = true});
    LoadAIOptions();
    LoadMapLightOptions();
    // The map screen's interface space is the window (its pass is made at that size).
    if (mapScreen) {
        GuiWidth = width;
        GuiHeight = height;
    }
    InitMapRenderer(width, height);
    InstallCampaignRoutines();
    InstallMapViewLinks();
    LoadLandscapeResources(nullptr);
    // The start-up's route arrow and the hero's empty route mesh.
    LoadArmyRouteMesh();

    // The scenario loader's steps for a new scenario.
    ClearMapArmies(true);
    MainRender->Scene_Get(MapScene)->DeleteMeshes(0);
    ClearMapScene();
    if (!LoadScenarioMap(scenario)) {
        std::fprintf(stderr, "%s cannot be loaded\n", scenario.c_str());
        // Nothing is undone on this path: the renderer made above stays until CloseSampleScenario
        // destroys it.
        return false;
    }
    BuildMapGrid();
    BuildTerrainMeshes();
    BuildPlantMeshes();
    CreateMapObjects();
    InitPathGrid();
    HeroClass = 1;
    InitCampaignMap(false, 0);
    CreateArmyObjects();
    return true;
}

// Clears the armies and the scene while the renderer still exists, then destroys it and resets
// both globals that tell of it.
void CloseSampleScenario() {
    SetContentGraphics(nullptr);
    ClearMapArmies(true);
    ClearMapScene();
    ResetArmyRouteDisplay();
    MainRender->Destroy();
    MainRender = nullptr;
    MainRenderExists = false;
}

// Scans the buildings, numbered from 1 so that 0 can mean none, and keeps the closest one the
// player's army owns. On a tie the lower number stays, as only a strictly smaller distance
// replaces it.
int32_t NearestHeroBuilding() {
    const TMapArmy& hero = MapArmies[PlayerArmyIndex];
    int32_t best = 0;
    float bestDistance = 0;
    for (int32_t b = 1; b <= MapBuildings.Count; ++b) {
        if (BuildingState(b).Owner != PlayerArmyIndex)
            continue;
        const float dx = MapBuildings[b].X - hero.X, dz = MapBuildings[b].Z - hero.Z;
        // Squared distances order the same as real ones, so no root is needed: offsets 3 and 4
        // give 25, which beats 0 and 6 with 36.
        const float d = dx * dx + dz * dz;
        // The test for 0 lets the first owned building in, since bestDistance starts at 0 and
        // nothing could be below it.
        if (best == 0 || d < bestDistance) {
            best = b;
            bestDistance = d;
        }
    }
    return best;
}

// Passes the target through the HeroTarget globals, as the planner is given only the army's index.
// When no route is found these globals keep the new target, but the path and motion state are left
// alone.
bool RouteHeroTo(float x, float z, int32_t building) {
    HeroTargetBuilding = building;
    HeroTargetPoint = {x, 0, z};
    // The cell is the nearest whole coordinate, so 12.4 gives 12 and 12.5 gives 13; x and z must
    // round to 0 to 65535 to fit.
    HeroTargetCell = {static_cast<uint16_t>(std::lround(x)), static_cast<uint16_t>(std::lround(z))};
    if (!PlanArmyRoute(PlayerArmyIndex))
        return false;
    RestartArmyPath(PlayerArmyIndex, false);
    TArmyMotionState& m = ArmyMotionStates[PlayerArmyIndex];
    // The new route begins where the hero stands now, with no progress carried over from an
    // earlier segment.
    m.StepProgress1 = m.StepProgress2 = 0;
    m.SegmentStartX = MapArmies[PlayerArmyIndex].X;
    m.SegmentStartZ = MapArmies[PlayerArmyIndex].Z;
    BuildArmyPath(HeroRoutePath, PlayerArmyIndex, ArmyRouteTemplateMesh);
    return true;
}

TSampleMapScreen EnterSampleMapScreen(float speed, uint32_t (*ticks)()) {
    clockTicks = ticks;
    clockBefore = GameClockProc;
    // Installed only after clockTicks is set and the old clock saved. Entering twice without
    // leaving would save SampleGameClock itself as the clock to give back.
    GameClockProc = SampleGameClock;
    SetTickSource(ticks);
    // The map runs without its story: no story window is made here.
    StoryEventCount = 0;
    MapDraw::SetPassTarget("EARLY_Z", MapBackdropTarget);
    MapDraw::SetPassTarget("MAIN", MapBackdropTarget);
    LoadFontSet(InterfacePath + "Common\\Fonts\\");
    mapProcessor = std::make_unique<TGUI_Processor>("map screen");
    GUIProcessor = mapProcessor.get();
    CreateMapWindow();
    TSampleMapScreen entered;
    entered.WindowAndWorker = MapWindow != nullptr && MapPickWorkerRunning();
    if (MapWindow != nullptr) {
        MapWindow->Scene = MapScene;
        MapWindow->Arrange();
    }

    EnterMapScreen();
    SetMapPause(false);
    SetGameSpeed(speed);
    entered.Town = NearestHeroBuilding();
    // Without an owned building Town stays 0 and Routed false, and the hero stays where he is.
    if (entered.Town > 0) {
        const TMapBuilding& b = MapBuildings[entered.Town];
        entered.Routed = RouteHeroTo(b.X, b.Z, entered.Town);
    }
    return entered;
}

void LeaveSampleMapScreen() {
    // A picking image that was rendered but not yet copied is copied first, so the reset below
    // doesn't meet a half-finished pick.
    if (MapPickState == TMapPickState::Rendered) {
        CopyPickingTargets();
        MapPickState = TMapPickState::Valid;
    }
    ResetMapScreen();
    ResetMapHud();
    // Cleared before the processor is freed, so the global never points at a deleted object.
    GUIProcessor = nullptr;
    mapProcessor.reset();
    SetTickSource(nullptr);
    // The next scenario loaded reads the game clock before its map screen is entered.
    GameClockProc = clockBefore;
    // Cleared last, once neither the tick source nor the game clock can reach it.
    clockTicks = nullptr;
}
