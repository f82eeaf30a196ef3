/*
 * Lays a chain of arrows along an army's tracked route on the campaign map and shortens it as the
 * army advances. BuildArmyPath turns the tracker's key points into evenly spaced pieces, copies
 * the arrow template once per piece into a single mesh and shows it; UpdateArmyPathProgress then
 * only moves the start of the drawn index range, with no rebuild. This works because pieces and
 * index blocks keep the same order. LoadArmyRouteMesh must have run with a renderer present before
 * the hero's route can be built.
 */
#include "game/mapview/army_route_display.h"

#include "engine/records.h"
#include "engine/support_folders.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/mapview/map_grid.h"
#include "game/mapview/map_renderer.h"
#include "render/mesh.h"
#include "render/mesh_table.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "render/shader_constants.h"

#include <algorithm>
#include <cmath>
#include <cstring>

TVisualArmyPath HeroRoutePath;
int32_t ArmyRouteTemplateMesh = -1;

namespace {

constexpr uint32_t AllPasses = 0xFFFFFFFFu;
// Route indices are 16 bits wide, so one mesh can address no more vertices than this allows.
constexpr int32_t MaxRouteVertices = 65535;
// Byte offset of the 4-byte colour in a vertex; a template stride under 32 therefore yields no
// route.
constexpr size_t ColourOffset = 28;
constexpr float MapAreaBorder = 128;

T3D_Scene* MapSceneOf() {
    return MainRender == nullptr ? nullptr : MainRender->Scene_Find("MAP");
}

T3D_SceneMesh* RouteObject(const TVisualArmyPath& path) {
    T3D_Scene* scene = MapSceneOf();
    if (scene == nullptr || path.SceneObject < 0)
        return nullptr;
    // A new game empties the scene: the slot may hold another map mesh by now.
    T3D_SceneMesh* object = scene->GetMesh(path.SceneObject);
    return object != nullptr && object->Mesh == path.Mesh ? object : nullptr;
}

void PreparePasses() {
    InvalidateMapPasses();
    if (T3D_Scene* scene = MapSceneOf())
        if (T3D_RenderPass* pipe = scene->FindPass("PIPE"))
            pipe->Prepare();
}

float MapGroundHeight(float x, float z) {
    return GetGroundPoint(TVector3{x, 0, z}, false).y;
}

// Direction of (dx, dz) as (cos, sin); false for no direction.
bool PieceDirection(float dx, float dz, TArmyPathPiece& piece) {
    if (dx == 0 && dz == 0)
        return false;
    if (dx == 0) {
        piece.Cos = 0;
        piece.Sin = dz < 0 ? -1.0f : 1.0f;
        return true;
    }
    // Uses cos² = 1 / (1 + ratio²), which loses the signs, so they are put back from dx and dz.
    // For (-3, 4) c is 0.36, giving 0.6 and 0.8, then Cos -0.6 and Sin 0.8. A dx of 0 could not be
    // divided by and was handled above.
    const float ratio = dz / dx;
    const float c = 1.0f / (ratio * ratio + 1.0f);
    piece.Cos = std::sqrt(c);
    piece.Sin = std::sqrt(1.0f - c);
    if (dz < 0)
        piece.Sin = -piece.Sin;
    if (dx < 0)
        piece.Cos = -piece.Cos;
    return true;
}

// Shows or hides the chain. The passes take a mesh's Visible and draw ranges from their own culling
// whenever they are prepared again, so a hidden chain also loses its geometry there (HasGeometry).
void ShowRouteObject(T3D_SceneMesh& object, bool shown) {
    const T3D_Mesh* mesh = object.GetMesh();
    object.Visible = shown ? 1 : 0;
    object.HasGeometry = shown && mesh != nullptr && mesh->VertexCount > 0 ? 1 : 0;
}

// The drawn part of the chain, kept as the route mesh's only bounding box as well: the passes cull by the
// boxes and rebuild the draw ranges from them.
void ApplyDrawRange(const TVisualArmyPath& path) {
    T3D_SceneMesh* object = RouteObject(path);
    if (object == nullptr)
        return;
    object->DrawRanges.assign(1, T3D_BoundPart{1, path.DrawStart, path.DrawCount});
    if (T3D_Mesh* route = MainRender->Mesh_Get(path.Mesh)) {
        route->Boxes.clear();
        if (path.DrawCount > 0)
            route->CalcBounds(path.DrawStart, path.DrawCount);
    }
}

} // namespace

// Works on distance along the route. The count is the length over the spacing, rounded, and the
// step is then adjusted so that the pieces fill the route evenly, the first centre half a step in.
// A route 2.6 spacings long gets 3 pieces, at 1/6, 1/2 and 5/6 of its length.
std::vector<TArmyPathPiece> ArmyPathPieces(const std::vector<TMapWorldPoint>& points) {
    std::vector<TArmyPathPiece> pieces;
    if (points.size() < 2)
        return pieces;
    const size_t segments = points.size() - 1;
    std::vector<float> starts(segments), ends(segments);
    float total = 0;
    for (size_t i = 0; i < segments; ++i) {
        starts[i] = total;
        total += std::hypot(points[i + 1].X - points[i].X, points[i + 1].Z - points[i].Z);
        ends[i] = total;
    }
    const auto count = static_cast<int64_t>(RoundHalfEven(static_cast<long double>(total) / ArmyPathSpacing));
    if (count <= 0)
        return pieces;
    const float step = total / static_cast<float>(count);
    float t = step / 2;
    size_t i = 0;
    for (int64_t k = 0; k < count; ++k, t += step) {
        // t only grows, so i never goes back. The last segment is never left, which keeps i in
        // range when rounding carries t slightly past the total.
        while (i + 1 < segments && ends[i] < t)
            ++i;
        const float length = ends[i] - starts[i];
        // A zero-length segment places the piece on its start.
        const float f = length > 0 ? (t - starts[i]) / length : 0.0f;
        TArmyPathPiece piece;
        piece.X = points[i].X + f * (points[i + 1].X - points[i].X);
        piece.Z = points[i].Z + f * (points[i + 1].Z - points[i].Z);
        pieces.push_back(piece);
    }
    for (size_t k = 0; k < pieces.size(); ++k) {
        const float toX = k + 1 < pieces.size() ? pieces[k + 1].X : points.back().X;
        const float toZ = k + 1 < pieces.size() ? pieces[k + 1].Z : points.back().Z;
        // Coinciding centres keep the previous piece's direction (the first: along +x).
        if (!PieceDirection(toX - pieces[k].X, toZ - pieces[k].Z, pieces[k])) {
            pieces[k].Cos = k > 0 ? pieces[k - 1].Cos : 1.0f;
            pieces[k].Sin = k > 0 ? pieces[k - 1].Sin : 0.0f;
        }
    }
    return pieces;
}

TArmyPathGeometry GeometryOf(const T3D_Mesh& mesh) {
    TArmyPathGeometry g;
    g.Stride = mesh.Stride;
    // Counts are cut to what the arrays really hold, so FillArmyPathMesh can use them as bounds:
    // 100 bytes at stride 32 are 3 vertices.
    g.VertexCount = std::min(
        mesh.VertexCount, mesh.Stride > 0 ? static_cast<int32_t>(mesh.VertexData.size()) / mesh.Stride : 0);
    g.IndexCount = std::min(mesh.IndexCount, static_cast<int32_t>(mesh.Indices.size()));
    g.PrimitiveCount = mesh.PrimitiveCount;
    g.Indices = mesh.Indices;
    g.VertexData = mesh.VertexData;
    return g;
}

// Returns how many pieces were built, which may be fewer than given. An unusable template gives 0
// and an empty route; the loops then do not run, so nothing is divided by zero.
int32_t FillArmyPathMesh(const TArmyPathGeometry& templateMesh, const std::vector<TArmyPathPiece>& pieces,
                         float (*groundHeight)(float x, float z), TArmyPathGeometry& route) {
    const int32_t tv = templateMesh.VertexCount, ti = templateMesh.IndexCount, stride = templateMesh.Stride;
    int32_t count = static_cast<int32_t>(pieces.size());
    // Cuts whole pieces, never part of one: with 40 template vertices the limit is 65535 / 40 =
    // 1638 pieces.
    if (tv <= 0 || ti <= 0 || stride < static_cast<int32_t>(ColourOffset + 4))
        count = 0;
    else if (static_cast<int64_t>(count) * tv > MaxRouteVertices)
        count = MaxRouteVertices / tv;
    route.Stride = stride;
    route.VertexCount = tv * count;
    route.IndexCount = ti * count;
    route.PrimitiveCount = templateMesh.PrimitiveCount * count;
    route.Indices.resize(static_cast<size_t>(route.IndexCount));
    // w / ti is the copy and w % ti the place in the template. With 4 vertices and 6 indices, w =
    // 13 is entry 1 of copy 2, so 2 x 4 = 8 is added to that template index.
    for (int32_t w = 0; w < route.IndexCount; ++w)
        route.Indices[static_cast<size_t>(w)] =
            static_cast<uint16_t>(templateMesh.Indices[static_cast<size_t>(w % ti)] + (w / ti) * tv);
    route.VertexData.assign(static_cast<size_t>(route.VertexCount) * static_cast<size_t>(stride), 0);
    for (int32_t b = 0; b < route.VertexCount; ++b) {
        const uint8_t* source = templateMesh.VertexData.data() + static_cast<size_t>(b % tv) * stride;
        uint8_t* target = route.VertexData.data() + static_cast<size_t>(b) * stride;
        std::memcpy(target, source, static_cast<size_t>(stride));
        const TArmyPathPiece& piece = pieces[static_cast<size_t>(std::min(b / tv, count - 1))];
        float v[3];
        std::memcpy(v, source, sizeof v);
        // Turns the template so that its +z axis points along (Cos, Sin): for a piece heading
        // along +x, Cos 1 and Sin 0, the point x 0, z 1 becomes x 1, z 0.
        const float x = v[0] * piece.Sin + v[2] * piece.Cos;
        const float z = v[2] * piece.Sin - v[0] * piece.Cos;
        v[0] = ArmyPathScale * x + piece.X;
        v[2] = ArmyPathScale * z + piece.Z;
        // Needs the final x and z, so it comes after both. The template's own y is dropped and
        // each vertex follows the ground by itself.
        v[1] = (groundHeight != nullptr ? groundHeight(v[0], v[2]) : 0.0f) + ArmyPathHeight;
        std::memcpy(target, v, sizeof v);
        std::memcpy(target + ColourOffset, &ArmyPathColour, sizeof ArmyPathColour);
    }
    return count;
}

// Looks only forward from the current piece, within ArmyPathLookAhead pieces, so progress never
// runs back and a route that crosses itself does not jump to a far later stretch. Of two equally
// near pieces the earlier wins.
int32_t NearestArmyPathPiece(const TVisualArmyPath& path, float x, float z) {
    const int32_t count = static_cast<int32_t>(path.Pieces.size());
    const int32_t first = std::max(path.CurrentPiece, 0);
    const int32_t last = std::min(first + ArmyPathLookAhead - 1, count - 1);
    int32_t nearest = first;
    float best = 1000000.0f;
    for (int32_t k = first; k <= last; ++k) {
        const TArmyPathPiece& piece = path.Pieces[static_cast<size_t>(k)];
        const float d = std::hypot(piece.X - x, piece.Z - z);
        if (d < best) {
            best = d;
            nearest = k;
        }
    }
    return nearest;
}

void InitArmyPathMesh(TVisualArmyPath& path) {
    path = TVisualArmyPath{};
    path.CurrentPiece = 0;
    if (MainRender != nullptr)
        path.Mesh = Mesh_Add(*MainRender, MESH_NORMALMAPPED, "ArmyPath", 1);
}

void LoadArmyRouteMesh() {
    if (MainRender == nullptr)
        return;
    ArmyRouteTemplateMesh =
        LoadMeshFile(MESH_NORMALMAPPED, ResolveModFile(InterfacePath + "Common\\Way_Arrow.D3D"), "Pass_arrow",
                     "Way_Arrow");
    InitArmyPathMesh(HeroRoutePath);
}

void BuildArmyPath(TVisualArmyPath& path, int32_t army, int32_t templateMesh) {
    T3D_Scene* scene = MapSceneOf();
    if (scene == nullptr || path.Mesh < 0 || MainRender == nullptr)
        return;
    T3D_SceneMesh* object = RouteObject(path);
    if (object == nullptr) {
        path.SceneObject = scene->AddMesh(path.Mesh, "ArmyPath");
        CreateMapSceneObject("MAP", path.SceneObject, mokRouteArrow, "", 0);
        // Its key came behind the interface quad: drawn there it would not show.
        OrderMapOccludersFirst(*scene);
        if (T3D_SceneMesh* added = scene->GetMesh(path.SceneObject))
            added->Constants.SetVector4(CONSTANT_PIXEL, 0, "k_AGSO", 1, 1, 1, 1, AllPasses);
        scene->RenderPassByName("MAIN");
    }
    path.CurrentPiece = 0;
    const TPF_Tracker& tracker = ArmyTracker(army);
    std::vector<TMapWorldPoint> points;
    // KeyPointCount is taken as the index of the last point, so a count of 3 reads points 0 to 3.
    // The tracker's Y becomes the map's Z.
    for (int32_t k = 0; k <= tracker.KeyPointCount && static_cast<size_t>(k) < tracker.KeyPoints.size(); ++k)
        points.push_back({static_cast<float>(tracker.KeyPoints[static_cast<size_t>(k)].X), 0,
                          static_cast<float>(tracker.KeyPoints[static_cast<size_t>(k)].Y)});
    std::vector<TArmyPathPiece> pieces = ArmyPathPieces(points);
    if (pieces.empty()) {
        path.Pieces.clear();
        return;
    }
    T3D_Mesh* route = MainRender->Mesh_Get(path.Mesh);
    T3D_Mesh* arrow = MainRender->Mesh_Get(templateMesh);
    if (route == nullptr || arrow == nullptr)
        return;
    TArmyPathGeometry geometry;
    const int32_t built = FillArmyPathMesh(GeometryOf(*arrow), pieces, MapGroundHeight, geometry);
    route->Stride = geometry.Stride;
    route->VertexCount = geometry.VertexCount;
    route->IndexCount = geometry.IndexCount;
    route->PrimitiveCount = geometry.PrimitiveCount;
    route->Indices = std::move(geometry.Indices);
    route->VertexData = std::move(geometry.VertexData);
    // Drops pieces the vertex limit left out, so the nearest-piece search cannot pick one without
    // indices in the mesh.
    pieces.resize(static_cast<size_t>(built));
    path.Pieces = std::move(pieces);
    path.IndicesPerPiece = arrow->IndexCount;
    path.DrawStart = 0;
    path.DrawCount = route->IndexCount;
    route->Boxes.clear();
    route->CalcBounds(0, route->IndexCount);
    route->Update(true);
    if (T3D_SceneMesh* shown = RouteObject(path)) {
        // Ranges left from the former route's progress do not fit the new indices. ShowRouteObject
        // reads the vertex count, so it has to follow the filling of the mesh.
        shown->DrawRanges.clear();
        ShowRouteObject(*shown, true);
    }
    PreparePasses();
}

void UpdateArmyPathProgress(TVisualArmyPath& path, int32_t army) {
    if (path.Pieces.empty())
        return;
    const TMapArmy& a = MapArmy(army);
    path.CurrentPiece = NearestArmyPathPiece(path, a.X, a.Z);
    const int32_t total = static_cast<int32_t>(path.Pieces.size()) * path.IndicesPerPiece;
    if (path.CurrentPiece == static_cast<int32_t>(path.Pieces.size()) - 1) {
        path.DrawStart = total;
        path.DrawCount = 0;
        ApplyDrawRange(path);
        HideArmyPath(path);
        return;
    }
    // The piece the army is at counts as passed. With 10 pieces of 6 indices and the army at piece
    // 3, drawing starts at 24 and covers 36.
    path.DrawStart = (path.CurrentPiece + 1) * path.IndicesPerPiece;
    path.DrawCount = total - path.DrawStart;
    ApplyDrawRange(path);
}

void HideArmyPath(TVisualArmyPath& path) {
    T3D_SceneMesh* object = RouteObject(path);
    // At the route's end each progress update calls this again, so a chain already hidden returns
    // here without preparing the passes once more.
    if (object == nullptr || (object->Visible == 0 && object->HasGeometry == 0))
        return;
    ShowRouteObject(*object, false);
    PreparePasses();
}

// Also sets the caller's point to Y 0, whatever the answer. The bounds are strict: a MapSize of
// 1024 accepts values between 128 and 896, both excluded, and one of 256 or less accepts nothing.
bool IsInsideMapArea(TMapWorldPoint& point) {
    point.Y = 0;
    const float limit = static_cast<float>(MapInitData.MapSize) - MapAreaBorder;
    return point.X > MapAreaBorder && point.X < limit && point.Z > MapAreaBorder && point.Z < limit;
}

// Forgets the handles and pieces without touching the renderer or the scene.
void ResetArmyRouteDisplay() {
    HeroRoutePath = TVisualArmyPath{};
    ArmyRouteTemplateMesh = -1;
}
