// The OpenGL back end of the device layer (OpenGL 3.3 core with ARB_clip_control, through libepoxy, on
// an SDL window). Direct3DCreate9 gives it unless a test installs another back end.
//
// Shader files hold GLSL without a #version line (one at the top is dropped). The layer puts a
// prologue in front of every shader and links each vertex/pixel pair once:
// - both stages: `uniform vec4 VC[256]` (vertex constant registers) or `uniform vec4 PC[224]` (pixel
//   constant registers), filled by Set{Vertex,Pixel}ShaderConstantF;
// - vertex shaders read their attributes by vertex usage: `inPosition` (POSITION or POSITIONT),
//   `inBlendWeight`, `inBlendIndices` (an ivec4: UBYTE4 elements arrive as integers), `inNormal`,
//   `inTexCoord` (and `inTexCoord1` for a TEXCOORD of usage index 1), `inTangent`, `inBinormal`,
//   `inColor` (D3DCOLOR arrives as red, green, blue, alpha);
//   all are vec4 with missing components 0, 0, 0, 1; they write gl_Position in Direct3D's clip space,
//   and the layer moves it by half a pixel so that Direct3D's pixel centres hold;
// - a declaration with a POSITIONT element holds pre-transformed vertices: as in Direct3D, the layer
//   places them itself (x, y in pixels of the current target, z the depth, w the reciprocal of the
//   clip w) whatever the vertex shader writes to gl_Position; such a shader only passes on what the
//   pixel shader reads;
// - pixel shaders read the samplers `S0`..`S15` (the sampler stages) and write `outColor`; the alpha
//   test of the render states is applied to what they write; `dFdy` is taken toward the next row
//   down, as Direct3D's derivative is, in every target.
#pragma once

#include "platform/d3d9/d3d9.h"

#include <cstdint>
#include <vector>

namespace d3d9 {

// The back end's creation object; nullptr when SDL's video subsystem cannot start.
IDirect3D9* CreateGLDirect3D(UINT sdkVersion);

// Reads what the last Present showed in the device's window: the rectangle (x, y, width, height) of the
// window's drawable, rows top-down, each pixel a 32-bit A8R8G8B8 value. Empty when the device is not
// of this back end. Meant for tests of the presentation.
std::vector<uint32_t> ReadWindowPixels(IDirect3DDevice9* device, int x, int y, int width, int height);

// Lets the driver's shader compiler give back what it keeps between compilations (its built-in
// functions: several megabytes of the heap on Mesa); shaders made later build them again, and shaders
// and pairs made before keep working. Meant for the end of a run of shader creation, such as the
// game's loading. Nothing when the device is not of this back end.
void ReleaseShaderCompiler(IDirect3DDevice9* device);

// What the device did between StartPipelineCounting and StopPipelineCounting: the pixel shader's runs
// as GL counts them (known only where GL has pipeline statistics queries) and the pixels that Clear
// calls covered (a clear of colour and depth counts its rectangle once). Meant for benchmarks.
struct TPipelineCounts {
    bool PixelShaderRunsKnown = false;
    uint64_t PixelShaderRuns = 0;
    uint64_t ClearedPixels = 0;
};
// False when the device is not of this back end or is counting already.
bool StartPipelineCounting(IDirect3DDevice9* device);
// Waits for the counted work to finish; all zero when nothing was being counted.
TPipelineCounts StopPipelineCounting(IDirect3DDevice9* device);

// Whether the device may draw its back buffer straight into its window's own framebuffer (on by default;
// used where the window's framebuffer matches the back buffer and the automatic depth-stencil surface,
// else the back buffer is a buffer of its own that Present copies to the window). Takes effect at the
// next Reset. Meant for tests that compare both ways.
void AllowWindowBackBuffer(IDirect3DDevice9* device, bool allowed);
// True while the device's back buffer is its window's own framebuffer.
bool BackBufferIsWindow(IDirect3DDevice9* device);

} // namespace d3d9
