// The map's HUD and overlay: the controls of "Map_Window" that the layout (Map.ini) describes, found by
// name once the layout is loaded and wired to their operations; the per-frame overlay drawn into the
// "MAP" scene (army coats, building name plates, the day dial, the window, the minimap, the quest
// marker, the saving indicator and the presentation fade); the time and date texts with the canonical
// hour names; the hero panel counters that other screens refresh too; the resource and time hints; the
// minimap scroll; the day and night ambient loops. Main thread only.
#pragma once

#include "engine/math_matrix.h"

#include <cstdint>
#include <string>
#include <vector>

class TGUI_Button;
class TGUI_CheckBox;
class TGUI_GraphicWindow;
class TGUI_Label;
class TGUI_Object;
struct TResourceHintRow;

// The HUD controls of the map window (nullptr or -1 where the layout has none).
struct TMapInterfacePanels {
    TGUI_GraphicWindow* Window = nullptr;
    TGUI_Label* Speed = nullptr;
    TGUI_Label* Time = nullptr;
    TGUI_Label* Date = nullptr;
    TGUI_Label* Gold = nullptr;
    TGUI_Label* Income = nullptr;
    TGUI_Label* Castles = nullptr;
    TGUI_Label* Units = nullptr;
    TGUI_Label* Units2 = nullptr;
    TGUI_Label* Companions = nullptr;
    TGUI_CheckBox* Go = nullptr;
    TGUI_CheckBox* Pause = nullptr;
    TGUI_Object* Minus = nullptr;
    TGUI_Object* Plus = nullptr;
    TGUI_Object* Army = nullptr;
    TGUI_Object* Journal = nullptr;
    TGUI_Object* Menu = nullptr;
    TGUI_Object* CompanionsOpen = nullptr;
    TGUI_Object* CompanionsClose = nullptr;
    int32_t DayDial = -1;     // "s_time"
    int32_t PauseShadow = -1; // "s_PauseShadow"
    int32_t PauseSprite = -1; // "s_Pause"
    // The map's input object (the whole GUI space, behind every control) and the two hint areas.
    TGUI_Object* Input = nullptr;
    TGUI_Object* ResourceArea = nullptr;
    TGUI_Object* TimeArea = nullptr;
};
extern TMapInterfacePanels MapInterfacePanels;

// Finds the HUD controls of the map window after its layout was loaded, wires them to their operations,
// adds the input object and the two hint areas, and creates the minimap scroll. The map window's creator
// calls it.
void CreateMapHud(TGUI_GraphicWindow& window);
// Connects the controls found in MapInterfacePanels to their operations and hints (part of CreateMapHud).
void WireMapHudControls();

// ---- Overlay ----
// The map camera's view, second (main-pass) and projection matrices in the order the passes apply them:
// a world point p reaches clip space as T p.
TMatrix4 MapOverlayMatrix();
// A world point on the screen as fractions (sx, sy) and depth d; false unless all three lie strictly
// between 0 and 1.
bool ProjectMapPoint(const TMatrix4& t, float x, float y, float z, float& sx, float& sy);
// 0..255: the base alpha faded toward the GUI space's edges within the margins.
int32_t EdgeFadeAlpha(int32_t base, int32_t x, int32_t mx, int32_t my, int32_t y);
void UpdateMapScene();

// ---- Name plates ----
struct TNamePlate {
    int32_t Background = 0; // 1..4: "Over_Title_1".."Over_Title_4"
    int32_t TextSprite = -1;
    int32_t Width = 0; // 0: no plate
    float Height = 0;
    std::vector<int32_t> Armies;
};
extern std::vector<TNamePlate> NamePlates;
// The plate background (1..4) for a printed name's width.
int32_t PlateBackgroundForWidth(int32_t width);
void BuildNamePlates();
// The army joins the armies shown under the building's plate, once; nothing for a building without an
// entry.
void AddArmyToNamePlate(int32_t army, int32_t building);

// ---- Time texts ----
struct TMapDayTime {
    int64_t MinuteOfDay = 0;
    int64_t Day = 0;
};
TMapDayTime MapDayTime();
std::u16string FormatMapClockText();
// "Matins" .. "Compline" for an hour of day.
std::u16string CanonicalHourName(int64_t hour);
// The day of month and the month name of a day number: "1 January".
std::u16string MapDateText(int64_t day);
std::u16string FormatMapTimeHint(bool withHourName);
void UpdateMapTimeLabels();
// The labels are refreshed at the next call (EnterMapScreen).
void ForceMapTimeLabels();
// The day dial's turn in radians at a map time.
float DayDialAngle(int64_t mapTime);

// ---- Hero panel ----
std::u16string FormatArmySizeText();
void UpdateHeroPanel();
void LayoutGoldCounters();
// One block of the resource hint: a left-aligned text, an amount right-aligned before the gold icon (no
// icon when Amount is empty), the dimmed colour for the titles and the summary lines, the text list's
// margins (10 indents an earner under the treasury building it pays into).
struct TResourceHintRow {
    std::u16string Text;
    std::u16string Amount;
    bool Dimmed = false;
    int32_t Indent = 0;
    int32_t Margin = 0;
    friend bool operator==(const TResourceHintRow&, const TResourceHintRow&) = default;
};
// The resource hint's blocks, in order, for the hero.
std::vector<TResourceHintRow> ResourceHintRows();

// ---- Hint frames (map_hud_hints.cpp) ----
// The hint of a HUD control: the shared hint for the control with the text "MapButton" + number of the
// section "Hints" (no hint when the text is empty).
void ShowMapControlHint(TGUI_Object* control, int32_t number);
// The shared hint for the sender, one text block per line in the hint font and colour (a single line
// centred, more lines left-aligned), measured with the minimum width. Refreshed for the sender while it is
// shown, it stays shown.
void ShowMapHintLines(TGUI_Object* sender, const std::vector<std::u16string>& lines, int32_t minimumWidth);
// As ShowMapHintLines, then the hint is shown (state 2) without waiting for the hint cycle.
void RefreshMapHintLines(TGUI_Object* sender, const std::vector<std::u16string>& lines, int32_t minimumWidth);
// The shared hint for the sender made of the resource hint's blocks, in the hint colour (dimmed: alpha
// 100), each amount in the block's caption beside the gold icon.
void ShowResourceHintRows(TGUI_Object* sender, const std::vector<TResourceHintRow>& rows);
void ShowResourcePanelHint(TGUI_Object* sender);
void ShowTimePanelHint(TGUI_Object* sender);
void UpdateTimePanelHint(TGUI_Object* sender);

// ---- Minimap scroll ----
void CreateMiniMapScroll();
void ShowMiniMapScroll();
void HideMiniMapScroll();
void MiniMapScrollToggleClick(TGUI_Object* sender);
bool MiniMapScrollOpen();

// ---- Saving indicator ----
// The spinner's frame advances at most once per 150 ms.
int32_t AdvanceSavingSpinner(int32_t now);

// ---- Ambient sounds ----
// 1 day, 2 night.
int32_t UpdateMapAmbientSounds(bool on);
// The ambient update's remembered state back to off: the next UpdateMapAmbientSounds (true) starts the
// loops of the current phase (after a load has made new ambient sources).
void ResetMapAmbientUpdate();

// The module's state back to the start (tests).
void ResetMapHud();
