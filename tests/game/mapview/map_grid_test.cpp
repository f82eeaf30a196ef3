// BuildMapGrid: heights, texture layers and their reduction, ridge marks, terrain cost, place kinds, the
// occupants of the points, normals and shore marks, the block counts and the loading progress.
#include "game/campaign/campaign_ai_guard.h"
#include "tests/game/mapview/map_grid_fixture.h"

#include <array>

namespace {

using Layers = std::vector<std::pair<int, int>>; // (texture, weight) in layer order

Layers LayersOf(const TMapCell& c) {
    Layers layers;
    for (int k = 0; k < c.LayerCount; ++k)
        layers.emplace_back(c.Layers[k].Texture, c.Layers[k].Weight);
    return layers;
}

TEST_F(MapGridTest, HeightsBelowMinus300AreRaisedInTheLandscapeAndTheGrid) {
    V(3, 4).Height = -450;
    V(3, 5).Height = -299;
    V(3, 6).Height = 1234;
    V(3, 6).WaterLevel = 1500;
    BuildMapGrid();
    EXPECT_EQ(Val(V(3, 4).Height), -300);
    EXPECT_FLOAT_EQ(Cell(3, 4).Height, -3.0f);
    EXPECT_FLOAT_EQ(Cell(3, 5).Height, -2.99f);
    EXPECT_FLOAT_EQ(Cell(3, 6).Height, 12.34f);
    EXPECT_FLOAT_EQ(Cell(3, 6).WaterLevel, 15.0f);
    EXPECT_EQ(Val(Cell(3, 6).X), 3.0f);
    EXPECT_EQ(Val(Cell(3, 6).Z), 6.0f);
}

TEST_F(MapGridTest, WeightsBecomePercentagesAndTheHeaviestThreeTexturesTheLayers) {
    struct Case {
        Layers In;         // (texture, raw weight)
        Layers Normalised; // (texture, weight) in the landscape afterwards
        Layers Stored;     // the point's layers
    };
    const Case cases[] = {
        {{{1, 1}, {2, 1}, {3, 1}}, {{1, 34}, {2, 33}, {3, 33}}, {{3, 33}, {2, 33}, {1, 34}}},
        {{}, {{1, 100}}, {{1, 100}}},
        {{{1, 25}, {2, 25}, {3, 25}, {4, 25}},
         {{1, 25}, {2, 25}, {3, 25}, {4, 25}},
         {{3, 25}, {2, 25}, {1, 25}}},
        {{{5, 200}, {9, 100}}, {{5, 67}, {9, 33}}, {{9, 33}, {5, 67}}},
        // 12.5 and 87.5: halves to the even number.
        {{{1, 1}, {2, 7}}, {{1, 12}, {2, 88}}, {{2, 88}, {1, 12}}},
        {{{16, 9}}, {{16, 100}}, {{16, 100}}},
        // The fourth texture is no layer; the remainder of the rounding goes to the first largest.
        {{{1, 20}, {2, 10}, {7, 30}, {9, 30}},
         {{1, 22}, {2, 11}, {7, 34}, {9, 33}},
         {{9, 33}, {7, 34}, {1, 22}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.In));
        ClearScenarioTables();
        MapInitData.MapSize = 16;
        for (const auto& [t, w] : c.In)
            V(8, 8).TextureWeights[t - 1] = static_cast<uint8_t>(w);
        BuildMapGrid();
        Layers normalised;
        for (int t = 1; t <= 16; ++t)
            if (V(8, 8).TextureWeights[t - 1] != 0)
                normalised.emplace_back(t, V(8, 8).TextureWeights[t - 1]);
        EXPECT_EQ(normalised, c.Normalised);
        EXPECT_EQ(LayersOf(Cell(8, 8)), c.Stored);
    }
}

TEST_F(MapGridTest, LayerKeyCombinesTheTexturesOfTheLayers) {
    Weights(8, 8, {{1, 25}, {2, 25}, {3, 50}});
    Weights(9, 9, {{14, 60}, {5, 40}});
    BuildMapGrid();
    EXPECT_EQ(Val(Cell(8, 8).LayerKey), 3 + 17 * 2 + 289 * 1);
    EXPECT_EQ(Val(Cell(9, 9).LayerKey), 14 + 17 * 5);
    EXPECT_EQ(Val(Cell(0, 0).LayerKey), 1);
}

// The point (8, 8) uses the textures 6, 5 and 1; every other point texture 1 alone. A fourth texture on
// a neighbour counts only where that neighbour is already built (earlier in z, then x) and the
// neighbour mask keeps it; then the layer of the smallest total weight x use count (texture 6) goes.
TEST_F(MapGridTest, LayerReductionSeesOnlyTheNeighboursBuiltBeforeThePoint) {
    struct Case {
        int Dx, Dz;
        int PointHeight; // hundredths
        bool Reduced;
    };
    const Case cases[] = {
        {-1, 0, 0, true},   {0, -1, 0, true},
        {1, -1, 0, true},   {-1, -1, 0, false}, // the flat quad (7, 8) splits away from the corner (7, 7)
        {-1, -1, 50, true}, // the raised point turns that quad's split (its unbuilt corners count as 0)
        {1, 0, 0, false},   {0, 1, 0, false},
        {-1, 1, 0, false},  {2, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Dx) + "," + std::to_string(c.Dz) + " height " +
                     std::to_string(c.PointHeight));
        ClearScenarioTables();
        MapInitData.MapSize = 16;
        Weights(8, 8, {{1, 50}, {5, 30}, {6, 20}});
        V(8, 8).Height = static_cast<int16_t>(c.PointHeight);
        Weights(8 + c.Dx, 8 + c.Dz, {{7, 100}});
        BuildMapGrid();
        EXPECT_EQ(LayersOf(Cell(8, 8)),
                  c.Reduced ? (Layers{{5, 30}, {1, 50}}) : (Layers{{6, 20}, {5, 30}, {1, 50}}));
        EXPECT_EQ(Val(Cell(8, 8).LayerKey), c.Reduced ? 5 + 17 * 1 : 6 + 17 * 5 + 289 * 1);
    }
}

TEST_F(MapGridTest, TerrainCostByKindLayersAndSlope) {
    struct Case {
        TTerrainKind Kind;
        uint8_t Param;
        Layers Weights;
        int Cost;
    };
    MapInitData.KindThreshold = 20;
    using T = TTerrainKind;
    const Case cases[] = {
        {T::Water, 0, {}, 1},
        {T::Shallows, 19, {}, 12},
        {T::Shallows, 20, {}, 1},
        {T::Cliff1, 0, {}, 0},
        {T::Cliff6, 0, {}, 0},
        {T{13}, 0, {}, 1}, // kinds above the last count as water
        {T{200}, 0, {}, 1},
        {T::Open1, 30, {{3, 75}, {2, 25}}, 0},
        {T::Open1, 30, {{3, 74}, {2, 26}}, 11}, // 4 x 1.74 x 1.078 x 1.5 = 11.25
        {T::Open1, 0, {{6, 100}}, 5},
        {T::Open2, 90, {{4, 100}}, 18},        // 4 x 2.3 x 2 = 18.4
        {T::Rough, 0, {{12, 100}}, 4},         // 5 x 0.75 = 3.75
        {T::Open4, 0, {{5, 50}, {13, 50}}, 3}, // 4 x 0.75 x 1.15 = 3.45
        {T::Open3, 0, {{13, 100}}, 2},
        {T::Open1, 0, {{3, 50}, {13, 50}}, 4}, // 4 x 0.75 x 1.5 = 4.5: halves to even
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(static_cast<int>(c.Kind)) + " param " +
                     std::to_string(c.Param));
        V(8, 8).TerrainKind = c.Kind;
        V(8, 8).KindParam = c.Param;
        std::fill(std::begin(V(8, 8).TextureWeights), std::end(V(8, 8).TextureWeights), uint8_t{0});
        for (const auto& [t, w] : c.Weights)
            V(8, 8).TextureWeights[t - 1] = static_cast<uint8_t>(w);
        BuildMapGrid();
        EXPECT_EQ(Val(Cell(8, 8).TerrainCost), c.Cost);
    }
}

TEST_F(MapGridTest, TheStoredTerrainKindBytesKeepTheirCostsAndPlaces) {
    // The landscape's kind bytes as a scenario file holds them, on a point of texture 1 (factor 1.4) at
    // slope 0: the open kinds cost 4 x 1.4, kind 10 costs 5 x 1.4, the cliff kinds nothing.
    struct Case {
        uint8_t Stored;
        int Cost, Place;
    };
    const Case cases[] = {
        {0, 1, pkWater1}, {1, 12, pkWater2}, {2, 6, pkWild},   {3, 0, pkCliff},   {4, 6, pkWild},
        {5, 0, pkCliff},  {6, 6, pkWild},    {7, 0, pkCliff},  {8, 6, pkWild},    {9, 0, pkCliff},
        {10, 7, pkWild},  {11, 0, pkCliff},  {12, 0, pkCliff}, {13, 1, pkWater1},
    };
    MapInitData.KindThreshold = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Stored));
        Weights(8, 8, {{1, 100}});
        V(8, 8).TerrainKind = static_cast<TTerrainKind>(c.Stored);
        V(8, 8).KindParam = 0;
        BuildMapGrid();
        EXPECT_EQ(Val(Cell(8, 8).TerrainCost), c.Cost);
        EXPECT_EQ(Val(Cell(8, 8).PlaceKind), c.Place);
    }
}

TEST_F(MapGridTest, SharpRidgesAndMarkedHighPoints) {
    // Ring heights (hundredths) in the order (1,0), (1,1), (0,1), (-1,1), (-1,0), (-1,-1), (0,-1), (1,-1)
    // around the point (8, 8) at height 0.
    struct Case {
        std::array<int, 8> Ring;
        int Marsh; // weight of texture 3
        bool Ridge;
    };
    const Case cases[] = {
        // Highest (0,1) and lowest (-1,-1) three steps apart, both arcs well below.
        {{-100, -100, 10, -100, -100, -150, 0, -100}, 0, true},
        {{-100, -100, 10, -100, -100, -150, 0, -100}, 30, false},
        {{-100, -100, 10, -100, -100, -150, 0, -100}, 29, true},
        // Highest and lowest two steps apart.
        {{-150, -100, 10, -100, -100, -100, 0, -100}, 0, false},
        // One arc only 4 below on average.
        {{-4, -4, 10, -100, -100, -150, -4, -4}, 0, false},
        {{-6, -6, 10, -100, -100, -150, -6, -6}, 0, true},
        // A bowl.
        {{100, 100, 110, 100, 100, 50, 100, 100}, 0, false},
        {{0, 0, 0, 0, 0, 0, 0, 0}, 0, false},
    };
    constexpr int Ring[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Ring) + " marsh " + std::to_string(c.Marsh));
        ClearScenarioTables();
        MapInitData.MapSize = 16;
        MapInitData.RidgeLevel = 1000;
        for (int r = 0; r < 8; ++r)
            V(8 + Ring[r][0], 8 + Ring[r][1]).Height = static_cast<int16_t>(c.Ring[static_cast<size_t>(r)]);
        Weights(8, 8, {{3, c.Marsh}, {1, 100 - c.Marsh}});
        BuildMapGrid();
        EXPECT_EQ(Val(Cell(8, 8).Ridge), c.Ridge ? 1 : 0);
    }
}

TEST_F(MapGridTest, HighPointsAboveTheRidgeLevelAreMarkedEveryTenthStep) {
    struct Case {
        int X, Z, Height, Marsh;
        bool Ridge;
    };
    const Case cases[] = {
        {4, 6, 200, 0, true},   {3, 5, 200, 0, false}, {4, 6, 100, 0, false}, // not above the level
        {4, 6, 200, 30, false}, {0, 0, 110, 0, true},  {16, 4, 190, 0, true}, // edge points too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.X) + "," + std::to_string(c.Z) + " height " + std::to_string(c.Height));
        ClearScenarioTables();
        MapInitData.MapSize = 16;
        MapInitData.RidgeLevel = 1.0f;
        V(c.X, c.Z).Height = static_cast<int16_t>(c.Height);
        Weights(c.X, c.Z, {{3, c.Marsh}, {1, 100 - c.Marsh}});
        BuildMapGrid();
        EXPECT_EQ(Val(Cell(c.X, c.Z).Ridge), c.Ridge ? 1 : 0);
    }
}

TEST_F(MapGridTest, PlaceKindsByTerrainHeavyLayersAndTreesAround) {
    struct Case {
        TTerrainKind Kind;
        Layers Weights;
        std::vector<std::pair<std::pair<int, int>, int>> Trees; // (dx, dz), tree kind
        int Place;
    };
    using T = TTerrainKind;
    const Case cases[] = {
        {T::Water, {}, {}, pkWater1},
        {T::Shallows, {}, {{{1, 0}, 1}, {{0, 1}, 1}, {{1, 1}, 1}}, pkWater2},
        {T::Cliff2, {}, {{{1, 0}, 1}, {{0, 1}, 1}, {{1, 1}, 1}}, pkCliff},
        {T::Open1, {{1, 100}}, {}, pkWild},
        {T::Open1, {{3, 61}, {1, 39}}, {}, pkMarsh1},
        {T::Open1, {{4, 61}, {1, 39}}, {}, pkMarsh2},
        {T::Open1, {{4, 60}, {1, 40}}, {}, pkWild},
        {T::Open1, {{10, 70}, {1, 30}}, {}, pkField},
        {T::Open1, {{11, 70}, {1, 30}}, {}, pkField},
        {T::Open1, {{12, 70}, {1, 30}}, {}, pkRoad2},
        {T::Open1, {{13, 70}, {1, 30}}, {}, pkRoad1},
        // Trees on the 48 points around: leaf trees (1..4, 13), conifers (5, 6); others do not count.
        {T::Open1, {{1, 100}}, {{{1, 0}, 1}, {{3, 3}, 13}, {{-3, 0}, 4}}, pkMixed1},
        {T::Open1, {{1, 100}}, {{{1, 0}, 1}, {{3, 3}, 13}, {{-4, 0}, 4}}, pkWild},
        {T::Open1, {{1, 100}}, {{{1, 0}, 1}, {{3, 3}, 13}, {{0, 0}, 4}}, pkWild},
        {T::Open1, {{1, 100}}, {{{1, 0}, 7}, {{0, 1}, 10}, {{1, 1}, 12}}, pkWild},
        {T::Open1,
         {{1, 100}},
         {{{1, 0}, 1}, {{0, 1}, 2}, {{1, 1}, 3}, {{2, 0}, 4}, {{0, 2}, 13}, {{2, 2}, 5}},
         pkMixed2},
        {T::Open1, {{1, 100}}, {{{1, 0}, 5}, {{0, 1}, 6}, {{1, 1}, 5}}, pkConifer1},
        {T::Open1,
         {{1, 100}},
         {{{1, 0}, 1}, {{0, 1}, 1}, {{1, 1}, 1}, {{2, 0}, 5}, {{0, 2}, 6}, {{2, 2}, 5}},
         pkConifer1},
        {T::Open1,
         {{1, 100}},
         {{{1, 0}, 5}, {{0, 1}, 5}, {{1, 1}, 5}, {{2, 0}, 6}, {{0, 2}, 6}, {{2, 2}, 6}},
         pkConifer2},
        {T::Open1, {{13, 70}, {1, 30}}, {{{1, 0}, 1}, {{0, 1}, 1}, {{1, 1}, 1}}, pkMixed1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(static_cast<int>(c.Kind)) + " place " +
                     std::to_string(c.Place));
        ClearScenarioTables();
        MapInitData.MapSize = 16;
        V(8, 8).TerrainKind = c.Kind;
        for (const auto& [t, w] : c.Weights)
            V(8, 8).TextureWeights[t - 1] = static_cast<uint8_t>(w);
        std::vector<TMapTree> trees;
        for (const auto& [at, kind] : c.Trees)
            trees.push_back(Tree(static_cast<float>(8 + at.first), static_cast<float>(8 + at.second), kind));
        SetTrees(trees);
        BuildMapGrid();
        EXPECT_EQ(Val(Cell(8, 8).PlaceKind), c.Place);
    }
}

TEST_F(MapGridTest, TreesBuildingsAndObjectsMarkTheirRoundedPointsTheLaterWinning) {
    SetTrees({Tree(4.4f, 5.6f, 1), Tree(3.6f, 6.4f, 2), Tree(16.0f, 16.0f, 5), Tree(16.6f, 3, 1),
              Tree(-0.6f, 3, 1)});
    SetBuildings({{10.2f, 11.5f, 1}, {9.6f, 12.4f, 31}, {2, 2, 32}});
    SetObjects({{{7, 7}, 1}, {{7.4f, 6.6f}, 6}, {{12, 3}, 2}});
    BuildMapGrid();
    EXPECT_EQ(Val(Cell(4, 6).Tree), 2);
    EXPECT_EQ(Val(Cell(16, 16).Tree), 3);
    EXPECT_EQ(Val(Cell(16, 3).Tree), 0) << "a tree off the map marks nothing";
    EXPECT_EQ(Val(Cell(0, 3).Tree), 0);
    EXPECT_EQ(Val(Cell(10, 12).Building), 2);
    EXPECT_EQ(Val(Cell(2, 2).Building), 3);
    EXPECT_EQ(Val(Cell(7, 7).MapObject), 2);
    EXPECT_EQ(Val(Cell(12, 3).MapObject), 3);
    EXPECT_EQ(Val(MapTrees[1].Block), 1);
    EXPECT_EQ(Val(MapTrees[3].Block), 1);
    EXPECT_EQ(Val(MapTrees[4].Block), 0);
}

TEST_F(MapGridTest, KindsOutsideTheModelTablesAreIgnored) {
    LoadModelTables();
    SetTrees({Tree(3, 3, 0, 5), Tree(4, 4, 14, 5), Tree(5, 5, 13, 0)});
    SetBuildings({{6, 6, 0}, {7, 7, 33}, {8, 8, -1}});
    SetObjects({{{9, 9}, 0}, {{10, 10}, 7}});
    MapBuildings[2].ModelVariant = 4;
    MapObjects[2].Variant = 4;
    BuildMapGrid();
    EXPECT_EQ(Val(Cell(3, 3).Tree), 0);
    EXPECT_EQ(Val(Cell(4, 4).Tree), 0);
    EXPECT_EQ(Val(Cell(5, 5).Tree), 3);
    EXPECT_EQ(Val(MapTrees[1].Variant), 5);
    EXPECT_EQ(Val(MapTrees[2].Variant), 5);
    EXPECT_EQ(Val(Cell(6, 6).Building + Cell(7, 7).Building + Cell(8, 8).Building), 0);
    EXPECT_EQ(Val(MapBuildings[2].ModelVariant), 4);
    EXPECT_EQ(Val(Cell(9, 9).MapObject + Cell(10, 10).MapObject), 0);
    EXPECT_EQ(Val(MapObjects[2].Variant), 4);
}

TEST_F(MapGridTest, VariantsOutsideTheirKindsModelsBecomeZeroOnceTheTablesAreLoaded) {
    struct Case {
        bool Loaded;
        int Count, Variant, Expected;
    };
    const Case cases[] = {
        {true, 2, 1, 1}, {true, 2, 2, 0}, {true, 2, -1, 0},
        {true, 0, 0, 0}, {true, 0, 3, 0}, {false, 0, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Count) + " models, variant " + std::to_string(c.Variant));
        ResetLandscapeResources();
        if (c.Loaded)
            LoadModelTables({{TMapModelGroup::Trees, 6, c.Count},
                             {TMapModelGroup::Buildings, 12, c.Count},
                             {TMapModelGroup::Objects, 4, c.Count}});
        SetTrees({Tree(3, 3, 6, c.Variant)});
        SetBuildings({{5, 5, 12}});
        MapBuildings[1].ModelVariant = c.Variant;
        SetObjects({{{7, 7}, 4}});
        MapObjects[1].Variant = c.Variant;
        BuildMapGrid();
        EXPECT_EQ(Val(MapTrees[1].Variant), c.Expected);
        EXPECT_EQ(Val(MapBuildings[1].ModelVariant), c.Expected);
        EXPECT_EQ(Val(MapObjects[1].Variant), c.Expected);
    }
}

TEST_F(MapGridTest, NormalsAreSumsOfTheTouchingTrianglesUnitNormals) {
    BuildMapGrid();
    struct Case {
        int X, Z;
        float Up;
    };
    // A flat map splits every quad at corner 4: the point (x, z) of quad (x, z) lies in both triangles'
    // first one only, the corner (N, 0) in both, an inner point in six.
    const Case cases[] = {{8, 8, 6}, {0, 0, 1}, {16, 0, 2}, {0, 16, 2}, {16, 16, 1}, {8, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.X) + "," + std::to_string(c.Z));
        EXPECT_FLOAT_EQ(Cell(c.X, c.Z).Normal[0], 0);
        EXPECT_FLOAT_EQ(Cell(c.X, c.Z).Normal[1], c.Up);
        EXPECT_FLOAT_EQ(Cell(c.X, c.Z).Normal[2], 0);
    }
}

TEST_F(MapGridTest, ASlopeTiltsTheNormalsAwayFromTheRise) {
    for (int32_t x = 0; x <= N(); ++x)
        for (int32_t z = 0; z <= N(); ++z)
            V(x, z).Height = static_cast<int16_t>(100 * x);
    BuildMapGrid();
    const float* n = Cell(8, 8).Normal;
    EXPECT_NEAR(n[0] / n[1], -1.0f, 1e-5);
    EXPECT_NEAR(n[2], 0.0f, 1e-5);
    EXPECT_GT(n[1], 0);
}

TEST_F(MapGridTest, OpenPointsSharingATriangleWithACliffAreShore) {
    V(8, 8).TerrainKind = TTerrainKind::Cliff3;
    BuildMapGrid();
    // Flat quads split along (x+1, z)-(x, z+1): the cliff point's triangles reach (7..9, 7..9) except
    // (7, 7) and (9, 9).
    for (int x = 6; x <= 10; ++x)
        for (int z = 6; z <= 10; ++z) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(z));
            const bool shore = std::abs(x - 8) <= 1 && std::abs(z - 8) <= 1 && !(x == 8 && z == 8) &&
                               !(x == 7 && z == 7) && !(x == 9 && z == 9);
            EXPECT_EQ(Val(Cell(x, z).Shore), shore ? 1 : 0);
        }
}

TEST_F(MapGridTest, BlockCountsAndLoadingProgress) {
    struct Case {
        int N, Blocks16, Blocks64, Progress;
    };
    // Rows of z divisible by 16 (0..N), by 32 (0..N) and by 64 (0..N-1).
    const Case cases[] = {{16, 1, 0, 2 + 1 + 1}, {128, 8, 2, 9 + 5 + 2}, {200, 12, 3, 13 + 7 + 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.N);
        MapInitData.MapSize = c.N;
        progress = 0;
        BuildMapGrid();
        EXPECT_EQ(Blocks16, c.Blocks16);
        EXPECT_EQ(Blocks64, c.Blocks64);
        EXPECT_EQ(Blocks16Squared, c.Blocks16 * c.Blocks16);
        EXPECT_EQ(Blocks64Squared, c.Blocks64 * c.Blocks64);
        EXPECT_EQ(progress, c.Progress);
    }
}

TEST_F(MapGridTest, ABuildClearsWhatThePreviousScenarioLeft) {
    MapInitData.MapSize = 32;
    SetTrees({Tree(10, 10, 1)});
    BuildMapGrid();
    Cell(20, 20).PathCost = 9;
    ClearScenarioTables();
    MapInitData.MapSize = 16;
    BuildMapGrid();
    EXPECT_EQ(Val(Cell(10, 10).Tree), 0);
    // The grid is the new map's: the cell (20, 20) of the larger map is gone with it.
    EXPECT_THROW(Cell(20, 20), CampaignAIError);
}

// The cells are sized by the map's N: (N + 1) x (N + 1) cells, cell (x, z) at x x (N + 1) + z, for a map
// of 16 after one of 32 and for one of 40 after one of 16, whatever the landscape was sized for.
TEST_F(MapGridTest, TheGridHoldsTheMapsOwnCellsRowsNPlusOneApart) {
    for (int32_t n : {32, 16, 40}) {
        SCOPED_TRACE(n);
        MapInitData.MapSize = n;
        SetTrees({Tree(static_cast<float>(n), 1, 1)});
        BuildMapGrid();
        ASSERT_EQ(MapCellStride(), n + 1);
        EXPECT_EQ(&Cell(n, 1), &MapCells()[static_cast<size_t>(n) * (n + 1) + 1]);
        EXPECT_EQ(Val(Cell(n, 1).Tree), 1);
        EXPECT_EQ(Val(Cell(n, n).X), static_cast<float>(n));
        EXPECT_THROW(Cell(n + 1, 0), CampaignAIError);
        EXPECT_THROW(Cell(0, n + 1), CampaignAIError);
    }
}

} // namespace
