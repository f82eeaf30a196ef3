// The hex field of a battle state: cell maps, occupant tests, flanks, world positions and turning.
#include "game/battle/battle_field.h"

#include "engine/records.h"
#include "game/battle/battle_error.h"
#include "game/battle/battle_unit.h"

#include <cmath>
#include <string>

namespace {

constexpr long double Pi = 3.141592653589793238462643383279502884L;
constexpr long double HalfTurn = 31415.93L;  // pi x 10,000
constexpr long double WholeTurn = 62831.85L; // 2 pi x 10,000
constexpr long double CellSpacing = 2.05L;

// The one bounds check behind all the map accessors. It throws before an index exists, so a bad
// cell cannot touch a map.
size_t MapIndex(const TCellPos& cell) {
    if (!hexfield::IsOnGrid(cell.X, cell.Y))
        throw EBattleError("cell (" + std::to_string(cell.X) + ", " + std::to_string(cell.Y) +
                           ") outside the 7 x 6 grid");
    return static_cast<size_t>(hexfield::CellIndex(cell.X, cell.Y));
}

// A world offset taken to the nearest multiple of 1/10,000.
long double Quantize(long double v) {
    // Besides dropping noise, the trip through an integer turns -0 into 0. That matters to atan2,
    // which would answer -Pi instead of Pi for a target straight along negative Z.
    return static_cast<long double>(RoundToInt64(v * 10000.0L)) / 10000.0L;
}

int64_t AngleTowards(long double dx, long double dz) {
    // Adding Pi moves the range of atan2 to 0 up to a whole turn. An offset of (0, 1) gives 31416
    // and (0, -1) gives 62832; a zero offset also gives 31416.
    return RoundToInt64((std::atan2(Quantize(dx), Quantize(dz)) + Pi) * 10000.0L);
}

// Steps 3 and 4 of a turn: the shorter way round, a half turn always taken as positive.
void PrepareTurn(TPersonage& u, int64_t target) {
    // At most one whole turn is taken off or added, so Facing should itself lie within a single
    // turn of the target angle's range. From 1000 to 60000 the difference of 59000 becomes -3832.
    long double t = static_cast<long double>(target - u.Facing);
    if (t > HalfTurn)
        t = static_cast<long double>(RoundToInt64(t - WholeTurn));
    // Must follow the test above, not be its alternative. A difference of 31416 first becomes
    // -31416 and is brought back to 31416 here, which is what keeps a half turn positive.
    if (t < -HalfTurn)
        t = static_cast<long double>(RoundToInt64(t + WholeTurn));
    u.Turn = static_cast<int64_t>(t);
    u.TurnStart = u.Facing;
}

int64_t AngleToUnit(const TBattleState& state, const TPersonage& u, int32_t army, int32_t unit,
                    int32_t otherArmy, int32_t otherUnit) {
    // A unit aimed at itself has no direction, so its present facing is returned and the turn
    // comes out as 0.
    if (otherArmy == army && otherUnit == unit)
        return u.Facing;
    const TPersonage& o = state.Unit(otherArmy, otherUnit);
    // Only the ground plane counts: entries 0 and 2 are X and Z, and the height in entry 1 is left
    // out.
    return AngleTowards(static_cast<long double>(o.Position[0]) - u.Position[0],
                        static_cast<long double>(o.Position[2]) - u.Position[2]);
}

} // namespace

int32_t GetIntMapCell(const TIntCellMap& map, const TCellPos& cell) {
    return map[MapIndex(cell)];
}

uint8_t GetByteMapCell(const TByteCellMap& map, const TCellPos& cell) {
    return map[MapIndex(cell)];
}

void SetIntMapCell(TIntCellMap& map, const TCellPos& cell, int32_t value) {
    map[MapIndex(cell)] = value;
}

void SetByteMapCell(TByteCellMap& map, const TCellPos& cell, uint8_t value) {
    map[MapIndex(cell)] = value;
}

void AddIntMapCell(TIntCellMap& map, const TCellPos& cell, int32_t value) {
    map[MapIndex(cell)] += value;
}

void SubIntMapCell(TIntCellMap& map, const TCellPos& cell, int32_t value) {
    map[MapIndex(cell)] -= value;
}

TCellPos UnitCell(const TPersonage& unit) {
    return TCellPos{unit.FormationRow, unit.FormationPlace};
}

void SetUnitCell(TPersonage& unit, const TCellPos& cell) {
    unit.FormationRow = cell.X;
    unit.FormationPlace = cell.Y;
}

bool GetCellInDirection(const TBattleState& state, const TCellPos& cell, int32_t direction, TCellPos& out) {
    return GetCellInDirectionXY(state, cell.X, cell.Y, direction, out);
}

bool GetCellInDirectionXY(const TBattleState& state, int32_t x, int32_t y, int32_t direction, TCellPos& out) {
    bool onField = StepInDirection(x, y, direction, out.X, out.Y);
    // Directions 13 to 18 are two cells away in a straight line, and taking off 12 gives the
    // single step on the way: 15 passes over the neighbour in direction 3. Any occupant there, of
    // either side, blocks the step.
    if (onField && direction >= 13 && direction <= 18) {
        TCellPos between;
        if (!StepInDirection(x, y, direction - 12, between.X, between.Y))
            return false;
        if (GetIntMapCell(state.Field, between) != 0)
            return false;
    }
    return onField;
}

int32_t CellSide(const TBattleState& state, const TCellPos& cell) {
    // Tested before the map is read, so a cell off the grid answers 0 instead of throwing.
    if (!IsCellOnField(cell.X, cell.Y))
        return 0;
    int32_t v = GetIntMapCell(state.Field, cell);
    return v > 0 ? 1 : v < 0 ? 2 : 0;
}

namespace {

// The unit of the wanted side on the cell matches kind (acNone: any).
bool SideUnitMatches(const TBattleState& state, const TCellPos& cell, int32_t wantedSide, uint8_t kind) {
    // Off the grid there is simply no unit; without this test GetIntMapCell would throw for
    // callers that probe past the edge.
    if (!hexfield::IsOnGrid(cell.X, cell.Y))
        return false;
    int32_t v = GetIntMapCell(state.Field, cell);
    if (v == 0 || (v > 0 ? 1 : 2) != wantedSide)
        return false;
    if (kind == acNone)
        return true;
    // The size of the entry is the unit's slot within the wanted side.
    return state.Unit(wantedSide, v > 0 ? v : -v).MainAction == kind;
}

} // namespace

bool CellHasUnitOf(const TBattleState& state, int32_t army, const TCellPos& cell, uint8_t kind,
                   uint8_t relation) {
    int32_t wanted = relation == relHostile ? OtherSide(army) : army;
    return SideUnitMatches(state, cell, wanted, kind);
}

// Note the parameter order: y comes last, after kind and relation, whereas IsHostileCellXY takes x
// and y together.
bool CellHasUnitOfXY(const TBattleState& state, int32_t army, int32_t x, uint8_t kind, uint8_t relation,
                     int32_t y) {
    return CellHasUnitOf(state, army, TCellPos{x, y}, kind, relation);
}

bool IsHostileCell(const TBattleState& state, int32_t army, int32_t unit, uint8_t kind, uint8_t relation,
                   const TCellPos& cell) {
    if (!HasBonus(state.Unit(army, unit), TBonusType::eInsanity))
        return CellHasUnitOf(state, army, cell, kind, relation);
    int32_t wanted = relation == relHostile ? army : OtherSide(army);
    return SideUnitMatches(state, cell, wanted, kind);
}

bool IsHostileCellXY(const TBattleState& state, int32_t army, int32_t unit, uint8_t kind, uint8_t relation,
                     int32_t x, int32_t y) {
    return IsHostileCell(state, army, unit, kind, relation, TCellPos{x, y});
}

int32_t FlankDirection(const TBattleState& state, const TCellPos& from, TFlankMode mode, int32_t targetUnit,
                       int32_t targetArmy) {
    TCellPos target = UnitCell(state.Unit(targetArmy, targetUnit));
    int32_t d0 = 0;
    // The direction is found by trying the six neighbours until one is the target's cell; d0 still
    // at 0 afterwards means the target is not adjacent.
    for (int32_t d = 1; d <= 6 && d0 == 0; ++d) {
        TCellPos c;
        if (GetCellInDirection(state, from, d, c) && SameCell(c, target))
            d0 = d;
    }
    if (d0 == 0)
        return 0;
    // The directions form a ring from 1 to 6. For d0 = 6 the right is 1, for d0 = 1 the left is 6,
    // and for d0 = 3 they are 4 and 2.
    int32_t right = (d0 % 6) + 1;
    int32_t left = ((d0 + 4) % 6) + 1;
    // A side that falls off the field counts as not held.
    auto heldByTarget = [&](int32_t direction) {
        TCellPos c;
        return GetCellInDirection(state, from, direction, c) && CellSide(state, c) == targetArmy;
    };
    switch (mode) {
    case TFlankMode::EitherSide:
        return heldByTarget(left) || heldByTarget(right) ? d0 : 0;
    case TFlankMode::Left:
        return heldByTarget(left) ? left : 0;
    case TFlankMode::Right:
        return heldByTarget(right) ? right : 0;
    case TFlankMode::Strike:
    default:
        return d0;
    }
}

int32_t FlankDirectionFromUnit(const TBattleState& state, int32_t army, int32_t unit, TFlankMode mode,
                               int32_t targetUnit, int32_t targetArmy) {
    return FlankDirection(state, UnitCell(state.Unit(army, unit)), mode, targetUnit, targetArmy);
}

TWorldPoint CellToWorld(int32_t x, int32_t y) {
    // Odd and even columns are shifted half a cell against each other, which makes all neighbours
    // equally far. Cell (0, 3) lies at X -0.5125, Z 0 and cell (1, 3) at X 0.5125, Z about 1.775,
    // a distance of 2.05.
    long double o = hexfield::IsOddColumn(x) ? 0.25L : -0.25L;
    TWorldPoint p;
    p.X = static_cast<float>((static_cast<long double>(y) - 3.0L + o) * CellSpacing);
    // The column runs along world Z and the row along world X, so the two names cross over here.
    p.Z = static_cast<float>(static_cast<long double>(x) * CellSpacing * std::cos(Pi / 6.0L));
    return p;
}

int64_t NormalFacing(int64_t facing) {
    constexpr int64_t Whole = 62832;
    int64_t f = facing % Whole;
    // The remainder keeps the sign of the heading, so negative ones need a whole turn added: -100
    // becomes 62732.
    return f < 0 ? f + Whole : f;
}

void TurnUnitTowards(TBattleState& state, int32_t army, int32_t unit, int32_t targetArmy, int32_t targetUnit,
                     int32_t cellX, int32_t cellY) {
    TPersonage& u = state.Unit(army, unit);
    // The position must be refreshed before any angle is taken, since the angles below start from
    // it. A target unit's stored position is used as it stands.
    TWorldPoint own = CellToWorld(u.FormationRow, u.FormationPlace);
    u.Position[0] = own.X;
    u.Position[1] = own.Y;
    u.Position[2] = own.Z;
    int64_t a = u.Facing;
    if (targetArmy > 0 && targetUnit > 0) {
        a = AngleToUnit(state, u, army, unit, targetArmy, targetUnit);
    } else if (cellY > 0) {
        TWorldPoint p = CellToWorld(cellX, cellY);
        a = AngleTowards(static_cast<long double>(p.X) - u.Position[0],
                         static_cast<long double>(p.Z) - u.Position[2]);
    }
    // Runs without a target too: the angle then equals Facing, so Turn becomes 0 and a turn
    // prepared earlier is dropped.
    PrepareTurn(u, a);
}

void TurnUnitTowardsUnit(TBattleState& state, int32_t army, int32_t unit, int32_t otherArmy,
                         int32_t otherUnit) {
    TPersonage& u = state.Unit(army, unit);
    // Unlike TurnUnitTowards, this leaves Position alone, so both units' stored positions must
    // already be current.
    PrepareTurn(u, AngleToUnit(state, u, army, unit, otherArmy, otherUnit));
}
