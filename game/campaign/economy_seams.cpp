#include "game/campaign/economy_seams.h"

#include "engine/text.h"
#include "game/campaign/ai_rules.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_pending.h"
#include "game/campaign/campaign_relations.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/economy.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/items.h"
#include "game/core/unit_rules.h"
#include "game/core/unit_types.h"

#include <algorithm>
#include <cstdio>

namespace {

int32_t ItemCost(int32_t item) {
    const TItems* it = Items.Find(ItemIndex(item));
    return it != nullptr ? it->Cost : 0;
}

// The item's cost; a building pays half of it.
int32_t PlainItemPrice(bool selling, int32_t item, int32_t, int32_t) {
    const int32_t cost = ItemCost(item);
    return selling ? cost / 2 : cost;
}

const TPersonage* SlotUnitType(int32_t building, int32_t slot) {
    if (slot < 1 || slot > BuildingHireSlots)
        return nullptr;
    return UnitTypes.Find(BuildingState(building).HireSlots[slot - 1].UnitType);
}

// The unit type's cost.
int32_t PlainHireCost(int32_t building, int32_t slot, int32_t) {
    const TPersonage* type = SlotUnitType(building, slot);
    return type != nullptr ? type->Cost : 0;
}

// One gold per missing hit point and ten per wound; mode 3 heals when the gold covers it.
int32_t PlainHealingCost(int32_t army, int32_t slot, int32_t mode) {
    TPersonage& unit = ArmyUnit(army, slot);
    if (unit.CurHits <= 0 || (unit.CurHits >= unit.Stat[0] && unit.Wounds <= 0))
        return 0;
    const int32_t cost = std::max(0, unit.Stat[0] - unit.CurHits) + 10 * std::max(0, unit.Wounds);
    TMapArmy& a = MapArmy(army);
    if (mode == 3 && a.Gold >= cost) {
        unit.Wounds = 0;
        unit.CurHits = unit.Stat[0];
        a.Gold -= cost;
    }
    return cost;
}

// The cost times the maintenance percentage of the hire category.
int32_t PlainMaintenance(const TPersonage& unit) {
    if (unit.HireCategory == 1)
        return unit.Cost * UnitCostOptions.MercenaryMaintenance / 100;
    if (unit.HireCategory == 2)
        return unit.Cost * UnitCostOptions.LeaderMaintenance / 100;
    return 0;
}

int32_t SameAmount(int32_t amount) {
    return amount;
}

int32_t PlainAddUnit(int32_t army, int32_t building, int32_t slot) {
    if (slot < 1 || slot > BuildingHireSlots)
        return 0;
    const THireSlot& h = BuildingState(building).HireSlots[slot - 1];
    const THireSlotDef& d = MapBuildings[building].HireSlotDefs[slot - 1];
    return AddUnitFromTemplate(army, h.UnitType, d.HireCategory, 0);
}

void PlainRemoveUnit(int32_t army, int32_t slot) {
    TMapArmy& a = MapArmy(army);
    if (slot < 1 || slot > a.UnitCount || slot > ArmySlots)
        return;
    TIntArray& bag = ArmyBag(army);
    const TPersonage& unit = ArmyUnit(army, slot);
    if (army != PlayerArmyIndex)
        for (int32_t item : unit.Item)
            if (item != 0) {
                bag.resize(static_cast<size_t>(a.BagCount) + 1);
                bag.push_back(item);
                ++a.BagCount;
            }
    for (int32_t s = slot; s < ArmySlots; ++s)
        ArmyUnit(army, s) = ArmyUnit(army, s + 1);
    ArmyUnit(army, ArmySlots) = TPersonage{};
    --a.UnitCount;
    UpdateArmySummary(army);
    if (army <= MapArmyCount)
        RecalcArmySupport(army, -1);
}

int32_t TryEquip(int32_t army, int32_t slot, int32_t item) {
    return TryEquipUnitItem(army, slot, item);
}

void Equip(int32_t army, int32_t slot, int32_t item, std::vector<int32_t>& displaced) {
    EquipItem(ArmyUnit(army, slot), item, -1, displaced, 1.0f);
}

void UnitValue(TPersonage& unit, int32_t event) {
    UpdateUnitValue(unit, event);
}

int32_t Relation(int32_t army, int32_t other, int32_t mode) {
    return GetRelation(army, other, mode != 0);
}
void Wait(int32_t army, int32_t kind, int32_t minutes) {
    SetArmyWait(army, static_cast<uint8_t>(kind), minutes);
}
int32_t NoOffset(int32_t) {
    return 0;
}
int64_t LastStep() {
    return HeroLastStepTime;
}
int32_t MiddleDifficulty() {
    return 2;
}

// Day and time of the campaign clock.
std::string ClockDate() {
    const int64_t minutes = MapTime / TicksPerMinute;
    char text[48];
    std::snprintf(text, sizeof text, "day %lld %02lld:%02lld", static_cast<long long>(minutes / 1440),
                  static_cast<long long>(minutes % 1440 / 60), static_cast<long long>(minutes % 60));
    return text;
}

constexpr TEconomyRules DefaultRules{PlainItemPrice, PlainHireCost, PlainHealingCost, PlainMaintenance,
                                     SameAmount,     PlainAddUnit,  PlainRemoveUnit,  TryEquip,
                                     Equip,          UnitValue};
constexpr TEconomyNeighbours DefaultNeighbours{Relation,         Wait,     NoOffset, LastStep,
                                               MiddleDifficulty, ClockDate};

} // namespace

TEconomyRules EconomyRules = DefaultRules;
TEconomyNeighbours EconomyNeighbours = DefaultNeighbours;

void ResetEconomySeams() {
    EconomyRules = DefaultRules;
    EconomyNeighbours = DefaultNeighbours;
}
