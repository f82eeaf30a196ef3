// The arena camera and the shadow cascades, on the recording device.
#include "engine/math_matrix.h"
#include "game/arena/arena_scene.h"
#include "tests/game/arena/arena_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ArenaCameraTest = ArenaFixture;

// Tells whether a matrix is free of NaN and infinity, which a degenerate view or a division by
// zero would leave behind.
bool Finite(const TMatrix4& m) {
    for (const auto& row : m.m)
        for (float v : row)
            if (!std::isfinite(v))
                return false;
    return true;
}

// In fixed mode the angle is held between -1 and -0.26 and the distance between 0 and 10, while
// the target is replaced by (0, -1, 0). Zoom input counts 600 to a unit and is taken off the
// distance: -600 turns 5 into 6, -6000 would give 15 and stops at 10, and 6000 would give -5 and
// stops at 0. The input is used up, so it must read 0 afterwards.
TEST_F(ArenaCameraTest, FixedCameraClampsItsAngleTargetAndDistance) {
    struct Row {
        float AngleX;
        float Distance;
        int32_t Zoom;
        float WantAngle;
        float WantDistance;
    };
    const Row rows[] = {
        {0.0f, 5.0f, 0, -0.26f, 5.0f},    {-2.0f, 5.0f, 0, -1.0f, 5.0f},
        {-0.5f, 5.0f, 0, -0.5f, 5.0f},    {-0.5f, 5.0f, -6000, -0.5f, 10.0f},
        {-0.5f, 5.0f, 6000, -0.5f, 0.0f}, {-0.5f, 5.0f, -600, -0.5f, 6.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.AngleX) + " " + std::to_string(row.Zoom));
        SceneInfo.FixCamera = 1;
        SceneInfo.Angle_X = row.AngleX;
        SceneInfo.Distance = row.Distance;
        SceneInfo.ZoomInput = row.Zoom;
        SceneInfo.Target_pos = Vec3Make(4, 5, 6);
        UpdateArenaCamera(true, false);
        EXPECT_FLOAT_EQ(SceneInfo.Angle_X, row.WantAngle);
        EXPECT_FLOAT_EQ(SceneInfo.Distance, row.WantDistance);
        EXPECT_TRUE(Vec3Equal(SceneInfo.Target_pos, Vec3Make(0, -1, 0)));
        EXPECT_EQ(SceneInfo.ZoomInput, 0);
    }
}

// Runs the same checks in both modes. The angle and distance lie inside the fixed camera's limits,
// but the target set here survives only in the free pass, as the fixed camera puts its own in
// place.
TEST_F(ArenaCameraTest, EyeSitsAtTheCameraPositionAndTheSkyPointsUp) {
    for (bool fixed : {true, false}) {
        SceneInfo.FixCamera = fixed ? 1 : 0;
        SceneInfo.Angle_X = -0.7f;
        SceneInfo.Angle_Y = 1.1f;
        SceneInfo.Distance = 6.0f;
        SceneInfo.Target_pos = Vec3Make(1, -1, 2);
        UpdateArenaCamera(true, false);
        // The world position of the eye goes to the look-at's eye point (0, 0, -5) and on to the origin.
        const TVector3 eye = Vec3Transform(SceneInfo.CameraPos, SceneInfo.CameraMatrix);
        EXPECT_NEAR(eye.x, 0.0f, 1e-4f);
        EXPECT_NEAR(eye.y, 0.0f, 1e-4f);
        EXPECT_NEAR(eye.z, -5.0f, 1e-4f);
        const TVector3 up = Vec3Transform(Vec3Make(0, 1, 0), SceneInfo.CameraMatrix);
        // Subtracting the transformed origin removes the matrix's translation and leaves the
        // turned up direction alone.
        const TVector3 base = Vec3Transform(Vec3Make(0, 0, 0), SceneInfo.CameraMatrix);
        const TVector3 sky = Vec3Sub(up, base);
        EXPECT_NEAR(sky.x, SceneInfo.SkyVector.x, 1e-5f);
        EXPECT_NEAR(sky.y, SceneInfo.SkyVector.y, 1e-5f);
        EXPECT_NEAR(sky.z, SceneInfo.SkyVector.z, 1e-5f);
        TMatrix4 product = MatMultiply(SceneInfo.CameraMatrix, SceneInfo.InvCameraMatrix);
        EXPECT_NEAR(product.m[0][3], 0.0f, 1e-4f);
        EXPECT_NEAR(product.m[1][1], 1.0f, 1e-5f);
    }
}

TEST_F(ArenaCameraTest, FreeCameraZoomMovesTheEyeByTheZoomStepAlone) {
    SceneInfo.FixCamera = 0;
    SceneInfo.Angle_X = -0.6f;
    SceneInfo.Angle_Y = 0.4f;
    SceneInfo.Distance = 3.0f;
    SceneInfo.Target_pos = Vec3Make(0, -1, 0);
    // This first update settles the camera without zoom, so the difference from the next position
    // is the zoom step alone.
    UpdateArenaCamera(true, false);
    const TVector3 before = SceneInfo.CameraPos;
    SceneInfo.ZoomInput = 1200; // two units towards the scene
    UpdateArenaCamera(true, false);
    const TVector3 step = Vec3Sub(SceneInfo.CameraPos, before);
    const TVector3 forward = CameraZoomVector(1.0f);
    EXPECT_NEAR(Vec3Length(step), 2.0f, 1e-3f);
    // A step of length 2 whose dot product with the unit forward vector is also 2 must point
    // exactly along it; the length alone would accept a sideways move.
    EXPECT_NEAR(Vec3Dot(step, forward), 2.0f, 1e-3f);
    EXPECT_EQ(SceneInfo.ZoomInput, 0);
}

TEST_F(ArenaCameraTest, ZoomVectorTurnsWithTheCamera) {
    struct Row {
        float AngleX, AngleY;
        TVector3 Want;
    };
    const float quarter = 1.5707964f;
    // With no turn the vector lies along +z. A quarter turn of Angle_Y brings it to -x and a
    // quarter turn of Angle_X to +y, with the length of 2 kept.
    const Row rows[] = {
        {0, 0, {0, 0, 2}},
        {0, quarter, {-2, 0, 0}},
        {quarter, 0, {0, 2, 0}},
    };
    for (const Row& row : rows) {
        SceneInfo.Angle_X = row.AngleX;
        SceneInfo.Angle_Y = row.AngleY;
        const TVector3 v = CameraZoomVector(2.0f);
        EXPECT_NEAR(v.x, row.Want.x, 1e-5f);
        EXPECT_NEAR(v.y, row.Want.y, 1e-5f);
        EXPECT_NEAR(v.z, row.Want.z, 1e-5f);
    }
}

// LightHeight is an angle in degrees from the up axis: 0 is overhead, 90 level and 180 straight
// below. LightRotate turns the sun from +x at 0 to +z at 90, and has no effect overhead, which the
// row with 45 shows. The sun's distance is 500000 throughout.
TEST_F(ArenaCameraTest, SunPositionFollowsItsHeightAndRotation) {
    struct Row {
        int32_t Height, Rotate;
        TVector3 Want;
    };
    const Row rows[] = {
        {0, 45, {0, 500000, 0}},
        {90, 90, {0, 0, 500000}},
        {90, 0, {500000, 0, 0}},
        {180, 0, {0, -500000, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.Height) + " " + std::to_string(row.Rotate));
        SceneInfo.LightHeight = row.Height;
        SceneInfo.LightRotate = row.Rotate;
        // The second flag alone must refresh the sun and the cascades, without a camera update in
        // the same call.
        UpdateArenaCamera(false, true);
        EXPECT_NEAR(SceneInfo.SunPosition.x, row.Want.x, 1.0f);
        EXPECT_NEAR(SceneInfo.SunPosition.y, row.Want.y, 1.0f);
        EXPECT_NEAR(SceneInfo.SunPosition.z, row.Want.z, 1.0f);
        // The light's depth range reaches 130 to either side of the origin, from 499870 to 500130.
        // Floats of this size are about 0.03 apart, hence the wide tolerance.
        EXPECT_NEAR(SceneInfo.LightNear, 500000.0f - 130.0f, 0.1f);
        EXPECT_NEAR(SceneInfo.LightFar - SceneInfo.LightNear, 260.0f, 0.1f);
        // The sun on the up axis still gets a proper view: the origin lies straight ahead of it.
        EXPECT_TRUE(Finite(SceneInfo.LightView));
        const TVector3 origin = Vec3Transform(Vec3Make(0, 0, 0), SceneInfo.LightView);
        EXPECT_NEAR(origin.x, 0.0f, 0.5f);
        EXPECT_NEAR(origin.y, 0.0f, 0.5f);
        EXPECT_NEAR(origin.z, 500000.0f, 1.0f);
        for (const TShadowCascade& cascade : SceneInfo.Cascades) {
            EXPECT_TRUE(Finite(cascade.CropProjection));
            EXPECT_TRUE(Finite(cascade.TextureMatrix));
        }
        for (const char* name : {"Cascad1_XYdZ", "Cascad2_XYdZ", "Cascad3_XYdZ", "LightP"})
            for (float v : SceneVector(name))
                EXPECT_TRUE(std::isfinite(v)) << name;
    }
}

// The split distances of a shadow reach o.
std::array<float, 3> Splits(float o) {
    // Each split is the mean of a logarithmic and an even division of the depth from 0.1 to o. For
    // o = 130 the first split is about 0.55 + 21.65 = 22.2. The last one comes to o - 0.05, or
    // 129.95, not o itself.
    std::array<float, 3> s{};
    for (int i = 0; i < 3; ++i) {
        const double k = (i + 1) / 3.0;
        s[static_cast<size_t>(i)] =
            static_cast<float>(0.5 * 0.1 * std::pow(o / 0.1, k) + 0.5 * (o - 0.1) * k);
    }
    return s;
}

TEST_F(ArenaCameraTest, CascadesSplitTheDepthTheGroundReaches) {
    struct Row {
        const char* View;
        float AngleX;
        TVector3 Target;
        float Reach;
    };
    const Row rows[] = {
        // Looking up from above the plane y = -3: no corner ray meets it.
        {"up", 0.8f, {0, -5, 0}, 130.0f},
        // Looking straight down from 1.5 above the plane: every corner meets it within 2 units.
        {"down", -1.5707964f, {0, 6.5f, 0}, 3.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.View);
        // The free camera is needed here: the fixed one would pull the angle 0.8 back to -0.26 and
        // replace the row's target.
        SceneInfo.FixCamera = 0;
        SceneInfo.Angle_X = row.AngleX;
        SceneInfo.Angle_Y = 0.0f;
        SceneInfo.Distance = 0.0f;
        SceneInfo.Target_pos = row.Target;
        UpdateArenaCamera(true, true);
        const std::array<float, 3> want = Splits(row.Reach);
        EXPECT_FLOAT_EQ(SceneInfo.Cascades[0].Near, 0.1f);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(SceneInfo.Cascades[i].Far, want[i], want[i] * 1e-5f);
            if (i > 0) {
                // Each cascade begins exactly where the one before it ends, so no depth is left
                // without a shadow map.
                EXPECT_FLOAT_EQ(SceneInfo.Cascades[i].Near, SceneInfo.Cascades[i - 1].Far);
            }
        }
        const std::vector<float> d = SceneVector("d_Cascades");
        // Stops the test before d[2] and d[3] are read from a shorter vector.
        ASSERT_EQ(d.size(), 4u);
        EXPECT_FLOAT_EQ(d[2], SceneInfo.Cascades[2].Far);
        // The last component stays at the full 130 in both rows, even when the ground shortens the
        // cascades' reach to 3.
        EXPECT_FLOAT_EQ(d[3], 130.0f);
    }
}

TEST_F(ArenaCameraTest, AnOrdinaryViewSpreadsTheCascadesOverTheVisibleGround) {
    // The battle view: looking down at 35 degrees from 13 units; the far corners meet the plane y = -3
    // some 40 units ahead, well in front of the near plane whichever way its normal points.
    SceneInfo.FixCamera = 1;
    // Angle and distance lie within the fixed camera's limits, so the update keeps them as set.
    SceneInfo.Angle_X = -0.6f;
    SceneInfo.Distance = 8.0f;
    UpdateArenaCamera(true, true);
    // A reach of only 3, as in the straight-down view, would end the last cascade at 2.95 and miss
    // this bound.
    EXPECT_GT(SceneInfo.Cascades[2].Far, 20.0f);
    EXPECT_LT(SceneInfo.Cascades[2].Far, 130.0f);
    EXPECT_GT(SceneInfo.Cascades[1].Far, SceneInfo.Cascades[0].Far);
}

// Without blur the x and y parts are exactly zero and only the constant 0.05 remains in the third.
// With blur both must grow above zero, while the third may not fall below 0.05.
TEST_F(ArenaCameraTest, ShadowSofteningFollowsTheBlurAmount) {
    SceneInfo.FixCamera = 1;
    SceneInfo.Angle_X = -0.6f;
    SceneInfo.Distance = 8.0f;
    SceneInfo.ShadowBlur = 0;
    UpdateArenaCamera(true, true);
    for (const char* name : {"Cascad1_XYdZ", "Cascad2_XYdZ", "Cascad3_XYdZ"})
        EXPECT_EQ(SceneVector(name), (std::vector<float>{0, 0, 0.05f, 0})) << name;

    SceneInfo.ShadowBlur = 400;
    // The camera stays as the first call left it, so the blur amount is the only setting changed
    // between the two results.
    UpdateArenaCamera(false, true);
    const std::vector<float> c = SceneVector("Cascad1_XYdZ");
    ASSERT_EQ(c.size(), 4u);
    EXPECT_GT(c[0], 0.0f);
    EXPECT_GT(c[1], 0.0f);
    EXPECT_GE(c[2], 0.05f);
}

TEST_F(ArenaCameraTest, CascadeMatricesMapTheirSliceIntoTheShadowMap) {
    SceneInfo.FixCamera = 1;
    SceneInfo.Angle_X = -0.6f;
    SceneInfo.Angle_Y = 0.3f;
    SceneInfo.Distance = 8.0f;
    UpdateArenaCamera(true, true);
    // The world point the camera looks at (in camera space) lands inside cascade 2 or 3's map, and the
    // texture matrix of a cascade agrees with its crop projection.
    const TVector3 world = Vec3Make(0.0f, 0.0f, 0.0f);
    // The two matrices start from different spaces: the texture matrix takes a camera-space point,
    // while the crop projection follows the light's view of the world point. The same point is
    // therefore sent along both routes and compared.
    const TVector3 camera = Vec3Transform(world, SceneInfo.CameraMatrix);
    for (const TShadowCascade& cascade : SceneInfo.Cascades) {
        const TVector4 clip = Vec4Transform(Vec4Make(world.x, world.y, world.z, 1),
                                            MatMultiply(SceneInfo.LightView, cascade.CropProjection));
        const TVector4 tex = Vec4Transform(Vec4Make(camera.x, camera.y, camera.z, 1), cascade.TextureMatrix);
        // Clip coordinates from -1 to 1 become texture coordinates from 0 to 1, with y turned over
        // because texture rows run downwards. The last term is half a texel of a map 2048 wide: a
        // clip x of 0 gives 0.5 + 0.000244.
        EXPECT_NEAR(tex.x / tex.w, 0.5f + 0.5f * clip.x / clip.w + 0.5f / 2048.0f, 1e-3f);
        EXPECT_NEAR(tex.y / tex.w, 0.5f - 0.5f * clip.y / clip.w + 0.5f / 2048.0f, 1e-3f);
    }
    // LightP: a plane facing away from the sun through 0.00026 x LightOffset.
    const std::vector<float> plane = SceneVector("LightP");
    ASSERT_EQ(plane.size(), 4u);
    const TVector3 d = Vec3Normalize(SceneInfo.LightOffset);
    EXPECT_NEAR(plane[0], -d.x, 1e-5f);
    EXPECT_NEAR(plane[2], -d.z, 1e-5f);
    // An offset of length 500000 times 0.00026 is 130, the same distance that bounds the light's
    // depth range on either side of the origin.
    EXPECT_NEAR(plane[3], 130.0f, 0.05f);
}

} // namespace
