/*
 * Checks the gold amounts of the campaign rules against worked numbers: the gold factor, hiring,
 * upkeep, healing and item trade. The functions under test receive ids or a unit, and take costs,
 * rates and relations from the RulesWorld and FakeCampaignServices objects that the fixture holds.
 * Costs sets up one unit type, two armies and a building; Healing and Trade extend it with their
 * own rates and items. A test changes the fake campaign first and then asks for the price, so
 * values set for one check stay in force for the next unless they are reset.
 */
#include "game/core/army_rules.h"
#include "game/core/bonus_spells.h"
#include "game/core/unit_types.h"
#include "tools/worlds/fake_campaign_services.h"
#include "tools/worlds/unit_rule_fixtures.h"

#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture object for each test, so gold, relations and items don't carry
// over from one test to another.
class Costs : public ::testing::Test {
protected:
    RulesWorld world;
    FakeCampaignServices campaign;
    int32_t type = 0;
    static constexpr int32_t Army = 1; // not the hero's army: no gold factor
    static constexpr int32_t Building = 7;

    void SetUp() override {
        type = world.AddType([](TPersonage& t) { t.Cost = 200; });
        // Indexing alone creates the entry. Army 0 is the hero's army, the one that pays the gold
        // factor.
        campaign.Armies[0];
        campaign.Armies[Army];
        // Pairs of hire and upkeep percentages for recruits, mercenaries and leaders. With the
        // type's cost of 200, a recruit costs 200 x 50 / 100 = 100 to hire and 200 x 10 / 100 = 20
        // to keep.
        campaign.CostRates = {50, 10, 100, 20, 150, 30};
        campaign.Buildings[Building];
    }
    FakeCampaignServices::Building& building() { return campaign.Buildings[Building]; }
    // The rules count slots from 1 and the array from 0. Slot 0 must not be passed, as -1 would
    // become a huge index.
    TPersonage& unit(int32_t army, int32_t slot) {
        return campaign.Armies[army].Units[static_cast<size_t>(slot - 1)];
    }
};

// Operation 0 lowers the price to price x (1 - f) and 1 raises it to price x (1 + f): with f =
// 0.49756, 1000 becomes 502 or 1498. GetItemPrice numbers its operations the other way round, with
// 0 for buying, where the hero's army pays the raised price.
TEST_F(Costs, PriceFactorFollowsTheGoldInCirculation) {
    struct Case {
        int32_t sample;
        int32_t goldBase;
        int32_t correction;
        int32_t price;
        int32_t lowered;
        int32_t raised;
    };
    // e in steps of 0.2; e = 1: f = 49.756 x GoldCorrection / 10000; e = 0.8: 37.43; e = 2: 88.70.
    const Case cases[] = {
        {10000, 10000, 100, 1000, 502, 1498}, {5000, 5000, 100, 1000, 502, 1498},
        {0, 10000, 100, 1000, 1000, 1000},    {20000, 10000, 100, 1000, 113, 1887},
        {10000, 0, 100, 1000, 502, 1498},     {10000, 10000, 0, 1000, 1000, 1000},
        {9999, 10000, 100, 1000, 626, 1374},  {1999, 10000, 100, 1000, 1000, 1000},
        {11999, 10000, 100, 1000, 502, 1498},
    };
    for (const Case& c : cases) {
        // With one number in all samples, e is sample / goldBase cut down to a step of 0.2. 9999 /
        // 10000 falls to 0.8, 11999 / 10000 to 1, and 1999 / 10000 to 0, which leaves the price
        // alone. A base of 0 gives the same result as e = 1.
        campaign.GoldSamples.fill(c.sample);
        campaign.GoldBaseValue = c.goldBase;
        campaign.Prices.GoldCorrection = c.correction;
        EXPECT_EQ(GetPriceFactor(0, c.price), c.lowered) << c.sample << " " << c.goldBase;
        EXPECT_EQ(GetPriceFactor(1, c.price), c.raised) << c.sample << " " << c.goldBase;
    }
}

// The category sets the base price and the discounts multiply. Relation 2 leaves 90 % and the
// feudal leader 70 %, so a recruit at 100 costs 100 x 0.9 x 0.7 = 63 with both. Relation -5 raises
// the price to 125. Companions, transferred units and carried recruits cost nothing to hire.
TEST_F(Costs, HireCostByCategoryRelationAndFeudalLeader) {
    world.SetBonus(TBonusType::tFeudal, 10);
    struct Case {
        THireCategory category;
        int32_t relation;
        bool feudal;
        int32_t cost;
    };
    using H = THireCategory;
    const Case cases[] = {
        {H::Recruit, 0, false, 100},      {H::Mercenary, 0, false, 200},    {H::Leader, 0, false, 300},
        {H::Companion, 0, false, 0},      {H::OtherCompanion, 0, false, 0}, {H::TransferTaken, 0, false, 0},
        {H::CarriedRecruit, 0, false, 0}, {H::Recruit, 2, false, 90},       {H::Recruit, -5, false, 125},
        {H::Recruit, 0, true, 70},        {H::Recruit, 2, true, 63},
    };
    for (const Case& c : cases) {
        building().Slots[3] = {type, 2, c.category};
        // The rules look up the relation to a building under its negated id, here -7, so the key
        // has to be written in that form for the relation to count.
        campaign.Relations[{Army, -Building}] = c.relation;
        // A new unit for each case drops the tFeudal bonus that an earlier case may have put in
        // slot 1.
        unit(Army, 1) = world.NewUnit(type);
        if (c.feudal)
            unit(Army, 1).BonusSet.Include(Ord(TBonusType::tFeudal));
        EXPECT_EQ(GetHireCost(Building, 3, Army), c.cost)
            << static_cast<int>(c.category) << " " << c.relation << " " << c.feudal;
    }
    EXPECT_EQ(GetHireCost(Building, 4, Army), 0) << "empty slot";
    EXPECT_EQ(GetHireCost(99, 3, Army), 0) << "no building";
}

// The second argument matters for the two recruit categories alone: with false they are free,
// while mercenaries and leaders still cost 20 % and 30 % of 200. A carried recruit is free to hire
// but has the upkeep of a recruit.
TEST_F(Costs, MaintenanceByHireCategory) {
    TPersonage u = world.NewUnit(type);
    struct Case {
        THireCategory category;
        bool recruits;
        int32_t gold;
    };
    using H = THireCategory;
    const Case cases[] = {
        {H::Recruit, true, 20},        {H::Recruit, false, 0},       {H::CarriedRecruit, true, 20},
        {H::CarriedRecruit, false, 0}, {H::Mercenary, false, 40},    {H::Leader, false, 60},
        {H::Companion, true, 0},       {H::OtherCompanion, true, 0}, {H::TransferTaken, true, 0}};
    for (const Case& c : cases) {
        u.HireCategory = c.category;
        EXPECT_EQ(GetUnitMaintenance(u, c.recruits), c.gold) << static_cast<int>(c.category);
    }
}

class Healing : public Costs {
protected:
    void SetUp() override {
        // Has to run first: it creates the unit type and the army that the following lines use.
        Costs::SetUp();
        campaign.HealRates = {10, 20, 30, 0, 1000, 60, 0};
        unit(Army, 1) = world.NewUnit(type);
        unit(Army, 1).WoundLimit = 4;
        campaign.Armies[Army].Gold = 1000;
    }
};

// Action 0 only quotes the price, so the cases can share one unit. For 2 wounds of 4, W = 100000 x
// 2 / 4 = 50000 and the cost is 10 x 50000 / 2 / 10000 = 25. For 3 of 4 the share is the fixed 60
// % from HealRates: 10 x 60000 / 2 / 10000 = 30.
TEST_F(Healing, CostFromHitsAndWounds) {
    // R = 10 x 10000 (a peasant, no level share); the cost is 10 x (missing hits x R + W) / 2 / 10000.
    struct Case {
        int32_t missingHits; // of the full hits
        int32_t wounds;
        bool npc;
        int32_t cost;
    };
    const Case cases[] = {
        {0, 0, false, 0},  // full hits, no wounds: nothing to heal
        {0, 3, false, 30}, // one wound below the limit: HeavyWoundsPercent of R
        {0, 2, false, 25}, // proportional: 2 / 4 of R
        {0, 4, false, 0},  // at the limit: no wound part, hits full
        {0, 5, true, 62},  // an important NPC pays beyond the limit: 5 / 4 of R, halved, 62.5 to even
    };
    for (const Case& c : cases) {
        TPersonage& u = unit(Army, 1);
        u.CurHits = static_cast<int16_t>(u.Stat[0] - c.missingHits);
        u.Wounds = c.wounds;
        u.ImportantNPC = c.npc ? 1 : 0;
        EXPECT_EQ(GetHealingCost(Army, 1, 0), c.cost) << c.wounds;
    }
    TPersonage& u = unit(Army, 1);
    u.Wounds = 0;
    // Missing hits count as a fraction of the full hits: 10 x 0.5 x 100000 / 2 / 10000 = 25.
    u.CurHits = static_cast<int16_t>(u.Stat[0] / 2);
    EXPECT_EQ(GetHealingCost(Army, 1, 0), 25) << "half the hits missing";
    u.CurHits = 0;
    EXPECT_EQ(GetHealingCost(Army, 1, 0), 0) << "a dead unit is not healed";
}

// Both values are divisors in the healing formula, so a zero has to end the calculation early.
// Action 3 is used instead of a mere quote so that the unchanged gold also proves that nothing was
// paid.
TEST_F(Healing, ZeroHitsOrWoundLimitReturnsTheValueReached) {
    TPersonage& u = unit(Army, 1);
    u.CurHits = 5;
    u.Stat[0] = 0;
    EXPECT_EQ(GetHealingCost(Army, 1, 3), 0);
    u.Stat[0] = 20;
    u.WoundLimit = 0;
    u.Wounds = 1;
    // An ordinary unit at or beyond its limit has no wound part. The NPC flag makes the wounds
    // count there, which brings the zero limit into play as a divisor.
    u.ImportantNPC = 1;
    EXPECT_EQ(GetHealingCost(Army, 1, 3), 0);
    EXPECT_EQ(campaign.Armies[Army].Gold, 1000);
}

TEST_F(Healing, ActionsHealOnlyWhenTheArmyCanPay) {
    TPersonage& u = unit(Army, 1);
    u.CurHits = 10;
    u.Wounds = 3;
    int32_t cost = GetHealingCost(Army, 1, 0);
    ASSERT_GT(cost, 0);
    campaign.Armies[Army].Gold = cost - 1;
    // One gold short: the price is still returned, but wounds, hits and gold stay as they are. The
    // return value alone doesn't tell whether healing took place.
    EXPECT_EQ(GetHealingCost(Army, 1, 3), cost);
    EXPECT_EQ(u.Wounds, 3);
    EXPECT_EQ(u.CurHits, 10);
    campaign.Armies[Army].Gold = cost + 5;
    // Action 1 clears the wounds and leaves the current hits, and it takes exactly the returned
    // cost: cost + 5 leaves 5.
    EXPECT_EQ(GetHealingCost(Army, 1, 1), cost);
    EXPECT_EQ(u.Wounds, 0);
    EXPECT_EQ(u.CurHits, 10);
    EXPECT_EQ(campaign.Armies[Army].Gold, 5);
    campaign.Armies[Army].Gold = 1000;
    // Action 2 restores the hits to Stat[0]. The gold was refilled above, since the 5 left over
    // might not pay for it.
    int32_t hitsCost = GetHealingCost(Army, 1, 2);
    EXPECT_EQ(u.CurHits, u.Stat[0]);
    EXPECT_EQ(campaign.Armies[Army].Gold, 1000 - hitsCost);
}

// Three items share the cost 100, so prices read as percentages, and the ring at 1 serves the
// lower bound. Only melee weapons are traded at first, which makes the sword a normal sale.
class Trade : public Costs {
protected:
    int32_t sword = 0, sling = 0, relic = 0, cheap = 0;
    void SetUp() override {
        Costs::SetUp();
        sword = world.AddItem(TItemType::Sword, [](TItems& i) { i.Cost = 100; });
        sling = world.AddItem(TItemType::Sling, [](TItems& i) { i.Cost = 100; });
        relic = world.AddItem(TItemType::Item, [](TItems& i) { i.Cost = 100; });
        cheap = world.AddItem(TItemType::Ring, [](TItems& i) { i.Cost = 1; });
        building().Trade.Flags[Ord(TTradeFlag::MeleeWeapons)] = 1;
        campaign.Prices.SellIncorrectItem = 2;
    }
};

// Operation 0 is the army buying and 1 the army selling. At night the sale gives 100 x 0.7 / 1.1 =
// 63.6, rounded to 64. The trade flag affects the sale only: an untraded sword still costs 100 to
// buy but brings 70 / 2 = 35.
TEST_F(Trade, BuyingAndSellingByDayNightAndTradeFlags) {
    struct Case {
        uint8_t period;
        bool meleeTraded;
        int32_t sellIncorrect;
        int32_t buy;
        int32_t sell;
    };
    const Case cases[] = {
        {0, true, 2, 100, 70},  // by day: 0.7 of the price when sold
        {5, true, 2, 110, 64},  // at night: +10 % bought, / 1.1 sold
        {7, true, 2, 110, 64},  //
        {4, true, 2, 100, 70},  //
        {0, false, 2, 100, 35}, // a category the building does not trade: / SellIncorrectItem
        {0, false, 0, 100, 70}, // SellIncorrectItem 0 counts as 1
    };
    for (const Case& c : cases) {
        campaign.Period = c.period;
        building().Trade.Flags[Ord(TTradeFlag::MeleeWeapons)] = c.meleeTraded ? 1 : 0;
        campaign.Prices.SellIncorrectItem = c.sellIncorrect;
        EXPECT_EQ(GetItemPrice(0, sword, Army, Building), c.buy) << int(c.period);
        EXPECT_EQ(GetItemPrice(1, sword, Army, Building), c.sell) << int(c.period);
    }
}

TEST_F(Trade, RelationPercentagesTrophiesAndTheLeastPrice) {
    EXPECT_EQ(GetItemPrice(1, sling, Army, Building), 70) << "a sling has no trade flag and is never reduced";
    building().Trade.WeaponPercent = 200;
    EXPECT_EQ(GetItemPrice(0, sword, Army, Building), 200);
    EXPECT_EQ(GetItemPrice(1, sword, Army, Building), 99) << "above full price the square root: 1.4142 x 0.7";
    // Back to 100 so that the relation is the only influence on the next two prices.
    building().Trade.WeaponPercent = 100;
    campaign.Relations[{Army, -Building}] = 2;
    EXPECT_EQ(GetItemPrice(0, sword, Army, Building), 90);
    EXPECT_EQ(GetItemPrice(1, sword, Army, Building), 68) << "9000 x 0.7 / (24 / 26)";
    // The relation would otherwise also change the trophy price.
    campaign.Relations.clear();
    // A trophy: P / B + P x (B - 1) / B x 1000 per flag set (melee and bows here).
    campaign.Trophies = {0, relic, 0};
    // The second flag set, after melee weapons. The relic sells for 70 / 2 = 35 plus 35 x 1000 /
    // 10000 for each of the two flags, 35 + 7 = 42.
    building().Trade.Flags[Ord(TTradeFlag::Bows)] = 1;
    EXPECT_EQ(GetItemPrice(1, relic, Army, Building), 42);
    // Ten per cent of a cost of 1 would round to 0, so the result of 1 comes from the lower bound.
    building().Trade.OtherPercent = 10;
    EXPECT_EQ(GetItemPrice(0, cheap, Army, Building), 1) << "an item with a cost never goes below 1";
    EXPECT_EQ(GetItemPrice(0, sword, Army, 99), 0) << "no building";
}

// The merchant's 10 % works in the army's favour both ways: 100 x 0.9 = 90 to buy and 70 x 1.1 =
// 77 to sell.
TEST_F(Trade, MerchantLeaderAndTheHeroArmy) {
    world.SetBonus(TBonusType::tMerchant, 10);
    unit(Army, 1) = world.NewUnit(type);
    unit(Army, 1).BonusSet.Include(Ord(TBonusType::tMerchant));
    EXPECT_EQ(GetItemPrice(0, sword, Army, Building), 90);
    EXPECT_EQ(GetItemPrice(1, sword, Army, Building), 77);
    // The hero's army also pays the gold factor (e = 1, GoldCorrection 100: f = 0.4976).
    campaign.GoldSamples.fill(10000);
    campaign.Prices.GoldCorrection = 100;
    // The merchant stands in the other army, so the plain prices apply here: 100 x 1.4976 rounds
    // to 150, and 70 x 0.5024 = 35.2 rounds to 35.
    EXPECT_EQ(GetItemPrice(0, sword, 0, Building), 150);
    EXPECT_EQ(GetItemPrice(1, sword, 0, Building), 35);
}

// The subtype picks the flag for helms, armour and clothes, and some subtypes have none, such as 4
// for Armor. A potion counts as healing when its dHit is above 0, as with 5 here.
TEST_F(Trade, TradeFlagOfEachCategory) {
    struct Case {
        TItemType type;
        int32_t sub;
        int32_t hit;
        int flag; // -1 none
    };
    const Case cases[] = {
        {TItemType::Lance, 0, 0, Ord(TTradeFlag::MeleeWeapons)},
        {TItemType::Arrow, 0, 0, Ord(TTradeFlag::Bows)},
        {TItemType::Book, 0, 0, Ord(TTradeFlag::Staves)},
        {TItemType::Canon, 0, 0, Ord(TTradeFlag::Guns)},
        {TItemType::Helm, 1, 0, Ord(TTradeFlag::Clothes)},
        {TItemType::Helm, 2, 0, Ord(TTradeFlag::LightArmor)},
        {TItemType::Helm, 4, 0, Ord(TTradeFlag::HeavyArmor)},
        {TItemType::Armor, 2, 0, Ord(TTradeFlag::MediumArmor)},
        {TItemType::Armor, 4, 0, -1},
        {TItemType::Clothes, 3, 0, -1},
        {TItemType::Potion, 0, 5, Ord(TTradeFlag::HealingPotions)},
        {TItemType::Potion, 0, 0, Ord(TTradeFlag::OtherPotions)},
        {TItemType::HorseItem, 0, 0, Ord(TTradeFlag::HorseItems)},
        {TItemType::Sling, 0, 0, -1},
        {TItemType::Item, 0, 0, -1},
    };
    for (const Case& c : cases) {
        int32_t item = world.AddItem(c.type, [&c](TItems& i) {
            i.SubType = c.sub;
            i.dHit = c.hit;
        });
        // The value is read only when ItemTradeFlag returns true; without a flag the comparison
        // uses -1.
        uint8_t flag = 255;
        bool has = ItemTradeFlag(item, flag);
        EXPECT_EQ(has ? flag : -1, c.flag) << ItemTypeKeywords[Ord(c.type)] << " " << c.sub;
    }
}

// The neutral factor is checked before the alchemist joins, while slot 1 is still empty. The bonus
// value is a percentage on top of 1, so 25 gives 1.25.
TEST_F(Costs, PotionFactorOfAnAlchemistArmy) {
    world.SetBonus(TBonusType::tAlchemy, 25);
    EXPECT_FLOAT_EQ(GetArmyBonusFactor(Army), 1.0f);
    unit(Army, 1) = world.NewUnit(type);
    unit(Army, 1).BonusSet.Include(Ord(TBonusType::tAlchemy));
    EXPECT_FLOAT_EQ(GetArmyBonusFactor(Army), 1.25f);
}

} // namespace
