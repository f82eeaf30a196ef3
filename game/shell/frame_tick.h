// The game's per-frame services and the small drawing and input routines every screen shares: the
// frame tick (the GUI processor's post-frame procedure: reaping a finished save writer, the cursor, the
// music change, the sound update and the F11 screenshot), the frame clock GetTimeMs, DrawSprite, the
// unit health bar, the keyboard shortcuts that press widgets, the hint refresh, the armies waiting to
// meet the hero and the hero's formation slot. Main thread.
#pragma once

#include "platform/win32/window.h"

#include <array>
#include <cstdint>
#include <vector>

class TGUI_Object;
struct TPersonage;

// The last value GetTimeMs returned; the input recorder stamps its records with it.
extern int32_t FrameTime;

// The cursors the screens ask for: 1..8 choose the eight game cursors, None keeps the cursor as it was.
enum class TCursorKind : uint8_t {
    None = 0,
    Normal = 1,
    Loading = 2,
    Hostile = 3, // a hostile army or building under the pointer
    FriendlyArmy = 4,
    FriendlyBuilding = 5,
    Blocked = 8, // ground that cannot be walked
};
// The cursor of the next frame; Normal at start.
extern TCursorKind CursorKind;
// The option "Render_SystemCursor".
extern bool UseSystemCursor;
constexpr int32_t CursorKindCount = 8;
// Entry k - 1 holds cursor kind k: system cursors (nullptr none) and renderer sprites (-1 none).
extern std::array<win32::HCURSOR, CursorKindCount> CursorHandles;
extern std::array<int32_t, CursorKindCount> CursorSprites;

// The renderer texture the front buffer is copied into for a screenshot; -1 none.
extern int32_t ScreenshotSurface;

// Health-bar sprites, loaded with the battle interface (-1 none); StatChangeSprites[k - 1] is the icon
// of the stat-change value k.
extern int32_t WoundMarkerSprite;
extern int32_t ChargeMarkerSprite;
extern std::array<int32_t, 3> StatChangeSprites;

// Army numbers (a building as its negative number) that still have to meet the hero after the current
// encounter. Filled and consumed by the map screen.
extern std::vector<int32_t> PendingArmies;

void FrameTick();
// The engine's game clock (never GameClockProc, which a replay points here), kept in FrameTime.
int32_t GetTimeMs(bool fresh);
// GetTimeMs in the shape of the engine's clock source.
uint32_t GetTimeMsClock(bool update);

// Appends a draw of the sprite at (x, y) to the 2D list of the scene the renderer draws now; alpha -1
// keeps the sprite's own.
void DrawSprite(int32_t sprite, int32_t x, int32_t y, int32_t alpha);
// Mode 3 adds the mana bar, the charge markers and the stat-change icon.
void DrawHealthBar(uint8_t mode, const TPersonage& unit, int32_t healthSprite, int32_t missingSprite,
                   int32_t lostSprite, int32_t x, int32_t y, int32_t alpha, int32_t manaSprite,
                   int32_t manaEmptySprite);
void RefreshHints();

// Keyboard shortcuts: a key that presses a widget as the pointer would.
void PressWidgetByKey(TGUI_Object& widget, bool& pressed);
void ReleaseWidgetByKey(TGUI_Object& widget, bool& pressed);
// For a check box: its OnClick runs and it keeps its state.
void ToggleWindowStamped(TGUI_Object& widget, bool& pressed);
void StampWindowHidden(TGUI_Object& widget, bool& pressed);

// Drops entries that are 0, armies that are not active or were defeated, and buildings whose garrison
// is not active; true when entries remain.
bool CompactPendingArmies();
void AddPendingArmy(int32_t army);
bool HasPendingArmies();

// The hero's place in the player army's formation (row 1: 0..5, row 2: 4..9, row 3: 8..13); -1 when
// the hero is not in the grid.
int32_t GetHeroSlot();

// The frame services' state back to the start.
void ResetFrameTick();
