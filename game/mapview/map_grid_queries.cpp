// The position queries of the map grid: cells by position and index, quad splits, terrain and ground
// points, bridge decks, the 16-point blocks and the offset table.
#include "engine/math_matrix.h"
#include "game/mapview/map_grid.h"
#include "game/mapview/map_grid_internal.h"
#include "game/mapview/map_lighting.h"
#include "game/mapview/map_view_seams.h"

#include <array>

// Sorted by distance from the centre, so a prefix of the table is a growing neighbourhood: entries
// 0..8 fill the 3x3 square, 0..24 the 5x5 and 0..48 the 7x7. Reordering entries would change what
// a caller scanning the first k of them covers.
const TGridOffset GridOffsets[49] = {
    {0, 0},                                                                   // 0
    {1, 0}, {0, 1},  {-1, 0},  {0, -1},                                       // 1..4
    {1, 1}, {1, -1}, {-1, -1}, {-1, 1},                                       // 5..8
    {2, 0}, {0, 2},  {-2, 0},  {0, -2},                                       // 9..12
    {1, 2}, {2, 1},  {2, -1},  {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}, // 13..20
    {2, 2}, {2, -2}, {-2, -2}, {-2, 2},                                       // 21..24
    {3, 0}, {0, 3},  {-3, 0},  {0, -3},                                       // 25..28
    {1, 3}, {3, 1},  {3, -1},  {1, -3}, {-1, -3}, {-3, -1}, {-3, 1}, {-1, 3}, // 29..36
    {2, 3}, {3, 2},  {3, -2},  {2, -3}, {-2, -3}, {-3, -2}, {-3, 2}, {-2, 3}, // 37..44
    {3, 3}, {3, -3}, {-3, -3}, {-3, 3},                                       // 45..48
};

// The far edge counts as inside, since a map of N quads has N + 1 points a side. With N = 64 and x
// = 63, entry 1 at factor 1 reaches 64 and passes, while entry 9 reaches 65 and fails.
bool IsOffsetInMap(int32_t x, int32_t z, int32_t entry, int32_t factor) {
    if (entry < 0 || entry > 48)
        return false;
    const int64_t n = GridSize();
    // Widened to 64 bits before multiplying, so a large factor cannot overflow.
    const int64_t px = x + static_cast<int64_t>(GridOffsets[entry].Dx) * factor;
    const int64_t pz = z + static_cast<int64_t>(GridOffsets[entry].Dz) * factor;
    return px >= 0 && px <= n && pz >= 0 && pz <= n;
}

TMapCell& GetMapCellAt(const TVector3& position) {
    const float n = static_cast<float>(GridSize());
    // Written as a negated "inside" test so that NaN fails it too. The fallback is a reference to
    // the real corner cell, so writing through the result for an outside position changes cell (0,
    // 0).
    if (!(position.x >= 0 && position.x <= n && position.z >= 0 && position.z <= n))
        return GridCell(0, 0);
    return GridCell(static_cast<int32_t>(RoundHalfEven(position.x)),
                    static_cast<int32_t>(RoundHalfEven(position.z)));
}

// Undoes CellIndex. With N = 4 a row has 5 points, so index 13 gives (2, 3), and 2 * 5 + 3 is 13
// again. This numbering depends on the map size and is separate from the storage stride that
// GridCell uses.
TMapCell& GetMapCellByIndex(int32_t index) {
    const int32_t row = GridSize() + 1;
    if (index < 0 || index >= row * row)
        return GridCell(0, 0);
    return GridCell(index / row, index % row);
}

int32_t CellIndex(int32_t x, int32_t z) {
    return x * (GridSize() + 1) + z;
}

int32_t ChooseQuadDiagonal(int32_t x, int32_t z) {
    const int32_t n = GridSize();
    // Quads are numbered by their low corner, 0..N-1, so points on the far edge start none. The
    // result 0 stays apart from QuadSplit's 1..4.
    if (x < 0 || z < 0 || x >= n || z >= n)
        return 0;
    return QuadSplit(GridCell(x, z).Height, GridCell(x + 1, z).Height, GridCell(x, z + 1).Height,
                     GridCell(x + 1, z + 1).Height);
}

namespace {

// The height at (x, z) of the plane through the three cells.
float PlaneHeight(const std::array<int32_t, 6>& corners, double x, double z) {
    double p[3][3];
    for (size_t k = 0; k < 3; ++k) {
        const TMapCell& c = GridCell(corners[2 * k], corners[2 * k + 1]);
        p[k][0] = c.X;
        p[k][1] = c.Height;
        p[k][2] = c.Z;
    }
    // Two edges from the first corner; their cross product is the plane's normal.
    const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const double v[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    const double nx = u[1] * v[2] - u[2] * v[1];
    const double ny = u[2] * v[0] - u[0] * v[2];
    const double nz = u[0] * v[1] - u[1] * v[0];
    // A plane with no vertical part in its normal has no single height at (x, z), so the first
    // corner's height stands in and the division below is avoided.
    if (ny == 0)
        return static_cast<float>(p[0][1]);
    // Solves the plane equation for y. Corners (0, 0), (1, 0), (0, 1) with heights 2, 3, 2 give
    // the normal (1, -1, 0), so x = 0.5 yields 2.5.
    return static_cast<float>(p[0][1] - (nx * (x - p[0][0]) + nz * (z - p[0][2])) / ny);
}

// std::clamp would let NaN through, and the integer casts that follow need a finite value within
// [0, N].
float Coordinate(float v, int32_t n) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, static_cast<float>(n));
}

} // namespace

TVector3 GetTerrainPoint(const TVector3& position, bool groundOnly) {
    const int32_t n = GridSize();
    const float x = Coordinate(position.x, n), z = Coordinate(position.z, n);
    const int32_t ix = std::min(static_cast<int32_t>(x), n - 1),
                  iz = std::min(static_cast<int32_t>(z), n - 1);
    // Measured from the quad's corner, so that the far edge of the map (x = N) lies in the last quad.
    const double fx = static_cast<double>(x) - ix, fz = static_cast<double>(z) - iz;
    const int32_t split = ChooseQuadDiagonal(ix, iz);
    std::array<int32_t, 6> corners{};
    // Splits 1 and 4 cut the quad from (x+1, z) to (x, z+1). The comparison asks which of the two
    // other corners is farther; it reduces to fx + fz >= 1, so (0.75, 0.5) falls in the triangle
    // of the far corner.
    if (split == 1 || split == 4) {
        if (fx * fx + fz * fz >= (1 - fx) * (1 - fx) + (1 - fz) * (1 - fz))
            corners = {ix + 1, iz + 1, ix + 1, iz, ix, iz + 1};
        else
            corners = {ix, iz + 1, ix + 1, iz, ix, iz};
    } else if (fz * fz + (1 - fx) * (1 - fx) >= fx * fx + (1 - fz) * (1 - fz)) {
        // The other diagonal runs from (x, z) to (x+1, z+1), and the test reduces to fz >= fx.
        corners = {ix, iz, ix, iz + 1, ix + 1, iz + 1};
    } else {
        corners = {ix + 1, iz, ix, iz, ix + 1, iz + 1};
    }
    TVector3 result{x, PlaneHeight(corners, x, z), z};
    // Water comes from the nearest grid point rather than from the triangle, and it can only lift
    // the result.
    if (!groundOnly) {
        const TMapCell& c =
            GridCell(static_cast<int32_t>(RoundHalfEven(x)), static_cast<int32_t>(RoundHalfEven(z)));
        if (result.y < c.WaterLevel)
            result.y = c.WaterLevel;
    }
    return result;
}

TVector3 GetGroundPoint(const TVector3& position, bool groundOnly) {
    const TVector3 q = GetTerrainPoint(position, groundOnly);
    const int32_t b =
        GridCell(static_cast<int32_t>(RoundHalfEven(q.x)), static_cast<int32_t>(RoundHalfEven(q.z)))
            .CoverBuilding;
    return IsBridge(b) ? GetBridgeHeight(q, b) : q;
}

// Treats the deck as a height profile along the model's z axis: the point is moved into model
// space, the nearest vertices on either side in z are found, and the height between them is
// interpolated. The position across the deck plays no part.
TVector3 GetBridgeHeight(const TVector3& point, int32_t building) {
    if (!IsBridge(building))
        return point;
    const std::span<const TVector3> deck = BridgeDeckVertices(building);
    const TMapBuilding& b = MapBuildings[building];
    const float scale = b.Scale * MapModelScales.Building;
    if (deck.empty() || scale == 0 || !std::isfinite(scale))
        return point;
    const TVector3 local =
        Vec3Transform(Vec3Div(Vec3Sub(point, TVector3{b.X, b.Y, b.Z}), scale), MatRotationY(-b.Yaw));
    TVector3 lower{0, 0, -100000}, upper{0, 0, 100000};
    // An index equal to deck.size() means that side has no vertex yet, so the first candidate is
    // taken at whatever distance.
    size_t lowerAt = deck.size(), upperAt = deck.size();
    for (size_t k = 0; k < deck.size(); ++k) {
        const TVector3& v = deck[k];
        if (v.z <= local.z && (lowerAt == deck.size() || local.z - v.z < local.z - lower.z)) {
            lower = v;
            lowerAt = k;
        }
        if (v.z >= local.z && (upperAt == deck.size() || v.z - local.z < upper.z - local.z)) {
            upper = v;
            upperAt = k;
        }
    }
    // One vertex, or two at the same z: the deck is level there.
    const float deckY = upper.z == lower.z
                            ? lower.y
                            : lower.y + (local.z - lower.z) / (upper.z - lower.z) * (upper.y - lower.y);
    // Back to world height by scale and offset alone, since a turn about the vertical axis leaves
    // y as it is.
    const float height = deckY * scale + b.Y;
    TVector3 result = point;
    // The deck only raises a point, so one already above it keeps its height.
    if (height > point.y)
        result.y = height;
    return result;
}

int32_t GetBlock16Index(float x, float z) {
    const int32_t n = GridSize();
    int32_t i = 0, j = 0;
    if (!RoundedPoint(x, z, i, j))
        return 0;
    if (i == n)
        i = n - 1;
    else if (j == n)
        j = n - 1;
    // Blocks are numbered from 1 because 0 reports a point outside the map. Point (17, 40) gives 1
    // * Blocks16 + 2 + 1.
    return std::min(i / 16 * Blocks16 + j / 16 + 1, Blocks16Squared);
}
