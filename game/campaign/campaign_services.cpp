#include "game/campaign/campaign_services.h"

#include "game/campaign/ai_rules.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/campaign_services.h"

#include <cstddef>

bool PersonalizationOn = false;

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

private:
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
