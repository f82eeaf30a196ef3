// Scenes: passes, the scene-mesh table with its sort keys, the scene's own quicksort, and the 2D
// command list with its clip stack.
#include "render/scene.h"

#include "engine/system.h"
#include "render/mesh.h"
#include "render/render_device.h"
#include "render/render_pass.h"
#include "render/scene_mesh.h"
#include "render/shaders.h"

#include <algorithm>
#include <limits>

// Keeps the tables of a scene in step and works out the order of its mesh keys. Meshes, SortKeys
// and the Entries of the passes share one length, and a mesh keeps its slot for life, so sorting
// moves the small keys and not the meshes. AddMesh fills a slot and names it in a key; SortForPass
// derives the keys from layer, shaders, texture and state and hands them to QuickSortKeys.
// Deleting meshes, resizing the table or switching a pass marks passes Dirty. Clip and sprite
// commands share one list whose live length is CommandCount, not the vector's size.
bool operator<(const T3D_SortKey& a, const T3D_SortKey& b) {
    return a.Material != b.Material ? a.Material < b.Material : a.State < b.State;
}

// Equal keys pass this test, since neither is below the other; QuickSortKeys relies on that to
// step over keys equal to its pivot.
bool operator<=(const T3D_SortKey& a, const T3D_SortKey& b) {
    return !(b < a);
}

T3D_Scene::T3D_Scene(std::string_view name) : Name(name) {
    Constants.Tag = CONSTANT_TAG_SCENE;
}

T3D_Scene::~T3D_Scene() = default;

int32_t T3D_Scene::AddPass(std::string_view name, int32_t format, int32_t depthFormat, int32_t width,
                           int32_t height, PassTargetSize targetSize) {
    if (PassCount() >= MaxScenePasses)
        FatalError("T3D_Scene(" + Name + ").AddPass(" + std::string(name) + ") -> TOO MANY PASSES!");
    auto pass = std::make_unique<T3D_RenderPass>(Owner, this, name, static_cast<d3d9::D3DFORMAT>(format),
                                                 static_cast<d3d9::D3DFORMAT>(depthFormat), width, height,
                                                 targetSize);
    // The pass may come after the meshes, so it takes the table's present length here; later
    // changes of length reach it through ResizeMeshTable.
    pass->Entries.resize(Meshes.size());
    Passes.push_back(std::move(pass));
    // PassEnabled runs parallel to Passes and must grow with it: EnablePass uses one index for
    // both.
    PassEnabled.push_back(1);
    return PassCount() - 1;
}

T3D_RenderPass* T3D_Scene::FindPass(std::string_view name) const {
    for (const auto& pass : Passes)
        if (pass->Name == name)
            return pass.get();
    return nullptr;
}

T3D_RenderPass* T3D_Scene::Pass(int32_t position) const {
    return position >= 0 && position < PassCount() ? Passes[static_cast<size_t>(position)].get() : nullptr;
}

void T3D_Scene::EnablePass(std::string_view name, bool enabled) {
    for (size_t i = 0; i < Passes.size(); ++i) {
        if (Passes[i]->Name == name) {
            PassEnabled[i] = enabled ? 1 : 0;
            Passes[i]->Dirty = 1;
            return;
        }
    }
}

void T3D_Scene::ResizeMeshTable(size_t length) {
    Meshes.resize(length);
    // Added keys start with Index -1, which is how NameSlotInKeys finds one for the new slot.
    SortKeys.resize(length);
    for (auto& pass : Passes) {
        pass->Entries.resize(length);
        pass->EntryCount = std::min(pass->EntryCount, static_cast<int32_t>(length));
        pass->Dirty = 1;
    }
}

// Keys name slots, not positions: after a sort the key of a slot may sit anywhere. A slot taken again
// reuses its key when one still names it, otherwise a free key (Index -1).
void T3D_Scene::NameSlotInKeys(int32_t slot) {
    for (const T3D_SortKey& key : SortKeys)
        if (key.Index == slot)
            return;
    for (T3D_SortKey& key : SortKeys)
        if (key.Index < 0) {
            key.Index = slot;
            return;
        }
}

void T3D_Scene::ShrinkMeshTable(size_t length) {
    // The keys of the dropped slots: free keys (their meshes were deleted), taken from the end so
    // that the live keys keep their order.
    size_t excess = SortKeys.size() > length ? SortKeys.size() - length : 0;
    // Example: keys naming slots -1, 0, 3, 1 are cut to length 2. From the end, 1 stays, 3 goes, 0
    // stays and -1 goes, which leaves 0, 1. The resize of SortKeys below then has nothing to cut,
    // so no live key is lost.
    for (size_t i = SortKeys.size(); i > 0 && excess > 0; --i)
        if (SortKeys[i - 1].Index < 0 || SortKeys[i - 1].Index >= static_cast<int32_t>(length)) {
            SortKeys.erase(SortKeys.begin() + static_cast<std::ptrdiff_t>(i - 1));
            --excess;
        }
    Meshes.resize(length);
    SortKeys.resize(length);
    for (auto& pass : Passes) {
        pass->Entries.resize(length);
        pass->EntryCount = std::min(pass->EntryCount, static_cast<int32_t>(length));
        pass->Dirty = 1;
    }
}

int32_t T3D_Scene::AddMesh(int32_t mesh, std::string_view name) {
    size_t slot = 0;
    // The lowest empty slot is taken before the table grows, so a slot number can come to mean
    // another mesh after DeleteMesh.
    while (slot < Meshes.size() && Meshes[slot])
        ++slot;
    if (slot == Meshes.size())
        ResizeMeshTable(Meshes.size() + 1);
    auto sceneMesh = std::make_unique<T3D_SceneMesh>(Owner, name, this);
    T3D_SceneMesh& s = *sceneMesh;
    s.Index = static_cast<int32_t>(slot);
    T3D_Mesh* m = Owner ? Owner->Mesh_Get(mesh) : nullptr;
    if (m) {
        s.Mesh = mesh;
        s.MeshObject = m;
        // AttachBone of other scene meshes points into BonePose, so the vector must not be
        // reallocated while one of them follows a bone.
        s.BonePose.assign(m->Skin.Bones.size(), MatIdentity());
        s.BoneSkin.assign(m->Skin.Bones.size(), MatIdentity());
        s.HasGeometry = m->VertexCount > 0 ? 1 : 0;
    } else {
        s.Mesh = -1;
        s.Empty = 1;
    }
    s.Constants.DeclareMatrix(CONSTANT_VERTEX, -1, "WORLD", 0xEFFFFFFFu);
    // The order of the bindings is the order of the transforms: the mesh's own matrix, the
    // placement in the scene, the parent's matrix from UpdateAttachments, then the view. The
    // bindings refer to the matrices themselves, so those must stay at their addresses; moving the
    // unique_ptr into the table does not move the scene mesh.
    if (m)
        s.Constants.BindMatrix("WORLD", &m->World);
    s.Constants.BindMatrix("WORLD", &s.World);
    s.Constants.BindMatrix("WORLD", &s.ParentMatrix);
    s.Constants.BindMatrix("WORLD", &ViewMatrix);
    Meshes[slot] = std::move(sceneMesh);
    NameSlotInKeys(static_cast<int32_t>(slot));
    return static_cast<int32_t>(slot);
}

T3D_SceneMesh* T3D_Scene::GetMesh(int32_t slot) const {
    return slot >= 0 && static_cast<size_t>(slot) < Meshes.size() ? Meshes[static_cast<size_t>(slot)].get()
                                                                  : nullptr;
}

void T3D_Scene::DeleteMesh(int32_t slot) {
    T3D_SceneMesh* mesh = GetMesh(slot);
    if (!mesh)
        return;
    // Detach looks the mesh and its children up by slot, so it has to run before the slot is
    // emptied.
    mesh->Detach(slot);
    // Scene meshes that followed a bone of this one keep no reference to its bones.
    for (const auto& other : Meshes) {
        if (!other || other.get() == mesh || !other->AttachBone)
            continue;
        for (const TMatrix4& bone : mesh->BonePose)
            if (other->AttachBone == &bone) {
                other->AttachBone = nullptr;
                other->AttachOffset = MatIdentity();
            }
    }
    // The device's constants may still be sent from this mesh's matrices (a figure's joints): they are
    // dropped, and the next draw sends what it binds afresh, as after a change of scene.
    if (Owner != nullptr)
        Owner->DeviceConstants.clear();
    Meshes[static_cast<size_t>(slot)].reset();
    // The key is freed, not erased, so SortKeys keeps the length of Meshes.
    for (T3D_SortKey& key : SortKeys)
        if (key.Index == slot)
            key.Index = -1;
    // Passes may still hold entries for the slot: they are rebuilt at their next preparation.
    for (auto& pass : Passes)
        pass->Dirty = 1;
}

void T3D_Scene::DeleteMeshes(uint32_t mask) {
    for (size_t i = 0; i < Meshes.size(); ++i)
        if (Meshes[i] && (mask == 0 || (Meshes[i]->Mask & mask) != 0))
            DeleteMesh(static_cast<int32_t>(i));
    // The individual deletions come first because they undo attachments and clear the device
    // constants while the tables still exist. With a nonzero mask the tables keep their length and
    // the emptied slots wait for AddMesh.
    if (mask == 0) {
        Meshes.clear();
        SortKeys.clear();
        AttachRoots.clear();
        AttachNodes.clear();
        for (auto& pass : Passes) {
            pass->Entries.clear();
            pass->EntryCount = 0;
        }
    }
    for (auto& pass : Passes)
        pass->Dirty = 1;
}

void T3D_Scene::SetViewRects(const win32::RECT& source, const win32::RECT& destination) {
    if (Owner && Owner->Fullscreen) {
        // In fullscreen the arguments are ignored and the rectangles stored earlier stay as they
        // were.
        PresentRects = 0;
        return;
    }
    PresentRects = 1;
    SourceRect = source;
    DestRect = destination;
}

void T3D_Scene::SortByPass(std::string_view passName) {
    for (int32_t i = 0; i < PassCount(); ++i) {
        if (Passes[static_cast<size_t>(i)]->Name == passName) {
            SortForPass(i);
            return;
        }
    }
    // An unknown name falls back to the last pass. Without passes the position is -1, Pass returns
    // nullptr, and the keys then carry slots but no real order.
    SortForPass(PassCount() - 1);
}

void T3D_Scene::SortForPass(int32_t position) {
    const T3D_RenderPass* pass = Pass(position);
    constexpr int64_t Last = std::numeric_limits<int64_t>::max();
    for (size_t i = 0; i < SortKeys.size(); ++i) {
        T3D_SortKey& key = SortKeys[i];
        // The keys are rebuilt in slot order, so the result does not depend on the previous sort.
        // The largest values put empty slots, and meshes that have no renderer mesh, behind the
        // rest: a real Material stays below 2^31.
        key = T3D_SortKey{-1, Last, Last};
        const T3D_SceneMesh* s = Meshes[i].get();
        if (!s)
            continue;
        key.Index = static_cast<int32_t>(i);
        const T3D_Mesh* mesh = s->GetMesh();
        if (!mesh || !pass)
            continue;
        int64_t vs = 0, ps = 0, texture = 0;
        // A later match replaces an earlier one, and a scene mesh with Mask 0 accepts every shader
        // of the pass. The scene mesh's own shaders for this pass come second and so override
        // these.
        for (const T3D_PassShaderEntry& shader : pass->Shaders)
            if (s->Mask == 0 || (shader.Mask & s->Mask) != 0)
                (shader.Kind == SHADER_VERTEX ? vs : ps) = shader.Shader;
        for (const T3D_PassShader& shader : s->Shaders)
            if (shader.PassName == pass->Name)
                (shader.Stage == SHADER_VERTEX ? vs : ps) = shader.Shader;
        int32_t priority = 0;
        // The texture of stage 0 with the highest priority counts, and on a tie the later offer
        // wins. A pass texture of priority 1 gives way to a scene mesh texture of priority 1,
        // which a mesh texture of priority 0 then cannot displace. Negative priorities never win.
        auto offer = [&](int32_t t, int32_t stage, int32_t p) {
            if (stage == 0 && p >= priority) {
                texture = t;
                priority = p;
            }
        };
        for (const T3D_PassTexture& t : pass->Textures)
            if (t.Mask & s->Mask)
                offer(t.Texture, t.Stage, t.Priority);
        for (const T3D_SceneMeshTexture& t : s->Textures)
            offer(t.Texture, t.Stage, t.Priority);
        for (const T3D_MeshTexture& t : mesh->Textures)
            offer(t.Texture, t.Stage, t.Priority);
        key.State = static_cast<int64_t>(OverlayRenderState(s->States, pass->State).Value);
        // Packs layer, vertex shader, pixel shader and texture from high to low bits, so the layer
        // dominates. Layer 1, shaders 2 and 3 and texture 5 give 134217728 + 2097152 + 12288 + 5 =
        // 136327173. Numbers beyond a field wrap: texture 4101 sorts like texture 5, which affects
        // grouping, not which texture is meant.
        key.Material = int64_t{s->Layer & 15} * (int64_t{1} << 27) + (vs & 127) * (int64_t{1} << 20) +
                       (ps & 255) * (int64_t{1} << 12) + (texture & 4095);
    }
    QuickSortKeys(SortKeys, 0, static_cast<int32_t>(SortKeys.size()) - 1);
}

void QuickSortKeys(T3D_Sorting_Array& keys, int32_t lo, int32_t hi) {
    while (true) {
        // Also covers an empty table, where hi is -1.
        if (hi - lo < 1)
            return;
        auto key = [&](int32_t i) -> T3D_SortKey& { return keys[static_cast<size_t>(i)]; };
        if (hi - lo == 1) {
            if (key(hi) < key(lo))
                std::swap(key(hi), key(lo));
            return;
        }
        const int32_t mid = (lo + hi) / 2;
        const T3D_SortKey pivot = key(mid);
        // The pivot is parked at lo, where it also stops the downward scan below: a key is not
        // less than itself, so j cannot pass lo.
        std::swap(key(mid), key(lo));
        int32_t i = lo + 1, j = hi;
        do {
            // The test of j must come first, as it keeps i from reading beyond hi when no key
            // exceeds the pivot.
            while (j >= i && key(i) <= pivot)
                ++i;
            while (pivot < key(j))
                --j;
            if (i < j)
                std::swap(key(i), key(j));
        } while (i < j);
        // Here j is the last position whose key is not above the pivot, so exchanging it with lo
        // puts the pivot in its final place. Materials 3, 1, 2 take pivot 1, become 1, 3, 2 with j
        // at 0, and the pair that remains is swapped to 1, 2, 3.
        key(lo) = key(j);
        key(j) = pivot;
        // The smaller side recursively, the larger one in the loop, so that the depth stays small.
        if (j - lo < hi - j) {
            if (lo < j - 1)
                QuickSortKeys(keys, lo, j - 1);
            lo = j + 1;
        } else {
            if (j + 1 < hi)
                QuickSortKeys(keys, j + 1, hi);
            hi = j - 1;
        }
    }
}

void T3D_Scene::PushClip(int32_t left, int32_t top, int32_t right, int32_t bottom, bool intersect) {
    // Clipping 50..150 inside 0..100 gives 50..100. Rectangles that do not overlap give a right
    // edge below the left one, which is stored unchanged.
    if (intersect && ClipCount > 0) {
        const T3D_ClipRect& t = ClipStack[static_cast<size_t>(ClipCount - 1)];
        left = std::max(left, t.Left);
        top = std::max(top, t.Top);
        right = std::min(right, t.Right);
        bottom = std::min(bottom, t.Bottom);
    }
    // Popped entries stay in the vector as storage, so it grows just when ClipCount has reached
    // its size.
    if (static_cast<size_t>(ClipCount) >= ClipStack.size())
        ClipStack.resize(static_cast<size_t>(ClipCount) + 1);
    ClipStack[static_cast<size_t>(ClipCount++)] = T3D_ClipRect{left, top, right, bottom};
    if (static_cast<size_t>(CommandCount) >= Commands.size())
        Commands.resize(static_cast<size_t>(CommandCount) + 1);
    Commands[static_cast<size_t>(CommandCount++)] =
        T3D_2DCommand{COMMAND_CLIP, left, top, right, bottom, 0, 0};
}

void T3D_Scene::PopClip() {
    if (ClipCount > 0)
        --ClipCount;
    // Popping restates the rectangle that is now on top, or -1 in all four fields when none is
    // left. A pop on an empty stack still appends that command.
    T3D_ClipRect r{-1, -1, -1, -1};
    if (ClipCount > 0)
        r = ClipStack[static_cast<size_t>(ClipCount - 1)];
    if (static_cast<size_t>(CommandCount) >= Commands.size())
        Commands.resize(static_cast<size_t>(CommandCount) + 1);
    Commands[static_cast<size_t>(CommandCount++)] =
        T3D_2DCommand{COMMAND_CLIP, r.Left, r.Top, r.Right, r.Bottom, 0, 0};
}

void T3D_Scene::AppendSprite(int32_t sprite, float x, float y, int32_t alpha) {
    if (static_cast<size_t>(CommandCount) >= Commands.size())
        Commands.resize(static_cast<size_t>(CommandCount) + 1);
    Commands[static_cast<size_t>(CommandCount++)] = T3D_2DCommand{COMMAND_SPRITE, sprite, alpha, 0, 0, x, y};
}
