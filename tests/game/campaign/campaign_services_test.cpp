// The campaign as the unit rules see it: armies and bags by number, names and features from the rules
// file's tables.
#include "game/campaign/ai_rules.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_state.h"
#include "game/core/campaign_services.h"

#include <gtest/gtest.h>

namespace {

// Checks that the unit rules can reach armies, bags, name lists and options through the installed
// service table. The fixture keeps the previous table and puts it back at the end, so other tests
// are not affected. It sets up armies 0 and 1, and the tests compare what the services return with
// the campaign's own tables.
class CampaignServicesTest : public testing::Test {
protected:
    void SetUp() override {
        previous = SetCampaignServices(nullptr);
        InstallCampaignServices();
        ResetCampaignState();
        ResetAIOptions();
        MapArmyCount = 1;
        MapArmies.assign(2, TMapArmy{});
        ArmyUnits.assign(2, TArmyRoster{});
        ArmyItems.assign(2, TIntArray{0});
    }
    void TearDown() override {
        ResetCampaignState();
        ResetAIOptions();
        SetCampaignServices(previous);
    }
    const TCampaignServices* previous = nullptr;
};

TEST_F(CampaignServicesTest, ArmiesAndBagsByNumber) {
    const TCampaignServices& s = *CampaignServices();
    // Unit slots run up to 15. Writing through the pointer changes the campaign's own unit, while
    // slot 16 and armies without a roster give null.
    ASSERT_NE(s.ArmyUnit(1, 15), nullptr);
    s.ArmyUnit(1, 15)->Index = 4;
    EXPECT_EQ(ArmyUnit(1, 15).Index, 4);
    EXPECT_EQ(s.ArmyUnit(2, 1), nullptr);
    EXPECT_EQ(s.ArmyUnit(-1, 1), nullptr);
    EXPECT_EQ(s.ArmyUnit(1, 16), nullptr);
    MapArmy(1).UnitCount = 3;
    EXPECT_EQ(s.ArmyUnitCount(1), 3);
    // Entry 0 of a bag is a placeholder, so the first item lands at index 1. The count is kept
    // apart from the list and has to be set as well.
    s.ArmyItems(1)->push_back(9);
    *s.ArmyItemCount(1) = 1;
    EXPECT_EQ(MapArmy(1).BagCount, 1);
    EXPECT_EQ(ArmyBag(1), (TIntArray{0, 9}));
    EXPECT_EQ(s.ArmyItems(5), nullptr);
}

TEST_F(CampaignServicesTest, NamesFeaturesAndSettings) {
    PersonalNameLists[5] = {u"Pell"}; // merchant women
    FeatureGroups[2] = {0, 0};
    PersonalizationOptions.FeaturesPercent = 25;
    PersonalizationOn = true;
    const TCampaignServices& s = *CampaignServices();
    EXPECT_EQ(s.PersonalNames(TNameClass::Merchant, 1).size(), 1u);
    EXPECT_TRUE(s.PersonalNames(TNameClass::Merchant, 0).empty());
    EXPECT_EQ(s.FeatureGroup(2).size(), 2u);
    EXPECT_TRUE(s.FeatureGroup(4).empty());
    EXPECT_EQ(s.PersonalizationOptions().FeaturesPercent, 25);
    EXPECT_TRUE(s.PersonalizationOn());
    // Switched off again so that later tests do not inherit it.
    PersonalizationOn = false;
}

} // namespace
