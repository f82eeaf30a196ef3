// The unit panels of the battle screen.
#include "game/battleview/battle_unit_panels.h"

#include "game/battle/battle_state.h"
#include "game/battleview/battle_action_bar.h"

#include <algorithm>

std::array<TUnitPanel, 2> UnitPanels;

void ShowUnitPanel(int32_t panel, int32_t side, int32_t slot, bool forced) {
    if (panel < 1 || panel > 2)
        return;
    TUnitPanel& p = UnitPanels[static_cast<size_t>(panel - 1)];
    if (side == -1 || slot == -1) {
        p = TUnitPanel{};
        return;
    }
    if (BattleState.BattleOver != 0 || side == 0 || slot == 0)
        return;
    if (side < 1 || side > 2 || slot < 1 ||
        slot > std::min(BattleState.Army(side).UnitCount, BattleSlotCount))
        return;
    if (p.Side == side && p.Slot == slot && !forced)
        return;
    p.Side = side;
    p.Slot = slot;
    if (panel == 1)
        ShowActionBar(side, slot);
}

void ClearUnitPanels() {
    UnitPanels = {};
    ActionBar = {};
    ActionBarSide = ActionBarUnit = 0;
}
