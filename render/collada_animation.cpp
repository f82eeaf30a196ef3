// COLLADA helpers, bone animations and the two finders.
#include "engine/file_utils.h"
#include "engine/records.h"
#include "engine/system.h"
#include "render/collada.h"
#include "render/collada_internal.h"

#include <algorithm>
#include <cmath>

namespace collada {

// Null means that the file could not be read; the loaders turn it into a fatal error under their
// own name.
std::unique_ptr<TXML> OpenDocument(std::string_view path) {
    std::string text;
    if (!ReadWholeFile(path, text))
        return nullptr;
    return TXML::Parse(text, 1);
}

// Passing null through lets callers chain lookups down several levels and test the final result
// once.
const TXML* Child(const TXML* node, std::string_view tag) {
    return node ? node->FindChild(tag) : nullptr;
}

const TXML* ChildWith(const TXML* node, std::string_view tag, std::string_view attribute,
                      std::string_view value, bool exact) {
    return node ? node->FindChildByParam(tag, attribute, exact, value) : nullptr;
}

std::string Attribute(const TXML* node, std::string_view name) {
    if (!node || !node->Attributes)
        return {};
    return node->Attributes->Find(name).Value;
}

// Takes a source element and reads its float_array child, whereas FloatsOf reads the text of the
// node it is given.
TSingleArray Floats(const TXML* source) {
    return FloatsOf(Child(source, "float_array"));
}

TSingleArray FloatsOf(const TXML* node) {
    return node ? SplitToSingles(node->Text) : TSingleArray{};
}

TIntArray IntsOf(const TXML* node) {
    return node ? SplitToInts(node->Text) : TIntArray{};
}

// Lists a node before its children, in document order: A holding B and C, followed by D, gives A,
// B, C, D. Elements with another tag are dropped along with everything below them. The pointers
// belong to the document and are valid while it lives.
std::vector<const TXML*> NodesBelow(const TXML* element) {
    std::vector<const TXML*> nodes;
    if (!element)
        return nodes;
    std::vector<const TXML*> pending;
    for (auto it = element->Children.rbegin(); it != element->Children.rend(); ++it)
        pending.push_back(it->get());
    while (!pending.empty()) {
        const TXML* node = pending.back();
        pending.pop_back();
        if (node->Tag != "node")
            continue;
        nodes.push_back(node);
        for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it)
            pending.push_back(it->get());
    }
    return nodes;
}

// Returns 1 for Y_UP and 2 for Z_UP; other text, or no up_axis element, gives 0. ConvertVector and
// ConvertMatrix expect these codes.
int32_t UpAxis(const TXML* document) {
    const TXML* axis = Child(Child(document, "asset"), "up_axis");
    const std::string text = axis ? TrimText(axis->Text) : std::string();
    if (text == "Y_UP")
        return 1;
    if (text == "Z_UP")
        return 2;
    return 0;
}

// Y is up in the result. Under code 2 the last two components change places: (5, 6, 7) becomes (5,
// 7, 6).
TVector3 ConvertVector(const TVector3& v, int32_t upAxis) {
    if (upAxis == 0)
        return {v.y, v.x, v.z};
    if (upAxis == 2)
        return {v.x, v.z, v.y};
    return v;
}

// Reads 16 numbers row by row from offset, with 0 for those beyond the end. A missing element
// therefore gives an all-zero matrix, not the identity.
TMatrix4 ConvertMatrix(const TSingleArray& values, size_t offset, int32_t upAxis) {
    TMatrix4 m{};
    for (size_t i = 0; i < 16; ++i)
        m.m[i / 4][i % 4] = offset + i < values.size() ? values[offset + i] : 0.0f;
    if (upAxis == 1)
        return m;
    TMatrix4 c = MatIdentity();
    if (upAxis == 0)
        c = TMatrix4{{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    else
        c = TMatrix4{{{1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}}};
    TMatrix4 inverse;
    MatInverse(inverse, c);
    // Changing the basis on both sides makes the matrix act on converted vectors. Under code 2
    // this swaps rows 1 and 2 and columns 1 and 2, so a translation (5, 6, 7) in the last column
    // becomes (5, 7, 6), as ConvertVector would make it.
    return MatMultiply(MatMultiply(c, m), inverse);
}

} // namespace collada

using namespace collada;

// Needs the bones, node names and root that Load_Geometry_XML puts into the skin, because nodes
// and keys are found by NodeName.
void Load_Animation_XML(std::string_view path, std::string_view animationName, T3D_Skin& skin) {
    const std::unique_ptr<TXML> document = OpenDocument(path);
    if (!document)
        FatalError("Load_Animation_XML(" + ResolvePath(path) + ") -> FILE NOT FOUND!");
    const int32_t upAxis = UpAxis(document.get());
    // The length is a placeholder until the keys have been read; a skin without bones keeps 0.
    skin.Animations.push_back(T3D_AnimationInfo{std::string(animationName), 0});
    for (T3D_Bone& bone : skin.Bones) {
        // Every bone gets a track, even one this document does not animate, so that track n
        // belongs to animation n on each bone. Bones that the walk does not reach keep the
        // identity as Rest.
        bone.Tracks.emplace_back();
        bone.Tracks.back().Rest = MatIdentity();
    }
    if (skin.Bones.empty())
        return;
    // Rest matrices: from the node of the root bone down the hierarchy.
    const TXML* scene = Child(Child(document.get(), "library_visual_scenes"), "visual_scene");
    // An out-of-range root falls back to bone 0, which exists because the empty case has returned.
    const size_t root = skin.Root >= 0 && static_cast<size_t>(skin.Root) < skin.Bones.size()
                            ? static_cast<size_t>(skin.Root)
                            : 0;
    const std::string& rootName = skin.Bones[root].NodeName;
    const TXML* rootNode = nullptr;
    for (const TXML* node : NodesBelow(scene)) {
        // Matches part of the name, so a node called "rig_Hips" serves a root bone called "Hips".
        if (Attribute(node, "name").find(rootName) != std::string::npos) {
            rootNode = node;
            break;
        }
    }
    if (rootNode) {
        // Each bone is visited at most once, so repeated names cannot multiply the walk.
        std::vector<bool> visited(skin.Bones.size(), false);
        std::vector<std::pair<const TXML*, size_t>> pending{{rootNode, root}};
        while (!pending.empty()) {
            // Copies the entry; a reference would dangle after pop_back.
            auto [node, b] = pending.back();
            pending.pop_back();
            if (visited[b])
                continue;
            visited[b] = true;
            skin.Bones[b].Tracks.back().Rest = ConvertMatrix(FloatsOf(Child(node, "matrix")), 0, upAxis);
            for (const auto& child : node->Children) {
                if (child->Tag != "node" || !child->Attributes)
                    continue;
                const std::string name = Attribute(child.get(), "name");
                // Bones already visited may be pushed again here; the test after the pop discards
                // them.
                for (size_t other = 0; other < skin.Bones.size(); ++other)
                    if (skin.Bones[other].NodeName == name)
                        pending.emplace_back(child.get(), other);
            }
        }
    }
    // Keys from the first animation element.
    const TXML* animation = Child(Child(document.get(), "library_animations"), "animation");
    // The longest track decides the length of the whole animation.
    int32_t length = 0;
    for (T3D_Bone& bone : skin.Bones) {
        // Sources are tied to bones by name: bone "Hips" looks for "Hips_matrix-input" here and
        // "Hips_matrix-output" below. Without the first, its track keeps Rest and has no keys.
        const TXML* input = ChildWith(animation, "source", "id", bone.NodeName + "_matrix-input");
        if (!input)
            continue;
        T3D_BoneTrack& track = bone.Tracks.back();
        track.Times = Floats(input);
        if (!track.Times.empty()) {
            // Takes the largest time rather than the final one, so the order of the times does not
            // matter.
            const float last = *std::max_element(track.Times.begin(), track.Times.end());
            const int64_t ms = RoundToInt64(static_cast<long double>(last) * 1000.0L);
            // Times are in seconds and the length in milliseconds: 1.25 gives 1250. Clamping
            // before the cast keeps negative or huge times within the 32-bit range.
            length = std::max<int32_t>(length, static_cast<int32_t>(std::clamp<int64_t>(ms, 0, INT32_MAX)));
        }
        const TSingleArray values =
            Floats(ChildWith(animation, "source", "id", bone.NodeName + "_matrix-output"));
        track.Keys.clear();
        // Each key takes 16 floats, and an incomplete one at the end is dropped: 40 floats give
        // two keys.
        for (size_t k = 0; k + 16 <= values.size(); k += 16)
            track.Keys.push_back(ConvertMatrix(values, k, upAxis));
    }
    skin.Animations.back().Length = length;
}

void Find_Names_XML(std::string_view path, TStringArray& names) {
    const std::unique_ptr<TXML> document = OpenDocument(path);
    if (!document)
        FatalError("Find_Names_XML(" + ResolvePath(path) + ") -> FILE NOT FOUND!");
    TStringArray found;
    if (const TXML* library = Child(document.get(), "library_geometries")) {
        for (const auto& geometry : library->Children) {
            if (geometry->Tag != "geometry" || !geometry->Attributes)
                continue;
            // The first source stands for the whole geometry, and its count attribute decides,
            // without the numbers being parsed.
            const TXML* array = Child(Child(Child(geometry.get(), "mesh"), "source"), "float_array");
            if (!array || TextToInt(Attribute(array, "count")) <= 0)
                continue;
            // Going through the parameters means that a geometry without a name adds nothing, not
            // an empty entry.
            for (const TXMLParam& param : geometry->Attributes->Params)
                if (param.Name == "name")
                    found.push_back(param.Value);
        }
    }
    names = std::move(found);
}

namespace {

// References within a document are written "#id", while the id they point to has no hash.
std::string WithoutHash(std::string text) {
    if (!text.empty() && text.front() == '#')
        text.erase(0, 1);
    return text;
}

std::string MaterialTarget(const TXML* instance) {
    const TXML* material =
        Child(Child(Child(instance, "bind_material"), "technique_common"), "instance_material");
    return WithoutHash(Attribute(material, "target"));
}

// Tries the scene nodes in document order until one yields a material, then falls back to the
// material of the mesh's polygons. A node counts if it bears the geometry's name or if its
// instance_geometry points to "#" plus that name.
std::string GeometryMaterial(const TXML* document, std::string_view geometryName) {
    const std::string url = "#" + std::string(geometryName);
    const TXML* scene = Child(Child(document, "library_visual_scenes"), "visual_scene");
    for (const TXML* node : NodesBelow(scene)) {
        std::string material;
        if (Attribute(node, "name") != geometryName) {
            const TXML* instance = Child(node, "instance_geometry");
            if (instance && Attribute(instance, "url") == url)
                material = MaterialTarget(instance);
        } else {
            const TXML* instance = Child(node, "instance_geometry");
            // The instance may sit one level down, in the first child node.
            if (!instance)
                instance = Child(Child(node, "node"), "instance_geometry");
            material = MaterialTarget(instance);
            // Skinned geometry is placed in the scene through a controller, which carries the
            // material binding in the same form.
            if (material.empty())
                material = MaterialTarget(Child(node, "instance_controller"));
        }
        if (!material.empty())
            return material;
    }
    const TXML* geometry =
        ChildWith(Child(document, "library_geometries"), "geometry", "name", geometryName, true);
    return Attribute(Child(Child(geometry, "mesh"), "polygons"), "material");
}

} // namespace

void Find_Texture_XML(std::string_view path, std::string_view geometryName, std::string& texture) {
    const std::unique_ptr<TXML> document = OpenDocument(path);
    if (!document)
        FatalError("Find_Texture_XML(" + ResolvePath(path) + ") -> FILE NOT FOUND!");
    // Cleared first, so each early return below leaves the result empty.
    texture.clear();
    const std::string material = GeometryMaterial(document.get(), geometryName);
    if (material.empty())
        return;
    const TXML* materials = Child(document.get(), "library_materials");
    const TXML* entry = ChildWith(materials, "material", "name", material, true);
    // The material reference may hold a name or an id; the name is tried first.
    if (!entry)
        entry = ChildWith(materials, "material", "id", material, true);
    const std::string url = Attribute(Child(entry, "instance_effect"), "url");
    if (url.empty())
        return;
    // Drops the leading "#", so "#Bark-fx" finds the effect "Bark-fx". The empty check above keeps
    // substr(1) within range.
    const std::string effectId = url.substr(1);
    std::string image;
    if (const TXML* effects = Child(document.get(), "library_effects")) {
        for (const auto& effect : effects->Children) {
            if (effect->Tag != "effect" || Attribute(effect.get(), "id") != effectId)
                continue;
            const TXML* technique = Child(Child(effect.get(), "profile_COMMON"), "technique");
            // An effect with the right id but no common technique does not end the search.
            if (!technique)
                continue;
            image = Attribute(Child(Child(Child(technique, "lambert"), "diffuse"), "texture"), "texture");
            // A blinn texture takes precedence over a lambert one when both are present.
            if (const TXML* blinn = Child(Child(Child(technique, "blinn"), "diffuse"), "texture"))
                image = Attribute(blinn, "texture");
            break;
        }
    }
    // The texture attribute names a sampler, and removing the 8 characters of "-sampler" leaves
    // the image id: "bark-sampler" becomes "bark".
    if (const size_t at = image.find("-sampler"); at != std::string::npos)
        image.erase(at, 8);
    if (image.empty())
        return;
    const TXML* picture = ChildWith(Child(document.get(), "library_images"), "image", "id", image, true);
    const TXML* from = Child(picture, "init_from");
    if (!from)
        return;
    std::string file = TrimText(from->Text);
    // Paths may use either separator or both: "art\trees/bark.tga" becomes "trees/bark.tga" here
    // and "bark.tga" in the next step.
    if (const size_t slash = file.rfind('\\'); slash != std::string::npos)
        file.erase(0, slash + 1);
    if (const size_t slash = file.rfind('/'); slash != std::string::npos)
        file.erase(0, slash + 1);
    texture = file;
}
