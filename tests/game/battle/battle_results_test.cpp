/*
 * Checks how a finished battle is turned into side strengths, a winner and experience shares. The
 * strength and ratio tests call CalcArmyStrength and ExperienceRatio directly, while the fixture
 * tests build both sides in a battle builder and let SettleBattleResults fill two output armies.
 * ExperienceShares adds a beaten enemy of known strength, so that its tests vary the inputs of one
 * and the same sum. Ratios and shares are worked out in ten-thousandths, and BattleExp holds whole
 * points.
 */
#include "game/battle/battle_inputs.h"
#include "game/battle/battle_results.h"
#include "tools/worlds/battle_builder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class BattleResults : public ::testing::Test {
protected:
    // A unit of the side with full health hits, its strength and an outcome.
    TPersonage& Unit(int32_t side, int32_t slot, int32_t strength, uint8_t outcome = ocUnhurt,
                     int32_t health = 10, int32_t full = 10) {
        TPersonage& u = b.Place(side, slot, side == 1 ? -1 : 1, slot, TUnitSpec().Hits(full));
        u.CurHits = static_cast<int16_t>(health);
        u.HealthAtStart = full;
        u.Strength = static_cast<uint16_t>(strength);
        u.Outcome = outcome;
        // The cap on a share depends on this value, so 1000 keeps it clear of the 100 points
        // handed out below.
        u.NextLevelExp = 1000;
        return u;
    }

    void Settle() { SettleBattleResults(b.State(), out1, out2); }

    TBattleBuilder b;
    TBattleArmy out1 = {};
    TBattleArmy out2 = {};
};

TEST(ArmyStrength, CountsEachOutcomeAndLeavesSummonsOut) {
    struct Case {
        uint8_t outcome;
        int32_t health;
        int32_t healthAtStart;
        int32_t strength;
        int32_t left;
    };
    // Full health 100, unit strength 200.
    const Case cases[] = {
        {ocUnhurt, 100, 100, 200, 200},  {ocWounded, 50, 100, 200, 110},  {ocYielded, 50, 100, 200, 120},
        {ocWithdrew, 50, 100, 200, 130}, {ocKnockedOut, 0, 100, 200, 20}, {ocDead, 0, 100, 200, 0},
        {ocUnhurt, 100, 50, 150, 200},
    };
    // At half health the remainders fit a fixed part plus a health part: wounded 200 * (0.1 + 0.9
    // * 0.5) = 110, yielded with 0.2 and 0.8 gives 120, withdrawn with 0.3 and 0.7 gives 130. The
    // last row starts at half health, which fits 200 * (0.5 + 0.5 * 0.5) = 150.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.outcome));
        auto side = std::make_unique<TBattleArmy>();
        // Only slot 1 counts as a starter; if the copy in slot 2 were added, the first row would
        // give 400.
        side->StartCount = 1;
        side->UnitCount = 2;
        TPersonage& u = side->Unit(1);
        u.CurHits = static_cast<int16_t>(c.health);
        u.HealthAtStart = c.healthAtStart;
        u.FullHits = 100;
        u.Strength = 200;
        u.Outcome = c.outcome;
        // A summon above StartCount.
        side->Unit(2) = u;
        CalcArmyStrength(*side);
        EXPECT_EQ(side->Strength, c.strength);
        EXPECT_EQ(side->StrengthLeft, c.left);
    }
}

TEST(ArmyStrength, UnitWithoutFullHealthCountsAsSpent) {
    auto side = std::make_unique<TBattleArmy>();
    side->StartCount = 1;
    // FullHits is not set, so the hits have no full value to be measured against. The results
    // match a health part of zero: 100 * 0.5 = 50 at the start and 100 * 0.1 = 10 left.
    side->Unit(1).Strength = 100;
    side->Unit(1).CurHits = 5;
    side->Unit(1).HealthAtStart = 5;
    CalcArmyStrength(*side);
    EXPECT_EQ(side->Strength, 50);
    EXPECT_EQ(side->StrengthLeft, 10);
}

TEST(ExperienceRatioTest, SquareRootAboveSquareBelowWithinTheCap) {
    struct Case {
        int32_t own;
        int32_t other;
        int64_t cap;
        int64_t ratio;
    };
    // The cap also sets the floor: 10000 * 10000 / 40000 = 2500. A hundredfold enemy has the root
    // 10, so 100000 is cut to the cap, and a cap of -1 acts like 40000.
    const Case cases[] = {
        {100, 100, 40000, 10000}, // equal strengths
        {100, 400, 40000, 20000}, // four times: square root
        {400, 100, 40000, 2500},  // a quarter: 625, raised to 1 / C
        {100, 10000, 40000, 40000}, {100, 10000, 20000, 20000}, {100, 10000, 50000, 50000},
        {0, 100, 40000, 40000}, // no strength of its own: the cap
        {-5, 100, 30000, 30000},    {100, 100, 0, 10000},       {100, 10000, -1, 40000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.own << " v " << c.other << " cap " << c.cap);
        EXPECT_EQ(ExperienceRatio(c.own, c.other, c.cap), c.ratio);
    }
}

TEST_F(BattleResults, WinnerOnlyWhenOneSideStillStands) {
    struct Case {
        uint8_t outcome1;
        uint8_t outcome2;
        uint8_t in1;
        uint8_t in2;
        uint8_t result1;
        uint8_t result2;
    };
    // Two standing sides, or two fallen ones, leave both results as they were. A side that already
    // withdrew or yielded keeps that result instead of becoming srLost, and its opponent still
    // wins.
    const Case cases[] = {
        {ocUnhurt, ocDead, srFighting, srFighting, srWon, srLost},
        {ocKnockedOut, ocWounded, srFighting, srFighting, srLost, srWon},
        {ocWounded, ocUnhurt, srFighting, srFighting, srFighting, srFighting},
        {ocDead, ocDead, srFighting, srFighting, srFighting, srFighting},
        {ocUnhurt, ocWithdrew, srFighting, srWithdrew, srWon, srWithdrew},
        {ocYielded, ocUnhurt, srYielded, srFighting, srYielded, srWon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.outcome1) << " v " << int(c.outcome2));
        TBattleBuilder local;
        for (int32_t side = 1; side <= 2; ++side) {
            TPersonage& u = local.Place(side, 1, side == 1 ? -1 : 1, 3);
            u.Outcome = side == 1 ? c.outcome1 : c.outcome2;
            local.State().Army(side).SideResult = side == 1 ? c.in1 : c.in2;
        }
        SettleBattleResults(local.State(), out1, out2);
        EXPECT_EQ(out1.SideResult, c.result1);
        EXPECT_EQ(out2.SideResult, c.result2);
        // The battle state must hold the result too, not just the output army.
        EXPECT_EQ(local.State().Army(1).SideResult, c.result1);
    }
}

// Side 1 against a beaten side of equal strength 8,000: a pool of 100 experience (E = 1,000,000).
class ExperienceShares : public BattleResults {
protected:
    TPersonage& Setup(int32_t owner) {
        b.State().Army(1).Owner = owner;
        b.State().Army(2).Owner = 9;
        b.State().Army(1).ExpFactorHero = 1.0f;
        b.State().Army(1).ExpFactorOther = 1.0f;
        b.State().Army(1).LevelCapBase = 5;
        b.State().Army(1).LevelCapOther = 5;
        Unit(2, 1, 8000, ocDead, 0);
        TPersonage& u = Unit(1, 1, 8000);
        u.EarnedExp = 50000;
        u.Index = 1;
        u.Level = 2;
        return u;
    }
};

TEST_F(ExperienceShares, PoolFromTheEnemysLosses) {
    Setup(5);
    Settle();
    EXPECT_EQ(out1.Strength, 8000);
    EXPECT_FLOAT_EQ(out1.ExpPool, 100.0f);
    EXPECT_FLOAT_EQ(out1.ExpPoolFactor, 1.0f);
    EXPECT_EQ(out1.Unit(1).BattleExp, 100);
    EXPECT_EQ(out1.ExperienceGained, 100);
}

TEST_F(ExperienceShares, HeroUnitsAtTheLevelAllowance) {
    struct Case {
        const char* name;
        int32_t currentLevel;
        int32_t experience;
        int32_t nextLevelExp;
        int32_t battleExp;
    };
    // The allowance L = 5 - 1 + 2 = 6.
    const Case cases[] = {
        {"below the allowance", 3, 0, 1000, 100},
        {"exactly at it without experience: q = 0", 4, 0, 1000, 100},
        {"half a level above", 4, 500, 1000, 84},
        {"one level above", 5, 0, 1000, 57},
        {"share cap", 0, 0, 100, 25},
        {"no level scale", 4, 50, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPersonage& u = Setup(PlayerArmyIndex);
        u.CurLevel = c.currentLevel;
        u.Experience = c.experience;
        u.NextLevelExp = c.nextLevelExp;
        Settle();
        // Above the allowance the share falls by degrees, from 100 to 84 to 57. The cap row fits a
        // quarter of NextLevelExp, 100 / 4 = 25, and a NextLevelExp of zero gives nothing.
        EXPECT_EQ(out1.Unit(1).BattleExp, c.battleExp);
    }
}

TEST_F(ExperienceShares, FactorsAdditionsDeadAndSummonedUnits) {
    TPersonage& u = Setup(5);
    // Owner 5 takes the Other values: the pool of 1,000,000 halves to 500,000, and each paid share
    // grows by 3 * 10,000.
    b.State().Army(1).ExpFactorOther = 0.5f;
    b.State().Army(1).ExpAddOther = 3;
    u.RetreatValue = 10000;
    // The dead unit's 50,000 still counts in T (50,000 + 50,000 + 100,000), so its part of the
    // pool is lost rather than spread over the others. Its old 44 is cleared.
    TPersonage& dead = Unit(1, 2, 0, ocDead, 0);
    dead.EarnedExp = 50000;
    dead.BattleExp = 44;
    // A summon: earns and gets a share, but adds no strength.
    TPersonage& ghost = Unit(1, 3, 5000);
    ghost.EarnedExp = 100000;
    b.State().Army(1).StartCount = 2;
    Settle();
    // E = 500,000 over T = 200,000: the unit (50,000 - 10,000) gets 100,000 + 30,000, the ghost 250,000 +
    // 30,000; the dead unit nothing.
    EXPECT_EQ(out1.Strength, 8000);
    EXPECT_EQ(out1.Unit(1).BattleExp, 13);
    EXPECT_EQ(out1.Unit(2).BattleExp, 0);
    EXPECT_EQ(out1.Unit(3).BattleExp, 28);
    EXPECT_EQ(out1.ExperienceGained, 41);
}

TEST_F(ExperienceShares, NothingEarnedKeepsTheLastExperience) {
    TPersonage& u = Setup(5);
    u.EarnedExp = 0;
    // A unit that earned nothing keeps the 17 from before, and that number is not added to
    // ExperienceGained.
    u.BattleExp = 17;
    Settle();
    EXPECT_EQ(out1.Unit(1).BattleExp, 17);
    EXPECT_EQ(out1.ExperienceGained, 0);
}

TEST_F(ExperienceShares, NegativeSharesBecomeNothing) {
    TPersonage& u = Setup(5);
    // 50,000 - 200,000 is below zero; without the clamp the share would be -300 points.
    u.RetreatValue = 200000;
    Settle();
    EXPECT_EQ(out1.Unit(1).BattleExp, 0);
}

} // namespace
