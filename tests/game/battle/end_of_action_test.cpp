/*
 * Runs whole actions through a fixture and checks what happens when an action, and then the unit's
 * turn, comes to an end. A test puts units on the field, sets the state that matters, calls Act
 * and reads both the units and the list of steps; after each Act the list holds the steps of that
 * action alone. Healing, poison, stun and the ticking of effects wait for the unit's last action.
 * The MoraleCheck tests skip the action and call the check directly on a lopsided battle.
 */
#include "game/battle/action_work.h"
#include "tests/game/battle/action_fixture.h"

#include <gtest/gtest.h>

namespace {

using B = TBonusType;

// Felling the first unit after a move gives the lancer one action back and clears MovedThisTurn.
// ExtraActionUsed keeps the second kill from doing the same. Step 50 comes only with the second
// blow, because the turn goes on after the first.
TEST(EndOfAction, RammingGivesOneMoreActionOncePerTurn) {
    TActionFixture f;
    TPersonage& a = f.Put(1, 1, 0, 3, {B::pRammingAttack}, 100);
    TActionFixture::Weapon(a, B::bLance);
    f.Put(2, 1, 1, 3, {}, 1);
    f.Put(2, 2, 1, 4, {}, 1);
    a.MovedThisTurn = 1;
    f.Act(TActionFixture::OnUnit(acMelee, 1, 1, 2, 1));
    EXPECT_EQ(a.ActionsLeft, 1) << FormatSteps(f.list);
    EXPECT_EQ(a.ExtraActionUsed, 1);
    EXPECT_EQ(a.MovedThisTurn, 0);
    EXPECT_TRUE(StepsAre(f.list, {{4, 1, 1, 0}, {27, 2, 1, 0}}));

    // The first blow reset this. Setting it again makes the second blow a charge too, so the
    // used-up extra action is what denies another one, not a missing move.
    a.MovedThisTurn = 1;
    f.Act(TActionFixture::OnUnit(acMelee, 1, 1, 2, 2));
    EXPECT_EQ(a.ActionsLeft, 0);
    EXPECT_TRUE(StepsAre(f.list, {{4, 1, 1, 0}, {27, 2, 2, 0}, {50, 1, 1, -2}}));
}

// With two actions the first pass just spends one and writes no step. The second ends the turn:
// the stun drops by one and ReadyTurn becomes the turn after the current one, 6 + 1 = 7.
TEST(EndOfAction, ATurnEndsOnlyAfterTheLastAction) {
    TActionFixture f;
    TPersonage& u = f.Put(1, 1, 0, 3);
    u.ActionsPerTurn = 2;
    u.ActionsLeft = 2;
    u.StunTurns = 2;
    f.State().CurTurn = 6;
    f.Act(TActionFixture::Own(acPass, 1, 1));
    EXPECT_TRUE(f.list.empty()) << FormatSteps(f.list);
    EXPECT_EQ(u.ActionsLeft, 1);
    EXPECT_EQ(u.StunTurns, 2);
    EXPECT_EQ(u.ReadyTurn, 0);
    f.Act(TActionFixture::Own(acPass, 1, 1));
    EXPECT_TRUE(StepsAre(f.list, {{50, 1, 1, -2}}));
    EXPECT_EQ(u.ActionsLeft, 0);
    EXPECT_EQ(u.StunTurns, 1);
    EXPECT_EQ(u.ReadyTurn, 7);
}

// The stance index counts from 1, so 3 points past the two entries and leaves the unit without a
// stance. Meditation adds its 7 mana, 10 + 7 = 17, but stops at MagicPower, 15 in the second row,
// and does not stay on as the active stance.
TEST(EndOfAction, MeditationGivesManaAndLeavesTheStance) {
    const struct {
        const char* name;
        int32_t index;
        int16_t magicPower;
        int16_t mana;
        uint8_t stance;
    } cases[] = {
        {"meditation", 1, 30, 17, 0},
        {"meditation up to MagicPower", 1, 15, 15, 0},
        {"another stance is held", 2, 30, 10, Ord(B::pCover)},
        {"a bad stance index", 3, 30, 10, 0},
    };
    for (const auto& c : cases) {
        TActionFixture f;
        TBattleBuilder::SetBonusValue(B::pMeditation, 7);
        TPersonage& u = f.Put(1, 1, 0, 3, {B::pMeditation}, 20, 16);
        // Property constants count from 1 and Stat from 0, hence the - 1.
        u.Stat[prMagicPower - 1] = c.magicPower;
        TActionFixture::Sync(u);
        // Set after Sync, so that 10 is the mana the action starts from.
        u.CurMana = 10;
        u.StanceListCount = 2;
        u.StanceList[0] = Ord(B::pMeditation);
        u.StanceList[1] = Ord(B::pCover);
        TBattleAction a = TActionFixture::Own(acStance, 1, 1);
        a.Stance = c.index;
        f.Act(a);
        EXPECT_EQ(u.CurMana, c.mana) << c.name;
        EXPECT_EQ(u.ActiveStance, c.stance) << c.name;
        EXPECT_EQ(f.list.front().Kind, acStance) << c.name;
    }
}

// Ten percent of 45 hits is 4.5 and counts as 4, so from 30 regeneration leads to 34 and poison to
// 26. When the two cancel out, a step is still written, with a HealthDelta of 0.
TEST(EndOfAction, RegenerationAndPoisonAtTheEndOfTheTurn) {
    const struct {
        const char* name;
        std::vector<B> bonuses;
        bool silverHit;
        int32_t health;
    } cases[] = {
        {"regeneration of 10 percent on 45 hits", {B::Regeneration}, false, 34},
        {"regeneration and poison cancel", {B::Regeneration, B::Poisoned}, false, 30},
        {"poison alone", {B::Poisoned}, false, 26},
        {"a silver hit blocks regeneration", {B::Regeneration}, true, 30},
    };
    for (const auto& c : cases) {
        TActionFixture f;
        TBattleBuilder::SetBonusValue(B::Regeneration, 10);
        TBattleBuilder::SetBonusValue(B::Poisoned, 10);
        TPersonage& u = f.Put(1, 1, 0, 3, c.bonuses, 45);
        u.CurHits = 30;
        // The block holds for one end of turn: it stops the healing and is then cleared, so it
        // must read 0 afterwards in every row.
        u.RegenerationBlocked = c.silverHit ? 1 : 0;
        f.Act(TActionFixture::Own(acPass, 1, 1));
        EXPECT_EQ(u.CurHits, c.health) << c.name;
        EXPECT_EQ(u.RegenerationBlocked, 0) << c.name;
        ASSERT_EQ(f.list.size(), 1u) << c.name;
        EXPECT_EQ(f.list[0].Change.HealthDelta, c.health - 30) << c.name;
    }
}

// Poison at 10 percent of 45 would take 4, but only 2 hits are left, so the step reports -2 and
// the hits stop at 0. This was the side's last unit, so its death has to empty the cell and the
// living slot and also finish the battle.
TEST(EndOfAction, AUnitKilledByPoisonLeavesTheFieldAndCanEndTheBattle) {
    TActionFixture f;
    TBattleBuilder::SetBonusValue(B::ePoison, 10);
    TPersonage& u = f.Put(1, 1, 0, 3, {B::ePoison}, 45);
    f.Put(2, 1, 2, 3);
    u.CurHits = 2;
    f.Act(TActionFixture::Own(acPass, 1, 1));
    EXPECT_TRUE(StepsAre(f.list, {{27, 1, 1, -2}}));
    EXPECT_EQ(f.list[0].Change.PutOut, 1);
    EXPECT_EQ(u.CurHits, 0);
    EXPECT_EQ(GetIntMapCell(f.State().Field, TCellPos{0, 3}), 0);
    EXPECT_EQ(f.State().Army(1).AliveCount, 0);
    EXPECT_EQ(f.State().Army(1).LivingSlot(1), 0);
    EXPECT_NE(u.Outcome, 0);
    EXPECT_EQ(f.State().BattleOver, 1);
}

TEST(EndOfAction, HealingOverTimeAndTheTickOfRunningEffects) {
    TActionFixture f;
    TPersonage& u = f.Put(1, 1, 0, 3, {}, 40);
    u.CurHits = 20;
    TActionFixture::Spell(3, TSpellEffect::eCure, 6, B::NoBonus, 2);
    u.RunningEffects[0][0] = 3;
    // One turn is left. The effect still heals its 6, 20 to 26, before the tick removes it, and
    // the step keeps the spell number 3 in EffectBefore.
    u.RunningEffects[0][3] = 1;
    f.Act(TActionFixture::Own(acPass, 1, 1));
    EXPECT_EQ(u.CurHits, 26);
    EXPECT_EQ(u.RunningEffects[0][0], 0);
    ASSERT_EQ(f.list.size(), 1u);
    EXPECT_EQ(f.list[0].Change.EffectBefore[0], 3);
}

// Side 1 acts; side 2 (a computer army) faces it with one weak unit.
struct TMoraleFixture : TActionFixture {
    TPersonage* strong;
    TPersonage* weak;
    // A strength of 1000 against 10 leaves side 2 without hope, and its initiative of 10 against 5
    // makes it the faster side. The tests then change just the values they are about.
    TMoraleFixture() {
        strong = &Put(1, 1, -2, 3);
        strong->Strength = 1000;
        strong->Stat[prInitiative - 1] = 5;
        weak = &Put(2, 1, 2, 3);
        weak->Strength = 10;
        weak->Stat[prInitiative - 1] = 10;
        State().Army(2).Owner = 4;
        State().CurTurn = 5;
        State().PutOutFlag = 1;
    }
    void Check() { MoraleCheck(State(), 1); }
};

// Initiative decides how a beaten side leaves. At 10 against 5 it gets away and withdraws; once
// the strong unit has 50, the weak one is slower and yields. The outcome is recorded on the side
// as well as on its unit.
TEST(MoraleCheck, AWeakComputerSideWithdrawsOrYields) {
    TMoraleFixture f;
    f.Check();
    EXPECT_EQ(f.State().BattleOver, 1);
    EXPECT_EQ(f.State().Army(2).SideResult, srWithdrew);
    EXPECT_EQ(f.weak->Outcome, ocWithdrew);

    TMoraleFixture faster;
    faster.strong->Stat[prInitiative - 1] = 50;
    faster.Check();
    EXPECT_EQ(faster.State().Army(2).SideResult, srYielded);
    EXPECT_EQ(faster.weak->Outcome, ocYielded);
}

// The weak unit is the faster one in every row, so an ordinary army would withdraw. Undead and the
// army of owner 0 fight on instead, and a garrison in a castle or tower yields in spite of its
// speed.
TEST(MoraleCheck, WhoNeverFleesOrYields) {
    const struct {
        const char* name;
        uint8_t nature;
        TArenaKind arena;
        int32_t owner;
        uint8_t over;
        uint8_t result;
    } cases[] = {
        {"undead never flee", Ord(TNature::Undead), TArenaKind::Plain, 4, 0, srFighting},
        {"a garrison on a castle yields", 0, TArenaKind::Castle, 4, 1, srYielded},
        {"a garrison on a tower yields", 0, TArenaKind::Tower, 4, 1, srYielded},
        {"the hero's army never does", 0, TArenaKind::Plain, 0, 0, srFighting},
        {"animals withdraw but never yield", Ord(TNature::Animal), TArenaKind::Plain, 4, 1, srWithdrew},
    };
    for (const auto& c : cases) {
        TMoraleFixture f;
        f.weak->Nature = c.nature;
        f.State().ArenaKind = c.arena;
        f.State().Army(2).Owner = c.owner;
        f.Check();
        EXPECT_EQ(f.State().BattleOver, c.over) << c.name;
        EXPECT_EQ(f.State().Army(2).SideResult, c.result) << c.name;
    }
}

// With BattleHits at 0 there is no cap to measure the current hits against. Both strengths then
// count in full, and 10 against 1000 still gives up.
TEST(MoraleCheck, AUnitWithoutAHealthCapCountsWhole) {
    TMoraleFixture f;
    f.weak->BattleHits = 0;
    f.strong->BattleHits = 0;
    f.Check();
    EXPECT_EQ(f.State().BattleOver, 1);
}

// Only the strength differs from the first morale case: 400 against 1000 is enough to stay, 10 was
// not.
TEST(MoraleCheck, AStrongEnoughSideHoldsOn) {
    TMoraleFixture f;
    f.weak->Strength = 400;
    f.Check();
    EXPECT_EQ(f.State().BattleOver, 0);
    EXPECT_EQ(f.State().Army(2).SideResult, srFighting);
}

} // namespace

namespace {

// Both stances hit enemies on adjacent cells: the unit on (1, 3) loses 5 and the one three columns
// away loses nothing. Unlike meditation, they remain the active stance afterwards.
TEST(EndOfAction, QuakeAndSuppressionStrikeTheNeighbouringEnemies) {
    const struct {
        const char* name;
        B stance;
        std::vector<TExpectedStep> steps;
    } cases[] = {
        {"a quake", B::bQuake, {{38, 1, 1, 0}, {46, 1, 1, 0}, {22, 2, 1, 0}, {50, 1, 1, -2}}},
        // The suppressed unit shows no step of its own unless it falls.
        {"suppression of a weak will", B::pSuppressionWill, {{38, 1, 1, 0}, {38, 1, 1, 0}, {50, 1, 1, -2}}},
    };
    for (const auto& c : cases) {
        TActionFixture f;
        TBattleBuilder::SetBonusValue(B::bQuake, 50);
        TBattleBuilder::SetBonusValue(B::pSuppressionWill, 5);
        TPersonage& u = f.Put(1, 1, 0, 3, {c.stance});
        u.StanceListCount = 1;
        u.StanceList[0] = Ord(c.stance);
        TPersonage& near = f.Put(2, 1, 1, 3, {}, 50);
        TPersonage& far = f.Put(2, 2, 3, 3, {}, 50);
        TBattleAction a = TActionFixture::Own(acStance, 1, 1);
        a.Stance = 1;
        f.Act(a);
        EXPECT_TRUE(StepsAre(f.list, c.steps)) << c.name;
        EXPECT_EQ(near.CurHits, 45) << c.name; // Defense 10 x 50 % or will 0 against 5
        EXPECT_EQ(far.CurHits, 50) << c.name;
        EXPECT_EQ(u.ActiveStance, Ord(c.stance)) << c.name;
    }
}

// The blow deals 20, and bVampire at 50 returns half of it, taking the attacker from 50 to 60.
// Starting below its 100 hits leaves room for the gain to show. The last step also lists bVampire
// among the bonuses lost.
TEST(EndOfAction, AVampireDrinksAShareOfTheDamageDealt) {
    TActionFixture f;
    TBattleBuilder::SetBonusValue(B::bVampire, 50);
    TPersonage& a = f.Put(1, 1, 0, 3, {B::bVampire}, 100);
    a.CurHits = 50;
    f.Put(2, 1, 1, 3, {}, 100);
    f.Act(TActionFixture::OnUnit(acMelee, 1, 1, 2, 1));
    EXPECT_EQ(f.U(2, 1).CurHits, 80);
    EXPECT_EQ(a.CurHits, 60);
    ASSERT_FALSE(f.list.empty());
    EXPECT_TRUE(f.list.back().Change.BonusesLost.Has(Ord(B::bVampire))) << FormatSteps(f.list);
}

} // namespace
