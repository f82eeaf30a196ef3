/*
 * Opens a device on a 32 x 32 window for each test, draws quads with it and copies targets back
 * into plain pixel vectors. Open fills the fixture's members in order and leaves a scene begun, so
 * a test draws at once but must call EndScene before it presents. Shaders, textures and surfaces
 * made through the helpers go into Owned, and TearDown releases them in reverse before it gives up
 * the device and then the window. The helpers note failures with EXPECT and carry on, so a caller
 * can get null or an empty vector back.
 */
#include "tests/platform/gl_device_fixture.h"

#include "platform/win32/sdl_window.h"
#include "platform/win32/window.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

namespace gltest {

using namespace win32;

namespace {

// The device draws into a hidden window of the window layer, as the game's does.
constexpr char TestClass[] = "GLDeviceTests";
// Shared by the whole file, so one fixture has its window open at a time. Null means there is no
// window left for TearDown to destroy.
HWND TestHandle = nullptr;

// The sprite vertices are pre-transformed: the layer places them, the shader passes on the rest.
const char SpriteVS[] = R"(
out vec2 vTex;
out vec4 vColor;
void main() {
    vTex = inTexCoord.xy;
    vColor = inColor;
}
)";

const char ColorPS[] = R"(
in vec2 vTex;
in vec4 vColor;
void main() { outColor = vColor; }
)";

const char TexturedPS[] = R"(
in vec2 vTex;
in vec4 vColor;
void main() { outColor = texture(S0, vTex) * vColor; }
)";

} // namespace

std::vector<SpriteVertex> Quad(float x, float y, float w, float h, uint32_t color, float z) {
    // Texture coordinates run from 0 to 1 across the quad, so a whole texture spans it whatever
    // its size in pixels.
    return {{x, y, z, 1, 0, 0, color},
            {x + w, y, z, 1, 1, 0, color},
            {x + w, y + h, z, 1, 1, 1, color},
            {x, y + h, z, 1, 0, 1, color}};
}

std::vector<uint16_t> QuadIndices(size_t quads) {
    std::vector<uint16_t> indices;
    // Quad 1 gives 4, 6, 5, 4, 7, 6. Sixteen bits reach vertex 65535, so 16384 quads are the limit
    // before the indices wrap.
    for (size_t k = 0; k < quads; ++k)
        for (int corner : {0, 2, 1, 0, 3, 2})
            indices.push_back(uint16_t(4 * k + size_t(corner)));
    return indices;
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
    // Shifts 0, 8, 16 and 24 compare blue, green, red and alpha apart, so 0xFF7F0000 is near
    // 0xFF800000 by one step of red.
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance)
            return false;
    return true;
}

// A failed ASSERT leaves this method at once with the later members still null; TearDown runs even
// then, which is why it checks before it releases.
void GLDeviceTest::Open(D3DMULTISAMPLE_TYPE multiSample, D3DFORMAT backBufferFormat) {
    SetBackend(nullptr);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // The class stays registered from one test to the next, so just the first Open registers it.
    if (!IsClassRegistered(TestClass)) {
        WNDCLASS windowClass;
        windowClass.lpfnWndProc = DefWindowProc;
        windowClass.lpszClassName = TestClass;
        ASSERT_TRUE(RegisterClass(windowClass));
    }
    TestHandle = CreateWindowEx(0, TestClass, "test", WS_POPUP, 0, 0, Size, Size);
    ASSERT_NE(TestHandle, nullptr) << WindowLayerError();
    Window = SdlWindowOf(TestHandle);
    ASSERT_NE(Window, nullptr);
    D3D = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(D3D, nullptr);
    D3DPRESENT_PARAMETERS p;
    p.Windowed = 1;
    p.BackBufferWidth = Size;
    p.BackBufferHeight = Size;
    p.BackBufferFormat = backBufferFormat;
    p.BackBufferCount = 1;
    p.MultiSampleType = multiSample;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = TestHandle;
    p.EnableAutoDepthStencil = 1;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    ASSERT_EQ(D3D->CreateDevice(0, D3DDEVTYPE_HAL, TestHandle, 0x44, &p, &Device), D3D_OK);
    // Copied after CreateDevice, which gets p by pointer, so the copy includes whatever the call
    // wrote into it.
    Parameters = p;
    ASSERT_EQ(Device->GetRenderTarget(0, &BackBuffer), D3D_OK);
    ASSERT_EQ(Device->GetDepthStencilSurface(&Depth), D3D_OK);
    const D3DVERTEXELEMENT9 sprite[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
                                        {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                        {0, 24, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                        D3DDECL_END()};
    ASSERT_EQ(Device->CreateVertexDeclaration(sprite, &SpriteDeclaration), D3D_OK);
    Owned.push_back(SpriteDeclaration);
    // Culling and depth testing start off, so a sprite shows whatever its winding and a later one
    // covers an earlier one.
    Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    SetPixelSpace(Size, Size);
    ASSERT_EQ(Device->BeginScene(), D3D_OK);
}

void GLDeviceTest::DestroyTheWindow() {
    ASSERT_TRUE(DestroyWindow(TestHandle));
    TestHandle = nullptr;
    Window = nullptr;
}

void GLDeviceTest::TearDown() {
    // Last made goes first: MakeTarget pushes a texture and then its surface, so the surface is
    // released before the texture it belongs to.
    for (auto it = Owned.rbegin(); it != Owned.rend(); ++it)
        (*it)->Release();
    SafeRelease(BackBuffer);
    SafeRelease(Depth);
    if (Device) {
        // Release returns the references left. Zero shows that the test leaked none, so the
        // objects above must be let go first.
        EXPECT_EQ(Device->Release(), 0u);
    }
    Device = nullptr;
    SafeRelease(D3D);
    if (TestHandle)
        DestroyWindow(TestHandle);
    TestHandle = nullptr;
    Window = nullptr;
}

IDirect3DVertexShader9* GLDeviceTest::VertexShaderOf(const std::string& text) {
    IDirect3DVertexShader9* shader = nullptr;
    // The length goes along with the text, so the shader is not read up to a terminating null.
    EXPECT_EQ(Device->CreateVertexShader(text.data(), UINT(text.size()), &shader), D3D_OK);
    if (shader)
        Owned.push_back(shader);
    return shader;
}

IDirect3DPixelShader9* GLDeviceTest::PixelShaderOf(const std::string& text) {
    IDirect3DPixelShader9* shader = nullptr;
    EXPECT_EQ(Device->CreatePixelShader(text.data(), UINT(text.size()), &shader), D3D_OK);
    if (shader)
        Owned.push_back(shader);
    return shader;
}

void GLDeviceTest::UseSpriteShaders(bool textured) {
    // Each call compiles a fresh pair, which stays in Owned until tear-down.
    Device->SetVertexShader(VertexShaderOf(SpriteVS));
    Device->SetPixelShader(PixelShaderOf(textured ? TexturedPS : ColorPS));
}

void GLDeviceTest::SetPixelSpace(UINT width, UINT height) {
    // For a width of 32 the factor is 0.0625: pixel 16 becomes 16 * 0.0625 - 1 = 0, the middle of
    // clip space. The negative height factor turns y downwards.
    const float space[4] = {2.0f / float(width), -2.0f / float(height), 0, 0};
    Device->SetVertexShaderConstantF(0, space, 1);
}

HRESULT GLDeviceTest::DrawSprite(const std::vector<SpriteVertex>& vertices) {
    Device->SetVertexDeclaration(SpriteDeclaration);
    // Vertices must come in fours. Eight of them give 12 indices and so 4 triangles.
    std::vector<uint16_t> indices = QuadIndices(vertices.size() / 4);
    return Device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, UINT(vertices.size()),
                                          UINT(indices.size() / 3), indices.data(), D3DFMT_INDEX16,
                                          vertices.data(), sizeof(SpriteVertex));
}

IDirect3DTexture9* GLDeviceTest::MakeTarget(UINT width, UINT height, D3DFORMAT format,
                                            IDirect3DSurface9** surface) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(Device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT,
                                    &texture, nullptr),
              D3D_OK);
    // On this path the caller's surface pointer is left as it was.
    if (!texture)
        return nullptr;
    Owned.push_back(texture);
    EXPECT_EQ(texture->GetSurfaceLevel(0, surface), D3D_OK);
    Owned.push_back(*surface);
    return texture;
}

std::vector<uint32_t> GLDeviceTest::ReadTarget(IDirect3DSurface9* target) {
    D3DSURFACE_DESC desc;
    target->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    // The copy takes the target's own size and format, as GetRenderTargetData needs to fill a
    // system memory surface.
    EXPECT_EQ(Device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                  &copy, nullptr),
              D3D_OK);
    std::vector<uint32_t> pixels;
    if (!copy)
        return pixels;
    EXPECT_EQ(Device->GetRenderTargetData(target, copy), D3D_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (UINT y = 0; y < desc.Height; ++y) {
        // Rows are stepped by the pitch, which may be more than width * 4, while the returned
        // vector is packed without gaps.
        const auto* row = static_cast<const uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch);
        for (UINT x = 0; x < desc.Width; ++x) {
            uint32_t pixel;
            std::memcpy(&pixel, row + size_t(x) * 4, 4);
            pixels.push_back(pixel);
        }
    }
    copy->UnlockRect();
    copy->Release();
    return pixels;
}

} // namespace gltest
