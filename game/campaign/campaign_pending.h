// Campaign operations that the set-up and the clock call and that the Parts of army movement, target
// choice, encounters, buildings and the economy own. Until those land, they are declared here with empty
// bodies (campaign_pending.cpp), except the few whose least behaviour the set-up relies on.
#pragma once

#include "engine/text.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/encounters.h"
#include "game/campaign/path_grid.h"
#include "game/campaign/target_choice.h"

#include <cstdint>

// Economy, support and recovery.
void HourlyUnitRecovery();
void RecalcArmySupport(int32_t army, int32_t building);
void DailyEconomy(bool daily);
// Shops and hire slots.
void RestockBuildings(bool initial);
