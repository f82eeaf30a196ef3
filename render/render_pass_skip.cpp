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

} // namespace

uint64_t T3D_Render::NextContentSerial() {
    static std::atomic<uint64_t> serial{1};
    return ++serial;
}

uint64_t T3D_RenderPass::InputKey() const {
    const T3D_Render& r = *Owner;
    if (!HasScreenQuad) {
        for (int32_t i = 0; i < EntryCount; ++i) {
            const T3D_RenderPass_PipelineEntry& entry = Entries[static_cast<size_t>(i)];
            if (!entry.Visible)
                continue;
            // What DrawMeshes draws.
            const T3D_SceneMesh* sceneMesh = Scene->GetMesh(entry.Index);
            const T3D_Mesh* mesh = sceneMesh ? sceneMesh->GetMesh() : nullptr;
            if (mesh && mesh->VertexBuffer && mesh->IndexBuffer && entry.VertexShader >= 0 &&
                entry.PixelShader >= 0)
                return 0;
        }
    }
    TKeyHash hash;
    hash.Word(static_cast<uint64_t>(static_cast<int64_t>(Target)));
    hash.Word((uint64_t{ClearFlags} << 32) ^ ClearColor);
    hash.Value(ClearDepth);
    hash.Value(State);
    hash.Value(r.StateCache);
    hash.Value(StageEnables);
    hash.Word((uint64_t{HasScreenQuad} << 8) | Draw2D);
    hash.Text(ProjectionName);
    hash.Value(TargetRect);
    for (const T3D_PassShaderEntry& shader : Shaders)
        hash.Word((static_cast<uint64_t>(static_cast<uint32_t>(shader.Shader)) << 8) | shader.Kind);
    for (const T3D_PassTexture& texture : Textures) {
        hash.Word((static_cast<uint64_t>(static_cast<uint32_t>(texture.Stage)) << 8) | texture.Clamp);
        HashTexture(hash, r, texture.Texture);
    }
    // What stages that neither the pass nor a sprite binds keep from the passes before. The pass's own
    // target left bound there (the frame pass of the frame before showed it) is not a picture it can
    // read: only which texture it is counts, not its content.
    for (size_t stage = 0; stage < r.SamplerCache.size(); ++stage) {
        if (!StageEnables[stage] ||
            std::any_of(Textures.begin(), Textures.end(),
                        [&](const T3D_PassTexture& t) { return t.Stage == static_cast<int32_t>(stage); }))
            continue;
        const TSamplerCacheEntry& entry = r.SamplerCache[stage];
        hash.Word(entry.Clamp);
        if (Target >= 0 && entry.Texture == Target)
            hash.Word(~uint64_t{0});
        else
            HashTexture(hash, r, entry.Texture);
    }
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
