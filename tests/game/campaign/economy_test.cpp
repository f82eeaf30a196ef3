// Economy, support and recovery: support, income and upkeep, the daily gold step with the building
// economy, wages and dismissals, the hourly recovery and experience, and the services of a building.
#include "game/campaign/economy.h"
#include "game/core/content_keywords.h"
#include "tests/game/campaign/economy_fixture.h"

#include <functional>
#include <limits>
#include <vector>

namespace {

class MoneyTest : public EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        World(1, 2);
        UnitCostOptions.RecruitMaintenance = 10;
        UnitCostOptions.MercenaryMaintenance = 10;
    }
    TPersonage& Unit(int32_t army, THireCategory category, int32_t cost = 100) {
        TPersonage& u = AddUnit(army, 1);
        u.HireCategory = category;
        u.Cost = cost;
        return u;
    }
};

TEST_F(MoneyTest, SupportThreeWithFiveRecruitsPaysForTwo) {
    MapArmyDefs[1].SupportBase = 3;
    for (int n = 0; n < 5; ++n)
        Unit(1, n % 2 == 0 ? THireCategory::Recruit : THireCategory::CarriedRecruit);
    Unit(1, THireCategory::Companion); // a companion costs nothing
    RecalcArmySupport(1, -1);
    EXPECT_EQ(Num(MapArmy(1).Support), 3);
    EXPECT_EQ(Num(MapArmy(1).Upkeep), -20);
    EXPECT_EQ(Num(MapArmy(1).NetIncome), -20);
    EXPECT_FALSE(ArmyHasFreeSlot(1));
    MapArmy(1).Gold = 100;
    DailyEconomy(true);
    EXPECT_EQ(Num(MapArmy(1).Gold), 80);
}

TEST_F(MoneyTest, SupportAndIncomeComeFromTheDefinitionTheLeaderAndOwnedBuildings) {
    MapArmyDefs[1].SupportBase = 2;
    MapArmyDefs[1].Income = 4;
    DifficultyOptions[2].EnemySupport = 1;
    BonusValues[static_cast<int32_t>(TBonusType::tLeader)] = 2;
    Unit(1, THireCategory::Leader).BonusSet.Bits[static_cast<size_t>(TBonusType::tLeader) / 8] |=
        static_cast<uint8_t>(1u << (static_cast<size_t>(TBonusType::tLeader) % 8));
    MapArmy(1).Kind = akFeudal;
    MapBuildings[1].Kind = bkCastle; // a castle: support 3, income 10
    MapBuildings[1].SupportGiven = 3;
    MapBuildings[1].Income = 10;
    MapBuildings[1].ServiceFlags[ServiceOwnerPaysGarrison] = 1;
    Unit(Garrison(1), THireCategory::Mercenary); // a mercenary of the garrison: 10 a day
    MapBuildings[2].Kind = bkVillage; // a village whose tax time is ahead: no income, no support for kind 1
    MapBuildings[2].Income = 7;
    BuildingState(1).Owner = 1;
    BuildingState(2).Owner = 1;
    BuildingState(2).NextTaxTime = 100;
    RecalcArmySupport(1, -1);
    const TMapArmy& a = MapArmy(1);
    EXPECT_EQ(Num(a.Support), 2 + 1 + 2 + 3);
    EXPECT_EQ(Num(a.Income), 14);
    EXPECT_EQ(Num(a.CastleCount), 1);
    EXPECT_EQ(a.VillageCount, 1);
    EXPECT_EQ(Num(a.Upkeep), -10); // the garrison's mercenary (LeaderMaintenance is 0 here)
}

TEST_F(MoneyTest, BuildingAccessFollowsTheKindTable) {
    struct Case {
        uint8_t armyKind, buildingKind;
        bool gives;
    } cases[] = {{akFeudal, bkCastle, true},   {akFeudal, bkVillage, false}, {akChruch, bkChapel, true},
                 {akTrader, bkCamp, true},     {akBandits, bkCave, true},    {akHeretic, bkAltar, true},
                 {akPeasant, bkTavern, false}, {akCourier, bkTown, false},   {ArmyKindCount, bkPort, true},
                 {akGhosts, bkRuin, false}};
    MapBuildings[1].SupportGiven = 4;
    for (const Case& c : cases) {
        MapArmy(1).Kind = c.armyKind;
        MapBuildings[1].Kind = c.buildingKind;
        EXPECT_EQ(GetBuildingAccess(1, 1), c.gives ? 4 : 0) << int(c.armyKind) << " " << int(c.buildingKind);
    }
}

TEST_F(MoneyTest, AComputerArmyDismissesAnUnpaidUnitButTheHeroNever) {
    for (int32_t army : {1, 0}) {
        World(1, 0);
        Unit(army, THireCategory::Leader);
        Unit(army, THireCategory::Mercenary).Name = ShortString<40>("Mercenary");
        Unit(army, THireCategory::Recruit);
        MapArmy(army).Support = 5;
        MapArmy(army).Income = 5;
        MapArmy(army).Gold = 0;
        UnitCostOptions.MercenaryMaintenance = 10;
        DailyEconomy(true);
        if (army == 1) {
            EXPECT_EQ(MapArmy(1).UnitCount, 2);
            EXPECT_EQ(ArmyUnit(1, 1).HireCategory,
                      THireCategory::Leader); // the leader stays whatever it is owed
            EXPECT_EQ(ArmyUnit(1, 2).HireCategory, THireCategory::Recruit);
        } else {
            EXPECT_EQ(MapArmy(0).UnitCount, 3);
            EXPECT_EQ(ArmyUnit(0, 2).Debt, 10);
        }
        EXPECT_EQ(Num(MapArmy(army).Gold), 0);
    }
}

TEST_F(MoneyTest, UnpaidWagesGrowClearAndHoldAtTheLimit) {
    struct Case {
        int16_t debt;
        int32_t gold;
        int16_t expected;
    } cases[] = {{0, 0, 10}, {5, 0, 15}, {32760, 0, 32767}, {32767, 0, 32767}, {40, 100, 0}};
    for (const Case& c : cases) {
        World(0, 0);
        Unit(0, THireCategory::Mercenary).Debt = c.debt;
        MapArmy(0).Gold = c.gold;
        DailyEconomy(true);
        EXPECT_EQ(ArmyUnit(0, 1).Debt, c.expected) << c.debt;
    }
}

TEST_F(MoneyTest, IncomeByDifficultyAndTheReserveCap) {
    DifficultyOptions[2].EnemyIncome = 150;
    CastleGoldReservePercent = 200;
    MapStoryHeader.EconomyPreRun = 1;
    MapBuildings[1].Income = 10;
    MapBuildings[1].ServiceFlags[ServiceFortified] = 1;
    BuildingState(1).Owner = 1;
    EXPECT_EQ(GetBuildingIncome(1, 1), 15);
    EXPECT_EQ(BuildingReserve(1), 30);
    const int16_t expected[] = {15, 30, 30};
    for (int16_t stored : expected) {
        DailyEconomy(true);
        EXPECT_EQ(BuildingState(1).StoredGold, stored);
    }
    EXPECT_EQ(BuildingState(1).IncomeAverage, 4); // 15 div 7 = 2, (12 + 15) div 7 = 3, (18 + 15) div 7 = 4
    BuildingState(1).StoredGold = 90;             // above the reserve: cut, nothing added
    DailyEconomy(true);
    EXPECT_EQ(BuildingState(1).StoredGold, 30);
}

TEST_F(MoneyTest, StoredGoldAndTheAveragesHoldAtTheLimitOfTheirFields) {
    MapStoryHeader.EconomyPreRun = 1;
    CastleGoldReservePercent = 20000; // a reserve of 51,000: beyond the 16-bit field
    MapBuildings[1].Income = 255;
    MapBuildings[1].ServiceFlags[ServiceFortified] = 1;
    BuildingState(1).Owner = 1;
    BuildingState(1).StoredGold = 32700;
    BuildingState(1).IncomeAverage = 32700;
    DailyEconomy(false); // a pre-run sums the average
    EXPECT_EQ(BuildingState(1).StoredGold, 32767);
    EXPECT_EQ(BuildingState(1).IncomeAverage, 32767);
}

// Gold is held at the limits of its 32-bit field: income at the top, wages at the bottom, and the income
// of a building whose percentage is out of all proportion.
TEST_F(MoneyTest, GoldHoldsAtTheLimitsOfItsField) {
    constexpr int32_t Top = std::numeric_limits<int32_t>::max(), Low = std::numeric_limits<int32_t>::min();
    DifficultyOptions[2].EnemyIncome = 1000000000;
    MapBuildings[1].Income = 255;
    BuildingState(1).Owner = 1;
    EXPECT_EQ(GetBuildingIncome(1, 1), Top);
    MapArmy(1).Gold = Top - 5;
    DailyEconomy(false);
    EXPECT_EQ(Num(MapArmy(1).Gold), Top);

    BuildingState(1).Owner = -1;
    Unit(1, THireCategory::Recruit);
    Unit(1, THireCategory::Recruit);
    RecalcArmySupport(1, -1);
    MapArmy(1).Gold = Low + 1;
    DailyEconomy(true);
    EXPECT_EQ(Num(MapArmy(1).Gold), 0);
}

TEST_F(MoneyTest, WithoutTheBuildingEconomyTheOwnerIsPaidDirectly) {
    MapBuildings[1].Income = 10;
    MapBuildings[2].Income = 10;
    MapBuildings[2].Kind = bkVillage;
    BuildingState(1).Owner = 1;
    BuildingState(2).Owner = 1;
    BuildingState(2).NextTaxTime = 50; // a village before its tax time
    DailyEconomy(false);
    EXPECT_EQ(Num(MapArmy(1).Gold), 10);
}

TEST_F(MoneyTest, AVillagePassesItsGoldToTheStrongestDependentEvenOnItsOwnCell) {
    MapStoryHeader.EconomyPreRun = 1;
    CastleGoldReservePercent = 200;
    MapBuildings[1].Kind = bkVillage; // the village
    MapBuildings[2].Kind = bkCastle;  // the castle, on the same cell
    MapBuildings[2].Income = 10;
    MapBuildings[2].ServiceFlags[ServiceFortified] = 1;
    BuildingDependents[1] = {2};
    BuildingState(1).Owner = BuildingState(2).Owner = 1;
    BuildingState(1).StoredGold = 20;
    MapArmy(Garrison(2)).Strength = 300;
    DailyEconomy(true);
    EXPECT_EQ(BuildingState(1).InfluenceSource, 2);
    EXPECT_EQ(BuildingState(2).StoredGold, 20); // 10 of its own + 20, cut to the reserve of 20
    EXPECT_EQ(BuildingState(1).StoredGold, 0);
    EXPECT_EQ(BuildingState(2).TransferAverage, 20 / 7);
    EXPECT_EQ(Num(MapArmy(Garrison(1)).Gold), 0);
    BuildingState(2).Owner = 0; // another owner: no transfer
    DailyEconomy(true);
    EXPECT_EQ(BuildingState(1).InfluenceSource, 0);
}

TEST_F(MoneyTest, HealthRecoversSlowlyWhenLowAndQuicklyWhenNearlyFull) {
    struct Case {
        int16_t health;
        int32_t hour;
        int16_t expected;
    } cases[] = {{40, 10, 41}, {40, 11, 40}, {95, 11, 98},  {98, 12, 100},
                 {80, 13, 81}, {1, 10, 1},   {100, 10, 100}};
    for (const Case& c : cases) {
        World(0, 0);
        AddUnit(0, 1, c.health);
        MapTime = c.hour * TicksPerHour;
        HourlyUnitRecovery();
        EXPECT_EQ(ArmyUnit(0, 1).CurHits, c.expected) << c.health << " at " << c.hour;
    }
}

TEST_F(MoneyTest, AWoundDayHealsAfterItsTime) {
    World(0, 0);
    TPersonage& u = AddUnit(0, 1);
    // Two wounds of four take half the full hits.
    u.Wounds = 2;
    u.WoundLimit = 4;
    u.FullHits = 100;
    u.Stat[0] = 50;
    u.CurHits = 50;
    MapTime = 2 * TicksPerDay;
    HourlyUnitRecovery();
    EXPECT_EQ(u.Wounds, 2);
    EXPECT_EQ(u.Stat[0], 50);
    MapTime += 1;
    HourlyUnitRecovery();
    EXPECT_EQ(u.Wounds, 1);
    EXPECT_EQ(Num(u.WoundTime), MapTime);
    EXPECT_EQ(u.Stat[0], 75); // the healed day gives back its share of the full hits
}

TEST_F(MoneyTest, ExperienceByArmyKindAndTheHerosLastStep) {
    struct Case {
        int32_t owner, army;
        int64_t sinceStep;
        int32_t expected;
    } cases[] = {
        {0, 1, 0, 1},       // a field army: FieldArmyXpGain div 10
        {1, 2, 0, 3},       // a garrison: GarrisonXpGain div 10
        {0, 2, 3599999, 5}, // the hero's garrison within six hours of the hero's last step
        {0, 2, 3600000, 0}, // and after them
        {0, 0, 0, 0},       // never the hero's army
    };
    for (const Case& c : cases) {
        World(1, 1);
        DifficultyOptions[2].EnemyExperienceGrowth = 24; // always
        MapStoryHeader.FieldArmyXpGain = 10;
        MapStoryHeader.GarrisonXpGain = 30;
        MapStoryHeader.HeroGarrisonXpGain = 50;
        BuildingState(1).Owner = c.owner;
        TPersonage& u = AddUnit(c.army, 1);
        HeroLastStepTime = 5 * TicksPerDay;
        MapTime = HeroLastStepTime + c.sinceStep;
        HourlyUnitRecovery();
        EXPECT_EQ(u.Experience, c.expected) << c.army << " " << c.sinceStep;
    }
}

TEST_F(MoneyTest, TheHourlyRecoveryRecountsAnArmyWhoseUnitsItChanged) {
    World(2, 0);
    DifficultyOptions[2].EnemyExperienceGrowth = 24; // always
    MapStoryHeader.FieldArmyXpGain = 10;
    // The wounded unit of army 1 recovers a hit point: its army is recounted from its units' ratings.
    AddUnit(1, 1, 40);
    AddUnit(1, 1);
    MapArmy(1).Strength = 7;
    MapArmy(2).Strength = 7; // no unit of army 2 changes: its summary is left as it is
    MapArmy(2).Active = 0;
    AddUnit(2, 1, 40);
    MapTime = 10 * TicksPerHour;
    HourlyUnitRecovery();
    EXPECT_EQ(ArmyUnit(1, 1).CurHits, 41);
    EXPECT_EQ(MapArmy(1).Strength, 200);
    EXPECT_EQ(MapArmy(1).WoundedPercent, 30); // 141 of 200 hits
    EXPECT_EQ(MapArmy(2).Strength, 7);
}

TEST_F(MoneyTest, OneServiceFlagPerRow) {
    struct Case {
        const char* name;
        std::function<void()> setup;
        uint16_t expected;
    } cases[] = {
        {"healing needed",
         [] {
             MapBuildings[1].ServiceSettings[SettingHealing] = 1;
             BuildingState(1).HealingOpen = 1;
             AddUnit(1, 1, 50);
         },
         1},
        {"healing offered",
         [] {
             MapBuildings[1].ServiceSettings[SettingHealing] = 1;
             BuildingState(1).HealingOpen = 1;
             AddUnit(1, 1, 100);
         },
         2},
        {"healing closed", [] { MapBuildings[1].ServiceSettings[SettingHealing] = 1; }, 0},
        {"hostile service",
         [] {
             // The hero owns the building and is hostile to army 1, which is friendly to him.
             MapBuildings[1].ServiceSettings[SettingHostileService] = 1;
             BuildingState(1).Owner = 0;
             ArmyRelation(0, 1).Relation = -20;
             ArmyRelation(1, 0).Relation = 20;
         },
         4},
        {"tax due",
         [] {
             MapBuildings[1].ServiceFlags[ServiceTax] = 1;
             BuildingState(1).Owner = 1;
         },
         8},
        {"tax ahead",
         [] {
             MapBuildings[1].ServiceFlags[ServiceTax] = 1;
             BuildingState(1).Owner = 1;
             BuildingState(1).NextTaxTime = MapTime + 1;
         },
         16},
        {"tax from a hostile building",
         [] {
             // Army 1 is hostile to the hero, who owns the building and is friendly to it.
             MapBuildings[1].ServiceFlags[ServiceTax] = 1;
             BuildingState(1).Owner = 0;
             ArmyRelation(1, 0).Relation = -20;
             ArmyRelation(0, 1).Relation = 20;
         },
         32 | 64},
        {"garrison services missing",
         [] {
             MapBuildings[1].ServiceFlags[ServiceFortified] = 1;
             MapBuildings[1].Owner = 1;
             AddUnit(Garrison(1), 1).GarrisonUnit = 1;
             AddUnit(Garrison(1), 1).GarrisonUnit = 3;
         },
         512 | 2048 | 4096 | 8192},
        {"stored gold",
         [] {
             MapStoryHeader.EconomyPreRun = 1;
             MapBuildings[1].ServiceFlags[ServiceFortified] = 1;
             MapBuildings[1].Owner = -1;
             BuildingState(1).Owner = 1;
             BuildingState(1).StoredGold = 5;
         },
         16384},
    };
    for (const Case& c : cases) {
        World(1, 1);
        MapTime = 1000;
        c.setup();
        EXPECT_EQ(GetBuildingServices(1, 1), c.expected) << c.name;
    }
}

TEST_F(MoneyTest, TheHeroSeesTaxOnlyWithTheFeudalBonus) {
    MapBuildings[1].ServiceFlags[ServiceTax] = 1;
    BuildingState(1).Owner = 0;
    TPersonage& hero = AddUnit(0, 1);
    EXPECT_EQ(GetBuildingServices(1, 0), 0);
    hero.BonusSet.Bits[static_cast<size_t>(TBonusType::tFeudal) / 8] |=
        static_cast<uint8_t>(1u << (static_cast<size_t>(TBonusType::tFeudal) % 8));
    EXPECT_EQ(GetBuildingServices(1, 0), 8);
}

} // namespace
