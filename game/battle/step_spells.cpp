// ResolveAction's spells on one unit and the potions of the belt.
#include "engine/records.h"
#include "game/battle/battle_unit.h"
#include "game/battle/combat_resolution.h"
#include "game/battle/step_effects.h"
#include "game/battle/step_effects_parts.h"
#include "game/battle/unit_queries.h"
#include "game/battle/unit_state.h"
#include "game/core/bonus_spells.h"
#include "game/core/items.h"
#include "game/core/unit_rules.h"

#include <algorithm>

namespace {

using B = TBonusType;
using E = TSpellEffect;

// ResolveItem writes at index UsedItemsCount, so it refuses a potion once this many have been
// used.
constexpr int32_t UsedItemsMax = 4;

bool Holds(const TPersonage& u, B bonus) {
    return HasBonus(u, bonus);
}

// The running effects whose spell passes the test are emptied.
template <class Test> void RemoveRunningEffects(TPersonage& u, Test test) {
    // A 0 in effect[0] marks a free place, which ResolveSpell looks for when it stores a new
    // spell. BonusSet is not touched here.
    for (auto& effect : u.RunningEffects) {
        const TSpell* spell = effect[0] > 0 ? Spells.Find(effect[0]) : nullptr;
        if (spell != nullptr && test(*spell))
            effect[0] = effect[1] = effect[2] = effect[3] = 0;
    }
}

bool GrantsAny(const TSpell& spell, std::initializer_list<B> bonuses) {
    for (uint8_t b : spell.EffectBonus)
        for (B wanted : bonuses)
            if (b == Ord(wanted))
                return true;
    return false;
}

// ArmorDamage after corrosion of strength f (x 10,000) and the bonus value of eRust.
int64_t Corroded(int64_t armorDamage, int64_t f) {
    // f = 10000 with a bonus value of 30 keeps 7000 of the armour: damage 0 becomes 3000, and a
    // second cast gives 5100. Like crowbill blows, corrosion takes a share of what is left.
    long double keep = 10000.0L - static_cast<long double>(f) * BV(B::eRust) / 100.0L;
    return RoundToInt64((100000000.0L - keep * static_cast<long double>(10000 - armorDamage)) / 10000.0L);
}

// The cure rules that follow healing of the unit: eCureAndMove gives it one more action, eEvilEye
// paralyses it.
void AfterCure(TPersonage& u) {
    // The order decides for a unit with both bonuses: the action granted here is taken away again
    // by eEvilEye. An action is added only if none is left.
    if (Holds(u, B::eCureAndMove)) {
        u.CureMoveFlag = 1;
        if (u.ActionsLeft == 0)
            u.ActionsLeft = 1;
    }
    if (Holds(u, B::eEvilEye)) {
        u.ParalysisTurns = 1;
        u.ActionsLeft = 0;
    }
}

// One cast on one target. ResolveSpell fills in the inputs, then runs ByKind and ByBonus for each
// effect of the spell; both add to Size, Outcome and HealthSpell, which ResolveSpell reads at the
// end. Code keeps the cast's original code throughout.
struct TSpellCast {
    TBattleState& S;
    int32_t AA, AU, TA, TU;
    uint8_t Code;
    int32_t Spell, Value, Power, Turns;
    uint8_t Outcome = acNone; // the last ChangeUnitHealth result on the target
    bool HealthSpell = false; // an effect that books its own experience through the health change
    int64_t Size = 0;

    TPersonage& Target() { return S.Unit(TA, TU); }

    void Health(int32_t delta) {
        uint8_t r = ChangeUnitHealth(S, TA, TU, delta, Code, AA, AU);
        // A later effect that changes nothing must not erase an earlier outcome such as a kill;
        // any other later outcome replaces it.
        if (Outcome == acNone || r != acNone)
            Outcome = r;
    }

    // Effects are numbered from 1. A negative v harms the target and a positive one helps it,
    // while Size counts the opposite way: damage adds, a cure subtracts.
    void ByKind(const TSpell& spell, int32_t e) {
        E kind = static_cast<E>(spell.Effect[static_cast<size_t>(e - 1)]);
        uint8_t bonus = spell.EffectBonus[static_cast<size_t>(e - 1)];
        int32_t v = SpellEffectValue(S, Spell, e, Power, Value, TA, TU, 0);
        TPersonage& t = Target();
        switch (kind) {
        case E::eHit:
            // Moves the hit stat itself. When it drops, Size counts just the health above the new
            // value: stat 20, health 18 and v = -5 give 3. With health 12 the size is 0 and the
            // health change is skipped.
            if (v != 0) {
                HealthSpell = true;
                t.Stat[0] = SaturateToInt16(static_cast<int64_t>(t.Stat[0]) + v);
                int32_t size = v > 0 ? v : std::max(0, t.CurHits - t.Stat[0]);
                Size += size;
                if (size != 0)
                    Health(v);
            }
            break;
        case E::eCure:
            HealthSpell = true;
            Size += -v;
            Health(v);
            if (v != 0)
                AfterCure(Target());
            break;
        case E::eDamage: {
            int32_t size = -v;
            // This strike ignores v and grows with the caster's power: power 50 and a bonus value
            // of 20 give 1.5 * 20 = 30. Under any code but the two enemy ones it does nothing.
            if (bonus == Ord(B::eStrikeCircle)) {
                if (Code != acAbilityEnemy && Code != acEnemyInstantly)
                    break;
                size = static_cast<int32_t>(
                    RoundToInt64((static_cast<long double>(Power) / 100.0L + 1.0L) * BV(B::eStrikeCircle)));
            }
            Size += size;
            // If the health did not move, HealthSpell stays as it was, so ResolveSpell can still
            // credit the cast.
            int32_t before = t.CurHits;
            Health(-size);
            if (Target().CurHits != before)
                HealthSpell = true;
            break;
        }
        case E::eWillLifeSteal:
            // The caster is healed by the amount the target loses, and before the target is
            // struck. When v is not negative, neither is touched.
            if (-v >= 1) {
                Size += -v;
                ChangeUnitHealth(S, AA, AU, -v, Code, 0, 0);
                Health(v);
            }
            break;
        case E::eDefense:
            if (bonus == Ord(B::eRust))
                t.ArmorDamage = Corroded(t.ArmorDamage, EffectStrengthFactor(S, TA, TU, B::eRust));
            break;
        case E::eRemoveCurse:
            // Besides the curses running as spells, this ends stun, fear, poison and paralysis,
            // whatever caused them.
            RemoveRunningEffects(t, [](const TSpell& s) { return s.CurseSpell; });
            t.StunTurns = 0;
            t.FearTurns = 0;
            t.PoisonMark = 0;
            t.ParalysisTurns = 0;
            break;
        case E::eRemoveBless:
            RemoveRunningEffects(t, [](const TSpell& s) { return s.BlessSpell; });
            break;
        case E::eKnockOut:
            // With no charges left, HorseRule puts the horse away at once; Outcome is passed as
            // its code, so the switch shows as the result of the spell.
            t.LanceCharges = 0;
            steps::HorseRule(S, AA, AU, TA, TU, Outcome, false);
            break;
        case E::eExorcism:
            RemoveRunningEffects(t, [](const TSpell& s) {
                return GrantsAny(s, {B::eDemoniac, B::eEvilProtect, B::eBloodyRage, B::eRevenge});
            });
            break;
        case E::eImmediatelyAttack:
            t.CureMoveFlag = 1;
            if (t.ActionsLeft == 0)
                t.ActionsLeft = 1;
            break;
        default:
            break;
        }
    }

    // Runs after ByKind for the same effect and looks at its bonus instead of its kind, so one
    // effect may act in both.
    void ByBonus(int32_t e, uint8_t bonus) {
        TPersonage& t = Target();
        if (bonus == Ord(B::ProtectExplosion)) {
            HealthSpell = true;
            int32_t v = SpellEffectValue(S, Spell, e, Power, Value, TA, TU, 0);
            Size += -v;
            Health(v);
        } else if (bonus == Ord(B::eInsanity)) {
            // InsanityTurns is a byte, hence the clamp to 255.
            S.Record(TA, TU).InsanityTurns = static_cast<uint8_t>(std::clamp(Turns, 0, 255));
        } else if (bonus == Ord(B::eFear)) {
            t.FearTurns = Turns;
        } else if (bonus == Ord(B::eWillLost)) {
            // Will absorbs the effect: an effect of -12 against will 5 leaves -7, so 7 damage,
            // while will 12 or more leaves nothing to take.
            int32_t v =
                SpellEffectValueFor(S, Spell, e, Power, Value, TA, TU, prWill) + CurrentParam(t, prWill);
            if (-v > 0) {
                Size += -v;
                Health(v);
            }
        } else if (bonus == Ord(B::eCourage)) {
            t.FearTurns = 0;
        } else if (bonus == Ord(B::eInvalid)) {
            t.InvalidTurns = static_cast<uint8_t>(t.InvalidTurns + 1);
        }
    }
};

} // namespace

namespace steps {

// A slot outside the book or an unknown spell ends with acNone before anything changes, and no
// experience is credited.
int32_t ResolveSpell(TBattleState& state, int32_t aa, int32_t au, uint8_t& code, int32_t slot, int32_t ta,
                     int32_t tu) {
    if (slot < 1 || slot > 7) {
        code = acNone;
        return 0;
    }
    const TPersonage& a = state.Unit(aa, au);
    const TSpell* spell = a.SpellBook[slot - 1][0] > 0 ? Spells.Find(a.SpellBook[slot - 1][0]) : nullptr;
    if (spell == nullptr) {
        code = acNone;
        return 0;
    }
    // Power starts as the caster's present mana and a wand adds to it, so the same spell weakens
    // as the mana runs down.
    TSpellCast c{state,     aa, au, ta, tu, code, a.SpellBook[slot - 1][0], a.SpellBook[slot - 1][1],
                 a.CurMana, 0};
    if (WeaponKind(a) == Ord(B::bWand))
        c.Power += BV(B::bWand);
    // A staff lengthens lasting spells by a turn, 3 to 4; an instant spell stays at 0.
    c.Turns = spell->Time + (spell->Time > 0 && WeaponKind(a) == Ord(B::bStaff) ? 1 : 0);

    TPersonage& t = state.Unit(ta, tu);
    // Takes the first free place. If all are taken, the spell is not recorded as running, but its
    // effects below are still applied.
    if (spell->Time > 0 && code != acEnemyInstantly)
        for (auto& effect : t.RunningEffects)
            if (effect[0] == 0) {
                effect[0] = c.Spell;
                effect[1] = c.Value;
                effect[2] = c.Power;
                effect[3] = c.Turns;
                break;
            }
    for (int32_t e = 1; e <= 3; ++e) {
        uint8_t kind = spell->Effect[static_cast<size_t>(e - 1)];
        if (kind == 0)
            continue;
        uint8_t bonus = spell->EffectBonus[static_cast<size_t>(e - 1)];
        // Included before the effect is worked out, so ByKind and ByBonus already meet the target
        // with its new bonus.
        if (bonus != 0 && bonus <= 207)
            state.Unit(ta, tu).BonusSet.Include(bonus);
        c.ByKind(*spell, e);
        c.ByBonus(e, bonus);
    }
    // Health effects get their credit through ChangeUnitHealth; this books the others, so that one
    // cast is not credited twice.
    if (!c.HealthSpell)
        ExperienceCredit(state, aa, au, 0, tu, ta);
    // A kill, a fall from the horse or a higher outcome takes precedence over the plain cursed or
    // blessed result. With none of these, acEnemyInstantly keeps its code.
    if (IsPutOutCode(c.Outcome) || c.Outcome == acHorseFall || c.Outcome >= acDieGhost)
        code = c.Outcome;
    else if (code == acAbilityEnemy)
        code = acCursed;
    else if (code == acAbilityFriend)
        code = acBlessed;
    // An instant spell leaves no running effect, so it is noted in the target's snapshot by hand.
    if (spell->Time == 0 && state.TrackChanges != 0)
        AddSnapshotEntry(state.SnapshotScratch[0], c.Spell);
    return static_cast<int32_t>(std::clamp<int64_t>(c.Size, INT32_MIN, INT32_MAX));
}

int32_t BeltPlace(const TPersonage& u, int32_t beltIndex) {
    // The cap at 4 holds even if BeltCount is larger, so Belt is not read beyond index 3.
    if (beltIndex < 1 || beltIndex > std::min<int32_t>(u.BeltCount, 4))
        return 0;
    int32_t k = u.Belt[beltIndex - 1];
    if (k < 1 || k > 2)
        return 0;
    const TItems* item = u.Item[7 + k] > 0 ? Items.Find(u.Item[7 + k]) : nullptr;
    if (item == nullptr || item->MainType != Ord(TItemType::Potion))
        return 0;
    return k;
}

// Every check comes before the first change, so a refused potion costs neither the action count
// nor a place in UsedItems.
int32_t ResolveItem(TBattleState& state, int32_t aa, int32_t au, uint8_t& code, int32_t slot) {
    TPersonage& u = state.Unit(aa, au);
    int32_t k = BeltPlace(u, slot);
    if (k == 0 || u.UsedItemsCount < 0 || u.UsedItemsCount >= UsedItemsMax) {
        code = acNone;
        return 0;
    }
    int32_t itemNumber = u.Item[7 + k];
    const TItems& item = Items[itemNumber];
    state.Army(aa).Stat(bsActionCount) += 1;
    const TBattleArmy& side = state.Army(aa);
    long double f = 1.0L;
    // The leader in slot 1 improves potions for the whole army: at a value of 20, a potion of 10
    // heals 12. Wound healing below is not scaled.
    if (side.UnitCount >= 1 && Holds(side.Unit(1), B::tAlchemy))
        f += BV(B::tAlchemy) / 100.0L;
    // Wounds go first: fewer wounds mean a new health cap, which must be in Stat[0] before the
    // healing is applied.
    if (item.dWound > 0) {
        u.Wounds = std::max(0, u.Wounds - item.dWound);
        UpdateUnitValue(u, TUnitValueEvent::BattleCap);
        u.Stat[0] = u.BattleHits;
    }
    int32_t heal = static_cast<int32_t>(RoundToInt64(item.dHit * f));
    code = ChangeUnitHealth(state, aa, au, heal, code, 0, 0);
    if (heal > 0)
        AfterCure(u);
    if (item.dMana != 0) {
        int64_t mana = u.CurMana + RoundToInt64(item.dMana * f);
        // Mana stays between 0 and the current magic power: 5 + 8 with a magic power of 10 gives
        // 10. A negative magic power counts as 0.
        u.CurMana = static_cast<int16_t>(
            std::clamp<int64_t>(mana, 0, std::max<int16_t>(u.Stat[prMagicPower - 1], 0)));
    }
    u.UsedItems[u.UsedItemsCount] = static_cast<int16_t>(itemNumber);
    u.UsedItemsCount += 1;
    return heal;
}

} // namespace steps
