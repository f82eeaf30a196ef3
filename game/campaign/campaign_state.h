// The run-time state of a campaign: armies (hero 0, field armies 1..MapArmyCount, garrisons
// MapArmyCount + b), their units and item bags, building states, relation tables, point and story-event
// states and the lookup lists built from the scenario. Army numbers reach every per-army table through
// the checked accessors below; a building b may be passed as -b for its garrison army.
#pragma once

#include "engine/path_finder.h"
#include "engine/text.h"
#include "game/battle/battle_inputs.h"
#include "game/campaign/campaign_records.h"
#include "game/core/personage.h"

#include <array>
#include <cstdint>
#include <vector>

inline constexpr int32_t ArmySlots = 15;
inline constexpr int32_t ArmyKindCount = 15;

// The 15 unit slots of an army (slot s in element s - 1).
using TArmyRoster = std::array<TPersonage, ArmySlots>;

// Movement state of an army (owned by army movement, not saved): the walk counter of the walking
// animation, the new-cell flag of the last MoveArmy, the turn in progress (radians x 10,000; start and end
// in interface milliseconds x 10,000), and the route-start fields set when a route starts.
struct TArmyMotionState {
    int32_t WalkCounter = 0;
    uint8_t Moved = 0;
    int64_t TurnDelta = 0;
    int64_t TurnStart = 0, TurnEnd = 0;
    uint8_t Turning = 0;
    float SegmentStartX = 0, SegmentStartZ = 0;
    int32_t StepProgress1 = 0, StepProgress2 = 0;
};

extern int32_t MapArmyCount;
extern int32_t BuildingCount;
extern int32_t GarrisonCount;

extern std::vector<TMapArmy> MapArmies;
extern std::vector<TArmyRoster> ArmyUnits;
extern std::vector<TIntArray> ArmyItems; // bag: elements 1..BagCount
extern std::vector<TPF_Tracker> ArmyPathTrackers;
extern std::vector<int32_t> ArmyDistances;
extern std::vector<int32_t> ReplanPriorities;
extern int32_t ReplanWaiting;
extern std::vector<TArmyMotionState> ArmyMotionStates;
extern std::vector<TBuildingState> BuildingStates; // 1..BuildingCount
extern std::vector<std::vector<TArmyRelation>> RelationMatrix;
extern std::vector<std::vector<TBuildingRelation>> ArmyBuildingRelations;
extern std::vector<std::vector<int32_t>> GroupDiplomacy;
extern std::vector<std::array<uint8_t, 2>> PointStates;        // 1..point count: closed, objects hidden
extern std::vector<TStoryEventState> StoryEventStates;         // 1..StoryEventCount
extern std::vector<TIntArray> DependentEvents;                 // per event, elements 0..length - 1
extern std::array<TIntArray, ArmyKindCount> BuildingKindLists; // count in element 0
extern std::vector<TIntArray> BuildingDependents;              // per building 1..BuildingCount
extern TIntArray EncounterQueue;
extern int32_t ContactArmy;
extern TPatrolPoint HeroTargetCell;
extern bool HeroCarriedOver;
// The hero classes that play differently: the hero's unit type.
enum THeroClass : int32_t { hcKnight = 1, hcMystic = 2, hcBaroness = 6 };
// The hero's class (its unit type 1..6) chosen in the hero selection; 0 none.
extern int32_t HeroClass;
// The coat of arms chosen in the hero selection; 0 or less means the hero class's coat.
extern int32_t HeroCoat;
// Day periods in which armies of kinds 13 and 14 are on the map.
inline constexpr uint8_t NightPeriods[] = {5, 6, 7};

// The table index of an army number (a building -b meaning its garrison army); throws CampaignError
// outside 0..MapArmyCount + GarrisonCount.
size_t ArmyIndex(int32_t army);
TMapArmy& MapArmy(int32_t army);
TPersonage& ArmyUnit(int32_t army, int32_t slot); // slot 1..15
TIntArray& ArmyBag(int32_t army);
// Field armies and the hero only (0..MapArmyCount).
TPF_Tracker& ArmyTracker(int32_t army);
TBuildingState& BuildingState(int32_t building);  // 1..BuildingCount
TStoryEventState& StoryEventState(int32_t event); // 1..StoryEventCount
TArmyRelation& ArmyRelation(int32_t a, int32_t b);
TBuildingRelation& BuildingRelation(int32_t army, int32_t building);
// A group's relation toward another; a group outside 0..G reads 0.
int32_t GroupRelation(int32_t g, int32_t h);

// The packed cell of a position: Round(z) in the high 16 bits, Round(x) in the low 16 bits.
int32_t PackCell(float x, float y, float z);
int32_t ArmyCell(const TMapArmy& army);
// PF_Distance of two packed cells (columns in the low, rows in the high 16 bits, both unsigned).
int32_t CellDistance(int32_t a, int32_t b);

// Copies the 15 slots; each occupied slot s of the copy gets the roster tag s x 8192 in NpcUID.
void CopyArmyRoster(const TArmyRoster& source, TArmyRoster& destination);
// True when a unit came or went since the snapshot, or a unit in both changed its bonus set, level,
// stats, items, wounds, weapon or armour kind or horse.
bool ArmyRosterChanged(const TArmyRoster& current, const TArmyRoster& snapshot);

// Every table above emptied and every global back to its start value.
void ResetCampaignState();
