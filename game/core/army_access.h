// Helpers of the army rules over the campaign seam (private to game_core).
#pragma once

#include "game/core/campaign_services.h"
#include "game/core/personage.h"
#include "game/core/unit_rules.h"

#include <cstdint>

namespace army_access {

inline constexpr int32_t ArmySlots = 15;
// Units are hired and created into slots 1..12 only.
inline constexpr int32_t HireSlots = 12;

// Unit slot 1..15 of an army, nullptr when there is no campaign, army or slot.
TPersonage* Unit(int32_t army, int32_t slot);
// The army's first unit with its Index set, nullptr when none.
TPersonage* Leader(int32_t army);
// The first slot 1..15 whose unit is empty; 16 when none.
int32_t FirstFreeSlot(int32_t army);
// Counts the slots 1..15 that hold a unit and stores the count.
int32_t RecountUnits(int32_t army);
// Appends the non-zero items to the army's bag; false when the army has no bag.
bool AppendToBag(int32_t army, const TItemList& items);
// The formation cell (row 1..3, place 1..6), nullptr outside the grid or without an army.
int32_t* Cell(int32_t* grid, int32_t row, int32_t place);
int32_t PlayerArmy();
int32_t RandomBelow(int32_t n);
// Round(fraction x 10000) of the campaign's generator, 0..10000.
int64_t RandomCurrency();

} // namespace army_access
