// Hex field geometry of the battle: cells, the on-field test, the 18 directions with their
// parity-dependent steps and the hex distance. Pure and constant; this header needs nothing else. It
// lives with the unit rules, whose army formations place units on these cells, so that the formations
// and the battle library above them both include it.
//
// The field has 30 cells on a grid of 7 columns (-3..3) by 6 rows (1..6): column 0 rows 1..6, columns
// +-1 rows 1..5, columns +-2 rows 2..5, columns +-3 rows 2..4. Odd columns sit half a row lower than
// even ones; the parity of a column is that of |x|.
#pragma once

#include <cstdint>

// A cell of the hex field: column x (-3..3), row y (1..6).
struct TCellPos {
    int32_t X = 0;
    int32_t Y = 0;
};
static_assert(sizeof(TCellPos) == 8);

namespace hexfield {

inline constexpr int32_t MinColumn = -3;
inline constexpr int32_t MaxColumn = 3;
inline constexpr int32_t MinRow = 1;
inline constexpr int32_t MaxRow = 6;
inline constexpr int32_t Columns = 7;
inline constexpr int32_t Rows = 6;
// Elements of every per-cell map: all grid positions, on the field or not.
inline constexpr int32_t CellCount = Columns * Rows;
inline constexpr int32_t FieldCellCount = 30;
inline constexpr int32_t DirectionCount = 18;

// One direction: the column step and the row steps from an even and from an odd column.
struct TDirectionStep {
    int32_t Column;
    int32_t RowFromEven;
    int32_t RowFromOdd;
};

// Directions 0 (the cell itself), 1..6 the neighbours, 7..12 the cells at distance 2 between two
// straight lines, 13..18 two steps along 1..6.
inline constexpr TDirectionStep DirectionSteps[DirectionCount + 1] = {
    {0, 0, 0}, {1, -1, 0}, {1, 0, 1},  {0, 1, 1},    {-1, 0, 1},   {-1, -1, 0}, {0, -1, -1},
    {2, 0, 0}, {1, 1, 2},  {-1, 1, 2}, {-2, 0, 0},   {-1, -2, -1}, {1, -2, -1}, {2, -1, -1},
    {2, 1, 1}, {0, 2, 2},  {-2, 1, 1}, {-2, -1, -1}, {0, -2, -2}};

// The neighbour test's own copy of directions 0..6.
inline constexpr TDirectionStep NeighbourSteps[7] = {DirectionSteps[0], DirectionSteps[1], DirectionSteps[2],
                                                     DirectionSteps[3], DirectionSteps[4], DirectionSteps[5],
                                                     DirectionSteps[6]};

constexpr bool IsOddColumn(int32_t x) {
    return (x % 2) != 0;
}

constexpr int32_t RowStep(const TDirectionStep& step, int32_t fromColumn) {
    return IsOddColumn(fromColumn) ? step.RowFromOdd : step.RowFromEven;
}

// Element number of a grid position in a 7 x 6 map: columns outermost, rows inside.
constexpr int32_t CellIndex(int32_t x, int32_t y) {
    return (x - MinColumn) * Rows + (y - MinRow);
}

// Whether (x, y) lies in the 7 x 6 grid that the cell maps cover.
constexpr bool IsOnGrid(int32_t x, int32_t y) {
    return x >= MinColumn && x <= MaxColumn && y >= MinRow && y <= MaxRow;
}

} // namespace hexfield

// Whether (x, y) is one of the 30 cells of the field.
constexpr bool IsCellOnField(int32_t x, int32_t y) {
    if (!hexfield::IsOnGrid(x, y))
        return false;
    int32_t ax = x < 0 ? -x : x;
    if (ax == 1)
        return y != 6;
    if (ax == 2)
        return y != 1 && y != 6;
    if (ax == 3)
        return y >= 2 && y <= 4;
    return true;
}

// Whether the cell one step from (x, y) in direction 0..6 (0: the cell itself) lies on the field.
// Directions outside 0..6 answer false.
constexpr bool IsNeighbourOnField(int32_t x, int32_t y, int32_t direction) {
    if (direction < 0 || direction > 6)
        return false;
    const hexfield::TDirectionStep& s = hexfield::NeighbourSteps[direction];
    return IsCellOnField(x + s.Column, y + hexfield::RowStep(s, x));
}

// Applies direction 0..18 to (x, y); (outX, outY) are written in any case (with the start itself for a
// direction outside 0..18, which then answers false). True when the cell reached lies on the field.
constexpr bool StepInDirection(int32_t x, int32_t y, int32_t direction, int32_t& outX, int32_t& outY) {
    if (direction < 0 || direction > hexfield::DirectionCount) {
        outX = x;
        outY = y;
        return false;
    }
    const hexfield::TDirectionStep& s = hexfield::DirectionSteps[direction];
    outX = x + s.Column;
    outY = y + hexfield::RowStep(s, x);
    return IsCellOnField(outX, outY);
}

// Neighbour steps between two cells on an unobstructed grid; ignores the field's outline.
constexpr int32_t HexDistance(const TCellPos& a, const TCellPos& b) {
    int32_t f = 0;
    if ((hexfield::IsOddColumn(a.X) && a.Y < b.Y) || (!hexfield::IsOddColumn(a.X) && a.Y > b.Y))
        f = 1;
    int32_t dx = a.X > b.X ? a.X - b.X : b.X - a.X;
    int32_t dy = a.Y > b.Y ? a.Y - b.Y : b.Y - a.Y;
    int32_t t = dy - (dx + f) / 2;
    return t > 0 ? dx + t : dx;
}

constexpr void MakeCellPos(int32_t x, int32_t y, TCellPos& cell) {
    cell.X = x;
    cell.Y = y;
}

constexpr bool SameCell(const TCellPos& a, const TCellPos& b) {
    return a.X == b.X && a.Y == b.Y;
}
