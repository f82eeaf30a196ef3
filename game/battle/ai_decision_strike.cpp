// The melee approach (candidate cells, the exchange and the plain estimates) and the strike from where
// the actor stands, for melee units and shooters.
#include "game/battle/ai_decision_steps.h"
#include "game/battle/ai_decision_work.h"
#include "game/battle/ai_maps.h"
#include "game/battle/combat_resolution.h"

#include <algorithm>

namespace aidecide {

namespace {

// Candidate cells or targets get a number in the Final map, and the best cell of that map becomes
// the choice. MeleeApproach scores cells by ExchangeEstimate, where the lowest cost wins, or else
// by PlainEstimate, where the highest value wins; StrikeInPlace scores targets from the actor's
// own cell and tries ExchangeStrike before PlainStrike. The methods share the score maps of
// TDecision, so these are cleared before another method fills them. They also mark TargetMap, from
// which the action code is read later.
constexpr int32_t MaxUnits = BattleSlotCount;

int32_t Idx(const TCellPos& c) {
    return hexfield::CellIndex(c.X, c.Y);
}

// Names a unit by army and slot, so that the arrays beside a list of these share one index. The
// lists have room for both armies.
struct TUnitRef {
    int32_t Army = 0;
    int32_t Slot = 0;
};

} // namespace

// The estimates add to these maps with +=, so leftovers would count twice. Candidates, Reach and
// Cut are kept, because a second estimate still works on the same cells.
void TDecision::ClearScores() {
    for (TIntCellMap* m : {&Gain, &BestGain, &Support, &KillGain, &PikeCount, &Danger, &Exchange, &Final})
        m->fill(0);
}

// Steps 6 and 7: Strike when the actor may not approach (it strikes from where it stands), NoCell when
// no candidate scored, Move with the chosen cell.
TApproachResult TDecision::MeleeApproach(TCellPos& chosen) {
    chosen = TCellPos{};
    TPersonage& u = Actor();
    TCellPos own = UnitCell(u);
    int32_t reach = ReachDirections(u);
    // Approach has to lie from 1 to below dmNoApproach. The loop below also turns the approach off
    // when a hostile unit is within the actor's reach; a Veteran skips that test and may leave an
    // enemy it already touches.
    bool approach = Approach >= 1 && Approach < dmNoApproach;
    if (!Veteran) {
        for (int32_t dir = 1; dir <= reach; ++dir) {
            TCellPos c;
            if (GetCellInDirection(S, own, dir, c) && IsHostileCell(S, Army, Slot, acNone, relHostile, c)) {
                approach = false;
                SetByteMapCell(S.TargetMap, c, acMelee);
                SetByteMapCell(S.TargetMap, own, acPoint);
            }
        }
    }
    if (Holds(S, Army, Slot, B::eImmobility) || !approach)
        return TApproachResult::Strike;

    Candidates.fill(0);
    auto flag = [&](const TCellPos& c) {
        SetByteMapCell(Candidates, c, 1);
        SetByteMapCell(S.TargetMap, c, acPoint);
    };
    if (Veteran) {
        ForEachLiving(S, [&](int32_t army, int32_t slot) {
            if (!Enemy(army, slot))
                return;
            TCellPos vc = UnitCell(S.Unit(army, slot));
            for (int32_t dir = 1; dir <= reach; ++dir) {
                TCellPos h;
                // A Veteran may pick any cell within its reach that touches an enemy, at whatever
                // distance. Other units get only the cells whose value equals Approach: with
                // Approach 3, a cell of value 2 or 4 is no candidate.
                if (GetCellInDirection(S, vc, dir, h) && GetIntMapCell(Cut, h) < dmFree)
                    flag(h);
            }
        });
    } else {
        for (int32_t x = hexfield::MinColumn; x <= hexfield::MaxColumn; ++x)
            for (int32_t y = hexfield::MinRow; y <= hexfield::MaxRow; ++y)
                if (IsCellOnField(x, y) && Cut[hexfield::CellIndex(x, y)] == Approach)
                    flag(TCellPos{x, y});
    }

    ClearScores();
    bool found = false;
    // The exchange estimate is tried only for an army with TestStrike set and an actor that is not
    // insane; when it finds no cell, the plain estimate decides.
    if (S.Army(Army).TestStrike != 0 && !Insane())
        found = ExchangeEstimate(chosen);
    if (!found) {
        // The plain estimate starts from zero, whatever the exchange estimate left.
        ClearScores();
        PlainEstimate(chosen);
    }
    if (chosen.Y <= 0)
        return TApproachResult::NoCell;
    // The best cell can be the one the actor stands on, and then Run goes on to StrikeInPlace
    // instead of building a move of no length.
    if (SameCell(chosen, own))
        return TApproachResult::Strike;
    return TApproachResult::Move;
}

bool TDecision::ExchangeEstimate(TCellPos& chosen) {
    // The actor's damage estimates on a candidate assume it has left its own cell.
    const TCellPos own = UnitCell(Actor());
    // For each candidate cell a cost is worked out for each foe the actor could strike from it:
    // the foes' expected strikes, weighted by the rounds they last. The cheapest target stands for
    // the cell, Danger is added, and the lowest sum wins.
    int32_t health = GetUnitHealth(S, Army, Slot);
    TUnitRef foes[2 * MaxUnits];
    int32_t count = 0;
    ForEachLiving(S, [&](int32_t army, int32_t slot) {
        if (Enemy(army, slot))
            foes[count++] = {army, slot};
    });
    for (int32_t x = hexfield::MinColumn; x <= hexfield::MaxColumn; ++x)
        for (int32_t y = hexfield::MinRow; y <= hexfield::MaxRow; ++y) {
            if (!IsCellOnField(x, y) || Candidates[hexfield::CellIndex(x, y)] == 0)
                continue;
            TCellPos h{x, y};
            int32_t hi = Idx(h);
            int32_t ed[2 * MaxUnits] = {};
            int64_t cost[2 * MaxUnits] = {};
            bool struck[2 * MaxUnits] = {};
            for (int32_t k = 0; k < count; ++k) {
                const TUnitRef& v = foes[k];
                TCellPos vc = UnitCell(S.Unit(v.Army, v.Slot));
                struck[k] = CanStrikeFrom(S, Army, Slot, h, vc);
                bool canHit = CanAttackCell(S, v.Army, v.Slot, h);
                if (struck[k] || canHit) {
                    int32_t r = ComputeActionDamage(S, v.Army, v.Slot, Army, Slot, cdTargetMoved, h, own);
                    // A foe held by eImmobility and not engaged counts for half, and an insane one
                    // for nothing. The result goes into ed, its expected strike per round, which
                    // never falls below 0.
                    if (Holds(S, v.Army, v.Slot, B::eImmobility) && S.Unit(v.Army, v.Slot).Engaged == 0)
                        r /= 2;
                    if (IsInsane(S, v.Army, v.Slot))
                        r = 0;
                    ed[k] = std::max(ed[k], r);
                    if (struck[k])
                        SetByteMapCell(S.TargetMap, vc, acMelee);
                    if (canHit)
                        Danger[hi] += r;
                }
                if (CanCounterAttackFrom(S, v.Army, v.Slot, h)) {
                    int32_t r = ComputeActionDamage(S, v.Army, v.Slot, Army, Slot, cdCounter);
                    // A counter strike that exceeds the actor's health weighs eleven times: with
                    // health 30 and a counter of 40, Danger grows by 40 + 400. A counter equal to
                    // the health adds only its plain amount.
                    Danger[hi] += r;
                    if (health < r)
                        Danger[hi] += 10 * r;
                }
            }
            for (int32_t k = 0; k < count; ++k) {
                if (!struck[k])
                    continue;
                const TUnitRef& v = foes[k];
                int32_t d = ComputeActionDamage(S, Army, Slot, v.Army, v.Slot, cdFromCell, h);
                int32_t vHealth = GetUnitHealth(S, v.Army, v.Slot);
                int32_t first = RoundsUncapped(vHealth, d);
                // Rounds are counted up to 8. When n is 0 the foe has no round left to strike in,
                // so its ed is subtracted from the danger of the cell.
                int32_t n = std::min(first, 8);
                if (n == 0)
                    Danger[hi] -= ed[k];
                int32_t i = IsInsane(S, v.Army, v.Slot)
                                ? std::min<int32_t>(S.Record(v.Army, v.Slot).InsanityTurns, n)
                                : 0;
                if (CanCounterAttackFrom(S, v.Army, v.Slot, h) &&
                    health < ComputeActionDamage(S, v.Army, v.Slot, Army, Slot, cdCounter))
                    n = 16;
                cost[k] += static_cast<int64_t>(n - i) * ed[k];
                int64_t total = ed[k];
                for (int32_t j = 0; j < count; ++j) {
                    if (j == k || ed[j] <= 0)
                        continue;
                    const TUnitRef& o = foes[j];
                    TCellPos oc = UnitCell(S.Unit(o.Army, o.Slot));
                    if (GetByteMapCell(S.TargetMap, oc) != acMelee)
                        continue;
                    total += ed[j];
                    // A target that outlasts the 8 rounds leaves no time for the others, so each
                    // of them is charged the full 9 strikes, the same limit that n + m + 1 has
                    // below.
                    if (first > 7) {
                        cost[k] += 9LL * ed[j];
                        continue;
                    }
                    int32_t dk = ComputeActionDamage(S, Army, Slot, o.Army, o.Slot, cdFromCell, h);
                    int32_t m = dk <= 0
                                    ? 8 - n
                                    : std::min(8 - n, RoundsUncapped(GetUnitHealth(S, o.Army, o.Slot), dk));
                    int32_t ik = IsInsane(S, o.Army, o.Slot)
                                     ? std::min<int32_t>(S.Record(o.Army, o.Slot).InsanityTurns, m)
                                     : 0;
                    // The other foe strikes while the first target is fought and then until it
                    // falls itself. With n = 2, m = 3, no insanity and ed 10 it adds (2 + 3 + 1) *
                    // 10 = 60.
                    cost[k] += static_cast<int64_t>(n + m - ik + 1) * ed[j];
                }
                // A cost of 0 would be skipped below as if there were no target. A lone foe with
                // ed 12 that falls at n = 0 costs 0 with a total of 12, so it gets 1, the best
                // cost there is.
                if (cost[k] == 0 && total > 0)
                    cost[k] = 1;
            }
            int64_t best = 100000;
            for (int32_t k = 0; k < count; ++k)
                if (cost[k] > 0 && cost[k] < best) {
                    // Exchange keeps the lowest positive cost found for the cell. It stays 0 when
                    // the actor can strike nobody from there, and Final then drops the cell.
                    best = cost[k];
                    Exchange[hi] = static_cast<int32_t>(best);
                }
        }
    for (int32_t i = 0; i < hexfield::CellCount; ++i)
        Final[i] = Candidates[i] != 0 && Exchange[i] >= 1 ? Exchange[i] + Danger[i] : 0;
    if (Insane())
        Final[Idx(UnitCell(Actor()))] = 0;
    FindMinCell(S, Final, chosen);
    if (chosen.Y <= 0)
        return false;
    // The score map is published only on success; otherwise MeleeApproach clears the sums and
    // PlainEstimate publishes its own.
    S.ScoreMap = Final;
    return true;
}

void TDecision::PlainEstimate(TCellPos& chosen) {
    // Here a higher value is better: the damage the actor can deal from a cell, the support it
    // gives there and its own defense and health, less the danger of the cell.
    TPersonage& u = Actor();
    int32_t reach = ReachDirections(u);
    bool pike = HasBonus(u, B::bPike);
    bool kill = S.Army(Army).BattleKillTarget != 0;
    bool insane = Insane();
    const TCellPos own = UnitCell(u);
    ForEachLiving(S, [&](int32_t army, int32_t slot) {
        if (!Enemy(army, slot))
            return;
        const TPersonage& v = S.Unit(army, slot);
        TCellPos vc = UnitCell(v);
        bool s = false;
        int32_t d = ComputeActionDamage(S, Army, Slot, army, slot, cdTarget);
        int32_t k = kill ? ComputeActionDamage(S, Army, Slot, army, slot, cdKillValue) : 0;
        for (int32_t dir = 1; dir <= reach; ++dir) {
            TCellPos h;
            if (!GetCellInDirection(S, vc, dir, h) || GetByteMapCell(Candidates, h) == 0)
                continue;
            int32_t hi = Idx(h);
            Gain[hi] += d;
            BestGain[hi] = std::max(BestGain[hi], d);
            if (kill) {
                // A positive kill value on a foe within reach of a candidate sets s, and the foe
                // is then left out of Danger further down, as if it would not live to strike back.
                s = k > 0;
                KillGain[hi] += k;
            }
            // A foe two cells away, fighting in melee without a pike of its own, adds its attack
            // to Support. PikeCount remembers the cell for the friendly melee units handled later.
            if (pike && HexDistance(h, vc) == 2 && v.MainAction == acMelee && !HasBonus(v, B::bPike)) {
                Support[hi] += GetUnitParam(S, army, slot, prAttack);
                PikeCount[hi] += 1;
            }
            SetByteMapCell(S.TargetMap, vc, acMelee);
        }
        if (insane || s)
            return;
        if (v.MainAction == acMelee && !IsInsane(S, army, slot)) {
            int32_t r = ComputeActionDamage(S, army, slot, Army, Slot, cdTarget);
            int32_t vReach = ReachDirections(v);
            for (int32_t dir = 1; dir <= vReach; ++dir) {
                // A melee foe endangers just the candidates within its own reach from where it
                // stands now, whereas a shooter is asked about each candidate in turn.
                TCellPos h;
                if (GetCellInDirection(S, vc, dir, h) && GetByteMapCell(Candidates, h) != 0)
                    Danger[Idx(h)] += r;
            }
        } else if (v.MainAction == acShoot) {
            for (int32_t i = 0; i < hexfield::CellCount; ++i)
                if (Candidates[i] != 0) {
                    // Turns the index back into a cell and has to match hexfield::CellIndex:
                    // columns follow one another, each Rows cells long, so index 2 * Rows + 1 is
                    // the third column and the second row.
                    TCellPos h{hexfield::MinColumn + i / hexfield::Rows,
                               hexfield::MinRow + i % hexfield::Rows};
                    Danger[i] += ComputeActionDamage(S, army, slot, Army, Slot, cdTargetMoved, h, own);
                }
        }
    });
    // Support of the shooters and casters of the actor's army, and for a pike of the engaged melee units.
    for (int32_t slot = 1; slot <= UnitCountOf(S, Army); ++slot) {
        if (slot == Slot || !IsLiving(S, Army, slot))
            continue;
        const TPersonage& f = S.Unit(Army, slot);
        bool helper = f.MainAction != acMelee || (pike && f.Engaged != 0);
        if (!helper)
            continue;
        TCellPos fc = UnitCell(f);
        for (int32_t dir = 1; dir <= 6; ++dir) {
            TCellPos h;
            if (!GetCellInDirection(S, fc, dir, h) || GetByteMapCell(Candidates, h) == 0)
                continue;
            int32_t hi = Idx(h);
            // Each friend next to the cell adds the best single hit possible from there: two
            // shooters beside a cell with BestGain 14 add 28. An engaged melee friend counts only
            // where PikeCount is set, so the foes must be gone through first.
            if (f.MainAction != acMelee || PikeCount[hi] > 0)
                Support[hi] += BestGain[hi];
        }
    }
    int32_t defense = GetUnitParam(S, Army, Slot, prDefense);
    int32_t health = GetUnitHealth(S, Army, Slot);
    for (int32_t i = 0; i < hexfield::CellCount; ++i) {
        if (Candidates[i] == 0 || Gain[i] < 1) {
            Final[i] = 0;
            continue;
        }
        // For example, defense 10, gain 20, support 5 and health 50 against a danger of 60 give
        // 25. The sum is formed in 64 bits and capped at INT32_MAX. A negative sum becomes 1,
        // which still ranks above the 0 of cells without any gain.
        int64_t v = static_cast<int64_t>(defense) + Gain[i] + KillGain[i] + Support[i] + health - Danger[i];
        Final[i] = v < 0 ? 1 : static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX));
    }
    if (insane)
        Final[Idx(UnitCell(u))] = 0;
    FindMaxCell(S, Final, chosen);
    S.ScoreMap = Final;
}

// Step 8 for melee units and shooters: TargetCell = the chosen target's cell, or none.
void TDecision::StrikeInPlace() {
    // MeleeApproach may have filled the maps before it answered Strike, so they are emptied before
    // targets are scored.
    ClearScores();
    A.TargetCell = TCellPos{};
    if (S.Army(Army).TestStrike != 0 && !Insane() && ExchangeStrike())
        return;
    PlainStrike();
}

bool TDecision::ExchangeStrike() {
    TPersonage& u = Actor();
    uint8_t kind = u.MainAction;
    TUnitRef targets[2 * MaxUnits];
    int32_t ed[2 * MaxUnits] = {};
    int32_t t = 0;
    ForEachLiving(S, [&](int32_t army, int32_t slot) {
        if (!Enemy(army, slot) || !CanAttackUnit(S, Army, Slot, army, slot))
            return;
        targets[t] = {army, slot};
        // The expected strike comes from the evaluation stored in the unit, which is why Run
        // evaluates the units before this step.
        ed[t] = S.Unit(army, slot).CurrentEvaluation.BestStrike;
        SetByteMapCell(S.TargetMap, UnitCell(S.Unit(army, slot)), kind);
        ++t;
    });
    int32_t g5 = 10000;
    int32_t g6 = 10000;
    bool preferred[2 * MaxUnits] = {};
    int64_t top = 0;
    bool anyPreferred = false;
    for (int32_t k = 0; k < t; ++k) {
        if (ed[k] <= 0)
            continue;
        const TUnitRef& v = targets[k];
        const TPersonage& vu = S.Unit(v.Army, v.Slot);
        const TUnitEvaluation& ve = vu.CurrentEvaluation;
        TCellPos vc = UnitCell(vu);
        g5 = std::min(g5, ve.EarlyThreat);
        g6 = std::min(g6, ve.ReachThreat);
        int32_t d = ComputeActionDamage(S, Army, Slot, v.Army, v.Slot, cdTarget);
        if (d < 1) {
            // A target the actor cannot hurt loses its mark again and is not preferred, but its
            // threats have already entered g5 and g6.
            SetByteMapCell(S.TargetMap, vc, acNone);
            continue;
        }
        int32_t vHealth = GetUnitHealth(S, v.Army, v.Slot);
        int32_t first = RoundsUncapped(vHealth, d);
        int32_t n = std::min(first, 8);
        int64_t cost = static_cast<int64_t>(n) * ed[k];
        if (u.MovedThisTurn != 0 && CanCounterAttack(S, v.Army, v.Slot))
            cost += ComputeActionDamage(S, v.Army, v.Slot, Army, Slot, cdCounter);
        // The total charges one round more than the cost: with n = 3 and ed 10 the cost is 30 and
        // the total 40. A counter strike is in the cost only, so it lowers the target's rank.
        int64_t total = static_cast<int64_t>(n + 1) * ed[k];
        for (int32_t j = 0; j < t; ++j) {
            if (j == k || ed[j] <= 0)
                continue;
            if (first > 7) {
                cost += 9LL * ed[j];
                total += 9LL * ed[j];
                continue;
            }
            const TUnitRef& o = targets[j];
            int32_t dk = ComputeActionDamage(S, Army, Slot, o.Army, o.Slot, cdTarget);
            // A foe the actor cannot hurt is left out of the sum here, while ExchangeEstimate
            // charges it for the remaining rounds.
            if (dk <= 0)
                continue;
            int32_t m = std::min(8 - n, RoundsUncapped(GetUnitHealth(S, o.Army, o.Slot), dk));
            cost += static_cast<int64_t>(n + m + 1) * ed[j];
            total += static_cast<int64_t>(n + m + 1) * ed[j];
        }
        bool threatened = ve.EarlyThreat < vHealth || ve.EarlyThreatCount > 1;
        bool worthy = u.CurrentEvaluation.ThreatValue < 2 * vHealth || ve.EarlyThreat < vHealth;
        // A single target is accepted without the tests. Otherwise the cost must be below 2000,
        // and the target must pass both conditions, which EarlyThreat below its health does at
        // once.
        if (t == 1 || (cost < 2000 && threatened && worthy)) {
            preferred[k] = true;
            if (!anyPreferred || total > top)
                top = total;
            anyPreferred = true;
        }
        // In this method Danger holds the cost of attacking the target on that cell, for the
        // second pass below.
        Danger[Idx(vc)] = static_cast<int32_t>(std::clamp<int64_t>(cost, INT32_MIN, INT32_MAX));
    }
    for (int32_t k = 0; k < t; ++k) {
        if (!preferred[k])
            continue;
        const TPersonage& vu = S.Unit(targets[k].Army, targets[k].Slot);
        int32_t vi = Idx(UnitCell(vu));
        // The cheapest preferred target gets the highest value: with top 100, costs of 70 and 85
        // give 30 and 15. The second pass is needed because top is known only after all targets
        // have been summed.
        int64_t f = top - Danger[vi];
        if (f > 0) {
            // Each threat above the lowest one adds 1, enough to part targets of equal cost. It is
            // added only to positive values, so it cannot turn a rejected target into a choice.
            if (vu.CurrentEvaluation.EarlyThreat > g5)
                ++f;
            if (vu.CurrentEvaluation.ReachThreat > g6)
                ++f;
        }
        Final[vi] = static_cast<int32_t>(std::clamp<int64_t>(f, INT32_MIN, INT32_MAX));
    }
    if (Insane())
        Final[Idx(UnitCell(u))] = 0;
    FindMaxCell(S, Final, A.TargetCell);
    return A.TargetCell.Y > 0;
}

void TDecision::PlainStrike() {
    // A failed ExchangeStrike leaves costs and values behind, which must not mix with the sums
    // built here.
    ClearScores();
    TPersonage& u = Actor();
    uint8_t kind = u.MainAction;
    bool kill = S.Army(Army).BattleKillTarget != 0;
    bool test = S.Army(Army).TestStrike != 0;
    ForEachLiving(S, [&](int32_t army, int32_t slot) {
        if (!Enemy(army, slot) || !CanAttackUnit(S, Army, Slot, army, slot))
            return;
        const TPersonage& v = S.Unit(army, slot);
        const TUnitEvaluation& ve = v.CurrentEvaluation;
        int32_t vi = Idx(UnitCell(v));
        int32_t vHealth = GetUnitHealth(S, army, slot);
        int32_t d = ComputeActionDamage(S, Army, Slot, army, slot, cdWithFlanks);
        int32_t k = ComputeActionDamage(S, Army, Slot, army, slot, cdKillValue);
        Gain[vi] = d;
        if (kill && k > 0)
            KillGain[vi] = k;
        // With ThreatValue 80 and health 30, a ReachThreat of 40 adds 20, one of 20 adds 10
        // because 30 is below 40, and one of 15 adds nothing.
        if (vHealth < ve.ReachThreat)
            KillGain[vi] += ve.ThreatValue >> 2;
        else if (vHealth < 2 * ve.ReachThreat)
            KillGain[vi] += ve.ThreatValue >> 3;
        if (ve.EarlyThreat < vHealth || !test) {
            // The damage counts twice when EarlyThreat alone does not reach the target's health,
            // or when the army has no TestStrike. A target already covered by EarlyThreat keeps
            // the single amount.
            Gain[vi] += d;
            // Rewards the hit that tips the balance: with EarlyThreat 20, damage 15 and health 30,
            // neither is enough alone but 35 is, so the full ThreatValue is added.
            if (k == 0 && vHealth > ve.EarlyThreat && vHealth < ve.EarlyThreat + d)
                k = ve.ThreatValue;
            KillGain[vi] += k;
        }
        Final[vi] = Gain[vi] + KillGain[vi];
        SetByteMapCell(S.TargetMap, UnitCell(v), kind);
        if (Final[vi] == 0 &&
            (HasBonus(v, B::ThePhantom) || HasBonus(v, B::pLifesteal) || HasBonus(v, B::bInvincible)))
            Final[vi] = 1;
    });
    if (Insane())
        Final[Idx(UnitCell(u))] = 0;
    // With no target the cell keeps no valid row, and Run then ends in a wait or a pass.
    FindMaxCell(S, Final, A.TargetCell);
}

} // namespace aidecide
