#include "game/campaign/map_cells.h"

#include "game/campaign/campaign_ai_guard.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr size_t CellCount = static_cast<size_t>(MapCellRow) * MapCellRow;
std::unique_ptr<TMapCell[]> cells;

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
        cells = std::make_unique<TMapCell[]>(CellCount);
    return cells.get();
}

TMapCell& MapCellAt(int32_t x, int32_t z) {
    if (x < 0 || x >= MapCellRow || z < 0 || z >= MapCellRow)
        throw CampaignAIError("map cell " + std::to_string(x) + ", " + std::to_string(z) +
                              " outside the grid");
    return MapCells()[static_cast<size_t>(x) * MapCellRow + static_cast<size_t>(z)];
}

TMapCell& MapCellOf(int32_t cell) {
    const auto packed = static_cast<uint32_t>(cell);
    return MapCellAt(static_cast<int32_t>(packed & 0xFFFFu), static_cast<int32_t>(packed >> 16));
}

void ClearMapCells() {
    if (cells)
        std::memset(static_cast<void*>(cells.get()), 0, CellCount * sizeof(TMapCell));
}

void FreeMapCells() {
    cells.reset();
}

void ResetMapViewLink() {
    MapViewLink = DefaultLink;
    HeroTargetArmy = 0;
}
