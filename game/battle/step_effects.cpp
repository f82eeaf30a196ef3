// ResolveAction: moves, blows, counter-attacks, shots and the small strikes, and the work after every step.
#include "game/battle/step_effects.h"

#include "engine/records.h"
#include "game/battle/battle_field.h"
#include "game/battle/battle_unit.h"
#include "game/battle/combat_resolution.h"
#include "game/battle/step_effects_parts.h"
#include "game/battle/unit_queries.h"
#include "game/battle/unit_state.h"
#include "game/battle/unit_stats.h"

#include <algorithm>

namespace {

using B = TBonusType;

constexpr uint8_t StatueArmorKind = 168;
constexpr int64_t One = 10000;      // 1.0 in the fixed point of ArmorDamage, Worth and RetreatValue
constexpr int32_t MaxStunTurns = 3; // the heaviest stun the stats know (light, medium, heavy)

bool Holds(const TPersonage& u, B bonus) {
    return HasBonus(u, bonus);
}

bool HoldsAny(const TPersonage& u, std::initializer_list<B> bonuses) {
    return std::any_of(bonuses.begin(), bonuses.end(), [&](B b) { return HasBonus(u, b); });
}

// Moves 2, 3 and 32. A cell off the field or held by another unit is refused: nothing changes.
void MoveUnit(TBattleState& state, int32_t army, int32_t unit, uint8_t code, const TCellPos& to) {
    // A step onto the unit's own cell skips the occupancy test, which its own entry in the map
    // would fail. It still counts as a move and clears the flags below.
    TPersonage& u = state.Unit(army, unit);
    TCellPos from = UnitCell(u);
    bool moves = !SameCell(from, to);
    if (moves && (!IsCellOnField(to.X, to.Y) || GetIntMapCell(state.Field, to) != 0))
        return;
    TWorldPoint a = CellToWorld(from.X, from.Y);
    TWorldPoint b = CellToWorld(to.X, to.Y);
    u.MoveOffset[0] = b.X - a.X;
    u.MoveOffset[1] = 0;
    u.MoveOffset[2] = b.Z - a.Z;
    if (moves) {
        // The map holds unit numbers of army 1 as positive and those of army 2 as negative, so
        // unit 3 of army 2 is -3. The value is carried over from the old cell and rebuilt only if
        // that cell is off the grid or empty.
        int32_t value = hexfield::IsOnGrid(from.X, from.Y) ? GetIntMapCell(state.Field, from) : 0;
        if (value == 0)
            value = army == 1 ? unit : -unit;
        if (hexfield::IsOnGrid(from.X, from.Y))
            SetIntMapCell(state.Field, from, 0);
        SetIntMapCell(state.Field, to, value);
        SetUnitCell(u, to);
    }
    u.MovedThisTurn += 1;
    u.Engaged = 0;
    u.PikeReady = 0;
    // Adds 20.0 plus worth squared over hits, in fixed point: worth 50000 (5.0) with 10 hits adds
    // 200000 + 25000. With no hits the second part is left out, which avoids dividing by zero.
    if (code == acRetreat) {
        long double worth = static_cast<long double>(u.CurrentEvaluation.Worth);
        long double hits = u.Stat[0];
        long double add = 20.0L * One;
        if (hits > 0)
            add += worth * worth / One / hits;
        u.RetreatValue = RoundToInt64(static_cast<long double>(u.RetreatValue) + add);
    }
}

// ChangeUnitHealth on the target with -damage; its result becomes the step code; the actor is Engaged.
void PlainHit(TBattleState& state, int32_t actorArmy, int32_t actorUnit, int32_t targetArmy,
              int32_t targetUnit, int32_t damage, uint8_t& code) {
    code = ChangeUnitHealth(state, targetArmy, targetUnit, -damage, code, actorArmy, actorUnit);
    state.Unit(actorArmy, actorUnit).Engaged = 1;
}

void Silver(const TPersonage& a, TPersonage& t) {
    if (Holds(a, B::SilverWeapon))
        t.RegenerationBlocked = 1;
}

// The mark does not depend on the damage dealt; each qualifying strike adds one, unless the target
// holds one of the exempt bonuses.
void PoisonMark(const TPersonage& a, TPersonage& t) {
    if (!HoldsAny(a, {B::PoisonStrike, B::pPoisonStrike}))
        return;
    if (HoldsAny(t, {B::ThePhantom, B::TheUndead, B::pLifesteal, B::bUndead, B::bStone, B::bVampire}))
        return;
    t.PoisonMark = static_cast<uint8_t>(t.PoisonMark + 1);
}

// The order matters: weapons set a minimum, StunBlow adds to it, the helm takes one off, and
// immunity then wipes the result. A hammer with StunBlow on a fresh target gives 3, or 2 through
// StrongHelm. The helm also shortens a stun left from earlier, even when this weapon stuns nobody;
// the clamp catches the -1 it makes of 0.
void StunByBlow(const TPersonage& a, TPersonage& t) {
    int32_t s = t.StunTurns;
    if (HoldsAny(a, {B::bMace, B::bMaceDagger}))
        s = std::max(s, 1);
    if (Holds(a, B::bHammer))
        s = std::max(s, 2);
    if (Holds(a, B::StunBlow))
        s += 1;
    if (Holds(t, B::StrongHelm))
        s -= 1;
    if (HoldsAny(t, {B::bUndead, B::bStone}))
        s = 0;
    t.StunTurns = std::clamp(s, 0, MaxStunTurns);
}

void ArmourByBlow(const TPersonage& a, TPersonage& t) {
    if (HoldsAny(a, {B::bCrowbill, B::bCrowbillDagger}) &&
        !HoldsAny(t, {B::ThePhantom, B::bStone, B::bClaws, B::bPaw, B::bInvincible})) {
        // p is the share of the remaining armour that is lost; StrongArmor scales it by its own
        // percentage. With p = 0.3, intact armour goes to 3000 and a second blow to 10000 - 7000 *
        // 0.7 = 5100, so repeated blows approach One without passing it.
        long double p = Holds(t, B::StrongArmor)
                            ? static_cast<long double>(BV(B::bCrowbill)) * BV(B::StrongArmor) / 10000.0L
                            : static_cast<long double>(BV(B::bCrowbill)) / 100.0L;
        t.ArmorDamage = RoundToInt64(One - static_cast<long double>(One - t.ArmorDamage) * (1.0L - p));
    }
    // Runs for every weapon, so armour damage these units took earlier is wiped as well.
    if (HoldsAny(t, {B::ThePhantom, B::pLifesteal, B::bInvincible}))
        t.ArmorDamage = 0;
}

// The reach of the blow is noted first because ChangeUnitHealth replaces code with the outcome.
// The marks are applied even when the blow puts the target out, and HorseRule comes after the
// health change since it may turn that outcome into a horse's death or a weapon switch. A blow
// over a cell leaves the actor unengaged.
int32_t MeleeBlow(TBattleState& state, int32_t aa, int32_t au, int32_t ta, int32_t tu, uint8_t& code) {
    bool overCell = code == acFightLong;
    int32_t damage = ComputeActionDamage(state, aa, au, ta, tu, cdTarget);
    code = ChangeUnitHealth(state, ta, tu, -damage, code, aa, au);
    TPersonage& a = state.Unit(aa, au);
    TPersonage& t = state.Unit(ta, tu);
    StunByBlow(a, t);
    ArmourByBlow(a, t);
    if (Holds(a, B::bSpectral) && CurrentParam(t, prWill) < 0)
        t.ParalysisTurns = static_cast<uint8_t>(t.ParalysisTurns + 2);
    Silver(a, t);
    PoisonMark(a, t);
    steps::HorseRule(state, aa, au, ta, tu, code, true);
    a.Engaged = overCell ? 0 : 1;
    return damage;
}

// The two stun bonuses set minimums and do not add up: a holder of both gives 2 turns, or 1
// through StrongHelm. Unlike a blow, a shot neither engages the actor nor goes through HorseRule.
int32_t Shot(TBattleState& state, int32_t aa, int32_t au, int32_t ta, int32_t tu, uint8_t& code) {
    int32_t damage = ComputeActionDamage(state, aa, au, ta, tu, code == acShootSlow ? cdCloseShot : cdTarget);
    code = ChangeUnitHealth(state, ta, tu, -damage, code, aa, au);
    TPersonage& a = state.Unit(aa, au);
    TPersonage& t = state.Unit(ta, tu);
    if (Holds(a, B::tStunningShot))
        t.StunTurns = std::max(t.StunTurns, 1);
    if (Holds(a, B::eWaitPos))
        t.StunTurns = std::max(t.StunTurns, 2);
    if (Holds(t, B::StrongHelm) && t.StunTurns > 0)
        t.StunTurns -= 1;
    if (Holds(t, B::bUndead))
        t.StunTurns = 0;
    t.StunTurns = std::min(t.StunTurns, MaxStunTurns);
    Silver(a, t);
    PoisonMark(a, t);
    return damage;
}

// Codes whose handling in Apply reads or changes a target unit. A new code of that kind belongs
// here, or Apply would reach for army 0 or unit 0.
bool NeedsTarget(uint8_t code) {
    switch (code) {
    case acMelee:
    case acFightGroup:
    case acFightLong:
    case acFightCounter:
    case acFightBack:
    case acFightMirror:
    case acFightRecoil:
    case acShoot:
    case acShootSlow:
    case acShootAimed:
    case acAbilityEnemy:
    case acAbilityFriend:
    case acFightWill:
    case acEnemyInstantly:
    case acEnemySpecial:
    case acQuake:
        return true;
    default:
        return false;
    }
}

// Carries out the step by its code, then leaves the outcome in code. Every branch must therefore
// read the incoming code before it assigns the new one; the return value is the size of the step.
int32_t Apply(TBattleState& state, int32_t aa, int32_t au, uint8_t& code, int32_t slot, const TCellPos& cell,
              int32_t tu, int32_t ta) {
    if (NeedsTarget(code) && (ta <= 0 || tu <= 0)) {
        code = acNone;
        return 0;
    }
    switch (code) {
    case acPass:
    case acWait:
    case acStance:
        code = acNone;
        // Of the steps handled directly here, just these three add to the action count; a potion
        // adds its own in ResolveItem.
        state.Army(aa).Stat(bsActionCount) += 1;
        return 0;
    case acMoveStep:
    case acMove:
    case acRetreat:
        MoveUnit(state, aa, au, code, cell);
        code = acNone;
        return 0;
    case acMelee:
    case acFightLong:
        return MeleeBlow(state, aa, au, ta, tu, code);
    case acFightGroup:
    case acFightBack:
    case acFightRecoil: {
        // Recoil deals the fixed value of its bonus, whatever the stats of the two units; the
        // other two go through the damage formula, each with its own mode.
        int32_t damage = code == acFightRecoil  ? BV(B::pMagicRecoil)
                         : code == acFightGroup ? ComputeActionDamage(state, aa, au, ta, tu, cdLongSwordFlank)
                                                : ComputeActionDamage(state, aa, au, ta, tu, cdFreeStrike);
        PlainHit(state, aa, au, ta, tu, damage, code);
        return damage;
    }
    // A counter-attack wears down the horse like a full blow, but leaves no stun, armour damage,
    // silver or poison mark.
    case acFightCounter: {
        int32_t damage = ComputeActionDamage(state, aa, au, ta, tu, cdCounter);
        code = ChangeUnitHealth(state, ta, tu, -damage, code, aa, au);
        state.Unit(aa, au).Engaged = 1;
        steps::HorseRule(state, aa, au, ta, tu, code, true);
        return damage;
    }
    case acFightMirror: {
        // Actor and target are swapped in the damage formula, so the blow is measured by the
        // target's own strength, yet the target is the one who loses the health.
        int32_t damage = ComputeActionDamage(state, ta, tu, aa, au, cdEvilProtect);
        code = ChangeUnitHealth(state, ta, tu, -damage, code, aa, au);
        state.Unit(aa, au).Engaged = 1;
        return damage;
    }
    case acShoot:
    case acShootSlow:
    case acShootAimed:
        return Shot(state, aa, au, ta, tu, code);
    case acAbilityEnemy:
    case acAbilityFriend:
    case acEnemyInstantly:
        return steps::ResolveSpell(state, aa, au, code, slot, ta, tu);
    case acItem:
        return steps::ResolveItem(state, aa, au, code, slot);
    case acFightWill: {
        // The weaker the will, the harder the hit: with a bonus value of 10, will 4 costs 6
        // health.
        int32_t will = CurrentParam(state.Unit(ta, tu), prWill);
        int32_t damage = BV(B::pSuppressionWill) - will;
        code = ChangeUnitHealth(state, ta, tu, will - BV(B::pSuppressionWill), code, aa, au);
        TPersonage& t = state.Unit(ta, tu);
        t.SuppressionHits = static_cast<uint8_t>(t.SuppressionHits + 1);
        return damage;
    }
    case acEnemySpecial:
    case acQuake: {
        // The quake takes a percentage of the target's defence, rounded down: defence 15 at a
        // value of 50 gives 7.
        int32_t damage = code == acEnemySpecial
                             ? BV(B::pCharming)
                             : CurrentParam(state.Unit(ta, tu), prDefense) * BV(B::bQuake) / 100;
        code = ChangeUnitHealth(state, ta, tu, -damage, code, aa, au);
        return damage;
    }
    default:
        code = acNone;
        return 0;
    }
}

// Recalculates the living units of one army. NoBonus as the filter means all of them. Fear is
// updated first, so that each unit's stats are computed after its fear has changed.
void RecalcLiving(TBattleState& state, int32_t army, B onlyHolding, bool withFear) {
    TBattleArmy& side = state.Army(army);
    for (int32_t slot = 1; slot <= std::min(side.UnitCount, BattleSlotCount); ++slot) {
        TPersonage& u = side.Unit(slot);
        if (u.CurHits <= 0 || (onlyHolding != B::NoBonus && !Holds(u, onlyHolding)))
            continue;
        if (withFear)
            UpdateFear(state, army, slot);
        RecalcUnitStats(state, army, slot, false, 0, 0, 0);
    }
}

// The work after every step.
void AfterStep(TBattleState& state, int32_t aa, int32_t au, uint8_t entryCode, uint8_t code, int32_t ta,
               int32_t tu) {
    // The entry code is tested because Apply has already overwritten code. Plain moves skip this
    // update; a retreat does not.
    if (entryCode != acMoveStep && entryCode != acMove)
        UpdateFearAround(state, aa, au);
    RecalcUnitStats(state, aa, au, false, 0, 0, 0);
    bool target = ta > 0 && tu > 0;
    // Losing a unit can change what its comrades hold: a pRedneck matters to others of its kind, a
    // commander or encourager to the whole army, including its fear. The actor's army is refreshed
    // if its living leader has tEncouragement.
    if (target && IsPutOutCode(code)) {
        const TPersonage& t = state.Unit(ta, tu);
        if (Holds(t, B::pRedneck))
            RecalcLiving(state, ta, B::pRedneck, false);
        if (HoldsAny(t, {B::tCommander, B::tEncouragement, B::tCohesion}))
            RecalcLiving(state, ta, B::NoBonus, true);
        TBattleArmy& own = state.Army(aa);
        if (own.UnitCount >= 1 && Holds(own.Unit(1), B::tEncouragement) && own.Unit(1).CurHits > 0)
            RecalcLiving(state, aa, B::NoBonus, false);
        // Opens the way for MoraleCheck, which returns at once while this is 0.
        state.PutOutFlag = 1;
    } else if (target) {
        RecalcUnitStats(state, ta, tu, false, 0, 0, 0);
    }
    // Has to follow the recalculations, so that the changes are taken against the final stats.
    // Index 0 is the target and 1 the actor, as in ResolveAction.
    if (state.TrackChanges != 0) {
        MakeUnitChange(state, state.SnapshotScratch[0], ta, tu, state.ChangeScratch[0]);
        MakeUnitChange(state, state.SnapshotScratch[1], aa, au, state.ChangeScratch[1]);
    }
}

} // namespace

namespace steps {

// With 2 charges, a spear blow leaves 1 and acDie becomes acHorseDie: the rider's death is shown
// on horseback. With 1 charge, the same blow leaves 0 and SwitchWeapon decides the outcome.
void HorseRule(TBattleState& state, int32_t actorArmy, int32_t actorUnit, int32_t targetArmy,
               int32_t targetUnit, uint8_t& code, bool fromBlow) {
    TPersonage& t = state.Unit(targetArmy, targetUnit);
    if (t.Mounted == 0 || ArmorKind(t) == StatueArmorKind)
        return;
    // Without fromBlow no charge is spent. The eKnockOut spell uses this: it sets the charges to 0
    // itself and comes here for the switch alone.
    if (fromBlow && HoldsAny(state.Unit(actorArmy, actorUnit),
                             {B::bPitchfork, B::bSpear, B::bHalberd, B::bPike, B::bLance}))
        t.LanceCharges -= 1;
    if (t.LanceCharges != 0) {
        if (code == acDie)
            code = acHorseDie;
        return;
    }
    code = SwitchWeapon(state, targetArmy, targetUnit, code);
}

} // namespace steps

int32_t ResolveAction(TBattleState& state, int32_t actorArmy, int32_t actorUnit, uint8_t& code, int32_t slot,
                      const TCellPos& targetCell, int32_t targetUnit, int32_t targetArmy) {
    // A target with just one of its two numbers given is treated as no target, so the later steps
    // can rely on both being set or both 0.
    if (targetArmy <= 0 || targetUnit <= 0)
        targetArmy = targetUnit = 0;
    // Must come before Apply, which changes the units; AfterStep compares against these snapshots.
    if (state.TrackChanges != 0) {
        TakeUnitSnapshot(state, actorArmy, actorUnit, state.SnapshotScratch[1]);
        TakeUnitSnapshot(state, targetArmy, targetUnit, state.SnapshotScratch[0]);
    }
    uint8_t entryCode = code;
    int32_t size = Apply(state, actorArmy, actorUnit, code, slot, targetCell, targetUnit, targetArmy);
    AfterStep(state, actorArmy, actorUnit, entryCode, code, targetArmy, targetUnit);
    return size;
}
