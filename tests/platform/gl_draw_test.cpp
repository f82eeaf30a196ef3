// Drawing on the OpenGL back end: where sprites and meshes land, and the render states that decide it.
#include "tests/platform/gl_device_fixture.h"

#include "platform/d3d9/gl_backend.h"

#include <cstring>
#include <functional>

namespace gltest {

namespace {

constexpr uint32_t Black = 0xFF000000;
constexpr uint32_t Red = 0xFFFF0000;
constexpr uint32_t Green = 0xFF00FF00;
constexpr uint32_t Blue = 0xFF0000FF;

// Counts pixels of a target that differ from expected(x, y), and reports the first.
::testing::AssertionResult PixelsAre(const std::vector<uint32_t>& pixels, UINT width,
                                     const std::function<uint32_t(UINT, UINT)>& expected, int tolerance = 2) {
    for (size_t i = 0; i < pixels.size(); ++i) {
        UINT x = UINT(i % width);
        UINT y = UINT(i / width);
        if (!Near(pixels[i], expected(x, y), tolerance))
            return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex
                                                 << pixels[i] << ", expected " << expected(x, y);
    }
    return ::testing::AssertionSuccess();
}

bool Inside(UINT x, UINT y, UINT left, UINT top, UINT right, UINT bottom) {
    return x >= left && x < right && y >= top && y < bottom;
}

struct MeshVertex {
    float X, Y, Z;
    uint32_t Color;
};

// A quad of mesh vertices in target pixels (pixel edges, so whole pixels are covered).
std::vector<MeshVertex> MeshQuad(float left, float top, float right, float bottom, float z, uint32_t color) {
    return {{left - 0.5f, top - 0.5f, z, color},
            {right - 0.5f, top - 0.5f, z, color},
            {right - 0.5f, bottom - 0.5f, z, color},
            {left - 0.5f, bottom - 0.5f, z, color}};
}

// Corner orders of a quad (top-left, top-right, bottom-right, bottom-left) as seen on the screen.
const std::vector<uint16_t> Clockwise = {0, 1, 2, 0, 2, 3};
const std::vector<uint16_t> CounterClockwise = {0, 2, 1, 0, 3, 2};

} // namespace

// A sprite placed at whole pixels minus half a pixel (as the render pass places them) covers exactly
// its pixels, top rows at the top, in a smaller target texture and in the back buffer alike: its
// pre-transformed vertices are in pixels of whatever target is set.
TEST_F(GLDeviceTest, SpriteAtWholePixelsCoversExactlyItsPixels) {
    IDirect3DSurface9* targetSurface = nullptr;
    ASSERT_NE(MakeTarget(16, 16, D3DFMT_A8R8G8B8, &targetSurface), nullptr);
    UseSpriteShaders(false);
    for (IDirect3DSurface9* target : {targetSurface, BackBuffer}) {
        SCOPED_TRACE(target == BackBuffer ? "back buffer" : "target texture");
        ASSERT_EQ(Device->SetRenderTarget(0, target), D3D_OK);
        ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, Black, 1.0f, 0), D3D_OK);
        auto quad = Quad(3 - 0.5f, 5 - 0.5f, 4, 2, Red);
        auto lower = Quad(10 - 0.5f, 12 - 0.5f, 1, 1, Green);
        quad.insert(quad.end(), lower.begin(), lower.end());
        ASSERT_EQ(DrawSprite(quad), D3D_OK);
        EXPECT_TRUE(PixelsAre(ReadTarget(target), target == BackBuffer ? Size : 16, [](UINT x, UINT y) {
            return Inside(x, y, 3, 5, 7, 7) ? Red : Inside(x, y, 10, 12, 11, 13) ? Green : Black;
        }));
    }
}

class GLMeshTest : public GLDeviceTest {
protected:
    // Draws quads through a vertex and an index buffer, each quad's corners in the given order.
    HRESULT DrawMesh(const std::vector<std::vector<MeshVertex>>& quads, const std::vector<uint16_t>& order) {
        std::vector<MeshVertex> vertices;
        std::vector<uint16_t> indices;
        for (const auto& quad : quads) {
            for (uint16_t corner : order)
                indices.push_back(uint16_t(vertices.size() + corner));
            vertices.insert(vertices.end(), quad.begin(), quad.end());
        }
        IDirect3DVertexBuffer9* vb = nullptr;
        IDirect3DIndexBuffer9* ib = nullptr;
        EXPECT_EQ(Device->CreateVertexBuffer(UINT(vertices.size() * sizeof(MeshVertex)), 0, 0,
                                             D3DPOOL_DEFAULT, &vb, nullptr),
                  D3D_OK);
        EXPECT_EQ(Device->CreateIndexBuffer(UINT(indices.size() * 2), 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib,
                                            nullptr),
                  D3D_OK);
        void* data = nullptr;
        vb->Lock(0, 0, &data, 0);
        std::memcpy(data, vertices.data(), vertices.size() * sizeof(MeshVertex));
        vb->Unlock();
        ib->Lock(0, 0, &data, 0);
        std::memcpy(data, indices.data(), indices.size() * 2);
        ib->Unlock();
        Device->SetVertexDeclaration(MeshDeclaration());
        Device->SetStreamSource(0, vb, 0, sizeof(MeshVertex));
        Device->SetIndices(ib);
        HRESULT hr = Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, UINT(vertices.size()), 0,
                                                  UINT(indices.size() / 3));
        vb->Release();
        ib->Release();
        return hr;
    }

    // Mesh positions are in target pixels of the back buffer's size, with their own depth.
    void UseMeshShaders() {
        Device->SetVertexShader(VertexShaderOf(R"(
out vec4 vColor;
void main() {
    gl_Position = vec4(inPosition.x * VC[0].x - 1.0, inPosition.y * VC[0].y + 1.0, inPosition.z, 1.0);
    vColor = inColor;
})"));
        Device->SetPixelShader(PixelShaderOf("in vec4 vColor;\nvoid main() { outColor = vColor; }"));
    }

    IDirect3DVertexDeclaration9* MeshDeclaration() {
        if (!Declaration) {
            const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                                  {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                                  D3DDECL_END()};
            EXPECT_EQ(Device->CreateVertexDeclaration(elements, &Declaration), D3D_OK);
            Owned.push_back(Declaration);
        }
        return Declaration;
    }

    IDirect3DVertexDeclaration9* Declaration = nullptr;
};

struct StateCase {
    const char* Name;
    std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> States;
    std::vector<std::vector<MeshVertex>> Quads;
    const std::vector<uint16_t>* Order;
    std::function<uint32_t(UINT, UINT)> Expected;
    RECT Scissor{0, 0, 32, 32};
    uint32_t ClearColor = Black;
};

// An indexed mesh drawn into a target texture and into the back buffer lands where the render states
// say: depth test and write, culling by the winding seen on the screen, blending, alpha test, scissor
// and colour writes.
TEST_F(GLMeshTest, IndexedMeshFollowsTheRenderStates) {
    const auto nearRed = MeshQuad(0, 0, 16, 16, 0.2f, Red);
    const auto farGreen = MeshQuad(8, 8, 24, 24, 0.6f, Green);
    const auto overlap = [](uint32_t inOverlap) {
        return [inOverlap](UINT x, UINT y) {
            if (Inside(x, y, 8, 8, 16, 16))
                return inOverlap;
            return Inside(x, y, 0, 0, 16, 16) ? Red : Inside(x, y, 8, 8, 24, 24) ? Green : Black;
        };
    };
    const auto whole = MeshQuad(0, 0, 32, 32, 0.5f, Red);
    const std::vector<StateCase> cases = {
        {"depth test keeps the nearer quad",
         {{D3DRS_ZENABLE, D3DZB_TRUE}, {D3DRS_ZFUNC, D3DCMP_LESSEQUAL}},
         {nearRed, farGreen},
         &Clockwise,
         overlap(Red)},
        {"without a depth test the later quad wins",
         {{D3DRS_ZENABLE, D3DZB_TRUE}, {D3DRS_ZFUNC, D3DCMP_ALWAYS}},
         {nearRed, farGreen},
         &Clockwise,
         overlap(Green)},
        {"without depth writes a far quad is not hidden",
         {{D3DRS_ZENABLE, D3DZB_TRUE}, {D3DRS_ZFUNC, D3DCMP_LESSEQUAL}, {D3DRS_ZWRITEENABLE, 0}},
         {nearRed, farGreen},
         &Clockwise,
         overlap(Green)},
        {"culling counter-clockwise keeps a clockwise quad",
         {{D3DRS_CULLMODE, D3DCULL_CCW}},
         {whole},
         &Clockwise,
         [](UINT, UINT) { return Red; }},
        {"culling clockwise removes a clockwise quad",
         {{D3DRS_CULLMODE, D3DCULL_CW}},
         {whole},
         &Clockwise,
         [](UINT, UINT) { return Black; }},
        {"culling clockwise keeps a counter-clockwise quad",
         {{D3DRS_CULLMODE, D3DCULL_CW}},
         {whole},
         &CounterClockwise,
         [](UINT, UINT) { return Red; }},
        {"source alpha blending mixes with the target",
         {{D3DRS_ALPHABLENDENABLE, 1},
          {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
          {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}},
         {MeshQuad(0, 0, 32, 32, 0.5f, 0x80FF0000)},
         &Clockwise,
         [](UINT, UINT) { return 0xBF80007Fu; },
         RECT{0, 0, 32, 32},
         Blue},
        {"alpha test at 128 drops alpha 127 and keeps 128",
         {{D3DRS_ALPHATESTENABLE, 1}, {D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL}, {D3DRS_ALPHAREF, 128}},
         {MeshQuad(0, 0, 16, 32, 0.5f, 0x7FFF0000), MeshQuad(16, 0, 32, 32, 0.5f, 0x80FF0000)},
         &Clockwise,
         [](UINT x, UINT) { return x < 16 ? Blue : 0x80FF0000u; },
         RECT{0, 0, 32, 32},
         Blue},
        {"scissor keeps drawing inside its rectangle",
         {{D3DRS_SCISSORTESTENABLE, 1}},
         {whole},
         &Clockwise,
         [](UINT x, UINT y) { return Inside(x, y, 4, 6, 12, 10) ? Red : Blue; },
         RECT{4, 6, 12, 10},
         Blue},
        {"colour writes off leave the target alone",
         {{D3DRS_COLORWRITEENABLE, 0}},
         {whole},
         &Clockwise,
         [](UINT, UINT) { return Blue; },
         RECT{0, 0, 32, 32},
         Blue},
    };
    IDirect3DSurface9* targetSurface = nullptr;
    ASSERT_NE(MakeTarget(Size, Size, D3DFMT_A8R8G8B8, &targetSurface), nullptr);
    IDirect3DSurface9* targetDepth = nullptr;
    ASSERT_EQ(Device->CreateDepthStencilSurface(Size, Size, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, 1,
                                                &targetDepth, nullptr),
              D3D_OK);
    Owned.push_back(targetDepth);
    UseMeshShaders();
    for (IDirect3DSurface9* target : {targetSurface, BackBuffer}) {
        ASSERT_EQ(Device->SetRenderTarget(0, target), D3D_OK);
        ASSERT_EQ(Device->SetDepthStencilSurface(target == BackBuffer ? Depth : targetDepth), D3D_OK);
        for (const StateCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) +
                         (target == BackBuffer ? " (back buffer)" : " (target texture)"));
            Device->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
            ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, c.ClearColor, 1.0f, 0),
                      D3D_OK);
            for (auto [state, value] :
                 std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>>{{D3DRS_ZENABLE, D3DZB_FALSE},
                                                                   {D3DRS_ZWRITEENABLE, 1},
                                                                   {D3DRS_CULLMODE, D3DCULL_NONE},
                                                                   {D3DRS_ALPHABLENDENABLE, 0},
                                                                   {D3DRS_ALPHATESTENABLE, 0},
                                                                   {D3DRS_COLORWRITEENABLE, 15}})
                Device->SetRenderState(state, value);
            Device->SetScissorRect(&c.Scissor);
            for (auto [state, value] : c.States)
                Device->SetRenderState(state, value);
            ASSERT_EQ(DrawMesh(c.Quads, *c.Order), D3D_OK);
            EXPECT_TRUE(PixelsAre(ReadTarget(target), Size, c.Expected));
        }
    }
}

// A target drawn in one pass and sampled in the next keeps its top at the top and its left at the left.
TEST_F(GLDeviceTest, TargetSampledInASecondPassKeepsItsOrientation) {
    IDirect3DSurface9* targetSurface = nullptr;
    IDirect3DTexture9* target = MakeTarget(16, 16, D3DFMT_A8R8G8B8, &targetSurface);
    ASSERT_NE(target, nullptr);
    UseSpriteShaders(false);
    ASSERT_EQ(Device->SetRenderTarget(0, targetSurface), D3D_OK);
    Device->Clear(0, nullptr, D3DCLEAR_TARGET, Black, 1.0f, 0);
    ASSERT_EQ(DrawSprite(Quad(-0.5f, -0.5f, 8, 4, Red)), D3D_OK); // the top-left corner, wider than tall

    UseSpriteShaders(true);
    ASSERT_EQ(Device->SetRenderTarget(0, BackBuffer), D3D_OK);
    Device->Clear(0, nullptr, D3DCLEAR_TARGET, Blue, 1.0f, 0);
    Device->SetTexture(0, target);
    ASSERT_EQ(DrawSprite(Quad(-0.5f, -0.5f, 32, 32, 0xFFFFFFFF)), D3D_OK);
    EXPECT_TRUE(PixelsAre(ReadTarget(BackBuffer), Size,
                          [](UINT x, UINT y) { return Inside(x, y, 0, 0, 16, 8) ? Red : Black; }));
}

// Register constants reach the shader whether they are set before or after the shader is bound, and a
// change between two draws shows in the second.
TEST_F(GLDeviceTest, ShaderReceivesRegisterConstants) {
    Device->SetVertexShader(VertexShaderOf(R"(
out vec4 vColor;
void main() { vColor = VC[17]; })"));
    const float vertexColor[4] = {0, 0, 1, 1};
    Device->SetVertexShaderConstantF(17, vertexColor, 1);
    IDirect3DPixelShader9* shader =
        PixelShaderOf("in vec4 vColor;\nvoid main() { outColor = PC[5] + vColor; }");
    const float before[4] = {1, 0, 0, 1};
    Device->SetPixelShaderConstantF(5, before, 1);
    Device->SetPixelShader(shader);
    Device->Clear(0, nullptr, D3DCLEAR_TARGET, Black, 1.0f, 0);
    ASSERT_EQ(DrawSprite(Quad(-0.5f, -0.5f, 16, 32, 0)), D3D_OK);
    const float after[4] = {0, 1, 0, 1};
    Device->SetPixelShaderConstantF(5, after, 1);
    ASSERT_EQ(DrawSprite(Quad(15.5f, -0.5f, 16, 32, 0)), D3D_OK);
    EXPECT_TRUE(PixelsAre(ReadTarget(BackBuffer), Size,
                          [](UINT x, UINT) { return x < 16 ? 0xFFFF00FFu : 0xFF00FFFFu; }));
}

// Once the compiler has let go of what it keeps between compilations, shaders made before it link in
// new pairs, and shaders made after it compile: each draws its own colour.
TEST_F(GLDeviceTest, ShadersMadeBeforeAndAfterTheCompilerIsReleasedDraw) {
    IDirect3DPixelShader9* red = PixelShaderOf("void main() { outColor = vec4(1.0, 0.0, 0.0, 1.0); }");
    IDirect3DPixelShader9* green =
        PixelShaderOf("void main() { outColor = vec4(abs(sin(0.0)), 1.0, 0.0, 1.0); }");
    UseSpriteShaders(false);
    Device->Clear(0, nullptr, D3DCLEAR_TARGET, Black, 1.0f, 0);
    Device->SetPixelShader(red);
    ASSERT_EQ(DrawSprite(Quad(-0.5f, -0.5f, 8, 32, 0)), D3D_OK);
    ReleaseShaderCompiler(Device);
    Device->SetPixelShader(green); // a pair first linked now
    ASSERT_EQ(DrawSprite(Quad(7.5f, -0.5f, 8, 32, 0)), D3D_OK);
    Device->SetPixelShader(
        PixelShaderOf("void main() { outColor = vec4(0.0, 0.0, length(vec2(0.6, 0.8)), 1.0); }"));
    ASSERT_EQ(DrawSprite(Quad(15.5f, -0.5f, 8, 32, 0)), D3D_OK);
    ReleaseShaderCompiler(Device);
    Device->SetPixelShader(red);
    ASSERT_EQ(DrawSprite(Quad(23.5f, -0.5f, 8, 32, 0)), D3D_OK);
    EXPECT_TRUE(PixelsAre(ReadTarget(BackBuffer), Size, [](UINT x, UINT) {
        return x < 8 ? Red : x < 16 ? Green : x < 24 ? Blue : x < 32 ? Red : Black;
    }));
}

// The game's window closed while a loader still hands the main thread the map's set-up: the device goes
// on making shaders and drawing into its back buffer and presents without a window, until the game has
// waited for the loader and ends.
TEST_F(GLDeviceTest, TheDeviceMakesAndDrawsOnceItsWindowIsGone) {
    DestroyTheWindow();
    UseSpriteShaders(false);
    Device->SetPixelShader(PixelShaderOf("void main() { outColor = vec4(0.0, 1.0, 0.0, 1.0); }"));
    ASSERT_EQ(Device->SetRenderTarget(0, BackBuffer), D3D_OK);
    ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, Black, 1.0f, 0), D3D_OK);
    ASSERT_EQ(DrawSprite(Quad(-0.5f, -0.5f, 8, 32, 0)), D3D_OK);
    EXPECT_TRUE(PixelsAre(ReadTarget(BackBuffer), Size, [](UINT x, UINT) { return x < 8 ? Green : Black; }));
    ASSERT_EQ(Device->EndScene(), D3D_OK);
    EXPECT_EQ(Device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_EQ(Device->BeginScene(), D3D_OK);
}

} // namespace gltest

namespace gltest {

// The pipeline counting of the benchmarks: a clear counts the pixels it covers (its rectangles, kept to
// the scissor), a sprite's pixels are shaded once each, and nothing done outside the counting is
// counted.
TEST_F(GLDeviceTest, PipelineCountingCountsClearedAndShadedPixels) {
    UseSpriteShaders(false);
    ASSERT_EQ(Device->SetRenderTarget(0, BackBuffer), D3D_OK);
    ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, Black, 1.0f, 0), D3D_OK);
    ASSERT_TRUE(StartPipelineCounting(Device));
    EXPECT_FALSE(StartPipelineCounting(Device)); // already counting
    ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Black, 1.0f, 0), D3D_OK);
    const D3DRECT rects[] = {{2, 2, 6, 5}, {30, 30, 40, 40}}; // 12 pixels and 4 inside the target
    ASSERT_EQ(Device->Clear(2, rects, D3DCLEAR_TARGET, Black, 1.0f, 0), D3D_OK);
    ASSERT_EQ(Device->SetRenderState(D3DRS_SCISSORTESTENABLE, 1), D3D_OK);
    const RECT scissor{0, 0, 8, 2};
    ASSERT_EQ(Device->SetScissorRect(&scissor), D3D_OK);
    ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, Black, 1.0f, 0), D3D_OK); // 16 pixels
    ASSERT_EQ(Device->SetRenderState(D3DRS_SCISSORTESTENABLE, 0), D3D_OK);
    ASSERT_EQ(DrawSprite(Quad(3 - 0.5f, 5 - 0.5f, 4, 2, Red)), D3D_OK);
    const TPipelineCounts counts = StopPipelineCounting(Device);
    EXPECT_EQ(counts.ClearedPixels, uint64_t{Size * Size + 12 + 4 + 16});
    if (counts.PixelShaderRunsKnown) {
        EXPECT_GE(counts.PixelShaderRuns, uint64_t{8});
        EXPECT_LE(counts.PixelShaderRuns, uint64_t{Size * Size});
    }
    ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, Black, 1.0f, 0), D3D_OK);
    EXPECT_EQ(StopPipelineCounting(Device).ClearedPixels, 0u);
}

} // namespace gltest
