// mapgrid_dump: builds the map grid of a scenario without a window and prints its size and histograms:
// the terrain costs, the path costs after the vegetation and the objects (no building footprints: there
// is no map scene to draw them), the place kinds, the layer counts and the textures of the layers.
//
//   mapgrid_dump <scenario file>
#include "game/campaign/map_cells.h"
#include "game/campaign/scenario_file.h"
#include "game/campaign/scenario_tables.h"
#include "game/mapview/map_grid.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

void PrintHistogram(const char* title, const std::map<int, int>& counts) {
    std::printf("%s:", title);
    for (const auto& [value, count] : counts)
        std::printf(" %d=%d", value, count);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: mapgrid_dump <scenario file>\n");
        return 2;
    }
    if (!LoadScenarioMap(argv[1])) {
        std::fprintf(stderr, "mapgrid_dump: %s is not a scenario that can be loaded\n", argv[1]);
        return 1;
    }
    BuildMapGrid();
    RebuildTerrainBlocks({});
    const int32_t n = MapInitData.MapSize;
    std::map<int, int> terrainCost, pathCost, placeKind, layerCount, textures, blocked;
    int ridges = 0, shore = 0, trees = 0, buildings = 0, objects = 0;
    for (int32_t x = 0; x <= n; ++x)
        for (int32_t z = 0; z <= n; ++z) {
            const TMapCell& c = MapCellAt(x, z);
            ++terrainCost[c.TerrainCost];
            ++pathCost[c.PathCost];
            ++placeKind[c.PlaceKind];
            ++layerCount[c.LayerCount];
            for (int k = 0; k < c.LayerCount; ++k)
                ++textures[c.Layers[k].Texture];
            ridges += c.Ridge;
            shore += c.Shore;
            trees += c.Tree != 0 ? 1 : 0;
            buildings += c.Building != 0 ? 1 : 0;
            objects += c.MapObject != 0 ? 1 : 0;
        }
    std::printf("Scenario %s: N %d, points %d, blocks of 16: %d, blocks of 64: %d\n",
                LastScenarioName.c_str(), n, (n + 1) * (n + 1), Blocks16Squared, Blocks64Squared);
    std::printf("Points with a tree %d, a building %d, an object %d; ridge %d, shore %d\n", trees, buildings,
                objects, ridges, shore);
    PrintHistogram("Terrain cost", terrainCost);
    PrintHistogram("Path cost", pathCost);
    PrintHistogram("Place kind", placeKind);
    PrintHistogram("Layers", layerCount);
    PrintHistogram("Layer textures", textures);
    return 0;
}
