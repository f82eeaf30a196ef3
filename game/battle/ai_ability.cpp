// A caster's trials: every ability slot on every cell it can target, the spell simulated on the unit
// there (RecalcUnitStats into the active copy, EvaluateUnits into the trial records) and the change
// scored; summons scored by the fear they would spread.
#include "engine/records.h"
#include "game/battle/ai_ability_work.h"
#include "game/battle/ai_decision_work.h"
#include "game/battle/ai_evaluation.h"
#include "game/battle/ai_maps.h"
#include "game/battle/battle_rules.h"
#include "game/battle/combat_resolution.h"
#include "game/battle/unit_stats.h"
#include "game/core/bonus_spells.h"
#include "game/core/unit_types.h"

#include <algorithm>
#include <cmath>

namespace aidecide {

namespace {

// Scores are worked out in 64 bits but kept in 32-bit maps, so a value out of range stops at the
// limit instead of wrapping.
int64_t Clamp32(int64_t v) {
    return std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
}

int64_t Round(long double v) {
    return RoundToInt64(v);
}

// The spread table, its index kept to 1..15.
int32_t Spread(int32_t index) {
    return AIDivisor(std::clamp(index, 1, 15));
}

// Cells are numbered column by column: index Rows + 2 is the second column, third row. It must
// stay the inverse of hexfield::CellIndex, since refusals are written through that and read back
// by plain index.
TCellPos CellOf(int32_t i) {
    return TCellPos{hexfield::MinColumn + i / hexfield::Rows, hexfield::MinRow + i % hexfield::Rows};
}

} // namespace

// Condition[0] is not looked at; only the two later conditions count.
bool SpellHasNearbyCondition(const TSpell& spell) {
    uint8_t nearby = Ord(TSpellTarget::cNearby);
    return spell.Condition[1] == nearby || spell.Condition[2] == nearby;
}

bool SpellHasEffectKind(const TSpell& spell, uint8_t kind) {
    return spell.Effect[0] == kind || spell.Effect[1] == kind || spell.Effect[2] == kind;
}

bool SpellSummons(const TSpell& spell) {
    return SpellHasEffectKind(spell, Ord(TSpellEffect::eSummonGhost));
}

// Returns the effect's place counted from 1, as SpellEffectValue takes it, or 0 when there is
// none: a match in Effect[2] gives 3.
int32_t SpellWillEffect(const TSpell& spell) {
    for (int32_t k = 0; k < 3; ++k)
        if (spell.Effect[k] == Ord(TSpellEffect::eWill) && spell.EffectBonus[k] == Ord(B::eWillLost))
            return k + 1;
    return 0;
}

bool IsFearless(const TBattleState& s, int32_t army, int32_t slot) {
    return Holds(s, army, slot, B::Fearless) || Holds(s, army, slot, B::eCourage) ||
           Holds(s, army, slot, B::pFearless);
}

// The part of the unit's main strength that fear would take, 6 * BV percent. With a BV of 5 and a
// strength of 26 it is 7.8, so 7 when truncated and 8 when rounded.
int64_t FearValue(const TBattleState& s, int32_t army, int32_t slot, bool truncate) {
    const TPersonage& u = s.Unit(army, slot);
    auto part = [&](int32_t param) -> int64_t {
        long double v = static_cast<long double>(BV(B::eFear)) * 6 * param / 100;
        return truncate ? static_cast<int64_t>(v) : Round(v);
    };
    switch (u.MainAction) {
    case acMelee:
        return part(CurrentParam(u, prAttackBlow));
    case acShoot:
        return part(CurrentParam(u, prAttackShot));
    case acAbilityCell: {
        int32_t power = CurrentParam(u, prMagicPower);
        int64_t r0 = part(power);
        // For a caster only the mana above the reduced power is lost. Power 40 with a part of 12
        // leaves 28, so 35 mana lose 7 and 20 mana lose nothing.
        return power - r0 < u.CurMana ? u.CurMana + r0 - power : 0;
    }
    default:
        return 0;
    }
}

// Friendly is worked out from Army and Slot, and Other from Friendly, so the members must be
// declared in that order. Scoring goes by Friendly and Other, not by Army.
TAbilityWork::TAbilityWork(TBattleState& state, TBattleAction& action)
    : S(state), A(action), Army(action.Army), Slot(action.Unit), Friendly(FriendlyArmy(state, Army, Slot)),
      Other(OtherSide(Friendly)) {}

TPersonage& TAbilityWork::Caster() const {
    return S.Unit(Army, Slot);
}

// Slots count from 1. Null means an empty place or a spell that is not found, and callers treat
// both as nothing to try.
const TSpell* TAbilityWork::SlotSpell(int32_t w) const {
    int32_t spell = Caster().SpellBook[w - 1][0];
    return spell > 0 ? Spells.Find(spell) : nullptr;
}

// Step 2: the Lifestealer, the ready flags and the expected length of the fight.
void TAbilityWork::Prepare() {
    // The search does not stop at a match, so with several such units the last slot stands.
    for (int32_t slot = 1; slot <= UnitCountOf(S, Other); ++slot)
        if (IsLiving(S, Other, slot) && HasBonus(S.Unit(Other, slot), B::pLifesteal))
            Lifestealer = slot;
    for (uint8_t& r : Caster().AbilityReady)
        r = 0;
    bool staff = WeaponKind(Caster()) == Ord(B::bStaff);
    // One estimate per side: the mean of health over threat, times the mean number of attackers,
    // divided by the living units opposite. Health 30 against an early threat of 40 from 2, and 50
    // against a reach threat of 100 from 1, with 3 opponents, give 1.25 * 3 / 2 / 3 = 0.625.
    long double e[2] = {0, 0};
    for (int32_t side = 1; side <= 2; ++side) {
        int32_t n = 0;
        int64_t c = 0;
        long double q = 0;
        for (int32_t slot = 1; slot <= UnitCountOf(S, side); ++slot) {
            if (!IsLiving(S, side, slot))
                continue;
            const TUnitEvaluation& r = S.Unit(side, slot).CurrentEvaluation;
            int32_t h = S.Unit(side, slot).CurHits;
            // The early threat is used when it alone exceeds the unit's health; otherwise the
            // reach threat is, and the test for at least 1 keeps the division below from zero.
            if (h < r.EarlyThreat) {
                ++n;
                c += r.EarlyThreatCount;
                q += static_cast<long double>(h) / r.EarlyThreat;
            } else if (r.ReachThreat >= 1) {
                ++n;
                c += r.ReachThreatCount;
                q += static_cast<long double>(h) / r.ReachThreat;
            }
        }
        // Guarded: no threatened unit, or no living unit on the other side, gives 0.
        int32_t alive = S.Army(OtherSide(side)).AliveCount;
        e[side - 1] = n > 0 && alive > 0 ? q * c / n / alive : 0;
    }
    // The smaller estimate is taken only when both are above 0 and they differ; in all other cases
    // the length is 1.
    if (e[0] > 0 && e[0] < e[1])
        E = e[0];
    else if (e[1] > 0 && e[1] < e[0])
        E = e[1];
    else
        E = 1.0L;
    for (int32_t w = 1; w <= 7; ++w) {
        const TSpell* sp = SlotSpell(w);
        // The duration factor of the slot, limited by the expected length. Time 3 with a staff
        // gives 4 when E is 6, but 2.5 when E is 2.5. An empty slot or a spell without duration
        // gets 0.
        F[w - 1] = sp == nullptr || sp->Time < 1 ? 0 : std::min<long double>(sp->Time + (staff ? 1 : 0), E);
    }
}

// Gathers every cure effect that living healers of the other side know, one entry per effect, for
// the eEvilEye case of BonusScore. The list is emptied first because each slot tried may fill it
// again.
void TAbilityWork::FillHealers() {
    Healers.clear();
    for (int32_t slot = 1; slot <= UnitCountOf(S, Other); ++slot) {
        if (!IsLiving(S, Other, slot))
            continue;
        const TPersonage& h = S.Unit(Other, slot);
        if (h.MagicSchool != Ord(TMagicSchool::Healing))
            continue;
        for (int32_t w = 0; w < 7; ++w) {
            const TSpell* sp = h.SpellBook[w][0] > 0 ? Spells.Find(h.SpellBook[w][0]) : nullptr;
            if (sp == nullptr)
                continue;
            for (int32_t k = 0; k < 3; ++k)
                if (sp->Effect[k] == Ord(TSpellEffect::eCure))
                    Healers.push_back({h.SpellBook[w][0], k + 1, h.SpellBook[w][1], h.CurMana});
        }
    }
}

// Step 3 for one slot.
void TAbilityWork::TrySlot(int32_t w) {
    const TSpell* sp = SlotSpell(w);
    if (sp == nullptr)
        return;
    // Refusals and the drained health belong to one slot's trials, so both start from zero here.
    for (TByteCellMap& r : Refused)
        r.fill(0);
    Drain = 0;
    // With no target the slot's ready flag stays at the 0 that Prepare gave it.
    if (MarkAbilityTargets(S, Army, Slot, w) == 0)
        return;
    Caster().AbilityReady[w - 1] = 1;
    // The healers matter to this one bonus only, so they are gathered at its first appearance,
    // before any cell is scored.
    for (uint8_t b : sp->EffectBonus)
        if (b == Ord(B::eEvilEye)) {
            FillHealers();
            break;
        }
    // A copy, so that the trials and the scaling at the end read the same marks whatever happens
    // to the state's map in between.
    TByteCellMap marks = S.TargetMap;
    for (int32_t i = 0; i < hexfield::CellCount; ++i) {
        if (marks[i] == acNone || marks[i] == acPoint)
            continue;
        TCellPos cell = CellOf(i);
        int32_t army = 0;
        int32_t slot = 0;
        // An occupied cell is tried on its unit; an empty one has a score only when the spell
        // summons.
        if (UnitOnCell(S, cell, army, slot))
            TryUnitCell(w, *sp, cell, army, slot);
        else if (SpellSummons(*sp))
            TrySummonCell(w, *sp, cell);
    }
    TIntCellMap& score = Score[w - 1];
    // A mass cast reaches all targets, so each positive cell is lifted by the sum less the best
    // score. Scores 40, 30 and -10 have sum 60 and top 40: they become 60, 50 and -10, which keeps
    // the order of the cells and makes the best one worth the whole cast.
    if (sp->MassEffect || HasBonus(Caster(), B::eManaBurnPos)) {
        int64_t sum = 0;
        int64_t top = 0;
        bool any = false;
        for (int32_t v : score) {
            sum += v;
            if (!any || v > top)
                top = v;
            any = true;
        }
        int64_t bonus = 0;
        // Drained health is weighed by the caster's BestStrike: a drain of 20 with a strike of 15
        // adds 350. Under a cure target the caster's ThreatValue can join the drain first, once
        // for each kind of threat the trial takes off the caster.
        if (SpellHasEffectKind(*sp, Ord(TSpellEffect::eWillLifeSteal))) {
            const TPersonage& c = Caster();
            bonus = Drain;
            if (S.Army(Army).BattleCureTarget != 0) {
                int32_t h = c.CurHits;
                if (h < c.CurrentEvaluation.EarlyThreat && c.TrialEvaluation.EarlyThreat < c.WorkingHealth)
                    bonus += c.CurrentEvaluation.ThreatValue;
                if (h < c.CurrentEvaluation.ReachThreat && c.TrialEvaluation.ReachThreat < c.WorkingHealth)
                    bonus += c.CurrentEvaluation.ThreatValue;
            }
            bonus = static_cast<int64_t>(c.CurrentEvaluation.BestStrike) * bonus + 50;
        }
        for (int32_t& v : score)
            if (v > 0)
                v = static_cast<int32_t>(Clamp32(v + sum + bonus - top));
    }
    // Scaling comes last, since the mass sum needs the full scores. A refused cell keeps a third
    // of its score rather than being dropped: 900 becomes 90, then 30.
    for (int32_t i = 0; i < hexfield::CellCount; ++i) {
        if (marks[i] == acNone || marks[i] == acPoint)
            continue;
        score[i] /= 10;
        if (Refused[w - 1][i] != 0)
            score[i] /= 3;
    }
}

// Step 3.4: the spell tried on the unit T (army, slot) on the cell.
void TAbilityWork::TryUnitCell(int32_t w, const TSpell& spell, const TCellPos& cell, int32_t army,
                               int32_t slot) {
    // An earlier trial may have changed WorkingHealth, so every unit goes back to its current
    // hits; otherwise the evaluation would count harm from another cell.
    for (int32_t a = 1; a <= 2; ++a)
        for (int32_t sl = 1; sl <= UnitCountOf(S, a); ++sl)
            S.Unit(a, sl).WorkingHealth = S.Unit(a, sl).CurHits;
    TPersonage& caster = Caster();
    // The recalculation has to precede the evaluation, which fills the TrialEvaluation records
    // from its outcome.
    RecalcUnitStats(S, army, slot, army == Army, caster.CurMana, caster.SpellBook[w - 1][1],
                    caster.SpellBook[w - 1][0]);
    EvaluateUnits(S, Army, Slot);
    // The recalculation leaves the target as the acting unit; the mark is cleared before the
    // scoring reads the units.
    S.ActingArmy = 0;
    S.ActingUnit = 0;

    TPersonage& t = S.Unit(army, slot);
    const TUnitEvaluation& cur = t.CurrentEvaluation;
    const TUnitEvaluation& trial = t.TrialEvaluation;
    int32_t h = t.CurHits;
    int32_t wh = t.WorkingHealth;
    const TBattleArmy& friendly = S.Army(Friendly);
    bool cure = friendly.BattleCureTarget != 0;
    bool kill = friendly.BattleKillTarget != 0;
    uint8_t& refused = Refused[w - 1][hexfield::CellIndex(cell.X, cell.Y)];
    long double f = F[w - 1];
    // Four parts of the gain, added up before weighting: g for threat, value and health of the
    // target, hs for its rescue or doom, hk for the fate of units on the opposite side, hd for
    // harm done to the enemy.
    int64_t g = 0;
    int64_t hs = 0;
    int64_t hk = 0;
    int64_t hd = 0;
    auto forSide = [&](int32_t side, auto&& fn) {
        for (int32_t sl = 1; sl <= UnitCountOf(S, side); ++sl)
            if (IsLiving(S, side, sl))
                fn(S.Unit(side, sl));
    };
    if (army == Friendly) {
        if (cure) {
            // A friend in mortal danger is worth its ThreatValue if the spell brings it out, and
            // the cell is refused if not. Health raised to 45 against a trial threat of 40 counts
            // as a rescue.
            if (h < cur.EarlyThreat) {
                if (trial.EarlyThreat < wh)
                    hs = cur.ThreatValue;
                else
                    refused = 1;
            }
            if (h < cur.ReachThreat) {
                if (trial.ReachThreat < wh)
                    hs += cur.ThreatValue;
                else
                    refused = 1;
            }
        }
        // A spell on a friend can also turn the fight against enemies: hk keeps the most valuable
        // enemy newly doomed, while hd sums the health lost and the ThreatValue of those put out.
        if (kill)
            forSide(Other, [&](const TPersonage& v) {
                const TUnitEvaluation& vc = v.CurrentEvaluation;
                const TUnitEvaluation& vt = v.TrialEvaluation;
                if (vc.EarlyThreat < v.CurHits && vt.EarlyThreat > v.WorkingHealth)
                    hk = std::max<int64_t>(hk, vc.ThreatValue);
                if (vc.ReachThreat < v.CurHits && vt.ReachThreat > v.WorkingHealth)
                    hk = std::max<int64_t>(hk, vc.ThreatValue);
                hd += v.CurHits - v.WorkingHealth + (v.WorkingHealth == 0 ? vc.ThreatValue : 0);
            });
        // Harm to the enemy outweighs a failed rescue, so the refusal is withdrawn. This must
        // follow both tests above.
        if (hk > 0 || hd > 0)
            refused = 0;
        g = static_cast<int64_t>(cur.ReachThreat - trial.ReachThreat) + (trial.ThreatValue - cur.ThreatValue);
        // Only lasting effects are multiplied by the duration; the health change added afterwards
        // happens once and stays unscaled.
        if (spell.Time > 0)
            g = Round(g * f);
        // Health counts by how much it is needed. With a trial reach threat of 25, a cure of 12
        // adds 12 at 20 hits, 6 at 40 (4 while CurTurn is 0) and nothing at 60.
        if (h < trial.ReachThreat)
            g += wh - h;
        else if (h < 2 * trial.ReachThreat)
            g += (wh - h) / (S.CurTurn == 0 ? 3 : 2);
    } else {
        if (kill) {
            // An enemy already doomed by the early threat is a wasted target and is refused; one
            // that the spell dooms is worth its ThreatValue.
            if (h < cur.EarlyThreat)
                refused = 1;
            else if (wh < trial.EarlyThreat)
                hs = cur.ThreatValue;
            if (cur.ReachThreat < h && wh < trial.ReachThreat)
                hs += cur.ThreatValue;
        }
        if (cure)
            forSide(Friendly, [&](const TPersonage& v) {
                const TUnitEvaluation& vc = v.CurrentEvaluation;
                const TUnitEvaluation& vt = v.TrialEvaluation;
                if (v.CurHits < vc.EarlyThreat && vt.EarlyThreat < v.CurHits && hk < vc.ThreatValue)
                    hk += vc.ThreatValue;
                if (v.CurHits < vc.ReachThreat && vt.ReachThreat < v.CurHits && hk < vc.ThreatValue)
                    hk += vc.ThreatValue;
            });
        // The mirror of the friendly case: more threat to the enemy and less value left in it are
        // gains, and the damage is added in full.
        g = static_cast<int64_t>(trial.ReachThreat - cur.ReachThreat) + (cur.ThreatValue - trial.ThreatValue);
        if (spell.Time > 0)
            g = Round(g * f);
        g += h - wh;
    }
    // The weight has a floor of a fifth of the attack, so a unit with a low ThreatValue still
    // counts: value 5 with attack 50 weighs 10.
    int64_t m = std::max<int64_t>(cur.ThreatValue, GetUnitParam(S, army, slot, prAttack) / 5);
    int64_t score = Clamp32(m * (g + hs + hk + hd));
    // Effects are taken in order, each working on the score left by the one before, so a halving
    // or a reset to 0 also covers what earlier effects added.
    for (int32_t k = 0; k < 3; ++k) {
        if (spell.Effect[k] == Ord(TSpellEffect::eNone))
            continue;
        if (spell.Effect[k] == Ord(TSpellEffect::eWillLifeSteal))
            Drain += h - wh;
        score = Clamp32(BonusScore(w, spell.EffectBonus[k], score, army, slot, cell));
    }
    if (Lifestealer > 0 && HasBonus(t, B::pCharming)) {
        const TUnitEvaluation& ls = S.Unit(Other, Lifestealer).CurrentEvaluation;
        score = Clamp32(score + (static_cast<int64_t>(ls.BestStrike) + ls.ThreatValue) * BV(B::pCharming));
    }
    SetIntMapCell(Score[w - 1], cell, static_cast<int32_t>(score));
}

// Step 3.6: what the bonus that an effect grants adds to the score.
int64_t TAbilityWork::BonusScore(int32_t w, uint8_t bonus, int64_t score, int32_t army, int32_t slot,
                                 const TCellPos& cell) {
    TPersonage& t = S.Unit(army, slot);
    const TUnitEvaluation& cur = t.CurrentEvaluation;
    const TUnitEvaluation& trial = t.TrialEvaluation;
    int32_t h = t.CurHits;
    int32_t wh = t.WorkingHealth;
    int64_t tv = cur.ThreatValue;
    int32_t hits = CurrentParam(t, prHits);
    long double f = F[w - 1];
    bool friendly = army == Friendly;
    // Calls the function for each living unit on the up to six cells around the target, whichever
    // side it is on.
    auto neighbours = [&](auto&& fn) {
        for (int32_t dir = 1; dir <= 6; ++dir) {
            TCellPos c;
            int32_t a = 0;
            int32_t sl = 0;
            if (GetCellInDirection(S, cell, dir, c) && UnitOnCell(S, c, a, sl) && IsLiving(S, a, sl))
                fn(a, sl);
        }
    };
    switch (static_cast<B>(bonus)) {
    case B::eInsanity: {
        int64_t v = 0;
        if (t.MainAction == acMelee)
            v = static_cast<int64_t>(CurrentParam(t, prAttackBlow)) * CurrentParam(t, prAttackBlow) / 2;
        else if (t.MainAction == acShoot)
            v = static_cast<int64_t>(CurrentParam(t, prAttackShot)) * CurrentParam(t, prAttackShot) / 2;
        else if (t.MainAction == acAbilityCell)
            v = 3 * tv * tv;
        // Scales by health between a half and the whole: 20 of 40 hits turn 800 into 600. The test
        // also keeps the division from zero.
        if (hits > 0)
            v = (hits + h) * v / (2LL * hits);
        score += v;
        // Insanity is worth nothing on a unit that cannot act on it, so even the score gathered so
        // far is dropped.
        if ((t.MainAction == acMelee && HasBonus(t, B::eImmobility) && t.Engaged == 0) ||
            HasBonus(t, B::eParalysation))
            score = 0;
        break;
    }
    case B::eInvulnerability: {
        if (score <= 0)
            break;
        int64_t sum = 0;
        if (friendly) {
            if (t.Engaged == 0 && cur.EarlyThreat < h)
                score = 0;
            // Counts only enemies with this friend as their single target, since the others could
            // strike elsewhere. Insane ones are left out.
            neighbours([&](int32_t a, int32_t sl) {
                const TPersonage& v = S.Unit(a, sl);
                if (a != army && v.MainAction == acMelee && !IsInsane(S, a, sl) &&
                    v.CurrentEvaluation.TargetCount == 1)
                    sum += v.CurrentEvaluation.BestStrike;
            });
        } else if (t.MainAction == acMelee && t.Engaged != 0) {
            neighbours([&](int32_t a, int32_t sl) {
                const TPersonage& v = S.Unit(a, sl);
                if (a == Friendly && v.CurrentEvaluation.TargetCount == 1)
                    sum += v.CurrentEvaluation.BestStrike;
            });
        }
        // The sum is a threshold and is not added: with a tv of 30, strikes of 12 and 15 make 27
        // and the score falls to 0.
        if (sum < tv)
            score = 0;
        break;
    }
    case B::eCureAndMove:
        // Grows with the root of the duration, plus 1 for a wounded unit: f 4, wounded, tv 10 and
        // reach threat 20 give 3 * 10 * 20 / 2 = 300.
        score += Round((std::sqrt(f) + (h < hits ? 1 : 0)) * tv * trial.ReachThreat / 2);
        break;
    case B::eStopCure:
        // A unit likely to fall within the duration has little use for cures: 40 hits against 25 *
        // 2 halve the score.
        if (h < cur.ReachThreat * f)
            score /= 2;
        break;
    case B::eEvilProtect: {
        if (cur.ReachMeleeThreat < 1)
            break;
        int32_t key = ActorOrderScore(S, army, slot);
        int64_t a1 = 0;
        int64_t a2 = 0;
        int32_t c1 = 0;
        int32_t c2 = 0;
        neighbours([&](int32_t a, int32_t sl) {
            // For an insane target the units of its own army are the hostile ones.
            bool hostile = IsInsane(S, army, slot) ? a == army : a != army;
            const TPersonage& v = S.Unit(a, sl);
            if (!hostile || v.MainAction != acMelee || !HasBonus(v, B::eInsanity))
                return;
            // Insane melee neighbours are taken out of the threat. Those with a higher order score
            // than the target leave the early part, the others the later part.
            if (ActorOrderScore(S, a, sl) > key) {
                a1 += v.CurrentEvaluation.ThreatValue;
                ++c1;
            } else {
                a2 += v.CurrentEvaluation.ThreatValue;
                ++c2;
            }
        });
        int64_t v = 0;
        // Each part is divided by the spread for the attackers left in it, and is skipped when
        // none remain.
        if (cur.EarlyMeleeThreat >= 1 && cur.EarlyMeleeCount - c1 >= 1)
            v = (cur.EarlyMeleeThreat - a1) / Spread(cur.EarlyMeleeCount - c1);
        int32_t k = cur.ReachMeleeCount - cur.EarlyMeleeCount - c2;
        if (cur.EarlyMeleeCount < cur.ReachMeleeCount && k > 0)
            v += (cur.ReachMeleeThreat - cur.EarlyMeleeThreat - a2) / Spread(k);
        v = tv * v * BV(B::eEvilProtect) / 100;
        // The duration counts only if the target's spread threat stays below its health, that is,
        // if it is expected to last.
        if (cur.ReachThreat / Spread(cur.ReachThreatCount) < h)
            v = Round(v * f);
        score += v;
        break;
    }
    case B::eBloodyRage: {
        // Only a melee unit of the friendly side; on the other side the rage scores nothing.
        if (!friendly || t.MainAction != acMelee || Refused[w - 1][hexfield::CellIndex(cell.X, cell.Y)] != 0)
            break;
        bool finishes = false;
        // Looks for an enemy the unit can reach and whose hits its damage exceeds; an equal amount
        // does not count. One is enough, and the score is then replaced by tv squared.
        for (int32_t sl = 1; sl <= UnitCountOf(S, Other) && !finishes; ++sl)
            finishes = IsLiving(S, Other, sl) && CanAttackUnit(S, army, slot, Other, sl) &&
                       ComputeActionDamage(S, army, slot, Other, sl, cdTarget) > S.Unit(Other, sl).CurHits;
        if (finishes)
            score = tv * tv;
        break;
    }
    case B::eImmobility: {
        // A unit already insane or paralysed gains the caster nothing by being held in place.
        if (HasBonus(t, B::eInsanity) || HasBonus(t, B::eParalysation)) {
            score = 0;
            break;
        }
        // Holding a unit that already faces melee early is worth half, and with several attackers
        // the duration is divided out too: 120 with f 3 becomes 60 for one attacker and 20 for
        // two.
        if (trial.EarlyMeleeCount > 0) {
            score /= 2;
            // Guarded: a spell without duration has no factor to divide by.
            if (trial.EarlyMeleeCount > 1 && f > 0)
                score = Round(score / f);
        }
        // While CurTurn is 0, friends within two cells that act sooner can make the spell
        // needless. One on the same row brings p to 4 and clears the score; on other rows it takes
        // three.
        if (S.CurTurn == 0) {
            int32_t key = ActorOrderScore(S, army, slot);
            int32_t p = 1;
            for (int32_t sl = 1; sl <= UnitCountOf(S, Friendly); ++sl) {
                if (!IsLiving(S, Friendly, sl) || (Friendly == army && sl == slot))
                    continue;
                TCellPos wc = UnitCell(S.Unit(Friendly, sl));
                if (HexDistance(wc, cell) <= 2 && ActorOrderScore(S, Friendly, sl) > key)
                    p += wc.Y == cell.Y ? 3 : 1;
            }
            if (p >= 4)
                score = 0;
        }
        break;
    }
    case B::eEvilEye: {
        if (cur.ReachThreat < 1 || Healers.empty())
            break;
        int64_t v = 0;
        int64_t last = 0;
        for (const THealerCure& c : Healers) {
            // What each known cure would give this target at its healer's mana; v keeps the
            // largest.
            last = SpellEffectValue(S, c.Spell, c.Effect, c.Mana, c.SlotValue, army, slot, 0);
            v = std::max(v, last);
        }
        int64_t c = last < hits - h ? 1 : 0;
        // Blocking cures pays where the cure would have saved the unit: with 20 hits, an early
        // threat of 30 and a cure of 15, 30 < 35 adds one.
        if (h < cur.EarlyThreat && trial.EarlyThreat < wh + v)
            ++c;
        if (h < cur.ReachThreat && trial.ReachThreat < wh + v)
            ++c;
        score += tv * tv * c;
        break;
    }
    case B::eInvalid:
        score *= 2;
        break;
    default:
        break;
    }
    return score;
}

// Step 5: a ghost summoned on the empty cell, scored by the fear among the enemies around it minus the
// fear among friends, and by the Will its school's spells would take.
void TAbilityWork::TrySummonCell(int32_t w, const TSpell& spell, const TCellPos& cell) {
    const TPersonage& caster = Caster();
    // Schools count from 1 to 8; outside that range there is no ghost, and the school and power
    // used below fall back to 0.
    int32_t ghost = caster.MagicSchool >= 1 && caster.MagicSchool <= 8
                        ? S.Inputs.SummonGhostIndex[caster.MagicSchool - 1]
                        : 0;
    const TPersonage* type = ghost != 0 ? UnitTypes.Find(ghost) : nullptr;
    int64_t total = 0;
    for (int32_t k = 0; k < 3; ++k) {
        if (spell.Effect[k] != Ord(TSpellEffect::eSummonGhost))
            continue;
        int64_t u = 0;
        int64_t m = 0;
        for (int32_t dir = 1; dir <= 6; ++dir) {
            TCellPos n;
            int32_t a = 0;
            int32_t sl = 0;
            if (!GetCellInDirection(S, cell, dir, n) || !UnitOnCell(S, n, a, sl) || !IsLiving(S, a, sl))
                continue;
            const TPersonage& v = S.Unit(a, sl);
            int64_t tv = v.CurrentEvaluation.ThreatValue;
            // A unit already in fear, or one that cannot fear, adds nothing to the fear score.
            bool calm = v.FearTurns == 0 && !IsFearless(S, a, sl);
            if (IsEnemyOf(S, Army, Slot, a, sl)) {
                // Fear among enemies weighs three against two among friends: tv 10 and a fear
                // value of 4 give +120 for an enemy and -80 for a friend.
                if (calm)
                    u += tv * FearValue(S, a, sl, false) * 3;
                int64_t o = 0;
                int32_t school = type != nullptr ? type->MagicSchool : 0;
                const TSchoolSpells* list = SpellsBySchool.Find(school);
                // The list is read from 1 and bounded by the table size as well as by its own
                // count.
                for (int32_t i = 1; list != nullptr && i <= std::min(list->Count, SchoolSpellMax); ++i) {
                    const TSpell* l = Spells.Find(list->Spell[i]);
                    int32_t effect = l != nullptr ? SpellWillEffect(*l) : 0;
                    if (effect == 0)
                        continue;
                    int32_t power = type != nullptr ? type->BaseStat[prMagicPower - 1] : 0;
                    // The sign is turned so that Will lost by the enemy raises the score.
                    o = -static_cast<int64_t>(
                        SpellEffectValue(S, list->Spell[i], effect, power, 1, a, sl, 0));
                    // Fear is added only for a unit that can still be frightened: not fearless,
                    // not undead and not already under eFear.
                    if (!IsFearless(S, a, sl) && !Holds(S, a, sl, B::bUndead) && !Holds(S, a, sl, B::eFear))
                        o += BV(B::eFear);
                }
                // The Will part keeps the best single enemy, while the fear part sums over all
                // neighbours.
                m = std::max(m, o * tv);
            } else if (calm) {
                u -= tv * FearValue(S, a, sl, false) * 2;
            }
        }
        total = u + m;
    }
    SetIntMapCell(Score[w - 1], cell, static_cast<int32_t>(Clamp32(total)));
}

} // namespace aidecide
