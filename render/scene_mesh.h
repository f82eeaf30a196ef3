// Scene meshes: placed instances of a mesh in a scene, with their own world matrix, textures, shaders
// and render states per render pass, a constant set, the posed bones of a skinned mesh, the attachment
// to a bone of another scene mesh and the index ranges that are visible this frame. Scenes own them
// (T3D_Scene::AddMesh, render/scene.h); callers keep the slot.
#pragma once

#include "engine/math_matrix.h"
#include "render/mesh.h"
#include "render/render_state.h"
#include "render/shader_constants.h"
#include "render/sprite.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class T3D_Render;
class T3D_Scene;

// One index range of a mesh: Kind 1 drawn, 2 partly visible container, 3 not drawn.
struct T3D_BoundPart {
    uint8_t Kind = 0;
    int32_t Start = 0;
    int32_t Count = 0;
    friend bool operator==(const T3D_BoundPart&, const T3D_BoundPart&) = default;
};
using T3D_BoundInfo = std::vector<T3D_BoundPart>;

constexpr uint8_t DRAW_RANGE_DRAWN = 1;
constexpr uint8_t DRAW_RANGE_PARTLY = 2;
constexpr uint8_t DRAW_RANGE_HIDDEN = 3;

struct T3D_SceneMeshTexture {
    int32_t Texture = -1;
    int32_t Stage = 0;
    uint8_t Clamp = 0;
    int32_t Priority = 1;
};

// Play modes of an animation time against the animation's length.
enum TAnimationMode : int32_t {
    ANIMATION_LOOP = 0,
    ANIMATION_HOLD_ENDS = 1,  // first key before the start, last key after the end
    ANIMATION_HOLD_LAST = 2,  // last key outside 0..Length
    ANIMATION_HOLD_FIRST = 3, // first key outside 0..Length
};

class T3D_SceneMesh : public T3D_BaseMesh {
public:
    T3D_SceneMesh(T3D_Render* render, std::string_view name, T3D_Scene* scene);
    ~T3D_SceneMesh() = default;

    // Loads the file into the renderer's textures; the entry of that stage gets it, else a new entry of
    // priority 1.
    void SetTexture(std::string_view fileName, int32_t stage, uint8_t clamp);
    // stage 1 vertex, 0 pixel shader, for the render pass of that name.
    void SetShader(std::string_view fileName, std::string_view passName, uint8_t stage);
    void SetState(StateMask mask, StateValue value);

    // Makes the scene mesh in slot child follow the bone named boneName of this scene mesh (empty name
    // or a bone the skin lacks: follow this scene mesh itself).
    void AttachToBone(int32_t child, std::string_view boneName);
    void AttachToBoneOf(std::string_view childName, std::string_view boneName);
    // Takes the scene mesh in that slot out of the attachment hierarchy.
    void Detach(int32_t index);
    // Empty name: this scene mesh's own.
    void DetachByName(std::string_view name);

    // Posing: a bone that moved by rounding alone since the last pose keeps that pose (KeepStillBones).
    void SetAnimation(std::string_view animationName, int32_t time, int32_t mode);
    void Calc_Animation(int32_t animation, int32_t time, int32_t mode);
    void Calc_BlendedAnimation(int32_t animationA, int32_t animationB, int32_t timeA, int32_t timeB,
                               int32_t modeA, int32_t modeB, float weight);

    // Rebuilds DrawRanges and Visible against the view-projection constant of that name and the
    // rectangle (fractions of the viewport).
    void UpdateDrawRanges(std::string_view constantName, float left, float top, float right, float bottom);

    // T3D_ShaderConstant.Collect of Constants, skipped when nothing that the products read (names,
    // bindings and the bound matrices) changed since the last one.
    void CollectConstants();

    // The renderer's mesh of this scene mesh; nullptr without one or when it was deleted (also when its
    // slot now holds another mesh).
    T3D_Mesh* GetMesh() const;

    T3D_Scene* Scene = nullptr;
    int32_t Mesh = -1;
    int32_t Index = -1;
    uint32_t Mask = 1;
    int32_t Layer = 0;
    uint8_t NoCulling = 0;
    // 1: a screen quad (pre-transformed pixels) that stretches its whole stage-0 render target over its
    // box and blends it so that a transparent-black texel leaves the picture as it is (the interface
    // laid over a scene). Only the part of the target that its last drawing touched is drawn.
    uint8_t TargetOverlay = 0;
    uint8_t Visible = 0;
    T3D_BoundInfo DrawRanges;
    uint8_t HasGeometry = 0;
    uint8_t Empty = 0;
    const TMatrix4* AttachBone = nullptr;
    TMatrix4 AttachOffset;
    TMatrix4 ParentMatrix;
    std::vector<TMatrix4> BonePose;
    std::vector<TMatrix4> BoneSkin;
    uint8_t Interpolate = 1;
    TRenderState States;
    T3D_ShaderConstant Constants;
    std::vector<T3D_PassShader> Shaders;
    std::vector<T3D_SceneMeshTexture> Textures;
    // The mesh object the scene mesh was made for (its World is bound to "WORLD").
    const T3D_Mesh* MeshObject = nullptr;
    // What the last CollectConstants read: per constant its name, kind and bindings, per binding its
    // source name and the contents of the matrix bound.
    struct CollectedBinding {
        std::string SourceName;
        uint8_t HasMatrix = 0;
        TMatrix4 Matrix;
    };
    struct CollectedConstant {
        std::string Name;
        uint8_t IsMatrix = 0;
        std::vector<CollectedBinding> Bindings;
    };
    std::vector<CollectedConstant> CollectedInputs;
    bool Collected = false;

private:
    // Poses the skeleton for one animation (or the identity pose when animation is not valid).
    void PoseSkeleton(const T3D_Mesh& mesh, int32_t animation, int32_t time, int32_t mode, bool interpolate);
    void PoseBone(const T3D_Mesh& mesh, int32_t bone, int32_t animation, int32_t time, int32_t keyChoice,
                  bool interpolate);
    // Bones whose new pose differs from the one before (before, of the same size) by rounding alone keep
    // the pose before, so that a still animation leaves the skin's constants as they were and the
    // passes that draw it need not be drawn again.
    void KeepStillBones(const std::vector<TMatrix4>& before);
    void FillSkin(const T3D_Mesh& mesh);
};

// True for 2, 4, 8, ... 16,384.
bool IsPowerOfTwoSize(int32_t size);

// The box test of one box against the view-projection matrix m (row-major, translation in the fourth
// column) and a rectangle of viewport fractions: DRAW_RANGE_DRAWN, _PARTLY or _HIDDEN.
uint8_t SceneMeshBoxTest(const T3D_MeshBox& box, const TMatrix4& m, float left, float top, float right,
                         float bottom);
