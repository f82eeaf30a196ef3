// The target map of an ability: which cells a caster could use a spell book place on, by the spell's
// three conditions.
#include "game/battle/ai_maps.h"

#include "game/battle/battle_field.h"
#include "game/battle/battle_unit.h"
#include "game/battle/unit_queries.h"
#include "game/core/bonus_spells.h"

#include <initializer_list>

namespace {

using B = TBonusType;
using C = TSpellTarget;

// The reference lets the callers read and overwrite a mark in place. The cell must lie in the
// grid, because the index goes into TargetMap as it comes.
uint8_t& Mark(TBattleState& state, int32_t x, int32_t y) {
    return state.TargetMap[static_cast<size_t>(hexfield::CellIndex(x, y))];
}

bool SpellHasEffect(const TSpell& spell, TSpellEffect kind) {
    for (uint8_t e : spell.Effect)
        if (e == Ord(kind))
            return true;
    return false;
}

// Entries whose spell number is 0 or less, or that Spells does not know, are passed over, so the
// test gets only real spells.
bool RunsSpellWhere(const TPersonage& u, bool (*test)(const TSpell&)) {
    for (const auto& effect : u.RunningEffects) {
        const TSpell* s = effect[0] > 0 ? Spells.Find(effect[0]) : nullptr;
        if (s != nullptr && test(*s))
            return true;
    }
    return false;
}

bool RunsSpell(const TPersonage& u, int32_t spell) {
    for (const auto& effect : u.RunningEffects)
        if (effect[0] == spell)
            return true;
    return false;
}

bool HasAny(const TPersonage& u, std::initializer_list<B> bonuses) {
    for (B b : bonuses)
        if (HasBonus(u, b))
            return true;
    return false;
}

// The attack kind that a side condition asks for (acNone: any).
uint8_t KindFilter(C condition) {
    switch (condition) {
    case C::cAllyFight:
    case C::cEnemyFight:
        return acMelee;
    case C::cAllyShoot:
    case C::cEnemyShoot:
        return acShoot;
    case C::cAllySpell:
    case C::cEnemySpell:
        return acAbilityCell;
    default:
        return acNone;
    }
}

// What the caster needs to know while the conditions are applied.
struct TCaster {
    int32_t Army;
    int32_t Slot;
    int32_t AbilitySlot;
    int32_t SpellIndex;
    const TSpell* Spell;
    int32_t Side; // the side it fights for (the other army under eInsanity)
    // Where the caster stands; cMag marks this cell and cNearby measures its plain distance from
    // it.
    TCellPos Cell;
    bool Levitates = false;
    bool PunishingFire = false;
    // Filled by BuildReachMap only for a cNearby spell whose caster has tPunishingFire or
    // bLevitation. Otherwise it stays zero and KeepsNearbyMark does not read it.
    TIntCellMap D = {};
    // The value returned by ApproachMap, which a neighbour's entry in D must equal under
    // PunishingFire.
    int32_t Q = 0;
};

void MarkDead(TBattleState& state, const TCaster& c) {
    // Army 0 and unit 0 ask about the ability without a target unit, so one refusal here skips all
    // the dead, and the marks made so far stay.
    if (!CanUseAbility(state, c.Army, c.Slot, c.AbilitySlot, 0, 0))
        return;
    // The spell's first condition says whose dead count and, through KindFilter, which attack kind
    // they must have. With any condition outside the two groups below, neither side is taken and
    // the map ends up empty.
    C first = static_cast<C>(c.Spell->Condition[0]);
    bool own = false;
    bool other = false;
    switch (first) {
    case C::cAll:
        own = other = true;
        break;
    case C::cAlly:
    case C::cAllyFight:
    case C::cAllyShoot:
    case C::cAllySpell:
        own = true;
        break;
    case C::cEnemy:
    case C::cEnemyFight:
    case C::cEnemyShoot:
    case C::cEnemySpell:
        other = true;
        break;
    default:
        break;
    }
    uint8_t kind = KindFilter(first);
    // The first condition has already marked living units by the time cDead is reached. They are
    // wiped here so that only cells of the dead remain, and a condition listed after cDead works
    // on these new marks.
    state.TargetMap.fill(0);
    for (int32_t side = 1; side <= 2; ++side) {
        // c.Side is already swapped under eInsanity, so for such a caster the "own" dead are those
        // of the other army.
        if ((side == c.Side && !own) || (side != c.Side && !other))
            continue;
        const TBattleArmy& a = state.Army(side);
        for (int32_t s = 1; s <= a.UnitCount && s <= BattleSlotCount; ++s) {
            const TPersonage& u = a.Unit(s);
            // The dead unit keeps its cell in its own record, while CellSide looks at Field. A
            // cell that somebody now stands on is therefore left out.
            TCellPos cell = UnitCell(u);
            // A unit put out by a blow has exactly 0.
            if (u.CurHits > 0 || !IsCellOnField(cell.X, cell.Y) || CellSide(state, cell) != 0)
                continue;
            if (kind != 0 && u.MainAction != kind)
                continue;
            // Two dead units may share a cell; the one visited last decides the mark, so side 2
            // wins over side 1.
            Mark(state, cell.X, cell.Y) = side == c.Side ? acAbilityFriend : acAbilityEnemy;
        }
    }
}

// Judges cNearby in one of three ways. With a reach map, one fitting neighbour of the target cell
// is enough; without one, the target must be within one step of the caster.
bool KeepsNearbyMark(const TBattleState& state, const TCaster& c, int32_t x, int32_t y) {
    if (c.Levitates || c.PunishingFire) {
        for (int32_t d = 1; d <= 6; ++d) {
            TCellPos n;
            if (!GetCellInDirectionXY(state, x, y, d, n))
                continue;
            int32_t v = c.D[static_cast<size_t>(hexfield::CellIndex(n.X, n.Y))];
            // PunishingFire wants a neighbour whose entry is exactly Q, while levitation accepts
            // any neighbour with an entry up to dmFree.
            if (c.PunishingFire ? v == c.Q : v <= dmFree)
                return true;
        }
        return false;
    }
    return HexDistance(c.Cell, TCellPos{x, y}) < 2;
}

// One condition on one cell whose target the caster can pay for.
void ApplyCondition(TBattleState& state, const TCaster& c, C condition, int32_t x, int32_t y, int32_t p,
                    int32_t u) {
    // Conditions from cAll to cEmpty only set marks, and those from cLive on only remove them, so
    // the order in the spell matters. With cEnemy then cWounded, a hostile unit at 7 of 10 hits is
    // marked and stays marked, while one at 10 of 10 is marked and then loses it.
    uint8_t& mark = Mark(state, x, y);
    TCellPos cell{x, y};
    const TPersonage* o = p > 0 ? &state.Unit(p, u) : nullptr;
    // CellHasUnitOf is asked with c.Side rather than through IsHostileCell, since the swap for
    // eInsanity is already in c.Side and a second one would undo it.
    bool hostile = CellHasUnitOf(state, c.Side, cell, acNone, relHostile);
    bool friendly = CellHasUnitOf(state, c.Side, cell, acNone, relOwn);
    // Touches only cells with a unit, so a mark that cEmpty put on a free cell outlives the unit
    // filters.
    auto lose = [&](bool when) {
        if (o != nullptr && when)
            mark = acNone;
    };
    switch (condition) {
    case C::cAll:
        if (hostile)
            mark = acAbilityEnemy;
        if (friendly)
            mark = acAbilityFriend;
        break;
    case C::cAlly:
        // A unit of the opposing side with pCharming also counts as an ally here, though not for
        // the narrower ally conditions below.
        if (friendly || (o != nullptr && p != c.Side && HasBonus(*o, B::pCharming)))
            mark = acAbilityFriend;
        break;
    case C::cAllyFight:
    case C::cAllyShoot:
    case C::cAllySpell:
        if (CellHasUnitOf(state, c.Side, cell, KindFilter(condition), relOwn))
            mark = acAbilityFriend;
        break;
    case C::cEnemy:
    case C::cEnemyFight:
    case C::cEnemyShoot:
    case C::cEnemySpell:
        if (CellHasUnitOf(state, c.Side, cell, KindFilter(condition), relHostile))
            mark = acAbilityEnemy;
        break;
    case C::cEmpty:
        if (o == nullptr)
            mark = acAbilityCell;
        break;
    case C::cLive:
        lose(o != nullptr && HasAny(*o, {B::ThePhantom, B::TheUndead, B::bUndead, B::bVampire}));
        break;
    case C::cUndead:
        lose(o != nullptr && !HasAny(*o, {B::ThePhantom, B::TheUndead, B::bUndead, B::bVampire}));
        break;
    case C::cUneadPossesed:
        lose(o != nullptr && !HasAny(*o, {B::ThePhantom, B::TheUndead, B::eDemoniac, B::eEvilProtect,
                                          B::eBloodyRage, B::eRevenge, B::bUndead, B::bVampire}));
        break;
    case C::cBlessed:
        lose(o != nullptr && !RunsSpellWhere(*o, [](const TSpell& s) { return s.BlessSpell; }));
        break;
    case C::cCursed:
        // Fear, stun, poison or paralysis counts as a curse even when no curse spell is running;
        // the mark goes only when all of them are absent.
        lose(o != nullptr && !RunsSpellWhere(*o, [](const TSpell& s) { return s.CurseSpell; }) &&
             o->FearTurns == 0 && o->StunTurns == 0 && o->PoisonMark == 0 && o->ParalysisTurns == 0);
        break;
    case C::cHealthy:
        // Not the exact opposite of cWounded: a unit at 10 of 10 hits with Wounds at 1 fails here,
        // and it fails cWounded too, which compares hits alone.
        lose(o != nullptr && (o->CurHits < o->BattleHits || o->Wounds > 0));
        break;
    case C::cWounded:
        lose(o != nullptr && o->CurHits >= o->BattleHits);
        break;
    case C::cHorse:
        lose(o != nullptr && o->Mounted == 0);
        break;
    case C::cNearby:
        // Works on the mark directly instead of through lose, because distance must also rule out
        // empty cells.
        if (!KeepsNearbyMark(state, c, x, y))
            mark = acNone;
        break;
    case C::cNoWill:
        // Only a unit whose current prWill is below zero keeps its mark.
        lose(o != nullptr && CurrentParam(*o, prWill) >= 0);
        break;
    default:
        break;
    }
    if (o == nullptr)
        return;
    // These vetoes run after every condition applied to an occupied cell, so a mark set by a later
    // condition is struck out again as well. A unit already under this same spell is one of the
    // cases.
    bool cure = SpellHasEffect(*c.Spell, TSpellEffect::eCure);
    if (RunsSpell(*o, c.SpellIndex) || (cure && HasBonus(*o, B::eStopCure)) ||
        (c.Spell->School == Ord(TMagicSchool::Thaumaturgy) && HasBonus(*o, B::eAnafema)) ||
        HasBonus(*o, B::pLifesteal) || HasBonus(*o, B::bStone))
        mark = acNone;
}

} // namespace

int32_t MarkAbilityTargets(TBattleState& state, int32_t army, int32_t slot, int32_t abilitySlot) {
    // Cleared before any check, so each early return of 0 leaves an empty map and no marks of an
    // earlier ability.
    state.TargetMap.fill(0);
    if (abilitySlot == 0)
        return 0;
    const TPersonage& caster = state.Unit(army, slot);
    if (abilitySlot < 1 || abilitySlot > 7)
        return 0;
    TCaster c;
    c.Army = army;
    c.Slot = slot;
    c.AbilitySlot = abilitySlot;
    // Ability slots count from 1 and SpellBook from 0, so slot 7 reads entry 6.
    c.SpellIndex = caster.SpellBook[abilitySlot - 1][0];
    c.Spell = c.SpellIndex > 0 ? Spells.Find(c.SpellIndex) : nullptr;
    if (c.Spell == nullptr)
        return 0;
    c.Side = UnitHasBonus(state, army, slot, Ord(B::eInsanity)) ? OtherSide(army) : army;
    c.Cell = UnitCell(caster);
    // The first condition need not be looked at: cNearby there would meet an empty map and have no
    // mark to remove.
    bool nearby = c.Spell->Condition[1] == Ord(C::cNearby) || c.Spell->Condition[2] == Ord(C::cNearby);
    if (nearby) {
        // tPunishingFire is tested first, so a caster that also has bLevitation is judged by Q
        // alone.
        if (UnitHasBonus(state, army, slot, Ord(B::tPunishingFire))) {
            c.PunishingFire = true;
            BuildReachMap(state, army, slot, c.D);
            c.Q = ApproachMap(state, army, slot, false, c.D);
        } else if (UnitHasBonus(state, army, slot, Ord(B::bLevitation))) {
            c.Levitates = true;
            BuildReachMap(state, army, slot, c.D);
        }
    }
    if (SpellHasEffect(*c.Spell, TSpellEffect::eSummonGhost)) {
        // While the caster's earlier ghost is alive the spell has no targets. The range test comes
        // first so that Unit is asked only for a valid slot.
        int32_t ghost = state.Record(army, slot).SummonedGhost;
        if (ghost >= 1 && ghost <= BattleSlotCount && state.Unit(army, ghost).Index != 0 &&
            state.Unit(army, ghost).CurHits > 0)
            return 0;
    }
    // Conditions apply in the order stored, each over the marks left by those before it.
    for (uint8_t raw : c.Spell->Condition) {
        C condition = static_cast<C>(raw);
        if (condition == C::cNone)
            continue;
        if (condition == C::cMag) {
            // The caster's own cell is marked without ApplyCondition, so the vetoes there, such as
            // the spell already running, do not touch this mark.
            if (CanUseAbility(state, army, slot, abilitySlot, army, slot))
                Mark(state, c.Cell.X, c.Cell.Y) = acAbilityFriend;
            continue;
        }
        if (condition == C::cDead) {
            MarkDead(state, c);
            continue;
        }
        for (int32_t x = hexfield::MinColumn; x <= hexfield::MaxColumn; ++x)
            for (int32_t y = hexfield::MinRow; y <= hexfield::MaxRow; ++y) {
                if (!IsCellOnField(x, y))
                    continue;
                int32_t p = CellSide(state, TCellPos{x, y});
                int32_t occupant = state.Field[static_cast<size_t>(hexfield::CellIndex(x, y))];
                // The sign of a Field entry is the side and its size the slot: -3 is slot 3 of
                // side 2.
                int32_t u = occupant < 0 ? -occupant : occupant;
                if (p == 0)
                    u = 0;
                // Where the ability cannot be used on the occupant, the condition is skipped and
                // the cell's mark stays as it was.
                if (CanUseAbility(state, army, slot, abilitySlot, p, u))
                    ApplyCondition(state, c, condition, x, y, p, u);
            }
    }
    int32_t count = 0;
    // Cells marked acPoint are not counted as targets.
    for (uint8_t m : state.TargetMap)
        if (m != acNone && m != acPoint)
            ++count;
    return count;
}
