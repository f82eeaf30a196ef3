// How the OpenGL back end stores each device format: the GL internal format, the client format and
// type of its rows as the layer hands them over (Direct3D's byte order), a swizzle for formats GL has
// no direct match for (luminance, alpha only, X channels) and what the format can be used for.
#pragma once

#include "platform/d3d9/d3d9_constants.h"

#include <epoxy/gl.h>

#include <cstdint>

namespace d3d9 {

struct GLFormat {
    D3DFORMAT Format;
    GLenum Internal;
    GLenum ClientFormat; // GL_NONE without client pixels (block-compressed and depth formats)
    GLenum ClientType;
    GLint Swizzle[4]; // what the shader reads as red, green, blue, alpha
    bool ColorTarget; // can be rendered to
    bool Depth;       // a depth-stencil format: renderbuffers, and textures made with the depth-stencil
                      // usage, which shaders sample as their depth in red
    bool HasStencil;
};

// A format that holds pixels; D3DFMT_NULL is a colour target without storage.
inline bool HoldsPixels(const GLFormat& format) {
    return format.Format != D3DFMT_NULL;
}

// Whether a texture of the format can be made with the usage, pool and level count: colour formats as
// textures (render targets in the default pool), D3DFMT_NULL only as a render target, depth formats
// only as one-level depth-stencil textures in the default pool.
inline bool TextureUsable(const GLFormat& format, DWORD usage, D3DPOOL pool, UINT levels) {
    const bool target = (usage & D3DUSAGE_RENDERTARGET) != 0;
    const bool depth = (usage & D3DUSAGE_DEPTHSTENCIL) != 0;
    if (pool == D3DPOOL_SCRATCH || ((target || depth) && pool != D3DPOOL_DEFAULT) || (target && depth))
        return false;
    if (format.Depth)
        return depth && levels == 1;
    if (depth || (target && !format.ColorTarget))
        return false;
    return HoldsPixels(format) || target;
}

// The format's entry, nullptr when the back end does not support it.
const GLFormat* FindGLFormat(D3DFORMAT format);

// Decodes a level of a block-compressed format (DXT1 to DXT5) of width x height texels into 8-bit
// RGBA texels, rows top-down; false for other formats.
bool DecodeBlocks(D3DFORMAT format, const uint8_t* blocks, uint32_t width, uint32_t height, uint8_t* rgba);

} // namespace d3d9
