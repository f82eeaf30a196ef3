// A campaign for the unit rule tests: personalization settings and lists set by the test, armies of up
// to 15 units with item bags, and random helpers on the engine's shared generator.
#pragma once

#include "game/core/campaign_services.h"
#include "game/core/personage.h"

#include <array>
#include <map>
#include <vector>

class FakeCampaignServices : public TCampaignServices {
public:
    struct Army {
        std::array<TPersonage, 15> Units{};
        int32_t UnitCount = 0;
        std::vector<int32_t> Items{0}; // from index 1
        int32_t ItemCount = 0;
        std::array<int32_t, FormationCells> Formation{};
        uint8_t FormationMode = 0;
        int32_t Gold = 0;
        bool Field = true;
        std::u16string Name; // the scenario's name of the army
    };
    struct Building {
        std::array<THireOffer, 10> Slots{}; // 1..9 used
        TBuildingTrade Trade;
    };

    // Installs itself; the destructor puts back what was installed before.
    FakeCampaignServices();
    ~FakeCampaignServices() override;

    const TPersonalizationOptions& PersonalizationOptions() override { return Options; }
    bool PersonalizationOn() override { return On; }
    uint8_t PersonalizationLevel() override { return Level; }
    const std::vector<TUnitFeature>& UnitFeatures() override { return Features; }
    const std::vector<int32_t>& FeatureGroup(int32_t group) override;
    const std::vector<std::u16string>& PersonalNames(TNameClass nameClass, uint8_t sex) override;
    int32_t MapRandomInt(int32_t n) override;
    int32_t RandomSpread(int32_t n) override;
    void ReseedRandom(int32_t a, int32_t b, int32_t c) override;
    TPersonage* ArmyUnit(int32_t army, int32_t slot) override;
    int32_t ArmyUnitCount(int32_t army) override;
    std::vector<int32_t>* ArmyItems(int32_t army) override;
    int32_t* ArmyItemCount(int32_t army) override;

    int32_t PlayerArmyIndex() override { return PlayerArmy; }
    bool IsFieldArmy(int32_t army) override;
    int32_t ScenarioArmyDefCount() override { return ScenarioArmyDefs; }
    std::u16string ArmyLocalizedName(int32_t army) override;
    void SetArmyUnitCount(int32_t army, int32_t count) override;
    int32_t* ArmyFormation(int32_t army) override;
    uint8_t* ArmyFormationMode(int32_t army) override;
    int32_t* ArmyGold(int32_t army) override;
    void UpdateArmySummary(int32_t army) override { SummaryUpdates.push_back(army); }
    void RecalcArmySupport(int32_t army, int32_t) override { SupportUpdates.push_back(army); }
    void UpdateArmyModel(int32_t army) override { ModelUpdates.push_back(army); }
    bool BuildingHireSlot(int32_t building, int32_t slot, THireOffer& offer) override;
    bool BuildingTrade(int32_t building, TBuildingTrade& trade) override;
    int32_t GetRelation(int32_t army, int32_t other, int32_t flag) override;
    int64_t MapTime() override { return Time; }
    uint8_t DayPeriod() override { return Period; }
    int32_t ScenarioStartMinutes() override { return StartMinutes; }
    std::array<int32_t, 24> HourlyGoldSamples() override { return GoldSamples; }
    int32_t GoldBase() override { return GoldBaseValue; }
    TDifficultyPrices DifficultyPrices() override { return Prices; }
    TUnitCostRates UnitCostRates() override { return CostRates; }
    TUnitHealRates UnitHealRates() override { return HealRates; }
    std::array<int32_t, 3> BattleTrophies() override { return Trophies; }
    int64_t MapRandomCurrency() override;
    void ReseedFromMapTime(int32_t a, int32_t b, int32_t c) override;
    std::vector<int32_t>* EncounterQueue() override { return &Encounters; }

    // Puts items into an army's bag.
    void SetBag(int32_t army, const std::vector<int32_t>& items);
    std::vector<int32_t> BagOf(int32_t army);

    TPersonalizationOptions Options;
    bool On = false;
    uint8_t Level = 1;
    std::vector<TUnitFeature> Features;
    std::array<std::vector<int32_t>, 4> Groups; // 1..3 used
    std::map<std::pair<TNameClass, uint8_t>, std::vector<std::u16string>> Names;
    std::map<int32_t, Army> Armies;
    int32_t Draws = 0; // MapRandomInt calls

    int32_t PlayerArmy = 0;
    int32_t ScenarioArmyDefs = 0;
    std::map<int32_t, Building> Buildings;
    // Relation levels by (army, other); missing pairs give 0.
    std::map<std::pair<int32_t, int32_t>, int32_t> Relations;
    int64_t Time = 0;
    uint8_t Period = 0;
    int32_t StartMinutes = 0;
    std::array<int32_t, 24> GoldSamples{};
    int32_t GoldBaseValue = 10000;
    int32_t BaseSeed = 0;
    TDifficultyPrices Prices;
    TUnitCostRates CostRates;
    TUnitHealRates HealRates;
    std::array<int32_t, 3> Trophies{};
    std::vector<int32_t> Encounters;
    std::vector<int32_t> SummaryUpdates, SupportUpdates, ModelUpdates;

private:
    TCampaignServices* previous_;
    std::vector<std::u16string> none_;
};
