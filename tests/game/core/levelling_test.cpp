/*
 * Tests how experience becomes levels and how level-ups are spent. ApplyUnitLevelUps works in two
 * stages: a choice of -1 turns experience into levels and counts the waiting level-ups, and a
 * later call with a type, an ability number or 0 for a random pick spends one of them. The tests
 * therefore run the automatic stage before any choice. The fixture keeps one army and reuses its
 * first slot for each unit. The last test checks spell book completion on bare units without an
 * army.
 */
#include "game/core/army_rules.h"
#include "game/core/bonus_spells.h"
#include "game/core/unit_types.h"
#include "tools/worlds/fake_campaign_services.h"
#include "tools/worlds/unit_rule_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class Levelling : public ::testing::Test {
protected:
    RulesWorld world;
    FakeCampaignServices campaign;
    int32_t plain = 0, upgraded = 0, upgradeable = 0;
    static constexpr int32_t Army = 3;

    void SetUp() override {
        // Next level experience of the fixture's types: 20 at level 1, 35 at 2, 50 at 3. Types 1..6 are
        // the hero types.
        for (int32_t hero = 1; hero <= 6; ++hero)
            world.AddType();
        plain = world.AddType();
        upgraded = world.AddType();
        // The target has to exist before this type, because its number is stored in NextUnit here.
        upgradeable = world.AddType([this](TPersonage& t) { t.NextUnit[0] = upgraded; });
        campaign.Armies[Army];
    }
    // Slots count from 1 as in the rules' own calls, but the array starts at 0.
    TPersonage& unit(int32_t slot = 1) { return campaign.Armies[Army].Units[static_cast<size_t>(slot - 1)]; }
    // Returns a reference to the army's own unit, so changes made by the rules are visible through
    // it. A second call overwrites the same slot, and references from earlier calls then show the
    // new unit.
    TPersonage& place(int32_t type, int32_t experience) {
        unit() = world.NewUnit(type);
        unit().Experience = experience;
        campaign.Armies[Army].UnitCount = 1;
        return unit();
    }
};

TEST_F(Levelling, AutomaticStage) {
    struct Case {
        bool canUpgrade;
        int32_t experience;
        int32_t level;
        int32_t left;
        int32_t next;
        int32_t pending;
        uint8_t flag;
    };
    // Each level subtracts its own requirement: 65 - 20 = 45, then 45 - 35 = 10, which is below
    // the 50 needed at level 3. A unit with nothing to choose still gets the flag but no pending
    // count, while the upgradeable one counts both levels.
    const Case cases[] = {
        {false, 20, 2, 0, 35, 0, 1},  // exactly the next level
        {false, 65, 3, 10, 50, 0, 1}, // several levels, each with its own requirement
        {false, 19, 1, 19, 20, 0, 0}, // not enough
        {true, 65, 3, 10, 50, 2, 1},  // an upgradeable unit counts the choices
    };
    for (const Case& c : cases) {
        TPersonage& u = place(c.canUpgrade ? upgradeable : plain, c.experience);
        ASSERT_EQ(u.NextLevelExp, 20);
        TItemList displaced;
        ApplyUnitLevelUps(Army, 1, -1, displaced);
        EXPECT_EQ(u.CurLevel, c.level) << c.experience;
        EXPECT_EQ(u.Experience, c.left) << c.experience;
        EXPECT_EQ(u.NextLevelExp, c.next) << c.experience;
        EXPECT_EQ(u.PendingLevelUps, c.pending) << c.experience;
        EXPECT_EQ(u.LevelUpFlag, c.flag) << c.experience;
    }
}

TEST_F(Levelling, DeadUnitsAndFreeLevelsAreLeftAlone) {
    TPersonage& dead = place(upgradeable, 500);
    // 500 experience would pay for several levels, so the unchanged level is due to the zero hits.
    // Both the automatic stage and an explicit choice are tried.
    dead.CurHits = 0;
    TItemList displaced;
    ApplyUnitLevelUps(Army, 1, -1, displaced);
    ApplyUnitLevelUps(Army, 1, upgraded, displaced);
    EXPECT_EQ(dead.CurLevel, 1);
    EXPECT_EQ(dead.Index, upgradeable);
    // A type whose next level needs nothing would level for ever: it does not level at all.
    TPersonage& free = place(plain, 5);
    free.NextLevelExp = 0;
    ApplyUnitLevelUps(Army, 1, -1, displaced);
    EXPECT_EQ(free.CurLevel, 1);
}

// Two level-ups wait; the first upgrades into a type whose next level needs no experience. The second
// is still taken (also as a random choice), and no experience is taken for it.
TEST_F(Levelling, APendingLevelUpIsTakenAfterUpgradingIntoATypeWithoutNextLevelExperience) {
    // The chain is built from its end, first to noExperience to last, because each type needs the
    // number of the one after it.
    const int32_t last = world.AddType();
    const int32_t noExperience = world.AddType([last](TPersonage& t) {
        t.StartExpirience = 0;
        t.NextUnit[0] = last;
    });
    const int32_t first = world.AddType([noExperience](TPersonage& t) { t.NextUnit[0] = noExperience; });
    // Each type in the chain has a single successor, so the random choice 0 must end in the same
    // type as the explicit one.
    for (int32_t secondChoice : {last, 0}) {
        SCOPED_TRACE(secondChoice);
        // 60 - 20 - 35 leaves 5 experience and two level-ups waiting. The 5 must still be there
        // after the second choice.
        TPersonage& u = place(first, 60);
        TItemList displaced;
        ApplyUnitLevelUps(Army, 1, -1, displaced);
        ASSERT_EQ(u.PendingLevelUps, 2);
        ApplyUnitLevelUps(Army, 1, noExperience, displaced);
        ASSERT_EQ(u.Index, noExperience);
        ASSERT_EQ(u.NextLevelExp, 0);
        ASSERT_EQ(u.PendingLevelUps, 1);
        const int32_t experience = u.Experience;
        ApplyUnitLevelUps(Army, 1, secondChoice, displaced);
        EXPECT_EQ(u.Index, last);
        EXPECT_EQ(u.PendingLevelUps, 0);
        EXPECT_EQ(u.LevelUpFlag, 0);
        EXPECT_EQ(u.Experience, experience);
        // Nothing more is pending: a further choice does nothing.
        ApplyUnitLevelUps(Army, 1, noExperience, displaced);
        EXPECT_EQ(u.Index, last);
    }
}

TEST_F(Levelling, UpgradeKeepsTheLeftoverExperience) {
    TPersonage& u = place(upgradeable, 24);
    TItemList displaced;
    ApplyUnitLevelUps(Army, 1, -1, displaced);
    ASSERT_EQ(u.PendingLevelUps, 1);
    ASSERT_EQ(u.Experience, 4);
    ApplyUnitLevelUps(Army, 1, upgraded, displaced);
    EXPECT_EQ(u.Index, upgraded);
    // The new type starts again at level 0, but the 4 points left from 24 - 20 are carried over.
    EXPECT_EQ(u.CurLevel, 0);
    EXPECT_EQ(u.Experience, 4);
    EXPECT_EQ(u.PendingLevelUps, 0);
    EXPECT_EQ(u.LevelUpFlag, 0);
    EXPECT_TRUE(displaced.empty());
    // The whole list is compared, so the two stages together must request exactly one model
    // update.
    EXPECT_EQ(campaign.ModelUpdates, std::vector<int32_t>{Army}) << "the leader of a field army";
}

TEST_F(Levelling, UpgradeTakesTheBonusesOfTheNewType) {
    world.SetBonus(TBonusType::Regeneration, 10);
    const int32_t regenerating = world.AddType([](TPersonage& t) {
        t.Bonus[1] = Ord(TBonusType::Regeneration);
        t.BonusAdd[0] = Ord(TBonusType::Stability);
    });
    const int32_t before = world.AddType([regenerating](TPersonage& t) { t.NextUnit[0] = regenerating; });
    TPersonage& u = place(before, 20);
    TItemList displaced;
    ApplyUnitLevelUps(Army, 1, -1, displaced);
    ApplyUnitLevelUps(Army, 1, regenerating, displaced);
    ASSERT_EQ(u.Index, regenerating);
    EXPECT_EQ(u.UnitBonus[1], Ord(TBonusType::Regeneration));
    EXPECT_EQ(u.UnitBonusAdd[0], Ord(TBonusType::Stability));
    EXPECT_TRUE(u.BonusSet.Has(Ord(TBonusType::Regeneration)));
    // Loading renews the bonus copies: the upgraded unit comes back from a saved game as it was.
    TPersonage loaded = u;
    RecalcUnit(loaded, RecalcLoaded, -1, displaced);
    EXPECT_TRUE(std::equal(std::begin(u.UnitBonus), std::end(u.UnitBonus), std::begin(loaded.UnitBonus)));
    EXPECT_TRUE(
        std::equal(std::begin(u.BonusSet.Bits), std::end(u.BonusSet.Bits), std::begin(loaded.BonusSet.Bits)));
    EXPECT_EQ(u.Strength, loaded.Strength);
    EXPECT_EQ(u.StrengthWithItems, loaded.StrengthWithItems);
}

TEST_F(Levelling, ChoiceStagePutsDisplacedItemsIntoTheBag) {
    int32_t unarmoured = world.AddType([](TPersonage& t) { t.Armor = Ord(TArmourKind::None); });
    int32_t armoured = world.AddType([unarmoured](TPersonage& t) { t.NextUnit[0] = unarmoured; });
    int32_t armour = world.AddItem(TItemType::Armor, [](TItems& i) { i.SubType = 1; });
    TPersonage& u = place(armoured, 20);
    TItemList displaced;
    EquipItem(u, armour, -1, displaced, 1.0f);
    // Without this check the test could pass for the wrong reason, as armour that was never worn
    // could not be displaced.
    ASSERT_NE(std::find(std::begin(u.Item), std::end(u.Item), armour), std::end(u.Item));
    ApplyUnitLevelUps(Army, 1, -1, displaced);
    ApplyUnitLevelUps(Army, 1, unarmoured, displaced);
    EXPECT_EQ(u.Index, unarmoured);
    // The caller's list stays empty because the choice stage moves displaced items into the army's
    // bag itself.
    EXPECT_TRUE(displaced.empty());
    EXPECT_EQ(campaign.BagOf(Army), std::vector<int32_t>{armour});
}

TEST_F(Levelling, UpgradeIntoAnNpcTypeSharesItsBaseModels) {
    UnitTypes[upgraded].ModelHandle = 7;
    UnitTypes[upgraded].ModelHandle2 = 8;
    UnitTypes[upgraded].Portrait[2] = 9;
    // NPC types have negative numbers, and their Index names the base type. The copy is taken from
    // plain, so the handles 7, 8 and 9 can reach it just through that link during the upgrade.
    UnitTypes[-1] = UnitTypes[plain];
    UnitTypes[-1].Index = upgraded; // the NPC's base type
    int32_t towardsNpc = world.AddType([](TPersonage& t) { t.NextUnit[0] = -1; });
    TPersonage& u = place(towardsNpc, 20);
    TItemList displaced;
    ApplyUnitLevelUps(Army, 1, -1, displaced);
    // The NPC type cannot be chosen by its number, since -1 asks for the automatic stage. The
    // random choice reaches it because it is the single next type.
    ApplyUnitLevelUps(Army, 1, 0, displaced);
    EXPECT_EQ(u.Index, -1);
    EXPECT_EQ(UnitTypes[-1].ModelHandle, 7);
    EXPECT_EQ(UnitTypes[-1].ModelHandle2, 8);
    EXPECT_EQ(UnitTypes[-1].Portrait[2], 9);
}

TEST_F(Levelling, RandomChoiceTakesANextUnitType) {
    TPersonage& u = place(upgradeable, 20);
    TItemList displaced;
    ApplyUnitLevelUps(Army, 1, -1, displaced);
    ApplyUnitLevelUps(Army, 1, 0, displaced);
    EXPECT_EQ(u.Index, upgraded);
    // The only waiting level-up was spent by the call before, so this one must leave the unit as
    // it is.
    ApplyUnitLevelUps(Army, 1, 0, displaced);
    EXPECT_EQ(u.Index, upgraded) << "no level-up left to choose";
}

TEST_F(Levelling, HeroLearnsAnAbilityIntoTheTraitOfItsLevel) {
    // Hero type 1: its class group is 14.
    BonusGroupCounts[14] = 2;
    Bonuses[14][1].Kind = Ord(TBonusType::tMerchant);
    Bonuses[14][2].Kind = Ord(TBonusType::tFeudal);
    // The second ability requires the first, which leaves one candidate for the random choice
    // below and makes its result certain.
    Bonuses[14][2].Previous = 1;
    TPersonage& hero = place(1, 65);
    TItemList displaced;
    ApplyUnitLevelUps(Army, 1, -1, displaced);
    ASSERT_EQ(hero.CurLevel, 3);
    ASSERT_EQ(hero.PendingLevelUps, 2);
    ApplyUnitLevelUps(Army, 1, 0, displaced); // the only open ability: group 14 level 1
    // The hero is already at level 3, but the oldest waiting level-up is spent first: the one for
    // level 2 fills Trait[1], and the one for level 3 fills Trait[2].
    EXPECT_EQ(hero.Trait[1], Ord(TBonusType::tMerchant));
    EXPECT_TRUE(hero.BonusSet.Has(Ord(TBonusType::tMerchant)));
    // An ability is chosen as group * 100 + level, so 1402 is level 2 of group 14. The hero gains
    // a trait and keeps its type.
    ApplyUnitLevelUps(Army, 1, 1402, displaced);
    EXPECT_EQ(hero.Trait[2], Ord(TBonusType::tFeudal));
    EXPECT_EQ(hero.PendingLevelUps, 0);
    EXPECT_EQ(hero.LevelUpFlag, 0);
    EXPECT_EQ(hero.Index, 1);
}

TEST_F(Levelling, SpellBookCompletionStopsAtSevenSpells) {
    SpellCount = 12;
    SpellsBySchool[1].Count = 12;
    for (int32_t s = 1; s <= 12; ++s) {
        Spells[s].School = 1;
        // Each spell follows the one before it and the first has no predecessor. Starting from
        // spell 1, the book could thus go on to all 12 but stops once its seven places are full.
        Spells[s].Previous = s - 1;
        SpellsBySchool[1].Spell[s] = s;
    }
    TPersonage caster{};
    caster.MagicSchool = 1;
    caster.SpellBook[0][0] = 1;
    CompleteSpellBook(caster, 20);
    for (int32_t k = 0; k < 7; ++k)
        EXPECT_EQ(caster.SpellBook[k][0], k + 1);
    TPersonage preset{};
    preset.MagicSchool = 1;
    preset.SpellPreset = 2;
    // Preset entries count from 1 and book places from 0, so entry 1 fills place 0 and entry 3
    // fills place 2. Entry 2 is not set, and its place stays empty instead of being filled from
    // the school.
    SpellPresetValues[1][2][1] = 5;
    SpellPresetValues[1][2][3] = 9;
    SpellPresetValues[1][2][9] = 11;
    CompleteSpellBook(preset, 30);
    EXPECT_EQ(preset.SpellBook[0][0], 5);
    EXPECT_EQ(preset.SpellBook[1][0], 0);
    EXPECT_EQ(preset.SpellBook[2][0], 9);
    EXPECT_EQ(preset.SpellBook[2][1], 1);
}

} // namespace
