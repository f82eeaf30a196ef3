// The hire category of a unit: the one code that the unit record, the scenario's unit entries and hire
// slots, the hire offers and the price and upkeep rules share.
#pragma once

#include <cstdint>

// How a unit joined its army (16 bits of the unit record): it decides the unit's upkeep and hire price,
// which class count of the army it falls in, and whether it follows the hero into the next scenario.
enum class THireCategory : int16_t {
    TransferTaken = -1, // a unit of the hero's transfer snapshot that the new scenario took over
    Recruit = 0,        // holds a place of the army's support
    Mercenary = 1,      // paid daily
    Leader = 2,         // paid daily at the leaders' rate
    Companion = 3,      // no upkeep; carried over with the companions
    OtherCompanion = 4, // counted, kept and carried over as a companion
    CarriedRecruit = 5, // counted as a recruit; always follows the hero into the next scenario
};
static_assert(sizeof(THireCategory) == 2 && static_cast<int16_t>(THireCategory::TransferTaken) == -1 &&
              static_cast<int16_t>(THireCategory::Mercenary) == 1 &&
              static_cast<int16_t>(THireCategory::Leader) == 2 &&
              static_cast<int16_t>(THireCategory::Companion) == 3 &&
              static_cast<int16_t>(THireCategory::OtherCompanion) == 4 &&
              static_cast<int16_t>(THireCategory::CarriedRecruit) == 5);

// The category that a definition's stored byte (a unit entry's, a hire slot's) gives, and the byte that
// stores a category there.
constexpr THireCategory HireCategoryOf(uint8_t stored) {
    return static_cast<THireCategory>(stored);
}
constexpr uint8_t StoredHireCategory(THireCategory category) {
    return static_cast<uint8_t>(category);
}
