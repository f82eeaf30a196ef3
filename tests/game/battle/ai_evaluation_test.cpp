/*
 * Checks the figures that EvaluateUnits writes into the units of a battle: threats, targets,
 * counters and worth. Each test places units with a TBattleBuilder, sets stats or bonus values,
 * runs the evaluation for one actor and reads the records back. Expected values are written by
 * hand or worked out from ComputeActionDamage on the same state. Stats have to be set before the
 * evaluation, because the records hold the results of that call. A unit named by ActingArmy and
 * ActingUnit gets its figures in TrialEvaluation, while the figures of the other units are read
 * from CurrentEvaluation.
 */
#include "engine/records.h"
#include "game/battle/ai_evaluation.h"
#include "game/battle/battle_unit.h"
#include "game/battle/combat_resolution.h"
#include "game/core/bonus_spells.h"
#include "tools/worlds/battle_builder.h"
#include "tools/worlds/mid_battle_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

using B = TBonusType;

// Worth from the figures S (x 10,000), the unit's health and T (x 10,000).
int64_t ExpectedWorth(int64_t s, int32_t health, int64_t t) {
    // T divides the health, so it must be above zero; the tests pass 10000 (T = 1) or more. The
    // ratio is squared below, so twice the health under the same threat gives four times y.
    long double ratio = static_cast<long double>(health) / (static_cast<long double>(t) / 10000.0L);
    int64_t y = RoundToInt64(ratio * ratio * 10000.0L);
    // Bends y towards a ceiling of 12036, so that great health cannot raise the worth without
    // limit. With health equal to T, y is 10000 and z is 10000 / (0.8308 + 0.17) = 9992, which
    // leaves the worth close to the plain strength.
    int64_t z = RoundToInt64(static_cast<long double>(y) / (static_cast<long double>(y) / 12036.0L + 0.17L));
    return RoundToInt64(static_cast<long double>(s) * static_cast<long double>(z) / 10000.0L);
}

TEST(EvaluateUnits, UnitNobodyCanReachHasThreatOneAndItsHealthSquared) {
    TBattleBuilder b;
    // A caster without spells: its strength is the square root of Mana x MagicPower.
    TPersonage& u = b.Place(1, 1, -3, 3, TUnitSpec().Hits(20).Action(16));
    // The strength is the root of 16 x 4, which is 8. It appears as 8 in ThreatValue and as 80000
    // in the formula for Worth.
    u.Stat[prMagicPower - 1] = 4;
    u.CurMana = 16;
    // An archer that cannot hurt it (no shot value).
    b.Place(2, 1, 3, 3, TUnitSpec().Action(13));
    EvaluateUnits(b.State(), 2, 1);
    const TUnitEvaluation& r = u.CurrentEvaluation;
    EXPECT_EQ(r.ReachThreat, 0);
    EXPECT_EQ(r.ReachThreatCount, 0);
    EXPECT_EQ(r.EarlyThreat, 0);
    EXPECT_EQ(r.EarlyThreatCount, 0);
    EXPECT_EQ(r.ThreatValue, 8);
    EXPECT_EQ(r.TargetCount, 0);
    // T = 1, Y = 20 x 20 x 10,000.
    EXPECT_EQ(r.Worth, ExpectedWorth(80000, 20, 10000));
    // Spells the formula out with constants to check the helper itself: z is 12030, so the worth
    // is 80000 x 12030 / 10000 = 96240.
    EXPECT_EQ(ExpectedWorth(80000, 20, 10000),
              RoundToInt64(80000.0L * RoundToInt64(4000000.0L / (4000000.0L / 12036.0L + 0.17L)) / 10000.0L));
}

// The caster has the same power and mana as in the test before, where they gave a strength of 8,
// so the zero here comes from the bonus. Worth is a product with the strength and drops to zero
// with it.
TEST(EvaluateUnits, CasterUnderInvulnerabilityHasNoStrength) {
    TBattleBuilder b;
    TPersonage& u = b.Place(1, 1, -3, 3, TUnitSpec().Action(16).Bonuses({B::eInvulnerability}));
    u.Stat[prMagicPower - 1] = 4;
    u.CurMana = 16;
    b.Place(2, 1, 3, 3, TUnitSpec().Action(13));
    EvaluateUnits(b.State(), 2, 1);
    EXPECT_EQ(u.CurrentEvaluation.ThreatValue, 0);
    EXPECT_EQ(u.CurrentEvaluation.Worth, 0);
}

// The enemy archer has no shot value, so ReachThreat holds just what the unit's own bonuses put
// there. Regeneration and poison count with half their value: 10 gives -5, 10 and 6 together give
// -8, and a poison of 4 gives 2, or 4 when the unit is already poisoned. Lost will counts as far
// as Will is below zero, so -3 gives 3 and 2 gives nothing. A negative sum is kept, not raised to
// zero.
TEST(EvaluateUnits, RegenerationAndPoisonStartTheReachThreat) {
    struct Case {
        std::vector<B> bonuses;
        uint8_t blocked;
        int32_t will;
        int32_t reach;
    } cases[] = {
        {{B::Regeneration}, 0, 0, -5},
        {{B::Regeneration}, 1, 0, 0},
        {{B::bRegeneration, B::pRegeneration}, 0, 0, -8},
        {{B::ePoison}, 0, 0, 2},
        {{B::ePoison, B::Poisoned}, 0, 0, 4},
        {{B::Regeneration, B::ePoison}, 0, 0, -3},
        {{B::eWillLost}, 0, -3, 3},
        {{B::eWillLost}, 0, 2, 0},
        {{B::eInvalid}, 0, 0, 5},
    };
    for (const Case& c : cases) {
        TBattleBuilder b;
        TBattleBuilder::SetBonusValue(B::Regeneration, 10);
        TBattleBuilder::SetBonusValue(B::bRegeneration, 10);
        TBattleBuilder::SetBonusValue(B::pRegeneration, 6);
        TBattleBuilder::SetBonusValue(B::ePoison, 4);
        TBattleBuilder::SetBonusValue(B::eInvalid, 10);
        TPersonage& u = b.Place(1, 1, -3, 3, TUnitSpec().Hits(50).Bonuses(c.bonuses));
        // A blocked regeneration adds nothing, so the second case ends at 0 where the first ends
        // at -5.
        u.RegenerationBlocked = c.blocked;
        u.Stat[prWill - 1] = static_cast<int16_t>(c.will);
        b.Place(2, 1, 3, 3, TUnitSpec().Action(13));
        EvaluateUnits(b.State(), 2, 1);
        EXPECT_EQ(u.CurrentEvaluation.ReachThreat, c.reach)
            << Ord(c.bonuses[0]) << " blocked " << int(c.blocked);
    }
}

// U at (-3, 3) with one free neighbour (-2, 3); its other neighbours hold harmless enemy casters. Two
// melee enemies at (0, 3) and (0, 2) can each reach only that cell.
TEST(EvaluateUnits, TwoMeleeEnemiesSharingOneApproachCellCountOnceWithTheLargerValue) {
    struct Case {
        int32_t blow1, blow2;
    } cases[] = {{12, 30}, {30, 12}};
    // Both orders of the two blows are run, so that neither keeping the first value nor keeping
    // the last one would pass.
    for (const Case& c : cases) {
        TBattleBuilder b;
        TPersonage& u = b.Place(1, 1, -3, 3, TUnitSpec().Hits(100));
        u.Facing = 31416;
        // U needs a blow of its own, because without strength its worth would be zero and the
        // check of T at the end would show nothing.
        u.Stat[prAttackBlow - 1] = 20;
        b.Place(2, 1, -2, 4, TUnitSpec().Action(16));
        b.Place(2, 2, -3, 2, TUnitSpec().Action(16));
        b.Place(2, 3, -3, 4, TUnitSpec().Action(16));
        b.Place(2, 4, 0, 3).Stat[prAttackBlow - 1] = static_cast<int16_t>(c.blow1);
        b.Place(2, 5, 0, 2).Stat[prAttackBlow - 1] = static_cast<int16_t>(c.blow2);
        TBattleState& s = b.State();
        int32_t m1 = ComputeActionDamage(s, 2, 4, 1, 1, cdTarget);
        int32_t m2 = ComputeActionDamage(s, 2, 5, 1, 1, cdTarget);
        // With equal damages the larger value could not be told from the smaller one.
        ASSERT_NE(m1, m2);
        EvaluateUnits(s, 2, 1);
        const TUnitEvaluation& r = u.CurrentEvaluation;
        EXPECT_EQ(r.ReachThreat, std::max(m1, m2));
        // The count is 1 although two enemies threaten U: just one of them can stand on the free
        // cell in a turn.
        EXPECT_EQ(r.ReachThreatCount, 1);
        EXPECT_EQ(r.ReachMeleeThreat, std::max(m1, m2));
        EXPECT_EQ(r.ReachMeleeCount, 1);
        // The strikers keep their own full figures; sharing the cell lowers what U has to fear,
        // not what each enemy could do.
        EXPECT_EQ(s.Unit(2, 4).CurrentEvaluation.BestStrike, m1);
        EXPECT_EQ(s.Unit(2, 5).CurrentEvaluation.BestStrike, m2);
        // The cell counts once in T as well: the larger value is the reach sum.
        int64_t hitSum = 0, hitCount = 0, nearSum = 0, nearCount = 0;
        for (int32_t v = 1; v <= 5; ++v) {
            int32_t d = ComputeActionDamage(s, 1, 1, 2, v, cdWithFlanks);
            if (d > 0) {
                hitSum += d;
                ++hitCount;
                // Slots 1 to 3 stand next to U and are the targets it can strike now. Slots 4 and
                // 5 stand farther off and enter the general average alone.
                if (v <= 3) {
                    nearSum += d;
                    ++nearCount;
                }
            }
        }
        ASSERT_GT(nearCount, 0);
        // The strength is one quarter the average over the targets U can hurt and three quarters
        // the average over those in reach. Averages of 10 and 14, for example, give (10 + 42) / 4
        // = 13, stored as 130000.
        int64_t strength = RoundToInt64(
            (static_cast<long double>(hitSum) / hitCount + 3.0L * nearSum / nearCount) / 4 * 10000);
        // T weighs the reach sum three times against the plain sum of the strikes. Damages of 12
        // and 30 would give (90 + 42) / 4 + 1 = 34. The added 1 keeps T above zero for a unit
        // under no threat.
        int64_t t = RoundToInt64(((3.0L * std::max(m1, m2) + m1 + m2) * 0.25L + 1) * 10000);
        EXPECT_EQ(r.Worth, ExpectedWorth(strength, 100, t));
    }
}

// Runs a dead and a paralysed unit through a plain evaluation and through a trial. Such a unit
// still shows its blow of 17 as ThreatValue and still counts its neighbour as a target, but its
// worth is zero.
TEST(EvaluateUnits, DeadOrParalysedUnitKeepsItsAttackAsThreatValue) {
    struct Case {
        bool dead;
        bool trial;
    } cases[] = {{true, false}, {false, false}, {true, true}, {false, true}};
    for (const Case& c : cases) {
        TBattleBuilder b;
        TPersonage& u = b.Place(1, 1, -1, 3);
        u.Stat[prAttackBlow - 1] = 17;
        // A stale value that the evaluation has to overwrite; if the unit were skipped, 999 would
        // remain.
        u.CurrentEvaluation.Worth = 999;
        if (c.dead) {
            u.CurHits = 0;
            u.WorkingHealth = 0;
        } else {
            // The bonus goes into both sets and WorkingHealth is filled in as well, so that the
            // plain evaluation and the trial meet the same paralysed unit.
            u.BonusSet.Include(Ord(B::eParalysation));
            u.ActiveBonuses.Include(Ord(B::eParalysation));
            u.WorkingHealth = u.CurHits;
        }
        TPersonage& v = b.Place(2, 1, 0, 3);
        v.WorkingHealth = v.CurHits;
        if (c.trial) {
            // Naming the enemy as the acting unit makes this a trial, and its figures are then
            // read from TrialEvaluation.
            b.State().ActingArmy = 2;
            b.State().ActingUnit = 1;
        }
        EvaluateUnits(b.State(), 2, 1);
        EXPECT_EQ(u.CurrentEvaluation.ThreatValue, 17) << c.dead << c.trial;
        EXPECT_EQ(u.CurrentEvaluation.TargetCount, 1);
        EXPECT_EQ(u.CurrentEvaluation.Worth, 0);
        // The enemy cannot count it as a target it can hurt.
        const TUnitEvaluation& rv = c.trial ? v.TrialEvaluation : v.CurrentEvaluation;
        EXPECT_EQ(rv.TargetCount, 0);
        EXPECT_EQ(rv.KillCount, 0);
    }
}

// The enemies at (1, 3) and (0, 4) touch the actor. The first has 5 health and falls to the blow,
// the second has 60 and survives it. The one at (3, 3) is as weak as the first but out of reach,
// so it raises neither count.
TEST(EvaluateUnits, NearTargetsAndKills) {
    TBattleBuilder b;
    TPersonage& u = b.Place(1, 1, 0, 3);
    u.Stat[prAttackBlow - 1] = 20;
    b.Place(2, 1, 1, 3, TUnitSpec().Hits(5));
    b.Place(2, 2, 0, 4, TUnitSpec().Hits(60));
    b.Place(2, 3, 3, 3, TUnitSpec().Hits(5)); // out of reach
    EvaluateUnits(b.State(), 1, 1);
    EXPECT_EQ(u.CurrentEvaluation.TargetCount, 2);
    EXPECT_EQ(u.CurrentEvaluation.KillCount, 1);
    int32_t d1 = ComputeActionDamage(b.State(), 1, 1, 2, 1, cdWithFlanks);
    int32_t d2 = ComputeActionDamage(b.State(), 1, 1, 2, 2, cdWithFlanks);
    // Here both averages cover the same two targets, so the formula comes down to (d1 + d2) / 2.
    // ThreatValue is this figure divided by 10000 again and rounded.
    int64_t s = RoundToInt64((static_cast<long double>(d1 + d2) / 2 + 3.0L * (d1 + d2) / 2) / 4 * 10000);
    EXPECT_EQ(u.CurrentEvaluation.ThreatValue, RoundToInt64(static_cast<long double>(s) / 10000));
}

// The order of turns is actor 10, then the unit at 5. An enemy counts as early when its initiative
// lies between the two and it has an action left, as with 8.
TEST(EvaluateUnits, EarlyThreatCountsEnemiesThatStrikeBeforeTheUnitActsAgain) {
    struct Case {
        int32_t enemyInitiative;
        int32_t enemyActions;
        bool first;
    } cases[] = {
        {8, 1, true},   // after the actor, before the unit
        {8, 0, false},  // no action left this turn
        {4, 1, false},  // after the unit
        {12, 1, false}, // before the actor: it has acted already
    };
    for (const Case& c : cases) {
        TBattleBuilder b;
        b.Place(1, 1, -3, 3).Stat[prInitiative - 1] = 10; // the actor
        TPersonage& u = b.Place(1, 2, 0, 3);
        u.Stat[prInitiative - 1] = 5;
        TPersonage& v = b.Place(2, 1, 1, 3);
        v.Stat[prInitiative - 1] = static_cast<int16_t>(c.enemyInitiative);
        v.Stat[prAttackBlow - 1] = 25;
        v.ActionsLeft = c.enemyActions;
        int32_t m = ComputeActionDamage(b.State(), 2, 1, 1, 2, cdTarget);
        ASSERT_GT(m, 0);
        EvaluateUnits(b.State(), 1, 1);
        // ReachThreat ignores the order of turns, so it is the same in the four cases, even for an
        // enemy without actions left.
        EXPECT_EQ(u.CurrentEvaluation.ReachThreat, m);
        EXPECT_EQ(u.CurrentEvaluation.EarlyThreat, c.first ? m : 0)
            << c.enemyInitiative << "/" << c.enemyActions;
        EXPECT_EQ(u.CurrentEvaluation.EarlyMeleeCount, c.first ? 1 : 0);
    }
}

TEST(EvaluateUnits, ActorFiguresOfEnemiesNearAndFar) {
    TBattleBuilder b;
    TBattleBuilder::SetBonusValue(B::bSpear, 50);
    TBattleBuilder::SetBonusValue(B::eCounterPos, 30);
    TBattleBuilder::SetBonusValue(B::pMagicRecoil, 7);
    TPersonage& actor = b.Place(1, 1, 0, 3);
    actor.Stat[prAttackBlow - 1] = 20;
    actor.ActionsLeft = 1;
    // Next to the actor: a spearman in the counter stance with magic recoil.
    TPersonage& near = b.Place(2, 1, 1, 3, TUnitSpec().Bonuses({B::bSpear, B::pMagicRecoil}));
    near.UnitBonus[2] = Ord(B::bSpear);
    near.ActiveStance = Ord(B::pCounterSpear);
    near.Stat[prAttackBlow - 1] = 18;
    near.Stat[prInitiative - 1] = 3;
    // Two cells away: a spearman without the stance.
    TPersonage& far = b.Place(2, 2, 0, 5, TUnitSpec().Bonuses({B::bSpear}));
    far.UnitBonus[2] = Ord(B::bSpear);
    far.Stat[prAttackBlow - 1] = 18;
    TBattleState& s = b.State();
    // The damage kind follows the stance: the spearman in the stance answers with cdCounterStance,
    // the one without it with the plain cdCounter.
    int32_t nearCounter = ComputeActionDamage(s, 2, 1, 1, 1, cdCounterStance);
    int32_t farCounter = ComputeActionDamage(s, 2, 2, 1, 1, cdCounter);
    ASSERT_GT(nearCounter, 0);
    ASSERT_GT(farCounter, 0);
    EvaluateUnits(s, 1, 1);
    EXPECT_EQ(near.CurrentEvaluation.CounterOnActor, nearCounter);
    // The free strike is the value set for magic recoil, 7. The far unit lacks that bonus and gets
    // 0.
    EXPECT_EQ(near.CurrentEvaluation.FreeStrikeOnActor, 7);
    EXPECT_EQ(far.CurrentEvaluation.CounterOnActor, farCounter);
    EXPECT_EQ(far.CurrentEvaluation.FreeStrikeOnActor, 0);
    EXPECT_EQ(actor.CurrentEvaluation.ActorStrike, 0) << "the actor does not rate itself";
    // The actor cannot counter-attack: no actor counters on the enemies.
    EXPECT_EQ(near.CurrentEvaluation.ActorStanceCounter, 0);
}

TEST(EvaluateUnits, TrialWritesTheTrialRecords) {
    TBattleBuilder b;
    BuildMidBattleField(b);
    TBattleState& s = b.State();
    EvaluateUnits(s, 1, 1);
    // A copy, not a reference, because the second evaluation must be compared with the figures as
    // they were before it.
    TUnitEvaluation current = s.Unit(1, 2).CurrentEvaluation;
    s.ActingArmy = 1;
    s.ActingUnit = 2;
    EvaluateUnits(s, 1, 1);
    // The trial must leave the current record untouched. Comparing the whole record by its bytes
    // also covers fields added later.
    EXPECT_EQ(std::memcmp(&s.Unit(1, 2).CurrentEvaluation, &current, sizeof(current)), 0);
    EXPECT_EQ(std::memcmp(&s.Unit(1, 2).TrialEvaluation, &current, sizeof(current)), 0)
        << "with unchanged working copies the trial figures equal the current ones";
}

TEST(EvaluateUnits, CutReachMapsOncePerEvaluationGiveTheSameFigures) {
    TBattleBuilder cached;
    TBattleBuilder fresh;
    BuildMidBattleField(cached);
    BuildMidBattleField(fresh);
    // The actors are rated one after another on the same two fields, so figures left by an earlier
    // evaluation are part of the comparison too.
    for (auto [army, slot] : {std::pair{1, 1}, std::pair{1, 4}, std::pair{2, 2}, std::pair{2, 7}}) {
        SetEvaluationMapCache(true);
        EvaluateUnits(cached.State(), army, slot);
        SetEvaluationMapCache(false);
        EvaluateUnits(fresh.State(), army, slot);
        // The switch takes no battle state and so applies beyond this test; it is left on when the
        // loop ends.
        SetEvaluationMapCache(true);
        for (int32_t side = 1; side <= 2; ++side)
            for (int32_t k = 1; k <= 12; ++k) {
                const TUnitEvaluation& a = cached.State().Unit(side, k).CurrentEvaluation;
                const TUnitEvaluation& f = fresh.State().Unit(side, k).CurrentEvaluation;
                EXPECT_EQ(std::memcmp(&a, &f, sizeof(a)), 0)
                    << army << "/" << slot << " rates " << side << "/" << k;
            }
    }
    // The field is a real test of the figures: many threats are counted.
    int32_t reach = 0;
    for (int32_t side = 1; side <= 2; ++side)
        for (int32_t k = 1; k <= 12; ++k) {
            reach += cached.State().Unit(side, k).CurrentEvaluation.ReachThreatCount;
        }
    // Without this bound two records full of zeros would also compare equal and the test would
    // prove nothing.
    EXPECT_GT(reach, 10);
}

} // namespace
