// Scenes: named units of rendering. A scene holds its render passes in drawing order, the scene meshes
// they draw with their sort keys and attachment hierarchy, the three matrices the passes fill, a
// scene-level constant set and the 2D command list that widgets and windows fill every frame. Scenes
// live in the renderer's scene table (T3D_Render::Scene_Add, Scene_Find, Scene_Get); rendering one with
// present shows the frame.
#pragma once

#include "engine/math_matrix.h"
#include "platform/win32/types.h"
#include "render/render_pass.h"
#include "render/shader_constants.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class T3D_Render;
class T3D_RenderPass;
class T3D_SceneMesh;

// Drawing order of one mesh slot: compared as (Material, State), Material first.
struct T3D_SortKey {
    int32_t Index = -1;
    int64_t State = 0;
    int64_t Material = 0;
};
bool operator<(const T3D_SortKey& a, const T3D_SortKey& b);
bool operator<=(const T3D_SortKey& a, const T3D_SortKey& b);
using T3D_Sorting_Array = std::vector<T3D_SortKey>;

// The scene's quicksort of keys lo..hi (its own order of equal keys).
void QuickSortKeys(T3D_Sorting_Array& keys, int32_t lo, int32_t hi);

enum T2DCommandKind : uint8_t {
    COMMAND_CLIP = 0,
    COMMAND_SPRITE = 1,
};

// A 2D command. Clip: Left, Top, Right, Bottom (all -1: no clipping). Sprite: Sprite, Alpha (-1 keeps
// the sprite's own), X, Y.
struct T3D_2DCommand {
    uint8_t Kind = COMMAND_CLIP;
    int32_t Left = 0; // Sprite for a sprite command
    int32_t Top = 0;  // Alpha
    int32_t Right = 0;
    int32_t Bottom = 0;
    float X = 0.0f;
    float Y = 0.0f;
};

struct T3D_ClipRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
};

struct T3D_AttachNode {
    int32_t SceneMesh = -1; // -1: a free node
    std::vector<int32_t> Children;
};

struct T3D_SceneStatistics {
    int32_t Vertices = 0;
    int32_t Primitives = 0;
    int32_t Draws = 0;
    int32_t TextureChanges = 0;
    int32_t ShaderChanges = 0;
    int32_t PassesRendered = 0;
    int32_t FrameStart = 0;
    int32_t FrameSpan = 0;
    int32_t FramesPerSecond = 0;
    int32_t Frames = 0;
};

constexpr int32_t MaxScenePasses = 101;

class T3D_Scene {
public:
    explicit T3D_Scene(std::string_view name);
    ~T3D_Scene();
    T3D_Scene(const T3D_Scene&) = delete;
    T3D_Scene& operator=(const T3D_Scene&) = delete;

    // format 0: no own target; width or height 0: the renderer's size; targetSize: how the own target is
    // sized (T3D_RenderPass). Returns the position. A scene holds at most MaxScenePasses passes; one more
    // ends the program.
    int32_t AddPass(std::string_view name, int32_t format, int32_t depthFormat, int32_t width, int32_t height,
                    PassTargetSize targetSize = PassTargetSize::Padded);
    T3D_RenderPass* FindPass(std::string_view name) const;
    // The pass at a position, nullptr outside.
    T3D_RenderPass* Pass(int32_t position) const;
    void EnablePass(std::string_view name, bool enabled);

    int32_t AddMesh(int32_t mesh, std::string_view name);
    void DeleteMesh(int32_t slot);
    void DeleteMeshes(uint32_t mask);
    T3D_SceneMesh* GetMesh(int32_t slot) const;
    int32_t MeshSlotCount() const { return static_cast<int32_t>(Meshes.size()); }

    void SetViewRects(const win32::RECT& source, const win32::RECT& destination);
    void SortByPass(std::string_view passName);
    void SortForPass(int32_t position);
    void UpdateAttachments();
    void Render(bool present);
    // Prepares and renders the first pass of that name now (no Present); nothing when there is none.
    void RenderPassByName(std::string_view name);

    // Appends a clip command (intersected with the top of the stack when asked) and pushes it.
    void PushClip(int32_t left, int32_t top, int32_t right, int32_t bottom, bool intersect);
    void PopClip();
    void AppendSprite(int32_t sprite, float x, float y, int32_t alpha);

    // Attachment hierarchy (edited by the scene meshes' attach operations).
    int32_t NodeOf(int32_t sceneMesh) const;
    int32_t NewNode(int32_t sceneMesh);
    bool IsRoot(int32_t node) const;
    void RemoveRoot(int32_t node);

    T3D_Render* Owner = nullptr; // the renderer
    int32_t Index = -1;
    std::string Name;
    TMatrix4 ViewMatrix{};
    TMatrix4 SecondMatrix{};
    TMatrix4 ProjectionMatrix{};
    std::vector<std::unique_ptr<T3D_RenderPass>> Passes;
    std::vector<uint8_t> PassEnabled;
    std::vector<std::unique_ptr<T3D_SceneMesh>> Meshes; // _s_Meshes
    T3D_Sorting_Array SortKeys;
    int32_t CommandCount = 0;
    std::vector<T3D_2DCommand> Commands;
    int32_t ClipCount = 0;
    std::vector<T3D_ClipRect> ClipStack;
    T3D_ShaderConstant Constants;
    std::vector<int32_t> AttachRoots;
    std::vector<T3D_AttachNode> AttachNodes;
    uint8_t PresentRects = 0;
    // Set before adding passes: their own targets get their device objects when first drawn or copied
    // (Texture_CreateTarget's whenUsed), not when the pass is added; sampled before that, a target reads
    // as transparent black.
    uint8_t TargetsWhenUsed = 0;
    win32::RECT SourceRect{};
    win32::RECT DestRect{};
    T3D_SceneStatistics Statistics;

    int32_t PassCount() const { return static_cast<int32_t>(Passes.size()); }

private:
    void ResizeMeshTable(size_t length);
    void ShrinkMeshTable(size_t length);
    void NameSlotInKeys(int32_t slot);
    void RenderPassAt(int32_t position);
    void BeginSceneRender();
};
