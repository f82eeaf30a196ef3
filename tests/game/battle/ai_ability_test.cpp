// A caster's choice of ability: trials scored per cell, refusals, ties, summons, energy bursts, and mana
// or meditation when nothing marks.
#include "game/battle/ai_ability_work.h"
#include "game/battle/ai_decision.h"
#include "game/battle/ai_evaluation.h"
#include "game/battle/ai_maps.h"
#include "game/battle/battle_field.h"
#include "game/battle/battle_unit.h"
#include "game/core/bonus_spells.h"
#include "game/core/items.h"
#include "tests/game/battle/ai_fixture.h"
#include "tools/worlds/battle_builder.h"

#include <gtest/gtest.h>

namespace {

using B = TBonusType;
using C = TSpellTarget;
using E = TSpellEffect;

// The mana of 30 pays for several casts of the 5-mana spells defined below, so tests that don't
// set mana themselves are not decided by a lack of it.
TPersonage& Unit(TBattleBuilder& b, int32_t side, int32_t slot, int32_t x, int32_t y, uint8_t action = 4,
                 int32_t hits = 30, int32_t blow = 10) {
    TPersonage& u = PlaceFighter(b, side, slot, x, y, TUnitSpec().Hits(hits).Action(action), blow, 20);
    u.CurMana = 30;
    return u;
}

// The damage goes in as a negative effect value; the healing test uses a positive one. A second
// call with the same index redefines that spell, so tests that need two spells use two indices.
TSpell& DamageSpell(int32_t index, int32_t damage, C target = C::cEnemy) {
    TSpell& s = TBattleBuilder::DefineSpell(index);
    s.CostMana = 5;
    s.Condition = {Ord(target), 0, 0};
    s.Effect = {Ord(E::eDamage), 0, 0};
    s.EffectB = {static_cast<int16_t>(-damage), 0, 0};
    return s;
}

// The trials of one slot, with the current records filled as the decision fills them.
struct TTrial {
    // Declared before work, which is built from it, so it is constructed first and destroyed last.
    TBattleAction action;
    std::unique_ptr<aidecide::TAbilityWork> work;

    // The order matters: EvaluateUnits writes the current figures, Prepare sets up the work from
    // them, and TrySlot then scores the one slot. More slots can be tried afterwards on the same
    // work.
    TTrial(TBattleState& s, int32_t slot) {
        action.Army = 1;
        action.Unit = 1;
        EvaluateUnits(s, 1, 1);
        work = std::make_unique<aidecide::TAbilityWork>(s, action);
        work->Prepare();
        work->TrySlot(slot);
    }
    // Slots count from 1, as abilities do in a TBattleAction, while the score maps count from 0.
    int32_t Score(int32_t slot, int32_t x, int32_t y) const {
        return GetIntMapCell(work->Score[slot - 1], TCellPos{x, y});
    }
};

// Round 0 offers a potion and meditation, round 1 meditation alone, round 2 neither, which gives
// item, stance and wait in turn. The potion is therefore preferred to the stance, and NothingToDo
// is set only when both are gone.
TEST(ChooseAbility, CasterWithNothingMarkedDrinksManaElseMeditatesElseWaits) {
    for (int32_t round = 0; round < 3; ++round) {
        TBattleBuilder b;
        TPersonage& c = Unit(b, 1, 1, -3, 3, 16);
        c.CurMana = 5; // MagicPower 20: 15 missing
        Unit(b, 2, 1, 3, 3);
        TBattleBuilder::SetBonusValue(B::eManaPos, 5);
        c.StanceList[0] = Ord(B::pMeditation);
        c.StanceListCount = 1;
        if (round == 0) {
            TBattleBuilder::DefineItem(1, Ord(TItemType::Potion));
            Items[1].dMana = 10;
            c.Item[8] = 1;
            c.BeltCount = 1;
            c.Belt[0] = 1;
        }
        if (round == 2)
            c.StanceListCount = 0;
        TBattleAction a = Decide(b.State(), 1, 1);
        uint8_t expected[3] = {acItem, acStance, acWait};
        EXPECT_EQ(a.Code, expected[round]) << round;
        EXPECT_EQ(a.NothingToDo, round == 2 ? 1 : 0) << round;
        for (uint8_t r : c.AbilityReady)
            EXPECT_EQ(r, 0);
    }
}

TEST(ChooseAbility, EqualScoresCastTheLowerSlot) {
    TBattleBuilder b;
    TPersonage& c = Unit(b, 1, 1, -3, 3, 16);
    Unit(b, 2, 1, 3, 3);
    DamageSpell(1, 8);
    // Book entries count from 0 and abilities from 1: entries 1 and 2 are abilities 2 and 3. Both
    // hold the same spell, so their scores tie.
    c.SpellBook[1][0] = 1;
    c.SpellBook[2][0] = 1;
    TBattleAction a = Decide(b.State(), 1, 1);
    EXPECT_EQ(a.Code, acAbilityEnemy);
    EXPECT_EQ(a.Ability, 2);
    EXPECT_EQ(a.TargetArmy, 2);
    EXPECT_EQ(c.AbilityReady[1], 1);
    EXPECT_EQ(c.AbilityReady[2], 1);
    EXPECT_EQ(a.NothingToDo, 0);
    // A stronger spell in a higher slot wins.
    DamageSpell(2, 12);
    // Entry 4 is ability 5. Its 12 damage against 8 shows that the lower slot is preferred only on
    // a tie.
    c.SpellBook[4][0] = 2;
    a = Decide(b.State(), 1, 1);
    EXPECT_EQ(a.Ability, 5);
}

TEST(ChooseAbility, HealOnASafeFriendScoresTheThreatRemovedAndPartOfTheHeal) {
    // The turn changes only the share of the heal that counts: 9 / 3 = 3 on turn 0 and 9 / 2 = 4
    // on turn 1.
    for (int32_t turn : {0, 1}) {
        TBattleBuilder b;
        TBattleState& s = b.State();
        Unit(b, 1, 1, -3, 3, 16);
        TPersonage& f = Unit(b, 1, 2, 0, 3, 4, 30);
        f.CurHits = 12;
        f.Stat[prWill - 1] = 0;
        Unit(b, 2, 1, 1, 3, 4, 30, 10);
        TSpell& heal = TBattleBuilder::DefineSpell(1);
        heal.Condition = {Ord(C::cAlly), 0, 0};
        heal.Effect = {Ord(E::eCure), 0, 0};
        heal.EffectB = {9, 0, 0};
        s.Unit(1, 1).SpellBook[0][0] = 1;
        s.Army(1).BattleCureTarget = 1;
        s.CurTurn = turn;
        TTrial t(s, 1);
        const TUnitEvaluation& cur = f.CurrentEvaluation;
        const TUnitEvaluation& trial = f.TrialEvaluation;
        // Safe: not falling before or after, but within twice the threat.
        ASSERT_GE(f.CurHits, cur.EarlyThreat);
        ASSERT_GE(f.CurHits, cur.ReachThreat);
        ASSERT_GE(f.CurHits, trial.ReachThreat);
        ASSERT_LT(f.CurHits, 2 * trial.ReachThreat);
        ASSERT_EQ(f.WorkingHealth, 21);
        // The gain adds up the threat taken off the friend, the rise in the friend's own threat
        // value, and the turn's share of the heal.
        int64_t g = (cur.ReachThreat - trial.ReachThreat) + (trial.ThreatValue - cur.ThreatValue) +
                    9 / (turn == 0 ? 3 : 2);
        // The weight is the friend's threat value, but at least a fifth of its blow: 10 / 5 = 2.
        // The floor keeps a unit with little threat value from scoring nothing.
        int64_t m = std::max<int64_t>(cur.ThreatValue, 10 / 5);
        EXPECT_EQ(t.Score(1, 0, 3), m * g / 10) << turn;
        EXPECT_EQ(t.work->Refused[0][hexfield::CellIndex(0, 3)], 0);
    }
}

TEST(ChooseAbility, SpellOnADoomedEnemyIsRefusedAndDividedByThree) {
    TBattleBuilder b;
    TBattleState& s = b.State();
    Unit(b, 1, 1, -3, 3, 16);
    Unit(b, 1, 2, 0, 3, 4, 30, 40);               // strikes the slow enemy before it acts again
    TPersonage& v = Unit(b, 2, 1, 1, 3, 4, 8, 5); // falls anyway
    // The low initiative lets the friend strike first. The new value goes into the natural and
    // active blocks as well, so that the blocks agree on it.
    v.Stat[prInitiative - 1] = 5;
    CopyParamBlock(v, TParamBlock::Natural, TParamBlock::Current);
    CopyParamBlock(v, TParamBlock::Active, TParamBlock::Current);
    DamageSpell(1, 5);
    s.Unit(1, 1).SpellBook[0][0] = 1;
    s.Army(1).BattleKillTarget = 1;
    TTrial t(s, 1);
    // EarlyThreat above the enemy's health is what makes it doomed; without this the refusal below
    // would not be tested.
    ASSERT_LT(v.CurHits, v.CurrentEvaluation.EarlyThreat);
    // Refusal does not wipe the score: the cell is marked and its score is still worked out, then
    // cut to a third.
    EXPECT_EQ(t.work->Refused[0][hexfield::CellIndex(1, 3)], 1);
    const TUnitEvaluation& cur = v.CurrentEvaluation;
    const TUnitEvaluation& trial = v.TrialEvaluation;
    // Against an enemy the signs turn round: a rise in the threat to it and a fall in its own
    // threat value both count as gains, along with the health it loses.
    int64_t g = (trial.ReachThreat - cur.ReachThreat) + (cur.ThreatValue - trial.ThreatValue) +
                (v.CurHits - v.WorkingHealth);
    // The bonus is paid when the spell tips the balance: the enemy would have outlived the
    // ReachThreat before, and no longer does with its working health.
    int64_t hs = cur.ReachThreat < v.CurHits && v.WorkingHealth < trial.ReachThreat ? cur.ThreatValue : 0;
    int64_t m = std::max<int64_t>(cur.ThreatValue, 5 / 5);
    EXPECT_EQ(t.Score(1, 1, 3), m * (g + hs) / 10 / 3);
}

// A spell that fells an enemy removes its whole threat and health: it scores above nothing and above a
// spell that only wounds, also when the caster's friends stand ready to strike that enemy this turn.
TEST(ChooseAbility, SpellThatKillsAnEnemyOutscoresOneThatWounds) {
    TBattleBuilder b;
    TBattleState& s = b.State();
    TPersonage& c = Unit(b, 1, 1, -3, 3, 16);
    Unit(b, 1, 2, 0, 3, 4, 60, 12); // strikes the enemy this turn, after the enemy has acted
    Unit(b, 1, 3, 0, 4, 4, 60, 12);
    TPersonage& v = Unit(b, 2, 1, 1, 3, 4, 20, 8);
    // Initiative 30 puts the enemy ahead of the two friends, so their blows come too late to count
    // as an early threat.
    v.Stat[prInitiative - 1] = 30;
    CopyParamBlock(v, TParamBlock::Natural, TParamBlock::Current);
    CopyParamBlock(v, TParamBlock::Active, TParamBlock::Current);
    DamageSpell(1, 60); // fells it
    DamageSpell(2, 6);  // wounds it
    c.SpellBook[0][0] = 1;
    c.SpellBook[1][0] = 2;
    s.Army(1).BattleKillTarget = 1;
    EvaluateUnits(s, 1, 1);
    // A copy, not a reference: the record is evaluated again inside TTrial and must be compared
    // with these figures at the end.
    const TUnitEvaluation before = v.CurrentEvaluation;
    ASSERT_GE(v.CurHits, before.EarlyThreat); // not falling anyway
    // The friends together can fell the enemy this turn, though not before it acts. The killing
    // spell must score above nothing even so.
    ASSERT_GT(before.ReachThreat, v.CurHits);
    TTrial t(s, 1);
    // WorkingHealth holds the result of the latest trial, so the first spell is checked before the
    // second is tried. The blow of 60 on 20 hits stops at 0 and does not go below. The scores are
    // kept per slot and can be compared later.
    ASSERT_EQ(v.WorkingHealth, 0);
    t.work->TrySlot(2);
    ASSERT_GT(v.WorkingHealth, 0);
    ASSERT_LT(v.WorkingHealth, v.CurHits);
    EXPECT_GT(t.Score(1, 1, 3), 0);
    EXPECT_GT(t.Score(1, 1, 3), t.Score(2, 1, 3));
    // The trials leave the enemy's current figures as the decision's evaluation wrote them.
    EXPECT_EQ(v.CurrentEvaluation.ThreatValue, before.ThreatValue);
    EXPECT_EQ(v.CurrentEvaluation.ReachThreat, before.ReachThreat);
    TBattleAction a = Decide(s, 1, 1);
    EXPECT_EQ(a.Code, acAbilityEnemy);
    EXPECT_EQ(a.Ability, 1);
}

// The ghost is worth placing where its fear reaches enemies and not friends. A neighbouring enemy
// counts its threat value times its fear three times, a neighbouring friend twice, and the sum is
// divided by 10.
TEST(ChooseAbility, SummonScoredByFearAmongEnemiesMinusFriends) {
    TBattleBuilder b;
    TBattleState& s = b.State();
    TBattleBuilder::SetBonusValue(B::eFear, 10);
    Unit(b, 1, 1, -3, 3, 16);
    Unit(b, 1, 2, -1, 2, 4, 30, 20);
    Unit(b, 2, 1, 1, 3, 4, 30, 15);
    TSpell& summon = TBattleBuilder::DefineSpell(1);
    summon.Condition = {Ord(C::cEmpty), 0, 0};
    summon.Effect = {Ord(E::eSummonGhost), 0, 0};
    s.Unit(1, 1).SpellBook[0][0] = 1;
    TTrial t(s, 1);
    // The figures are read at the moment of the call, so the lambda can be used only after the
    // trial has evaluated the units.
    auto fear = [&](int32_t army, int32_t slot) {
        return static_cast<int64_t>(s.Unit(army, slot).CurrentEvaluation.ThreatValue) *
               aidecide::FearValue(s, army, slot, false);
    };
    ASSERT_GT(fear(2, 1), 0);
    ASSERT_GT(fear(1, 2), 0);
    // (1, 2) lies next to the enemy only, (0, 3) next to both, (0, 2) next to the friend only.
    EXPECT_EQ(t.Score(1, 1, 2), fear(2, 1) * 3 / 10);
    // Both parts are added before the division, so rounding happens once. Dividing them separately
    // could give a result that is off by one.
    EXPECT_EQ(t.Score(1, 0, 3), (fear(2, 1) * 3 - fear(1, 2) * 2) / 10);
    EXPECT_EQ(t.Score(1, 0, 2), -fear(1, 2) * 2 / 10);
    // A fearless enemy spreads nothing.
    s.Unit(2, 1).BonusSet.Include(Ord(B::Fearless));
    // A new trial is needed because the scores in t were worked out before the bonus was given.
    TTrial t2(s, 1);
    EXPECT_EQ(t2.Score(1, 1, 2), 0);
}

// The stance is listed in both passes, and only the bonus set differs. Being in the list is
// therefore not enough: without the bonus the caster attacks with a spell.
TEST(ChooseAbility, EnergyBurstsWithTwoSlotsOfManyTargets) {
    for (bool burst : {true, false}) {
        TBattleBuilder b;
        TBattleState& s = b.State();
        TPersonage& c = Unit(b, 1, 1, -3, 3, 16, 500); // out of danger
        c.CurMana = 100;
        if (burst)
            c.BonusSet.Include(Ord(B::tEnergyBursts));
        c.StanceList[0] = Ord(B::pParry);
        c.StanceList[1] = Ord(B::tEnergyBursts);
        c.StanceListCount = 2;
        // Five enemies in reach of both spells, and plenty of mana, give two slots with many
        // targets, the situation in which the bursts are preferred to a single cast.
        const TCellPos enemies[5] = {{3, 2}, {3, 3}, {3, 4}, {2, 2}, {2, 5}};
        for (int32_t k = 0; k < 5; ++k)
            Unit(b, 2, 1 + k, enemies[k].X, enemies[k].Y, 4, 30, 60);
        DamageSpell(1, 30);
        DamageSpell(2, 40);
        c.SpellBook[0][0] = 1;
        c.SpellBook[1][0] = 2;
        TBattleAction a = Decide(s, 1, 1);
        if (burst) {
            EXPECT_EQ(a.Code, acStance);
            // Stances count from 1 in the action, so 2 is the second entry of the list, after the
            // parry.
            EXPECT_EQ(a.Stance, 2);
        } else {
            EXPECT_EQ(a.Code, acAbilityEnemy);
        }
    }
}

TEST(ChooseAbility, StandingTargetAndAbilityAreTakenAndConsumed) {
    TBattleBuilder b;
    TBattleState& s = b.State();
    TPersonage& c = Unit(b, 1, 1, -3, 3, 16);
    Unit(b, 2, 1, 3, 3);
    Unit(b, 2, 2, 3, 2);
    DamageSpell(1, 8);
    c.SpellBook[3][0] = 1;
    TUnitBattleRecord& r = s.Record(1, 1);
    // Without an order code: the caster's standing target and ability, consumed at once.
    r.OrderTarget = -2;
    r.OrderAbility = 4;
    TBattleAction a = Decide(s, 1, 1);
    EXPECT_EQ(a.Code, acAbilityEnemy);
    EXPECT_EQ(a.Ability, 4);
    EXPECT_EQ(a.TargetUnit, 2);
    EXPECT_EQ(r.OrderTarget, 0);
    EXPECT_EQ(r.OrderAbility, 0);
    // With an order code the order is carried out and left for the execution to clear.
    r.OrderCode = acAbilityEnemy;
    r.OrderTarget = -2;
    r.OrderAbility = 4;
    a = Decide(s, 1, 1);
    EXPECT_EQ(a.Code, acAbilityEnemy);
    EXPECT_EQ(a.TargetUnit, 2);
    EXPECT_EQ(r.OrderTarget, -2);
}

TEST(ChooseAbility, ImmobilityOfASpellWithoutDurationIsScoredWithoutDividingByZero) {
    TBattleBuilder b;
    TBattleState& s = b.State();
    Unit(b, 1, 1, -3, 3, 16);
    Unit(b, 1, 2, 0, 3, 4, 30, 20);
    Unit(b, 1, 3, 1, 2, 4, 30, 20);
    Unit(b, 2, 1, 1, 3, 4, 30, 20);
    TSpell& hold = DamageSpell(1, 3);
    // A duration of 0 is the case under test: a formula that divides by the spell's time has to
    // guard against it.
    hold.Time = 0;
    hold.EffectBonus = {Ord(B::eImmobility), 0, 0};
    s.Unit(1, 1).SpellBook[0][0] = 1;
    s.CurTurn = 2;
    TTrial t(s, 1);
    int32_t v = t.Score(1, 1, 3);
    // The limits are deliberately wide. They reject a runaway value without fixing the exact
    // score.
    EXPECT_GT(v, -1000000);
    EXPECT_LT(v, 1000000);
}

} // namespace

namespace {

// The caster starts four columns from its target, so the spell cannot be cast yet. The decision is
// a move that already names the ability and ends on a cell next to the enemy.
TEST(ChooseAbility, SpellNeedingTheCasterNearWalksOrFliesNextToTheTarget) {
    for (B way : {B::tPunishingFire, B::bLevitation}) {
        TBattleBuilder b;
        TBattleState& s = b.State();
        TBattleBuilder::SetBonusValue(B::eFear, 10);
        TPersonage& c = Unit(b, 1, 1, -3, 3, 16);
        c.BonusSet.Include(Ord(way));
        Unit(b, 2, 1, 1, 3);
        TSpell& touch = DamageSpell(1, 8);
        touch.Condition = {Ord(C::cEnemy), Ord(C::cNearby), 0};
        c.SpellBook[0][0] = 1;
        TBattleAction a = Decide(s, 1, 1);
        EXPECT_TRUE(a.Code == acMove || a.Code == acMoveStep) << int32_t(a.Code);
        EXPECT_EQ(a.Ability, 1);
        EXPECT_EQ(HexDistance(a.Destination, TCellPos{1, 3}), 1);
        // The step by step checks apply to the walker only; for the flier just the destination is
        // fixed.
        if (way == B::tPunishingFire) {
            // A walk: the first step next to the caster, the approach distance kept.
            EXPECT_EQ(HexDistance(a.TargetCell, TCellPos{-3, 3}), 1);
            EXPECT_EQ(a.StepsToEnemy, GetIntMapCell(s.ReachMap, a.Destination));
        }
    }
}

} // namespace

namespace {

TEST(ChooseAbility, ExpectedFightLengthWithoutLivingEnemiesIsOne) {
    TBattleBuilder b;
    TBattleState& s = b.State();
    Unit(b, 1, 1, -3, 3, 16);
    Unit(b, 1, 2, 0, 3, 4, 5, 10);
    Unit(b, 2, 1, 1, 3, 4, 5, 10);
    TSpell& slow = DamageSpell(1, 1);
    slow.Time = 3;
    s.Unit(1, 1).SpellBook[0][0] = 1;
    // TTrial is not used here: its constructor runs EvaluateUnits and Prepare in one go, leaving
    // no place to set the count to 0 between them.
    EvaluateUnits(s, 1, 1);
    // Both sides threatened; side 1's figure would divide by side 2's living count, which is 0: it counts
    // as 0, and with only one positive figure the length is 1.
    s.Army(2).AliveCount = 0;
    TBattleAction a;
    a.Army = 1;
    a.Unit = 1;
    aidecide::TAbilityWork w(s, a);
    w.Prepare();
    // The exact comparison is sound because 1 is represented exactly in a long double and is the
    // expected fallback, not the outcome of a rounded division.
    EXPECT_EQ(w.E, 1.0L);
    EXPECT_EQ(w.F[0], 1.0L);
}

// Wait is suggested both times; the difference lies in NothingToDo. It is 1 with an empty belt and
// no stances, and 0 once there is a stance the player could choose.
TEST(ChooseAbility, PlayerCasterIsOfferedItsBeltAndStances) {
    TBattleBuilder b;
    TBattleState& s = b.State();
    TPersonage& c = Unit(b, 1, 1, -3, 3, 16);
    Unit(b, 2, 1, 3, 3);
    s.Army(1).PlayerControlled = 1;
    TBattleAction a = Decide(s, 1, 1);
    EXPECT_EQ(a.Code, acWait);
    EXPECT_EQ(a.NothingToDo, 1);
    EXPECT_EQ(a.Suggested, 1);
    c.StanceList[0] = Ord(B::pMeditation);
    c.StanceListCount = 1;
    a = Decide(s, 1, 1);
    EXPECT_EQ(a.Code, acWait); // the player decides on meditation himself
    EXPECT_EQ(a.NothingToDo, 0);
}

} // namespace

namespace {

// Trials of one spell on the unit at (1, 3) (an enemy) or at (0, 3) (a friend), with and without the
// bonus its effect grants.
TEST(ChooseAbility, BonusesGrantedByTheEffectChangeTheScore) {
    struct Case {
        const char* name;
        B bonus;
        bool onFriend;
        int32_t effect; // eDamage on an enemy, eAttack on a friend
    };
    const Case cases[] = {
        {"invalidity doubles", B::eInvalid, false, Ord(E::eDamage)},
        {"rage on an enemy adds nothing", B::eBloodyRage, false, Ord(E::eDamage)},
        {"rage on a friend that can finish its foe", B::eBloodyRage, true, Ord(E::eAttack)},
    };
    for (const Case& c : cases) {
        // Index 0 is the score without the bonus, index 1 the score with it. Both come from
        // freshly built, identical battles, so the bonus alone can make a difference.
        int32_t scores[2] = {};
        int32_t threat = 0;
        for (int32_t with = 0; with < 2; ++with) {
            TBattleBuilder b;
            TBattleState& s = b.State();
            Unit(b, 1, 1, -3, 3, 16);
            Unit(b, 1, 2, 0, 3, 4, 30, 30);
            Unit(b, 2, 1, 1, 3, 4, 12, 10);
            TSpell& sp = TBattleBuilder::DefineSpell(1);
            sp.Condition = {Ord(c.onFriend ? C::cAlly : C::cEnemy), 0, 0};
            sp.Effect = {static_cast<uint8_t>(c.effect), 0, 0};
            // The sign follows the target: plus 5 attack for the friend, minus 6 health for the
            // enemy.
            sp.EffectB = {static_cast<int16_t>(c.onFriend ? 5 : -6), 0, 0};
            sp.Time = 2;
            if (with == 1)
                sp.EffectBonus = {Ord(c.bonus), 0, 0};
            s.Unit(1, 1).SpellBook[0][0] = 1;
            TTrial t(s, 1);
            scores[with] = c.onFriend ? t.Score(1, 0, 3) : t.Score(1, 1, 3);
            threat = s.Unit(1, 2).CurrentEvaluation.ThreatValue;
        }
        if (c.bonus == B::eInvalid) {
            EXPECT_NE(scores[0], 0) << c.name;
            // One point of slack is needed because scores are divided by 10 and truncated: 57
            // gives 5, its double 114 gives 11, and 11 is not twice 5.
            EXPECT_LE(std::abs(scores[1] - 2 * scores[0]), 1) << c.name;
        } else if (!c.onFriend) {
            EXPECT_EQ(scores[1], scores[0]) << c.name;
        } else {
            // The rage replaces the usual gain by the friend's whole threat value, which is then
            // weighted by that same value: a threat of 20 would score 20 * 20 / 10 = 40.
            EXPECT_EQ(scores[1], threat * threat / 10) << c.name;
        }
    }
}

} // namespace
