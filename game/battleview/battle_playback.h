// The playback of an executed action: its steps grouped by the unit that shows them.
#pragma once

#include "game/battle/action_steps.h"

#include <cstdint>
#include <vector>

// The steps of one unit in playing order.
struct TComplexAction {
    int32_t Side = 0;
    int32_t Unit = 0;
    std::vector<TActionStep> Steps;
};

// Groups the steps by side and slot in list order. A step with a second code becomes two: the second
// code chained to the step before, then the step itself without its change one synchronisation group
// later. The actor's group (the one with the actor's own steps) comes first; a group ends with the step
// that takes its unit out of the battle.
std::vector<TComplexAction> GroupStepsByUnit(const TActionList& list);
