/*
 * Checks the steps a battle action is recorded as, the forecast of an action's effect, and the
 * comparison of a unit's stats with its natural ones. The tests build their battle through the
 * fixture, place units in it and hand its state to the function under test. A forecast writes its
 * prediction into the TUnitChange passed to it, which the tests then read. Spells and bonus values
 * are set through static calls, so a test defines those it relies on before asking for a forecast.
 */
#include "tests/game/battle/action_fixture.h"

#include <gtest/gtest.h>

namespace {

using B = TBonusType;

TEST(AppendActionStep, KindsBelowTwoAreNotAppended) {
    TActionFixture f;
    for (uint8_t kind : {uint8_t{0}, uint8_t{1}})
        for (uint8_t role = 0; role <= 3; ++role)
            AppendActionStep(f.State(), role, f.list, 0, kind, 1, 1);
    EXPECT_TRUE(f.list.empty());
    EXPECT_EQ(f.State().StepSequence, 0);
}

// A step's number tells its group: the roleNew roles move the counter on by 2, the plain roles
// stay in the current group, and actor steps carry the negative sign. The five calls therefore
// give -2, 2, -4, 6 and -6.
TEST(AppendActionStep, RolesNumberTheGroups) {
    TActionFixture f;
    TUnitChange change;
    change.HealthDelta = -7;
    AppendActionStep(f.State(), roleNewActor, f.list, 0, 4, 1, 1);
    AppendActionStep(f.State(), roleReaction, f.list, 0, 22, 2, 3, 1, 1, change);
    AppendActionStep(f.State(), roleNewActor, f.list, 0, 50, 1, 1, change);
    AppendActionStep(f.State(), roleNewReaction, f.list, 0, 10, 2, 3, 1, 1);
    AppendActionStep(f.State(), roleActor, f.list, 9, 22, 1, 1);
    EXPECT_TRUE(
        StepsAre(f.list, {{4, 1, 1, -2}, {22, 2, 3, 2}, {50, 1, 1, -4}, {10, 2, 3, 6}, {22, 1, 1, -6}}));
    EXPECT_EQ(f.list[1].OtherSide, 1);
    EXPECT_EQ(f.list[1].Change.HealthDelta, -7);
    EXPECT_EQ(f.list[4].MoveByte, 9);
    EXPECT_EQ(f.list[4].SubKind, 0);
    EXPECT_EQ(f.list[3].Change.HealthDelta, 0);
}

TEST(Forecast, AHealingSpellOnAWoundedFriend) {
    TActionFixture f;
    TPersonage& caster = f.Put(1, 1, -2, 3, {}, 20, 16);
    caster.CurMana = 30;
    TActionFixture::Spell(2, TSpellEffect::eCure, 15);
    TActionFixture::Learn(caster, 1, 2);
    TPersonage& friendUnit = f.Put(1, 2, -1, 3, {}, 20);
    friendUnit.CurHits = 10;
    TUnitChange change;
    // The last two arguments are slot, then side, the reverse of the order Put takes. The heal of
    // 15 is cut to the 10 hits missing from 20.
    EXPECT_EQ(ForecastOnUnit(f.State(), 1, 1, change, 1, 2, 1), 0);
    EXPECT_EQ(change.HealthDelta, 10);
    EXPECT_EQ(change.PutOut, 0);
    EXPECT_EQ(change.ManaCost, -5);
    // A forecast only predicts: the friend's health must be untouched afterwards.
    EXPECT_EQ(friendUnit.CurHits, 10);
}

TEST(Forecast, AWandIsNotAddedToTheForecastPower) {
    TActionFixture f;
    TBattleBuilder::SetBonusValue(B::bWand, 50);
    TPersonage& caster = f.Put(1, 1, -2, 3, {}, 20, 16);
    TActionFixture::Weapon(caster, B::bWand);
    caster.CurMana = 10;
    TSpell& s = TActionFixture::Spell(2, TSpellEffect::eDamage, -1);
    s.ResultMultiply = 100; // the damage is the power
    TActionFixture::Learn(caster, 1, 2);
    f.Put(2, 1, 1, 3, {}, 100);
    TUnitChange change;
    ForecastOnUnit(f.State(), 1, 1, change, 1, 1, 2);
    // If the wand's 50 counted, the loss would be larger than 10.
    EXPECT_EQ(change.HealthDelta, -10);
}

TEST(Forecast, AShotThatDealsNothing) {
    // The phantom case keeps its shield, yet expects NoEffect and not ShieldStop: the phantom's
    // bonus takes precedence over the shield.
    const struct {
        const char* name;
        bool shield;
        B bonus;
        uint8_t shieldStop, noEffect;
    } cases[] = {
        {"a shield stops it", true, B::NoBonus, 1, 0},
        {"a phantom takes nothing", true, B::ThePhantom, 0, 1},
        {"no shield", false, B::ThePhantom, 0, 1},
    };
    for (const auto& c : cases) {
        TActionFixture f;
        TPersonage& a = f.Put(1, 1, -2, 3, {}, 20, 13);
        a.Stat[prAttackShot - 1] = 12;
        TActionFixture::Weapon(a, B::bBow);
        TPersonage& t = f.Put(2, 1, 1, 3);
        t.HasShield = c.shield ? 1 : 0;
        if (c.bonus != B::NoBonus)
            TActionFixture::Give(t, c.bonus);
        TUnitChange change;
        EXPECT_EQ(ForecastOnCell(f.State(), 1, 1, change, TCellPos{-2, 3}, 1, 2), 0) << c.name;
        EXPECT_EQ(change.HealthDelta, 0) << c.name;
        EXPECT_EQ(change.ShieldStop, c.shieldStop) << c.name;
        EXPECT_EQ(change.NoEffect, c.noEffect) << c.name;
    }
}

TEST(Forecast, AKillingBlowFromAnotherCell) {
    TActionFixture f;
    f.Put(1, 1, -2, 3);
    f.Put(2, 1, 1, 3, {}, 10);
    TUnitChange change;
    EXPECT_EQ(ForecastOnCell(f.State(), 1, 1, change, TCellPos{0, 3}, 1, 2), 0);
    // The loss is not cut to the target's 10 hits, unlike the heal above, which stops at full
    // health.
    EXPECT_EQ(change.HealthDelta, -20);
}

// The result is two flags: 1 for something better than natural, 2 for something worse, 3 for both.
// Stat changes and running spells feed the same flags.
TEST(CompareStatBlocks, GainsLossesAndSpells) {
    TActionFixture f;
    TSpell& bless = TBattleBuilder::DefineSpell(1);
    bless.BlessSpell = true;
    TSpell& curse = TBattleBuilder::DefineSpell(2);
    curse.CurseSpell = true;
    const struct {
        const char* name;
        int32_t blowChange, willChange;
        int32_t spells[2];
        int32_t expected;
    } cases[] = {
        {"as natural", 0, 0, {0, 0}, 0},
        {"a stronger blow", 3, 0, {0, 0}, 1},
        {"a weaker will", 0, -2, {0, 0}, 2},
        {"both", 3, -2, {0, 0}, 3},
        {"a blessing", 0, 0, {1, 0}, 1},
        {"a curse", 0, 0, {0, 2}, 2},
        {"a blessing and a curse", 0, 0, {1, 2}, 3},
    };
    for (const auto& c : cases) {
        // The slot is filled anew for each case. The expected values depend on it: a blow left
        // raised by 3 would turn the next case's 2 into 3.
        TPersonage& u = f.Put(1, 1, 0, 3);
        u.Stat[prAttackBlow - 1] = static_cast<int16_t>(u.Stat[prAttackBlow - 1] + c.blowChange);
        u.Stat[prWill - 1] = static_cast<int16_t>(u.Stat[prWill - 1] + c.willChange);
        u.RunningEffects[0][0] = c.spells[0];
        u.RunningEffects[1][0] = c.spells[1];
        EXPECT_EQ(CompareStatBlocks(u), c.expected) << c.name;
    }
}

} // namespace
