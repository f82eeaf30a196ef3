// One step of an action applied to the battle: a move, a blow, a counter-attack, a flank hit, a shot, a
// spell on one unit, a potion. The step changes health through ChangeUnitHealth, writes the lasting
// consequences into the units and rewrites the step code with the outcome the step list shows.
#pragma once

#include "game/battle/battle_state.h"

#include <cstdint>

// Applies the step `code` of the actor on the target (target army or unit 0: none) and returns its size:
// the damage dealt, a cure's healing as a negative number, 0 for moves. slot is the spell book place for
// spells and the belt index (1-based) for items; targetCell is used by moves. On return code holds the
// outcome (22 hit, 25 / 26 spell taken, 27 / 37 / 48 / 49 put out, 0 nothing to show).
int32_t ResolveAction(TBattleState& state, int32_t actorArmy, int32_t actorUnit, uint8_t& code, int32_t slot,
                      const TCellPos& targetCell, int32_t targetUnit, int32_t targetArmy);

// Whether a step outcome puts the struck unit out (27, 37).
constexpr bool IsPutOutCode(uint8_t code) {
    return code == acDie || code == acHorseDie;
}
