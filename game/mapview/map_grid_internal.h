// Helpers shared by the map grid's files.
#pragma once

#include "engine/records.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/scenario_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

inline constexpr int32_t TreeKindCount = 13;
// The tree kinds 1..TreeKindCount of the scenario's trees (TMapTree.TreeType, which also numbers the
// tree model groups).
enum class TTreeKind : int32_t {
    Aspen = 1,
    Maple = 2,
    Birch = 3,
    Oak = 4,
    Spruce = 5,
    Pine = 6,
    Bush = 7,
    Hummock = 8,
    Flowers = 9,
    Dry = 10,
    Stump = 11,
    Grass = 12,
    Apple = 13,
};
static_assert(static_cast<int32_t>(TTreeKind::Apple) == TreeKindCount);
inline constexpr int32_t BuildingKindCount = 32;
inline constexpr int32_t ObjectKindCount = 6;

// N: the scenario's map size, within what the storage holds.
inline int32_t GridSize() {
    return std::clamp(MapInitData.MapSize, 1, MapCellRow - 1);
}

// The cell (x, z) of a point known to lie in the storage.
inline TMapCell& GridCell(int32_t x, int32_t z) {
    return MapCells()[static_cast<size_t>(x) * static_cast<size_t>(MapCellStride()) + static_cast<size_t>(z)];
}

// The terrain kind of a landscape point; kinds above the last count as water.
inline TTerrainKind GridTerrainKind(const TLandscapeVertex& v) {
    return v.TerrainKind > TTerrainKind::Cliff6 ? TTerrainKind::Water : v.TerrainKind;
}

inline bool IsCliffKind(TTerrainKind kind) {
    using T = TTerrainKind;
    return kind == T::Cliff1 || kind == T::Cliff2 || kind == T::Cliff3 || kind == T::Cliff4 ||
           kind == T::Cliff5 || kind == T::Cliff6;
}

// round(v), halves to even, when v is a number within the map's range.
inline bool RoundedCoordinate(float v, int32_t& out) {
    if (!std::isfinite(v) || v < -1.0f || v > static_cast<float>(MapCellRow))
        return false;
    out = static_cast<int32_t>(RoundHalfEven(v));
    return out >= 0 && out <= GridSize();
}

// The grid point at the rounded position; false when it lies outside [0, N].
inline bool RoundedPoint(float x, float z, int32_t& i, int32_t& j) {
    return RoundedCoordinate(x, i) && RoundedCoordinate(z, j);
}

// The split of a quad by its corner heights (x, z), (x+1, z), (x, z+1), (x+1, z+1): the number of the
// lowest corner (the first of equals); when another corner is as low, 5 minus the number of the highest.
inline int32_t QuadSplit(float h1, float h2, float h3, float h4) {
    const float h[5] = {0, h1, h2, h3, h4};
    int32_t low = 1;
    for (int32_t k = 2; k <= 4; ++k)
        if (h[k] < h[low])
            low = k;
    bool tie = false;
    for (int32_t k = 1; k <= 4; ++k)
        tie = tie || (k != low && h[k] == h[low]);
    if (!tie)
        return low;
    int32_t high = 1;
    for (int32_t k = 2; k <= 4; ++k)
        if (h[k] > h[high])
            high = k;
    return 5 - high;
}

// The building of an index, or nullptr when there is none.
inline const TMapBuilding* BuildingOf(int32_t b) {
    return b >= 1 && b <= MapBuildings.Count ? &MapBuildings[b] : nullptr;
}

inline bool IsBridge(int32_t b) {
    const TMapBuilding* building = BuildingOf(b);
    return building != nullptr && building->ModelType == BridgeModelType;
}
