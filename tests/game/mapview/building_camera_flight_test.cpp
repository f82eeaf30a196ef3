// The map screen and the building window it shares the camera with.
#include "game/mapview/event_window.h"
#include "game/mapview/journal_window.h"
#include "game/mapview/map_army_figures.h"
#include "game/mapview/map_hud.h"
#include "game/menus/save_lists.h"
#include "game/party/building_window.h"
#include "game/shell/map_screen_flags.h"

#include <gtest/gtest.h>

namespace {

// The building window's camera flight to the building redraws the map at every step.
TEST(BuildingCameraFlight, TheBuildingWindowsCameraFlightRedrawsTheMap) {
    MapViewChanged = false;
    const TBuildingPose from{100, 0, 0.5f, 0, 0, 0}, to{34, 1, 0.4f, -10, -5, -20}; // distance first
    MoveBuildingCamera(from, to, 0.5f);
    EXPECT_FLOAT_EQ(MapCamera.Distance, 67.0f);
    EXPECT_FALSE(MapViewChanged) << "the map view was rendered after the camera moved";
    MapCamera = TMapCamera();
}

} // namespace
