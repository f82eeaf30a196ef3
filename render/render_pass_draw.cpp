// Render passes: drawing. The target, clear and scissor; then the screen quad or the prepared entries;
// then the scene's 2D command list and the cursor. Device state changes go through the renderer's
// caches.
#include "render/d3d_check.h"
#include "render/drawn_area.h"
#include "render/mesh.h"
#include "render/render_device.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/shaders.h"
#include "render/sprite.h"
#include "render/textures.h"
#include "render/vertex_formats.h"

#include <algorithm>
#include <climits>
#include <cstring>

using namespace d3d9;

namespace {

// Marks the pixels a sprite's placed vertices reach (a pixel more on each side for the rasteriser's
// rounding), within the scissor rectangle when one is on.
void MarkSprite(T3D_DrawnArea& area, const T3D_Sprite& sprite, const RECT* clip) {
    if (sprite.DrawVertices.empty())
        return;
    float left = sprite.DrawVertices[0].X, right = left;
    float top = sprite.DrawVertices[0].Y, bottom = top;
    for (const T3D_SpriteVertex& v : sprite.DrawVertices) {
        left = std::min(left, v.X);
        right = std::max(right, v.X);
        top = std::min(top, v.Y);
        bottom = std::max(bottom, v.Y);
    }
    left -= 1.0f;
    top -= 1.0f;
    right += 2.0f;
    bottom += 2.0f;
    if (clip != nullptr) {
        left = std::max(left, static_cast<float>(clip->left));
        top = std::max(top, static_cast<float>(clip->top));
        right = std::min(right, static_cast<float>(clip->right));
        bottom = std::min(bottom, static_cast<float>(clip->bottom));
    }
    area.Mark(left, top, right, bottom);
}

// The pixels a screen quad's pre-transformed vertices span and the texture coordinates across them.
struct TQuadSpan {
    float MinX, MaxX, MinY, MaxY, MinU, MaxU, MinV, MaxV;
};

// False unless the mesh holds its vertices as placed sprite vertices spanning some pixels and
// coordinates.
bool ScreenQuadSpan(const T3D_Mesh& mesh, TQuadSpan& span) {
    if (mesh.Format != MESH_SPRITE || mesh.Stride != static_cast<int32_t>(sizeof(T3D_SpriteVertex)) ||
        mesh.VertexCount <= 0 ||
        mesh.VertexData.size() < static_cast<size_t>(mesh.VertexCount) * sizeof(T3D_SpriteVertex))
        return false;
    for (int32_t i = 0; i < mesh.VertexCount; ++i) {
        T3D_SpriteVertex v;
        std::memcpy(&v, mesh.VertexData.data() + static_cast<size_t>(i) * sizeof(v), sizeof(v));
        if (i == 0)
            span = TQuadSpan{v.X, v.X, v.Y, v.Y, v.U, v.U, v.V, v.V};
        span.MinX = std::min(span.MinX, v.X);
        span.MaxX = std::max(span.MaxX, v.X);
        span.MinY = std::min(span.MinY, v.Y);
        span.MaxY = std::max(span.MaxY, v.Y);
        span.MinU = std::min(span.MinU, v.U);
        span.MaxU = std::max(span.MaxU, v.U);
        span.MinV = std::min(span.MinV, v.V);
        span.MaxV = std::max(span.MaxV, v.V);
    }
    return span.MaxX > span.MinX && span.MaxY > span.MinY && span.MaxU > span.MinU && span.MaxV > span.MinV;
}

} // namespace

void T3D_RenderPass::CountDraw(int32_t vertices, int32_t primitives) {
    VertexCount += vertices;
    PrimitiveCount += primitives;
    DrawCount += 1;
}

void T3D_RenderPass::BindTexture(int32_t stage, int32_t texture, uint8_t clamp, int32_t source) {
    if (stage < 0 || stage >= static_cast<int32_t>(SamplerStageCount))
        return;
    TSamplerCacheEntry& entry = Owner->SamplerCache[static_cast<size_t>(stage)];
    if (entry.Texture != texture)
        entry.Changed = 1;
    entry.Texture = texture;
    entry.Clamp = clamp;
    entry.Source = source;
}

void T3D_RenderPass::ApplyPipeline(int32_t format, int32_t vertexShader, int32_t pixelShader) {
    T3D_Render& r = *Owner;
    IDirect3DDevice9* device = r.Device;
    if (format != r.CurrentDeclaration) {
        IDirect3DVertexDeclaration9* declaration = format >= 1 && format <= VertexFormatCount
                                                       ? r.VertexDeclarations[static_cast<size_t>(format)]
                                                       : nullptr;
        GuardedD3DCall(D3DCALL_SETVERTEXDECLARATION,
                       [&] { return device->SetVertexDeclaration(declaration); });
        r.CurrentDeclaration = format;
    }
    if (vertexShader != r.CurrentVertexShader) {
        r.CurrentVertexShader = vertexShader;
        const T3D_Shader* shader = r.Shaders.Get(vertexShader);
        IDirect3DVertexShader9* object = shader ? shader->VertexShader : nullptr;
        GuardedD3DCall(D3DCALL_SETVERTEXSHADER, [&] { return device->SetVertexShader(object); });
        Scene->Statistics.ShaderChanges += 1;
    }
    if (pixelShader != r.CurrentPixelShader) {
        r.CurrentPixelShader = pixelShader;
        const T3D_Shader* shader = r.Shaders.Get(pixelShader);
        IDirect3DPixelShader9* object = shader ? shader->PixelShader : nullptr;
        GuardedD3DCall(D3DCALL_SETPIXELSHADER, [&] { return device->SetPixelShader(object); });
        Scene->Statistics.ShaderChanges += 1;
    }
    for (DWORD stage = 0; stage < SamplerStageCount; ++stage) {
        TSamplerCacheEntry& entry = r.SamplerCache[stage];
        if (!entry.Enabled || !entry.Changed)
            continue;
        device->SetTexture(stage, r.Texture_ForSampling(entry.Texture));
        const DWORD address = entry.Clamp ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
        device->SetSamplerState(stage, D3DSAMP_ADDRESSU, address);
        device->SetSamplerState(stage, D3DSAMP_ADDRESSV, address);
        entry.Changed = 0;
        Scene->Statistics.TextureChanges += 1;
    }
    r.UploadConstants(*Template);
}

void T3D_RenderPass::Render() {
    T3D_Render& r = *Owner;
    IDirect3DDevice9* device = r.Device;
    VertexCount = PrimitiveCount = DrawCount = 0;
    r.MergeConstants(*Template, Scene->Constants, 1);
    Constants.Collect();
    r.MergeConstants(*Template, Constants, 1);
    for (size_t s = 0; s < SamplerStageCount; ++s)
        r.SamplerCache[s].Enabled = StageEnables[s];

    IDirect3DSurface9* surface = r.BackBuffer;
    IDirect3DSurface9* depth = r.DepthSurface;
    T3D_Texture* targetTexture = nullptr;
    if (Target >= 0) {
        targetTexture = r.Texture_InUse(Target);
        // A target whose texture is gone or not made yet draws nothing.
        if (!targetTexture || !targetTexture->Surface)
            return;
        surface = targetTexture->Surface;
        depth = targetTexture->DepthSurface;
    }
    if (!HasScreenQuad)
        Prepare();
    // The target still holds what this pass drew last, from the same inputs: nothing to draw.
    const uint64_t key = r.SkipUnchangedPasses ? InputKey() : 0;
    uint64_t& targetSerial = targetTexture ? targetTexture->ContentSerial : r.BackBufferSerial;
    Skipped = key != 0 && key == DrawnKey && targetSerial == DrawnTargetSerial ? 1 : 0;
    if (Skipped)
        return;
    GuardedD3DCall(D3DCALL_SETRENDERTARGET, [&] { return device->SetRenderTarget(0, surface); });
    GuardedD3DCall(D3DCALL_SETDEPTHSTENCILSURFACE, [&] { return device->SetDepthStencilSurface(depth); });

    int32_t vertexShader = -1, pixelShader = -1;
    if (KeepStillDepth && !HasScreenQuad && targetTexture && targetTexture->ColourlessTarget && depth) {
        DrawOverStillDepth(*targetTexture, vertexShader, pixelShader);
    } else {
        // Without a depth surface there is no depth or stencil to clear.
        const DWORD clearFlags =
            depth ? ClearFlags : ClearFlags & ~DWORD{D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL};
        if (clearFlags != 0)
            device->Clear(0, nullptr, clearFlags, ClearColor, ClearDepth, 0);
        // A colour target follows what is drawn into it where the clear (the whole target: a new target
        // resets the scissor rectangle) left transparent black.
        if (targetTexture && !targetTexture->ColourlessTarget) {
            DrawingArea = &targetTexture->DrawnArea;
            if ((clearFlags & D3DCLEAR_TARGET) != 0 && ClearColor == 0)
                DrawingArea->Start(targetTexture->Width, targetTexture->Height);
            else
                DrawingArea->MarkAll();
        }
        SetScissor();
        if (HasScreenQuad)
            DrawScreenQuad();
        else
            DrawMeshes(vertexShader, pixelShader);
    }
    if (Draw2D)
        Draw2DList(vertexShader, pixelShader);
    targetSerial = T3D_Render::NextContentSerial();
    DrawnKey = key;
    DrawnTargetSerial = targetSerial;
    if (DrawingArea != nullptr) {
        targetTexture->DrawnAreaSerial = targetSerial;
        DrawingArea = nullptr;
    }

    T3D_SceneStatistics& stats = Scene->Statistics;
    stats.Vertices += VertexCount;
    stats.Primitives += PrimitiveCount;
    stats.Draws += DrawCount;
}

void T3D_RenderPass::SetScissor() {
    IDirect3DDevice9* device = Owner->Device;
    if (!ProjectionName.empty()) {
        device->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
        const RECT rect{TargetRect[0], TargetRect[1], TargetRect[2], TargetRect[3]};
        device->SetScissorRect(&rect);
    } else {
        device->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
    }
}

void T3D_RenderPass::SetKeepStillDepth(bool keep) {
    KeepStillDepth = keep ? 1 : 0;
    StillKeys.clear();
    LastKeys.clear();
    StillPassKey = LastPassKey = 0;
    MovingDraws = -1;
    StillReused = 0;
}

void T3D_RenderPass::DrawOverStillDepth(T3D_Texture& target, int32_t& vertexShader, int32_t& pixelShader) {
    T3D_Render& r = *Owner;
    IDirect3DDevice9* device = r.Device;
    std::vector<uint64_t> keys;
    const uint64_t passKey = StillInputKeys(keys);
    const DWORD clearFlags = ClearFlags & ~DWORD{D3DCLEAR_TARGET};
    auto clearAndScissor = [&] {
        if (clearFlags != 0)
            device->Clear(0, nullptr, clearFlags, ClearColor, ClearDepth, 0);
        SetScissor();
    };
    auto remember = [&] {
        LastKeys = std::move(keys);
        LastPassKey = passKey;
    };

    T3D_Texture* still = r.Texture_InUse(StillDepth);
    if (still &&
        (still->Width != target.Width || still->Height != target.Height || still->Format != target.Format))
        still = nullptr;
    // A slot past the end of either table holds no mesh (the scene's mesh table grew or shrank).
    const auto at = [](const std::vector<uint64_t>& table, size_t slot) {
        return slot < table.size() ? table[slot] : uint64_t{0};
    };
    bool kept = still && still->DepthSurface && still->Surface && StillPassKey != 0 &&
                StillPassKey == passKey && still->ContentSerial == StillDepthSerial;
    for (size_t slot = 0; kept && slot < StillKeys.size(); ++slot)
        kept = StillKeys[slot] == 0 || StillKeys[slot] == at(keys, slot);
    StillKeys.resize(keys.size(), 0);
    if (!kept) {
        // The meshes whose draws are those of the last drawing, under the same view and light, are taken
        // to stand still; while the view or the light moves, nothing is kept. When the view or the light
        // steps after a while of standing (no mesh's draw is that of the last drawing), the meshes that
        // stood in the kept depth until then are taken to stand on, so that it is drawn again at once.
        // Whatever the kept depth holds is stale from here until it is drawn again.
        const std::vector<uint64_t> stoodStill = std::move(StillKeys);
        StillKeys.assign(keys.size(), 0);
        StillPassKey = 0;
        size_t stillCount = 0;
        const auto take = [&](size_t slot) {
            StillKeys[slot] = keys[slot];
            ++stillCount;
        };
        if (passKey == LastPassKey)
            for (size_t slot = 0; slot < keys.size(); ++slot)
                if (keys[slot] != 0 && keys[slot] == at(LastKeys, slot))
                    take(slot);
        if (stillCount == 0 && StillReused)
            for (size_t slot = 0; slot < keys.size(); ++slot)
                if (keys[slot] != 0 && at(stoodStill, slot) != 0)
                    take(slot);
        StillReused = 0;
        if (stillCount == 0) {
            clearAndScissor();
            DrawMeshes(vertexShader, pixelShader);
            MovingDraws = -1;
            remember();
            return;
        }
        if (!still) {
            StillDepth = r.Texture_CreateTarget(TEXTURE_RENDERTARGET, target.Width, target.Height, 1,
                                                target.Format, D3DFMT_UNKNOWN, false);
            still = r.Texture_InUse(StillDepth);
            if (!still || !still->Surface || !still->DepthSurface) {
                clearAndScissor();
                DrawMeshes(vertexShader, pixelShader);
                MovingDraws = -1;
                remember();
                return;
            }
        }
        GuardedD3DCall(D3DCALL_SETRENDERTARGET, [&] { return device->SetRenderTarget(0, still->Surface); });
        GuardedD3DCall(D3DCALL_SETDEPTHSTENCILSURFACE,
                       [&] { return device->SetDepthStencilSurface(still->DepthSurface); });
        clearAndScissor();
        DrawMeshes(vertexShader, pixelShader, MeshSubset::Still);
        still->ContentSerial = T3D_Render::NextContentSerial();
        StillDepthSerial = still->ContentSerial;
        StillPassKey = passKey;
        GuardedD3DCall(D3DCALL_SETRENDERTARGET, [&] { return device->SetRenderTarget(0, target.Surface); });
        GuardedD3DCall(D3DCALL_SETDEPTHSTENCILSURFACE,
                       [&] { return device->SetDepthStencilSurface(target.DepthSurface); });
    } else {
        StillReused = 1;
    }
    // The kept depth replaces the whole target's, as the clear would; then the moving meshes over it.
    device->StretchRect(still->DepthSurface, nullptr, target.DepthSurface, nullptr, D3DTEXF_NONE);
    SetScissor();
    const int32_t before = DrawCount;
    DrawMeshes(vertexShader, pixelShader, MeshSubset::Moving);
    MovingDraws = DrawCount - before;
    remember();
}

bool T3D_RenderPass::QuadShowsNothing() const {
    // A screen quad shows its textures' picture: when each is transparent black and the pass has just
    // cleared its target to transparent black, drawing it changes no pixel (a pass that only clears).
    if ((ClearFlags & D3DCLEAR_TARGET) == 0 || ClearColor != 0 || Textures.empty())
        return false;
    for (const T3D_PassTexture& texture : Textures) {
        const T3D_Texture* t = Owner->Textures.Get(texture.Texture);
        if (!t || !t->Blank)
            return false;
    }
    return true;
}

void T3D_RenderPass::DrawScreenQuad() {
    int32_t vs = -1, ps = -1;
    for (const T3D_PassShaderEntry& shader : Shaders)
        (shader.Kind == SHADER_VERTEX ? vs : ps) = shader.Shader;
    // A screen quad without both shaders has nothing to draw with.
    if (vs < 0 || ps < 0 || QuadShowsNothing())
        return;
    for (const T3D_PassTexture& texture : Textures)
        BindTexture(texture.Stage, texture.Texture, texture.Clamp, 0);
    if (!QuadVertexBuffer || !QuadIndexBuffer)
        CreateQuadBuffers();
    if (!QuadVertexBuffer || !QuadIndexBuffer)
        return;
    Owner->ApplyRenderState(State);
    ApplyPipeline(MESH_SPRITE, vs, ps);
    IDirect3DDevice9* device = Owner->Device;
    GuardedD3DCall(D3DCALL_SETSTREAMSOURCE,
                   [&] { return device->SetStreamSource(0, QuadVertexBuffer, 0, sizeof(T3D_SpriteVertex)); });
    GuardedD3DCall(D3DCALL_SETINDICES, [&] { return device->SetIndices(QuadIndexBuffer); });
    GuardedD3DCall(D3DCALL_DRAWINDEXEDPRIMITIVE,
                   [&] { return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2); });
    CountDraw(4, 2);
    if (DrawingArea != nullptr)
        DrawingArea->MarkAll();
}

void T3D_RenderPass::DrawMeshes(int32_t& vertexShader, int32_t& pixelShader, MeshSubset subset) {
    T3D_Render& r = *Owner;
    IDirect3DDevice9* device = r.Device;
    for (int32_t i = 0; i < EntryCount; ++i) {
        const T3D_RenderPass_PipelineEntry& entry = Entries[static_cast<size_t>(i)];
        if (!entry.Visible)
            continue;
        if (subset != MeshSubset::All) {
            const bool kept = entry.Index >= 0 && static_cast<size_t>(entry.Index) < StillKeys.size() &&
                              StillKeys[static_cast<size_t>(entry.Index)] != 0;
            if (kept != (subset == MeshSubset::Still))
                continue;
        }
        T3D_SceneMesh* sceneMesh = Scene->GetMesh(entry.Index);
        T3D_Mesh* mesh = sceneMesh ? sceneMesh->GetMesh() : nullptr;
        // A deleted mesh, one whose buffers are not made yet, or an entry without both shaders, is
        // skipped.
        if (!mesh || !mesh->VertexBuffer || !mesh->IndexBuffer || entry.VertexShader < 0 ||
            entry.PixelShader < 0)
            continue;
        r.MergeConstants(*Template, sceneMesh->Constants, sceneMesh->Mask);
        for (int32_t stage = 0; stage < 16; ++stage) {
            const int16_t slot = entry.TextureSlots[static_cast<size_t>(stage)];
            if (slot != 0)
                BindTexture(stage, (slot < 0 ? -slot : slot) - 1, slot < 0 ? 1 : 0, 0);
        }
        r.ApplyRenderState(entry.State);
        vertexShader = entry.VertexShader;
        pixelShader = entry.PixelShader;
        ApplyPipeline(mesh->Format, vertexShader, pixelShader);
        GuardedD3DCall(D3DCALL_SETSTREAMSOURCE, [&] {
            return device->SetStreamSource(0, mesh->VertexBuffer, 0, static_cast<UINT>(mesh->Stride));
        });
        GuardedD3DCall(D3DCALL_SETINDICES, [&] { return device->SetIndices(mesh->IndexBuffer); });
        DrawParts(entry, *sceneMesh, *mesh);
    }
}

void T3D_RenderPass::DrawParts(const T3D_RenderPass_PipelineEntry& entry, const T3D_SceneMesh& sceneMesh,
                               const T3D_Mesh& mesh) {
    T3D_Render& r = *Owner;
    IDirect3DDevice9* device = r.Device;
    const bool lines = mesh.Format == MESH_GRID;
    auto drawAll = [&] {
        for (const T3D_BoundPart& part : entry.Parts) {
            if (part.Kind != DRAW_RANGE_DRAWN || part.Start < 0 || part.Count <= 0 ||
                part.Start + part.Count > mesh.BufferIndexCount)
                continue;
            const int32_t primitives = lines ? part.Count / 2 : part.Count / 3;
            if (primitives <= 0)
                continue;
            GuardedD3DCall(D3DCALL_DRAWINDEXEDPRIMITIVE, [&] {
                return device->DrawIndexedPrimitive(
                    lines ? D3DPT_LINELIST : D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(mesh.VertexCount),
                    static_cast<UINT>(part.Start), static_cast<UINT>(primitives));
            });
            CountDraw(mesh.VertexCount, primitives);
        }
    };
    // What a drawing of this pass's own target draws is not followed tile by tile.
    if (DrawingArea != nullptr)
        DrawingArea->MarkAll();
    const int16_t slot = entry.TextureSlots[0];
    const T3D_Texture* overlaid =
        sceneMesh.TargetOverlay && slot != 0 ? r.Textures.Get((slot < 0 ? -slot : slot) - 1) : nullptr;
    if (overlaid == nullptr || overlaid->DrawnAreaSerial == 0 ||
        overlaid->DrawnAreaSerial != overlaid->ContentSerial || overlaid->DrawnArea.Whole() ||
        overlaid->Width <= 0 || overlaid->Height <= 0) {
        drawAll();
        return;
    }
    // The target's texels over the quad: texel x at u = x / target width, which lies where the quad puts
    // that u (likewise y). A pixel whose sample point lies beyond the touched tiles reads transparent black
    // alone: a sprite's marks reach past its texels by more than the linear filter's reach.
    TQuadSpan span;
    if (!ScreenQuadSpan(mesh, span)) {
        drawAll();
        return;
    }
    const float texelsX = (span.MaxU - span.MinU) * static_cast<float>(overlaid->Width);
    const float texelsY = (span.MaxV - span.MinV) * static_cast<float>(overlaid->Height);
    const float scaleX = (span.MaxX - span.MinX) / texelsX;
    const float scaleY = (span.MaxY - span.MinY) / texelsY;
    // Direct3D's pixel centres lie on whole coordinates: pixel p samples the quad at p. Each pixel is drawn
    // once, the rectangles not overlapping: the quad blends.
    const float offsetX = span.MinX - span.MinU * static_cast<float>(overlaid->Width) * scaleX;
    const float offsetY = span.MinY - span.MinV * static_cast<float>(overlaid->Height) * scaleY;
    const std::vector<TPixelRect> rects = overlaid->DrawnArea.Rectangles(scaleX, offsetX, scaleY, offsetY);
    TPixelRect limit{0, 0, INT32_MAX, INT32_MAX};
    if (!ProjectionName.empty())
        limit = TPixelRect{TargetRect[0], TargetRect[1], TargetRect[2], TargetRect[3]};
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
    for (const TPixelRect& rect : rects) {
        const RECT clipped{std::max(rect.Left, limit.Left), std::max(rect.Top, limit.Top),
                           std::min(rect.Right, limit.Right), std::min(rect.Bottom, limit.Bottom)};
        if (clipped.left >= clipped.right || clipped.top >= clipped.bottom)
            continue;
        device->SetScissorRect(&clipped);
        drawAll();
    }
    SetScissor();
}

void T3D_RenderPass::Draw2DList(int32_t& vertexShader, int32_t& pixelShader) {
    T3D_Render& r = *Owner;
    IDirect3DDevice9* device = r.Device;
    T3D_Scene& scene = *Scene;
    if (r.CursorSprite >= 0 && r.CursorVisible && r.CursorX && r.CursorY && *r.CursorVisible &&
        r.Sprite_Get(r.CursorSprite))
        scene.AppendSprite(r.CursorSprite, static_cast<float>(*r.CursorX), static_cast<float>(*r.CursorY),
                           -1);

    bool drawing = true;
    RECT clipRect{};
    const RECT* clip = nullptr;
    for (int32_t c = 0; c < scene.CommandCount; ++c) {
        const T3D_2DCommand& command = scene.Commands[static_cast<size_t>(c)];
        if (command.Kind == COMMAND_CLIP) {
            if (command.Left == -1 && command.Right == command.Left && command.Top == command.Bottom) {
                device->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
                clip = nullptr;
                drawing = true;
            } else if (command.Left < command.Right && command.Top < command.Bottom) {
                device->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
                clipRect = RECT{command.Left, command.Top, command.Right, command.Bottom};
                device->SetScissorRect(&clipRect);
                clip = &clipRect;
                drawing = true;
            } else {
                drawing = false;
            }
            continue;
        }
        if (!drawing)
            continue;
        T3D_Sprite* sprite = r.Sprite_Get(command.Left);
        if (!sprite || sprite->Indices.empty() || sprite->Vertices.empty())
            continue;
        const int32_t vs = sprite->ShaderFor(Name, SHADER_VERTEX);
        const int32_t ps = sprite->ShaderFor(Name, SHADER_PIXEL);
        if (vs >= 0)
            vertexShader = vs;
        if (ps >= 0)
            pixelShader = ps;
        // Before any draw of the pass has chosen shaders there is nothing to draw a sprite with.
        if (vertexShader < 0 || pixelShader < 0)
            continue;
        r.MergeConstants(*Template, sprite->Constants, 1);
        for (const T3D_TextureSlot& slot : sprite->Textures)
            BindTexture(slot.Stage, slot.Texture, slot.Clamp, 1);
        r.ApplyRenderState(sprite->States);
        ApplyPipeline(MESH_SPRITE, vertexShader, pixelShader);
        sprite->PrepareDrawVertices(command.X, command.Y, command.Top);
        if (DrawingArea != nullptr)
            MarkSprite(*DrawingArea, *sprite, clip);
        const auto vertices = static_cast<UINT>(sprite->DrawVertices.size());
        const auto primitives = static_cast<UINT>(sprite->Indices.size() / 3);
        GuardedD3DCall(D3DCALL_DRAWINDEXEDPRIMITIVEUP, [&] {
            return device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, vertices, primitives,
                                                  sprite->Indices.data(), D3DFMT_INDEX16,
                                                  sprite->DrawVertices.data(), sizeof(T3D_SpriteVertex));
        });
        CountDraw(static_cast<int32_t>(vertices), static_cast<int32_t>(primitives));
    }
}
