// A 12 v 12 battle in its middle, built in code for the battle AI's tests and benchmarks: melee units
// (one with a spear, one with a pike, one striking back), archers and casters with two spells, units in
// contact and units still apart, one wounded, one paralysed, one regenerating, two dead, and half of the
// units already acted this turn.
#pragma once

#include "tools/worlds/battle_builder.h"

// Fills the builder's state (which must be empty) and the spell and bonus tables.
void BuildMidBattleField(TBattleBuilder& b);
