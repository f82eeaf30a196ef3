// The unit queries of the battle rules and the unit snapshots.
#include "game/battle/unit_queries.h"

#include "engine/records.h"
#include "game/battle/battle_error.h"
#include "game/battle/battle_field.h"
#include "game/battle/battle_unit.h"

#include <cmath>
#include <string>

namespace {

// Answers what a battle rule may ask about a unit, and measures what a change did to it.
// Parameters and bonuses come from the active copy for the unit named by ActingArmy and ActingUnit
// and from the current values for other units. A spell value runs from CheckedSpell through
// TermsOf and EffectChange to FinalRound, in integers scaled by 10,000, so intermediate fractions
// are kept to four decimals. For a measured change, TakeUnitSnapshot comes first, the extras are
// added after it because it resets the snapshot, and MakeUnitChange compares last.
constexpr int64_t One = 10000; // 1.0 in the fixed point of the rules

// ActingArmy 0 means that no unit is acting; the test above 0 keeps a query for army 0 from
// matching that idle state.
bool IsActing(const TBattleState& state, int32_t army, int32_t unit) {
    return state.ActingArmy > 0 && state.ActingArmy == army && state.ActingUnit == unit;
}

// n / 10,000 to the nearest integer, halves to even, in integers: the same as RoundToInt64 of the
// quotient worked out in long double, which lies within 2^-15 of the true one (below 2^50), while a
// quotient that is not a half lies at least 10^-4 from every half.
int64_t DivideByOne(int64_t n) {
    // Division truncates toward zero and the remainder has the sign of n, so the correction steps
    // away from zero on both sides. 25,000 gives q = 2 with an exact half and stays 2; 35,000
    // gives 3, which is odd, and becomes 4; -35,000 becomes -4.
    int64_t q = n / One;
    const int64_t twice = 2 * (n % One);
    if (twice > One || (twice == One && (q & 1) != 0))
        ++q;
    else if (twice < -One || (twice == -One && (q & 1) != 0))
        --q;
    return q;
}

// x x y in fixed point, both x 10,000, taken to the nearest integer. A product within 64 bits is exact
// in long double too.
int64_t FixMul(int64_t x, int64_t y) {
    // On overflow the product holds only the wrapped low bits, so it is dropped and the result
    // worked out again in long double. In the usual case 1.5 x 2 is 15,000 * 20,000 / 10,000 =
    // 30,000.
    int64_t product = 0;
    if (!__builtin_mul_overflow(x, y, &product))
        return DivideByOne(product);
    return RoundToInt64(static_cast<long double>(x) * static_cast<long double>(y) / One);
}

int64_t Fix(long double value) {
    return RoundToInt64(value * One);
}

// The spell of a spell book place, nullptr when the place is empty or names no spell of the table.
const TSpell* SpellOfSlot(const TPersonage& u, int32_t slot) {
    // Places count from 1 while the array counts from 0. A place out of range throws, also through
    // GetManaCost and CanUseAbility, whereas an empty one is an ordinary nullptr.
    if (slot < 1 || slot > 7)
        throw EBattleError("spell book place " + std::to_string(slot) + " outside 1..7");
    return u.SpellBook[slot - 1][0] > 0 ? Spells.Find(u.SpellBook[slot - 1][0]) : nullptr;
}

// The parameter that an effect kind acts on, 0 when none.
int32_t EffectParameter(TSpellEffect kind, uint8_t targetAction, int32_t defenceSelector) {
    switch (kind) {
    case TSpellEffect::eHit:
    case TSpellEffect::eCure:
    case TSpellEffect::eDamage:
        return prHits;
    case TSpellEffect::eWillLifeSteal:
    case TSpellEffect::eWillManaSteal:
    case TSpellEffect::eWill:
        return prWill;
    case TSpellEffect::eInitiative:
        return prInitiative;
    case TSpellEffect::eAttack:
        // The general attack effect follows the weapon action of the target, not of the caster.
        // For a target that neither strikes nor shoots there is no parameter, and the effect is
        // then worked out from a value of 0.
        return targetAction == acMelee ? prAttackBlow : targetAction == acShoot ? prAttackShot : 0;
    case TSpellEffect::eAttackBlow:
        return prAttackBlow;
    case TSpellEffect::eAttackShot:
        return prAttackShot;
    case TSpellEffect::eMagicPower:
        return prMagicPower;
    case TSpellEffect::eDefense:
        return prDefense;
    case TSpellEffect::eProtect:
        return prProtect;
    case TSpellEffect::eDefenseAll:
        return defenceSelector == prDefense ? prDefense : prProtect;
    default:
        return 0;
    }
}

// A, B and C are the plain table numbers, while F and SlotFactor are already scaled by 10,000; A
// and B must be multiplied by One before they meet the scaled terms in FixMul.
struct TEffectTerms {
    TSpellEffect Kind;
    int64_t A, B, C;
    uint8_t Bonus;
    int64_t F;          // power ^ (ResultMultiply / 100), x 10,000
    int64_t SlotFactor; // 1 + slot value / 100, x 10,000
};

// Neighbour cells of the target that hold a unit of its own army.
int32_t OwnNeighbours(const TBattleState& state, int32_t army, int32_t unit) {
    TCellPos from = UnitCell(state.Unit(army, unit));
    int32_t n = 0;
    for (int32_t d = 1; d <= 6; ++d) {
        TCellPos c;
        if (GetCellInDirection(state, from, d, c) && CellHasUnitOf(state, army, c, acNone, relOwn))
            ++n;
    }
    return n;
}

// The value of one effect on a parameter of value p, x 10,000 before the final rounding.
int64_t EffectChange(const TBattleState& state, const TEffectTerms& t, int64_t p, int32_t targetArmy,
                     int32_t targetUnit) {
    // A above 0 names a level to reach, and B and C are then ignored. With A = 30, F and
    // SlotFactor 1.0, a parameter of 20 changes by +10 and one of 40 by -10.
    int64_t pf = p * One;
    if (t.A > 0)
        return FixMul(FixMul(t.A * One, t.F), t.SlotFactor) - pf;
    int64_t b = FixMul(t.B * One, t.F);
    if (t.Kind == TSpellEffect::eCure) {
        // A plain cure also heals by the target's will. The sum is cut at 0, so a negative will
        // can cancel the cure but not turn it into damage.
        if (t.Bonus == Ord(TBonusType::NoBonus)) {
            b += static_cast<int64_t>(GetUnitParam(state, targetArmy, targetUnit, prWill)) * One;
            if (b < 0)
                b = 0;
        } else if (t.Bonus == Ord(TBonusType::eCureCircle)) {
            int64_t n = OwnNeighbours(state, targetArmy, targetUnit);
            // Each neighbour of the target's own army adds a percentage of p. With p = 50, two
            // neighbours and a bonus value of 10, b grows by 50 * 2 * 10 / 100 = 10.
            b += Fix(static_cast<long double>(p) * n * BV(TBonusType::eCureCircle) / 100.0L);
        }
        return FixMul(b, t.SlotFactor);
    }
    int64_t grow = One + Fix(static_cast<long double>(t.C) * static_cast<long double>(t.F) / One / 100.0L);
    // The slot factor scales the change alone, which is why pf is subtracted first. With p = 40, B
    // = 10, C = 20, F = 1.0 and a slot value of 50: (50 * 1.2 - 40) * 1.5 = 30.
    return FixMul(FixMul(pf + b, grow) - pf, t.SlotFactor);
}

int32_t FinalRound(int64_t fixedValue) {
    // The limits are applied while the value still has 64 bits; narrowing first would wrap a huge
    // effect into an unrelated number.
    int64_t v = DivideByOne(fixedValue);
    return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

} // namespace

int32_t GetUnitParam(const TBattleState& state, int32_t army, int32_t unit, int32_t parameter) {
    const TPersonage& u = state.Unit(army, unit);
    bool acting = IsActing(state, army, unit);
    if (parameter == prAttack) {
        switch (u.MainAction) {
        case acMelee:
            parameter = prAttackBlow;
            break;
        case acShoot:
            parameter = prAttackShot;
            break;
        case acAbilityCell:
            parameter = prMagicPower;
            break;
        default:
            return 0;
        }
    }
    return acting ? ActiveParamValue(u, parameter) : CurrentParam(u, parameter);
}

bool UnitHasBonus(const TBattleState& state, int32_t army, int32_t unit, uint8_t bonus) {
    const TPersonage& u = state.Unit(army, unit);
    if (bonus >= 208)
        return false;
    return IsActing(state, army, unit) ? u.ActiveBonuses.Has(bonus) : u.BonusSet.Has(bonus);
}

int32_t GetUnitHealth(const TBattleState& state, int32_t army, int32_t unit) {
    const TPersonage& u = state.Unit(army, unit);
    // The test is on the state and not on this unit, unlike the two queries above. WorkingHealth
    // must therefore be valid for any unit that is asked about while some other unit is acting.
    return state.ActingArmy > 0 ? u.WorkingHealth : u.CurHits;
}

namespace {

// TermsOf indexes the effect arrays with effect - 1 and does no checks of its own, so the spell
// and effect numbers have to pass through here first.
const TSpell& CheckedSpell(int32_t spell, int32_t effect) {
    const TSpell* found = Spells.Find(spell);
    if (found == nullptr)
        throw EBattleError("spell " + std::to_string(spell) + " outside the spell table");
    if (effect < 1 || effect > 3)
        throw EBattleError("spell effect " + std::to_string(effect) + " outside 1..3");
    return *found;
}

TEffectTerms TermsOf(const TSpell& s, int32_t effect, int32_t power, int32_t slotValue) {
    size_t e = static_cast<size_t>(effect - 1);
    TEffectTerms t;
    t.Kind = static_cast<TSpellEffect>(s.Effect[e]);
    t.A = s.EffectA[e];
    t.B = s.EffectB[e];
    t.C = s.EffectC[e];
    t.Bonus = s.EffectBonus[e];
    // ResultMultiply is the exponent in percent: power 16 with 50 gives 16 ^ 0.5 = 4, stored as
    // 40,000. With 0 the factor is 1.0 whatever the power.
    t.F = Fix(std::pow(static_cast<long double>(power), static_cast<long double>(s.ResultMultiply) / 100.0L));
    t.SlotFactor = One + Fix(static_cast<long double>(slotValue) / 100.0L);
    return t;
}

} // namespace

int32_t SpellEffectValueFor(const TBattleState& state, int32_t spell, int32_t effect, int32_t power,
                            int32_t slotValue, int32_t targetArmy, int32_t targetUnit, int32_t parameter) {
    TEffectTerms t = TermsOf(CheckedSpell(spell, effect), effect, power, slotValue);
    // Parameter 0 must not be passed on: here it means no parameter, but GetUnitParam takes it for
    // the attack chosen by MainAction.
    int64_t value = parameter > 0 ? GetUnitParam(state, targetArmy, targetUnit, parameter) : 0;
    return FinalRound(EffectChange(state, t, value, targetArmy, targetUnit));
}

int32_t SpellEffectValue(const TBattleState& state, int32_t spell, int32_t effect, int32_t power,
                         int32_t slotValue, int32_t targetArmy, int32_t targetUnit, int32_t defenceSelector) {
    TEffectTerms t = TermsOf(CheckedSpell(spell, effect), effect, power, slotValue);
    if (t.Kind == TSpellEffect::eTotal) {
        // Each parameter is rounded before it is added, so the total equals the sum of the whole
        // changes: two changes of 1.4 make 2, not 3.
        int64_t sum = 0;
        for (int32_t p = prHits; p <= prWill; ++p)
            sum += FinalRound(EffectChange(state, t, GetUnitParam(state, targetArmy, targetUnit, p),
                                           targetArmy, targetUnit));
        return static_cast<int32_t>(sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : sum);
    }
    uint8_t targetAction = state.Unit(targetArmy, targetUnit).MainAction;
    int32_t p = EffectParameter(t.Kind, targetAction, defenceSelector);
    int64_t value = p > 0 ? GetUnitParam(state, targetArmy, targetUnit, p) : 0;
    return FinalRound(EffectChange(state, t, value, targetArmy, targetUnit));
}

int32_t GetManaCost(const TBattleState& state, int32_t army, int32_t unit, int32_t slot, int32_t targetArmy,
                    int32_t targetUnit) {
    const TPersonage& u = state.Unit(army, unit);
    const TSpell* spell = SpellOfSlot(u, slot);
    int64_t cost = spell != nullptr ? spell->CostMana : 0;
    if (targetArmy > 0 && spell != nullptr && !spell->MassEffect) {
        // A foreign target's will raises the price and an own target's will lowers it. The current
        // value is read even for the acting unit, so a trial does not alter the price.
        int32_t will = CurrentParam(state.Unit(targetArmy, targetUnit), prWill);
        cost += targetArmy != army ? will : -will;
    }
    if (WeaponKind(u) == Ord(TBonusType::bBook))
        cost = RoundToInt64(static_cast<long double>(cost) * (1.0L - BV(TBonusType::bBook) / 100.0L));
    // The discounts multiply instead of adding up, and this one holds for the streamed place
    // alone. A cost of 20 against an enemy with will 5 is 25; a book of 20% makes it 20, and a
    // count of 3 at 10% each makes it 14.
    if (HasBonus(u, TBonusType::tStream) && u.StreamSlot == slot)
        cost = RoundToInt64(static_cast<long double>(cost) * (1.0L - static_cast<long double>(u.StreamCount) *
                                                                         BV(TBonusType::tStream) / 100.0L));
    // The minimum comes last, because an ally's will or a large stream count can push the cost to
    // 0 or below.
    if (cost < state.Rules.MinManaCost)
        cost = state.Rules.MinManaCost;
    return static_cast<int32_t>(cost > INT32_MAX ? INT32_MAX : cost);
}

bool CanUseAbility(const TBattleState& state, int32_t army, int32_t unit, int32_t slot, int32_t targetArmy,
                   int32_t targetUnit) {
    const TPersonage& u = state.Unit(army, unit);
    // The empty place needs its own test: GetManaCost still returns the minimum cost for it, which
    // the unit may well be able to pay.
    if (SpellOfSlot(u, slot) == nullptr)
        return false;
    return GetManaCost(state, army, unit, slot, targetArmy, targetUnit) <= u.CurMana;
}

void TakeUnitSnapshot(const TBattleState& state, int32_t army, int32_t unit, TUnitSnapshot& snapshot) {
    // Clearing before the early return means that a reused snapshot keeps nothing old, and that
    // army or unit 0 yields an empty one.
    snapshot = TUnitSnapshot();
    if (army <= 0 || unit <= 0)
        return;
    const TPersonage& u = state.Unit(army, unit);
    snapshot.Health = u.CurHits;
    snapshot.Mana = u.CurMana;
    snapshot.Horse = u.Mounted;
    ReadParamBlock(u, TParamBlock::Current, snapshot.Params);
    for (int32_t k = 0; k < 5; ++k)
        snapshot.EffectSpells[k] = u.RunningEffects[k][0];
    snapshot.Bonuses = u.BonusSet;
}

void MakeUnitChange(const TBattleState& state, const TUnitSnapshot& snapshot, int32_t army, int32_t unit,
                    TUnitChange& change) {
    change = TUnitChange();
    if (army <= 0 || unit <= 0)
        return;
    const TPersonage& u = state.Unit(army, unit);
    for (int32_t c = 0; c < 8; ++c)
        change.ParamDelta[c] = u.Stat[c] - snapshot.Params[c];
    change.HealthDelta = u.CurHits - snapshot.Health;
    change.ManaDelta = u.CurMana - snapshot.Mana;
    // Gained bonuses are those in the active set now that were not in BonusSet at the snapshot:
    // active bits 0110 against 0011 leave 0100.
    for (size_t i = 0; i < sizeof(change.BonusesGained.Bits); ++i)
        change.BonusesGained.Bits[i] =
            static_cast<uint8_t>(u.ActiveBonuses.Bits[i] & ~snapshot.Bonuses.Bits[i]);
    // Lost bonuses are not found by comparing sets; they are exactly those reported through
    // AddSnapshotBonus since the snapshot was taken.
    change.BonusesLost = snapshot.ExtraBonuses;
    change.PutOut = u.WorkingHealth == 0 ? 1 : 0;
    for (int32_t k = 0; k < 5; ++k) {
        // This is a difference of numbers, not a flag: a place going from 0 to 12 gives 12, from
        // 12 to 0 gives -12, and an unchanged one gives 0.
        change.EffectDelta[k] = u.RunningEffects[k][0] - snapshot.EffectSpells[k];
        change.EffectBefore[k] = snapshot.ExtraEntries[k];
    }
}

void AddSnapshotBonus(TUnitSnapshot& snapshot, uint8_t bonus) {
    if (bonus < 208)
        snapshot.ExtraBonuses.Include(bonus);
}

// An entry of 0 counts as free, so adding 0 takes up no room, while a repeated value takes another
// entry.
void AddSnapshotEntry(TUnitSnapshot& snapshot, int32_t value) {
    for (int32_t& entry : snapshot.ExtraEntries)
        if (entry == 0) {
            entry = value;
            return;
        }
}
