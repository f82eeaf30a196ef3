// EvaluateUnits: threat, strength and worth of every unit for the battle AI.
#include "game/battle/ai_evaluation.h"

#include "engine/records.h"
#include "game/battle/ai_maps.h"
#include "game/battle/battle_field.h"
#include "game/battle/battle_unit.h"
#include "game/battle/combat_resolution.h"
#include "game/battle/unit_queries.h"

#include <cmath>

namespace {

using B = TBonusType;

// A bPike holder reaches 18 directions, so the cells around one unit fit in arrays of this size.
constexpr int32_t MaxApproachCells = 18;
// Scale of the fixed-point figures in Figures: 14 is kept as 140000, so four decimals survive
// rounding to an integer.
constexpr long double One = 10000.0L;

bool CacheMaps = true;

int16_t ToInt16(int64_t v) {
    return SaturateToInt16(v);
}

int64_t Round64(long double v) {
    return RoundToInt64(v);
}

// The cut reach maps of the units (BuildReachMap cut by ApproachMap), built on first use.
struct TMapCache {
    bool Built[2][BattleSlotCount] = {};
    TIntCellMap Maps[2][BattleSlotCount];

    // The map is filled in place and returned by reference. It is reused by every unit rated later
    // in the same EvaluateUnits call, so units must not move while the evaluation runs.
    const TIntCellMap& Get(const TBattleState& state, int32_t army, int32_t slot) {
        TIntCellMap& m = Maps[army - 1][slot - 1];
        if (!Built[army - 1][slot - 1] || !CacheMaps) {
            BuildReachMap(state, army, slot, m);
            ApproachMap(state, army, slot, false, m);
            Built[army - 1][slot - 1] = true;
        }
        return m;
    }
};

// The context of one EvaluateUnits call: the state, the acting unit and the maps shared by all
// units rated. Army and slot are 1-based throughout; only the arrays subtract 1.
struct TEvaluation {
    TBattleState& S;
    bool Trial;
    int32_t ActArmy;
    int32_t ActSlot;
    // Order key of the acting unit, which First compares against. It stays 0 when EvaluateUnits is
    // given no valid acting slot.
    int32_t K0 = 0;
    TMapCache Cache;

    TEvaluation(TBattleState& state, int32_t army, int32_t slot)
        : S(state), Trial(state.ActingArmy != 0), ActArmy(army), ActSlot(slot) {}

    TUnitEvaluation& Rec(int32_t army, int32_t slot) {
        TPersonage& u = S.Unit(army, slot);
        return Trial ? u.TrialEvaluation : u.CurrentEvaluation;
    }
    bool IsActor(int32_t army, int32_t slot) const { return army == ActArmy && slot == ActSlot; }
    int32_t Key(int32_t army, int32_t slot) const { return ActorOrderScore(S, army, slot); }
    int32_t Health(int32_t army, int32_t slot) const { return GetUnitHealth(S, army, slot); }
    // Tested both for the unit being rated and for each foe, so a paralysed or dead foe neither
    // threatens nor counts as a target.
    bool Usable(int32_t army, int32_t slot) const {
        return Health(army, slot) > 0 && !UnitHasBonus(S, army, slot, Ord(B::eParalysation));
    }
    // U's own set and parameters: the base copy for the current record, the active one for a trial.
    bool Holds(int32_t army, int32_t slot, B bonus) const {
        const TPersonage& u = S.Unit(army, slot);
        return Trial ? u.ActiveBonuses.Has(Ord(bonus)) : u.BonusSet.Has(Ord(bonus));
    }
    int32_t Param(int32_t army, int32_t slot, int32_t p) const {
        const TPersonage& u = S.Unit(army, slot);
        return Trial ? ActiveParamValue(u, p) : CurrentParam(u, p);
    }
    int32_t CAD(int32_t a, int32_t as, int32_t t, int32_t ts, uint8_t mode, const TCellPos& cell = NoCell) {
        return ComputeActionDamage(S, a, as, t, ts, mode, cell);
    }
    // V strikes before U acts again.
    bool First(int32_t kU, int32_t kV, int32_t vArmy, int32_t vSlot) const {
        // A higher key is read as acting earlier. With K0 = 50, a V at 40 with actions left
        // precedes a U at 30 (both still to act) or at 60 (U waits for the next round), but not a
        // U at 45. With V at 80 and U at 60 both are past, and V comes first next round. The
        // strict comparisons make this false for V equal to K0.
        return (kV < K0 && S.Unit(vArmy, vSlot).ActionsLeft > 0 && (kU < kV || K0 < kU)) ||
               (K0 < kV && kU < kV && K0 < kU);
    }
};

// The approach cells around U and the values of each enemy on them.
struct TApproach {
    // Rows of the two tables follow the index in Cells, columns are the enemy's slot minus 1. An
    // entry of 0 means that enemy brings nothing to that cell.
    TCellPos Cells[MaxApproachCells];
    int32_t Count = 0;
    int32_t Early[MaxApproachCells][BattleSlotCount] = {};
    int32_t Total[MaxApproachCells][BattleSlotCount] = {};

    // Returns the index of the cell, adding it if new, so enemies that reach the same cell share
    // one row and compete for it in AssignCells. Gives -1 when a new cell no longer fits.
    int32_t Enter(const TCellPos& c) {
        for (int32_t k = 0; k < Count; ++k)
            if (SameCell(Cells[k], c))
                return k;
        if (Count >= MaxApproachCells)
            return -1;
        Cells[Count] = c;
        return Count++;
    }
};

// Step 7: the figures of an enemy V with respect to the acting unit U.
void ActorFigures(TEvaluation& e, int32_t uArmy, int32_t uSlot, int32_t vArmy, int32_t vSlot, bool near) {
    // near tells that V can already strike U from where it stands; otherwise V has to walk up
    // first. Fields not assigned here keep the defaults EvaluateUnits gave them.
    TBattleState& s = e.S;
    const TPersonage& u = s.Unit(uArmy, uSlot);
    const TPersonage& v = s.Unit(vArmy, vSlot);
    TUnitEvaluation& rv = e.Rec(vArmy, vSlot);
    int32_t kV = e.Key(vArmy, vSlot);
    bool uStanceSpear = u.ActiveStance == Ord(B::pCounterSpear);
    bool vStanceSpear = v.ActiveStance == Ord(B::pCounterSpear);
    bool againBeforeV = u.ActionsLeft > 0 && kV != e.K0;
    if (CanCounterAttack(s, vArmy, vSlot)) {
        if (near) {
            if (vStanceSpear && againBeforeV)
                rv.CounterOnActor = e.CAD(vArmy, vSlot, uArmy, uSlot, cdCounterStance);
        } else {
            // In the spear stance this value is final, even when it is 0: V then does not fall
            // back to the ordinary counter below.
            int32_t spear = againBeforeV ? e.CAD(vArmy, vSlot, uArmy, uSlot, cdCounterStance) : 0;
            if (vStanceSpear)
                rv.CounterOnActor = spear;
            else if (u.Engaged == 0)
                rv.CounterOnActor = e.CAD(vArmy, vSlot, uArmy, uSlot, cdCounter);
        }
    }
    // The stance counter is stored whatever stance U is in. ActorCounter takes it only in the
    // stance; otherwise it takes the ordinary counter, and only against an enemy that still has to
    // approach.
    if (CanCounterAttack(s, uArmy, uSlot)) {
        rv.ActorStanceCounter = e.CAD(uArmy, uSlot, vArmy, vSlot, cdCounterStance);
        if (uStanceSpear)
            rv.ActorCounter = rv.ActorStanceCounter;
        else if (!near)
            rv.ActorCounter = e.CAD(uArmy, uSlot, vArmy, vSlot, cdCounter);
        // What the lance rule takes off V's strike: 30 normally and 22 under the rule give 8.
        rv.LanceLoss =
            e.CAD(vArmy, vSlot, uArmy, uSlot, cdTarget) - e.CAD(vArmy, vSlot, uArmy, uSlot, cdLanceRule);
    }
    // The three tests write the same field, so the last one that holds wins: pMagicRecoil replaces
    // a value set by either of the others.
    if (UnitHasBonus(s, vArmy, vSlot, Ord(B::BackStrike)))
        rv.FreeStrikeOnActor = ToInt16(e.CAD(vArmy, vSlot, uArmy, uSlot, cdFreeStrike));
    if (UnitHasBonus(s, vArmy, vSlot, Ord(B::eEvilProtect)))
        rv.FreeStrikeOnActor = ToInt16(e.CAD(vArmy, vSlot, uArmy, uSlot, cdFreeStrike));
    if (UnitHasBonus(s, vArmy, vSlot, Ord(B::pMagicRecoil)))
        rv.FreeStrikeOnActor = ToInt16(BV(B::pMagicRecoil));
}

// Running totals of one rated unit. EvaluateUnit and AssignCells fill them, and Figures turns them
// into averages.
struct TSums {
    int64_t TotalSum = 0, HitSum = 0, HitCount = 0, ReachSum = 0, NearSum = 0, NearCount = 0;
    int64_t Far = 0, AssignedSum = 0, AssignedCount = 0;
};

// Step 8: every approach cell is given to the enemy that brings most to it, enemies with smaller sums
// first; early selects the Early values, else the Total ones.
void AssignCells(TApproach& ap, TUnitEvaluation& r, TSums& sums, bool early) {
    // The value now standing on each cell, 0 while it is free. Each call starts afresh, so the
    // early and total passes do not affect each other.
    int32_t assigned[MaxApproachCells] = {};
    int64_t sum[BattleSlotCount] = {};
    auto value = [&](int32_t cell, int32_t enemy) {
        return early ? ap.Early[cell][enemy] : ap.Total[cell][enemy];
    };
    for (int32_t v = 0; v < BattleSlotCount; ++v)
        for (int32_t c = 0; c < ap.Count; ++c)
            sum[v] += value(c, v);
    for (;;) {
        int32_t best = -1;
        // Picks the smallest sum still above 0; on a tie the lower slot goes first.
        for (int32_t v = 0; v < BattleSlotCount; ++v)
            if (sum[v] > 0 && (best < 0 || sum[v] < sum[best]))
                best = v;
        if (best < 0)
            break;
        int32_t cell = -1;
        int64_t bestGain = 0;
        for (int32_t c = 0; c < ap.Count; ++c) {
            // Only the improvement over the present holder counts. If A brings 10 to cells 0 and
            // 1, and B brings 15 to cells 0, 1 and 2, A (sum 20) takes cell 0. B (sum 45) then
            // gains 5, 15 and 15 and takes cell 1, the first of the best, for 25 in all.
            int64_t gain = static_cast<int64_t>(value(c, best)) - assigned[c];
            if (gain > 0 && gain > bestGain) {
                bestGain = gain;
                cell = c;
            }
        }
        if (cell >= 0)
            assigned[cell] = value(cell, best);
        // Marks the enemy as done, placed or not, which ends the loop. An enemy whose cell is
        // later taken over is not placed again.
        sum[best] = 0;
    }
    for (int32_t c = 0; c < ap.Count; ++c) {
        int32_t a = assigned[c];
        if (a <= 0)
            continue;
        if (early) {
            r.EarlyThreat += a;
            ++r.EarlyThreatCount;
            r.EarlyMeleeThreat += a;
            ++r.EarlyMeleeCount;
        } else {
            r.ReachThreat += a;
            ++r.ReachThreatCount;
            r.ReachMeleeThreat += a;
            ++r.ReachMeleeCount;
            // Only the total pass feeds these two; EvaluateUnit uses them to extend ReachSum.
            sums.AssignedSum += a;
            ++sums.AssignedCount;
        }
    }
}

// Step 4.
void RegenerationAndPoison(TEvaluation& e, int32_t a, int32_t s, TUnitEvaluation& r) {
    const TPersonage& u = e.S.Unit(a, s);
    // Balance in percent of prHits: healing counts up, poison down. RegenerationBlocked stops the
    // healing only.
    int64_t l = 0;
    if (u.RegenerationBlocked == 0) {
        if (e.Holds(a, s, B::Regeneration))
            l += BV(B::Regeneration);
        if (e.Holds(a, s, B::bRegeneration))
            l += BV(B::bRegeneration);
        if (e.Holds(a, s, B::pRegeneration))
            l += BV(B::pRegeneration);
    }
    if (e.Holds(a, s, B::ePoison))
        l -= BV(B::ePoison);
    if (e.Holds(a, s, B::Poisoned))
        l -= BV(B::ePoison);
    int64_t hits = e.Param(a, s, prHits);
    // This assigns rather than adds, so the step must run before any strike is added to
    // ReachThreat. A loss counts as threat and healing as negative threat: 50 hits at -10 percent
    // give 5.
    if (l != 0)
        r.ReachThreat = static_cast<int32_t>(-(hits * l / 100));
    int32_t will = e.Param(a, s, prWill);
    // A negative will raises the threat by its size: -3 adds 3.
    if (e.Holds(a, s, B::eWillLost) && will < 0)
        r.ReachThreat -= will;
    if (e.Holds(a, s, B::eInvalid))
        r.ReachThreat +=
            static_cast<int32_t>(Round64(static_cast<long double>(hits) * BV(B::eInvalid) / 100.0L));
}

// Step 12.
void Figures(TEvaluation& e, int32_t a, int32_t s, TUnitEvaluation& r, const TSums& sums) {
    const TPersonage& u = e.S.Unit(a, s);
    // The caller has already raised both counts to at least 1, so neither division meets a zero.
    long double hit = static_cast<long double>(sums.HitSum) / static_cast<long double>(sums.HitCount);
    long double near =
        3.0L * static_cast<long double>(sums.NearSum) / static_cast<long double>(sums.NearCount);
    // The mean over targets in reach weighs three times the mean over all enemies. Means of 20
    // overall and 12 in reach give (20 + 36) / 4 = 14, stored as 140000.
    int64_t strength = Round64((hit + near) / 4.0L * One);
    // Strikes that can reach the unit weigh three times the sum over all enemies. A ReachSum of 20
    // and a TotalSum of 40 give (60 + 40) / 4 + 1 = 26, stored as 260000.
    int64_t threat =
        Round64((static_cast<long double>(3 * sums.ReachSum + sums.TotalSum) * 0.25L + 1.0L) * One);
    // An acAbilityCell unit without any strength from damage is rated by attack and mana instead.
    // The result is the root of mana times attack: attack 4 and mana 16 give 8. With no mana it
    // stays 0.
    if (u.MainAction == acAbilityCell && strength == 0 && !e.Holds(a, s, B::eInvulnerability)) {
        int32_t p = GetUnitParam(e.S, a, s, prAttack);
        if (p > 0) {
            strength = Round64(static_cast<long double>(p) * One);
            long double mana = u.CurMana > 0 ? static_cast<long double>(u.CurMana) : 0.0L;
            strength = Round64(std::sqrt(mana / p) * static_cast<long double>(strength));
        }
    }
    r.ThreatValue = ToInt16(Round64(static_cast<long double>(strength) / One));
    // Keeps the divisor below positive when the sums are negative.
    if (threat < 1)
        threat = 1;
    long double ratio = static_cast<long double>(e.Health(a, s)) / (static_cast<long double>(threat) / One);
    // Durability is the squared ratio of health to threat, then flattened so that z approaches
    // 12036 however tough the unit is. Health 52 against threat 26 gives y = 40000 and z = 11450;
    // with a strength of 140000 Worth becomes 160300, still scaled by One.
    int64_t y = Round64(ratio * ratio * One);
    int64_t z = Round64(static_cast<long double>(y) / (static_cast<long double>(y) / 12036.0L + 0.17L));
    r.Worth = Round64(static_cast<long double>(strength) * static_cast<long double>(z) / One);
}

// Rates one unit in steps that build on each other: regeneration, sums over all enemies, strikes
// given and taken in reach, approach cells, then the final figures. It also writes into the
// records of the enemies, such as BestStrike.
void EvaluateUnit(TEvaluation& e, int32_t a, int32_t s) {
    TBattleState& st = e.S;
    TPersonage& u = st.Unit(a, s);
    if (!e.Usable(a, s)) {
        if (e.Trial && u.CurHits > 0 && !u.BonusSet.Has(Ord(B::eParalysation))) {
            // Felled or paralysed only by the spell on trial: it takes what it took before and strikes no
            // more. Its current figures stay those of the decision, so that the trial can be compared with
            // them.
            TUnitEvaluation& r = u.TrialEvaluation;
            r = u.CurrentEvaluation;
            r.ThreatValue = 0;
            r.TargetCount = 0;
            r.BestStrike = 0;
            r.KillCount = 0;
            r.Worth = 0;
            return;
        }
        u.CurrentEvaluation.ThreatValue = ToInt16(GetUnitParam(st, a, s, prAttack));
        u.CurrentEvaluation.TargetCount = 1;
        u.CurrentEvaluation.Worth = 0;
        return;
    }
    TUnitEvaluation& r = e.Rec(a, s);
    RegenerationAndPoison(e, a, s, r);
    int32_t enemy = OtherSide(a);
    const TBattleArmy& foes = st.Army(enemy);
    int32_t foeCount = foes.UnitCount < BattleSlotCount ? foes.UnitCount : BattleSlotCount;
    int32_t kU = e.Key(a, s);
    bool uActs = e.IsActor(a, s);
    bool unhurtable = e.Holds(a, s, B::ThePhantom) || e.Holds(a, s, B::bInvincible);
    TSums sums;

    // This pass ignores distance: it sums what every usable enemy would deal to U and what U would
    // deal to each of them.
    for (int32_t v = 1; v <= foeCount; ++v) {
        if (!e.Usable(enemy, v))
            continue;
        sums.TotalSum += e.CAD(enemy, v, a, s, cdTarget);
        int32_t d = e.CAD(a, s, enemy, v, cdWithFlanks);
        if (d > 0) {
            sums.HitSum += d;
            ++sums.HitCount;
        }
    }

    TApproach ap;
    TCellPos uCell = UnitCell(u);
    for (int32_t v = 1; v <= foeCount; ++v) {
        if (!e.Usable(enemy, v))
            continue;
        const TPersonage& vu = st.Unit(enemy, v);
        TUnitEvaluation& rv = e.Rec(enemy, v);
        bool vMelee = vu.MainAction == acMelee;
        int32_t kV = e.Key(enemy, v);
        bool first = e.First(kU, kV, enemy, v);
        // An enemy that can strike now counts directly. A melee enemy that cannot, but is free to
        // move, goes through the approach cells, since only so many can stand around U.
        if (CanAttackUnit(st, enemy, v, a, s)) {
            int32_t m = e.CAD(enemy, v, a, s, cdTarget);
            if (m == 0 && unhurtable)
                rv.FacesUnhurtable = 1;
            sums.ReachSum += m;
            // Kept in V's record as a maximum over all the units V is rated against.
            if (m > rv.BestStrike)
                rv.BestStrike = m;
            if (m != 0) {
                r.ReachThreat += m;
                ++r.ReachThreatCount;
            }
            if (vMelee) {
                r.ReachMeleeThreat += m;
                ++r.ReachMeleeCount;
            }
            if (e.IsActor(enemy, v))
                r.ActorStrike = m;
            if (first) {
                r.EarlyThreat += m;
                ++r.EarlyThreatCount;
                if (vMelee) {
                    r.EarlyMeleeThreat += m;
                    ++r.EarlyMeleeCount;
                }
            }
            if (uActs && vMelee)
                ActorFigures(e, a, s, enemy, v, true);
        } else if (vMelee && vu.Engaged == 0 && !UnitHasBonus(st, enemy, v, Ord(B::eImmobility))) {
            const TIntCellMap& dmap = e.Cache.Get(st, enemy, v);
            int32_t reach = HasBonus(vu, B::bPike) ? 18 : 6;
            int32_t cells[MaxApproachCells];
            int32_t cellCount = 0;
            for (int32_t dir = 1; dir <= reach; ++dir) {
                TCellPos x;
                if (!GetCellInDirection(st, uCell, dir, x))
                    continue;
                // Only values above 0 and below dmFree count as cells V can reach.
                int32_t dv = dmap[static_cast<size_t>(hexfield::CellIndex(x.X, x.Y))];
                if (dv <= 0 || dv >= dmFree)
                    continue;
                int32_t k = ap.Enter(x);
                if (k >= 0)
                    cells[cellCount++] = k;
            }
            if (cellCount > 0) {
                int32_t m = e.CAD(enemy, v, a, s, cdTarget);
                if (m == 0 && unhurtable)
                    rv.FacesUnhurtable = 1;
                if (m > sums.Far)
                    sums.Far = m;
                if (m > rv.BestStrike)
                    rv.BestStrike = m;
                if (e.IsActor(enemy, v))
                    r.ActorStrike = m;
                // Must precede the cell values below, which read the counter and free strike it
                // stores for V.
                if (uActs)
                    ActorFigures(e, a, s, enemy, v, false);
                for (int32_t k = 0; k < cellCount; ++k) {
                    // With a strike of 10, a counter of 3 and a free strike of 2, Total is 15.
                    // Early is 13 if V strikes before U acts again, else 3.
                    ap.Total[cells[k]][v - 1] = m + rv.CounterOnActor + rv.FreeStrikeOnActor;
                    ap.Early[cells[k]][v - 1] = (first ? m : 0) + rv.CounterOnActor;
                }
            }
        }
        if (CanAttackUnit(st, a, s, enemy, v)) {
            int32_t d = e.CAD(a, s, enemy, v, cdWithFlanks);
            if (d > 0) {
                sums.NearSum += d;
                ++sums.NearCount;
                if (e.Health(enemy, v) < d)
                    ++r.KillCount;
            }
        }
    }

    if (ap.Count > 0) {
        AssignCells(ap, r, sums, true);
        AssignCells(ap, r, sums, false);
    }

    // A melee unit with nothing to damage from its present place is rated by the enemies it could
    // walk up to, using its own reach map.
    if (u.MainAction == acMelee && sums.NearCount == 0 && !UnitHasBonus(st, a, s, Ord(B::eImmobility))) {
        const TIntCellMap& dmap = e.Cache.Get(st, a, s);
        int32_t reach = HasBonus(u, B::bPike) ? 18 : 6;
        for (int32_t v = 1; v <= foeCount; ++v) {
            if (!e.Usable(enemy, v))
                continue;
            TCellPos vCell = UnitCell(st.Unit(enemy, v));
            // Y = 0 serves as "no cell found". The search below does not stop at a hit, so the
            // last reachable direction is the one used.
            TCellPos found{0, 0};
            for (int32_t dir = 1; dir <= reach; ++dir) {
                TCellPos x;
                if (!GetCellInDirection(st, vCell, dir, x))
                    continue;
                int32_t dv = dmap[static_cast<size_t>(hexfield::CellIndex(x.X, x.Y))];
                if (dv > 0 && dv < dmFree)
                    found = x;
            }
            if (found.Y == 0)
                continue;
            int32_t d = e.CAD(a, s, enemy, v, cdFromCell, found);
            if (d > 0) {
                sums.NearSum += d;
                ++sums.NearCount;
                if (e.Health(enemy, v) < d)
                    ++r.KillCount;
            }
        }
    }

    // For such a unit its own army counts as targets too, itself included, in both averages.
    if (u.MainAction == acAbilityCell) {
        const TBattleArmy& own = st.Army(a);
        for (int32_t w = 1; w <= own.UnitCount && w <= BattleSlotCount; ++w) {
            if (!e.Usable(a, w))
                continue;
            int32_t d = e.CAD(a, s, a, w, cdTarget);
            if (d > 0) {
                sums.NearSum += d;
                ++sums.NearCount;
                sums.HitSum += d;
                ++sums.HitCount;
            }
        }
    }

    // Stored before the zero counts are replaced by 1, so a unit without targets still shows 0.
    r.TargetCount = ToInt16(sums.NearCount);
    if (sums.HitCount == 0)
        sums.HitCount = 1;
    if (sums.NearCount == 0)
        sums.NearCount = 1;
    // Adds the strongest approaching strike plus the average of the rest: a sum of 40 on 3 cells
    // with Far 15 adds 25 / 2 + 15 = 27 in integers. With a single cell there is no rest to divide
    // by, so Far is added alone.
    if (sums.AssignedSum > 0) {
        if (sums.AssignedCount < 2)
            sums.ReachSum += sums.Far;
        else
            sums.ReachSum += (sums.AssignedSum - sums.Far) / (sums.AssignedCount - 1) + sums.Far;
    }
    Figures(e, a, s, r, sums);
}

} // namespace

TUnitEvaluation& EvaluationRecord(const TBattleState& state, TPersonage& unit) {
    return state.ActingArmy != 0 ? unit.TrialEvaluation : unit.CurrentEvaluation;
}

// The switch is global and stays in force for later evaluations until set again.
void SetEvaluationMapCache(bool enabled) {
    CacheMaps = enabled;
}

void EvaluateUnits(TBattleState& state, int32_t actingArmy, int32_t actingSlot) {
    TEvaluation e(state, actingArmy, actingSlot);
    for (int32_t a = 1; a <= 2; ++a) {
        TBattleArmy& army = state.Army(a);
        // All records are cleared before any unit is rated, because rating one unit also writes
        // into enemy records. Clearing each record just before its own rating would wipe those
        // figures.
        for (int32_t s = 1; s <= army.UnitCount && s <= BattleSlotCount; ++s)
            e.Rec(a, s) = TUnitEvaluation();
    }
    // Must be set before the rating loop, where First and ActorFigures compare keys with it.
    if (actingArmy >= 1 && actingArmy <= 2 && actingSlot >= 1 && actingSlot <= BattleSlotCount)
        e.K0 = e.Key(actingArmy, actingSlot);
    for (int32_t a = 1; a <= 2; ++a) {
        int32_t count = state.Army(a).UnitCount;
        for (int32_t s = 1; s <= count && s <= BattleSlotCount; ++s)
            EvaluateUnit(e, a, s);
    }
}
