// State of the map screen shared by its parts: the screen and campaign drive, the scene contents and
// drawing, the camera and input, the HUD, and the windows that open over the map. The flags live in the
// shell, beside the presentation queue, since the party and menu screens read and set them too; the map
// screen (game/mapview) owns what they mean.
#pragma once

#include <cstdint>

#include "game/campaign/campaign_records.h"
#include "game/shell/presentation.h"

// The map screen is held: a window over it has the map paused, or the campaign is being left (the
// scenario ended); the map frame runs no campaign time while it is set.
extern bool MapHeld;

// Picking snapshot state (one byte).
enum class TMapPickState : uint8_t {
    Valid = 0,     // the snapshot is read every frame
    HeroWalks = 1, // the hero's army is moving
    Settling = 2,  // the view changed and is settling
    Requested = 3, // a snapshot is requested from the map worker
    Rendered = 4,  // the worker rendered the picking passes; the snapshot waits to be copied
};
extern TMapPickState MapPickState;
// True from the moment the frame signals the map worker until it has waited for it; no scene mesh
// may be created, moved or freed meanwhile.
extern bool MapPickWorkerBusy;
// The campaign's simulation and the picking run in this frame.
extern bool MapRunsThisFrame;
// The view, the light time or the objects changed: shadows, minimap and passes are refreshed.
extern bool MapViewChanged;
// The "MAIN" pass must be rendered once before the frame's preparation.
extern bool MapModelsChanged;

// 0 while the campaign clock stands, else the frame time at which it last ran.
extern int32_t MapClockStart;
extern int32_t MapLastFrameTime;
extern int32_t MapFrameElapsed;
// Game speed: factor 0.5 to 4 and its step, round(80 / factor x 10000).
extern float MapSpeedFactor;
extern int64_t MapSpeedStep;
inline constexpr int64_t MapClockScale = 30000;
extern bool MapPaused;
extern bool StoryCheckDue;
// A left press on the map waits to be turned into a route (one byte).
enum class TMapClick : uint8_t { None = 0, Pending = 2 };
extern TMapClick MapClickPending;
// The object under the pointer: 0 none, 1..2999 a building, 6001..8999 an army + 6000.
extern int32_t MapHoverObject;

// HeroTargetBuilding is declared beside the shell's presentation queue (presentation.h).
// The world point of the hero's route goal (y always 0).
struct TMapWorldPoint {
    float X = 0, Y = 0, Z = 0;
};
extern TMapWorldPoint HeroTargetPoint;
// The last cell the hero stood on outside any building on passable ground (column, row).
extern TPatrolPoint HeroLastFreeCell;
// What the next running map frame does with the hero's route display.
enum class THeroRouteDisplay : int32_t {
    Nothing = 0,
    Rebuild = 1, // rebuild it after the worker finished
    Hide = 2,
};
extern THeroRouteDisplay HeroRouteDisplayRequest;
extern bool HeroWasMoving;
extern int64_t LastAutoSaveTime;

// The map camera: it orbits Target (the negated point looked at) at Distance (70..130), Yaw
// (unbounded) and Pitch (0.5235988..1.2217305 radians).
struct TMapCamera {
    float TargetX = 0, TargetY = 0, TargetZ = 0;
    float Distance = 100;
    float Yaw = 0;
    float Pitch = 0.5235988f;
    float FieldOfView = 0.5235988f;
};
extern TMapCamera MapCamera;

// Puts every flag above (and MapHeld) back to its value at program start; HeroTargetBuilding belongs to
// the shell's presentation state and is reset there.
void ResetMapScreenFlags();
