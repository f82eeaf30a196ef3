// The recording device's picture of its last presented frame: the kept clears and pre-transformed draws
// rasterised in software.
#include "platform/d3d9/recording_device.h"
#include "tests/support/step_pictures.h"
#include "tools/writers/picture_files.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

using namespace d3d9;

namespace {

// The background most tests clear to. It differs from the opaque black that an uncleared pixel
// shows, so a lost clear is noticeable, and its equal channels appear as #202020 in the message
// the step picture test expects.
constexpr uint32_t Gray = 0xFF202020u;

// The interface's vertex: a pre-transformed position, one texture coordinate and the colour.
struct Vertex {
    // The order and sizes are the layout the sprite declaration spells out: position at byte 0,
    // texture coordinate at 16, colour at 24, 28 bytes in all. A change here needs the same change
    // in the declaration's offsets; the stride follows through sizeof.
    float X, Y, Z, W, U, V;
    uint32_t Color;
};

// Texel times vertex colour, so a white texel shows the vertex colour itself and the alphas
// multiply as well.
constexpr char SpritePixelShader[] = "outColor = texture(S0, vTexCoord) * vColor;";
constexpr char ColorPixelShader[] = "outColor = vColor;";

// SetUp leaves a scene open with the sprite declaration and shaders bound, so a test can clear and
// draw at once. Present() closes that scene and shows the frame, and only then does Picture() have
// something to rasterise. A test that goes on to another frame must call BeginScene itself.
class RecordingPicture : public testing::Test {
protected:
    void SetUp() override {
        // The backend is installed before Direct3DCreate9 is called and removed only after
        // everything made through it has been released.
        Session = InstallRecordingBackend();
        Session->Logging = false;
        // Without this the device refuses to give a picture, as the test of the missing pictures
        // checks.
        Session->KeepLastFrame = true;
        D3D = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(D3D, nullptr);
        // Only the address is used, as a non-null window handle; no window is created.
        static int window;
        D3DPRESENT_PARAMETERS p;
        p.Windowed = 1;
        // The picture takes this size, so the coordinates in the tests have to stay within 32 x
        // 24.
        p.BackBufferWidth = 32;
        p.BackBufferHeight = 24;
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        ASSERT_EQ(
            D3D->CreateDevice(0, D3DDEVTYPE_HAL, reinterpret_cast<win32::HWND>(&window), 0x44, &p, &Device),
            D3D_OK);
        // POSITIONT marks positions that are already in pixels. That is what lets these draws be
        // rasterised, unlike the POSITION mesh of the vertex shader test.
        const D3DVERTEXELEMENT9 sprite[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
                                            {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                            {0, 24, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                            D3DDECL_END()};
        ASSERT_EQ(Device->CreateVertexDeclaration(sprite, &SpriteDeclaration), D3D_OK);
        // Pre-transformed vertices bypass vertex processing in Direct3D 9, so no sprite test
        // depends on what this shader contains.
        ASSERT_EQ(Device->CreateVertexShader("x", 1, &VertexShader), D3D_OK);
        ASSERT_EQ(Device->CreatePixelShader(SpritePixelShader, sizeof SpritePixelShader, &SpriteShader),
                  D3D_OK);
        ASSERT_EQ(Device->CreatePixelShader(ColorPixelShader, sizeof ColorPixelShader, &ColorShader), D3D_OK);
        Device->SetVertexDeclaration(SpriteDeclaration);
        Device->SetVertexShader(VertexShader);
        Device->SetPixelShader(SpriteShader);
        ASSERT_EQ(Device->BeginScene(), D3D_OK);
    }
    // GoogleTest runs this even when an assertion in SetUp failed. Textures and other device
    // objects go first, then the device, then the interface that created it.
    void TearDown() override {
        for (IDirect3DTexture9* texture : Made)
            texture->Release();
        SafeRelease(SpriteDeclaration);
        SafeRelease(VertexShader);
        SafeRelease(SpriteShader);
        SafeRelease(ColorShader);
        SafeRelease(Device);
        SafeRelease(D3D);
        UninstallRecordingBackend();
    }

    // A managed texture whose rows are given as 32-bit A8R8G8B8 texels, or raw bytes in another format.
    IDirect3DTexture9* Texture(UINT width, UINT height, D3DFORMAT format, const void* bytes, size_t size) {
        // Made owns the returned texture until TearDown, so callers must not release it. A failed
        // creation is recorded as a test failure and gives null.
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(Device->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr),
                  D3D_OK);
        if (texture == nullptr)
            return nullptr;
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        // One copy fills the whole level, so the bytes must be laid out as the locked level is:
        // packed rows, or whole 4 x 4 blocks for the DXT formats.
        std::memcpy(locked.pBits, bytes, size);
        texture->UnlockRect(0);
        Made.push_back(texture);
        return texture;
    }
    IDirect3DTexture9* Texture(UINT width, UINT height, const std::vector<uint32_t>& texels) {
        // Four bytes a texel; the vector must hold width times height of them, row by row from the
        // top.
        return Texture(width, height, D3DFMT_A8R8G8B8, texels.data(), texels.size() * 4);
    }

    // The corners of a quad covering the pixels x..x+width-1, y..y+height-1, as the interface places them
    // (half a pixel up and left), over the whole texture.
    static std::array<Vertex, 4> Quad(float x, float y, float width, float height,
                                      uint32_t color = 0xFFFFFFFFu) {
        // Direct3D 9 puts pixel centres on whole coordinates. A quad at 10 of width 4 then spans
        // 9.5 to 13.5 and covers the centres 10 to 13. The centre of pixel 10 gets u = 0.5 / 4 =
        // 0.125, the middle of the first of four texels, so point sampling never falls on a texel
        // border.
        x -= 0.5f;
        y -= 0.5f;
        return {Vertex{x, y, 0, 1, 0, 0, color}, Vertex{x + width, y, 0, 1, 1, 0, color},
                Vertex{x + width, y + height, 0, 1, 1, 1, color}, Vertex{x, y + height, 0, 1, 0, 1, color}};
    }
    void Draw(const std::array<Vertex, 4>& quad) {
        // Two triangles sharing the diagonal from the top left to the bottom right corner, both
        // wound the same way. The numbers rely on Quad() returning the corners clockwise from the
        // top left.
        static constexpr uint16_t indices[] = {0, 2, 1, 0, 3, 2};
        ASSERT_EQ(Device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16,
                                                 quad.data(), sizeof(Vertex)),
                  D3D_OK);
    }
    // A failed assertion here or in Draw() leaves only the helper; the calling test carries on.
    void Present() {
        ASSERT_EQ(Device->EndScene(), D3D_OK);
        ASSERT_EQ(Device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }
    RecordedFramePicture Picture() {
        RecordedFramePicture picture;
        std::string error;
        // A failure is recorded without ending the test, which is why several tests look at
        // Pixels.empty() before they read a pixel.
        EXPECT_TRUE(Session->Device()->PictureOfLastFrame(picture, error)) << error;
        return picture;
    }
    static uint32_t At(const RecordedFramePicture& picture, UINT x, UINT y) {
        // Rows follow each other from the top: in a picture 32 wide, (10, 5) is element 170. Keep
        // x below Width, since 32 on row 0 would read the first pixel of row 1; at() throws only
        // past the end of the whole picture.
        return picture.Pixels.at(size_t{y} * picture.Width + x);
    }

    std::shared_ptr<RecordingSession> Session;
    // These start as null because TearDown also runs after a SetUp that stopped halfway.
    IDirect3D9* D3D = nullptr;
    IDirect3DDevice9* Device = nullptr;
    IDirect3DVertexDeclaration9* SpriteDeclaration = nullptr;
    IDirect3DVertexShader9* VertexShader = nullptr;
    IDirect3DPixelShader9* SpriteShader = nullptr;
    IDirect3DPixelShader9* ColorShader = nullptr;
    std::vector<IDirect3DTexture9*> Made;
};

// A texel of the 4 x 4 test texture: its column in red, its row in green.
uint32_t TestTexel(UINT x, UINT y) {
    // Each step adds 0x40 from a start of 0x20, so columns and rows 0 to 3 stay within a byte:
    // texel (1, 2) is 0xFF60A011. All sixteen differ, which exposes a shifted, mirrored or
    // transposed image, and the blue of 0x11 keeps them apart from Gray.
    return 0xFF000000u | (x * 0x40 + 0x20) << 16 | (y * 0x40 + 0x20) << 8 | 0x11;
}

TEST_F(RecordingPicture, SpriteTexelsLandWhereTheQuadLiesAndNowhereElse) {
    std::vector<uint32_t> texels;
    for (UINT y = 0; y < 4; ++y)
        for (UINT x = 0; x < 4; ++x)
            texels.push_back(TestTexel(x, y));
    Device->SetTexture(0, Texture(4, 4, texels));
    Device->Clear(0, nullptr, D3DCLEAR_TARGET, Gray, 1.0f, 0);
    Draw(Quad(10, 5, 4, 4));
    Draw(Quad(20, 10, 8, 8)); // twice the size, point sampled: each texel covers 2 x 2 pixels
    Present();

    const RecordedFramePicture picture = Picture();
    ASSERT_EQ(picture.Width, 32u);
    ASSERT_EQ(picture.Height, 24u);
    // The clear is a step of the frame but not a draw, so it is not counted.
    EXPECT_EQ(picture.Draws, 2);
    EXPECT_EQ(picture.ScreenDraws, 2);
    for (UINT y = 0; y < 4; ++y)
        for (UINT x = 0; x < 4; ++x)
            EXPECT_EQ(At(picture, 10 + x, 5 + y), TestTexel(x, y)) << x << "," << y;
    // At column 3 of the quad u is 3.5 / 8 = 0.4375, which is 1.75 texels in and so texel 1, the
    // same as 3 / 2 in whole numbers.
    for (UINT y = 0; y < 8; ++y)
        for (UINT x = 0; x < 8; ++x)
            EXPECT_EQ(At(picture, 20 + x, 10 + y), TestTexel(x / 2, y / 2)) << x << "," << y;
    // The pixels around the quads keep the clear colour.
    for (auto [x, y] :
         {std::pair{9u, 5u}, {14u, 5u}, {10u, 4u}, {13u, 9u}, {19u, 10u}, {28u, 17u}, {27u, 18u}})
        EXPECT_EQ(At(picture, x, y), Gray) << x << "," << y;
}

TEST_F(RecordingPicture, StatesOfTheDrawDecideWhatReachesThePixels) {
    // A white texture of half alpha drawn over a blue clear, the quad covering columns 10 to 13 of row 6.
    struct Case {
        const char* Name;
        // Run after the common states are set, so a case names only what it changes.
        std::function<void(IDirect3DDevice9*)> States;
        uint32_t VertexColor;
        // Two columns are compared because the scissor case splits the quad: 11 lies outside its
        // rectangle and 13 inside. In the other cases both hold the same colour.
        uint32_t Column11;
        uint32_t Column13;
    };
    const Case cases[] = {
        {"opaque: the tinted texel", [](IDirect3DDevice9*) {}, 0xFFFF8000u, 0xFFFF8000u, 0xFFFF8000u},
        {"alpha blended over the clear",
         [](IDirect3DDevice9* d) {
             // The source is red with alpha 0x80. Red becomes 255 * 128 / 255 = 0x80, and the blue
             // clear keeps 255 * 127 / 255 = 0x7F.
             d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
             d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
             d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
         },
         0xFFFF0000u, 0xFF80007Fu, 0xFF80007Fu},
        {"added",
         [](IDirect3DDevice9* d) {
             // With both factors one the source alpha has no effect: full red plus full blue gives
             // magenta.
             d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
             d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
             d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
         },
         0xFFFF0000u, 0xFFFF00FFu, 0xFFFF00FFu},
        {"the maximum takes source and destination without their factors",
         [](IDirect3DDevice9* d) {
             // The zero factors would turn the result black if they were applied. The larger of
             // each channel gives magenta instead.
             d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
             d->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_MAX);
             d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
             d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
         },
         0xFFFF0000u, 0xFFFF00FFu, 0xFFFF00FFu},
        {"alpha test fails",
         [](IDirect3DDevice9* d) {
             // The shaded alpha is 0x80, or 128, which is below the reference of 200, so the pixel
             // is rejected and the blue clear stays.
             d->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
             d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
             d->SetRenderState(D3DRS_ALPHAREF, 200);
         },
         0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu},
        {"scissored to columns 12 and 13",
         [](IDirect3DDevice9* d) {
             d->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
             // The right edge is exclusive: 12 and 13 pass, 14 does not. The rectangle spans the
             // full height so that only columns matter.
             const win32::RECT rect{12, 0, 14, 24};
             d->SetScissorRect(&rect);
         },
         0xFF00FF00u, 0xFF0000FFu, 0xFF00FF00u},
        {"green only written", [](IDirect3DDevice9* d) { d->SetRenderState(D3DRS_COLORWRITEENABLE, 2); },
         0xFFFFFF00u, 0xFF00FFFFu, 0xFF00FFFFu},
        {"a shader without S0: the colour alone",
         [&](IDirect3DDevice9* d) { d->SetPixelShader(ColorShader); }, 0xFF123456u, 0xFF123456u, 0xFF123456u},
    };
    IDirect3DTexture9* halfWhite = Texture(1, 1, {0x80FFFFFFu});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        IDirect3DDevice9* d = Device;
        // Device states outlast a frame, so each one that could leak from the previous case is put
        // back. The blend factors and the scissor rectangle may keep old values, as they do
        // nothing while blending and the scissor test are off.
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        d->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
        d->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
        d->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
        // All four channels. The green-only case narrows this to bit 2, so yellow drawn over the
        // blue clear adds just its green and gives cyan, 0xFF00FFFF.
        d->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
        d->SetPixelShader(SpriteShader);
        d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
        // The opaque case reads the vertex colour's alpha over the texel's: an opaque texel.
        d->SetTexture(0,
                      std::string(c.Name).starts_with("opaque") ? Texture(1, 1, {0xFFFFFFFFu}) : halfWhite);
        // Applied after the clear, which therefore runs under the common states, and after the
        // sprite shader is set, so that the last case can replace it.
        c.States(d);
        Draw(Quad(10, 6, 4, 1, c.VertexColor));
        Present();
        const RecordedFramePicture picture = Picture();
        if (picture.Pixels.empty())
            continue;
        EXPECT_EQ(At(picture, 11, 6), c.Column11);
        EXPECT_EQ(At(picture, 13, 6), c.Column13);
        // The quad spans 9.5 to 13.5, so column 14 must keep the clear colour in every case.
        EXPECT_EQ(At(picture, 14, 6), 0xFF0000FFu) << "right of the quad";
        ASSERT_EQ(d->BeginScene(), D3D_OK);
    }
}

TEST_F(RecordingPicture, TextureFormatsDecodeToTheirColours) {
    struct Case {
        const char* Name;
        D3DFORMAT Format;
        // In memory order, so the 16- and 32-bit formats have their lowest byte first.
        std::vector<uint8_t> Bytes; // a 4 x 4 level
        uint32_t Expected;
    };
    auto repeat = [](std::vector<uint8_t> pixel, size_t times) {
        std::vector<uint8_t> out;
        for (size_t i = 0; i < times; ++i)
            out.insert(out.end(), pixel.begin(), pixel.end());
        return out;
    };
    PixelBlock orange;
    orange.fill({0xFF, 0x82, 0x00, 0xFF});
    std::vector<uint8_t> dxt1;
    for (uint8_t b : EncodeColorBlock(orange, true))
        dxt1.push_back(b);
    PixelBlock halfCyan;
    // Pixels are given as red, green, blue, alpha. The alpha of 0x80 makes the DXT5 case depend on
    // its alpha half too.
    halfCyan.fill({0x00, 0xFF, 0xFF, 0x80});
    std::vector<uint8_t> dxt5;
    // A DXT5 block is eight bytes of alpha followed by eight of colour, so the alpha has to be
    // appended first.
    for (uint8_t b : EncodeAlphaBlock(halfCyan))
        dxt5.push_back(b);
    for (uint8_t b : EncodeColorBlock(halfCyan, false))
        dxt5.push_back(b);
    // The 16-bit entries read as little-endian words: 0x1F, 0xF8 is 0xF81F, with red and blue full
    // and green zero; 0x0F, 0xFF is 0xFF0F, with alpha, red and blue full. The zeros of the DXT
    // entries are never compared, because the loop works out their colours.
    const Case cases[] = {
        {"A8R8G8B8", D3DFMT_A8R8G8B8, repeat({0x56, 0x34, 0x12, 0xFF}, 16), 0xFF123456u},
        {"X8R8G8B8: alpha ignored", D3DFMT_X8R8G8B8, repeat({0x56, 0x34, 0x12, 0x00}, 16), 0xFF123456u},
        {"R5G6B5", D3DFMT_R5G6B5, repeat({0x1F, 0xF8}, 16), 0xFFFF00FFu},
        {"A4R4G4B4", D3DFMT_A4R4G4B4, repeat({0x0F, 0xFF}, 16), 0xFFFF00FFu},
        {"L8", D3DFMT_L8, repeat({0x40}, 16), 0xFF404040u},
        {"DXT1", D3DFMT_DXT1, dxt1, 0},
        {"DXT5", D3DFMT_DXT5, dxt5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        IDirect3DTexture9* texture = Texture(4, 4, c.Format, c.Bytes.data(), c.Bytes.size());
        // The block formats are checked against the decoders of the picture files.
        uint32_t expected = c.Expected;
        if (c.Format == D3DFMT_DXT1 || c.Format == D3DFMT_DXT5) {
            // The colour half starts at byte 8 in DXT5 and at byte 0 in DXT1.
            const PixelBlock decoded = DecodeColorBlock(c.Bytes.data() + (c.Format == D3DFMT_DXT5 ? 8 : 0));
            // A copy receives the DXT5 alpha, while the colours are still read from the block
            // decoded above. For DXT1 the copy keeps the alpha of the colour decoder.
            PixelBlock alpha = decoded;
            if (c.Format == D3DFMT_DXT5)
                DecodeAlphaBlock(c.Bytes.data(), alpha);
            // Element 5 is column 1 of row 1. That is the texel shown at pixel (3, 3), the one
            // compared below, since the quad starts at (2, 2).
            const auto& p = decoded[5];
            // Drawn over black with alpha blending, the picture shows the colour times its alpha.
            const float a = float(alpha[5][3]) / 255.0f;
            // Rounded to the nearest value rather than cut off: a channel of 255 at alpha 128
            // becomes 128.
            auto scaled = [a](uint32_t v) { return static_cast<uint32_t>(std::lround(float(v) * a)); };
            expected = 0xFF000000u | scaled(p[0]) << 16 | scaled(p[1]) << 8 | scaled(p[2]);
            Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
            Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        } else {
            // Blending stays on after a DXT case, so switching it off here keeps the cases
            // independent of their order. It also shows the X8R8G8B8 texel in full although its
            // fourth byte is zero.
            Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        }
        Device->SetTexture(0, texture);
        Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        Draw(Quad(2, 2, 4, 4));
        Present();
        const RecordedFramePicture picture = Picture();
        if (!picture.Pixels.empty()) {
            EXPECT_EQ(At(picture, 3, 3), expected);
        }
        ASSERT_EQ(Device->BeginScene(), D3D_OK);
    }
}

TEST_F(RecordingPicture, TargetDrawnEarlierInTheFrameShowsThroughAScreenQuad) {
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(Device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                    &target, nullptr),
              D3D_OK);
    // TearDown releases the texture with the others; the surface references taken here are
    // released at the end of the test.
    Made.push_back(target);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
    IDirect3DSurface9* backBuffer = nullptr;
    // Fetched before the target is switched, as it is needed to return to the back buffer.
    ASSERT_EQ(Device->GetRenderTarget(0, &backBuffer), D3D_OK);

    // Into the target: green, with a red 2 x 2 sprite in its corner.
    ASSERT_EQ(Device->SetRenderTarget(0, surface), D3D_OK);
    Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
    Device->SetTexture(0, Texture(1, 1, {0xFFFF0000u}));
    Draw(Quad(0, 0, 2, 2));
    // On the screen: black, the target laid over pixels 8..23 by a quad of a vertex and an index buffer.
    ASSERT_EQ(Device->SetRenderTarget(0, backBuffer), D3D_OK);
    Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    // Bound only once the back buffer is the target again, so the texture is never read and drawn
    // into at the same time.
    Device->SetTexture(0, target);
    // The other tests pass their vertices with the draw call; this one takes the path through
    // bound buffers.
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    ASSERT_EQ(Device->CreateVertexBuffer(4 * sizeof(Vertex), 0, 0, D3DPOOL_MANAGED, &vertices, nullptr),
              D3D_OK);
    // Six indices of two bytes.
    ASSERT_EQ(Device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr), D3D_OK);
    void* data = nullptr;
    // The quad is as large as the target, so pixel (8 + i, 8 + j) shows texel (i, j).
    const std::array<Vertex, 4> quad = Quad(8, 8, 16, 16);
    ASSERT_EQ(vertices->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, quad.data(), sizeof quad);
    vertices->Unlock();
    const uint16_t order[] = {0, 2, 1, 0, 3, 2};
    ASSERT_EQ(indices->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, order, sizeof order);
    indices->Unlock();
    Device->SetStreamSource(0, vertices, 0, sizeof(Vertex));
    Device->SetIndices(indices);
    ASSERT_EQ(Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    Present();

    const RecordedFramePicture picture = Picture();
    // Both draws are counted, but only the second went to the back buffer.
    EXPECT_EQ(picture.Draws, 2);
    EXPECT_EQ(picture.ScreenDraws, 1);
    if (!picture.Pixels.empty()) {
        // Pixels (8, 8) and (9, 9) show the red sprite's texels (0, 0) and (1, 1), and (10, 10) is
        // the first green one on the diagonal. Columns 7 and 24 lie just outside the quad and stay
        // black.
        EXPECT_EQ(At(picture, 8, 8), 0xFFFF0000u);
        EXPECT_EQ(At(picture, 9, 9), 0xFFFF0000u);
        EXPECT_EQ(At(picture, 10, 10), 0xFF00FF00u);
        EXPECT_EQ(At(picture, 23, 23), 0xFF00FF00u);
        EXPECT_EQ(At(picture, 7, 8), 0xFF000000u);
        EXPECT_EQ(At(picture, 24, 23), 0xFF000000u);
    }
    vertices->Release();
    indices->Release();
    surface->Release();
    backBuffer->Release();
}

TEST_F(RecordingPicture, DrawsThroughVertexShadersAreLeftOutAndCounted) {
    // A plain POSITION has to pass through the vertex shader before its place on the screen is
    // known.
    const D3DVERTEXELEMENT9 mesh[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(Device->CreateVertexDeclaration(mesh, &declaration), D3D_OK);
    // This clear reaches the back buffer, so there is a picture even though the only draw is left
    // out.
    Device->Clear(0, nullptr, D3DCLEAR_TARGET, Gray, 1.0f, 0);
    Device->SetVertexDeclaration(declaration);
    // Three positions of 12 bytes each. Taken directly as clip coordinates they would cover the
    // centre of the screen, which is why the pixel at (16, 12) is the one checked.
    const float triangle[] = {-1, -1, 0, 1, -1, 0, 0, 1, 0};
    const uint16_t order[] = {0, 1, 2};
    ASSERT_EQ(
        Device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, order, D3DFMT_INDEX16, triangle, 12),
        D3D_OK);
    Present();
    const RecordedFramePicture picture = Picture();
    EXPECT_EQ(picture.ShaderDraws, 1);
    EXPECT_EQ(picture.Draws, 0);
    EXPECT_EQ(At(picture, 16, 12), Gray);
    declaration->Release();
}

TEST_F(RecordingPicture, ManyStepsWithoutAPresentKeepTheNewerOnes) {
    // The clear and five quads make six steps, two more than the limit, so the two oldest are
    // dropped.
    Session->MaxKeptSteps = 4;
    Device->SetTexture(0, Texture(1, 1, {0xFFFFFFFFu}));
    Device->Clear(0, nullptr, D3DCLEAR_TARGET, Gray, 1.0f, 0);
    // The quads start at columns 2, 6, 10, 14 and 18 with gaps of two pixels, so each can be
    // checked by its own pixel.
    for (int i = 0; i < 5; ++i)
        Draw(Quad(2.0f + 4.0f * float(i), 2, 2, 2));
    Present();
    const RecordedFramePicture picture = Picture();
    EXPECT_EQ(picture.DroppedSteps, 2) << "the clear and the first quad";
    EXPECT_EQ(picture.Draws, 4);
    if (!picture.Pixels.empty()) {
        EXPECT_EQ(At(picture, 2, 2), 0xFF000000u) << "the first quad is gone, and the clear with it";
        for (UINT x : {6u, 10u, 14u, 18u})
            EXPECT_EQ(At(picture, x, 2), 0xFFFFFFFFu) << x;
    }
}

TEST_F(RecordingPicture, NoPictureWithoutAKeptPresentedFrameThatReachedTheScreen) {
    RecordedFramePicture picture;
    std::string error;
    // The scene opened by SetUp has not been presented yet.
    EXPECT_FALSE(Session->Device()->PictureOfLastFrame(picture, error));
    EXPECT_NE(error.find("no frame was presented"), std::string::npos) << error;

    // A frame that drew only into another target.
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(Device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                    nullptr),
              D3D_OK);
    Made.push_back(target);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(Device->GetRenderTarget(0, &backBuffer), D3D_OK);
    ASSERT_EQ(Device->SetRenderTarget(0, surface), D3D_OK);
    Device->Clear(0, nullptr, D3DCLEAR_TARGET, Gray, 1.0f, 0);
    // The frame is presented and kept, but its only step went to the texture.
    Present();
    EXPECT_FALSE(Session->Device()->PictureOfLastFrame(picture, error));
    EXPECT_NE(error.find("neither cleared nor drew the back buffer"), std::string::npos) << error;
    ASSERT_EQ(Device->SetRenderTarget(0, backBuffer), D3D_OK);
    surface->Release();
    backBuffer->Release();

    // A frame has been presented by now, so the refusal comes from the switch alone, and the
    // message must name it.
    Session->KeepLastFrame = false;
    EXPECT_FALSE(Session->Device()->PictureOfLastFrame(picture, error));
    EXPECT_NE(error.find("KeepLastFrame"), std::string::npos) << error;
}

TEST_F(RecordingPicture, StepPictureOfOneColourFailsAndADrawnOneIsWritten) {
    Device->Clear(0, nullptr, D3DCLEAR_TARGET, Gray, 1.0f, 0);
    Present();
    // The macro catches the failure reported inside SaveStepPicture and passes only if there is
    // exactly one, non-fatal, containing this text.
    EXPECT_NONFATAL_FAILURE(SaveStepPicture(*Session, "recording_picture", "one_colour"),
                            "is empty: all of it is one colour (#202020)");

    ASSERT_EQ(Device->BeginScene(), D3D_OK);
    Device->Clear(0, nullptr, D3DCLEAR_TARGET, Gray, 1.0f, 0);
    Device->SetTexture(0, Texture(1, 1, {0xFFFFFFFFu}));
    // The square leaves gray around it, so the picture has two colours and is accepted.
    Draw(Quad(4, 4, 8, 8));
    Present();
    const std::string path = SaveStepPicture(*Session, "recording_picture", "white_square");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path, StepPictureFolder("recording_picture") + "/white_square.png");
    std::error_code ec;
    EXPECT_GT(std::filesystem::file_size(path, ec), 0u) << ec.message();
}

} // namespace
