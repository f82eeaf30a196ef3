// The campaign operations that the set-up, the clock and the frame call, gathered from the headers of
// army movement, target choice, encounters, buildings and the economy that own them.
#pragma once

#include "engine/text.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/building_shops.h"
#include "game/campaign/economy.h"
#include "game/campaign/encounters.h"
#include "game/campaign/path_grid.h"
#include "game/campaign/target_choice.h"
