// One blow or volley of combat resolution, written as named steps combined in ComputeHitDamage.
#include "game/battle/combat_hit.h"

#include "engine/records.h"
#include "game/battle/battle_field.h"
#include "game/battle/battle_unit.h"
#include "game/battle/combat_resolution.h"
#include "game/battle/unit_queries.h"

#include <algorithm>

namespace {

using B = TBonusType;
using combat::Clamp32;
using combat::TActionFrame;

// Round(x) of a real product.
int32_t R(long double v) {
    // Rounds first and then clamps to 32 bits, so a scaled term cannot leave that range however
    // large its factors are.
    return Clamp32(RoundToInt64(v));
}

bool IsDaggerPair(uint8_t weapon) {
    // A range test: it relies on the dagger pairs standing next to each other in TBonusType.
    return weapon >= Ord(B::bSwordDagger) && weapon <= Ord(B::bMaceDagger);
}

bool IsPolearm(uint8_t weapon) {
    return weapon == Ord(B::bPitchfork) || weapon == Ord(B::bSpear) || weapon == Ord(B::bPike);
}

// One blow or volley under way.
struct THit {
    int64_t Atk = 0;
    int64_t Def = 0;
    int64_t P = 0; // penetration percentage
    // Number of blows or shots that count. It is applied late, after the minimum damage, so the
    // minimum holds for each blow.
    int64_t Mult = 1;
    int64_t Dmg = 0;
    bool Melee = false;
    bool Ranged = false;
    // Starts as the caller's distance; a pike in melee measures it anew.
    int32_t Distance = 0;
};

// Both sides of one hit. AS asks for a bonus of the attacker, TS for one of the unit being hit,
// which need not be the main target of the action. It holds references, so it must not outlive the
// frame or the state.
struct THitParties {
    const TActionFrame& F;
    int32_t TargetArmy, TargetUnit;
    const TPersonage& Attacker;
    const TPersonage& Target;
    bool AS(B b) const { return UnitHasBonus(F.State, F.AttackerArmy, F.AttackerUnit, Ord(b)); }
    bool TS(B b) const { return UnitHasBonus(F.State, TargetArmy, TargetUnit, Ord(b)); }
    int32_t AttackerParam(int32_t c) const {
        return GetUnitParam(F.State, F.AttackerArmy, F.AttackerUnit, c);
    }
    int32_t TargetParam(int32_t c) const { return GetUnitParam(F.State, TargetArmy, TargetUnit, c); }
    bool IsMain() const { return TargetArmy == F.MainArmy && TargetUnit == F.MainUnit; }
    // For the main target the cell comes from the action frame, not from the unit's record.
    TCellPos TargetCell() const { return IsMain() ? F.MainCell : UnitCell(Target); }
    bool OutsideMainFront() const {
        // Facing and cell are those of the main target even when this hit lands on another unit.
        const TPersonage& main = F.State.Unit(F.MainArmy, F.MainUnit);
        return IsOutsideFrontArc(F.State, F.AttackerCell, F.MainCell, main.Facing);
    }
};

// ---- Melee terms (step 3). ----

void MeleeWeaponTerms(const THitParties& p, THit& h) {
    uint8_t weapon = WeaponKind(p.Attacker);
    if (weapon == Ord(B::bAxe) || weapon == Ord(B::bAxeDagger))
        h.P += BV(B::bAxe);
    if (weapon == Ord(B::bHalberd))
        h.P += BV(B::bHalberd);
    if (weapon == Ord(B::bPike)) {
        h.Distance = HexDistance(p.F.AttackerCell, p.TargetCell());
        // A pike is weaker against an adjacent target: attack 20 becomes 15.
        if (h.Distance == 1)
            h.Atk = R(h.Atk * 0.75L);
    }
    if (weapon == Ord(B::bLance)) {
        bool charge = p.Attacker.MovedThisTurn > 0 || p.Attacker.Engaged == 0 || p.F.Mode == cdFromCell ||
                      p.F.Mode == cdLanceRule;
        // The inverse of a raise by the lance percentage: with a value of 25, attack 50 becomes 50
        // x 100 / 125 = 40. It applies only to a charge against a polearm.
        if (charge && IsPolearm(WeaponKind(p.Target)))
            h.Atk = R(static_cast<long double>(h.Atk) * 100 / (BV(B::bLance) + 100));
    }
    if (weapon == Ord(B::bSpectral)) {
        // A spectral weapon is resisted by will instead of defence. Against a paralysed target
        // nothing is subtracted, and the attack becomes the target's hits parameter.
        h.Def = p.TargetParam(prWill);
        if (p.TS(B::eParalysation)) {
            h.Def = 0;
            h.Atk = p.TargetParam(prHits);
        }
    }
    if (IsDaggerPair(weapon)) {
        bool shieldStops =
            p.Target.HasShield != 0 && WeaponKind(p.Target) != Ord(B::bLance) && !p.OutsideMainFront();
        // A dagger pair strikes twice unless a shield stops the second blow. The shield does not
        // help a target that wields a lance, or when the blow comes from outside the main target's
        // front.
        h.Mult = shieldStops ? 1 : 2;
    }
}

void MeleeStanceTerms(const THitParties& p, THit& h) {
    // The stance value counts twice: with a value of 25 the attack is scaled to 150 percent.
    // Having both the bonus and the mode does not scale it again.
    if (p.AS(B::eAttackPos) || p.F.Mode == cdAttackStance)
        h.Atk = R(static_cast<long double>(h.Atk) * (2 * BV(B::eAttackPos) + 100) / 100);
}

int64_t CounterPercent(const THitParties& p) {
    int64_t d = 0;
    if (p.AS(B::eCounterPos) || p.F.Mode == cdCounterStance) {
        // The counter stance replaces the weapon's own percentage; the two skills tested below are
        // added in either case. Without stance, listed weapon or skill the result is 0, which ends
        // the hit without damage.
        d = BV(B::eCounterPos) + 100;
    } else {
        uint8_t weapon = WeaponKind(p.Attacker);
        if (weapon == Ord(B::bPitchfork))
            d = BV(B::bPitchfork);
        else if (weapon == Ord(B::bSpear))
            d = BV(B::bSpear);
        else if (weapon == Ord(B::bPike))
            d = BV(B::bPike);
        else if (weapon == Ord(B::bPaw))
            d = BV(B::bPaw);
    }
    if (p.AS(B::tFencingMaster))
        d += BV(B::tFencingMaster);
    if (p.AS(B::CounterBlow))
        d += BV(B::CounterBlow);
    return d;
}

int64_t FreeStrikePercent(const THitParties& p) {
    uint8_t weapon = WeaponKind(p.Attacker);
    // Stays 0 for a weapon not listed here, so such a unit needs BackStrike to do damage with a
    // free strike.
    int64_t d = 0;
    if (weapon == Ord(B::bSword) || weapon == Ord(B::bSwordDagger))
        d = BV(B::bSword);
    else if (weapon == Ord(B::bPaw))
        d = BV(B::bPaw);
    if (p.AS(B::BackStrike))
        d += BV(B::BackStrike);
    return d;
}

void MeleeTerms(const THitParties& p, THit& h) {
    h.Melee = true;
    h.Atk = p.AttackerParam(prAttackBlow);
    h.Def = p.TargetParam(prDefense);
    // Weapon terms go first because a spectral weapon may replace the attack outright; a stance or
    // counter percentage applied earlier would be lost.
    MeleeWeaponTerms(p, h);
    MeleeStanceTerms(p, h);
    if (p.F.Mode == cdCounter || p.F.Mode == cdCounterStance)
        h.Atk = R(static_cast<long double>(CounterPercent(p)) * h.Atk / 100);
    if (p.F.Mode == cdFreeStrike)
        h.Atk = R(static_cast<long double>(FreeStrikePercent(p)) * h.Atk / 100);
}

// ---- Ranged terms (step 4). ----

void RangedTerms(const THitParties& p, THit& h, uint8_t kind, bool closeCombat) {
    h.Ranged = true;
    h.Atk = p.AttackerParam(prAttackShot);
    h.Def = p.TargetParam(prProtect);
    bool close = closeCombat || kind == cdCloseShot;
    bool shootsClose = p.AS(B::pCloseShot) || p.AS(B::tExposure);
    uint8_t weapon = WeaponKind(p.Attacker);
    if (weapon == Ord(B::bBow)) {
        // A bow shoots twice, but only once at close range unless the shooter has one of the two
        // close shooting bonuses.
        h.Mult = close && !shootsClose ? 1 : 2;
        if (p.AS(B::eShootPos) || kind == cdShootStance) {
            // The shooting stance trades the second arrow for one stronger shot.
            h.Mult = 1;
            h.Atk = R(static_cast<long double>(BV(B::eShootPos) + 100) * h.Atk / 100);
        }
    } else if (weapon == Ord(B::bArbalet)) {
        h.Mult = 1;
        h.P += BV(B::bArbalet);
        if (close && !shootsClose)
            h.Atk = R(static_cast<long double>(h.Atk) * BV(B::eCloseCombat) / 100);
        if (p.AS(B::eWaitPos) || kind == cdShootStance)
            h.P = 100;
    }
    if (closeCombat && h.Distance > 1)
        h.Atk = 0;
}

// ---- From attack and defence to damage (step 6), one function a step. ----

void LongSwordFlankScale(const THitParties& p, THit& h) {
    if (p.F.Mode == cdLongSwordFlank)
        h.Atk = R(static_cast<long double>(p.AS(B::bLongSword) ? BV(B::bLongSword) : 0) * h.Atk / 100);
}

void StrongArmor(const THitParties& p, THit& h) {
    if (p.TS(B::StrongArmor))
        h.P = h.P * BV(B::StrongArmor) / 100;
}

void Penetration(const THitParties&, THit& h) {
    if (h.P > 0)
        h.Def = R(static_cast<long double>(100 - h.P) * h.Def / 100);
}

void RangeDefence(const THitParties& p, THit& h) {
    if (!h.Ranged || h.Distance <= 3)
        return;
    // Each cell beyond the third adds 5 to the defence: distance 5 adds 10. As this follows
    // Penetration, the addition is not reduced by it.
    int64_t extra = static_cast<int64_t>(h.Distance - 3) * 5;
    h.Def += p.AS(B::tLongRange) ? extra * BV(B::tLongRange) / 100 : extra;
}

void ShootIgnore(const THitParties& p, THit& h) {
    if (h.Ranged && p.TS(B::bShootIgnor))
        h.Dmg = R(static_cast<long double>(BV(B::bShootIgnor)) * h.Dmg / 100);
}

void Evasion(const THitParties& p, THit& h) {
    // The percentages are summed and taken off once, not one after another; parrying counts only
    // against melee.
    int64_t e = p.TS(B::bEvasive) ? BV(B::bEvasive) : 0;
    if (p.TS(B::Evasive))
        e += BV(B::Evasive);
    if (h.Melee && p.TS(B::eParryPos))
        e += BV(B::eParryPos);
    h.Dmg = R(static_cast<long double>(100 - e) * h.Dmg / 100);
}

void ImmunityAndFloor(const THitParties& p, THit& h, int32_t minDamage) {
    if (p.TS(B::ThePhantom) || p.TS(B::pLifesteal) || p.TS(B::bInvincible)) {
        // Returns before the minimum is applied, which would otherwise turn the zero into damage.
        h.Dmg = 0;
        return;
    }
    // Also catches negative results: attack 10 against defence 14 gives -4, which becomes the
    // minimum, or 0 when a shield stops an arrow.
    if (h.Dmg < minDamage) {
        bool shieldStopsArrow =
            p.AS(B::bBow) && p.Target.HasShield != 0 && WeaponKind(p.Target) != Ord(B::bLance);
        h.Dmg = shieldStopsArrow ? 0 : minDamage;
    }
}

void WillAttack(const THitParties& p, THit& h) {
    // Will is a lower bound for the damage, not an addition to it.
    if (p.AS(B::eWillAttack) || p.AS(B::pGodWarrior))
        h.Dmg = std::max<int64_t>(h.Dmg, p.AttackerParam(prWill));
}

void HolyAndSilverWeapons(const THitParties& p, THit& h) {
    if (p.AS(B::BlessedWeapon) &&
        (p.TS(B::eDemoniac) || p.TS(B::eBloodyRage) || p.TS(B::eRevenge) || p.TS(B::bUndead)))
        h.Dmg += BV(B::BlessedWeapon);
    if (p.AS(B::SilverWeapon) && (p.TS(B::Regeneration) || p.TS(B::VampireBat) || p.TS(B::pRegeneration) ||
                                  p.TS(B::bRegeneration) || p.TS(B::bVampire)))
        h.Dmg += R(static_cast<long double>(p.AttackerParam(prAttack)) * BV(B::SilverWeapon) / 100);
    if (p.AS(B::MagicWeapon))
        h.Dmg += R(static_cast<long double>(p.AttackerParam(prAttack)) * BV(B::MagicWeapon) / 100);
}

void FlankBonus(const THitParties& p, THit& h, int32_t minDamage) {
    // A blow already reduced to zero gets no flank bonus.
    if (!h.Melee || h.Dmg <= 0 || p.F.Mode == cdTargetMoved || !p.OutsideMainFront())
        return;
    const TPersonage& main = p.F.State.Unit(p.F.MainArmy, p.F.MainUnit);
    if (HasBonus(main, B::ThePhantom) || HasBonus(main, B::bStone))
        return;
    h.Dmg += IsDaggerPair(WeaponKind(p.Attacker)) ? BV(B::bDagger) : minDamage;
}

void StoneTarget(const THitParties& p, THit& h, int32_t minDamage) {
    uint8_t weapon = WeaponKind(p.Attacker);
    if (p.TS(B::bStone) && weapon != Ord(B::bCrowbill) && weapon != Ord(B::bMace) &&
        weapon != Ord(B::bHammer))
        h.Dmg = minDamage;
}

void Vulnerability(const THitParties& p, THit& h) {
    if ((h.Melee || h.Ranged) && p.TS(B::eVulnerability)) {
        int64_t f = EffectStrengthFactor(p.F.State, p.TargetArmy, p.TargetUnit, B::eVulnerability);
        // Both the factor and the value are divided by 100: factor 100 with value 300 adds 3. This
        // comes after the multiplier and so counts once a hit.
        h.Dmg += R(static_cast<long double>(f) * BV(B::eVulnerability) / 10000);
    }
}

void EvilProtectReflection(const THitParties& p, THit& h) {
    if (p.F.Mode == cdEvilProtect)
        h.Dmg = (p.TS(B::eEvilProtect) ? BV(B::eEvilProtect) : 0) * h.Dmg / 100;
}

void AdjustFire(const THitParties& p, THit& h) {
    // The bonus grows with the stored count: count 3 with a value of 2 adds 6, not doubled for a
    // second arrow.
    if (p.AS(B::tAdjustFire) && p.Attacker.AdjustFireTarget == p.TargetUnit)
        h.Dmg += static_cast<int64_t>(p.Attacker.AdjustFireCount) * BV(B::tAdjustFire);
}

} // namespace

namespace combat {

// One blow or volley: the attack terms by kind, then the steps from attack and defence to damage.
int32_t ComputeHitDamage(const TActionFrame& f, int32_t targetArmy, int32_t targetUnit, uint8_t kind,
                         bool closeCombat, int32_t distance) {
    THitParties p{f, targetArmy, targetUnit, f.State.Unit(f.AttackerArmy, f.AttackerUnit),
                  f.State.Unit(targetArmy, targetUnit)};
    THit h;
    h.Distance = distance;
    if (p.TS(B::eInvulnerability))
        return 0;
    // Set before the attack terms, because weapons add their own penetration to it.
    h.P = p.AS(B::Penetrate) ? BV(B::Penetrate) : 0;
    switch (p.Attacker.MainAction) {
    case acMelee:
        MeleeTerms(p, h);
        break;
    case acShoot:
        RangedTerms(p, h, kind, closeCombat);
        break;
    default:
        // Any other main action leaves no attack, and the test below ends the hit.
        h.Atk = 0;
        break;
    }
    // Tested before the damage steps, so a hit without attack does not receive the minimum damage.
    if (h.Atk <= 0)
        return 0;
    int32_t minDamage = f.State.Rules.MinDamage;
    LongSwordFlankScale(p, h);
    StrongArmor(p, h);
    Penetration(p, h);
    RangeDefence(p, h);
    // The defence must be final here: penetration and range have changed it, and the steps below
    // work on the damage only.
    h.Dmg = h.Atk - h.Def;
    ShootIgnore(p, h);
    Evasion(p, h);
    ImmunityAndFloor(p, h, minDamage);
    WillAttack(p, h);
    HolyAndSilverWeapons(p, h);
    FlankBonus(p, h, minDamage);
    StoneTarget(p, h, minDamage);
    // With attack 12, defence 8 and no other bonus, a dagger pair's two blows give 4 x 2 = 8.
    // Additions above this line are multiplied, those below are not.
    h.Dmg *= h.Mult;
    Vulnerability(p, h);
    EvilProtectReflection(p, h);
    AdjustFire(p, h);
    // Steps after ImmunityAndFloor, such as WillAttack, can raise its zero again; for this bonus
    // the zero is final.
    if (p.TS(B::pLifesteal))
        h.Dmg = 0;
    return Clamp32(h.Dmg);
}

} // namespace combat
