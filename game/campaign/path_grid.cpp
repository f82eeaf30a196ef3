/*
 * Keeps the path finder's cost grid in step with the map cells. InitPathGrid decides whether the
 * grid and the map set over it must be made anew, and FillPathGrid copies in the covered costs.
 * Afterwards the point functions update only the surroundings of one map point, writing a changed
 * cost to both the map cell and the grid. Map coordinates are shifted by PathGridBorder on their
 * way into the grid.
 */
#include "game/campaign/path_grid.h"

#include "game/campaign/campaign_pending.h"
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/scenario_tables.h"

#include <algorithm>

int32_t PathGridLimit = 0;

namespace {

// Returns the point and hands out its state through the second parameter; a point beyond the end
// of PointStates throws instead of being read.
const TMapPoint& PointAndState(int32_t p, const std::array<uint8_t, 2>*& state) {
    const TMapPoint& point = MapPoints[p];
    if (static_cast<size_t>(p) >= PointStates.size())
        throw CampaignError("map point " + std::to_string(p) + " has no state");
    state = &PointStates[static_cast<size_t>(p)];
    return point;
}

int32_t PointCell(const TMapPoint& point) {
    // The casts to 16 bits keep a negative coordinate from spreading into the other half. Column
    // 300, row 200 packs to 200 * 65536 + 300 = 13107500.
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(point.CellZ)) << 16) |
                                static_cast<uint16_t>(point.CellX));
}

} // namespace

void InitPathGrid() {
    PathGridLimit = MapInitData.MapSize - PathGridBorder;
    // The number of coordinates from 128 to MapSize - 128, both included: a MapSize of 512 covers
    // 128..384, which is 257.
    const int32_t size = MapInitData.MapSize - 255;
    bool made = false;
    if (size < 1 || size > 0xFFFF) {
        PF_FreeMapSet(CampaignMapSet);
        CampaignMapSet = TPFMapSet{};
        PathGrid.reset();
    } else if (!PathGrid || PathGrid->Width != size || PathGrid->Height != size) {
        // The map set was built over the old grid, so it is released before the grid is replaced.
        PF_FreeMapSet(CampaignMapSet);
        CampaignMapSet = TPFMapSet{};
        PathGrid = PF_NewGrid(static_cast<uint16_t>(size), static_cast<uint16_t>(size));
        PF_CreateMapSet(PathGrid.get(), CampaignMapSet);
        made = true;
    }
    if (ScenarioChanged || made)
        FillPathGrid();
}

void FillPathGrid() {
    // Comes first because it refreshes the PathCost values copied below, and it runs even when
    // there is no grid to fill.
    MapViewLink.RebuildTerrainBlocks();
    if (!PathGrid || PathGridLimit < PathGridBorder)
        return;
    // Also limited by the stored cells, since MapCellAt throws outside them.
    const int32_t last = std::min(PathGridLimit, MapCellStride() - 1);
    for (int32_t x = PathGridBorder; x <= last; ++x)
        for (int32_t y = PathGridBorder; y <= last; ++y)
            PF_SetCell(PathGrid.get(), x - PathGridBorder, y - PathGridBorder, MapCellAt(x, y).PathCost);
}

uint16_t GetPathCost(int32_t cell) {
    const auto packed = static_cast<uint32_t>(cell);
    return PF_GetCell(PathGrid.get(), static_cast<int32_t>(packed & 0xFFFFu) - PathGridBorder,
                      static_cast<int32_t>(packed >> 16) - PathGridBorder);
}

void SetPathCostXY(int32_t x, int32_t y, uint16_t cost) {
    PF_SetCell(PathGrid.get(), static_cast<int32_t>(static_cast<uint16_t>(x)) - PathGridBorder,
               static_cast<int32_t>(static_cast<uint16_t>(y)) - PathGridBorder, cost);
}

void SetPathCost(int32_t cell, uint16_t cost) {
    const auto packed = static_cast<uint32_t>(cell);
    SetPathCostXY(static_cast<int32_t>(packed & 0xFFFFu), static_cast<int32_t>(packed >> 16), cost);
}

void ApplyPointToPathGrid(int32_t p) {
    const std::array<uint8_t, 2>* state = nullptr;
    const TMapPoint& point = PointAndState(p, state);
    const int32_t cell = PointCell(point);
    const int32_t cx = static_cast<uint16_t>(point.CellX), cz = static_cast<uint16_t>(point.CellZ);
    const int32_t r = point.Radius;
    const int32_t last = std::min(PathGridLimit, MapCellStride() - 1);
    const int32_t x0 = std::max(cx - r, PathGridBorder), x1 = std::min(cx + r, last);
    const int32_t z0 = std::max(cz - r, PathGridBorder), z1 = std::min(cz + r, last);
    const bool closed = (*state)[0] != 0;
    for (int32_t x = x0; x <= x1; ++x)
        for (int32_t z = z0; z <= z1; ++z) {
            const int32_t here =
                static_cast<int32_t>((static_cast<uint32_t>(z) << 16) | static_cast<uint32_t>(x));
            // The loops cover a clipped square; this test leaves the cells within the radius.
            if (CellDistance(here, cell) > r)
                continue;
            TMapCell& c = MapCellAt(x, z);
            // Opening a point also clears cells blocked by vegetation or buildings: BasePathCost 0
            // with TerrainCost 6 gives 6. Terrain that is itself impassable stays 0.
            c.PathCost = closed ? 0 : (c.BasePathCost != 0 ? c.BasePathCost : c.TerrainCost);
            SetPathCostXY(x, z, c.PathCost);
        }
}

void ApplyPointToObjects(int32_t p) {
    const std::array<uint8_t, 2>* state = nullptr;
    const TMapPoint& point = PointAndState(p, state);
    const int32_t cell = PointCell(point);
    // Here 0 means shown; any other value hides the objects.
    const bool visible = (*state)[1] == 0;
    for (int32_t i = 1; i <= MapObjects.Count; ++i) {
        const TMapObject& object = MapObjects[i];
        if (CellDistance(PackCell(object.X, object.Y, object.Z), cell) <= point.Radius)
            MapViewLink.SetObjectGroupVisible(i, visible);
    }
}

void ApplyPointState(int32_t point) {
    ApplyPointToObjects(point);
    ApplyPointToPathGrid(point);
}
