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
    bool Depth;       // a depth-stencil format (renderbuffers only)
    bool HasStencil;
};

// The format's entry, nullptr when the back end does not support it.
const GLFormat* FindGLFormat(D3DFORMAT format);

// Decodes a level of a block-compressed format (DXT1 to DXT5) of width x height texels into 8-bit
// RGBA texels, rows top-down; false for other formats.
bool DecodeBlocks(D3DFORMAT format, const uint8_t* blocks, uint32_t width, uint32_t height, uint8_t* rgba);

} // namespace d3d9
