// RecalcUnitStats: the 21 steps, each a small function over one work record, run in order by
// RecalcUnitStats at the end of this file (the running effects, steps 14 and 15, in
// unit_stats_effects.cpp).
#include "game/battle/unit_stats.h"

#include "engine/records.h"
#include "game/battle/battle_field.h"
#include "game/battle/battle_state.h"
#include "game/battle/battle_unit.h"
#include "game/battle/combat_resolution.h"
#include "game/battle/unit_queries.h"
#include "game/battle/unit_state.h"
#include "game/battle/unit_stats_work.h"
#include "game/core/items.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using namespace stats;

// The percentage left of a value that loses `loss` percent: a loss of more than the whole leaves
// nothing, never a value of the other sign (a large bonus value would otherwise turn a frightened
// unit's attack negative).
int64_t Remaining(int64_t loss) {
    // A loss of 30 leaves 70 and a loss of 130 leaves 0, ready to be passed to Percent.
    return std::max<int64_t>(100 - loss, 0);
}

// Steps 1 to 3.
void CollectEffects(TStatsWork& w) {
    // The five stored effects fill slots 0 to 4, each in the field order of TEffectSlot: spell,
    // value, power.
    for (int32_t k = 0; k < 5; ++k)
        w.Effects[k] = {w.U.RunningEffects[k][0], w.U.RunningEffects[k][1], w.U.RunningEffects[k][2]};
    // An empty slot has Spell 0, for which SpellOf gives null, so the effect steps pass over it
    // unless RecalcUnitStats fills it afterwards.
    w.Effects[TrialSlot] = {};
}

// Starting from the natural values keeps the bonuses of an earlier recomputation from piling up.
// Only the first eight values go through P; the other eight stay in Block until Finish writes them
// out.
void StartFromNatural(TStatsWork& w) {
    // Trial effects change WorkingHealth and leave CurHits as it is.
    w.U.WorkingHealth = w.U.CurHits;
    ReadParamBlock(w.U, TParamBlock::Natural, w.Block);
    // P is 1-based so that the pr constants index it directly, while Block is 0-based; P[0] stays
    // unused.
    for (int32_t c = 1; c <= 8; ++c)
        w.P[c] = w.Block[c - 1];
    w.Set = w.U.NaturalBonuses;
}

// Step 4.
void AssaultFortification(TStatsWork& w) {
    const TAssaultParameters& assault = w.S.Inputs.Assault;
    int32_t v = assault.FortValue;
    // The fortification helps neither the side whose owner attacked last nor anyone facing an
    // enemy leader with tSiegesMaster.
    if (w.Side().Owner == assault.LastAttacker || v == 0 || HasBonus(w.EnemyLeader(), B::tSiegesMaster))
        return;
    w.P[prDefense] += v;
    w.P[prProtect] += v;
    w.U.CastleDefenseLevel = static_cast<uint8_t>(v);
    w.Add(B::eCastleDefense);
}

// Step 5.
void LeaderDownEndsCommand(TStatsWork& w) {
    // Has to come before Commander, which reads this flag. The flag is cleared in the unit itself,
    // so it stays cleared after this recomputation.
    if (w.Leader().CurHits <= 0)
        w.U.CommandedFlag = 0;
}

// Step 6.
void UsedItems(TStatsWork& w) {
    // The leader's tAlchemy strengthens the items of the whole army: a bonus value of 50 gives a
    // factor of 1.5.
    long double f = HasBonus(w.Leader(), B::tAlchemy) ? 1.0L + BV(B::tAlchemy) / 100.0L : 1.0L;
    // Holds the index within the first four entries of UsedItems, whatever the stored count says.
    int32_t count = w.U.UsedItemsCount < 0 ? 0 : w.U.UsedItemsCount > 4 ? 4 : w.U.UsedItemsCount;
    for (int32_t i = 0; i < count; ++i) {
        const TItems* item = w.U.UsedItems[i] > 0 ? Items.Find(w.U.UsedItems[i]) : nullptr;
        if (item == nullptr)
            continue;
        // The order is replace, add, then percentage. With f at 1, a Max of 40, an Abs of 5 and a
        // Prc of 20 give 40, then 45, then 54. A later item works on the result of the earlier
        // ones.
        for (int32_t c = 1; c <= 8; ++c) {
            size_t k = static_cast<size_t>(c - 1);
            // A Max other than 0 replaces the value reached so far, even a higher one; it is not a
            // cap.
            if (item->Max[k] != 0)
                w.P[c] = std::llabs(RoundScale(item->Max[k], f));
            w.P[c] += RoundScale(item->Abs[k], f);
            // The factor scales the percentage, not the value: a Prc of 20 with f at 1.5
            // multiplies by 1.3.
            w.P[c] = RoundScale(w.P[c], 1.0L + item->Prc[k] * f / 100.0L);
            // 0 means that the item gives no bonus, and 207 is the last number that fits a set of
            // 26 bytes (26 * 8 = 208).
            if (item->Bns[k] != 0 && item->Bns[k] <= 207)
                w.Set.Include(item->Bns[k]);
        }
    }
}

// Step 7.
void EffectsAllowed(TStatsWork& w) {
    // Only the trial spell counts here, not a running one. If it removes curses, the steps for
    // poison, stun, paralysis and fear do nothing, so this has to run before them. A trial of -1
    // has no spell to look at.
    const TSpell* trial = w.TrialSpell > 0 ? SpellOf(w.TrialSpell) : nullptr;
    if (trial != nullptr)
        for (uint8_t kind : trial->Effect)
            if (kind == Ord(TSpellEffect::eRemoveCurse))
                w.EffectsAllowed = false;
}

// Step 8: place and time.
// The arenas among trees or in the swamp: where ambushers lie in wait, and with the woods where
// travellers move quicker.
bool AmbushArena(TArenaKind kind) {
    return kind == TArenaKind::PineForest || kind == TArenaKind::Forest || kind == TArenaKind::Swamp;
}

void Traveler(TStatsWork& w) {
    // Has looks in the set being built, so a bonus that a used item added in step 6 counts too.
    if (w.Has(B::tTraveler) && (AmbushArena(w.S.ArenaKind) || w.S.ArenaKind == TArenaKind::Wood))
        w.P[prInitiative] += BV(B::tTraveler);
}

void Darkness(TStatsWork& w) {
    if (w.S.DayKind < 7 || w.S.DayKind > 9)
        return;
    // Any one of these bonuses spares the unit the whole penalty, the eDarkness mark included.
    for (B b : {B::NightFight, B::pNightFight, B::bUndead, B::bVampire, B::bClaws, B::bPaw})
        if (w.Has(b))
            return;
    // With d at 5, initiative loses 30 percent, the shot 15 percent, and will drops by 2 (5 / 3
    // rounded).
    int64_t d = BV(B::eDarkness);
    w.Add(B::eDarkness);
    w.P[prInitiative] = Percent(w.P[prInitiative], Remaining(6 * d));
    w.P[prAttackShot] = Percent(w.P[prAttackShot], Remaining(3 * d));
    w.P[prWill] -= RoundToInt64(static_cast<long double>(d) / 3.0L);
}

void Ambush(TStatsWork& w) {
    bool ambusher = HasBonus(w.U, B::Ambush) || HasBonus(w.U, B::pAmbush);
    // An ambush works only in turn 0 and only while the unit still has actions left.
    if (w.S.CurTurn != 0 || !ambusher || !AmbushArena(w.S.ArenaKind) || w.U.ActionsLeft <= 0)
        return;
    // The bonus value is a gain on top of the whole: 20 turns a value of 50 into 60.
    for (int32_t c = prInitiative; c <= prMagicPower; ++c)
        w.P[c] = Percent(w.P[c], BV(B::pAmbush) + 100);
}

void LanceCharge(TStatsWork& w) {
    // A unit that is engaged and has not moved this turn gets no charge; having moved, or being
    // free of any engagement, is enough.
    if (w.Has(B::bLance) && (w.U.MovedThisTurn > 0 || w.U.Engaged == 0))
        w.P[prAttackBlow] = RoundScale(w.P[prAttackBlow], (BV(B::bLance) + 100) / 100.0L);
}

void Guard(TStatsWork& w) {
    if (w.Has(B::pGuard) && (w.S.ArenaKind == TArenaKind::Castle || w.S.ArenaKind == TArenaKind::Ruins)) {
        w.P[prDefense] += BV(B::pGuard);
        w.P[prProtect] += BV(B::pGuard);
    }
}

void DamagedArmor(TStatsWork& w) {
    if (w.U.ArmorDamage <= 0)
        return;
    // ArmorDamage counts hundredths of a percent: 2500 keeps 0.75, so a defense of 40 becomes 30.
    long double keep = static_cast<long double>(10000 - w.U.ArmorDamage) / 10000.0L;
    w.P[prDefense] = RoundScale(w.P[prDefense], keep);
    w.P[prProtect] = RoundScale(w.P[prProtect], keep);
    w.Add(B::eDamagedArmor);
}

void ReadyCrossbow(TStatsWork& w) {
    if (w.S.CurTurn == 0 && w.Has(B::tReadyCrossbow) && w.U.ActionsLeft > 0)
        w.P[prInitiative] += BV(B::tReadyCrossbow);
}

void FogView(TStatsWork& w) {
    if (w.U.MainAction == acShoot && HasBonus(w.U, B::eFogView))
        w.P[prAttackShot] = Percent(w.P[prAttackShot], 100 - BV(B::eFogView));
}

void Poison(TStatsWork& w) {
    // Only the mark is set; no fighting value changes in this step.
    if (w.EffectsAllowed && w.U.PoisonMark != 0)
        w.Add(B::ePoison);
}

// Step 9: neighbours and leaders.
bool OtherUnitHolds(TStatsWork& w, B bonus) {
    const TBattleArmy& side = w.Side();
    // The unit itself is left out, and the search stops at the first holder, so several holders
    // work no more strongly than one.
    for (int32_t k = 1; k <= UnitCountOf(side); ++k)
        if (k != w.Slot && HasBonus(side.Unit(k), bonus))
            return true;
    return false;
}

void Preacher(TStatsWork& w) {
    if (OtherUnitHolds(w, B::pPreacher)) {
        auto nature = static_cast<TNature>(w.U.Kind);
        bool soldier = nature == TNature::Recruit || nature == TNature::Military ||
                       nature == TNature::Leader || nature == TNature::Hero;
        // LevelUp is compared with attack kinds here: the unit must fight hand to hand or shoot.
        bool fighter = w.U.LevelUp == Ord(TAttackKind::Fight) || w.U.LevelUp == Ord(TAttackKind::Shoot);
        // The gain goes to fighters and shooters of the four natures above and to any pNoble, but
        // not to a unit that is itself pPreacher or pUngodly. The ungodly lose the same amount
        // instead.
        if (!w.Has(B::pPreacher) && !w.Has(B::pUngodly) && ((soldier && fighter) || w.Has(B::pNoble)))
            w.P[prWill] += BV(B::pPreacher);
        if (w.Has(B::pUngodly))
            w.P[prWill] -= BV(B::pPreacher);
    }
    // The reverse case: a preacher loses will when another unit of its side is ungodly.
    if (OtherUnitHolds(w, B::pUngodly) && w.Has(B::pPreacher))
        w.P[prWill] -= BV(B::pUngodly);
}

void Commander(TStatsWork& w) {
    if (w.U.CommandedFlag == 0)
        return;
    // Initiative gains double the bonus value and will gains it once: a value of 5 gives 10 and 5.
    w.P[prInitiative] += 2 * BV(B::tCommander);
    w.P[prWill] += BV(B::tCommander);
    w.Add(B::eCommander);
}

void Encouragement(TStatsWork& w) {
    TPersonage& leader = w.Leader();
    int64_t n = w.S.Side(w.Army).Kills;
    // Slot 1 is the leader, who does not encourage himself, and a fallen leader encourages nobody.
    if (!HasBonus(leader, B::tEncouragement) || !Alive(leader) || w.Slot == 1 || n == 0)
        return;
    // The gain grows with the side's kills: a bonus value of 2 and 3 kills give 6, and melee units
    // get the same on their blow.
    w.P[prInitiative] += BV(B::tEncouragement) * n;
    if (w.U.MainAction == acMelee)
        w.P[prAttackBlow] += BV(B::tEncouragement) * n;
    w.Add(B::eEncouragement);
}

void Cohesion(TStatsWork& w) {
    TPersonage& leader = w.Leader();
    int64_t n = w.U.CohesionLevel;
    // Unlike Encouragement, this does not leave out slot 1, so the leader gains from his own
    // tCohesion.
    if (!HasBonus(leader, B::tCohesion) || !Alive(leader) || n == 0)
        return;
    w.Add(B::eCohesion);
    if (w.U.MainAction == acMelee)
        w.P[prAttackBlow] += BV(B::tCohesion) * n;
    w.P[prDefense] += BV(B::tCohesion) * n;
}

// The friendly units on the six cells around the unit.
template <class F> void ForEachFriendAround(TStatsWork& w, F visit) {
    // A unit that stands on no cell of the field has no neighbours, and visit is not called.
    TCellPos from = UnitCell(w.U);
    if (!IsCellOnField(from.X, from.Y))
        return;
    for (int32_t d = 1; d <= 6; ++d) {
        TCellPos c;
        // GetCellInDirection fills c, so it has to stand before the test that reads c.
        if (GetCellInDirection(w.S, from, d, c) && CellHasUnitOf(w.S, w.Army, c, acNone, relOwn)) {
            int32_t v = GetIntMapCell(w.S.Field, c);
            // The map entry may be negative; without its sign it is the slot number, so 3 and -3
            // both lead to slot 3.
            visit(w.S.Unit(w.Army, v > 0 ? v : -v));
        }
    }
}

void RedneckAndNoble(TStatsWork& w) {
    if (!w.Has(B::pRedneck))
        return;
    const TBattleArmy& side = w.Side();
    int64_t count = 0;
    for (int32_t k = 1; k <= UnitCountOf(side); ++k)
        if (Alive(side.Unit(k)) && HasBonus(side.Unit(k), B::pRedneck))
            ++count;
    // The count includes the unit itself if it is alive. At least five are needed: five with a
    // bonus value of 2 add 10. A unit without a blow attack does not gain one this way.
    if (count > 4 && w.P[prAttackBlow] > 0)
        w.P[prAttackBlow] += count * BV(B::pRedneck);
    // The mark lives in the unit's battle record and is only set here, not cleared, so the gain
    // lasts after the noble has left the neighbouring cell.
    TUnitBattleRecord& record = w.S.Record(w.Army, w.Slot);
    ForEachFriendAround(w, [&](const TPersonage& f) {
        if (HasBonus(f, B::pNoble))
            record.NobleNearby = 1;
    });
    if (record.NobleNearby != 0) {
        w.P[prAttackBlow] = Percent(w.P[prAttackBlow], BV(B::pNoble) + 100);
        w.P[prInitiative] = Percent(w.P[prInitiative], BV(B::pNoble) + 100);
    }
}

void Rage(TStatsWork& w) {
    if (w.Has(B::tRage) && w.U.RageLevel > 0) {
        w.P[prAttackBlow] += static_cast<int64_t>(w.U.RageLevel) * BV(B::tRage);
        w.Add(B::eRage);
    }
}

void Cover(TStatsWork& w) {
    ForEachFriendAround(w, [&](const TPersonage& f) {
        // The share is taken from the covering unit's own defense, not from that of the covered
        // one: 30 at 50 percent adds 15. Several covering neighbours add up.
        if (HasBonus(f, B::eCoverPos))
            w.P[prDefense] += Percent(f.Stat[prDefense - 1], BV(B::eCoverPos));
    });
}

// Step 10.
void Stun(TStatsWork& w) {
    if (!w.EffectsAllowed)
        return;
    B stun;
    switch (w.U.StunTurns) {
    case 1:
        stun = B::eStunedLight;
        break;
    case 2:
        stun = B::eStunedMedium;
        break;
    case 3:
        stun = B::eStunedHeavy;
        break;
    // Any other count means no stun; leaving here also ensures that stun has a value below.
    default:
        return;
    }
    w.Add(stun);
    // The mark above is set even if the bonus value takes nothing away.
    int64_t p = BV(stun);
    if (p <= 0)
        return;
    // A value of 25 gives a factor of 0.75, so 40 becomes 30.
    for (int32_t c : {prInitiative, prAttackBlow, prAttackShot})
        w.P[c] = RoundScale(w.P[c], static_cast<long double>(10000 - p * 100) / 10000.0L);
}

// Step 11.
void Paralysis(TStatsWork& w) {
    if (w.EffectsAllowed && w.U.ParalysisTurns != 0)
        w.Add(B::eParalysation);
}

// Step 12.
void Stance(TStatsWork& w) {
    struct TStanceRow {
        B Stance;
        B Joins;
    };
    static constexpr TStanceRow Table[] = {
        {B::pCounterSpear, B::eCounterPos},  {B::pPowerfulStrike, B::eAttackPos},
        {B::tPowerfulPunch, B::eAttackPos},  {B::pAimedShot, B::eShootPos},
        {B::pPiercingShot, B::eWaitPos},     {B::pParry, B::eParryPos},
        {B::pCover, B::eCoverPos},           {B::pDefense, B::eDefensePos},
        {B::pMeditation, B::eManaPos},       {B::bMeditation, B::eManaPos},
        {B::tEnergyBursts, B::eManaBurnPos},
    };
    // Each stance stands in the table once, so at most one row matches.
    for (const TStanceRow& row : Table)
        if (w.U.ActiveStance == Ord(row.Stance)) {
            // The joined bonus is what later code looks for: AttackStanceAndSuppression reads
            // eAttackPos from the set, so Stance has to run first.
            w.Add(row.Joins);
            if (row.Stance == B::pDefense)
                w.P[prDefense] += BV(B::eDefensePos);
        }
}

// Step 13.
void AttackStanceAndSuppression(TStatsWork& w) {
    // The bonus value is the part that is kept, not the part lost: 60 leaves 60 percent of the
    // defense.
    if (w.Has(B::eAttackPos))
        w.P[prDefense] = Percent(w.P[prDefense], BV(B::eAttackPos));
    // Will may fall below zero here, and Floors does not raise it again.
    w.P[prWill] -= static_cast<int64_t>(BV(B::pSuppressionWill)) * w.U.SuppressionHits;
}

// Step 16.
void Fear(TStatsWork& w) {
    // Frightened comes from ApplyEffects, which therefore has to run before this step.
    if (!w.EffectsAllowed || (w.U.FearTurns <= 0 && !w.Frightened))
        return;
    // The set already holds the bonuses of the running spells, so courage given by a spell
    // protects here.
    for (B b : {B::Fearless, B::eCourage, B::pFearless, B::bUndead})
        if (w.Has(b))
            return;
    w.Add(B::eFear);
    int64_t f = BV(B::eFear);
    // With f at 5, these values lose 30 percent each, and will drops by a flat 5.
    for (int32_t c = prInitiative; c <= prMagicPower; ++c)
        w.P[c] = Percent(w.P[c], Remaining(6 * f));
    w.P[prWill] -= f;
    // Outside a trial the mana itself is cut to the lowered magic power; this step does not give
    // it back when the fear ends.
    if (!w.Trial && w.U.CurMana > w.P[prMagicPower])
        w.U.CurMana = SaturateToInt16(w.P[prMagicPower]);
}

// Step 17.
void Invalidity(TStatsWork& w) {
    if (w.U.InvalidTurns == 0)
        return;
    // The loss compounds with each turn: a value of 10 over 2 turns keeps 0.9 * 0.9 = 0.81, so 100
    // hits become 81.
    w.P[prHits] = RoundScale(w.P[prHits], std::pow(1.0L - BV(B::eInvalid) / 100.0L, w.U.InvalidTurns));
    if (!w.Trial && w.U.CurHits > w.P[prHits])
        w.U.CurHits = SaturateToInt16(w.P[prHits]);
}

// Step 18.
void WillTraits(TStatsWork& w) {
    bool god = w.Has(B::pGodWarrior);
    // Will is added once even if the unit has both the trait and pGodWarrior. A negative will
    // lowers the values, which is why Fear comes before and Floors after.
    if (w.Has(B::eWillDefense) || god) {
        w.P[prDefense] += w.P[prWill];
        w.P[prProtect] += w.P[prWill];
    }
    if (w.Has(B::eWillAttack) || god) {
        // An attack of 0 or less stays as it is, so will gives nobody a kind of attack it lacks.
        if (w.P[prAttackBlow] > 0)
            w.P[prAttackBlow] += w.P[prWill];
        if (w.P[prAttackShot] > 0)
            w.P[prAttackShot] += w.P[prWill];
    }
}

// Steps 19 and 20.
void Floors(TStatsWork& w) {
    w.P[prInitiative] = std::max<int64_t>(w.P[prInitiative], 1);
    w.P[prDefense] = std::max<int64_t>(w.P[prDefense], 0);
    w.P[prProtect] = std::max<int64_t>(w.P[prProtect], 0);
}

void CureMove(TStatsWork& w) {
    // Placed after Floors because it overrides everything computed before: the unit takes the
    // stored initiative as it stands.
    if (w.U.CureMoveFlag != 0)
        w.P[prInitiative] = w.S.ActorInitiative;
}

// Step 21.
void Finish(TStatsWork& w) {
    // The steps work in 64 bits, and the results are narrowed only here, so a large value in
    // between can still be brought down by a later step.
    for (int32_t c = 1; c <= 8; ++c)
        w.Block[c - 1] = SaturateToInt16(w.P[c]);
    if (w.Trial) {
        // Health is only ever lowered to the new maximum, never raised to it.
        if (w.U.WorkingHealth > w.Block[0])
            w.U.WorkingHealth = w.Block[0];
        WriteParamBlock(w.U, TParamBlock::Active, w.Block);
        w.U.ActiveBonuses = w.Set;
        // RecalcUnitStats has set both to 0 at its start, so they name a unit only after a trial.
        w.S.ActingArmy = w.Army;
        w.S.ActingUnit = w.Slot;
        return;
    }
    WriteParamBlock(w.U, TParamBlock::Current, w.Block);
    w.U.BonusSet = w.Set;
    if (w.U.CurHits > w.Block[0])
        w.U.CurHits = w.Block[0];
    // The current values have to be written first, as the active copy repeats them.
    CopyParamBlock(w.U, TParamBlock::Active, TParamBlock::Current);
    w.U.ActiveBonuses = w.U.BonusSet;
}

} // namespace

void RecalcUnitStats(TBattleState& state, int32_t army, int32_t unit, bool friendly, int32_t power,
                     int32_t slotValue, int32_t trialSpell) {
    TStatsWork w(state, army, unit, friendly, trialSpell);
    state.ActingArmy = 0;
    state.ActingUnit = 0;

    CollectEffects(w);
    // Has to follow CollectEffects, which empties this slot. Value and power stand here in the
    // opposite order to the parameters. A trial of -1 leaves the slot empty but still counts as a
    // trial.
    if (trialSpell > 0)
        w.Effects[TrialSlot] = {trialSpell, slotValue, power};
    // From here on the order matters: percentages act on the running total, so moving a step
    // changes the result.
    StartFromNatural(w);
    AssaultFortification(w);
    LeaderDownEndsCommand(w);
    UsedItems(w);
    EffectsAllowed(w);
    Traveler(w);
    Darkness(w);
    Ambush(w);
    LanceCharge(w);
    Guard(w);
    DamagedArmor(w);
    ReadyCrossbow(w);
    FogView(w);
    Poison(w);
    Preacher(w);
    Commander(w);
    Encouragement(w);
    Cohesion(w);
    RedneckAndNoble(w);
    Rage(w);
    Cover(w);
    Stun(w);
    Paralysis(w);
    Stance(w);
    AttackStanceAndSuppression(w);
    // All flags have to be known before the first effect is applied, because a removal in the last
    // slot also cancels spells in earlier ones.
    RemovalFlags(w);
    ApplyEffects(w);
    Fear(w);
    Invalidity(w);
    WillTraits(w);
    Floors(w);
    CureMove(w);
    Finish(w);
}
