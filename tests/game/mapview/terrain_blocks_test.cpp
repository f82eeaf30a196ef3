// RebuildTerrainBlocks: the path costs from the terrain, the vegetation by tree kind, the footprint rule
// over a hand-made picture, the objects, the block form's ranges, the loading progress, and the picture
// drawn on the main thread for a loader thread once the renderer's queue is empty.
#include "engine/system.h"
#include "platform/d3d9/recording_device.h"
#include "platform/win32/sleep.h"
#include "render/d3d_check.h"
#include "render/main_thread_jobs.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/textures.h"
#include "tests/game/mapview/map_grid_fixture.h"

#include <atomic>
#include <map>
#include <thread>

namespace {

// Open ground of terrain cost 5 (kind 2, texture 6 at 100, flat).
class TerrainBlocksTest : public MapGridTest {
protected:
    // The base set-up runs first, then the whole ground gets one cost, so that a test changing a
    // single point can compare it with neighbours that still cost 5.
    void SetUp() override {
        MapGridTest::SetUp();
        Ground(2, 0, {{6, 100}});
    }
    // Builds the grid and rebuilds the whole map's path costs.
    void Rebuild() {
        // The grid comes first: the rebuild starts from the terrain costs held in the grid's
        // cells. The empty block list asks for the whole map, where a list of numbers rebuilds
        // those blocks only.
        BuildMapGrid();
        RebuildTerrainBlocks({}, picture);
    }
};

// A terrain cost of 1 or 0 becomes path cost 0, which means blocked, and a higher one is taken
// over as it is. Cell (3, 3) keeps its terrain cost of 1 while its path cost is 0. The corners (0,
// 0) and (16, 16) show that the whole-map form reaches the outermost points.
TEST_F(TerrainBlocksTest, PathCostsStartFromTheTerrainCostAboveOne) {
    V(3, 3).TerrainKind = 0; // cost 1: blocked
    V(4, 4).TerrainKind = 9; // cliff: 0
    V(5, 5).TerrainKind = 1; // cost 12 below the threshold
    MapInitData.KindThreshold = 10;
    Rebuild();
    EXPECT_EQ(Val(Cell(3, 3).TerrainCost), 1);
    EXPECT_EQ(Val(Cell(3, 3).BasePathCost), 0);
    EXPECT_EQ(Val(Cell(4, 4).BasePathCost), 0);
    EXPECT_EQ(Val(Cell(5, 5).BasePathCost), 12);
    EXPECT_EQ(Val(Cell(6, 6).BasePathCost), 5);
    EXPECT_EQ(Val(Cell(6, 6).PathCost), 5);
    EXPECT_EQ(Val(Cell(0, 0).PathCost), 5);
    EXPECT_EQ(Val(Cell(16, 16).PathCost), 5);
}

// The costs show three ways a tree acts. Kinds 7 and 11 only block points near the trunk. Kinds 8,
// 9 and 12 raise cheap ground, 5 to 7 or 6, but leave ground of 7 at 7. Kinds 1, 5, 10 and 13
// block the inner points and add 2 or 1 further out, so 5 becomes 7 and 6, and 7 becomes 9 and 8.
TEST_F(TerrainBlocksTest, VegetationByTreeKind) {
    // Costs after one tree at (8, 8) at the offset entries 0, 3 (-1, 0), 7 (-1, -1), 10 (0, 2),
    // 22 (2, -2) and 26 (0, 3).
    struct Case {
        int Kind;
        bool Cost7; // ground of cost 7 instead of 5
        std::array<int, 6> Costs;
    };
    const Case cases[] = {
        {7, false, {0, 0, 5, 5, 5, 5}},  {8, false, {7, 6, 6, 5, 5, 5}},  {9, false, {7, 6, 6, 5, 5, 5}},
        {12, false, {7, 6, 6, 5, 5, 5}}, {11, false, {0, 5, 5, 5, 5, 5}}, {1, false, {0, 0, 0, 7, 6, 5}},
        {5, false, {0, 0, 0, 7, 6, 5}},  {10, false, {0, 0, 0, 7, 6, 5}}, {13, false, {0, 0, 0, 7, 6, 5}},
        {8, true, {7, 7, 7, 7, 7, 7}},   {1, true, {0, 0, 0, 9, 8, 7}},
    };
    const std::pair<int, int> at[6] = {{8, 8}, {7, 8}, {7, 7}, {8, 10}, {10, 6}, {8, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE("tree kind " + std::to_string(c.Kind) + (c.Cost7 ? " on cost 7" : ""));
        // The ground is laid anew for each case, since the case before may have left the other
        // cost. The 7.44 worked out below counts as 7.
        if (c.Cost7)
            Ground(2, 0, {{10, 50}, {1, 50}}); // 4 x 1.55 x 1.2 = 7.44
        else
            Ground(2, 0, {{6, 100}});
        SetTrees({Tree(8, 8, c.Kind)});
        Rebuild();
        for (size_t k = 0; k < 6; ++k) {
            EXPECT_EQ(Val(Cell(at[k].first, at[k].second).BasePathCost), c.Costs[k]) << "entry " << k;
            EXPECT_EQ(Val(Cell(at[k].first, at[k].second).PathCost), c.Costs[k]) << "entry " << k;
        }
    }
}

// The tree at (8, 8) adds 2 to (9, 10) but nothing to (8, 10), which the terrain already blocks.
// The tree at x = 16.7 rounds to 17, past the last point 16, and is dropped whole: otherwise its
// neighbour entry (-1, 0) would block (16, 3). Kinds 0 and 20 leave their points at 5.
TEST_F(TerrainBlocksTest, VegetationLeavesBlockedPointsBlockedAndTreesOffTheMapAlone) {
    V(8, 10).TerrainKind = 0;
    SetTrees({Tree(8, 8, 1), Tree(16.7f, 3, 1), Tree(3, 3, 0), Tree(5, 12, 20)});
    Rebuild();
    EXPECT_EQ(Val(Cell(8, 10).BasePathCost), 0);
    EXPECT_EQ(Val(Cell(9, 10).BasePathCost), 7);
    EXPECT_EQ(Val(Cell(16, 3).BasePathCost), 5);
    EXPECT_EQ(Val(Cell(3, 3).BasePathCost), 5);
    EXPECT_EQ(Val(Cell(5, 12).BasePathCost), 5);
}

// Buildings: 1 "Mill" (named, Enter part), 2 nameless, 3 a nameless bridge with a deck at height 3,
// 4 "Keep" (named, Collision part only).
class FootprintTest : public TerrainBlocksTest {
protected:
    // Building numbers count from 1 in the order of this list, and the texels below use them. The
    // bridge's Enter vertices lie at height 3, which the cases compare with terrain of 300 and 400
    // hundredths.
    void SetUp() override {
        TerrainBlocksTest::SetUp();
        SetBuildings({{2, 2, 1, u"Mill"}, {3, 3, 5}, {8, 8, 31}, {4, 4, 2, u"Keep"}});
        BuildingModelOf(4).CollisionOnly = true;
        BuildingModelOf(3).EnterVertices = {{0, 3, -10}, {0, 3, 10}};
    }
};

// A texel holds a building number, plus 16384 where the building can be walked on: 16385 is
// building 1, walkable. 3001 to 5999 are objects, while 3000 and 6000 count as nothing. Four
// building texels are needed for a cover, and one without the walkable mark blocks the point. A
// single object texel blocks it as well and takes the cover away.
TEST_F(FootprintTest, TheFourTexelsOfAPointDecideItsCover) {
    struct Case {
        const char* What;
        std::array<uint16_t, 4> Texels; // (i, j) = (0, 0), (0, 1), (1, 0), (1, 1)
        int TerrainHeight;              // hundredths
        int Cover, Cost;
    };
    const Case cases[] = {
        {"named building, not walkable", {1, 1, 1, 1}, 0, 1, 0},
        {"named building, walkable Enter point", {16385, 16385, 16385, 16385}, 0, 1, 7},
        {"named, partly walkable", {16385, 16385, 16385, 1}, 0, 1, 0},
        {"named, Collision-only model", {4, 4, 4, 4}, 0, 4, 7},
        {"nameless building", {2, 2, 2, 2}, 0, 2, 0},
        {"nameless, walkable", {16386, 16386, 16386, 16386}, 0, 2, 0},
        {"the last texel names the building", {1, 1, 1, 2}, 0, 2, 0},
        {"bridge deck", {16387, 16387, 16387, 16387}, 0, 3, 4},
        {"bridge Collision part", {3, 3, 3, 3}, 0, 3, 0},
        {"bridge under the terrain", {16387, 16387, 16387, 16387}, 400, 0, 5},
        {"bridge level with the terrain", {16387, 16387, 16387, 16387}, 300, 0, 5},
        {"one texel uncovered", {1, 1, 1, 0}, 0, 0, 5},
        {"lone object", {0, 3001, 0, 0}, 0, 0, 0},
        {"object beside a building", {1, 1, 5999, 1}, 0, 0, 0},
        {"army number", {6000, 0, 0, 0}, 0, 0, 5},
        {"object 0", {3000, 0, 0, 0}, 0, 0, 5},
        {"no such building", {9, 9, 9, 9}, 0, 0, 5},
        {"nothing", {0, 0, 0, 0}, 0, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // The points around (8, 8) are raised too, so the terrain is level there. Each case writes
        // the height again, which undoes the 400 and 300 of the bridge cases.
        for (int32_t x = 7; x <= 9; ++x)
            for (int32_t z = 7; z <= 9; ++z)
                V(x, z).Height = static_cast<int16_t>(c.TerrainHeight);
        // The picture keeps its texels between cases, so the old ones are removed before the new
        // four are set.
        picture.Texels.clear();
        picture.Point(N(), 8, 8, c.Texels[0], c.Texels[1], c.Texels[2], c.Texels[3]);
        Rebuild();
        EXPECT_EQ(Val(Cell(8, 8).CoverBuilding), c.Cover);
        EXPECT_EQ(Val(Cell(8, 8).BasePathCost), c.Cost);
        EXPECT_EQ(Val(Cell(8, 8).PathCost), c.Cost);
        EXPECT_EQ(Val(Cell(8, 9).BasePathCost), 5) << "the neighbour's texels are its own";
    }
}

// Only points 1 to 15 of this 16-point map take a footprint. (1, 15) is the last such point on its
// side, while x = 0 and z = 16 stay uncovered.
TEST_F(FootprintTest, TheMapsEdgeTakesNoFootprint) {
    picture.Point(N(), 0, 8, 1);
    picture.Point(N(), 8, 16, 1);
    picture.Point(N(), 1, 15, 1);
    Rebuild();
    EXPECT_EQ(Val(Cell(0, 8).CoverBuilding), 0);
    EXPECT_EQ(Val(Cell(8, 16).CoverBuilding), 0);
    EXPECT_EQ(Val(Cell(1, 15).CoverBuilding), 1);
}

// The object at (8.3, 7.7) rounds to (8, 8), where the walkable Mill keeps its cost of 7. On open
// ground, as at (6, 6), an object makes the cost 0. Kind 0 adds nothing.
TEST_F(FootprintTest, ObjectsBlockTheirPointUnlessABuildingCoversIt) {
    SetObjects({{{6, 6}, 1}, {{8.3f, 7.7f}, 2}, {{10, 10}, 7}, {{11, 11}, 0}});
    picture.Point(N(), 8, 8, 16385);
    Rebuild();
    EXPECT_EQ(Val(Cell(6, 6).BasePathCost), 0);
    EXPECT_EQ(Val(Cell(6, 6).PathCost), 0);
    EXPECT_EQ(Val(Cell(8, 8).BasePathCost), 7);
    EXPECT_EQ(Val(Cell(10, 10).BasePathCost), 5) << "a kind outside the object models";
    EXPECT_EQ(Val(Cell(11, 11).BasePathCost), 5);
}

// A map of 128 points has 2 x 2 blocks, numbered from 1. Every cell is marked with 99 first, so a
// cell still at 99 was not touched by the rebuild.
TEST_F(TerrainBlocksTest, TheBlockFormRebuildsTheBlocksRangesOnly) {
    MapInitData.MapSize = 128;
    Ground(2, 0, {{6, 100}});
    SetTrees({Tree(70, 70, 1)});
    picture.Point(128, 100, 100, 16384 + 1);
    SetBuildings({{100, 100, 1, u"Inn"}});
    BuildMapGrid();
    ASSERT_EQ(Blocks64Squared, 4);
    auto mark = [] {
        for (int32_t x = 0; x <= 128; ++x)
            for (int32_t z = 0; z <= 128; ++z)
                MapCellAt(x, z).BasePathCost = MapCellAt(x, z).PathCost = 99;
    };
    mark();
    progress = 0;
    // 0, 5 and -3 lie outside the numbers 1 to 4 and are skipped without touching a cell.
    RebuildTerrainBlocks({0, 5, -3}, picture);
    EXPECT_EQ(Val(Cell(64, 64).PathCost), 99) << "no block of the map";
    RebuildTerrainBlocks({4}, picture);
    // The block form leaves the loading progress alone; only the whole-map form counts it.
    EXPECT_EQ(progress, 0);
    struct Case {
        int X, Z, Cost;
    };
    // Block 4 covers 63..127 on both axes.
    const Case block4[] = {{62, 100, 99}, {63, 100, 5},   {100, 62, 99},  {100, 63, 5},
                           {127, 127, 5}, {128, 100, 99}, {100, 128, 99}, {70, 70, 0},
                           {71, 72, 7},   {100, 100, 7},  {30, 30, 99}};
    for (const Case& c : block4) {
        SCOPED_TRACE(std::to_string(c.X) + "," + std::to_string(c.Z));
        EXPECT_EQ(Val(Cell(c.X, c.Z).PathCost), c.Cost);
    }
    EXPECT_EQ(Val(Cell(100, 100).CoverBuilding), 1);
    mark();
    RebuildTerrainBlocks({1}, picture);
    // Block 1 covers 1..63.
    const Case block1[] = {{0, 0, 99}, {1, 1, 5}, {63, 63, 5}, {64, 10, 99}, {10, 64, 99}, {1, 0, 99}};
    for (const Case& c : block1) {
        SCOPED_TRACE(std::to_string(c.X) + "," + std::to_string(c.Z));
        EXPECT_EQ(Val(Cell(c.X, c.Z).PathCost), c.Cost);
    }
}

// Three steps are counted at any size, plus one for each footprint row that is a multiple of 64.
// Size 200 has the rows 64, 128 and 192, giving 6. Size 128 has row 64 alone, because its
// footprint rows end at 127, giving 4.
TEST_F(TerrainBlocksTest, TheWholeMapFormCountsItsProgress) {
    struct Case {
        int N, Progress;
    };
    // Before and after the reset, the footprint rows 64, 128, ... and the end.
    const Case cases[] = {{16, 3}, {128, 4}, {200, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.N);
        MapInitData.MapSize = c.N;
        BuildMapGrid();
        progress = 0;
        RebuildTerrainBlocks({}, picture);
        EXPECT_EQ(progress, c.Progress);
    }
}

TEST_F(FootprintTest, ALoaderThreadsPictureIsDrawnAndReleasedByTheMainThread) {
    BindMainThreadJobs();
    BuildMapGrid();
    picture.Point(N(), 8, 8, 16387);
    std::atomic<bool> done = false;
    std::thread loader([this, &done] {
        RebuildTerrainBlocks({}, picture);
        done = true;
    });
    // The loader needs this thread to draw the picture, so the jobs are drained before the join;
    // joining first would wait forever. Two jobs are expected, the drawing and the release.
    int drained = 0;
    while (!done)
        drained += DrainMainThreadJobs();
    loader.join();
    EXPECT_EQ(drained, 2);
    EXPECT_EQ(picture.Renders, 1);
    EXPECT_EQ(picture.Releases, 1);
    EXPECT_EQ(picture.RenderThread, std::this_thread::get_id());
    EXPECT_EQ(picture.ReleaseThread, std::this_thread::get_id());
    EXPECT_EQ(Val(Cell(8, 8).BasePathCost), 4);
}

// The picture is drawn once the renderer has created every queued resource (the building meshes).
TEST_F(TerrainBlocksTest, ThePictureWaitsForTheRenderersQueuedResources) {
    // The recording backend is installed before the renderer is created, so that the device it
    // opens is the recorded one. Sleeps are told not to wait, which keeps the test quick.
    BindMainThreadJobs();
    ResetRenderDeviceModule();
    win32::SetSleepWaits(false);
    auto session = d3d9::InstallRecordingBackend();
    T3D_Render* render = T3D_Render::Create();
    static int window;
    render->InitDevice(reinterpret_cast<win32::HWND>(&window), 320, 200, false, 1, 0, d3d9::D3DFMT_D24S8);
    MainRender = render;
    render->BeginDeferredLoading();
    for (int i = 0; i < 3; ++i)
        render->Texture_CreateTarget(TEXTURE_DEFAULT, 64, 64, 1, d3d9::D3DFMT_A8R8G8B8, d3d9::D3DFMT_UNKNOWN);
    // Without something queued here the test would pass even if the picture did not wait.
    ASSERT_FALSE(render->IsDeferredQueueEmpty());
    static bool emptyAtRender = false;
    picture.OnRender = [] { emptyAtRender = MainRender->IsDeferredQueueEmpty(); };
    BuildMapGrid();
    std::thread loader([this] { RebuildTerrainBlocks({}, picture); });
    // The release comes after the drawing, so its count ends the loop only when the loader has no
    // more work for this thread.
    while (picture.Releases == 0)
        DrainMainThreadJobs();
    loader.join();
    EXPECT_TRUE(emptyAtRender);
    render->EndDeferredLoading();
    MainRender = nullptr;
    render->Destroy();
    // The faults are read after the renderer is destroyed, so that any recorded during its
    // destruction count too.
    EXPECT_EQ(session->Faults, std::vector<std::string>{});
    d3d9::UninstallRecordingBackend();
}

} // namespace
