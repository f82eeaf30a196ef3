// The story event window's 3D side in the ARENA scene: the event scene loaded when the window opens (its
// scene file, the blurred backdrop and the GUI quad, the camera), the speakers' personage figures
// ("Event[i]") standing left and right in front of the backdrop, and what one frame of the window does in
// ARENA. The window calls these routines.
#pragma once

#include "game/arena/arena_models.h"

#include <cstdint>
#include <vector>

// The scene-mesh slot of the backdrop quad in ARENA (the blurred screen behind the window); -1 none.
extern int32_t EventScreenQuad;
// The personage figures of the speakers, entry i for EventSpeakers[i] (ARENA's figures of this window).
extern std::vector<TPersRenderAnimationData> EventSpeakerFigures;

// What the event scene's camera becomes when the window opens: the orbit angles and distance, and the
// point it orbits (the scene's Target_pos).
inline constexpr float EventCameraAngleX = 0.0f;
inline constexpr float EventCameraAngleY = 0.0f;
inline constexpr float EventCameraDistance = -0.2f;
inline constexpr float EventCameraTargetX = 0.0f;
inline constexpr float EventCameraTargetY = -1.5f;
inline constexpr float EventCameraTargetZ = 4.278f;
// A speaker stands this far into the scene; loaded figures wait further back, hidden.
inline constexpr float SpeakerDepth = -6.3f;
inline constexpr float SpeakerLoadDepth = -3.5f;

// Adds the backdrop to ARENA in that drawing layer: the shared screen quad "GUI_Quad_Mesh", textured with
// the target of the "BLUR" pass of the scene "2D", drawn in "MAIN" with the sprite shaders, opaque, behind
// everything the scene draws (depth test less-or-equal at the far plane, no depth write). Stores the slot
// in EventScreenQuad; -1 without the scenes or the mesh.
int32_t CreateEventBackdrop(int32_t layer);

// Everything the window's opening does in ARENA before the speakers load: the camp's scene flag cleared,
// the battle's scene freed, the projection, the scene file "Event" of the game time (the arena's scene
// of that time of day when the folder has one, else "Event\Event.kvs"; texture group of the
// arena while loading), the backdrop and the GUI quad in layer 73, the scene's settings, the picking
// passes off, the camera above.
void LoadEventScene();

// Speaker i's figure of the unit type: loaded into ARENA as "Event[i]", talking, hidden; false when the
// scene or the unit type's model is missing.
bool LoadSpeakerFigure(int32_t index, int32_t unitType);
// The figure's body with its back, head and helmet attachments shown, or the whole figure hidden.
void SetSpeakerFigureShown(int32_t index, bool shown);
// The figure at the lateral position (screen x) and turned by angle radians, scale 1.
void PlaceSpeakerFigure(int32_t index, float lateral, float angle);
// The figure's animation advanced to now.
void AnimateSpeakerFigure(int32_t index);
// Every speaker figure freed and the list emptied.
void FreeEventFigures();
// The speakers' figures and the story's stage taken out of the ARENA scene when the window closes.
void FreeEventScene();
// One frame's ARENA work before the window's scene is rendered: the view constant, the attachments and
// the frame flags (PIPE rendered once, passes invalidated or prepared when marked). The view constant
// carries the scene's time: the game clock's now where the scene's shaders read it
// (EventSceneReadsTime), else the time it was first given, which no picture depends on.
void PrepareEventArenaFrame();
// Whether a shader of the loaded ARENA scene reads the scene's time: its grass, tree crowns and water
// move with it; the ground, the other objects and the figures do not.
bool EventSceneReadsTime();

// Test support: the figures forgotten and EventScreenQuad -1.
void ResetEventScene();
