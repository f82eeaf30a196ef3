// The map grid: MapCells (game/campaign/map_cells.h) built from the loaded scenario's landscape, trees,
// buildings and objects: positions, heights, normals, up to three texture layers a point, ridge and shore
// marks, the terrain cost, the place kind for the battle arena, the occupants; the path costs from the
// vegetation and the rendered building footprints; and the position queries of the map screen, the
// campaign and the mesh builders. The grid is square: N = MapInitData.MapSize (at most 1024) is the
// highest index; point (i, j) is the world position x = i, z = j. The map view may use the campaign's
// tables, the renderer's main-thread jobs, the loaded models and the footprint picture (map_view_seams.h).
#pragma once

#include "engine/math_vector.h"
#include "game/campaign/map_cells.h"

#include <cstdint>
#include <vector>

class TFootprintPicture;

// The coarse blocks of 16 and of 64 points: per side N div 16 and N div 64, numbered 1..side^2. Set by
// BuildMapGrid.
extern int32_t Blocks16;
extern int32_t Blocks64;
extern int32_t Blocks16Squared;
extern int32_t Blocks64Squared;

inline constexpr int32_t BridgeModelKind = 31;
inline constexpr int32_t EnterPickBase = 16384;
inline constexpr int32_t ObjectPickBase = 3000;

// The 49 offsets of the 7 x 7 square around a point in rings of growing distance: entry 0 (0, 0), 1..4
// the four neighbours, 5..8 the diagonals, then the rings of distance 2 and 3.
struct TGridOffset {
    int8_t Dx, Dz;
};
extern const TGridOffset GridOffsets[49];
// True when (x + dx x factor, z + dz x factor) of the entry lies in [0, N] on both axes.
bool IsOffsetInMap(int32_t x, int32_t z, int32_t entry, int32_t factor);

// Builds MapCells from LandscapeVertices, MapTrees, MapBuildings and MapObjects of the loaded scenario
// (heights below -300 hundredths and the texture weights are rewritten in the landscape; tree variants
// and blocks, building and object variants in their records). Counts the loading progress.
void BuildMapGrid();

// Recomputes BasePathCost, PathCost and CoverBuilding from the vegetation and the footprint picture: the
// whole map for an empty list, else the listed 64-point blocks (numbers outside 1..Blocks64Squared are
// skipped). The picture is the map scene's (MapFootprintPicture), drawn on the main thread once the
// renderer's queued resources exist.
void RebuildTerrainBlocks(const std::vector<int32_t>& blocks);
// The same over the given picture.
void RebuildTerrainBlocks(const std::vector<int32_t>& blocks, TFootprintPicture& picture);

// The cell at the rounded position; the cell (0, 0) when x or z lies outside [0, N].
TMapCell& GetMapCellAt(const TVector3& position);
// The cell at x = index div (N + 1), z = index mod (N + 1); the cell (0, 0) for an index outside the map.
TMapCell& GetMapCellByIndex(int32_t index);
int32_t CellIndex(int32_t x, int32_t z);
// Which corner (1 (x, z), 2 (x+1, z), 3 (x, z+1), 4 (x+1, z+1)) decides the split of the quad (x, z); 0
// when x or z lies outside 0..N-1. 1 and 4 split along (x+1, z)-(x, z+1), 2 and 3 along (x, z)-(x+1, z+1).
int32_t ChooseQuadDiagonal(int32_t x, int32_t z);
// The position clamped to the map with the terrain height as y; unless groundOnly raised to the water.
TVector3 GetTerrainPoint(const TVector3& position, bool groundOnly);
// GetTerrainPoint, raised onto a bridge deck where a bridge covers the point.
TVector3 GetGroundPoint(const TVector3& position, bool groundOnly);
// The point raised onto the deck of the bridge building where the deck is higher; the point unchanged
// for a building that is no bridge, has no deck vertices or no scale.
TVector3 GetBridgeHeight(const TVector3& point, int32_t building);
// The 16-point block of a position (1..Blocks16Squared), 0 outside the map.
int32_t GetBlock16Index(float x, float z);

// The block counts back to 0 (tests).
void ResetMapGrid();
