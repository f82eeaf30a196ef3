// What the campaign tells the army rules about its buildings: hire slots and trade settings.
#include "game/core/campaign_services.h"
#include "tests/game/campaign/economy_fixture.h"

namespace {

// Checks what the army rules read about buildings, gold and settings through the campaign's
// service table. The tests size a world, write into building states, building definitions and
// option tables, then ask through CampaignServices() and compare. A hire slot is joined from two
// sources, the running state for type and stock and the definition for the category.
class RulesServicesTest : public EconomyTest {};

TEST_F(RulesServicesTest, AHireSlotJoinsTheStateAndTheDefinitionsCategory) {
    World(1, 1);
    BuildingState(1).HireSlots[2].UnitType = 7;
    BuildingState(1).HireSlots[2].Available = 4;
    MapBuildings[1].HireSlotDefs[2].HireCategory = StoredHireCategory(THireCategory::Leader);
    THireOffer offer;
    // Slots count from 1 here, so slot 3 reads index 2 of both arrays. Slot 10 and the absent
    // building 2 are refused with false.
    ASSERT_TRUE(CampaignServices()->BuildingHireSlot(1, 3, offer));
    EXPECT_EQ(offer.UnitType, 7);
    EXPECT_EQ(offer.Available, 4);
    EXPECT_EQ(offer.Category, THireCategory::Leader);
    EXPECT_FALSE(CampaignServices()->BuildingHireSlot(1, 10, offer));
    EXPECT_FALSE(CampaignServices()->BuildingHireSlot(2, 1, offer));
}

TEST_F(RulesServicesTest, TradeFlagsAndPercentsFollowTheDefinitionsOrder) {
    World(1, 1);
    TMapBuilding& d = MapBuildings[1];
    for (int f = 0; f < 15; ++f)
        d.TradeFlags[f] = static_cast<uint8_t>(f + 1);
    // The two horse flags are stored apart but continue the numbering after the first 15, so the
    // joined list must read 1, 2, 3 and so on without a gap.
    d.HorseTradeFlags[0] = 16;
    d.HorseTradeFlags[1] = 17;
    for (int p = 0; p < 4; ++p)
        d.PricePercents[p] = static_cast<uint8_t>(50 + p);
    d.FifthPricePercent = 60;
    TBuildingTrade trade;
    ASSERT_TRUE(CampaignServices()->BuildingTrade(1, trade));
    for (int f = 0; f < TradeFlagCount; ++f)
        EXPECT_EQ(trade.Flags[static_cast<size_t>(f)], f + 1) << f;
    EXPECT_EQ(trade.Flags[static_cast<size_t>(TTradeFlag::HealingPotions)], 14); // byte 316
    EXPECT_EQ(trade.WeaponPercent, 50);
    EXPECT_EQ(trade.ArmorPercent, 51);
    EXPECT_EQ(trade.OtherPercent, 52);
    EXPECT_EQ(trade.PotionPercent, 53);
    EXPECT_EQ(trade.HorsePercent, 60);
}

TEST_F(RulesServicesTest, GoldAndSettingsReachTheRules) {
    World(2, 0);
    MapArmy(2).Gold = 77;
    UnitCostOptions.LeaderMaintenance = 9;
    // A divisor of 0 must still give a usable base, which is 10000.
    MapStoryHeader.PriceDivisor = 0;
    const TCampaignServices& s = *CampaignServices();
    ASSERT_NE(s.ArmyGold(2), nullptr);
    EXPECT_EQ(*s.ArmyGold(2), 77);
    EXPECT_EQ(s.ArmyGold(3), nullptr);
    EXPECT_TRUE(s.IsFieldArmy(2));
    EXPECT_EQ(s.UnitCostRates().LeaderMaintenance, 9);
    EXPECT_EQ(s.GoldBase(), 10000);
}

} // namespace
