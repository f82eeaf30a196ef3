// Scene meshes: creation, textures, shaders and states, and the attachment hierarchy that the scene
// keeps for them.
#include "render/scene_mesh.h"

#include "render/render_device.h"
#include "render/scene.h"

#include <algorithm>
#include <cstring>

// Ties a placed mesh to its scene and renderer, caches what its shader constants are built from,
// and maintains the tree by which scene meshes follow one another. The tree lives in the scene as
// AttachNodes, which refer to each other by node number and to meshes by slot, with AttachRoots as
// starting points. AttachToBone and Detach edit the tree; UpdateAttachments walks it and writes
// the ParentMatrix of the children. It reads World and BonePose as they stand, so both have to be
// up to date before it runs.
T3D_SceneMesh::T3D_SceneMesh(T3D_Render* render, std::string_view name, T3D_Scene* scene)
    : T3D_BaseMesh(render, name, false), Scene(scene), AttachOffset(MatIdentity()),
      ParentMatrix(MatIdentity()) {
    Constants.Tag = CONSTANT_TAG_OBJECT;
}

// The number alone is not enough, since the renderer may have put another mesh in that place; the
// pointer kept at creation must match too.
T3D_Mesh* T3D_SceneMesh::GetMesh() const {
    T3D_Mesh* mesh = Render && Mesh >= 0 ? Render->Mesh_Get(Mesh) : nullptr;
    return mesh && mesh == MeshObject ? mesh : nullptr;
}

namespace {

// Bit for bit, as the products read them (a NaN equals itself, -0 differs from 0).
bool SameBits(const TMatrix4& a, const TMatrix4& b) {
    // Eight 64-bit words cover the 16 floats of a matrix. Copying them out avoids reading floats
    // through an integer pointer, and the differences are gathered without an early exit.
    uint64_t x[8], y[8];
    std::memcpy(x, &a, sizeof x);
    std::memcpy(y, &b, sizeof y);
    uint64_t difference = 0;
    for (int i = 0; i < 8; ++i)
        difference |= x[i] ^ y[i];
    return difference == 0;
}

} // namespace

void T3D_SceneMesh::CollectConstants() {
    // The products depend on the constants' names and kinds, their bindings and the matrices bound;
    // when none of these changed since the last collection, the values stand.
    auto unchanged = [&] {
        // Without the Collected flag, an object that has no constants yet would match the empty
        // record and its first collection would be skipped.
        if (!Collected || Constants.Constants.size() != CollectedInputs.size())
            return false;
        for (size_t i = 0; i < CollectedInputs.size(); ++i) {
            const T3D_Constant& c = Constants.Constants[i];
            const CollectedConstant& last = CollectedInputs[i];
            if (c.IsMatrix != last.IsMatrix || c.Bindings.size() != last.Bindings.size() ||
                c.Name != last.Name)
                return false;
            for (size_t j = 0; j < last.Bindings.size(); ++j) {
                const T3D_ConstantBinding& b = c.Bindings[j];
                const CollectedBinding& lastBinding = last.Bindings[j];
                // Contents are compared, not addresses: a matrix changed in place counts as a
                // change, while binding a different matrix with the same bits does not.
                if ((b.Matrix != nullptr) != (lastBinding.HasMatrix != 0) ||
                    b.SourceName != lastBinding.SourceName ||
                    (b.Matrix && !SameBits(*b.Matrix, lastBinding.Matrix)))
                    return false;
            }
        }
        return true;
    };
    if (unchanged())
        return;
    // Kept before collecting, as read (a bound matrix may be a constant's own value).
    CollectedInputs.resize(Constants.Constants.size());
    for (size_t i = 0; i < CollectedInputs.size(); ++i) {
        const T3D_Constant& c = Constants.Constants[i];
        CollectedConstant& last = CollectedInputs[i];
        last.Name = c.Name;
        last.IsMatrix = c.IsMatrix;
        last.Bindings.resize(c.Bindings.size());
        for (size_t j = 0; j < c.Bindings.size(); ++j) {
            const T3D_ConstantBinding& b = c.Bindings[j];
            CollectedBinding& lastBinding = last.Bindings[j];
            lastBinding.SourceName = b.SourceName;
            lastBinding.HasMatrix = b.Matrix ? 1 : 0;
            // An unbound entry stores zeros as filler; HasMatrix keeps it from being compared.
            lastBinding.Matrix = b.Matrix ? *b.Matrix : TMatrix4{};
        }
    }
    Collected = true;
    Constants.Collect();
}

void T3D_SceneMesh::SetTexture(std::string_view fileName, int32_t stage, uint8_t clamp) {
    const int32_t texture = Render->Texture_Load(fileName);
    for (T3D_SceneMeshTexture& entry : Textures) {
        // An existing entry changes its texture alone: its Clamp and Priority stay, and the clamp
        // argument applies to a new entry.
        if (entry.Stage == stage) {
            entry.Texture = texture;
            return;
        }
    }
    Textures.push_back(T3D_SceneMeshTexture{texture, stage, clamp, 1});
}

void T3D_SceneMesh::SetShader(std::string_view fileName, std::string_view passName, uint8_t stage) {
    const int32_t shader = Render->Shader_Load(fileName, stage);
    for (T3D_PassShader& entry : Shaders) {
        // Pass name and stage together identify an entry, so one pass can have a vertex and a
        // pixel shader here. SortForPass looks them up by the same pair.
        if (entry.PassName == passName && entry.Stage == stage) {
            entry.Shader = shader;
            return;
        }
    }
    Shaders.push_back(T3D_PassShader{std::string(passName), shader, stage});
}

void T3D_SceneMesh::SetState(StateMask mask, StateValue value) {
    SetStateBits(States, mask, value);
}

// ---- Attachment hierarchy ----

int32_t T3D_Scene::NodeOf(int32_t sceneMesh) const {
    // Gives a node number, which is not the slot number. The argument must be a real slot, as -1
    // would match a free node.
    for (size_t i = 0; i < AttachNodes.size(); ++i)
        if (AttachNodes[i].SceneMesh == sceneMesh)
            return static_cast<int32_t>(i);
    return -1;
}

// Free nodes are reused so that the numbers held in Children and AttachRoots need not shift.
// Callers check NodeOf first, otherwise a mesh would get two nodes. Growing the vector invalidates
// references into it, which is why AttachToBone holds numbers.
int32_t T3D_Scene::NewNode(int32_t sceneMesh) {
    for (size_t i = 0; i < AttachNodes.size(); ++i) {
        if (AttachNodes[i].SceneMesh < 0) {
            AttachNodes[i].SceneMesh = sceneMesh;
            AttachNodes[i].Children.clear();
            return static_cast<int32_t>(i);
        }
    }
    AttachNodes.push_back(T3D_AttachNode{sceneMesh, {}});
    return static_cast<int32_t>(AttachNodes.size() - 1);
}

bool T3D_Scene::IsRoot(int32_t node) const {
    return std::find(AttachRoots.begin(), AttachRoots.end(), node) != AttachRoots.end();
}

void T3D_Scene::RemoveRoot(int32_t node) {
    auto it = std::find(AttachRoots.begin(), AttachRoots.end(), node);
    if (it == AttachRoots.end())
        return;
    *it = AttachRoots.back();
    // The last root fills the gap, so removal does not keep the order of the roots.
    AttachRoots.pop_back();
}

void T3D_SceneMesh::AttachToBone(int32_t child, std::string_view boneName) {
    T3D_SceneMesh* c = Scene ? Scene->GetMesh(child) : nullptr;
    if (!c || c == this)
        return;
    // The reset comes first so that an empty or unknown bone name leaves the child following this
    // scene mesh as a whole, not a bone from an earlier attachment.
    c->AttachBone = nullptr;
    c->AttachOffset = MatIdentity();
    const T3D_Mesh* mesh = GetMesh();
    if (mesh && !boneName.empty()) {
        const std::vector<T3D_Bone>& bones = mesh->Skin.Bones;
        // Searching from the end means that the last of several bones with the same name is taken.
        for (size_t b = bones.size(); b-- > 0;) {
            if (bones[b].NodeName == boneName) {
                if (b < BonePose.size()) {
                    // A pointer, not a copy: UpdateAttachments then reads whatever pose the bone
                    // has at that time. The price is that DeleteMesh must clear it before the
                    // bones go away.
                    c->AttachBone = &BonePose[b];
                    c->AttachOffset = mesh->Skin.BindShape;
                }
                break;
            }
        }
    }

    int32_t s = Scene->NodeOf(Index);
    const bool sNew = s < 0;
    if (sNew)
        s = Scene->NewNode(Index);
    int32_t k = Scene->NodeOf(child);
    if (k < 0)
        k = Scene->NewNode(child);
    Scene->AttachNodes[static_cast<size_t>(s)].Children.push_back(k);

    // A child that was no root leaves the root list to the parent: a new parent becomes a root,
    // while one that already had a node is left as it is.
    if (!Scene->IsRoot(k)) {
        if (sNew && !Scene->IsRoot(s))
            Scene->AttachRoots.push_back(s);
        return;
    }
    // When both are roots, the child stays in the list as well; UpdateAttachments recognises it as
    // a child and starts from the parent instead.
    if (Scene->IsRoot(s))
        return;
    // The child was a root and the parent is not. If B carries C and a new A takes B, the roots go
    // from B to A. A parent that already had a node is not added, and the child just leaves the
    // list.
    if (sNew)
        *std::find(Scene->AttachRoots.begin(), Scene->AttachRoots.end(), k) = s;
    else
        Scene->RemoveRoot(k);
}

void T3D_SceneMesh::AttachToBoneOf(std::string_view childName, std::string_view boneName) {
    for (const auto& mesh : Scene->Meshes) {
        // The first slot with that name is used. If it is this scene mesh itself, AttachToBone
        // does nothing.
        if (mesh && mesh->Name == childName) {
            AttachToBone(mesh->Index, boneName);
            return;
        }
    }
}

namespace {

// ParentMatrix has to be reset as well: UpdateAttachments writes it for children alone, so a
// released mesh would otherwise keep the last placement its parent gave it.
void LoseAttachment(T3D_SceneMesh* mesh) {
    if (!mesh)
        return;
    mesh->AttachBone = nullptr;
    mesh->AttachOffset = MatIdentity();
    mesh->ParentMatrix = MatIdentity();
}

} // namespace

void T3D_SceneMesh::Detach(int32_t index) {
    T3D_Scene& scene = *Scene;
    // Runs even when the mesh has no node, so the three attachment fields are reset in either
    // case.
    LoseAttachment(scene.GetMesh(index));
    const int32_t n = scene.NodeOf(index);
    if (n < 0)
        return;
    std::vector<T3D_AttachNode>& nodes = scene.AttachNodes;
    if (scene.IsRoot(n)) {
        scene.RemoveRoot(n);
        // Once a root is gone, its children that carry others become roots themselves, so that the
        // walk still reaches what hangs below them. Children that carry nothing have no matrix to
        // pass on.
        for (int32_t child : nodes[static_cast<size_t>(n)].Children)
            if (!nodes[static_cast<size_t>(child)].Children.empty() && !scene.IsRoot(child))
                scene.AttachRoots.push_back(child);
    }
    // Must precede the clearing of the list and of the node, which are the record of who followed
    // this mesh.
    for (int32_t child : nodes[static_cast<size_t>(n)].Children)
        LoseAttachment(scene.GetMesh(nodes[static_cast<size_t>(child)].SceneMesh));
    nodes[static_cast<size_t>(n)].Children.clear();
    nodes[static_cast<size_t>(n)].SceneMesh = -1;

    auto namedAsChild = [&](int32_t node) {
        for (const T3D_AttachNode& other : nodes)
            if (std::find(other.Children.begin(), other.Children.end(), node) != other.Children.end())
                return true;
        return false;
    };
    for (size_t p = 0; p < nodes.size(); ++p) {
        std::vector<int32_t>& children = nodes[p].Children;
        auto it = std::find(children.begin(), children.end(), n);
        if (it == children.end())
            continue;
        *it = children.back();
        children.pop_back();
        // A parent left without children is kept while another node still names it; otherwise it
        // serves no purpose and is freed. With A carrying just B, detaching B empties A's list,
        // frees A's node and takes it off the roots.
        if (children.empty() && !namedAsChild(static_cast<int32_t>(p))) {
            nodes[p].SceneMesh = -1;
            scene.RemoveRoot(static_cast<int32_t>(p));
        }
    }
    // Only free nodes at the end are cut off, since removing one in the middle would renumber the
    // others. A root entry goes before its node, so that the list never names a node beyond the
    // end.
    while (!nodes.empty() && nodes.back().SceneMesh < 0) {
        scene.RemoveRoot(static_cast<int32_t>(nodes.size() - 1));
        nodes.pop_back();
    }
}

void T3D_SceneMesh::DetachByName(std::string_view name) {
    const std::string target(name.empty() ? std::string_view(Name) : name);
    for (const auto& mesh : Scene->Meshes) {
        // The first slot with the name is detached, so meshes that share a name are told apart by
        // Detach with a slot.
        if (mesh && mesh->Name == target) {
            Detach(mesh->Index);
            return;
        }
    }
}

void T3D_Scene::UpdateAttachments() {
    // Parents before children: a root that was attached under another root is reached from that
    // root, not from the root list, so it takes its parent's matrix of this update before passing it
    // on. Each node is visited at most once, so a hierarchy with a cycle cannot loop.
    const size_t count = AttachNodes.size();
    std::vector<uint8_t> isChild(count, 0);
    for (const T3D_AttachNode& n : AttachNodes)
        for (int32_t child : n.Children)
            if (child >= 0 && static_cast<size_t>(child) < count)
                isChild[static_cast<size_t>(child)] = 1;
    std::vector<uint8_t> visited(count, 0);
    auto visitFrom = [&](int32_t start) {
        // An explicit stack replaces recursion, so a long chain of attachments does not deepen the
        // call stack.
        std::vector<int32_t> pending{start};
        while (!pending.empty()) {
            const int32_t node = pending.back();
            pending.pop_back();
            if (node < 0 || static_cast<size_t>(node) >= count || visited[static_cast<size_t>(node)])
                continue;
            visited[static_cast<size_t>(node)] = 1;
            const T3D_AttachNode& n = AttachNodes[static_cast<size_t>(node)];
            const T3D_SceneMesh* s = GetMesh(n.SceneMesh);
            if (n.Children.empty() || !s)
                continue;
            // What the children inherit: this mesh's placement followed by its own parent's. With
            // World moved by 10 and ParentMatrix by 5 along x, a plain child gets a ParentMatrix
            // of 15; its own World is not part of it.
            const TMatrix4 base = MatMultiply(s->World, s->ParentMatrix);
            const T3D_Mesh* sMesh = s->GetMesh();
            const bool sBones = sMesh && !sMesh->Skin.Bones.empty();
            for (int32_t child : n.Children) {
                if (child < 0 || static_cast<size_t>(child) >= count)
                    continue;
                T3D_SceneMesh* c = GetMesh(AttachNodes[static_cast<size_t>(child)].SceneMesh);
                if (!c)
                    continue;
                const T3D_Mesh* cMesh = c->GetMesh();
                const bool cBones = cMesh && !cMesh->Skin.Bones.empty();
                // The bone is used unless both meshes have skeletons; then the child takes the
                // parent's base matrix, as it does without a bone. In the product the offset
                // applies first, then the posed bone, then the base.
                if (c->AttachBone && !(cBones && sBones))
                    c->ParentMatrix = MatMultiply(MatMultiply(c->AttachOffset, *c->AttachBone), base);
                else
                    c->ParentMatrix = base;
            }
            // Pushed in reverse so that the first child is popped, and its branch walked, first.
            for (auto it = n.Children.rbegin(); it != n.Children.rend(); ++it)
                pending.push_back(*it);
        }
    };
    // The root list may still hold nodes that became children, so they are passed over here and
    // reached through their parents.
    for (int32_t root : AttachRoots)
        if (root >= 0 && static_cast<size_t>(root) < count && !isChild[static_cast<size_t>(root)])
            visitFrom(root);
    // Roots that only a cycle reaches.
    for (int32_t root : AttachRoots)
        visitFrom(root);
}
