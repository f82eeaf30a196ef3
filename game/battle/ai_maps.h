// The cell maps that the battle AI and the battle screen share: distance maps from a unit, approach maps
// cut down to the shortest ways to a striking position, the target map of an ability, the strike
// predicates, the turn-order key and the building of a move towards a clicked cell.
//
// Every map covers the 7 x 6 grid (TIntCellMap / TByteCellMap); scans go column by column (columns -3
// up to 3, rows 1 up to 6) with strict comparisons, so the first cell found wins a tie. Nothing here
// allocates.
#pragma once

#include "game/battle/battle_state.h"

#include <cstdint>

// Values of a distance map besides the step counts 0..776.
enum : int32_t {
    dmNoApproach = 666, // ApproachMap's answer when no approach exists; never stored
    dmFree = 777,       // a free cell on the field that the fill did not get to (or a trim reset)
    dmOccupied = 888,   // a cell holding a living unit
    dmOffField = 999,   // a grid position off the field
};

// The target map holds action codes (TActionCode): acNone, acMelee, acShoot, the ability codes and acPoint.

// Fills the map with steps from the origin: with army 0 from the origin cell; otherwise from the unit's
// own cell, the origin cell (row above 0) made free first. The fill stops early when the last cell of a
// pass is the goal (row above 0).
void BuildDistanceMap(const TBattleState& state, int32_t army, int32_t slot, TIntCellMap& map,
                      const TCellPos& goal, const TCellPos& origin);
void BuildReachMap(const TBattleState& state, int32_t army, int32_t slot, TIntCellMap& map);
void BuildDistanceMapThrough(const TBattleState& state, int32_t army, int32_t slot, TIntCellMap& map,
                             const TCellPos& cell);
// Resets to 777 every step count that has no neighbour one step nearer, level by level.
void TrimDeadEnds(const TBattleState& state, TIntCellMap& map);
// The fewest steps after which the unit can strike an enemy (666 none); for a melee unit or with
// forceCut the map keeps only the shortest ways there. The unit standing on the excluded cell (row
// above 0) is left out of the targets.
int32_t ApproachMapExcluding(const TBattleState& state, int32_t army, int32_t slot, bool forceCut,
                             const TCellPos& excluded, TIntCellMap& map);
int32_t ApproachMap(const TBattleState& state, int32_t army, int32_t slot, bool forceCut, TIntCellMap& map);
// The largest value below 777, 0 when none.
int32_t MaxReach(const TBattleState& state, const TIntCellMap& map);
// The cell with the largest (smallest) positive value; (0, 0) when none.
void FindMaxCell(const TBattleState& state, const TIntCellMap& map, TCellPos& cell);
void FindMinCell(const TBattleState& state, const TIntCellMap& map, TCellPos& cell);

bool CanStrikeFrom(const TBattleState& state, int32_t army, int32_t slot, const TCellPos& from,
                   const TCellPos& target);
bool CanAttackCell(const TBattleState& state, int32_t army, int32_t slot, const TCellPos& cell);
bool CanAttackUnit(const TBattleState& state, int32_t army, int32_t slot, int32_t targetArmy,
                   int32_t targetSlot);
// Engaged := a hostile unit stands next to the unit (under eInsanity: one of its own army).
void UpdateEngaged(TBattleState& state, int32_t army, int32_t slot);

// The turn-order key: Initiative x 30 - 2 x slot - army + 32, plus 3,000 unless the unit waited.
int32_t ActorOrderScore(const TBattleState& state, int32_t army, int32_t slot);

// Writes TargetMap for the ability in spell book place abilitySlot (0: nothing) and returns the number of
// cells marked as targets.
int32_t MarkAbilityTargets(TBattleState& state, int32_t army, int32_t slot, int32_t abilitySlot);

// Fills the action's target, cells and move code for the actor (action.Army, action.Unit) going to the
// cell along the reach map. A cell with row 0 or less changes nothing. A cell that the map does not
// reach (888, 999, 777 without a reached neighbour, or no way down) returns false and changes nothing.
bool BuildActionForCell(const TBattleState& state, const TIntCellMap& reachMap, const TCellPos& cell,
                        TBattleAction& action);
