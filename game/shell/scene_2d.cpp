#include "game/shell/scene_2d.h"

#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "render/mesh.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "render/shaders.h"
#include "render/vertex_formats.h"

#include <algorithm>
#include <string>

using namespace d3d9;

namespace {

namespace F = RenderStateField;
constexpr uint32_t AllPasses = 0xFFFFFFFFu;

// The scene constants, read by the passes at draw time.
float SourceSize[4] = {0, 0, 0, 0};
float BlurRadius[4] = {1.2f, 0, 0, 0};

// A screen quad pass: both screen shaders, no culling, no depth test or write, and opaque: the quad
// copies its source over a target just cleared, whatever blending the scene drawn before left on.
void SetScreenPass(T3D_RenderPass& pass, const std::string& pixelShader) {
    pass.SetShader(LandscapeShadersPath + "Screen_VS.bin", SHADER_VERTEX, AllPasses);
    pass.SetShader(LandscapeShadersPath + pixelShader, SHADER_PIXEL, AllPasses);
    pass.SetState(StateMask{F::AlphaMode}, StateValue{AlphaModeBits(TAlphaMode::Opaque)});
    pass.SetState(StateMask{F::Cull}, StateValue{FieldValue(TCullMode::None)});
    pass.SetState(StateMask{F::DepthTest}, StateValue{FieldValue(TDepthTest::Always)});
    pass.SetState(StateMask{F::DepthWrite}, StateValue{FieldValue(TDepthWrite::Off)});
}

} // namespace

TTargetCoords TargetTexCoords(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0)
        return {};
    if (IsPowerOfTwoSize(width) && IsPowerOfTwoSize(height))
        return {};
    const float edge = static_cast<float>(std::max(width, height));
    return {static_cast<float>(width) / edge, static_cast<float>(height) / edge};
}

void ScreenCopyTargetSize(int32_t width, int32_t height, int32_t& targetWidth, int32_t& targetHeight) {
    targetWidth = width;
    targetHeight = height;
    if (width > 0 && height > 0 && (!IsPowerOfTwoSize(width) || !IsPowerOfTwoSize(height)))
        targetWidth = targetHeight = std::max(width, height);
}

void SetPassScreenQuad(T3D_RenderPass& pass, int32_t width, int32_t height, TTargetCoords coords) {
    pass.CreateScreenQuad(false);
    const float w = static_cast<float>(width) - 0.5f;
    const float h = static_cast<float>(height) - 0.5f;
    pass.QuadVertices = {{-0.5f, -0.5f, 1.0f, 1.0f, 0.0f, 0.0f, 0xFFFFFFFFu},
                         {w, -0.5f, 1.0f, 1.0f, coords.U, 0.0f, 0xFFFFFFFFu},
                         {w, h, 1.0f, 1.0f, coords.U, coords.V, 0xFFFFFFFFu},
                         {-0.5f, h, 1.0f, 1.0f, 0.0f, coords.V, 0xFFFFFFFFu}};
    // Made again from the new corners on the main thread; elsewhere the first draw makes them.
    if (pass.Owner->OnMainThread())
        pass.CreateQuadBuffers();
    else
        pass.ReleaseQuadBuffers();
}

int32_t Create2DScene(T3D_Render& render, int32_t screenWidth, int32_t screenHeight, int32_t blurSource) {
    const int32_t index = render.Scene_Add("2D");
    T3D_Scene& scene = *render.Scene_Get(index);
    const TTargetCoords windowCoords = TargetTexCoords(screenWidth, screenHeight);

    // The blurred picture of the source: the picture the screens draw behind their dialogs.
    // Its quad tests no depth: the target has no depth buffer. The pass starts switched off: its target
    // takes memory when a screen first blurs (until then the interface pass reads it as transparent black).
    scene.TargetsWhenUsed = 1;
    T3D_RenderPass& blur =
        *scene.Pass(scene.AddPass("BLUR", D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN, screenWidth, screenHeight));
    scene.TargetsWhenUsed = 0;
    blur.SetClearValues(D3DCLEAR_TARGET, 0xFF000000u, 1.0f);
    SetScreenPass(blur, "Blur_PS.bin");
    blur.SetConstantName(CONSTANT_PIXEL, 0, 1, "Source_Size");
    blur.SetConstantName(CONSTANT_PIXEL, 1, 1, "Blur_Radius");
    SetPassScreenQuad(blur, screenWidth, screenHeight, windowCoords);
    if (blurSource >= 0)
        blur.SetTexture(blurSource, 0, 1, AllPasses);
    scene.EnablePass("BLUR", false);

    if (GuiScaled) {
        // 2D drawing tests no depth: no depth buffer; the target is made at the interface space's size,
        // which "MAIN" reads whole.
        T3D_RenderPass& gui = *scene.Pass(scene.AddPass("GUI", D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN, GuiWidth,
                                                        GuiHeight, PassTargetSize::AsShown));
        gui.SetClearValues(D3DCLEAR_TARGET, 0xFF000000u, 1.0f);
        SetScreenPass(gui, "Screen_PS.bin");
        gui.SetTexture(blur.Target, 0, 1, AllPasses);
        gui.SetState(StateMask{F::Filter(0)}, StateValue{FieldValue(TTextureFilter::Linear)});
        SetPassScreenQuad(gui, GuiWidth, GuiHeight, windowCoords);
        gui.SetDraw2D(true);
    }

    T3D_RenderPass& main = *scene.Pass(scene.AddPass("MAIN", 0, 0, 0, 0));
    // Nothing it draws tests depth: the frame's depth buffer is left to the scenes that test it.
    main.SetClearValues(D3DCLEAR_TARGET, 0xFF000000u, 1.0f);
    SetScreenPass(main, "Screen_PS.bin");
    // The target itself, not a file of the pass's name that the working folder may hold.
    main.SetTexture(GuiScaled ? scene.FindPass("GUI")->Target : blur.Target, 0, 1, AllPasses);
    main.SetState(StateMask{F::Filter(0)}, StateValue{FieldValue(TTextureFilter::Anisotropic)});
    SetPassScreenQuad(main, screenWidth, screenHeight, GuiScaled ? GuiTargetCoords : windowCoords);
    main.SetDraw2D(!GuiScaled);

    SourceSize[0] = static_cast<float>(screenWidth);
    scene.Constants.Declare(CONSTANT_PIXEL, 0, "Source_Size", SourceSize, AllPasses);
    scene.Constants.Declare(CONSTANT_PIXEL, 1, "Blur_Radius", BlurRadius, AllPasses);
    return index;
}

int32_t BlurSourceTexture(const T3D_Scene& scene) {
    const T3D_RenderPass* blur = scene.FindPass("BLUR");
    if (blur == nullptr)
        return -1;
    for (const T3D_PassTexture& texture : blur->Textures)
        if (texture.Stage == 0)
            return texture.Texture;
    return -1;
}

namespace {

// A screen quad mesh of that name whose corners lie at depth z, showing the top-left share of a texture.
int32_t AddScreenQuadMesh(T3D_Render& render, std::string_view name, int32_t screenWidth,
                          int32_t screenHeight, float z, TTargetCoords coords) {
    const int32_t index = render.Mesh_Add(MESH_SPRITE, name, 1);
    T3D_Mesh& mesh = *render.Mesh_Get(index);
    const float w = static_cast<float>(screenWidth) - 0.5f;
    const float h = static_cast<float>(screenHeight) - 0.5f;
    const float corners[4][4] = {
        {-0.5f, -0.5f, 0, 0}, {w, -0.5f, coords.U, 0}, {w, h, coords.U, coords.V}, {-0.5f, h, 0, coords.V}};
    T3D_VertexArray vertices(4, ZeroInputVertex());
    for (size_t i = 0; i < 4; ++i) {
        vertices[i].Position = {corners[i][0], corners[i][1], z};
        vertices[i].TexCoord0 = {corners[i][2], corners[i][3]};
        vertices[i].Color = 0xFFFFFFFFu;
    }
    mesh.ImportGeometry(vertices, {0, 2, 1, 0, 3, 2});
    mesh.Update(true);
    return index;
}

} // namespace

int32_t CreateGuiQuadMesh(T3D_Render& render, int32_t screenWidth, int32_t screenHeight) {
    // The far quad lies behind everything a scene draws (a backdrop); the near one in front of it, so
    // that a pass which tests depth for all its meshes still lets the interface over the scene.
    const int32_t far = AddScreenQuadMesh(render, "GUI_Quad_Mesh", screenWidth, screenHeight, 1.0f,
                                          TargetTexCoords(GuiWidth, GuiHeight));
    AddScreenQuadMesh(render, GuiQuadNearMeshName, screenWidth, screenHeight, 0.0f, GuiTargetCoords);
    return far;
}
