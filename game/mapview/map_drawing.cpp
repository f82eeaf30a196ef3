/*
 * Turns the map camera and the sun into the matrices, depth ranges and shader constants of the map
 * scene, and renders that scene into a backdrop or a preview target. UpdateShadowCascades builds
 * the camera view, has FitDepthRange narrow its depth range to the map's height band, and hands
 * the ground region found there to FitLight, which fits the light's projection around it. The
 * results stay in globals, so SetMapLightConstants has to run after it to send matching light and
 * sky vectors. The light of the last shadow fit is remembered between calls. The two render
 * methods run as main thread jobs that redirect the passes, draw, and put the pass targets back.
 */
#include "game/mapview/map_drawing.h"

#include "engine/color_helpers.h"
#include "engine/game_clock.h"
#include "engine/intersections.h"
#include "engine/render_settings.h"
#include "engine/shadow_fit.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "game/mapview/map_grid_internal.h"
#include "game/mapview/map_lighting.h"
#include "game/mapview/map_renderer.h"
#include "game/mapview/map_scene.h"
#include "game/shell/map_screen_flags.h"
#include "render/main_thread_jobs.h"
#include "render/mesh.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/scene_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

// Where the view's corner rays meet the ground, in the corner order 0, 1, 3, 2 of
// TMapFitRecord::Outline and not around the edge.
std::array<TVector3, 4> MapGroundCorners{};
TVector3 MapLightInView{};
TVector3 MapSkyVector{};
float MapDepthNear = 1, MapDepthFar = 2000;
float MapLightNear = 0, MapLightFar = 0;
float MapLightExtentX = 0, MapLightExtentY = 0;

namespace {

constexpr uint32_t AllPasses = 0xFFFFFFFFu;
// So narrow an angle makes the light's rays almost parallel, as those of a distant sun; the
// light's distance then matters far more to the scale than to the direction.
constexpr float LightFieldOfView = 0.00031415926f;
constexpr int32_t PreviewSize = 2048;
// Mesh groups left out of the preview. The bits are added to each pass's own exclude mask, so what
// a pass already skipped stays skipped.
constexpr uint32_t PreviewExcluded = 16 | 64 | 128 | 512 | MapGroup::RouteArrow | MapGroup::GuiQuad;

// Null without a renderer or while MapScene is negative; callers test the result before they use
// it.
T3D_Scene* Scene() {
    return MainRender != nullptr && MapScene >= 0 ? MainRender->Scene_Get(MapScene) : nullptr;
}

float MinHeight() {
    return MinTerrainHeight;
}
float MaxHeight() {
    return MaxTerrainHeight;
}

// Open at the bottom and closed at the top: a point exactly at the lowest terrain height is
// outside, one at the highest is inside.
bool InBand(const TVector3& p) {
    return MinHeight() < p.y && p.y <= MaxHeight();
}

TMatrix4 Perspective(float fieldOfView, float aspect, float nearPlane, float farPlane) {
    TMatrix4 m = MatIdentity();
    MatPerspective(m, fieldOfView, aspect, nearPlane, farPlane);
    return m;
}

TMatrix4 LookAt(const TVector3& eye, const TVector3& target) {
    TMatrix4 m = MatIdentity();
    MatLookAt(m, eye, target, Vec3Make(0, 1, 0));
    return m;
}

TMatrix4 Inverse(const TMatrix4& m) {
    TMatrix4 out = MatIdentity();
    MatInverse(out, m);
    return out;
}

// Height over width, so 1920 x 1080 gives 0.5625. Without a renderer or a real size it is 1, which
// keeps the projection free of a division by zero.
float ScreenAspect() {
    if (MainRender == nullptr || MainRender->Width <= 0 || MainRender->Height <= 0)
        return 1.0f;
    return static_cast<float>(MainRender->Height) / static_cast<float>(MainRender->Width);
}

TVector4 Rgb(uint32_t fileColor) {
    return FileColorToRgb(fileColor);
}

void SceneVector(T3D_Scene& scene, uint8_t kind, int32_t reg, std::string_view name, const TVector4& v) {
    scene.Constants.SetVector4(kind, reg, name, v.x, v.y, v.z, v.w, AllPasses);
}

void MeshVector(T3D_SceneMesh& mesh, int32_t reg, std::string_view name, float x, float y, float z, float w) {
    mesh.Constants.SetVector4(CONSTANT_PIXEL, reg, name, x, y, z, w, AllPasses);
}

void SetMaterial(T3D_Scene& scene, int32_t slot, const std::array<float, 4>& material,
                 const std::array<float, 2>& normalGloss) {
    T3D_SceneMesh* mesh = scene.GetMesh(slot);
    if (mesh == nullptr)
        return;
    MeshVector(*mesh, 0, "k_AGSO", material[0], material[1], material[2], material[3]);
    MeshVector(*mesh, 8, "k_NormalGloss", normalGloss[0], normalGloss[1], 0, 0);
}

// The figure material of a model material under the light's figure factors a1..a6.
void SetFigureMaterial(T3D_SceneMesh& mesh, const TModelMaterial& m, const std::array<float, 6>& a) {
    const auto f = [](int32_t value) { return static_cast<float>(value); };
    // Model values are percentages scaled by the light's factors: an Ambient of 80 with a factor
    // of 1.5 gives 1.2. The third component is the exception: it is the light's factor alone, with
    // no model value in it.
    MeshVector(mesh, 0, "k_AGSO", f(m.Ambient) * a[0] / 100.0f, f(m.Gamma) * a[1] / 100.0f, a[2],
               f(m.Occlusion) * a[3] / 100.0f);
    MeshVector(mesh, 8, "k_NormalGloss", f(m.Normal) * a[4] / 100.0f, f(m.Specular) * a[5] / 100.0f, 0, 0);
    MeshVector(mesh, 10, "k_SREnergy", f(m.SpecularSRE) / 100.0f, 0, 0, 0);
    // The colour bytes go in reversed order, index 2 first, and the strength turns from a
    // percentage into a share.
    MeshVector(mesh, 21, "clr_str", m.ColorizationColor[2], m.ColorizationColor[1], m.ColorizationColor[0],
               f(m.ColorizationStrength) / 100.0f);
}

void SetMeshMaterials(T3D_Scene& scene) {
    const TMapLight& s = MapLightState;
    const TMapSceneObjectLists& l = MapSceneObjectLists;
    // Land, hills and water share the terrain material. Buildings and objects below hold a list of
    // mesh slots for each item, hence the extra loop there; an empty slot is skipped in
    // SetMaterial.
    for (const auto* list : {&l.LandSceneMeshes, &l.HillSceneMeshes, &l.WaterSceneMeshes})
        for (int32_t slot : *list)
            SetMaterial(scene, slot, s.TerrainMaterial, s.TerrainNormalGloss);
    for (const auto* lists : {&l.BuildingSceneMeshes, &l.ObjectSceneMeshes})
        for (const std::vector<int32_t>& parts : *lists)
            for (int32_t slot : parts)
                SetMaterial(scene, slot, s.BuildingMaterial, s.BuildingNormalGloss);
    for (const auto* list : {&l.FoliageSceneMeshes, &l.TrunkSceneMeshes, &l.GrassSceneMeshes})
        for (int32_t slot : *list)
            SetMaterial(scene, slot, s.PlantMaterial, s.PlantNormalGloss);
    // Armies take their material from the unit type and from each carried item, not from one
    // shared set. A type or item number outside its table is skipped before it is used as an
    // index.
    for (const TMapArmyGameRender& r : MapArmyRenders) {
        if (r.Visible == 0)
            continue;
        const int32_t type = r.Anim.UnitType;
        if (type >= 1 && type <= UnitTypeCount)
            if (T3D_SceneMesh* body = scene.GetMesh(r.Anim.SceneMesh))
                SetFigureMaterial(*body, UnitTypes[type].Material, s.FigureFactors);
        for (const TWeaponData& slot : r.Anim.Slots) {
            if (slot.Item < 1 || slot.Item > ItemCount)
                continue;
            if (T3D_SceneMesh* part = scene.GetMesh(slot.SceneMesh))
                SetFigureMaterial(*part, Items[slot.Item].Material, s.FigureFactors);
        }
    }
}

// The point where the line through p and q meets the plane through a, b and c; p when parallel.
TVector3 LinePlane(const TVector3& p, const TVector3& q, const TVector3& a, const TVector3& b,
                   const TVector3& c) {
    TVector3 out{};
    if (!RayPlaneIntersect(a, b, c, p, Vec3Sub(q, p), out))
        return p;
    return out;
}

void RenderOnMainThread(const std::function<void(T3D_Scene&)>& job) {
    if (Scene() == nullptr)
        return;
    // The job is captured by value so that it outlives the caller's temporary, and the scene is
    // looked up again inside because it may be gone by the time the job runs.
    RunOnMainThread([job] {
        if (T3D_Scene* scene = Scene())
            job(*scene);
    });
}

void PreparePipe(T3D_Scene& scene) {
    if (T3D_RenderPass* pipe = scene.FindPass("PIPE"))
        pipe->Prepare();
}

} // namespace

// Finds where the segment from a to b crosses a height. An end a exactly at the height does not
// count and an end b does; a level segment never matches, so the division below cannot be by zero.
// From y = 10 down to y = 0, height 4 gives k = 0.6. When nothing is found, point keeps its old
// value.
bool SegmentAtHeight(const TVector3& a, const TVector3& b, float height, TVector3& point) {
    const bool found = (a.y < height && height <= b.y) || (a.y > height && height >= b.y);
    if (!found)
        return false;
    const float k = std::fabs((a.y - height) / (b.y - a.y));
    point = Vec3Add(a, Vec3Scale(Vec3Sub(b, a), k));
    return true;
}

// Narrows a frustum's depth range to the part that can contain the map. Rays through the four
// corners of the record are cut with the lowest and highest terrain heights, and the cut points'
// distances from the near plane give the range. With keepPoints it also fills Outline and Region,
// the ground area that FitLight later encloses; the light's own call needs the range only.
void FitDepthRange(const TMatrix4& viewProjection, bool keepPoints, TMapFitRecord& record, float farDistance,
                   float nearDistance) {
    const TMatrix4 inverse = Inverse(viewProjection);
    std::array<TVector3, 4> n{}, f{};
    for (size_t k = 0; k < 4; ++k)
        ScreenToRay(record.Corners[k], inverse, nearDistance, farDistance, n[k], f[k]);
    // Depth is measured from the near plane, not from the eye, which is why nearDistance is added
    // back when the range is stored.
    const auto distance = [&](const TVector3& q) { return PlaneDistance(n[3], n[0], n[1], q); };

    // The range of the map's box [0, N] x [min, max] x [0, N].
    const float size = static_cast<float>(GridSize());
    float b0 = 1e30f, b1 = -1e30f;
    for (int32_t c = 0; c < 8; ++c) {
        const TVector3 corner{(c & 1) ? size : 0.0f, (c & 2) ? MaxHeight() : MinHeight(),
                              (c & 4) ? size : 0.0f};
        const float d = distance(corner);
        b0 = std::min(b0, d);
        b1 = std::max(b1, d);
    }
    // Parts of the box behind the near plane count as distance 0, so the range never starts before
    // the near plane.
    b0 = std::max(b0, 0.0f);
    b1 = std::max(b1, 0.0f);

    // Cut points c1..c12 (index 0..11).
    std::array<std::optional<TVector3>, 12> cut;
    const auto at = [](const TVector3& a, const TVector3& b, float h) -> std::optional<TVector3> {
        TVector3 p{};
        if (SegmentAtHeight(a, b, h, p))
            return p;
        return std::nullopt;
    };
    for (size_t k = 0; k < 4; ++k) {
        cut[k] = at(n[k], f[k], MinHeight());
        cut[4 + k] = at(n[k], f[k], MaxHeight());
    }
    if (keepPoints) {
        // The far plane's side edges, from corner 0 to 3 and from 1 to 2, are cut as well. A view
        // that looks over the horizon has upper rays that never come down to the ground, and its
        // region then ends on the far plane.
        cut[8] = at(f[0], f[3], MaxHeight());
        cut[9] = at(f[1], f[2], MaxHeight());
        cut[10] = at(f[0], f[3], MinHeight());
        cut[11] = at(f[1], f[2], MinHeight());
        // An upper ray that misses the lowest height, with no cut at the highest height on its far
        // edge, is closed by its far corner. Without that point the region would lack a corner and
        // the light's fit could leave out visible ground.
        if (!cut[0] && !cut[8])
            cut[0] = f[0];
        if (!cut[1] && !cut[9])
            cut[1] = f[1];
        if (!cut[2])
            cut[2] = f[2];
        if (!cut[3])
            cut[3] = f[3];
    }

    // With no cut at all these start values leave hi below lo, which leads to the unfitted range
    // further down.
    float lo = 1000000.0f, hi = 0.0f;
    for (const auto& c : cut)
        if (c) {
            const float d = distance(*c);
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
    // A near corner within the height band means that terrain can begin right at the near plane,
    // before any cut point, so the range starts where the map's box does.
    const bool nearInBand = std::any_of(n.begin(), n.end(), InBand);
    if (nearInBand)
        lo = b0;
    lo = std::max(lo, b0);
    hi = std::min(hi, b1);
    if (hi > lo) {
        // With a near distance of 1 and cuts from 80 to 400 beyond the near plane, the range
        // becomes 81 to 401.
        record.Near = nearDistance + lo;
        record.Far = nearDistance + hi;
    } else {
        // The frustum misses the height band: keep the unfitted range rather than an inverted one.
        record.Near = nearDistance;
        record.Far = farDistance;
    }

    if (!keepPoints)
        return;
    const auto point = [&](size_t k, const TVector3& fallback) { return cut[k] ? *cut[k] : fallback; };
    // Outline always has four points: a corner ray without a cut supplies its far end instead.
    if (cut[0])
        record.Outline = {*cut[0], point(1, f[1]), point(3, f[3]), point(2, f[2])};
    else
        record.Outline = {f[0], f[1], point(3, f[3]), point(2, f[2])};
    record.RegionCount = 0;
    const auto add = [&](const TVector3& p) {
        if (record.RegionCount < static_cast<int32_t>(record.Region.size()))
            record.Region[static_cast<size_t>(record.RegionCount++)] = p;
    };
    for (const auto& c : cut)
        if (c)
            add(*c);
    // With the camera down in the band, the near corners belong to the visible volume too; the cut
    // points alone would leave out the ground close to the eye.
    if (InBand(n[0]) || InBand(n[3]))
        for (const TVector3& p : n)
            add(p);
    // The ray of corner 0 and the plane through the rays of corners 2 and 3 both pass through the
    // eye, so where they meet is the eye itself.
    const TVector3 apex = LinePlane(n[0], f[0], n[3], n[2], f[2]);
    for (int32_t i = 0; i < record.RegionCount; ++i) {
        TVector3& p = record.Region[static_cast<size_t>(i)];
        const float d = distance(p) + nearDistance;
        // Region points beyond the fitted far plane are drawn in horizontally toward the eye, at
        // their own height. With Far = 500, a point at depth 1000 moves half of the way. This
        // keeps distant points from stretching the shadow map over ground that is not drawn.
        if (d > record.Far && d > 0.0f) {
            const TVector3 a{apex.x, p.y, apex.z};
            p = Vec3Add(a, Vec3Scale(Vec3Sub(p, a), record.Far / d));
        }
    }
}

// The far plane before the fit: 2000 up to a distance of 2000, and beyond that the distance plus
// the map's size, so 2500 on a map of 768 gives 3268.
float MapCameraFar(float distance, int32_t mapSize) {
    return distance > 2000.0f ? distance + static_cast<float>(mapSize) : 2000.0f;
}

// A top-down parallel projection straight from world space: x goes to clip x, z to clip y, and
// height to depth with higher points nearer. It leaves out a border of 128 on each side: on a map
// of 768, x = 128 lands at -1 and x = 640 at 1. A size of 1024 scales that to half of the 2048
// target, and 0 fills it. mapSize must be above 256, as w is a divisor.
TMatrix4 MapPreviewProjection(int32_t size, int32_t mapSize) {
    const float s = size == 0 ? 1.0f : static_cast<float>(size) / static_cast<float>(PreviewSize);
    const float w = static_cast<float>(mapSize - 256);
    const float n = static_cast<float>(mapSize);
    TMatrix4 m{};
    m.m[0][0] = 2.0f * s / w;
    m.m[0][3] = -s * n / w;
    m.m[1][2] = 2.0f * s / w;
    m.m[1][3] = -s * n / w;
    m.m[2][1] = -0.01f;
    m.m[2][3] = 0.99901f;
    m.m[3][3] = 1.0f;
    return m;
}

namespace {

// A shadow map's light may lag behind the sun by this share of one of its texels at the far end of the
// longest shadow: below the shadow map's own steps and the reach of its filter, so the lag does not show.
constexpr double ShadowLightLagTexels = 0.25;

// What the shadow map's fit is made of besides the light: the camera, the view and screen sizes, the
// map's extent and height band, the shadow map's size and the mode. While these and the light are the
// same, the fit comes out the same to the bit.
using TShadowFitInputs = std::array<float, 16>;

// Compared byte by byte in UpdateShadowCascades. Any new value that influences the fit has to be
// added here, or a held shadow light would survive its change.
TShadowFitInputs ShadowFitInputs(bool previewMode) {
    const TMapCamera& c = MapCamera;
    const float sw = MainRender != nullptr ? static_cast<float>(MainRender->Width) : 0.0f;
    const float sh = MainRender != nullptr ? static_cast<float>(MainRender->Height) : 0.0f;
    return {c.TargetX,
            c.TargetY,
            c.TargetZ,
            c.Distance,
            c.Yaw,
            c.Pitch,
            c.FieldOfView,
            static_cast<float>(MapViewWidth),
            static_cast<float>(MapViewHeight),
            sw,
            sh,
            static_cast<float>(GridSize()),
            MinHeight(),
            MaxHeight(),
            static_cast<float>(MapShadowMapSize),
            previewMode ? 1.0f : 0.0f};
}

// The light of the last fit and the inputs it was made with. Valid is false until the first fit,
// so that nothing is held from an empty state.
struct TShadowLightState {
    bool Valid = false;
    TShadowFitInputs Inputs{};
    TVector3 Light{}; // the light position the shadow map is drawn from
};
TShadowLightState shadowLight;

// The light's view and fitted projection for the light at light over the camera's region points
// (steps 8 to 10); sets MapLightView, MapLightProjection, the extents and the light's depth range.
void FitLight(const TVector3& light, const TVector3& target, const TMapFitRecord& record) {
    MapLightView = LookAt(light, target);
    // The first range reaches 2000 to either side of the target. It serves only to find the hull
    // and to cast rays; FitDepthRange then replaces it with the tight one.
    const float dl = Vec3Length(Vec3Sub(light, target)) - 2000.0f;
    MapLightProjection = Perspective(LightFieldOfView, 1.0f, dl, dl + 4000.0f);
    const TMatrix4 lightViewProjection = MatMultiply(MapLightView, MapLightProjection);
    const TLightHull hull = ComputeLightHull(record.Region.data(), record.RegionCount, lightViewProjection);
    const TShadowFit fit = BuildLightFitMatrix(hull[0], hull[1], hull[2], hull[3]);
    MapLightExtentX = fit.Width;
    MapLightExtentY = fit.Height;
    TMapFitRecord lightRecord;
    // The hull's corners become the screen corners of the second fit, in reverse order, so the
    // depth range is measured only over the part of the light's view that the shadow map covers.
    lightRecord.Corners = {hull[3], hull[2], hull[1], hull[0]};
    FitDepthRange(lightViewProjection, false, lightRecord, dl + 4000.0f, dl);
    MapLightNear = lightRecord.Near;
    MapLightFar = lightRecord.Far;
    // The projection is built again with the fitted depths and then multiplied by the fit matrix,
    // which was found from clip x and y and does not depend on the near and far planes.
    MapLightProjection =
        MatMultiply(Perspective(LightFieldOfView, 1.0f, MapLightNear, MapLightFar), fit.Matrix);
}

// The world size of a texel of the fitted shadow map (the smaller side): the fitted rectangle spans its
// extents of the light's clip space, whose unit is distance x tan(field of view / 2) at the target.
double ShadowTexel(const TVector3& light, const TVector3& target) {
    const double unit =
        static_cast<double>(Vec3Length(Vec3Sub(light, target))) * std::tan(LightFieldOfView / 2.0);
    const double extent = std::min(std::fabs(MapLightExtentX), std::fabs(MapLightExtentY));
    return extent * unit / std::max(MapShadowMapSize, 1);
}

// The height of the highest point that the shadow map draws: the top of every scene mesh the shadow
// pass draws, by its boxes in the world (the mesh's, the scene mesh's and its parent's matrices), and
// the top of the map's height band.
float ShadowCasterTop(T3D_Scene& scene) {
    float top = MaxHeight();
    const T3D_RenderPass* depth = scene.FindPass("1DEPTH");
    // Without the shadow pass no mesh is excluded. That can only raise the top, which makes the
    // lag test stricter.
    const uint32_t excluded = depth != nullptr ? depth->ExcludeMask : 0;
    for (int32_t slot = 0; slot < scene.MeshSlotCount(); ++slot) {
        const T3D_SceneMesh* sceneMesh = scene.GetMesh(slot);
        const T3D_Mesh* mesh = sceneMesh != nullptr ? sceneMesh->GetMesh() : nullptr;
        if (mesh == nullptr || (sceneMesh->Mask & excluded) != 0)
            continue;
        const TMatrix4 world =
            MatMultiply(MatMultiply(mesh->World, sceneMesh->World), sceneMesh->ParentMatrix);
        for (const T3D_MeshBox& box : mesh->Boxes)
            for (const TVector3& corner : box.Corners)
                top = std::max(top, Vec3Transform(corner, world).y);
    }
    return top;
}

} // namespace

bool ShadowLightLagHidden(const TVector3& held, const TVector3& exact, float casterHeight, double texel) {
    const std::array<double, 3> a{held.x, held.y, held.z}, b{exact.x, exact.y, exact.z};
    const double al = std::hypot(a[0], a[1], a[2]), bl = std::hypot(b[0], b[1], b[2]);
    if (al <= 0 || bl <= 0 || texel <= 0)
        return false;
    // The angle between them from their cross product: exact for the small angles that matter here.
    const double cross =
        std::hypot(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
    const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    const double angle = std::atan2(cross, dot);
    // The longest shadow is the ray from the highest caster down to the lowest ground, under the lower sun.
    const double elevation = std::min(a[1] / al, b[1] / bl);
    // Near or below the horizon the shadow length grows without bound, so only an identical
    // direction passes.
    if (elevation <= 0.01)
        return angle == 0;
    const double longest = std::max(static_cast<double>(casterHeight), 0.0) / elevation;
    return angle * longest <= ShadowLightLagTexels * texel;
}

void UpdateShadowCascades(bool previewMode) {
    const TMapCamera& cam = MapCamera;
    // The camera stores its target negated, as the translation that brings it to the origin; the
    // light needs the real position.
    const TVector3 target{-cam.TargetX, -cam.TargetY, -cam.TargetZ};
    const TVector3 eye{0, cam.Distance, 0};
    MapCameraView =
        MatMultiply(MatMultiply(MatTranslation(cam.TargetX, cam.TargetY, cam.TargetZ), MatRotationY(cam.Yaw)),
                    MatRotationX(std::numbers::pi_v<float> / 2.0f - cam.Pitch));
    MapSkyVector = Vec3Transform(Vec3Make(0, 1000000.0f, 0), MapCameraView);
    MapInverseCameraView = Inverse(MapCameraView);
    MapCameraSecond = LookAt(eye, Vec3Make(0, 0, 0));

    const float aspect = ScreenAspect();
    const float nearPlane = 1.0f;
    const float farPlane = MapCameraFar(cam.Distance, GridSize());
    // A provisional projection with the widest range: FitDepthRange needs its inverse to cast the
    // corner rays, and the final one is built from the fitted range below.
    MapCameraProjection = Perspective(cam.FieldOfView, aspect, nearPlane, farPlane);

    TMapFitRecord record;
    const float sw = MainRender != nullptr ? static_cast<float>(MainRender->Width) : 1.0f;
    const float sh = MainRender != nullptr ? static_cast<float>(MainRender->Height) : 1.0f;
    // The share of the screen that the map view takes: a view 960 wide on a screen of 1920 gives
    // 0.5, and only that part is fitted.
    const float vx = sw > 0 ? static_cast<float>(MapViewWidth) / sw : 1.0f;
    const float vy = sh > 0 ? static_cast<float>(MapViewHeight) / sh : 1.0f;
    record.Corners = {Vec2Make(-vx, vy), Vec2Make(vx, vy), Vec2Make(vx, -vy), Vec2Make(-vx, -vy)};
    FitDepthRange(MatMultiply(MatMultiply(MapCameraView, MapCameraSecond), MapCameraProjection), true, record,
                  farPlane, nearPlane);
    MapGroundCorners = record.Outline;
    if (cam.FieldOfView < 0.01f)
        record.Far += 1.0f;
    MapDepthNear = record.Near;
    MapDepthFar = record.Far;
    MapCameraProjection = Perspective(cam.FieldOfView, aspect, record.Near, record.Far);

    // The land is lit by the sun of this minute; the shadow map keeps the light it was drawn from while
    // the camera stands and the sun has not moved the shadows by what would show, so that its depth is
    // kept on a running map. A camera that moves draws the shadow map anew anyway: it takes the sun.
    const TVector3 light = MapLightState.Position;
    MapLightInView = Vec3Transform(light, MapCameraView);
    const TShadowFitInputs inputs = ShadowFitInputs(previewMode);
    const auto sameLight = [](const TVector3& a, const TVector3& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    };
    const bool still = shadowLight.Valid && std::memcmp(inputs.data(), shadowLight.Inputs.data(),
                                                        sizeof(float) * inputs.size()) == 0;
    bool held = false;
    if (still && !sameLight(shadowLight.Light, light)) {
        // The fit for the held light comes first because the lag test needs its texel size. If the
        // lag would show, the fit for the current sun below overwrites every result of this one.
        FitLight(shadowLight.Light, target, record);
        T3D_Scene* scene = Scene();
        const float casterHeight = (scene != nullptr ? ShadowCasterTop(*scene) : MaxHeight()) - MinHeight();
        // The comparison is with the light of the held fit, not with the sun of the last call, so
        // many small steps add up until they force a new one.
        held = ShadowLightLagHidden(shadowLight.Light, light, casterHeight,
                                    ShadowTexel(shadowLight.Light, target));
    }
    if (!held) {
        shadowLight.Light = light;
        FitLight(light, target, record);
    }
    shadowLight.Valid = true;
    shadowLight.Inputs = inputs;
    const TVector3 shadowLightInView = Vec3Transform(shadowLight.Light, MapCameraView);

    // In the normal view the shadow matrix starts from camera space, hence the inverse view. The
    // preview draws with an identity view, so its matrix starts from world space.
    const TMatrix4 lightMatrix = MatMultiply(MapLightView, MapLightProjection);
    MapShadowMatrix = ShadowTextureMatrix(
        previewMode ? lightMatrix : MatMultiply(MapInverseCameraView, lightMatrix), MapShadowMapSize);

    T3D_Scene* scene = Scene();
    if (scene == nullptr)
        return;
    // A softness of 0 still leaves a radius of 0.0001, and 1 gives 0.005. Dividing by the extents
    // relates it to the fitted area; a zero extent gives 0 instead of a division by zero.
    const float r = 0.0049f * MapLightState.ShadowSoftness + 0.0001f;
    const float x = MapLightExtentY != 0.0f ? r / MapLightExtentY : 0.0f;
    const float y = MapLightExtentX != 0.0f ? r / MapLightExtentX : 0.0f;
    scene->Constants.SetVector4(CONSTANT_PIXEL, 12, "Cascad1_XY", x, y, 0.5f, 0.0f, AllPasses);
    // The shadow light's near plane in camera space.
    const TVector3 targetInView = Vec3Transform(target, MapCameraView);
    const TVector3 n = Vec3Normalize(Vec3Sub(targetInView, shadowLightInView));
    // The plane passes through the point that lies the light's depth range before the target, so
    // its value is 0 there and Far - Near at the target.
    const TVector3 q = Vec3Sub(targetInView, Vec3Scale(n, MapLightFar - MapLightNear));
    scene->Constants.SetVector4(CONSTANT_VERTEX, 28, "LightP", n.x, n.y, n.z, -Vec3Dot(n, q), AllPasses);
}

// The position the shadow map is fitted to, which can lag behind MapLightState.Position while the
// light is held.
TVector3 MapShadowLightPosition() {
    return shadowLight.Light;
}

void SetMapLightConstants() {
    T3D_Scene* scene = Scene();
    if (scene == nullptr)
        return;
    const TMapLight& s = MapLightState;
    SceneVector(*scene, CONSTANT_VERTEX, 8, "_vView", {0, MapCamera.Distance, 0, MapTimeValue});
    SceneVector(*scene, CONSTANT_PIXEL, 2, "k_Time", {MapTimeValue, 0, 0, 0});
    SceneVector(*scene, CONSTANT_VERTEX, 9, "LightL", {s.Position.x, s.Position.y, s.Position.z, 1});
    SceneVector(*scene, CONSTANT_VERTEX, 10, "LightO",
                {MapLightInView.x, MapLightInView.y, MapLightInView.z, 1});
    SceneVector(*scene, CONSTANT_VERTEX, 15, "v_Sky", {MapSkyVector.x, MapSkyVector.y, MapSkyVector.z, 1});
    SceneVector(*scene, CONSTANT_PIXEL, 3, "k_SunPower", {s.SunPower, 0, 0, 0});
    SceneVector(*scene, CONSTANT_PIXEL, 6, "color_Light", NormalizeColor(Rgb(s.LightColor)));
    SceneVector(*scene, CONSTANT_PIXEL, 7, "color_Shadow", NormalizeColor(Rgb(s.ShadowColor)));
    // The base is chosen so that raised to FogDistance it gives 0.01: a distance of 100 yields
    // about 0.955. A distance of 0 gives 0 and avoids the division.
    const float fogBase = s.FogDistance != 0.0f ? std::pow(0.01f, 1.0f / s.FogDistance) : 0.0f;
    SceneVector(*scene, CONSTANT_PIXEL, 4, "k_FogInfo", {fogBase, s.FogStart, s.FogDistance, s.FogAmount});
    SceneVector(*scene, CONSTANT_PIXEL, 5, "color_Fog", Rgb(s.FogColor));
    TVector4 fogTint = NormalizeColor(Rgb(s.FogTintColor));
    // The tint's strength travels in the fourth component, and is set after NormalizeColor so that
    // the conversion does not touch it. The same holds for the overall tint below.
    fogTint.w = s.FogTintStrength;
    SceneVector(*scene, CONSTANT_PIXEL, 19, "clr_Fog_str", fogTint);
    TVector4 tint = NormalizeColor(Rgb(s.TintColor));
    tint.w = s.TintStrength;
    SceneVector(*scene, CONSTANT_PIXEL, 20, "clr_All_str", tint);
    SceneVector(*scene, CONSTANT_PIXEL, 9, "ks_AGSO",
                {s.SceneMaterial[0], s.SceneMaterial[1], s.SceneMaterial[2], s.SceneMaterial[3]});
    // The scene constants go out on every call, the mesh materials only when the lighting changed.
    // Without a scene the method has already returned, so the flag stays raised until there are
    // meshes to set.
    if (!MapLightingChanged)
        return;
    SetMeshMaterials(*scene);
    MapLightingChanged = false;
}

namespace MapDraw {

void SetPassTarget(std::string_view passName, int32_t target, bool screenForm) {
    T3D_Scene* scene = Scene();
    if (scene == nullptr)
        return;
    T3D_RenderPass* pass = scene->FindPass(passName);
    if (pass == nullptr)
        return;
    pass->SetTarget(target);
    // Written after SetTarget so that these values are the ones that stand: a square target drawn
    // without the screen's shape correction.
    if (!screenForm) {
        pass->NonSquare = 0;
        pass->TargetCorrection = MatIdentity();
    }
}

} // namespace MapDraw

void DrawMapBehindWindow() {
    RenderOnMainThread([](T3D_Scene& scene) {
        // The shadow pass is off for this draw, so the shadow map is not drawn again, and the
        // interface stays out of the picture.
        scene.EnablePass("1DEPTH", false);
        scene.EnablePass("GUI", false);
        InvalidateMapPasses();
        PreparePipe(scene);
        MapDraw::SetPassTarget("EARLY_Z", MapBackdropTarget);
        MapDraw::SetPassTarget("MAIN", MapBackdropTarget);
        scene.Render(false);
        MapDraw::SetPassTarget("EARLY_Z", -1);
        MapDraw::SetPassTarget("MAIN", -1);
        // The shadow pass returns to what the setting says, not to its state before the call. The
        // pipe is prepared again after the passes are switched back, as it was after the first
        // switch.
        scene.EnablePass("1DEPTH", !DisableShadowOnMap);
        scene.EnablePass("GUI", true);
        InvalidateMapPasses();
        PreparePipe(scene);
    });
}

void RenderScenarioPreview(int32_t size) {
    const int32_t n = GridSize();
    // A map of 256 or less has nothing left inside the border, and the preview projection would
    // divide by zero or turn negative.
    if (n <= 256 || Scene() == nullptr)
        return;
    RenderOnMainThread([size, n](T3D_Scene& scene) {
        struct Saved {
            T3D_RenderPass* Pass;
            uint32_t Mask;
            std::array<int32_t, 4> Rect;
            std::array<float, 4> Clip;
            std::string ProjectionName;
        };
        // The state of the passes that the preview changes, kept to be put back after the draw. A
        // pass the scene does not have is left out, so the loops below need no null test.
        std::vector<Saved> saved;
        for (const char* name : {"MAIN", "PIPE", "1DEPTH"})
            if (T3D_RenderPass* pass = scene.FindPass(name))
                saved.push_back(
                    {pass, pass->ExcludeMask, pass->TargetRect, pass->ClipUV, pass->ProjectionName});

        scene.EnablePass("GUI", false);
        MapDraw::SetPassTarget("EARLY_Z", MapPreviewTarget, false);
        MapDraw::SetPassTarget("MAIN", MapPreviewTarget, false);
        for (const Saved& s : saved) {
            s.Pass->SetExcludeMask(s.Mask | PreviewExcluded);
            // The shadow pass keeps its own rectangle, since it draws into the shadow map and not
            // into the preview target.
            if (s.Pass->Name != "1DEPTH") {
                s.Pass->SetTargetRect(0, 0, PreviewSize, PreviewSize, s.ProjectionName);
                s.Pass->ClipUV = {0.0f, 0.0f, 1.0f, 1.0f};
            }
        }

        // Distance and field of view together span the map without its border: for a map of 768
        // the distance is 10240, and 2 x 10240 x tan(half the angle) is about 512. This camera
        // serves the shadow fit; the picture itself uses the projection set below.
        MapCamera.Distance = static_cast<float>(n - 256) * 20.0f;
        MapCamera.Yaw = 0;
        MapCamera.Pitch = std::numbers::pi_v<float> / 2.0f;
        MapCamera.FieldOfView = std::atan(0.05f);
        MapCamera.TargetX = -static_cast<float>(n) / 2.0f;
        MapCamera.TargetY = 0;
        MapCamera.TargetZ = -static_cast<float>(n) / 2.0f;
        UpdateShadowCascades(true);
        // The camera matrices are replaced only after UpdateShadowCascades, which needs the real
        // top view for its fit and writes these same globals.
        MapCameraView = MatIdentity();
        MapCameraSecond = MatIdentity();
        MapCameraProjection = MapPreviewProjection(size, n);

        MapTimeValue = static_cast<float>(GetGameTime(false));
        // Swapped after the shadow fit, so the shadows still use the unswapped light; of the
        // constants set next, LightL takes the swapped position, while LightO and v_Sky keep what
        // the fit computed.
        std::swap(MapLightState.Position.y, MapLightState.Position.z);
        SetMapLightConstants();
        scene.UpdateAttachments();
        InvalidateMapPasses();
        PreparePipe(scene);
        scene.Render(false);

        MapDraw::SetPassTarget("EARLY_Z", -1);
        MapDraw::SetPassTarget("MAIN", -1);
        scene.EnablePass("GUI", true);
        for (const Saved& s : saved) {
            s.Pass->SetExcludeMask(s.Mask);
            s.Pass->SetTargetRect(s.Rect[0], s.Rect[1], s.Rect[2], s.Rect[3], s.ProjectionName);
            s.Pass->ClipUV = s.Clip;
        }
    });
}

// Clearing shadowLight also clears Valid, so the next UpdateShadowCascades takes the current sun
// instead of holding a light from before the reset.
void ResetMapDrawing() {
    MapGroundCorners = {};
    MapLightInView = {};
    MapSkyVector = {};
    MapDepthNear = 1;
    MapDepthFar = 2000;
    MapLightNear = MapLightFar = 0;
    MapLightExtentX = MapLightExtentY = 0;
    shadowLight = {};
}
