// The map grid MapCells that the map view builds and the campaign walks on (its storage is the
// campaign's: one block of (N + 1) x (N + 1) cells for the scenario's N, indexed [x][z]), and what the
// campaign's movement, path grid and story events take from the map view besides: the ground point under a
// position, the rebuild of the terrain blocks, the visibility of map objects and the army the hero's route
// leads to.
#pragma once

#include <cstdint>

// The row of the largest map's grid (N = 1024).
inline constexpr int32_t MapCellRow = 1025;

// Landscape classes of the map cells (MapCells PlaceKind).
enum TPlaceKind : uint8_t {
    pkNone = 0,
    pkWater1 = 1,
    pkWater2 = 2,
    pkMarsh1 = 3,
    pkMarsh2 = 4,
    pkRoad1 = 5,
    pkRoad2 = 6,
    pkField = 7,
    pkWild = 8,
    pkCliff = 9,
    pkConifer1 = 10,
    pkMixed1 = 11,
    pkConifer2 = 12,
    pkMixed2 = 13,
};

#pragma pack(push, 1)
struct TMapCellLayer {
    uint8_t Texture = 0;
    uint8_t Weight = 0;
};
struct TMapCell {
    float X = 0, Height = 0, Z = 0;
    float Normal[3] = {};
    uint8_t TerrainCost = 0;  // travel cost of the terrain, 0 impassable
    uint8_t BasePathCost = 0; // after vegetation and buildings, 0 blocked
    uint8_t PathCost = 0;     // the cost in force, 0 blocked
    uint16_t Tree = 0;
    uint16_t Building = 0;
    uint16_t MapObject = 0;
    uint8_t LayerCount = 0;
    TMapCellLayer Layers[3];
    int32_t LayerKey = 0;
    uint8_t Ridge = 0;
    uint8_t Shore = 0;
    float WaterLevel = 0;
    uint16_t CoverBuilding = 0;
    uint8_t PlaceKind = pkNone; // TPlaceKind
};
#pragma pack(pop)
static_assert(sizeof(TMapCell) == 53);

// The block of MapCellStride() x MapCellStride() cells (cell (x, z) at x x MapCellStride() + z),
// allocated and zeroed on first use.
TMapCell* MapCells();
// Cells per row of the block: N + 1 once SizeMapCells has sized it for a map of N, MapCellRow before.
int32_t MapCellStride();
// The block for a map of N (clamped to 1..1024): (N + 1) x (N + 1) cells, all zero.
void SizeMapCells(int32_t n);
// The cell (x, z); throws CampaignAIError outside 0..MapCellStride() - 1.
TMapCell& MapCellAt(int32_t x, int32_t z);
// The cell of a packed cell (column low, row high).
TMapCell& MapCellOf(int32_t cell);
// The building the grid records on cell (column, row); 0 when none, off the grid or before any grid.
int32_t MapCellBuilding(int32_t column, int32_t row);
// Every cell back to zero: the block is given back and its size forgotten, as FreeMapCells does (the
// next map sizes its own).
void ClearMapCells();
// Frees the block and forgets its size (module end, tests).
void FreeMapCells();

struct TGroundPoint {
    float X = 0, Y = 0, Z = 0;
};
struct TMapViewLink {
    // The ground point under a position (groundOnly: no water surface), raised onto a bridge deck.
    TGroundPoint (*GetGroundPoint)(TGroundPoint position, bool groundOnly);
    // Rebuilds the terrain data of the whole map (the path costs of MapCells included).
    void (*RebuildTerrainBlocks)();
    // Shows or hides the scene objects of map object i.
    void (*SetObjectGroupVisible)(int32_t object, bool visible);
};
// Defaults: flat ground at height 0, nothing rebuilt, no objects.
extern TMapViewLink MapViewLink;

// The army the hero's route leads to, 0 none (set by the map screen).
extern int32_t HeroTargetArmy;

void ResetMapViewLink();
