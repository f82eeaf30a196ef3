// What a computer army inside a building asks the unit rules when it trades, heals and hires (item prices,
// equipment gains, healing, hiring), as replaceable procedures whose defaults are the unit rules' own
// routines. They remain only because the building steps' tests still answer them with scripted prices and
// gains; every other caller in the campaign calls the unit rules directly.
#pragma once

#include <cstdint>
#include <vector>

struct TEconomyRules {
    // With selling true the price the building pays for the item, else the price the army pays.
    int32_t (*GetItemPrice)(bool selling, int32_t item, int32_t army, int32_t building);
    // The cost of healing a unit; mode 3 also heals it and pays when the army's gold covers the cost.
    int32_t (*GetHealingCost)(int32_t army, int32_t slot, int32_t mode);
    // Puts the unit a hire slot offers into the army's first free slot; 0 when none is free up to 12.
    int32_t (*AddUnitToArmy)(int32_t army, int32_t building, int32_t slot);
    // The gain in strength that wearing the item would bring to unit `slot` of the army.
    int32_t (*TryEquipUnitItem)(int32_t army, int32_t slot, int32_t item);
    // Puts the item on the unit in the slot that fits it; displaced receives what came off.
    void (*EquipItem)(int32_t army, int32_t slot, int32_t item, std::vector<int32_t>& displaced);
};
extern TEconomyRules EconomyRules;

// Puts the defaults back.
void ResetEconomySeams();
