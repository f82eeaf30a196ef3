// Resources and results of the OpenGL back end: texture formats, vertex formats, mip-maps,
// presentation and the failures that become result codes.
#include "platform/d3d9/gl_backend.h"
#include "platform/d3d9/shader_log.h"
#include "tests/platform/depth_texture_cases.h"
#include "tests/platform/gl_device_fixture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

namespace gltest {

namespace {

constexpr uint32_t Red = 0xFFFF0000;

uint32_t Argb(int a, int r, int g, int b) {
    // The casts make the channels unsigned, so an alpha of 128 or more can move into the top byte
    // without touching a sign bit.
    return D3DCOLOR_ARGB(uint32_t(a), uint32_t(r), uint32_t(g), uint32_t(b));
}

int Scale(double value) {
    // Matches how a normalised channel is stored: 0.5 * 255 = 127.5 rounds to 128, and values
    // outside 0 to 1 are clamped first.
    return int(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

void Put16(uint8_t* p, uint16_t v) {
    // Copying bytes works at any address, so p need not be aligned for a 16-bit value.
    std::memcpy(p, &v, 2);
}

void PutFloat(uint8_t* p, float v) {
    std::memcpy(p, &v, 4);
}

// Halves of the quarter steps 0, 0.25, 0.5, 0.75 and of 1.0.
uint16_t Half(int quarters) {
    // Indexed by quarters from 0 to 4, with no range check; Half(4) is 1.0.
    static constexpr uint16_t values[] = {0x0000, 0x3400, 0x3800, 0x3A00, 0x3C00};
    return values[quarters];
}

// A 4x4 block whose colour half picks red (index 0) for x < 2 and blue (index 1) elsewhere.
void ColorBlock(uint8_t* block) {
    // The two end colours are 5:6:5 values, full red and full blue. Red is the larger number,
    // which in DXT1 selects the mode of four opaque colours.
    Put16(block, 0xF800);
    Put16(block + 2, 0x001F);
    // Two bits per texel, the leftmost texel in the lowest bits: 0x50 is 01 01 00 00 in binary.
    for (int row = 0; row < 4; ++row)
        block[4 + row] = 0x50; // x = 0, 1 index 0; x = 2, 3 index 1
}

// One format's texel pattern and what it should look like once drawn. Expected is the colour in
// the A8R8G8B8 target, not in the format itself, so it also fixes what a channel the format lacks
// reads as.
struct FormatCase {
    const char* Name;
    D3DFORMAT Format;
    // Fills the whole 4x4 level (rows of the format's pitch).
    std::function<void(uint8_t* level, int pitch)> Fill;
    std::function<uint32_t(int x, int y)> Expected;
};

void EachTexel(uint8_t* level, int pitch, int bytes, const std::function<void(uint8_t*, int, int)>& put) {
    // The pitch counts bytes, so rows with padding are filled in the right place. It suits formats
    // with whole bytes per texel; the block formats write their blocks themselves.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            put(level + y * pitch + x * bytes, x, y);
}

// Patterns change with x and y wherever the format has room, so swapped axes or channels show up.
// Channels a format lacks are expected as full: R16F and R32F read back with green, blue and alpha
// at 255, while L8 repeats its value in red, green and blue.
std::vector<FormatCase> FormatCases() {
    auto dxtColor = [](int x) { return x < 2 ? Argb(255, 255, 0, 0) : Argb(255, 0, 0, 255); };
    return {
        {"A8R8G8B8", D3DFMT_A8R8G8B8,
         [](uint8_t* l, int pitch) {
             EachTexel(l, pitch, 4, [](uint8_t* t, int x, int y) {
                 // Memory holds blue, green, red, alpha, the reverse of the format's name. Texel
                 // (3, 1) is 120, 40, 200, 225.
                 t[0] = uint8_t(x * 40), t[1] = uint8_t(y * 40), t[2] = 200, t[3] = uint8_t(255 - x * 10);
             });
         },
         [](int x, int y) { return Argb(255 - x * 10, 200, y * 40, x * 40); }},
        {"X8R8G8B8", D3DFMT_X8R8G8B8,
         [](uint8_t* l, int pitch) {
             EachTexel(l, pitch, 4, [](uint8_t* t, int x, int y) {
                 // The fourth byte is 0 although alpha 255 is expected, so a back end that took it
                 // for alpha would fail here.
                 t[0] = uint8_t(x * 40), t[1] = uint8_t(y * 40), t[2] = 90, t[3] = 0;
             });
         },
         [](int x, int y) { return Argb(255, 90, y * 40, x * 40); }},
        {"L8", D3DFMT_L8,
         [](uint8_t* l, int pitch) {
             // Gives each of the 16 texels its own value, from 0 up to 183.
             EachTexel(l, pitch, 1, [](uint8_t* t, int x, int y) { t[0] = uint8_t(x * 60 + y); });
         },
         [](int x, int y) { return Argb(255, x * 60 + y, x * 60 + y, x * 60 + y); }},
        {"R5G6B5", D3DFMT_R5G6B5,
         [](uint8_t* l, int pitch) {
             EachTexel(l, pitch, 2, [](uint8_t* t, int x, int y) {
                 // Red takes 5 bits, green 6 and blue 5. At x = 1 red is 8 of 31, which Scale
                 // turns into 66; blue is full at 31.
                 Put16(t, uint16_t((x * 8) << 11 | (y * 16) << 5 | 31));
             });
         },
         [](int x, int y) { return Argb(255, Scale(x * 8 / 31.0), Scale(y * 16 / 63.0), 255); }},
        {"A16B16G16R16", D3DFMT_A16B16G16R16,
         [](uint8_t* l, int pitch) {
             EachTexel(l, pitch, 8, [](uint8_t* t, int x, int y) {
                 // Red is the first word here, unlike the 8-bit formats. At x = 1 it is 0x4000,
                 // about 0.25, read back as 64; alpha 0x8000 comes back as 128.
                 Put16(t, uint16_t(x * 0x4000)), Put16(t + 2, uint16_t(y * 0x4000)), Put16(t + 4, 0xFFFF),
                     Put16(t + 6, 0x8000);
             });
         },
         [](int x, int y) {
             return Argb(128, Scale(x * 0x4000 / 65535.0), Scale(y * 0x4000 / 65535.0), 255);
         }},
        {"R16F", D3DFMT_R16F,
         [](uint8_t* l, int pitch) {
             EachTexel(l, pitch, 2, [](uint8_t* t, int x, int) { Put16(t, Half(x)); });
         },
         [](int x, int) { return Argb(255, Scale(x / 4.0), 255, 255); }},
        {"A16B16G16R16F", D3DFMT_A16B16G16R16F,
         [](uint8_t* l, int pitch) {
             EachTexel(l, pitch, 8, [](uint8_t* t, int x, int y) {
                 // Blue is 1.0 and alpha 0.5, so alpha reads back as 128, while red and green
                 // climb in quarters.
                 Put16(t, Half(x)), Put16(t + 2, Half(y)), Put16(t + 4, Half(4)), Put16(t + 6, Half(2));
             });
         },
         [](int x, int y) { return Argb(128, Scale(x / 4.0), Scale(y / 4.0), 255); }},
        {"R32F", D3DFMT_R32F,
         [](uint8_t* l, int pitch) {
             // The largest sum is 6, so values stay at or below 0.75 and the target's clamping
             // cannot hide an error.
             EachTexel(l, pitch, 4, [](uint8_t* t, int x, int y) { PutFloat(t, float(x + y) / 8.0f); });
         },
         [](int x, int y) { return Argb(255, Scale((x + y) / 8.0), 255, 255); }},
        {"A32B32G32R32F", D3DFMT_A32B32G32R32F,
         [](uint8_t* l, int pitch) {
             EachTexel(l, pitch, 16, [](uint8_t* t, int x, int y) {
                 PutFloat(t, x / 4.0f), PutFloat(t + 4, y / 4.0f), PutFloat(t + 8, 0.0f),
                     PutFloat(t + 12, 1.0f);
             });
         },
         [](int x, int y) { return Argb(255, Scale(x / 4.0), Scale(y / 4.0), 0); }},
        {"DXT1", D3DFMT_DXT1, [](uint8_t* l, int) { ColorBlock(l); },
         [=](int x, int) { return dxtColor(x); }},
        {"DXT3", D3DFMT_DXT3,
         [](uint8_t* l, int) {
             for (int y = 0; y < 4; ++y)
                 Put16(l + 2 * y, uint16_t(0x1111 * (y * 5))); // explicit alpha y * 5 of 15
             ColorBlock(l + 8);
         },
         [=](int x, int y) { return (dxtColor(x) & 0xFFFFFF) | uint32_t(y * 85) << 24; }},
        {"DXT5", D3DFMT_DXT5,
         [](uint8_t* l, int) {
             // With the first alpha above the second, a DXT5 block interpolates the other six; the
             // pattern picks just the two ends, so no rounding enters.
             l[0] = 255; // alpha 0
             l[1] = 0;   // alpha 1
             uint64_t bits = 0;
             // Each texel takes three bits, so 16 texels fill 48 bits. Row 1 is texels 4 to 7,
             // whose index 1 lands at bits 12, 15, 18 and 21.
             for (int i = 0; i < 16; ++i)
                 bits |= uint64_t((i / 4) % 2) << (3 * i); // odd rows alpha 1
             // The 48 bits are stored as six bytes, lowest first, between the two alphas and the
             // colour half at byte 8.
             for (int b = 0; b < 6; ++b)
                 l[2 + b] = uint8_t(bits >> (8 * b));
             ColorBlock(l + 8);
         },
         [=](int x, int y) { return (dxtColor(x) & 0xFFFFFF) | (y % 2 ? 0u : 0xFF000000u); }},
    };
}

} // namespace

// Each texture format, filled through a lock in Direct3D's byte layout and drawn texel for pixel,
// reads back with the texels' colours in their places.
TEST_F(GLDeviceTest, UploadsOfEachFormatReadBackRight) {
    IDirect3DSurface9* target = nullptr;
    // The target is as large as the textures, so a quad over all of it puts one texel on each
    // pixel.
    ASSERT_NE(MakeTarget(4, 4, D3DFMT_A8R8G8B8, &target), nullptr);
    ASSERT_EQ(Device->SetRenderTarget(0, target), D3D_OK);
    UseSpriteShaders(true);
    for (const FormatCase& c : FormatCases()) {
        SCOPED_TRACE(c.Name);
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(Device->CreateTexture(4, 4, 1, 0, c.Format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        // The pointer and pitch hold just until UnlockRect, so the level is filled in between.
        c.Fill(static_cast<uint8_t*>(locked.pBits), locked.Pitch);
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
        Device->SetTexture(0, texture);
        // Cleared for each format, so the picture of the format before cannot pass for this one.
        Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        // White vertices leave the texture's colours unchanged by the shader's multiplication. The
        // offset of half a pixel puts texel centres on pixel centres.
        ASSERT_EQ(DrawSprite(Quad(-0.5f, -0.5f, 4, 4, 0xFFFFFFFF)), D3D_OK);
        std::vector<uint32_t> pixels = ReadTarget(target);
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(Near(pixels[size_t(i)], c.Expected(i % 4, i / 4)))
                << "texel " << i % 4 << "," << i / 4 << ": " << std::hex << pixels[size_t(i)] << " expected "
                << c.Expected(i % 4, i / 4);
        // Unbound first, so stage 0 no longer refers to the texture when the test gives up its
        // reference.
        Device->SetTexture(0, nullptr);
        texture->Release();
    }
}

// The device lets its copy of an uploaded level go: a later lock gets the level's bytes back from GL, so a
// lock that changes a part keeps the rest, in every format.
TEST_F(GLDeviceTest, ALockAfterTheUploadSeesTheTexelsLeftByTheLast) {
    IDirect3DSurface9* target = nullptr;
    ASSERT_NE(MakeTarget(4, 4, D3DFMT_A8R8G8B8, &target), nullptr);
    ASSERT_EQ(Device->SetRenderTarget(0, target), D3D_OK);
    UseSpriteShaders(true);
    // Each format goes through three locks: one fills the level, one reads it back, and one asks
    // for write access but changes nothing. The draw at the end shows whether the bytes survived
    // the last upload.
    for (const FormatCase& c : FormatCases()) {
        SCOPED_TRACE(c.Name);
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(Device->CreateTexture(4, 4, 1, 0, c.Format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        c.Fill(static_cast<uint8_t*>(locked.pBits), locked.Pitch);
        // A 4x4 level is one row of blocks in the DXT formats and four rows of texels in the
        // others. With a pitch of 16, A8R8G8B8 holds 64 bytes.
        const size_t bytes =
            size_t(locked.Pitch) * (c.Format >= D3DFMT_DXT1 && c.Format <= D3DFMT_DXT5 ? 1 : 4);
        // Copied before the unlock, after which the locked pointer may no longer be read.
        const std::vector<uint8_t> written(static_cast<uint8_t*>(locked.pBits),
                                           static_cast<uint8_t*>(locked.pBits) + bytes);
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
        // Read only: the bytes as they were written (the unused byte of X8R8G8B8 aside).
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (size_t i = 0; i < bytes; ++i) {
            // The fourth byte of each X8R8G8B8 texel is compared with itself, as that format gives
            // it no meaning to preserve.
            const bool unused = c.Format == D3DFMT_X8R8G8B8 && i % 4 == 3;
            EXPECT_EQ(unused ? written[i] : static_cast<uint8_t*>(locked.pBits)[i], written[i])
                << "byte " << i;
        }
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
        // A lock that writes nothing new sends the same picture.
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        // No byte was touched, so what goes up again is what the lock fetched; a lock that handed
        // out blank memory would spoil the picture drawn next.
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
        Device->SetTexture(0, texture);
        Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        ASSERT_EQ(DrawSprite(Quad(-0.5f, -0.5f, 4, 4, 0xFFFFFFFF)), D3D_OK);
        std::vector<uint32_t> pixels = ReadTarget(target);
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(Near(pixels[size_t(i)], c.Expected(i % 4, i / 4)))
                << "texel " << i % 4 << "," << i / 4 << ": " << std::hex << pixels[size_t(i)];
        Device->SetTexture(0, nullptr);
        texture->Release();
    }
}

// A texture with automatic mip-maps shows its colour at a level far below the one that was filled; a
// block-compressed one, whose chain cannot be generated, keeps showing its one level.
TEST_F(GLDeviceTest, AutomaticMipMapsFollowTheUpload) {
    // A 16 x 16 texture of a single colour, so a correct mip level has the same colour as the
    // level that was filled.
    struct Case {
        const char* Name;
        D3DFORMAT Format;
        uint32_t Expected;
        std::function<void(uint8_t*, int pitch)> Fill;
    };
    const Case cases[] = {
        {"A8R8G8B8", D3DFMT_A8R8G8B8, 0xFF20C040,
         [](uint8_t* l, int pitch) {
             for (int y = 0; y < 16; ++y)
                 for (int x = 0; x < 16; ++x) {
                     const uint32_t color = 0xFF20C040;
                     // The colour is copied as a whole 32-bit value, whose bytes on a
                     // little-endian machine lie in the format's order: blue, green, red, alpha.
                     std::memcpy(l + y * pitch + x * 4, &color, 4);
                 }
         }},
        {"DXT1", D3DFMT_DXT1, 0xFFFF0000,
         [](uint8_t* l, int pitch) {
             // Sixteen texels make four blocks each way, at 8 bytes a block. The pitch steps a row
             // of blocks: block 2 of row 1 starts at pitch + 16.
             for (int row = 0; row < 4; ++row)
                 for (int block = 0; block < 4; ++block) {
                     uint8_t* b = l + row * pitch + block * 8;
                     Put16(b, 0xF800); // red, every texel of colour 0
                     Put16(b + 2, 0);
                     std::memset(b + 4, 0, 4);
                 }
         }},
    };
    // Mip filtering is off by default in Direct3D 9, and then level 0 would be sampled at any size
    // and the test would prove nothing.
    Device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    UseSpriteShaders(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(Device->CreateTexture(16, 16, 0, D3DUSAGE_AUTOGENMIPMAP, c.Format, D3DPOOL_MANAGED,
                                        &texture, nullptr),
                  D3D_OK);
        // Left to tear-down instead of released in the loop, because the texture stays bound to
        // stage 0 after the draw.
        Owned.push_back(texture);
        // Level count 0 asks for a full chain, but with automatic generation just the top level is
        // open to the caller.
        EXPECT_EQ(texture->GetLevelCount(), 1u);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        c.Fill(static_cast<uint8_t*>(locked.pBits), locked.Pitch);
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
        Device->SetTexture(0, texture);
        Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        ASSERT_EQ(DrawSprite(Quad(-0.5f, -0.5f, 2, 2, 0xFFFFFFFF)), D3D_OK); // 16 texels on 2 pixels: level 3
        // In GL a texture whose mip chain is incomplete samples as black, and the clear left 0;
        // neither is near the expected colour, so both failures show.
        EXPECT_TRUE(Near(ReadTarget(BackBuffer)[0], c.Expected)) << std::hex << ReadTarget(BackBuffer)[0];
    }
}

// Declaration types reach the shader as the layer promises: UBYTE4 blend indices as integers,
// normalised shorts and bytes scaled to -1..1 and 0..1, D3DCOLOR as red, green, blue, alpha.
TEST_F(GLDeviceTest, VertexElementsArriveInTheirDeclaredForms) {
    // The offsets in the declaration below, 12, 16, 20 and 24, follow this layout. The size check
    // catches padding that would shift them.
    struct Vertex {
        float X, Y, Z;
        uint8_t Normal[4];
        int16_t TexCoord[2];
        uint32_t Color;
        uint8_t Indices[4];
    };
    static_assert(sizeof(Vertex) == 28);
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_UBYTE4N, 0, D3DDECLUSAGE_NORMAL, 0},
                                          {0, 16, D3DDECLTYPE_SHORT2N, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                          {0, 20, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                          {0, 24, D3DDECLTYPE_UBYTE4, 0, D3DDECLUSAGE_BLENDINDICES, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(Device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    Owned.push_back(declaration);
    // Each output channel tests one element. The third blend index is 2, so red reads VC[6].x;
    // green is 16384 of 32767, about 0.5; blue is the red of 0xFF336699, 0x33; alpha is the
    // normal's last byte, 0x80. Together they make 0x80FF8033.
    Device->SetVertexShader(VertexShaderOf(R"(
out vec4 vColor;
void main() {
    gl_Position = vec4(inPosition.x * VC[0].x - 1.0, inPosition.y * VC[0].y + 1.0, 0.0, 1.0);
    vColor = vec4(VC[4 + inBlendIndices.z].x, inTexCoord.y, inColor.r, inNormal.w);
})"));
    Device->SetPixelShader(PixelShaderOf("in vec4 vColor;\nvoid main() { outColor = vColor; }"));
    const float select[4] = {1, 0, 0, 0};
    // Register 6 is 4 plus the blend index 2. VC[0] still holds the pixel scale set by Open, which
    // the position needs.
    Device->SetVertexShaderConstantF(6, select, 1);
    std::vector<Vertex> vertices;
    // The corners cover the whole 32 x 32 target and come in the order of Quad, so QuadIndices
    // fits them.
    for (auto [x, y] : {std::pair{-0.5f, -0.5f}, {31.5f, -0.5f}, {31.5f, 31.5f}, {-0.5f, 31.5f}})
        vertices.push_back(Vertex{x, y, 0, {0, 0, 0, 0x80}, {0, 16384}, 0xFF336699, {0, 0, 2, 0}});
    const std::vector<uint16_t> indices = QuadIndices(1);
    Device->SetVertexDeclaration(declaration);
    Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    ASSERT_EQ(Device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices.data(), D3DFMT_INDEX16,
                                             vertices.data(), sizeof(Vertex)),
              D3D_OK);
    // Pixel 33 is row 1, column 1, inside the quad and off the target's edge.
    EXPECT_TRUE(Near(ReadTarget(BackBuffer)[33], 0x80FF8033));
}

// A second texture coordinate of unsigned normalised shorts arrives in `inTexCoord1` above one half
// where signed shorts would turn negative, next to a signed first coordinate.
TEST_F(GLDeviceTest, UnsignedSecondTexCoordArrivesBesideTheSignedFirst) {
    // Both coordinates are two 16-bit values and differ just in sign, so the declaration alone
    // decides how their bits are read.
    struct Vertex {
        float X, Y, Z, W;
        int16_t First[2];
        uint16_t Second[2];
    };
    static_assert(sizeof(Vertex) == 24);
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
                                          {0, 16, D3DDECLTYPE_SHORT2N, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                          {0, 20, D3DDECLTYPE_USHORT2N, 0, D3DDECLUSAGE_TEXCOORD, 1},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(Device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    Owned.push_back(declaration);
    // It sets no position, since the vertices are pre-transformed. The first x is -0.5 and is
    // negated, because a negative colour would be clamped to 0 and hide the sign.
    Device->SetVertexShader(VertexShaderOf("out vec4 vColor;\n"
                                           "void main() { vColor = vec4(inTexCoord1.xy, -inTexCoord.x, "
                                           "inTexCoord.y); }"));
    Device->SetPixelShader(PixelShaderOf("in vec4 vColor;\nvoid main() { outColor = vColor; }"));
    std::vector<Vertex> vertices;
    for (auto [x, y] : {std::pair{-0.5f, -0.5f}, {31.5f, -0.5f}, {31.5f, 31.5f}, {-0.5f, 31.5f}})
        vertices.push_back(Vertex{x, y, 0, 1, {-16384, 16384}, {65535, 49151}});
    const std::vector<uint16_t> indices = QuadIndices(1);
    Device->SetVertexDeclaration(declaration);
    Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    ASSERT_EQ(Device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices.data(), D3DFMT_INDEX16,
                                             vertices.data(), sizeof(Vertex)),
              D3D_OK);
    EXPECT_TRUE(Near(ReadTarget(BackBuffer)[33], 0x80FFBF80));
}

// Present shows the back buffer the right way up, and copies a source rectangle into a destination
// rectangle of the window, scaling when the sizes differ.
TEST_F(GLDeviceTest, PresentHonoursSourceAndDestinationRectangles) {
    // Rectangles are given as left, top, right, bottom, with the right and bottom edges left out.
    const D3DRECT quadrants[] = {{0, 0, 16, 16}, {16, 0, 32, 16}, {0, 16, 16, 32}, {16, 16, 32, 32}};
    const uint32_t colors[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    for (int i = 0; i < 4; ++i)
        Device->Clear(1, &quadrants[i], D3DCLEAR_TARGET, colors[i], 1.0f, 0);
    // The picture is drawn once and presented by each case, so the loop relies on Present leaving
    // the back buffer's contents alone.
    ASSERT_EQ(Device->EndScene(), D3D_OK);
    // Below the middle adds 2 and right of it adds 1: (20, 3) gives index 1, green.
    auto quadrantOf = [&](int x, int y) { return colors[(y >= 16 ? 2 : 0) + (x >= 16 ? 1 : 0)]; };
    // An absent rectangle is passed to Present as null, which stands for the whole buffer or the
    // whole window.
    struct PresentCase {
        const char* Name;
        std::optional<RECT> Source, Dest;
        std::function<uint32_t(int, int)> Expected; // window pixels
        std::optional<RECT> Checked = std::nullopt; // the destination rectangle unless given
    };
    const std::vector<PresentCase> cases = {
        {"whole buffer", std::nullopt, std::nullopt, quadrantOf},
        {"top-right quadrant to the bottom-left", RECT{16, 0, 32, 16}, RECT{0, 16, 16, 32},
         [&](int, int) { return colors[1]; }},
        // Filtering may reach past the source rectangle's last row: the bottom rows are not checked.
        {"top half stretched over the window", RECT{0, 0, 32, 16}, std::nullopt,
         [&](int x, int) { return colors[x >= 16 ? 1 : 0]; }, RECT{0, 0, 32, 29}},
    };
    for (const PresentCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(
            Device->Present(c.Source ? &*c.Source : nullptr, c.Dest ? &*c.Dest : nullptr, nullptr, nullptr),
            D3D_OK);
        // Picks the checked area if there is one, else the destination, else the whole window.
        // Pixels outside a smaller destination are not looked at.
        RECT d = c.Checked.value_or(c.Dest.value_or(RECT{0, 0, 32, 32}));
        std::vector<uint32_t> window = ReadWindowPixels(Device, 0, 0, 32, 32);
        // Fatal on purpose: the loops below index the vector by y * 32 + x and must not run over a
        // short one.
        ASSERT_EQ(window.size(), 32u * 32u);
        for (int y = d.top; y < d.bottom; ++y)
            for (int x = d.left; x < d.right; ++x)
                ASSERT_TRUE(Near(window[size_t(y * 32 + x)], c.Expected(x, y)))
                    << x << "," << y << ": " << std::hex << window[size_t(y * 32 + x)];
    }
    // The right edge is one pixel past the 32-wide back buffer, so the call must fail instead of
    // cutting the rectangle down.
    const RECT outside{0, 0, 33, 16};
    EXPECT_EQ(Device->Present(&outside, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
}

// The front buffer copy is what the window shows, placed at the window's position on the screen.
TEST_F(GLDeviceTest, FrontBufferCopyHoldsThePresentedImageAtTheWindowsPlace) {
    const D3DRECT left{0, 0, 16, 32};
    const D3DRECT right{16, 0, 32, 32};
    Device->Clear(1, &left, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    Device->Clear(1, &right, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    ASSERT_EQ(Device->EndScene(), D3D_OK);
    ASSERT_EQ(Device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(Window, &x, &y);
    // A window left of or above the screen's origin counts as at 0, so the surface sizes and pixel
    // indices below cannot go negative.
    x = std::max(x, 0);
    y = std::max(y, 0);
    IDirect3DSurface9* screen = nullptr;
    // The copy starts at the screen's origin, so it must reach past the window's far corner: 32
    // pixels of window and 8 to spare.
    ASSERT_EQ(Device->CreateOffscreenPlainSurface(UINT(x + 40), UINT(y + 40), D3DFMT_A8R8G8B8,
                                                  D3DPOOL_SYSTEMMEM, &screen, nullptr),
              D3D_OK);
    ASSERT_EQ(Device->GetFrontBufferData(0, screen), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(screen->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    auto pixel = [&](int px, int py) {
        // The pitch is in bytes and the pointer steps in 32-bit pixels, hence the division by 4.
        return static_cast<const uint32_t*>(locked.pBits)[size_t(py) * size_t(locked.Pitch / 4) + size_t(px)];
    };
    // One point in each half, at different heights, each offset by the window's position; a copy
    // placed at the origin regardless would miss once the window is elsewhere.
    EXPECT_TRUE(Near(pixel(x + 3, y + 20), 0xFFFF0000)) << std::hex << pixel(x + 3, y + 20);
    EXPECT_TRUE(Near(pixel(x + 30, y + 5), 0xFF0000FF)) << std::hex << pixel(x + 30, y + 5);
    screen->UnlockRect();
    IDirect3DSurface9* wrong = nullptr;
    ASSERT_EQ(
        Device->CreateOffscreenPlainSurface(32, 32, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &wrong, nullptr),
        D3D_OK);
    // The front buffer is copied into A8R8G8B8 surfaces, so X8R8G8B8 is refused although its
    // pixels are as wide.
    EXPECT_EQ(Device->GetFrontBufferData(0, wrong), D3DERR_INVALIDCALL);
    wrong->Release();
    screen->Release();
}

class GLMultisampleTest : public GLDeviceTest {
protected:
    // Replaces the fixture's SetUp without calling it, as that would open a second device, without
    // multisampling, into the same members.
    void SetUp() override { Open(D3DMULTISAMPLE_4_SAMPLES); }
};

// A multisampled back buffer is drawn like any other and resolved when it is presented; it cannot be
// read back directly.
TEST_F(GLMultisampleTest, BackBufferIsResolvedAtPresent) {
    UseSpriteShaders(false);
    Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFF0000, 1.0f, 0);
    ASSERT_EQ(DrawSprite(Quad(-0.5f, -0.5f, 16, 32, 0xFF00FF00)), D3D_OK);
    ASSERT_EQ(Device->EndScene(), D3D_OK);
    ASSERT_EQ(Device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // Read from the window, because ReadTarget goes through GetRenderTargetData, which refuses
    // this back buffer.
    std::vector<uint32_t> window = ReadWindowPixels(Device, 0, 0, 32, 32);
    ASSERT_EQ(window.size(), 32u * 32u);
    // Row 5, columns 3 and 20: one pixel on either side of the sprite's edge at x = 16, well away
    // from samples that mix both colours.
    EXPECT_TRUE(Near(window[5 * 32 + 3], 0xFF00FF00));
    EXPECT_TRUE(Near(window[5 * 32 + 20], 0xFFFF0000));
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(Device->CreateOffscreenPlainSurface(32, 32, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    Owned.push_back(copy);
    EXPECT_EQ(Device->GetRenderTargetData(BackBuffer, copy), D3DERR_INVALIDCALL);
}

// Faults that GL reports or that would make GL read outside its buffers come back as failure codes,
// so the renderer's guarded-call rule sees them.
TEST_F(GLDeviceTest, ShaderThatDoesNotCompileIsRefusedAndReportedWithItsFile) {
    // Clears what earlier tests logged, so LastShaderFailure can speak just of the shader made
    // here.
    ResetShaderLog();
    SetShaderSourceName("interface\\shaders\\broken_ps.bin");
    const std::string broken = "void main() { outColor = undefinedName; }";
    IDirect3DPixelShader9* shader = nullptr;
    // Calls the device directly, as PixelShaderOf would count the refusal as a test failure.
    EXPECT_EQ(Device->CreatePixelShader(broken.data(), UINT(broken.size()), &shader), D3DERR_INVALIDCALL);
    EXPECT_EQ(shader, nullptr);
    const std::string& report = LastShaderFailure();
    // rfind with position 0 matches at the start alone, so this checks the heading and leaves the
    // driver's own wording after it open.
    EXPECT_EQ(report.rfind("Pixel shader \"interface\\shaders\\broken_ps.bin\" does not compile:\n", 0), 0u)
        << report;
    EXPECT_NE(report.find("undefinedName"), std::string::npos) << report;
    ResetShaderLog();
}

TEST_F(GLDeviceTest, PairThatDoesNotLinkFailsItsDrawsAndIsReportedWithBothFiles) {
    ResetShaderLog();
    SetShaderSourceName("a_vs.bin");
    // Both shaders compile on their own. They disagree on vValue, vec3 here and vec4 in the pixel
    // shader, which comes to light when the two are linked.
    Device->SetVertexShader(
        VertexShaderOf("out vec3 vValue;\nvoid main() { gl_Position = inPosition; vValue = "
                       "vec3(1.0); }"));
    // Changed between the two compilations, so each shader is tied to its own file name when the
    // pair is reported later, at the draw.
    SetShaderSourceName("b_ps.bin");
    Device->SetPixelShader(PixelShaderOf("in vec4 vValue;\nvoid main() { outColor = vValue; }"));
    SetShaderSourceName("");
    EXPECT_EQ(DrawSprite(Quad(0, 0, 4, 4, Red)), D3DERR_INVALIDCALL);
    // The same pair again: the failed link must go on failing draws, not just the first one.
    EXPECT_EQ(DrawSprite(Quad(0, 0, 4, 4, Red)), D3DERR_INVALIDCALL);
    const std::string& report = LastShaderFailure();
    EXPECT_EQ(report.rfind("Shaders \"a_vs.bin\" and \"b_ps.bin\" do not link:\n", 0), 0u) << report;
    // The driver's text differs between systems, so the test asks that something follows the
    // heading, not what it says.
    EXPECT_GT(report.size(), std::string("Shaders \"a_vs.bin\" and \"b_ps.bin\" do not link:\n").size())
        << "the driver's info log";
    ResetShaderLog();
}

TEST_F(GLDeviceTest, IncompleteTargetsFailClearsAndDraws) {
    IDirect3DSurface9* target = nullptr;
    ASSERT_NE(MakeTarget(Size, Size, D3DFMT_A8R8G8B8, &target), nullptr);
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(Device->CreateDepthStencilSurface(Size, Size, D3DFMT_D24S8, D3DMULTISAMPLE_4_SAMPLES, 0, 1,
                                                &depth, nullptr),
              D3D_OK);
    Owned.push_back(depth);
    Device->SetRenderTarget(0, target);
    Device->SetDepthStencilSurface(depth); // sample counts differ
    UseSpriteShaders(false);
    // The clear touches colour alone and still fails, because GL judges the framebuffer with its
    // depth attachment as a whole.
    EXPECT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, Red, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(DrawSprite(Quad(0, 0, 4, 4, Red)), D3DERR_INVALIDCALL);
    Device->SetDepthStencilSurface(nullptr);
    // The same clear succeeds once the depth surface is gone, so the refusals came from the
    // pairing and not from the target.
    EXPECT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, Red, 1.0f, 0), D3D_OK);
}

TEST_F(GLDeviceTest, DepthTexturesAndTargetsWithoutStorage) {
    // The checks are shared and know the device alone, so the callback gives them a way to put the
    // fixture's own depth surface and back buffer back.
    CheckDepthTexturesAndTargetsWithoutStorage(*Device, [&] {
        Device->SetDepthStencilSurface(Depth);
        Device->SetRenderTarget(0, BackBuffer);
    });
}

TEST_F(GLDeviceTest, IndexPastTheVertexBufferIsRefused) {
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    // Room for exactly four vertices, 0 to 3. They are never written, since this test looks at
    // result codes and not at pixels.
    ASSERT_EQ(Device->CreateVertexBuffer(4 * sizeof(SpriteVertex), 0, 0, D3DPOOL_DEFAULT, &vb, nullptr),
              D3D_OK);
    Owned.push_back(vb);
    // 12 bytes are six 16-bit indices, enough for two triangles.
    ASSERT_EQ(Device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib, nullptr), D3D_OK);
    Owned.push_back(ib);
    void* data = nullptr;
    ASSERT_EQ(ib->Lock(0, 0, &data, 0), D3D_OK);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 4}; // vertex 4 does not exist
    std::memcpy(data, indices, sizeof indices);
    ib->Unlock();
    UseSpriteShaders(false);
    Device->SetVertexDeclaration(SpriteDeclaration);
    Device->SetStreamSource(0, vb, 0, sizeof(SpriteVertex));
    Device->SetIndices(ib);
    // The first triangle uses vertices 0, 1 and 2, so it passes even though a later index in the
    // buffer is bad.
    EXPECT_EQ(Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 1), D3D_OK);
    EXPECT_EQ(Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    // The base vertex is added to each index: base 1 reaches vertex 3, the last one, while base 2
    // below reaches 4 and fails.
    EXPECT_EQ(Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 4, 0, 1), D3D_OK);
    EXPECT_EQ(Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 2, 0, 4, 0, 1), D3DERR_INVALIDCALL);
    // Starting at index 4, a triangle needs indices 4, 5 and 6, but the buffer ends at 5.
    EXPECT_EQ(Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 4, 1), D3DERR_INVALIDCALL);
    Device->EndScene();
    // The arguments are those of the first draw, which passed; what has changed is that the scene
    // has ended.
    EXPECT_EQ(Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 1), D3DERR_INVALIDCALL);
}

TEST_F(GLDeviceTest, DeviceAndDirect3DObjectReportTheSameCapabilities) {
    D3DCAPS9 fromObject;
    ASSERT_EQ(D3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &fromObject), D3D_OK);
    D3DCAPS9 fromDevice;
    ASSERT_EQ(Device->GetDeviceCaps(&fromDevice), D3D_OK);
    // Checked before the field is overwritten below, where a wrong device type would no longer be
    // seen.
    EXPECT_EQ(fromObject.DeviceType, D3DDEVTYPE_HAL);
    EXPECT_GE(fromDevice.MaxTextureWidth, 2048u);
    EXPECT_GE(fromDevice.MaxAnisotropy, 1u);
    // The type and the adapter number are made equal first, so the byte comparison covers the
    // capabilities themselves and a difference in any other field fails the test.
    fromObject.DeviceType = fromDevice.DeviceType;
    fromObject.AdapterOrdinal = fromDevice.AdapterOrdinal;
    EXPECT_EQ(std::memcmp(&fromObject, &fromDevice, sizeof fromDevice), 0);
}

} // namespace gltest
