#include "game/campaign/economy_seams.h"

#include "game/campaign/campaign_state.h"
#include "game/core/army_rules.h"
#include "game/core/unit_rules.h"

namespace {

int32_t ItemPrice(bool selling, int32_t item, int32_t army, int32_t building) {
    return GetItemPrice(selling ? 1 : 0, item, army, building);
}

void Equip(int32_t army, int32_t slot, int32_t item, std::vector<int32_t>& displaced) {
    EquipItem(ArmyUnit(army, slot), item, -1, displaced, 1.0f);
}

constexpr TEconomyRules DefaultRules{ItemPrice, GetHealingCost, AddUnitToArmy, TryEquipUnitItem, Equip};

} // namespace

TEconomyRules EconomyRules = DefaultRules;

void ResetEconomySeams() {
    EconomyRules = DefaultRules;
}
