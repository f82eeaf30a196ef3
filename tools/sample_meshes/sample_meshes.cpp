// The sample meshes: the battle field's hex ring pieces, circle and arrow, the map's route arrow, a ground
// quad, two box buildings, a skinned humanoid, the battle field's hex grid, the arena folders' copies of
// the ground and the buildings, and the campaign map's buildings, trees and objects.
#include "tools/sample_meshes/sample_meshes.h"

#include "engine/file_utils.h"
#include "engine/math_matrix.h"
#include "render/vertex_formats.h"
#include "tools/writers/mesh_writer.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <utility>

namespace {

constexpr TVector3 Up{0, 1, 0};
constexpr uint32_t White = 0xFFFFFFFFu;

// Corner k of the unit hexagon (flat on the ground, corners at 30 + 60 k degrees).
TVector2 HexCorner(int k, float radius) {
    const float angle = std::numbers::pi_v<float> / 6 + static_cast<float>(k) * std::numbers::pi_v<float> / 3;
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

// The loading thread prepares the ring pieces (scaled by 0.8, turned a quarter about the vertical axis)
// and the direction arrow (scaled by 0.33, moved by (0.15, 0.02, 0)) before the battle uses them. The
// samples are made undoing that preparation, so that the prepared meshes lie on the field's cells.
TMatrix4 PreparedPiece() {
    return MatMultiply(MatScaling(0.8f, 0.8f, 0.8f), MatRotationY(std::numbers::pi_v<float> / 2));
}
TMatrix4 PreparedArrow() {
    return MatMultiply(MatScaling(0.33f, 0.33f, 0.33f), MatTranslation(0.15f, 0.02f, 0.0f));
}
void UndoPreparation(T3D_VertexArray& vertices, const TMatrix4& prepared) {
    TMatrix4 inverse = MatIdentity();
    MatInverse(inverse, prepared);
    for (T3D_InputVertex& v : vertices)
        v.Position = Vec3Transform(v.Position, inverse);
}

TVector2 Lerp2(TVector2 a, TVector2 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// A flat quad on the ground from the outer edge (o0, o1) to the inner edge (i0, i1).
void AppendFlatQuad(T3D_VertexArray& vertices, TWordArray& indices, TVector2 o0, TVector2 o1, TVector2 i0,
                    TVector2 i1, float u0, float u1) {
    const auto base = static_cast<uint16_t>(vertices.size());
    vertices.push_back(SampleVertex({o0.x, 0, o0.y}, Up, {u0, 0}));
    vertices.push_back(SampleVertex({o1.x, 0, o1.y}, Up, {u1, 0}));
    vertices.push_back(SampleVertex({i1.x, 0, i1.y}, Up, {u1, 1}));
    vertices.push_back(SampleVertex({i0.x, 0, i0.y}, Up, {u0, 1}));
    // Front faces: (v1 - v0) x (v2 - v0) points up.
    const TVector3 face = Vec3Cross(Vec3Sub(vertices[base + 1u].Position, vertices[base].Position),
                                    Vec3Sub(vertices[base + 2u].Position, vertices[base].Position));
    static constexpr uint16_t up[6] = {0, 1, 2, 0, 2, 3};
    static constexpr uint16_t down[6] = {0, 2, 1, 0, 3, 2};
    for (uint16_t i : face.y >= 0 ? up : down)
        indices.push_back(static_cast<uint16_t>(base + i));
}

// Turns every triangle over. The battle field's markers are wound as its hex grid, (v1 - v0) x (v2 - v0)
// pointing down, so that the selection meshes' culling keeps the side seen from above.
void WindLikeHexGrid(TWordArray& indices) {
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
        std::swap(indices[i + 1], indices[i + 2]);
}

// The ring piece of side (1..6) and third (0 right, 1 centre, 2 left).
TMeshFileBlock HexPart(int side, int third) {
    static const char* const kinds[3] = {"R", "C", "L"};
    const float outer = 1.0f, inner = 0.88f;
    const float t0 = static_cast<float>(third) / 3, t1 = static_cast<float>(third + 1) / 3;
    const TVector2 a = HexCorner(side - 1, outer), b = HexCorner(side % 6, outer);
    const TVector2 c = HexCorner(side - 1, inner), d = HexCorner(side % 6, inner);
    T3D_VertexArray vertices;
    TWordArray indices;
    AppendFlatQuad(vertices, indices, Lerp2(a, b, t0), Lerp2(a, b, t1), Lerp2(c, d, t0), Lerp2(c, d, t1), t0,
                   t1);
    WindLikeHexGrid(indices);
    UndoPreparation(vertices, PreparedPiece());
    char name[32];
    std::snprintf(name, sizeof name, "HexPart_%s%02d", kinds[third], side);
    TMeshFileBlock block = MakeMeshBlock(name, MESH_TEXTURED, vertices, indices);
    block.Textures = {{"Hex_Select.dds", 1, 0}};
    return block;
}

// The ring under a unit or cell: a flat square of the cell's size that carries the whole ring picture
// (its textures draw the circle, transparent around it), so that the ring stays round while it spins.
TMeshFileBlock HexCircle() {
    T3D_VertexArray vertices;
    TWordArray indices;
    AppendFlatQuad(vertices, indices, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}, 0, 1);
    WindLikeHexGrid(indices);
    TMeshFileBlock block = MakeMeshBlock("Hex_Circle", MESH_TEXTURED, vertices, indices);
    block.Textures = {{"Hex_Circle.dds", 1, 0}};
    return block;
}

// A flat arrow pointing along +x: a shaft and a head, at the given height.
void AppendArrow(T3D_VertexArray& vertices, TWordArray& indices, float height, uint32_t color) {
    const TVector2 outline[7] = {{-0.5f, -0.1f}, {0.1f, -0.1f}, {0.1f, -0.25f}, {0.5f, 0},
                                 {0.1f, 0.25f},  {0.1f, 0.1f},  {-0.5f, 0.1f}};
    const auto base = static_cast<uint16_t>(vertices.size());
    for (const TVector2& p : outline) {
        T3D_InputVertex v = SampleVertex({p.x, height, p.y}, Up, {p.x + 0.5f, p.y + 0.5f});
        v.Color = color;
        v.Tangent = {1, 0, 0};
        v.Binormal = {0, 0, -1};
        vertices.push_back(v);
    }
    // Shaft (0, 1, 5, 6) and head (2, 3, 4), wound like the rest of the set.
    for (uint16_t i : {0, 6, 5, 0, 5, 1, 2, 4, 3})
        indices.push_back(static_cast<uint16_t>(base + i));
}

TMeshFileBlock FlatArrow() {
    T3D_VertexArray vertices;
    TWordArray indices;
    AppendArrow(vertices, indices, 0, White);
    WindLikeHexGrid(indices);
    UndoPreparation(vertices, PreparedArrow());
    TMeshFileBlock block = MakeMeshBlock("Hex_FlatArrow", MESH_TEXTURED, vertices, indices);
    block.Textures = {{"Hex_Arrow.dds", 1, 0}};
    return block;
}

// The map's route arrow, pointing along +z: the route display turns a piece's +z to the route's direction
// (and its +x to the right of it). Its x and z are swapped from the flat arrow's, which also turns its
// triangles over, so that the map's culling keeps the side seen from above.
TMeshFileBlock WayArrow() {
    T3D_VertexArray vertices;
    TWordArray indices;
    AppendArrow(vertices, indices, 0.05f, 0xFFFFD040u);
    for (T3D_InputVertex& v : vertices) {
        std::swap(v.Position.x, v.Position.z);
        v.Tangent = {0, 0, 1};
        v.Binormal = {-1, 0, 0};
    }
    return MakeMeshBlock("Pass_arrow", MESH_NORMALMAPPED, vertices, indices);
}

TMeshFileBlock Ground() {
    T3D_VertexArray vertices;
    TWordArray indices;
    AppendFlatQuad(vertices, indices, {-10, 10}, {10, 10}, {-10, -10}, {10, -10}, 0, 8);
    for (T3D_InputVertex& v : vertices) {
        v.TexCoord0.y *= 8;
        v.Tangent = {1, 0, 0};
        v.Binormal = {0, 0, -1};
    }
    TMeshFileBlock block = MakeMeshBlock("Ground", MESH_NORMALMAPPED, vertices, indices);
    block.Textures = {{"Ground_d.dds", 0, 0}, {"Ground_n.dds", 0, 2}};
    return block;
}

// A box building of the footprint width x depth and the height: the drawn body, the solid footprint
// ("Collision") and the walkable area in front of its door ("Enter"), centred on its position.
SampleMeshFile Building(const std::string& path, const std::string& texture, float width, float depth,
                        float height) {
    SampleMeshFile file{path, {}};
    T3D_VertexArray vertices;
    TWordArray indices;
    AppendBox(vertices, indices, {-width / 2, 0, -depth / 2}, {width / 2, height, depth / 2});
    TMeshFileBlock body = MakeMeshBlock("Body", MESH_NORMALMAPPED, vertices, indices);
    body.Textures = {{texture + "_d.dds", 0, 0}, {texture + "_n.dds", 0, 2}};
    vertices.clear();
    indices.clear();
    AppendBox(vertices, indices, {-width / 2, 0, -depth / 2}, {width / 2, 0.2f, depth / 2});
    TMeshFileBlock collision = MakeMeshBlock("Collision", MESH_NORMALMAPPED, vertices, indices);
    vertices.clear();
    indices.clear();
    AppendFlatQuad(vertices, indices, {-0.6f, -depth / 2 - 1.2f}, {0.6f, -depth / 2 - 1.2f},
                   {-0.6f, -depth / 2}, {0.6f, -depth / 2}, 0, 1);
    TMeshFileBlock enter = MakeMeshBlock("Enter", MESH_NORMALMAPPED, vertices, indices);
    file.Blocks = {body, collision, enter};
    return file;
}

// A building of the campaign map: as Building, but it stands behind its position and its door area covers
// the position's grid cell, so that the army that walks onto the building's cell enters it. The door area
// is a thin box (the footprint pass draws it from above) as wide as the building, from six units in front
// of the position to the building's front.
SampleMeshFile LandscapeBuilding(const std::string& path, const std::string& texture, float width,
                                 float depth, float height) {
    constexpr float DoorDepth = 2.5f;
    SampleMeshFile file{path, {}};
    T3D_VertexArray vertices;
    TWordArray indices;
    AppendBox(vertices, indices, {-width / 2, 0, DoorDepth}, {width / 2, height, DoorDepth + depth});
    TMeshFileBlock body = MakeMeshBlock("Body", MESH_NORMALMAPPED, vertices, indices);
    body.Textures = {{texture + "_d.dds", 0, 0}, {texture + "_n.dds", 0, 2}};
    vertices.clear();
    indices.clear();
    AppendBox(vertices, indices, {-width / 2, 0, DoorDepth}, {width / 2, 0.2f, DoorDepth + depth});
    TMeshFileBlock collision = MakeMeshBlock("Collision", MESH_NORMALMAPPED, vertices, indices);
    vertices.clear();
    indices.clear();
    AppendBox(vertices, indices, {-width / 2, 0, -6.0f}, {width / 2, 0.1f, DoorDepth});
    TMeshFileBlock enter = MakeMeshBlock("Enter", MESH_NORMALMAPPED, vertices, indices);
    file.Blocks = {body, collision, enter};
    return file;
}

// A camera-facing card of the tree crown: four corners at the centre, each with its corner offset as the
// card pair (the crown shader spreads them), in the crown texture's upper half.
void AppendCard(T3D_VertexArray& vertices, TWordArray& indices, TVector3 centre, float size) {
    const auto base = static_cast<uint16_t>(vertices.size());
    const TVector2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const TVector2& c : corners) {
        T3D_InputVertex v = SampleVertex(centre, Up, {c.x, c.y * 0.5f});
        v.Binormal = {1, 0, 0};
        v.TexCoord1 = {c.x * size, c.y * size};
        v.Extra[0] = 255;
        vertices.push_back(v);
    }
    for (uint16_t i : {0, 1, 2, 0, 2, 3})
        indices.push_back(static_cast<uint16_t>(base + i));
}

// A landscape tree: a trunk box and a crown of "coma" cards; a bush or grass tuft has only its cards
// (part named "grass").
SampleMeshFile LandscapeTree(const std::string& name, float height, bool tuft) {
    SampleMeshFile file{"Landscape/Trees/" + name + ".D3D", {}};
    T3D_VertexArray vertices;
    TWordArray indices;
    if (tuft) {
        for (int k = 0; k < 3; ++k)
            AppendCard(vertices, indices, {0.2f * static_cast<float>(k - 1), 0.5f, 0}, 0.6f);
        file.Blocks.push_back(MakeMeshBlock("grass", MESH_GRASS, vertices, indices));
        return file;
    }
    AppendBox(vertices, indices, {-0.15f, 0, -0.15f}, {0.15f, height * 0.6f, 0.15f});
    file.Blocks.push_back(MakeMeshBlock("trunk", MESH_NORMALMAPPED, vertices, indices));
    vertices.clear();
    indices.clear();
    for (int k = 0; k < 4; ++k)
        AppendCard(vertices, indices, {0, height * (0.55f + 0.12f * static_cast<float>(k)), 0},
                   height * 0.5f);
    file.Blocks.push_back(MakeMeshBlock("coma", MESH_TREECOMA, vertices, indices));
    return file;
}

// A landscape object: one box; its textures are found by the model's name.
SampleMeshFile LandscapeObject(const std::string& name, float width, float height) {
    T3D_VertexArray vertices;
    TWordArray indices;
    AppendBox(vertices, indices, {-width / 2, 0, -width / 2}, {width / 2, height, width / 2});
    return {"Landscape/Objects/" + name + ".D3D",
            {MakeMeshBlock("Body", MESH_NORMALMAPPED, vertices, indices)}};
}

} // namespace

T3D_InputVertex SampleVertex(TVector3 position, TVector3 normal, TVector2 coord) {
    T3D_InputVertex v = ZeroInputVertex();
    v.Position = position;
    v.Normal = normal;
    v.TexCoord0 = coord;
    v.Color = White;
    return v;
}

void AppendBox(T3D_VertexArray& vertices, TWordArray& indices, TVector3 lo, TVector3 hi) {
    // Each face: its normal, tangent and four corners wound so that (c1 - c0) x (c2 - c0) points
    // outwards: the device's front faces.
    struct Face {
        TVector3 Normal, Tangent;
        TVector3 Corners[4];
    };
    const Face faces[6] = {
        {{0, 0, -1},
         {1, 0, 0},
         {{lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}}},
        {{0, 0, 1},
         {-1, 0, 0},
         {{hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}}},
        {{-1, 0, 0},
         {0, 0, -1},
         {{lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, {lo.x, lo.y, lo.z}}},
        {{1, 0, 0},
         {0, 0, 1},
         {{hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}}},
        {{0, 1, 0},
         {1, 0, 0},
         {{lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}}},
        {{0, -1, 0},
         {1, 0, 0},
         {{lo.x, lo.y, hi.z}, {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}}},
    };
    const TVector2 coords[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    for (const Face& face : faces) {
        const auto base = static_cast<uint16_t>(vertices.size());
        for (int k = 0; k < 4; ++k) {
            T3D_InputVertex v = SampleVertex(face.Corners[k], face.Normal, coords[k]);
            v.Tangent = face.Tangent;
            v.Binormal = Vec3Cross(face.Normal, face.Tangent);
            vertices.push_back(v);
        }
        for (uint16_t i : {0, 1, 2, 0, 2, 3})
            indices.push_back(static_cast<uint16_t>(base + i));
    }
}

std::vector<SampleMeshFile> SampleFiles() {
    std::vector<SampleMeshFile> files;
    SampleMeshFile parts{"Interface/Common/Hex_Parts.D3D", {}};
    for (int side = 1; side <= 6; ++side)
        for (int third = 0; third < 3; ++third)
            parts.Blocks.push_back(HexPart(side, third));
    files.push_back(parts);
    files.push_back({"Interface/Common/Hex_Circle.D3D", {HexCircle()}});
    files.push_back({"Interface/Common/Hex_FlatArrow.D3D", {FlatArrow()}});
    files.push_back({"Interface/Common/Way_Arrow.D3D", {WayArrow()}});
    files.push_back({"Models/Ground.D3D", {Ground()}});
    files.push_back(Building("Models/Buildings/House.D3D", "House", 4, 3, 3));
    files.push_back(Building("Models/Buildings/Tower.D3D", "Tower", 3, 3, 8));
    files.push_back(HumanoidFile());
    AppendArenaFiles(files);
    AppendEquipmentFiles(files);
    // The campaign map's models of the kinds the sample scenario places. Their parts name no texture: the
    // map's loader finds "Textures/<model>_d.dds" and "_n.dds" by the model's own name.
    const std::pair<const char*, float> buildings[] = {
        {"Town01", 6}, {"CastleBig01", 10}, {"VillageMiddle01", 3}, {"Tavern01", 4}};
    for (const auto& [name, height] : buildings) {
        files.push_back(LandscapeBuilding(std::string("Landscape/Buildings/") + name + ".D3D", name, height,
                                          height, height));
        files.back().Blocks[0].Textures.clear();
    }
    const char* trees[] = {"Aspen", "Maple", "Birch", "Oak", "Spruce", "Pine"};
    for (const char* tree : trees)
        for (int variant = 1; variant <= 2; ++variant)
            files.push_back(
                LandscapeTree(std::string(tree) + "0" + std::to_string(variant), 4.0f + variant, false));
    files.push_back(LandscapeTree("Grass01", 1, true));
    files.push_back(LandscapeObject("Rock01", 2, 1.5f));
    files.push_back(LandscapeObject("Stone01", 1, 0.6f));
    files.push_back(LandscapeObject("Debris01", 2, 0.4f));
    return files;
}
