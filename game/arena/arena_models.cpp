// The movable things of a battle as scene meshes of ARENA: personage bodies, equipment, effect meshes and
// selection meshes, each with its constants, shaders, render states, draw group, mesh flags and
// textures; and their release, one figure or the whole battle scene.
#include "game/arena/arena_models.h"
#include "engine/color_helpers.h"
#include "engine/file_utils.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/arena/arena_internal.h"
#include "game/arena/arena_scene.h"
#include "game/arena/battle_effects.h"
#include "game/core/items.h"
#include "game/core/personage.h"
#include "game/core/unit_types.h"
#include "render/mesh.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_state.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "render/shaders.h"
#include "render/textures.h"
#include "render/vertex_formats.h"

#include <algorithm>

// Two lists, one for each side. FreeArenaPersModel compares addresses with the entries, so it has
// to be given the entry itself, not a copy, for a battle mesh to be freed.
std::array<std::vector<TPersRenderAnimationData>, 2> BattleUnitModels;
std::array<std::vector<TFieldMarker>, 2> BattleUnitMarkers;

namespace {

namespace F = RenderStateField;

constexpr uint32_t AllPasses = 0xFFFFFFFFu;
// Joint constants start at register 32 and are three apart, so 70 joints take registers 32 to 241.
constexpr int32_t MaxJoints = 70;
constexpr uint32_t PersonageMeshFlag = 512;
constexpr uint32_t BattleTextureGroup = 64;
constexpr int32_t GhostKind = 16;
constexpr const char* DepthPasses[3] = {"1DEPTH", "2DEPTH", "3DEPTH"};

void SetField(T3D_SceneMesh& mesh, uint64_t field, uint64_t value) {
    mesh.SetState(StateMask{field}, StateValue{value});
}

void SetVector(T3D_SceneMesh& mesh, int32_t reg, std::string_view name, float x, float y, float z, float w) {
    mesh.Constants.SetVector4(CONSTANT_PIXEL, reg, name, x, y, z, w, AllPasses);
}

void SetShader(T3D_SceneMesh& mesh, const char* file, const char* pass, uint8_t stage) {
    mesh.SetShader(ArenaShadersPath + file, pass, stage);
}

// The code becomes a colour, so that a mesh can be told by the colour it is drawn with in picking.
// Only the low 16 bits are kept: 1 and 65537 give the same colour, and -1 gives 0xFFFF.
void SetPickCode(T3D_SceneMesh& mesh, int32_t code) {
    const TVector3 c = UnpackRGB565(static_cast<uint32_t>(code) & 0xFFFFu);
    SetVector(mesh, 1, "_CpIndex", c.x, c.y, c.z, 1.0f);
}

// The common start: the scene mesh with its matrices and, for a skinned mesh, its joints.
T3D_SceneMesh* NewSceneMesh(int32_t renderMesh, std::string_view name, bool skinned) {
    // Without a scene, a renderer or the render mesh this stops before anything is added to the
    // scene, so callers have nothing to undo.
    T3D_Scene* scene = ArenaScene();
    if (!scene || !MainRender || !MainRender->Mesh_Get(renderMesh))
        return nullptr;
    const int32_t index = scene->AddMesh(renderMesh, name);
    T3D_SceneMesh* mesh = scene->GetMesh(index);
    if (!mesh)
        return nullptr;
    T3D_ShaderConstant& c = mesh->Constants;
    // Proj starts from WORLD and takes SecondMatrix and then ProjectionMatrix; Proj_pixel
    // continues from Proj with TexelMatrix. The bindings are given the addresses of these
    // matrices, not their values.
    c.DeclareMatrix(CONSTANT_VERTEX, 4, "WORLD", AllPasses);
    c.DeclareMatrix(CONSTANT_VERTEX, 0, "Proj", AllPasses);
    c.BindSource("Proj", "WORLD");
    c.BindMatrix("Proj", &scene->SecondMatrix);
    c.BindMatrix("Proj", &scene->ProjectionMatrix);
    c.DeclareMatrix(CONSTANT_PIXEL, 15, "Proj_pixel", AllPasses);
    c.BindSource("Proj_pixel", "Proj");
    c.BindMatrix("Proj_pixel", &SceneInfo.TexelMatrix);
    if (skinned) {
        mesh->Interpolate = 0;
        mesh->NoCulling = 1;
        const auto joints = std::min(static_cast<int32_t>(mesh->BoneSkin.size()), MaxJoints);
        for (int32_t j = 0; j < joints; ++j)
            c.Declare(CONSTANT_VERTEX, 32 + 3 * j, "Joint" + IntToText(j),
                      &mesh->BoneSkin[static_cast<size_t>(j)].m[0][0], AllPasses);
    }
    return mesh;
}

// Sets vertex shaders only; the pixel shaders depend on the material and are chosen by the
// callers. The depth shader is repeated for each of the three depth passes.
void SetSkinnedVertexShaders(T3D_SceneMesh& mesh) {
    SetShader(mesh, "Picking_Skinned_VS.bin", "CP_INDEX", SHADER_VERTEX);
    for (const char* pass : DepthPasses)
        SetShader(mesh, "Depth_Skinned_VS.bin", pass, SHADER_VERTEX);
    SetShader(mesh, "Skinned_VS.bin", "MAIN", SHADER_VERTEX);
}

// Body and equipment: material constants, shaders by specular type, culling, the opaque states.
void ApplyModelMaterial(T3D_SceneMesh& mesh, const TModelMaterial& m, bool ghost) {
    // The material holds percentages, so 100 becomes 1.0 in the constant. The third component is
    // fixed at 1.
    SetVector(mesh, 0, "k_AGSO", static_cast<float>(m.Ambient) / 100.0f, static_cast<float>(m.Gamma) / 100.0f,
              1.0f, static_cast<float>(m.Occlusion) / 100.0f);
    SetVector(mesh, 8, "k_NormalGloss", static_cast<float>(m.Normal) / 100.0f,
              static_cast<float>(m.Specular) / 100.0f, 0.0f, 0.0f);
    SetVector(mesh, 10, "k_SREnergy", static_cast<float>(m.SpecularSRE) / 100.0f, 0.0f, 0.0f, 0.0f);
    const float* cv = m.ColorizationColor;
    SetVector(mesh, 21, "clr_str", cv[2], cv[1], cv[0], static_cast<float>(m.ColorizationStrength) / 100.0f);
    // The pixel shaders scale the alpha by "k_Alpha": without it a figure would be faded out entirely.
    SetVector(mesh, 22, "k_Alpha", 1.0f, 0.0f, 0.0f, 0.0f);
    SetVector(mesh, 23, "k_TexAnimation", 0.0f, 1.0f, 1.0f, 0.0f);
    SetVector(mesh, 24, "k_TextureFX", 0.0f, 0.0f, 0.0f, 0.0f);
    SetSkinnedVertexShaders(mesh);
    for (const char* pass : DepthPasses)
        SetShader(mesh, "Depth_Alpha_PS.bin", pass, SHADER_PIXEL);
    SetShader(mesh,
              m.SpecularType == TSpecularType::Phong          ? "Normaled_Phong_PS.bin"
              : m.SpecularType == TSpecularType::KookTorrance ? "Normaled_Cook_PS.bin"
                                                              : "Normaled_PS.bin",
              "MAIN", SHADER_PIXEL);
    SetField(mesh, F::Cull, FieldValue(TCullMode::Clockwise));
    SetField(mesh, F::DepthTest, FieldValue(TDepthTest::LessEqual));
    // A ghost is added onto the picture by its alpha and writes no depth, so what is drawn later
    // behind it still shows. It goes to layer 5 instead of 2.
    if (ghost) {
        SetField(mesh, F::AlphaMode, AlphaModeBits(TAlphaMode::Blend));
        SetField(mesh, F::SourceBlend, FieldValue(TSourceBlend::SourceAlpha));
        SetField(mesh, F::DestBlend, FieldValue(TDestBlend::One));
        SetField(mesh, F::DepthWrite, FieldValue(TDepthWrite::Off));
        mesh.Layer = 5;
    } else {
        const TAlphaMode mode = AlphaToCoverage ? TAlphaMode::Coverage : TAlphaMode::Test;
        SetField(mesh, F::AlphaMode, AlphaModeBits(mode));
        SetField(mesh, F::DepthWrite, FieldValue(TDepthWrite::On));
        mesh.Layer = 2;
    }
    // An assignment, so flags set earlier are lost; callers add theirs after this call.
    mesh.Mask = m.Shadow ? ARENA_FLAG_CASTS_SHADOW : ARENA_FLAG_NO_SHADOW;
}

void SetTextureWhenPresent(T3D_SceneMesh& mesh, const std::string& file, int32_t stage) {
    if (IsFilePresent(file))
        mesh.SetTexture(file, stage, 0);
}

// Type numbers run from -UnitTypeMax to UnitTypeMax, negative ones included; a number outside
// gives nullptr.
const TPersonage* UnitTypeAt(int32_t type) {
    return type >= -UnitTypeMax && type <= UnitTypeMax ? &UnitTypes[type] : nullptr;
}

} // namespace

void LoadPersonageModel(std::string_view name, int32_t unitType, TPersRenderAnimationData& figure,
                        int32_t pickCode) {
    // Cleared first, so an early return leaves nothing of the record's previous use. Nothing it
    // referred to is released here: a figure still in use has to go through FreeArenaPersModel
    // before.
    figure = TPersRenderAnimationData{};
    figure.UnitType = unitType;
    figure.SetKind = TAnimationSet::None;
    TPersonage* type = const_cast<TPersonage*>(UnitTypeAt(unitType));
    if (!type || !MainRender || !ArenaScene())
        return;
    const std::string bare = ExtractBareName(type->FileName.Str());
    // Figures of one type share a mesh: ModelHandle2, set below by the first load, is preferred to
    // ModelHandle, and -1 stands for no mesh.
    int32_t mesh = type->ModelHandle2 != -1 ? type->ModelHandle2 : type->ModelHandle;
    if (mesh == -1) {
        const std::string file = PersonagesPath + bare + ".D3D";
        if (!IsFilePresent(file))
            return;
        mesh = MainRender->Mesh_Add(MESH_SKINNED, name, 1);
        // Stored before the file is read, so it is kept even when the file lists no mesh names;
        // later figures of the type then reuse that mesh and do not try the file again.
        type->ModelHandle2 = mesh;
        TStringArray names;
        MainRender->Mesh_FindNames(file, names);
        if (!names.empty())
            MainRender->Mesh_Load(mesh, file, names[0], TANGENT_RADIAL);
    }
    // Set before the scene mesh is made, so that FreeArenaPersModel can still release the render
    // mesh if that step fails.
    figure.MeshIndex = mesh;
    T3D_SceneMesh* sceneMesh = NewSceneMesh(mesh, name, true);
    if (!sceneMesh)
        return;
    figure.SceneMesh = sceneMesh->Index;
    // The material of the record that the type's own number names.
    const TPersonage* own = UnitTypeAt(type->Index);
    // An Index outside the table falls back to the type itself. Ghost blending still goes by the
    // Kind of the type asked for, not of the material's record.
    const TPersonage& materialType = own ? *own : *type;
    ApplyModelMaterial(*sceneMesh, materialType.Material, type->Kind == GhostKind);
    SetPickCode(*sceneMesh, pickCode);
    // Added only now because ApplyModelMaterial overwrites Mask.
    sceneMesh->Mask |= PersonageMeshFlag;
    // For the bare name wolf, stages 0, 1 and 2 get wolf_d.DDS, wolf_s.DDS and wolf_n.DDS, each
    // only if its file is there.
    const std::string base = PersonagesPath + "Textures\\" + bare;
    SetTextureWhenPresent(*sceneMesh, base + "_d.DDS", 0);
    SetTextureWhenPresent(*sceneMesh, base + "_s.DDS", 1);
    SetTextureWhenPresent(*sceneMesh, base + "_n.DDS", 2);
}

// Puts an already loaded equipment mesh into the scene with the material of its item. Item numbers
// start at 1; a number out of range, or a mesh that NewSceneMesh refuses, gives -1.
int32_t LoadEquipmentMesh(int32_t item, int32_t mesh, int32_t pickCode, std::string_view name) {
    if (item < 1 || item > ItemMax)
        return -1;
    T3D_SceneMesh* sceneMesh = NewSceneMesh(mesh, name, true);
    if (!sceneMesh)
        return -1;
    ApplyModelMaterial(*sceneMesh, Items[item].Material, false);
    SetPickCode(*sceneMesh, pickCode);
    const T3D_Mesh* renderMesh = MainRender->Mesh_Get(mesh);
    for (const T3D_MeshTexture& t : renderMesh->Textures) {
        // Only the name is taken from the mesh's own texture: the file comes from the weapons'
        // texture folder as .DDS, at the same stage. Texture numbers of 0 or less are passed over.
        const T3D_Texture* texture = t.Texture > 0 ? MainRender->Textures.Get(t.Texture) : nullptr;
        if (texture)
            SetTextureWhenPresent(*sceneMesh,
                                  WeaponsPath + "Textures\\" + ExtractBareName(texture->FileName) + ".DDS",
                                  t.Stage);
    }
    return sceneMesh->Index;
}

int32_t AddEffectMesh(int32_t effect, int32_t object, std::string_view name) {
    if (effect < 0 || static_cast<size_t>(effect) >= EffectLibrary.size())
        return -1;
    auto& objects = EffectLibrary[static_cast<size_t>(effect)].Objects;
    if (object < 0 || static_cast<size_t>(object) >= objects.size())
        return -1;
    TEffectObject& o = objects[static_cast<size_t>(object)];
    T3D_SceneMesh* mesh = NewSceneMesh(o.MeshIndex, name, true);
    if (!mesh)
        return -1;
    ShowArenaSceneMesh(mesh, false);
    SetVector(mesh[0], 0, "k_AGSO", static_cast<float>(o.Ambient) / 100.0f,
              static_cast<float>(o.Gamma) / 100.0f, 1.0f, 1.0f);
    SetVector(*mesh, 8, "k_NormalGloss", static_cast<float>(o.Normal) / 100.0f,
              static_cast<float>(o.Specular) / 100.0f, 0.0f, 0.0f);
    SetVector(*mesh, 10, "k_SREnergy", 1.0f, 0.0f, 0.0f, 0.0f);
    // This changes the library object itself, not a copy: its ColorVector is worked out again from
    // Colorization_Color at each call.
    o.ColorVector = NormalizeColor(ColorToVector(static_cast<uint32_t>(o.Colorization_Color)));
    o.ColorVector.w = 0.0f;
    SetVector(*mesh, 21, "clr_str", o.ColorVector.z, o.ColorVector.y, o.ColorVector.x,
              static_cast<float>(o.Colorization_Strength) / 100.0f);
    SetVector(*mesh, 22, "k_Alpha", 1.0f, 0.0f, 0.0f, 0.0f);
    SetVector(*mesh, 23, "k_TexAnimation", 0.0f, 1.0f, 1.0f, 0.0f);
    SetVector(*mesh, 24, "k_TextureFX", 0.0f, 0.0f, 0.0f, 0.0f);
    // Like a skinned scene object, an effect mesh poses its skeleton without interpolation.
    mesh->Interpolate = 0;
    // An effect without animation has a plain (unskinned) render mesh: the skinned vertex shaders would
    // read bone weights it does not have and collapse it to a point.
    const T3D_Mesh* renderMesh = MainRender ? MainRender->Mesh_Get(o.MeshIndex) : nullptr;
    if (renderMesh != nullptr && renderMesh->Format != MESH_SKINNED) {
        SetShader(*mesh, "Picking_VS.bin", "CP_INDEX", SHADER_VERTEX);
        for (const char* pass : DepthPasses)
            SetShader(*mesh, "Depth_VS.bin", pass, SHADER_VERTEX);
        SetShader(*mesh, "Normaled_VS.bin", "MAIN", SHADER_VERTEX);
    } else {
        SetSkinnedVertexShaders(*mesh);
    }
    // For a concave object the culled winding is reversed, which keeps the faces that the ordinary
    // setting would drop.
    SetField(*mesh, F::Cull,
             FieldValue(o.Sides == SIDES_TWO_SIDED ? TCullMode::None
                        : o.Sides == SIDES_CONCAVE ? TCullMode::CounterClockwise
                                                   : TCullMode::Clockwise));
    SetField(*mesh, F::DepthTest, FieldValue(TDepthTest::LessEqual));
    const bool alphaShaders = o.Alpha != ALPHA_NONE;
    mesh->Mask = (o.Shadow ? ARENA_FLAG_CASTS_SHADOW : ARENA_FLAG_NO_SHADOW) | ARENA_FLAG_SCENE_OBJECT;
    // The alpha kind picks the layer: tested 1, opaque 2, blended 12, additive 13. Blending weighs
    // the new colour against what is there; the additive kind keeps what is there in full and adds
    // to it.
    switch (o.Alpha) {
    case ALPHA_TEST:
        mesh->Layer = 1;
        SetField(*mesh, F::AlphaMode,
                 AlphaModeBits(SceneInfo.UseAlfaTestATOC ? TAlphaMode::Coverage : TAlphaMode::Test));
        break;
    case ALPHA_BLEND:
        mesh->Layer = 12;
        SetField(*mesh, F::AlphaMode, AlphaModeBits(TAlphaMode::Blend));
        SetField(*mesh, F::SourceBlend, FieldValue(TSourceBlend::SourceAlpha));
        SetField(*mesh, F::DestBlend, FieldValue(TDestBlend::InverseSourceAlpha));
        break;
    case ALPHA_LINEAR_ADD:
        mesh->Layer = 13;
        SetField(*mesh, F::AlphaMode, AlphaModeBits(TAlphaMode::Blend));
        SetField(*mesh, F::SourceBlend, FieldValue(TSourceBlend::SourceAlpha));
        SetField(*mesh, F::DestBlend, FieldValue(TDestBlend::One));
        break;
    default:
        mesh->Layer = 2;
        SetField(*mesh, F::AlphaMode, AlphaModeBits(TAlphaMode::Opaque));
        break;
    }
    if (o.Alpha == ALPHA_BLEND || o.Alpha == ALPHA_LINEAR_ADD)
        mesh->Mask |= ARENA_FLAG_TRANSPARENT;
    // Only the additive kind leaves depth alone; a blended object still writes it.
    SetField(*mesh, F::DepthWrite,
             FieldValue(o.Alpha == ALPHA_LINEAR_ADD ? TDepthWrite::Off : TDepthWrite::On));
    // Any alpha kind but ALPHA_NONE gets the alpha variants in the depth and picking passes alike,
    // so both passes follow the same choice.
    for (const char* pass : DepthPasses)
        SetShader(*mesh, alphaShaders ? "Depth_Alpha_PS.bin" : "Depth_PS.bin", pass, SHADER_PIXEL);
    SetShader(*mesh, alphaShaders ? "Picking_Index_Alpha_PS.bin" : "Picking_Index_PS.bin", "CP_INDEX",
              SHADER_PIXEL);
    SetShader(*mesh, o.Alpha == ALPHA_LINEAR_ADD ? "Over_PS.bin" : "Normaled_PS.bin", "MAIN", SHADER_PIXEL);
    return mesh->Index;
}

// Takes an unskinned mesh, so it gets no joints. No depth-pass shaders, layer or Mask are set
// here; those stay as AddMesh left them.
int32_t AddSelectionMesh(int32_t mesh, std::string_view name, int32_t pickCode) {
    T3D_SceneMesh* sceneMesh = NewSceneMesh(mesh, name, false);
    if (!sceneMesh)
        return -1;
    SetPickCode(*sceneMesh, pickCode);
    SetVector(*sceneMesh, 0, "k_AGSO", 1.0f, 1.0f, 1.0f, 1.0f);
    SetShader(*sceneMesh, "Picking_VS.bin", "CP_INDEX", SHADER_VERTEX);
    SetShader(*sceneMesh, "Normaled_VS.bin", "MAIN", SHADER_VERTEX);
    SetShader(*sceneMesh, "Selection_PS.bin", "MAIN", SHADER_PIXEL);
    SetField(*sceneMesh, F::Cull, FieldValue(TCullMode::Clockwise));
    SetField(*sceneMesh, F::AlphaMode, AlphaModeBits(TAlphaMode::Opaque));
    return sceneMesh->Index;
}

void FreeArenaPersModel(TPersRenderAnimationData& figure) {
    // Attachments are detached first, while the figure's scene mesh is still there. Below, GetMesh
    // is asked before deleting, so an index that is already gone is skipped.
    DetachAllHardPoints("ARENA", figure, true);
    T3D_Scene* scene = ArenaScene();
    if (scene && figure.SceneMesh >= 0 && scene->GetMesh(figure.SceneMesh))
        scene->DeleteMesh(figure.SceneMesh);
    if (figure.MeshIndex >= 0) {
        // Counts the battle figures on this mesh, this one included. For three figures on mesh 7
        // the count is 3, then 2, then 1 as they are freed in turn, which relies on
        // ResetPersRenderAnimation clearing MeshIndex, since the entries themselves stay in the
        // lists meanwhile.
        int32_t sharing = 0;
        bool listed = false;
        for (const auto& list : BattleUnitModels)
            for (const TPersRenderAnimationData& other : list) {
                sharing += other.MeshIndex == figure.MeshIndex ? 1 : 0;
                listed = listed || &other == &figure;
            }
        // Only the last battle figure of a type frees its mesh. A figure outside the battle lists (camp,
        // story event) leaves it cached for the next use, and never frees it under a battle figure that
        // shares it.
        TPersonage* type = const_cast<TPersonage*>(UnitTypeAt(figure.UnitType));
        if (type && listed && sharing == 1 && type->ModelHandle2 == figure.MeshIndex) {
            // ModelHandle2 is forgotten either way, so the next load does not pick up a deleted
            // mesh; the mesh itself goes only when the type has no ModelHandle as well.
            type->ModelHandle2 = -1;
            if (type->ModelHandle == -1 && MainRender)
                MainRender->Mesh_Delete(figure.MeshIndex);
        }
    }
    ResetPersRenderAnimation(figure);
}

// Releases the users before what they use: effects, scene objects and figures, then sprites, the
// remaining scene meshes and last the battle textures. Without a scene or renderer the steps here
// that need one are skipped.
void FreeBattleScene() {
    // The effects refer to the scene meshes deleted below; their sprites are released with them.
    ClearEffects(BattleEffects);
    for (size_t i = 0; i < SceneInfo.Objects.size(); ++i)
        RemoveSceneObject(static_cast<int32_t>(i));
    // The lists are emptied only after this loop, because each FreeArenaPersModel call counts the
    // entries that still share its mesh.
    for (auto& list : BattleUnitModels)
        for (TPersRenderAnimationData& figure : list)
            FreeArenaPersModel(figure);
    for (auto& markers : BattleUnitMarkers)
        for (TFieldMarker& marker : markers)
            for (int32_t sprite : marker.BarSprites)
                if (sprite >= 0 && MainRender)
                    MainRender->Sprite_Delete(sprite);
    for (auto& markers : BattleUnitMarkers)
        markers.clear();
    for (auto& list : BattleUnitModels)
        list.clear();
    if (T3D_Scene* scene = ArenaScene())
        scene->DeleteMeshes(0);
    // The interface quad went with the scene: its slot is made again by the next scene's loading.
    ArenaGuiQuad = -1;
    if (MainRender)
        MainRender->Texture_DeleteGroup(BattleTextureGroup, true);
}

// Drops the records and deletes no mesh or sprite, so it cannot take the place of FreeBattleScene
// while the renderer lives on.
void ResetBattleUnitModels() {
    // The models' meshes belong to the renderer, which goes with its own reset.
    for (auto& side : BattleUnitModels)
        side.clear();
    for (auto& side : BattleUnitMarkers)
        side.clear();
}
