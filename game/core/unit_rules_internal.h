// Helpers shared by the unit rules (private to game_core).
#pragma once

#include "game/core/content_keywords.h"
#include "game/core/items.h"
#include "game/core/personage.h"
#include "game/core/unit_rules.h"

#include <cstdint>

// The equipment classes ("EquipmentType" of units and items) that the rules treat apart: a unit of the
// wide class also takes the items of the class below it, and an item whose Unique is neither 0 nor 1
// has the unique class. Other classes take only their own items.
inline constexpr int32_t EquipmentClassBelowWide = 2;
inline constexpr int32_t EquipmentClassWide = 3;
inline constexpr int32_t EquipmentClassUnique = 4;

namespace unit_rules {

// The loaded item a reference names; nullptr for 0 and for numbers outside 1 .. ItemCount.
const TItems* ItemOf(int32_t reference);

// A draw 0 .. n - 1 of the campaign's random helper (the shared generator when no campaign is set).
int32_t RandomBelow(int32_t n);

bool Has(const TPersonage& unit, TBonusType bonus);
// The Value of the bonus kind's last loaded entry.
int32_t ValueOf(TBonusType bonus);
int32_t ValueOf(uint8_t bonus);

inline int16_t Saturate16(int64_t value) {
    return static_cast<int16_t>(value < INT16_MIN ? INT16_MIN : value > INT16_MAX ? INT16_MAX : value);
}
inline int32_t Saturate32(int64_t value) {
    return static_cast<int32_t>(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
}

// Slots 1..14 and statistics 1..8 of the packed record, by their rule numbers.
inline int32_t ItemAt(const TPersonage& u, int32_t slot) {
    return slot >= 1 && slot <= 14 ? u.Item[slot - 1] : 0;
}
inline void SetItemAt(TPersonage& u, int32_t slot, int32_t item) {
    if (slot >= 1 && slot <= 14)
        u.Item[slot - 1] = item;
}
inline int32_t DefaultAt(const TPersonage& u, int32_t slot) {
    return slot >= 1 && slot <= 14 ? u.DefaultItem[slot - 1] : 0;
}
inline int16_t StatAt(const TPersonage& u, int32_t k) {
    return k >= 1 && k <= 8 ? u.Stat[k - 1] : 0;
}
inline void SetStatAt(TPersonage& u, int32_t k, int64_t value) {
    if (k >= 1 && k <= 8)
        u.Stat[k - 1] = Saturate16(value);
}

// Item type groups of the rules.
inline bool IsOneHandWeapon(int32_t t) { // Sword .. Mace
    return t >= 0 && t <= 3;
}
inline bool IsPoleWeapon(int32_t t) { // Pole .. Pike
    return t >= 5 && t <= 11;
}
inline bool IsLongWeapon(int32_t t) { // Pitchfork .. Pike
    return t >= 6 && t <= 11;
}
inline bool IsMissileOrMagic(int32_t t) { // Sling .. Book
    return t >= 14 && t <= 21;
}

} // namespace unit_rules
