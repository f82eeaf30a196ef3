// The campaign's answers to the unit rules (armies, buildings, relations, clock, gold and settings) on a
// small world built in code, and the unit rules that the campaign calls by default: units created,
// placed, levelled and priced through the campaign's own tables.
#include "engine/game_clock.h"
#include "game/campaign/ai_rules.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_pending.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/army_rules.h"
#include "game/core/campaign_services.h"
#include "game/core/unit_types.h"
#include "tools/worlds/unit_rule_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Checks that the services the campaign installs for the unit rules read and write the campaign's
// own tables. CampaignGlueTest builds a tiny world, installs the services and calls them through
// Campaign(), then compares the answers with the global records, or the records with what was
// written through a service. CampaignRulesTest adds unit types and runs the unit rules themselves,
// which reach the same records: creating, levelling, respawning and pricing units. The globals are
// shared, so the fixture resets them and puts the former services back. Val returns a copy, so the
// gtest macros, which take arguments by reference, do not bind to the field itself.
template <class T> T Val(T value) {
    return value;
}

// Hero 0, field armies 1 and 2, one building whose garrison is army 3.
class CampaignGlueTest : public testing::Test {
protected:
    void SetUp() override {
        // Takes out whatever services were installed and keeps them, so that TearDown can put them
        // back.
        previous = SetCampaignServices(nullptr);
        ResetCampaignState();
        ResetCampaignClock();
        ResetAIOptions();
        ResetCampaignSeams();
        InstallCampaignServices();
        ResetScenarioModule();
        MapArmyCount = 2;
        BuildingCount = GarrisonCount = 1;
        // Records 0 to 2 are the field armies and 3 is the garrison, so rosters and bags need four
        // entries. Path trackers, replan priorities, relations and group diplomacy below have
        // three, so a garrison's number must not be used to index them.
        MapArmies.assign(4, TMapArmy{});
        ArmyUnits.assign(4, TArmyRoster{});
        // A bag starts with a spare entry 0; its items begin at index 1.
        ArmyItems.assign(4, TIntArray{0});
        ArmyPathTrackers = std::vector<TPF_Tracker>(3);
        ReplanPriorities.assign(3, 0);
        RelationMatrix.assign(3, std::vector<TArmyRelation>(3));
        GroupDiplomacy.assign(3, std::vector<int32_t>(3, 0));
        // Buildings count from 1, so entry 0 is spare.
        BuildingStates.assign(2, TBuildingState{});
        MapBuildings.Reset(1);
        MapArmyDefs.Reset(2);
        MapArmyTexts.Reset(2);
        // Army 2 stays without a title, which gives the name test a scenario army with an empty
        // name.
        MapArmyTexts[1].Title = u"Grey Host";
    }
    void TearDown() override {
        ResetCampaignState();
        ResetCampaignClock();
        ResetAIOptions();
        ResetCampaignSetup();
        ResetCampaignSeams();
        ResetScenarioModule();
        // Put back last, after the campaign's own tables have been reset.
        SetCampaignServices(previous);
    }
    const TCampaignServices& Campaign() { return *CampaignServices(); }

    const TCampaignServices* previous = nullptr;
};

TEST_F(CampaignGlueTest, ArmiesAreTheCampaignsOwnRecords) {
    const TCampaignServices& s = Campaign();
    EXPECT_EQ(s.PlayerArmyIndex(), 0);
    EXPECT_TRUE(s.IsFieldArmy(0));
    EXPECT_TRUE(s.IsFieldArmy(2));
    EXPECT_FALSE(s.IsFieldArmy(3)); // the garrison
    EXPECT_FALSE(s.IsFieldArmy(-1));
    EXPECT_EQ(s.ScenarioArmyDefCount(), 2);
    EXPECT_EQ(s.ArmyLocalizedName(1), u"Grey Host");
    EXPECT_EQ(s.ArmyLocalizedName(2), u"");
    EXPECT_EQ(s.ArmyLocalizedName(0), u"");
    EXPECT_EQ(s.ArmyLocalizedName(7), u"");

    // A garrison is no field army, yet its unit count can be set like the others.
    s.SetArmyUnitCount(3, 4);
    EXPECT_EQ(MapArmy(3).UnitCount, 4);
    // A count above the limit is cut to 15 instead of being refused.
    s.SetArmyUnitCount(1, 40);
    EXPECT_EQ(MapArmy(1).UnitCount, 15);
    s.SetArmyUnitCount(9, 1); // no such army: nothing happens

    // The service hands out a pointer into the army's record, so what is written through it shows
    // up in MapArmy at once. Cells 0 and 17 are the two ends of the grid.
    int32_t* grid = s.ArmyFormation(2);
    ASSERT_NE(grid, nullptr);
    grid[0] = 1;
    grid[FormationCells - 1] = -1;
    EXPECT_EQ(Val(MapArmy(2).Formation[0]), 1);
    EXPECT_EQ(Val(MapArmy(2).Formation[17]), -1);
    *s.ArmyFormationMode(2) = 3;
    EXPECT_EQ(MapArmy(2).Byte296, 3);
    *s.ArmyGold(0) = 250;
    EXPECT_EQ(Val(MapArmy(0).Gold), 250);
    // The last record is 3, so 4 is the first number out of range. Callers get a null pointer for
    // it and have to check before writing.
    EXPECT_EQ(s.ArmyFormation(4), nullptr);
    EXPECT_EQ(s.ArmyFormationMode(4), nullptr);
    EXPECT_EQ(s.ArmyGold(-2), nullptr);
}

TEST_F(CampaignGlueTest, SummaryAndModelReachTheCampaign) {
    std::vector<int32_t> models;
    // The lambda below captures nothing and so cannot reach the local vector. A static pointer can
    // be used without a capture.
    static std::vector<int32_t>* seen = nullptr;
    seen = &models;
    CampaignView.UpdateArmyModel = [](int32_t army) { seen->push_back(army); };
    ArmyUnit(1, 1).Index = 3;
    ArmyUnit(1, 1).CurHits = 5;
    ArmyUnit(1, 1).Strength = 40;
    // Its CurHits stays 0, so it adds neither to the living count nor to the strength.
    ArmyUnit(1, 2).Index = 3; // dead
    Campaign().UpdateArmySummary(1);
    EXPECT_EQ(MapArmy(1).LivingCount, 1);
    EXPECT_EQ(Val(MapArmy(1).Strength), 40);
    Campaign().UpdateArmySummary(8); // no such army: ignored
    Campaign().UpdateArmyModel(2);
    Campaign().UpdateArmyModel(3); // a garrison has no model on the map
    EXPECT_EQ(models, (std::vector<int32_t>{2}));
}

TEST_F(CampaignGlueTest, HireSlotsComeFromTheStateAndTheCategoryFromTheDefinition) {
    BuildingState(1).HireSlots[2].UnitType = 7;
    BuildingState(1).HireSlots[2].Available = 3;
    MapBuildings[1].HireSlotDefs[2].HireCategory = StoredHireCategory(THireCategory::Mercenary);
    THireOffer offer;
    // The service counts slots from 1, so slot 3 is index 2 in both the state and the definition.
    // Unit type and number come from the state, the category from the definition.
    ASSERT_TRUE(Campaign().BuildingHireSlot(1, 3, offer));
    EXPECT_EQ(offer.UnitType, 7);
    EXPECT_EQ(offer.Available, 3);
    EXPECT_EQ(offer.Category, THireCategory::Mercenary);
    // An empty slot still answers true. False is kept for a slot outside 1 to 9 or a building that
    // does not exist.
    EXPECT_TRUE(Campaign().BuildingHireSlot(1, 9, offer));
    EXPECT_FALSE(Campaign().BuildingHireSlot(1, 10, offer));
    EXPECT_FALSE(Campaign().BuildingHireSlot(1, 0, offer));
    EXPECT_FALSE(Campaign().BuildingHireSlot(2, 1, offer));
    EXPECT_FALSE(Campaign().BuildingHireSlot(-1, 1, offer));
}

TEST_F(CampaignGlueTest, TradeFlagsFollowTheDefinitionsOrder) {
    TMapBuilding& d = MapBuildings[1];
    d.TradeFlags[2] = 1;  // staves, wands and books
    d.TradeFlags[3] = 1;  // guns and cannon
    d.TradeFlags[14] = 1; // other potions
    d.HorseTradeFlags[1] = 1;
    const uint8_t percents[4] = {50, 60, 70, 80};
    std::copy(std::begin(percents), std::end(percents), d.PricePercents);
    d.FifthPricePercent = 90;
    TBuildingTrade trade;
    ASSERT_TRUE(Campaign().BuildingTrade(1, trade));
    // Starts with every flag at 0, so comparing the whole array also catches a flag that landed in
    // the wrong place.
    std::array<uint8_t, TradeFlagCount> expected{};
    expected[static_cast<size_t>(TTradeFlag::Staves)] = 1;
    expected[static_cast<size_t>(TTradeFlag::Guns)] = 1;
    expected[static_cast<size_t>(TTradeFlag::OtherPotions)] = 1;
    // The horse flags sit in an array of their own in the definition; setting the second of them
    // is enough to raise this single flag.
    expected[static_cast<size_t>(TTradeFlag::HorseItems)] = 1;
    EXPECT_EQ(trade.Flags, expected);
    EXPECT_EQ(trade.WeaponPercent, 50);
    EXPECT_EQ(trade.ArmorPercent, 60);
    EXPECT_EQ(trade.OtherPercent, 70);
    EXPECT_EQ(trade.PotionPercent, 80);
    // The first four percentages come from PricePercents in order, the fifth from its own field.
    EXPECT_EQ(trade.HorsePercent, 90);
    EXPECT_FALSE(Campaign().BuildingTrade(2, trade));
    EXPECT_FALSE(Campaign().BuildingTrade(0, trade));
}

// A level is the relation divided by 20 and truncated toward zero, after a negative relation of
// the other side has been added; a positive one is ignored. With 30 against -50, the first view is
// 30 - 50 = -20, level -1, and the other is -50 alone, level -2. Flag 1 asks for the other side's
// view.
TEST_F(CampaignGlueTest, RelationLevels) {
    ArmyRelation(1, 2).Relation = 30;
    ArmyRelation(2, 1).Relation = -50;
    ArmyRelation(0, 2).Relation = -10;
    ArmyRelation(2, 0).Relation = 50;
    ArmyRelation(0, 1).Relation = 45;
    ArmyRelation(1, 0).Relation = 45;
    MapArmy(0).Group = 1;
    // Used when a building has no owner but a group. The hero is in group 1: -39 gives level -1,
    // and seen from group 2 it is 100 - 39 = 61, level 3.
    GroupDiplomacy[1][2] = -39;
    GroupDiplomacy[2][1] = 100;
    TBuildingState& s = BuildingState(1);
    struct Case {
        const char* what;
        int32_t owner, ownerGroup, army, other, flag, level;
    };
    const Case cases[] = {
        {"mine 30, theirs -50", -1, -1, 1, 2, 0, -1},
        {"the same in their view", -1, -1, 1, 2, 1, -2},
        {"mine -10 truncates to 0", -1, -1, 0, 2, 0, 0},
        {"their 50 less 10", -1, -1, 0, 2, 1, 2},
        {"45 gives 2", -1, -1, 0, 1, 0, 2},
        {"a building stands for its owner", 2, 0, 1, -1, 0, -1},
        {"its owner's view", 2, 0, 1, -1, 1, -2},
        {"an unowned building of a group", -1, 2, 0, -1, 0, -1},
        {"the group's view", -1, 2, 0, -1, 1, 3},
        {"an ownerless building", -1, -1, 0, -1, 0, -1},
        {"an ownerless building, their view", -1, -1, 2, -1, 1, -1},
        {"no such building", -1, -1, 0, -2, 0, 0},
        {"a garrison has no relation row", -1, -1, 3, 1, 0, 0},
        {"no such army", -1, -1, 0, 5, 0, 0},
    };
    // Owner and group are written for every row, so no row inherits the building of the one
    // before. A negative other names a building: -1 is building 1, and -2 does not exist.
    for (const Case& c : cases) {
        s.Owner = c.owner;
        s.OwnerGroup = c.ownerGroup;
        EXPECT_EQ(Campaign().GetRelation(c.army, c.other, c.flag), c.level) << c.what;
    }
}

TEST_F(CampaignGlueTest, ClockGoldAndSettings) {
    MapTime = 9 * TicksPerHour + 5;
    DayPeriod = 1;
    MapStartMinutes = 14 * 60;
    HourlyGoldSamples.fill(7);
    // One sample differs from the rest, so a shifted or reversed array would show.
    HourlyGoldSamples[23] = 8;
    const TCampaignServices& s = Campaign();
    EXPECT_EQ(s.MapTime(), 9 * TicksPerHour + 5);
    EXPECT_EQ(s.DayPeriod(), 1);
    EXPECT_EQ(s.ScenarioStartMinutes(), 14 * 60);
    EXPECT_EQ(s.HourlyGoldSamples()[23], 8);
    EXPECT_EQ(s.HourlyGoldSamples()[0], 7);

    // A divisor of 0 stands for the default of 10000.
    MapStoryHeader.PriceDivisor = 0;
    EXPECT_EQ(s.GoldBase(), 10000);
    MapStoryHeader.PriceDivisor = 2500;
    EXPECT_EQ(s.GoldBase(), 2500);

    // Each row gets its own values, so the answer tells which row was read.
    for (int32_t level = 1; level <= 4; ++level) {
        DifficultyOptions[static_cast<size_t>(level)].GoldCorrection = 100 * level;
        DifficultyOptions[static_cast<size_t>(level)].SellIncorrectItem = level;
    }
    EXPECT_EQ(s.DifficultyPrices().GoldCorrection, 200); // the initial level 2
    Difficulty = 4;
    EXPECT_EQ(s.DifficultyPrices().GoldCorrection, 400);
    EXPECT_EQ(s.DifficultyPrices().SellIncorrectItem, 4);
    Difficulty = 9; // outside 1..4: the nearest row
    EXPECT_EQ(s.DifficultyPrices().GoldCorrection, 400);

    // Six different numbers, so two rates swapped on the way through the service would fail the
    // comparison.
    UnitCostOptions = {1, 2, 3, 4, 5, 6};
    const TUnitCostRates cost = s.UnitCostRates();
    EXPECT_EQ((std::array<int32_t, 6>{cost.RecruitHiring, cost.RecruitMaintenance, cost.MercenaryHiring,
                                      cost.MercenaryMaintenance, cost.LeaderHiring, cost.LeaderMaintenance}),
              (std::array<int32_t, 6>{1, 2, 3, 4, 5, 6}));
    UnitHealOptions = {11, 12, 13, 14, 15, 16, 17};
    const TUnitHealRates heal = s.UnitHealRates();
    EXPECT_EQ((std::array<int32_t, 7>{heal.PeasantHealing, heal.RecruitHealing, heal.NobleHealing,
                                      heal.MinHealingCost, heal.HealingCostPercent, heal.HeavyWoundsPercent,
                                      heal.UnitLevelPercent}),
              (std::array<int32_t, 7>{11, 12, 13, 14, 15, 16, 17}));
    BattleTrophies = {21, 22, 23};
    EXPECT_EQ(s.BattleTrophies(), (std::array<int32_t, 3>{21, 22, 23}));
}

TEST_F(CampaignGlueTest, DrawsAndTheEncounterQueueAreTheCampaigns) {
    MapTime = 3 * TicksPerDay;
    MapRandomBase = 70000;
    // Seeding through the service and seeding directly must lead to the same next number, which
    // shows that both use one generator.
    Campaign().ReseedFromMapTime(4, 2, 1);
    const int32_t first = MapRandomInt(1000);
    ReseedFromMapTime(4, 2, 1);
    EXPECT_EQ(MapRandomInt(1000), first);
    // Both ends are allowed, 0 as well as 10000.
    for (int n = 0; n < 50; ++n) {
        const int64_t fraction = Campaign().MapRandomCurrency();
        EXPECT_GE(fraction, 0);
        EXPECT_LE(fraction, 10000);
    }
    // Compares addresses: the rules get the campaign's queue itself, not a copy, so entries queued
    // on either side are seen by both.
    EXPECT_EQ(Campaign().EncounterQueue(), &EncounterQueue);
    QueueEncounter(2);
    QueueEncounter(-1);
    EXPECT_EQ(EncounterQueue, (TIntArray{2, -1}));
}

// The unit rules themselves on the campaign's tables, and the campaign's level-ups that keep what comes off.
class CampaignRulesTest : public CampaignGlueTest {
protected:
    void SetUp() override {
        CampaignGlueTest::SetUp();
        // Fills the first six type numbers, so that soldier, veteran and loner come after them.
        for (int32_t hero = 1; hero <= 6; ++hero)
            world.AddType();
        soldier = world.AddType([](TPersonage& t) { t.Cost = 200; });
        veteran = world.AddType([](TPersonage& t) { t.Cost = 400; });
        // Set once both types exist. The loner gets no next type, so it can rise in level but not
        // change its type.
        UnitTypes[soldier].NextUnit[0] = veteran;
        loner = world.AddType();
    }
    RulesWorld world;
    int32_t soldier = 0, veteran = 0, loner = 0;
};

TEST_F(CampaignRulesTest, NewUnitsTakeTheArmysNameSlotAndFormationCell) {
    EXPECT_EQ(AddUnitOfTypeToArmy(1, soldier, THireCategory::Leader, 0x01020304), 1);
    const TPersonage& leader = ArmyUnit(1, 1);
    EXPECT_EQ(leader.Index, soldier);
    EXPECT_EQ(leader.HireCategory, THireCategory::Leader);
    // The low byte of 0x01020304 comes first in the tag.
    EXPECT_EQ(leader.DefinitionTag[0], 4);
    EXPECT_EQ(leader.NameWide.Str(), u"Grey Host"); // the scenario army's leader
    EXPECT_GT(leader.CurHits, 0);
    EXPECT_EQ(CreateNamedUnit(1, loner, THireCategory::Recruit), 2);
    EXPECT_EQ(MapArmy(1).UnitCount, 2);
    // Points into the army's record, so the later counts see the grid as it is after more units
    // have joined and after the rearrangement.
    const int32_t* grid = MapArmy(1).Formation;
    for (int32_t slot : {1, 2})
        EXPECT_EQ(std::count(grid, grid + FormationCells, slot), 1) << "slot " << slot;
    // Twelve is the limit of created units.
    for (int n = 3; n <= 12; ++n)
        EXPECT_EQ(CreateNamedUnit(1, loner, THireCategory::Recruit), n);
    // The thirteenth unit is refused with 0, and the army stays as it was.
    EXPECT_EQ(CreateNamedUnit(1, loner, THireCategory::Recruit), 0);
    EXPECT_EQ(MapArmy(1).UnitCount, 12);
    // A rearrangement may move units, but each slot number must still stand in exactly one cell; a
    // lost or doubled number would show here.
    ArrangeArmyFormation(1, 1);
    for (int32_t slot = 1; slot <= 12; ++slot)
        EXPECT_EQ(std::count(grid, grid + FormationCells, slot), 1) << "slot " << slot;
}

TEST_F(CampaignRulesTest, AutomaticStageForTheHeroChoiceStageForComputerArmies) {
    CreateNamedUnit(0, soldier, THireCategory::Recruit);
    CreateNamedUnit(2, soldier, THireCategory::Recruit);
    CreateNamedUnit(2, loner, THireCategory::Recruit);
    for (auto [army, slot] : {std::pair{0, 1}, std::pair{2, 1}, std::pair{2, 2}}) {
        TPersonage& u = ArmyUnit(army, slot);
        // With a threshold of 0 the line below would grant no experience and the level-ups would
        // prove nothing.
        ASSERT_GT(u.NextLevelExp, 0);
        u.Experience = u.NextLevelExp;
    }
    // The hero's unit levels and waits for the player's choice.
    LevelUpArmyUnit(0, 1, -1);
    EXPECT_EQ(Val(ArmyUnit(0, 1).CurLevel), 1);
    EXPECT_EQ(Val(ArmyUnit(0, 1).PendingLevelUps), 1);
    EXPECT_EQ(ArmyUnit(0, 1).Index, soldier);
    // A computer army decides at once: an upgrade into the next type, or a level without one.
    LevelUpArmyUnit(2, 1, 0);
    // The soldier has a next type, so it becomes a veteran and its experience starts again at 0.
    EXPECT_EQ(ArmyUnit(2, 1).Index, veteran);
    EXPECT_EQ(Val(ArmyUnit(2, 1).Experience), 0);
    LevelUpArmyUnit(2, 2, 0);
    EXPECT_EQ(ArmyUnit(2, 2).Index, loner);
    EXPECT_EQ(Val(ArmyUnit(2, 2).CurLevel), 1);
}

TEST_F(CampaignRulesTest, WhatTheAutomaticStageTakesOffGoesIntoTheBag) {
    const int32_t bow = world.AddItem(TItemType::Bow);
    CreateNamedUnit(0, loner, THireCategory::Recruit);
    TPersonage& u = ArmyUnit(0, 1);
    u.Item[0] = bow; // a bow in the hand of a one-handed fighter
    u.Experience = u.NextLevelExp;
    LevelUpArmyUnit(0, 1, -1);
    EXPECT_EQ(Val(u.CurLevel), 1);
    EXPECT_NE(Val(u.Item[0]), bow);
    // The bow stands behind the spare entry 0, so the array has two entries while BagCount is 1.
    EXPECT_EQ(ArmyBag(0), (TIntArray{0, bow}));
    EXPECT_EQ(Val(MapArmy(0).BagCount), 1);
    // A level-up that takes nothing off leaves the bag as it is.
    u.Experience = u.NextLevelExp;
    LevelUpArmyUnit(0, 1, -1);
    EXPECT_EQ(Val(u.CurLevel), 2);
    EXPECT_EQ(ArmyBag(0), (TIntArray{0, bow}));
}

TEST_F(CampaignRulesTest, RespawnStrengthensWithRealLevelUps) {
    TMapArmyDef& def = MapArmyDefs[1];
    def.Units[0].UnitType = static_cast<int16_t>(loner);
    def.Units[0].Count = 2;
    def.StrengthPercent = 100;
    MapArmy(1).RebuildOnRespawn = 1;
    CreateNamedUnit(0, loner, THireCategory::Recruit);
    // Makes the hero's army much stronger than two fresh units, so the respawning army has to be
    // strengthened to reach 100 percent of it.
    ArmyUnit(0, 1).CurLevel = 30;
    TItemList displaced;
    // The order matters: the unit's values are worked out from its new level, the summary adds
    // them up into the army's strength, and ActivateArmy then measures army 1 against that sum.
    RecalcUnit(ArmyUnit(0, 1), RecalcKeep, -1, displaced);
    UpdateArmySummary(0);
    ActivateArmy(1, 0);
    const TMapArmy& m = MapArmy(1);
    EXPECT_GE(m.Strength, MapArmy(0).Strength);
    int32_t levels = 0;
    for (int32_t s = 1; s <= m.UnitCount; ++s)
        levels += ArmyUnit(1, s).CurLevel;
    EXPECT_GT(levels, 0); // not only more units: the units rose in level
}

TEST_F(CampaignRulesTest, HireCostAndPricesUseTheCampaignsBuilding) {
    UnitCostOptions.RecruitHiring = 50;
    UnitCostOptions.MercenaryHiring = 100;
    BuildingState(1).HireSlots[0].UnitType = static_cast<int16_t>(soldier);
    BuildingState(1).HireSlots[0].Available = 2;
    BuildingState(1).Owner = -1;
    BuildingState(1).OwnerGroup = -1;
    // 200 x 50 / 100 = 100; an ownerless building (level -1) asks (20 + 1) / 20 of it.
    EXPECT_EQ(GetHireCost(1, 1, 0), 105);
    // Now the mercenary rate of 100 applies: 200 x 100 / 100 = 200, and relation level 0 adds no
    // surcharge.
    MapBuildings[1].HireSlotDefs[0].HireCategory = StoredHireCategory(THireCategory::Mercenary);
    BuildingState(1).Owner = 0; // the hero's own building: relation 0 toward itself
    EXPECT_EQ(GetHireCost(1, 1, 0), 200);
    EXPECT_EQ(GetHireCost(1, 2, 0), 0); // an empty slot
    EXPECT_EQ(AddUnitToArmy(0, 1, 1), 1);
    EXPECT_EQ(ArmyUnit(0, 1).Index, soldier);
    // The hired unit takes its category from the definition of the slot it came from.
    EXPECT_EQ(ArmyUnit(0, 1).HireCategory, THireCategory::Mercenary);
}

} // namespace
