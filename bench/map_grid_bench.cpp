// The map grid of a 1024 map with 20,000 trees: BuildMapGrid (heights, three texture layers a point with
// their reduction, ridges, costs, place kinds, occupants, normals), and the whole-map path costs
// (vegetation and the footprint pass over an empty picture).
#include "game/campaign/map_cells.h"
#include "game/campaign/scenario_tables.h"
#include "game/mapview/map_grid.h"
#include "game/mapview/terrain_meshes.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// Rolling land of open kinds with a few cliffs, two or three textures a point, 20,000 trees of every kind.
void MakeLandscape() {
    ClearScenarioTables();
    MapInitData.MapSize = 1024;
    MapInitData.KindThreshold = 20;
    MapInitData.RidgeLevel = 30;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int32_t x = 0; x <= 1024; ++x)
        for (int32_t z = 0; z <= 1024; ++z) {
            TLandscapeVertex& v = LandscapeAt(x, z);
            v.Height = static_cast<int16_t>((x * 7 + z * 3) % 2000 + static_cast<int32_t>(next() % 50));
            const uint32_t kind = next() % 20;
            using T = TTerrainKind;
            v.TerrainKind = kind < 12    ? T::Open1
                            : kind < 15  ? T::Rough
                            : kind < 17  ? T::Open2
                            : kind == 17 ? T::Cliff1
                                         : T::Water;
            v.KindParam = static_cast<uint8_t>(next() % 40);
            const int32_t block = (x / 40 + z / 40) % 16;
            v.TextureWeights[block] = static_cast<uint8_t>(100 + next() % 100);
            v.TextureWeights[(block + 1 + next() % 3) % 16] = static_cast<uint8_t>(next() % 120);
            if (next() % 3 == 0)
                v.TextureWeights[next() % 16] = static_cast<uint8_t>(next() % 60);
            v.WaterLevel = static_cast<int16_t>(v.Height < 300 ? 300 : 0);
        }
    MapTrees.Reset(20000);
    for (int32_t t = 1; t <= MapTrees.Count; ++t) {
        TMapTree& tree = MapTrees[t];
        tree.X = static_cast<float>(next() % 102400) / 100.0f;
        tree.Z = static_cast<float>(next() % 102400) / 100.0f;
        tree.TreeType = 1 + static_cast<int32_t>(next() % 13);
    }
}

void BM_BuildMapGrid(benchmark::State& state) {
    MakeLandscape();
    for (auto _ : state) {
        BuildMapGrid();
        benchmark::DoNotOptimize(MapCells());
    }
    ClearScenarioTables();
    ClearMapCells();
}
BENCHMARK(BM_BuildMapGrid)->Unit(benchmark::kMillisecond);

void BM_RebuildTerrainBlocksWholeMap(benchmark::State& state) {
    MakeLandscape();
    BuildMapGrid();
    for (auto _ : state) {
        RebuildTerrainBlocks({});
        benchmark::DoNotOptimize(MapCells());
    }
    ClearScenarioTables();
    ClearMapCells();
}
BENCHMARK(BM_RebuildTerrainBlocksWholeMap)->Unit(benchmark::kMillisecond);

// The water, land and hill geometry of all 256 blocks of 64 points (no renderer: geometry only).
void BM_TerrainGeometryWholeMap(benchmark::State& state) {
    MakeLandscape();
    BuildMapGrid();
    size_t indices = 0;
    for (auto _ : state)
        for (int32_t b = 1; b <= Blocks64Squared; ++b) {
            const TTerrainBlockGeometry g = BuildTerrainBlockGeometry(b);
            indices += g.Water.Indices.size() + g.Plain.Indices.size() + g.Hill.Indices.size();
        }
    benchmark::DoNotOptimize(indices);
    ClearScenarioTables();
    ClearMapCells();
}
BENCHMARK(BM_TerrainGeometryWholeMap)->Unit(benchmark::kMillisecond);

// One 64-point block's terrain geometry.
void BM_TerrainGeometryPerBlock(benchmark::State& state) {
    MakeLandscape();
    BuildMapGrid();
    int32_t b = 1;
    for (auto _ : state) {
        const TTerrainBlockGeometry g = BuildTerrainBlockGeometry(b);
        benchmark::DoNotOptimize(g.Plain.Indices.data());
        b = b % Blocks64Squared + 1;
    }
    ClearScenarioTables();
    ClearMapCells();
}
BENCHMARK(BM_TerrainGeometryPerBlock)->Unit(benchmark::kMillisecond);

// Flat open land whose single texture changes every 40 points, with a raised point every 23 x 29 points:
// ground that merges into rectangles between the changes.
void MakeEvenLandscape() {
    ClearScenarioTables();
    MapInitData.MapSize = 1024;
    MapInitData.KindThreshold = 20;
    MapInitData.RidgeLevel = 30;
    for (int32_t x = 0; x <= 1024; ++x)
        for (int32_t z = 0; z <= 1024; ++z) {
            TLandscapeVertex& v = LandscapeAt(x, z);
            v.Height = static_cast<int16_t>(x % 23 == 0 && z % 29 == 0 ? 400 : 300);
            v.TerrainKind = TTerrainKind::Open1;
            v.TextureWeights[(x / 40 + z / 40) % 16] = 200;
        }
}

// The merging of the even ground of all 256 blocks (their geometry built once).
void BM_MergeEvenTerrainWholeMap(benchmark::State& state) {
    MakeEvenLandscape();
    BuildMapGrid();
    std::vector<TTerrainBlockGeometry> blocks;
    for (int32_t b = 1; b <= Blocks64Squared; ++b)
        blocks.push_back(BuildTerrainBlockGeometry(b));
    size_t before = 0, after = 0;
    for (auto _ : state) {
        before = after = 0;
        for (const TTerrainBlockGeometry& block : blocks) {
            TTerrainBlockGeometry merged = block;
            before += merged.Plain.Indices.size() / 3;
            MergeEvenTerrain(merged);
            after += merged.Plain.Indices.size() / 3;
        }
    }
    state.counters["triangles_before"] = static_cast<double>(before);
    state.counters["triangles_after"] = static_cast<double>(after);
    ClearScenarioTables();
    ClearMapCells();
}
BENCHMARK(BM_MergeEvenTerrainWholeMap)->Unit(benchmark::kMillisecond);

} // namespace
