// The ARENA scene: the record, the passes with their constant layout and targets, the default settings,
// the lighting constants, exposure, viewport, projection and the frame flags.
#include "game/arena/arena_scene.h"

#include "engine/color_helpers.h"
#include "engine/math_vector.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "platform/d3d9/d3d9_constants.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/render_state.h"
#include "render/scene.h"
#include "render/shaders.h"
#include "render/textures.h"

#include <cmath>

// The passes and the scene's constant table are given addresses inside this record, so it has to
// stay one static object. A reset assigns over it in place, which leaves those addresses valid.
TSceneInfo SceneInfo;
std::string ArenaTextureExt = ".DDS";
// One-shot flags: SetArenaViewport and ResetArenaModule raise all three, SetArenaProjection only
// the first two. HandleArenaFrameFlags does the work each one asks for and then lowers it.
bool RefreshPasses = true;
bool PreparePipe = true;
bool RenderPipe = true;
// Target indices of CP_INDEX and CP_DIRECT, filled in by AddPickingPass while the scene is built;
// -1 until then.
int32_t ArenaIndexTarget = -1;
int32_t ArenaDirectTarget = -1;
std::array<int32_t, 2> ArenaPickTargets{-1, -1};

namespace {

using namespace d3d9;
namespace F = RenderStateField;

constexpr uint32_t AllPasses = 0xFFFFFFFFu;
// Each joint takes three registers from 32 up, so joint 69 ends at 32 + 3 * 69 + 2 = 241. More
// joints must still fit below 256, the float registers a Direct3D 9 vertex shader can count on.
constexpr int32_t JointCount = 70;
constexpr float FieldOfView = 0.7853982f;
// Exclusion mask of CP_DIRECT: every bit but 1, 16 and 256.
constexpr uint32_t DirectPickMask = ~uint32_t{1 | 16 | 256};

// Set by CreateArenaScene, -1 before it. Other code should go through ArenaScene(), which also
// checks that the index still leads to the right scene.
int32_t sceneIndex = -1;

void SetPassState(T3D_RenderPass& pass, uint64_t field, uint64_t value) {
    pass.SetState(StateMask{field}, StateValue{value});
}

// Three registers hold a 4x3 joint matrix: "Joint0" sits at 32, "Joint1" at 35, "Joint2" at 38.
// Register 32 is the first one clear of the names that AddMainPass and AddDepthPasses give out,
// which end at 28.
void NameJoints(T3D_RenderPass& pass) {
    for (int32_t j = 0; j < JointCount; ++j)
        pass.SetConstantName(CONSTANT_VERTEX, 32 + 3 * j, 3, "Joint" + IntToText(j));
}

// Hands over addresses in SceneInfo, not values. The depth passes do without this helper, since
// they look from the light and use the crop projection of their own cascade.
void UseCameraMatrices(T3D_RenderPass& pass) {
    pass.SetViewMatrixRef(&SceneInfo.CameraMatrix);
    pass.SetMatrixRef(&SceneInfo.ViewMatrix);
    pass.SetProjectionRef(&SceneInfo.ProjectionMatrix);
}

// The screen size the arena's viewport and projection are measured against.
void ScreenSize(int32_t& width, int32_t& height) {
    // Gives 0 by 0 while there is no render device. SetArenaViewport then leaves everything as it
    // was, and SetArenaProjection falls back to an aspect of 1.
    width = MainRender ? MainRender->Width : 0;
    height = MainRender ? MainRender->Height : 0;
}

// The cascade counts from 0 but the names count from 1: cascade 0 makes "1DEPTH" and
// "DEPTHCLEAR1". AddMainPass, ApplyArenaLighting and HandleArenaFrameFlags look for "1DEPTH" to
// "3DEPTH", so a change to the naming has to be made there as well.
void AddDepthPasses(T3D_Scene& scene, int32_t cascade) {
    const int32_t size = ArenaSceneSettings.ShadowMapSize;
    const std::string n = IntToText(cascade + 1);
    // The cascade's shadow map is the pass's 32-bit float depth alone, which the main pass samples (its
    // depth reads in red): no colour target, so the rasteriser does no work per texel beyond the depth.
    T3D_RenderPass& depth =
        *scene.Pass(scene.AddPass(n + "DEPTH", D3DFMT_D32F_LOCKABLE, D3DFMT_UNKNOWN, size, size));
    // The shadow map starts at the far depth: the texels that no caster reaches shadow nothing.
    depth.SetClearValues(D3DCLEAR_ZBUFFER, 0, 1.0f);
    // While figures walk, the land's and the other still casters' depth is kept and only theirs drawn.
    depth.SetKeepStillDepth(true);
    depth.ResetView();
    depth.SetMatrixRef(&SceneInfo.LightView);
    depth.SetProjectionRef(&SceneInfo.Cascades[static_cast<size_t>(cascade)].CropProjection);
    depth.SetConstantName(CONSTANT_VERTEX, 0, 4, "Proj");
    depth.SetConstantName(CONSTANT_VERTEX, 4, 4, "WORLD");
    depth.SetConstantName(CONSTANT_VERTEX, 16, 4, "Camera");
    depth.SetConstantName(CONSTANT_VERTEX, 28, 1, "LightP");
    NameJoints(depth);
    depth.SetShader(ArenaShadersPath + "Depth_VS.bin", SHADER_VERTEX, AllPasses);
    depth.SetShader(ArenaShadersPath + "Depth_PS.bin", SHADER_PIXEL, AllPasses);
    // A starting value (16 + 1); ApplyArenaLighting later replaces it with 81 or 83, depending on
    // UseShadow.
    depth.SetExcludeMask(17);
    SetPassState(depth, F::ColorWrite, FieldValue(TColorWrite::All));
    SetPassState(depth, F::AlphaMode, AlphaModeBits(TAlphaMode::Test));
    depth.SetStageEnables(1, 0, 0, 0, 0, 0, 0, 0);
    depth.SetTargetRect(0, 0, size, size, "Proj");

    T3D_RenderPass& clear = *scene.Pass(scene.AddPass("DEPTHCLEAR" + n, 0, D3DFMT_D16, size, size));
    clear.SetTargetByName(n + "DEPTH");
    clear.CreateScreenQuad(false);
    clear.SetClearValues(0, 0, 1.0f); // clears nothing
    clear.SetShader(ArenaShadersPath + "DepthClear_VS.bin", SHADER_VERTEX, AllPasses);
    clear.SetShader(ArenaShadersPath + "DepthClear_PS.bin", SHADER_PIXEL, AllPasses);
    SetPassState(clear, F::DepthWrite, FieldValue(TDepthWrite::Off));
    // Only the texels that no caster reached (still at the cleared far depth) pass.
    SetPassState(clear, F::DepthTest, FieldValue(TDepthTest::LessEqual));
    SetPassState(clear, F::Cull, FieldValue(TCullMode::None));
    // Its full-target quad would write the far depth where the depth pass's clear already put it: the pass
    // stays in the list, drawing nothing.
    scene.EnablePass(clear.Name, false);
}

// Builds either pick pass on a square target of PickingSize. The index variant names the joints,
// so skinned figures can be drawn in their pose, and keeps texture stage 0; the direct variant has
// neither. Both are left disabled and draw nothing until enabled by name.
void AddPickingPass(T3D_Scene& scene, std::string_view name, bool index) {
    const int32_t size = ArenaSceneSettings.PickingSize;
    T3D_RenderPass& pass = *scene.Pass(scene.AddPass(name, D3DFMT_R5G6B5, D3DFMT_D16, size, size));
    // Colour is cleared to 0, so a texel that no mesh covers reads back as 0. The 16-bit target
    // can tell at most 65,536 values apart.
    pass.SetClearValues(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f);
    UseCameraMatrices(pass);
    pass.SetConstantName(CONSTANT_VERTEX, 0, 4, "Proj");
    if (index)
        NameJoints(pass);
    pass.SetConstantName(CONSTANT_PIXEL, 1, 1, "_CpIndex");
    pass.SetShader(ArenaShadersPath + "Picking_VS.bin", SHADER_VERTEX, AllPasses);
    pass.SetShader(ArenaShadersPath + "Picking_Index_PS.bin", SHADER_PIXEL, AllPasses);
    // 88 is 64 + 16 + 8. Bit 16 is what parts the passes: CP_INDEX, MAIN and the depth passes
    // exclude it, while DirectPickMask leaves it open, so meshes marked with it can be picked
    // through CP_DIRECT without being drawn by MAIN.
    pass.SetExcludeMask(index ? 88u : DirectPickMask);
    SetPassState(pass, F::ColorWrite, FieldValue(TColorWrite::All));
    SetPassState(pass, F::AlphaMode, AlphaModeBits(TAlphaMode::Test));
    if (index)
        pass.SetStageEnables(1, 0, 0, 0, 0, 0, 0, 0);
    else
        pass.SetStageEnables(0, 0, 0, 0, 0, 0, 0, 0);
    (index ? ArenaIndexTarget : ArenaDirectTarget) = pass.Target;
    scene.EnablePass(name, false);
}

void AddGuiPass(T3D_Scene& scene) {
    // The interface is drawn in 2D, which tests no depth: the target has no depth buffer and is made at
    // the interface space's size, which the composite quad reads whole.
    T3D_RenderPass& gui = *scene.Pass(
        scene.AddPass("GUI", D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN, GuiWidth, GuiHeight, PassTargetSize::AsShown));
    gui.SetClearValues(D3DCLEAR_TARGET, 0, 1.0f);
    gui.CreateScreenQuad(true);
    gui.SetTextureFile(InterfacePath + "Common\\Empty.tga", 0, 1, AllPasses);
    // The landscape shader folder, which the start-up points at "WithoutShadows\" when map shadows are off.
    const std::string& folder = LandscapeShadersPath;
    gui.SetShader(folder + "Screen_VS.bin", SHADER_VERTEX, AllPasses);
    gui.SetShader(folder + "Screen_PS.bin", SHADER_PIXEL, AllPasses);
    SetPassState(gui, F::Filter(0), FieldValue(TTextureFilter::Anisotropic));
    gui.SetDraw2D(true);
}

// Format 0 and size 0 by 0 give this pass no target size of its own, unlike the shadow, picking
// and interface passes; SetArenaViewport sets the rectangle it draws into.
void AddMainPass(T3D_Scene& scene) {
    T3D_RenderPass& main = *scene.Pass(scene.AddPass("MAIN", 0, D3DFMT_D24S8, 0, 0));
    main.SetClearValues(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f);
    UseCameraMatrices(main);
    struct Name {
        int32_t Register;
        int32_t Count;
        const char* Text;
    };
    static constexpr Name vertexNames[] = {
        {0, 4, "Proj"},     {4, 4, "WORLD"},       {8, 1, "_vView"},  {9, 1, "_LightL"},
        {10, 1, "LightO"},  {11, 4, "Inv_Camera"}, {15, 1, "v_Sky"},  {16, 4, "Shadow1"},
        {20, 4, "Shadow2"}, {24, 4, "Shadow3"},    {28, 1, "LightP"},
    };
    for (const Name& n : vertexNames)
        main.SetConstantName(CONSTANT_VERTEX, n.Register, n.Count, n.Text);
    NameJoints(main);
    // "Exposure" and "CameraPos" are named as well, so that the values the scene sets reach the shaders.
    static constexpr Name pixelNames[] = {
        {0, 1, "k_AGSO"},        {2, 1, "k_Time"},        {3, 1, "k_SunPower"},   {4, 1, "k_FogInfo"},
        {5, 1, "color_Fog"},     {6, 1, "color_Light"},   {7, 1, "color_Shadow"}, {8, 1, "k_NormalGloss"},
        {9, 1, "ks_AGSO"},       {10, 1, "k_SREnergy"},   {11, 1, "d_Cascades"},  {12, 1, "Cascad1_XYdZ"},
        {13, 1, "Cascad2_XYdZ"}, {14, 1, "Cascad3_XYdZ"}, {15, 4, "Proj_pixel"},  {19, 1, "clr_Fog_str"},
        {20, 1, "clr_All_str"},  {21, 1, "clr_str"},      {22, 1, "k_Alpha"},     {23, 1, "k_TexAnimation"},
        {24, 1, "k_TextureFX"},  {26, 1, "Exposure"},     {29, 1, "CameraPos"},
    };
    for (const Name& n : pixelNames)
        main.SetConstantName(CONSTANT_PIXEL, n.Register, n.Count, n.Text);
    // The shadow maps are bound by the names of the depth passes, cascade 1 to 3 on stages 3 to 5.
    // Stages 3 to 6 are point filtered below, because a blend of two neighbouring depths belongs
    // to neither surface and would spoil the shadow comparison.
    main.SetTextureFile("1DEPTH", 3, 1, AllPasses);
    main.SetTextureFile("2DEPTH", 4, 1, AllPasses);
    main.SetTextureFile("3DEPTH", 5, 1, AllPasses);
    for (int stage : {0, 1, 2, 7})
        SetPassState(main, F::Filter(stage), FieldValue(TTextureFilter::Anisotropic));
    for (int stage : {3, 4, 5, 6})
        SetPassState(main, F::Filter(stage), FieldValue(TTextureFilter::Point));
    SetPassState(main, F::ColorWrite, FieldValue(TColorWrite::All));
    main.SetExcludeMask(16);
    main.SetDraw2D(false);
}

// Gets no shaders and stays disabled. It serves as the visibility source that CreateArenaScene
// links to CP_INDEX, CP_DIRECT and MAIN, and HandleArenaFrameFlags renders or prepares it on
// demand.
void AddPipePass(T3D_Scene& scene) {
    T3D_RenderPass& pipe = *scene.Pass(scene.AddPass("PIPE", 0, D3DFMT_D24S8, 0, 0));
    UseCameraMatrices(pipe);
    pipe.SetConstantName(CONSTANT_VERTEX, 0, 4, "Proj");
    pipe.SetConstantName(CONSTANT_VERTEX, 4, 4, "WORLD");
    scene.EnablePass("PIPE", false);
}

// These constants are declared with the address of their first float, so the vectors and matrices
// must keep their floats contiguous. Fog, colours and sun power are instead pushed as values
// through SetSceneVector, so changing those fields needs a call to ApplyArenaLighting afterwards.
void BindSceneConstants(T3D_Scene& scene) {
    T3D_ShaderConstant& c = scene.Constants;
    TSceneInfo& s = SceneInfo;
    c.Declare(CONSTANT_VERTEX, 10, "LightO", &s.LightOffset.x, AllPasses);
    c.Declare(CONSTANT_VERTEX, 11, "Inv_Camera", &s.InvCameraMatrix.m[0][0], AllPasses);
    c.Declare(CONSTANT_VERTEX, 15, "v_Sky", &s.SkyVector.x, AllPasses);
    // "Camera" and "Shadow1" share vertex register 16. The name decides which one a pass gets: the
    // depth passes name that register "Camera", MAIN names it "Shadow1".
    c.Declare(CONSTANT_VERTEX, 16, "Camera", &s.CameraMatrix.m[0][0], AllPasses);
    c.Declare(CONSTANT_VERTEX, 16, "Shadow1", &s.Cascades[0].TextureMatrix.m[0][0], AllPasses);
    c.Declare(CONSTANT_VERTEX, 20, "Shadow2", &s.Cascades[1].TextureMatrix.m[0][0], AllPasses);
    c.Declare(CONSTANT_VERTEX, 24, "Shadow3", &s.Cascades[2].TextureMatrix.m[0][0], AllPasses);
    c.Declare(CONSTANT_PIXEL, 29, "CameraPos", &s.CameraPos.x, AllPasses);
}

// Does nothing while there is no ARENA scene, and the value isn't kept for later. Lighting applied
// before CreateArenaScene must therefore be applied again after it.
void SetSceneVector(uint8_t kind, int32_t reg, std::string_view name, float x, float y, float z, float w) {
    if (T3D_Scene* scene = ArenaScene())
        scene->Constants.SetVector4(kind, reg, name, x, y, z, w, AllPasses);
}

void SetSceneVector(uint8_t kind, int32_t reg, std::string_view name, const TVector4& v) {
    SetSceneVector(kind, reg, name, v.x, v.y, v.z, v.w);
}

} // namespace

// Returns nullptr without a device, before the scene is made, or when the stored index now leads
// to a scene of another name. Callers must check the result on each use.
T3D_Scene* ArenaScene() {
    if (!MainRender || sceneIndex < 0)
        return nullptr;
    T3D_Scene* scene = MainRender->Scene_Get(sceneIndex);
    return scene && scene->Name == "ARENA" ? scene : nullptr;
}

// Red is the lowest byte, as in a Windows COLORREF. The default fog colour 0xFFE599 gives x = 0x99
// / 255 = 0.6, y = 0xE5 / 255 = 0.898, z = 1, and w is fixed at 1.
TVector4 ArenaColorVector(int32_t color) {
    const auto c = static_cast<uint32_t>(color);
    return TVector4{static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                    static_cast<float>((c >> 16) & 0xFF) / 255.0f, 1.0f};
}

// Scales the colour so that its largest part becomes 1, keeping the hue and dropping the
// brightness: 0x204080 gives 1, 0.5, 0.25. Black has no largest part to divide by and stays 0, 0,
// 0; w stays 1.
TVector4 ArenaNormalizedColor(int32_t color) {
    TVector4 v = ArenaColorVector(color);
    const float largest = std::max(v.x, std::max(v.y, v.z));
    if (largest > 0.0f) {
        v.x /= largest;
        v.y /= largest;
        v.z /= largest;
    }
    return v;
}

// Swaps red and blue, because Direct3D clear colours hold red in the third byte: 0x112233 becomes
// 0x332211. The top byte, alpha, comes out as 0.
uint32_t ArenaClearColor(int32_t color) {
    const auto c = static_cast<uint32_t>(color);
    return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Writes only to SceneInfo and the frame flags. The colours and fog set here reach the shaders
// when ApplyArenaLighting runs with a scene present.
void ResetArenaSettings() {
    ArenaTextureExt = ".DDS";
    TSceneInfo& s = SceneInfo;
    s.HexFieldObject = -1;
    s.UseShadow = s.UseTestMode = s.UseAlfaTestATOC = s.FixCamera = s.Fog = s.DepthField = 0;
    s.Gamma = 100;
    s.Ambient = 10;
    s.SkyLight = 100;
    s.Occlusion = 100;
    s.DOFDistance = s.DOFWidth = 0;
    s.ZoomInput = 0;
    s.Angle_X = s.Angle_Y = s.Distance = 0.0f;
    s.Target_pos = {0.0f, 0.0f, 0.0f};
    s.NearPlane = 0.1f;
    s.FarPlane = 130.0f;
    s.FogFactor = 1.0f;
    s.FogStart = 15.0f;
    s.FogDistance = 130.0f;
    s.FogStrength = 1.0f;
    s.Eye = {0.0f, 0.0f, -5.0f};
    s.CameraMatrix = MatIdentity();
    s.InvCameraMatrix = MatIdentity();
    MatLookAt(s.ViewMatrix, s.Eye, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    // Must follow the lines that set NearPlane and FarPlane, since the projection is built from
    // them. It works without a scene, as it only fills SceneInfo.
    SetArenaProjection(0, 0);
    s.ShadowBlur = s.SunPower = 0;
    s.LightRotate = 45;
    s.LightHeight = 45;
    // The three ranges join without a gap and together span NearPlane to FarPlane, 0.1 to 130.
    // When a plane or a limit changes, its neighbours here have to change with it, or some depths
    // get no shadow map.
    const float limits[3][2] = {{0.1f, 15.0f}, {15.0f, 45.0f}, {45.0f, 130.0f}};
    for (size_t i = 0; i < 3; ++i) {
        s.Cascades[i].Near = limits[i][0];
        s.Cascades[i].Far = limits[i][1];
    }
    s.BkgColor = 0;
    s.Colorize_Color = s.ColorizeFog_Color = 0;
    s.Colorize_Strength = s.ColorizeFog_Strength = 0;
    s.FogColor = 0xFFE599;
    s.LightColor = 0xFFD49C;
    s.ShadowColor = 0xAAC2FF;
    // Fog keeps its brightness, while the light, shadow and tint colours are reduced to hue. The
    // tints start black and so remain 0.
    s.FogVector = ArenaColorVector(s.FogColor);
    s.LightVector = ArenaNormalizedColor(s.LightColor);
    s.ShadowVector = ArenaNormalizedColor(s.ShadowColor);
    s.ColorizeVector = ArenaNormalizedColor(s.Colorize_Color);
    s.ColorizeFogVector = ArenaNormalizedColor(s.ColorizeFog_Color);
}

// Needs MainRender to exist. Calling it again is harmless to an existing scene: it only takes over
// that scene's index and adds no passes or targets.
void CreateArenaScene() {
    // One arena scene serves the battle, the tent and the story screens: the start-up makes it and the
    // battle window finds it. A second scene of the same name would split the figures looked up by name
    // from the ones found through ArenaScene(), and would lack the viewport the start-up gave the first.
    if (T3D_Scene* existing = MainRender->Scene_Find("ARENA")) {
        sceneIndex = existing->Index;
        return;
    }
    sceneIndex = MainRender->Scene_Add("ARENA");
    T3D_Scene& scene = *MainRender->Scene_Get(sceneIndex);
    // Made at start-up behind the loading screen: the shadow maps, picking and interface targets take
    // memory when a battle, camp or event first draws them.
    scene.TargetsWhenUsed = 1;
    for (int32_t cascade = 0; cascade < 3; ++cascade)
        AddDepthPasses(scene, cascade);
    AddPickingPass(scene, "CP_INDEX", true);
    AddPickingPass(scene, "CP_DIRECT", false);
    AddGuiPass(scene);
    AddMainPass(scene);
    AddPipePass(scene);
    // The passes must have been added by now, because the result of FindPass is used unchecked.
    for (const char* name : {"CP_INDEX", "CP_DIRECT", "MAIN"})
        scene.FindPass(name)->SetSourcePass("PIPE", COPY_VISIBILITY);
    BindSceneConstants(scene);

    const int32_t size = ArenaSceneSettings.PickingSize;
    // The read-back copies of the two pick targets: surfaces the device copies a target into and the
    // battle screen reads one texel of (a render target can be neither); made at the first copy.
    for (int32_t& target : ArenaPickTargets)
        target = MainRender->Texture_CreateTarget(TEXTURE_OFFSCREEN, size, size, 1, D3DFMT_R5G6B5,
                                                  D3DFMT_D24S8, true);
    // Maps clip space to texture space: halves the range, flips y and adds half a texel, which
    // Direct3D 9 needs to hit texel centres. With an edge of 1024, x = -1 becomes 0.5 / 1024 =
    // 0.00049 and x = 1 becomes 1.00049. The lower bound of 1 keeps an edge of 0 from dividing by
    // zero.
    const float edge = static_cast<float>(std::max(ArenaSceneSettings.TexelEdge, 1));
    SceneInfo.TexelMatrix = MatMultiply(MatScaling(0.5f, -0.5f, 1.0f),
                                        MatTranslation(0.5f + 0.5f / edge, 0.5f + 0.5f / edge, 0.0f));
}

// Sends the sun's position and power alone, without redoing the colours and fog. SunPower counts
// in twentieths, so 30 reaches the shader as 1.5.
void SetArenaSunLight() {
    const TSceneInfo& s = SceneInfo;
    if (T3D_Scene* scene = ArenaScene()) {
        const float sun[3] = {s.SunPosition.x, s.SunPosition.y, s.SunPosition.z};
        scene->Constants.SetVector3(CONSTANT_VERTEX, 9, "_LightL", sun, AllPasses);
    }
    SetSceneVector(CONSTANT_PIXEL, 3, "k_SunPower", static_cast<float>(s.SunPower) / 20.0f, 0, 0, 0);
}

// Recomputes the derived vectors in SceneInfo from the plain colours and pushes them to the scene.
// Call it after changing any colour, strength, fog or light setting.
void ApplyArenaLighting() {
    TSceneInfo& s = SceneInfo;
    SetSceneVector(CONSTANT_PIXEL, 3, "k_SunPower", static_cast<float>(s.SunPower) / 20.0f, 0, 0, 0);
    s.FogVector = ArenaColorVector(s.FogColor);
    // The factor is chosen so that its power of 4 * FogDistance is 0.01. For a distance of 130
    // that is 0.01 to the power 1/520, about 0.9912; a longer distance brings it closer to 1.
    if (s.Fog) {
        // A fog distance of 0 or less has no fall-off: the factor is 0.
        s.FogFactor =
            s.FogDistance > 0.0f ? static_cast<float>(PowerF(0.01L, 1.0L / (4.0L * s.FogDistance))) : 0.0f;
        SetSceneVector(CONSTANT_PIXEL, 4, "k_FogInfo", s.FogFactor, s.FogStart, s.FogDistance, s.FogStrength);
        SetSceneVector(CONSTANT_PIXEL, 5, "color_Fog", s.FogVector);
    } else {
        // Without fog the shader gets factor 1 and strength 0, while SceneInfo.FogFactor keeps its
        // last value.
        SetSceneVector(CONSTANT_PIXEL, 4, "k_FogInfo", 1.0f, 50.0f, 100.0f, 0.0f);
        SetSceneVector(CONSTANT_PIXEL, 5, "color_Fog", 1.0f, 1.0f, 1.0f, 0.0f);
    }
    s.LightVector = ArenaNormalizedColor(s.LightColor);
    s.ShadowVector = ArenaNormalizedColor(s.ShadowColor);
    SetSceneVector(CONSTANT_PIXEL, 6, "color_Light", s.LightVector);
    SetSceneVector(CONSTANT_PIXEL, 7, "color_Shadow", s.ShadowVector);
    s.ColorizeFogVector = ArenaNormalizedColor(s.ColorizeFog_Color);
    s.ColorizeVector = ArenaNormalizedColor(s.Colorize_Color);
    const TVector4& fogTint = s.ColorizeFogVector;
    const TVector4& tint = s.ColorizeVector;
    // The fourth part carries the strength in place of the colour's w of 1: a setting of 40
    // arrives as 0.4.
    SetSceneVector(CONSTANT_PIXEL, 19, "clr_Fog_str", fogTint.x, fogTint.y, fogTint.z,
                   static_cast<float>(s.ColorizeFog_Strength) / 100.0f);
    SetSceneVector(CONSTANT_PIXEL, 20, "clr_All_str", tint.x, tint.y, tint.z,
                   static_cast<float>(s.Colorize_Strength) / 100.0f);
    if (T3D_Scene* scene = ArenaScene()) {
        if (T3D_RenderPass* main = scene->FindPass("MAIN"))
            main->SetClearValues(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, ArenaClearColor(s.BkgColor), 1.0f);
        // 81 is 64 + 16 + 1, and 83 adds bit 2. With shadows off, meshes marked 2 are left out of
        // the shadow maps too, but the depth passes themselves stay enabled.
        for (const char* name : {"1DEPTH", "2DEPTH", "3DEPTH"})
            if (T3D_RenderPass* depth = scene->FindPass(name))
                depth->SetExcludeMask(s.UseShadow ? 81u : 83u);
    }
    SetSceneVector(CONSTANT_PIXEL, 9, "ks_AGSO", static_cast<float>(s.Ambient) / 100.0f,
                   static_cast<float>(s.Gamma) / 100.0f, static_cast<float>(s.SkyLight) / 100.0f,
                   static_cast<float>(s.Occlusion) / 100.0f);
    // Overwrites any exposure set earlier by a direct call. The default Gamma of 100 gives 4.
    SetArenaExposure(static_cast<float>(s.Gamma) / 25.0f);
}

// Stored in MAIN's own constants, not the scene's, so no other pass receives it.
void SetArenaExposure(float value) {
    if (T3D_Scene* scene = ArenaScene())
        if (T3D_RenderPass* main = scene->FindPass("MAIN"))
            main->Constants.SetVector4(CONSTANT_PIXEL, 26, "Exposure", value, 0, 0, 0, AllPasses);
}

// Centres a width by height view on the screen and scales the same rectangle to the picking
// targets. On a 1920 by 1080 screen, a 1440 by 1080 view spans x 240 to 1680; with a PickingSize
// of 512 the pick passes get x 64 to 448 and y 0 to 512. Both must describe the same area, or
// picks would miss what is seen.
void SetArenaViewport(int32_t width, int32_t height) {
    T3D_Scene* scene = ArenaScene();
    int32_t screenWidth = 0, screenHeight = 0;
    ScreenSize(screenWidth, screenHeight);
    if (!scene || screenWidth <= 0 || screenHeight <= 0)
        return;
    const int32_t left = (screenWidth - width) / 2;
    const int32_t top = (screenHeight - height) / 2;
    const int32_t right = left + width;
    const int32_t bottom = top + height;
    const int32_t p = ArenaSceneSettings.PickingSize;
    for (const char* name : {"CP_INDEX", "CP_DIRECT"})
        if (T3D_RenderPass* pass = scene->FindPass(name))
            pass->SetTargetRect(left * p / screenWidth, top * p / screenHeight, right * p / screenWidth,
                                bottom * p / screenHeight, "Proj");
    for (const char* name : {"MAIN", "PIPE"})
        if (T3D_RenderPass* pass = scene->FindPass(name))
            pass->SetTargetRect(left, top, right, bottom, "Proj");
    scene->SetViewRects(win32::RECT{0, 0, width, height}, win32::RECT{left, top, right, bottom});
    RefreshPasses = PreparePipe = RenderPipe = true;
}

// The aspect is height over width, 0.5625 at 1920 by 1080. The offset is multiplied in after the
// projection, so it shifts near and far points alike instead of moving the camera; both parts are
// divided by the height, so dx = 54 at 1080 gives 0.05 in clip space.
void SetArenaProjection(int32_t dx, int32_t dy) {
    TSceneInfo& s = SceneInfo;
    int32_t width = 0, height = 0;
    ScreenSize(width, height);
    const float aspect =
        width > 0 && height > 0 ? static_cast<float>(height) / static_cast<float>(width) : 1.0f;
    MatPerspective(s.ProjectionMatrix, FieldOfView, aspect, s.NearPlane, s.FarPlane);
    if ((dx != 0 || dy != 0) && height > 0) {
        const float h = static_cast<float>(height);
        s.ProjectionMatrix = MatMultiply(
            s.ProjectionMatrix, MatTranslation(static_cast<float>(dx) / h, static_cast<float>(dy) / h, 0.0f));
    }
    // RenderPipe is left alone here; only a new viewport or a module reset raises it.
    RefreshPasses = PreparePipe = true;
}

// Without a scene it returns before touching the flags, so pending requests survive until the
// scene exists.
void HandleArenaFrameFlags() {
    T3D_Scene* scene = ArenaScene();
    if (!scene)
        return;
    if (RenderPipe) {
        scene->RenderPassByName("PIPE");
        RenderPipe = false;
    }
    if (RefreshPasses) {
        for (const char* name : {"CP_INDEX", "CP_DIRECT", "1DEPTH", "2DEPTH", "3DEPTH", "MAIN", "PIPE"})
            if (T3D_RenderPass* pass = scene->FindPass(name))
                pass->Invalidate();
        RefreshPasses = false;
    }
    // Comes after the refresh, which invalidates PIPE as well, so when both flags are up PIPE is
    // prepared after its invalidation and not before.
    if (PreparePipe) {
        scene->SortByPass("MAIN");
        if (T3D_RenderPass* pipe = scene->FindPass("PIPE"))
            pipe->Prepare();
        PreparePipe = false;
    }
}

// Forgets the scene and targets without freeing them. ArenaScene() then returns nullptr until
// CreateArenaScene runs again.
void ResetArenaModule() {
    SceneInfo = TSceneInfo{};
    ArenaTextureExt = ".DDS";
    RefreshPasses = PreparePipe = RenderPipe = true;
    ArenaIndexTarget = ArenaDirectTarget = -1;
    ArenaPickTargets = {-1, -1};
    sceneIndex = -1;
}
