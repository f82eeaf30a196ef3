// The end of a unit's action: extra actions for putting an enemy out, and when the unit has no action
// left, the end of its turn (stance, mana, countdowns, running effects, vampirism, regeneration, poison)
// and the morale check.
#include "engine/records.h"
#include "game/battle/action_work.h"
#include "game/battle/ai_maps.h"
#include "game/battle/battle_field.h"
#include "game/battle/battle_unit.h"
#include "game/battle/combat_resolution.h"
#include "game/battle/step_effects.h"
#include "game/battle/unit_queries.h"
#include "game/battle/unit_state.h"
#include "game/battle/unit_stats.h"
#include "game/core/bonus_spells.h"

#include <algorithm>

namespace {

using B = TBonusType;

bool Holds(const TPersonage& u, B bonus) {
    return HasBonus(u, bonus);
}

bool HoldsAny(const TPersonage& u, std::initializer_list<B> bonuses) {
    return std::any_of(bonuses.begin(), bonuses.end(), [&](B b) { return HasBonus(u, b); });
}

// Resets every part of the order together, so no stance, item or target of the finished action is
// left for the next one.
void ClearOrder(TUnitBattleRecord& r) {
    r.OrderCode = acNone;
    r.OrderAbility = r.OrderStance = r.OrderItem = r.OrderTarget = 0;
    r.OrderCell = TCellPos{};
}

void AddMana(TPersonage& u, int64_t amount) {
    // Magic power is the ceiling for gains, but mana already above it is kept: with a ceiling of
    // 20, 18 + 5 gives 20 and 26 + 5 stays 26.
    int64_t top = u.Stat[prMagicPower - 1];
    int64_t mana = static_cast<int64_t>(u.CurMana) + amount;
    u.CurMana = SaturateToInt16(std::min(mana, std::max<int64_t>(top, u.CurMana)));
}

// Visits the units of a side on the six cells around the cell.
template <class Visit>
void ForEachNeighbourOf(TBattleState& s, const TCellPos& centre, int32_t side, Visit visit) {
    for (int32_t d = 1; d <= 6; ++d) {
        TCellPos c;
        if (!GetCellInDirection(s, centre, d, c))
            continue;
        // The field is read afresh for each direction, so a visit that changes it is seen by the
        // directions after it. The sign of the value gives the side, its size the slot.
        int32_t v = GetIntMapCell(s.Field, c);
        if (v == 0 || (v > 0 ? 1 : 2) != side)
            continue;
        visit(v > 0 ? v : -v);
    }
}

// Step 4 of the end of the turn: the stance the unit now holds and its immediate effects.
void TakeStance(TActionRun& run) {
    TBattleState& s = run.State;
    const TBattleAction& a = run.Action;
    TPersonage& u = run.Actor();
    // An invulnerable or paralysed unit loses its stance whatever it did this turn.
    if (HoldsAny(u, {B::eInvulnerability, B::eParalysation})) {
        u.ActiveStance = 0;
        return;
    }
    // Passing or using an item keeps the stance held before; any other action except taking a
    // stance drops it.
    if (a.Code == acPass || a.Code == acItem)
        return;
    if (a.Code != acStance) {
        u.ActiveStance = 0;
        return;
    }
    // Stance numbers start at 1. One outside the unit's list, or above 6, leaves the old stance in
    // place.
    if (a.Stance < 1 || a.Stance > std::min<int32_t>(u.StanceListCount, 6))
        return;
    u.ActiveStance = u.StanceList[a.Stance - 1];
    TCellPos here = UnitCell(u);
    int32_t other = OtherSide(a.Army);
    B stance = static_cast<B>(u.ActiveStance);
    if (stance == B::bQuake) {
        // The unit's own step goes into the list first, then one step for each enemy neighbour the
        // quake is resolved against.
        AppendActionStep(s, roleReaction, run.List, 0, acQuake, a.Army, a.Unit);
        ForEachNeighbourOf(s, here, other, [&](int32_t slot) {
            uint8_t code = acQuake;
            ResolveAction(s, a.Army, a.Unit, code, 0, a.TargetCell, slot, other);
            AppendActionStep(s, roleReaction, run.List, 0, code, other, slot, a.Army, a.Unit,
                             StepChange(s, 0));
        });
    } else if (stance == B::pCover) {
        // The bonus is set before the neighbours of the same army are recalculated, so their new
        // stats are worked out with the cover in place.
        u.BonusSet.Include(Ord(B::eCoverPos));
        ForEachNeighbourOf(s, here, a.Army,
                           [&](int32_t slot) { RecalcUnitStats(s, a.Army, slot, false, 0, 0, 0); });
    } else if (stance == B::pSuppressionWill) {
        // The first step recorded is acStance and those for further neighbours are acFightWill. If
        // every enemy neighbour has will at or above the bonus value, no step is recorded at all.
        uint8_t step = acStance;
        ForEachNeighbourOf(s, here, other, [&](int32_t slot) {
            if (CurrentParam(s.Unit(other, slot), prWill) >= BV(B::pSuppressionWill))
                return;
            AppendActionStep(s, roleReaction, run.List, 0, step, a.Army, a.Unit);
            step = acFightWill;
            uint8_t code = acFightWill;
            ResolveAction(s, a.Army, a.Unit, code, 0, a.TargetCell, slot, other);
            AppendActionStep(s, roleReaction, run.List, 0, code, other, slot, a.Army, a.Unit,
                             StepChange(s, 0));
        });
    } else if (stance == B::pMeditation || stance == B::bMeditation) {
        TPersonage& me = run.Actor();
        // Both meditation bonuses count when the unit holds both, whichever of the two stances was
        // taken. The stance is cleared at once, so it works only for this turn's end.
        int64_t gain = (Holds(me, B::bMeditation) ? BV(B::bMeditation) : 0) +
                       (Holds(me, B::pMeditation) ? BV(B::pMeditation) : 0);
        AddMana(me, gain);
        me.ActiveStance = 0;
    }
}

// A health change at the end of the turn, kept at most Hits.
void ChangeHealthDirectly(TPersonage& u, int64_t delta) {
    int64_t h = static_cast<int64_t>(u.CurHits) + delta;
    // Health already above Hits is not cut down: with Hits 100, 95 + 10 gives 100, while 120 + 10
    // stays 120. A loss may go below 0; EndOfTurnHealth deals with that at its end.
    u.CurHits = SaturateToInt16(std::min<int64_t>(h, std::max<int16_t>(u.Stat[0], u.CurHits)));
}

// Step 10: healing over time, the tick of the running effects, vampirism, regeneration, poison,
// degeneration, lost will, and the final step of the unit.
void EndOfTurnHealth(TActionRun& run) {
    TBattleState& s = run.State;
    const TBattleAction& a = run.Action;
    TPersonage& u = run.Actor();
    TUnitSnapshot& snap = s.SnapshotScratch[2];

    for (auto& effect : u.RunningEffects) {
        const TSpell* spell = effect[0] > 0 ? Spells.Find(effect[0]) : nullptr;
        if (spell == nullptr)
            continue;
        for (int32_t e = 1; e <= 3; ++e) {
            size_t k = static_cast<size_t>(e - 1);
            // Only cure effects heal here, apart from eCureCircle ones, and healing stops once the
            // unit is at its full Hits.
            if (spell->Effect[k] != Ord(TSpellEffect::eCure) ||
                spell->EffectBonus[k] == Ord(B::eCureCircle) || u.CurHits >= u.Stat[0])
                continue;
            int64_t v = SpellEffectValue(s, effect[0], e, effect[2], effect[1], a.Army, a.Unit, 0);
            u.CurHits =
                static_cast<int16_t>(std::clamp<int64_t>(u.CurHits + v, 0, std::max<int16_t>(u.Stat[0], 0)));
            AddSnapshotEntry(snap, effect[0]);
            // Gives a healed unit with eCureAndMove an action again. EndOfAction has already
            // tested ActionsLeft by now, so the rest of the turn's end still runs.
            if (spell->EffectB[k] > 0 && Holds(u, B::eCureAndMove)) {
                u.CureMoveFlag = 1;
                if (u.ActionsLeft == 0)
                    u.ActionsLeft = 1;
            }
        }
    }
    for (auto& effect : u.RunningEffects) {
        if (effect[0] == 0)
            continue;
        // Counting down after the healing lets an effect in its last turn heal once more. At 0 the
        // whole entry is zeroed, which frees the place, since lookups skip a spell number of 0.
        effect[3] -= 1;
        if (effect[3] <= 0)
            effect[0] = effect[1] = effect[2] = effect[3] = 0;
    }

    // Needs a target and a melee or shooting unit; targets with one of the five listed bonuses
    // give nothing back.
    if (run.G != 0 && a.TargetArmy > 0 && a.TargetUnit > 0 &&
        (u.MainAction == acMelee || u.MainAction == acShoot) && HoldsAny(u, {B::VampireBat, B::bVampire}) &&
        !HoldsAny(s.Unit(a.TargetArmy, a.TargetUnit),
                  {B::ThePhantom, B::TheUndead, B::bUndead, B::bStone, B::bVampire})) {
        // The two bonuses add up to a percentage of run.G: 40 at 25 percent heals 10.
        int64_t q =
            (Holds(u, B::bVampire) ? BV(B::bVampire) : 0) + (Holds(u, B::VampireBat) ? BV(B::VampireBat) : 0);
        ChangeUnitHealth(s, a.Army, a.Unit, static_cast<int32_t>(static_cast<int64_t>(run.G) * q / 100), 0, 0,
                         0);
        AddSnapshotBonus(snap, Ord(B::bVampire));
    }

    // Regeneration and poison are summed into one percentage of Hits before health changes. At
    // full health with 200 Hits, +10 and -15 make -5 percent, so the unit ends at 190; applied in
    // turn, the healing would be lost to the cap and it would end at 170.
    int64_t q = 0;
    if (u.RegenerationBlocked == 0) {
        if (Holds(u, B::Regeneration))
            q = BV(B::Regeneration);
        if (Holds(u, B::bRegeneration))
            q += BV(B::bRegeneration);
        if (Holds(u, B::pRegeneration))
            q += BV(B::pRegeneration);
        if (q > 0)
            AddSnapshotBonus(snap, Ord(B::bRegeneration));
    }
    // A block lasts for one turn's end and stops only regeneration; poison still counts.
    u.RegenerationBlocked = 0;
    if (HoldsAny(u, {B::Poisoned, B::ePoison})) {
        if (Holds(u, B::ePoison))
            q -= BV(B::ePoison);
        if (Holds(u, B::Poisoned))
            q -= BV(B::Poisoned);
        AddSnapshotBonus(snap, Ord(B::ePoison));
    }
    if (q != 0 && u.CurHits > 0)
        ChangeHealthDirectly(u, static_cast<int64_t>(u.Stat[0]) * q / 100);
    if (Holds(u, B::pDegenerate) && u.CurHits > 0) {
        // This loss is in plain health points, not a percentage of Hits.
        ChangeHealthDirectly(u, -static_cast<int64_t>(BV(B::pDegenerate)));
        AddSnapshotBonus(snap, Ord(B::pDegenerate));
    }
    if (Holds(u, B::eWillLost) && u.CurHits > 0) {
        // Will below zero is lost as health: a will of -8 costs 8 points. Will of 0 or more costs
        // nothing.
        int32_t will = CurrentParam(u, prWill);
        if (will < 0)
            ChangeHealthDirectly(u, will);
        AddSnapshotBonus(snap, Ord(B::eWillLost));
    }

    if (u.CurHits < 1) {
        // The result is asked for while the unit is still on the field, before PutOutOfBattle
        // takes it off. A fallen unit gets this step as its last one and skips the recalculation
        // below.
        uint8_t code = DeathResult(s, a.Army, a.Unit);
        // The unit leaves the field as any fall does, so no dead unit keeps its cell.
        PutOutOfBattle(s, a.Army, a.Unit, 0);
        u.WorkingHealth = 0;
        if (s.TrackChanges != 0)
            MakeUnitChange(s, snap, a.Army, a.Unit, s.ChangeScratch[1]);
        AppendActionStep(s, roleNewActor, run.List, 0, code, a.Army, a.Unit, StepChange(s, 1));
        return;
    }
    // Expired effects are gone by now, so the stats are recalculated before the change is built
    // for the step.
    RecalcUnitStats(s, a.Army, a.Unit, false, 0, 0, 0);
    if (s.TrackChanges != 0)
        MakeUnitChange(s, snap, a.Army, a.Unit, s.ChangeScratch[1]);
    AppendActionStep(s, roleNewActor, run.List, 0, 50, a.Army, a.Unit, StepChange(s, 1));
}

void EndOfTurn(TActionRun& run) {
    TBattleState& s = run.State;
    const TBattleAction& a = run.Action;
    TPersonage& u = run.Actor();
    TUnitBattleRecord& r = s.Record(a.Army, a.Unit);
    u.ReadyTurn = s.CurTurn + 1;
    // Must be cleared before EndOfTurnHealth, which may set it again for the coming action.
    u.CureMoveFlag = 0;
    u.ExtraActionUsed = 0;
    u.Waited = 0;
    ClearOrder(r);
    if (Holds(u, B::PowerRecovering))
        AddMana(u, BV(B::PowerRecovering));
    // This bonus is a percentage of magic power, the one above a fixed amount; a unit with both
    // gains both.
    if (Holds(u, B::pPowerRecovering))
        AddMana(u, static_cast<int64_t>(u.Stat[prMagicPower - 1]) * BV(B::pPowerRecovering) / 100);
    u.MovedThisTurn = 0;
    TakeStance(run);
    if (u.StunTurns > 0)
        u.StunTurns -= 1;
    if (Holds(u, B::eRust)) {
        long double f = static_cast<long double>(EffectStrengthFactor(s, a.Army, a.Unit, B::eRust));
        // Rust eats a share of the armour still left, in ten-thousandths. At strength 10,000 and a
        // bonus value of 10, keep is 9000: ArmorDamage goes from 0 to 1000, then to 1900, and
        // nears 10,000 without passing it.
        long double keep = 10000.0L - f * BV(B::eRust) / 100.0L;
        u.ArmorDamage =
            RoundToInt64((100000000.0L - keep * static_cast<long double>(10000 - u.ArmorDamage)) / 10000.0L);
    }
    if (Holds(u, B::eInvalid))
        u.InvalidTurns = static_cast<uint8_t>(u.InvalidTurns + 1);
    if (u.ParalysisTurns > 0)
        u.ParalysisTurns -= 1;
    r.NobleNearby = 0;
    if (r.InsanityTurns > 0)
        r.InsanityTurns -= 1;
    // Gives a pitchfork its one counter-attack back.
    r.CountersUsed = 0;
    if (u.CurHits > 0)
        EndOfTurnHealth(run);
    // Recalculates the living units of the commander's army once its own turn's end, health
    // included, is settled.
    if (Holds(u, B::tCommander)) {
        TBattleArmy& side = s.Army(a.Army);
        for (int32_t slot = 1; slot <= std::min(side.UnitCount, BattleSlotCount); ++slot)
            if (side.Unit(slot).CurHits > 0)
                RecalcUnitStats(s, a.Army, slot, false, 0, 0, 0);
    }
    // Comes last, so morale is judged after the stance's blows and the health changes.
    MoraleCheck(s, a.Army);
}

} // namespace

// Uses up one action, may give one back, and runs EndOfTurn only when none is left. The battle
// order is cleared either way.
void EndOfAction(TActionRun& run) {
    TBattleState& s = run.State;
    const TBattleAction& a = run.Action;
    TPersonage& u = run.Actor();
    // Taken before anything changes, as EndOfTurnHealth later builds the unit's recorded change
    // from this same snapshot.
    if (s.TrackChanges != 0)
        TakeUnitSnapshot(s, a.Army, a.Unit, s.SnapshotScratch[2]);
    u.ActionsLeft -= 1;
    // A lance charge that puts an enemy out earns another action. Zeroing MovedThisTurn means the
    // unit must move again to charge again, and ExtraActionUsed limits it to one extra action
    // until EndOfTurn clears it.
    if (WeaponKind(u) == Ord(B::bLance) && HoldsAny(u, {B::pRammingAttack, B::tMountedCombat}) &&
        u.MovedThisTurn > 0 && IsPutOutCode(run.M) && u.ExtraActionUsed == 0) {
        u.ActionsLeft += 1;
        u.ExtraActionUsed += 1;
        u.MovedThisTurn = 0;
    }
    // Shares ExtraActionUsed with the lance rule, so a unit that qualifies for both gains one
    // action, not two.
    if (HoldsAny(u, {B::eBloodyRage, B::pBloodRage}) && run.J && u.ExtraActionUsed == 0) {
        u.ActionsLeft += 1;
        u.ExtraActionUsed += 1;
        u.MovedThisTurn = 0;
        AddSnapshotBonus(s.SnapshotScratch[2], Ord(B::pBloodRage));
    }
    // Rage survives passing, taking a stance and using an item.
    if (a.Code != acPass && a.Code != acStance && a.Code != acItem)
        u.RageLevel = 0;
    UpdateEngaged(s, a.Army, a.Unit);
    ClearOrder(s.Record(a.Army, a.Unit));
    if (u.ActionsLeft > 0)
        return;
    EndOfTurn(run);
}
