#include "game/campaign/campaign_services.h"

#include "game/campaign/ai_rules.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_pending.h"
#include "game/campaign/campaign_relations.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/economy.h"
#include "game/campaign/economy_seams.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/campaign_services.h"

#include <algorithm>
#include <cstddef>

bool PersonalizationOn = false;

int32_t InitialDifficulty() {
    return 2;
}
int32_t CurrentDifficulty() {
    return Difficulty;
}
int32_t (*CampaignDifficulty)() = CurrentDifficulty;

namespace {

class CampaignTables final : public TCampaignServices {
public:
    const TPersonalizationOptions& PersonalizationOptions() override { return ::PersonalizationOptions; }
    bool PersonalizationOn() override { return ::PersonalizationOn; }
    uint8_t PersonalizationLevel() override { return MapStoryHeader.RulesLevel; }
    const std::vector<TUnitFeature>& UnitFeatures() override { return ::UnitFeatures; }
    const std::vector<int32_t>& FeatureGroup(int32_t group) override {
        return group >= 1 && group <= 3 ? FeatureGroups[static_cast<size_t>(group)] : FeatureGroups[0];
    }
    const std::vector<std::u16string>& PersonalNames(TNameClass nameClass, uint8_t sex) override {
        return PersonalNameLists[static_cast<size_t>(nameClass) * 2 + (sex != 0 ? 1 : 0)];
    }
    int32_t MapRandomInt(int32_t n) override { return ::MapRandomInt(n); }
    int32_t RandomSpread(int32_t n) override { return ::RandomSpread(n); }
    void ReseedRandom(int32_t a, int32_t b, int32_t c) override { ::ReseedRandom(a, b, c); }
    TPersonage* ArmyUnit(int32_t army, int32_t slot) override {
        if (!Exists(army) || slot < 1 || slot > ArmySlots)
            return nullptr;
        return &::ArmyUnit(army, slot);
    }
    int32_t ArmyUnitCount(int32_t army) override { return Exists(army) ? MapArmy(army).UnitCount : 0; }
    std::vector<int32_t>* ArmyItems(int32_t army) override { return Exists(army) ? &ArmyBag(army) : nullptr; }
    int32_t* ArmyItemCount(int32_t army) override {
        if (!Exists(army))
            return nullptr;
        // BagCount sits at a 4-byte aligned offset of a record that the table keeps aligned.
        auto* record = reinterpret_cast<uint8_t*>(&MapArmy(army));
        return reinterpret_cast<int32_t*>(record + offsetof(TMapArmy, BagCount));
    }

    // ---- Armies ----
    int32_t PlayerArmyIndex() override { return ::PlayerArmyIndex; }
    bool IsFieldArmy(int32_t army) override { return army >= 0 && army <= MapArmyCount && Exists(army); }
    int32_t ScenarioArmyDefCount() override { return MapArmyDefs.Count; }
    std::u16string ArmyLocalizedName(int32_t army) override {
        return army >= 1 && army <= MapArmyTexts.Count ? MapArmyTexts[army].Title : std::u16string();
    }
    void SetArmyUnitCount(int32_t army, int32_t count) override {
        if (Exists(army))
            MapArmy(army).UnitCount = static_cast<uint8_t>(std::clamp(count, 0, ArmySlots));
    }
    int32_t* ArmyFormation(int32_t army) override {
        static_assert(sizeof(TMapArmy::Formation) / sizeof(int32_t) == FormationCells);
        return Exists(army) ? reinterpret_cast<int32_t*>(Field(army, offsetof(TMapArmy, Formation)))
                            : nullptr;
    }
    uint8_t* ArmyFormationMode(int32_t army) override {
        return Exists(army) ? &MapArmy(army).Byte296 : nullptr;
    }
    int32_t* ArmyGold(int32_t army) override {
        return Exists(army) ? reinterpret_cast<int32_t*>(Field(army, offsetof(TMapArmy, Gold))) : nullptr;
    }
    void UpdateArmySummary(int32_t army) override {
        if (Exists(army))
            ::UpdateArmySummary(army);
    }
    void RecalcArmySupport(int32_t army, int32_t second) override {
        if (IsFieldArmy(army))
            ::RecalcArmySupport(army, IsFieldArmy(second) ? second : -1);
    }
    void UpdateArmyModel(int32_t army) override {
        if (IsFieldArmy(army))
            CampaignView.UpdateArmyModel(army);
    }

    // ---- Buildings ----
    bool BuildingHireSlot(int32_t building, int32_t slot, THireOffer& offer) override {
        if (!BuildingExists(building) || slot < 1 || slot > BuildingHireSlots)
            return false;
        const THireSlot& h = BuildingState(building).HireSlots[slot - 1];
        offer.UnitType = h.UnitType;
        offer.Available = h.Available;
        offer.Category = MapBuildings[building].HireSlotDefs[slot - 1].HireCategory;
        return true;
    }
    bool BuildingTrade(int32_t building, TBuildingTrade& trade) override {
        if (building < 1 || building > MapBuildings.Count)
            return false;
        const TMapBuilding& d = MapBuildings[building];
        // The definition's kind flags 303..317 are the first fifteen in order; horses and horse items
        // follow at 396 and 397.
        constexpr size_t KindFlags = sizeof d.TradeFlags;
        static_assert(KindFlags + sizeof d.HorseTradeFlags == TradeFlagCount);
        for (size_t f = 0; f < KindFlags; ++f)
            trade.Flags[f] = d.TradeFlags[f];
        trade.Flags[KindFlags] = d.HorseTradeFlags[0];
        trade.Flags[KindFlags + 1] = d.HorseTradeFlags[1];
        trade.WeaponPercent = d.PricePercents[0];
        trade.ArmorPercent = d.PricePercents[1];
        trade.OtherPercent = d.PricePercents[2];
        trade.PotionPercent = d.PricePercents[3];
        trade.HorsePercent = d.FifthPricePercent;
        return true;
    }
    int32_t GetRelation(int32_t army, int32_t other, int32_t flag) override {
        // Ids the campaign does not hold (and garrisons, which have no relation row) stand at 0.
        if (!HasRelationRow(army) || (other >= 0 ? !HasRelationRow(other) : !BuildingExists(-other)))
            return 0;
        return ::GetRelation(army, other, flag != 0);
    }

    // ---- Clock, gold and settings ----
    int64_t MapTime() override { return ::MapTime; }
    uint8_t DayPeriod() override { return ::DayPeriod; }
    int32_t ScenarioStartMinutes() override { return MapStartMinutes; }
    std::array<int32_t, 24> HourlyGoldSamples() override { return ::HourlyGoldSamples; }
    int32_t GoldBase() override {
        return MapStoryHeader.PriceDivisor != 0 ? MapStoryHeader.PriceDivisor : 10000;
    }
    TDifficultyPrices DifficultyPrices() override {
        const int32_t level = std::clamp(CampaignDifficulty(), 1, 4);
        const TDifficultyRow& row = DifficultyOptions[static_cast<size_t>(level)];
        return {row.GoldCorrection, row.SellIncorrectItem};
    }
    TUnitCostRates UnitCostRates() override {
        const TUnitCostOptions& o = UnitCostOptions;
        return {o.RecruitHiring,        o.RecruitMaintenance, o.MercenaryHiring,
                o.MercenaryMaintenance, o.LeaderHiring,       o.LeaderMaintenance};
    }
    TUnitHealRates UnitHealRates() override {
        const TUnitHealOptions& o = UnitHealOptions;
        return {o.PeasantHealing,     o.RecruitHealing,     o.NobleHealing,    o.MinHealingCost,
                o.HealingCostPercent, o.HeavyWoundsPercent, o.UnitLevelPercent};
    }
    std::array<int32_t, 3> BattleTrophies() override { return ::BattleTrophies; }
    int64_t MapRandomCurrency() override { return ::MapRandomCurrency(); }
    void ReseedFromMapTime(int32_t a, int32_t b, int32_t c) override { ::ReseedFromMapTime(a, b, c); }
    std::vector<int32_t>* EncounterQueue() override { return &::EncounterQueue; }

private:
    // A 4-byte aligned field of an army record (the table keeps its records aligned).
    static uint8_t* Field(int32_t army, size_t offset) {
        return reinterpret_cast<uint8_t*>(&MapArmy(army)) + offset;
    }
    static bool BuildingExists(int32_t building) {
        return building >= 1 && building <= BuildingCount && building <= MapBuildings.Count &&
               static_cast<size_t>(building) < BuildingStates.size();
    }
    static bool HasRelationRow(int32_t army) {
        return army >= 0 && static_cast<size_t>(army) < RelationMatrix.size() &&
               static_cast<size_t>(army) < MapArmies.size() &&
               RelationMatrix[static_cast<size_t>(army)].size() == RelationMatrix.size();
    }
    static bool Exists(int32_t army) {
        return army >= 0 && static_cast<size_t>(army) < MapArmies.size() &&
               static_cast<size_t>(army) < ::ArmyUnits.size() &&
               static_cast<size_t>(army) < ::ArmyItems.size();
    }
};

CampaignTables tables;

} // namespace

void InstallCampaignServices() {
    if (CampaignServices() == nullptr)
        SetCampaignServices(&tables);
}

void ResetCampaignServiceSettings() {
    PersonalizationOn = false;
    CampaignDifficulty = CurrentDifficulty;
}
