// The strength rating: one number for a unit from its hits, defences, attack, weapon and bonuses. Every
// intermediate value is a 64-bit fixed-point number (x 10000), rounded half to even at each assignment.
#include "game/core/bonus_spells.h"
#include "game/core/unit_rules_internal.h"

#include <cmath>
#include <cstring>

using namespace unit_rules;

namespace {

using Fx = int64_t;
using Real = long double;

// A product of two scaled values must be divided by One once and a quotient multiplied by it;
// 12500 stands for 1.25.
constexpr Fx One = 10000;

// Rounds half to even; integral values (most sums here) skip the rounding call.
Fx R(Real value) {
    // Casting a floating value outside the 64-bit range is undefined, so values near or past the
    // limits, and NaN, which fails both comparisons, go to RoundToInt64.
    if (value > -9.2e18L && value < 9.2e18L) {
        Fx whole = static_cast<Fx>(value);
        if (static_cast<Real>(whole) == value)
            return whole;
    }
    return RoundToInt64(value);
}

// The value depends on the bonus type alone, as no unit is passed; callers test Has first wherever
// possession matters.
Real V(TBonusType bonus) {
    return ValueOf(bonus);
}

enum class Role { None, Fighter, Shooter, Caster };

Role RoleOf(const TPersonage& u) {
    if (u.MainAction == acMelee)
        return Role::Fighter;
    if (u.MainAction == acShoot)
        return Role::Shooter;
    if (u.MainAction == acAbilityCell)
        return Role::Caster;
    return Role::None;
}

// Working state for one rating. The steps must run in the order RateUnitStrength calls them,
// because each reads fields left by earlier ones, and D and S change meaning: first sums, then
// averages, then defence scores. U is the live unit, not a copy.
struct Rating {
    TPersonage& U;
    Role Kind;
    Fx H = 0, M = One, C = 0, Regen = 0, Poison = 0, Decay = 0, Dodge = 0, D = 0, S = 0, W = 0;
    Fx N = 0, F = 0, O = 0, P = 0;

    bool Has(TBonusType b) const { return unit_rules::Has(U, b); }
    Fx Stat(int32_t k) const { return static_cast<Fx>(StatAt(U, k)) * One; }

    // Q = v x F / 100 - P, at least 50000.
    Fx Q(Real v) const {
        // With v = 150, F = 200000 and P = 50000 this gives 300000 - 50000 = 250000. F is the
        // current value, so the result depends on when Q is called.
        Fx q = R(v * F / 100 - P);
        return q < 50000 ? 50000 : q;
    }

    // Adds the worth of the items in slots 9 and 10 to H and applies their modifiers to the live
    // unit, so later Has and Stat calls see them. RateUnitStrength undoes this at the end.
    void Consumables() {
        for (int32_t slot = 9; slot <= 10; ++slot) {
            const TItems* item = ItemOf(U.Item[slot - 1]);
            if (item == nullptr)
                continue;
            if (item->dHit > 0)
                H = R(H + static_cast<Real>(item->dHit) / 3 * One);
            // The test on WoundLimit prevents a division by zero. FullHits 60 with a limit of 3
            // adds 60 / 3 / 3, stored as 66667.
            if (item->dWound > 0 && U.WoundLimit != 0)
                H = R(H + static_cast<Real>(U.FullHits) / U.WoundLimit / 3 * One);
            if (item->dMana > 0 && Kind == Role::Caster)
                H = R(H + static_cast<Real>(item->dMana) / 4 * One);
            // A fresh set for each item keeps the first item's modifiers from being applied twice.
            TItemModifiers single;
            single.Include(U.Item[slot - 1], U.BonusSet);
            single.ApplyTo(U);
            // Each item found costs 0.75, whatever it does; SurvivalSums takes the total off both
            // averages.
            C += 7500;
        }
    }

    // Regeneration and poison are percentages of H, decay is a flat amount. All three are taken
    // from H before it changes, and are kept because SurvivalSums uses them again.
    void HealthOverTime() {
        Real r = 0;
        if (Has(TBonusType::Regeneration))
            r += V(TBonusType::Regeneration);
        if (Has(TBonusType::bRegeneration))
            r += V(TBonusType::bRegeneration);
        if (Has(TBonusType::pRegeneration))
            r += V(TBonusType::pRegeneration);
        Regen = R(r * H / 100);
        Poison = Has(TBonusType::Poisoned) ? R(V(TBonusType::Poisoned) * H / 100) : 0;
        Decay = Has(TBonusType::pDegenerate) ? R(V(TBonusType::pDegenerate) * One) : 0;
        H = R(static_cast<Real>(H) + Regen - Poison - Decay);
    }

    // Dodge holds the share of damage that still lands, not the share avoided: bonuses totalling
    // 20 give 8000.
    void DodgeChance() {
        Real e = 0;
        if (Has(TBonusType::bEvasive))
            e += V(TBonusType::bEvasive);
        if (Has(TBonusType::Evasive))
            e += V(TBonusType::Evasive);
        if (Has(TBonusType::Terrible) || Has(TBonusType::pTerrible))
            e += 6 * V(TBonusType::eFear);
        Dodge = R((100 - e) / 100 * One);
    }

    Fx RangePenalty() const { return Kind == Role::Shooter ? 50000 : Kind == Role::Caster ? 100000 : 0; }

    // w x H / damage x 10000 when the damage exceeds 50000, else w x H / 5.
    Fx Survival(int32_t w, Fx damage) const {
        // The branches meet at 50000, where both give w x H / 5. The cap also keeps zero or
        // negative damage out of the divisor. With w = 5 and H = 1000000, damage 100000 gives
        // 500000, while any damage up to 50000 gives 1000000.
        if (damage > 50000)
            return R(static_cast<Real>(w) * H / damage * One);
        return R(static_cast<Real>(w) * H / 5);
    }

    // Estimates how long H lasts against five rising attack levels, with weights 5 down to 1 so
    // that weak attacks count most. D meets base damages of 20 to 60, S of 15 to 35.
    void SurvivalSums() {
        bool special =
            Has(TBonusType::ThePhantom) || Has(TBonusType::pLifesteal) || Has(TBonusType::bInvincible);
        for (int32_t s = 1; s <= 5; ++s) {
            int32_t w = 6 - s;
            // For these units only Decay wears H down, so defences are ignored and both sums grow
            // by the same amount.
            if (special) {
                Fx gain = Decay > 50000 ? R(static_cast<Real>(w) * H / Decay * One)
                                        : R(static_cast<Real>(w) * H / 5);
                D = R(static_cast<Real>(D) + gain);
                S = R(static_cast<Real>(S) + gain);
                continue;
            }
            // Dodge already carries the scale, so the level is a plain number: s = 1 with Dodge
            // 10000 gives 200000 before the other terms. Regeneration offsets damage; poison and
            // decay add to it.
            Fx b = R(static_cast<Real>(10 * s + 10) * Dodge + Decay + Poison - Regen - Stat(6));
            if (Has(TBonusType::StrongArmor))
                b = R(b - static_cast<Real>(StatAt(U, 6)) * V(TBonusType::StrongArmor) / 200 * One);
            if (Has(TBonusType::pGuard))
                b = R(b - V(TBonusType::pGuard) / 3 * One);
            D = R(static_cast<Real>(D) + Survival(w, b));
            // Unlike b, this leaves out decay, poison and regeneration, and takes off the role's
            // RangePenalty.
            Fx t = R(static_cast<Real>(5 * s + 10) * Dodge - Stat(7) - RangePenalty());
            S = R(static_cast<Real>(S) + Survival(w, t));
        }
        // 15 is the sum of the weights. S is divided by 9 instead, so equal sums leave S the
        // higher.
        D = R(static_cast<Real>(D) / 15 - C);
        S = R(static_cast<Real>(S) / 9 - C);
        // The floor of 0.5 keeps both values positive, which Defence needs because it divides by
        // them.
        if (D < 5000)
            D = 5000;
        if (S < 5000)
            S = 5000;
    }

    // Turns the two averages into bounded scores and blends them into W.
    void Defence() {
        // Climbs towards 1 as the stat grows: 15 gives 1 - 1/2, stored as 5000, and 30 gives 8889.
        Real initiative = StatAt(U, 2) / 15.0L;
        Fx i = R((1 - 1 / (initiative * initiative * initiative + 1)) * One);
        // The exponential term stays below 7 however large D is; D = 30000 gives 7/e, stored as
        // 25752, before i is added.
        D = R(7 * std::exp(-30000.0L / D) * One + i);
        S = R(7 * std::exp(-30000.0L / S) * One + i);
        if (Kind == Role::Shooter || (Kind == Role::Fighter && Has(TBonusType::bPike)))
            D = R(D + 15000.0L);
        else if (Kind == Role::Caster)
            D = R(D + 30000.0L);
        // The weaker side counts three quarters: D = 40000 and S = 60000 give 45000.
        W = S > D ? R((3.0L * D + S) / 4) : R((3.0L * S + D) / 4);
    }

    // Splits the base attack N into O, the average that gets past armour, and P, the part armour
    // absorbs. The weapon formulas use P to work out how much of the loss a weapon wins back.
    void Attack() {
        N = Kind == Role::Fighter   ? Stat(3)
            : Kind == Role::Shooter ? Stat(4)
            : Kind == Role::Caster  ? Stat(5)
                                    : 0;
        F = N;
        if (Kind == Role::Caster) {
            // Nothing is absorbed for casters, so O is all of N and the Penetrate bonus later adds
            // zero.
            O = N;
            P = 0;
            return;
        }
        if (Kind != Role::Fighter && Kind != Role::Shooter)
            return;
        // Each band holds an armour value, its weight, and the weight times the minimum of 50000.
        // N = 200000 sums to 1450000, so O = 96667 and P = 103333.
        Fx o = 0;
        const Fx bands[5][3] = {{50000, 5, 250000},
                                {100000, 4, 200000},
                                {150000, 3, 150000},
                                {200000, 2, 100000},
                                {250000, 1, 50000}};
        for (const auto& band : bands)
            o += N - band[0] > 50000 ? (N - band[0]) * band[1] : band[2];
        O = R(static_cast<Real>(o) / 15);
        P = N - O;
    }

    // The value of a stun effect as an attack: 30 x v / 100 x 10000.
    Fx Stun(TBonusType effect) const { return R(30 * V(effect) / 100 * One); }

    // F still equals N on entry, so every Q here works from the base attack. A weapon without a
    // case leaves F unchanged.
    void FighterWeapon() {
        uint8_t weapon = U.UnitBonus[2];
        Real v = ValueOf(weapon);
        // BackStrike is merged into the sword's percentage here, which is why AttackBonuses skips
        // it for bSword.
        Real swordV = V(TBonusType::bSword) + (Has(TBonusType::BackStrike) ? V(TBonusType::BackStrike) : 0);
        bool stun = Has(TBonusType::StunBlow);
        switch (static_cast<TBonusType>(weapon)) {
        case TBonusType::bSword:
            F = R(1.5L * Q(swordV) + O);
            break;
        case TBonusType::bAxe:
            // Wins back v percent of P: N = 200000, P = 103333 and v = 40 give 138000.
            F = R(F - (1 - v / 100) * P);
            break;
        case TBonusType::bCrowbill:
            // Cubing leaves the loss after three successive cuts: v = 50 loses only an eighth of
            // P.
            F = R(F - std::pow(1 - v / 100, 3) * P);
            break;
        case TBonusType::bMace:
            F = R(static_cast<Real>(stun ? Stun(TBonusType::eStunedMedium) : Stun(TBonusType::eStunedLight)) +
                  O);
            break;
        case TBonusType::bPitchfork:
            F = R(static_cast<Real>(O) + Q(v) + 50000);
            break;
        case TBonusType::bSpear:
        case TBonusType::bPike:
            F = R(Q(v) / 3.0L + O);
            break;
        case TBonusType::bLongSword:
            F = R(1.25L * Q(v) + O);
            break;
        case TBonusType::bHalberd:
            F = R(F - (1 - v / 100) * P + 50000);
            break;
        case TBonusType::bHammer:
            F = R(static_cast<Real>(stun ? Stun(TBonusType::eStunedHeavy) : Stun(TBonusType::eStunedMedium)) +
                  O);
            break;
        case TBonusType::bLance:
            F = R(0.5L * v * F / 100 + O);
            if (Has(TBonusType::pRammingAttack) || Has(TBonusType::tTournamentHero))
                F = R(F * 1.25L);
            break;
        case TBonusType::bSpectral:
            F = R(3.0L * F);
            break;
        case TBonusType::bSwordDagger:
            F = R((1.5L * Q(swordV) + O) * 1.3L);
            break;
        case TBonusType::bAxeDagger:
            // Dagger pairs read the value of the single weapon, not their own v, and scale the
            // whole result by 1.3.
            F = R((F - (1 - V(TBonusType::bAxe) / 100) * P) * 1.3L);
            break;
        case TBonusType::bCrowbillDagger:
            F = R((F - std::pow(1 - V(TBonusType::bCrowbill) / 100, 2) * P) * 1.3L);
            break;
        case TBonusType::bMaceDagger: {
            Real stunValue = stun ? V(TBonusType::eStunedMedium) : V(TBonusType::eStunedLight);
            F = R((1.25L * 30 * stunValue / 100 * One + O) * 1.3L);
            break;
        }
        default:
            break;
        }
    }

    void ShooterWeapon() {
        if (U.UnitBonus[2] == Ord(TBonusType::bBow))
            F = R(2.0L * F);
        else if (U.UnitBonus[2] == Ord(TBonusType::bArbalet))
            F = R(F + 12 * V(TBonusType::bArbalet) / 100 * One);
    }

    void AttackBonuses();
};

// Order matters: a factor on F also scales whatever was added before it. Bonuses to the unit as a
// whole go into M, which multiplies the final sum.
void Rating::AttackBonuses() {
    bool caster = Kind == Role::Caster;
    uint8_t weapon = U.UnitBonus[2];
    Real vampire = (Has(TBonusType::VampireBat) ? V(TBonusType::VampireBat) : 0) +
                   (Has(TBonusType::bVampire) ? V(TBonusType::bVampire) : 0);
    if (vampire > 0)
        F = R((vampire / 100 + 1) * F);
    if (Has(TBonusType::PoisonStrike) || Has(TBonusType::pPoisonStrike))
        F = R(F + 60 * V(TBonusType::ePoison) / 100 * One);
    Real k = (Has(TBonusType::tFencingMaster) ? V(TBonusType::tFencingMaster) : 0) +
             (Has(TBonusType::CounterBlow) ? V(TBonusType::CounterBlow) : 0);
    if (k > 0)
        F = R(Q(k) / 3.0L + F);
    if (Has(TBonusType::BackStrike) && weapon != Ord(TBonusType::bSword))
        F = R(1.5L * Q(V(TBonusType::BackStrike)) + F);
    if (Has(TBonusType::Penetrate))
        F = R(F + static_cast<Real>(N - O) * V(TBonusType::Penetrate) / 100);
    // Mace and hammer already counted StunBlow in FighterWeapon.
    if (Has(TBonusType::StunBlow) && weapon != Ord(TBonusType::bMace) && weapon != Ord(TBonusType::bHammer))
        F = R(static_cast<Real>(F) + Stun(TBonusType::eStunedLight));
    if ((Has(TBonusType::NightFight) || Has(TBonusType::pNightFight)) && Kind == Role::Shooter)
        F = R((4 * V(TBonusType::eDarkness) / 200 + 1) * F);
    if (!caster) {
        if (Has(TBonusType::MagicWeapon))
            F = R(F + V(TBonusType::MagicWeapon) * N / 100);
        if (Has(TBonusType::SilverWeapon))
            F = R(F + V(TBonusType::SilverWeapon) * N / 500);
        if (Has(TBonusType::BlessedWeapon))
            F = R(F + V(TBonusType::BlessedWeapon) / 4 * One);
    }
    if (Has(TBonusType::StrongHelm))
        F = R((V(TBonusType::eStunedLight) / 400 + 1) * F);
    // F is the divisor, hence the zero test. A value of 5 with F = 200000 gives g = 1.25, and M
    // grows by 1.5625.
    if (caster && (Has(TBonusType::PowerRecovering) || Has(TBonusType::pPowerRecovering)) && F != 0) {
        Real g = V(TBonusType::PowerRecovering) / F * One + 1;
        M = R(g * g * M);
    }
    if (Has(TBonusType::Fearless) || Has(TBonusType::pFearless))
        F = R((6 * V(TBonusType::eFear) / 600 + 1) * F);
    if (Has(TBonusType::ProtectExplosion))
        M = R(M * 1.001L);
    if (Has(TBonusType::pRedneck))
        F = R(F + V(TBonusType::pRedneck) * One);
    if (Has(TBonusType::pNoble))
        M = R((V(TBonusType::pNoble) / 400 + 1) * M);
    if (Has(TBonusType::pMarauder))
        M = R(M * 1.001L);
    // Survival is already computed, so this H reaches only the final sum.
    if (Has(TBonusType::Ambush) || Has(TBonusType::pAmbush))
        H = R(H + V(TBonusType::pAmbush) * N / 100);
    for (TBonusType b :
         {TBonusType::bQuake, TBonusType::pCounterSpear, TBonusType::pPowerfulStrike, TBonusType::pAimedShot,
          TBonusType::pPiercingShot, TBonusType::pCloseShot, TBonusType::pParry, TBonusType::pCover,
          TBonusType::pDefense, TBonusType::bMeditation})
        if (Has(b)) {
            // The break grants the factor once, however many of the listed bonuses the unit has.
            M = R(M * 1.05L);
            break;
        }
    if (!caster && Has(TBonusType::pBloodRage))
        F = R(1.25L * F);
    if (Has(TBonusType::pRammingAttack) && weapon == Ord(TBonusType::bLance))
        F = R(1.25L * F);
    if (Has(TBonusType::pSuppressionWill))
        M = R(M * 1.001L);
    if (Has(TBonusType::pGodWarrior))
        F = R(static_cast<Real>(F) + Stat(8));
    if (Has(TBonusType::pPreacher))
        M = R(M * 1.05L);
    if (Has(TBonusType::pUngodly))
        M = R(M * 1.05L);
    if (weapon == Ord(TBonusType::bLance)) {
        Real t = Has(TBonusType::tTournamentHero) ? 2 : 0;
        Real s = Has(TBonusType::Stability) ? V(TBonusType::Stability) : 0;
        M = R(((t + s) / 10 + 1) * M);
    }
}

// The negated test also turns NaN into 0.
uint16_t Clamp16u(Real value) {
    if (!(value > 0))
        return 0;
    return value >= 65535 ? 65535 : static_cast<uint16_t>(RoundToInt64(value));
}

} // namespace

// Writes Strength and StrengthWithItems and leaves BonusSet and Stat as they were. A unit whose
// first stat is not positive rates zero on both.
void RateUnitStrength(TPersonage& unit) {
    if (unit.Stat[0] <= 0) {
        unit.Strength = 0;
        unit.StrengthWithItems = 0;
        return;
    }
    // Consumables changes both of these, so they are saved before it runs.
    ByteSet<26> savedSet = unit.BonusSet;
    int16_t savedStat[8];
    std::memcpy(savedStat, unit.Stat, sizeof(savedStat));

    Rating r{unit, RoleOf(unit)};
    r.H = static_cast<Fx>(unit.Stat[0]) * One;
    r.Consumables();
    if (unit.Nature != Ord(TNature::Undead))
        r.H = R(static_cast<Real>(r.H) + r.Stat(8));
    r.HealthOverTime();
    r.DodgeChance();
    r.SurvivalSums();
    r.Defence();
    r.Attack();
    if (r.Kind == Role::Fighter)
        r.FighterWeapon();
    else if (r.Kind == Role::Shooter)
        r.ShooterWeapon();
    r.AttackBonuses();

    // F x W and H x One both carry the scale twice and M adds a third, which 1e12 removes; the
    // multiplier is in tenths. F = 200000, W = 45000, H = 1000000, M = One and a multiplier of 10
    // give 90 + 100 = 190.
    Real strength = (static_cast<Real>(r.F) * r.W + static_cast<Real>(r.H) * One) * r.M *
                    unit.StrengthMultipler / 10 / 1e12L;
    unit.Strength = Clamp16u(strength);
    Real withItems = unit.Strength;
    for (int32_t slot = 0; slot < 14; ++slot)
        if (unit.Item[slot] != 0)
            if (const TItems* item = ItemOf(unit.Item[slot]))
                withItems += item->Strength / 10;
    unit.StrengthWithItems = Clamp16u(withItems);

    // Without this, every new rating would add the consumables' modifiers again.
    unit.BonusSet = savedSet;
    std::memcpy(unit.Stat, savedStat, sizeof(savedStat));
}
