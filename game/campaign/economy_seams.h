// What the building and economy rules take from the unit rules library (prices, hiring, healing,
// maintenance, roster changes, equipment) and from the other campaign rules and shell services (relations,
// waits, activity, the hero's last step, the difficulty, the date), as replaceable procedures. The
// defaults call the owners' operations, or give the least behaviour these rules need where no owner
// provides one yet; tests install fakes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class TArmyWaitKind : uint8_t; // game/campaign/campaign_records.h

struct TPersonage;

struct TEconomyRules {
    // With selling true the price the building pays for the item, else the price the army pays.
    int32_t (*GetItemPrice)(bool selling, int32_t item, int32_t army, int32_t building);
    // The gold cost of hiring one unit from a hire slot (1..9) of a building.
    int32_t (*GetHireCost)(int32_t building, int32_t slot, int32_t army);
    // The cost of healing a unit; mode 3 also heals it and pays when the army's gold covers the cost.
    int32_t (*GetHealingCost)(int32_t army, int32_t slot, int32_t mode);
    // The daily maintenance of a unit of hire category 1 or 2.
    int32_t (*GetUnitMaintenance)(const TPersonage& unit);
    // An amount adjusted by the current trade price factor.
    int32_t (*GetPriceFactor)(int32_t amount);
    // Puts the unit a hire slot offers into the army's first free slot; 0 when none is free up to 12.
    int32_t (*AddUnitToArmy)(int32_t army, int32_t building, int32_t slot);
    // Dismisses a unit: its equipped items go to the bag, the later units move up.
    void (*RemoveUnitFromArmy)(int32_t army, int32_t slot);
    // The gain in strength that wearing the item would bring to unit `slot` of the army.
    int32_t (*TryEquipUnitItem)(int32_t army, int32_t slot, int32_t item);
    // Puts the item on the unit in the slot that fits it; displaced receives what came off.
    void (*EquipItem)(int32_t army, int32_t slot, int32_t item, std::vector<int32_t>& displaced);
    // One derived value of a unit (21: after a wound day heals).
    void (*UpdateUnitValue)(TPersonage& unit, int32_t event);
};
extern TEconomyRules EconomyRules;

struct TEconomyNeighbours {
    // The relation level of an army toward an army or a building (-b); mode 0 or 1.
    int32_t (*GetRelation)(int32_t army, int32_t other, int32_t mode);
    void (*SetArmyWait)(int32_t army, TArmyWaitKind kind, int32_t minutes);
    int32_t (*GetActivityOffset)(int32_t army);
    // MapTime of the hero's last step onto another cell.
    int64_t (*HeroLastStepTime)();
    // The difficulty row 1..4 of the running game.
    int32_t (*Difficulty)();
    std::string (*FormatGameDate)();
};
extern TEconomyNeighbours EconomyNeighbours;

// Puts the defaults back.
void ResetEconomySeams();
