/*
 * Checks how a unit record is rebuilt from its type template, covering main action, experience,
 * item effects, hits, hands, wounds, personal names and spells. Most tests build a RulesWorld, add
 * items and a type to it, then take a unit either from NewUnit or as a raw copy of
 * UnitTypes[type]. They change a few fields and call RecalcUnit with a mode, a kit number and a
 * list that receives displaced items. Templates, spells and the random seed are globals, so an
 * edit to UnitTypes[type] reaches the unit at its next recalculation. Two fixtures add campaign
 * name lists and a small chain of spells.
 */
#include "engine/game_clock.h"
#include "game/core/bonus_spells.h"
#include "game/core/unit_rules.h"
#include "game/core/unit_types.h"
#include "tools/worlds/fake_campaign_services.h"
#include "tools/worlds/unit_rule_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

TEST(MainAction, TheStrictlyGreatestAttackDecidesAndTiesGiveNone) {
    struct Case {
        int16_t blow, shot, magic;
        uint8_t action;
    };
    // The winner must be strictly greatest and also positive: in the last row -1 beats -2 and -3,
    // yet the action is still 0. A tie counts only at the top, so 5, 3, 3 still gives 4.
    const Case cases[] = {{5, 3, 3, 4}, {3, 5, 3, 13}, {3, 3, 5, 16}, {5, 5, 0, 0},
                          {0, 5, 5, 0}, {4, 0, 4, 0},  {0, 0, 0, 0},  {-1, -2, -3, 0}};
    for (const Case& c : cases) {
        TPersonage u{};
        u.Stat[2] = c.blow;
        u.Stat[3] = c.shot;
        u.Stat[4] = c.magic;
        EXPECT_EQ(ChooseMainAction(u), c.action) << c.blow << " " << c.shot << " " << c.magic;
    }
}

TEST(NextLevel, ExperienceRoundsToFives) {
    struct Case {
        int32_t start, multiplier, level, expected;
    };
    // The result is start x (multiplier / 100)^level, rounded to a multiple of 5 with halves going
    // to the even side. 15 x 1.5 = 22.5 is 4.5 fives, which becomes 4 and gives 20, while 5 x 1.5
    // = 7.5 is 1.5 fives, which becomes 2 and gives 10.
    const Case cases[] = {
        {15, 150, 1, 20}, {5, 150, 1, 10}, {15, 150, 0, 15}, {100, 0, 3, 0}, {100, 200, 3, 800}};
    for (const Case& c : cases)
        EXPECT_EQ(NextLevelExperience(c.start, c.multiplier, c.level), c.expected)
            << c.start << " " << c.multiplier << " " << c.level;
}

TEST(ItemRule, MostNegativeFixedValueWinsAndPercentagesCompound) {
    RulesWorld world;
    int32_t fast = world.AddItem(TItemType::Ring, [](TItems& i) { i.Max[1] = 8; });
    int32_t slow = world.AddItem(TItemType::Ring, [](TItems& i) {
        i.Max[1] = -5;
        i.Prc[2] = 10;
    });
    int32_t sharp = world.AddItem(TItemType::Amulet, [](TItems& i) { i.Prc[2] = 10; });
    // Both orders must give the same result, so Include may not let the last item win. The fixed
    // values 8 and -5 leave 5, the size of the negative one, whichever comes first.
    for (auto order : {std::vector<int32_t>{fast, slow, sharp}, std::vector<int32_t>{slow, sharp, fast}}) {
        TPersonage u{};
        u.Stat[1] = 12;
        u.Stat[2] = 100;
        TItemModifiers m;
        for (int32_t item : order)
            m.Include(item, u.BonusSet);
        // On this scale 10000 means unchanged, and two items of 10 percent give 10000 x 1.1 x 1.1
        // = 12100. ApplyTo then turns 100 into 121, where adding the percentages would give 120.
        EXPECT_EQ(m.Percent[2], 12100);
        m.ApplyTo(u);
        EXPECT_EQ(u.Stat[1], 5);
        EXPECT_EQ(u.Stat[2], 121);
    }
}

TEST(Recalc, TemplateCopyKeepsIdIndexAndACustomName) {
    RulesWorld world;
    int32_t type = world.AddType();
    TPersonage unit = world.NewUnit(type);
    unit.id = 4242;
    unit.Name = "Sir Odo";
    // The template changes after the unit was made, so a cost of 77 can reach the unit only if
    // RecalcUnit copies the template again. The id and the custom name have to be carried across
    // that copy.
    UnitTypes[type].Cost = 77;
    TItemList displaced;
    RecalcUnit(unit, RecalcKeep, -1, displaced);
    EXPECT_EQ(unit.id, 4242);
    EXPECT_EQ(unit.Index, type);
    EXPECT_EQ(unit.Name.Str(), "Sir Odo");
    EXPECT_EQ(unit.Cost, 77);
    // RecalcUnit puts a 0 at the head of the list, so a list holding just that 0 means nothing was
    // displaced. Real items follow it.
    EXPECT_EQ(displaced, TItemList{0});
}

TEST(Recalc, StatsFollowTheLevelAndNewUnitsAreWhole) {
    RulesWorld world;
    int32_t type = world.AddType();
    TPersonage unit = world.NewUnit(type, 3);
    EXPECT_EQ(unit.Stat[0], 26); // 20 + 2 x 3
    EXPECT_EQ(unit.Stat[2], 10); // 8 + Round(0.5 x 3) = 8 + 2
    EXPECT_EQ(unit.CurHits, 26);
    // The blow stat is the strictly greatest one here, which is what gives action 4.
    EXPECT_EQ(unit.MainAction, 4);
    EXPECT_EQ(unit.FullHits, 26);
    EXPECT_EQ(unit.NextLevelExp, 50); // Round(15 x 1.5^3 / 5) x 5 = Round(10.125) x 5
    EXPECT_GT(unit.Strength, 0);
}

TEST(Recalc, HitsShiftWithTheMaximumAndOneHitStaysOne) {
    RulesWorld world;
    int32_t type = world.AddType();
    struct Case {
        int16_t hits, carry;
        int16_t expectedHits, expectedCarry;
    };
    // Maximum 22 at level 1 raised to 24 at level 2.
    const Case cases[] = {{1, 0, 1, 0}, {10, 0, 12, 0}, {22, 0, 24, 0}, {5, -10, 1, -4}, {2, 0, 4, 0}};
    for (const Case& c : cases) {
        TPersonage unit = world.NewUnit(type, 1);
        unit.CurHits = c.hits;
        unit.HitsCarry = c.carry;
        unit.CurLevel = 2;
        TItemList displaced;
        RecalcUnit(unit, RecalcKeep, -1, displaced);
        EXPECT_EQ(unit.CurHits, c.expectedHits) << c.hits << " " << c.carry;
        EXPECT_EQ(unit.HitsCarry, c.expectedCarry) << c.hits << " " << c.carry;
    }
}

TEST(Recalc, LevelUpScalesHitsAndAZeroOldMaximumShifts) {
    RulesWorld world;
    int32_t type = world.AddType();
    TPersonage unit = world.NewUnit(type, 1); // 22 hits
    unit.CurHits = 11;
    unit.CurLevel = 2;
    TItemList displaced;
    // Level-up mode keeps the proportion of hits to maximum. The shift used by RecalcKeep would
    // give 11 + 2 = 13 instead.
    RecalcUnit(unit, RecalcLevelUp, -1, displaced);
    EXPECT_EQ(unit.CurHits, 12); // 11 x 24 / 22

    TPersonage empty = world.NewUnit(type, 1);
    // A zero old maximum cannot serve as a divisor, so the shift rule takes over. Its result of 27
    // lies above the new maximum of 22, which shows that this path does not cap the hits.
    empty.FullHits = 0;
    empty.CurHits = 5;
    RecalcUnit(empty, RecalcLevelUp, -1, displaced);
    EXPECT_EQ(empty.CurHits, 27) << "5 + 22 - 0";
}

TEST(Recalc, StatClampsKeepInitiativeAtLeastOne) {
    RulesWorld world;
    // Negative base values push the computed stats below their floors. Stat 1 is raised to 1,
    // while stats 5 and 6 stop at 0.
    int32_t type = world.AddType([](TPersonage& t) {
        t.BaseStat[1] = -4;
        t.BaseStat[5] = -3;
        t.BaseStat[6] = -1;
    });
    TPersonage unit = world.NewUnit(type);
    EXPECT_EQ(unit.Stat[1], 1);
    EXPECT_EQ(unit.Stat[5], 0);
    EXPECT_EQ(unit.Stat[6], 0);
}

TEST(Recalc, LanceRidersCountTheirCharges) {
    RulesWorld world;
    world.SetBonus(TBonusType::bLance, 40);
    world.SetBonus(TBonusType::Stability, 2);
    int32_t lance = world.AddItem(TItemType::Lance);
    int32_t horse = world.AddItem(TItemType::Horse);
    int32_t type = world.AddType([&](TPersonage& t) {
        t.Horse = 1;
        t.WeaponSkill[0] = Ord(TWeaponSkill::Sword);
        t.Bonus[0] = Ord(TBonusType::Stability);
        t.DefaultItem[0] = lance;
    });
    // The sword joins the world after the type was defined but before the unit is made. That is
    // early enough, because the lancer's hand weapon is looked up during the recalculation, from
    // the sword skill in WeaponSkill[0].
    world.AddItem(TItemType::Sword);
    TPersonage unit = world.NewUnit(type);
    EXPECT_EQ(unit.Item[0], lance);
    EXPECT_EQ(unit.Item[12], horse);
    EXPECT_EQ(unit.UnitBonus[2], Ord(TBonusType::bLance));
    EXPECT_EQ(unit.Mounted, 1);
    EXPECT_EQ(unit.LanceChargeCount, 5);
    // A new unit starts with its charges full, so the remaining number equals the total.
    EXPECT_EQ(unit.LanceCharges, 5);
    // The lance stays in the right hand while DefaultItem[0] of the unit changes to a sword. The
    // unit's default therefore differs from its template's, which is still the lance.
    EXPECT_EQ(ItemTypeOf(unit.DefaultItem[0]), Ord(TItemType::Sword)) << "the hand weapon of a lancer";
}

TEST(Recalc, GivenKitModesFallBack) {
    RulesWorld world;
    int32_t sword = world.AddItem(TItemType::Sword);
    int32_t axe = world.AddItem(TItemType::Axe);
    int32_t shield = world.AddItem(TItemType::Shield, [](TItems& i) { i.SubType = 1; });
    world.AddItem(TItemType::Crowbill);
    world.AddItem(TItemType::Mace);
    int32_t type = world.AddType([&](TPersonage& t) { t.DefaultItem[0] = sword; });
    struct Case {
        uint8_t mode;
        int32_t kit;
        int32_t right;
        int32_t left;
    };
    const Case cases[] = {
        {RecalcGivenKit, 0, sword, 0},    // kit 0: mode 4, the template's weapon
        {RecalcGivenKit, 2, axe, shield}, // kit 2: an axe and a shield
        {RecalcGivenKit, 22, sword, 0},   // a shooter's kit does not fit a fighter: mode 4
        {RecalcGivenKit, 19, sword, 0},   // kit 19 names no weapon type
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh template copy, so the hands chosen by one kit cannot carry
        // over into the next.
        TPersonage unit = UnitTypes[type];
        TItemList displaced;
        RecalcUnit(unit, c.mode, c.kit, displaced);
        EXPECT_EQ(unit.Item[0], c.right) << c.kit;
        EXPECT_EQ(unit.Item[1], c.left) << c.kit;
    }
    // The seed makes the draw repeatable, but the test accepts a range of weapon types instead of
    // one, so it does not depend on the exact sequence of the generator.
    SetRandomSeed(7);
    TPersonage unit = UnitTypes[type];
    TItemList displaced;
    RecalcUnit(unit, RecalcGivenKit, -1, displaced); // kit -1: a random kit
    int32_t right = ItemTypeOf(unit.Item[0]);
    EXPECT_TRUE(right >= 0 && right <= 3) << right;
    // A kit also replaces the default, so a later fallback to DefaultItem[0] returns the drawn
    // weapon and not the template's sword.
    EXPECT_EQ(unit.DefaultItem[0], unit.Item[0]);
}

TEST(Recalc, LancerKitGivesAHorseAndKeepsAHandWeapon) {
    RulesWorld world;
    world.SetBonus(TBonusType::bLance, 40);
    int32_t mace = world.AddItem(TItemType::Mace);
    int32_t lance = world.AddItem(TItemType::Lance);
    int32_t horse = world.AddItem(TItemType::Horse);
    // The template names no default weapon. The mace expected below as the default has to be found
    // through the mace skill, while the kit alone supplies the lance and the horse.
    int32_t type = world.AddType([](TPersonage& t) {
        t.Horse = 1;
        t.WeaponSkill[0] = Ord(TWeaponSkill::Mace);
    });
    TPersonage unit = UnitTypes[type];
    TItemList displaced;
    RecalcUnit(unit, RecalcGivenKit, 13, displaced); // kit 13: Lance
    EXPECT_EQ(unit.Item[0], lance);
    EXPECT_EQ(unit.Item[12], horse);
    EXPECT_EQ(unit.DefaultItem[0], mace);
    EXPECT_EQ(unit.Mounted, 1);
}

TEST(Recalc, RandomKitWithoutAUsableWeaponDrawsNothing) {
    RulesWorld world;
    world.AddItem(TItemType::Sword);
    // The only weapon in the world is a sword, which a shooting skill cannot use. The draw finds
    // no candidate and the right hand stays 0.
    int32_t type = world.AddType([](TPersonage& t) { t.WeaponSkill[0] = Ord(TWeaponSkill::AllShot); });
    TPersonage unit = UnitTypes[type];
    TItemList displaced;
    RecalcUnit(unit, RecalcRandomKit, -1, displaced);
    EXPECT_EQ(unit.Item[0], 0);
}

TEST(Recalc, RefusedRightHandIsHandedBackUnlessItIsTheOldDefault) {
    RulesWorld world;
    int32_t sword = world.AddItem(TItemType::Sword);
    int32_t halberd = world.AddItem(TItemType::Halberd);
    int32_t shield = world.AddItem(TItemType::Shield, [](TItems& i) { i.SubType = 1; });
    int32_t type = world.AddType([&](TPersonage& t) {
        t.DefaultItem[0] = sword;
        t.DefaultItem[1] = shield;
    });
    TPersonage unit = world.NewUnit(type);
    unit.Item[0] = halberd; // not usable with AllOneHand
    TItemList displaced;
    RecalcUnit(unit, RecalcKeep, -1, displaced);
    EXPECT_EQ(unit.Item[0], sword);
    EXPECT_EQ(displaced, (TItemList{0, halberd}));

    unit.Item[0] = 0; // an empty hand counts as refused: the default comes back, nothing is handed back
    // The same list is passed again without clearing it. The halberd from the first call is gone
    // afterwards, so RecalcUnit starts the list anew each time.
    RecalcUnit(unit, RecalcKeep, -1, displaced);
    EXPECT_EQ(unit.Item[0], sword);
    EXPECT_EQ(displaced, TItemList{0});
}

TEST(Recalc, WoundRuleScalesHitsAndAZeroLimitScalesNothing) {
    RulesWorld world;
    int32_t type = world.AddType([](TPersonage& t) { t.BaseStat[0] = 40; });
    TPersonage unit = world.NewUnit(type); // 42 hits
    unit.Wounds = 1;
    UpdateUnitValue(unit, TUnitValueEvent::WoundDayHealed);
    EXPECT_EQ(unit.Stat[0], 32); // Round(3 x 42 / 4) = Round(31.5)
    // One wound is still set, yet a limit of 0 brings back the full 42 hits. The scaling has to be
    // skipped here, since it divides by the limit.
    unit.WoundLimit = 0;
    UpdateUnitValue(unit, TUnitValueEvent::WoundDayHealed);
    EXPECT_EQ(unit.Stat[0], 42);

    TPersonage before = world.NewUnit(type);
    TPersonage after = before;
    // These events must leave the record untouched, including the values 99 and -1. Comparing the
    // whole record byte by byte catches a write to any field.
    for (int32_t event : {1, 2, 3, 5, 20, 22, 99, -1})
        UpdateUnitValue(after, static_cast<TUnitValueEvent>(event));
    EXPECT_EQ(std::memcmp(&before, &after, sizeof(TPersonage)), 0);
}

TEST(Recalc, ImportantNpcSurvivesAtOneHit) {
    RulesWorld world;
    int32_t type = world.AddType([](TPersonage& t) { t.ImportantNPC = 1; });
    TPersonage unit = world.NewUnit(type);
    // Four wounds at a limit of 4 leave (4 - 4) / 4 of the maximum, which is 0 hits. The
    // ImportantNPC flag lifts that to 1 and keeps stat 1 at 1 as well.
    unit.Wounds = 4;
    UpdateUnitValue(unit, TUnitValueEvent::WoundsAdded);
    EXPECT_EQ(unit.Stat[0], 1);
    EXPECT_EQ(unit.Stat[1], 1);
    EXPECT_EQ(unit.CurHits, 1);
}

TEST(Recalc, IndicesFromTheRecordOutsideTheTablesCountAsNone) {
    RulesWorld world;
    int32_t type = world.AddType();
    TPersonage unit = world.NewUnit(type);
    unit.Index = 9999;
    unit.Item[4] = 70000;
    unit.Item[0] = -5;
    unit.Trait[0] = 250;
    unit.MagicSchool = 200;
    TItemList displaced;
    // The same unit passes through the modes in turn, so each one works on whatever the previous
    // one left. Kit 99 adds an out-of-range kit number to the bad indices in the record, and Index
    // must come out unchanged.
    for (uint8_t mode : {0, 1, 2, 4, 5, 6, 7})
        RecalcUnit(unit, mode, 99, displaced);
    EXPECT_EQ(unit.Index, 9999);
}

// Supplies a campaign with personalization switched on, four first names and one feature.
// FeaturesPercent is 100 so that a test can count on the feature text appearing in the name.
class Personalization : public ::testing::Test {
protected:
    RulesWorld world;
    FakeCampaignServices campaign;
    int32_t type = 0;

    void SetUp() override {
        campaign.Options.UseUnitPersonalization = true;
        campaign.Options.SmallRandomCount = 6;
        campaign.Options.SmallRandomMaxDelta.fill(4);
        campaign.Options.FeaturesPercent = 100;
        campaign.On = true;
        campaign.Level = 3;
        campaign.Names[{TNameClass::Pleb, 0}] = {u"Anno", u"Bert", u"Cuno", u"Dirk"};
        TUnitFeature strong;
        strong.Male = {u"the Strong", u"the Bold", u""};
        // The third text is empty and TextCount stops before it, leaving two usable texts. Both
        // contain "the", which the name check below relies on.
        strong.TextCount = 2;
        strong.Changes = {3, 0, 1, 0, 0, 0, 0, 0};
        campaign.Features = {strong};
        campaign.Groups[1] = {0};
        type = world.AddType();
    }
};

TEST_F(Personalization, OneSeedGivesOneNameAndDeltasWhateverTheGeneratorDid) {
    TPersonage a = UnitTypes[type];
    a.PersonalSeed = 12;
    TItemList displaced;
    SetRandomSeed(1);
    RecalcUnit(a, RecalcNewUnit, 0, displaced);
    // The two units share PersonalSeed 12 but are built under different generator states. Equal
    // names and stats therefore show that the draws depend on the personal seed alone, and the
    // generator must afterwards hold 987654 again.
    SetRandomSeed(987654);
    TPersonage b = UnitTypes[type];
    b.PersonalSeed = 12;
    RecalcUnit(b, RecalcNewUnit, 0, displaced);
    EXPECT_EQ(a.NameWide.Str(), b.NameWide.Str());
    EXPECT_EQ(std::memcmp(a.Stat, b.Stat, sizeof(a.Stat)), 0);
    EXPECT_NE(a.Name.Str(), UnitTypes[type].Name.Str());
    EXPECT_NE(a.NameWide.Str().find(u" the "), std::u16string::npos);
    EXPECT_EQ(GetRandomSeed(), 987654u) << "the generator is left as found";
    TItemList again;
    std::u16string name = a.NameWide.Str();
    RecalcUnit(a, RecalcKeep, -1, again);
    EXPECT_EQ(a.NameWide.Str(), name) << "a later recalculation draws the same";
}

TEST_F(Personalization, EmptyListsLeaveTheName) {
    // With neither first names nor features to draw from, the seed has nothing to select, and the
    // template's name has to survive.
    campaign.Names.clear();
    campaign.Groups[1].clear();
    TPersonage unit = UnitTypes[type];
    unit.PersonalSeed = 5;
    TItemList displaced;
    RecalcUnit(unit, RecalcNewUnit, 0, displaced);
    EXPECT_EQ(unit.Name.Str(), UnitTypes[type].Name.Str());
}

TEST_F(Personalization, BossesAndUnitsWithoutSeedStayPlain) {
    TPersonage boss = UnitTypes[type];
    boss.PersonalSeed = 5;
    boss.SortGroup = 13;
    // The template needs the boss group too, because the recalculation copies the template over
    // the unit and would otherwise replace the value set on the line above.
    UnitTypes[type].SortGroup = 13;
    TItemList displaced;
    RecalcUnit(boss, RecalcNewUnit, 0, displaced);
    EXPECT_EQ(boss.Name.Str(), UnitTypes[type].Name.Str());
    EXPECT_EQ(boss.Stat[0], 20) << "no feature changes at level 0";
}

class SpellBook : public ::testing::Test {
protected:
    RulesWorld world;
    int32_t type = 0;

    // Registers a spell in the global table and in the list of school 6. The list counts from 1,
    // since Count is raised before the write, and SpellCount keeps the highest number so that the
    // order of calls does not matter.
    void AddSpell(int32_t number, int32_t previous, int32_t level) {
        SpellCount = std::max(SpellCount, number);
        Spells[number].Previous = previous;
        Spells[number].Level = level;
        TSchoolSpells& list = SpellsBySchool[6];
        list.Spell[++list.Count] = number;
    }

    // Builds the chain 1, 2, 3, 4, where each later spell names the one before it as Previous, and
    // a level 3 caster of the same school.
    void SetUp() override {
        AddSpell(1, -1, 1); // innate
        AddSpell(2, 1, 1);
        AddSpell(3, 2, 2);
        AddSpell(4, 3, 3);
        type = world.AddType([](TPersonage& t) {
            t.LevelUp = Ord(TAttackKind::MagicNecromancy);
            t.MagicSchool = 6;
            t.BaseStat[4] = 20;
            t.Level = 3;
        });
    }
};

TEST_F(SpellBook, ACasterLearnsAlongThePreviousChain) {
    TPersonage unit = UnitTypes[type];
    TItemList displaced;
    RecalcUnit(unit, RecalcNewUnit, 0, displaced);
    EXPECT_EQ(unit.SpellBook[0][0], 1);
    EXPECT_EQ(unit.SpellBook[0][1], 1);
    EXPECT_EQ(unit.SpellBook[1][0], 2);
    // Spells 1 and 2 use up the budget of 2. Spell 3 comes next in the chain, but the third place
    // stays empty.
    EXPECT_EQ(unit.SpellBook[2][0], 0) << "budget Level - 1 = 2";
}

TEST_F(SpellBook, PresetsAndTheBookBound) {
    // Preset places count from 1 while the places in the unit's book count from 0, so place j ends
    // up in SpellBook[j - 1]. The zeros after the fourth place leave the rest of the book empty.
    for (int32_t j = 1; j <= 9; ++j)
        SpellPresetValues[6][1][j] = j <= 4 ? j : 0;
    // Level 20 gives a budget of 19, so neither half of this test is held back by the budget.
    UnitTypes[type].Level = 20;
    TPersonage unit = UnitTypes[type];
    TItemList displaced;
    RecalcUnit(unit, RecalcGivenKit, 27, displaced); // preset (27 - 26) mod 6 = 1
    EXPECT_EQ(unit.SpellPreset, 1);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(unit.SpellBook[i][0], i + 1);
    EXPECT_EQ(unit.SpellBook[4][0], 0);

    TPersonage big = UnitTypes[type];
    // Continues the chain to twelve spells. Both the spells on offer and the budget of 19 now
    // exceed the seven places, which leaves the size of the book as the limit.
    for (int32_t n = 5; n <= 12; ++n)
        AddSpell(n, n - 1, 1);
    RecalcUnit(big, RecalcNewUnit, 0, displaced);
    int32_t count = 0;
    for (int32_t i = 0; i < 7; ++i)
        count += big.SpellBook[i][0] != 0;
    EXPECT_EQ(count, 7) << "a budget above seven fills the seven places";
}

} // namespace
