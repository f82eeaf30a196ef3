// The calls of the battle into the unit rules of game_core (RecalcUnit, UpdateUnitValue,
// FindUsableItemOfKind, declared by their owner) and into the stats recomputation of the battle. The
// battle's tests link recording stand-ins of the unit rules (tests/support/fakes/unit_rules_fake.cpp).
#pragma once

#include "game/core/personage.h"
#include "game/core/unit_rules.h"

#include <cstdint>

struct TBattleState;

// Recomputes the unit's battle values (defined by the battle's stats recomputation): trial 0 the current
// values (and clears the acting unit), a trial spell above 0 or -1 the active copy (the unit becomes the
// acting unit).
void RecalcUnitStats(TBattleState& state, int32_t army, int32_t unit, bool friendly, int32_t power,
                     int32_t slotValue, int32_t trialSpell);
