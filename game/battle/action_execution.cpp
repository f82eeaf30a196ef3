// ExecuteAction: moves with standing orders, melee with its counters, free strikes and long-sword flanks,
// shots, spells on one unit, in a circle or on every marked unit, summons, stances, potions, and the
// tracking and stream marks.
#include "game/battle/action_execution.h"

#include "game/battle/action_work.h"
#include "game/battle/battle_field.h"
#include "game/battle/battle_unit.h"
#include "game/battle/combat_resolution.h"
#include "game/battle/step_effects.h"
#include "game/battle/step_effects_parts.h"
#include "game/battle/unit_queries.h"
#include "game/battle/unit_state.h"
#include "game/battle/unit_stats.h"
#include "game/core/bonus_spells.h"
#include "game/core/items.h"
#include "game/core/unit_rules.h"
#include "game/core/unit_types.h"

#include <algorithm>

namespace {

using B = TBonusType;

constexpr uint8_t RecalcSummon = 5;

bool Holds(const TPersonage& u, B bonus) {
    return HasBonus(u, bonus);
}

bool HoldsAny(const TPersonage& u, std::initializer_list<B> bonuses) {
    return std::any_of(bonuses.begin(), bonuses.end(), [&](B b) { return HasBonus(u, b); });
}

// The unit standing on a cell: (side, slot), (0, 0) when none.
void UnitOnCell(const TBattleState& state, const TCellPos& cell, int32_t& side, int32_t& slot) {
    side = slot = 0;
    if (!IsCellOnField(cell.X, cell.Y))
        return;
    int32_t v = GetIntMapCell(state.Field, cell);
    if (v > 0) {
        side = 1;
        slot = v;
    } else if (v < 0) {
        side = 2;
        slot = -v;
    }
}

// Abilities are counted from 1, so ability 3 reads row 2 of the spell book, and column 0 of the
// row holds the spell id. An ability outside 1..7 or an id of 0 or less gives null, and so does an
// id that Find does not know, so callers must test the result.
const TSpell* SpellOfAbility(const TPersonage& u, int32_t ability) {
    if (ability < 1 || ability > 7 || u.SpellBook[ability - 1][0] <= 0)
        return nullptr;
    return Spells.Find(u.SpellBook[ability - 1][0]);
}

void ClearOrder(TUnitBattleRecord& r) {
    r.OrderCode = acNone;
    r.OrderAbility = r.OrderStance = r.OrderItem = r.OrderTarget = 0;
    r.OrderCell = TCellPos{};
}

// The target is kept as one signed slot relative to the acting side: unit 3 of the actor's own
// army is stored as 3, unit 3 of the other army as -3. Without a target army the field keeps its
// old value.
void OrderTargetOf(TActionRun& run, TUnitBattleRecord& r) {
    const TBattleAction& a = run.Action;
    if (a.TargetArmy > 0)
        r.OrderTarget = a.TargetArmy == a.Army ? a.TargetUnit : -a.TargetUnit;
}

// ResolveAction of a step whose actor and target are given.
int32_t Resolve(TActionRun& run, uint8_t& code, int32_t aa, int32_t au, int32_t ta, int32_t tu) {
    return ResolveAction(run.State, aa, au, code, run.Action.Ability, run.Action.TargetCell, tu, ta);
}

// A blow of the action (G and J follow it).
uint8_t Blow(TActionRun& run, uint8_t code, int32_t ta, int32_t tu) {
    run.G += Resolve(run, code, run.Action.Army, run.Action.Unit, ta, tu);
    if (IsPutOutCode(code))
        run.J = true;
    run.M = code;
    return code;
}

void Moves(TActionRun& run) {
    TBattleState& s = run.State;
    const TBattleAction& a = run.Action;
    TUnitBattleRecord& r = s.Record(a.Army, a.Unit);
    // The unit turns before ResolveAction runs, while its own cell is still the one it sets out
    // from.
    TurnUnitTowards(s, a.Army, a.Unit, 0, 0, a.TargetCell.X, a.TargetCell.Y);
    // A step of a longer move stores the whole action as a standing order, with the final
    // destination and not the cell of this step. A finished move drops the old order and may set a
    // new one from the unit's main action. A retreat passes both branches; ExecuteAction clears
    // its order code later.
    if (a.Code == acMoveStep) {
        r.OrderCode = acMoveStep;
        r.OrderCell = a.Destination;
        r.OrderAbility = a.Ability;
        r.OrderStance = a.Stance;
        r.OrderItem = a.Item;
        OrderTargetOf(run, r);
    } else if (a.Code == acMove) {
        ClearOrder(r);
        const TPersonage& u = run.Actor();
        // The melee order is given only to a unit of a player-controlled army that does not hold
        // eInsanity; otherwise the order stays empty and no target is stored.
        if (u.MainAction == acMelee)
            r.OrderCode = s.Army(a.Army).PlayerControlled != 0 && !Holds(u, B::eInsanity) ? acMelee : acNone;
        else if (u.MainAction == acAbilityCell) {
            r.OrderCode = acAbilityCell;
            r.OrderAbility = a.Ability;
        }
        if (r.OrderCode != acNone)
            OrderTargetOf(run, r);
    }
    // A copy is resolved because ResolveAction may rewrite the code, while the step below and the
    // test after it need the action's own code.
    uint8_t code = a.Code;
    ResolveAction(s, a.Army, a.Unit, code, 0, a.TargetCell, 0, 0);
    AppendActionStep(s, roleActor, run.List, a.StepsToEnemy, a.Code, a.Army, a.Unit);
    // An intermediate step ends here, so pikes are raised only by a finished move or a retreat.
    if (a.Code == acMoveStep)
        return;
    int32_t other = OtherSide(a.Army);
    TBattleArmy& enemies = s.Army(other);
    // The actor's cell is read after the move was resolved, so the distance to the pikes is
    // measured from where the unit stands now.
    TCellPos here = UnitCell(run.Actor());
    for (int32_t slot = 1; slot <= std::min(enemies.UnitCount, BattleSlotCount); ++slot) {
        TPersonage& e = enemies.Unit(slot);
        // Only a living pikeman whose pike is not yet ready and who stands right next to the actor
        // reacts. Setting PikeReady keeps it from reacting again until the flag is cleared, as
        // Attack does when a pike strikes at distance 2.
        if (e.CurHits <= 0 || WeaponKind(e) != Ord(B::bPike) || e.PikeReady != 0 ||
            HexDistance(UnitCell(e), here) != 1)
            continue;
        e.PikeReady = 1;
        AppendActionStep(s, roleReaction, run.List, 0, 33, other, slot, a.Army, a.Unit);
    }
}

// The counter-attack of unit (side, slot) on the actor; returns its step code.
uint8_t Counter(TActionRun& run, int32_t side, int32_t slot) {
    TBattleState& s = run.State;
    const TBattleAction& a = run.Action;
    s.Record(side, slot).CountersUsed = static_cast<uint8_t>(s.Record(side, slot).CountersUsed + 1);
    TurnUnitTowardsUnit(s, side, slot, a.Army, a.Unit);
    uint8_t code = acFightCounter;
    Resolve(run, code, side, slot, a.Army, a.Unit);
    AppendActionStep(s, roleReaction, run.List, 0, acFightCounter, side, slot, a.Army, a.Unit,
                     StepChange(s, 1));
    return code;
}

// The strike back of the target after a free strike or a counter that came first.
void Retaliation(TActionRun& run, uint8_t lastBlow) {
    TBattleState& s = run.State;
    const TBattleAction& a = run.Action;
    const TPersonage& t = s.Unit(a.TargetArmy, a.TargetUnit);
    // The order of the tests matters: eEvilProtect wins over pMagicRecoil, and both answer even
    // when the last blow put the target out. A plain strike back needs a target that is still in
    // the fight, and only that one turns the target towards the actor.
    uint8_t kind = Holds(t, B::eEvilProtect)   ? acFightMirror
                   : Holds(t, B::pMagicRecoil) ? acFightRecoil
                   : IsPutOutCode(lastBlow)    ? acNone
                                               : acFightBack;
    if (kind == acNone)
        return;
    if (kind == acFightBack)
        TurnUnitTowardsUnit(s, a.TargetArmy, a.TargetUnit, a.Army, a.Unit);
    uint8_t code = kind;
    Resolve(run, code, a.TargetArmy, a.TargetUnit, a.Army, a.Unit);
    // Two steps come from one resolve: the target's strike under its kind, then the actor's under
    // the resulting code. Change 1 belongs to the unit that struck and change 0 to the unit that
    // was struck, here the actor.
    AppendActionStep(s, roleNewReaction, run.List, 0, kind, a.TargetArmy, a.TargetUnit, a.Army, a.Unit,
                     StepChange(s, 1));
    AppendActionStep(s, roleActor, run.List, 0, code, a.Army, a.Unit, a.TargetArmy, a.TargetUnit,
                     StepChange(s, 0));
}

// Case 1: a long sword with a unit on a flank of the target.
void LongSword(TActionRun& run, int32_t h, int32_t i) {
    TBattleState& s = run.State;
    const TBattleAction& a = run.Action;
    int32_t ts = a.TargetArmy;
    const int32_t order[3] = {h, a.TargetUnit, i};
    bool moved = run.Actor().MovedThisTurn >= 1;
    TCellPos from = UnitCell(run.Actor());
    // A unit may counter when the actor has moved this turn or when the unit itself holds one of
    // the two bonuses. The slot test comes first because an empty flank is slot 0, which is no
    // unit.
    auto mayCounter = [&](int32_t slot) {
        if (slot <= 0 || !CanCounterAttack(s, ts, slot))
            return false;
        return moved || HoldsAny(s.Unit(ts, slot), {B::eCounterPos, B::tFencingMaster});
    };
    bool putOut = false;
    bool countered = false;
    for (int32_t slot : order)
        if (mayCounter(slot) && CanCounterAttackFrom(s, ts, slot, from)) {
            putOut = IsPutOutCode(Counter(run, ts, slot));
            countered = true;
        }
    // This is a reference into the state's scratch data and not a copy, so it is used in the
    // actor's step before the blows below are resolved. With no counter, index -1 gives the empty
    // change.
    const TUnitChange& own = countered ? StepChange(s, 0) : StepChange(s, -1);
    // The actor's steps of its attack name its main target, whom the screen shows it attack.
    if (putOut) {
        AppendActionStep(s, roleActor, run.List, 5, 27, a.Army, a.Unit, ts, a.TargetUnit, own);
        return;
    }
    AppendActionStep(s, roleActor, run.List, 5, 22, a.Army, a.Unit, ts, a.TargetUnit, own);
    AppendActionStep(s, roleNewActor, run.List, 0, 5, a.Army, a.Unit, ts, a.TargetUnit);
    for (int32_t k = 0; k < 3; ++k) {
        if (order[k] <= 0)
            continue;
        // The middle entry is the main target and gets code 4, the flanks get 5. With the order
        // {3, 5, 0}, slot 3 is struck with 5, slot 5 with 4, and the last entry is skipped.
        uint8_t code = Blow(run, k == 1 ? 4 : 5, ts, order[k]);
        AppendActionStep(s, roleReaction, run.List, 0, code, ts, order[k], a.Army, a.Unit, StepChange(s, 0));
    }
}

// Case 5: the ability on every unit marked in TargetMap.
void MassApplication(TActionRun& run, bool manaBurn) {
    TBattleState& s = run.State;
    TBattleAction& a = run.Action;
    uint8_t m = a.Code == acAbilityEnemy ? 18 : 20;
    run.M = m;
    AppendActionStep(s, roleActor, run.List, 0, m, a.Army, a.Unit);
    for (int32_t x = hexfield::MinColumn; x <= hexfield::MaxColumn; ++x)
        for (int32_t y = hexfield::MinRow; y <= hexfield::MaxRow; ++y) {
            TCellPos cell{x, y};
            uint8_t mark = GetByteMapCell(s.TargetMap, cell);
            int32_t side, slot;
            UnitOnCell(s, cell, side, slot);
            if (mark == 0 || mark == 35 || side == 0)
                continue;
            // Resolve takes the target cell from the action, so the action's target moves along
            // with the loop. This changes the run's copy, not the caller's action. After the loop
            // it names the last unit reached, which the cost below and the fire adjustment in
            // Attack then read.
            a.TargetArmy = side;
            a.TargetUnit = slot;
            a.TargetCell = cell;
            uint8_t code = a.Code;
            run.G += Resolve(run, code, a.Army, a.Unit, side, slot);
            AppendActionStep(s, roleReaction, run.List, 0, code, side, slot, a.Army, a.Unit,
                             StepChange(s, 0));
        }
    TPersonage& u = run.Actor();
    // With mana burn the price is the untargeted cost times the bonus value: a cost of 10 and a
    // value of 3 take 30, the same amount Attack required before choosing this path.
    int32_t cost = manaBurn ? BV(B::eManaBurnPos) * GetManaCost(s, a.Army, a.Unit, a.Ability, 0, 0)
                            : GetManaCost(s, a.Army, a.Unit, a.Ability, a.TargetArmy, a.TargetUnit);
    // The subtraction is done in 64 bits so that a large cost cannot overflow before the result is
    // brought into the 16-bit field.
    u.CurMana = SaturateToInt16(static_cast<int64_t>(u.CurMana) - cost);
}

// Case 4: a circle of healing or of strikes around the target.
void CircleApplication(TActionRun& run, B circle) {
    TBattleState& s = run.State;
    const TBattleAction& a = run.Action;
    uint8_t code = run.M;
    int32_t size = Resolve(run, code, a.Army, a.Unit, a.TargetArmy, a.TargetUnit);
    AppendActionStep(s, roleActor, run.List, 0, a.Code, a.Army, a.Unit, a.TargetArmy, a.TargetUnit,
                     StepChange(s, 1));
    AppendActionStep(s, roleReaction, run.List, 0, code, a.TargetArmy, a.TargetUnit, a.Army, a.Unit,
                     StepChange(s, 0));
    if (circle == B::eStrikeCircle) {
        run.G += size;
        int32_t other = OtherSide(a.TargetArmy);
        TBattleArmy& side = s.Army(other);
        TCellPos centre = UnitCell(s.Unit(a.TargetArmy, a.TargetUnit));
        for (int32_t slot = 1; slot <= std::min(side.UnitCount, BattleSlotCount); ++slot) {
            if (side.Unit(slot).CurHits <= 0 || HexDistance(UnitCell(side.Unit(slot)), centre) != 1)
                continue;
            uint8_t c = 43;
            Resolve(run, c, a.Army, a.Unit, other, slot);
            AppendActionStep(s, roleReaction, run.List, 0, c, other, slot, a.Army, a.Unit, StepChange(s, 0));
        }
    }
    TPersonage& u = run.Actor();
    u.CurMana = SaturateToInt16(static_cast<int64_t>(u.CurMana) -
                                GetManaCost(s, a.Army, a.Unit, a.Ability, a.TargetArmy, a.TargetUnit));
}

// Case 6: the single application.
void SingleApplication(TActionRun& run) {
    TBattleState& s = run.State;
    const TBattleAction& a = run.Action;
    bool spell = a.Code == acAbilityEnemy || a.Code == acAbilityFriend;
    // The cost is taken before the blow, so what the blow does to either unit cannot change the
    // price. Melee and shots cost nothing.
    int32_t cost = spell ? GetManaCost(s, a.Army, a.Unit, a.Ability, a.TargetArmy, a.TargetUnit) : 0;
    uint8_t code = Blow(run, run.M, a.TargetArmy, a.TargetUnit);
    // The actor's step shows First and the blow uses M. They differ for a pike at distance 2,
    // where M is 8 while First is still the melee code; for shots Attack sets both alike.
    AppendActionStep(s, roleActor, run.List, 0, run.First, a.Army, a.Unit, a.TargetArmy, a.TargetUnit,
                     StepChange(s, 1));
    AppendActionStep(s, roleReaction, run.List, 0, code, a.TargetArmy, a.TargetUnit, a.Army, a.Unit,
                     StepChange(s, 0));
    if (spell) {
        TPersonage& u = run.Actor();
        u.CurMana = SaturateToInt16(static_cast<int64_t>(u.CurMana) - cost);
    }
    // A friendly ability used on a pCharming unit of the other army has a second effect on one
    // unit of that army: the living pLifesteal holder with the highest slot, since the search runs
    // downwards and stops at the first match. Its result replaces G instead of adding to it.
    if (a.Code != acAbilityFriend || a.TargetArmy == a.Army ||
        !Holds(s.Unit(a.TargetArmy, a.TargetUnit), B::pCharming))
        return;
    TBattleArmy& side = s.Army(a.TargetArmy);
    for (int32_t slot = std::min(side.UnitCount, BattleSlotCount); slot >= 1; --slot) {
        if (side.Unit(slot).CurHits <= 0 || !Holds(side.Unit(slot), B::pLifesteal))
            continue;
        uint8_t c = 45;
        run.G = Resolve(run, c, a.Army, a.Unit, a.TargetArmy, slot);
        AppendActionStep(s, roleNewReaction, run.List, 0, c, a.TargetArmy, slot, a.Army, a.Unit,
                         StepChange(s, 0));
        return;
    }
}

// Melee, shots and abilities on units: the preparations and the first matching case.
void Attack(TActionRun& run) {
    TBattleState& s = run.State;
    TBattleAction& a = run.Action;
    TPersonage& u = run.Actor();
    // Without a target unit the action is still resolved, but no step is added, no mana is taken
    // here and the fire adjustment stays as it was.
    if (a.TargetArmy <= 0 || a.TargetUnit <= 0) {
        uint8_t code = run.M;
        Resolve(run, code, a.Army, a.Unit, 0, 0);
        return;
    }
    const TPersonage& t = s.Unit(a.TargetArmy, a.TargetUnit);
    TurnUnitTowards(s, a.Army, a.Unit, a.TargetArmy, a.TargetUnit, 0, 0);
    TCellPos from = UnitCell(u);
    int32_t distance = HexDistance(from, UnitCell(t));
    int32_t h = 0, i = 0;
    bool freeStrike = false, counterFirst = false;
    B circle = B::NoBonus;
    if (a.Code == acMelee) {
        if (Holds(u, B::bLongSword)) {
            // Gives the slot on one flank, or 0. The neighbouring cell counts only when it holds a
            // unit of the target's army other than the target itself.
            auto flank = [&](TFlankMode search) {
                int32_t d = FlankDirection(s, from, search, a.TargetUnit, a.TargetArmy);
                TCellPos c;
                int32_t side, slot;
                if (d <= 0 || !GetCellInDirection(s, from, d, c))
                    return 0;
                UnitOnCell(s, c, side, slot);
                return side == a.TargetArmy && slot != a.TargetUnit ? slot : 0;
            };
            h = flank(TFlankMode::Right);
            i = flank(TFlankMode::Left);
        }
        // A pike reaches a target two cells away with code 8 and uses up its readiness; next to
        // the target it strikes with the ordinary code.
        if (Holds(u, B::bPike) && distance == 2) {
            run.M = 8;
            u.PikeReady = 0;
        }
        // Only a neighbouring target answers with a free strike. The first group does so from
        // whatever side it is attacked, the second only when the actor stands within the target's
        // front arc.
        if (distance == 1) {
            if (HoldsAny(t, {B::eEvilProtect, B::bPaw, B::pMagicRecoil}))
                freeStrike = true;
            else if (HoldsAny(t, {B::BackStrike, B::bSword, B::bSwordDagger}))
                freeStrike = !IsOutsideFrontArc(s, from, UnitCell(t), t.Facing);
        }
        // The target may counter first if the actor has moved this turn or if it holds one of
        // these bonuses, but CanCounterAttackFrom still has the last word.
        if (u.MovedThisTurn >= 1 || HoldsAny(t, {B::eCounterPos, B::bPaw, B::tFencingMaster}))
            counterFirst = CanCounterAttackFrom(s, a.TargetArmy, a.TargetUnit, from);
    } else if (a.Code == acShoot) {
        if (u.Engaged != 0)
            run.M = 14;
        // This test comes second on purpose: an engaged shooter with an aimed shot ends with 15,
        // not 14.
        if (u.ActiveStance == Ord(B::pAimedShot))
            run.M = 15;
        run.First = run.M;
    } else if (const TSpell* spell = SpellOfAbility(u, a.Ability)) {
        // The loop does not stop at a match, so if a spell lists both circles the later one
        // counts.
        for (uint8_t b : spell->EffectBonus)
            if (b == Ord(B::eCureCircle) || b == Ord(B::eStrikeCircle))
                circle = static_cast<B>(b);
    }

    if (h > 0 || i > 0) {
        LongSword(run, h, i);
    } else if (counterFirst) {
        uint8_t code = Counter(run, a.TargetArmy, a.TargetUnit);
        // The outcome of the counter on the actor, played as the actor's attack on the target.
        AppendActionStep(s, roleActor, run.List, a.Code, code, a.Army, a.Unit, a.TargetArmy, a.TargetUnit,
                         StepChange(s, 0));
        // The actor strikes only if it survived the counter. The blow then uses code 4, not the
        // code prepared in M.
        if (u.CurHits > 0) {
            run.M = 4;
            uint8_t r = Blow(run, 4, a.TargetArmy, a.TargetUnit);
            AppendActionStep(s, roleNewActor, run.List, 0, 4, a.Army, a.Unit, a.TargetArmy, a.TargetUnit,
                             StepChange(s, 1));
            AppendActionStep(s, roleReaction, run.List, 0, r, a.TargetArmy, a.TargetUnit, a.Army, a.Unit,
                             StepChange(s, 0));
            if (freeStrike)
                Retaliation(run, r);
        }
    } else if (freeStrike) {
        uint8_t r = Blow(run, run.M, a.TargetArmy, a.TargetUnit);
        AppendActionStep(s, roleActor, run.List, 0, 4, a.Army, a.Unit, a.TargetArmy, a.TargetUnit,
                         StepChange(s, 1));
        AppendActionStep(s, roleReaction, run.List, 0, r, a.TargetArmy, a.TargetUnit, a.Army, a.Unit,
                         StepChange(s, 0));
        Retaliation(run, r);
    } else if (circle != B::NoBonus) {
        CircleApplication(run, circle);
    } else {
        const TSpell* spell = a.Code == acMelee || a.Code == acShoot ? nullptr : SpellOfAbility(u, a.Ability);
        // Mana burn spreads even a spell without MassEffect over the marked units, but only if the
        // caster can pay the multiplied cost: with a value of 3 and a cost of 10 it needs 30 mana.
        // With 29 the spell is applied in its normal way at the normal cost.
        bool burn = spell != nullptr && Holds(u, B::eManaBurnPos) &&
                    u.CurMana >= static_cast<int64_t>(BV(B::eManaBurnPos)) *
                                     GetManaCost(s, a.Army, a.Unit, a.Ability, 0, 0);
        if (spell != nullptr && (spell->MassEffect || burn))
            MassApplication(run, burn);
        else
            SingleApplication(run);
    }

    // Counts attacks in a row on the same enemy slot: two on slot 4 give 2, a following one on
    // slot 6 starts again at 1. A target in the actor's own army resets both fields.
    TPersonage& actor = run.Actor();
    if (a.TargetArmy == a.Army) {
        actor.AdjustFireTarget = 0;
        actor.AdjustFireCount = 0;
    } else if (actor.AdjustFireTarget == a.TargetUnit) {
        actor.AdjustFireCount += 1;
    } else {
        actor.AdjustFireTarget = a.TargetUnit;
        actor.AdjustFireCount = 1;
    }
}

// The ghost type of the caster's school, 0 when none.
int32_t GhostType(const TBattleState& s, const TPersonage& u) {
    // Schools run from 1 to 8 and the table from 0, so school 1 reads entry 0. Other values give
    // 0, which SummonGhost takes as no ghost.
    return u.MagicSchool >= 1 && u.MagicSchool <= 8 ? s.Inputs.SummonGhostIndex[u.MagicSchool - 1] : 0;
}

// One ghost on the action's cell; a full side, an unset or unknown type, or a cell off the field or held
// by a unit add nothing.
void SummonGhost(TActionRun& run) {
    TBattleState& s = run.State;
    const TBattleAction& a = run.Action;
    TBattleArmy& side = s.Army(a.Army);
    int32_t type = GhostType(s, run.Actor());
    const TCellPos& cell = a.TargetCell;
    // Everything is checked before the first change, so a refused summon leaves the counts, the
    // living list and the map as they were.
    if (side.UnitCount >= BattleSlotCount || type <= 0 || UnitTypes.Find(type) == nullptr ||
        !IsCellOnField(cell.X, cell.Y) || GetIntMapCell(s.Field, cell) != 0)
        return;
    // The ghost takes the slot after the last used one and is also appended to the list of living
    // slots: with 6 units, 5 of them alive, it becomes slot 7 and living entry 6.
    side.UnitCount += 1;
    side.AliveCount += 1;
    int32_t slot = side.UnitCount;
    side.LivingSlot(side.AliveCount) = slot;

    TPersonage& g = side.Unit(slot);
    // The assignment overwrites the whole slot with the unit type's template, so the cell, the
    // actions and the recalculated values must be set after it.
    g = UnitTypes[type];
    TIntArray displaced;
    RecalcUnit(g, RecalcSummon, -1, displaced);
    CopyParamBlock(g, TParamBlock::Natural, TParamBlock::Current);
    // The natural bonuses are taken after RecalcUnit so that they match the recalculated set.
    g.NaturalBonuses = g.BonusSet;
    SetUnitCell(g, cell);
    g.ActionsPerTurn = 1;
    g.ActionsLeft = 1;
    // The sign follows the side, as UnitOnCell reads it: slot 7 of side 2 is stored as -7.
    SetIntMapCell(s.Field, cell, a.Army == 1 ? slot : -slot);
    // The slot's battle record is reset so that the new unit starts without orders or used
    // counters.
    s.Record(a.Army, slot) = TUnitBattleRecord();

    s.Record(a.Army, a.Unit).SummonedGhost = static_cast<uint8_t>(slot);
    TurnUnitTowards(s, a.Army, slot, 0, 0, 0, 0);
    RecalcUnitStats(s, a.Army, slot, false, 0, 0, 0);
    AppendActionStep(s, roleActor, run.List, 0, 47, a.Army, a.Unit, a.Army, slot);
    AppendActionStep(s, roleReaction, run.List, 0, 44, a.Army, slot);
    UpdateFear(s, a.Army, slot);
    AddSnapshotEntry(s.SnapshotScratch[1], a.Ability);
}

void Summon(TActionRun& run) {
    TBattleState& s = run.State;
    const TBattleAction& a = run.Action;
    TurnUnitTowards(s, a.Army, a.Unit, 0, 0, a.TargetCell.X, a.TargetCell.Y);
    const TSpell* spell = SpellOfAbility(run.Actor(), a.Ability);
    if (spell == nullptr)
        return;
    // The cost is taken before the summon changes the field, and it is paid whether or not a ghost
    // found a place.
    int32_t cost = GetManaCost(s, a.Army, a.Unit, a.Ability, 0, 0);
    // A spell that lists the effect twice still adds one ghost, because the first one occupies the
    // cell and the second attempt is refused.
    for (uint8_t kind : spell->Effect)
        if (kind == Ord(TSpellEffect::eSummonGhost))
            SummonGhost(run);
    TPersonage& u = run.Actor();
    u.CurMana = SaturateToInt16(static_cast<int64_t>(u.CurMana) - cost);
}

// The potion of the action's belt index; the belt is rebuilt from the two belt places afterwards.
void DrinkPotion(TActionRun& run) {
    TBattleState& s = run.State;
    const TBattleAction& a = run.Action;
    TPersonage& u = run.Actor();
    int32_t place = steps::BeltPlace(u, a.Item);
    // Nothing is drunk when the belt index leads to no place or the count of used items is outside
    // 0..3.
    if (place == 0 || u.UsedItemsCount < 0 || u.UsedItemsCount >= 4)
        return;
    uint8_t code = acItem;
    // The drinker is both actor and target. The potion is still in its place while it is resolved
    // and is removed only afterwards.
    ResolveAction(s, a.Army, a.Unit, code, a.Item, a.TargetCell, a.Unit, a.Army);
    if (code == acNone)
        code = acItem;
    AppendActionStep(s, roleActor, run.List, 0, code, a.Army, a.Unit, StepChange(s, 1));
    // Belt places 1 and 2 are items 8 and 9. After drinking from place 1 with a potion left in
    // place 2, item 8 is 0, Belt[0] is 2 and BeltCount is 1. The belt holds place numbers, not
    // item ids, and skips items that are not potions.
    u.Item[7 + place] = 0;
    u.BeltCount = 0;
    for (int32_t k = 1; k <= 2; ++k) {
        const TItems* item = u.Item[7 + k] > 0 ? Items.Find(u.Item[7 + k]) : nullptr;
        if (item != nullptr && item->MainType == Ord(TItemType::Potion))
            u.Belt[u.BeltCount++] = static_cast<int16_t>(k);
    }
}

} // namespace

// Index 0 is the change of the unit acted upon, index 1 that of the unit that acted in the last
// resolve. Without change tracking, or for another index, one shared empty change is returned. The
// result is a reference, so a caller must not keep it across another resolve.
const TUnitChange& StepChange(const TBattleState& state, int32_t index) {
    static const TUnitChange none{};
    if (state.TrackChanges == 0 || index < 0 || index > 1)
        return none;
    return state.ChangeScratch[index];
}

bool EndsAnAction(uint8_t code) {
    switch (code) {
    case acPass:
    case acMelee:
    case acFightGroup:
    case acFightLong:
    case acFightCounter:
    case acRetreat:
    case acStance:
    case acItem:
        return true;
    default:
        // The range test relies on the order of the action codes: a code placed between acShoot
        // and acAllyAll will end an action too.
        return code >= acShoot && code <= acAllyAll;
    }
}

// Clears the list and the step state, lets one handler do the work and fill the list, then updates
// the actor's tracking fields and closes the action. The handlers share M, First, G and J through
// the run, so M and First must be set before the switch.
void ExecuteAction(TBattleState& state, const TBattleAction& action, TActionList& list) {
    list.clear();
    TActionRun run{state, action, list};
    state.StepSequence = 0;
    state.PutOutFlag = 0;
    run.M = run.First = action.Code;
    TBattleAction& a = run.Action;
    uint8_t code = a.Code;

    switch (code) {
    case acMoveStep:
    case acMove:
    case acRetreat:
        Moves(run);
        // A move or a move step is complete here and skips the bookkeeping below; a retreat goes
        // on, because it also clears the unit's state and ends the action.
        if (code != acRetreat)
            return;
        break;
    case acMelee:
    case acShoot:
    case acAbilityEnemy:
    case acAbilityFriend:
        Attack(run);
        break;
    case acAbilityCell:
        Summon(run);
        break;
    case acStance:
        AppendActionStep(state, roleActor, list, 0, acStance, a.Army, a.Unit);
        UpdateFear(state, a.Army, a.Unit);
        break;
    case acItem:
        DrinkPotion(run);
        break;
    default:
        break;
    }

    TPersonage& u = run.Actor();
    // Counts uses of the same ability in a row: ability 2 used three times gives 3, then ability 5
    // starts again at 1. Melee and shots leave the count alone.
    if (code == acAbilityCell || code == acAbilityEnemy || code == acAbilityFriend) {
        if (u.StreamSlot == a.Ability) {
            u.StreamCount += 1;
        } else {
            u.StreamSlot = a.Ability;
            u.StreamCount = 1;
        }
    }
    if (code == acWait)
        u.Waited = 1;
    // Giving up the turn drops the stance, both counts and the standing order. Fear and stats are
    // worked out afterwards, so that they no longer include the dropped stance.
    if (code == acPass || code == acWait || code == acRetreat) {
        u.ActiveStance = 0;
        u.StreamSlot = u.StreamCount = 0;
        u.AdjustFireTarget = u.AdjustFireCount = 0;
        state.Record(a.Army, a.Unit).OrderCode = acNone;
        UpdateFear(state, a.Army, a.Unit);
        RecalcUnitStats(state, a.Army, a.Unit, false, 0, 0, 0);
    }
    // EndOfAction runs last, when the steps are listed and the run holds the final results of the
    // blows.
    if (EndsAnAction(code))
        EndOfAction(run);
}
