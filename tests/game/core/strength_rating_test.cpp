#include "game/core/unit_rules.h"
#include "tools/worlds/unit_rule_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

namespace {

// A fighter worked by hand: Hits 10, Initiative 15, AttackBlow 10, nothing else.
TPersonage PlainFighter() {
    TPersonage u{};
    u.Stat[0] = 10;
    u.Stat[1] = 15;
    u.Stat[2] = 10;
    u.MainAction = acMelee;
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

// Worked values. Statistics in order: Hits, Initiative, AttackBlow, AttackShot, MagicPower, Defense,
// Protect, Will.
using Stats = std::initializer_list<int16_t>;

TPersonage Rated(TActionCode action, Stats stats, std::initializer_list<TBonusType> bonuses = {},
                 TBonusType weapon = TBonusType{}, bool armed = false) {
    TPersonage u{};
    size_t k = 0;
    for (int16_t value : stats)
        u.Stat[k++] = value;
    u.MainAction = action;
    u.Nature = Ord(TNature::People);
    u.StrengthMultipler = 100;
    u.WoundLimit = 4;
    u.FullHits = u.Stat[0];
    for (TBonusType b : bonuses)
        u.BonusSet.Include(Ord(b));
    if (armed) {
        u.UnitBonus[2] = Ord(weapon);
        u.BonusSet.Include(Ord(weapon));
    }
    RateUnitStrength(u);
    return u;
}

// The bonus values of the worked cases.
void SetWorkedValues(RulesWorld& world) {
    const std::pair<TBonusType, int32_t> values[] = {
        {TBonusType::VampireBat, 20},      {TBonusType::bVampire, 10},
        {TBonusType::ePoison, 10},         {TBonusType::tFencingMaster, 30},
        {TBonusType::CounterBlow, 20},     {TBonusType::BackStrike, 40},
        {TBonusType::Penetrate, 50},       {TBonusType::eStunedLight, 20},
        {TBonusType::eStunedMedium, 40},   {TBonusType::eStunedHeavy, 60},
        {TBonusType::MagicWeapon, 20},     {TBonusType::SilverWeapon, 50},
        {TBonusType::BlessedWeapon, 8},    {TBonusType::eFear, 10},
        {TBonusType::pRedneck, 3},         {TBonusType::pNoble, 20},
        {TBonusType::pAmbush, 30},         {TBonusType::eDarkness, 10},
        {TBonusType::PowerRecovering, 20}, {TBonusType::pDegenerate, 6},
        {TBonusType::bSword, 50},          {TBonusType::bAxe, 40},
        {TBonusType::bCrowbill, 30},       {TBonusType::bArbalet, 25},
        {TBonusType::bPike, 60},           {TBonusType::bSpear, 60},
        {TBonusType::bLance, 50},          {TBonusType::Stability, 1},
    };
    for (const auto& [kind, value] : values)
        world.SetBonus(kind, value);
}

struct WorkedCase {
    const char* name;
    TPersonage unit;
    int expected;
};

void ExpectWorked(const std::vector<WorkedCase>& cases) {
    for (const WorkedCase& c : cases)
        EXPECT_EQ(c.unit.Strength, c.expected) << c.name;
}

// Shooters: range penalty 50000 and the role bonus on D; the bow doubles F, the crossbow adds
// 12 x 25 / 100 x 10000. H = 160000, D = 22488, S = 27126, W = 23648; N = 80000.
TEST(StrengthRating, ShootersWorkedByHand) {
    RulesWorld world;
    SetWorkedValues(world);
    const Stats shooter = {12, 20, 3, 8, 0, 2, 3, 4};
    ExpectWorked({
        {"no weapon bonus: F = 80000", Rated(acShoot, shooter), 349},
        {"bow: F = 160000", Rated(acShoot, shooter, {}, TBonusType::bBow, true), 538},
        {"crossbow: F = 110000", Rated(acShoot, shooter, {}, TBonusType::bArbalet, true), 420},
        {"night fight: F x 1.2", Rated(acShoot, {10, 15, 0, 10, 0, 0, 0, 5}, {TBonusType::NightFight}), 365},
        {"night fight counts for shooters only",
         Rated(acMelee, {10, 15, 10, 0, 0, 0, 0, 5}, {TBonusType::NightFight}), 217},
    });
}

// Casters: range penalty 100000, D + 30000, O = N and no penetration; a unit without a main action
// attacks with 0.
TEST(StrengthRating, CastersWorkedByHand) {
    RulesWorld world;
    SetWorkedValues(world);
    const Stats caster = {10, 10, 2, 0, 14, 1, 1, 6};
    const Stats plainCaster = {10, 15, 0, 0, 10, 0, 0, 5};
    ExpectWorked({
        // H = 160000, D = 32654, S = 29779, W = 30498, F = 140000.
        {"caster", Rated(acAbilityCell, caster), 587},
        {"no main action: F = 0", Rated(acNone, caster), 160},
        // The weapon bonuses and blood rage do not count for casters.
        {"caster with weapon bonuses",
         Rated(acAbilityCell, plainCaster,
               {TBonusType::MagicWeapon, TBonusType::SilverWeapon, TBonusType::BlessedWeapon}),
         462},
        {"caster with blood rage", Rated(acAbilityCell, plainCaster, {TBonusType::pBloodRage}), 462},
        // M = (20 / 100000 x 10000 + 1)^2 x 10000 = 90000.
        {"power recovering", Rated(acAbilityCell, plainCaster, {TBonusType::PowerRecovering}), 4159},
    });
}

// A fighter with the pike gets the shooters' +15000 on D; the spear has the same attack rule.
// Q = 60 x 120000 / 100 - 63333 = 50000 (the floor): F = 50000 / 3 + 56667 = 73334.
TEST(StrengthRating, ThePikeGivesAFighterTheRoleBonus) {
    RulesWorld world;
    SetWorkedValues(world);
    const Stats fighter = {12, 15, 12, 0, 0, 2, 1, 0};
    ExpectWorked({
        {"pike: D = 5174 + 15000, W = 11848", Rated(acMelee, fighter, {}, TBonusType::bPike, true), 207},
        {"spear: W = 6148", Rated(acMelee, fighter, {}, TBonusType::bSpear, true), 165},
    });
}

// ThePhantom, pLifesteal and bInvincible take no blows or shots: each step adds w x H / 5, or
// w x H / Decay x 10000 when the decay exceeds 50000.
TEST(StrengthRating, SurvivalOfPhantomsLifestealersAndTheInvincible) {
    RulesWorld world;
    SetWorkedValues(world);
    const Stats plain = {10, 15, 10, 0, 0, 0, 0, 5};
    std::vector<WorkedCase> cases = {
        // H = 150000: D = 30752, S = 43417, W = 33918.
        {"phantom", Rated(acMelee, plain, {TBonusType::ThePhantom}), 489},
        {"lifesteal", Rated(acMelee, plain, {TBonusType::pLifesteal}), 489},
        {"invincible", Rated(acMelee, plain, {TBonusType::bInvincible}), 489},
        // Decay 60000: H = 90000, each step w x 90000 / 60000 x 10000; D = 14473, S = 26084.
        {"phantom decaying by 6", Rated(acMelee, plain, {TBonusType::ThePhantom, TBonusType::pDegenerate}),
         264},
        {"decaying by 6 alone", Rated(acMelee, plain, {TBonusType::pDegenerate}), 144},
    };
    world.SetBonus(TBonusType::pDegenerate, 3); // Decay 30000: not above 50000, so w x H / 5
    cases.push_back({"phantom decaying by 3",
                     Rated(acMelee, plain, {TBonusType::ThePhantom, TBonusType::pDegenerate}), 403});
    ExpectWorked(cases);
}

// Weapon pairs with a dagger: N = 120000, O = 56667, P = 63333.
TEST(StrengthRating, DaggerPairsWorkedByHand) {
    RulesWorld world;
    SetWorkedValues(world);
    const Stats fighter = {12, 15, 12, 0, 0, 2, 1, 0};
    auto pair = [&](TBonusType weapon, std::initializer_list<TBonusType> bonuses = {}) {
        return Rated(acMelee, fighter, bonuses, weapon, true);
    };
    ExpectWorked({
        // Q = 50000 (floor): (1.5 x 50000 + 56667) x 1.3 = 171167.
        {"sword and dagger", pair(TBonusType::bSwordDagger), 225},
        // With BackStrike the sword's v is 90: Q = 108000 - 63333 = 44667 -> 50000; the back strike then
        // adds 1.5 x Q again on F.
        {"sword and dagger with back strike", pair(TBonusType::bSwordDagger, {TBonusType::BackStrike}), 271},
        // (120000 - 0.6 x 63333) x 1.3 = 106600.
        {"axe and dagger", pair(TBonusType::bAxeDagger), 186},
        // (120000 - 0.7^2 x 63333) x 1.3 = 115657.
        {"crowbill and dagger", pair(TBonusType::bCrowbillDagger), 191},
        // (1.25 x 30 x 20 / 100 x 10000 + 56667) x 1.3 = 171167.
        {"mace and dagger", pair(TBonusType::bMaceDagger), 225},
        // The medium stun (40), and the stun blow's own light stun on top: 328667.
        {"mace and dagger with stun blow", pair(TBonusType::bMaceDagger, {TBonusType::StunBlow}), 322},
        // Lances: 0.5 x 50 x 120000 / 100 + 56667 = 86667; the tournament hero x 1.25 on F and
        // M x (2 + 1) / 10 + 1; ramming x 1.25 twice.
        {"lance", pair(TBonusType::bLance), 173},
        {"lance, tournament hero, stability",
         pair(TBonusType::bLance, {TBonusType::tTournamentHero, TBonusType::Stability}), 243},
        {"lance with ramming attack", pair(TBonusType::bLance, {TBonusType::pRammingAttack}), 203},
    });
}

// The attack bonuses one at a time on a fighter (N = F = 100000, O = P = 50000, W = 6736,
// H = 150000: 217 without them).
TEST(StrengthRating, AttackBonusesWorkedByHand) {
    RulesWorld world;
    SetWorkedValues(world);
    const Stats plain = {10, 15, 10, 0, 0, 0, 0, 5};
    auto with = [&](std::initializer_list<TBonusType> bonuses) { return Rated(acMelee, plain, bonuses); };
    ExpectWorked({
        {"none", with({}), 217},
        {"vampire bat: F x 1.2", with({TBonusType::VampireBat}), 231},
        {"vampire bat and vampire: F x 1.3", with({TBonusType::VampireBat, TBonusType::bVampire}), 238},
        {"poison strike: F + 60000", with({TBonusType::PoisonStrike}), 258},
        {"fencing master and counter blow: F + 50000 / 3",
         with({TBonusType::tFencingMaster, TBonusType::CounterBlow}), 229},
        {"back strike without a sword: F + 1.5 x 50000", with({TBonusType::BackStrike}), 268},
        {"penetrate: F + 50000 x 50 / 100", with({TBonusType::Penetrate}), 234},
        {"stun blow: F + 60000", with({TBonusType::StunBlow}), 258},
        {"magic, silver and blessed weapons: F + 20000 + 10000 + 20000",
         with({TBonusType::MagicWeapon, TBonusType::SilverWeapon, TBonusType::BlessedWeapon}), 251},
        {"strong helm: F x 1.05", with({TBonusType::StrongHelm}), 221},
        {"fearless: F x 1.1", with({TBonusType::Fearless}), 224},
        {"explosion, marauder, suppression: M x 1.001 three times",
         with({TBonusType::ProtectExplosion, TBonusType::pMarauder, TBonusType::pSuppressionWill}), 218},
        {"redneck: F + 30000", with({TBonusType::pRedneck}), 238},
        {"noble: M x 1.05", with({TBonusType::pNoble}), 228},
        {"ambush: H + 30000", with({TBonusType::pAmbush}), 247},
        {"the x 1.05 group counts once", with({TBonusType::pParry, TBonusType::bQuake}), 228},
        {"blood rage: F x 1.25", with({TBonusType::pBloodRage}), 234},
        {"god warrior: F + Will x 10000", with({TBonusType::pGodWarrior}), 251},
        {"preacher and ungodly: M x 1.05 twice", with({TBonusType::pPreacher, TBonusType::pUngodly}), 240},
    });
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
