// A device of the OpenGL back end on a hidden window of its own, with helpers that draw sprites and
// read targets back.
#pragma once

#include "platform/d3d9/d3d9.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace gltest {

using namespace d3d9;

// The 28-byte pre-transformed vertex the sprites draw with.
struct SpriteVertex {
    float X, Y, Z, W, U, V;
    uint32_t Color;
};
static_assert(sizeof(SpriteVertex) == 28);

// Four corners (top-left, top-right, bottom-right, bottom-left) of a quad at (x, y) of w x h pixels.
std::vector<SpriteVertex> Quad(float x, float y, float w, float h, uint32_t color, float z = 0.0f);
// The six indices of each quad: corners 0, 2, 1 and 0, 3, 2.
std::vector<uint16_t> QuadIndices(size_t quads);

// Reads a pixel's channels out of an A8R8G8B8 value.
inline int Channel(uint32_t argb, int shift) {
    return int((argb >> shift) & 0xFF);
}

// True when every channel of a and b differ by at most tolerance.
bool Near(uint32_t a, uint32_t b, int tolerance = 2);

class GLDeviceTest : public testing::Test {
protected:
    void SetUp() override { Open(D3DMULTISAMPLE_NONE); }
    void TearDown() override;
    void Open(D3DMULTISAMPLE_TYPE multiSample, D3DFORMAT backBufferFormat = D3DFMT_A8R8G8B8);

    // A shader of GLSL text.
    IDirect3DVertexShader9* VertexShaderOf(const std::string& text);
    IDirect3DPixelShader9* PixelShaderOf(const std::string& text);
    // The sprite shaders: colour times the texture of stage 0 when textured.
    void UseSpriteShaders(bool textured);
    // Sets the pixel-to-clip constant (VC[0] = 2 / width, -2 / height) that shaders of untransformed
    // positions in target pixels use.
    void SetPixelSpace(UINT width, UINT height);
    // Draws quads from memory with the sprite declaration.
    HRESULT DrawSprite(const std::vector<SpriteVertex>& vertices);
    // A render target texture of the size and format with its level-0 surface.
    IDirect3DTexture9* MakeTarget(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface9** surface);
    // All pixels of a 32-bit target, rows top-down.
    std::vector<uint32_t> ReadTarget(IDirect3DSurface9* target);
    // Destroys the device's window while the device lives on.
    void DestroyTheWindow();

    // The parameters the device was made with.
    D3DPRESENT_PARAMETERS Parameters{};
    SDL_Window* Window = nullptr;
    IDirect3D9* D3D = nullptr;
    IDirect3DDevice9* Device = nullptr;
    IDirect3DSurface9* BackBuffer = nullptr;
    IDirect3DSurface9* Depth = nullptr;
    IDirect3DVertexDeclaration9* SpriteDeclaration = nullptr;
    std::vector<IUnknown*> Owned; // released at tear-down, last made first
    static constexpr UINT Size = 32;
};

} // namespace gltest
