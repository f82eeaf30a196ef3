// COLLADA geometry and skin import.
#include "render/collada.h"

#include "engine/file_utils.h"
#include "engine/system.h"
#include "render/collada_internal.h"
#include "render/vertex_formats.h"

#include <algorithm>
#include <array>

using namespace collada;

namespace {

struct Influence {
    int32_t Joint;
    float Weight;
};
// Up to four influences of one position, largest weight first.
using Influences = std::vector<Influence>;

// Corner writes one BoneIndices and BoneWeights slot per influence without a check of its own, so
// this limit is what bounds those writes.
constexpr size_t MaxInfluences = 4;
constexpr size_t MaxReadInfluences = 8;

// Weights keep their document values and are not rescaled after the cut: 0.4, 0.3, 0.15, 0.1 and
// 0.05 leave four influences that add up to 0.95.
Influences SortedInfluences(std::vector<Influence> pairs) {
    // Stable: an entry moves before an earlier one only when its weight is strictly larger. More than
    // eight influences keep the eight largest, of which four are used.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const Influence& a, const Influence& b) { return a.Weight > b.Weight; });
    if (pairs.size() > MaxReadInfluences)
        pairs.resize(MaxReadInfluences);
    if (pairs.size() > MaxInfluences)
        pairs.resize(MaxInfluences);
    return pairs;
}

// The root bone and the hierarchy below it, from the first visual scene.
void ReadHierarchy(const TXML* document, T3D_Skin& skin) {
    // Child and NodesBelow accept null, so a document without a visual scene gives an empty list
    // and ends at the rootNode test below.
    const TXML* scene = Child(Child(document, "library_visual_scenes"), "visual_scene");
    const TXML* rootNode = nullptr;
    for (const TXML* node : NodesBelow(scene)) {
        if (Attribute(node, "sid").find("joint") != std::string::npos) {
            rootNode = node;
            break;
        }
    }
    // Set before the first return, so a skin whose scene has no joint node still has a defined
    // root.
    skin.Root = 0;
    if (!rootNode)
        return;
    // When no bone bears this sid, Root stays 0 and the walk still starts from rootNode, paired
    // with bone 0.
    const std::string rootSid = Attribute(rootNode, "sid");
    for (size_t b = 0; b < skin.Bones.size(); ++b) {
        if (skin.Bones[b].Name == rootSid) {
            skin.Root = static_cast<int32_t>(b);
            break;
        }
    }
    // The walk marks visited[skin.Root], which would lie outside an empty vector.
    if (skin.Bones.empty())
        return;
    // Each bone is visited at most once, so repeated joint names cannot multiply the walk or make a
    // bone its own ancestor.
    struct Visit {
        const TXML* Node;
        size_t Bone;
        int32_t Parent;
    };
    std::vector<bool> visited(skin.Bones.size(), false);
    std::vector<Visit> pending{{rootNode, static_cast<size_t>(skin.Root), -1}};
    while (!pending.empty()) {
        const Visit visit = pending.back();
        pending.pop_back();
        if (visited[visit.Bone])
            continue;
        // Name and parent are stored when an entry is popped, not when it is pushed. A bone pushed
        // twice therefore takes both from whichever entry is popped first.
        visited[visit.Bone] = true;
        T3D_Bone& bone = skin.Bones[visit.Bone];
        bone.NodeName = Attribute(visit.Node, "name");
        bone.Parent = visit.Parent;
        // Children and bones are pushed in reverse so that the stack pops them in document order,
        // lowest bone number first. A child node whose sid matches no bone is not pushed, so the
        // walk does not reach the nodes below it either.
        for (auto it = visit.Node->Children.rbegin(); it != visit.Node->Children.rend(); ++it) {
            const TXML* child = it->get();
            if (child->Tag != "node" || !child->Attributes)
                continue;
            const std::string sid = Attribute(child, "sid");
            // The test comes before the decrement, which lets the unsigned counter run down to 0
            // and stop without wrapping.
            for (size_t other = skin.Bones.size(); other-- > 0;)
                if (skin.Bones[other].Name == sid && !visited[other])
                    pending.push_back({child, other, static_cast<int32_t>(visit.Bone)});
        }
    }
}

// Reads the skin controller of the geometry into skin; the influences of each position go to weights.
void ReadSkin(const TXML* document, std::string_view geometryName, int32_t upAxis, T3D_Skin& skin,
              std::vector<Influences>& weights) {
    const TXML* controllers = Child(document, "library_controllers");
    // Leaves skin and weights untouched, as does the return below; without weights, Corner adds no
    // influences.
    if (!Child(Child(controllers, "controller"), "skin"))
        return;
    const TXML* controller = ChildWith(controllers, "controller", "id", geometryName);
    const TXML* skinNode = ChildWith(controller, "skin", "source", geometryName);
    if (!skinNode)
        return;
    skin.BindShape = ConvertMatrix(FloatsOf(Child(skinNode, "bind_shape_matrix")), 0, upAxis);
    // Both lists go together: a bone's tracks run parallel to Animations, and clearing the bones
    // drops their tracks. Animations must therefore be loaded after the geometry.
    skin.Bones.clear();
    skin.Animations.clear();
    const TXML* joints = ChildWith(skinNode, "source", "id", "joints");
    const TXML* names = Child(joints, "Name_array");
    for (const std::string& name : names ? SplitToStrings(names->Text) : TStringArray{}) {
        T3D_Bone bone;
        bone.Name = name;
        skin.Bones.push_back(std::move(bone));
    }
    const TSingleArray poses = Floats(ChildWith(skinNode, "source", "id", "bind_poses"));
    // Bone b takes floats b * 16 to b * 16 + 15. With 40 floats, bones 0 and 1 are filled, while
    // bone 2 would need 48 and keeps its default matrix.
    for (size_t b = 0; b < skin.Bones.size() && (b + 1) * 16 <= poses.size(); ++b)
        skin.Bones[b].InverseBind = ConvertMatrix(poses, b * 16, upAxis);
    const TSingleArray values = Floats(ChildWith(skinNode, "source", "id", "weights"));
    const TXML* vertexWeights = Child(skinNode, "vertex_weights");
    const TIntArray counts = IntsOf(Child(vertexWeights, "vcount"));
    const TIntArray pairs = IntsOf(Child(vertexWeights, "v"));
    // One cursor runs through all pairs, since v is a flat list cut up by vcount. Counts 2, 1 with
    // v = 0 0 1 1 0 2 give the first position pairs (0,0) and (1,1), the second (0,2).
    size_t at = 0;
    weights.assign(counts.size(), {});
    for (size_t v = 0; v < counts.size(); ++v) {
        std::vector<Influence> read;
        // The cursor moves in the loop header, so a pair skipped by continue still counts and
        // later positions stay aligned. If v runs out early, the remaining positions get no
        // influences.
        for (int32_t k = 0; k < counts[v] && at + 1 < pairs.size(); ++k, at += 2) {
            const int32_t joint = pairs[at];
            const int32_t weight = pairs[at + 1];
            // Pairs that name no bone or no weight value are left out.
            if (joint < 0 || static_cast<size_t>(joint) >= skin.Bones.size() || weight < 0 ||
                static_cast<size_t>(weight) >= values.size())
                continue;
            read.push_back({joint, values[static_cast<size_t>(weight)]});
        }
        weights[v] = SortedInfluences(std::move(read));
    }
    // Comes last because it finds nodes by matching their sid against the bone names read above.
    ReadHierarchy(document, skin);
}

// Where the numbers of one corner's inputs lie: each input's position among the primitive's children.
struct InputOffsets {
    int32_t Position = -1;
    int32_t Normal = -1;
    int32_t Texture = -1;
    int32_t Stride = 0; // numbers per corner: the position of the first p child
};

// Child positions stand in for the offsets, which requires the inputs to come first, in offset
// order and one per offset. Inputs for position, normal and texture followed by p give 0, 1, 2 and
// a stride of 3.
InputOffsets FindOffsets(const TXML* primitive, std::string_view position, std::string_view normal,
                         std::string_view texture) {
    InputOffsets offsets;
    // Without a p child this stays -1, and a p in first place gives 0; the Stride > 0 tests in
    // Load_Geometry_XML skip the primitive in both cases.
    offsets.Stride = -1;
    for (int32_t i = 0; i < primitive->ChildCount(); ++i) {
        const TXML* child = primitive->Child(i);
        if (child->Tag == "p") {
            offsets.Stride = i;
            break;
        }
        if (child->Tag != "input")
            continue;
        const std::string source = Attribute(child, "source");
        // The first match fills a slot, so a second texture input does not replace the first.
        if (offsets.Position < 0 && source.find(position) != std::string::npos)
            offsets.Position = i;
        else if (offsets.Normal < 0 && source.find(normal) != std::string::npos)
            offsets.Normal = i;
        else if (offsets.Texture < 0 && source.find(texture) != std::string::npos)
            offsets.Texture = i;
    }
    return offsets;
}

struct GeometryData {
    TSingleArray Positions;
    TSingleArray Normals;
    TSingleArray Coords;
    int32_t CoordStride = 0;
    int32_t UpAxis = 1;
    const std::vector<Influences>* Weights = nullptr;
};

// Indices come from the document, so one outside the array reads as 0. They are 64-bit because
// three times a large 32-bit index would overflow.
float At(const TSingleArray& values, int64_t index) {
    return index >= 0 && static_cast<size_t>(index) < values.size() ? values[static_cast<size_t>(index)]
                                                                    : 0.0f;
}

// The input vertex of one corner whose numbers start at ints[start].
T3D_InputVertex Corner(const GeometryData& g, const InputOffsets& o, const TIntArray& ints, size_t start) {
    // -1 marks an input that is absent or cut off; 0 could not, being a valid index.
    auto number = [&](int32_t offset) -> int64_t {
        return offset >= 0 && start + static_cast<size_t>(offset) < ints.size()
                   ? ints[start + static_cast<size_t>(offset)]
                   : -1;
    };
    T3D_InputVertex v = ZeroInputVertex();
    const int64_t i = number(o.Position);
    const int64_t n = number(o.Normal);
    const int64_t j = number(o.Texture);
    if (i >= 0)
        v.Position = {At(g.Positions, 3 * i), At(g.Positions, 3 * i + 1), At(g.Positions, 3 * i + 2)};
    if (n >= 0)
        v.Normal = {At(g.Normals, 3 * n), At(g.Normals, 3 * n + 1), At(g.Normals, 3 * n + 2)};
    // V is flipped because COLLADA counts it from the bottom edge and Direct3D from the top: 0.25
    // becomes 0.75. With a stride of 3, coordinate 2 reads floats 6 and 7 and ignores the third
    // component.
    if (j >= 0)
        v.TexCoord0 = {At(g.Coords, int64_t{g.CoordStride} * j),
                       1.0f - At(g.Coords, int64_t{g.CoordStride} * j + 1)};
    // Influences go by position index, so corners that share a position but differ in normal or
    // texture coordinates get the same bones.
    if (g.Weights && i >= 0 && static_cast<size_t>(i) < g.Weights->size()) {
        const Influences& influences = (*g.Weights)[static_cast<size_t>(i)];
        for (size_t k = 0; k < influences.size(); ++k) {
            v.BoneIndices[k] = static_cast<uint8_t>(influences[k].Joint & 0xFF);
            v.BoneWeights[k] = influences[k].Weight;
        }
    }
    v.Position = ConvertVector(v.Position, g.UpAxis);
    v.Normal = ConvertVector(v.Normal, g.UpAxis);
    return v;
}

// Appends the triangle whose corners start at the three offsets.
void AddTriangle(const GeometryData& g, const InputOffsets& o, const TIntArray& ints,
                 const std::array<size_t, 3>& starts, T3D_VertexArray& vertices, std::vector<TWeldKey>& keys,
                 std::vector<uint32_t>& indices) {
    const auto base = static_cast<uint32_t>(vertices.size());
    for (size_t c = 0; c < 3; ++c)
        vertices.push_back(Corner(g, o, ints, starts[c]));
    // A second loop, because each key also needs the two corners that follow in the triangle:
    // corner 1 is keyed with 2 and then 0. Keys stay parallel to vertices, as the weld requires.
    for (uint32_t c = 0; c < 3; ++c) {
        indices.push_back(base + c);
        keys.push_back(
            WeldKey(vertices[base + c], vertices[base + (c + 1) % 3], vertices[base + (c + 2) % 3]));
    }
}

// Exporters name their sources differently; the first name wins when both are present.
const TXML* SourceOf(const TXML* mesh, std::string_view first, std::string_view second) {
    const TXML* source = ChildWith(mesh, "source", "id", first);
    return source ? source : ChildWith(mesh, "source", "id", second);
}

} // namespace

void Load_Geometry_XML(std::string_view path, std::string_view geometryName, int32_t format,
                       uint8_t tangentMode, T3D_Skin* skin, TWordArray& indices, T3D_VertexArray& vertices) {
    const std::unique_ptr<TXML> document = OpenDocument(path);
    if (!document)
        FatalError("Load_Geometry_XML(" + ResolvePath(path) + ") -> FILE NOT FOUND!");
    indices.clear();
    vertices.clear();
    GeometryData g;
    g.UpAxis = UpAxis(document.get());
    std::vector<Influences> weights;
    if (skin) {
        // Runs before any corner is built, since Corner copies the weights into the vertices.
        ReadSkin(document.get(), geometryName, g.UpAxis, *skin, weights);
        g.Weights = &weights;
    }
    const TXML* geometry =
        ChildWith(Child(document.get(), "library_geometries"), "geometry", "name", geometryName, true);
    const TXML* mesh = Child(geometry, "mesh");
    // The outputs are already empty here, but skin may have been filled.
    if (!mesh)
        return;
    g.Positions = Floats(SourceOf(mesh, "Position", "positions"));
    g.Normals = Floats(SourceOf(mesh, "Normal", "normals"));
    const TXML* coords = SourceOf(mesh, "UV0", "map1");
    g.Coords = Floats(coords);
    g.CoordStride = TextToInt(Attribute(Child(Child(coords, "technique_common"), "accessor"), "stride"));

    T3D_VertexArray built;
    std::vector<TWeldKey> keys;
    // 32 bits wide because every triangle starts with three vertices of its own: 30,000 triangles
    // count 90,000 before the weld.
    std::vector<uint32_t> built32;
    if (const TXML* polygons = Child(mesh, "polygons")) {
        const InputOffsets o = FindOffsets(polygons, "Vertex", "Normal0", "UV0");
        if (o.Stride > 0) {
            const auto k = static_cast<size_t>(o.Stride);
            // Each p is one polygon, and its first three corners make the triangle. The first p
            // sits at child number Stride, so the loop can start there.
            for (int32_t i = o.Stride; i < polygons->ChildCount(); ++i) {
                const TXML* p = polygons->Child(i);
                if (p->Tag != "p")
                    continue;
                const TIntArray ints = SplitToInts(p->Text);
                if (ints.size() >= 3 * k)
                    AddTriangle(g, o, ints, {0, k, 2 * k}, built, keys, built32);
            }
        }
    } else if (const TXML* triangles = Child(mesh, "triangles")) {
        const InputOffsets o = FindOffsets(triangles, "vertices", "normals", "map1");
        if (o.Stride > 0) {
            const auto k = static_cast<size_t>(o.Stride);
            const TIntArray ints = IntsOf(triangles->Child(o.Stride));
            // Here one p holds all triangles. With k = 3 a triangle takes 9 numbers, so 20 numbers
            // give 2 triangles and the last 2 are ignored; triangle 1 has its corners at 9, 12 and
            // 15.
            const size_t count = ints.size() / (3 * k);
            built.reserve(3 * count);
            for (size_t t = 0; t < count; ++t)
                AddTriangle(g, o, ints, {t * 3 * k, t * 3 * k + k, t * 3 * k + 2 * k}, built, keys, built32);
        }
    }
    // Must precede the weld, as the pass works on separate triangles. The keys were made earlier
    // and hold no tangents, so differing tangents do not keep two corners apart.
    if ((format == MESH_NORMALMAPPED || format == MESH_SKINNED || format == MESH_TREECOMA ||
         format == MESH_GRASS) &&
        tangentMode != TANGENT_NONE)
        ComputeTangentPass(built, built32, keys, tangentMode, format);
    WeldVertices(built, keys, built32);
    // 16-bit indices reach 65,536 vertices; more would wrap around and draw other vertices.
    if (built.size() > 65536)
        FatalError("Load_Geometry_XML(" + std::string(path) + "," + std::string(geometryName) +
                   ") -> TOO MANY VERTICES!");
    vertices = std::move(built);
    // Narrows to 16 bits; the limit above keeps the highest index at 65535.
    indices.assign(built32.begin(), built32.end());
}
