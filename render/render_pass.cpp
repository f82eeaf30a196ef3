// Render passes: creation, the target and its non-square correction, the screen quad, and the setters
// of shaders, textures, matrices, rectangles and copying.
#include "render/render_pass.h"

#include "engine/file_utils.h"
#include "engine/text.h"
#include "render/d3d_check.h"
#include "render/render_device.h"
#include "render/scene.h"
#include "render/shaders.h"
#include "render/textures.h"

#include <cstring>

using namespace d3d9;

// The size is settled first because both the target's edges and the correction derive from it.
// With D3DFMT_UNKNOWN the constructor stops early: Target stays -1, NonSquare stays 0 and the
// correction stays identity, which is how a pass that draws into the frame looks to the other
// methods.
T3D_RenderPass::T3D_RenderPass(T3D_Render* render, T3D_Scene* scene, std::string_view name, D3DFORMAT format,
                               D3DFORMAT depthFormat, int32_t width, int32_t height,
                               PassTargetSize targetSize)
    : Owner(render), Scene(scene), Name(name), TargetCorrection(MatIdentity()),
      Template(std::make_unique<T3D_ConstantTemplate>()) {
    // All sixteen stages start enabled; SetStageEnables can change only the first eight.
    StageEnables.fill(1);
    Constants.Tag = CONSTANT_TAG_PASS;
    // One zero discards both values: 512 x 0 gives the renderer's full size, not 512 by the
    // renderer's height.
    if (width == 0 || height == 0) {
        Width = render->Width;
        Height = render->Height;
    } else {
        Width = width;
        Height = height;
    }
    if (format == D3DFMT_UNKNOWN)
        return;
    NonSquare = Width != Height ? 1 : 0;
    int32_t tw = Width, th = Height;
    // With Padded, 1024 x 600 becomes a 1024 x 1024 target because 600 is no power of two, while
    // 1024 x 512 keeps its edges.
    if (targetSize == PassTargetSize::Padded && (!IsPowerOfTwoSize(Width) || !IsPowerOfTwoSize(Height)))
        tw = th = std::max(Width, Height);
    if (NonSquare)
        SetTargetCorrection(tw, th);
    Target = render->Texture_CreateTarget(TEXTURE_RENDERTARGET, tw, th, 1, format, depthFormat,
                                          scene != nullptr && scene->TargetsWhenUsed != 0);
    // SetTargetByName finds the target by this upper-cased "scene.pass" text, so both places must
    // build it the same way.
    if (T3D_Texture* texture = render->Textures.Get(Target))
        texture->FileName = UpperCaseText(scene->Name + "." + Name);
}

T3D_RenderPass::~T3D_RenderPass() {
    ReleaseQuadBuffers();
}

// Scales clip space down to the part of the target the pass uses, then shifts it. For 1024 x 600
// in a 1024 x 1024 target, sy is about 0.586 and the shift about 0.414: y = 1 stays at 1 and y =
// -1 moves to about -0.172, the lower edge of row 600. Equal sizes give identity.
void T3D_RenderPass::SetTargetCorrection(int32_t targetWidth, int32_t targetHeight) {
    if (targetWidth <= 0 || targetHeight <= 0) {
        TargetCorrection = MatIdentity();
        return;
    }
    const float sx = static_cast<float>(Width) / static_cast<float>(targetWidth);
    const float sy = static_cast<float>(Height) / static_cast<float>(targetHeight);
    TargetCorrection = MatMultiply(MatScaling(sx, sy, 1.0f), MatTranslation(1.0f - sx, 1.0f - sy, 0.0f));
}

// For a padded target this is the texture's size, not the pass's Width and Height. An index whose
// texture is gone falls back to the renderer's size, as -1 does.
void T3D_RenderPass::TargetSize(int32_t& width, int32_t& height) const {
    const T3D_Texture* texture = Target >= 0 ? Owner->Textures.Get(Target) : nullptr;
    if (texture) {
        width = texture->Width;
        height = texture->Height;
    } else {
        width = Owner->Width;
        height = Owner->Height;
    }
}

// Width and Height keep the pass's own values, and the correction relates them to the new
// texture's size. An index without a texture is treated like -1.
void T3D_RenderPass::SetTarget(int32_t texture) {
    const T3D_Texture* t = texture >= 0 ? Owner->Textures.Get(texture) : nullptr;
    if (!t) {
        Target = -1;
        NonSquare = 0;
        TargetCorrection = MatIdentity();
        return;
    }
    Target = texture;
    NonSquare = Width != Height ? 1 : 0;
    if (NonSquare)
        SetTargetCorrection(t->Width, t->Height);
    else
        TargetCorrection = MatIdentity();
}

void T3D_RenderPass::SetStageEnables(uint8_t s0, uint8_t s1, uint8_t s2, uint8_t s3, uint8_t s4, uint8_t s5,
                                     uint8_t s6, uint8_t s7) {
    const uint8_t flags[8] = {s0, s1, s2, s3, s4, s5, s6, s7};
    std::copy(std::begin(flags), std::end(flags), StageEnables.begin());
}

void T3D_RenderPass::SetDraw2D(bool draw) {
    Draw2D = draw ? 1 : 0;
}

// The corners are fixed in pixels from the target's size at this moment, so the target must be
// chosen before the call and the quad made again if its size changes.
void T3D_RenderPass::CreateScreenQuad(bool correctAspect) {
    int32_t w = 0, h = 0;
    TargetSize(w, h);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // With correctAspect, a 1024 x 768 target gives 0.75, so the quad reads only the upper three
    // quarters of its texture, where a picture padded to a square lies.
    const float vb = correctAspect && w > 0 ? fh / fw : 1.0f;
    // Both triangles share the diagonal 0-2 and run counterclockwise on screen, so a state that
    // culls counterclockwise faces would hide the quad.
    QuadIndices = {0, 2, 1, 0, 3, 2};
    // Direct3D 9 puts pixel centres on whole coordinates; the half-pixel shift lines texel centres
    // up with them, and without it a same-size copy would blur under linear filtering.
    QuadVertices = {{-0.5f, -0.5f, 1.0f, 1.0f, 0.0f, 0.0f, 0xFFFFFFFFu},
                    {fw - 0.5f, -0.5f, 1.0f, 1.0f, 1.0f, 0.0f, 0xFFFFFFFFu},
                    {fw - 0.5f, fh - 0.5f, 1.0f, 1.0f, 1.0f, vb, 0xFFFFFFFFu},
                    {-0.5f, fh - 0.5f, 1.0f, 1.0f, 0.0f, vb, 0xFFFFFFFFu}};
    // Must be set before CreateQuadBuffers runs, which does nothing while it is 0.
    HasScreenQuad = 1;
    // The device buffers are made on the main thread; elsewhere the first draw makes them.
    if (Owner->OnMainThread())
        CreateQuadBuffers();
}

// Direct3D 9 refuses to reset a device while buffers in the default pool exist. The vertex and
// index arrays stay in memory, so CreateQuadBuffers can fill new ones from them.
void T3D_RenderPass::ReleaseQuadBuffers() {
    SafeRelease(QuadVertexBuffer);
    SafeRelease(QuadIndexBuffer);
}

void T3D_RenderPass::CreateQuadBuffers() {
    // The vertex count is checked because the copy below reads exactly four vertices.
    if (!HasScreenQuad || !Owner->Device || QuadVertices.size() != 4)
        return;
    ReleaseQuadBuffers();
    IDirect3DDevice9* device = Owner->Device;
    const UINT vertexBytes = 4 * sizeof(T3D_SpriteVertex);
    const UINT indexBytes = 6 * sizeof(uint16_t);
    GuardedD3DCall(D3DCALL_CREATEVERTEXBUFFER, [&] {
        // Frees a buffer left by an earlier attempt, should the guarded call run this body more
        // than once.
        SafeRelease(QuadVertexBuffer);
        return device->CreateVertexBuffer(vertexBytes, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                          &QuadVertexBuffer, nullptr);
    });
    void* data = nullptr;
    GuardedD3DCall(D3DCALL_VERTEXBUFFER_LOCK, [&] { return QuadVertexBuffer->Lock(0, 0, &data, 0); });
    std::memcpy(data, QuadVertices.data(), vertexBytes);
    GuardedD3DCall(D3DCALL_VERTEXBUFFER_UNLOCK, [&] { return QuadVertexBuffer->Unlock(); });
    GuardedD3DCall(D3DCALL_CREATEINDEXBUFFER, [&] {
        SafeRelease(QuadIndexBuffer);
        return device->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                         &QuadIndexBuffer, nullptr);
    });
    GuardedD3DCall(D3DCALL_INDEXBUFFER_LOCK, [&] { return QuadIndexBuffer->Lock(0, 0, &data, 0); });
    std::memcpy(data, QuadIndices.data(), indexBytes);
    GuardedD3DCall(D3DCALL_INDEXBUFFER_UNLOCK, [&] { return QuadIndexBuffer->Unlock(); });
}

void T3D_RenderPass::SetConstantName(uint8_t kind, int32_t reg, int32_t count, std::string_view name) {
    Template->SetName(kind, reg, count, name);
}

// An entry is found by its shader index, and a repeated call replaces the mask instead of adding
// to it: mask 1 and then 4 leaves 4, not 5. Order counts for a screen quad, which draws with the
// last entry of each kind.
void T3D_RenderPass::SetShader(std::string_view fileName, uint8_t kind, uint32_t mask) {
    const int32_t shader = Owner->Shader_Load(fileName, kind);
    for (T3D_PassShaderEntry& entry : Shaders) {
        if (entry.Shader == shader) {
            entry.Mask = mask;
            return;
        }
    }
    Shaders.push_back(T3D_PassShaderEntry{shader, kind, mask});
}

// Entries are keyed by texture, not stage: giving texture 7 stage 0 and then stage 1 moves it to
// stage 1 and leaves one entry.
void T3D_RenderPass::SetTexture(int32_t texture, int32_t stage, uint8_t clamp, uint32_t mask) {
    for (T3D_PassTexture& entry : Textures) {
        if (entry.Texture == texture) {
            entry.Stage = stage;
            entry.Mask = mask;
            return;
        }
    }
    Textures.push_back(T3D_PassTexture{texture, stage, clamp, 2, mask});
}

void T3D_RenderPass::SetTextureFile(std::string_view name, int32_t stage, uint8_t clamp, uint32_t mask) {
    int32_t texture = -1;
    if (IsFilePresent(name)) {
        texture = Owner->Texture_Load(name);
    } else if (const T3D_RenderPass* pass = Scene->FindPass(name)) {
        // The index is copied now; if that pass later changes its target, this entry still names
        // the old texture.
        texture = pass->Target;
    }
    // Neither a file nor a pass with a target: refused.
    if (texture >= 0)
        SetTexture(texture, stage, clamp, mask);
}

void T3D_RenderPass::SetExcludeMask(uint32_t mask) {
    ExcludeMask = mask;
}

// The pass borrows the matrix, which must outlive its use here. ResetView and the View methods
// write through the pointer, so they change the matrix for everyone who shares it.
void T3D_RenderPass::SetViewMatrixRef(TMatrix4* matrix) {
    ViewMatrix = matrix;
}

void T3D_RenderPass::SetMatrixRef(TMatrix4* matrix) {
    SecondMatrix = matrix;
}

void T3D_RenderPass::SetProjectionRef(TMatrix4* matrix) {
    ProjectionMatrix = matrix;
}

void T3D_RenderPass::ResetView() {
    if (!ViewMatrix) {
        OwnView = std::make_unique<TMatrix4>();
        ViewMatrix = OwnView.get();
    }
    *ViewMatrix = MatIdentity();
    Dirty = 1;
}

void T3D_RenderPass::SetProjection(float fieldOfView, float horizontalFactor, float nearPlane,
                                   float farPlane) {
    if (!ProjectionMatrix) {
        OwnProjection = std::make_unique<TMatrix4>(MatIdentity());
        ProjectionMatrix = OwnProjection.get();
    }
    MatPerspective(*ProjectionMatrix, fieldOfView, horizontalFactor, nearPlane, farPlane);
    Dirty = 1;
}

void T3D_RenderPass::ViewIdentity() {
    if (!ViewMatrix)
        return;
    *ViewMatrix = MatIdentity();
    Dirty = 1;
}

// The new step is multiplied on the right, so it acts after those already in the view; translating
// and then rotating differs from the reverse.
void T3D_RenderPass::ViewTranslate(float x, float y, float z) {
    if (!ViewMatrix)
        return;
    *ViewMatrix = MatMultiply(*ViewMatrix, MatTranslation(x, y, z));
    Dirty = 1;
}

void T3D_RenderPass::ViewRotate(int32_t axis, float angle) {
    if (!ViewMatrix || axis < 0 || axis > 2)
        return;
    const TMatrix4 rotation = axis == 0   ? MatRotationX(angle)
                              : axis == 1 ? MatRotationY(angle)
                                          : MatRotationZ(angle);
    *ViewMatrix = MatMultiply(*ViewMatrix, rotation);
    Dirty = 1;
}

// The rectangle is stored either way, but only a non-empty projectionName makes SetScissor clip to
// it and ClipUV follow it. On a 1024 x 512 target, 256, 128, 768, 384 gives 0.25, 0.25, 0.75,
// 0.75. The fractions use the current target's size, so set the target first.
void T3D_RenderPass::SetTargetRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                   std::string_view projectionName) {
    TargetRect = {left, top, right, bottom};
    ProjectionName = std::string(projectionName);
    int32_t tw = 0, th = 0;
    TargetSize(tw, th);
    if (!projectionName.empty() && tw > 0 && th > 0) {
        const float w = static_cast<float>(tw), h = static_cast<float>(th);
        ClipUV = {static_cast<float>(left) / w, static_cast<float>(top) / h, static_cast<float>(right) / w,
                  static_cast<float>(bottom) / h};
    } else {
        ClipUV = {0.0f, 0.0f, 1.0f, 1.0f};
    }
    Dirty = 1;
}

// The flags are D3DCLEAR bits. Clearing the target to colour 0 has a further effect: it lets
// Render track the touched area of a colour target and lets QuadShowsNothing skip a quad with
// blank textures.
void T3D_RenderPass::SetClearValues(uint32_t flags, D3DCOLOR color, float depth) {
    ClearFlags = flags;
    ClearColor = color;
    ClearDepth = depth;
}

// The first texture with the matching name wins; when none matches, the pass keeps its present
// target.
void T3D_RenderPass::SetTargetByName(std::string_view name) {
    const std::string fileName = UpperCaseText(Scene->Name + "." + std::string(name));
    const int32_t count = Owner->TextureCount();
    for (int32_t i = 0; i < count; ++i) {
        const T3D_Texture* texture = Owner->Textures.Get(i);
        if (!texture || texture->FileName != fileName)
            continue;
        Target = i;
        if (const T3D_RenderPass* pass = Scene->FindPass(name)) {
            // The texture was sized for that other pass, so its correction is taken over instead
            // of being computed from this pass's size.
            NonSquare = pass->NonSquare;
            TargetCorrection = pass->TargetCorrection;
        }
        return;
    }
}

// Naming the pass itself clears the source, while an unknown name leaves the earlier choice in
// place. The source is kept as a position in the scene's Passes, so it holds only while that order
// does.
void T3D_RenderPass::SetSourcePass(std::string_view name, uint32_t copyFlags) {
    if (name == Name) {
        SourcePass = -1;
        return;
    }
    for (int32_t i = 0; i < Scene->PassCount(); ++i) {
        if (Scene->Passes[static_cast<size_t>(i)]->Name == name) {
            SourcePass = i;
            CopyFlags = copyFlags;
            return;
        }
    }
}

void T3D_RenderPass::SetState(StateMask mask, StateValue value) {
    SetStateBits(State, mask, value);
}
