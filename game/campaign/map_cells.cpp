/*
 * Owns the campaign's single block of map cells and gives checked access to it by coordinates or
 * by packed cell. The block is allocated on first use and indexed x * stride + z, so stride and
 * block must change together; sizing or freeing the grid does both. The link to the map view
 * starts with simple defaults, so its functions can be called before a view is attached.
 */
#include "game/campaign/map_cells.h"

#include "game/campaign/campaign_ai_guard.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

int32_t stride = MapCellRow;
std::unique_ptr<TMapCell[]> cells;

size_t CellCount() {
    return static_cast<size_t>(stride) * static_cast<size_t>(stride);
}

TGroundPoint FlatGround(TGroundPoint position, bool) {
    position.Y = 0;
    return position;
}
void NoRebuild() {}
void NoObject(int32_t, bool) {}

constexpr TMapViewLink DefaultLink{FlatGround, NoRebuild, NoObject};

} // namespace

TMapViewLink MapViewLink = DefaultLink;
int32_t HeroTargetArmy = 0;

TMapCell* MapCells() {
    if (!cells)
        cells = std::make_unique<TMapCell[]>(CellCount());
    return cells.get();
}

int32_t MapCellStride() {
    return stride;
}

void SizeMapCells(int32_t n) {
    // A map of N has N + 1 cells to a row: 256 gives 257, and 5000 is clamped to give 1025.
    const int32_t row = std::clamp(n, 1, MapCellRow - 1) + 1;
    if (cells && row == stride) {
        std::memset(static_cast<void*>(cells.get()), 0, CellCount() * sizeof(TMapCell));
        return;
    }
    cells.reset();
    stride = row;
    cells = std::make_unique<TMapCell[]>(CellCount());
}

TMapCell& MapCellAt(int32_t x, int32_t z) {
    if (x < 0 || x >= stride || z < 0 || z >= stride)
        throw CampaignAIError("map cell " + std::to_string(x) + ", " + std::to_string(z) +
                              " outside the grid");
    return MapCells()[static_cast<size_t>(x) * static_cast<size_t>(stride) + static_cast<size_t>(z)];
}

TMapCell& MapCellOf(int32_t cell) {
    const auto packed = static_cast<uint32_t>(cell);
    return MapCellAt(static_cast<int32_t>(packed & 0xFFFFu), static_cast<int32_t>(packed >> 16));
}

int32_t MapCellBuilding(int32_t column, int32_t row) {
    // The test for a block comes first because MapCellAt would allocate a whole grid just to
    // answer 0.
    if (!cells || column < 0 || column >= stride || row < 0 || row >= stride)
        return 0;
    return MapCellAt(column, row).Building;
}

void ClearMapCells() {
    FreeMapCells();
}

void FreeMapCells() {
    cells.reset();
    stride = MapCellRow;
}

void ResetMapViewLink() {
    MapViewLink = DefaultLink;
    HeroTargetArmy = 0;
}
