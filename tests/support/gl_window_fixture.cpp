#include "tests/support/gl_window_fixture.h"

#include "engine/main_window.h"
#include "engine/system.h"
#include "render/d3d_check.h"
#include "render/render_device.h"
#include "render/shaders.h"
#include "render/sprite.h"
#include "render/textures.h"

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
    if (Render)
        Render->Destroy();
    GlWindowTest::TearDown();
}

void DrawSpriteNow(T3D_Render& render, T3D_Sprite& sprite, float x, float y, int32_t alpha) {
    IDirect3DDevice9* device = render.Device;
    render.ApplyRenderState(sprite.States);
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
    sprite.PrepareDrawVertices(x, y, alpha);
    ASSERT_EQ(
        device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(sprite.DrawVertices.size()),
                                       static_cast<UINT>(sprite.Indices.size() / 3), sprite.Indices.data(),
                                       D3DFMT_INDEX16, sprite.DrawVertices.data(), sizeof(T3D_SpriteVertex)),
        D3D_OK);
}
