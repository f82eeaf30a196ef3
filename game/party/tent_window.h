// The tent "Tent_Window": the hero's camp, opened from the map's army button. It replaces the map window
// while open (the map is held and its clock stands), shows the hero army in an army panel, the selected
// member's 18 equipment slots over the army's item bag, and the upgrade page (the hero's skill tree or
// the member's unit upgrade tree). Escape or "b_Exit" stores the bag back and reopens the map.
// The selected member stands as a 3D figure in the tent scene of "ARENA", framed by the camp camera; around
// the tent's picture the blurred map shows, and the map's time, date and resource labels stand in the
// tent while it is open.
#pragma once

#include "game/arena/arena_models.h"
#include "game/party/tent_rules.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class TGUI_GraphicWindow;
class TGUI_Object;
class TGUI_Window;
struct TArmyPanel;
struct TInventoryList;
struct TItemSlot;
struct TPersonage;
struct TSkillButtonPlace;

struct TTentState {
    int32_t CurrentMember = -1; // army-panel place 0..11, -1 before the first selection
    bool UpgradePage = false;
    std::array<int32_t, TentArmySlots + 1> MemberTrees{}; // army slot -> index in UnitTrees, -1 none
    bool LanceInUse = false;
};
extern TTentState Tent;
extern TGUI_GraphicWindow* Tent_Window;
// The tent scene has been loaded (later openings only re-read its settings); the battle loading clears it
// when it frees the arena scene.
extern bool CampSceneLoaded;

// ---- What the upgrade trees of the upgrade page reach of the tent ----
// A value of the tent's layout ("Window.X", "TreeDownCenter.X"); 0 before the window is built.
int32_t TentLayoutValue(std::string_view name);
// The tent's layout button of that name with its three pictures; false when it has none.
bool TentSkillButton(std::string_view name, TSkillButtonPlace& place);
// The current member's unit slot in the hero army, 0 when none.
int32_t TentMemberSlot();
// An item added to the tent's item list, shown with the list's current tab.
void AddTentItem(int32_t item);
// The tent's item list stored into the hero army's bag, and read again from it.
void StoreTentItems();
void ReloadTentItems();
// After the member of that unit slot learned: the hero's upgrade page shown again, or for a member that
// changed type the army panel refreshed and the member's page shown (portrait, health bar, model).
void TentMemberUpgraded(int32_t slot);

// Builds the window from "Tent.ini" once (loading thread).
void CreateTentWindow();
void TentWindowProc(int32_t code, TGUI_Window* window);
// The map's army button: the map window closes, the tent opens, the map is held with its clock stopped.
void OpenTent();
// "b_Exit": the tent closes (the map window opens again when it has closed).
void CloseTent();
// Makes the member of army-panel place 0..11 current; ignored for a place without a personage.
void SelectTentMember(int32_t place);
// After the member of army-panel place 0..11 was dismissed: its figure freed and, when it was current, the
// panel's selected member (the hero when none is) shown in its place, in the info panel and the figure.
void TentMemberDismissed(int32_t place);
// Empties the 18 slots and fills them from the personage (slots 12..14 only for mounted ones).
void FillEquipmentSlots(std::array<TItemSlot*, TentEquipmentSlotCount + 1>& slots, const TPersonage& unit);
// page > 0: the upgrade page of army slot page; page < 0: the equipment page of army slot -page.
void ShowTentPage(int32_t page);
// Mouse-down and click of "b_Equip" and "b_Tree".
void SetTentPageButtons(TGUI_Object* sender);
void TentPageClick(TGUI_Object* sender);
// "b_Tree"'s pointer entry: for a member whose unit has no upgrades, the hint that it cannot be trained
// (the text, empty for the hero and for members with an upgrade tree).
std::u16string TreeDisabledHintText();
void ShowTreeDisabledHint(TGUI_Object* sender);
// The right-hand slot and the pike slot at their places (swapped while the lance is in use).
void PlaceWeaponSlots(bool lance);
// After an equipment change of the member of army-panel place `place`: nothing for item < 1 or while the
// building window is on top; the slots filled again when asked, "cb_TakeHorse" for the current member.
void RefreshMemberModel(int32_t place, int32_t item, bool refill);
// A rider switches between its lance (direction 1) and its hand weapon (-1); what comes off goes into the
// tent item list. Nothing for a unit without a horse. Answers whether the lance is in use afterwards.
bool SwapWeaponSet(int32_t army, int32_t unitSlot, int32_t direction);
// "cb_TakeHorse": the current member's weapon set is switched.
void ToggleTakeHorse();
// The filter check boxes of the item list ("cb_Weapon" .. "cb_Horses", "cb_All").
void SetTentListFilter(TGUI_Object* sender);
// The personage info panel at its place beside the army panel.
void PlaceTentInfoPanel();
// The camp camera: the member seen from the front, from further back and lower for a rider.
void SetTentCameraLight(bool mounted);
inline constexpr float TentCameraPitch = -0.12f;
inline constexpr float TentCameraYaw = 0.02f;
inline constexpr float TentCameraDistanceMounted = -1.05f;
inline constexpr float TentCameraDistanceOnFoot = -2.15f;
// Where a member's figure stands in the tent scene.
inline constexpr float TentMemberDepth = -3.5f;
// The idle animation starts up to this far in the past, so that no two openings look alike.
inline constexpr int32_t TentIdlePhaseMs = 100000;

// The tent window is the processor's window on top.
bool TentWindowOnTop();
// The current member's personage while the tent exists; nullptr none.
TPersonage* TentCurrentPersonage();
// "cb_TakeHorse" is ticked: the alternate weapon set is shown.
bool TentAlternateSetOn();
// While the tent exists: the current member's model, slots and "cb_TakeHorse" after an equipment change.
void RefreshTentMember();
// The "c_Units" label set to the army size text.
void ShowTentArmySize();

// The tent's parts, for the army panel, the trees and tests.
TArmyPanel* TentArmyPanel();
TInventoryList* TentItemList();
TItemSlot* TentEquipmentSlot(int32_t slot); // 1..18
// The figure of army-panel place 0..11 (SceneMesh below 1 while not loaded); nullptr for another place.
const TPersRenderAnimationData* TentMemberFigure(int32_t place);
// The sprite of the blurred border around the tent (MainRender's table); -1 while the "BLUR" pass of
// "2D" has no target.
int32_t TentBackgroundSprite();

// Test support: the window freed and the state back to the start.
void DestroyTentWindow();
// The window freed and the module's state back to its start (a new idle phase generator).
void ResetTentWindow();
