// Relations, distances and operating areas: how an army stands toward another army or a building, how
// far every field army is from an army, whether a cell lies in an army's operating area and whether the
// hero sees an army. They read the campaign state and change nothing but ArmyDistances.
#pragma once

#include <cstdint>

// The smallest distance entered by the last UpdateArmyDistances; 1111 when no army counted.
extern int32_t NearestArmyDistance;

// The relation level of army toward other (an army 0 or more, or a building as -b): the raw values
// combined as the side's view (theirView: the other side's) and divided by 20, truncated. Below 0 hostile.
int32_t GetRelation(int32_t army, int32_t other, bool theirView);
// ArmyDistances[b] := the cell distance from army to each active, visible army b (0 for the army itself
// and the armies that do not count).
void UpdateArmyDistances(int32_t army);
// Whether a packed cell lies in the army's operating area (circles of its area points, dry cells only,
// and corridors between consecutive points of kind 2), away from the 128-cell border band.
bool IsCellInArmyArea(int32_t army, int32_t cell);
bool IsArmyVisibleToHero(int32_t army);
