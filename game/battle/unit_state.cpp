// Health changes, the weapon switch, fear and the experience credit of battle units.
#include "game/battle/unit_state.h"

#include "engine/records.h"
#include "game/battle/battle_field.h"
#include "game/battle/battle_unit.h"
#include "game/battle/unit_stats.h"
#include "game/core/items.h"
#include "game/core/unit_rules.h"

#include <cstdlib>

namespace {

// Carries a change in a unit's standing through the records that depend on it. ChangeUnitHealth
// sets the health, adds wounds, sends a unit at 0 to PutOutOfBattle, and then books the side's
// totals and ExperienceCredit. SwitchWeapon can reach PutOutOfBattle too, when a fall uses up the
// wound limit. UpdateFearAround picks the units whose neighbourhood matters and runs UpdateFear on
// them. CreditRefs link separate actions: one that changes no health leaves a reference on its
// target, and later health changes pay the units referred to.
constexpr uint8_t StatueArmorKind = 168;
constexpr uint8_t LanceItemType = 12;
constexpr int64_t DamageCreditBase = 200000; // 20 in the fixed point of EarnedExp
constexpr int64_t StruckCreditBase = 100000; // 10

uint8_t ResultOfCode(uint8_t code) {
    switch (code) {
    case acMelee:
    case acFightGroup:
    case acFightLong:
    case acFightCounter:
    case acFightBack:
    case acFightMirror:
    case acShoot:
    case acShootSlow:
    case acShootAimed:
    case acQuake:
        return stHit;
    case acAbilityEnemy:
    case acEnemyAll:
    case acEnemySpecial:
        return stHostileSpell;
    case acAbilityFriend:
    case acAllyAll:
        return stFriendlySpell;
    default:
        return stOther;
    }
}

// The bonus spares wounds only until WoundedInBattle is set. ChangeUnitHealth sets that mark after
// asking, so the first wounding blow is free and the next one counts.
bool IronHealthSpares(const TPersonage& u) {
    return HasBonus(u, TBonusType::tIronHealth) && u.WoundedInBattle == 0;
}

// The list is packed in ascending order with zeros behind it: if units 1 and 3 of three are alive,
// it reads 1, 3, 0. It goes by CurHits, so a fallen unit's health must be 0 before the call.
void RebuildLivingSlots(TBattleArmy& side) {
    int32_t n = 0;
    for (int32_t& s : side.LivingSlots)
        s = 0;
    int32_t count = side.UnitCount < BattleSlotCount ? side.UnitCount : BattleSlotCount;
    for (int32_t slot = 1; slot <= count; ++slot)
        if (side.Unit(slot).CurHits > 0)
            side.LivingSlot(++n) = slot;
}

} // namespace

// Steps 6.1 to 6.6: the unit leaves the battle.
void PutOutOfBattle(TBattleState& state, int32_t army, int32_t unit, int32_t sourceArmy) {
    TPersonage& u = state.Unit(army, unit);
    u.CurHits = 0;
    // Death is assumed first and softened once the wound of the fall has been counted. With a
    // limit of 3, a unit going from 1 wound to 2 is knocked out and one going from 2 to 3 is dead,
    // unless it is an ImportantNPC.
    u.Outcome = ocDead;
    if (!IronHealthSpares(u))
        AddSaturated(u.Wounds, 1);
    if (u.Wounds < u.WoundLimit || u.ImportantNPC != 0)
        u.Outcome = ocKnockedOut;
    if (sourceArmy > 0)
        state.Side(sourceArmy).Kills = static_cast<uint8_t>(state.Side(sourceArmy).Kills + 1);
    TBattleArmy& side = state.Army(army);
    // Nothing here checks that the unit was still alive, so a second call for the same fall would
    // lower the count twice. ChangeUnitHealth returns early for fallen units and SwitchWeapon
    // tests alive for this reason.
    side.AliveCount -= 1;
    RebuildLivingSlots(side);
    TCellPos cell = UnitCell(u);
    if (hexfield::IsOnGrid(cell.X, cell.Y))
        SetIntMapCell(state.Field, cell, 0);
    // The end is checked on every fall, so the battle need not wait for a new turn. The flag is
    // only set here and not cleared.
    if (state.Army(1).AliveCount <= 0 || state.Army(2).AliveCount <= 0 ||
        state.CurTurn >= state.Rules.BattleEndTurn)
        state.BattleOver = 1;
}

namespace {

// The unit that a CreditRefs entry of the record owner's side names; nullptr for a free entry.
TPersonage* CreditedUnit(TBattleState& state, int32_t ownerArmy, int8_t entry) {
    // The sign tells the side relative to the owner of the record: 3 is unit 3 of the owner's
    // army, -3 is unit 3 of the opposing one.
    if (entry == 0)
        return nullptr;
    int32_t army = entry > 0 ? ownerArmy : OtherSide(ownerArmy);
    return &state.Unit(army, entry > 0 ? entry : -entry);
}

// Experience of |amount| weighed by worth over a divisor; a divisor of 0 or below adds only the base.
int64_t CreditValue(int64_t amount, int64_t worth, int32_t divisor, int64_t base) {
    // The divisor may be the health of a unit that has none left, hence the guard. With amount
    // -30, worth 2,000, divisor 60 and base 200,000 the result is 30 * 2,000 / 60 + 200,000 =
    // 201,000.
    if (divisor <= 0)
        return base;
    return RoundToInt64(static_cast<long double>(std::llabs(amount)) * static_cast<long double>(worth) /
                            divisor +
                        static_cast<long double>(base));
}

// Raises the count to at least n.
void RaiseTo(int32_t& count, int32_t n) {
    if (count < n)
        count = n;
}

bool IsTerrible(const TPersonage& u) {
    return HasBonus(u, TBonusType::Terrible) || HasBonus(u, TBonusType::pTerrible);
}

bool IsFearless(const TPersonage& u) {
    return HasBonus(u, TBonusType::Fearless) || HasBonus(u, TBonusType::eCourage) ||
           HasBonus(u, TBonusType::bUndead);
}

// Only the unit in place 1 can hold an army together; once it falls, the effect ends for the whole
// army.
bool CohesionLeaderAlive(const TBattleState& state, int32_t army) {
    const TBattleArmy& side = state.Army(army);
    if (side.UnitCount < 1)
        return false;
    const TPersonage& leader = side.Unit(1);
    return HasBonus(leader, TBonusType::tCohesion) && leader.CurHits > 0;
}

} // namespace

uint8_t DeathResult(const TBattleState& state, int32_t army, int32_t unit) {
    const TPersonage& u = state.Unit(army, unit);
    if (ArmorKind(u) == StatueArmorKind)
        return u.Mounted != 0 ? stPutOutStatueHorse : stPutOutStatue;
    return stPutOut;
}

uint8_t ChangeUnitHealth(TBattleState& state, int32_t army, int32_t unit, int32_t delta, uint8_t code,
                         int32_t sourceArmy, int32_t sourceUnit) {
    TPersonage& u = state.Unit(army, unit);
    if (u.CurHits <= 0)
        return DeathResult(state, army, unit);
    uint8_t result = ResultOfCode(code);

    int64_t health = static_cast<int64_t>(u.CurHits) + delta;
    // Worked out before CurHits is overwritten. A blow of -30 on a unit with 12 health counts as
    // -12 in the totals and the experience, while the test for a heavy blow still uses the full
    // -30.
    int32_t applied = health < 0 ? -u.CurHits : delta;
    u.CurHits = SaturateToInt16(health);
    if (delta < 0)
        AddSaturated(u.RageLevel, 1);

    // Heavy means more than half of FullHits, with the half rounded down: at 45 the half is 22, so
    // 23 is heavy and 22 is not. The 64-bit negation holds even for the lowest delta.
    bool heavy = delta < 0 && static_cast<int64_t>(u.FullHits / 2) < -static_cast<int64_t>(delta);
    bool strongSource = delta < 0 && sourceArmy > 0 && sourceUnit > 0 &&
                        HasBonus(state.Unit(sourceArmy, sourceUnit), TBonusType::pStrength);
    if (heavy || strongSource) {
        if (!IronHealthSpares(u)) {
            AddSaturated(u.Wounds, 1);
            u.Outcome = ocWounded;
        }
        // Set even when the wound was spared, which uses up the protection. If the same blow is
        // fatal, PutOutOfBattle therefore counts the wound of the fall as well.
        u.WoundedInBattle = 1;
        UpdateUnitValue(u, TUnitValueEvent::BattleCap);
        // Wounds can kill a unit that has health left; the zero sends it through the same exit
        // below as a fatal blow.
        if (u.Wounds >= u.WoundLimit)
            u.CurHits = 0;
    }

    if (u.CurHits <= 0) {
        PutOutOfBattle(state, army, unit, sourceArmy);
        result = DeathResult(state, army, unit);
    } else if (u.CurHits > u.Stat[0]) {
        u.CurHits = u.Stat[0];
    }

    TBattleArmy& side = state.Army(army);
    if (applied < 0) {
        AddSaturated(side.Stat(bsDamageTaken), -int64_t{applied});
        AddSaturated(state.SideTurnDamage(army), -int64_t{applied});
    } else {
        AddSaturated(side.Stat(bsHealthPool), applied);
    }

    // Group, counter and return blows do their damage and enter the totals above but earn no
    // experience. This runs after a possible fall, so the target may already be at 0 health.
    if (code != acNone && code != acFightGroup && code != acFightCounter && code != acFightBack &&
        sourceArmy > 0 && sourceUnit > 0)
        ExperienceCredit(state, sourceArmy, sourceUnit, applied, unit, army);
    return result;
}

uint8_t SwitchWeapon(TBattleState& state, int32_t army, int32_t unit, uint8_t code, bool leaveField) {
    TPersonage& u = state.Unit(army, unit);
    bool alive = u.CurHits > 0;
    // Flipping the sign undoes itself, so a second switch would restore the entry; a dismounting
    // must come through here once.
    u.Item[12] = -u.Item[12];
    int32_t inHand = u.Item[0];
    int32_t next = u.Item[13];
    // Without a spare weapon the default one is taken, and if that is a lance, a usable sword is
    // looked for instead. A spare in place 13 is taken as it is.
    if (next == 0) {
        next = u.DefaultItem[0];
        const TItems* item = next > 0 ? Items.Find(next) : nullptr;
        if (item != nullptr && item->MainType == LanceItemType)
            next = FindUsableItemOfKind(u, Ord(TItemType::Sword));
    }
    u.Item[0] = next;
    u.Item[13] = inHand;

    // Cleared before RecalcUnit, so that the unit is recalculated on foot with the new weapon
    // already in its hand.
    u.Mounted = 0;
    TIntArray displaced;
    RecalcUnit(u, RecalcWeaponSwitch, -1, displaced);
    CopyParamBlock(u, TParamBlock::Natural, TParamBlock::Current);
    u.NaturalBonuses = u.BonusSet;

    if (code == stQuietSwitch)
        return stQuietSwitch;
    // From here on the switch is a real fall. It costs a wound even for a unit with tIronHealth,
    // since IronHealthSpares is not asked.
    AddSaturated(u.Wounds, 1);
    if (code != acNone) {
        u.WoundedInBattle = 1;
        if (code != stPutOut)
            u.Outcome = ocWounded;
    }
    UpdateUnitValue(u, TUnitValueEvent::BattleCap);
    uint8_t r = code;
    // A unit that was already down skips PutOutOfBattle, which keeps its side's count right. With
    // leaveField false the health still drops to 0, but the army, the field and the end of the
    // battle stay untouched.
    if (u.Wounds >= u.WoundLimit) {
        // A fall at the wound limit is a death like any other: the unit leaves the field and its side.
        if (alive && leaveField)
            PutOutOfBattle(state, army, unit, 0);
        u.CurHits = 0;
        r = DeathResult(state, army, unit);
    }
    return r == stPutOut ? stDismountedPutOut : stDismounted;
}

void UpdateFear(TBattleState& state, int32_t army, int32_t unit) {
    TPersonage& u = state.Unit(army, unit);
    // Command and cohesion are counted afresh from the neighbours, whereas FearTurns carries over
    // and is either renewed or counted down at the end.
    u.CommandedFlag = 0;
    u.CohesionLevel = 0;
    bool changed = false;
    bool cohesion = CohesionLeaderAlive(state, army);
    TCellPos from = UnitCell(u);

    for (int32_t d = 1; d <= 6; ++d) {
        TCellPos c;
        if (!GetCellInDirection(state, from, d, c))
            continue;
        // The sign of the map value is dropped to get the place within an army; which army it
        // belongs to is decided by CellHasUnitOf.
        int32_t occupant = GetIntMapCell(state.Field, c);
        int32_t slot = occupant > 0 ? occupant : -occupant;
        if (CellHasUnitOf(state, army, c, acNone, relHostile)) {
            int32_t enemyArmy = OtherSide(army);
            TPersonage& e = state.Unit(enemyArmy, slot);
            if (IsTerrible(e) && !IsFearless(u)) {
                // Fear is raised to 2 and not added up, so two terrible enemies still give 2
                // turns. Fear from an own neighbour, where the rules allow it, lasts 1.
                RaiseTo(u.FearTurns, 2);
                changed = true;
            }
            // Fear works both ways in one pass. The enemy is recalculated at once, because
            // UpdateFearAround goes through the units of one army only.
            if (IsTerrible(u) && !IsFearless(e)) {
                RaiseTo(e.FearTurns, 2);
                RecalcUnitStats(state, enemyArmy, slot, false, 0, 0, 0);
            }
        } else if (CellHasUnitOf(state, army, c, acNone, relOwn)) {
            TPersonage& f = state.Unit(army, slot);
            if (state.Rules.FriendlyFear != 0) {
                if (IsTerrible(f) && !IsFearless(u)) {
                    RaiseTo(u.FearTurns, 1);
                    changed = true;
                }
                if (IsTerrible(u) && !IsFearless(f)) {
                    RaiseTo(f.FearTurns, 1);
                    RecalcUnitStats(state, army, slot, false, 0, 0, 0);
                }
            }
            if (HasBonus(f, TBonusType::tCommander))
                u.CommandedFlag = 1;
            if (cohesion && f.MainAction == acMelee)
                u.CohesionLevel = static_cast<uint8_t>(u.CohesionLevel + 1);
        }
    }
    // Fear fades only when no neighbour renewed it: a unit at 2 stays at 2 beside a terrible
    // enemy, then goes to 1 and 0 over the next two updates away from it.
    if (!changed && u.FearTurns > 0)
        u.FearTurns -= 1;
    state.Record(army, unit).RecheckMark = 0;
}

void UpdateFearAround(TBattleState& state, int32_t army, int32_t unit) {
    TBattleArmy& side = state.Army(army);
    int32_t count = side.UnitCount < BattleSlotCount ? side.UnitCount : BattleSlotCount;
    bool all = CohesionLeaderAlive(state, army);
    for (int32_t k = 1; k <= count; ++k)
        state.Record(army, k).RecheckMark = (k == unit || (all && side.Unit(k).CurHits > 0)) ? 1 : 0;
    state.Record(army, unit).RecheckMark = 1;
    for (int32_t k = 1; k <= count; ++k) {
        if (state.Record(army, k).RecheckMark == 0)
            continue;
        UpdateFear(state, army, k);
        // The unit that moved is left out, so its own recalculation remains with the caller.
        if (k != unit)
            RecalcUnitStats(state, army, k, false, 0, 0, 0);
    }
}

void ExperienceCredit(TBattleState& state, int32_t sourceArmy, int32_t sourceUnit, int32_t amount,
                      int32_t targetUnit, int32_t targetArmy) {
    TBattleArmy& sourceSide = state.Army(sourceArmy);
    AddSaturated(sourceSide.Stat(bsActionCount), 1);
    AddSaturated(sourceSide.Stat(bsCreditCount), 1);
    TPersonage& s = state.Unit(sourceArmy, sourceUnit);
    TPersonage& t = state.Unit(targetArmy, targetUnit);
    TUnitBattleRecord& sourceRecord = state.Record(sourceArmy, sourceUnit);
    TUnitBattleRecord& targetRecord = state.Record(targetArmy, targetUnit);

    if (amount != 0) {
        // Damage is weighed against the target's hits parameter, as its health may now be 0;
        // healing is weighed against the health after the heal.
        int32_t divisor = amount < 0 ? t.Stat[0] : t.CurHits;
        int64_t v = CreditValue(amount, t.CurrentEvaluation.Worth, divisor, DamageCreditBase);
        AddSaturated(s.EarnedExp, v);
        // Every helper gets the full value, not a share, and its entry is then cleared so that one
        // act of help is paid once.
        for (int8_t& entry : sourceRecord.CreditRefs) {
            if (TPersonage* helper = CreditedUnit(state, sourceArmy, entry))
                AddSaturated(helper->EarnedExp, v);
            entry = 0;
        }
        // The struck unit also earns, by the attacker's worth and with the smaller base. Its
        // helpers are paid too, but their entries stay for later blows.
        if (amount < 0) {
            int64_t v2 = CreditValue(amount, s.CurrentEvaluation.Worth, t.Stat[0], StruckCreditBase);
            AddSaturated(t.EarnedExp, v2);
            for (int8_t entry : targetRecord.CreditRefs)
                if (TPersonage* helper = CreditedUnit(state, targetArmy, entry))
                    AddSaturated(helper->EarnedExp, v2);
        }
        return;
    }

    // An action without a health change pays the source's helpers its plain worth. Clearing comes
    // before the new entry is stored, so a unit acting on itself keeps the reference it gets
    // below.
    for (int8_t& entry : sourceRecord.CreditRefs) {
        if (TPersonage* helper = CreditedUnit(state, sourceArmy, entry))
            AddSaturated(helper->EarnedExp, s.CurrentEvaluation.Worth);
        entry = 0;
    }
    for (int8_t& entry : targetRecord.CreditRefs)
        if (entry == 0) {
            // Stored in the form that CreditedUnit reads: unit 4 becomes 4 on a target of its own
            // army and -4 on an enemy. If all entries are taken, nothing is recorded.
            entry = static_cast<int8_t>(sourceArmy == targetArmy ? sourceUnit : -sourceUnit);
            return;
        }
}
