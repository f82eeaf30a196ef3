// Replanning and target choice of the computer armies: which armies plan in a frame, one path search per
// plan from every candidate target at once, and the target costs of armies and buildings (forecast
// battles cached in the relation cells until MarkRelationsChanged marks them stale).
#pragma once

#include "game/campaign/campaign_records.h"

#include <array>
#include <cstdint>

// Cells within which an army of each kind 0..14 scores other armies.
inline constexpr std::array<int32_t, 15> ArmySightRange = {200, 200, 100, 50, 100, 50,  50, 50,
                                                           50,  100, 75,  50, 150, 100, 50};

// Plans the armies whose turn it is; true when the hero was among them.
bool ScheduleReplanning();
// Where the player sends the hero: the goal's cell and, while the hero chases an army, that army (0 none).
struct THeroGoal {
    TPatrolPoint Cell;
    int32_t Army = 0;
};
// The goal the screens last gave the hero (HeroTargetCell and HeroTargetArmy).
THeroGoal RecordedHeroGoal();
// Plans the hero's route to the goal and starts him on it; false when no route was found (or he stands on
// the goal's cell). A chased army's cell is made passable for the plan.
bool PlanHeroRoute(const THeroGoal& goal);
// Plans a route for the army and starts it on it; false when no route was found. A computer army chooses
// its target; the hero's route leads to his recorded goal.
bool PlanArmyRoute(int32_t army);
// Target cost of another army or a building for army: above 0 a target (1 the best), below 0 a place to
// avoid with a penalty reach of minus the value, 0 neither. Faults are caught and reported.
int32_t AI_Army_TargetToArmy(int32_t army, int32_t other);
int32_t AI_Army_TargetToBuilding(int32_t army, int32_t building);
// Marks the cached scores of an army (both ways) and its building cells stale; a garrison army number
// marks its building's cells stale for every army.
void MarkRelationsChanged(int32_t index);
// Minutes until (positive) or since (negative) the army kind's activity centre; 0 outside the window.
int32_t GetActivityOffset(int32_t army);

// The steps of the scores, for the planner and tests.
// A score (x 10,000) as a target cost: above 0 the best scores come nearest 1.
int32_t ScoreToCost(int64_t score);
// A current target ranks ahead: a positive result of an army that has a target and keeps scanning
// becomes 1000 - (1000 - result) div 2.
int32_t AdjustTargetCost(int32_t army, int32_t result);
// The cost of a start cell e cells away from the army: mode 0 (buildings) and 1 (armies) lower near
// targets, mode 2 leaves it.
int32_t RouteTargetCost(int32_t distance, int32_t cost, int32_t mode);
// Adds the cell as a start of the planned army's tracker with its route cost.
void AddRouteTarget(int32_t army, int32_t cell, int32_t cost, int32_t mode);
