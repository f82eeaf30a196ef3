// Building the run-time state of a campaign from the scenario tables (a new campaign) or around the
// sections of a saved game: armies, buildings with their garrisons and hire slots, relations, point and
// story-event states and the lookup lists; and the small operations the campaign rules share for an
// army's activation, stationary flag, replanning requests and the unit pools of hire slots.
#pragma once

#include "engine/path_finder.h"
#include "game/campaign/campaign_records.h"

#include <cstdint>
#include <memory>
#include <vector>

// The cost grid of the path finder (built by the path grid) and the campaign's map set over it.
extern std::unique_ptr<TPFGrid> PathGrid;
extern TPFMapSet CampaignMapSet;
// MapSize - 128: the limit of the operating-area test.
extern int32_t PathLimit;
// The story-event states read from a saved game, merged by id into the new states.
extern std::vector<TStoryEventState> SavedEventStates;
// The version value of the saved game's head.
extern int32_t SavedGameVersion;

// Builds the campaign state: for a new campaign (fromSave false) from the scenario tables, else around
// the tables a saved game filled. randomBase >= 1 is the campaign's random base, else one is drawn.
void InitCampaignMap(bool fromSave, int32_t randomBase);
// The run-time state and the garrison army of building b from its definition.
void InitBuildingState(int32_t building);
// Puts a field army on the map, at building b when b > 0, else where it stands.
void ActivateArmy(int32_t army, int32_t building);
bool UpdateArmyStationary(int32_t army);
void RequestReplanning(int32_t army, int32_t priority);
// A unit type for a hire slot: values below 250 unchanged, 250..258 a draw from that weighted pool, 0 for
// an empty pool or a value above 258.
int32_t PickFromUnitPool(int32_t value);
// The mask of army kinds (bit k) that visit a building kind.
uint32_t BuildingKindMask(int32_t buildingKind);
void AddBuildingToKindLists(int32_t building, uint32_t mask);
void BuildBuildingDependents();
// DependentEvents from the scenario's story events: the events each one's chained conditions name.
void BuildDependentEvents();
// The coat of arms the hero bears: HeroCoat when 1 or more, else the hero class's coat; -1 without a
// class.
int32_t HeroCoatOfArms();

void ResetCampaignSetup();
