// Combat resolution: ComputeActionDamage over the blows of combat_hit.cpp and the value of a caster's
// spells; the front arc, the counter-attack tests and the small factors beside them.
#include "game/battle/combat_resolution.h"

#include "engine/records.h"
#include "game/battle/battle_error.h"
#include "game/battle/battle_field.h"
#include "game/battle/battle_unit.h"
#include "game/battle/combat_hit.h"
#include "game/battle/unit_queries.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using B = TBonusType;
using combat::Clamp32;
using combat::ComputeHitDamage;
using combat::TActionFrame;

constexpr long double Pi = 3.141592653589793238462643383279502884L;

// ---- The action's accumulators (steps 4 to 6 of ComputeActionDamage). ----

struct TTally {
    int64_t R = 0; // result
    int64_t C = 0; // damage capped at health
    int64_t H = 0; // healing
    int64_t K = 0; // kill value
};

int32_t ThreatOf(const TPersonage& u) {
    return u.CurrentEvaluation.ThreatValue;
}

// Damage d on a unit, capped at its health; the unit counts as killed when d exceeds it.
int64_t CappedOnUnit(const TBattleState& s, int32_t army, int32_t unit, int64_t d, TTally& t) {
    int32_t health = GetUnitHealth(s, army, unit);
    if (health < d) {
        t.K += ThreatOf(s.Unit(army, unit));
        return health;
    }
    return d;
}

// Tries the right and then the left flank cell beside the attacker. Flank damage goes into R
// already capped at that unit's health, and K grows through CappedOnUnit; C is left alone, so it
// stays the main target's.
void LongSwordFlanks(const TActionFrame& f, TTally& t) {
    for (TFlankMode side : {TFlankMode::Right, TFlankMode::Left}) {
        int32_t direction = FlankDirection(f.State, f.AttackerCell, side, f.MainUnit, f.MainArmy);
        if (direction == 0)
            continue;
        TCellPos c;
        // A flank off the field, or one not held by the main target's army, is passed over, so the
        // swing does not reach the attacker's own side.
        if (!GetCellInDirection(f.State, f.AttackerCell, direction, c) || CellSide(f.State, c) != f.MainArmy)
            continue;
        // A field cell stores the slot with the side as its sign, above 0 for side 1 and below 0
        // for side 2: -4 is slot 4 of side 2.
        int32_t v = GetIntMapCell(f.State.Field, c);
        int32_t slot = v > 0 ? v : -v;
        int64_t d = ComputeHitDamage(f, f.MainArmy, slot, cdLongSwordFlank, false, 0);
        t.R += CappedOnUnit(f.State, f.MainArmy, slot, d, t);
    }
}

// Moves one Field value for the close-combat test of mode 5 and puts both cells back as they were on
// every way out, a thrown exception included.
class TFieldMove {
public:
    // Members are initialised in the order they are declared, so both indexes are ready before the
    // two values are read. A cell off the grid throws in Index before anything is written, and the
    // field stays as it was.
    TFieldMove(TIntCellMap& field, const TCellPos& from, const TCellPos& to)
        : field_(field), from_(Index(from)), to_(Index(to)), fromValue_(field[from_]), toValue_(field[to_]) {
        field_[to_] = fromValue_;
        field_[from_] = 0;
    }
    ~TFieldMove() {
        field_[from_] = fromValue_;
        field_[to_] = toValue_;
    }
    // A copy would write the saved values back a second time, possibly over later changes, so
    // there is exactly one owner of the restore.
    TFieldMove(const TFieldMove&) = delete;
    TFieldMove& operator=(const TFieldMove&) = delete;

private:
    static size_t Index(const TCellPos& c) {
        if (!hexfield::IsOnGrid(c.X, c.Y))
            throw EBattleError("cell (" + std::to_string(c.X) + ", " + std::to_string(c.Y) +
                               ") outside the 7 x 6 grid");
        return static_cast<size_t>(hexfield::CellIndex(c.X, c.Y));
    }

    TIntCellMap& field_;
    size_t from_, to_;
    int32_t fromValue_, toValue_;
};

// Reads the occupants from the field itself, which is why a target that is only assumed to have
// moved must be moved there before this is asked.
bool InCloseCombat(const TBattleState& s, int32_t army, const TCellPos& cell) {
    for (int32_t d = 1; d <= 6; ++d) {
        TCellPos c;
        if (GetCellInDirection(s, cell, d, c) && CellHasUnitOf(s, army, c, acNone, relHostile))
            return true;
    }
    return false;
}

bool SpellRunsOn(const TPersonage& target, int32_t spell) {
    for (const auto& effect : target.RunningEffects)
        if (effect[0] == spell)
            return true;
    return false;
}

// Works on the size of z and drops its sign: 50 and -50 both give 7.
int64_t RootOf(int64_t z) {
    return RoundToInt64(std::sqrt(static_cast<long double>(std::llabs(z))));
}

// The worth Q of one spell book place against the target (step 6.2); adds to the tally's H, C and K.
int64_t SpellWorth(const TActionFrame& f, const TPersonage& caster, int32_t slot, TTally& t) {
    const TBattleState& s = f.State;
    // Slots count from 1 and the spell book from 0.
    int32_t spellIndex = caster.SpellBook[slot - 1][0];
    int32_t slotValue = caster.SpellBook[slot - 1][1];
    const TSpell& spell = Spells[spellIndex];
    uint8_t weapon = WeaponKind(caster);
    // A wand adds its bonus value to the power, a staff adds one turn to the duration; any other
    // weapon changes neither.
    int32_t power = caster.CurMana + (weapon == Ord(B::bWand) ? BV(B::bWand) : 0);
    int32_t turns = spell.Time + (weapon == Ord(B::bStaff) ? 1 : 0);
    bool capped = f.Mode == cdCapped;
    int64_t q = 0;
    for (int32_t e = 1; e <= 3; ++e) {
        auto kind = static_cast<TSpellEffect>(spell.Effect[static_cast<size_t>(e - 1)]);
        if (kind == TSpellEffect::eNone)
            continue;
        // w is the effect's plain value and z the same value weighted by duration: w = -50 gives z
        // = -50 at 1 turn and -100 at 6 turns.
        int64_t w = SpellEffectValue(s, spellIndex, e, power, slotValue, f.MainArmy, f.MainUnit, 0);
        int64_t z = ScaleByDuration(Clamp32(w), turns);
        switch (kind) {
        case TSpellEffect::eHit:
            if (!capped)
                q += z / 2;
            break;
        case TSpellEffect::eCure:
            // A mass cure is valued separately for each living unit of the caster's army, so w,
            // worked out for the main target, is not used. H takes the plain healing, q half of
            // the duration-weighted one.
            if (spell.MassEffect) {
                for (int32_t k = 1; k <= s.Army(f.AttackerArmy).UnitCount && k <= BattleSlotCount; ++k) {
                    if (s.Unit(f.AttackerArmy, k).CurHits <= 0)
                        continue;
                    int64_t heal = SpellEffectValue(s, spellIndex, e, power, slotValue, f.AttackerArmy, k, 0);
                    t.H += heal;
                    if (heal > 0)
                        q += ScaleByDuration(Clamp32(heal), turns) / 2;
                }
            } else if (w > 0) {
                q += z / 2;
            }
            break;
        case TSpellEffect::eDamage:
        case TSpellEffect::eWillLifeSteal: {
            // Damage is a negative w. With health 40, w = -60 lowers q by 60, adds 40 to C and
            // adds the target's ThreatValue to K; w = -25 adds 25 to C and nothing to K.
            if (w < 0)
                q += w;
            int32_t health = GetUnitHealth(s, f.MainArmy, f.MainUnit);
            if (health + w < 0) {
                t.K += ThreatOf(s.Unit(f.MainArmy, f.MainUnit));
                t.C += health;
            } else {
                t.C -= w;
            }
            // Life steal pushes q further in the same direction by half of z: w = -60 at 1 turn
            // leaves q at -90.
            if (kind == TSpellEffect::eWillLifeSteal)
                q += z / 2;
            break;
        }
        case TSpellEffect::eInitiative:
        case TSpellEffect::eMagicPower:
        case TSpellEffect::eWill:
            // These effects count by the root of their value, so large changes gain worth slowly;
            // the attack and defence group below counts in full and eTotal fourfold.
            if (!capped)
                q += RootOf(z);
            break;
        case TSpellEffect::eAttack:
        case TSpellEffect::eAttackBlow:
        case TSpellEffect::eAttackShot:
        case TSpellEffect::eDefenseAll:
        case TSpellEffect::eDefense:
        case TSpellEffect::eProtect:
            if (!capped)
                q += z;
            break;
        case TSpellEffect::eTotal:
            if (!capped)
                q += 4 * z;
            break;
        default:
            break;
        }
        // Capped mode reads only C from a spell, and the granted bonuses below touch only q.
        if (capped)
            continue;
        uint8_t bonus = spell.EffectBonus[static_cast<size_t>(e - 1)];
        if (bonus == Ord(B::Regeneration)) {
            // Regeneration is a percentage of the target's Hits: 200 Hits at a bonus value of 10
            // give 20, which 6 turns raise to 40.
            int64_t regen = static_cast<int64_t>(GetUnitParam(s, f.MainArmy, f.MainUnit, prHits)) *
                            BV(B::Regeneration) / 100;
            q += ScaleByDuration(Clamp32(regen), turns);
        } else if (bonus == Ord(B::eWillLost)) {
            // The root added for eWill above is taken back, because here the effect is judged by
            // how far it drives will below zero. Will 30 and z = -50 leave -20, and with no worth
            // from earlier effects q becomes -20.
            if (kind == TSpellEffect::eWill)
                q -= RootOf(z);
            z = GetUnitParam(s, f.MainArmy, f.MainUnit, prWill) + z;
            if (z < 0)
                q = z - q;
        }
    }
    return q;
}

// Returns the midpoint between the mean and the largest worth, so one strong spell outweighs
// several weak ones: 30, 50 and 100 have mean 60 and give 80. H, C and K are summed over the
// places instead.
int64_t MagicWorth(const TActionFrame& f, TTally& t) {
    const TBattleState& s = f.State;
    const TPersonage& caster = s.Unit(f.AttackerArmy, f.AttackerUnit);
    const TPersonage& target = s.Unit(f.MainArmy, f.MainUnit);
    int64_t sum = 0, count = 0, largest = 0;
    for (int32_t slot = 1; slot <= 7; ++slot) {
        // A spell already running on the target adds nothing, whatever its place in the book.
        if (!CanUseAbility(s, f.AttackerArmy, f.AttackerUnit, slot, 0, 0) ||
            SpellRunsOn(target, caster.SpellBook[slot - 1][0]))
            continue;
        // Harm comes out negative and help positive; only the size counts. Places worth 0 are left
        // out of the count, so they don't pull the mean down.
        int64_t q = std::llabs(SpellWorth(f, caster, slot, t));
        if (q == 0)
            continue;
        sum += q;
        count += 1;
        largest = std::max(largest, q);
    }
    return count > 0 ? (sum / count + largest) / 2 : 0;
}

bool HasCell(const TCellPos& c) {
    return c.Y > 0;
}

} // namespace

// The attacker's MainAction decides how the tally is filled, and the mode decides at the end which
// of its four sums is returned. An action other than melee, shooting or casting is worth 0.
int32_t ComputeActionDamage(TBattleState& state, int32_t attackerArmy, int32_t attackerUnit,
                            int32_t targetArmy, int32_t targetUnit, uint8_t mode, const TCellPos& assumedCell,
                            const TCellPos& vacatedCell) {
    const TPersonage& attacker = state.Unit(attackerArmy, attackerUnit);
    const TPersonage& target = state.Unit(targetArmy, targetUnit);
    TCellPos attackerCell = UnitCell(attacker);
    TCellPos targetCell = UnitCell(target);
    if (mode == cdFromCell && HasCell(assumedCell) && SameCell(assumedCell, attackerCell))
        mode = cdTarget;
    // Only the local cells are replaced; the units keep their real positions, and later steps must
    // take positions from the frame.
    if (mode == cdFromCell && HasCell(assumedCell))
        attackerCell = assumedCell;
    if (mode == cdTargetMoved && HasCell(assumedCell))
        targetCell = assumedCell;

    // This holds for every mode, so kill value and mass healing are 0 as well.
    if (UnitHasBonus(state, attackerArmy, attackerUnit, Ord(B::eInvulnerability)))
        return 0;

    TActionFrame f{state, mode, attackerArmy, attackerUnit, targetArmy, targetUnit, attackerCell, targetCell};
    TTally t;
    switch (attacker.MainAction) {
    case acMelee:
        t.R = ComputeHitDamage(f, targetArmy, targetUnit, mode, false, 0);
        t.C = CappedOnUnit(state, targetArmy, targetUnit, t.R, t);
        // Runs after C is taken from R, since the flanks add to R. The main target's share of R is
        // not capped, the flanks' shares are.
        if (UnitHasBonus(state, attackerArmy, attackerUnit, Ord(B::bLongSword)) &&
            (mode == cdKillValue || mode == cdWithFlanks || mode == cdFromCell))
            LongSwordFlanks(f, t);
        break;
    case acShoot: {
        bool close;
        if (mode == cdTargetMoved && HasCell(vacatedCell) && HasCell(assumedCell) &&
            !SameCell(vacatedCell, assumedCell)) {
            // The move lives only for this block: the neighbour test sees the target on its
            // assumed cell, and the field is restored before ComputeHitDamage reads the state.
            TFieldMove move(state.Field, vacatedCell, assumedCell);
            close = InCloseCombat(state, attackerArmy, attackerCell);
        } else {
            close = InCloseCombat(state, attackerArmy, attackerCell);
        }
        t.R = ComputeHitDamage(f, targetArmy, targetUnit, mode, close, HexDistance(attackerCell, targetCell));
        t.C = CappedOnUnit(state, targetArmy, targetUnit, t.R, t);
        break;
    }
    case acAbilityCell:
        // MagicWorth returns R and fills C, H and K on the way, which the capped, healing and kill
        // modes return below.
        t.R = MagicWorth(f, t);
        break;
    default:
        break;
    }
    switch (mode) {
    case cdCapped:
        return Clamp32(t.C);
    case cdMassHealing:
        return Clamp32(t.H);
    case cdKillValue:
        return Clamp32(t.K);
    default:
        return Clamp32(t.R);
    }
}

bool IsOutsideFrontArc(const TBattleState&, const TCellPos& attackerCell, const TCellPos& targetCell,
                       int64_t targetFacing) {
    TWorldPoint a = CellToWorld(attackerCell.X, attackerCell.Y);
    TWorldPoint t = CellToWorld(targetCell.X, targetCell.Y);
    // Angles are in ten-thousandths of a radian: 62832 is a full turn, 31416 half and 15708 a
    // quarter. Adding Pi moves the result of atan2 into the range 0 to 62832.
    long double angle =
        std::atan2(static_cast<long double>(a.X) - t.X, static_cast<long double>(a.Z) - t.Z) + Pi;
    int64_t toward = RoundToInt64(angle * 10000.0L);
    int64_t d = toward - NormalFacing(targetFacing);
    if (d < 0)
        d = -d;
    // Takes the shorter way round the circle: 62000 against a facing of 2000 differs by 60000,
    // which becomes 2832 and lies in front. Exactly a quarter turn still counts as in front.
    if (d > 31416)
        d = 62832 - d;
    return d > 15708;
}

int32_t ScaleByDuration(int32_t value, int32_t turns) {
    // The 64-bit product cannot overflow. One turn leaves the value unchanged; 50 over 6 turns
    // gives (200 + 300) / 5 = 100.
    int64_t v = value;
    return Clamp32((v * 4 + v * turns) / 5);
}

int64_t EffectStrengthFactor(const TBattleState& state, int32_t army, int32_t unit, TBonusType bonus) {
    const TPersonage& u = state.Unit(army, unit);
    // Places with a spell number of 0 are free and skipped. The first match ends the search, so
    // later effects with the same bonus don't add up; a power of 50 gives 15,000.
    for (const auto& effect : u.RunningEffects) {
        const TSpell* spell = effect[0] > 0 ? Spells.Find(effect[0]) : nullptr;
        if (spell == nullptr)
            continue;
        for (uint8_t b : spell->EffectBonus)
            if (b == Ord(bonus))
                return RoundToInt64((static_cast<long double>(effect[2]) / 100.0L + 1.0L) * 10000.0L);
    }
    return 10000;
}

bool CanCounterAttack(const TBattleState& state, int32_t army, int32_t unit) {
    const TPersonage& u = state.Unit(army, unit);
    bool pitchfork = HasBonus(u, B::bPitchfork);
    // A pitchfork answers once until EndOfTurn sets CountersUsed back to 0. The limit comes first,
    // so it binds even a unit that also holds another countering bonus.
    if (pitchfork && state.Record(army, unit).CountersUsed >= 1)
        return false;
    return pitchfork || HasBonus(u, B::bSpear) || HasBonus(u, B::bPike) || HasBonus(u, B::bPaw) ||
           HasBonus(u, B::tFencingMaster);
}

bool CanCounterAttackFrom(const TBattleState& state, int32_t army, int32_t unit,
                          const TCellPos& attackerCell) {
    if (!CanCounterAttack(state, army, unit))
        return false;
    const TPersonage& u = state.Unit(army, unit);
    TCellPos own = UnitCell(u);
    // Only a pike reaches past the neighbouring cells.
    if (HexDistance(own, attackerCell) > 1 && WeaponKind(u) != Ord(B::bPike))
        return false;
    // The countering unit takes the target's role in the arc test, with its own cell and facing. A
    // unit with bPaw may answer from any side.
    if (!HasBonus(u, B::bPaw) && IsOutsideFrontArc(state, attackerCell, own, u.Facing))
        return false;
    return true;
}
