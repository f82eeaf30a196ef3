/*
 * Checks the weapon bonus chosen from action, kind and hands, the hit changes caused by wound
 * events, and the way recalculation and EquipItem settle hands, armour, traits and bonuses. Items
 * and types are added to a RulesWorld, and the type template then supplies the defaults that a
 * unit falls back on. Several tests run successive calls on one unit, so the state left by one
 * step is the starting point of the next. Items that lose their place are returned through the
 * displaced list.
 */
#include "game/core/bonus_spells.h"
#include "game/core/unit_rules.h"
#include "game/core/unit_types.h"
#include "tools/worlds/unit_rule_fixtures.h"

#include <gtest/gtest.h>

namespace {

TEST(WeaponBonus, ByActionKindAndHands) {
    RulesWorld world;
    for (TBonusType b : {TBonusType::bSword, TBonusType::bSwordDagger, TBonusType::bBow, TBonusType::bStaff,
                         TBonusType::bHand, TBonusType::bClaws, TBonusType::bPaw})
        world.SetBonus(b, 10);
    int32_t sword = world.AddItem(TItemType::Sword);
    int32_t dagger = world.AddItem(TItemType::Dagger);
    int32_t shield = world.AddItem(TItemType::Shield);
    int32_t bow = world.AddItem(TItemType::Bow);
    int32_t staff = world.AddItem(TItemType::Staff);
    // These are the action values that ChooseMainAction gives for a greatest blow, shot and magic
    // stat.
    const uint8_t fight = 4, shoot = 13, spell = 16;
    struct Case {
        const char* what;
        uint8_t action;
        TNature kind;
        int32_t right, left;
        TBonusType expected;
    };
    // Empty hands depend on both action and kind: fighting undead get claws and beasts a paw, a
    // man gets a bonus only when casting, and an animal gets none even then. A weapon counts only
    // with its matching action, so a bow gives nothing to a fighter. A shield leaves the plain
    // sword bonus, while a dagger changes it. Item number 999 is not in the table and counts as no
    // weapon.
    const Case cases[] = {
        {"sword", fight, TNature::People, sword, 0, TBonusType::bSword},
        {"sword and dagger", fight, TNature::People, sword, dagger, TBonusType::bSwordDagger},
        {"sword and shield", fight, TNature::People, sword, shield, TBonusType::bSword},
        {"undead claws", fight, TNature::Undead, 0, 0, TBonusType::bClaws},
        {"beast paw", fight, TNature::Beast, 0, 0, TBonusType::bPaw},
        {"bare-handed man", fight, TNature::People, 0, 0, TBonusType::NoBonus},
        {"caster's hand", spell, TNature::People, 0, 0, TBonusType::bHand},
        {"animal casts no hand", spell, TNature::Animal, 0, 0, TBonusType::NoBonus},
        {"staff", spell, TNature::People, staff, 0, TBonusType::bStaff},
        {"bow", shoot, TNature::People, bow, 0, TBonusType::bBow},
        {"bow held by a fighter", fight, TNature::People, bow, 0, TBonusType::NoBonus},
        {"sword held by a shooter", shoot, TNature::People, sword, 0, TBonusType::NoBonus},
        {"no such item", fight, TNature::People, 999, 0, TBonusType::NoBonus},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetWeaponBonus(c.action, Ord(c.kind), c.right, c.left), Ord(c.expected)) << c.what;
}

TEST(WoundEvents, BattleReturnHealingAndWounds) {
    RulesWorld world;
    int32_t type = world.AddType([](TPersonage& t) { t.BaseStat[0] = 38; }); // 40 hits at level 1
    TPersonage u = world.NewUnit(type);
    // Two wounds out of a limit of 4 leave 40 x 2 / 4 = 20. BattleCap stores that as BattleHits
    // and brings the current hits down from 40 to the same value.
    u.Wounds = 2;
    UpdateUnitValue(u, TUnitValueEvent::BattleCap);
    EXPECT_EQ(u.BattleHits, 20);
    EXPECT_EQ(u.CurHits, 20);
    // Nine wounds are cut to the limit of 4. The remaining share is then 0 / 4, so the maximum
    // falls to 0 and not below it.
    u.Wounds = 9;
    UpdateUnitValue(u, TUnitValueEvent::AfterBattle);
    EXPECT_EQ(u.Wounds, 4);
    EXPECT_EQ(u.Stat[0], 0);
    u.Wounds = 1;
    // The current hits start far below the new maximum of 40 x 3 / 4 = 30. WoundsHealed lifts them
    // all the way to it.
    u.CurHits = 3;
    UpdateUnitValue(u, TUnitValueEvent::WoundsHealed);
    EXPECT_EQ(u.Stat[0], 30);
    EXPECT_EQ(u.CurHits, 30);
    // A third wound leaves 40 x 1 / 4 = 10, and WoundsAdded brings the current hits down from 30
    // to that new maximum.
    u.Wounds = 3;
    UpdateUnitValue(u, TUnitValueEvent::WoundsAdded);
    EXPECT_EQ(u.CurHits, 10);
}

TEST(Recalc, PoleWeaponEmptiesTheLeftHandAndLevelUpChecksTheHands) {
    RulesWorld world;
    int32_t sword = world.AddItem(TItemType::Sword);
    int32_t spear = world.AddItem(TItemType::Spear);
    int32_t shield = world.AddItem(TItemType::Shield, [](TItems& i) { i.SubType = 1; });
    int32_t otherShield = world.AddItem(TItemType::Shield, [](TItems& i) { i.SubType = 1; });
    int32_t type = world.AddType([&](TPersonage& t) {
        // The second skill entry lets the type hold a spear, while its default hands stay a sword
        // and a shield.
        t.WeaponSkill[1] = Ord(TWeaponSkill::Spear);
        t.DefaultItem[0] = sword;
        t.DefaultItem[1] = shield;
    });
    TPersonage unit = world.NewUnit(type);
    unit.Item[0] = spear;
    // This shield differs from the default one, so the list shows exactly which item was taken out
    // of the hand.
    unit.Item[1] = otherShield;
    TItemList displaced;
    RecalcUnit(unit, RecalcKeep, -1, displaced);
    EXPECT_EQ(unit.Item[0], spear);
    EXPECT_EQ(unit.Item[1], 0);
    EXPECT_EQ(displaced, (TItemList{0, otherShield}));

    // A level-up into a type that cannot hold the spear: it is handed back, the default hands return.
    unit.Item[1] = 0;
    // The skill is removed from the template and not from the unit, because the recalculation
    // copies it from there. The unit still holds the spear at that moment, which is what makes the
    // hand check refuse it.
    UnitTypes[type].WeaponSkill[1] = 0;
    unit.CurLevel = 2;
    RecalcUnit(unit, RecalcLevelUp, -1, displaced);
    EXPECT_EQ(unit.Item[0], sword);
    EXPECT_EQ(unit.Item[1], shield) << "an empty left hand counts as refused and takes its default";
    EXPECT_EQ(displaced, (TItemList{0, spear}));
}

TEST(Recalc, ArmourBonusFollowsTheArmourUnlessTheTypeDodges) {
    RulesWorld world;
    int32_t mail = world.AddItem(TItemType::Armor, [](TItems& i) { i.SubType = 3; });
    int32_t type = world.AddType([&](TPersonage& t) { t.DefaultItem[3] = mail; });
    TPersonage unit = world.NewUnit(type);
    EXPECT_EQ(unit.UnitBonus[4], Ord(TBonusType::bHeavyArmor));
    // The type still wears the same mail by default. Its own bEvasive bonus in entry 4 therefore
    // has to take precedence over the bonus that the armour would write into UnitBonus[4].
    UnitTypes[type].Bonus[4] = Ord(TBonusType::bEvasive);
    TPersonage evasive = world.NewUnit(type);
    EXPECT_EQ(evasive.UnitBonus[4], Ord(TBonusType::bEvasive));
}

TEST(Recalc, TraitsAndNecromancyEnterTheBook) {
    RulesWorld world;
    // Spells 1 to 7 become valid numbers, but this test puts none of them into a school list.
    // Spell 7 in the first place of the book can then be put down to the necromancy trait and not
    // to ordinary learning.
    for (int32_t s = 1; s <= 7; ++s)
        Spells[s].Previous = 0;
    SpellCount = 7;
    int32_t type = world.AddType([](TPersonage& t) {
        t.Kind = Ord(TNature::Hero);
        t.MagicSchool = 6;
        t.BaseStat[4] = 30;
        t.Level = 1;
    });
    TPersonage unit = UnitTypes[type];
    // The traits are set on the unit while the template has none, so they must survive the
    // template copy before they can act. Each has its own effect: a spell in the book, permission
    // to ride, and a two-handed skill in the second entry.
    unit.Trait[0] = Ord(TBonusType::tNecromancy);
    unit.Trait[1] = Ord(TBonusType::tMountedCombat);
    unit.Trait[2] = Ord(TBonusType::tTwoHandedWeapon);
    TItemList displaced;
    RecalcUnit(unit, RecalcNewUnit, 0, displaced);
    EXPECT_EQ(unit.SpellBook[0][0], 7);
    EXPECT_EQ(unit.Horse, 1);
    EXPECT_EQ(unit.WeaponSkill[1], Ord(TWeaponSkill::AllTwoHand));
    EXPECT_TRUE(unit.BonusSet.Has(Ord(TBonusType::tNecromancy)));
}

TEST(EquipSlots, SlotsTakeOnlyTheirTypes) {
    RulesWorld world;
    int32_t sword = world.AddItem(TItemType::Sword);
    int32_t halberd = world.AddItem(TItemType::Halberd);
    int32_t shield = world.AddItem(TItemType::Shield, [](TItems& i) { i.SubType = 1; });
    int32_t helm = world.AddItem(TItemType::Helm, [](TItems& i) { i.SubType = 1; });
    int32_t type = world.AddType([&](TPersonage& t) {
        t.WeaponSkill[1] = Ord(TWeaponSkill::Halberd);
        t.DefaultItem[0] = sword;
    });
    TPersonage unit = world.NewUnit(type);
    TItemList displaced;
    // EquipItem counts slots from 1, so slot 4 is Item[3]. A wrong item type leaves the slot as it
    // was.
    EquipItem(unit, helm, 4, displaced, 1.0f);
    EXPECT_EQ(unit.Item[3], 0) << "a helmet does not go into the armour slot";
    EquipItem(unit, shield, 2, displaced, 1.0f);
    EquipItem(unit, halberd, 1, displaced, 1.0f);
    EXPECT_EQ(unit.Item[0], halberd);
    EXPECT_EQ(unit.Item[1], 0);
    // The list holds just the shield, without the leading 0 that RecalcUnit writes. Code reading
    // both lists has to allow for this difference.
    EXPECT_EQ(displaced, TItemList{shield}) << "the two-handed weapon sends the shield back";
    // The right hand does not stay empty once the halberd leaves, because the default sword
    // returns to it. The shield from the previous call is also gone from the list, so each call
    // reports its own displaced items.
    EquipItem(unit, shield, 2, displaced, 1.0f);
    EXPECT_EQ(unit.Item[0], sword) << "a shield sends the pole weapon back";
    EXPECT_EQ(displaced, TItemList{halberd});
}

TEST(Recalc, LoadedUnitsCapHitsAndRenewTheirBonusCopies) {
    RulesWorld world;
    int32_t type = world.AddType([](TPersonage& t) { t.Bonus[0] = Ord(TBonusType::Pavise); });
    TPersonage unit = world.NewUnit(type); // 22 hits
    unit.CurHits = 500;
    // This simulates a stale bonus copy in a stored unit. Loading must take the type's Pavise
    // again and rebuild BonusSet from it, or Ambush would stay active.
    unit.UnitBonus[0] = Ord(TBonusType::Ambush);
    unit.HitsCarry = 0;
    TItemList displaced;
    RecalcUnit(unit, RecalcLoaded, -1, displaced);
    EXPECT_EQ(unit.UnitBonus[0], Ord(TBonusType::Pavise));
    // The maximum is 22 both before and after, so the shift that follows the cap adds 0 and the
    // hits stay at 22.
    EXPECT_EQ(unit.CurHits, 22) << "capped at the full hits, then shifted as in mode 0";
    EXPECT_TRUE(unit.BonusSet.Has(Ord(TBonusType::Pavise)));
    EXPECT_FALSE(unit.BonusSet.Has(Ord(TBonusType::Ambush)));
}

} // namespace
