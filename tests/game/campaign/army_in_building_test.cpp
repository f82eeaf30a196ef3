// Computer armies inside buildings: stored gold, selling, buying, healing, the garrison exchange, hiring,
// staying, and the guard around the steps.
#include "game/campaign/army_in_building.h"
#include "game/campaign/campaign_ai_guard.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/content_keywords.h"
#include "game/core/unit_rules.h"
#include "tests/game/campaign/economy_fixture.h"
#include "tools/worlds/unit_rule_fixtures.h"

#include <algorithm>
#include <vector>

namespace {

// Armies whose model the map view was asked to refresh.
std::vector<int32_t> models;

// A unit's stored kind byte.
constexpr uint8_t KindByte(TNature kind) {
    return static_cast<uint8_t>(kind);
}

// Army 1 inside building 1, which trades at the building's own prices. Items 1..5 are swords of 100 gold
// that add nothing until a test gives them attack; `fighter` is a unit type of the unit rules' fixtures
// that wields any one-handed weapon.
class InBuildingTest : public EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        models.clear();
        World(1, 1);
        world.SetBonus(TBonusType::bSword, 20);
        for (int32_t i = 1; i <= 5; ++i)
            world.AddItem(TItemType::Sword, [](TItems& item) { item.Cost = 100; });
        fighter = world.AddType();
        MapArmy(1).Building = 1;
        MapArmy(1).Kind = 1;
        InstallFakes();
    }
    // The map view's model refresh (World puts the map view's defaults back).
    static void InstallFakes() {
        CampaignView.UpdateArmyModel = [](int32_t army) { models.push_back(army); };
    }
    // A shop trading weapons, which it buys and sells at percent of their cost (before the seven tenths a
    // seller receives). It is the hero's, with whom army 1 stands at 0: no mark-up for strangers.
    static TMapBuilding& Shop(uint8_t percent = 100) {
        BuildingState(1).Owner = 0;
        TMapBuilding& d = MapBuildings[1];
        d.ServiceFlags[ServiceShop] = 1;
        d.TradeFlags[Ord(TTradeFlag::MeleeWeapons)] = 1;
        d.PricePercents[0] = percent;
        return d;
    }
    static void Bag(std::initializer_list<int32_t> items) {
        ArmyBag(1) = TIntArray{0};
        ArmyBag(1).insert(ArmyBag(1).end(), items);
        MapArmy(1).BagCount = static_cast<int32_t>(items.size());
    }
    static int32_t* Stock() { return BuildingState(1).Stock; }
    // A sword of 100 gold that adds the attack.
    int32_t Sword(int16_t attack) {
        return world.AddItem(TItemType::Sword, [attack](TItems& item) {
            item.Cost = 100;
            item.Abs[2] = attack;
        });
    }
    // A fighter of the level in army 1's next slot, the sword in its hand (0: empty-handed).
    TPersonage& Fighter(int32_t sword, int32_t level = 1) {
        TMapArmy& a = MapArmy(1);
        TPersonage& u = ArmyUnit(1, a.UnitCount + 1);
        u = world.NewUnit(fighter, level);
        u.Item[0] = sword;
        TItemList displaced;
        RecalcUnit(u, RecalcKeep, -1, displaced);
        a.UnitCount = static_cast<uint8_t>(a.UnitCount + 1);
        return u;
    }

    RulesWorld world;
    int32_t fighter = 0;
};

// The building pays seven tenths of its percentage of the cost (100 gold): 70 at 100 percent, 69 at 99,
// 50 at 71 (49.7) and 1 at 1 (0.7).
TEST_F(InBuildingTest, TheArmySellsByItsMeansAndThePriceRatio) {
    struct Case {
        int32_t gold, net;
        uint8_t percent;
        int32_t price, sold;
    } cases[] = {
        {2000, 0, 100, 70, 0},   // means of 2,000: nothing
        {1500, 100, 100, 70, 0}, // gold + 5 x net income of 2,000
        {200, 0, 1, 1, 3},       // below 250: the whole bag at any price
        {400, 0, 71, 50, 2},     // below 500 at half the cost, until the gold reaches 500
        {1500, 0, 99, 69, 0},    // below 2,000 needs seven tenths of the cost
        {1500, 0, 100, 70, 3},
    };
    for (const Case& c : cases) {
        Shop(c.percent);
        MapArmy(1).Gold = c.gold;
        MapArmy(1).NetIncome = c.net;
        std::fill(Stock(), Stock() + BuildingStockSlots, 0);
        Bag({1, 2, 3});
        AI_Army_MoveInBuilding(1);
        EXPECT_EQ(Num(MapArmy(1).BagCount), 3 - c.sold) << c.gold << " " << int(c.percent);
        EXPECT_EQ(ArmyBag(1).size(), static_cast<size_t>(4 - c.sold));
        EXPECT_EQ(Num(MapArmy(1).Gold), c.gold + c.sold * c.price) << c.gold << " " << int(c.percent);
        EXPECT_EQ(std::count_if(Stock(), Stock() + BuildingStockSlots, [](int32_t e) { return e > 0; }),
                  c.sold);
    }
}

TEST_F(InBuildingTest, AFullShopPaysButDoesNotShowTheItemAndFixedItemsAreNeverBought) {
    Shop();
    std::fill(Stock(), Stock() + BuildingStockSlots, -2);
    Items[2].Abs[2] = 4; // would arm the empty-handed fighter
    Fighter(0);
    Bag({1});
    AI_Army_MoveInBuilding(1);
    EXPECT_EQ(Num(MapArmy(1).Gold), 70);
    EXPECT_EQ(Num(MapArmy(1).BagCount), 0);
    EXPECT_EQ(std::count(Stock(), Stock() + BuildingStockSlots, -2), BuildingStockSlots);
    MapArmy(1).Gold = 1000; // a shop of fixed items sells nothing to computer armies
    AI_Army_MoveInBuilding(1);
    EXPECT_EQ(Num(MapArmy(1).Gold), 1000);
    EXPECT_EQ(ArmyUnit(1, 1).Item[0], 0);
}

TEST_F(InBuildingTest, BuyingGoesFromTheDearestAtPricesStrictlyBelowTheGoldToWhoGainsMost) {
    Shop();
    for (int32_t i : {1, 2, 3})
        Items[i].Abs[2] = 6;
    Items[1].Cost = 10;
    Items[2].Cost = 30;
    Items[3].Cost = 20;
    Stock()[0] = 1;
    Stock()[1] = 2;
    Stock()[2] = 3;
    const int32_t strong = Sword(9), fair = Sword(4), poor = Sword(1);
    Fighter(strong);
    Fighter(fair);
    Fighter(poor);
    Fighter(0).CurHits = 0; // dead: never equipped, though it would gain most
    ASSERT_GT(TryEquipUnitItem(1, 3, 3), TryEquipUnitItem(1, 2, 3));
    ASSERT_GT(TryEquipUnitItem(1, 2, 3), 0);
    MapArmy(1).Gold = 30;
    AI_Army_MoveInBuilding(1);
    EXPECT_EQ(Num(MapArmy(1).Gold), 10); // 30 is not below 30; 20 is; then 10 is not below 10
    EXPECT_EQ(Stock()[0], 2);
    EXPECT_EQ(Stock()[1], 0);
    EXPECT_EQ(Stock()[2], 1);
    EXPECT_EQ(ArmyUnit(1, 3).Item[0], 3);
    EXPECT_EQ(ArmyBag(1), (TIntArray{0, poor})); // what came off the hand goes into the bag
    EXPECT_EQ(ArmyUnit(1, 1).Item[0], strong);
    EXPECT_EQ(ArmyUnit(1, 2).Item[0], fair);
    EXPECT_EQ(ArmyUnit(1, 4).Item[0], 0);
    EXPECT_TRUE(models.empty()); // unit 3 took it, not the leader
}

TEST_F(InBuildingTest, AnItemNobodyGainsFromStaysAndTheLeadersPurchaseRefreshesTheModel) {
    Shop();
    Items[1].Abs[2] = 2;
    Items[2].Abs[2] = 4;
    Stock()[0] = 1;
    Stock()[1] = 2;
    TPersonage& leader = Fighter(Sword(9));
    MapArmy(1).Gold = 500;
    AI_Army_MoveInBuilding(1);
    EXPECT_EQ(Num(MapArmy(1).Gold), 500);
    EXPECT_EQ(Stock()[0], 1);
    EXPECT_TRUE(models.empty());
    leader.Item[0] = 0; // empty-handed, the leader takes the first sword and then the better one
    TItemList displaced;
    RecalcUnit(leader, RecalcKeep, -1, displaced);
    AI_Army_MoveInBuilding(1);
    EXPECT_EQ(Num(MapArmy(1).Gold), 300);
    EXPECT_EQ(leader.Item[0], 2);
    EXPECT_EQ(ArmyBag(1), (TIntArray{0, 1}));
    EXPECT_EQ(models, (std::vector<int32_t>{1}));
}

TEST_F(InBuildingTest, HealingGoesWeakestFirstUntilTheGoldRunsOut) {
    MapBuildings[1].ServiceSettings[SettingHealing] = 1;
    UnitHealOptions.PeasantHealing = 10;
    UnitHealOptions.HealingCostPercent = 0;
    UnitHealOptions.MinHealingCost = 40; // every wounded unit costs 40
    UnitHealOptions.UnitLevelPercent = 0;
    for (int32_t level : {3, 1, 2})
        Fighter(0, level);
    ASSERT_LT(ArmyUnit(1, 2).Strength, ArmyUnit(1, 3).Strength);
    ASSERT_LT(ArmyUnit(1, 3).Strength, ArmyUnit(1, 1).Strength);
    for (int32_t q = 1; q <= 3; ++q)
        ArmyUnit(1, q).CurHits = static_cast<int16_t>(ArmyUnit(1, q).Stat[0] / 2);
    MapArmy(1).WoundedPercent = 50;
    MapArmy(1).Gold = 90;
    AI_Army_MoveInBuilding(1);
    EXPECT_EQ(ArmyUnit(1, 1).CurHits, ArmyUnit(1, 1).Stat[0] / 2);
    EXPECT_EQ(ArmyUnit(1, 2).CurHits, ArmyUnit(1, 2).Stat[0]);
    EXPECT_EQ(ArmyUnit(1, 3).CurHits, ArmyUnit(1, 3).Stat[0]);
    EXPECT_EQ(Num(MapArmy(1).Gold), 10);
}

TEST_F(InBuildingTest, TheOwnerExchangesWithTheGarrisonOnlyWithEnoughMatches) {
    struct Case {
        int32_t owner, typeSeven, typeEight;
        bool exchanged;
    } cases[] = {
        {1, 3, 0, false}, // 3 matches: T div 2 = 3 is not below 3
        {1, 2, 2, true},  // 4 matches
        {-1, 2, 2, false} // not the owner
    };
    for (const Case& c : cases) {
        World(1, 1);
        TMapBuilding& d = MapBuildings[1];
        d.Kind = bkCastle;
        d.ServiceFlags[ServiceHireSlots] = 1;
        d.ServiceFlags[ServiceOwnerPaysGarrison] = 1;
        d.HireSlotDefs[0].UnitType = 7;
        d.HireSlotDefs[0].MaxCount = 4;
        d.HireSlotDefs[0].GarrisonSlot = 1;
        d.HireSlotDefs[1].UnitType = 8;
        d.HireSlotDefs[1].MaxCount = 3;
        d.HireSlotDefs[1].GarrisonSlot = 1;
        BuildingState(1).Owner = c.owner;
        MapArmy(1).Building = 1;
        MapArmy(1).Kind = 1;
        for (int32_t n = 0; n < c.typeSeven + c.typeEight; ++n)
            AddUnit(Garrison(1), n < c.typeSeven ? 7 : 8, 100, 500).FormationRow = 22;
        for (int n = 0; n < 2; ++n)
            AddUnit(1, 2, 100, 100).FormationRow = 11;
        AI_Army_MoveInBuilding(1);
        for (int32_t p = 1; p <= 2; ++p) {
            EXPECT_EQ(ArmyUnit(1, p).Strength, c.exchanged ? 500 : 100) << c.owner << " " << c.typeSeven;
            EXPECT_EQ(ArmyUnit(1, p).FormationRow, 11);
        }
        EXPECT_EQ(ArmyUnit(Garrison(1), 1).Strength, c.exchanged ? 100 : 500);
        EXPECT_EQ(ArmyUnit(Garrison(1), 1).FormationRow, 22);
    }
}

class HiringTest : public InBuildingTest {
protected:
    void SetUp() override {
        InBuildingTest::SetUp();
        TMapBuilding& d = MapBuildings[1];
        d.ServiceFlags[ServiceHireSlots] = 1;
        d.HireSlotDefs[0].UnitType = 5;
        d.HireSlotDefs[0].OpenToAI = 1;
        d.HireSlotDefs[0].HireCategory =
            StoredHireCategory(THireCategory::Mercenary); // a mercenary without upkeep
        UnitCostOptions.RecruitHiring = UnitCostOptions.MercenaryHiring = UnitCostOptions.LeaderHiring = 100;
        BuildingState(1).HireSlots[0].UnitType = 5;
        BuildingState(1).HireSlots[0].Available = 2;
        UnitTypes[5].Kind = KindByte(TNature::Military);
        UnitTypes[5].MainAction = acMelee;
        UnitTypes[5].Strength = 50;
        UnitTypes[5].Cost = 10;
        MapArmy(1).Gold = 100;
    }
};

TEST_F(HiringTest, TheArmyHiresWhatItsLeaderPrefersWhileItCanPay) {
    AddUnit(1, 1).Kind = KindByte(TNature::Military);
    AI_Army_MoveInBuilding(1);
    EXPECT_EQ(MapArmy(1).UnitCount, 3);
    EXPECT_EQ(ArmyUnit(1, 3).Index, 5);
    EXPECT_EQ(Num(BuildingState(1).HireSlots[0].Available), 0);
    EXPECT_EQ(Num(MapArmy(1).Gold), 80);
}

TEST_F(HiringTest, TwelveUnitsOrAnUnlistedLeaderHireNothing) {
    for (int32_t units : {12, 1}) {
        World(1, 1);
        SetUp();
        for (int32_t n = 0; n < units; ++n)
            AddUnit(1, 1).Kind = KindByte(units == 12 ? TNature::Military : TNature::People);
        AI_Army_MoveInBuilding(1);
        EXPECT_EQ(MapArmy(1).UnitCount, units);
        EXPECT_EQ(Num(MapArmy(1).Gold), 100);
    }
}

TEST_F(HiringTest, TheLeadersKindGivesTheBaseScoreOfTheOfferedKind) {
    struct Case {
        TNature leader, offered;
        bool owner;
        int32_t base;
    } cases[] = {
        {TNature::Beast, TNature::Animal, false, 10},    {TNature::Recruit, TNature::Hiler, false, 5},
        {TNature::Recruit, TNature::Military, false, 0}, {TNature::Military, TNature::Chruchman, false, 5},
        {TNature::Hero, TNature::Chruchman, false, 7},   {TNature::Leader, TNature::Garrison, true, 5},
        {TNature::Leader, TNature::Garrison, false, 0},  {TNature::Military, TNature::Garrison, true, 0},
        {TNature::Heretic, TNature::Rogue, false, 7},    {TNature::Necromant, TNature::Heretic, false, 6},
        {TNature::Lich, TNature::Necromant, false, 2},   {TNature::Lich, TNature::Undead, false, 10},
        {TNature::Vampire, TNature::Vampire, false, 0}, // a leader kind the table does not list
    };
    for (const Case& c : cases) {
        World(1, 1);
        SetUp();
        UnitTypes[5].Kind = KindByte(c.offered);
        UnitTypes[5].MainAction = acNone; // no share of the army's attack kinds
        BuildingState(1).Owner = c.owner ? 1 : 0;
        AddUnit(1, 1).Kind = KindByte(c.leader);
        EXPECT_EQ(ScoreHireSlot(1, 1, 1, MakeAttackTally(1)), c.base * 50)
            << NatureKeywords[KindByte(c.leader)] << " " << NatureKeywords[KindByte(c.offered)];
    }
}

// A roster whose first twelve slots are taken while its count says one: the hire finds no free slot, and
// nothing is paid or taken from the building.
TEST_F(HiringTest, HiringStopsWhenAHireAddsNoUnit) {
    AddUnit(1, 1).Kind = KindByte(TNature::Military);
    for (int32_t q = 2; q <= 12; ++q)
        ArmyUnit(1, q).Index = 1;
    AI_Army_MoveInBuilding(1);
    EXPECT_EQ(MapArmy(1).UnitCount, 1);
    EXPECT_EQ(ArmyUnit(1, 13).Index, 0);
    EXPECT_EQ(Num(BuildingState(1).HireSlots[0].Available), 2);
    EXPECT_EQ(Num(MapArmy(1).Gold), 100);
}

TEST_F(HiringTest, AMeleeOfferScoresAQuarterWithFiveMeleeUnits) {
    struct Case {
        int32_t melee, expected;
    } cases[] = {{4, 8 * 50}, {5, 2 * 50}}; // e = 10 x S div (S4 + 100), then div 4 with five
    for (const Case& c : cases) {
        World(1, 1);
        SetUp();
        for (int32_t n = 0; n < c.melee; ++n)
            AddUnit(1, 1).Kind = KindByte(TNature::Military);
        EXPECT_EQ(ScoreHireSlot(1, 1, 1, MakeAttackTally(1)), c.expected) << c.melee;
    }
}

TEST_F(HiringTest, HireClassesCheckSupportAndUpkeep) {
    AddUnit(1, 1).Kind = KindByte(TNature::Military);
    struct Case {
        THireCategory hireClass;
        int32_t support, gold, net;
        bool wanted;
    } cases[] = {
        {THireCategory::Recruit, 1, 100, 0, true}, // recruits need free support
        {THireCategory::Recruit, 0, 100, 0, false},
        {THireCategory::Mercenary, 0, 100, 0, true}, // mercenaries: gold - price + 5 x (net - upkeep)
        {THireCategory::Mercenary, 0, 100, -20, false},
        {THireCategory::Leader, 0, 1, 0, false}, // the price must be below the gold
    };
    UnitCostOptions.MercenaryMaintenance = 50;
    for (const Case& c : cases) {
        MapBuildings[1].HireSlotDefs[0].HireCategory = StoredHireCategory(c.hireClass);
        MapArmy(1).Support = c.support;
        MapArmy(1).ClassCounts[0] = 0;
        MapArmy(1).Gold = c.gold;
        MapArmy(1).NetIncome = c.net;
        EXPECT_EQ(ScoreHireSlot(1, 1, 1, MakeAttackTally(1)) > 0, c.wanted)
            << int(c.hireClass) << " " << c.net;
    }
}

TEST_F(InBuildingTest, GhostsSettleHiddenUnlessTheyHaveATargetWithoutScanning) {
    struct Case {
        uint8_t maySettle;
        TArmyTargetKind targetKind;
        uint8_t scanning, kind, hidden;
    } cases[] = {
        {1, TArmyTargetKind::None, 0, 13, 1},     // Ghosts settle and hide
        {1, TArmyTargetKind::None, 0, 9, 0},      // Bandits settle but stay visible
        {1, TArmyTargetKind::Building, 0, 13, 0}, // a target without scanning: no stay
        {1, TArmyTargetKind::Building, 1, 13, 1},
        {0, TArmyTargetKind::None, 0, 13, 0}, // the definition does not allow it
    };
    for (const Case& c : cases) {
        World(1, 1);
        InstallFakes();
        MapBuildings[1].Kind = bkRuin;
        MapArmyDefs[1].MaySettle = c.maySettle;
        ArmyBehaviorOptions[c.kind].BuildingKinds = 1u << bkRuin;
        ArmyBehaviorOptions[c.kind].StayTime = 240;
        TMapArmy& a = MapArmy(1);
        a.Building = 1;
        a.Kind = c.kind;
        a.TargetKind = c.targetKind;
        a.KeepsScanning = c.scanning;
        models.clear();
        // The army's definition kind is active around the clock; its wait keeps it on its cell.
        ArmyBehaviorOptions[static_cast<size_t>(MapArmyDefs[1].Kind)].ActivityHalfWidth = 1440;
        ArmyPathTrackers = std::vector<TPF_Tracker>(2);
        MapTime = 1000;
        AI_Army_MoveInBuilding(1);
        EXPECT_EQ(a.Hidden, c.hidden) << int(c.kind) << int(c.targetKind);
        EXPECT_EQ(models.size(), static_cast<size_t>(c.hidden));
        const bool stays = c.maySettle != 0 && (c.targetKind == TArmyTargetKind::None || c.scanning != 0);
        EXPECT_EQ(a.WaitKind, stays ? TArmyWaitKind::InBuilding : TArmyWaitKind::None)
            << int(c.kind) << int(c.targetKind);
        EXPECT_EQ(Num(a.WaitUntil), stays ? 1000 + 240 * TicksPerMinute : 0);
    }
}

TEST_F(InBuildingTest, TheOwnerTakesTheStoredGoldWithTheBuildingEconomy) {
    MapStoryHeader.EconomyPreRun = 1;
    BuildingState(1).Owner = 1;
    BuildingState(1).StoredGold = 50;
    MapArmy(Garrison(1)).Gold = 50;
    AI_Army_MoveInBuilding(1);
    EXPECT_EQ(Num(MapArmy(1).Gold), 50);
    EXPECT_EQ(BuildingState(1).StoredGold, 0);
    EXPECT_EQ(Num(MapArmy(Garrison(1)).Gold), 0);
}

TEST_F(InBuildingTest, AFaultIsReportedOnlyInWindowedModeAndTheGameGoesOn) {
    for (bool windowed : {false, true}) {
        view = &InstallFakeCampaignView();
        ResetCampaignAIGuard();
        CampaignAIReport.Windowed = windowed ? +[] { return true; } : +[] { return false; };
        MapArmy(1).Building = 7; // no such building
        EXPECT_NO_THROW(AI_Army_MoveInBuilding(1));
        ASSERT_EQ(view->Boxes.size(), windowed ? 1u : 0u);
        if (windowed) {
            EXPECT_EQ(view->Boxes[0].Caption, "Main AI Error");
            EXPECT_EQ(view->Boxes[0].Text.rfind("AI_Army_MoveInBuilding, time ", 0), 0u);
            EXPECT_NE(view->Boxes[0].Text.find(", army #1 , building #7 "), std::string::npos)
                << view->Boxes[0].Text;
        }
    }
}

TEST(SwapUnitsTest, EachRecordKeepsItsCell) {
    TPersonage a{}, b{};
    a.Index = 1;
    a.FormationRow = -2;
    a.FormationPlace = 3;
    b.Index = 2;
    b.FormationRow = 1;
    b.FormationPlace = 6;
    SwapUnits(a, b);
    EXPECT_EQ(a.Index, 2);
    EXPECT_EQ(b.Index, 1);
    EXPECT_EQ(a.FormationRow, -2);
    EXPECT_EQ(a.FormationPlace, 3);
    EXPECT_EQ(b.FormationRow, 1);
    EXPECT_EQ(b.FormationPlace, 6);
}

} // namespace
