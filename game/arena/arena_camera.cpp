// The arena camera: the orbit camera, the sun's view and projection, the split of the visible depth into
// three shadow cascades and the fitted shadow projection of each cascade.
#include "engine/intersections.h"
#include "engine/math_matrix.h"
#include "engine/math_vector.h"
#include "engine/render_settings.h"
#include "engine/shadow_fit.h"
#include "game/arena/arena_scene.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"
#include "render/shader_constants.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t AllPasses = 0xFFFFFFFFu;
constexpr long double DegreesToRadians = 3.14159265358979323846L / 180.0L;
constexpr float SunDistance = 500000.0f;
// So narrow an angle from SunDistance makes the light's rays almost parallel.
constexpr float SunFieldOfView = 0.00015707963f;
constexpr float CascadeFieldOfView = 0.7853982f;
// Both the largest shadow distance and half the depth range of the sun's projection.
constexpr float ShadowReach = 130.0f;

// A then B.
TMatrix4 Then(const TMatrix4& a, const TMatrix4& b) {
    return MatMultiply(a, b);
}

void SetPixelVector(T3D_Scene* scene, int32_t reg, std::string_view name, float x, float y, float z,
                    float w) {
    if (scene)
        scene->Constants.SetVector4(CONSTANT_PIXEL, reg, name, x, y, z, w, AllPasses);
}

// LightHeight is the angle from straight up, in degrees: 0 puts the sun at (0, 500000, 0) and 90
// on the horizon. The factor 1000 drops out in the normalization. The depth range is centred on
// the origin, running from 499870 to 500130.
void UpdateSun(TSceneInfo& s) {
    const long double h = s.LightHeight * DegreesToRadians;
    const long double r = s.LightRotate * DegreesToRadians;
    const TVector3 direction = Vec3Normalize(Vec3Make(
        static_cast<float>(std::sin(h) * std::cos(r) * 1000.0L), static_cast<float>(std::cos(h) * 1000.0L),
        static_cast<float>(std::sin(h) * std::sin(r) * 1000.0L)));
    s.SunPosition = Vec3Scale(direction, SunDistance);
    s.LightOffset = s.SunPosition;
    s.LightNear = Vec3Length(s.SunPosition) - ShadowReach;
    s.LightFar = s.LightNear + 2.0f * ShadowReach;
    // A sun straight above or below the origin lies on the usual up axis: it looks down along another.
    const bool onUpAxis = std::fabs(direction.x) < 1e-4f && std::fabs(direction.z) < 1e-4f;
    const TVector3 up = onUpAxis ? Vec3Make(0.0f, 0.0f, 1.0f) : Vec3Make(0.0f, 1.0f, 0.0f);
    MatLookAt(s.LightView, s.SunPosition, Vec3Make(0.0f, 0.0f, 0.0f), up);
    MatPerspective(s.LightProjection, SunFieldOfView, 1.0f, s.LightNear, s.LightFar);
}

// The free camera's orbit centre slides along the viewing axis onto the ground.
void FollowGround(TSceneInfo& s) {
    const float z = -static_cast<float>(s.ZoomInput) / 600.0f;
    const TVector3 t = CameraZoomVector(z);
    // The ground plane y = 1 is brought into view space, before Distance is applied, and met there
    // by a ray along the view axis from Eye.
    const TMatrix4 m = Then(Then(MatTranslationVec(Vec3Add(s.Target_pos, t)), MatRotationY(s.Angle_Y)),
                            MatRotationX(s.Angle_X));
    const TVector3 p0 = Vec3Transform(Vec3Make(0, 1, 0), m);
    const TVector3 p1 = Vec3Transform(Vec3Make(0, 1, 1), m);
    const TVector3 p2 = Vec3Transform(Vec3Make(1, 1, 0), m);
    TVector3 hit{};
    // 5 is the distance from an Eye at z = -5 to the orbit centre, so without a hit g ends at 0
    // and the centre does not slide.
    float g = 5.0f;
    if (RayPlaneIntersect(p0, p1, p2, s.Eye, Vec3Make(0, 0, 1), hit))
        g = Vec3Length(Vec3Sub(hit, s.Eye));
    // Written as a negation so that a NaN distance also becomes 30.
    if (!(g <= 30.0f))
        g = 30.0f;
    g -= 5.0f;
    // The slide and Distance cancel out: with g = 7 the target moves by z - 7 along the view axis
    // and Distance grows by 7, so the view itself shifts by z alone.
    s.Target_pos = Vec3Add(s.Target_pos, CameraZoomVector(z - g));
    s.Distance += g;
}

// The shadow distance O: how far the visible ground (the plane y = -3) reaches, 3 to 130.
float ShadowDistance(const TSceneInfo& s) {
    TMatrix4 inverse;
    MatInverse(inverse, Then(Then(s.CameraMatrix, s.ViewMatrix), s.ProjectionMatrix));
    static const TVector2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    TVector3 nearPoints[4], farPoints[4];
    for (int i = 0; i < 4; ++i)
        ScreenToRay(corners[i], inverse, s.NearPlane, s.FarPlane, nearPoints[i], farPoints[i]);
    float o = 0.0f;
    for (int i = 0; i < 4; ++i) {
        TVector3 hit{};
        if (SegmentPlaneIntersect(nearPoints[i], farPoints[i], hit, 0.0f, 1.0f, 0.0f, 3.0f)) {
            // How far the hit lies from the near plane, on whichever side the plane's normal points.
            const float d = std::fabs(PlaneDistance(nearPoints[0], nearPoints[1], nearPoints[2], hit));
            if (d > o)
                o = d;
        } else {
            // This corner's ray does not meet the ground, so the full reach is used; later corners
            // can no longer lower it.
            o = ShadowReach;
        }
    }
    if (!(o >= 3.0f))
        o = 3.0f;
    return std::min(o, ShadowReach);
}

// Each split averages a logarithmic and a linear share of the range. With n = 1 and o = 64 the
// splits are 2 + 10.5 = 12.5, 8 + 21 = 29 and 32 + 31.5 = 63.5. NearPlane must be above 0, because
// o is divided by it.
void SplitCascades(TSceneInfo& s, float o, T3D_Scene* scene) {
    const long double n = s.NearPlane;
    float split[3];
    for (int i = 0; i < 3; ++i) {
        const long double k = (i + 1) / 3.0L;
        split[i] = static_cast<float>(0.5L * n * PowerF(o / n, k) + 0.5L * (o - n) * k);
    }
    s.Cascades[0].Near = s.NearPlane;
    for (int i = 0; i < 3; ++i) {
        s.Cascades[static_cast<size_t>(i)].Far = split[i];
        if (i < 2)
            s.Cascades[static_cast<size_t>(i) + 1].Near = split[i];
    }
    SetPixelVector(scene, 11, "d_Cascades", split[0], split[1], split[2], 130.0f);
    int32_t width = MainRender ? MainRender->Width : 0;
    int32_t height = MainRender ? MainRender->Height : 0;
    // Without a renderer or a size, a square picture avoids a division by zero.
    const float aspect =
        width > 0 && height > 0 ? static_cast<float>(height) / static_cast<float>(width) : 1.0f;
    const TMatrix4 view = Then(s.CameraMatrix, s.ViewMatrix);
    for (TShadowCascade& cascade : s.Cascades) {
        TMatrix4 projection = MatIdentity();
        MatPerspective(projection, CascadeFieldOfView, aspect, cascade.Near, cascade.Far);
        cascade.SliceViewProjection = Then(view, projection);
    }
}

// Runs after the camera matrices and slices are up to date. CropProjection continues from the
// light's view space, while TextureMatrix starts from camera space, which is why it goes through
// InvCameraMatrix first.
void FitCascades(TSceneInfo& s, T3D_Scene* scene) {
    s.LightOffset = Vec3Transform(s.SunPosition, s.CameraMatrix);
    const TMatrix4 light = Then(s.LightView, s.LightProjection);
    const TMatrix4 cameraToLight = Then(Then(s.InvCameraMatrix, s.LightView), s.LightProjection);
    const float k = static_cast<float>(s.ShadowBlur) * 0.00015f;
    static const char* const names[3] = {"Cascad1_XYdZ", "Cascad2_XYdZ", "Cascad3_XYdZ"};
    for (size_t i = 0; i < 3; ++i) {
        TShadowCascade& cascade = s.Cascades[i];
        const TShadowFit fit =
            FitShadowProjection(cascade.SliceViewProjection, light, cascade.Near, cascade.Far);
        cascade.CropProjection = Then(s.LightProjection, fit.Matrix);
        cascade.TextureMatrix =
            ShadowTextureMatrix(Then(cameraToLight, fit.Matrix), ArenaSceneSettings.ShadowMapSize);
        const float a = fit.Width, b = fit.Height;
        // With ShadowBlur 4 and a fit of 10 by 20, d is 4 * 20 / 200 = 0.4; it does not drop below
        // 0.05.
        float d = static_cast<float>(s.ShadowBlur) * std::max(a, b) / 200.0f;
        if (!(d >= 0.05f))
            d = 0.05f;
        // A fitted rectangle without extent softens nothing.
        const float x = b != 0.0f ? k / b : 0.0f;
        const float y = a != 0.0f ? k / a : 0.0f;
        SetPixelVector(scene, 12 + static_cast<int32_t>(i), names[i], x, y, d, 0.0f);
    }
    if (scene) {
        const float length = Vec3Length(s.LightOffset);
        const TVector3 d = length > 0.0f ? Vec3Scale(s.LightOffset, 1.0f / length) : Vec3Make(0, 1, 0);
        // d has length 1, so w is the length times 0.00026: about 130 at a distance of 500000.
        const float w = Vec3Dot(d, Vec3Scale(s.LightOffset, 0.00026f));
        scene->Constants.SetVector4(CONSTANT_VERTEX, 28, "LightP", -d.x, -d.y, -d.z, w, AllPasses);
    }
}

} // namespace

// The camera turns by Angle_Y and then Angle_X; undoing them in the reverse order brings a move
// along the view axis into world space.
TVector3 CameraZoomVector(float zoom) {
    const TSceneInfo& s = SceneInfo;
    return Vec3Transform(Vec3Make(0.0f, 0.0f, zoom),
                         Then(MatRotationX(-s.Angle_X), MatRotationY(-s.Angle_Y)));
}

// The sun comes first because the fit reads its matrices. With only lightChanged set, the fit
// reuses the slices and InvCameraMatrix of the last camera change.
void UpdateArenaCamera(bool cameraChanged, bool lightChanged) {
    TSceneInfo& s = SceneInfo;
    T3D_Scene* scene = ArenaScene();
    if (lightChanged)
        UpdateSun(s);
    if (cameraChanged) {
        if (s.FixCamera) {
            s.Angle_X = std::clamp(s.Angle_X, -1.0f, -0.26f);
            s.Target_pos = Vec3Make(0.0f, -1.0f, 0.0f);
            // 600 units of ZoomInput are one unit of distance.
            s.Distance = std::clamp(s.Distance - static_cast<float>(s.ZoomInput) / 600.0f, 0.0f, 10.0f);
        }
        s.SkyVector = Vec3Normalize(
            Vec3Transform(Vec3Make(0, 1, 0), Then(MatRotationY(s.Angle_Y), MatRotationX(s.Angle_X))));
        if (!s.FixCamera)
            FollowGround(s);
        s.CameraMatrix = Then(
            Then(Then(MatTranslationVec(s.Target_pos), MatRotationY(s.Angle_Y)), MatRotationX(s.Angle_X)),
            MatTranslation(0.0f, 0.0f, s.Distance));
        s.Eye = Vec3Make(0.0f, 0.0f, -5.0f);
        const TVector3 back =
            Vec3Transform(Vec3Make(0.0f, 0.0f, -s.Distance - 5.0f), MatRotationX(-s.Angle_X));
        // The inverse of the camera chain applied to Eye: Distance is taken off, the rotations are
        // undone and the target is subtracted.
        s.CameraPos = Vec3Sub(Vec3Transform(back, MatRotationY(-s.Angle_Y)), s.Target_pos);
        // Both zoom paths have read it by now; leaving it set would apply the same zoom again at
        // the next change.
        s.ZoomInput = 0;
        MatInverse(s.InvCameraMatrix, s.CameraMatrix);
        for (size_t i = 0; i < s.Objects.size(); ++i)
            if (s.Objects[i].OffsetIgnoration)
                PlaceSceneObject(static_cast<int32_t>(i));
        SplitCascades(s, ShadowDistance(s), scene);
    }
    if (cameraChanged || lightChanged) {
        FitCascades(s, scene);
        RefreshPasses = true;
        PreparePipe = true;
    }
}
