// Inside combat resolution: the enclosing call that one blow or volley reads, and the blow itself.
// Used by combat_resolution.cpp only.
#pragma once

#include "game/battle/battle_state.h"

#include <cstdint>

namespace combat {

inline int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

// The enclosing call of ComputeHitDamage.
struct TActionFrame {
    const TBattleState& State;
    uint8_t Mode;
    int32_t AttackerArmy, AttackerUnit;
    int32_t MainArmy, MainUnit;
    TCellPos AttackerCell; // as adjusted by the mode
    TCellPos MainCell;     // the main target's cell, as adjusted by the mode
};

// The damage of one blow or volley of the frame's attacker on the target. kind is the mode for the
// main target and 7 for the flank targets of a long sword; closeCombat: the shooter has an enemy next
// to it; distance: the hex distance of a shot (0 for a blow).
int32_t ComputeHitDamage(const TActionFrame& f, int32_t targetArmy, int32_t targetUnit, uint8_t kind,
                         bool closeCombat, int32_t distance);

} // namespace combat
