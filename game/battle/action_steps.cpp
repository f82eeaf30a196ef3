// The step list of an action, the forecasts of the hints and the comparison with the natural values.
#include "game/battle/action_steps.h"

#include "game/battle/battle_unit.h"
#include "game/battle/combat_resolution.h"
#include "game/battle/unit_queries.h"
#include "game/battle/unit_stats.h"
#include "game/core/bonus_spells.h"

namespace {

// Stands in for the change in the overloads that take none, so their steps carry a default record.
const TUnitChange NoChange{};

// The common end of the four overloads. The sequence ties steps together: with StepSequence at 4,
// roleNewActor raises it to 6 and stores -6, and a roleReaction that follows stores 6, the same
// group with the other sign.
void Append(TBattleState& state, uint8_t role, TActionList& list, uint8_t kind, int32_t side, int32_t slot,
            int32_t otherSide, int32_t otherSlot, uint8_t subKind, uint8_t moveByte,
            const TUnitChange& change) {
    // Must come before the sequence is advanced: a code below 2 then leaves both the list and
    // StepSequence as they were, even for a role that opens a group.
    if (kind < 2)
        return;
    if (role == roleNewReaction || role == roleNewActor)
        state.StepSequence += 2;
    // StartTime, Duration and Chained keep their defaults here. The reference holds only until the
    // list grows again.
    TActionStep& step = list.emplace_back();
    step.Side = side;
    step.Slot = slot;
    step.OtherSide = otherSide;
    step.OtherSlot = otherSlot;
    step.Kind = kind;
    step.SubKind = subKind;
    step.MoveByte = moveByte;
    step.Change = change;
    step.Sequence = (role == roleActor || role == roleNewActor) ? -state.StepSequence : state.StepSequence;
}

// ParamDelta, BonusesGained and PutOut of a unit whose active copy holds the forecast.
void ActiveAgainstCurrent(const TPersonage& u, TUnitChange& change) {
    // A gain is positive and a loss negative: Stat 20 against an active 15 gives -5.
    for (int32_t c = 0; c < 8; ++c)
        change.ParamDelta[c] = u.ActiveParams[c] - u.Stat[c];
    // Keeps only the bits set in the active copy and clear in the current set, so a bonus the
    // forecast takes away is not reported.
    for (size_t i = 0; i < sizeof(change.BonusesGained.Bits); ++i)
        change.BonusesGained.Bits[i] = static_cast<uint8_t>(u.ActiveBonuses.Bits[i] & ~u.BonusSet.Bits[i]);
    // Read from WorkingHealth, so the unit must have been recalculated before this call.
    change.PutOut = u.WorkingHealth == 0 ? 1 : 0;
}

bool HoldsAny(const TPersonage& u, std::initializer_list<TBonusType> bonuses) {
    for (TBonusType b : bonuses)
        if (HasBonus(u, b))
            return true;
    return false;
}

} // namespace

void AppendActionStep(TBattleState& state, uint8_t role, TActionList& list, uint8_t moveByte, uint8_t kind,
                      int32_t side, int32_t slot) {
    Append(state, role, list, kind, side, slot, 0, 0, 0, moveByte, NoChange);
}

void AppendActionStep(TBattleState& state, uint8_t role, TActionList& list, uint8_t subKind, uint8_t kind,
                      int32_t side, int32_t slot, int32_t otherSide, int32_t otherSlot) {
    Append(state, role, list, kind, side, slot, otherSide, otherSlot, subKind, 0, NoChange);
}

void AppendActionStep(TBattleState& state, uint8_t role, TActionList& list, uint8_t subKind, uint8_t kind,
                      int32_t side, int32_t slot, const TUnitChange& change) {
    Append(state, role, list, kind, side, slot, 0, 0, subKind, 0, change);
}

void AppendActionStep(TBattleState& state, uint8_t role, TActionList& list, uint8_t subKind, uint8_t kind,
                      int32_t side, int32_t slot, int32_t otherSide, int32_t otherSlot,
                      const TUnitChange& change) {
    Append(state, role, list, kind, side, slot, otherSide, otherSlot, subKind, 0, change);
}

uint8_t ForecastOnUnit(TBattleState& state, int32_t casterSide, int32_t casterSlot, TUnitChange& change,
                       int32_t abilitySlot, int32_t targetSlot, int32_t targetSide) {
    change = TUnitChange();
    // Negated, so that mana spent shows as a loss, like lost health.
    change.ManaCost = -GetManaCost(state, casterSide, casterSlot, abilitySlot, targetSide, targetSlot);
    const TPersonage& caster = state.Unit(casterSide, casterSlot);
    // Ability slots count from 1 and the spell book from 0. The first number is the spell, the
    // second the slot's value handed to the recalculation.
    int32_t spell = caster.SpellBook[abilitySlot - 1][0];
    int32_t value = caster.SpellBook[abilitySlot - 1][1];
    // The cast itself adds a wand's bonus to the power; the forecast shows the caster's mana alone.
    RecalcUnitStats(state, targetSide, targetSlot, targetSide == casterSide, caster.CurMana, value, spell);
    const TPersonage& t = state.Unit(targetSide, targetSlot);
    // Positive for a cure and negative for harm: 30 hits falling to 22 give -8.
    change.HealthDelta = t.WorkingHealth - t.CurHits;
    ActiveAgainstCurrent(t, change);
    return change.PutOut;
}

uint8_t ForecastOnCell(TBattleState& state, int32_t attackerSide, int32_t attackerSlot, TUnitChange& change,
                       const TCellPos& cell, int32_t targetSlot, int32_t targetSide) {
    change = TUnitChange();
    // cdFromCell makes the damage that of an attack from the given cell, not from where the
    // attacker stands now.
    int32_t damage =
        ComputeActionDamage(state, attackerSide, attackerSlot, targetSide, targetSlot, cdFromCell, cell);
    change.HealthDelta = -damage;
    // Zero damage needs a reason for the hint. The shield is named only when the target has one,
    // the attacker has a shot of at least 1 and none of the three bonuses applies; every other
    // case is NoEffect.
    if (damage == 0) {
        const TPersonage& t = state.Unit(targetSide, targetSlot);
        bool untouchable =
            HoldsAny(t, {TBonusType::ThePhantom, TBonusType::pLifesteal, TBonusType::bInvincible});
        if (untouchable || t.HasShield == 0 ||
            CurrentParam(state.Unit(attackerSide, attackerSlot), prAttackShot) < 1)
            change.NoEffect = 1;
        else
            change.ShieldStop = 1;
    }
    // Spell -1 with no mana and no value recalculates the target without a cast. PutOut then
    // follows WorkingHealth, not the HealthDelta set above.
    RecalcUnitStats(state, targetSide, targetSlot, false, 0, 0, -1);
    ActiveAgainstCurrent(state.Unit(targetSide, targetSlot), change);
    return change.PutOut;
}

int32_t CompareStatBlocks(const TPersonage& unit) {
    int16_t natural[16];
    ReadParamBlock(unit, TParamBlock::Natural, natural);
    bool gains = false;
    bool losses = false;
    // Only the first eight values are compared, though the block has room for sixteen.
    for (int32_t c = 0; c < 8; ++c) {
        if (unit.Stat[c] > natural[c])
            gains = true;
        else if (unit.Stat[c] < natural[c])
            losses = true;
    }
    // An effect counts through its spell's flags even when no parameter differs. Empty entries and
    // spells that are not found are passed over.
    for (const auto& effect : unit.RunningEffects) {
        const TSpell* spell = effect[0] > 0 ? Spells.Find(effect[0]) : nullptr;
        if (spell == nullptr)
            continue;
        if (spell->BlessSpell)
            gains = true;
        // Not an alternative to the test above: a spell with both flags counts as a gain and a
        // loss.
        if (spell->CurseSpell)
            losses = true;
    }
    return gains ? (losses ? 3 : 1) : (losses ? 2 : 0);
}
