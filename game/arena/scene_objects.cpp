// Scene objects as scene meshes of ARENA: the shared render meshes, the shaders of each pass, render
// states, draw groups and mesh flags, the per-object constants, textures, placement, skinned animation and
// the attachments between objects.
#include "engine/color_helpers.h"
#include "engine/file_utils.h"
#include "engine/math_vector.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/arena/arena_internal.h"
#include "game/arena/arena_scene.h"
#include "render/mesh.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_state.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "render/shaders.h"
#include "render/vertex_formats.h"

#include <cmath>

namespace {

namespace F = RenderStateField;

constexpr uint32_t AllPasses = 0xFFFFFFFFu;
// Each joint takes three registers from 32 on, so 70 joints fill 32 to 241. Raising this number
// needs that much more room in the skinned shaders.
constexpr int32_t MaxJoints = 70;
constexpr long double DegreesToRadians = 3.14159265358979323846L / 180.0L;
constexpr const char* DepthPasses[3] = {"1DEPTH", "2DEPTH", "3DEPTH"};
// Indexed by attachment slot, so the order is tied to the AnimationAddObj keys in the scene files:
// slot 3 is "HP_shield".
constexpr const char* BoneNames[ObjectAttachmentCount] = {"HP_right",  "HP_left",   "HP_back",
                                                          "HP_shield", "RightHand", "LeftHand"};

// The pointer leads into the Objects vector and holds only until that vector is resized or
// assigned. An index out of range gives null.
TObjectInfo* ObjectAt(int32_t index) {
    auto& objects = SceneInfo.Objects;
    return index >= 0 && index < static_cast<int32_t>(objects.size()) ? &objects[static_cast<size_t>(index)]
                                                                      : nullptr;
}

// The result can be null, and callers test it before use; this is how objects without a mesh drop
// out of the functions below.
T3D_SceneMesh* SceneMeshOf(const TObjectInfo& o) {
    T3D_Scene* scene = ArenaScene();
    return scene ? scene->GetMesh(o.SceneMeshIndex) : nullptr;
}

// The value must already sit at the bits of the field, as FieldValue and AlphaModeBits deliver it.
// Only the bits named by the mask are meant to change.
void SetField(T3D_SceneMesh& mesh, uint64_t field, uint64_t value) {
    mesh.SetState(StateMask{field}, StateValue{value});
}

void SetVector(T3D_SceneMesh& mesh, int32_t reg, std::string_view name, float x, float y, float z, float w) {
    mesh.Constants.SetVector4(CONSTANT_PIXEL, reg, name, x, y, z, w, AllPasses);
}

// File names are compared without regard to case, as Windows treats them, so two spellings of one
// file still share a mesh.
bool SameFileName(std::string_view a, std::string_view b) {
    return LowerCaseText(a) == LowerCaseText(b);
}

// Skinned objects are bent by their joints in the vertex shader, so the picking and depth passes
// need skinned shaders of their own. With the ordinary ones, shadows and picking would follow the
// unbent pose. The other kinds set only MAIN here.
void SetVertexShaders(const TObjectInfo& o, T3D_SceneMesh& mesh) {
    const std::string& folder = ArenaShadersPath;
    switch (o.Kind) {
    case OBJECT_BILLBOARD:
    case OBJECT_TEXTURED:
    case OBJECT_NORMALMAPPED:
        mesh.SetShader(folder + "Normaled_VS.bin", "MAIN", SHADER_VERTEX);
        break;
    case OBJECT_GRASS:
        mesh.SetShader(folder + "Grass_VS.bin", "MAIN", SHADER_VERTEX);
        break;
    case OBJECT_TREECOMA:
        mesh.SetShader(folder + "TreeComa_VS.bin", "MAIN", SHADER_VERTEX);
        break;
    case OBJECT_WATER:
        mesh.SetShader(folder + "Water_VS.bin", "MAIN", SHADER_VERTEX);
        break;
    case OBJECT_SKINNED:
        mesh.SetShader(folder + "Picking_Skinned_VS.bin", "CP_INDEX", SHADER_VERTEX);
        for (const char* pass : DepthPasses)
            mesh.SetShader(folder + "Depth_Skinned_VS.bin", pass, SHADER_VERTEX);
        mesh.SetShader(folder + "Skinned_VS.bin", "MAIN", SHADER_VERTEX);
        break;
    default:
        break;
    }
}

// Stage 0 takes the "_d" picture, stage 1 "_s" and stage 2 "_n". A stage is left alone when no
// file is found for it.
void SetTextures(const TObjectInfo& o, T3D_SceneMesh& mesh) {
    std::string path;
    if (FindFileVariant(o.TextureFile, "_d", ArenaTextureExt, path))
        mesh.SetTexture(path, 0, 0);
    if (FindFileVariant(o.TextureFile, "_s", ArenaTextureExt, path))
        mesh.SetTexture(path, 1, 0);
    // This range test relies on the numeric order of the OBJECT_ constants: a new kind placed
    // between these two would get a "_n" picture as well.
    if (o.Kind >= OBJECT_NORMALMAPPED && o.Kind <= OBJECT_SKINNED &&
        FindFileVariant(o.TextureFile, "_n", ArenaTextureExt, path))
        mesh.SetTexture(path, 2, 0);
}

// Matrices are chained by name: Proj starts from WORLD and adds the scene's SecondMatrix and then
// ProjectionMatrix, and Proj_pixel continues from Proj with TexelMatrix. The order of the bindings
// is the order of the chain.
void BindObjectConstants(const TObjectInfo& o, T3D_Scene& scene, T3D_SceneMesh& mesh) {
    T3D_ShaderConstant& c = mesh.Constants;
    c.DeclareMatrix(CONSTANT_VERTEX, 4, "WORLD", AllPasses);
    c.DeclareMatrix(CONSTANT_VERTEX, 0, "Proj", AllPasses);
    c.BindSource("Proj", "WORLD");
    c.BindMatrix("Proj", &scene.SecondMatrix);
    c.BindMatrix("Proj", &scene.ProjectionMatrix);
    c.DeclareMatrix(CONSTANT_PIXEL, 15, "Proj_pixel", AllPasses);
    c.BindSource("Proj_pixel", "Proj");
    c.BindMatrix("Proj_pixel", &SceneInfo.TexelMatrix);
    if (o.Kind == OBJECT_SKINNED) {
        // Bones beyond the limit get no constant. The registers advance by three, so Joint2 starts
        // at 32 + 6 = 38.
        const auto joints = std::min(static_cast<int32_t>(mesh.BoneSkin.size()), MaxJoints);
        for (int32_t j = 0; j < joints; ++j)
            c.Declare(CONSTANT_VERTEX, 32 + 3 * j, "Joint" + IntToText(j),
                      &mesh.BoneSkin[static_cast<size_t>(j)].m[0][0], AllPasses);
    }
}

// Sets layer, mask and states from scratch, then lets later blocks override earlier ones: general
// values, alpha mode, billboards without offset, and last the hex field. Moving a special case up
// would let the general values overwrite it.
void ApplyRenderStates(const TObjectInfo& o, int32_t index, T3D_SceneMesh& mesh) {
    const TSceneInfo& s = SceneInfo;
    ShowArenaSceneMesh(&mesh, o.Visible != 0);
    // Concave objects are seen from the inside, so the opposite winding is culled. Any other value
    // than these two falls back to convex.
    const uint64_t cull = FieldValue(o.Sides == SIDES_TWO_SIDED ? TCullMode::None
                                     : o.Sides == SIDES_CONCAVE ? TCullMode::CounterClockwise
                                                                : TCullMode::Clockwise);
    SetField(mesh, F::Cull, cull);
    PlaceSceneObject(index);

    // Scene files hold percentages and the shaders get factors, so an Ambient of 80 arrives as
    // 0.8.
    const float ambient = static_cast<float>(o.Ambient) / 100.0f;
    SetVector(mesh, 0, "k_AGSO", ambient, static_cast<float>(o.Gamma) / 100.0f, 1.0f, 1.0f);
    SetVector(mesh, 8, "k_NormalGloss", static_cast<float>(o.Normal) / 100.0f,
              static_cast<float>(o.Specular) / 100.0f, 0.0f, 0.0f);
    SetVector(mesh, 10, "k_SREnergy", static_cast<float>(o.Specular_SRE) / 100.0f, 0.0f, 0.0f, 0.0f);
    // The parameter is a const reference to this same record, so the colour is written through the
    // list instead.
    TObjectInfo& object = SceneInfo.Objects[static_cast<size_t>(index)];
    object.ColorVector = NormalizeColor(ColorToVector(static_cast<uint32_t>(o.Colorization_Color)));
    object.ColorVector.w = 0.0f;
    const TVector4& cv = object.ColorVector;
    // The first and third components change places on the way to the shader, and the fourth
    // carries the strength as a factor.
    SetVector(mesh, 21, "clr_str", cv.z, cv.y, cv.x, static_cast<float>(o.Colorization_Strength) / 100.0f);
    SetVector(mesh, 22, "k_Alpha", 1.0f, 0.0f, 0.0f, 0.0f);
    SetVector(mesh, 23, "k_TexAnimation", 0.0f, 1.0f, 1.0f, 0.0f);
    SetVector(mesh, 24, "k_TextureFX", 0.0f, 0.0f, 0.0f, 0.0f);

    // Billboards and water cast no shadow, whatever their Shadow key says.
    const bool castsShadow = o.Shadow && o.Kind != OBJECT_BILLBOARD && o.Kind != OBJECT_WATER;
    mesh.Mask = (castsShadow ? ARENA_FLAG_CASTS_SHADOW : ARENA_FLAG_NO_SHADOW) | ARENA_FLAG_SCENE_OBJECT;
    // The ordinary draw group for opaque objects; the cases below replace it where the object
    // needs another one.
    mesh.Layer = 2;

    const bool alphaShaders = o.Alpha != ALPHA_NONE;
    switch (o.Alpha) {
    case ALPHA_TEST: {
        mesh.Layer = 1;
        // The scene flag already includes the global setting as it was at loading. Testing the
        // setting again also catches one that was switched on since.
        const TAlphaMode mode =
            s.UseAlfaTestATOC || AlphaToCoverage ? TAlphaMode::Coverage : TAlphaMode::Test;
        SetField(mesh, F::AlphaMode, AlphaModeBits(mode));
        break;
    }
    case ALPHA_BLEND:
        mesh.Layer = 12;
        mesh.Mask |= ARENA_FLAG_TRANSPARENT;
        SetField(mesh, F::AlphaMode, AlphaModeBits(TAlphaMode::Blend));
        SetField(mesh, F::SourceBlend, FieldValue(TSourceBlend::SourceAlpha));
        SetField(mesh, F::DestBlend, FieldValue(TDestBlend::InverseSourceAlpha));
        break;
    // Adds the colour, weighted by alpha, to what is already drawn. Depth writing is turned off
    // for it further down, so these surfaces don't block one another, while ALPHA_BLEND still
    // writes depth.
    case ALPHA_LINEAR_ADD:
        mesh.Layer = 13;
        mesh.Mask |= ARENA_FLAG_TRANSPARENT;
        SetField(mesh, F::AlphaMode, AlphaModeBits(TAlphaMode::Blend));
        SetField(mesh, F::SourceBlend, FieldValue(TSourceBlend::SourceAlpha));
        SetField(mesh, F::DestBlend, FieldValue(TDestBlend::One));
        RefreshPasses = PreparePipe = RenderPipe = true;
        break;
    default:
        SetField(mesh, F::AlphaMode, AlphaModeBits(TAlphaMode::Opaque));
        break;
    }
    SetField(mesh, F::DepthTest, FieldValue(TDepthTest::LessEqual));
    SetField(mesh, F::DepthWrite,
             FieldValue(o.Alpha == ALPHA_LINEAR_ADD ? TDepthWrite::Off : TDepthWrite::On));
    const std::string& folder = ArenaShadersPath;
    // Objects with any alpha mode take the alpha variants in the depth passes and in picking too,
    // to keep those passes in step with the visible one.
    for (const char* pass : DepthPasses)
        mesh.SetShader(folder + (alphaShaders ? "Depth_Alpha_PS.bin" : "Depth_PS.bin"), pass, SHADER_PIXEL);
    mesh.SetShader(folder + (alphaShaders ? "Picking_Index_Alpha_PS.bin" : "Picking_Index_PS.bin"),
                   "CP_INDEX", SHADER_PIXEL);

    // A billboard that ignores the offset acts as a backdrop: it goes into group 0, passes the
    // depth test wherever it is drawn and leaves no depth behind, so later objects cover it.
    if (o.Kind == OBJECT_BILLBOARD && o.OffsetIgnoration) {
        mesh.Layer = 0;
        mesh.Mask |= ARENA_FLAG_IGNORES_DEPTH;
        SetField(mesh, F::DepthTest, FieldValue(TDepthTest::Always));
        SetField(mesh, F::DepthWrite, FieldValue(TDepthWrite::Off));
    }
    // The mask is assigned, not extended, which drops the shadow and transparency flags set above.
    // The MAIN pixel shader chosen here stays because the PixelShader mode of SetArenaObjectShader
    // skips this index.
    if (index == s.HexFieldObject) {
        mesh.Layer = 5;
        mesh.Mask = ARENA_FLAG_NO_SHADOW | ARENA_FLAG_SCENE_OBJECT | ARENA_FLAG_HEX_GRID;
        SetField(mesh, F::Cull, FieldValue(TCullMode::Clockwise));
        SetField(mesh, F::AlphaMode, AlphaModeBits(TAlphaMode::Blend));
        SetField(mesh, F::SourceBlend, FieldValue(TSourceBlend::SourceAlpha));
        SetField(mesh, F::DestBlend, FieldValue(TDestBlend::One));
        SetVector(mesh, 10, "k_SREnergy", 0.1f, 0.0f, 0.0f, 0.0f);
        mesh.SetShader(folder + "Selection_PS.bin", "MAIN", SHADER_PIXEL);
    }
    if (o.Kind == OBJECT_SKINNED)
        mesh.NoCulling = 1;
}

// Adds the current animation to the object's list, loads it into the render mesh if needed and
// passes the entry on to the objects that share this mesh.
void RegisterAnimation(int32_t index) {
    TSceneInfo& s = SceneInfo;
    TObjectInfo& o = s.Objects[static_cast<size_t>(index)];
    if (o.Kind != OBJECT_SKINNED || o.Animation.empty())
        return;
    // An animation already in the list needs no work, so repeated calls add no duplicates.
    for (auto it = o.AnimationFiles.rbegin(); it != o.AnimationFiles.rend(); ++it)
        if (it->File == o.Animation)
            return;
    const TObjectAnimationFile entry{o.Animation, ExtractBareName(o.Animation)};
    const size_t position = o.AnimationFiles.size();
    o.AnimationFiles.push_back(entry);
    if (T3D_Mesh* mesh = MainRender ? MainRender->Mesh_Get(o.MeshIndex) : nullptr) {
        bool loaded = false;
        // The render mesh is shared, so another object may have loaded this animation already; the
        // check goes by name.
        for (const T3D_AnimationInfo& animation : mesh->Skin.Animations)
            loaded = loaded || animation.Name == entry.Name;
        if (!loaded && IsFilePresent(o.Animation))
            mesh->LoadAnimation(o.Animation, entry.Name);
    }
    for (size_t i = 0; i < s.Objects.size(); ++i) {
        TObjectInfo& other = s.Objects[i];
        if (static_cast<int32_t>(i) == index || o.MeshIndex < 0 || other.MeshIndex != o.MeshIndex)
            continue;
        // Writes the entry at the same position in each sharing object, so that one index means
        // the same animation for all of them. The resize also cuts off anything beyond that
        // position.
        other.AnimationFiles.resize(position + 1);
        other.AnimationFiles[position] = entry;
    }
}

// Name is what a slot should hold and AttachedName what hangs there now. Comparing the two shows
// whether to detach, attach or do nothing, so the function can be called repeatedly.
void UpdateAttachments(int32_t index) {
    TSceneInfo& s = SceneInfo;
    T3D_SceneMesh* mesh = SceneMeshOf(s.Objects[static_cast<size_t>(index)]);
    if (!mesh)
        return;
    for (int32_t k = 0; k < ObjectAttachmentCount; ++k) {
        TObjectAttachment& a = s.Objects[static_cast<size_t>(index)].Attachments[static_cast<size_t>(k)];
        if (a.Name.empty()) {
            if (!a.AttachedName.empty()) {
                mesh->DetachByName(a.AttachedName);
                a.AttachedName.clear();
                // The UID is looked up before the name, so an old one left here would bring back
                // the former object when a new name is entered.
                a.UID = 0;
            }
            continue;
        }
        if (a.Name == a.AttachedName)
            continue;
        // The old object comes off first, so the bone doesn't carry two at once.
        if (!a.AttachedName.empty())
            mesh->DetachByName(a.AttachedName);
        const TObjectInfo* found = nullptr;
        // A UID of 0 means "none given". A UID that is found decides, and the slot's name is then
        // replaced by the AttachName of that object.
        if (a.UID != 0)
            for (const TObjectInfo& other : s.Objects)
                if (other.UID == a.UID) {
                    found = &other;
                    break;
                }
        if (found) {
            a.Name = found->AttachName;
        } else {
            // Without a UID match the name is tried, and the UID found is stored for the next
            // lookup. If neither matches, nothing is attached.
            for (const TObjectInfo& other : s.Objects)
                if (other.AttachName == a.Name) {
                    found = &other;
                    break;
                }
            if (!found)
                continue;
            a.UID = found->UID;
        }
        mesh->AttachToBoneOf(a.Name, BoneNames[k]);
        a.AttachedName = a.Name;
    }
}

} // namespace

// Chooses the vertex format and the way tangents are built. When it returns false, both outputs
// are left as the caller set them.
bool ArenaMeshFormat(uint8_t kind, std::string_view file, int32_t& format, uint8_t& mode) {
    switch (kind) {
    case OBJECT_BILLBOARD:
    case OBJECT_TEXTURED:
    case OBJECT_NORMALMAPPED:
        format = MESH_NORMALMAPPED;
        mode = TANGENT_TRIANGLES;
        return true;
    case OBJECT_GRASS:
        format = MESH_GRASS;
        mode = TANGENT_RADIAL_GRASS;
        return true;
    case OBJECT_TREECOMA: {
        // Only the file name is searched, so a folder called "spruce" has no effect.
        // "Spruce_01.d3d" gets the grass tangents, and a name without either word the crown ones.
        const std::string lower = LowerCaseText(ExtractNamePart(file));
        format = MESH_TREECOMA;
        mode = lower.find("spruce") != std::string::npos || lower.find("elka") != std::string::npos
                   ? TANGENT_RADIAL_GRASS
                   : TANGENT_RADIAL_CROWN;
        return true;
    }
    case OBJECT_WATER:
        format = MESH_WATER;
        mode = TANGENT_TRIANGLES;
        return true;
    case OBJECT_SKINNED:
        format = MESH_SKINNED;
        mode = TANGENT_TRIANGLES;
        return true;
    default:
        return false;
    }
}

void ShowArenaSceneMesh(T3D_SceneMesh* sceneMesh, bool shown) {
    if (!sceneMesh)
        return;
    const T3D_Mesh* mesh = sceneMesh->GetMesh();
    // HasGeometry doubles as the visibility switch. A mesh without vertices stays at 0 even when
    // it is asked to show.
    sceneMesh->HasGeometry = shown && mesh && mesh->VertexCount > 0 ? 1 : 0;
}

// Gives the object its own scene mesh on top of a render mesh that may be shared. The kind, Name
// and Path must be set before. Render states and the MAIN pixel shader are not set here but
// through SetArenaObjectShader.
void CreateSceneObjectMesh(int32_t index, std::string_view file, std::string_view meshName) {
    TSceneInfo& s = SceneInfo;
    TObjectInfo* object = ObjectAt(index);
    T3D_Scene* scene = ArenaScene();
    if (!object || !scene)
        return;
    TObjectInfo& o = *object;
    o.MeshName = std::string(meshName);
    o.AttachName = o.MeshName;
    // The new scene mesh carries nothing yet. Forgetting what hung on the old one makes
    // UpdateAttachments attach it again.
    for (TObjectAttachment& a : o.Attachments)
        a.AttachedName.clear();
    int32_t format = 0;
    uint8_t mode = TANGENT_NONE;
    if (!ArenaMeshFormat(o.Kind, file, format, mode))
        return;

    const std::string folder = ExtractFolderPart(file);
    const std::string bare = ExtractBareName(file);
    o.MeshIndex = -1;
    for (size_t i = 0; i < s.Objects.size(); ++i) {
        const TObjectInfo& other = s.Objects[i];
        // A render mesh is shared only if kind, mesh name, folder and file all agree. The kind
        // counts because it decides vertex format and tangents, so one file used for two kinds is
        // loaded twice.
        if (static_cast<int32_t>(i) == index || other.MeshIndex < 0 || other.Kind != o.Kind ||
            other.MeshName != o.MeshName || !SameFileName(other.Path, folder) ||
            !SameFileName(ExtractBareName(other.Name), bare))
            continue;
        o.MeshIndex = other.MeshIndex;
        // The loaded animations belong to the render mesh, so a new sharer takes over the list
        // that goes with it.
        o.AnimationFiles = other.AnimationFiles;
        break;
    }
    if (o.MeshIndex < 0) {
        o.AnimationFiles.clear();
        // A geometry file that is not there gives the object no mesh (it is then left out like an emitter).
        if (!IsFilePresent(file))
            return;
        o.MeshIndex = MainRender->Mesh_Add(format, o.MeshName, 1);
        MainRender->Mesh_Load(o.MeshIndex, file, o.MeshName, mode);
    }
    // Each object gets a scene mesh of its own even when the render mesh is shared, so placement,
    // constants and textures can differ.
    o.SceneMeshIndex = scene->AddMesh(o.MeshIndex, o.MeshName);
    T3D_SceneMesh& mesh = *scene->GetMesh(o.SceneMeshIndex);
    if (o.Kind == OBJECT_SKINNED)
        mesh.Interpolate = 0;
    // Has to follow AddMesh, because the joints are counted and bound from the BoneSkin of the new
    // scene mesh.
    BindObjectConstants(o, *scene, mesh);
    SetVertexShaders(o, mesh);
    SetTextures(o, mesh);
}

// Applies one aspect of an object. An object without a scene mesh, such as an emitter, is passed
// over.
void SetArenaObjectShader(int32_t index, TArenaShaderMode mode) {
    TObjectInfo* o = ObjectAt(index);
    T3D_SceneMesh* mesh = o ? SceneMeshOf(*o) : nullptr;
    if (!mesh)
        return;
    switch (mode) {
    case TArenaShaderMode::RenderStates:
        ApplyRenderStates(*o, index, *mesh);
        break;
    case TArenaShaderMode::Animation:
        RegisterAnimation(index);
        break;
    case TArenaShaderMode::Attachments:
        UpdateAttachments(index);
        break;
    case TArenaShaderMode::PixelShader:
        if (index != SceneInfo.HexFieldObject) {
            // An empty name means no pixel shader is known for this kind, and the one in place is
            // kept.
            const std::string name = ArenaPixelShaderName(*o);
            if (!name.empty())
                mesh->SetShader(ArenaShadersPath + name, "MAIN", SHADER_PIXEL);
        }
        break;
    default:
        break;
    }
}

// Needs to run again when something used in the shader name changes, such as UseTestMode.
void ApplyArenaPixelShaders() {
    for (size_t i = 0; i < SceneInfo.Objects.size(); ++i)
        SetArenaObjectShader(static_cast<int32_t>(i), TArenaShaderMode::PixelShader);
}

// Builds the file name from parts. A two-sided normal-mapped object with phong specular gives
// "Normaled_DS_Phong_PS.bin"; in test mode the specular part falls away and it is
// "Normaled_DS_Test_PS.bin".
std::string ArenaPixelShaderName(const TObjectInfo& o) {
    const bool testMode = SceneInfo.UseTestMode != 0;
    std::string name;
    switch (o.Kind) {
    case OBJECT_TEXTURED:
        name = "Textured";
        break;
    case OBJECT_NORMALMAPPED:
    case OBJECT_SKINNED:
        name = "Normaled";
        break;
    case OBJECT_GRASS:
        name = "Grass";
        break;
    case OBJECT_TREECOMA:
        name = "TreeComa";
        break;
    case OBJECT_WATER:
        name = "Water";
        break;
    default:
        break;
    }
    if (o.Kind == OBJECT_TEXTURED || o.Kind == OBJECT_NORMALMAPPED || o.Kind == OBJECT_SKINNED) {
        if (o.Sides == SIDES_TWO_SIDED)
            name += "_DS";
        if (o.UseSpecular && !testMode && o.Kind != OBJECT_TEXTURED) {
            if (o.SpecularType == SPECULAR_COOK_TORRANCE)
                name += "_Cook";
            else if (o.SpecularType == SPECULAR_PHONG)
                name += "_Phong";
        }
    }
    if (o.Kind == OBJECT_BILLBOARD)
        name = "Flat";
    if (testMode)
        name += "_Test";
    // An unknown kind leaves the name empty, or just "_Test" in test mode; both give an empty
    // result, which the caller takes as "leave the shader alone".
    return name.empty() || name == "_Test" ? std::string() : name + "_PS.bin";
}

// Rebuilds the matrix from the record each time, so calls don't add up. The order is scale, own
// rotation, tilt, position; moving the translation forward would make the rotations swing the
// object around the origin.
void PlaceSceneObject(int32_t index) {
    const TObjectInfo* o = ObjectAt(index);
    T3D_SceneMesh* mesh = o ? SceneMeshOf(*o) : nullptr;
    if (!mesh)
        return;
    mesh->ResetMatrix();
    if (o->Scale > 0)
        mesh->Scale(static_cast<float>(o->Scale) / 100.0f);
    if (o->RotateG != 0)
        mesh->Rotate(0, static_cast<float>(o->RotateG * DegreesToRadians));
    if (o->RotateV != 0)
        mesh->Rotate(1, static_cast<float>(o->RotateV * DegreesToRadians));
    const TVector3& f = o->Orientation;
    // Near the vertical, x and z are too small to give a heading, so the tilt is left out; the
    // limit of 0.999 is about 2.6 degrees. For (1, 0, 0) it turns 90 degrees about axis 0 and then
    // 90 about axis 1.
    if (std::fabs(f.y) < 0.999f) {
        mesh->Rotate(0, static_cast<float>(std::acos(static_cast<long double>(f.y))));
        mesh->Rotate(
            1, static_cast<float>(std::atan2(static_cast<long double>(f.x), static_cast<long double>(f.z))));
    }
    mesh->TranslateXYZ(o->X, o->Y, o->Z);
    // Uses CameraPos as it is at this moment, so such an object has to be placed again when the
    // camera moves.
    if (o->OffsetIgnoration) {
        const TVector3& c = SceneInfo.CameraPos;
        mesh->TranslateXYZ(-c.x, -c.y, -c.z);
    }
}
