// What the layer does differently on a software rasteriser. Its decoding of block-compressed levels
// against the rasteriser's own (the layer holds such textures decoded there): the same blocks, handed to
// GL compressed and read back as 8-bit RGBA, give the same texels. The blocks cover both colour modes of
// DXT1 (with its transparent code), explicit alpha and both alpha modes of DXT5, on levels whose sizes
// are not multiples of 4.
#include "platform/d3d9/gl_formats.h"
#include "tests/platform/gl_device_fixture.h"

#include <epoxy/gl.h>

#include <cstring>
#include <random>
#include <string>

namespace gltest {

namespace {

bool OnSoftwareRasteriser() {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return renderer && std::string(renderer).find("llvmpipe") != std::string::npos;
}

} // namespace

TEST_F(GLDeviceTest, DecodedBlocksMatchTheDriversDecoding) {
    if (!OnSoftwareRasteriser())
        GTEST_SKIP() << "not on the software rasteriser";
    struct Case {
        const char* Name;
        D3DFORMAT Format;
        GLenum Internal;
        size_t BlockBytes;
    };
    const Case cases[] = {
        {"DXT1", D3DFMT_DXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 8},
        {"DXT3", D3DFMT_DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 16},
        {"DXT5", D3DFMT_DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 16},
    };
    const std::pair<uint32_t, uint32_t> sizes[] = {{16, 8}, {6, 3}, {1, 1}};
    std::mt19937 random(7);
    for (const Case& c : cases) {
        for (const auto& [width, height] : sizes) {
            SCOPED_TRACE(std::string(c.Name) + " " + std::to_string(width) + "x" + std::to_string(height));
            const size_t blocks = size_t((width + 3) / 4) * ((height + 3) / 4);
            std::vector<uint8_t> data(blocks * c.BlockBytes);
            for (uint8_t& byte : data)
                byte = uint8_t(random());
            // Half the blocks with their end colours (and DXT5 end alphas) in the other order, so that
            // both modes occur.
            for (size_t b = 0; b < blocks; b += 2) {
                uint8_t* block = data.data() + b * c.BlockBytes;
                uint8_t* colour = c.BlockBytes == 16 ? block + 8 : block;
                std::swap(colour[0], colour[2]);
                std::swap(colour[1], colour[3]);
                if (c.Format == D3DFMT_DXT5)
                    std::swap(block[0], block[1]);
            }
            GLuint texture = 0;
            glGenTextures(1, &texture);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, texture);
            glCompressedTexImage2D(GL_TEXTURE_2D, 0, c.Internal, GLsizei(width), GLsizei(height), 0,
                                   GLsizei(data.size()), data.data());
            std::vector<uint8_t> driver(size_t(width) * height * 4);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, driver.data());
            glDeleteTextures(1, &texture);
            ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

            std::vector<uint8_t> decoded(driver.size());
            ASSERT_TRUE(DecodeBlocks(c.Format, data.data(), width, height, decoded.data()));
            for (size_t i = 0; i < decoded.size(); ++i)
                ASSERT_EQ(int(decoded[i]), int(driver[i])) << "texel " << i / 4 << " channel " << i % 4;
        }
    }
    std::vector<uint8_t> none(4);
    EXPECT_FALSE(DecodeBlocks(D3DFMT_A8R8G8B8, none.data(), 1, 1, none.data()));
}

// On a software rasteriser the adapter offers no anisotropic filtering: its taps would be taken on the
// CPU at every fetch.
TEST_F(GLDeviceTest, ASoftwareRasteriserOffersNoAnisotropy) {
    if (!OnSoftwareRasteriser())
        GTEST_SKIP() << "not on the software rasteriser";
    D3DCAPS9 caps;
    ASSERT_EQ(Device->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.MaxAnisotropy, 1u);
}

// On a software rasteriser Present returns only once the frame presented two presents earlier is drawn:
// the frames' work does not pile up behind the caller. Each frame fills a large target many times over
// from buffers made once (nothing the frame does waits for an earlier frame by itself).
TEST_F(GLDeviceTest, PresentWaitsForTheFrameTwoPresentsBack) {
    if (!OnSoftwareRasteriser())
        GTEST_SKIP() << "not on the software rasteriser";
    constexpr UINT Big = 1024;
    constexpr size_t Layers = 24;
    IDirect3DSurface9* target = nullptr;
    ASSERT_NE(MakeTarget(Big, Big, D3DFMT_A8R8G8B8, &target), nullptr);
    std::vector<SpriteVertex> vertices;
    for (size_t layer = 0; layer < Layers; ++layer) {
        const auto quad = Quad(-0.5f, -0.5f, float(Big), float(Big), 0x40000000u | uint32_t(layer * 10));
        vertices.insert(vertices.end(), quad.begin(), quad.end());
    }
    const std::vector<uint16_t> indices = QuadIndices(Layers);
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(Device->CreateVertexBuffer(UINT(vertices.size() * sizeof(SpriteVertex)), 0, 0, D3DPOOL_DEFAULT,
                                         &vb, nullptr),
              D3D_OK);
    Owned.push_back(vb);
    ASSERT_EQ(
        Device->CreateIndexBuffer(UINT(indices.size() * 2), 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib, nullptr),
        D3D_OK);
    Owned.push_back(ib);
    void* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, vertices.data(), vertices.size() * sizeof(SpriteVertex));
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    ASSERT_EQ(ib->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, indices.data(), indices.size() * 2);
    ASSERT_EQ(ib->Unlock(), D3D_OK);
    UseSpriteShaders(false);
    Device->SetVertexDeclaration(SpriteDeclaration);
    Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);

    std::vector<GLsync> drawn;
    for (size_t frame = 0; frame < 6; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        ASSERT_EQ(Device->SetRenderTarget(0, target), D3D_OK);
        ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
        Device->SetStreamSource(0, vb, 0, sizeof(SpriteVertex));
        Device->SetIndices(ib);
        ASSERT_EQ(Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, UINT(vertices.size()), 0,
                                               UINT(indices.size() / 3)),
                  D3D_OK);
        ASSERT_EQ(Device->SetRenderTarget(0, BackBuffer), D3D_OK);
        ASSERT_EQ(Device->EndScene(), D3D_OK);
        drawn.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
        ASSERT_EQ(Device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        if (frame >= 2) {
            GLint status = 0;
            glGetSynciv(drawn[frame - 2], GL_SYNC_STATUS, 1, nullptr, &status);
            EXPECT_EQ(status, GL_SIGNALED);
        }
        ASSERT_EQ(Device->BeginScene(), D3D_OK);
    }
    for (GLsync sync : drawn)
        glDeleteSync(sync);
}

} // namespace gltest
