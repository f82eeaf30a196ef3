// Small helpers over the battle's view of a unit record: parameter numbers, the weapon and armour kind
// bytes, bonus tests and the whole-block copies of the 16-value parameter blocks.
#pragma once

#include "game/core/bonus_spells.h"
#include "game/core/content_keywords.h"
#include "game/core/personage.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Parameter numbers 1..8 (0 is the attack parameter of GetUnitParam).
enum : int32_t {
    prAttack = 0,
    prHits = 1,
    prInitiative = 2,
    prAttackBlow = 3,
    prAttackShot = 4,
    prMagicPower = 5,
    prDefense = 6,
    prProtect = 7,
    prWill = 8,
};

// The current value of parameter 1..8 (Stat); throws EBattleError for another number.
int32_t CurrentParam(const TPersonage& unit, int32_t parameter);
// The working copy of parameter 1..8 (ActiveParams).
int32_t ActiveParamValue(const TPersonage& unit, int32_t parameter);

// The weapon in hand and the body-armour class, as bonus numbers (UnitBonus 3 and 5).
inline uint8_t WeaponKind(const TPersonage& unit) {
    return unit.UnitBonus[2];
}
inline uint8_t ArmorKind(const TPersonage& unit) {
    return unit.UnitBonus[4];
}

inline bool HasBonus(const TPersonage& unit, TBonusType bonus) {
    return unit.BonusSet.Has(Ord(bonus));
}

// BonusValues of a bonus.
inline int32_t BV(TBonusType bonus) {
    return BonusValues[Ord(bonus)];
}

// The 32-byte blocks of sixteen 16-bit values: the current block (Stat and the eight values after it),
// the natural block (BattleHits first) and the active block. They are copied whole.
enum class TParamBlock : size_t {
    Current = offsetof(TPersonage, Stat),
    Natural = offsetof(TPersonage, BattleHits),
    Active = offsetof(TPersonage, ActiveParams),
};
constexpr size_t ParamBlockBytes = 32;

inline void CopyParamBlock(TPersonage& unit, TParamBlock to, TParamBlock from) {
    auto* bytes = reinterpret_cast<uint8_t*>(&unit);
    std::memmove(bytes + static_cast<size_t>(to), bytes + static_cast<size_t>(from), ParamBlockBytes);
}
inline void ReadParamBlock(const TPersonage& unit, TParamBlock block, int16_t out[16]) {
    std::memcpy(out, reinterpret_cast<const uint8_t*>(&unit) + static_cast<size_t>(block), ParamBlockBytes);
}
inline void WriteParamBlock(TPersonage& unit, TParamBlock block, const int16_t in[16]) {
    std::memcpy(reinterpret_cast<uint8_t*>(&unit) + static_cast<size_t>(block), in, ParamBlockBytes);
}

// Adds to a 64-bit total (experience, fixed-point sums), saturating at its limits: values read from a
// side block may be anything.
inline void AddSaturated(int64_t& total, int64_t value) {
    if (__builtin_add_overflow(total, value, &total))
        total = value < 0 ? INT64_MIN : INT64_MAX;
}
// The same for a 32-bit counter.
inline void AddSaturated(int32_t& total, int64_t value) {
    int64_t sum = 0;
    if (__builtin_add_overflow(static_cast<int64_t>(total), value, &sum))
        sum = value < 0 ? INT64_MIN : INT64_MAX;
    total = static_cast<int32_t>(sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : sum);
}

// A 32-bit sum stored into a 16-bit field, saturating at its limits.
inline int16_t SaturateToInt16(int64_t value) {
    return static_cast<int16_t>(value > INT16_MAX ? INT16_MAX : value < INT16_MIN ? INT16_MIN : value);
}
