// Render passes: one drawing step of a scene. A pass draws into the back buffer or its own render
// target, clears it when asked, then draws either its screen quad (post-processing) or the scene's
// meshes with the shaders, textures and states that pass, scene mesh and mesh select, followed, when
// Draw2D is set, by the scene's 2D command list and the cursor. Per scene mesh the pass caches a
// pipeline entry, prepared on the renderer's worker pool. All device work runs on the main thread.
#pragma once

#include "engine/math_matrix.h"
#include "platform/d3d9/d3d9_types.h"
#include "render/render_state.h"
#include "render/scene_mesh.h"
#include "render/shader_constants.h"
#include "render/shaders.h"
#include "render/sprite.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class T3D_Render;
class T3D_Scene;
class T3D_Texture;
class T3D_DrawnArea;
class T3D_Mesh;
namespace d3d9 {
class IDirect3DVertexBuffer9;
class IDirect3DIndexBuffer9;
} // namespace d3d9

struct T3D_PassTexture {
    int32_t Texture = -1;
    int32_t Stage = 0;
    uint8_t Clamp = 0;
    int32_t Priority = 2;
    uint32_t Mask = 0;
};

struct T3D_PassShaderEntry {
    int32_t Shader = -1;
    uint8_t Kind = SHADER_PIXEL; // TShaderKind
    uint32_t Mask = 0;
};

// The cached choices of a pass for one scene mesh. Shader indices are kept whole (32 bits).
struct T3D_RenderPass_PipelineEntry {
    int32_t Index = -1; // scene-mesh slot, -1 none
    uint8_t Visible = 0;
    T3D_BoundInfo Parts;
    int32_t VertexShader = -1;
    int32_t PixelShader = -1;
    std::array<int16_t, 16> TextureSlots{}; // 0 none, else texture + 1, negative when clamped
    TRenderState State;
};

// The size of a pass's own target. Padded: both edges when both are powers of two, otherwise a square of
// the larger edge (the picture at its top left). AsShown: exactly the pass's size, for a target that only
// 2D drawing fills (pixel positions, no projection) and quads read whole: the interface's.
enum class PassTargetSize : uint8_t { Padded, AsShown };

// Bits of CopyFlags.
constexpr uint32_t COPY_VISIBILITY = 1;
constexpr uint32_t COPY_SHADERS = 2;
constexpr uint32_t COPY_TEXTURES = 4;
constexpr uint32_t COPY_STATE = 8;

class T3D_RenderPass {
public:
    // format 0: no own target (draws into the frame); depthFormat 0: the target has no depth buffer; width
    // or height 0: the renderer's size.
    T3D_RenderPass(T3D_Render* render, T3D_Scene* scene, std::string_view name, d3d9::D3DFORMAT format,
                   d3d9::D3DFORMAT depthFormat, int32_t width, int32_t height,
                   PassTargetSize targetSize = PassTargetSize::Padded);
    ~T3D_RenderPass();
    T3D_RenderPass(const T3D_RenderPass&) = delete;
    T3D_RenderPass& operator=(const T3D_RenderPass&) = delete;

    // Stages 0..7 in order; 8..15 keep their values.
    void SetStageEnables(uint8_t s0, uint8_t s1, uint8_t s2, uint8_t s3, uint8_t s4, uint8_t s5, uint8_t s6,
                         uint8_t s7);
    void SetDraw2D(bool draw);
    void CreateScreenQuad(bool correctAspect);
    // True when the screen quad would leave the target as the pass's clear left it: every texture of the
    // pass is blank (T3D_Texture::Blank) and the pass clears its target to transparent black.
    bool QuadShowsNothing() const;
    // kind 1 vertex, 0 pixel.
    void SetConstantName(uint8_t kind, int32_t reg, int32_t count, std::string_view name);
    void SetShader(std::string_view fileName, uint8_t kind, uint32_t mask);
    void SetTexture(int32_t texture, int32_t stage, uint8_t clamp, uint32_t mask);
    // A file that exists is loaded; otherwise the target of the scene's pass of that name is used;
    // neither: nothing.
    void SetTextureFile(std::string_view name, int32_t stage, uint8_t clamp, uint32_t mask);
    void SetExcludeMask(uint32_t mask);
    void SetViewMatrixRef(TMatrix4* matrix);
    void SetMatrixRef(TMatrix4* matrix);
    void SetProjectionRef(TMatrix4* matrix);
    // The pass's view (its own when it refers to none) := identity.
    void ResetView();
    // The pass's projection (its own when it refers to none) := MatPerspective of the four values.
    void SetProjection(float fieldOfView, float horizontalFactor, float nearPlane, float farPlane);
    // Refused (nothing) on a pass without a view matrix.
    void ViewIdentity();
    void ViewTranslate(float x, float y, float z);
    void ViewRotate(int32_t axis, float angle);
    void SetTargetRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                       std::string_view projectionName);
    void SetClearValues(uint32_t flags, d3d9::D3DCOLOR color, float depth);
    void SetTargetByName(std::string_view name);
    // Draws into the texture (-1: the back buffer) and takes its non-square correction.
    void SetTarget(int32_t texture);
    void SetSourcePass(std::string_view name, uint32_t copyFlags);
    void Invalidate() { Dirty = 1; }
    void SetState(StateMask mask, StateValue value);

    // Copies the pass's matrices into the scene and rebuilds or refreshes the entries.
    void Prepare();
    // Draws the pass (main thread, inside the scene's render).
    void Render();

    // Calculates entry i (the worker-pool body of Prepare).
    void CalculateEntry(int32_t i, bool recompute);
    // The screen quad's device buffers (device reset).
    void ReleaseQuadBuffers();
    void CreateQuadBuffers();

    T3D_Render* Owner = nullptr; // the renderer
    T3D_Scene* Scene = nullptr;
    std::string Name;
    uint8_t HasScreenQuad = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    uint8_t NonSquare = 0;
    TMatrix4 TargetCorrection;
    TMatrix4* ViewMatrix = nullptr;
    TMatrix4* SecondMatrix = nullptr;
    TMatrix4* ProjectionMatrix = nullptr;
    std::array<uint8_t, 16> StageEnables{};
    uint8_t Draw2D = 0;
    TRenderState State;
    uint32_t ExcludeMask = 0;
    int32_t VertexCount = 0;
    int32_t PrimitiveCount = 0;
    int32_t DrawCount = 0;
    int32_t Target = -1;
    std::array<int32_t, 4> TargetRect{};
    std::array<float, 4> ClipUV{0.0f, 0.0f, 1.0f, 1.0f};
    std::string ProjectionName;
    TWordArray QuadIndices;
    T3D_VertexArray_Sprite QuadVertices;
    d3d9::IDirect3DVertexBuffer9* QuadVertexBuffer = nullptr;
    d3d9::IDirect3DIndexBuffer9* QuadIndexBuffer = nullptr;
    std::vector<T3D_PassTexture> Textures;
    std::vector<T3D_PassShaderEntry> Shaders;
    std::unique_ptr<T3D_ConstantTemplate> Template;
    T3D_ShaderConstant Constants;
    uint32_t ClearFlags = 3;
    d3d9::D3DCOLOR ClearColor = 0xFF000000u;
    float ClearDepth = 1.0f;
    int32_t SourcePass = -1;
    uint32_t CopyFlags = 0;
    uint8_t Dirty = 1;
    int32_t EntryCount = 0;
    std::vector<T3D_RenderPass_PipelineEntry> Entries;
    // The inputs' key of the last drawing and the serial its target took; 1 when the last Render left
    // the target as it was (T3D_Render::SkipUnchangedPasses).
    uint64_t DrawnKey = 0;
    uint64_t DrawnTargetSerial = 0;
    uint8_t Skipped = 0;

    // The key of what the pass would draw now (render_pass_skip.cpp): its target, clear, states,
    // stages, shaders, textures with their content serials, the constants its shaders read, the screen
    // quad, the scene meshes it draws (each one's mesh with its buffers' content serial, index ranges,
    // shaders, textures, states and the constants each draw reads: world matrices, posed bones, the
    // camera's and the light's), and with Draw2D the scene's 2D list with each sprite's vertices,
    // textures, states, shaders and constants and the cursor. Call after the pass's and the scene's
    // constants are merged and, for a pass without a screen quad, Prepare.
    uint64_t InputKey() const;

    // A pass that draws depth alone (a target of a depth format) and keeps the depth of the scene meshes
    // that stand still: once the pass's own inputs (target, states, shaders, textures, the scene's and
    // the pass's constants: the view and the light) are those of the frame before, the meshes whose
    // draws are those of the frame before are drawn once into a kept depth texture, and each drawing
    // copies it into the target and draws only the other meshes over it. The depth test keeps the
    // nearest depth whatever the order, so the target ends as if every mesh were drawn. The pass's
    // shaders must read no constant that one scene mesh leaves for the next (each sets its own).
    void SetKeepStillDepth(bool keep);
    uint8_t KeepStillDepth = 0;
    int32_t StillDepth = -1;         // the kept depth texture, made at the first use
    uint64_t StillPassKey = 0;       // the pass's own inputs when it was drawn
    uint64_t StillDepthSerial = 0;   // its content serial then
    std::vector<uint64_t> StillKeys; // by scene-mesh slot: the draw key of a kept mesh, 0 for the others
    uint64_t LastPassKey = 0;        // the pass's own inputs at the last drawing
    std::vector<uint64_t> LastKeys;  // by scene-mesh slot: each mesh's draw key at the last drawing
    int32_t MovingDraws = -1;        // draws made over the kept depth in the last drawing, -1 none kept
    uint8_t StillReused = 0;         // the last drawing copied a kept depth drawn before it

    // The key of the pass's own inputs for the kept depth, and each entry's draw key by scene-mesh slot
    // (0 for an entry drawing nothing): its mesh, buffers, index ranges, shaders, textures, states and
    // the values of its own constants (render_pass_skip.cpp).
    uint64_t StillInputKeys(std::vector<uint64_t>& keysBySlot) const;

private:
    // The matrices the pass made itself (ResetView, SetProjection).
    std::unique_ptr<TMatrix4> OwnView;
    std::unique_ptr<TMatrix4> OwnProjection;
    // The size of the target's texture, or the renderer's size without a target.
    void TargetSize(int32_t& width, int32_t& height) const;
    void SetTargetCorrection(int32_t targetWidth, int32_t targetHeight);
    void ApplyPipeline(int32_t format, int32_t vertexShader, int32_t pixelShader);
    void BindTexture(int32_t stage, int32_t texture, uint8_t clamp, int32_t source);
    void DrawScreenQuad();
    // Which entries DrawMeshes draws: all, or those kept in (or left out of) the still depth.
    enum class MeshSubset : uint8_t { All, Still, Moving };
    void DrawMeshes(int32_t& vertexShader, int32_t& pixelShader, MeshSubset subset = MeshSubset::All);
    // Draws the meshes of a pass that keeps still depth into its target (surface and depth set).
    void DrawOverStillDepth(T3D_Texture& target, int32_t& vertexShader, int32_t& pixelShader);
    void SetScissor();
    // Draws the parts of an entry's mesh; a target overlay only over what its target's last drawing
    // touched.
    void DrawParts(const T3D_RenderPass_PipelineEntry& entry, const T3D_SceneMesh& sceneMesh,
                   const T3D_Mesh& mesh);
    void Draw2DList(int32_t& vertexShader, int32_t& pixelShader);
    void CountDraw(int32_t vertices, int32_t primitives);
    // Of the colour target being drawn: what this drawing touched (nullptr while no such drawing runs).
    T3D_DrawnArea* DrawingArea = nullptr;
};
