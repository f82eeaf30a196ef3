// The running effects of the stats recomputation: which spells apply and what each effect kind does,
// the knock-out's fall from the horse included.
#include "game/battle/unit_stats_work.h"

#include "game/battle/battle_field.h"
#include "game/battle/combat_resolution.h"
#include "game/battle/unit_queries.h"
#include "game/battle/unit_state.h"

#include <cmath>
#include <cstring>

namespace stats {
namespace {

// Step 15.
bool SpellApplies(const TStatsWork& w, const TSpell& spell) {
    // The flags hold for every slot, the one that raised them included.
    if (spell.CurseSpell && w.RemoveCurses)
        return false;
    if (spell.BlessSpell && w.RemoveBlessings)
        return false;
    // One of these four bonuses is enough to drop the whole spell, its other effects included.
    if (w.Exorcise)
        for (uint8_t b : spell.EffectBonus)
            if (b == Ord(B::eDemoniac) || b == Ord(B::eEvilProtect) || b == Ord(B::eBloodyRage) ||
                b == Ord(B::eRevenge))
                return false;
    return true;
}

void ClampWorkingHealth(TStatsWork& w, int64_t value) {
    // The upper limit is the maximum as computed so far, or 0 if that is negative. With 100 hits,
    // a value of 130 becomes 100 and -5 becomes 0.
    int64_t top = w.P[prHits] > 0 ? w.P[prHits] : 0;
    w.U.WorkingHealth = static_cast<int32_t>(value < 0 ? 0 : value > top ? top : value);
}

void StrikeCircle(TStatsWork& w, const TEffectSlot& e) {
    // Power is a percentage on top: a power of 50 with a bonus value of 20 takes 30 from each
    // enemy hit.
    int32_t loss = static_cast<int32_t>(
        RoundToInt64((static_cast<long double>(e.Power) / 100.0L + 1.0L) * BV(B::eStrikeCircle)));
    int32_t enemy = OtherSide(w.Army);
    TCellPos own = UnitCell(w.U);
    const TBattleArmy& side = w.S.Army(enemy);
    for (int32_t k = 1; k <= UnitCountOf(side); ++k) {
        TPersonage& o = w.S.Unit(enemy, k);
        // Only living enemies on directly adjoining cells are hit.
        if (!Alive(o) || HexDistance(own, UnitCell(o)) != 1)
            continue;
        // The loss goes to the enemy's WorkingHealth, not to CurHits, and stops at 0.
        o.WorkingHealth = o.WorkingHealth > loss ? o.WorkingHealth - loss : 0;
    }
}

// The fall from the horse that eKnockOut shows: the values after SwitchWeapon, with the unit itself put
// back as it was (its horse kept, the charge count 0).
void KnockOut(TStatsWork& w) {
    TPersonage& u = w.U;
    // Everything from here to Mounted is saved because SwitchWeapon works on the real unit. If it
    // comes to change a further field, that field has to be saved here and put back below.
    int32_t lanceCharges = u.LanceCharges;
    int32_t items[14];
    // Copies 14 values in one piece, starting at Item, so it relies on the layout of TPersonage
    // from that field on.
    std::memcpy(items, reinterpret_cast<const uint8_t*>(&u) + offsetof(TPersonage, Item), sizeof(items));
    int32_t wounds = u.Wounds;
    int16_t natural[16], current[16];
    ReadParamBlock(u, TParamBlock::Natural, natural);
    ReadParamBlock(u, TParamBlock::Current, current);
    int16_t health = u.CurHits;
    ByteSet<26> bonuses = u.BonusSet;
    ByteSet<26> naturalBonuses = u.NaturalBonuses;
    uint8_t mounted = u.Mounted;

    u.LanceCharges = 0;
    u.LanceChargeCount = 0;
    SwitchWeapon(w.S, w.Army, w.Slot, acNone, false);
    // The values after the fall replace Block and P outright, so whatever earlier steps and
    // effects had added to P is gone; later effects build on the new values.
    ReadParamBlock(u, TParamBlock::Current, w.Block);
    for (int32_t c = 1; c <= 8; ++c)
        w.P[c] = w.Block[c - 1];
    // Has to be read before CurHits is put back below, or the health after the fall would be lost.
    u.WorkingHealth = u.CurHits;

    u.LanceCharges = lanceCharges;
    std::memcpy(reinterpret_cast<uint8_t*>(&u) + offsetof(TPersonage, Item), items, sizeof(items));
    u.Wounds = wounds;
    WriteParamBlock(u, TParamBlock::Natural, natural);
    WriteParamBlock(u, TParamBlock::Current, current);
    u.CurHits = health;
    u.BonusSet = bonuses;
    u.NaturalBonuses = naturalBonuses;
    u.LanceChargeCount = 0;
    // Only a rider gets back on its horse.
    u.Mounted = mounted;
}

void ApplyEffectKind(TStatsWork& w, const TEffectSlot& e, const TSpell& spell, int32_t n, bool trialSlot) {
    // n runs from 1 to 3, while the spell's arrays start at 0.
    auto kind = static_cast<TSpellEffect>(spell.Effect[static_cast<size_t>(n - 1)]);
    uint8_t bonus = spell.EffectBonus[static_cast<size_t>(n - 1)];
    // Looks up this effect's value for one parameter with the slot's power and value; each case
    // asks only for what it needs.
    auto v = [&](int32_t parameter) {
        return static_cast<int64_t>(
            SpellEffectValueFor(w.S, e.Spell, n, e.Power, e.Value, w.Army, w.Slot, parameter));
    };
    switch (kind) {
    case TSpellEffect::eHit: {
        int64_t change = v(prHits);
        // Health moves in proportion to the maximum: with 50 of 100 hits, a change of 20 adds 50 *
        // 20 / 100 = 10, giving 60 of 120.
        if (trialSlot && w.P[prHits] != 0) {
            change = RoundToInt64(static_cast<long double>(w.U.WorkingHealth) * change / w.P[prHits]);
            w.U.WorkingHealth = static_cast<int32_t>(w.U.WorkingHealth + change);
        } else if (trialSlot) {
            // With a maximum of 0 there is no proportion to keep, so the whole change is added.
            w.U.WorkingHealth = static_cast<int32_t>(w.U.WorkingHealth + change);
        }
        // Comes last because the proportion above needs the old maximum.
        w.P[prHits] += change;
        break;
    }
    case TSpellEffect::eCure:
    case TSpellEffect::eDamage:
        // This bonus turns the effect on the enemies around the unit; its own health is left
        // alone.
        if (bonus == Ord(B::eStrikeCircle)) {
            StrikeCircle(w, e);
        } else {
            int64_t change = v(0);
            // A cure never takes health away.
            if (kind == TSpellEffect::eCure && change < 0)
                change = 0;
            // Only the trial slot moves health; otherwise a running effect would heal or wound
            // again at every recomputation.
            if (trialSlot)
                ClampWorkingHealth(w, w.U.WorkingHealth + change);
        }
        break;
    case TSpellEffect::eWillLifeSteal: {
        int64_t change = v(0);
        // Only a loss counts here; a gain is ignored.
        if (trialSlot && change < 0)
            ClampWorkingHealth(w, w.U.WorkingHealth + change);
        break;
    }
    case TSpellEffect::eInitiative:
        w.P[prInitiative] += v(prInitiative);
        break;
    case TSpellEffect::eAttack:
        w.P[prAttackBlow] += v(prAttackBlow);
        w.P[prAttackShot] += v(prAttackShot);
        break;
    case TSpellEffect::eAttackBlow:
        w.P[prAttackBlow] += v(prAttackBlow);
        break;
    case TSpellEffect::eAttackShot:
        w.P[prAttackShot] += v(prAttackShot);
        break;
    case TSpellEffect::eDefenseAll:
        w.P[prDefense] += v(prDefense);
        w.P[prProtect] += v(prProtect);
        break;
    case TSpellEffect::eDefense:
        w.P[prDefense] += v(prDefense);
        break;
    case TSpellEffect::eProtect:
        w.P[prProtect] += v(prProtect);
        break;
    case TSpellEffect::eMagicPower:
        w.P[prMagicPower] += v(prMagicPower);
        break;
    case TSpellEffect::eWill:
        w.P[prWill] += v(prWill);
        break;
    case TSpellEffect::eTotal:
        // Unlike eHit, this changes the maximum without moving WorkingHealth along.
        for (int32_t c = prHits; c <= prWill; ++c)
            w.P[c] += v(c);
        break;
    case TSpellEffect::eKnockOut:
        KnockOut(w);
        break;
    // The remaining kinds change no value here; they work through the bonus that ApplyEffects adds
    // or through the removal flags.
    default:
        break;
    }
}

void ApplyTrialBonus(TStatsWork& w, const TEffectSlot& e, uint8_t bonus) {
    if (bonus == Ord(B::eWillLost)) {
        // The will change of the same effect is already in P. A will of -4 takes 4 from the
        // health.
        if (w.P[prWill] < 0)
            w.U.WorkingHealth = static_cast<int32_t>(std::max<int64_t>(0, w.U.WorkingHealth + w.P[prWill]));
    } else if (bonus == Ord(B::eRust)) {
        int64_t f = EffectStrengthFactor(w.S, w.Army, w.Slot, B::eRust);
        // The cut is in hundredths of a percent, like ArmorDamage: f at 100, a power of 50 and a
        // bonus value of 400 give 600, which keeps 0.94.
        long double cut = static_cast<long double>(f) *
                          ((static_cast<long double>(e.Power) / 100.0L + 1.0L) * BV(B::eRust)) / 100.0L;
        long double keep = (10000.0L - cut) / 10000.0L;
        w.P[prDefense] = RoundScale(w.P[prDefense], keep);
        w.P[prProtect] = RoundScale(w.P[prProtect], keep);
    } else if (bonus == Ord(B::eInvalid)) {
        w.P[prHits] =
            RoundScale(w.P[prHits], std::pow(1.0L - BV(B::eInvalid) / 100.0L, w.U.InvalidTurns + 1));
        if (w.U.WorkingHealth > w.P[prHits])
            w.U.WorkingHealth = static_cast<int32_t>(w.P[prHits]);
    }
}

} // namespace

// Step 14.
void RemovalFlags(TStatsWork& w) {
    for (const TEffectSlot& e : w.Effects) {
        const TSpell* spell = SpellOf(e.Spell);
        if (spell == nullptr)
            continue;
        for (uint8_t kind : spell->Effect) {
            switch (static_cast<TSpellEffect>(kind)) {
            case TSpellEffect::eRemoveCurse:
                w.RemoveCurses = true;
                break;
            case TSpellEffect::eRemoveBless:
                w.RemoveBlessings = true;
                break;
            // The same effect frees a friendly target from curses and strips blessings from any
            // other.
            case TSpellEffect::eRemoveSpell:
                (w.Friendly ? w.RemoveCurses : w.RemoveBlessings) = true;
                break;
            case TSpellEffect::eExorcism:
                w.Exorcise = true;
                break;
            default:
                break;
            }
        }
    }
}

void ApplyEffects(TStatsWork& w) {
    // The trial slot comes last, so its effects work on the values that the running ones have
    // left.
    for (int32_t k = 0; k < 6; ++k) {
        const TEffectSlot& e = w.Effects[k];
        const TSpell* spell = SpellOf(e.Spell);
        if (spell == nullptr || !SpellApplies(w, *spell))
            continue;
        bool trialSlot = k == TrialSlot;
        for (int32_t n = 1; n <= 3; ++n) {
            // An empty effect does not end the spell; the ones after it still count.
            if (spell->Effect[static_cast<size_t>(n - 1)] == Ord(TSpellEffect::eNone))
                continue;
            uint8_t bonus = spell->EffectBonus[static_cast<size_t>(n - 1)];
            // Fear is not added to the set here, because the later Fear step first checks whether
            // the unit is immune.
            if (bonus == Ord(B::eFear))
                w.Frightened = true;
            else if (bonus != Ord(B::NoBonus))
                w.Set.Include(bonus);
            ApplyEffectKind(w, e, *spell, n, trialSlot);
            // Has to follow ApplyEffectKind, whose changes it reads, such as the lowered will.
            if (trialSlot)
                ApplyTrialBonus(w, e, bonus);
        }
    }
}

} // namespace stats
