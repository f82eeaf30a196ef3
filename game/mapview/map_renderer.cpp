#include "game/mapview/map_renderer.h"

#include "engine/color_helpers.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/campaign/scenario_tables.h"
#include "game/mapview/landscape_resources.h"
#include "game/mapview/map_grid_internal.h"
#include "game/shell/scene_2d.h"
#include "render/mesh.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "render/textures.h"
#include "render/vertex_formats.h"

#include <algorithm>
#include <string>

TMatrix4 MapCameraView = MatIdentity(), MapCameraSecond = MatIdentity(), MapCameraProjection = MatIdentity(),
         MapInverseCameraView = MatIdentity();
TMatrix4 MapLightView = MatIdentity(), MapLightProjection = MatIdentity(), MapShadowMatrix = MatIdentity();
TMatrix4 ProjPixel = MatIdentity();
float MapTimeValue = 0;

int32_t MapScene = -1;
int32_t CpXyzTarget = -1, CpIndexTarget = -1, MapIndexTarget = -1;
int32_t CpXyzReadback = -1, CpIndexReadback = -1, MapIndexReadback = -1, MapBackdropTarget = -1,
        MapPreviewTarget = -1;
int32_t MapViewWidth = 0, MapViewHeight = 0;
int32_t MapViewRect[4] = {};

namespace {

constexpr uint32_t AllPasses = 0xFFFFFFFFu;
constexpr int32_t PickingSize = 1024;
// Bones a skinned map mesh sends to the vertex shaders ("Joint" i, three registers from 32 + 3 i).
constexpr int32_t MapJointCount = 70;
constexpr int32_t FootprintSize = 2560;
constexpr int32_t PreviewSize = 2048;
int32_t screenWidth = 0, screenHeight = 0;
TMatrix4 mapIndexView = MatIdentity();
TMatrix4 mapIndexSecond = MatIdentity();
TMatrix4 identitySecond = MatIdentity();
TMatrix4 mapIndexProjection = MatIdentity();

T3D_Scene* Scene() {
    return MainRender != nullptr && MapScene >= 0 ? MainRender->Scene_Get(MapScene) : nullptr;
}

void State(T3D_RenderPass& pass, uint64_t field, uint64_t value) {
    pass.SetState(StateMask(field), StateValue(value));
}

void Shaders(T3D_RenderPass& pass, std::string_view vertex, std::string_view pixel) {
    pass.SetShader(MapShaderFolder() + std::string(vertex), CONSTANT_VERTEX, AllPasses);
    pass.SetShader(MapShaderFolder() + std::string(pixel), CONSTANT_PIXEL, AllPasses);
}

void Joints(T3D_RenderPass& pass) {
    for (int32_t i = 0; i < MapJointCount; ++i)
        pass.SetConstantName(CONSTANT_VERTEX, 32 + 3 * i, 3, "Joint" + std::to_string(i));
}

void CameraMatrices(T3D_RenderPass& pass) {
    pass.SetViewMatrixRef(&MapCameraView);
    pass.SetMatrixRef(&MapCameraSecond);
    pass.SetProjectionRef(&MapCameraProjection);
}

// Shading, depth test, depth write and colour write.
void DepthStates(T3D_RenderPass& pass, TShadeMode shading, TDepthTest depthTest, TDepthWrite depthWrite,
                 TColorWrite colourWrite) {
    using namespace RenderStateField;
    State(pass, Shading, FieldValue(shading));
    State(pass, DepthTest, FieldValue(depthTest));
    State(pass, DepthWrite, FieldValue(depthWrite));
    State(pass, ColorWrite, FieldValue(colourWrite));
}

T3D_RenderPass& NewPass(T3D_Scene& scene, std::string_view name, int32_t format, int32_t depth, int32_t width,
                        int32_t height) {
    return *scene.Pass(scene.AddPass(name, format, depth, width, height));
}

} // namespace

// The start-up has already turned the landscape shader folder into its "WithoutShadows\" subfolder when
// map shadows are off.
std::string MapShaderFolder() {
    return LandscapeShadersPath;
}

void InitMapRenderer(int32_t viewWidth, int32_t viewHeight) {
    using namespace d3d9;
    using namespace RenderStateField;
    if (MainRender == nullptr)
        return;
    screenWidth = MainRender->Width;
    screenHeight = MainRender->Height;
    MapScene = MainRender->Scene_Add("MAP");
    T3D_Scene& scene = *MainRender->Scene_Get(MapScene);
    // The scene is made behind the loading screen; its targets (the shadow map, the picking targets, the
    // footprint, the interface) take memory when the map first draws them.
    scene.TargetsWhenUsed = 1;
    const int32_t shadow = MapShadowMapSize;
    const uint64_t filter = FieldValue(MapTextureFilter);

    // The shadow map is the pass's 32-bit float depth alone, which the land shaders sample (its depth
    // reads in red): no colour target, so the rasteriser does no work per texel beyond the depth.
    T3D_RenderPass& depth = NewPass(scene, "1DEPTH", D3DFMT_D32F_LOCKABLE, D3DFMT_UNKNOWN, shadow, shadow);
    // The shadow map starts at the far depth, as the arena's do: the texels that no caster reaches shadow
    // nothing.
    depth.SetClearValues(D3DCLEAR_ZBUFFER, 0, 1.0f);
    // While figures walk, the land's and the other still casters' depth is kept and only theirs drawn.
    depth.SetKeepStillDepth(true);
    depth.ResetView();
    depth.SetViewMatrixRef(&MapLightView);
    depth.SetMatrixRef(&identitySecond);
    depth.SetProjectionRef(&MapLightProjection);
    Shaders(depth, "Shadow_VS.bin", "Shadow_PS.bin");
    depth.SetConstantName(CONSTANT_VERTEX, 0, 4, "Proj");
    depth.SetConstantName(CONSTANT_VERTEX, 4, 4, "WORLD");
    // Not "_vView": the shadow shaders read no time, and the map's time in it, new each frame the map
    // runs, would make the shadow map's inputs new each frame, so that its depth were never kept.
    depth.SetConstantName(CONSTANT_VERTEX, 16, 4, "Camera");
    depth.SetConstantName(CONSTANT_VERTEX, 28, 1, "LightP");
    Joints(depth);
    depth.SetExcludeMask(0x7AC0 | MapGroup::GuiQuad);
    DepthStates(depth, TShadeMode::Flat, TDepthTest::LessEqual, TDepthWrite::On, TColorWrite::All);
    State(depth, Filter(0), filter);
    scene.EnablePass("1DEPTH", !DisableShadowOnMap);

    T3D_RenderPass& xyz = NewPass(scene, "CP_XYZ", D3DFMT_A16B16G16R16, D3DFMT_D16, PickingSize, PickingSize);
    scene.EnablePass("CP_XYZ", false);
    xyz.SetClearValues(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f);
    CameraMatrices(xyz);
    Shaders(xyz, "Picking_VS.bin", "Picking_XYZ_PS.bin");
    xyz.SetConstantName(CONSTANT_VERTEX, 0, 4, "Proj");
    xyz.SetConstantName(CONSTANT_VERTEX, 4, 4, "WORLD");
    xyz.SetConstantName(CONSTANT_VERTEX, 11, 4, "Inv_Camera");
    Joints(xyz);
    xyz.SetExcludeMask(0x6EF7 | MapGroup::GuiQuad);
    DepthStates(xyz, TShadeMode::Flat, TDepthTest::LessEqual, TDepthWrite::On, TColorWrite::All);
    State(xyz, AlphaMode, AlphaModeBits(TAlphaMode::Opaque));
    CpXyzTarget = xyz.Target;

    T3D_RenderPass& index = NewPass(scene, "CP_INDEX", D3DFMT_R5G6B5, D3DFMT_D16, PickingSize, PickingSize);
    scene.EnablePass("CP_INDEX", false);
    index.SetClearValues(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f);
    CameraMatrices(index);
    index.SetConstantName(CONSTANT_VERTEX, 0, 4, "Proj");
    Joints(index);
    index.SetConstantName(CONSTANT_PIXEL, 1, 1, "_CpIndex");
    Shaders(index, "Picking_VS.bin", "Picking_Index_PS.bin");
    index.SetExcludeMask(0x7CEE | MapGroup::GuiQuad);
    DepthStates(index, TShadeMode::Flat, TDepthTest::LessEqual, TDepthWrite::On, TColorWrite::All);
    State(index, Filter(0), FieldValue(TTextureFilter::Point));
    CpIndexTarget = index.Target;

    // The footprint is drawn without depth tests or writes: its target has no depth buffer.
    T3D_RenderPass& footprint =
        NewPass(scene, "MAP_INDEX", D3DFMT_R5G6B5, D3DFMT_UNKNOWN, FootprintSize, FootprintSize);
    scene.EnablePass("MAP_INDEX", false);
    footprint.SetClearValues(D3DCLEAR_TARGET, 0, 1.0f);
    footprint.SetViewMatrixRef(&mapIndexView);
    footprint.SetMatrixRef(&mapIndexSecond);
    footprint.SetProjectionRef(&mapIndexProjection);
    footprint.SetConstantName(CONSTANT_VERTEX, 0, 4, "Proj");
    footprint.SetConstantName(CONSTANT_PIXEL, 1, 1, "_CpIndex");
    Shaders(footprint, "Picking_VS.bin", "Picking_Index_PS.bin");
    footprint.SetExcludeMask(0x4EDF | MapGroup::GuiQuad);
    DepthStates(footprint, TShadeMode::Flat, TDepthTest::Always, TDepthWrite::Off, TColorWrite::All);
    State(footprint, Filter(0), FieldValue(TTextureFilter::Point));
    footprint.SetTargetRect(0, 0, FootprintSize, FootprintSize, "Proj");
    MapIndexTarget = footprint.Target;

    T3D_RenderPass& early = NewPass(scene, "EARLY_Z", 0, D3DFMT_D24S8, 0, 0);
    early.SetClearValues(D3DCLEAR_ZBUFFER, 0, 1.0f);
    CameraMatrices(early);
    early.SetConstantName(CONSTANT_VERTEX, 0, 4, "Proj");
    early.SetConstantName(CONSTANT_VERTEX, 8, 1, "_vView");
    Joints(early);
    early.SetExcludeMask(0x70C4 | MapGroup::GuiQuad);
    DepthStates(early, TShadeMode::Gouraud, TDepthTest::LessEqual, TDepthWrite::On, TColorWrite::None);
    State(early, Filter(0), filter);
    scene.EnablePass("EARLY_Z", false);

    // The interface is drawn in 2D, which tests no depth: the target has no depth buffer and is made at
    // the interface space's size, which the composite quad reads whole.
    T3D_RenderPass& gui = *scene.Pass(
        scene.AddPass("GUI", D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN, GuiWidth, GuiHeight, PassTargetSize::AsShown));
    gui.SetClearValues(D3DCLEAR_TARGET, 0, 1.0f);
    gui.SetTextureFile(InterfacePath + "Common\\Empty.tga", 0, 0, AllPasses);
    gui.SetShader(LandscapeShadersPath + "Screen_VS.bin", CONSTANT_VERTEX, AllPasses);
    gui.SetShader(LandscapeShadersPath + "Screen_PS.bin", CONSTANT_PIXEL, AllPasses);
    State(gui, Filter(0), FieldValue(TTextureFilter::Anisotropic));
    gui.SetDraw2D(true);
    // The composite quad shows this pass's target: drawn here, it would read the texture being drawn.
    gui.SetExcludeMask(MapGroup::GuiQuad);

    T3D_RenderPass& main = NewPass(scene, "MAIN", 0, D3DFMT_D24S8, 0, 0);
    main.SetClearValues(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f);
    CameraMatrices(main);
    Shaders(main, "Object_VS.bin", "Object_PS.bin");
    const std::pair<int32_t, std::pair<int32_t, const char*>> vertexNames[] = {
        {0, {4, "Proj"}},   {4, {4, "WORLD"}},   {8, {1, "_vView"}},
        {9, {1, "LightL"}}, {10, {1, "LightO"}}, {11, {4, "Inv_Camera"}},
        {15, {1, "v_Sky"}}, {16, {4, "Shadow"}}, {28, {1, "LightP"}},
    };
    for (const auto& [reg, entry] : vertexNames)
        main.SetConstantName(CONSTANT_VERTEX, reg, entry.first, entry.second);
    Joints(main);
    const std::pair<int32_t, const char*> pixelNames[] = {
        {0, "k_AGSO"},       {2, "k_Time"},       {3, "k_SunPower"},   {4, "k_FogInfo"},
        {5, "color_Fog"},    {6, "color_Light"},  {7, "color_Shadow"}, {8, "k_NormalGloss"},
        {9, "ks_AGSO"},      {10, "k_SREnergy"},  {11, "d_Cascades"},  {12, "Cascad1_XY"},
        {19, "clr_Fog_str"}, {20, "clr_All_str"},
    };
    for (const auto& [reg, name] : pixelNames)
        main.SetConstantName(CONSTANT_PIXEL, reg, 1, name);
    main.SetConstantName(CONSTANT_PIXEL, 15, 4, "Proj_pixel");
    main.SetTextureFile("1DEPTH", 3, 0, AllPasses);
    main.SetExcludeMask(0x30C0);
    DepthStates(main, TShadeMode::Gouraud, TDepthTest::LessEqual, TDepthWrite::On, TColorWrite::All);
    for (int stage = 0; stage < 4; ++stage)
        State(main, Filter(stage), filter);

    T3D_RenderPass& pipe = NewPass(scene, "PIPE", 0, D3DFMT_D24S8, 0, 0);
    CameraMatrices(pipe);
    pipe.SetConstantName(CONSTANT_VERTEX, 0, 4, "Proj");
    pipe.SetConstantName(CONSTANT_VERTEX, 4, 4, "WORLD");
    scene.EnablePass("PIPE", false);
    for (const char* name : {"EARLY_Z", "CP_XYZ", "CP_INDEX", "MAIN"})
        scene.FindPass(name)->SetSourcePass("PIPE", COPY_VISIBILITY);

    scene.Constants.DeclareMatrix(CONSTANT_VERTEX, 16, "Camera", AllPasses);
    scene.Constants.BindMatrix("Camera", &MapCameraView);
    scene.Constants.DeclareMatrix(CONSTANT_VERTEX, 11, "Inv_Camera", AllPasses);
    scene.Constants.BindMatrix("Inv_Camera", &MapInverseCameraView);
    scene.Constants.DeclareMatrix(CONSTANT_VERTEX, 16, "Shadow", AllPasses);
    scene.Constants.BindMatrix("Shadow", &MapShadowMatrix);
    // A whole register (four floats) is sent: the map's drawing sets the time into it.
    scene.Constants.SetVector4(CONSTANT_PIXEL, 2, "k_Time", MapTimeValue, 0, 0, 0, AllPasses);

    const float half = 0.5f + 0.5f / static_cast<float>(PickingSize);
    ProjPixel = MatMultiply(MatScaling(0.5f, -0.5f, 1.0f), MatTranslation(half, half, 0.0f));

    SetMapViewport(viewWidth, viewHeight);

    // The read-back copies and the preview target, too, are made when first used.
    CpXyzReadback = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, PickingSize, PickingSize, 1,
                                                     D3DFMT_A16B16G16R16, D3DFMT_UNKNOWN, true);
    CpIndexReadback = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, PickingSize, PickingSize, 1,
                                                       D3DFMT_R5G6B5, D3DFMT_UNKNOWN, true);
    // With its own depth buffer: the map (and the arena behind the battle menu) is drawn into it with depth
    // tests, as on the screen.
    // Padded as the blur that reads it expects; the map is drawn into its top-left screen-sized part.
    // Made when a screen first draws the map behind a window or blurs it: the start-up and the main menu
    // need neither.
    int32_t backdropWidth = 0, backdropHeight = 0;
    ScreenCopyTargetSize(screenWidth, screenHeight, backdropWidth, backdropHeight);
    MapBackdropTarget = MainRender->Texture_CreateTarget(TEXTURE_RENDERTARGET, backdropWidth, backdropHeight,
                                                         1, D3DFMT_X8R8G8B8, D3DFMT_D24S8, true);
    MapPreviewTarget = MainRender->Texture_CreateTarget(TEXTURE_RENDERTARGET, PreviewSize, PreviewSize, 1,
                                                        D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN, true);
    MapIndexReadback = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, FootprintSize, FootprintSize, 1,
                                                        D3DFMT_R5G6B5, D3DFMT_UNKNOWN, true);
}

void SetMapViewport(int32_t viewWidth, int32_t viewHeight) {
    MapViewWidth = viewWidth;
    MapViewHeight = viewHeight;
    const int32_t left = (screenWidth - viewWidth) / 2;
    const int32_t top = (screenHeight - viewHeight) / 2;
    MapViewRect[0] = left;
    MapViewRect[1] = top;
    MapViewRect[2] = left + viewWidth;
    MapViewRect[3] = top + viewHeight;
    T3D_Scene* scene = Scene();
    if (scene == nullptr)
        return;
    scene->FindPass("1DEPTH")->SetTargetRect(0, 0, MapShadowMapSize, MapShadowMapSize, "Proj");
    scene->FindPass("CP_XYZ")->SetTargetRect(0, 0, PickingSize, PickingSize, "Proj");
    scene->FindPass("CP_INDEX")->SetTargetRect(0, 0, PickingSize, PickingSize, "Proj");
    for (const char* name : {"MAIN", "PIPE"})
        scene->FindPass(name)->SetTargetRect(MapViewRect[0], MapViewRect[1], MapViewRect[2], MapViewRect[3],
                                             "Proj");
    scene->SetViewRects(win32::RECT{MapViewRect[0], MapViewRect[1], MapViewRect[2], MapViewRect[3]},
                        win32::RECT{0, 0, viewWidth, viewHeight});
}

void InvalidateMapPasses() {
    T3D_Scene* scene = Scene();
    if (scene == nullptr)
        return;
    for (const char* name : {"1DEPTH", "PIPE", "MAIN", "EARLY_Z", "CP_XYZ", "CP_INDEX"})
        if (T3D_RenderPass* pass = scene->FindPass(name))
            pass->Invalidate();
}

namespace {

// How a scene mesh takes part in the map's drawing order.
enum class TDrawOrderKind { Occluder, Terrain, Fixed };

TDrawOrderKind DrawOrderKind(const T3D_SceneMesh* mesh) {
    if (mesh == nullptr)
        return TDrawOrderKind::Occluder; // a free key: drawn by no pass
    switch (mesh->Mask) {
    case MapGroup::Terrain:
        return TDrawOrderKind::Terrain;
    case MapGroup::Building:
    case MapGroup::Object:
    case MapGroup::Tree:
    case MapGroup::Enter:
    case MapGroup::Collision:
        return TDrawOrderKind::Occluder;
    default:
        // Grass and route arrows blend without writing depth, the grids lie on the ground, a figure's
        // parts may lie flat on it (drawn after the terrain they win the depth test's ties), the interface
        // quad covers the frame: what was drawn before them stays before them.
        return TDrawOrderKind::Fixed;
    }
}

} // namespace

bool OrderMapOccludersFirst(T3D_Scene& scene) {
    bool changed = false;
    auto& keys = scene.SortKeys;
    // The interface quad last, behind the free keys too, so that the next mesh added comes before it.
    auto notQuad = [&](const T3D_SortKey& key) {
        const T3D_SceneMesh* mesh = scene.GetMesh(key.Index);
        return mesh == nullptr || mesh->Mask != MapGroup::GuiQuad;
    };
    if (!std::is_partitioned(keys.begin(), keys.end(), notQuad)) {
        std::stable_partition(keys.begin(), keys.end(), notQuad);
        changed = true;
    }
    auto kindOf = [&](const T3D_SortKey& key) { return DrawOrderKind(scene.GetMesh(key.Index)); };
    auto runStart = keys.begin();
    while (runStart != keys.end()) {
        if (kindOf(*runStart) == TDrawOrderKind::Fixed) {
            ++runStart;
            continue;
        }
        auto runEnd = std::find_if(runStart, keys.end(), [&](const T3D_SortKey& key) {
            return kindOf(key) == TDrawOrderKind::Fixed;
        });
        auto occluder = [&](const T3D_SortKey& key) { return kindOf(key) == TDrawOrderKind::Occluder; };
        if (!std::is_partitioned(runStart, runEnd, occluder)) {
            std::stable_partition(runStart, runEnd, occluder);
            changed = true;
        }
        runStart = runEnd;
    }
    return changed;
}

int32_t MapPickingNumber(int32_t kind, bool enterPart, int32_t number) {
    switch (kind) {
    case mokBuilding:
        return enterPart ? number + 16384 : number;
    case mokObject:
        return 3000 + number;
    case mokArmy:
        return 6000 + number;
    case mokKind9:
        return 9000 + number;
    default:
        return 0;
    }
}

uint8_t MapObjectClass(int32_t kind, bool enterPart, bool collisionPart, bool bridge) {
    if (kind == mokBuilding && collisionPart)
        return bridge ? 1 : 2;
    if (kind == mokBuilding && enterPart)
        return bridge ? 3 : 4;
    if (kind == mokGrass)
        return 5;
    if (kind == mokRouteArrow)
        return 6;
    return 0;
}

void CreateMapSceneObject(std::string_view sceneName, int32_t sceneMesh, int32_t kind,
                          std::string_view passName, int32_t number) {
    using namespace RenderStateField;
    if (MainRender == nullptr)
        return;
    T3D_Scene* scene = MainRender->Scene_Find(sceneName);
    T3D_SceneMesh* object = scene != nullptr ? scene->GetMesh(sceneMesh) : nullptr;
    if (object == nullptr)
        return;
    const std::string pass = passName.empty() ? std::string("MAIN") : std::string(passName);
    T3D_Mesh* mesh = MainRender->Mesh_Get(object->Mesh);
    const std::string meshName = mesh != nullptr ? mesh->Name : std::string();
    const bool enter = kind == mokBuilding && NameContains(" Enter", meshName);
    const bool collision = kind == mokBuilding && NameContains(" Collision", meshName);
    const bool skinned = mesh != nullptr && mesh->Format == MESH_SKINNED;

    T3D_ShaderConstant& c = object->Constants;
    c.DeclareMatrix(CONSTANT_VERTEX, 4, "WORLD", AllPasses);
    c.DeclareMatrix(CONSTANT_VERTEX, 0, "Proj", AllPasses);
    c.BindSource("Proj", "WORLD");
    // "WORLD" already ends with the scene's view (the renderer binds it so): "Proj" adds the pass's second
    // matrix (the camera's look-at; an identity one for the shadow depth pass) and its projection.
    c.BindMatrix("Proj", &scene->SecondMatrix);
    c.BindMatrix("Proj", &scene->ProjectionMatrix);
    c.DeclareMatrix(CONSTANT_PIXEL, 15, "Proj_pixel", AllPasses);
    c.BindSource("Proj_pixel", "Proj");
    c.BindMatrix("Proj_pixel", &ProjPixel);
    // A skinned mesh's vertices follow its bones: without these the joint registers stay empty and every
    // vertex of a figure collapses onto one point, so nothing of it is drawn.
    if (skinned) {
        const auto joints = std::min(object->BoneSkin.size(), static_cast<size_t>(MapJointCount));
        for (size_t j = 0; j < joints; ++j)
            c.Declare(CONSTANT_VERTEX, 32 + 3 * static_cast<int32_t>(j), "Joint" + std::to_string(j),
                      &object->BoneSkin[j].m[0][0], AllPasses);
    }

    auto state = [&](uint64_t field, uint64_t value) {
        object->SetState(StateMask(field), StateValue(value));
    };
    auto shader = [&](const char* file, std::string_view inPass, uint8_t stage) {
        object->SetShader(MapShaderFolder() + file, inPass, stage);
    };
    auto armyShaders = [&] {
        shader("Army_VS.bin", pass, CONSTANT_VERTEX);
        shader("Shadow_Army_VS.bin", "1DEPTH", CONSTANT_VERTEX);
        shader("Picking_Army_VS.bin", "CP_INDEX", CONSTANT_VERTEX);
        shader("Army_PS.bin", pass, CONSTANT_PIXEL);
    };
    const uint64_t alphaTest = AlphaModeBits(TAlphaMode::Test);
    const uint64_t cullClockwise = FieldValue(TCullMode::Clockwise);
    uint32_t group = MapGroup::Building;
    switch (kind) {
    case mokBuilding:
        group = enter ? MapGroup::Enter : collision ? MapGroup::Collision : MapGroup::Building;
        if (skinned)
            armyShaders();
        state(AlphaMode, enter || collision ? AlphaModeBits(TAlphaMode::Opaque) : alphaTest);
        state(Cull, cullClockwise);
        break;
    case mokObject:
        group = MapGroup::Object;
        if (skinned)
            armyShaders();
        state(AlphaMode, alphaTest);
        state(Cull, cullClockwise);
        break;
    case mokFoliage:
    case mokTrunk:
    case mokTrunk2:
        group = MapGroup::Tree;
        if (kind == mokFoliage) {
            shader("Tree_VS.bin", pass, CONSTANT_VERTEX);
            shader("Tree_PS.bin", pass, CONSTANT_PIXEL);
            shader("Shadow_Tree_VS.bin", "1DEPTH", CONSTANT_VERTEX);
        }
        state(Cull, FieldValue(TCullMode::None));
        state(AlphaMode, AlphaToCoverage ? AlphaModeBits(TAlphaMode::Coverage) : alphaTest);
        break;
    case mokGrass:
        group = MapGroup::Grass;
        shader("Grass_VS.bin", pass, CONSTANT_VERTEX);
        shader("Grass_PS.bin", pass, CONSTANT_PIXEL);
        shader("Shadow_Grass_VS.bin", "1DEPTH", CONSTANT_VERTEX);
        state(Cull, FieldValue(TCullMode::None));
        state(DepthWrite, FieldValue(TDepthWrite::Off));
        state(AlphaMode, AlphaModeBits(TAlphaMode::Blend));
        state(SourceBlend, FieldValue(TSourceBlend::SourceAlpha));
        state(DestBlend, FieldValue(TDestBlend::InverseSourceAlpha));
        break;
    case mokLand:
    case mokHill:
    case mokWater:
        group = MapGroup::Terrain;
        shader(kind == mokWater ? "Water_VS.bin" : "Land_VS.bin", pass, CONSTANT_VERTEX);
        shader(kind == mokWater ? "Water_PS.bin" : "Land_PS.bin", pass, CONSTANT_PIXEL);
        shader("Shadow_Land_PS.bin", "1DEPTH", CONSTANT_PIXEL);
        state(Cull, cullClockwise);
        state(AlphaMode, AlphaModeBits(TAlphaMode::Opaque));
        break;
    case mokKind9:
        group = MapGroup::Kind9;
        state(AlphaMode, alphaTest);
        state(Cull, cullClockwise);
        break;
    case mokArmy:
        group = MapGroup::Army;
        armyShaders();
        state(AlphaMode, alphaTest);
        state(Cull, cullClockwise);
        break;
    case mokGrid11:
    case mokGrid12:
    case mokGrid13:
    case mokGrid14:
        if (kind == mokGrid11 || kind == mokGrid12)
            group = kind == mokGrid11 ? MapGroup::Grid11 : MapGroup::Grid12;
        else
            group = object->Mask;
        shader("Grid_VS.bin", pass, CONSTANT_VERTEX);
        shader("Grid_PS.bin", pass, CONSTANT_PIXEL);
        state(Cull, cullClockwise);
        state(AlphaMode, AlphaModeBits(TAlphaMode::Opaque));
        break;
    case mokRouteArrow:
        group = MapGroup::RouteArrow;
        shader("PathArrow_VS.bin", pass, CONSTANT_VERTEX);
        shader("PathArrow_PS.bin", pass, CONSTANT_PIXEL);
        state(Cull, cullClockwise);
        state(DepthWrite, FieldValue(TDepthWrite::Off));
        state(AlphaMode, AlphaModeBits(TAlphaMode::Blend));
        state(SourceBlend, FieldValue(TSourceBlend::SourceAlpha));
        state(DestBlend, FieldValue(TDestBlend::One));
        break;
    default:
        break;
    }
    object->Mask = group;
    const int32_t picking = MapPickingNumber(kind, enter, number);
    if (picking != 0) {
        const TVector3 colour = UnpackRGB565(static_cast<uint32_t>(picking));
        c.SetVector4(CONSTANT_PIXEL, 1, "_CpIndex", colour.x, colour.y, colour.z, 1.0f, AllPasses);
    }
    object->Layer = MapObjectClass(kind, enter, collision, kind == mokBuilding && IsBridge(number));
}

TMatrix4 MapIndexProjection(int32_t n) {
    // Clip x = 4x / 2560 - 1 and clip y = 1 - 4(n - z) / 2560, shifted by half a texel.
    const float k = 4.0f / static_cast<float>(FootprintSize);
    const float halfTexel = 1.0f / static_cast<float>(FootprintSize);
    TMatrix4 m{};
    m.m[0][0] = k;
    m.m[0][3] = -1.0f - halfTexel;
    m.m[1][2] = k;
    m.m[1][3] = 1.0f - k * static_cast<float>(n) + halfTexel;
    m.m[2][3] = 0.5f;
    m.m[3][3] = 1.0f;
    return m;
}

void RenderMapIndex() {
    T3D_Scene* scene = Scene();
    if (scene == nullptr)
        return;
    scene->EnablePass("1DEPTH", false);
    scene->EnablePass("EARLY_Z", false);
    scene->EnablePass("MAIN", false);
    scene->EnablePass("MAP_INDEX", true);
    mapIndexProjection = MapIndexProjection(GridSize());
    scene->UpdateAttachments();
    T3D_RenderPass* pass = scene->FindPass("MAP_INDEX");
    pass->Invalidate();
    scene->RenderPassByName("MAP_INDEX");
    scene->EnablePass("1DEPTH", !DisableShadowOnMap);
    scene->EnablePass("MAIN", true);
    scene->EnablePass("MAP_INDEX", false);
    if (MapIndexTarget >= 0 && MapIndexReadback >= 0)
        MainRender->Texture_CopyTarget(MapIndexTarget, MapIndexReadback);
}

namespace {

// The picture is drawn and read back on the main thread (Render); the map's loader then reads its texels
// from the copy, never from the device.
class MapIndexPictureImpl final : public TFootprintPicture {
public:
    void Render() override {
        RenderMapIndex();
        Pixels.clear();
        if (MainRender != nullptr && MapIndexReadback >= 0)
            Pixels = MainRender->Texture_ReadAllPixels(MapIndexReadback);
        PixelBytes = Pixels.size() / (static_cast<size_t>(Size) * static_cast<size_t>(Size));
    }
    uint16_t Texel(int32_t u, int32_t v) const override {
        if (PixelBytes < 2 || u < 0 || v < 0 || u >= Size || v >= Size)
            return 0;
        const uint8_t* pixel =
            Pixels.data() + (static_cast<size_t>(v) * Size + static_cast<size_t>(u)) * PixelBytes;
        return static_cast<uint16_t>(pixel[0] | (pixel[1] << 8));
    }
    void Release() override {
        std::vector<uint8_t>().swap(Pixels);
        PixelBytes = 0;
    }

private:
    std::vector<uint8_t> Pixels;
    size_t PixelBytes = 0;
};

} // namespace

TFootprintPicture& MapIndexPicture() {
    static MapIndexPictureImpl picture;
    return picture;
}

void ResetMapRenderer() {
    MapIndexPicture().Release();
    MapScene = -1;
    CpXyzTarget = CpIndexTarget = MapIndexTarget = -1;
    CpXyzReadback = CpIndexReadback = MapIndexReadback = MapBackdropTarget = MapPreviewTarget = -1;
    MapViewWidth = MapViewHeight = 0;
    std::fill(std::begin(MapViewRect), std::end(MapViewRect), 0);
    screenWidth = screenHeight = 0;
    MapCameraView = MapCameraSecond = MapCameraProjection = MapInverseCameraView = MatIdentity();
    MapLightView = MapLightProjection = MapShadowMatrix = ProjPixel = MatIdentity();
    mapIndexView = mapIndexSecond = identitySecond = mapIndexProjection = MatIdentity();
    MapTimeValue = 0;
}
