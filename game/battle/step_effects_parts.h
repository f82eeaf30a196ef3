// Inside the step effects: the parts of ResolveAction kept in their own files. Used by step_effects.cpp
// and step_spells.cpp only.
#pragma once

#include "game/battle/battle_state.h"

#include <cstdint>

namespace steps {

// The horse rule after a blow of the actor on the target: lances and spears cost the target one charge of
// its horse; a mounted kill shows as 37; a horse without charges is put away (SwitchWeapon).
void HorseRule(TBattleState& state, int32_t actorArmy, int32_t actorUnit, int32_t targetArmy,
               int32_t targetUnit, uint8_t& code, bool fromBlow);

// A spell of the actor's spell book place on the target (codes 17, 19, 43).
int32_t ResolveSpell(TBattleState& state, int32_t actorArmy, int32_t actorUnit, uint8_t& code, int32_t slot,
                     int32_t targetArmy, int32_t targetUnit);

// A potion from the actor's belt (code 39); a bad belt index, an empty place, an item that is not a potion
// or a full list of used items changes nothing.
int32_t ResolveItem(TBattleState& state, int32_t actorArmy, int32_t actorUnit, uint8_t& code, int32_t slot);

// The potion of belt index 1..BeltCount: the belt place k (1, 2) is Item[9 + k - 1]; 0 when the index,
// the place or the item does not hold a potion that can still be used.
int32_t BeltPlace(const TPersonage& unit, int32_t beltIndex);

} // namespace steps
