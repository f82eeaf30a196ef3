// Render passes: the key of what a pass would draw, so that a pass whose picture cannot have changed
// is not drawn again (T3D_Render::SkipUnchangedPasses).
#include "render/mesh.h"
#include "render/render_device.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/shaders.h"
#include "render/sprite.h"
#include "render/textures.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <type_traits>

namespace {

// A 64-bit running hash, fed a word at a time.
class TKeyHash {
public:
    void Word(uint64_t word) {
        value = (value ^ word) * 0x100000001B3ull;
        value ^= value >> 29;
    }
    template <typename T> void Value(const T& item) {
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&item, sizeof(T));
    }
    void Bytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        while (size >= 8) {
            uint64_t word;
            std::memcpy(&word, bytes, 8);
            Word(word);
            bytes += 8;
            size -= 8;
        }
        uint64_t tail = 0;
        std::memcpy(&tail, bytes, size);
        Word(tail ^ (uint64_t{size} << 56));
    }
    void Text(std::string_view text) {
        Word(text.size());
        Bytes(text.data(), text.size());
    }
    uint64_t Result() const { return value == 0 ? 1 : value; }

private:
    uint64_t value = 0xCBF29CE484222325ull;
};

void HashTexture(TKeyHash& hash, const T3D_Render& render, int32_t index) {
    hash.Word(static_cast<uint64_t>(static_cast<int64_t>(index)));
    const T3D_Texture* texture = render.Textures.Get(index);
    hash.Word(texture ? texture->ContentSerial : 0);
}

// The data a constant sends: its own value (four registers at most) or what its source holds.
void HashConstant(TKeyHash& hash, const T3D_ConstantTemplate& tmpl, const T3D_Constant& constant) {
    const T3D_ConstantTemplate::Entry* named = tmpl.At(constant.Kind, constant.Register);
    if (!named || named->Name != constant.Name)
        return;
    hash.Word((uint64_t{constant.Kind} << 32) ^ static_cast<uint32_t>(constant.Register));
    const int32_t count = constant.Source ? named->Count : std::min(named->Count, 4);
    if (count <= 0)
        return;
    const float* data = constant.Source ? constant.Source : constant.Value.data();
    hash.Bytes(data, sizeof(float) * 4 * static_cast<size_t>(count));
}

// The scene mesh and mesh that DrawMeshes draws for the entry; nullptr when it draws nothing for it.
const T3D_Mesh* DrawnMesh(const T3D_Scene& scene, const T3D_RenderPass_PipelineEntry& entry,
                          const T3D_SceneMesh*& sceneMesh) {
    sceneMesh = nullptr;
    if (!entry.Visible)
        return nullptr;
    sceneMesh = scene.GetMesh(entry.Index);
    const T3D_Mesh* mesh = sceneMesh ? sceneMesh->GetMesh() : nullptr;
    if (!mesh || !mesh->VertexBuffer || !mesh->IndexBuffer || entry.VertexShader < 0 || entry.PixelShader < 0)
        return nullptr;
    return mesh;
}

// The data a device entry holds for the pass's shaders: what an upload under the template sends; for an
// entry of another name at a register the template names, its name, state, pointer and own value. A
// register the template does not name is not read by the pass's shaders.
void HashDeviceEntry(TKeyHash& hash, const T3D_ConstantTemplate& tmpl, const T3D_Constant& entry) {
    const T3D_ConstantTemplate::Entry* named = tmpl.At(entry.Kind, entry.Register);
    if (!named || named->Name.empty())
        return;
    if (named->Name == entry.Name) {
        HashConstant(hash, tmpl, entry);
        return;
    }
    hash.Word((uint64_t{entry.Kind} << 32) ^ static_cast<uint32_t>(entry.Register));
    hash.Text(entry.Name);
    hash.Word(entry.Dirty);
    hash.Word(reinterpret_cast<uintptr_t>(entry.Source));
    hash.Value(entry.Value);
}

// What one entry's draw takes besides constants: its mesh with its buffers, shaders, textures, states
// and index ranges.
void HashEntryDraw(TKeyHash& hash, const T3D_Render& r, const T3D_RenderPass_PipelineEntry& entry,
                   const T3D_Mesh& mesh) {
    hash.Word(static_cast<uint64_t>(static_cast<int64_t>(entry.Index)));
    hash.Word(reinterpret_cast<uintptr_t>(&mesh));
    hash.Word(mesh.ContentSerial);
    hash.Word(reinterpret_cast<uintptr_t>(mesh.VertexBuffer) ^ (uint64_t{1} << 63));
    hash.Word(reinterpret_cast<uintptr_t>(mesh.IndexBuffer));
    hash.Word((static_cast<uint64_t>(static_cast<uint32_t>(mesh.Format)) << 32) ^
              static_cast<uint32_t>(mesh.Stride));
    hash.Word((static_cast<uint64_t>(static_cast<uint32_t>(mesh.VertexCount)) << 32) ^
              static_cast<uint32_t>(mesh.BufferIndexCount));
    hash.Word((static_cast<uint64_t>(static_cast<uint32_t>(entry.VertexShader)) << 32) ^
              static_cast<uint32_t>(entry.PixelShader));
    for (size_t stage = 0; stage < entry.TextureSlots.size(); ++stage) {
        const int16_t slot = entry.TextureSlots[stage];
        if (slot == 0)
            continue;
        hash.Word((uint64_t{stage} << 32) ^ static_cast<uint16_t>(slot));
        HashTexture(hash, r, (slot < 0 ? -slot : slot) - 1);
    }
    hash.Value(entry.State);
    hash.Word(entry.Parts.size());
    for (const T3D_BoundPart& part : entry.Parts)
        hash.Word((uint64_t{part.Kind} << 56) ^
                  (static_cast<uint64_t>(static_cast<uint32_t>(part.Start)) << 24) ^
                  static_cast<uint32_t>(part.Count));
}

uint64_t InheritedStateFields(const T3D_RenderPass& pass);

// The pass's own drawing inputs: target, clear, states (of those inherited, only the fields its draws
// read), stages, scissor, shaders and textures.
void HashPassInputs(const T3D_RenderPass& pass, TKeyHash& hash) {
    const T3D_Render& r = *pass.Owner;
    hash.Word(static_cast<uint64_t>(static_cast<int64_t>(pass.Target)));
    hash.Word((uint64_t{pass.ClearFlags} << 32) ^ pass.ClearColor);
    hash.Value(pass.ClearDepth);
    hash.Value(pass.State);
    const uint64_t inherited = InheritedStateFields(pass);
    hash.Word(inherited);
    hash.Value(TRenderState{r.StateCache.Mask & inherited, r.StateCache.Value & inherited});
    hash.Value(pass.StageEnables);
    hash.Word((uint64_t{pass.HasScreenQuad} << 8) | pass.Draw2D);
    hash.Text(pass.ProjectionName);
    hash.Value(pass.TargetRect);
    for (const T3D_PassShaderEntry& shader : pass.Shaders)
        hash.Word((static_cast<uint64_t>(static_cast<uint32_t>(shader.Shader)) << 8) | shader.Kind);
    for (const T3D_PassTexture& texture : pass.Textures) {
        hash.Word((static_cast<uint64_t>(static_cast<uint32_t>(texture.Stage)) << 8) | texture.Clamp);
        HashTexture(hash, r, texture.Texture);
    }
}

void HashMeshDraws(const T3D_RenderPass& pass, TKeyHash& hash) {
    const T3D_Render& r = *pass.Owner;
    const T3D_ConstantTemplate& tmpl = *pass.Template;
    // The constants each draw reads, followed through the merges DrawMeshes makes on a copy of the
    // device table: its values at the start, then per draw the entries that took new values. Which
    // entries an upload leaves dirty only decides later merges, which the copy makes alike.
    std::vector<T3D_Constant> device = r.DeviceConstants;
    for (const T3D_Constant& entry : device)
        HashDeviceEntry(hash, tmpl, entry);
    std::vector<size_t> taken;
    for (int32_t i = 0; i < pass.EntryCount; ++i) {
        const T3D_RenderPass_PipelineEntry& entry = pass.Entries[static_cast<size_t>(i)];
        const T3D_SceneMesh* sceneMesh = nullptr;
        const T3D_Mesh* mesh = DrawnMesh(*pass.Scene, entry, sceneMesh);
        if (!mesh)
            continue;
        HashEntryDraw(hash, r, entry, *mesh);
        taken.clear();
        MergeConstantSet(device, tmpl, sceneMesh->Constants, sceneMesh->Mask, &taken);
        hash.Word(taken.size());
        for (size_t index : taken) {
            hash.Word(index);
            HashDeviceEntry(hash, tmpl, device[index]);
        }
        // The upload of the draw.
        for (T3D_Constant& constant : device)
            if (UploadsConstant(tmpl, constant))
                constant.Dirty = 0;
    }
}

// The render-state fields whose values a pass takes from the passes before: those that a draw of its
// entries reads before an entry sets them (the blend factors are read only by a draw that blends), and
// after its entries every field not set, for the 2D list and a screen quad.
uint64_t InheritedStateFields(const T3D_RenderPass& pass) {
    namespace F = RenderStateField;
    if (pass.HasScreenQuad)
        return ~uint64_t{0};
    const TRenderState& cache = pass.Owner->StateCache;
    // The alpha mode of the next draw; none while it is not known.
    std::optional<uint64_t> mode;
    if ((cache.Mask & F::AlphaMode) == F::AlphaMode)
        mode = cache.Value & F::AlphaMode;
    uint64_t set = 0, inherited = 0;
    for (int32_t i = 0; i < pass.EntryCount; ++i) {
        const T3D_RenderPass_PipelineEntry& entry = pass.Entries[static_cast<size_t>(i)];
        const T3D_SceneMesh* sceneMesh = nullptr;
        if (!DrawnMesh(*pass.Scene, entry, sceneMesh))
            continue;
        set |= entry.State.Mask;
        if ((entry.State.Mask & F::AlphaMode) != 0)
            mode = (entry.State.Mask & F::AlphaMode) == F::AlphaMode
                       ? std::optional<uint64_t>(entry.State.Value & F::AlphaMode)
                       : std::nullopt;
        uint64_t read = ~uint64_t{0};
        if (mode && *mode != AlphaModeBits(TAlphaMode::Blend))
            read &= ~(F::SourceBlend | F::DestBlend);
        inherited |= read & ~set;
    }
    if (pass.Draw2D || set == 0)
        inherited |= ~set;
    return inherited;
}

} // namespace

uint64_t T3D_Render::NextContentSerial() {
    static std::atomic<uint64_t> serial{1};
    return ++serial;
}

uint64_t T3D_RenderPass::InputKey() const {
    const T3D_Render& r = *Owner;
    // The first entry that DrawMeshes draws: its states and textures are set before anything is drawn,
    // so what the passes before left in those does not reach the picture.
    const T3D_RenderPass_PipelineEntry* first = nullptr;
    if (!HasScreenQuad) {
        const T3D_SceneMesh* sceneMesh = nullptr;
        for (int32_t i = 0; i < EntryCount && !first; ++i)
            if (DrawnMesh(*Scene, Entries[static_cast<size_t>(i)], sceneMesh))
                first = &Entries[static_cast<size_t>(i)];
    }
    const bool meshes = first != nullptr;
    TKeyHash hash;
    HashPassInputs(*this, hash);
    // What stages that neither the pass nor a sprite binds keep from the passes before. A render target
    // left bound there (the pass's own, which the frame pass of the frame before showed, or another
    // pass's) is not a picture the pass reads: only which texture it is counts, not its content, so that
    // passes that leave each other's targets bound do not draw each other again in turn for ever.
    for (size_t stage = 0; stage < r.SamplerCache.size(); ++stage) {
        if (!StageEnables[stage] ||
            std::any_of(Textures.begin(), Textures.end(),
                        [&](const T3D_PassTexture& t) { return t.Stage == static_cast<int32_t>(stage); }))
            continue;
        const TSamplerCacheEntry& entry = r.SamplerCache[stage];
        if (meshes && first->TextureSlots[stage] != 0) {
            // The first draw binds its own texture here. Only the same texture left there with other
            // addressing reaches it: binding the texture bound already does not send the addressing.
            const int16_t slot = first->TextureSlots[stage];
            const bool same = entry.Texture == (slot < 0 ? -slot : slot) - 1;
            hash.Word(same && entry.Clamp != (slot < 0 ? 1 : 0) ? 1 : 0);
            continue;
        }
        hash.Word(entry.Clamp);
        const T3D_Texture* left = r.Textures.Get(entry.Texture);
        if ((Target >= 0 && entry.Texture == Target) || (left && left->Surface)) {
            hash.Word(static_cast<uint64_t>(static_cast<int64_t>(entry.Texture)));
            hash.Word(~uint64_t{0});
        } else {
            HashTexture(hash, r, entry.Texture);
        }
    }
    if (meshes)
        HashMeshDraws(*this, hash);
    else
        for (const T3D_Constant& constant : r.DeviceConstants)
            HashConstant(hash, *Template, constant);
    if (HasScreenQuad)
        hash.Bytes(QuadVertices.data(), QuadVertices.size() * sizeof(T3D_SpriteVertex));
    if (!Draw2D)
        return hash.Result();

    const bool cursor = r.CursorSprite >= 0 && r.CursorVisible && r.CursorX && r.CursorY &&
                        *r.CursorVisible && r.Sprite_Get(r.CursorSprite);
    auto hashSprite = [&](int32_t index) {
        const T3D_Sprite* sprite = r.Sprite_Get(index);
        hash.Word(sprite ? 1 : 0);
        if (!sprite)
            return;
        hash.Bytes(sprite->Vertices.data(), sprite->Vertices.size() * sizeof(T3D_SpriteVertex));
        hash.Bytes(sprite->Indices.data(), sprite->Indices.size() * sizeof(uint16_t));
        for (const T3D_TextureSlot& slot : sprite->Textures) {
            hash.Word((static_cast<uint64_t>(static_cast<uint32_t>(slot.Stage)) << 8) | slot.Clamp);
            HashTexture(hash, r, slot.Texture);
        }
        hash.Value(sprite->States);
        hash.Word(static_cast<uint32_t>(sprite->ShaderFor(Name, SHADER_VERTEX)));
        hash.Word(static_cast<uint32_t>(sprite->ShaderFor(Name, SHADER_PIXEL)));
        for (const T3D_Constant& constant : sprite->Constants.Constants)
            if (constant.PassMask & 1)
                HashConstant(hash, *Template, constant);
    };
    hash.Word(static_cast<uint64_t>(Scene->CommandCount));
    for (int32_t c = 0; c < Scene->CommandCount; ++c) {
        const T3D_2DCommand& command = Scene->Commands[static_cast<size_t>(c)];
        hash.Word(command.Kind);
        hash.Word((static_cast<uint64_t>(static_cast<uint32_t>(command.Left)) << 32) ^
                  static_cast<uint32_t>(command.Top));
        hash.Word((static_cast<uint64_t>(static_cast<uint32_t>(command.Right)) << 32) ^
                  static_cast<uint32_t>(command.Bottom));
        hash.Value(command.X);
        hash.Value(command.Y);
        if (command.Kind == COMMAND_SPRITE)
            hashSprite(command.Left);
    }
    hash.Word(cursor ? 1 : 0);
    if (cursor) {
        hash.Word((static_cast<uint64_t>(static_cast<uint32_t>(*r.CursorX)) << 32) ^
                  static_cast<uint32_t>(*r.CursorY));
        hashSprite(r.CursorSprite);
    }
    return hash.Result();
}

uint64_t T3D_RenderPass::StillInputKeys(std::vector<uint64_t>& keysBySlot) const {
    const T3D_Render& r = *Owner;
    const T3D_ConstantTemplate& tmpl = *Template;
    keysBySlot.assign(Entries.size(), 0);
    for (int32_t i = 0; i < EntryCount; ++i) {
        const T3D_RenderPass_PipelineEntry& entry = Entries[static_cast<size_t>(i)];
        const T3D_SceneMesh* sceneMesh = nullptr;
        const T3D_Mesh* mesh = DrawnMesh(*Scene, entry, sceneMesh);
        if (!mesh || entry.Index < 0 || static_cast<size_t>(entry.Index) >= keysBySlot.size())
            continue;
        TKeyHash hash;
        HashEntryDraw(hash, r, entry, *mesh);
        // The values of the constants the scene mesh sets for the pass's shaders, whatever the device
        // held before its draw.
        for (const T3D_Constant& constant : sceneMesh->Constants.Constants)
            if (constant.PassMask & sceneMesh->Mask)
                HashConstant(hash, tmpl, constant);
        keysBySlot[static_cast<size_t>(entry.Index)] = hash.Result();
    }
    TKeyHash hash;
    HashPassInputs(*this, hash);
    // The constants Render merges before the meshes: the scene's and the pass's (the view, the light).
    const T3D_ShaderConstant* merged[] = {&Scene->Constants, &Constants};
    for (const T3D_ShaderConstant* set : merged)
        for (const T3D_Constant& constant : set->Constants)
            if (constant.PassMask & 1)
                HashConstant(hash, tmpl, constant);
    return hash.Result();
}
