// Battle sides made from campaign armies, the siege values of an assault and the settlement of battles
// between campaign armies, fought in the battle engine between sides whose outcome is sure.
#include "game/battle/battle_start.h"
#include "game/battle/battle_state.h"
#include "game/campaign/ai_rules.h"
#include "game/campaign/battle_inputs_campaign.h"
#include "game/campaign/battle_sides_campaign.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/encounters.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_keywords.h"
#include "game/core/items.h"
#include "tests/support/campaign_battles.h"
#include "tools/worlds/campaign_map_fake.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using B = TBonusType;

enum : int32_t {
    itBow = 1,
    itArbalet,
    itSpear,
    itShield,
    itPotion,
    itRing,
    itSword,
    itGem,
    itT1,
    itT2,
    itT3
};

void DefineItem(int32_t i, TItemType type, int32_t cost, int32_t unique = 0, int32_t subType = 0) {
    ItemCount = std::max(ItemCount, i);
    Items[i] = TItems();
    Items[i].MainType = Ord(type);
    Items[i].Cost = cost;
    Items[i].Unique = unique;
    Items[i].SubType = subType;
}

class BattleSidesTest : public testing::Test {
protected:
    void SetUp() override {
        InstallFakeCampaignMap();
        BuildMovementWorld(3, 2);
        ResetBattleSidesCampaign();
        ResetAssaultParameters();
        DefineItem(itBow, TItemType::Bow, 30);
        DefineItem(itArbalet, TItemType::Arbalet, 40);
        DefineItem(itSpear, TItemType::Spear, 20);
        DefineItem(itShield, TItemType::Shield, 25, 0, 2);
        DefineItem(itPotion, TItemType::Potion, 10, 1);
        DefineItem(itRing, TItemType::Ring, 50, 1);
        DefineItem(itSword, TItemType::Sword, 60, 3);
        DefineItem(itGem, TItemType::Sword, 100, 3);
        DefineItem(itT1, TItemType::Sword, 50);
        DefineItem(itT2, TItemType::Sword, 150);
        DefineItem(itT3, TItemType::Sword, 200);
    }
    void TearDown() override {
        ResetMovementWorld();
        ResetBattleSidesCampaign();
        ResetAssaultParameters();
        ResetItemTables();
        ResetBonusSpellTables();
        ResetAIOptions();
    }

    static TPersonage& Unit(int32_t army, int32_t slot, int32_t health, int32_t hits = 10) {
        TPersonage& u = ArmyUnit(army, slot);
        u.Index = 1;
        u.Stat[0] = static_cast<int16_t>(hits);
        u.FullHits = hits;
        u.WoundLimit = 10;
        u.CurHits = static_cast<int16_t>(health);
        TMapArmy& m = MapArmy(army);
        m.UnitCount = static_cast<uint8_t>(std::max<int32_t>(m.UnitCount, slot));
        return u;
    }
    static void Bag(int32_t army, std::initializer_list<int32_t> items) {
        TIntArray& bag = ArmyBag(army);
        bag.assign(1, 0);
        bag.insert(bag.end(), items.begin(), items.end());
        MapArmy(army).BagCount = static_cast<int32_t>(items.size());
    }
    // Army 1 fights army 2: the champion wins, the weakling loses, guards on both sides leave it
    // undecided.
    static uint8_t Fight(uint8_t result1) {
        Put(1, result1);
        Put(2, result1 == srWon ? srLost : result1 == srLost ? srWon : srFighting);
        return FightComputerBattle(1, 2);
    }
    // A unit in slot 1 of the army that makes its side end the battle with the result.
    static void Put(int32_t army, uint8_t result) {
        if (result == srWon)
            PutChampion(army, 1);
        else if (result == srLost)
            PutWeakling(army, 1);
        else
            PutGuard(army, 1);
    }
};

TEST_F(BattleSidesTest, SidesTakeFitUnitsWhoseWagesArePaidOrTheLeader) {
    Unit(1, 1, 10).Debt = 5; // the leader fights anyway
    Unit(1, 2, 1);           // Health 1 stays out
    Unit(1, 3, 10).Debt = 3; // unpaid wages
    Unit(1, 4, 2);
    auto side = std::make_unique<TBattleArmy>();
    PrepareBattleSide(1, false, *side);
    EXPECT_EQ(side->Owner, 1);
    EXPECT_EQ(side->SideResult, srFighting);
    ASSERT_EQ(side->AliveCount, 2);
    EXPECT_EQ(side->SourceSlots[0], 1);
    EXPECT_EQ(side->SourceSlots[1], 4);
    EXPECT_EQ(side->LivingSlots[1], 2);
    EXPECT_EQ(side->Units[1].HealthAtStart, 2);
}

TEST_F(BattleSidesTest, CellsFollowTheFormationLinesAndPikesReadyOnlyInFront) {
    Unit(1, 1, 10).UnitBonus[2] = Ord(B::bPike);
    Unit(1, 2, 10).UnitBonus[2] = Ord(B::bPike);
    MapArmy(1).Formation[0 * 6 + 2] = 1; // line 1, place 3
    MapArmy(1).Formation[1 * 6 + 4] = 2; // line 2, place 5
    struct Case {
        bool second;
        int32_t column;
    };
    for (const Case c : {Case{false, -1}, Case{true, 1}}) {
        auto side = std::make_unique<TBattleArmy>();
        PrepareBattleSide(1, c.second, *side);
        EXPECT_EQ(side->Formation[0][2], 1);
        EXPECT_EQ(side->Formation[1][4], 2);
        EXPECT_EQ(side->Units[0].FormationRow, c.column);
        EXPECT_EQ(side->Units[0].FormationPlace, 3);
        EXPECT_EQ(side->Units[1].FormationRow, 2 * c.column);
        EXPECT_EQ(side->Units[0].PikeReady, 1);
        EXPECT_EQ(side->Units[1].PikeReady, 0);
    }
}

TEST_F(BattleSidesTest, StancesAndBeltFollowTheUnitsWeapons) {
    const B group1[] = {B::pCounterSpear, B::pAimedShot, B::pPiercingShot, B::pCover, B::pDefense};
    BonusGroupCounts[1] = 5;
    for (int32_t e = 1; e <= 5; ++e) {
        Bonuses[1][e].Kind = Ord(group1[e - 1]);
        Bonuses[1][e].Active = true;
    }
    BonusGroupCounts[14] = 2;
    Bonuses[14][1].Kind = Ord(B::tAimedShot);
    Bonuses[14][1].Active = true;
    Bonuses[14][2].Kind = Ord(B::pGuard); // not a stance
    struct Case {
        int32_t weapon, shield;
        std::vector<uint8_t> stances;
    };
    const Case cases[] = {
        {itBow, 0, {Ord(B::pAimedShot), Ord(B::pAimedShot)}},
        {itArbalet, 0, {Ord(B::pPiercingShot), Ord(B::pPiercingShot)}},
        {itSpear, itShield, {Ord(B::pCounterSpear), Ord(B::pCover), Ord(B::pDefense), Ord(B::pPiercingShot)}},
    };
    for (const Case& c : cases) {
        TPersonage u{};
        for (B b : group1)
            u.BonusSet.Include(Ord(b));
        u.BonusSet.Include(Ord(B::tAimedShot));
        u.BonusSet.Include(Ord(B::pGuard));
        u.Item[0] = c.weapon;
        u.Item[1] = c.shield;
        u.Item[9] = itPotion;
        TPersonage r{};
        PrepareBattleUnit(u, r);
        EXPECT_EQ(std::vector<uint8_t>(r.StanceList, r.StanceList + r.StanceListCount), c.stances)
            << c.weapon;
        ASSERT_EQ(r.BeltCount, 1);
        EXPECT_EQ(r.Belt[0], 2) << "slot 10 is belt place 2";
    }
}

TEST_F(BattleSidesTest, SiegePowerCountsGuardingFightersAndShooters) {
    struct Case {
        uint8_t action;
        bool guard;
        int16_t blow, shot;
        uint16_t start, fire;
    };
    const Case cases[] = {
        {4, false, 10, 0, 0, 0}, {4, true, 10, 0, 0, 3}, {13, false, 0, 7, 0, 7}, {4, true, 10, 0, 65535, 2}};
    for (const Case& c : cases) {
        TPersonage& u = Unit(1, 1, 10);
        u.MainAction = c.action;
        u.BonusSet.Clear();
        if (c.guard)
            u.BonusSet.Include(Ord(B::pGuard));
        u.Stat[2] = c.blow;
        u.Stat[3] = c.shot;
        AssaultParameters.FireValue = c.start;
        AddSiegePower(1);
        EXPECT_EQ(AssaultParameters.FireValue, c.fire) << int(c.action) << c.guard << c.start;
    }
    MapArmy(1).Active = 0;
    AssaultParameters.FireValue = 0;
    AddSiegePower(1);
    EXPECT_EQ(AssaultParameters.FireValue, 0);
}

TEST_F(BattleSidesTest, AssaultValuesAddTheGarrisonAndStationaryHostileArmiesInside) {
    TBuildingState& b = BuildingState(1);
    b.WallValue = 40;
    b.FortValue = 2;
    b.FireValue = 5;
    const int32_t garrison = MapArmyCount + 1;
    MapArmy(garrison).Active = 1;
    Unit(garrison, 1, 10).MainAction = 13;
    ArmyUnit(garrison, 1).Stat[3] = 4;
    for (int32_t a : {2, 3}) {
        MapArmy(a).Building = 1;
        Unit(a, 1, 10).MainAction = 13;
        ArmyUnit(a, 1).Stat[3] = 100 * a;
        ArmyRelation(a, 1).Relation = -60;
    }
    MapArmy(2).Stationary = 1;
    SetAssaultParameters(1, 1);
    EXPECT_EQ(AssaultParameters.Attacker, 1);
    EXPECT_EQ(AssaultParameters.LastAttacker, 1);
    EXPECT_EQ(AssaultParameters.WallValue, 40);
    EXPECT_EQ(AssaultParameters.FortValue, 2);
    EXPECT_EQ(AssaultParameters.FireValue, 5 + 4 + 200) << "army 3 is not stationary";
}

// A battle the battle engine leaves undecided: nothing changes hands and nobody is beaten; the battle is
// recorded with both sides still fighting.
TEST_F(BattleSidesTest, WithoutAWinnerNothingChangesHands) {
    MapArmy(1).Gold = 100;
    MapArmy(2).Gold = 100;
    MapTime = 2 * TicksPerDay;
    EXPECT_EQ(Fight(srFighting), srFighting);
    EXPECT_EQ(MapArmy(1).Active, 1);
    EXPECT_EQ(MapArmy(2).Active, 1);
    EXPECT_EQ(MapArmy(2).Defeated, 0);
    EXPECT_EQ(MapArmy(1).Gold, 100);
    EXPECT_EQ(MapArmy(2).Gold, 100);
    EXPECT_EQ(BattleOutcome.TrophyGold, 0);
    EXPECT_TRUE(BattleOutcome.TrophyItems.empty());
    EXPECT_EQ(AssaultParameters.Attacker, -12345);
    ASSERT_EQ(SettledBattles.size(), 1u);
    const TSettledBattle& b = SettledBattles[0];
    EXPECT_EQ(b.Time, MapTime);
    EXPECT_EQ(b.Owner[0], 1);
    EXPECT_EQ(b.Owner[1], 2);
    EXPECT_EQ(b.StartCount[0], 1);
    EXPECT_EQ(b.SideResult[0], srFighting);
    EXPECT_EQ(b.SideResult[1], srFighting);
}

// Every settled battle is recorded, the oldest forgotten beyond the kept number.
TEST_F(BattleSidesTest, SettledBattlesKeepTheLatest) {
    for (size_t k = 0; k < SettledBattlesKept + 2; ++k) {
        MapTime = static_cast<int64_t>(k);
        PutChampion(1, 1);
        PutWeakling(2, 1);
        FightComputerBattle(1, 2);
    }
    ASSERT_EQ(SettledBattles.size(), SettledBattlesKept);
    EXPECT_EQ(SettledBattles.front().Time, 2);
    EXPECT_EQ(SettledBattles.back().Time, static_cast<int64_t>(SettledBattlesKept + 1));
    EXPECT_EQ(SettledBattles.back().SideResult[0], srWon);
    EXPECT_EQ(SettledBattles.back().SideResult[1], srLost);
}

// The loser gives up the share of its gold that its units no longer fit after the battle stand for: those
// unfit before, and those that fell. Weaklings rated low yield as soon as the first of them falls; rated
// high they fight until all have fallen.
TEST_F(BattleSidesTest, LoserGivesUpTheShareOfItsUnitsThatAreNotFit) {
    struct Case {
        int32_t units, fit;
        bool yields;
        int32_t gold, taken;
    };
    const Case cases[] = {
        {10, 4, true, 1000, 700}, // one of the four falls, three stay fit
        {3, 3, true, 600, 200},
        {2, 2, false, 500, 500},
        {0, 0, false, 300, 300},
    };
    for (const Case& c : cases) {
        BuildMovementWorld(3, 2);
        PutChampion(1, 1);
        ArmyUnit(2, 1) = TPersonage{};
        for (int32_t s = 1; s <= c.units; ++s)
            if (s <= c.fit)
                PutWeakling(2, s).Strength = c.yields ? 10 : 1000;
            else
                Unit(2, s, 1);
        MapArmy(2).UnitCount = static_cast<uint8_t>(c.units);
        MapArmy(2).Gold = c.gold;
        EXPECT_EQ(FightComputerBattle(1, 2), srWon);
        EXPECT_EQ(BattleOutcome.TrophyGold, c.taken) << c.units << "/" << c.fit;
        EXPECT_EQ(MapArmy(1).Gold, c.taken);
        EXPECT_EQ(MapArmy(2).Gold, c.gold - c.taken);
        EXPECT_EQ(MapArmy(2).Active, 0);
        EXPECT_EQ(MapArmy(2).Defeated, 1);
        EXPECT_EQ(MapArmy(2).DefeatedBy, 1);
        EXPECT_EQ(BattleOutcome.LoserResult, c.yields ? srYielded : srLost);
        if (c.taken > 0) {
            ASSERT_FALSE(BattleOutcome.TrophyItems.empty());
            EXPECT_EQ(BattleOutcome.TrophyItems[0], GoldTrophyItem);
        }
    }
}

TEST_F(BattleSidesTest, TrophyScoresDecideWhichItemsTheWinnerTakes) {
    struct Case {
        const char* name;
        std::initializer_list<int32_t> winnerBag, loserBag;
        std::vector<uint16_t> taken;
    };
    const Case cases[] = {
        // 3 rings against the winner's 5: 4 - 2 = 2, not taken; 150 into sum 1 buys trophy 1 (cost 50).
        {"ring 3 vs 5", {itRing, itRing, itRing, itRing, itRing}, {itRing, itRing, itRing}, {itT1}},
        // Potions against the winner's 3: 4 - 1 = 3, two pieces taken.
        {"potion scored 3", {itPotion, itPotion, itPotion}, {itPotion, itPotion}, {itPotion, itPotion}},
        // Two copies against the winner's 2: 4 - 2 = 2; 120 of sum 3 falls short of trophy 3 (200), flows
        // into
        // sum 2, falls short of trophy 2 (150), flows into sum 1 and buys trophy 1 (50).
        {"sums flow", {itSword, itSword}, {itSword, itSword}, {itT1}},
        // Nothing the winner holds: scored 4, one piece of each entry.
        {"fresh items", {}, {itGem, itGem}, {itGem, itT1}},
    };
    for (const Case& c : cases) {
        BuildMovementWorld(3, 2);
        PutChampion(1, 1);
        PutWeakling(2, 1);
        BattleTrophies = {itT1, itT2, itT3};
        BattleTrophiesMultiplier = {1, 1, 1};
        Bag(1, c.winnerBag);
        Bag(2, c.loserBag);
        ASSERT_EQ(FightComputerBattle(1, 2), srWon) << c.name;
        EXPECT_EQ(BattleOutcome.TrophyItems, c.taken) << c.name;
        EXPECT_EQ(MapArmy(2).BagCount, 0) << c.name;
        EXPECT_EQ(MapArmy(1).BagCount, static_cast<int32_t>(c.winnerBag.size() + c.taken.size())) << c.name;
    }
}

// A hero who won through the fast battle against a boss army (sort group 13) is counted the loser.
TEST_F(BattleSidesTest, FastHeroWinAgainstABossCountsAsALoss) {
    for (uint8_t group : {0, 13}) {
        BuildMovementWorld(3, 2);
        PutChampion(0, 1);
        PutWeakling(1, 1).SortGroup = group;
        MapArmy(1).Gold = 100;
        auto sides = std::make_unique<TBattleArmy[]>(2);
        PrepareBattleSide(0, false, sides[0]);
        PrepareBattleSide(1, true, sides[1]);
        auto state = std::make_unique<TBattleState>();
        StartBattle(*state, sides[0], sides[1], TArenaKind::None, 0, bmComputer,
                    CampaignBattleInputs(sides[0], sides[1]));
        state->FastBattleDone = 1; // as the battle screen's fast battle leaves it
        EXPECT_EQ(AI_GetBattleResult(*state, false), srWon);
        EXPECT_EQ(MapArmy(1).Active, group == 13 ? 1 : 0) << int(group);
        EXPECT_EQ(MapArmy(0).Defeated, group == 13 ? 1 : 0) << int(group);
        EXPECT_EQ(BattleOutcome.LoserResult, group == 13 ? srWon : srLost) << int(group);
    }
}

// The hero's army is a field army like the others: a hero who loses, or whose battle ends undecided, is
// marked defeated by the enemy, which stays on the map; a hero who wins leaves the enemy defeated.
TEST_F(BattleSidesTest, TheBeatenSideIsMarkedDefeatedTheHerosArmyIncluded) {
    struct Case {
        const char* name;
        uint8_t hero;
        int32_t beaten, winner;
    };
    const Case cases[] = {
        {"hero lost", srLost, 0, 1},
        {"undecided", srFighting, 0, 1},
        {"hero won", srWon, 1, 0},
    };
    for (const Case& c : cases) {
        BuildMovementWorld(3, 2);
        Put(0, c.hero);
        Put(1, c.hero == srWon ? srLost : c.hero == srLost ? srWon : srFighting);
        MapArmy(0).Gold = 650;
        MapArmy(1).Gold = 0;
        EXPECT_EQ(FightComputerBattle(0, 1), c.hero) << c.name;
        const TMapArmy& beaten = MapArmy(c.beaten);
        const TMapArmy& winner = MapArmy(c.winner);
        EXPECT_EQ(beaten.Defeated, 1) << c.name;
        EXPECT_EQ(beaten.Active, 0) << c.name;
        EXPECT_EQ(beaten.DefeatedBy, c.winner) << c.name;
        EXPECT_EQ(winner.Defeated, 0) << c.name;
        EXPECT_EQ(winner.Active, 1) << c.name;
        EXPECT_EQ(MapArmy(0).Gold + MapArmy(1).Gold, 650) << c.name;
    }
}

// A settled side written back: battle experience added, wounds and health taken over, a knocked-out unit
// kept at 1.
TEST_F(BattleSidesTest, WriteBackAddsExperienceAndWounds) {
    TPersonage& a = Unit(1, 1, 10);
    a.Wounds = 1;
    Unit(1, 2, 10);
    MapTime = 5 * 14400000LL;
    auto side = std::make_unique<TBattleArmy>();
    PrepareBattleSide(1, false, *side);
    ASSERT_EQ(side->StartCount, 2);
    TPersonage& first = side->Units[0];
    first.Outcome = ocWounded;
    first.BattleExp = 30;
    first.CurHits = 4;
    first.Wounds = 3;
    TPersonage& second = side->Units[1];
    second.Outcome = ocKnockedOut;
    second.BattleExp = 5;
    second.CurHits = 0;
    ApplyBattleSideToArmy(*side);
    EXPECT_EQ(ArmyUnit(1, 1).Experience, 30);
    EXPECT_EQ(ArmyUnit(1, 1).CurHits, 4);
    EXPECT_EQ(ArmyUnit(1, 1).Wounds, 3);
    EXPECT_EQ(ArmyUnit(1, 1).WoundsTaken, 2);
    EXPECT_EQ(ArmyUnit(1, 1).WoundTime, MapTime);
    EXPECT_EQ(ArmyUnit(1, 2).Experience, 5);
    EXPECT_EQ(ArmyUnit(1, 2).CurHits, 1) << "knocked out keeps 1";
}

// A real win: the winner's units gain the battle experience the settlement hands out; the beaten weaklings
// fell.
TEST_F(BattleSidesTest, AWonBattleGivesTheWinnerExperience) {
    PutChampion(1, 1);
    PutWeakling(2, 1);
    PutWeakling(2, 2);
    ASSERT_EQ(FightComputerBattle(1, 2), srWon);
    EXPECT_GT(ArmyUnit(1, 1).Experience, 0);
    EXPECT_GT(ArmyUnit(1, 1).CurHits, 1) << "the champion stays fit";
    for (int32_t s = 1; s <= MapArmy(2).UnitCount; ++s)
        EXPECT_LE(ArmyUnit(2, s).CurHits, 1) << s;
}

} // namespace
