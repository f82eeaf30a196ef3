/*
 * Checks the maths that fits a light's projection tightly around what the camera sees. A hull of
 * points is found in the light's projected plane, a matrix then maps that rectangle onto the
 * square from -1 to 1, and a last matrix turns clip space into texture coordinates. The tests push
 * known points through the combined matrices and look at where they land, rather than comparing
 * matrix entries. Degenerate or oversized point sets have their own expected fallback, a hull of
 * zeros.
 */
#include "engine/shadow_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The point through a matrix with the division by w.
TVector3 Project(const TMatrix4& m, const TVector3& p) {
    // The 1 in w lets translations take effect. A perspective matrix returns another w, so the
    // result is only meaningful after the division, and w must not be zero.
    const TVector4 h = Vec4Transform(TVector4{p.x, p.y, p.z, 1.0f}, m);
    return TVector3{h.x / h.w, h.y / h.w, h.z / h.w};
}

// The eight corners of the frustum of a view-projection, found independently of ScreenToRay.
std::vector<TVector3> FrustumCorners(const TMatrix4& viewProjection) {
    TMatrix4 inverse;
    // A result of 0 means the matrix could be inverted; the corners below depend on that.
    EXPECT_EQ(MatInverse(inverse, viewProjection), 0);
    std::vector<TVector3> corners;
    // Clip space runs from -1 to 1 in x and y but from 0 to 1 in depth, so the near corners have z
    // = 0. Taking these eight points back through the inverse gives the frustum in world space.
    for (float x : {-1.0f, 1.0f})
        for (float y : {-1.0f, 1.0f})
            for (float z : {0.0f, 1.0f})
                corners.push_back(Project(inverse, TVector3{x, y, z}));
    return corners;
}

// The corners of an axis-aligned box.
std::vector<TVector3> BoxCorners(const TVector3& centre, float half) {
    std::vector<TVector3> corners;
    for (float dx : {-half, half})
        for (float dy : {-half, half})
            for (float dz : {-half, half})
                corners.push_back(TVector3{centre.x + dx, centre.y + dy, centre.z + dz});
    return corners;
}

TMatrix4 View(const TVector3& eye, const TVector3& target) {
    TMatrix4 view;
    // The up vector is +Y, so the eye must not sit exactly above or below the target, where the
    // view direction would be parallel to it.
    EXPECT_EQ(MatLookAt(view, eye, target, TVector3{0, 1, 0}), 0);
    return view;
}

TMatrix4 Perspective(float fov, float nearPlane, float farPlane) {
    TMatrix4 projection;
    EXPECT_EQ(MatPerspective(projection, fov, 0.75f, nearPlane, farPlane), 0);
    return projection;
}

TEST(ShadowFit, FittedProjectionHoldsTheFrustumAndABoxInsideItTightly) {
    struct Case {
        const char* Name;
        TVector3 Eye;
        TVector3 Target;
        float NearPlane;
        float FarPlane;
        TMatrix4 Light; // the light's view-projection
        TVector3 BoxCentre;
        float BoxHalf;
    };
    // The tiny z offset of the eye keeps the downward view from being parallel to the up vector.
    // Scaling instead of a perspective makes this a parallel light: 0.01 brings 100 units to the
    // edge at 1, and 0.005 brings a depth of 200 to 1.
    const TMatrix4 overhead = MatMultiply(View({0, 100, 0.01f}, {0, 0, 0}), MatScaling(0.01f, 0.01f, 0.005f));
    const TMatrix4 slanted = MatMultiply(View({60, 80, -40}, {0, 0, 0}), MatScaling(0.01f, 0.01f, 0.005f));
    // The spot light has a real perspective, so its w varies from point to point and the fit has
    // to hold after the division.
    const TMatrix4 spot = MatMultiply(View({-30, 60, -30}, {0, 0, 10}), Perspective(1.4f, 1.0f, 300.0f));
    const Case cases[] = {
        {"overhead light", {0, 5, -20}, {0, 0, 0}, 1.0f, 30.0f, overhead, {0, 0, 0}, 2.0f},
        {"slanted light", {3, 10, -15}, {0, 0, 5}, 2.0f, 40.0f, slanted, {0, 0, 5}, 3.0f},
        {"spot light", {10, 4, -10}, {0, 0, 0}, 0.5f, 20.0f, spot, {0, 1, 0}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TMatrix4 camera =
            MatMultiply(View(c.Eye, c.Target), Perspective(0.8f, c.NearPlane, c.FarPlane));
        const TShadowFit fit = FitShadowProjection(camera, c.Light, 1.0f, 1.0f);
        // A failed fit reports zero sizes with an identity matrix, so the checks below would say
        // nothing about fitting without this guard.
        ASSERT_GT(fit.Width, 0.0f);
        ASSERT_GT(fit.Height, 0.0f);
        // The left matrix is applied first: the fit works on points the light has already
        // projected, and swapping the two would break it.
        const TMatrix4 fitted = MatMultiply(c.Light, fit.Matrix);

        float largestX = 0.0f;
        float largestY = 0.0f;
        for (const TVector3& corner : FrustumCorners(camera)) {
            const TVector3 p = Project(fitted, corner);
            // The small excess over 1 absorbs float rounding, since corners that define the
            // rectangle land right on its edge.
            EXPECT_LE(std::fabs(p.x), 1.0001f);
            EXPECT_LE(std::fabs(p.y), 1.0001f);
            largestX = std::max(largestX, std::fabs(p.x));
            largestY = std::max(largestY, std::fabs(p.y));
        }
        // Tight: the frustum reaches the square's edges in both directions.
        EXPECT_NEAR(largestX, 1.0f, 1e-3f);
        EXPECT_NEAR(largestY, 1.0f, 1e-3f);

        for (const TVector3& corner : BoxCorners(c.BoxCentre, c.BoxHalf)) {
            const TVector3 seen = Project(camera, corner);
            ASSERT_LE(std::fabs(seen.x), 1.0f); // the box lies inside the camera's frustum
            ASSERT_LE(std::fabs(seen.y), 1.0f);
            const TVector3 p = Project(fitted, corner);
            // Strictly less than 1, unlike the frustum corners: the box lies within the frustum
            // and so must stay clear of the edge.
            EXPECT_LT(std::fabs(p.x), 1.0f);
            EXPECT_LT(std::fabs(p.y), 1.0f);
        }
    }
}

TEST(ShadowFit, HullIsARectangleThatEnclosesEveryPoint) {
    // Point sets seen through a light matrix that scales w by 2 (the projection divides it out).
    TMatrix4 light = MatIdentity();
    light.m[3][3] = 2.0f;
    const float c = std::cos(0.5235988f);
    const float s = std::sin(0.5235988f);
    auto turned = [&](float u, float v) {
        // Turns (u, v) by 30 degrees, moves it by (1, 2) and doubles it to cancel the light's w of
        // 2. For example, turned(0, 0) is (2, 4, 7), which projects to (1, 2). The constant z must
        // not affect the hull.
        return TVector3{2.0f * (1.0f + u * c - v * s), 2.0f * (2.0f + u * s + v * c), 7.0f};
    };
    struct Case {
        const char* Name;
        std::vector<TVector3> Points;
    };
    const Case cases[] = {
        {"turned rectangle with inner points",
         {turned(-1.0f, 0.5f), turned(-2, -1), turned(0.5f, -0.2f), turned(2, -1), turned(2, 1), turned(0, 0),
          turned(-2, 1)}},
        {"triangle", {{0, 0, 0}, {6, 0, 0}, {2, 5, 0}}},
        {"cloud",
         {{1, 1, 0}, {-3, 2, 0}, {4, -2, 0}, {0, 6, 0}, {-1, -5, 0}, {2, 2, 0}, {5, 3, 0}, {-4, -1, 0}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        const TLightHull hull =
            ComputeLightHull(k.Points.data(), static_cast<int32_t>(k.Points.size()), light);
        // Right angles at c2 and c4.
        const TVector2 side12 = Vec2Sub(hull[1], hull[0]);
        const TVector2 side23 = Vec2Sub(hull[2], hull[1]);
        const TVector2 side34 = Vec2Sub(hull[3], hull[2]);
        const TVector2 side41 = Vec2Sub(hull[0], hull[3]);
        EXPECT_NEAR(side12.x * side23.x + side12.y * side23.y, 0.0f, 1e-3f);
        EXPECT_NEAR(side34.x * side41.x + side34.y * side41.y, 0.0f, 1e-3f);
        const TShadowFit fit = BuildLightFitMatrix(hull[0], hull[1], hull[2], hull[3]);
        // The product is zero if either side collapses, so one check covers both sizes.
        ASSERT_GT(fit.Width * fit.Height, 0.0f);
        const TMatrix4 fitted = MatMultiply(light, fit.Matrix);
        // Inner points are tested as well as outer ones: the rectangle has to enclose the whole
        // set, whatever order the points come in.
        for (const TVector3& p : k.Points) {
            const TVector3 q = Project(fitted, p);
            EXPECT_LE(std::fabs(q.x), 1.0001f);
            EXPECT_LE(std::fabs(q.y), 1.0001f);
        }
    }
}

TEST(ShadowFit, HullOfTwoPointsIsTheirSegmentWithHalfItsLengthAside) {
    // One candidate: A and B are the points, the perpendicular CD starts at their midpoint with half
    // their distance, and no other point stretches it.
    const TVector3 points[2] = {{0, 0, 0}, {4, 0, 0}};
    const TLightHull hull = ComputeLightHull(points, 2, MatIdentity());
    const TVector2 expected[4] = {{0, 0}, {4, 0}, {4, -2}, {0, -2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(hull[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(hull[i].y, expected[i].y) << i;
    }
    const TShadowFit fit = BuildLightFitMatrix(hull[0], hull[1], hull[2], hull[3]);
    // Width is the length from c4 to c1, here 2, and Height the length from c1 to c2, here 4.
    // Mixing them up would swap these values.
    EXPECT_FLOAT_EQ(fit.Width, 2.0f);
    EXPECT_FLOAT_EQ(fit.Height, 4.0f);
    // The centre (2, -1) goes to the origin, c4-c1 onto x mirrored, c1 and c2 onto y = -1 and 1.
    const TVector3 centre = Vec3Transform(TVector3{2, -1, 0}, fit.Matrix);
    EXPECT_NEAR(centre.x, 0.0f, 1e-6f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-6f);
    const TVector3 first = Vec3Transform(TVector3{0, 0, 0}, fit.Matrix);
    const TVector3 second = Vec3Transform(TVector3{4, 0, 0}, fit.Matrix);
    EXPECT_NEAR(first.x, -1.0f, 1e-6f);
    EXPECT_NEAR(second.x, -1.0f, 1e-6f);
    // Only the distance is checked, so c1 and c2 may take either end of the y range.
    EXPECT_NEAR(std::fabs(first.y - second.y), 2.0f, 1e-6f);
}

TEST(ShadowFit, DegenerateInputsGiveAZeroHullAndAnIdentityFit) {
    // Coinciding points give no direction for a side, so three of them are as degenerate as one.
    const TVector3 same[3] = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
    struct Case {
        const char* Name;
        const TVector3* Points;
        int32_t Count;
    };
    const Case cases[] = {
        {"no point", same, 0},
        {"one point", same, 1},
        {"one place three times", same, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TLightHull hull = ComputeLightHull(c.Points, c.Count, MatIdentity());
        for (const TVector2& corner : hull) {
            EXPECT_EQ(corner.x, 0.0f);
            EXPECT_EQ(corner.y, 0.0f);
        }
        const TShadowFit fit = BuildLightFitMatrix(hull[0], hull[1], hull[2], hull[3]);
        // Zero sizes mark the failed fit, while the identity matrix leaves points unchanged if it
        // is applied anyway.
        EXPECT_EQ(fit.Width, 0.0f);
        EXPECT_EQ(fit.Height, 0.0f);
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(fit.Matrix.m[r][k], r == k ? 1.0f : 0.0f);
    }
}

TEST(ShadowFit, HullTooLargeFallsBackToZero) {
    // Two sides of 5000 exceed what the hull search accepts. It then returns the same zeros as for
    // degenerate input, not a partial rectangle.
    const TVector3 points[3] = {{0, 0, 0}, {5000, 0, 0}, {0, 5000, 0}};
    const TLightHull hull = ComputeLightHull(points, 3, MatIdentity());
    for (const TVector2& corner : hull) {
        EXPECT_EQ(corner.x, 0.0f);
        EXPECT_EQ(corner.y, 0.0f);
    }
}

TEST(ShadowFit, ShadowTextureMatrixMapsClipSpaceToTexelsWithHalfATexelOffset) {
    struct Case {
        const char* Name;
        TMatrix4 Input;
        int32_t Size;
        TVector3 Point;
        TVector3 Expected;
    };
    // Half a texel in texture coordinates, where the full width of 1024 texels is 1.
    const float half1024 = 0.5f / 1024.0f;
    // The mapping is u = x/2 + 0.5 + 0.5/size and v = -y/2 + 0.5 + 0.5/size, with depth unchanged.
    // The flipped y puts (-1, 1) at the top-left texel's centre. With the scaling by 2, (0.5, 0.5)
    // first becomes (1, 1) and then lands on (1 + half, half). Size 0 must drop the offset instead
    // of dividing by zero.
    const Case cases[] = {
        {"top-left corner", MatIdentity(), 1024, {-1, 1, 0.25f}, {half1024, half1024, 0.25f}},
        {"bottom-right corner", MatIdentity(), 1024, {1, -1, 0.5f}, {1 + half1024, 1 + half1024, 0.5f}},
        {"centre", MatIdentity(), 2048, {0, 0, 0}, {0.5f + 0.25f / 1024.0f, 0.5f + 0.25f / 1024.0f, 0}},
        {"input applied first", MatScaling(2, 2, 1), 1024, {0.5f, 0.5f, 1}, {1 + half1024, half1024, 1}},
        {"no size, no offset", MatIdentity(), 0, {1, 1, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TVector3 p = Project(ShadowTextureMatrix(c.Input, c.Size), c.Point);
        EXPECT_FLOAT_EQ(p.x, c.Expected.x);
        EXPECT_FLOAT_EQ(p.y, c.Expected.y);
        EXPECT_FLOAT_EQ(p.z, c.Expected.z);
    }
}

} // namespace
