// The hex field as the battle state holds it: the checked accessors of the 7 x 6 cell maps, steps that
// look at the occupants, the occupant tests, the flank direction, world positions and the turning of
// units. Pure geometry lives in hex_geometry.h.
#pragma once

#include "game/battle/battle_state.h"
#include "game/core/hex_geometry.h"

#include <cstdint>

// Relations of CellHasUnitOf: a unit hostile to the army asking, or one of its own.
enum : uint8_t {
    relHostile = 17,
    relOwn = 19,
};

// Map accessors. The cell must lie in the 7 x 6 grid; any other cell throws EBattleError (nothing is
// read or written then).
int32_t GetIntMapCell(const TIntCellMap& map, const TCellPos& cell);
uint8_t GetByteMapCell(const TByteCellMap& map, const TCellPos& cell);
void SetIntMapCell(TIntCellMap& map, const TCellPos& cell, int32_t value);
void SetByteMapCell(TByteCellMap& map, const TCellPos& cell, uint8_t value);
void AddIntMapCell(TIntCellMap& map, const TCellPos& cell, int32_t value);
void SubIntMapCell(TIntCellMap& map, const TCellPos& cell, int32_t value);

// The unit's cell on the field (the pair FormationRow = column, FormationPlace = row).
TCellPos UnitCell(const TPersonage& unit);
void SetUnitCell(TPersonage& unit, const TCellPos& cell);

// StepInDirection from the cell; for the directions 13..18 the cell in between must also be empty in
// Field, else the result is false.
bool GetCellInDirection(const TBattleState& state, const TCellPos& cell, int32_t direction, TCellPos& out);
bool GetCellInDirectionXY(const TBattleState& state, int32_t x, int32_t y, int32_t direction, TCellPos& out);

// The side whose unit stands on the cell: 1, 2, or 0 when it is empty or off the field.
int32_t CellSide(const TBattleState& state, const TCellPos& cell);

// relHostile asks for a unit hostile to army, any other value for one of army's own; with kind acNone
// any such unit answers, otherwise its MainAction must equal kind.
bool CellHasUnitOf(const TBattleState& state, int32_t army, const TCellPos& cell, uint8_t kind,
                   uint8_t relation);
bool CellHasUnitOfXY(const TBattleState& state, int32_t army, int32_t x, uint8_t kind, uint8_t relation,
                     int32_t y);

// CellHasUnitOf as seen by one unit: a unit under eInsanity sees the sides swapped.
bool IsHostileCell(const TBattleState& state, int32_t army, int32_t unit, uint8_t kind, uint8_t relation,
                   const TCellPos& cell);
bool IsHostileCellXY(const TBattleState& state, int32_t army, int32_t unit, uint8_t kind, uint8_t relation,
                     int32_t x, int32_t y);

// What FlankDirection looks for beside the strike from a cell at its target.
enum class TFlankMode : uint8_t {
    Strike = 0,     // the strike's direction (so do values outside the names)
    EitherSide = 1, // the strike's direction when a unit of the target army stands on either side of it
    Left = 2,       // the left side when the target army holds it
    Right = 3,      // the right side when the target army holds it
};

// Direction 0..6 by mode (TFlankMode); 0 when the target is not a neighbour of the cell or the side
// asked for is not held by the target army.
int32_t FlankDirection(const TBattleState& state, const TCellPos& from, TFlankMode mode, int32_t targetUnit,
                       int32_t targetArmy);
int32_t FlankDirectionFromUnit(const TBattleState& state, int32_t army, int32_t unit, TFlankMode mode,
                               int32_t targetUnit, int32_t targetArmy);

struct TWorldPoint {
    float X = 0;
    float Y = 0;
    float Z = 0;
};

// World position of a cell centre in the arena (plane y = 0).
TWorldPoint CellToWorld(int32_t x, int32_t y);

// A heading (radians x 10,000) brought into [0, 2 pi): a whole turn is 62,832.
int64_t NormalFacing(int64_t facing);

// Puts the unit's world position on its cell and prepares its turn towards the target unit, else
// towards the cell (row above 0), else no turn.
void TurnUnitTowards(TBattleState& state, int32_t army, int32_t unit, int32_t targetArmy, int32_t targetUnit,
                     int32_t cellX, int32_t cellY);
// Prepares the turn towards another unit from the stored world positions.
void TurnUnitTowardsUnit(TBattleState& state, int32_t army, int32_t unit, int32_t otherArmy,
                         int32_t otherUnit);
