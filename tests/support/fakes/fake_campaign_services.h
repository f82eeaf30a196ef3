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

private:
    TCampaignServices* previous_;
    std::vector<std::u16string> none_;
};
