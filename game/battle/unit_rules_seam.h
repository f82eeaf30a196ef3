// The calls of the battle into the unit rules of game_core and into the stats recomputation of the
// battle, declared with the signatures of their owners; tests link recording fakes of those not built.
#pragma once

#include "engine/text.h"
#include "game/core/personage.h"

#include <cstdint>

struct TBattleState;

// Rebuilds the unit's derived values; kit -1 or 0 is none; displaced receives the items taken off.
void RecalcUnit(TPersonage& unit, uint8_t mode, int32_t kit, TIntArray& displaced);
// Applies the wound rule for one event code (4: the battle's health cap from the wounds).
void UpdateUnitValue(TPersonage& unit, int32_t event);
// The highest-numbered item of the item type that suits the unit, 0 when none.
int32_t FindUsableItemOfKind(const TPersonage& unit, uint8_t itemType);

// Recomputes the unit's battle values (defined by the battle's stats recomputation): trial 0 the current
// values (and clears the acting unit), a trial spell above 0 or -1 the active copy (the unit becomes the
// acting unit).
void RecalcUnitStats(TBattleState& state, int32_t army, int32_t unit, bool friendly, int32_t power,
                     int32_t slotValue, int32_t trialSpell);
