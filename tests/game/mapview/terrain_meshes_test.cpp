// The terrain and plant geometry of a 64-point block over small synthetic grids, and the merged plant
// parts on a recording renderer.
#include "game/mapview/terrain_meshes.h"

#include "engine/file_utils.h"
#include "engine/support_folders.h"
#include "game/mapview/landscape_resources.h"
#include "platform/d3d9/recording_device.h"
#include "platform/win32/sleep.h"
#include "render/d3d_check.h"
#include "render/main_thread_jobs.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "tests/game/mapview/map_grid_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/writers/image_files.h"

#include <cmath>
#include <numeric>
#include <set>

namespace {

// The map is 64 points wide and so has exactly one terrain block, number 1, which the tests build
// directly. All points start at height 1 above water at 0: dry, flat ground.
class TerrainMeshesTest : public MapGridTest {
protected:
    void SetUp() override {
        MapGridTest::SetUp();
        MapInitData.MapSize = 64;
        Heights(100);
    }
    // The meshes and landscape resources outlive a test unless they are reset, and they are reset
    // before the base fixture takes its own state down.
    void TearDown() override {
        ResetTerrainMeshes();
        ResetLandscapeResources();
        MapGridTest::TearDown();
    }
    // Heights are hundredths, so 100 is one unit. The water level is set to 0 as well, which makes
    // the sign of the height decide between dry and wet.
    static void Heights(int16_t h) {
        for (int32_t x = 0; x <= N(); ++x)
            for (int32_t z = 0; z <= N(); ++z) {
                V(x, z).Height = h;
                V(x, z).WaterLevel = 0;
            }
    }
    static int32_t Triangles(const TMergedGeometry& g) { return static_cast<int32_t>(g.Indices.size()) / 3; }
    // Triangles of the mesh with a corner at grid point (x, z).
    static int32_t TrianglesAt(const TMergedGeometry& g, int32_t x, int32_t z) {
        // A vertex's Id is z x 1024 + x of its grid point, so corners are found by Id even where
        // one point has several vertices.
        int32_t count = 0;
        for (size_t i = 0; i < g.Indices.size(); i += 3) {
            // The flag makes a triangle count once, however many of its corners match.
            bool at = false;
            for (size_t k = 0; k < 3; ++k)
                at = at || g.Vertices[g.Indices[i + k]].Id == z * 1024 + x;
            count += at ? 1 : 0;
        }
        return count;
    }
    // Gives the different vertices that triangles use at a grid point. A size of 1 means that the
    // triangles share one vertex, a larger one that the point was split. Vertices no index refers
    // to are not seen.
    static std::set<uint16_t> VerticesAt(const TMergedGeometry& g, int32_t x, int32_t z) {
        std::set<uint16_t> out;
        for (uint16_t i : g.Indices)
            if (g.Vertices[i].Id == z * 1024 + x)
                out.insert(i);
        return out;
    }
};

// 64 x 64 quads of two triangles make 8192. Ground exactly level with the water is drawn in both
// the land and the water mesh. At the shore the land stays whole, and water is added only for the
// triangles touching the lowered point.
TEST_F(TerrainMeshesTest, DryWetAndShoreQuads) {
    struct Case {
        const char* Name;
        int16_t Height;      // every point, hundredths
        bool Shore;          // point (10, 10) lowered under the water
        int32_t Water, Land; // Water -1: the triangles at the shore point
    };
    const int32_t all = 64 * 64 * 2;
    const Case cases[] = {
        {"dry", 100, false, 0, all},
        {"wet", -100, false, all, 0},
        {"level with the water", 0, false, all, all},
        {"shore point", 100, true, -1, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Heights(c.Height);
        if (c.Shore)
            V(10, 10).Height = -100;
        BuildMapGrid();
        const TTerrainBlockGeometry g = BuildTerrainBlockGeometry(1);
        // For the shore case the expected number is read from the land mesh, since how many
        // triangles meet at a point depends on how the quads there are split.
        EXPECT_EQ(Triangles(g.Water), c.Water >= 0 ? c.Water : TrianglesAt(g.Plain, 10, 10));
        // This matters for the shore case alone, where it demands at least one water triangle, so
        // that 0 equal to 0 cannot pass above. The other cases add 1 and always hold.
        EXPECT_GT(Triangles(g.Water) + (c.Water < 0 ? 0 : 1), 0);
        EXPECT_EQ(Triangles(g.Plain) + Triangles(g.Hill), c.Land);
        EXPECT_EQ(Triangles(g.Hill), 0);
    }
}

// One cliff corner is enough to move a triangle from the plain mesh to the hill mesh. No triangle
// is lost or drawn twice, so the two together still make 8192.
TEST_F(TerrainMeshesTest, OneCliffPointMakesHillTrianglesWithAllCorners) {
    V(20, 20).TerrainKind = TTerrainKind::Cliff1;
    BuildMapGrid();
    const TTerrainBlockGeometry g = BuildTerrainBlockGeometry(1);
    EXPECT_EQ(Triangles(g.Hill), 6); // an interior point of a flat grid touches six triangles
    EXPECT_EQ(TrianglesAt(g.Hill, 20, 20), 6);
    EXPECT_EQ(TrianglesAt(g.Plain, 20, 20), 0);
    EXPECT_EQ(Triangles(g.Plain) + Triangles(g.Hill), 64 * 64 * 2);
    // The hill corners keep their smooth normals without a ridge.
    for (const T3D_InputVertex& v : g.Hill.Vertices)
        EXPECT_NEAR(v.Normal.y, 1.0f, 1e-5f);
}

TEST_F(TerrainMeshesTest, ARidgeVertexIsUnsharedWithTheFaceNormal) {
    V(20, 20).TerrainKind = TTerrainKind::Cliff1;
    // The raised neighbour tilts some of the faces around the ridge point; on flat ground the face
    // normals and the smooth normal would be equal and the check would prove nothing.
    V(21, 20).Height = 300;
    BuildMapGrid();
    // The mark is set on the finished grid and before the geometry is built, because the builder
    // reads it from the cell.
    Cell(20, 20).Ridge = 1;
    const TTerrainBlockGeometry g = BuildTerrainBlockGeometry(1);
    const std::set<uint16_t> ridge = VerticesAt(g.Hill, 20, 20);
    // As many vertices as triangles means that no two triangles share the ridge point, so each can
    // carry its own face's normal.
    EXPECT_EQ(static_cast<int32_t>(ridge.size()), TrianglesAt(g.Hill, 20, 20));
    for (size_t i = 0; i < g.Hill.Indices.size(); i += 3)
        for (size_t k = 0; k < 3; ++k) {
            const T3D_InputVertex& v = g.Hill.Vertices[g.Hill.Indices[i + k]];
            // Only the ridge corner has the face normal; the other corners of these triangles are
            // left out.
            if (v.Id != 20 * 1024 + 20)
                continue;
            TVector3 p[3];
            for (size_t j = 0; j < 3; ++j)
                p[j] = g.Hill.Vertices[g.Hill.Indices[i + j]].Position;
            // The face normal is the cross product of the two edges that meet at the second
            // corner. Taking them in this order, from corner 0 and then from corner 2, decides
            // which side it points to.
            const TVector3 a = Vec3Normalize(Vec3Sub(p[1], p[0]));
            const TVector3 b = Vec3Normalize(Vec3Sub(p[1], p[2]));
            const TVector3 n = Vec3Normalize(Vec3Cross(a, b));
            EXPECT_NEAR(v.Normal.x, n.x, 1e-5f);
            EXPECT_NEAR(v.Normal.y, n.y, 1e-5f);
            EXPECT_NEAR(v.Normal.z, n.z, 1e-5f);
        }
    // A neighbouring point without a ridge shares one vertex between its hill triangles of one slot.
    EXPECT_EQ(VerticesAt(g.Hill, 19, 20).size(), 1u);
}

// Triangles are grouped by the textures of their points in order of weight. The order counts: {2,
// 5} gives 2 + 17 x 5 = 87, and the swapped pair must give another key. A point used under two
// keys needs two vertices, because its atlas coordinates differ between them.
TEST_F(TerrainMeshesTest, KeysByWeightOrderAndAtlasCoordinates) {
    EXPECT_NE(TextureKey({2, 5, 0, 0}), TextureKey({5, 2, 0, 0}));
    EXPECT_EQ(TextureKey({2, 5, 0, 0}), 2 + 17 * 5);
    // Texture 2 leads left of x = 8, texture 5 from x = 9 on; the triangles at x = 8 mix both.
    for (int32_t x = 0; x <= N(); ++x)
        for (int32_t z = 0; z <= N(); ++z)
            Weights(x, z,
                    x <= 8 ? std::initializer_list<std::pair<int32_t, int32_t>>{{2, 60}, {5, 40}}
                           : std::initializer_list<std::pair<int32_t, int32_t>>{{2, 40}, {5, 60}});
    BuildMapGrid();
    const TTerrainBlockGeometry g = BuildTerrainBlockGeometry(1);
    // Two keys occur in this block: texture 2 before 5, and 5 before 2.
    EXPECT_EQ(g.SlotCount, 2);
    // The corner (8, 4) lies in triangles of both keys: two vertices there.
    EXPECT_EQ(VerticesAt(g.Plain, 8, 4).size(), 2u);
    // All triangles around (4, 4) have the same key and lie in one sub-block, so they share a
    // single vertex.
    EXPECT_EQ(VerticesAt(g.Plain, 4, 4).size(), 1u);
    const T3D_InputVertex& v = g.Plain.Vertices[*VerticesAt(g.Plain, 4, 4).begin()];
    // Layer 1 is texture 2 (column 1, row 0), layer 2 texture 5 (column 0, row 1); weights 60:40.
    const float u = ((4.0f / 16.0f) * 500.0f / 512.0f + 3.0f / 256.0f) / 4.0f;
    // The second coordinate runs against z, hence 1 - 4/16. The tile is shrunk to 500/512 with a
    // margin of 6/512 on each side and is a quarter of the atlas wide: u is about 0.0640 and w
    // about 0.1860. A column or row further adds 0.25.
    const float w = ((1.0f - 4.0f / 16.0f) * 500.0f / 512.0f + 3.0f / 256.0f) / 4.0f;
    EXPECT_FLOAT_EQ(v.TexCoord0.x, u + 0.25f);
    EXPECT_FLOAT_EQ(v.TexCoord0.y, w);
    EXPECT_FLOAT_EQ(v.TexCoord1.x, u);
    EXPECT_FLOAT_EQ(v.TexCoord1.y, w + 0.25f);
    // Weights become bytes of 255 with the fraction cut off: 60 gives 153 and 40 gives 102. The
    // unused third layer stays 0.
    EXPECT_EQ(v.Extra[0], 60 * 255 / 100);
    EXPECT_EQ(v.Extra[1], 40 * 255 / 100);
    EXPECT_EQ(v.Extra[2], 0);
    EXPECT_EQ(v.Id, 4 * 1024 + 4);
}

// A single dry corner in a lake gives one block with both land and water vertices. Land vertices
// carry their layer weights in the extra bytes, water vertices their depth.
TEST_F(TerrainMeshesTest, AtlasTileOfTexture6AndWaterBytes) {
    Ground(TTerrainKind::Open1, 0, {{6, 100}});
    Heights(-150);
    V(0, 0).Height = 100;
    BuildMapGrid();
    const TTerrainBlockGeometry g = BuildTerrainBlockGeometry(1);
    // The lookup below takes the first vertex of a set, which must not be empty, so a missing land
    // mesh ends the test here.
    ASSERT_FALSE(g.Plain.Vertices.empty());
    const T3D_InputVertex& land = g.Plain.Vertices[*VerticesAt(g.Plain, 0, 0).begin()];
    // Texture 6: column 1, row 1; at the sub-block's origin the margin of 6/512 of a tile.
    EXPECT_FLOAT_EQ(land.TexCoord0.x, 0.25f + 3.0f / 1024.0f);
    // At z = 0 the flipped second coordinate is at its far end, so the whole 500/512 is added to
    // the margin: about 0.4971.
    EXPECT_FLOAT_EQ(land.TexCoord0.y, 0.25f + (500.0f / 512.0f + 3.0f / 256.0f) / 4.0f);
    EXPECT_EQ(land.Extra[0], 255);
    const T3D_InputVertex& water = g.Water.Vertices[*VerticesAt(g.Water, 5, 3).begin()];
    EXPECT_EQ(water.Extra[0], 127); // trunc(1.5 x 255 / 3)
    EXPECT_EQ(water.Extra[1], 0);
    EXPECT_EQ(water.Extra[2], 128);
    // The water vertex lies at the water level, not on the bed at -1.5.
    EXPECT_FLOAT_EQ(water.Position.y, 0.0f);
    // Water texture coordinates are plain sixteenths of the grid position, without the margin and
    // atlas tile of the land.
    EXPECT_FLOAT_EQ(water.TexCoord0.x, 5.0f / 16.0f);
    EXPECT_FLOAT_EQ(water.TexCoord0.y, 3.0f / 16.0f);
    EXPECT_FLOAT_EQ(water.Normal.y, 1.0f);
}

// The index list is cut into 16 runs, one for each sub-block of 16 x 16 quads, in the order given
// by SubBlockOrder. Each run of the unmerged mesh has 16 x 16 x 6 = 1536 indices, so run s starts
// at 1536 x s.
TEST_F(TerrainMeshesTest, SubBlockRangesInTheFixedOrder) {
    BuildMapGrid();
    const TTerrainBlockGeometry g = BuildTerrainBlockGeometry(1);
    for (size_t s = 0; s < 16; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(g.Plain.SubStart[s], static_cast<int32_t>(s) * 16 * 16 * 6);
        EXPECT_EQ(g.Plain.SubCount[s], 16 * 16 * 6);
        EXPECT_EQ(g.Water.SubCount[s], 0);
        // Every vertex of the range lies in the sub-block (x div 16, z div 16) = the order's entry.
        for (int32_t i = g.Plain.SubStart[s]; i < g.Plain.SubStart[s] + g.Plain.SubCount[s]; ++i) {
            const TVector3& p = g.Plain.Vertices[g.Plain.Indices[static_cast<size_t>(i)]].Position;
            ASSERT_GE(p.x, SubBlockOrder[s][0] * 16.0f);
            // The upper bound includes 16, since a sub-block's quads reach to the first line of
            // the next one.
            ASSERT_LE(p.x, SubBlockOrder[s][0] * 16.0f + 16);
            ASSERT_GE(p.z, SubBlockOrder[s][1] * 16.0f);
            ASSERT_LE(p.z, SubBlockOrder[s][1] * 16.0f + 16);
        }
    }
    // Shared within a sub-block only: 17 x 17 points each.
    EXPECT_EQ(g.Plain.Vertices.size(), 16u * 17 * 17);
}

// The lists have an entry for each of the 16 plant blocks of this map besides entry 0. Without
// trees they are filled with 0, which stands for no mesh, and no renderer is needed.
TEST_F(TerrainMeshesTest, NoPlantMeshWithoutTrees) {
    BuildMapGrid();
    BuildPlantMeshes();
    EXPECT_EQ(FoliageMeshes, std::vector<int32_t>(17, 0));
    EXPECT_EQ(TrunkMeshes, std::vector<int32_t>(17, 0));
    EXPECT_EQ(GrassMeshes, std::vector<int32_t>(17, 0));
}

// The merged drawing of a block: what the land and water shaders interpolate at a ground point, taken from
// the one triangle of the mesh that covers it.
struct SurfaceSample {
    int32_t Covering = 0; // triangles over the point
    float Height = 0;
    // Entries 0 to 2 are the normal, 3 to 8 the three texture pairs and 9 to 12 the four extra
    // bytes.
    float Values[13] = {}; // normal, texture pairs, weights
};

// Every triangle is tested from above, ignoring height. When several cover the point the last one
// gives the values, and when none does they stay 0, so callers check Covering before they trust
// the rest.
SurfaceSample SampleSurface(const TMergedGeometry& g, float x, float z) {
    SurfaceSample out;
    for (size_t i = 0; i < g.Indices.size(); i += 3) {
        const T3D_InputVertex* v[3] = {&g.Vertices[g.Indices[i]], &g.Vertices[g.Indices[i + 1]],
                                       &g.Vertices[g.Indices[i + 2]]};
        const double ax = v[0]->Position.x, az = v[0]->Position.z;
        const double bx = v[1]->Position.x - ax, bz = v[1]->Position.z - az;
        const double cx = v[2]->Position.x - ax, cz = v[2]->Position.z - az;
        // A determinant of 0 means the triangle has no area seen from above; it covers nothing and
        // would divide by zero. The sign does not matter, so both windings work.
        const double det = bx * cz - bz * cx;
        if (det == 0)
            continue;
        // s and t are the shares of the second and third corner. For corners (0, 0), (1, 0), (0,
        // 1) and the point (0.25, 0.5), s is 0.25, t is 0.5 and the first corner keeps 0.25.
        const double s = ((x - ax) * cz - (z - az) * cx) / det, t = (bx * (z - az) - bz * (x - ax)) / det;
        // Points on an edge are accepted, so one on a common edge would be counted for both
        // triangles. The tests therefore sample away from edges.
        if (s < 0 || t < 0 || s + t > 1)
            continue;
        ++out.Covering;
        const double w[3] = {1 - s - t, s, t};
        auto mix = [&](auto get) {
            double sum = 0;
            for (int32_t k = 0; k < 3; ++k)
                sum += w[k] * static_cast<double>(get(*v[k]));
            return static_cast<float>(sum);
        };
        out.Height = mix([](const T3D_InputVertex& p) { return p.Position.y; });
        out.Values[0] = mix([](const T3D_InputVertex& p) { return p.Normal.x; });
        out.Values[1] = mix([](const T3D_InputVertex& p) { return p.Normal.y; });
        out.Values[2] = mix([](const T3D_InputVertex& p) { return p.Normal.z; });
        out.Values[3] = mix([](const T3D_InputVertex& p) { return p.TexCoord0.x; });
        out.Values[4] = mix([](const T3D_InputVertex& p) { return p.TexCoord0.y; });
        out.Values[5] = mix([](const T3D_InputVertex& p) { return p.TexCoord1.x; });
        out.Values[6] = mix([](const T3D_InputVertex& p) { return p.TexCoord1.y; });
        out.Values[7] = mix([](const T3D_InputVertex& p) { return p.TexCoord2.x; });
        out.Values[8] = mix([](const T3D_InputVertex& p) { return p.TexCoord2.y; });
        for (int32_t k = 0; k < 4; ++k)
            out.Values[9 + k] = mix([k](const T3D_InputVertex& p) { return p.Extra[k]; });
    }
    return out;
}

// Every edge of the meshes ends at grid points, and no vertex of them lies inside an edge: a vertex there
// would round apart from the edge on the screen and leave cracks.
int32_t PointsInsideEdges(const std::vector<const TMergedGeometry*>& meshes) {
    // The points of all given meshes go into one set, so that a land vertex inside a water edge is
    // found too.
    std::set<std::pair<int32_t, int32_t>> points;
    for (const TMergedGeometry* g : meshes)
        for (uint16_t i : g->Indices)
            points.insert({static_cast<int32_t>(g->Vertices[i].Position.x),
                           static_cast<int32_t>(g->Vertices[i].Position.z)});
    int32_t inside = 0;
    for (const TMergedGeometry* g : meshes)
        for (size_t i = 0; i < g->Indices.size(); i += 3)
            for (size_t k = 0; k < 3; ++k) {
                const TVector3& a = g->Vertices[g->Indices[i + k]].Position;
                const TVector3& b = g->Vertices[g->Indices[i + (k + 1) % 3]].Position;
                const int32_t dx = static_cast<int32_t>(b.x - a.x), dz = static_cast<int32_t>(b.z - a.z);
                // The greatest common divisor gives the number of grid steps along an edge. An
                // edge of (16, 8) has 8 steps of (2, 1) and so seven points to look up; a quad's
                // side or diagonal has one step and none. For an edge along an axis it is simply
                // the length.
                const int32_t steps = std::gcd(std::abs(dx), std::abs(dz));
                for (int32_t s = 1; s < steps; ++s)
                    inside += points.count({static_cast<int32_t>(a.x) + dx / steps * s,
                                            static_cast<int32_t>(a.z) + dz / steps * s})
                                  ? 1
                                  : 0;
            }
    // An edge shared by two triangles counts its points twice, so the number is only good for
    // comparing with 0.
    return inside;
}

// Each shape is built twice, as the full grid and merged, and the two must show the same surface.
// Even shapes must lose triangles, and shapes that change at every point must come back as they
// were. The bound of 272 for flat ground is 4 corner sub-blocks of 32, 8 side ones of 17 and 4
// inner ones of 2.
TEST_F(TerrainMeshesTest, EvenGroundIsDrawnInFewerTrianglesOverTheSameSurface) {
    struct Case {
        const char* Name;
        void (*Shape)();
        int32_t MaxPlain; // triangles of the merged plain mesh at most; -1: every grid triangle stays
    };
    const int32_t all = 64 * 64 * 2;
    const Case cases[] = {
        // The whole block flat: 272 triangles (the sub-blocks keep the block's border and their corners).
        {"flat, one texture",
         [] {
             Ground(TTerrainKind::Open1, 0, {{3, 100}});
         },
         272},
        {"an even slope",
         [] {
             Ground(TTerrainKind::Open1, 0, {{3, 100}});
             for (int32_t x = 0; x <= N(); ++x)
                 for (int32_t z = 0; z <= N(); ++z)
                     V(x, z).Height = static_cast<int16_t>(100 + 25 * x + 10 * z);
         },
         all / 2},
        {"one raised point on flat ground",
         [] {
             Ground(TTerrainKind::Open1, 0, {{3, 100}});
             V(21, 37).Height = 180;
         },
         all / 4},
        {"two textures mixed by halves",
         [] {
             // Weights are even on both sides of the line x = 40, which alone differs, so merging
             // has to stop at that line.
             Ground(TTerrainKind::Open1, 0, {{2, 50}, {5, 50}});
             for (int32_t z = 0; z <= N(); ++z)
                 Weights(40, z, {{2, 70}, {5, 30}});
         },
         all / 4},
        {"curved ground",
         [] {
             // The highest point is 100 + 4096 + 12288 = 16484, which still fits the 16-bit
             // height.
             Ground(TTerrainKind::Open1, 0, {{3, 100}});
             for (int32_t x = 0; x <= N(); ++x)
                 for (int32_t z = 0; z <= N(); ++z)
                     V(x, z).Height = static_cast<int16_t>(100 + x * x + 3 * z * z);
         },
         -1},
        {"weights changing at every point",
         [] {
             // Texture 1 has between 10 and 49 and stays behind texture 4 with 60. The order of
             // the textures never changes, so it is the weights alone that must prevent merging.
             for (int32_t x = 0; x <= N(); ++x)
                 for (int32_t z = 0; z <= N(); ++z)
                     Weights(x, z, {{1, 10 + (x * 3 + z) % 40}, {4, 60}});
         },
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The heights are flattened before each shape, since most shapes do not set them and would
        // otherwise stand on the ground of the case before.
        Heights(100);
        c.Shape();
        BuildMapGrid();
        const TTerrainBlockGeometry grid = BuildTerrainBlockGeometry(1);
        // The merge changes its argument, so it gets a copy and the full grid stays for
        // comparison.
        TTerrainBlockGeometry drawn = grid;
        MergeEvenTerrain(drawn);
        // With no water and no cliff the whole block is in the plain mesh, so comparing that mesh
        // covers all the ground.
        ASSERT_EQ(Triangles(grid.Plain), all);
        if (c.MaxPlain < 0) {
            // Equal index lists, not merely equal counts, show that the merge left the triangles
            // in place and in order.
            EXPECT_EQ(drawn.Plain.Indices, grid.Plain.Indices);
            EXPECT_EQ(drawn.Plain.Vertices.size(), grid.Plain.Vertices.size());
        } else {
            EXPECT_LE(Triangles(drawn.Plain), c.MaxPlain);
            EXPECT_LT(drawn.Plain.Vertices.size(), grid.Plain.Vertices.size());
        }
        // The three meshes are checked together, because they meet on the screen and a crack could
        // open between two of them.
        EXPECT_EQ(PointsInsideEdges({&drawn.Water, &drawn.Plain, &drawn.Hill}), 0);
        // The sub-block ranges follow each other and hold only their own sub-block's ground.
        int32_t next = 0;
        for (size_t s = 0; s < 16; ++s) {
            EXPECT_EQ(drawn.Plain.SubStart[s], next);
            next += drawn.Plain.SubCount[s];
            for (int32_t i = drawn.Plain.SubStart[s]; i < next; ++i) {
                const TVector3& p =
                    drawn.Plain.Vertices[drawn.Plain.Indices[static_cast<size_t>(i)]].Position;
                ASSERT_GE(p.x, SubBlockOrder[s][0] * 16.0f);
                ASSERT_LE(p.x, SubBlockOrder[s][0] * 16.0f + 16);
                ASSERT_GE(p.z, SubBlockOrder[s][1] * 16.0f);
                ASSERT_LE(p.z, SubBlockOrder[s][1] * 16.0f + 16);
            }
        }
        // Together with the starts checked above, this shows that the ranges fill the index list
        // with no gap and nothing left over.
        EXPECT_EQ(next, static_cast<int32_t>(drawn.Plain.Indices.size()));
        // Points inside the quads, off the grid's lines and the merged triangles' edges, see the same
        // ground, once.
        for (int32_t x = 0; x < N(); x += 3)
            for (int32_t z = 0; z < N(); z += 2)
                for (const auto& [fx, fz] : {std::pair{0.3127f, 0.5813f}, std::pair{0.7331f, 0.1937f}}) {
                    // The two offsets avoid the quads' sides and both diagonals: their parts are
                    // unequal and add up to 0.894 and 0.9268, not 1.
                    const SurfaceSample before = SampleSurface(grid.Plain, x + fx, z + fz);
                    const SurfaceSample after = SampleSurface(drawn.Plain, x + fx, z + fz);
                    ASSERT_EQ(before.Covering, 1);
                    ASSERT_EQ(after.Covering, 1) << x << ", " << z;
                    EXPECT_NEAR(after.Height, before.Height, 1e-4f) << x << ", " << z;
                    // The weights are bytes up to 255, so their rounding is larger than that of
                    // normals and texture coordinates and they get the wider tolerance.
                    for (int32_t k = 0; k < 13; ++k)
                        EXPECT_NEAR(after.Values[k], before.Values[k], k >= 9 ? 1e-3f : 1e-5f)
                            << x << ", " << z << " value " << k;
                }
    }
}

TEST_F(TerrainMeshesTest, MergedWaterAndCulledSideStayTheSame) {
    // A lake with a flat bed: its water merges, and every triangle keeps the winding of the grid's.
    Heights(-200);
    for (int32_t x = 0; x <= N(); ++x)
        for (int32_t z = 0; z <= 8; ++z)
            V(x, z).Height = 100;
    BuildMapGrid();
    const TTerrainBlockGeometry grid = BuildTerrainBlockGeometry(1);
    TTerrainBlockGeometry drawn = grid;
    MergeEvenTerrain(drawn);
    // Water reaches from the shore line z = 8 to 64: 56 rows of 64 quads, 7168 triangles in the
    // full grid.
    EXPECT_LT(Triangles(drawn.Water), Triangles(grid.Water) / 4);
    EXPECT_EQ(PointsInsideEdges({&drawn.Water, &drawn.Plain, &drawn.Hill}), 0);
    // Collects the signs of the triangles' areas seen from above. One sign means that all of them
    // face the same way; 0 would show a triangle without area. A turned triangle would be culled
    // and leave a hole.
    auto winding = [](const TMergedGeometry& g) {
        std::set<int32_t> signs;
        for (size_t i = 0; i < g.Indices.size(); i += 3) {
            const TVector3& a = g.Vertices[g.Indices[i]].Position;
            const TVector3& b = g.Vertices[g.Indices[i + 1]].Position;
            const TVector3& c = g.Vertices[g.Indices[i + 2]].Position;
            const float area = (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
            signs.insert(area > 0 ? 1 : area < 0 ? -1 : 0);
        }
        return signs;
    };
    EXPECT_EQ(winding(drawn.Water), winding(grid.Water));
    EXPECT_EQ(winding(drawn.Plain), winding(grid.Plain));
    // The grid's water has a single winding, so the equality above holds for each merged triangle
    // and not just for a mixture.
    EXPECT_EQ(winding(grid.Water).size(), 1u);
    for (int32_t x = 0; x < N(); x += 5)
        for (int32_t z = 0; z < N(); z += 3) {
            const SurfaceSample before = SampleSurface(grid.Water, x + 0.4129f, z + 0.3307f);
            const SurfaceSample after = SampleSurface(drawn.Water, x + 0.4129f, z + 0.3307f);
            // The samples also fall on the dry strip, where neither mesh has water, so the counts
            // are compared with each other and not with 1.
            ASSERT_EQ(after.Covering, before.Covering) << x << ", " << z;
            EXPECT_NEAR(after.Height, before.Height, 1e-5f);
            EXPECT_NEAR(after.Values[3], before.Values[3], 1e-5f);
            EXPECT_NEAR(after.Values[4], before.Values[4], 1e-5f);
            // Value 9 is the first extra byte, which holds the water's depth; it changes across
            // the shore and must not be flattened by the merge.
            EXPECT_NEAR(after.Values[9], before.Values[9], 1e-3f);
        }
}

// Plant parts on a recording renderer: the part meshes hold real geometry.
class PlantPartsTest : public TerrainMeshesTest {
protected:
    // The renderer is made on the recording backend and becomes the global one, because the mesh
    // builders reach it through MainRender. Its address alone serves as the window handle. The
    // landscape folder is replaced by a temporary one with a tiny picture for every texture name,
    // so no game files are needed.
    void SetUp() override {
        TerrainMeshesTest::SetUp();
        BindMainThreadJobs();
        ResetRenderDeviceModule();
        win32::SetSleepWaits(false);
        session_ = d3d9::InstallRecordingBackend();
        render_ = T3D_Render::Create();
        static int window;
        render_->InitDevice(reinterpret_cast<win32::HWND>(&window), 320, 200, false, 1, 0,
                            d3d9::D3DFMT_D24S8);
        MainRender = render_;
        savedLandscape_ = LandscapePath;
        LandscapePath = textures_.Folder();
        for (std::string_view name : LandscapeTextureNames)
            textures_.Write(std::string(name) + ".DDS", WriteDds(4, 4, 1, 0x31545844u));
        // Paths remembered for the former folder must not answer for the new files.
        InvalidatePathCache();
    }
    // MainRender is cleared before the renderer it points to is destroyed, and the faults are read
    // before the backend goes. The base fixture comes last, so its resets run when there is no
    // renderer any more.
    void TearDown() override {
        MainRender = nullptr;
        render_->Destroy();
        EXPECT_EQ(session_->Faults, std::vector<std::string>{});
        d3d9::UninstallRecordingBackend();
        LandscapePath = savedLandscape_;
        InvalidatePathCache();
        TerrainMeshesTest::TearDown();
    }
    // A part mesh of the format with one vertex per height (x = 0.1 apart), indexed in order.
    int32_t Part(int32_t format, const std::vector<float>& heights) {
        // The mesh is added empty and then filled through ImportGeometry. Indices are 16-bit, so a
        // part can have at most 65536 heights.
        const int32_t index = render_->Mesh_Add(format, "", 1);
        T3D_VertexArray vertices;
        TWordArray indices;
        for (size_t i = 0; i < heights.size(); ++i) {
            T3D_InputVertex v = ZeroInputVertex();
            v.Position = {static_cast<float>(i) * 0.1f, heights[i], 0};
            v.Normal = {0, 1, 0};
            v.Binormal = {1, 0, 0};
            // A foliage part keeps its card size in this pair; the foliage test expects it
            // multiplied by the tree's scale.
            v.TexCoord1 = {0.5f, 1.0f};
            vertices.push_back(v);
            indices.push_back(static_cast<uint16_t>(i));
        }
        render_->Mesh_Get(index)->ImportGeometry(vertices, indices);
        return index;
    }
    static TMapTree Tree(float x, float z, int32_t kind) {
        TMapTree t;
        t.X = x;
        t.Z = z;
        t.Scale = 1;
        t.TreeType = kind;
        return t;
    }
    std::shared_ptr<d3d9::RecordingSession> session_;
    T3D_Render* render_ = nullptr;
    TempDir textures_;
    std::string savedLandscape_;
};

// One block gives lists of two entries, with the block at index 1. Blocks without water or cliffs
// still get a named mesh, with no indices and no boxes. The plain mesh has 384 + 408 + 24 = 816
// indices, the 272 triangles of merged flat ground.
TEST_F(PlantPartsTest, TerrainMeshesAreMadeAlsoWhenEmpty) {
    BuildMapGrid();
    BuildTerrainMeshes();
    ASSERT_EQ(WaterMeshes.size(), 2u);
    struct Case {
        int32_t Mesh;
        const char* Name;
        int32_t Format, Indices;
        size_t Boxes; // the whole mesh's box, then one per sub-block with indices
    };
    // The flat block is drawn in sub-blocks that keep the points of the block's border and their own
    // corners: a corner sub-block has 34 such points (32 triangles), one along a side 19 (17 triangles),
    // an inner one its four corners (2 triangles).
    const int32_t corner = 32 * 3, side = 17 * 3, inner = 2 * 3;
    for (const Case& c : {Case{WaterMeshes[1], "WaterCell1", 7, 0, 0},
                          Case{PlainMeshes[1], "PlainCell1", 4, 4 * corner + 8 * side + 4 * inner, 17},
                          Case{HillMeshes[1], "HillCell1", 4, 0, 0}}) {
        SCOPED_TRACE(c.Name);
        const T3D_Mesh* mesh = render_->Mesh_Get(c.Mesh);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->Name, c.Name);
        EXPECT_EQ(mesh->Format, c.Format);
        EXPECT_EQ(mesh->IndexCount, c.Indices);
        EXPECT_EQ(mesh->Boxes.size(), c.Boxes);
    }
    const T3D_Mesh& plain = *render_->Mesh_Get(PlainMeshes[1]);
    // Box 0 is the whole mesh and box 1 the first sub-block, a corner with 96 indices. Box 2
    // therefore starts at 96 and has the 51 indices of a side sub-block.
    EXPECT_EQ(plain.Boxes[2].Start, corner);
    EXPECT_EQ(plain.Boxes[2].Count, side);
    // The sub-block boxes bound their own quads (the second sub-block: x 0..16, z 16..32), so that the
    // renderer can cull them; the memory copy they are computed from stays with the mesh.
    EXPECT_FALSE(plain.VertexData.empty());
    // Corner 0 has the smallest x and z and corner 5 the largest.
    EXPECT_EQ(plain.Boxes[2].Corners[0].x, 0.0f);
    EXPECT_EQ(plain.Boxes[2].Corners[0].z, 16.0f);
    EXPECT_EQ(plain.Boxes[2].Corners[5].x, 16.0f);
    EXPECT_EQ(plain.Boxes[2].Corners[5].z, 32.0f);
}

// The heights are one inside the range, one above it, one below it and one on its lower end. The
// ground is level at 2, so following the ground and plainly moving the vertex both give 2 plus its
// own height.
TEST_F(PlantPartsTest, GrassFollowsTheGroundBetweenThirtyAndEightyHundredths) {
    Heights(200);
    BuildMapGrid();
    const int32_t grass = Part(MESH_GRASS, {0.5f, 0.9f, 0.2f, 0.3f});
    T3D_VertexArray vertices(2); // vertices already in the list
    TWordArray indices;
    ASSERT_TRUE(AppendPlantPart(grass, 0xFF102030u, vertices, indices, 1.0f, 0.0f, 10.0f, 2.0f, 10.0f));
    ASSERT_EQ(vertices.size(), 6u);
    EXPECT_FLOAT_EQ(vertices[2].Position.y, 2.5f); // ground 2 + 0.5
    EXPECT_FLOAT_EQ(vertices[3].Position.y, 2.9f); // plainly moved
    EXPECT_FLOAT_EQ(vertices[4].Position.y, 2.2f);
    EXPECT_FLOAT_EQ(vertices[5].Position.y, 2.3f);
    EXPECT_EQ(vertices[2].Color, 0xFF102030u);
    // The new indices are shifted by the two vertices already in the list; unshifted, they would
    // draw those instead.
    EXPECT_EQ(indices, (TWordArray{2, 3, 4, 5}));
}

// The scale of 2 doubles the card from 0.5 x 1 to 1 x 2 and the vertex height from 1 to 2. The
// ground here is at 1 but the position given is 0, so the result of 2 shows that foliage takes the
// height it is given.
TEST_F(PlantPartsTest, FoliageCardSizeAndTurn) {
    BuildMapGrid();
    const int32_t coma = Part(MESH_TREECOMA, {1.0f});
    T3D_VertexArray vertices;
    TWordArray indices;
    ASSERT_TRUE(AppendPlantPart(coma, 0, vertices, indices, 2.0f, static_cast<float>(M_PI / 2), 5, 0, 5));
    ASSERT_EQ(vertices.size(), 1u);
    EXPECT_NEAR(vertices[0].TexCoord1.x, 2.0f * 0.5f, 1e-3f);
    EXPECT_NEAR(vertices[0].TexCoord1.y, 2.0f * 1.0f, 1e-3f);
    EXPECT_NEAR(vertices[0].Position.y, 2.0f, 1e-5f);
    // The binormal (1, 0, 0) turned a quarter about y.
    EXPECT_NEAR(std::fabs(vertices[0].Binormal.z), 1.0f, 0.02f);
}

// A second trunk would bring the mesh to 80000 vertices, beyond what 16-bit indices can reach. The
// part is refused as a whole and both lists stay as they were, so the caller can go on with what
// it has.
TEST_F(PlantPartsTest, AMergedMeshNeverWrapsItsIndices) {
    BuildMapGrid();
    const int32_t trunk = Part(MESH_NORMALMAPPED, std::vector<float>(40000, 1.0f));
    T3D_VertexArray vertices;
    TWordArray indices;
    EXPECT_TRUE(AppendPlantPart(trunk, 0, vertices, indices, 1, 0, 0, 0, 0));
    EXPECT_FALSE(AppendPlantPart(trunk, 0, vertices, indices, 1, 0, 0, 0, 0));
    EXPECT_EQ(vertices.size(), 40000u);
    EXPECT_EQ(indices.size(), 40000u);
}

// Only kind 4 is given a model. Kind 14 lies beyond the 13 kinds, kind 3 has no model and 0 is no
// kind. All four trees stand in the first plant block, so anything a wrong one added would show in
// its vertex count.
TEST_F(PlantPartsTest, TreesOfUnknownKindsAddNothing) {
    BuildMapGrid();
    TreeModels.Clear(13);
    TreeModels.Kinds[4] = {1, 1};
    TMapModel oak;
    oak.Meshes = {Part(MESH_TREECOMA, {1.0f, 1.0f, 1.0f})};
    oak.PlantTypes = {ptFoliage};
    TreeModels.Models.push_back(oak);
    TreeModels.Total = 1;
    SetTrees({Tree(5, 5, 4), Tree(6, 6, 14), Tree(7, 7, 3), Tree(8, 8, 0)});
    BuildMapGrid();
    BuildPlantMeshes();
    ASSERT_EQ(FoliageMeshes.size(), 17u);
    ASSERT_NE(FoliageMeshes[1], 0);
    // Three vertices are the oak's one part, added for one tree.
    EXPECT_EQ(render_->Mesh_Get(FoliageMeshes[1])->VertexCount, 3);
    EXPECT_EQ(render_->Mesh_Get(FoliageMeshes[1])->Name, "PlantFoliage16");
    // The oak has no trunk part, so the same block has foliage but no trunk mesh.
    EXPECT_EQ(TrunkMeshes[1], 0);
}

} // namespace
