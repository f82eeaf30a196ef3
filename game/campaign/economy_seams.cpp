#include "game/campaign/economy_seams.h"

#include "game/campaign/army_movement.h"
#include "game/campaign/campaign_relations.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_state.h"
#include "game/core/army_rules.h"
#include "game/core/game_texts.h"
#include "game/core/unit_rules.h"

namespace {

int32_t ItemPrice(bool selling, int32_t item, int32_t army, int32_t building) {
    return GetItemPrice(selling ? 1 : 0, item, army, building);
}
int32_t HireCost(int32_t building, int32_t slot, int32_t army) {
    return GetHireCost(building, slot, army);
}
int32_t HealingCost(int32_t army, int32_t slot, int32_t mode) {
    return GetHealingCost(army, slot, mode);
}
int32_t Maintenance(const TPersonage& unit) {
    return GetUnitMaintenance(unit, false);
}
// What a seller receives: the amount lowered by the trade price factor.
int32_t PriceFactor(int32_t amount) {
    return GetPriceFactor(0, amount);
}
int32_t AddUnit(int32_t army, int32_t building, int32_t slot) {
    return AddUnitToArmy(army, building, slot);
}
// A dismissal: the unit's items go into the army's bag.
void RemoveUnit(int32_t army, int32_t slot) {
    TItemList items;
    RemoveUnitFromArmy(army, slot, true, items);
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
void Wait(int32_t army, TArmyWaitKind kind, int32_t minutes) {
    SetArmyWait(army, kind, minutes);
}
// The target choice's activity offset; none until that rule is built here.
int32_t NoOffset(int32_t) {
    return 0;
}
int64_t LastStep() {
    return HeroLastStepTime;
}
// The campaign's difficulty (the menus' choice once they install theirs).
int32_t MiddleDifficulty() {
    return CampaignDifficulty();
}

// "dd.mm.yyyy hh:mm" of the campaign's current time.
std::string ClockDate() {
    std::string text;
    FormatGameDate(text, 0);
    return text;
}

constexpr TEconomyRules DefaultRules{ItemPrice, HireCost,   HealingCost, Maintenance, PriceFactor,
                                     AddUnit,   RemoveUnit, TryEquip,    Equip,       UnitValue};
constexpr TEconomyNeighbours DefaultNeighbours{Relation,         Wait,     NoOffset, LastStep,
                                               MiddleDifficulty, ClockDate};

} // namespace

TEconomyRules EconomyRules = DefaultRules;
TEconomyNeighbours EconomyNeighbours = DefaultNeighbours;

void ResetEconomySeams() {
    EconomyRules = DefaultRules;
    EconomyNeighbours = DefaultNeighbours;
}
