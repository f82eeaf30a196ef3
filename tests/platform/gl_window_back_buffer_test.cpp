// The back buffer drawn straight into the window's own framebuffer: the same picture as a back buffer of
// its own blitted to the window at the present, and a present that only swaps.
#include "tests/platform/gl_device_fixture.h"

#include "platform/d3d9/gl_backend.h"

#include <cstring>

namespace gltest {

namespace {

// Positions in pixels of the back buffer (VC[0] holds the pixel-to-clip scale), a colour and a texture
// coordinate that the derivative shader reads.
struct SceneVertex {
    float X, Y, Z;
    uint32_t Color;
    float U, V;
};

const char SceneVS[] = R"(
out vec4 vColor;
out vec2 vTex;
void main() {
    gl_Position = vec4(inPosition.x * VC[0].x - 1.0, inPosition.y * VC[0].y + 1.0, inPosition.z, 1.0);
    vColor = inColor;
    vTex = inTexCoord.xy;
})";

const char ColourPS[] = R"(
in vec4 vColor;
in vec2 vTex;
void main() { outColor = vColor; })";

// How fast the texture coordinates change toward the next pixel right and the next row down.
const char DerivativePS[] = R"(
in vec4 vColor;
in vec2 vTex;
void main() { outColor = vec4(0.5 + 4.0 * dFdx(vTex.x), 0.5 + 4.0 * dFdy(vTex.y), 0.5 + 4.0 * dFdy(vTex.x), 1.0); })";

class GLWindowBackBufferTest : public GLDeviceTest {
protected:
    // The game's back buffer: no alpha channel, a 24-bit depth and 8-bit stencil surface.
    void SetUp() override { Open(D3DMULTISAMPLE_NONE, D3DFMT_X8R8G8B8); }

    void DrawTriangles(const std::vector<SceneVertex>& vertices, const std::vector<uint16_t>& indices) {
        Device->SetVertexDeclaration(SceneDeclaration);
        ASSERT_EQ(Device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, UINT(vertices.size()),
                                                 UINT(indices.size() / 3), indices.data(), D3DFMT_INDEX16,
                                                 vertices.data(), sizeof(SceneVertex)),
                  D3D_OK);
    }

    // A frame as a renderer draws one: a target texture drawn first and sampled later, then into the
    // back buffer a cleared rectangle, meshes with depth tests and culling whose edges pass through pixel
    // centres (the rasteriser's tie rule decides them), a derivative shader under a scissor rectangle
    // that is not symmetric top to bottom, and the target's texture scaled onto a quad.
    void DrawScene(IDirect3DSurface9* targetSurface, IDirect3DTexture9* target) {
        ASSERT_EQ(Device->BeginScene(), D3D_OK);
        Device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        SetPixelSpace(16, 16);
        ASSERT_EQ(Device->SetRenderTarget(0, targetSurface), D3D_OK);
        ASSERT_EQ(Device->SetDepthStencilSurface(nullptr), D3D_OK);
        ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF202080, 1.0f, 0), D3D_OK);
        Device->SetVertexShader(VertexShaderOf(SceneVS));
        Device->SetPixelShader(PixelShaderOf(ColourPS));
        DrawTriangles(
            {{1, 1, 0, 0xFFFF0000, 0, 0}, {15, 3, 0, 0xFF00FF00, 0, 0}, {4, 15, 0, 0xFFFFFF00, 0, 0}},
            {0, 1, 2});

        SetPixelSpace(Size, Size);
        ASSERT_EQ(Device->SetRenderTarget(0, BackBuffer), D3D_OK);
        ASSERT_EQ(Device->SetDepthStencilSurface(Depth), D3D_OK);
        ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF303030, 1.0f, 0), D3D_OK);
        const D3DRECT cleared{2, 3, 9, 7};
        ASSERT_EQ(Device->Clear(1, &cleared, D3DCLEAR_TARGET, 0xFFC08040, 1.0f, 0), D3D_OK);
        Device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        Device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
        Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        // Clockwise on the screen, drawn; counter-clockwise, culled; a nearer clockwise triangle over the
        // first; corners on whole pixels, so that edges run through pixel centres.
        DrawTriangles({{3, 20, 0.5f, 0xFF00C000, 0, 0},
                       {28, 9, 0.5f, 0xFF00C000, 0, 0},
                       {14, 30, 0.5f, 0xFF00C000, 0, 0},
                       {0, 0, 0.1f, 0xFFFF00FF, 0, 0},
                       {12, 24, 0.1f, 0xFFFF00FF, 0, 0},
                       {24, 12, 0.1f, 0xFFFF00FF, 0, 0},
                       {6, 6, 0.3f, 0xFF8080FF, 0, 0},
                       {22, 14, 0.3f, 0xFF8080FF, 0, 0},
                       {10, 26, 0.3f, 0xFF8080FF, 0, 0}},
                      {0, 1, 2, 3, 4, 5, 6, 7, 8});
        Device->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
        const RECT scissor{5, 2, 27, 13};
        ASSERT_EQ(Device->SetScissorRect(&scissor), D3D_OK);
        Device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        Device->SetPixelShader(PixelShaderOf(DerivativePS));
        DrawTriangles({{0, 0, 0, 0, 0, 0}, {32, 0, 0, 0, 0.25f, 0.05f}, {0, 32, 0, 0, 0.1f, 0.5f}},
                      {0, 1, 2});
        Device->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
        Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        UseSpriteShaders(true);
        Device->SetTexture(0, target);
        Device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        Device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        ASSERT_EQ(DrawSprite(Quad(17 - 0.5f, 16 - 0.5f, 14, 15, 0xFFFFFFFF)), D3D_OK);
        Device->SetTexture(0, nullptr);
        ASSERT_EQ(Device->EndScene(), D3D_OK);
    }

    IDirect3DVertexDeclaration9* SceneDeclaration = nullptr;
};

} // namespace

// The same frame drawn with the back buffer in the window and with a back buffer of its own: the window
// shows the same pixels, and so does the back buffer read before the present. In the window the present
// runs no pixel shader (it only swaps); from a buffer of its own it copies the picture with one.
TEST_F(GLWindowBackBufferTest, TheWindowDrawnDirectlyShowsThePictureABlittedBackBufferShows) {
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                          {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                          D3DDECL_END()};
    ASSERT_EQ(Device->CreateVertexDeclaration(elements, &SceneDeclaration), D3D_OK);
    Owned.push_back(SceneDeclaration);
    IDirect3DSurface9* targetSurface = nullptr;
    IDirect3DTexture9* target = MakeTarget(16, 16, D3DFMT_A8R8G8B8, &targetSurface);
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(Device->EndScene(), D3D_OK);

    std::vector<uint32_t> windows[2];
    std::vector<uint32_t> backBuffers[2];
    for (bool inWindow : {true, false}) {
        SCOPED_TRACE(inWindow ? "the window's framebuffer" : "a back buffer of its own");
        AllowWindowBackBuffer(Device, inWindow);
        D3DPRESENT_PARAMETERS p = Parameters;
        ASSERT_EQ(Device->Reset(&p), D3D_OK);
        ASSERT_EQ(BackBufferIsWindow(Device), inWindow);
        DrawScene(targetSurface, target);
        backBuffers[inWindow] = ReadTarget(BackBuffer);
        ASSERT_TRUE(StartPipelineCounting(Device));
        ASSERT_EQ(Device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        const TPipelineCounts counts = StopPipelineCounting(Device);
        if (counts.PixelShaderRunsKnown) {
            if (inWindow)
                EXPECT_EQ(counts.PixelShaderRuns, 0u);
            else
                EXPECT_GT(counts.PixelShaderRuns, 0u);
        }
        windows[inWindow] = ReadWindowPixels(Device, 0, 0, Size, Size);
        ASSERT_EQ(windows[inWindow].size(), size_t(Size) * Size);
        for (uint32_t& pixel : backBuffers[inWindow])
            pixel |= 0xFF000000; // a back buffer without alpha reads as opaque
        EXPECT_EQ(backBuffers[inWindow], windows[inWindow]);
    }
    size_t differing = 0;
    for (size_t i = 0; i < windows[0].size(); ++i)
        differing += windows[0][i] != windows[1][i] ? 1 : 0;
    EXPECT_EQ(differing, 0u);
    // The picture is the right way up: the cleared rectangle near the top left, the clear colour below.
    EXPECT_EQ(windows[1][size_t(5) * Size + 3], 0xFFC08040u);
    EXPECT_EQ(windows[1][size_t(28) * Size + 5], 0xFF303030u);
}

// A use the window's framebuffer cannot stand for (the back buffer copied by StretchRect, a present of a
// part) gives the back buffer storage of its own with what the window held: nothing drawn is lost.
TEST_F(GLWindowBackBufferTest, ABackBufferThatLeavesTheWindowKeepsItsPicture) {
    ASSERT_TRUE(BackBufferIsWindow(Device));
    const D3DRECT top{0, 0, Size, 8};
    ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 0.25f, 0), D3D_OK);
    ASSERT_EQ(Device->Clear(1, &top, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(Device->EndScene(), D3D_OK);
    ASSERT_EQ(Device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const RECT half{0, 0, Size, Size / 2};
    ASSERT_EQ(Device->Present(&half, &half, nullptr, nullptr), D3D_OK);
    EXPECT_FALSE(BackBufferIsWindow(Device));
    std::vector<uint32_t> back = ReadTarget(BackBuffer);
    ASSERT_EQ(back.size(), size_t(Size) * Size);
    EXPECT_EQ(back[0] | 0xFF000000, 0xFFFF0000u);
    EXPECT_EQ(back[size_t(Size) * Size - 1] | 0xFF000000, 0xFF0000FFu);
    // The depth came along: a quad at depth 0.5 stays behind the cleared 0.25.
    ASSERT_EQ(Device->BeginScene(), D3D_OK);
    Device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    Device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    UseSpriteShaders(false);
    ASSERT_EQ(DrawSprite(Quad(-0.5f, -0.5f, Size, Size, 0xFF00FF00, 0.5f)), D3D_OK);
    ASSERT_EQ(Device->EndScene(), D3D_OK);
    back = ReadTarget(BackBuffer);
    EXPECT_EQ(back[size_t(Size) * Size - 1] | 0xFF000000, 0xFF0000FFu);
    ASSERT_EQ(Device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const std::vector<uint32_t> window = ReadWindowPixels(Device, 0, 0, Size, Size);
    ASSERT_EQ(window.size(), size_t(Size) * Size);
    EXPECT_EQ(window[0], 0xFFFF0000u);
    EXPECT_EQ(window[size_t(Size) * Size - 1], 0xFF0000FFu);
}

} // namespace gltest
