// Content tables built in code for the unit rule tests: items, unit types and bonus values, emptied
// again when the world goes.
#pragma once

#include "game/core/content_keywords.h"
#include "game/core/items.h"
#include "game/core/personage.h"

#include <cstdint>
#include <functional>

class RulesWorld {
public:
    RulesWorld();
    ~RulesWorld();
    RulesWorld(const RulesWorld&) = delete;
    RulesWorld& operator=(const RulesWorld&) = delete;

    // An ordinary item of the type (Unique 1, EquipmentType 1); returns its number.
    int32_t AddItem(TItemType type, const std::function<void(TItems&)>& setup = {});
    // A fighter type (AllOneHand, heavy armour, shield class 1, EquipmentType 1, level multiplier 150);
    // returns its index.
    int32_t AddType(const std::function<void(TPersonage&)>& setup = {});
    // A bonus kind with its value, also entered in the weapon table when it is a weapon or armour kind.
    void SetBonus(TBonusType kind, int32_t value);
    // A unit of the type at the level, made with RecalcUnit mode 4.
    TPersonage NewUnit(int32_t type, int32_t level = 1);
};
