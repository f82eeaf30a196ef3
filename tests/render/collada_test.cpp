/*
 * Checks the import of COLLADA documents: geometry, vertex weld, tangent frames, skins,
 * animations, and the finders for geometry and texture names. Most tests build a DaeDocument in
 * memory, have WriteDae turn it into a file in the temporary folder, and compare what the loaders
 * read back. The ColladaWeld tests skip the file and pass vertices, keys and indices straight to
 * the weld. Small builders supply the shared shapes: a square, a crown and a skinned triangle
 * pair. Expected values are worked out by hand from those shapes, so changing a builder changes
 * the numbers in several tests.
 */
#include "render/collada.h"

#include "engine/records.h"
#include "tests/render/render_fixture.h"
#include "tests/support/halt_catcher.h"
#include "tools/writers/collada_files.h"

#include <cmath>
#include <random>

namespace {

struct Corner {
    TVector3 Position;
    TVector3 Normal;
    TVector2 Coord;
};

// A geometry whose every corner has its own position, normal and coordinate entry.
DaeGeometry TrianglesGeometry(const std::string& name, const std::vector<std::array<Corner, 3>>& triangles) {
    DaeGeometry g;
    g.Name = name;
    std::vector<int> ints;
    int n = 0;
    for (const auto& triangle : triangles) {
        for (const Corner& c : triangle) {
            g.Positions.insert(g.Positions.end(), {c.Position.x, c.Position.y, c.Position.z});
            g.Normals.insert(g.Normals.end(), {c.Normal.x, c.Normal.y, c.Normal.z});
            g.Coords.insert(g.Coords.end(), {c.Coord.x, c.Coord.y});
            // Position, normal and coordinate use the same running number, so two triangles give
            // 0,0,0 to 5,5,5. Corners at the same place therefore stay separate entries in the
            // file, and only the weld can join them.
            ints.insert(ints.end(), {n, n, n});
            ++n;
        }
    }
    // All triangles go into one primitive list. With no triangles an empty list is still added,
    // which the test of the geometry names uses.
    g.Primitives.push_back(ints);
    return g;
}

constexpr TVector3 Up{0, 1, 0};

// Two triangles of the unit square in the XZ plane sharing the edge b-c, wound as the game's content
// is after its up-axis mirror. The coordinates of the second triangle's free corner decide whether
// the texture is mirrored across the edge.
DaeDocument SquareDocument(TVector2 freeCorner) {
    // In the first triangle U equals x and V equals z, so the expected tangent is simply +x.
    const Corner a{{0, 0, 0}, Up, {0, 0}}, b{{1, 0, 0}, Up, {1, 0}}, c{{0, 0, 1}, Up, {0, 1}};
    // With (1, 1) the second triangle winds the same way in texture space as the first. With (0,
    // 0) the signed area of b, d, c in texture space is -1 against +1 for a, b, c, which makes it
    // mirrored.
    const Corner d{{1, 0, 1}, Up, freeCorner};
    DaeDocument doc;
    // The corners are numbered a 0, b 1, c 2, b 3, d 4, c 5. The weld test relies on this order
    // when it compares indices 1 with 3 and 2 with 5.
    doc.Geometries.push_back(TrianglesGeometry("Square", {{a, b, c}, {b, d, c}}));
    return doc;
}

class ColladaTest : public RenderFixture {
protected:
    std::string Write(const DaeDocument& doc, const std::string& name = "model.dae") {
        return Dir.Write(name, WriteDae(doc));
    }
    // Writes the document and loads it into the fixture's arrays. A test may import several times:
    // the loader must replace the old contents, since a second square is expected to give 6
    // vertices, not 4 + 6.
    void Import(const DaeDocument& doc, const std::string& geometry, int32_t format = MESH_TEXTURED,
                uint8_t tangentMode = TANGENT_NONE, T3D_Skin* skin = nullptr) {
        Load_Geometry_XML(Write(doc), geometry, format, tangentMode, skin, Indices, Vertices);
    }
    TWordArray Indices;
    T3D_VertexArray Vertices;
};

// Compares each component on its own, so the tolerance is an absolute limit per axis and not a
// distance.
void ExpectVector(const TVector3& actual, const TVector3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// ---- Geometry ----

TEST_F(ColladaTest, UpAxisMapsPositionsAndNormals) {
    struct Case {
        const char* Axis;
        TVector3 Position;
        TVector3 Normal;
    };
    // The source position is (1, 2, 3) and the normal (0, 0, 1). Y_UP keeps both, Z_UP swaps y and
    // z, and X_UP swaps x and y, which leaves this normal unchanged.
    const Case cases[] = {
        {"Y_UP", {1, 2, 3}, {0, 0, 1}},
        {"Z_UP", {1, 3, 2}, {0, 1, 0}},
        {"X_UP", {2, 1, 3}, {0, 0, 1}},
        {"W_UP", {2, 1, 3}, {0, 0, 1}}, // any other text counts as X_UP
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Axis);
        const Corner p{{1, 2, 3}, {0, 0, 1}, {0, 0}};
        const Corner q{{5, 0, 0}, {0, 0, 1}, {1, 0}};
        const Corner r{{0, 5, 0}, {0, 0, 1}, {0, 1}};
        DaeDocument doc;
        doc.UpAxis = c.Axis;
        doc.Geometries.push_back(TrianglesGeometry("G", {{p, q, r}}));
        Import(doc, "G");
        // The three corners lie at different positions, so the weld removes none and vertex 0 is
        // corner p.
        ASSERT_EQ(Vertices.size(), 3u);
        ExpectVector(Vertices[0].Position, c.Position);
        ExpectVector(Vertices[0].Normal, c.Normal);
    }
}

TEST_F(ColladaTest, TextureVIsFlippedAndTheSecondSetIsZero) {
    const Corner p{{0, 0, 0}, Up, {0.25f, 0.75f}}, q{{1, 0, 0}, Up, {1, 0}}, r{{0, 0, 1}, Up, {0, 1}};
    DaeDocument doc;
    doc.Geometries.push_back(TrianglesGeometry("G", {{p, q, r}}));
    Import(doc, "G");
    ASSERT_EQ(Vertices.size(), 3u);
    // V becomes 1 - V: 0.75 turns into 0.25, and the V of 1 at corner r turns into 0. U stays as
    // it is.
    EXPECT_FLOAT_EQ(Vertices[0].TexCoord0.x, 0.25f);
    EXPECT_FLOAT_EQ(Vertices[0].TexCoord0.y, 0.25f);
    EXPECT_FLOAT_EQ(Vertices[2].TexCoord0.y, 0.0f);
    EXPECT_EQ(Vertices[0].TexCoord1.x, 0.0f);
    // The corner order survives the import; the loader must not reverse the winding.
    EXPECT_EQ(Indices, (TWordArray{0, 1, 2}));
}

TEST_F(ColladaTest, PolygonsGiveTheTriangleOfTheirFirstThreeCorners) {
    DaeGeometry g;
    g.Name = "Quad";
    g.UsePolygons = true;
    g.Positions = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1};
    g.Normals = {0, 1, 0};
    g.Coords = {0, 0, 1, 0, 1, 1, 0, 1};
    // Each corner takes three indices: position, normal, coordinate. The first polygon is 0,0,0 |
    // 1,0,1 | 2,0,2 | 3,0,3, and its fourth corner is dropped, not made into a second triangle.
    // The other polygon has two corners and gives no vertices.
    g.Primitives = {{0, 0, 0, 1, 0, 1, 2, 0, 2, 3, 0, 3}, {3, 0, 3, 2, 0, 2}}; // the second is too short
    DaeDocument doc;
    doc.Geometries.push_back(g);
    Import(doc, "Quad");
    ASSERT_EQ(Vertices.size(), 3u);
    ExpectVector(Vertices[2].Position, {1, 0, 1});
    ExpectVector(Vertices[1].Normal, {0, 1, 0});
}

TEST_F(ColladaTest, UnknownGeometryGivesNothing) {
    // A name that the document lacks is no error: the loader returns with both arrays empty. Only
    // a missing file halts, as a later test shows.
    Import(SquareDocument({1, 1}), "Nothing");
    EXPECT_TRUE(Vertices.empty());
    EXPECT_TRUE(Indices.empty());
}

// ---- Weld ----

TEST_F(ColladaTest, SharedCornersWeldUnlessTheTextureIsMirroredAcrossTheEdge) {
    Import(SquareDocument({1, 1}), "Square");
    // Six corners become a, b, c and d, because both copies of b and of c agree in position,
    // normal, coordinate and texture winding.
    EXPECT_EQ(Vertices.size(), 4u);
    ASSERT_EQ(Indices.size(), 6u);
    EXPECT_EQ(Indices[1], Indices[3]); // b
    EXPECT_EQ(Indices[2], Indices[5]); // c
    Import(SquareDocument({0, 0}), "Square");
    // The copies of b and c still have equal positions, normals and coordinates. Only the opposite
    // texture winding keeps them apart, so that the two tangent frames aren't merged.
    EXPECT_EQ(Vertices.size(), 6u);
}

// The weld as the original loop does it: quadratic search, indices rewritten one by one.
void ReferenceWeld(T3D_VertexArray& vertices, std::vector<TWeldKey>& keys, std::vector<uint32_t>& indices) {
    // Walking from the end means the vertex moved into a freed slot has already been examined.
    // With keys A, B, A, C, slot 2 matches slot 0, C moves into slot 2, and the result is A, B, C.
    for (size_t r = vertices.size(); r-- > 0;) {
        size_t found = r;
        for (size_t i = 0; i < r; ++i)
            if (keys[i] == keys[r]) {
                // The lowest matching slot wins, so the earliest of a group of equal vertices is
                // the one kept.
                found = i;
                break;
            }
        if (found == r)
            continue;
        const size_t last = vertices.size() - 1;
        // References to r must be redirected before the last vertex moves into slot r. In the
        // other order, the indices of the moved vertex would become r and then be sent on to the
        // duplicate's partner as well.
        for (uint32_t& index : indices)
            if (index == r)
                index = static_cast<uint32_t>(found);
        if (r != last) {
            vertices[r] = vertices[last];
            keys[r] = keys[last];
            for (uint32_t& index : indices)
                if (index == last)
                    index = static_cast<uint32_t>(r);
        }
        vertices.pop_back();
        keys.pop_back();
    }
}

TEST(ColladaWeld, LinearWeldGivesTheSameResultAsTheQuadraticLoop) {
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(7);
    T3D_VertexArray vertices;
    std::vector<TWeldKey> keys;
    std::vector<uint32_t> indices;
    for (uint32_t i = 0; i < 600; ++i) {
        T3D_InputVertex v = ZeroInputVertex();
        // Only 12 positions are possible and nothing else in the key differs, so 600 vertices must
        // shrink to 12.
        v.Position = {static_cast<float>(random() % 12), 0, 0};
        // The Id keeps the place where the vertex was added. It takes no part in the match, so
        // comparing Ids later shows which of the equal vertices survived and in which slot.
        v.Id = static_cast<int32_t>(i);
        vertices.push_back(v);
        keys.push_back(WeldKey(v, v, v));
        indices.push_back(i);
        // The remainder is at most i, so the extra index refers to a vertex already added. Many
        // vertices thus have several references for the weld to rewrite.
        indices.push_back(static_cast<uint32_t>(random() % (i + 1)));
    }
    // Both welds change their arguments in place, so the reference needs its own copies, taken
    // before either runs.
    T3D_VertexArray refVertices = vertices;
    std::vector<TWeldKey> refKeys = keys;
    std::vector<uint32_t> refIndices = indices;
    ReferenceWeld(refVertices, refKeys, refIndices);
    WeldVertices(vertices, keys, indices);
    ASSERT_EQ(vertices.size(), refVertices.size());
    EXPECT_EQ(vertices.size(), 12u);
    for (size_t i = 0; i < vertices.size(); ++i)
        EXPECT_EQ(vertices[i].Id, refVertices[i].Id) << i;
    // Equal indices also require the same final vertex order. A weld that kept the same vertices
    // in other slots would fail here.
    EXPECT_EQ(indices, refIndices);
}

TEST(ColladaWeld, VerticesWithEqualCrcButOtherValuesStayApart) {
    T3D_VertexArray vertices(3, ZeroInputVertex());
    std::vector<TWeldKey> keys(3);
    for (TWeldKey& key : keys) {
        // All values start equal, so vertices 0 and 2 are true duplicates and vertex 1 differs
        // only by the value set below.
        std::fill(std::begin(key.Values), std::end(key.Values), 0);
        key.Hash = 0x1234;
    }
    keys[1].Values[0] = 5; // a CRC collision: same hash, another position
    std::vector<uint32_t> indices{0, 1, 2};
    WeldVertices(vertices, keys, indices);
    EXPECT_EQ(vertices.size(), 2u);
    // Index 2 now points to vertex 0, while vertex 1 keeps its own slot in spite of the shared
    // hash.
    EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 0}));
}

TEST(ColladaWeld, HashIsTheCrcOfTheQuantisedValuesWithoutFinalInversion) {
    T3D_InputVertex v = ZeroInputVertex();
    // Positions are scaled by 10,000 before truncation: 0.00019 gives 1.9 and is stored as 1,
    // where rounding would give 2. The negative value -1.5 gives -15000.
    v.Position = {0.00019f, -1.5f, 2};
    v.TexCoord0 = {0.5f, 0.5f};
    // Passing one vertex for all three corners makes a triangle without area, hence without a
    // winding in texture space.
    const TWeldKey key = WeldKey(v, v, v);
    EXPECT_EQ(key.Values[0], 1); // truncated towards zero
    EXPECT_EQ(key.Values[1], -15000);
    EXPECT_EQ(key.Values[8], 1); // no winding: not greater than 0
    // The CRC starts with all bits set and runs over the raw bytes of Values in memory order. The
    // usual last step, inverting the result, is left out on both sides.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < sizeof key.Values; ++i)
        crc = UpdateCRC32(reinterpret_cast<const uint8_t*>(key.Values)[i], crc);
    EXPECT_EQ(WeldHash(v, v, v), crc);
}

TEST_F(ColladaTest, MoreThan65536VerticesAfterTheWeldHalt) {
    // 255 by 255 cells have 256 x 256 corner points, which is 65,536 once shared corners are
    // welded.
    Import(GridDae("Grid", 255, 255), "Grid"); // 65,536 vertices: the largest that 16 bits index
    EXPECT_EQ(Vertices.size(), 65536u);
    // Index 65535 is the highest a 16-bit value holds; reaching it shows that no index wrapped
    // round to 0.
    EXPECT_EQ(*std::max_element(Indices.begin(), Indices.end()), 65535);
    // One more column gives 257 x 256 = 65,792 vertices, past the limit. The path is kept in a
    // variable because the halt message must contain it.
    const std::string path = Write(GridDae("Grid", 256, 255), "big.dae");
    EXPECT_HALT(Load_Geometry_XML(path, "Grid", MESH_TEXTURED, TANGENT_NONE, nullptr, Indices, Vertices),
                "Load_Geometry_XML(" + path + ",Grid) -> TOO MANY VERTICES!");
}

// ---- Tangent frames ----

TEST_F(ColladaTest, TriangleFramesFollowTheTextureAndStandOnTheNormal) {
    // The radial mode belongs in this list: with the normal-mapped format it must give the same +x
    // tangent at all four vertices as the triangle modes. It turns into crown or grass frames only
    // with the formats tested further down.
    for (uint8_t mode : {TANGENT_TRIANGLES, TANGENT_RADIAL, TANGENT_TRIANGLES_FILLED}) {
        SCOPED_TRACE(static_cast<int>(mode));
        Import(SquareDocument({1, 1}), "Square", MESH_NORMALMAPPED, mode);
        ASSERT_EQ(Vertices.size(), 4u);
        for (const T3D_InputVertex& v : Vertices) {
            EXPECT_NEAR(Vec3Length(v.Tangent), 1, 1e-5);
            EXPECT_NEAR(Vec3Length(v.Binormal), 1, 1e-5);
            EXPECT_NEAR(Vec3Dot(v.Tangent, v.Normal), 0, 1e-5);
            EXPECT_NEAR(Vec3Dot(v.Binormal, v.Tangent), 0, 1e-5);
            EXPECT_NEAR(v.Tangent.x, 1, 1e-5); // U grows along +x
            EXPECT_EQ(v.Color, 0u);
        }
    }
    Import(SquareDocument({1, 1}), "Square", MESH_TEXTURED, TANGENT_RADIAL); // no frames for this format
    EXPECT_EQ(Vec3Length(Vertices[0].Tangent), 0.0f);
}

TEST_F(ColladaTest, ModeThreeGivesCornersWithoutAFrameTheFrameOfTheirKey) {
    // The second triangle has no area: its corner b gets no frame of its own and borrows b's.
    const Corner a{{0, 0, 0}, Up, {0, 0}}, b{{1, 0, 0}, Up, {1, 0}}, c{{0, 0, 1}, Up, {0, 1}};
    const Corner b2{{1, 0, 0}, Up, {1, 0}};
    DaeDocument doc;
    // Both b and b2 hold the same values, so the second triangle has no area in space or in
    // texture, and no direction in which U grows.
    doc.Geometries.push_back(TrianglesGeometry("G", {{a, b, c}, {b, b2, b}}));
    Import(doc, "G", MESH_NORMALMAPPED, TANGENT_TRIANGLES_FILLED);
    // Normalising a zero-length vector divides zero by zero, so a NaN here would mean an arealess
    // triangle had reached that step.
    for (const T3D_InputVertex& v : Vertices)
        EXPECT_FALSE(std::isnan(v.Tangent.x) || std::isnan(v.Binormal.x));
    // Finds b by position and a tangent of real length, not by index, so the test doesn't depend
    // on where the weld puts b or on how many vertices stay there.
    const T3D_InputVertex* weldedB = nullptr;
    for (const T3D_InputVertex& v : Vertices)
        if (Vec3Equal(v.Position, b.Position) && Vec3Length(v.Tangent) > 0.5f)
            weldedB = &v;
    ASSERT_NE(weldedB, nullptr);
    EXPECT_NEAR(weldedB->Tangent.x, 1, 1e-5);
}

// A crown: a triangle around the vertical axis (bounds x -1..1, y 0..2, z 0..1; centre (0, 1, 0.5)).
DaeDocument CrownDocument() {
    const Corner p{{1, 0, 0}, Up, {0, 0}}, q{{-1, 2, 0}, Up, {1, 0}}, r{{0, 0, 1}, Up, {0, 1}};
    DaeDocument doc;
    doc.Geometries.push_back(TrianglesGeometry("Crown", {{p, q, r}}));
    return doc;
}

TEST_F(ColladaTest, RadialFramesOfTreeCrownsAndGrass) {
    // The horizontal distance from the centre axis to corner p: sqrt(1 x 1 + 0.5 x 0.5), about
    // 1.118.
    const float radius = std::sqrt(1.25f);
    struct Case {
        int32_t Format;
        uint8_t Mode;
        TVector3 NormalOfFirst; // before normalising
    };
    // Corner p minus the centre (0, 1, 0.5) is (1, -1, -0.5). Crown mode scales y by 1.118 / (2 -
    // 1), giving -1.118. Grass mode puts the centre at height 0, the height of p, so y becomes 0
    // and the normal is level.
    const Case cases[] = {
        {MESH_TREECOMA, TANGENT_RADIAL, {1, -radius, -0.5f}},           // radial becomes the crown mode
        {MESH_NORMALMAPPED, TANGENT_RADIAL_CROWN, {1, -radius, -0.5f}}, // D.y scaled by R / (maxY - Cy)
        {MESH_GRASS, TANGENT_RADIAL, {1, 0, -0.5f}}, // radial becomes the grass mode: centre height 0
        {MESH_NORMALMAPPED, TANGENT_RADIAL_GRASS, {1, 0, -0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Format) + " mode " + std::to_string(c.Mode));
        Import(CrownDocument(), "Crown", c.Format, c.Mode);
        ASSERT_EQ(Vertices.size(), 3u);
        const T3D_InputVertex& v = Vertices[0];
        ExpectVector(v.Normal, Vec3Normalize(c.NormalOfFirst));
        // The tangent is the horizontal part of the normal turned a quarter about the vertical
        // axis, so it is level and at right angles to the normal. For grass the normal (0.894, 0,
        // -0.447) gives (0.447, 0, 0.894).
        ExpectVector(v.Tangent, Vec3Normalize({-v.Normal.z, 0, v.Normal.x}));
        EXPECT_LE(v.Binormal.y, 0.0f);
        EXPECT_NEAR(Vec3Dot(v.Binormal, v.Tangent), 0, 1e-5);
    }
}

TEST_F(ColladaTest, TreeCrownsStoreTheirShapeInTheSecondCoordinatesAndExtraBytes) {
    Import(CrownDocument(), "Crown", MESH_TREECOMA, TANGENT_RADIAL);
    const float radius = std::sqrt(1.25f);
    const T3D_InputVertex& v = Vertices[0]; // (1, 0, 0)
    EXPECT_FLOAT_EQ(v.TexCoord1.x, radius);
    // The crown spans y from 0 to 2, so its top and its height are both 2 here.
    EXPECT_FLOAT_EQ(v.TexCoord1.y, 2);
    // The byte is rounded to the nearest value; truncation would give 240. Bytes 0 and 1 hold the
    // x and z offsets from the centre, moved from -R..R to 0..254.
    EXPECT_EQ(v.Extra[0], 241); // (1 / R + 1) x 127 = 240.6
    EXPECT_EQ(v.Extra[1], 70);  // (-0.5 / R + 1) x 127 = 70.2
    // Byte 2 follows the height within the crown: 0 for this corner at the bottom, 255 for corner
    // q at the top.
    EXPECT_EQ(v.Extra[2], 0);
    EXPECT_EQ(v.Extra[3], 51);
    EXPECT_EQ(Vertices[1].Extra[2], 255);
    // This import refills the array that v refers to, so the checks after it read Vertices again
    // instead of using v. For grass the value 51 sits in byte 1, not in byte 3.
    Import(CrownDocument(), "Crown", MESH_GRASS, TANGENT_RADIAL);
    EXPECT_EQ(Vertices[0].Extra[1], 51);
    EXPECT_EQ(Vertices[0].Extra[0], 0);
}

// ---- Skin and animation ----

// A skinned triangle: four joints in controller order spine, root, head, hand; the scene nests
// Root > Spine > (Head, HP_right).
DaeDocument SkinnedDocument() {
    DaeDocument doc = SquareDocument({1, 1});
    doc.Geometries[0].Name = "Body";
    DaeSkin skin;
    skin.Geometry = "Body";
    skin.Joints = {"joint_spine", "joint_root", "joint_head", "joint_hand"};
    for (int j = 0; j < 4; ++j) {
        // Matrices are written row by row, so the translation is the fourth, eighth and twelfth
        // value: joint j gets (j, 2, 3).
        const std::vector<float> pose = {1, 0, 0, static_cast<float>(j), 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1};
        skin.BindPoses.insert(skin.BindPoses.end(), pose.begin(), pose.end());
    }
    skin.Weights = {0.1f, 0.3f, 0.2f, 0.05f, 0.25f, 0.1f, 1.0f};
    // Position 0 (corner a): six influences; position 1 (b): one; the rest none.
    skin.VertexCounts = {6, 1, 0, 0, 0, 0};
    // Each pair is a joint number and an index into Weights, not a weight. The first six pairs
    // belong to corner a, and the last gives corner b to joint 3 with weight 1.
    skin.Pairs = {0, 0, 1, 1, 2, 2, 3, 3, 1, 4, 2, 5, 3, 6};
    doc.Skins.push_back(skin);
    // A parent holds copies of its children, so the nodes are built from the leaves up. A change
    // made to hand after spine exists would not reach the document.
    DaeNode hand{"HP_right", "joint_hand", {}, "", "", {}};
    DaeNode head{"Head", "joint_head", {}, "", "", {}};
    DaeNode spine{"Spine", "joint_spine", {1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1}, "",
                  "",      {head, hand}};
    DaeNode root{"Root", "joint_root", {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}, "", "", {spine}};
    // The armature node has no joint, so it isn't a bone and the root beneath it counts as having
    // no parent.
    DaeNode armature{"Armature", "", {}, "", "", {root}};
    doc.Scene = {armature};
    return doc;
}

TEST_F(ColladaTest, SixInfluencesKeepTheFourLargestWeights) {
    T3D_Skin skin;
    Import(SkinnedDocument(), "Body", MESH_SKINNED, TANGENT_NONE, &skin);
    ASSERT_EQ(skin.Bones.size(), 4u);
    const T3D_InputVertex& v = Vertices[0]; // position 0
    // Weights 0.1 (joint 0), 0.3 (1), 0.2 (2), 0.05 (3), 0.25 (1), 0.1 (2): the first 0.1 stays ahead.
    EXPECT_EQ(std::vector<int>(v.BoneIndices, v.BoneIndices + 4), (std::vector<int>{1, 1, 2, 0}));
    // The two influences of joint 1 stay separate instead of being added up. The four kept weights
    // sum to 0.85 and aren't scaled up to 1.
    EXPECT_EQ(std::vector<float>(v.BoneWeights, v.BoneWeights + 4),
              (std::vector<float>{0.3f, 0.25f, 0.2f, 0.1f}));
}

TEST_F(ColladaTest, TenInfluencesKeepTheLargestEvenWhenTheyComeLast) {
    DaeDocument doc = SkinnedDocument();
    DaeSkin& skin = doc.Skins[0];
    // The weights rise, so the first four influences must all be pushed out by later ones. A
    // reader that stopped after a fixed number of influences would miss 0.34 at the end.
    skin.Weights = {0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.06f, 0.07f, 0.08f, 0.3f, 0.34f};
    skin.VertexCounts = {10, 0, 0, 0, 0, 0};
    skin.Pairs.clear();
    // Influence k uses joint k % 4, so the four largest, k = 9, 8, 7 and 6, belong to joints 1, 0,
    // 3 and 2.
    for (int k = 0; k < 10; ++k)
        skin.Pairs.insert(skin.Pairs.end(), {k % 4, k});
    T3D_Skin read;
    Import(doc, "Body", MESH_SKINNED, TANGENT_NONE, &read);
    const T3D_InputVertex& v = Vertices[0];
    EXPECT_EQ(std::vector<int>(v.BoneIndices, v.BoneIndices + 4), (std::vector<int>{1, 0, 3, 2}));
    EXPECT_EQ(std::vector<float>(v.BoneWeights, v.BoneWeights + 4),
              (std::vector<float>{0.34f, 0.3f, 0.08f, 0.07f}));
}

TEST_F(ColladaTest, SkinReadsBonesBindPosesRootAndHierarchy) {
    DaeDocument doc = SkinnedDocument();
    doc.UpAxis = "Z_UP";
    T3D_Skin skin;
    // A leftover animation must vanish on import, because its tracks would belong to the bones
    // being replaced.
    skin.Animations = {{"old", 5}};
    Import(doc, "Body", MESH_SKINNED, TANGENT_NONE, &skin);
    ASSERT_EQ(skin.Bones.size(), 4u);
    EXPECT_EQ(skin.Root, 1);
    EXPECT_TRUE(skin.Animations.empty());
    // Bones keep the controller's joint order, not the scene's nesting, so a parent may come after
    // its child: Spine is bone 0 and its parent Root is bone 1. Names come from the scene nodes,
    // and -1 marks the bone without a parent.
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"Spine", 1}, {"Root", -1}, {"Head", 0}, {"HP_right", 0}};
    for (size_t b = 0; b < 4; ++b) {
        EXPECT_EQ(skin.Bones[b].NodeName, expected[b].first);
        EXPECT_EQ(skin.Bones[b].Parent, expected[b].second);
    }
    // Z_UP swaps the y and z of a translation.
    EXPECT_FLOAT_EQ(skin.Bones[3].InverseBind.m[0][3], 3);
    // Joint 3 was written with the translation (3, 2, 3), which becomes (3, 3, 2).
    EXPECT_FLOAT_EQ(skin.Bones[3].InverseBind.m[1][3], 3);
    EXPECT_FLOAT_EQ(skin.Bones[3].InverseBind.m[2][3], 2);
    EXPECT_FLOAT_EQ(skin.BindShape.m[3][3], 1);
}

TEST_F(ColladaTest, AnimationsAppendATrackToEveryBone) {
    T3D_Skin skin;
    Import(SkinnedDocument(), "Body", MESH_SKINNED, TANGENT_NONE, &skin);
    DaeDocument anim = SkinnedDocument();
    std::vector<float> keys;
    for (int k = 0; k < 3; ++k) {
        // Key k moves by k along x, so the value read back tells which key it is.
        const std::vector<float> key = {1, 0, 0, static_cast<float>(k), 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        keys.insert(keys.end(), key.begin(), key.end());
    }
    // Root gets the same matrices without the last 16 numbers, which leaves two keys for its two
    // times.
    anim.Channels = {{"Spine", {0, 0.5f, 1.25f}, keys},
                     {"Root", {0, 1}, std::vector<float>(keys.begin(), keys.end() - 16)}};
    const std::string path = Write(anim, "walk.dae");
    Load_Animation_XML(path, "na_walk", skin);
    Load_Animation_XML(path, "na_idle", skin);
    ASSERT_EQ(skin.Animations.size(), 2u);
    EXPECT_EQ(skin.Animations[0].Name, "na_walk");
    // The length is the latest key time over all channels in thousandths: Spine ends at 1.25 and
    // Root at 1, giving 1250.
    EXPECT_EQ(skin.Animations[0].Length, 1250);
    // Each load adds one track to every bone, with or without a channel, so a track's number
    // always equals the number of its animation.
    for (const T3D_Bone& bone : skin.Bones)
        EXPECT_EQ(bone.Tracks.size(), 2u);
    // Track 1 comes from the second load, na_idle, and must be as complete as the first.
    const T3D_BoneTrack& spine = skin.Bones[0].Tracks[1];
    EXPECT_EQ(spine.Times, (TSingleArray{0, 0.5f, 1.25f}));
    ASSERT_EQ(spine.Keys.size(), 3u);
    EXPECT_FLOAT_EQ(spine.Keys[2].m[0][3], 2);
    // The rest matrix comes from the scene node, not from the first key: Spine's node is raised by
    // 1 while its keys have y = 0.
    EXPECT_FLOAT_EQ(spine.Rest.m[1][3], 1);
    EXPECT_FLOAT_EQ(skin.Bones[1].Tracks[0].Rest.m[2][3], 3); // the root's node matrix
    EXPECT_TRUE(skin.Bones[2].Tracks[0].Times.empty());       // Head has no channel
}

// ---- Finders ----

TEST_F(ColladaTest, NamesListOnlyGeometriesThatHoldData) {
    DaeDocument doc = SquareDocument({1, 1});
    DaeGeometry empty;
    empty.Name = "Empty";
    doc.Geometries.push_back(empty);
    doc.Geometries.push_back(TrianglesGeometry("Second", {}));
    // Positions alone are enough for a geometry to be listed, even with no triangles. Only the one
    // named Empty is left out.
    doc.Geometries.back().Positions = {1, 2, 3};
    TStringArray names{"old"};
    Render->Mesh_FindNames(Write(doc), names);
    EXPECT_EQ(names, (TStringArray{"Square", "Second"}));
}

TEST_F(ColladaTest, TextureNamesAreBareFileNames) {
    struct Case {
        const char* InitFrom;
        bool Blinn;
        bool BoundInScene;
        const char* Expected;
    };
    // The cases mix both kinds of slash, two shading types, and a material bound either by the
    // scene node or by the geometry itself. Each path must shrink to what follows its last
    // separator.
    const Case cases[] = {
        {"C:\\Art\\Maps\\Wood.dds", false, true, "Wood.dds"},
        {"file:///D:/maps/Stone.tga", true, true, "Stone.tga"},
        {"..\\tex/mixed\\Iron.png", false, false, "Iron.png"},
        {"Plain.dds", true, false, "Plain.dds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.InitFrom);
        DaeDocument doc = SquareDocument({1, 1});
        doc.Geometries[0].Material = c.BoundInScene ? "" : "Mat";
        // The texture is reached in steps: the material names an effect, the effect an image, and
        // the image holds the path.
        doc.Materials.push_back({"Mat-id", "Mat", "Mat-fx", "Mat-image", c.InitFrom, c.Blinn});
        if (c.BoundInScene)
            doc.Scene.push_back(DaeNode{"Placed", "", {}, "Square", "Mat", {}});
        doc.Geometries[0].UsePolygons = !c.BoundInScene; // the material attribute is read from polygons
        const std::string path = Write(doc);
        std::string texture = "old";
        Find_Texture_XML(path, "Square", texture);
        EXPECT_EQ(texture, c.Expected);
        TStringArray list;
        Render->Mesh_FindTexture(path, "Square", list);
        EXPECT_EQ(list, TStringArray{c.Expected});
    }
    // Without a material the finder must empty the string, so that an earlier result isn't taken
    // for this mesh's texture.
    std::string texture = "old";
    Find_Texture_XML(Write(SquareDocument({1, 1})), "Square", texture);
    EXPECT_EQ(texture, "");
}

TEST_F(ColladaTest, MissingDocumentsHalt) {
    const std::string path = Dir.Folder() + "none.dae";
    T3D_Skin skin;
    TStringArray names;
    std::string texture;
    // A missing file halts in all four entry points, and the message names the function and the
    // path.
    EXPECT_HALT(Load_Geometry_XML(path, "G", 3, TANGENT_NONE, nullptr, Indices, Vertices),
                "Load_Geometry_XML(" + path + ") -> FILE NOT FOUND!");
    EXPECT_HALT(Load_Animation_XML(path, "a", skin), "Load_Animation_XML(" + path + ") -> FILE NOT FOUND!");
    EXPECT_HALT(Find_Names_XML(path, names), "Find_Names_XML(" + path + ") -> FILE NOT FOUND!");
    EXPECT_HALT(Find_Texture_XML(path, "G", texture), "Find_Texture_XML(" + path + ") -> FILE NOT FOUND!");
}

// ---- Through the mesh table ----

TEST_F(ColladaTest, UndecidedMeshesBecomeSkinnedWhenTheDocumentHasBones) {
    const std::string skinned = Write(SkinnedDocument(), "man.dae");
    const std::string plain = Write(SquareDocument({1, 1}), "square.dae");
    // The format is left open here and settled by Mesh_Load: Body has a skin and becomes skinned,
    // Square has none and becomes normal-mapped.
    const int32_t man = Render->Mesh_Add(MESH_FORMAT_UNDECIDED, "man", 1);
    const int32_t square = Render->Mesh_Add(MESH_FORMAT_UNDECIDED, "square", 1);
    Render->Mesh_Load(man, skinned, "Body", TANGENT_RADIAL);
    Render->Mesh_Load(square, plain, "Square", TANGENT_RADIAL);
    EXPECT_EQ(Render->Mesh_Get(man)->Format, MESH_SKINNED);
    EXPECT_EQ(Render->Mesh_Get(man)->Skin.Bones.size(), 4u);
    EXPECT_EQ(Render->Mesh_Get(man)->VertexCount, 4);
    EXPECT_EQ(Render->Mesh_Get(man)->State, RESOURCE_CREATED);
    EXPECT_EQ(Render->Mesh_Get(square)->Format, MESH_NORMALMAPPED);
    // Four welded vertices take 32 units of VertexData each in this format, so a change of the
    // vertex layout shows up here.
    EXPECT_EQ(Render->Mesh_Get(square)->VertexData.size(), 4u * 32);
    EXPECT_EQ(Render->Mesh_Get(square)->FileName, "square.dae");
    // This document has no animation channels, yet the load still adds an animation under the
    // given name.
    Render->Mesh_Get(man)->LoadAnimation(skinned, "na_stand");
    EXPECT_EQ(Render->Mesh_Get(man)->Skin.Animations.size(), 1u);
}

} // namespace
