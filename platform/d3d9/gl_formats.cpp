/*
 * Translates Direct3D format codes into the GL formats that store them, through one constant table
 * searched by FindGLFormat. Three constexpr builders fill the entries, one each for plain pixels,
 * compressed blocks and depth, so that the usage flags of a kind stay consistent. Callers such as
 * CheckDeviceFormat read those flags to decide what a format may be used for. A format without an
 * entry counts as unsupported, so adding a line to the table also changes what the adapter
 * reports.
 */
#include "platform/d3d9/gl_formats.h"

namespace d3d9 {

namespace {

// The identity swizzle, for entries whose channels are read as GL stores them.
constexpr GLint Rgba[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};

// The last four arguments say what a shader reads as red, green, blue and alpha. X8R8G8B8 passes
// GL_ONE for alpha, so its unused byte never shows as transparency; L8 repeats its single stored
// channel in red, green and blue.
constexpr GLFormat Color(D3DFORMAT format, GLenum internal, GLenum clientFormat, GLenum clientType,
                         bool target, GLint r = GL_RED, GLint g = GL_GREEN, GLint b = GL_BLUE,
                         GLint a = GL_ALPHA) {
    return GLFormat{format, internal, clientFormat, clientType, {r, g, b, a}, target, false, false};
}

// GL_NONE as client format marks that there are no single pixels to hand over, which
// CheckDeviceFormat also uses to deny generated mip levels. DXT2 and DXT3 share one internal
// format, as do DXT4 and DXT5: their blocks are encoded alike and differ only in whether colour is
// premultiplied by alpha.
constexpr GLFormat Blocks(D3DFORMAT format, GLenum internal) {
    return GLFormat{format, internal, GL_NONE, GL_NONE, {Rgba[0], Rgba[1], Rgba[2], Rgba[3]},
                    false,  false,    false};
}

// The stencil flag follows the Direct3D format, not the GL storage: D24X8 is stored with eight
// stencil bits but reports none.
constexpr GLFormat DepthFormat(D3DFORMAT format, GLenum internal, bool stencil) {
    return GLFormat{format, internal, GL_NONE, GL_NONE, {Rgba[0], Rgba[1], Rgba[2], Rgba[3]},
                    false,  true,     stencil};
}

// Direct3D names channels from the most significant bit down; in memory on a little-endian host
// A8R8G8B8 is blue, green, red, alpha (GL_BGRA bytes) and A16B16G16R16 is red, green, blue, alpha.
// Float formats with fewer than four channels read 1.0 for the channels they lack.
const GLFormat Formats[] = {
    Color(D3DFMT_A8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, true),
    Color(D3DFMT_X8R8G8B8, GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE, true, GL_RED, GL_GREEN, GL_BLUE, GL_ONE),
    Color(D3DFMT_A8B8G8R8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, true),
    Color(D3DFMT_X8B8G8R8, GL_RGB8, GL_RGBA, GL_UNSIGNED_BYTE, true, GL_RED, GL_GREEN, GL_BLUE, GL_ONE),
    Color(D3DFMT_R5G6B5, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, true),
    Color(D3DFMT_X1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, true, GL_RED, GL_GREEN,
          GL_BLUE, GL_ONE),
    Color(D3DFMT_A1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, true),
    Color(D3DFMT_A4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, true),
    Color(D3DFMT_X4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, true, GL_RED, GL_GREEN, GL_BLUE,
          GL_ONE),
    Color(D3DFMT_A2B10G10R10, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, true),
    Color(D3DFMT_A2R10G10B10, GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, true),
    Color(D3DFMT_G16R16, GL_RG16, GL_RG, GL_UNSIGNED_SHORT, true, GL_RED, GL_GREEN, GL_ONE, GL_ONE),
    Color(D3DFMT_A16B16G16R16, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, true),
    Color(D3DFMT_A8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, false, GL_ZERO, GL_ZERO, GL_ZERO, GL_RED),
    Color(D3DFMT_L8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, false, GL_RED, GL_RED, GL_RED, GL_ONE),
    Color(D3DFMT_A8L8, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, false, GL_RED, GL_RED, GL_RED, GL_GREEN),
    Color(D3DFMT_L16, GL_R16, GL_RED, GL_UNSIGNED_SHORT, false, GL_RED, GL_RED, GL_RED, GL_ONE),
    Color(D3DFMT_R16F, GL_R16F, GL_RED, GL_HALF_FLOAT, true, GL_RED, GL_ONE, GL_ONE, GL_ONE),
    Color(D3DFMT_G16R16F, GL_RG16F, GL_RG, GL_HALF_FLOAT, true, GL_RED, GL_GREEN, GL_ONE, GL_ONE),
    Color(D3DFMT_A16B16G16R16F, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, true),
    Color(D3DFMT_R32F, GL_R32F, GL_RED, GL_FLOAT, true, GL_RED, GL_ONE, GL_ONE, GL_ONE),
    Color(D3DFMT_G32R32F, GL_RG32F, GL_RG, GL_FLOAT, true, GL_RED, GL_GREEN, GL_ONE, GL_ONE),
    Color(D3DFMT_A32B32G32R32F, GL_RGBA32F, GL_RGBA, GL_FLOAT, true),
    Blocks(D3DFMT_DXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT),
    Blocks(D3DFMT_DXT2, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT),
    Blocks(D3DFMT_DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT),
    Blocks(D3DFMT_DXT4, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT),
    Blocks(D3DFMT_DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT),
    DepthFormat(D3DFMT_D24S8, GL_DEPTH24_STENCIL8, true),
    DepthFormat(D3DFMT_D24X8, GL_DEPTH24_STENCIL8, false),
    DepthFormat(D3DFMT_D24X4S4, GL_DEPTH24_STENCIL8, true),
    DepthFormat(D3DFMT_D15S1, GL_DEPTH24_STENCIL8, true),
    DepthFormat(D3DFMT_D16, GL_DEPTH_COMPONENT16, false),
    DepthFormat(D3DFMT_D16_LOCKABLE, GL_DEPTH_COMPONENT16, false),
    DepthFormat(D3DFMT_D32, GL_DEPTH_COMPONENT24, false),
    DepthFormat(D3DFMT_D32F_LOCKABLE, GL_DEPTH_COMPONENT32F, false),
    DepthFormat(D3DFMT_D24FS8, GL_DEPTH32F_STENCIL8, true),
    // Rendered to, never stored: the framebuffer gets no colour attachment.
    Color(D3DFMT_NULL, GL_NONE, GL_NONE, GL_NONE, true),
};

} // namespace

// A linear search through the table. The pointer refers to a static entry and stays valid for the
// whole run, so textures and surfaces can hold on to it without owning it.
const GLFormat* FindGLFormat(D3DFORMAT format) {
    for (const GLFormat& entry : Formats)
        if (entry.Format == format)
            return &entry;
    return nullptr;
}

} // namespace d3d9
