// game/battleview: the unit panels of the battle screen (1 the acting unit on the left, 2 the unit under
// the pointer or the last target on the right). A panel keeps the side and slot of its unit, never a
// reference into the battle state; panel 1 builds the action bar for its unit.
#pragma once

#include <array>
#include <cstdint>

struct TUnitPanel {
    int32_t Side = 0; // 0 when the panel is empty
    int32_t Slot = 0;
};
extern std::array<TUnitPanel, 2> UnitPanels;

// Shows the unit (side, slot) in panel 1 or 2, or empties the panel when side or slot is -1; nothing
// once the battle is over, for side or slot 0, or when the panel shows the unit already and forced is
// false.
void ShowUnitPanel(int32_t panel, int32_t side, int32_t slot, bool forced);
// Both panels empty (the battle left).
void ClearUnitPanels();
