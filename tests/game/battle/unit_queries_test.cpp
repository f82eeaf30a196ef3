/*
 * Checks how figures are derived from units and spells: plain lookups, the strength of a spell
 * effect, its price in mana, and the difference between two moments of a unit. The lookups depend
 * on which unit is marked as acting, since its working copies then take the place of the stored
 * values. Places in spell books and effect lists count from 1 in the calls and from 0 in the
 * arrays. A change record needs the snapshot first, then the changes to the unit, then the
 * comparison.
 */
#include "game/battle/battle_unit.h"
#include "game/battle/unit_queries.h"
#include "game/core/bonus_spells.h"
#include "tools/worlds/battle_builder.h"

#include <gtest/gtest.h>

namespace {

// Parameter 0 stands for the attack value that goes with the unit's main action: 4 reads Stat[2],
// 13 reads Stat[3] and 16 reads Stat[4]. Actions 0 and 1 have none and give 0.
TEST(UnitQueries, ParameterZeroFollowsTheAttackKind) {
    TBattleBuilder b;
    struct Case {
        uint8_t action;
        int32_t expected;
    } cases[] = {{4, 30}, {13, 40}, {16, 50}, {0, 0}, {1, 0}};
    for (const Case& c : cases) {
        TPersonage& u = b.Place(1, 1, 0, 3, TUnitSpec().Action(c.action));
        u.Stat[2] = 30;
        u.Stat[3] = 40;
        u.Stat[4] = 50;
        EXPECT_EQ(GetUnitParam(b.State(), 1, 1, 0), c.expected) << int(c.action);
    }
}

// With no unit marked as acting, the stored values count. Once side and slot are set, the acting
// unit's parameters and bonuses come from its working copies, while the other unit keeps its
// stored parameters.
TEST(UnitQueries, TheActingUnitIsReadFromItsWorkingCopies) {
    TBattleBuilder b;
    TPersonage& u = b.Place(1, 1, 0, 3);
    TPersonage& other = b.Place(2, 1, 1, 3);
    u.Stat[7] = 10;
    u.ActiveParams[7] = 25;
    u.BonusSet.Include(Ord(TBonusType::Fearless));
    u.ActiveBonuses.Include(Ord(TBonusType::Terrible));
    // The working health differs from the stored 20 hits, so the answer shows which of the two was
    // read.
    u.WorkingHealth = 7;
    other.WorkingHealth = 3;
    TBattleState& s = b.State();

    EXPECT_EQ(GetUnitParam(s, 1, 1, prWill), 10);
    EXPECT_TRUE(UnitHasBonus(s, 1, 1, Ord(TBonusType::Fearless)));
    EXPECT_EQ(GetUnitHealth(s, 2, 1), 20);

    s.ActingArmy = 1;
    s.ActingUnit = 1;
    EXPECT_EQ(GetUnitParam(s, 1, 1, prWill), 25);
    EXPECT_FALSE(UnitHasBonus(s, 1, 1, Ord(TBonusType::Fearless)));
    EXPECT_TRUE(UnitHasBonus(s, 1, 1, Ord(TBonusType::Terrible)));
    EXPECT_EQ(GetUnitHealth(s, 1, 1), 7);
    // Any unit's health is its working health while one unit acts.
    EXPECT_EQ(GetUnitHealth(s, 2, 1), 3);
    EXPECT_EQ(GetUnitParam(s, 2, 1, prHits), 20);
}

// The last number in the set is 207, the top bit of byte 25: 25 x 8 + 7. Larger numbers give false
// and are not looked up.
TEST(UnitQueries, BonusNumbersPastTheSetAreNeverMembers) {
    TBattleBuilder b;
    TPersonage& u = b.Place(1, 1, 0, 3);
    u.BonusSet.Bits[25] = 0xFF;
    EXPECT_TRUE(UnitHasBonus(b.State(), 1, 1, 207));
    EXPECT_FALSE(UnitHasBonus(b.State(), 1, 1, 208));
    EXPECT_FALSE(UnitHasBonus(b.State(), 1, 1, 255));
}

// One row of the effect table. a sets a new value, b adds and c scales by percent. slotValue
// raises a by percent, and power multiplies it after being raised to resultMultiply hundredths.
struct EffectCase {
    const char* name;
    TSpellEffect kind;
    int16_t a, b, c;
    int32_t power, slotValue, resultMultiply;
    int32_t targetParam; // the target's value of the parameter the kind acts on
    int32_t expected;
};

// The result is the change and not the new value: 50 over 30 gives 20. Slot value 10 makes 55 - 30
// = 25, and power 4 with exponent 50 makes 50 x 2 - 30 = 70. B comes before C: (30 - 10) x 1.1 =
// 22, so -8. A cure adds the target's Will, 6 + 4 = 10, and stops at 0.
TEST(UnitQueries, SpellEffectValue) {
    const EffectCase cases[] = {
        {"A sets 50 over 30", TSpellEffect::eDefense, 50, 0, 0, 1, 0, 0, 30, 20},
        {"A sets 50 over 60", TSpellEffect::eDefense, 50, 0, 0, 1, 0, 0, 60, -10},
        {"A with slot value 10", TSpellEffect::eDefense, 50, 0, 0, 1, 10, 0, 30, 25},
        {"A with power 4 and exponent 50", TSpellEffect::eDefense, 50, 0, 0, 4, 0, 50, 30, 70},
        {"B adds", TSpellEffect::eProtect, 0, 5, 0, 1, 0, 0, 30, 5},
        {"C scales by percent", TSpellEffect::eProtect, 0, 0, 50, 1, 0, 0, 30, 15},
        {"B and C", TSpellEffect::eProtect, 0, -10, 10, 1, 0, 0, 30, -8},
        {"cure adds the Will", TSpellEffect::eCure, 0, 6, 0, 1, 0, 0, 20, 10},
        {"cure never negative", TSpellEffect::eCure, 0, -30, 0, 1, 0, 0, 20, 0},
    };
    for (const EffectCase& c : cases) {
        TBattleBuilder b;
        TSpell& spell = TBattleBuilder::DefineSpell(1);
        spell.Effect[0] = Ord(c.kind);
        spell.EffectA[0] = c.a;
        spell.EffectB[0] = c.b;
        spell.EffectC[0] = c.c;
        spell.ResultMultiply = c.resultMultiply;
        TPersonage& target = b.Place(2, 1, 1, 3);
        // The kinds in the table act on different parameters, so the same value goes into three
        // places and one column serves them all.
        target.Stat[0] = static_cast<int16_t>(c.targetParam);
        target.Stat[5] = static_cast<int16_t>(c.targetParam);
        target.Stat[6] = static_cast<int16_t>(c.targetParam);
        target.Stat[7] = 4; // Will
        // The target is given here as side and then slot.
        EXPECT_EQ(SpellEffectValue(b.State(), 1, 1, c.power, c.slotValue, 2, 1, 0), c.expected) << c.name;
    }
}

// A bonus value of 10 adds 10 percent of the target's 40 hits for each neighbour of its own side.
// The effect sits at index 1, so the call asks for effect 2.
TEST(UnitQueries, CureCircleCountsOwnNeighbours) {
    TBattleBuilder b;
    TBattleBuilder::SetBonusValue(TBonusType::eCureCircle, 10);
    TSpell& spell = TBattleBuilder::DefineSpell(2);
    spell.Effect[1] = Ord(TSpellEffect::eCure);
    spell.EffectB[1] = 4;
    spell.EffectBonus[1] = Ord(TBonusType::eCureCircle);
    b.Place(2, 1, 0, 3, TUnitSpec().Hits(40));
    b.Place(2, 2, 0, 2);
    b.Place(2, 3, 1, 3);
    b.Place(1, 1, -1, 3); // an enemy does not count
    // B' = 4 + 40 x 2 x 10 / 100 = 12
    EXPECT_EQ(SpellEffectValue(b.State(), 2, 2, 1, 0, 2, 1, 0), 12);
}

// The last argument picks the parameter for eDefenseAll: 6 reads Stat[5], 50 - 40 = 10, and 7
// reads Stat[6], 50 - 30 = 20. eAttack follows the main action instead, 50 - 45 = 5.
TEST(UnitQueries, DefenceSelectorAndAttackKindChooseTheParameter) {
    TBattleBuilder b;
    TSpell& spell = TBattleBuilder::DefineSpell(1);
    spell.Effect = {Ord(TSpellEffect::eDefenseAll), Ord(TSpellEffect::eAttack), Ord(TSpellEffect::eAttack)};
    spell.EffectA = {50, 50, 50};
    TPersonage& target = b.Place(2, 1, 1, 3, TUnitSpec().Action(13));
    target.Stat[3] = 45; // AttackShot
    target.Stat[5] = 40; // Defense
    target.Stat[6] = 30; // Protect
    EXPECT_EQ(SpellEffectValue(b.State(), 1, 1, 1, 0, 2, 1, 6), 10);
    EXPECT_EQ(SpellEffectValue(b.State(), 1, 1, 1, 0, 2, 1, 7), 20);
    EXPECT_EQ(SpellEffectValue(b.State(), 1, 2, 1, 0, 2, 1, 0), 5);
    // The old value then counts as 0, so the whole 50 is the change.
    target.MainAction = 16; // a caster: eAttack finds no parameter
    EXPECT_EQ(SpellEffectValue(b.State(), 1, 3, 1, 0, 2, 1, 0), 50);
}

// One row of the cost table. The target's side also fixes its slot below: a friend is slot 2,
// because slot 1 is the caster, and an enemy is slot 1.
struct CostCase {
    const char* name;
    int32_t costMana;
    bool mass;
    int32_t targetArmy; // 0 none, 1 own, 2 enemy
    bool book;
    int32_t streamCount;
    int32_t expected;
};

// An enemy's Will is added and a friend's taken off, 20 + 10 and 20 - 10, unless the spell is a
// mass effect. Book and stream are discounts in percent: 20 off gives 16, and three repeats at 10
// give 14. The floor is 5, so 12 - 10 = 2 still costs 5.
TEST(UnitQueries, ManaCost) {
    const CostCase cases[] = {
        {"plain", 20, false, 0, false, 0, 20},
        {"enemy Will raises", 20, false, 2, false, 0, 30},
        {"friend Will lowers", 20, false, 1, false, 0, 10},
        {"mass effect ignores Will", 20, true, 2, false, 0, 20},
        {"friend never below the floor", 12, false, 1, false, 0, 5},
        {"book pays 80 percent", 20, false, 0, true, 0, 16},
        {"three repeats pay 70 percent", 20, false, 0, false, 3, 14},
        {"floor", 2, false, 0, false, 0, 5},
    };
    for (const CostCase& c : cases) {
        TBattleBuilder b;
        TBattleBuilder::SetBonusValue(TBonusType::bBook, 20);
        TBattleBuilder::SetBonusValue(TBonusType::tStream, 10);
        TSpell& spell = TBattleBuilder::DefineSpell(3);
        spell.CostMana = c.costMana;
        spell.MassEffect = c.mass;
        TPersonage& caster = b.Place(1, 1, 0, 3, TUnitSpec().Action(16));
        // Index 1 is place 2, the one the call asks for.
        caster.SpellBook[1][0] = 3;
        caster.CurMana = 100;
        if (c.book)
            caster.UnitBonus[2] = Ord(TBonusType::bBook);
        if (c.streamCount > 0) {
            caster.BonusSet.Include(Ord(TBonusType::tStream));
            // The repeats belong to place 2, the same one that is priced.
            caster.StreamSlot = 2;
            caster.StreamCount = c.streamCount;
        }
        b.Place(1, 2, 0, 4).Stat[7] = 10;
        b.Place(2, 1, 1, 3).Stat[7] = 10;
        int32_t targetUnit = c.targetArmy == 1 ? 2 : 1;
        EXPECT_EQ(GetManaCost(b.State(), 1, 1, 2, c.targetArmy, targetUnit), c.expected) << c.name;
    }
}

// Mana equal to the cost is enough, 20 for 20, and 19 is not. Target 0, 0 means none, so no Will
// changes the price.
TEST(UnitQueries, CanUseAbilityNeedsASpellAndTheMana) {
    TBattleBuilder b;
    TBattleBuilder::DefineSpell(3).CostMana = 20;
    TPersonage& caster = b.Place(1, 1, 0, 3, TUnitSpec().Action(16));
    caster.SpellBook[0][0] = 3;
    caster.CurMana = 20;
    EXPECT_TRUE(CanUseAbility(b.State(), 1, 1, 1, 0, 0));
    EXPECT_FALSE(CanUseAbility(b.State(), 1, 1, 2, 0, 0)); // empty place
    caster.CurMana = 19;
    EXPECT_FALSE(CanUseAbility(b.State(), 1, 1, 1, 0, 0));
    caster.SpellBook[0][0] = 500; // no such spell
    // Plenty of mana, so the refusal comes from the spell number and not from the cost.
    caster.CurMana = 100;
    EXPECT_FALSE(CanUseAbility(b.State(), 1, 1, 1, 0, 0));
}

// The change is the later state minus the snapshot: hits 15 - 20 = -5, parameter 10 - 12 = -2,
// effect spell number 6 - 4 = 2.
TEST(UnitQueries, SnapshotAndChange) {
    TBattleBuilder b;
    TPersonage& u = b.Place(1, 1, 0, 3);
    u.CurMana = 9;
    u.Stat[5] = 12;
    u.RunningEffects[1][0] = 4;
    u.BonusSet.Include(Ord(TBonusType::Fearless));
    TUnitSnapshot snap;
    TakeUnitSnapshot(b.State(), 1, 1, snap);
    EXPECT_EQ(snap.Health, 20);
    EXPECT_EQ(snap.Mana, 9);
    EXPECT_EQ(snap.Params[5], 12);
    EXPECT_EQ(snap.EffectSpells[1], 4);
    // Six entries are added, and the sixth must not overwrite the fifth, which stays 11.
    for (int32_t v : {7, 8, 9, 10, 11, 12})
        AddSnapshotEntry(snap, v);
    EXPECT_EQ(snap.ExtraEntries[4], 11);
    // Added by hand. The unit does not hold it afterwards, so it counts as lost.
    AddSnapshotBonus(snap, Ord(TBonusType::ePoison));
    AddSnapshotBonus(snap, 208);

    u.CurHits = 15;
    u.Stat[5] = 10;
    u.RunningEffects[1][0] = 6;
    // The later bonuses are taken from the working set. Fearless was in the snapshot already, so
    // only eFear is gained.
    u.ActiveBonuses.Include(Ord(TBonusType::Fearless));
    u.ActiveBonuses.Include(Ord(TBonusType::eFear));
    TUnitChange change;
    MakeUnitChange(b.State(), snap, 1, 1, change);
    EXPECT_EQ(change.HealthDelta, -5);
    EXPECT_EQ(change.ParamDelta[5], -2);
    EXPECT_EQ(change.EffectDelta[1], 2);
    EXPECT_EQ(change.EffectBefore[0], 7);
    EXPECT_TRUE(change.BonusesGained.Has(Ord(TBonusType::eFear)));
    EXPECT_FALSE(change.BonusesGained.Has(Ord(TBonusType::Fearless)));
    EXPECT_TRUE(change.BonusesLost.Has(Ord(TBonusType::ePoison)));
    EXPECT_EQ(change.PutOut, 1); // WorkingHealth is 0

    // Side 0 or slot 0 names no unit, and the health and its change then come out as 0.
    TakeUnitSnapshot(b.State(), 0, 1, snap);
    EXPECT_EQ(snap.Health, 0);
    MakeUnitChange(b.State(), snap, 1, 0, change);
    EXPECT_EQ(change.HealthDelta, 0);
}

} // namespace
