// The hero's route display: the pieces along the path, the route mesh built from the arrow template,
// the trimming behind the walking army and the playable map area.
#include "game/campaign/scenario_tables.h"
#include "game/mapview/army_route_display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Each pair is read as x and z; the height stays 0, since the path tests below look only at
// positions in the plane.
std::vector<TMapWorldPoint> Points(std::initializer_list<std::pair<float, float>> xz) {
    std::vector<TMapWorldPoint> points;
    for (const auto& [x, z] : xz)
        points.push_back({x, 0, z});
    return points;
}

TEST(ArmyRouteDisplayTest, PiecesAreSpacedAlongThePath) {
    // The first piece lies 1.25 along the path, which must be strictly longer than that: exactly
    // 1.25 gives no piece, 1.3 gives one.
    EXPECT_TRUE(ArmyPathPieces(Points({{0, 0}, {1.25f, 0}})).empty());
    EXPECT_TRUE(ArmyPathPieces(Points({{0, 0}})).empty());
    EXPECT_EQ(ArmyPathPieces(Points({{0, 0}, {1.3f, 0}})).size(), 1u);
    // 10 units over two segments: four pieces at 1.25, 3.75, 6.25 and 8.75 along it.
    const auto pieces = ArmyPathPieces(Points({{100, 100}, {106, 100}, {106, 104}}));
    ASSERT_EQ(pieces.size(), 4u);
    // The first segment is 6 long, so the piece at 6.25 lies 0.25 into the second (z 100.25) and
    // the one at 8.75 lies 2.75 into it (z 102.75).
    const float xs[] = {101.25f, 103.75f, 106, 106};
    const float zs[] = {100, 100, 100.25f, 102.75f};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(pieces[k].X, xs[k]) << k;
        EXPECT_FLOAT_EQ(pieces[k].Z, zs[k]) << k;
    }
    // Toward the next piece; the last toward the final point.
    EXPECT_FLOAT_EQ(pieces[0].Cos, 1);
    // A float comparison in units of last place leaves almost no room around zero, so rounding
    // there needs an absolute tolerance.
    EXPECT_NEAR(pieces[0].Sin, 0, 1e-6);
    EXPECT_NEAR(pieces[3].Cos, 0, 1e-6);
    EXPECT_FLOAT_EQ(pieces[3].Sin, 1);
    // Piece 2 at (106, 100.25) heads for piece 3 at (106, 102.75), so it already points along z.
    EXPECT_GT(pieces[2].Sin, 0);
    EXPECT_LT(pieces[2].Cos, 1);
}

TEST(ArmyRouteDisplayTest, DirectionsFollowTheSignsOfTheDifference) {
    const auto back = ArmyPathPieces(Points({{10, 10}, {0, 10}}));
    ASSERT_EQ(back.size(), 4u);
    EXPECT_FLOAT_EQ(back[0].Cos, -1);
    const auto down = ArmyPathPieces(Points({{10, 10}, {10, 0}}));
    EXPECT_FLOAT_EQ(down[0].Sin, -1);
    EXPECT_NEAR(down[0].Cos, 0, 1e-6);
}

TEST(ArmyRouteDisplayTest, RepeatedPointsAndCoincidingPiecesStayFinite) {
    // There and back: pieces 1 and 2 both lie at 3.75; piece 1 keeps piece 0's direction.
    const auto pieces = ArmyPathPieces(Points({{0, 0}, {0, 0}, {5, 0}, {5, 0}, {0, 0}}));
    ASSERT_EQ(pieces.size(), 4u);
    // The repeated points form segments of length zero, where dividing by the length would give
    // NaN or infinity.
    for (const auto& p : pieces)
        EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Z) && std::isfinite(p.Cos) && std::isfinite(p.Sin));
    EXPECT_FLOAT_EQ(pieces[1].X, 3.75f);
    EXPECT_FLOAT_EQ(pieces[2].X, 3.75f);
    EXPECT_FLOAT_EQ(pieces[1].Cos, 1);
    EXPECT_FLOAT_EQ(pieces[1].Sin, 0);
    EXPECT_FLOAT_EQ(pieces[2].Cos, -1);
}

// A template of two vertices (32 bytes: x, y, z first, colour at 28) and three indices.
class ArrowTemplate {
public:
    ArrowTemplate() {
        mesh.Stride = 32;
        mesh.VertexCount = 2;
        mesh.IndexCount = 3;
        mesh.PrimitiveCount = 1;
        mesh.Indices = {0, 1, 1};
        // The filler gives every byte outside the positions a known value, so the mesh test can
        // tell copied fields from overwritten ones.
        mesh.VertexData.assign(64, 0xAB);
        const float a[3] = {1, 5, 0}, b[3] = {0, 5, 1};
        std::memcpy(mesh.VertexData.data(), a, sizeof a);
        std::memcpy(mesh.VertexData.data() + 32, b, sizeof b);
    }
    TArmyPathGeometry mesh;
};

// The slope along x makes the height reveal where it was sampled: at each vertex's final x, not at
// the piece's centre.
float Ground(float x, float) {
    return x / 100;
}

TEST(ArmyRouteDisplayTest, TheRouteMeshCopiesTheTemplatePerPieceOnTheGround) {
    ArrowTemplate arrow;
    TArmyPathGeometry route;
    const std::vector<TArmyPathPiece> pieces = {{10, 20, 1, 0}, {30, 40, 0, 1}};
    EXPECT_EQ(FillArmyPathMesh(arrow.mesh, pieces, Ground, route), 2);
    EXPECT_EQ(route.VertexCount, 4);
    EXPECT_EQ(route.IndexCount, 6);
    EXPECT_EQ(route.PrimitiveCount, 2);
    // The second copy's indices are shifted by the template's two vertices: 0, 1, 1 becomes 2, 3,
    // 3.
    EXPECT_EQ(route.Indices, (std::vector<uint16_t>{0, 1, 1, 2, 3, 3}));
    ASSERT_EQ(route.VertexData.size(), 128u);
    struct Expect {
        float x, z;
    };
    // Piece 0 (cos 1, sin 0): x' = z, z' = -x. Piece 1 (cos 0, sin 1): unturned.
    const Expect expected[] = {{10, 18}, {12, 20}, {32, 40}, {30, 42}};
    for (int32_t v = 0; v < 4; ++v) {
        float p[3];
        uint32_t colour = 0;
        std::memcpy(p, route.VertexData.data() + v * 32, sizeof p);
        std::memcpy(&colour, route.VertexData.data() + v * 32 + 28, 4);
        // Offsets from the piece are doubled as well as turned: vertex (1, 0) of piece 0 turns to
        // (0, -1) and lands at (10, 20 - 2).
        EXPECT_FLOAT_EQ(p[0], expected[v].x) << v;
        EXPECT_FLOAT_EQ(p[2], expected[v].z) << v;
        // The template's own height of 5 is dropped; the vertex sits 0.3 above the ground.
        EXPECT_FLOAT_EQ(p[1], expected[v].x / 100 + 0.3f) << v;
        EXPECT_EQ(colour, 0x50FF7800u) << v;
        EXPECT_EQ(route.VertexData[static_cast<size_t>(v) * 32 + 12], 0xAB) << "other fields are copied";
    }
}

TEST(ArmyRouteDisplayTest, AChainStopsAtTheLastPieceThatFitsSixteenBitIndices) {
    ArrowTemplate arrow;
    arrow.mesh.VertexCount = 1000;
    arrow.mesh.VertexData.assign(1000 * 32, 0);
    arrow.mesh.Indices = {0, 999, 500};
    TArmyPathGeometry route;
    const std::vector<TArmyPathPiece> pieces(70, TArmyPathPiece{150, 150, 1, 0});
    // 65 copies use indices up to 64999; a 66th would reach 65999, past the 16-bit limit of 65535.
    // The last copy starts at 64 * 1000, hence the final index 64500.
    EXPECT_EQ(FillArmyPathMesh(arrow.mesh, pieces, nullptr, route), 65);
    EXPECT_EQ(route.VertexCount, 65000);
    EXPECT_EQ(route.Indices.back(), 64500);
}

TEST(ArmyRouteDisplayTest, ProgressTakesTheNearestPieceWithinTheLookAhead) {
    TVisualArmyPath path;
    for (int32_t k = 0; k < 8; ++k)
        path.Pieces.push_back({static_cast<float>(k) * 2.5f, 0, 1, 0});
    path.CurrentPiece = 0;
    struct Case {
        int32_t current;
        float x;
        int32_t nearest;
    };
    // Pieces stand 2.5 apart. From piece 0 the search reaches piece 3 at most; from 5 it ends at
    // the last piece, 7. It does not go back: with piece 2 current, x 0 still gives 2.
    const Case cases[] = {
        {0, 0, 0}, {0, 3.6f, 1}, {0, 12, 3},    // piece 4 lies beyond the look-ahead
        {2, 0, 2}, {5, 20, 7},   {0, 1.25f, 0}, // halfway: the first of equal distances
    };
    for (const Case& c : cases) {
        path.CurrentPiece = c.current;
        EXPECT_EQ(NearestArmyPathPiece(path, c.x, 0), c.nearest) << c.current << " " << c.x;
    }
}

TEST(ArmyRouteDisplayTest, ThePlayableAreaExcludesItsBorders) {
    // The map size is global state shared with other tests, so it is put back at the end.
    const int32_t saved = MapInitData.MapSize;
    MapInitData.MapSize = 512;
    struct Case {
        float x, z;
        bool inside;
    };
    // For size 512 the area lies strictly between 128 and 384 on both axes.
    const Case cases[] = {{128, 200, false},      {128.5f, 200, true}, {384, 200, false},
                          {383.9f, 383.9f, true}, {200, 128, false},   {200, 384, false}};
    for (const Case& c : cases) {
        TMapWorldPoint p{c.x, 7, c.z};
        EXPECT_EQ(IsInsideMapArea(p), c.inside) << c.x << " " << c.z;
        // The check also writes to the point passed in: its height goes from 7 to 0, whether the
        // point is inside or not.
        EXPECT_EQ(p.Y, 0);
    }
    MapInitData.MapSize = saved;
}

} // namespace
