// Shared by the files of the story-event actions.
#pragma once

#include "game/campaign/scenario_records.h"

#include <cstdint>
#include <vector>

namespace story {

// The armies whose items a result changed, in the order they were changed.
extern std::vector<int32_t> ChangedArmies;

bool IsArmy(int32_t a);    // the hero or a field army
bool IsAnyArmy(int32_t a); // any army number, garrisons included
bool IsBuilding(int32_t b);
bool IsPoint(int32_t p);
int32_t BuildingCell(int32_t b); // the packed cell of a building's definition
// Whether the building (1), map point (2) or army (3) of a target selector exists; other selectors name
// no target.
bool TargetExists(uint8_t selector, int32_t index);

// Kinds 2, 3 and 4 of the results, and the wound rule.
void RunItemResult(const TEventResult& r);
void RunUnitResult(const TEventResult& r);
void RunArmyResult(const TEventResult& r);
void ApplyWoundRule(int32_t army, int32_t amount, int8_t selection);

} // namespace story
