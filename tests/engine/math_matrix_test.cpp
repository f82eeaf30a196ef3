/*
 * Pins down the conventions of the matrix and vector library with small hand-worked cases.
 * Translations sit in the fourth column, yet MatMultiply applies its first argument first, and
 * MatRotationAxis turns the opposite way to the X, Y and Z rotations. Views are left-handed and
 * projected depth runs from 0 to 1. Failure is tested as well: MatInverse then gives the identity,
 * while MatPerspective leaves its output alone. Later tests build on the earlier rules, up to
 * turning a screen point back into world positions through an inverted view and projection.
 */
#include "engine/math_matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// A quarter of a full turn, which is pi / 2.
constexpr float kQuarter = std::numbers::pi_v<float> / 2.0f;
constexpr float kEps = 1e-5f;

void ExpectVecNear(const TVector3& actual, const TVector3& expected, float eps = kEps) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

// The tolerance leaves room for rounding in chained products; callers pass 0 where the elements
// must match exactly.
void ExpectMatNear(const TMatrix4& actual, const TMatrix4& expected, float eps = 1e-4f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], eps) << "element [" << r << "][" << c << "]";
}

TEST(MathScalars, EdgeValues) {
    struct Case {
        const char* name;
        long double actual;
        long double expected;
    };
    // The whole-number exponents matter for negative bases: -2 to the third is -8. INT32_MIN has
    // no positive counterpart in 32 bits, so the exponent cannot simply be negated; base 1 keeps
    // the expected result at 1.
    const Case cases[] = {
        {"ArcTan2F takes y first", ArcTan2F(1, 0), std::numbers::pi_v<long double> / 2},
        {"ArcTan2F third quadrant", ArcTan2F(-1, -1), -3 * std::numbers::pi_v<long double> / 4},
        {"ArcCosF of -1", ArcCosF(-1), std::numbers::pi_v<long double>},
        {"ArcCosF of 0.5", ArcCosF(0.5L), std::numbers::pi_v<long double> / 3},
        {"PowerF negative base whole exponent", PowerF(-2, 3), -8},
        {"PowerF zero to zero", PowerF(0, 0), 1},
        {"PowerF zero to positive", PowerF(0, 2.5L), 0},
        {"PowerF negative whole exponent", PowerF(2, -2), 0.25L},
        {"PowerF fraction", PowerF(9, 0.5L), 3},
        {"IntPowerF zero power", IntPowerF(7, 0), 1},
        {"IntPowerF negative power", IntPowerF(2, -3), 0.125L},
        {"IntPowerF most negative power", IntPowerF(1, INT32_MIN), 1},
        {"SignF positive", SignF(0.1L), 1},
        {"SignF negative", SignF(-3), -1},
        {"SignF zero", SignF(0), 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(static_cast<double>(c.actual), static_cast<double>(c.expected), 1e-12) << c.name;
    // The exponent is not a whole number, so the result is NaN and not the real cube root -2. It
    // stands outside the table because NaN is not near any number.
    EXPECT_TRUE(std::isnan(PowerF(-8, 1.0L / 3)));
}

TEST(MathVectors, AngleToVec2PutsTheSineInX) {
    // Angle 0 points along +y and grows toward +x, giving (sin, cos) where the usual order is
    // (cos, sin).
    TVector2 v = AngleToVec2(0.0f);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 1.0f);
    v = AngleToVec2(kQuarter);
    EXPECT_NEAR(v.x, 1.0f, kEps);
    EXPECT_NEAR(v.y, 0.0f, kEps);
}

TEST(MathVectors, CrossFollowsTheComponentFormula) {
    ExpectVecNear(Vec3Cross(Vec3Make(1, 0, 0), Vec3Make(0, 1, 0)), Vec3Make(0, 0, 1));
    // Worked out: 3*7 - 4*6 = -3, 4*5 - 2*7 = 6 and 2*6 - 3*5 = -3.
    ExpectVecNear(Vec3Cross(Vec3Make(2, 3, 4), Vec3Make(5, 6, 7)), Vec3Make(-3, 6, -3));
}

TEST(MathMatrices, ProductAppliesTheFirstArgumentFirst) {
    struct Case {
        const char* name;
        TMatrix4 first;
        TMatrix4 second;
        TVector3 point;
        TVector3 expected;
    };
    // The rows come in swapped pairs whose results differ, so a reversed product cannot pass.
    // Moving (1, 1, 1) by one and then scaling gives (2*2, 2*3, 2*4) = (4, 6, 8); scaling first
    // gives (2+1, 3+1, 4+1) = (3, 4, 5).
    const Case cases[] = {
        {"move then turn", MatTranslation(1, 0, 0), MatRotationZ(kQuarter), {0, 0, 0}, {0, 1, 0}},
        {"turn then move", MatRotationZ(kQuarter), MatTranslation(1, 0, 0), {0, 0, 0}, {1, 0, 0}},
        {"scale then move", MatScaling(2, 3, 4), MatTranslation(1, 1, 1), {1, 1, 1}, {3, 4, 5}},
        {"move then scale", MatTranslation(1, 1, 1), MatScaling(2, 3, 4), {1, 1, 1}, {4, 6, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectVecNear(Vec3Transform(c.point, MatMultiply(c.first, c.second)), c.expected);
        // The same as applying the two one after the other.
        ExpectVecNear(Vec3Transform(Vec3Transform(c.point, c.first), c.second), c.expected);
    }
}

TEST(MathMatrices, TranslationLiesInTheFourthColumn) {
    TMatrix4 t = MatTranslation(10, 0, 0);
    EXPECT_EQ(t.m[0][3], 10.0f);
    ExpectVecNear(Vec3Transform(Vec3Make(1, 2, 3), t), Vec3Make(11, 2, 3));
    // With w = 0 the fourth column is multiplied away; with w = 1, x would be 11.
    TVector4 v = Vec4Transform(Vec4Make(1, 2, 3, 0), t); // a direction is not moved
    EXPECT_EQ(v.x, 1.0f);
    // Transposes in place, so the 10 moves from [0][3] to [3][0].
    MatTranspose(t);
    EXPECT_EQ(t.m[3][0], 10.0f);
    EXPECT_EQ(t.m[0][3], 0.0f);
}

TEST(MathMatrices, RotationSenses) {
    struct Case {
        const char* name;
        TMatrix4 matrix;
        TVector3 point;
        TVector3 expected;
    };
    // A positive angle takes x to y, y to z and z to x in the single-axis functions.
    // MatRotationAxis turns the other way for the same angle, so replacing one by the other needs
    // a change of sign.
    const Case cases[] = {
        {"Z quarter turn", MatRotationZ(kQuarter), {1, 0, 0}, {0, 1, 0}},
        {"X quarter turn", MatRotationX(kQuarter), {0, 1, 0}, {0, 0, 1}},
        {"Y quarter turn", MatRotationY(kQuarter), {0, 0, 1}, {1, 0, 0}},
        {"axis z turns the other way", MatRotationAxis({0, 0, 1}, kQuarter), {1, 0, 0}, {0, -1, 0}},
        {"axis x turns the other way", MatRotationAxis({1, 0, 0}, kQuarter), {0, 1, 0}, {0, 0, -1}},
        {"axis is normalised", MatRotationAxis({0, 0, 5}, kQuarter), {1, 0, 0}, {0, -1, 0}},
        {"diagonal axis keeps the axis", MatRotationAxis({1, 1, 1}, 1.0f), {2, 2, 2}, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectVecNear(Vec3Transform(c.point, c.matrix), c.expected);
    }
    // An angle without special symmetry, compared element by element, confirms the opposite sense
    // for the whole matrix.
    ExpectMatNear(MatRotationAxis({1, 0, 0}, 0.7f), MatRotationX(-0.7f), 1e-6f);
}

TEST(MathMatrices, DeterminantExpandsAlongTheFirstRow) {
    EXPECT_NEAR(MatDeterminant(MatScaling(2, 3, 4)), 24.0f, kEps);
    TMatrix4 m = MatMultiply(MatScaling(2, 3, 4), MatRotationAxis({1, 2, 3}, 0.4f));
    // A rotation has determinant 1, so the product keeps the 2 * 3 * 4 = 24 of the scaling.
    EXPECT_NEAR(MatDeterminant(m), 24.0f, 1e-4f);
    // 1*(50 - 48) - 2*(40 - 42) + 3*(32 - 35) = 2 + 4 - 9 = -3.
    EXPECT_NEAR(MatDet3({1, 2, 3, 4, 5, 6, 7, 8, 10}), -3.0f, kEps);
    // Leaves out row 3 and column 0. Swapping the two indices would drop the translation column,
    // so the 7, 8 and 9 also fix the argument order.
    TMatrix3Rows minor = MatMinor3(MatTranslation(7, 8, 9), 3, 0);
    EXPECT_EQ(minor, (TMatrix3Rows{0, 0, 7, 1, 0, 8, 0, 1, 9}));
}

TEST(MathMatrices, InverseTable) {
    TMatrix4 view;
    ASSERT_EQ(MatLookAt(view, {1, 2, -5}, {0, 0, 0}, {0, 1, 0}), 0);
    TMatrix4 projection;
    ASSERT_EQ(MatPerspective(projection, 0.7853982f, 0.75f, 1.0f, 100.0f), 0);
    TMatrix4 singularGeneral = projection;
    // This was the only non-zero element of its row, so the matrix becomes singular while its last
    // row stays that of a projection.
    singularGeneral.m[1][1] = 0.0f;
    struct Case {
        const char* name;
        TMatrix4 matrix;
        bool invertible;
    };
    // A small determinant alone must not count as singular: the tiny uniform scale has about 1e-9
    // and still inverts. The last row is refused for another reason, as 1 / 1e-40 is beyond the
    // largest float, about 3.4e38.
    const Case cases[] = {
        {"affine rigid", MatMultiply(MatRotationAxis({1, 2, 3}, 0.3f), MatTranslation(4, -5, 6)), true},
        {"affine scaled", MatMultiply(MatScaling(2, 0.5f, 3), MatTranslation(1, 2, 3)), true},
        {"general", MatMultiply(view, projection), true},
        {"singular general", singularGeneral, false},
        {"singular affine", MatMultiply(MatScaling(1, 0, 1), MatTranslation(1, 2, 3)), false},
        {"small uniform scale", MatScaling(0.004f, 0.004f, 0.004f), true},
        {"tiny uniform scale", MatMultiply(MatScaling(1e-3f, 1e-3f, 1e-3f), MatTranslation(1, 2, 3)), true},
        {"inverse beyond float", MatScaling(1e-40f, 1, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMatrix4 inverse;
        win32::HRESULT hr = MatInverse(inverse, c.matrix);
        if (c.invertible) {
            EXPECT_EQ(hr, 0);
            ExpectMatNear(MatMultiply(c.matrix, inverse), MatIdentity());
        } else {
            EXPECT_EQ(hr, win32::E_INVALIDARG);
            // On failure the output must be exactly the identity, not a half-finished inverse.
            ExpectMatNear(inverse, MatIdentity(), 0.0f);
        }
    }
    TMatrix4 inverse;
    ASSERT_EQ(MatInverse(inverse, MatScaling(0.001f, 0.001f, 0.001f)), 0);
    EXPECT_NEAR(inverse.m[0][0], 1000.0f, 0.01f);
    EXPECT_NEAR(inverse.m[2][2], 1000.0f, 0.01f);
}

TEST(MathMatrices, LookAtIsLeftHanded) {
    TMatrix4 view;
    ASSERT_EQ(MatLookAt(view, {0, 0, -5}, {0, 0, 0}, {0, 1, 0}), 0);
    // The eye is at z = -5 looking toward +z, so the origin lies 5 in front and gets a positive z;
    // a right-handed view would give -5.
    ExpectVecNear(Vec3Transform({0, 0, 0}, view), {0, 0, 5});
    ExpectVecNear(Vec3Transform({1, 0, 0}, view), {1, 0, 5});
    ExpectVecNear(Vec3Transform({0, 1, 0}, view), {0, 1, 5});
}

TEST(MathMatrices, LookAtWithUpAlongTheViewTakesUpFromZ) {
    TMatrix4 view;
    ASSERT_EQ(MatLookAt(view, {0, 10, 0}, {0, 0, 0}, {0, 1, 0}), 0);
    // Looking straight down leaves no usable part of the given up vector, so z takes its place.
    // Row 1 holds up and row 0 right, which is up x forward = (0, 0, 1) x (0, -1, 0) = (1, 0, 0).
    ExpectVecNear({view.m[1][0], view.m[1][1], view.m[1][2]}, {0, 0, 1});
    ExpectVecNear({view.m[0][0], view.m[0][1], view.m[0][2]}, {1, 0, 0});
    ExpectVecNear(Vec3Transform({0, 0, 0}, view), {0, 0, 10});
    // Looking along z with up along z falls back to (0, 1, 0).
    ASSERT_EQ(MatLookAt(view, {0, 0, 0}, {0, 0, 3}, {0, 0, 2}), 0);
    ExpectVecNear({view.m[1][0], view.m[1][1], view.m[1][2]}, {0, 1, 0});
}

TEST(MathMatrices, LookAtAtTheEyeFails) {
    TMatrix4 view = MatIdentity();
    // Eye and target coincide, so there is no view direction to normalise.
    EXPECT_EQ(MatLookAt(view, {1, 1, 1}, {1, 1, 1}, {0, 1, 0}), win32::E_INVALIDARG);
}

TEST(MathMatrices, PerspectiveMapsNearToZeroAndFarToOne) {
    TMatrix4 p;
    ASSERT_EQ(MatPerspective(p, kQuarter, 0.75f, 2.0f, 50.0f), 0);
    // Depth is only meaningful after the division by w; the 1 in [3][2] checked below is what
    // brings z into w.
    auto depth = [&](float z) {
        TVector4 v = Vec4Transform({0, 0, z, 1}, p);
        return v.z / v.w;
    };
    EXPECT_NEAR(depth(2.0f), 0.0f, kEps);
    EXPECT_NEAR(depth(50.0f), 1.0f, kEps);
    // The vertical scale is 1 / tan(45 degrees) = 1 and the horizontal one is 0.75 times that, so
    // the ratio passed in is height over width.
    EXPECT_NEAR(p.m[0][0], 0.75f, kEps);
    EXPECT_NEAR(p.m[1][1], 1.0f, kEps);
    EXPECT_EQ(p.m[3][2], 1.0f);
}

TEST(MathMatrices, PerspectiveRefusesDegenerateInputAndKeepsOut) {
    struct Case {
        const char* name;
        float fov, nearPlane, farPlane;
    };
    // Equal planes make the depth range zero, and a zero field of view has no finite scale.
    const Case cases[] = {{"near equals far", kQuarter, 5, 5}, {"zero field of view", 0, 1, 100}};
    for (const Case& c : cases) {
        // A recognisable matrix shows that a refused call writes nothing to its output.
        TMatrix4 out = MatTranslation(7, 7, 7);
        EXPECT_EQ(MatPerspective(out, c.fov, 1.0f, c.nearPlane, c.farPlane), win32::E_INVALIDARG) << c.name;
        ExpectMatNear(out, MatTranslation(7, 7, 7), 0.0f);
    }
}

TEST(MathMatrices, PackedNormalValues) {
    struct Case {
        TVector3 v;
        uint8_t x, y, z;
    };
    // Each normalised component is stored as 127 + 127 * value, rounded: (3, 4, 0) becomes (0.6,
    // 0.8, 0), then 203.2 and 228.6, stored as 203 and 229. A zero vector, or one as short as
    // 1e-8, has no direction and is stored as (0, -1, 0).
    const Case cases[] = {
        {{0, 0, 0}, 127, 0, 127},       {{0, 0, 1}, 127, 127, 254},   {{0, 0, -1}, 127, 127, 0},
        {{-0.0f, 0, 3}, 127, 127, 254}, {{1e-8f, 0, 0}, 127, 0, 127}, {{3, 4, 0}, 203, 229, 127},
        {{1, 1, 0}, 217, 217, 127},     {{-1, -1, 0}, 37, 37, 127},
    };
    for (const Case& c : cases) {
        uint8_t x, y, z;
        PackNormal(c.v, x, y, z);
        EXPECT_EQ(x, c.x) << c.v.x << "," << c.v.y << "," << c.v.z;
        EXPECT_EQ(y, c.y) << c.v.x << "," << c.v.y << "," << c.v.z;
        EXPECT_EQ(z, c.z) << c.v.x << "," << c.v.y << "," << c.v.z;
    }
    ExpectVecNear(UnpackNormal(127, 0, 127), {0, -1, 0});
    ExpectVecNear(UnpackNormal(127, 127, 254), {0, 0, 1});
}

TEST(MathMatrices, ScreenToRayGivesTheNearAndFarPlanePoints) {
    TMatrix4 view, projection, inverse;
    ASSERT_EQ(MatLookAt(view, {0, 0, -10}, {0, 0, 0}, {0, 1, 0}), 0);
    ASSERT_EQ(MatPerspective(projection, kQuarter, 1.0f, 1.0f, 100.0f), 0);
    ASSERT_EQ(MatInverse(inverse, MatMultiply(view, projection)), 0);
    // The same points are expected for both pairs, so the result must not depend on a and b.
    for (auto [a, b] : {std::pair{1.0f, 1.0f}, std::pair{2.0f, 5.0f}}) {
        TVector3 nearPoint, farPoint;
        ScreenToRay({0, 0}, inverse, a, b, nearPoint, farPoint);
        // From the eye at z = -10, the near plane at distance 1 lies at z = -9 and the far plane
        // at distance 100 at z = 90.
        ExpectVecNear(nearPoint, {0, 0, -9}, 1e-3f);
        ExpectVecNear(farPoint, {0, 0, 90}, 1e-2f);
        // The right edge at a quarter-turn field of view: x equals the distance from the eye.
        ScreenToRay({1, 0}, inverse, a, b, nearPoint, farPoint);
        ExpectVecNear(nearPoint, {1, 0, -9}, 1e-3f);
    }
}

} // namespace
