// The action bar's contents for the acting unit.
#include "game/battleview/battle_action_bar.h"

#include "game/arena/arena_scene.h"
#include "game/battle/ai_maps.h"
#include "game/battleview/battle_orders.h"
#include "game/battleview/battle_view.h"
#include "game/shell/event_log.h"

#include <algorithm>

// Translates the acting unit's state into a row of order slots, and a chosen slot back into an
// order. ShowActionBar fills the shared ActionBar from BattleState and CurrentAction, records
// whose bar it is, preselects an ability and then refreshes the widgets. ActionSlotOrder reads the
// same slots later: an ability is only selected and leaves the turn open, any other kind goes to
// GiveSlotOrder. It gives no order unless the recorded side and unit still match CurrentAction.
TActionBar ActionBar;
int32_t ActionBarSide = 0;
int32_t ActionBarUnit = 0;

namespace {

constexpr uint8_t MagicCode = acAbilityCell;

// Advances k only when a slot is written, so entries beyond the end of the bar are dropped. The
// hint area is the opposite of selectable.
void Put(TActionBar& bar, int32_t& k, uint8_t kind, int32_t value, bool selectable) {
    if (k >= ActionSlotCount)
        return;
    TActionSlot& s = bar[static_cast<size_t>(k++)];
    s.Kind = kind;
    s.Value = value;
    s.Selectable = selectable ? 1 : 0;
    s.Visible = true;
    s.HintArea = !selectable;
}

} // namespace

int32_t BuildActionBar(const TBattleState& state, int32_t side, int32_t slot, const TBattleAction& action,
                       TActionBar& bar) {
    // The fullest bar is 1 wait + 1 retreat + 6 stances + 4 belt entries + 7 abilities = 19,
    // exactly ActionSlotCount.
    int32_t k = 0;
    if (side == 1 && slot >= 1 && slot <= std::min(state.Army(1).UnitCount, BattleSlotCount)) {
        const TPersonage& unit = state.Unit(side, slot);
        Put(bar, k, askWait, 0, unit.Waited == 0);
        if (unit.Engaged != 0 && action.RetreatCell.Y >= 1)
            Put(bar, k, askRetreat, 0, true);
        const int32_t stances = std::clamp<int32_t>(unit.StanceListCount, 0, 6);
        // While a stance is active the stances keep their slots but cannot be chosen.
        for (int32_t m = 1; m <= stances; ++m)
            Put(bar, k, askStance, m, unit.ActiveStance == 0);
        const int32_t belt = std::clamp<int32_t>(unit.BeltCount, 0, 4);
        for (int32_t m = 1; m <= belt; ++m)
            Put(bar, k, askItem, m, true);
        if (unit.MainAction == MagicCode)
            for (int32_t m = 1; m <= 7; ++m)
                if (unit.SpellBook[m - 1][0] > 0)
                    Put(bar, k, askAbility, m, unit.AbilityReady[m - 1] != 0);
    }
    // Every slot after the last one used is emptied, up to the bar's end, so that no slot of an earlier
    // unit stays clickable.
    for (int32_t i = k; i < ActionSlotCount; ++i)
        bar[static_cast<size_t>(i)] = TActionSlot{0, 0, 0, false, false, false};
    return k;
}

int32_t PreselectedAbilitySlot(const TPersonage& unit, const TBattleAction& action, const TActionBar& bar) {
    // This is a bar position, not an ability number, so its kind and selectability are checked
    // again on the current bar.
    const int32_t last = unit.LastActionSlot;
    if (last >= 0 && last < ActionSlotCount) {
        const TActionSlot& s = bar[static_cast<size_t>(last)];
        if (s.Kind == askAbility && s.Selectable != 0)
            return last;
    }
    if (action.Ability != 0) {
        for (int32_t i = 0; i < ActionSlotCount; ++i) {
            const TActionSlot& s = bar[static_cast<size_t>(i)];
            if (s.Kind == askAbility && s.Value == action.Ability)
                return i;
        }
    }
    for (int32_t i = 0; i < ActionSlotCount; ++i) {
        const TActionSlot& s = bar[static_cast<size_t>(i)];
        if (s.Kind == askAbility && s.Selectable != 0)
            return i;
    }
    return -1;
}

bool SelectAbilitySlot(TBattleState& state, TBattleAction& action, TActionBar& bar, int32_t index) {
    if (index < 0 || index >= ActionSlotCount)
        return false;
    // Every check comes before the first write, which is what leaves the state untouched on false.
    TActionSlot& chosen = bar[static_cast<size_t>(index)];
    if (chosen.Kind != askAbility || chosen.Selectable == 0 || chosen.Value < 1 || chosen.Value > 7)
        return false;
    if (action.Army < 1 || action.Army > 2 || action.Unit < 1 ||
        action.Unit > std::min(state.Army(action.Army).UnitCount, BattleSlotCount))
        return false;
    TPersonage& unit = state.Unit(action.Army, action.Unit);
    const int32_t spell = unit.SpellBook[chosen.Value - 1][0];
    if (spell <= 0)
        return false;
    for (TActionSlot& s : bar)
        if (s.Kind == askAbility && s.Selected) {
            s.Selected = false;
            s.HintArea = s.Selectable == 0;
        }
    // The unit is a reference into the battle state, so the remembered slot outlives the next
    // rebuild of the bar.
    unit.LastActionSlot = index;
    action.Ability = chosen.Value;
    MarkAbilityTargets(state, action.Army, action.Unit, chosen.Value);
    LogPlayerAction(action.Unit, 30, spell);
    chosen.Selected = true;
    // UpdateActionSlotWidgets disables the button of the selected slot, so the hint area has to
    // take over its hint.
    chosen.HintArea = true;
    return true;
}

void ShowActionBar(int32_t side, int32_t slot) {
    BuildActionBar(BattleState, side, slot, CurrentAction, ActionBar);
    ActionBarSide = side;
    ActionBarUnit = slot;
    // Runs before the widgets are updated, so that the preselected slot is already drawn as
    // chosen.
    PreselectAbility(side, slot);
    UpdateActionSlotWidgets();
}

void PreselectAbility(int32_t side, int32_t slot) {
    if (side != 1 || slot < 1 || slot > BattleSlotCount)
        return;
    const TPersonage& unit = BattleState.Unit(side, slot);
    if (unit.MainAction != acAbilityCell)
        return;
    OrderArmy = side;
    OrderUnit = slot;
    const int32_t chosen = PreselectedAbilitySlot(unit, CurrentAction, ActionBar);
    // The ability is applied only if CurrentAction already belongs to this unit; otherwise just
    // OrderArmy and OrderUnit have changed.
    if (chosen >= 0 && CurrentAction.Army == side && CurrentAction.Unit == slot &&
        SelectAbilitySlot(BattleState, CurrentAction, ActionBar, chosen)) {
        RefreshMarkers();
        RefreshPasses = true;
        PreparePipe = true;
    }
}

void ActionSlotOrder(int32_t index) {
    if (BattleTurnState != TBattleTurnState::AwaitsOrder || index < 0 || index >= ActionSlotCount ||
        ActionBarSide != CurrentAction.Army || ActionBarUnit != CurrentAction.Unit)
        return;
    const TActionSlot& s = ActionBar[static_cast<size_t>(index)];
    if (s.Selectable == 0)
        return;
    if (s.Kind == askAbility) {
        if (SelectAbilitySlot(BattleState, CurrentAction, ActionBar, index)) {
            RefreshMarkers();
            RefreshPasses = true;
            PreparePipe = true;
        }
        return;
    }
    // A refused order leaves the turn state waiting, so the player can choose again.
    if (GiveSlotOrder(BattleState, CurrentAction, s.Kind, s.Value))
        BattleTurnState = TBattleTurnState::OrderGiven;
}

void ResetActionBar() {
    ActionBar = TActionBar{};
    ActionBarSide = 0;
    ActionBarUnit = 0;
    ActionSlotWidgets = {};
}
