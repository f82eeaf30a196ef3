/*
 * Exercises the item rules: whether a unit may carry an item, what equipping and unequipping hand
 * back, and the trial, automatic and rider operations that work on units inside an army. Items
 * removed from a unit come back through a displaced list, which each call starts afresh. Tests
 * often write straight into Item to set up a state, and call RecalcUnit where the derived values
 * must match it first. Army operations reach their unit by army and unit number through
 * FakeCampaignServices, which therefore has to exist before they are called.
 */
#include "engine/game_clock.h"
#include "game/core/unit_rules.h"
#include "game/core/unit_types.h"
#include "tools/worlds/fake_campaign_services.h"
#include "tools/worlds/unit_rule_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Slots in calls count from 1 while Item counts from 0: slot 1, the right hand, is Item[0], the
// ring slots 5 to 8 are Item[4] to Item[7], the horse is in Item[12] and a rider's spare weapon,
// slot 14, is in Item[13]. Slot -1 leaves the place to the rules.
class Equipment : public ::testing::Test {
protected:
    RulesWorld world;
    int32_t sword = 0, halberd = 0, arbalet = 0, shield = 0, bigShield = 0, helm = 0, armour = 0, ring = 0,
            potion = 0, lance = 0, horse = 0, goodAmulet = 0, relic = 0, spectral = 0;
    int32_t type = 0;

    void SetUp() override {
        world.SetBonus(TBonusType::bSword, 20);
        world.SetBonus(TBonusType::bHalberd, 20);
        sword = world.AddItem(TItemType::Sword, [](TItems& i) {
            i.Abs[2] = 4;
            i.Strength = 100;
        });
        halberd = world.AddItem(TItemType::Halberd);
        arbalet = world.AddItem(TItemType::Arbalet);
        shield = world.AddItem(TItemType::Shield, [](TItems& i) { i.SubType = 1; });
        bigShield = world.AddItem(TItemType::Shield, [](TItems& i) { i.SubType = 2; });
        helm = world.AddItem(TItemType::Helm, [](TItems& i) { i.SubType = 4; });
        armour = world.AddItem(TItemType::Armor, [](TItems& i) { i.SubType = 2; });
        ring = world.AddItem(TItemType::Ring, [](TItems& i) { i.Abs[6] = 1; });
        potion = world.AddItem(TItemType::Potion, [](TItems& i) {
            i.dHit = 10;
            i.dMana = 5;
        });
        lance = world.AddItem(TItemType::Lance);
        horse = world.AddItem(TItemType::Horse);
        goodAmulet = world.AddItem(TItemType::Amulet, [](TItems& i) { i.Alignment = Ord(TAlignment::Good); });
        relic = world.AddItem(TItemType::Item);
        spectral = world.AddItem(TItemType::Spectral);
        // The items are added first because the type stores the sword's number as its default
        // weapon. Evil is chosen so that the Good amulet is refused, and no Spectral skill is
        // given so that the spectral weapon is refused too.
        type = world.AddType([&](TPersonage& t) {
            t.WeaponSkill[1] = Ord(TWeaponSkill::Halberd);
            t.WeaponSkill[2] = Ord(TWeaponSkill::Arbalet);
            t.Alignment = Ord(TAlignment::Evil);
            t.DefaultItem[0] = sword;
        });
    }
};

TEST_F(Equipment, CanEquipItemCodes) {
    TPersonage unit = world.NewUnit(type);
    TPersonage noHorse = unit;
    TPersonage withHalberd = unit;
    withHalberd.Item[0] = halberd;
    TPersonage withArbalet = unit;
    withArbalet.Item[0] = arbalet;
    TPersonage rider = unit;
    rider.Item[12] = horse;
    // Horse is the unit's ability to ride and Item[12] the animal itself. A lance needs both:
    // without the ability the answer is 2, with the ability but no animal it is 10.
    rider.Horse = 1;
    struct Case {
        const char* what;
        const TPersonage* unit;
        int32_t item;
        int32_t slot;
        uint8_t code;
    };
    // Code 0 means accepted and each other code names a reason. Slot -2 drops the alignment check
    // but still reports an item already in place. A halberd blocks a shield and an arbalet does
    // not. The rider is refused with 11 when a lance is sent directly to slot 1, even with the
    // horse present.
    const Case cases[] = {
        {"no item", &unit, 0, 1, 1},
        {"never equipped", &unit, relic, -1, 1},
        {"no skill", &unit, spectral, -1, 2},
        {"shield class", &unit, bigShield, -1, 2},
        {"alignment", &unit, goodAmulet, -1, 4},
        {"alignment kept at slot -2", &unit, goodAmulet, -2, 0},
        {"shield beside a halberd", &withHalberd, shield, 0, 5},
        {"shield beside an arbalet", &withArbalet, shield, 0, 0},
        {"lance without a horse", &noHorse, lance, 1, 2},
        {"lance into the right hand without a horse", &rider, lance, 1, 11},
        {"wrong slot", &unit, helm, 4, 11},
        {"already in place", &unit, sword, 1, 12},
        {"already in place at slot -2", &unit, sword, -2, 12},
        {"ring anywhere of 5..8", &unit, ring, 6, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CanEquipItem(*c.unit, c.item, c.slot), c.code) << c.what;

    TPersonage footRider = rider;
    footRider.Item[12] = 0;
    EXPECT_EQ(CanEquipItem(footRider, lance, 1), 10) << "a lance in the right hand without a horse";
}

TEST_F(Equipment, AUnitTakesItemsOfItsOwnClassAndClassThreeAlsoThoseOfClassTwo) {
    // The classes as the content's "EquipmentType" keys give them.
    struct Case {
        int32_t unitClass, itemClass;
        bool usable;
    };
    // This is no general rule of taking lower classes: 3 takes 2, but it does not take 1, and 2
    // does not take 1's place in reverse by taking 3. The forced call below ignores the class
    // altogether.
    const Case cases[] = {
        {1, 1, true}, {1, 2, false}, {2, 2, true},  {2, 3, false}, {3, 2, true},
        {3, 3, true}, {3, 1, false}, {3, 4, false}, {4, 4, true},  {0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.unitClass) + " takes " + std::to_string(c.itemClass));
        const int32_t item =
            world.AddItem(TItemType::Sword, [&](TItems& i) { i.EquipmentType = c.itemClass; });
        TPersonage unit = world.NewUnit(type);
        unit.EquipmentType = c.unitClass;
        EXPECT_EQ(IsItemUsableBy(unit, item, false), c.usable);
        EXPECT_TRUE(IsItemUsableBy(unit, item, true)) << "forced";
    }
}

TEST_F(Equipment, GhostsRefuseByADrawExceptSpectralWeapons) {
    TPersonage ghost = world.NewUnit(type);
    ghost.Kind = Ord(TNature::Ghost);
    // A known seed makes a draw visible: if the seed still reads 5 afterwards, nothing was drawn.
    SetRandomSeed(5);
    EXPECT_EQ(CanEquipItem(ghost, spectral, -1), 2) << "no skill, but no draw either";
    EXPECT_EQ(GetRandomSeed(), 5u);
    // The draw only chooses which refusal is given, so the test accepts the whole set of possible
    // codes and does not depend on the generator's sequence. The sword is refused although it is
    // the unit's default weapon.
    uint8_t code = CanEquipItem(ghost, sword, -1);
    EXPECT_TRUE(code == 2 || code == 3 || code == 4 || code == 6 || code == 7 || code == 8) << int(code);
    EXPECT_NE(GetRandomSeed(), 5u) << "the draw moves the shared generator";
    // With the skill the spectral weapon is accepted, so being a ghost does not by itself block
    // it.
    ghost.WeaponSkill[1] = Ord(TWeaponSkill::Spectral);
    EXPECT_EQ(CanEquipItem(ghost, spectral, -1), 0);
    ghost.SortGroup = Ord(TUnitClass::Bosses);
    EXPECT_EQ(CanEquipItem(ghost, sword, -1), 0) << "a boss ghost is judged like any unit";
}

TEST_F(Equipment, OwnDefaultIsHandedStraightBack) {
    TPersonage unit = world.NewUnit(type);
    unit.Item[0] = halberd;
    TItemList displaced;
    EquipItem(unit, sword, -1, displaced, 1.0f);
    EXPECT_EQ(unit.Item[0], sword);
    // The halberd leaves the hand first. The sword that was passed in follows, because the unit's
    // default weapon fills the hand without using up an item, and keeping the passed one would
    // lose it from the bag.
    EXPECT_EQ(displaced, (TItemList{halberd, sword}));
}

TEST_F(Equipment, RingsFillFreePlacesThenReplaceTheLast) {
    TPersonage unit = world.NewUnit(type);
    TItemList displaced;
    // The first four rings find slots 5 to 8 free. The fifth has no free place, so it goes to slot
    // 8 again and sends the fourth ring back, the only one displaced.
    int32_t expectedSlot[] = {5, 6, 7, 8, 8};
    for (int32_t i = 0; i < 5; ++i) {
        int32_t r = world.AddItem(TItemType::Ring);
        EquipItem(unit, r, -1, displaced, 1.0f);
        EXPECT_EQ(unit.Item[expectedSlot[i] - 1], r) << i;
        EXPECT_EQ(displaced.size(), i == 4 ? 1u : 0u) << i;
    }
}

TEST_F(Equipment, FinalRecalculationHandsBackWhatItTookOff) {
    TPersonage unit = world.NewUnit(type);
    // A helmet the unit cannot wear sneaks in; equipping anything else validates it away.
    int32_t tooBig = world.AddItem(TItemType::Helm, [](TItems& i) { i.SubType = 5; });
    // Written past CanEquipItem on purpose, since a normal call would not let it in.
    unit.Item[2] = tooBig;
    TItemList displaced;
    EquipItem(unit, ring, -1, displaced, 1.0f);
    EXPECT_EQ(displaced, TItemList{tooBig});
    EXPECT_EQ(unit.Item[2], 0);
}

TEST_F(Equipment, PotionsWorkOnlyWhenTheyHealAndThenRestoreMana) {
    int32_t manaOnly = world.AddItem(TItemType::Potion, [](TItems& i) { i.dMana = 5; });
    TPersonage unit = world.NewUnit(type);
    unit.CurMana = 0;
    TItemList displaced;
    EquipItem(unit, manaOnly, 0, displaced, 1.0f);
    EXPECT_EQ(displaced, TItemList{manaOnly}) << "mana alone never makes a potion work";
    EXPECT_EQ(unit.CurMana, 0);

    // The earlier mana potion is no longer in the list, which shows that EquipItem empties it at
    // the start. A potion that does not work is handed back as the displaced item.
    EquipItem(unit, potion, 0, displaced, 1.0f);
    EXPECT_EQ(displaced, TItemList{potion}) << "full hits";

    unit.CurHits = 5;
    EquipItem(unit, potion, 0, displaced, 1.0f);
    EXPECT_TRUE(displaced.empty());
    // 5 hits plus the potion's 10.
    EXPECT_EQ(unit.CurHits, 15);
    EXPECT_EQ(unit.CurMana, 0) << "mana capped at MagicPower 0";

    // One point of healing is enough to let the potion work, and only then is the mana change
    // applied: 0 - 5 = -5, which is raised to 1, even though the cap that stopped the previous
    // potion is 0.
    int32_t sour = world.AddItem(TItemType::Potion, [](TItems& i) {
        i.dHit = 1;
        i.dMana = -5;
    });
    unit.CurHits = 5;
    EquipItem(unit, sour, 0, displaced, 1.0f);
    EXPECT_EQ(unit.CurMana, 1) << "a result below 0 becomes 1";
}

TEST_F(Equipment, UnequipRestoresTheDefault) {
    TPersonage unit = world.NewUnit(type);
    TItemList displaced;
    EquipItem(unit, halberd, 1, displaced, 1.0f);
    ASSERT_EQ(unit.Item[0], halberd);
    UnequipSlot(unit, 1, displaced);
    EXPECT_EQ(unit.Item[0], sword);
    EXPECT_EQ(displaced, TItemList{halberd});
    // The hand already holds the default sword, so unequipping puts the same sword back and the
    // list from the first call is emptied.
    UnequipSlot(unit, 1, displaced);
    EXPECT_EQ(displaced, TItemList{}) << "a default is not handed back";
}

TEST_F(Equipment, TrialLeavesTheUnitUnchanged) {
    FakeCampaignServices campaign;
    campaign.Armies[1].UnitCount = 1;
    // A reference into the army, so the trial by number works on the very bytes that are compared
    // afterwards.
    TPersonage& unit = campaign.Armies[1].Units[0];
    unit = world.NewUnit(type);
    unit.Item[0] = halberd;
    TItemList displaced;
    // Settles the derived values before the snapshot, so that a difference found later can only
    // come from the trial.
    RecalcUnit(unit, RecalcKeep, -1, displaced);
    TPersonage before = unit;
    int32_t gain = TryEquipUnitItem(1, 1, shield);
    // Comparing raw bytes covers fields that a list of single checks could miss.
    EXPECT_EQ(std::memcmp(&before, &unit, sizeof(TPersonage)), 0);
    EXPECT_GT(gain, 0) << "a shield sends the halberd away and brings the sword back";
    // A refusal, an item already in place and a missing army all give 0, so 0 means no gain and
    // not a particular cause.
    EXPECT_EQ(TryEquipUnitItem(1, 1, goodAmulet), 0) << "refused at slot -1";
    EXPECT_EQ(TryEquipUnitItem(1, 1, halberd), 0) << "already in place";
    EXPECT_EQ(TryEquipUnitItem(2, 1, shield), 0) << "no such army";
}

TEST_F(Equipment, AutoEquipTakesWhatHelpsAndKeepsWhatComesBack) {
    FakeCampaignServices campaign;
    campaign.Armies[1].UnitCount = 1;
    TPersonage& unit = campaign.Armies[1].Units[0];
    unit = world.NewUnit(type);

    // Nothing comes back: the entry is filled from the end of the bag.
    campaign.SetBag(1, {goodAmulet, ring});
    AutoEquipUnit(1, 1);
    EXPECT_EQ(unit.Item[4], ring);
    EXPECT_EQ(campaign.BagOf(1), TItemList{goodAmulet});

    // One item comes back: it takes the entry.
    int32_t better = world.AddItem(TItemType::Sword, [](TItems& i) { i.Abs[2] = 9; });
    // Placed by hand and recalculated, so that the new sword is weighed against a unit whose
    // values include the halberd.
    unit.Item[0] = halberd;
    TItemList displaced;
    RecalcUnit(unit, RecalcKeep, -1, displaced);
    campaign.SetBag(1, {better});
    AutoEquipUnit(1, 1);
    EXPECT_EQ(unit.Item[0], better);
    EXPECT_EQ(campaign.BagOf(1), TItemList{halberd});

    // Several come back: the first takes the entry, the others are appended.
    int32_t oldShield = world.AddItem(TItemType::Shield, [](TItems& i) { i.SubType = 1; });
    int32_t tower = world.AddItem(TItemType::Shield, [](TItems& i) {
        i.SubType = 1;
        i.Abs[5] = 5;
    });
    // Halberd and shield together are a state that equipping would not produce. Taking the tower
    // shield replaces the old shield and also forces the halberd out, which gives two returned
    // items from a single bag entry.
    unit.Item[0] = halberd;
    unit.Item[1] = oldShield;
    campaign.SetBag(1, {tower});
    AutoEquipUnit(1, 1);
    EXPECT_EQ(unit.Item[0], sword) << "the right hand takes its default back";
    EXPECT_EQ(unit.Item[1], tower);
    // The old shield takes the entry of the tower shield and the halberd goes behind it. The
    // default sword is in the hand without having been in the bag.
    EXPECT_EQ(campaign.BagOf(1), (TItemList{oldShield, halberd}));
}

TEST_F(Equipment, RiderSwitchesBetweenLanceAndHandWeapon) {
    world.SetBonus(TBonusType::bLance, 40);
    FakeCampaignServices campaign;
    campaign.Armies[1].UnitCount = 1;
    TPersonage& unit = campaign.Armies[1].Units[0];
    // Set on the type before NewUnit, because the unit takes its ability to ride from there.
    UnitTypes[type].Horse = 1;
    unit = world.NewUnit(type);
    unit.Item[12] = horse;
    unit.Item[13] = lance;
    TItemList displaced;
    // The third argument is the direction: 1 takes the lance in hand and 0 puts it away. The lance
    // moves from Item[13] to Item[0] and back, while the horse stays in Item[12]. Mounted follows
    // the weapon in hand, not the presence of the horse.
    SwapUnitItem(1, 1, 1, displaced);
    EXPECT_EQ(unit.Item[0], lance);
    EXPECT_EQ(unit.Item[13], 0) << "the default hand weapon is not kept in slot 14";
    EXPECT_EQ(unit.Mounted, 1);
    SwapUnitItem(1, 1, 0, displaced);
    EXPECT_EQ(unit.Item[0], sword);
    EXPECT_EQ(unit.Item[13], lance);
    EXPECT_EQ(unit.Mounted, 0);
}

TEST_F(Equipment, ARiderWithoutADefaultWeaponPutsTheLanceAwayEmptyHanded) {
    world.SetBonus(TBonusType::bLance, 40);
    FakeCampaignServices campaign;
    campaign.Armies[1].UnitCount = 1;
    TPersonage& unit = campaign.Armies[1].Units[0];
    UnitTypes[type].Horse = 1;
    unit = world.NewUnit(type);
    // Both the default and the held weapon are cleared, so nothing can fill the hand when the
    // lance leaves it. The lance must still return to slot 14 and not end up in the displaced
    // list.
    unit.DefaultItem[0] = 0;
    unit.Item[0] = 0;
    unit.Item[12] = horse;
    unit.Item[13] = lance;
    TItemList displaced;
    SwapUnitItem(1, 1, 1, displaced);
    ASSERT_EQ(unit.Item[0], lance);
    EXPECT_EQ(unit.Item[13], 0);
    SwapUnitItem(1, 1, 0, displaced);
    EXPECT_EQ(unit.Item[0], 0);
    EXPECT_EQ(unit.Item[13], lance);
    EXPECT_EQ(unit.Mounted, 0);
    EXPECT_TRUE(displaced.empty());
}

// A swap that moves nothing still recalculates the unit (stale derived values are put right).
TEST_F(Equipment, ASwapThatMovesNothingStillRecalculates) {
    world.SetBonus(TBonusType::bLance, 40);
    FakeCampaignServices campaign;
    campaign.Armies[1].UnitCount = 1;
    TPersonage& unit = campaign.Armies[1].Units[0];
    UnitTypes[type].Horse = 1;
    const struct {
        const char* name;
        int32_t defaultRight, right, second, mount;
        uint8_t mounted;
    } cases[] = {
        {"lance put away, the default is a lance, slot 14 empty", lance, lance, 0, 0, 1},
        {"lance taken, slot 14 holds no lance", sword, sword, 0, 1, 0},
        {"lance taken while holding it", sword, lance, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilt in each round, so that no item or derived value carries over from the case
        // before.
        unit = world.NewUnit(type);
        unit.DefaultItem[0] = c.defaultRight;
        unit.Item[0] = c.right;
        unit.Item[12] = horse;
        unit.Item[13] = c.second;
        TItemList displaced;
        RecalcUnit(unit, RecalcKeep, -1, displaced);
        // RecalcUnit has just set the right value, so it is turned into its opposite: an expected
        // 1 becomes 0. Without this the last check would pass even if the swap did nothing.
        unit.Mounted = static_cast<uint8_t>(1 - c.mounted); // stale
        SwapUnitItem(1, 1, c.mount, displaced);
        EXPECT_EQ(unit.Item[0], c.right);
        EXPECT_EQ(unit.Item[13], c.second);
        EXPECT_EQ(unit.Mounted, c.mounted);
    }
}

TEST_F(Equipment, UsableWeaponTypesFromSkills) {
    // Starts from zeros, so the two skills and the riding ability are the only sources of weapon
    // types.
    TPersonage u{};
    u.WeaponSkill[0] = Ord(TWeaponSkill::AllPole);
    u.WeaponSkill[1] = Ord(TWeaponSkill::Bow);
    u.Horse = 1;
    TWeaponTypeSet set = GetUsableWeaponTypes(u);
    for (int32_t t = 0; t < 40; ++t) {
        // The set must hold exactly these six; the loop also checks that the other types below 40
        // are absent.
        bool expected = t == 6 || t == 7 || t == 9 || t == 11 || t == 15 || t == 12;
        EXPECT_EQ(set.Has(static_cast<size_t>(t)), expected) << t;
    }
}

TEST_F(Equipment, FindUsableItemPicksTheLastThatFits) {
    TPersonage u = world.NewUnit(type);
    u.Shield = 2;
    // Sub-types 0 and 1 both qualify, and this one wins over the earlier shield because it was
    // added last. The search is stricter than CanEquipItem, which also accepts sub-type 2.
    int32_t plain = world.AddItem(TItemType::Shield, [](TItems& i) { i.SubType = 0; });
    EXPECT_EQ(FindUsableItemOfKind(u, Ord(TItemType::Shield)), plain)
        << "class 2 picks sub-types 0 and 1 only";
    EXPECT_EQ(CanEquipItem(u, bigShield, -1), 0) << "but may carry sub-type 2";
    EXPECT_EQ(FindUsableItemOfKind(u, Ord(TItemType::Lance)), 0) << "no horse";
    // A Unique value of 0 keeps this sword from the unit as created, so the search settles on the
    // earlier one. Once Kind is Undead it qualifies and, being the last added, is the one picked.
    int32_t undeadOnly = world.AddItem(TItemType::Sword, [](TItems& i) { i.Unique = 0; });
    EXPECT_EQ(FindUsableItemOfKind(u, Ord(TItemType::Sword)), sword);
    u.Kind = Ord(TNature::Undead);
    EXPECT_EQ(FindUsableItemOfKind(u, Ord(TItemType::Sword)), undeadOnly);
}

} // namespace
