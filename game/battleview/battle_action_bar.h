// game/battleview: the action bar's contents. The 19 slots along the top edge hold the orders that the
// acting unit of the player can give besides clicking a target (wait, retreat, stances, belt potions and,
// for a caster, its abilities); building the bar for a unit decides each slot's kind, value, whether the
// order can be given now and whether the hint area stands in for a disabled button.
#pragma once

#include "game/battle/battle_state.h"
#include "game/battleview/battle_orders.h"

#include <array>
#include <cstdint>
#include <vector>

class TGUI_Button;
class TGUI_Object;
class TGUI_Window;

inline constexpr int32_t ActionSlotCount = 19;
// The bar's first slot is at x = 133; slots are 76 pixels wide.
inline constexpr int32_t ActionSlotX0 = 133;
inline constexpr int32_t ActionSlotSize = 76;

struct TActionSlot {
    uint8_t Kind = askNone; // askNone (empty) .. askRetreat of battle_orders.h
    int32_t Value = -1;     // ability place 1..7, belt entry, stance number; 0 for wait and retreat
    uint8_t Selectable = 0;
    bool Visible = false;  // the button is shown
    bool HintArea = false; // the hint area over a disabled button is on
    bool Selected = false; // the ability chosen for the order (drawn highlighted, button disabled)
};
using TActionBar = std::array<TActionSlot, ActionSlotCount>;

// Builds the bar for the unit in panel 1. For a unit of side 1 the wait, retreat, stance, belt and
// ability slots are filled from slot 0 and every slot after them is emptied; for another side the whole
// bar is emptied. Returns the number of slots used.
int32_t BuildActionBar(const TBattleState& state, int32_t side, int32_t slot, const TBattleAction& action,
                       TActionBar& bar);
// The bar slot whose ability is preselected for the unit: the remembered last slot when it is a
// selectable ability slot, else the first ability slot of the action's ability (when set), else the
// first selectable ability slot; -1 for none.
int32_t PreselectedAbilitySlot(const TPersonage& unit, const TBattleAction& action, const TActionBar& bar);
// Selects the ability of bar slot index for the action's unit: the other ability slots are unmarked,
// the unit remembers the slot, the action takes the ability and the target map is rewritten for it. The
// order stays open (the player then clicks a target). False (nothing changed) unless the slot is a
// selectable ability slot of a spell the unit holds.
bool SelectAbilitySlot(TBattleState& state, TBattleAction& action, TActionBar& bar, int32_t index);

// The bar of the battle screen and the unit (side, slot) it was built for.
extern TActionBar ActionBar;
// The bar, its unit and its slot widgets back to the start.
void ResetActionBar();
extern int32_t ActionBarSide, ActionBarUnit;
// Builds ActionBar for the unit of panel 1 and, for a caster of side 1, makes CurrentAction the order of
// that unit and preselects its ability.
void ShowActionBar(int32_t side, int32_t slot);
// For a caster of side 1: CurrentAction becomes the order of that unit and its ability is preselected.
void PreselectAbility(int32_t side, int32_t slot);
// The order of bar slot index while the screen waits for the order of the bar's unit: an ability slot
// selects the ability (the order stays open), the others complete the order (BattleTurnState 2).
void ActionSlotOrder(int32_t index);

// ---- The bar on Battle_Window ----

// The pictures of a slot's button: normal, pressed, hover and disabled. The disabled picture is a copy
// of DisabledSource tinted (190, 80, 80); an item slot's pictures are copies of its icon placed at (5, 5)
// and sized 66 x 66 (pressed tinted (220, 220, 220), hover (128, 128, 128) drawn additively).
struct TActionSlotSources {
    int32_t Normal = -1;
    int32_t Pressed = -1;
    int32_t Hover = -1;
    int32_t DisabledSource = -1;
    bool ItemIcon = false;
};
// The sources of a filled slot for the unit: wait and retreat the shared ability icons, a stance its
// bonus's pictures (the wait pictures when the bonus has none), an ability its spell's, an item the icon
// of the potion its belt entry names. All -1 for an empty slot or an entry outside its table.
TActionSlotSources ActionSlotSourcesOf(const TPersonage& unit, const TActionSlot& slot);

inline constexpr uint32_t ActionSlotDisabledTint = 0xBE5050;
inline constexpr uint32_t ActionSlotPressedTint = 0xDCDCDC;
inline constexpr uint32_t ActionSlotHoverTint = 0x808080;

// One slot's widgets: the 76 x 76 button and the hint area over it (enabled while the button is
// disabled, so that the hint still shows), and the sprites the slot made for its unit (deleted when the
// bar is built again).
struct TActionSlotWidget {
    TGUI_Button* Button = nullptr;
    TGUI_Object* HintArea = nullptr;
    std::array<int32_t, 4> Sprites{-1, -1, -1, -1};
    std::vector<int32_t> Made;
};
extern std::array<TActionSlotWidget, ActionSlotCount> ActionSlotWidgets;

// The 19 buttons and hint areas added to the window (the button before its hint area); the buttons
// start invisible and disabled.
void CreateActionSlots(TGUI_Window* window);
// The widgets freed (they are taken out of the window first when it still holds them).
void FreeActionSlots(TGUI_Window* window);
// The widgets follow ActionBar: visible, enabled, the hint area and the pictures of each slot.
void UpdateActionSlotWidgets();

// OnClick of a slot button and OnEnter of a slot's button or hint area (Tag: the slot's index).
void ActionSlotClick(TGUI_Object* button);
void ActionSlotHint(TGUI_Object* widget);
// OnEnter of the fast-battle and menu buttons.
void FastBattleButtonHint(TGUI_Object* button);
void MenuButtonHint(TGUI_Object* button);
