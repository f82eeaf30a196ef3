// The map camera and the map's mouse and keys: the camera limits, the wheel zoom and its animation, the
// right-button drag that turns and tilts the view, the handlers of the map's input object, the picking
// read (the object and the ground point under the pointer), the hover cursor, the click that plans the
// hero's route, the game speed and pause, the hot keys of the HUD buttons and the 3D sound listener.
// The map frame (the map screen) calls these in its order; the camera state itself is MapCamera of
// map_screen_flags.h. Main thread only.
#pragma once

#include "game/campaign/saved_game.h"
#include "game/shell/map_screen_flags.h"

#include <cstdint>

class TGUI_Object;

inline constexpr float MapCameraNearest = 70.0f;
inline constexpr float MapCameraFarthest = 130.0f;
inline constexpr float MapPitchLowest = 0.5235988f;
inline constexpr float MapPitchHighest = 1.2217305f;
// The camera never looks closer than this to a map edge.
inline constexpr float MapEdgeKeepOff = 32.0f;
// The picking snapshot's textures are square, this many texels a side.
inline constexpr int32_t MapPickingTexels = 1024;
// Picking numbers: buildings 1..2999, armies 6001..8999 (army number + 6000).
inline constexpr int32_t MapPickArmyBase = 6000;
inline constexpr int32_t MapPickBridgeModel = 31;

// The wheel zoom in progress: distance from Start to Target between StartTime and EndTime (milliseconds
// of the map clock).
struct TMapZoomAnimation {
    bool Running = false;
    float Start = 0, Target = 0;
    int32_t StartTime = 0, EndTime = 0;
};
extern TMapZoomAnimation MapZoom;

// The right-button drag: the pointer where it began and the yaw and pitch at that moment.
struct TMapCameraDrag {
    bool Active = false;
    int32_t AnchorX = 0, AnchorY = 0;
    float StartYaw = 0, StartPitch = 0;
};
extern TMapCameraDrag MapDragState;

// This frame's picking read: the object under the pointer (0 none) and the ground point, when geometry
// was drawn there.
struct TMapPickRead {
    int32_t Id = 0;
    bool HasGround = false;
    TMapWorldPoint Ground;
};
extern TMapPickRead MapPickRead;

// ---- Camera ----
void ClampMapCamera();
// Turns the frame's wheel value (MouseState.Wheel, 120 a notch, positive away from the user) into a
// zoom animation.
void ZoomMapCamera();
void AnimateMapCamera();
// Stops a running zoom and forgets the object under the pointer.
void ResetMapInput();
// The map screen opens: no drag, the camera within its limits.
void StopMapCameraDrag();
// Places the 3D sound listener at the camera (when sound is on).
void UpdateMapSoundListener();

// The camera as saved games keep it, and back (SavedGameView).
TMapViewSaveState GetMapViewState();
void SetMapViewState(const TMapViewSaveState& state);

// ---- The input object's events ----
void MapLeftMouseDown(TGUI_Object* sender);
void MapRightMouseDown(TGUI_Object* sender);
void EndCameraDrag(TGUI_Object* sender);
void MapDrag(TGUI_Object* sender);
void MapHover(TGUI_Object* sender);
// Starts a drag from the pointer and the current yaw and pitch.
void BeginCameraDrag();

// ---- Map frame steps ----
// Whether the player's mouse and keys reach the map: the presentation lets the hero be steered and the
// map input is not locked.
bool MapMouseEnabled();
// Whether the hero's army walks (its path tracker holds points).
bool HeroArmyWalks();
// The picking read of this frame: MapPickRead, MapHoverObject and the cursor over blocked ground. Only
// in MapPickState 0 is the snapshot read; the pointer is MouseState.X, Y against the screen size.
void ReadMapPicking();
// The hover cursor from this frame's picked object.
void UpdateMapHoverCursor();
// A pending click turned into the hero's route (in MapPickState 0; otherwise it stays pending).
void CarryOutMapClick();

// ---- Speed and pause ----
void SetGameSpeed(float factor);
void SetMapPause(bool paused);

// ---- Hot keys of the HUD buttons (Windows virtual-key codes) ----
void RunMapHotKeys();
// The space bar went down in this frame (its stamp is not yet set): the pause box's click toggles.
bool SpaceWentDown();
// Forgets every key's stamp: a key that went down before another window took over clicks nothing when it
// goes up on the map (the map opens again, a window over it closes).
void ClearMapHotKeyStamp();
// The map clock in milliseconds: the engine's game clock.
int32_t MapInputNow();

// The module's state back to the start (tests, a new map screen).
void ResetMapCameraInput();
