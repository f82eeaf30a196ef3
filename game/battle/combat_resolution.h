// The arithmetic of a fight: the damage of one blow or volley, the worth of a whole action against a
// target in the modes the rules engine and the battle AI ask for, the front arc, the counter-attack
// tests and the small factors beside them. Nothing here allocates; the one scratch move on the field
// (mode 5 of a shooter) is undone on every way out.
#pragma once

#include "game/battle/battle_state.h"
#include "game/core/content_keywords.h"

#include <cstdint>

// Modes of ComputeActionDamage.
enum : uint8_t {
    cdTarget = 0,         // damage to the target alone
    cdCapped = 1,         // capped at the target's health
    cdMassHealing = 2,    // healing of mass healing effects over the caster's army
    cdKillValue = 3,      // ThreatValue of the units the action would kill
    cdWithFlanks = 4,     // with the flank targets of a long sword
    cdTargetMoved = 5,    // the target on the assumed cell, having left the vacated cell
    cdFromCell = 6,       // with flank targets, the attacker on the assumed cell
    cdLongSwordFlank = 7, // a flank hit of a long sword
    cdCounter = 8,        // a counter-attack
    cdLanceRule = 9,      // as if the lance rule applied
    cdCounterStance = 10, // a counter-attack under the counter stance
    cdFreeStrike = 11,    // a free strike
    cdEvilProtect = 12,   // damage reflected by eEvilProtect
    cdCloseShot = 13,     // a shot fired in close combat
    cdShootStance = 14,   // a shot under the shooting or waiting stance
    cdAttackStance = 15,  // a melee hit under the attack stance
};

// A cell whose row is 0 or less is absent.
constexpr TCellPos NoCell{0, 0};

// The value of an action of the attacker against the target by mode. Only modes 5 and 6 take cells.
int32_t ComputeActionDamage(TBattleState& state, int32_t attackerArmy, int32_t attackerUnit,
                            int32_t targetArmy, int32_t targetUnit, uint8_t mode,
                            const TCellPos& assumedCell = NoCell, const TCellPos& vacatedCell = NoCell);

// Whether the attacker's cell lies more than a quarter turn from where a target on its cell with that
// facing looks.
bool IsOutsideFrontArc(const TBattleState& state, const TCellPos& attackerCell, const TCellPos& targetCell,
                       int64_t targetFacing);
// (value x 4 + value x turns) div 5.
int32_t ScaleByDuration(int32_t value, int32_t turns);
// (power / 100 + 1) x 10,000 of the first running effect whose spell grants the bonus; 10,000 without.
int64_t EffectStrengthFactor(const TBattleState& state, int32_t army, int32_t unit, TBonusType bonus);
bool CanCounterAttack(const TBattleState& state, int32_t army, int32_t unit);
bool CanCounterAttackFrom(const TBattleState& state, int32_t army, int32_t unit,
                          const TCellPos& attackerCell);
