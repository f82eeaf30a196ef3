/*
 * Holds the map screen's shared state as plain globals, with no locking or logic of its own.
 * ResetMapScreenFlags repeats the starting values by hand, so a changed initialiser or a new
 * variable has to be entered there as well.
 */
#include "game/shell/map_screen_flags.h"

bool MapHeld = false;
TMapPickState MapPickState = TMapPickState::Valid;
bool MapPickWorkerBusy = false;
bool MapRunsThisFrame = false;
bool MapViewChanged = false;
bool MapModelsChanged = false;
int32_t MapClockStart = 0;
int32_t MapLastFrameTime = 0;
int32_t MapFrameElapsed = 0;
float MapSpeedFactor = 1.0f;
// Belongs to the factor above: 80 / 1.0 x 10000 = 800000. The two have to change together.
int64_t MapSpeedStep = 800000;
bool MapPaused = false;
bool StoryCheckDue = false;
TMapClick MapClickPending = TMapClick::None;
int32_t MapHoverObject = 0;
// HeroTargetBuilding is defined with the shell's presentation state (game/shell/presentation.cpp).
TMapWorldPoint HeroTargetPoint;
TPatrolPoint HeroLastFreeCell;
THeroRouteDisplay HeroRouteDisplayRequest = THeroRouteDisplay::Nothing;
bool HeroWasMoving = false;
int64_t LastAutoSaveTime = 0;
TMapCamera MapCamera;

void ResetMapScreenFlags() {
    MapHeld = false;
    MapPickState = TMapPickState::Valid;
    MapPickWorkerBusy = false;
    MapRunsThisFrame = false;
    MapViewChanged = false;
    MapModelsChanged = false;
    MapClockStart = 0;
    MapLastFrameTime = 0;
    MapFrameElapsed = 0;
    MapSpeedFactor = 1.0f;
    MapSpeedStep = 800000;
    MapPaused = false;
    StoryCheckDue = false;
    MapClickPending = TMapClick::None;
    MapHoverObject = 0;
    HeroTargetPoint = TMapWorldPoint{};
    HeroLastFreeCell = TPatrolPoint{};
    HeroRouteDisplayRequest = THeroRouteDisplay::Nothing;
    HeroWasMoving = false;
    LastAutoSaveTime = 0;
    // The starting distance, pitch and field of view come from the member defaults of TMapCamera.
    MapCamera = TMapCamera{};
}
