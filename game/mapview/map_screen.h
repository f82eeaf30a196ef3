// The map screen: the window "Map_Window" and its handler, the frame that drives the campaign in real
// time (presentation gate, picking copy, contacts, keys, the clock, the army loop, the route and the
// scene), the hand-off with the map worker that renders the "MAP" scene, the entry after a load, and the
// per-frame army model and animation steps. The shared map-screen state is in map_screen_flags.h; the
// frame calls the building window, the menus' save lists and tutorials and the shell's presentation and
// console directly (the screen libraries link as one group).
#pragma once

#include <array>
#include <cstdint>
#include <string>

class TGUI_Window;
class TGUI_GraphicWindow;

extern TGUI_GraphicWindow* MapWindow;
// The name-plate backgrounds "Over_Title_1".."Over_Title_4" and the two black sprites of the
// presentation fades (full screen, 150 pixels high); -1 until CreateMapWindow.
extern std::array<int32_t, 4> NamePlateBackgrounds;
extern int32_t FadeSprite;
extern int32_t LetterboxSprite;

// The clock delta of the last map frame (0 when the campaign did not run).
extern int64_t MapFrameDelta;

inline constexpr int64_t AutoSaveInterval = 1200000;

void CreateMapWindow();
// The window closed and freed (tests; the game keeps it to the end).
void DestroyMapWindow();
void MapWindowProc(int32_t code, TGUI_Window* window);
// One of the info pop-ups (personage, building, army) is open over the map: the covered map window still
// draws its overlay under it.
bool InfoPopupOverMap();
// The map window draws into the "MAP" scene again (a window over it may have lent it another, and a new
// window starts with the menus' scene).
void RestoreMapScene();
// The map window's own widgets (the HUD and its buttons) hidden or shown again, as a window over the map
// needs: hidden, the window draws none of them (widgets it shares with another window draw there).
void ShowMapWidgets(bool shown);
// One active frame of the map (the handler's GUI_STATE_ACTIVE).
void MapScreenFrame();
// Frame step 2: while the map controls are enabled and the presentation queue is empty, every queued
// capture and defence notice is shown with the names of its building and army, and the list emptied.
void ShowMapNotices();
void EnterMapScreen();
// The map's first frames after a load take and free much memory once (the GL driver's first draws of the
// new map among them), which would stay resident as free heap; once this many map frames are drawn, the
// heap's free pages go back to the system. What the load itself freed went back at its hand-over.
void TrimMemoryAfterMapFrames(int32_t frames);
// One wake-up of the map worker: the "MAP" scene rendered, with the picking passes when MapPickState is 3
// (then 4). The render itself runs on the main thread (at once there, else through its job queue).
void MapPickWorkerStep();
void UpdateMapArmyModels(int64_t delta);
void UpdateArmyAnimations(int64_t delta);
void RenderMapView();
// The time the map's idle motion is shown at: the game clock while the campaign runs; while it stands
// (paused or held) the time of the map's idle clock, which steps only within the idle budget. The
// standing figures, the animated objects, the water and the quest glitter all take it, so that a still
// map is drawn again for them together, as often as the budget lets it.
int32_t MapIdleTime();

// Whether the presentation lets the map run while its queue is not empty.
bool PresentationAllowsMap();
// F5, the autosave, F8 and F1 (the map controls enabled).
void MapSaveKeys();
// "<profile> <number as three digits> (quicksave)".
std::string QuicksaveTitle(const std::string& profile, int32_t number);
// The last private save whose title holds the profile name and "(quicksave)"; -1 none.
int32_t FindLastQuicksave(const std::string& profile);

// Points the shell's map-screen entries (the route display and its mesh, the map area, the fade sprites)
// and the story code's request for a picking snapshot here.
void InstallMapScreenServices();
// Window, worker hand-off and sprites forgotten, the contact and route state back to the start.
void ResetMapScreen();
