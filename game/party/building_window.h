// The building window "Building_Window": the screen the hero's army enters when it stops at a building it
// may visit. It lies over the blurred map, flies the map camera to the building and back (about a second
// each way), and groups the building's services into tabs: encounters, hire, trade, actions, garrison.
// Escape (or the exit button) leaves the building and returns to the map.
#pragma once

#include "game/party/building_rules.h"

#include <array>
#include <cstdint>
#include <string>

class TGUI_Button;
class TGUI_GraphicWindow;
struct TArmyPanel;
struct TPersonage;
class TGUI_Object;
class TGUI_Window;

// HeroMustLeaveBuilding and CloseBuildingRequested (game/mapview/event_outcomes.h) are acted on, and
// cleared, by this window in its next active frame.

// The private state codes of the camera moves.
inline constexpr int32_t BuildingOpeningMove = 1;
inline constexpr int32_t BuildingClosingMove = 2;

struct TBuildingWindowState {
    int32_t CurrentBuilding = 0; // 0 while closed
    int32_t CurrentTab = TabNone;
    int32_t OpenTime = 0; // GetTimeMs at the start of the opening or closing move
    TBuildingPoses Poses;
    int32_t BackgroundPicture = 1; // 1..14, kept between visits
    std::string BackgroundFile;
    bool DefaultTabGuard = false;
    TBuildingTabs Available;
    std::array<TActionRow, 7> Actions{};
    int32_t SelectedMember = -1;
    // Hire: refusal code per recruit slot (index 1..9), the building hire slot each recruit slot shows.
    std::array<int32_t, 10> HireCodes{};
    std::array<int32_t, 10> HireSlotOf{};
    int32_t ActiveHireSlots = 0;
    float HireScroll = 0;
};
extern TBuildingWindowState BuildingWin;
extern TGUI_GraphicWindow* BuildingWindow;

// Builds the window from "Interface\Building.ini" (once, by the start-up's loading thread).
void CreateBuildingWindow();
// The hero's army arrived at a building it may enter: opens the window unless a presentation task is
// queued (then the map keeps running).
void OpenBuildingWindow(int32_t building);
void SetCurrentBuilding(int32_t building);
// No story event closed the building.
bool IsBuildingOpen(int32_t building);
void BuildingWindowProc(int32_t code, TGUI_Window* window);
// Shows tab 0..5 and hides the others.
void RefreshBuildingWindow(int32_t tab);
void ChooseDefaultBuildingTab();
void RefreshBuildingActions();
// An action row's button (tag = row 1..7) pressed.
void RunBuildingAction(int32_t row);
void SelectBuildingTab(TGUI_Object* button);
void PressBuildingTab(TGUI_Object* button);
void LeaveBuilding();
void ArrangeBuildingWindow();
void PlaceGoldLabels();
// The map camera at the interpolation of two poses, and the map redrawn.
void MoveBuildingCamera(const TBuildingPose& from, const TBuildingPose& to, float t);
// The map camera as a pose.
TBuildingPose CurrentMapPose();

// The army panels of the hero and of the garrison (nullptr before creation).
TArmyPanel* BuildingHeroPanel();
TArmyPanel* BuildingGarrisonPanel();
// The member whose equipment and treatment the window shows: the selected place of the hero's panel,
// the hero's place when none is selected (and that place is then selected); nullptr without a panel.
TPersonage* BuildingSelectedPersonage();
int32_t BuildingSelectedUnitSlot();
// The garrison panel shown (when the hero owns the building and it keeps a garrison) or hidden.
void ShowGarrisonTab(bool show);
// The window is the top window.
bool BuildingWindowOnTop();

// ---- Hire ----
// The refusal codes of the active hire slots of the current building.
void UpdateHireAvailability(bool keepButtons);
// Hires one recruit of recruit slot n (1..9); false when refused.
bool HireUnit(int32_t recruitSlot);
// The Hints text of a recruit slot's refusal; empty for none.
std::u16string HireRefusalHint(int32_t recruitSlot);
void ScrollHireSlotsByWheel(int32_t wheel);

// Test support: the window freed and the module's state back to the start.
void DestroyBuildingWindow();
