/*
 * Checks line, plane and 2D segment routines, and the conversion between rigid matrices and dual
 * quaternions, against values worked out by hand. The intersection tests look at both the return
 * value and the output point, since several of them fix what is written on a miss. The dual
 * quaternion tests send a matrix through MatToDualQuat and back through DualQuatToMat, then use
 * the same pair to judge blends by the pose they decode to.
 */
#include "engine/dual_quat.h"
#include "engine/intersections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr float kEps = 1e-5f;

void ExpectVecNear(const TVector3& actual, const TVector3& expected, float eps = kEps) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

void ExpectVec4Near(const TVector4& actual, const TVector4& expected, float eps = kEps) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
    EXPECT_NEAR(actual.w, expected.w, eps);
}

TEST(Intersections, LineAndPlaneTable) {
    // The plane y = 0 in equation form.
    struct Case {
        const char* name;
        bool segment;
        TVector3 start, direction;
        bool hit;
        TVector3 expected;
    };
    // On y = 0 the line parameter is -start.y / direction.y. The first row gives 5/10 = 0.5, the
    // second exactly 1, which still counts as a hit, and the third 5/4 = 1.25, past the end. The
    // ray has no such limits: it accepts -5/4, which the segment with the same numbers refuses.
    const Case cases[] = {
        {"segment reaching the plane", true, {0, 5, 0}, {0, -10, 0}, true, {0, 0, 0}},
        {"segment ending at the plane", true, {1, 5, 2}, {0, -5, 0}, true, {1, 0, 2}},
        {"segment short of the plane", true, {0, 5, 0}, {0, -4, 0}, false, {0, 0, 0}},
        {"segment pointing away", true, {0, 5, 0}, {0, 4, 0}, false, {0, 0, 0}},
        {"segment parallel", true, {0, 5, 0}, {1, 0, 0}, false, {0, 0, 0}},
        {"ray behind the start", false, {0, 5, 0}, {0, 4, 0}, true, {0, 0, 0}},
        {"ray slanted", false, {0, 2, 0}, {1, -1, 0}, true, {2, 0, 0}},
        {"ray nearly parallel", false, {0, 5, 0}, {1, 1e-8f, 0}, false, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The nines are a marker: a miss must overwrite them with zeros, not leave the output as
        // it was.
        TVector3 out{9, 9, 9};
        bool hit = c.segment ? SegmentPlaneIntersect(c.start, c.direction, out, 0, 1, 0, 0)
                             : RayPlaneEquation(c.start, c.direction, out, 0, 1, 0, 0);
        EXPECT_EQ(hit, c.hit);
        ExpectVecNear(out, c.expected);
    }
}

TEST(Intersections, PlanesThroughThreePoints) {
    // The plane y = 1 through three points.
    TVector3 p0{0, 1, 0}, p1{1, 1, 0}, p2{0, 1, 1};
    TVector3 out;
    // The first routine takes a second point on the line, the second a direction. Here the points
    // differ by (0, -1, 0), so y = 1 is reached from y = 5 after four such steps.
    EXPECT_TRUE(RayPlaneByTriangle(p0, p1, p2, {3, 5, 4}, {3, 4, 4}, out));
    ExpectVecNear(out, {3, 1, 4});
    EXPECT_TRUE(RayPlaneIntersect(p0, p1, p2, {3, 5, 4}, {0, 2, 0}, out)); // behind the start
    ExpectVecNear(out, {3, 1, 4});
    EXPECT_FALSE(RayPlaneIntersect(p0, p1, p2, {3, 5, 4}, {1, 0, 0}, out));
    ExpectVecNear(out, {0, 0, 0});
    // Two points at the same height give a direction parallel to the plane.
    EXPECT_FALSE(RayPlaneByTriangle(p0, p1, p2, {3, 5, 4}, {4, 5, 4}, out));
}

TEST(Intersections, PlaneDistanceIsPositiveOppositeTheNormal) {
    TVector3 p0{0, 0, 0}, p1{1, 0, 0}, p2{0, 0, 1}; // normal (0, -1, 0)
    // (0, 2, 0) lies against the normal (0, -1, 0) and so measures +2; the next point lies on the
    // normal's side and measures -3.
    EXPECT_NEAR(PlaneDistance(p0, p1, p2, {0, 2, 0}), 2.0f, kEps);
    EXPECT_NEAR(PlaneDistance(p0, p1, p2, {5, -3, 7}), -3.0f, kEps);
}

TEST(Intersections, LineIntersect2D) {
    TVector2 out{9, 9};
    EXPECT_TRUE(LineIntersect2D({0, 0}, {1, 0}, {0.5f, -1}, {0.5f, 1}, out));
    EXPECT_NEAR(out.x, 0.5f, kEps);
    EXPECT_NEAR(out.y, 0.0f, kEps);
    // The lines y = x and x + y = 4 meet at (2, 2), at parameter 2 on each, so neither pair of
    // points limits the result.
    EXPECT_TRUE(LineIntersect2D({0, 0}, {1, 1}, {4, 0}, {3, 1}, out)); // beyond both segments
    EXPECT_NEAR(out.x, 2.0f, kEps);
    EXPECT_NEAR(out.y, 2.0f, kEps);
    // Both directions are multiples of (1, 1), so the lines are parallel.
    EXPECT_FALSE(LineIntersect2D({0, 0}, {1, 1}, {0, 1}, {2, 3}, out));
}

TEST(Intersections, ProjectOnSegment2DCodes) {
    struct Case {
        TVector2 p;
        TVector2 foot;
        int32_t code;
    };
    const Case cases[] = {
        {{-1, 1}, {-1, 0}, SegmentFootBeforeA},
        {{1, -3}, {1, 0}, SegmentFootInside},
        {{2, 5}, {2, 0}, SegmentFootInside},
        {{3, 1}, {3, 0}, SegmentFootPastB},
    };
    for (const Case& c : cases) {
        TVector2 foot;
        int32_t code = -1;
        // The foot is not clamped to the segment: (3, 1) projects to (3, 0) at parameter 1.5. A
        // foot exactly on the end, parameter 1, still counts as inside.
        ProjectOnSegment2D({0, 0}, {2, 0}, c.p, foot, code);
        EXPECT_EQ(code, c.code) << c.p.x << "," << c.p.y;
        EXPECT_NEAR(foot.x, c.foot.x, kEps);
        EXPECT_NEAR(foot.y, c.foot.y, kEps);
    }
}

TEST(DualQuaternions, IdentityRoundTrip) {
    TDualQuat q = MatToDualQuat(MatIdentity());
    ExpectVec4Near(q.Real, {0, 0, 0, 1}, 0.0f);
    ExpectVec4Near(q.Dual, {0, 0, 0, 0}, 0.0f);
    TMatrix4 m = DualQuatToMat(q);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m.m[r][c], r == c ? 1.0f : 0.0f);
}

TEST(DualQuaternions, RigidMatricesRoundTrip) {
    const float pi = std::numbers::pi_v<float>;
    // Half turns have a trace of -1 and take the branch on the largest diagonal element.
    const TMatrix4 rotations[] = {
        MatRotationZ(0.5f),
        MatRotationAxis({1, 2, 3}, 2.0f),
        MatRotationX(pi),
        MatRotationY(pi),
        MatRotationZ(pi),
        MatRotationAxis({1, 1, 0}, 3.0f),
        MatRotationAxis({0, 1, 3}, -2.9f),
    };
    // The first two rotations have positive traces, about 2.76 and 0.17. Each half turn puts the
    // largest diagonal element on a different axis. The last two have negative traces without
    // being exact half turns, for example 1 + 2cos(3) = -0.98.
    for (const TMatrix4& rotation : rotations) {
        // The rotation is applied first, so the translation reaches the fourth column unturned.
        TMatrix4 m = MatMultiply(rotation, MatTranslation(3, -4, 5));
        TDualQuat q = MatToDualQuat(m);
        EXPECT_NEAR(Vec4Dot(q.Real, q.Real), 1.0f, 1e-5f);
        TMatrix4 back = DualQuatToMat(q);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(back.m[r][c], m.m[r][c], 1e-4f) << "element [" << r << "][" << c << "]";
    }
}

TEST(DualQuaternions, BlendTakesTheShorterArc) {
    TDualQuat q = MatToDualQuat(MatMultiply(MatRotationY(0.8f), MatTranslation(1, 2, 3)));
    TDualQuat negated{Vec4Scale(q.Real, -1), Vec4Scale(q.Dual, -1)};
    // Negating both parts leaves the pose the same, yet a plain average of q and -q would be zero.
    // The blend has to flip one side first, which gives q back.
    TDualQuat blend = DualQuatBlend(q, negated, 0.5f);
    ExpectVec4Near(blend.Real, q.Real);
    ExpectVec4Near(blend.Dual, q.Dual);

    // Between two nearby poses the blend lies half-way, on both parts.
    TDualQuat a = MatToDualQuat(MatTranslation(0, 0, 0));
    TDualQuat b = MatToDualQuat(MatTranslation(4, 0, 0));
    TMatrix4 half = DualQuatToMat(DualQuatBlend(a, b, 0.5f));
    EXPECT_NEAR(half.m[0][3], 2.0f, kEps);
    // Toward a pose stored with the opposite sign, the blend still moves toward it.
    TDualQuat bNegated{Vec4Scale(b.Real, -1), Vec4Scale(b.Dual, -1)};
    half = DualQuatToMat(DualQuatBlend(a, bNegated, 0.5f));
    EXPECT_NEAR(half.m[0][3], 2.0f, kEps);
}

} // namespace
