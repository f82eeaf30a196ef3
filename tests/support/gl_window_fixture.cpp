/*
 * Opens a real window for each test and draws on it through the Direct3D 9 style device. The
 * window fixture resets the engine modules and creates the window; the render fixture adds a
 * renderer of its own and must destroy it before the window goes. A drawing test calls
 * BeginTargetDraw, draws, calls EndTargetDraw and then reads pixels from Copy, because the target
 * itself is only copied from. Alternatively StartInterfaceRender brings up the main renderer with
 * its interface paths and fonts.
 */
#include "tests/support/gl_window_fixture.h"

#include "engine/main_window.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "render/d3d_check.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/shaders.h"
#include "render/sprite.h"
#include "render/textures.h"
#include "tests/support/module_resets.h"

using namespace d3d9;

namespace {

win32::LRESULT WindowProc(win32::HWND window, win32::UINT message, win32::WPARAM wParam,
                          win32::LPARAM lParam) {
    return win32::DefWindowProc(window, message, wParam, lParam);
}

} // namespace

void GlWindowTest::SetUp() {
    ResetSystemModule();
    ResetD3DCheck();
    ResetRenderDeviceModule();
    ResetMainWindowModule();
    const char* title = testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
    CreateMainWindow(Width, Height, WindowProc, false, title);
    // A failed assertion leaves only this function, so derived fixtures must check HasFatalFailure
    // before they use the window.
    ASSERT_NE(MainWindow, nullptr);
}

void GlWindowTest::TearDown() {
    ResetMainWindowModule();
    ResetD3DCheck();
    ResetSystemModule();
}

void GlRenderTest::SetUp() {
    GlWindowTest::SetUp();
    if (HasFatalFailure())
        return;
    Render = T3D_Render::Create();
    Render->InitDevice(MainWindow, Width, Height, false, 0, 0, D3DFMT_D24S8);
}

void GlRenderTest::TearDown() {
    // What the screens left open lives on this renderer: it goes before the renderer does.
    ResetAllModules();
    // Still null when the window failed to open and SetUp returned early.
    if (Render)
        Render->Destroy();
    GlWindowTest::TearDown();
}

void GlRenderTest::BeginTargetDraw(uint32_t clearColor) {
    Target =
        Render->Texture_CreateTarget(TEXTURE_RENDERTARGET, Width, Height, 1, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    Copy = Render->Texture_CreateTarget(TEXTURE_OFFSCREEN, Width, Height, 1, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    ASSERT_EQ(Render->Device->SetRenderTarget(0, Render->Textures.Get(Target)->Surface), D3D_OK);
    // Without a depth surface the clear below may name only the colour target.
    Render->Device->SetDepthStencilSurface(nullptr);
    ASSERT_EQ(Render->Device->Clear(0, nullptr, D3DCLEAR_TARGET, clearColor, 1.0f, 0), D3D_OK);
    ASSERT_EQ(Render->Device->BeginScene(), D3D_OK);
}

void GlRenderTest::EndTargetDraw() {
    ASSERT_EQ(Render->Device->EndScene(), D3D_OK);
    // The copy comes after EndScene, when the drawing is complete, and fills the offscreen texture
    // that can be read.
    Render->Texture_CopyTarget(Target, Copy);
    ASSERT_EQ(Render->Device->SetRenderTarget(0, Render->BackBuffer), D3D_OK);
}

uint32_t ReadRgb(T3D_Render& render, int32_t texture, int32_t x, int32_t y) {
    uint8_t bytes[4] = {};
    render.Texture_ReadPixel(texture, x, y, bytes);
    // The bytes lie blue first: 33, 22, 11 in hex give 0x112233. The fourth byte, alpha, is
    // dropped.
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16;
}

void DrawSpriteNow(T3D_Render& render, T3D_Sprite& sprite, float x, float y, int32_t alpha) {
    IDirect3DDevice9* device = render.Device;
    render.ApplyRenderState(sprite.States);
    // Set after the sprite's own states so that they cannot turn the depth test back on.
    device->SetRenderState(D3DRS_ZENABLE, 0);
    device->SetVertexDeclaration(render.VertexDeclarations[MESH_SPRITE]);
    const T3D_Shader* vs = render.Shaders.Get(sprite.ShaderFor("GUI", SHADER_VERTEX));
    const T3D_Shader* ps = render.Shaders.Get(sprite.ShaderFor("GUI", SHADER_PIXEL));
    ASSERT_NE(vs, nullptr);
    ASSERT_NE(ps, nullptr);
    device->SetVertexShader(vs->VertexShader);
    device->SetPixelShader(ps->PixelShader);
    for (const T3D_TextureSlot& slot : sprite.Textures) {
        const auto stage = static_cast<DWORD>(slot.Stage);
        device->SetTexture(stage, render.Textures.Get(slot.Texture)->Texture);
        const DWORD address = slot.Clamp ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
        device->SetSamplerState(stage, D3DSAMP_ADDRESSU, address);
        device->SetSamplerState(stage, D3DSAMP_ADDRESSV, address);
    }
    // Fills DrawVertices for this position and alpha, so it must precede the draw that reads them.
    sprite.PrepareDrawVertices(x, y, alpha);
    // Three indices make a triangle, so a quad with 6 indices is drawn as 2.
    ASSERT_EQ(
        device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(sprite.DrawVertices.size()),
                                       static_cast<UINT>(sprite.Indices.size() / 3), sprite.Indices.data(),
                                       D3DFMT_INDEX16, sprite.DrawVertices.data(), sizeof(T3D_SpriteVertex)),
        D3D_OK);
}

void GlWindowTest::StartInterfaceRender(const std::string& gameFolder) {
    AntiAliasing = false;
    StartRender(MainWindow, Width, Height, false);
    GamePath = gameFolder;
    // Each path extends the one before it, so GamePath must be set first, and it needs its
    // trailing separator because none is added here.
    InterfacePath = GamePath + "Interface\\";
    ShadersPath = InterfacePath + "Shaders\\";
    WindowsPath = InterfacePath + "Windows\\";
    LoadFontSet(InterfacePath + "Common\\Fonts\\");
    GuiWidth = Width;
    GuiHeight = Height;
}
