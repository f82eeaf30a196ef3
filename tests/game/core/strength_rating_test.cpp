#include "game/core/unit_rules.h"
#include "tests/support/unit_rule_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A fighter worked by hand: Hits 10, Initiative 15, AttackBlow 10, nothing else.
TPersonage PlainFighter() {
    TPersonage u{};
    u.Stat[0] = 10;
    u.Stat[1] = 15;
    u.Stat[2] = 10;
    u.MainAction = Ord(TActionCode::mFight);
    u.Nature = Ord(TNature::People);
    u.StrengthMultipler = 100;
    u.WoundLimit = 4;
    u.FullHits = 10;
    return u;
}

TEST(StrengthRating, AFighterWorkedByHand) {
    RulesWorld world;
    // H = 100000; D = 51500 / 15 -> 5000, S = 74857 / 9 -> 8317; I = 5000; D = 5174, S = 6899; W = 5605;
    // N = F = 100000 (no weapon bonus); Strength = (100000 x 5605 + 100000 x 10000) x 10000 x 100 / 10 /
    // 10^12 = 156.05.
    TPersonage u = PlainFighter();
    RateUnitStrength(u);
    EXPECT_EQ(u.Strength, 156);
    EXPECT_EQ(u.StrengthWithItems, 156);
}

TEST(StrengthRating, ZeroHitsRateZero) {
    RulesWorld world;
    int32_t sword = world.AddItem(TItemType::Sword, [](TItems& i) { i.Strength = 500; });
    TPersonage u = PlainFighter();
    u.Stat[0] = 0;
    u.Item[0] = sword;
    u.Strength = 7;
    u.StrengthWithItems = 9;
    RateUnitStrength(u);
    EXPECT_EQ(u.Strength, 0);
    EXPECT_EQ(u.StrengthWithItems, 0);
}

TEST(StrengthRating, MultiplierScalesLinearly) {
    RulesWorld world;
    for (int16_t hits : {10, 37, 120}) {
        TPersonage a = PlainFighter();
        a.Stat[0] = hits;
        TPersonage b = a;
        b.StrengthMultipler = 200;
        RateUnitStrength(a);
        RateUnitStrength(b);
        EXPECT_NEAR(b.Strength, 2 * a.Strength, 1) << hits;
    }
}

TEST(StrengthRating, ItemsAddATenthOfTheirStrength) {
    RulesWorld world;
    int32_t sword = world.AddItem(TItemType::Sword, [](TItems& i) { i.Strength = 105; });
    int32_t ring = world.AddItem(TItemType::Ring, [](TItems& i) { i.Strength = 9; });
    TPersonage u = PlainFighter();
    u.Item[0] = sword;
    u.Item[5] = ring;
    u.Item[6] = 7777; // no such item
    RateUnitStrength(u);
    EXPECT_EQ(u.StrengthWithItems, u.Strength + 10);
}

TEST(StrengthRating, APotionInTheBeltRaisesTheRatingButNotTheStats) {
    RulesWorld world;
    int32_t potion = world.AddItem(TItemType::Potion, [](TItems& i) {
        i.dHit = 30;
        i.Abs[2] = 5;
        i.Bns[0] = Ord(TBonusType::Regeneration);
    });
    TPersonage plain = PlainFighter();
    TPersonage drinker = plain;
    drinker.Item[8] = potion;
    RateUnitStrength(plain);
    RateUnitStrength(drinker);
    EXPECT_GT(drinker.Strength, plain.Strength);
    TPersonage reference = PlainFighter();
    EXPECT_EQ(std::memcmp(drinker.Stat, reference.Stat, sizeof(reference.Stat)), 0);
    EXPECT_TRUE(drinker.BonusSet.Empty());
}

TEST(StrengthRating, UndeadWillDoesNotCount) {
    RulesWorld world;
    TPersonage living = PlainFighter();
    living.Stat[7] = 20;
    TPersonage undead = living;
    undead.Nature = Ord(TNature::Undead);
    TPersonage plain = PlainFighter();
    RateUnitStrength(living);
    RateUnitStrength(undead);
    RateUnitStrength(plain);
    EXPECT_GT(living.Strength, plain.Strength);
    EXPECT_EQ(undead.Strength, plain.Strength);
}

TEST(StrengthRating, BothValuesSaturate) {
    RulesWorld world;
    int32_t heavy = world.AddItem(TItemType::Ring, [](TItems& i) { i.Strength = 2000000000; });
    TPersonage u = PlainFighter();
    u.Stat[0] = 30000;
    u.Stat[2] = 30000;
    u.Stat[5] = 30000;
    u.StrengthMultipler = 2000000000;
    u.Item[4] = heavy;
    RateUnitStrength(u);
    EXPECT_EQ(u.Strength, 65535);
    EXPECT_EQ(u.StrengthWithItems, 65535);
}

TEST(StrengthRating, WeaponBonusesChangeTheAttack) {
    RulesWorld world;
    world.SetBonus(TBonusType::bSword, 50);
    world.SetBonus(TBonusType::bSpectral, 0);
    TPersonage plain = PlainFighter();
    RateUnitStrength(plain);
    struct Case {
        TBonusType weapon;
        bool stronger;
    };
    const Case cases[] = {
        {TBonusType::bSpectral, true}, {TBonusType::bSword, true}, {TBonusType::Regeneration, false}};
    for (const Case& c : cases) {
        TPersonage u = PlainFighter();
        u.UnitBonus[2] = Ord(c.weapon);
        RateUnitStrength(u);
        if (c.stronger)
            EXPECT_GT(u.Strength, plain.Strength) << BonusKeywords[Ord(c.weapon)];
        else
            EXPECT_EQ(u.Strength, plain.Strength) << BonusKeywords[Ord(c.weapon)];
    }
}

} // namespace
