// A campaign for the unit rule tests: personalization settings and lists set by the test, armies of up
// to 15 units with item bags, and random helpers on the engine's shared generator.
#pragma once

#include "game/core/campaign_services.h"
#include "game/core/personage.h"

#include <array>
#include <map>
#include <vector>

// A test fills the public fields, runs the unit rules, then reads the fields and update lists
// back. The methods answer from the fields at the moment of the call, so a change takes effect at
// once. Only one fake answers at a time, the one created last.
class FakeCampaignServices {
public:
    struct Army {
        // Element 0 is slot 1.
        std::array<TPersonage, 15> Units{};
        // Not derived from Units: a test that fills units must set this too, or the rules are told
        // the army is empty.
        int32_t UnitCount = 0;
        std::vector<int32_t> Items{0}; // from index 1
        int32_t ItemCount = 0;
        std::array<int32_t, FormationCells> Formation{};
        uint8_t FormationMode = 0;
        int32_t Gold = 0;
        // An army counts as a field army unless the test says otherwise; one that is not in the
        // map does not.
        bool Field = true;
        std::u16string Name; // the scenario's name of the army
    };
    struct Building {
        std::array<THireOffer, 10> Slots{}; // 1..9 used
        TBuildingTrade Trade;
    };

    // Installs its procedures; the destructor puts back what was installed before.
    FakeCampaignServices();
    ~FakeCampaignServices();
    // The installed table and the file-wide pointer hold this object's address, so a copy could
    // not stand in for it. Deleting the copy also rules out moving.
    FakeCampaignServices(const FakeCampaignServices&) = delete;
    FakeCampaignServices& operator=(const FakeCampaignServices&) = delete;

    const TPersonalizationOptions& PersonalizationOptions() { return Options; }
    bool PersonalizationOn() { return On; }
    uint8_t PersonalizationLevel() { return Level; }
    const std::vector<TUnitFeature>& UnitFeatures() { return Features; }
    const std::vector<int32_t>& FeatureGroup(int32_t group);
    const std::vector<std::u16string>& PersonalNames(TNameClass nameClass, uint8_t sex);
    int32_t MapRandomInt(int32_t n);
    int32_t RandomSpread(int32_t n);
    void ReseedRandom(int32_t a, int32_t b, int32_t c);
    TPersonage* ArmyUnit(int32_t army, int32_t slot);
    int32_t ArmyUnitCount(int32_t army);
    std::vector<int32_t>* ArmyItems(int32_t army);
    int32_t* ArmyItemCount(int32_t army);

    int32_t PlayerArmyIndex() { return PlayerArmy; }
    bool IsFieldArmy(int32_t army);
    int32_t ScenarioArmyDefCount() { return ScenarioArmyDefs; }
    std::u16string ArmyLocalizedName(int32_t army);
    void SetArmyUnitCount(int32_t army, int32_t count);
    int32_t* ArmyFormation(int32_t army);
    uint8_t* ArmyFormationMode(int32_t army);
    int32_t* ArmyGold(int32_t army);
    // The three update calls compute nothing; they note the army number, so a test can check which
    // armies were updated, in what order and how often.
    void UpdateArmySummary(int32_t army) { SummaryUpdates.push_back(army); }
    // The second army is dropped from the record.
    void RecalcArmySupport(int32_t army, int32_t) { SupportUpdates.push_back(army); }
    void UpdateArmyModel(int32_t army) { ModelUpdates.push_back(army); }
    bool BuildingHireSlot(int32_t building, int32_t slot, THireOffer& offer);
    bool BuildingTrade(int32_t building, TBuildingTrade& trade);
    int32_t GetRelation(int32_t army, int32_t other, int32_t flag);
    int64_t MapTime() { return Time; }
    uint8_t DayPeriod() { return Period; }
    int32_t ScenarioStartMinutes() { return StartMinutes; }
    std::array<int32_t, 24> HourlyGoldSamples() { return GoldSamples; }
    int32_t GoldBase() { return GoldBaseValue; }
    TDifficultyPrices DifficultyPrices() { return Prices; }
    TUnitCostRates UnitCostRates() { return CostRates; }
    TUnitHealRates UnitHealRates() { return HealRates; }
    std::array<int32_t, 3> BattleTrophies() { return Trophies; }
    int64_t MapRandomCurrency();
    void ReseedFromMapTime(int32_t a, int32_t b, int32_t c);
    // Points at the fake's own list, so entries the rules add or remove show up in Encounters.
    std::vector<int32_t>* EncounterQueue() { return &Encounters; }

    // Puts items into an army's bag.
    void SetBag(int32_t army, const std::vector<int32_t>& items);
    // The bag's items without the unused entry 0; asking for an unknown army creates it with an
    // empty bag.
    std::vector<int32_t> BagOf(int32_t army);

    TPersonalizationOptions Options;
    bool On = false;
    uint8_t Level = 1;
    std::vector<TUnitFeature> Features;
    std::array<std::vector<int32_t>, 4> Groups; // 1..3 used
    std::map<std::pair<TNameClass, uint8_t>, std::vector<std::u16string>> Names;
    // Entries of a std::map stay in place when others are added, so pointers handed out by
    // ArmyUnit or ArmyGold remain good until that army is erased.
    std::map<int32_t, Army> Armies;
    // Never reset by the fake, so a test that counts a single step should compare before and
    // after.
    int32_t Draws = 0; // MapRandomInt calls

    int32_t PlayerArmy = 0;
    int32_t ScenarioArmyDefs = 0;
    std::map<int32_t, Building> Buildings;
    // Relation levels by (army, other); missing pairs give 0.
    std::map<std::pair<int32_t, int32_t>, int32_t> Relations;
    // ReseedFromMapTime divides this by 10000 and then by 360, so small changes may leave the seed
    // as it was.
    int64_t Time = 0;
    uint8_t Period = 0;
    int32_t StartMinutes = 0;
    std::array<int32_t, 24> GoldSamples{};
    int32_t GoldBaseValue = 10000;
    // Added to the seed in ReseedFromMapTime only; ReseedRandom does not use it.
    int32_t BaseSeed = 0;
    TDifficultyPrices Prices;
    TUnitCostRates CostRates;
    TUnitHealRates HealRates;
    std::array<int32_t, 3> Trophies{};
    std::vector<int32_t> Encounters;
    // One entry per call, repeats included.
    std::vector<int32_t> SummaryUpdates, SupportUpdates, ModelUpdates;

private:
    // The seam's procedures, each calling the fake installed last.
    TCampaignServices procedures_;
    // Not owned: the former table has to outlive this object, whose destructor installs it again.
    const TCampaignServices* previous_;
    // Null when no other fake was alive at construction.
    FakeCampaignServices* previousFake_;
    // Stays empty; PersonalNames returns a reference to it when no names are set.
    std::vector<std::u16string> none_;
};
