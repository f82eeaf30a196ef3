// Shared by the files of the story-event actions.
#pragma once

#include "game/campaign/campaign_records.h"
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
// Whether the building, map point or army that a target selector (TStoryTarget) names exists; other
// selectors name no target.
bool TargetExists(uint8_t selector, int32_t index);
// The army target kind of a target selector (None for a selector that names no target).
TArmyTargetKind TargetKindOf(uint8_t selector);

// Kinds 2, 3 and 4 of the results, and the wound rule.
void RunItemResult(const TEventResult& r);
void RunUnitResult(const TEventResult& r);
void RunArmyResult(const TEventResult& r);
void ApplyWoundRule(int32_t army, int32_t amount, int8_t selection);

} // namespace story
