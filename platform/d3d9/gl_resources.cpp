// Resources of the OpenGL back end: textures with CPU copies of their levels, surfaces (texture levels,
// renderbuffers, system memory), vertex and index buffers, and the copies between surfaces.
#include "platform/d3d9/d3d9_names.h"
#include "platform/d3d9/gl_device.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace d3d9 {

namespace {

// Counts the levels from the given size down to 1x1. Both sides are halved, and a side that
// reaches 1 stays there: 256x64 gives 9 levels, whose widths are 256, 128, 64, 32, 16, 8, 4, 2 and
// 1.
UINT FullChain(UINT width, UINT height) {
    UINT count = 1;
    while (width > 1 || height > 1) {
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
        ++count;
    }
    return count;
}

bool Compressed(D3DFORMAT format) {
    return FormatBlockBytes(format) != 0;
}

// The row size is widened to size_t before the multiplication, so the product is formed in that
// type. CPU copies, memory surfaces and zeroed block uploads take their size from here, and
// Locate's offsets assume the same row length.
size_t LevelBytes(D3DFORMAT format, UINT width, UINT height) {
    return size_t{FormatRowBytes(format, width)} * FormatRowCount(format, height);
}

// Checks a lock or copy rectangle against a level and finds its first byte; block formats need
// rectangles on block boundaries.
bool Locate(D3DFORMAT format, UINT width, UINT height, const RECT* rect, size_t* offset) {
    *offset = 0;
    // No rectangle stands for the whole level, which begins at offset 0.
    if (!rect)
        return true;
    const RECT& r = *rect;
    // Right and bottom are exclusive: a rectangle may end exactly at the level's width or height,
    // while an empty or inverted one is refused. The casts to UINT further down rely on left and
    // top being non-negative.
    if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom || r.right > LONG(width) ||
        r.bottom > LONG(height))
        return false;
    // For block formats the left and top edges must be multiples of 4. The offset is then the rows
    // above times the row length, plus the bytes to the left: in a 4-byte format 16 texels wide,
    // left 2 and top 3 give 3 * 64 + 8 = 200.
    if (Compressed(format) && (r.left % 4 != 0 || r.top % 4 != 0))
        return false;
    *offset = size_t{FormatRowCount(format, UINT(r.top))} * FormatRowBytes(format, width) +
              FormatRowBytes(format, UINT(r.left));
    return true;
}

} // namespace

// ---- Textures ----

GLTexture::GLTexture(GLDevice* device, UINT width, UINT height, UINT levels, DWORD usage,
                     const GLFormat& format, D3DPOOL pool)
    : GLResource(device), Width(width), Height(height), Usage(usage), Format(format), Pool(pool) {
    UINT full = FullChain(width, height);
    if (usage & D3DUSAGE_AUTOGENMIPMAP)
        // Block formats have no generated chain (the device reports no automatic mip-maps for them):
        // they keep their one level, so minified sampling shows it rather than empty levels.
        Levels = format.ClientFormat == GL_NONE ? 1 : full;
    else
        Levels = levels == 0 ? full : std::min(levels, full);
    // These four vectors are indexed by level and stay at this size. A copy starts empty and is
    // sized by Copy() on first use.
    Copies.resize(Levels);
    // 1 means that the CPU copy was freed after an upload, so the content must be read back from
    // GL before the copy is used again.
    CopyLetGo.assign(Levels, 0);
    // 0 is unlocked, 1 locked for writing, 2 locked for reading only.
    LockState.assign(Levels, 0);
    // Plain pointers that hold no reference: the surface holds one on the texture instead, since
    // references both ways would keep the pair alive for good.
    LevelSurfaces.assign(Levels, nullptr);
    // Set for block formats that are decoded on the CPU. GL then stores RGBA8 while the CPU copy
    // keeps the blocks, so the blocks cannot be read back from GL and Upload must not free the
    // copy.
    Decoded =
        format.ClientFormat == GL_NONE && !format.Depth && HoldsPixels(format) && device->DecodeBlockTextures;
    glGenTextures(1, &Name);
    // Each edit in this class that binds the texture this way ends with RestoreStage0; keep the
    // two calls paired on every path.
    Device->BindTextureForEdit(Name);
    for (UINT level = 0; level < Levels && HoldsPixels(format); ++level) {
        const auto w = static_cast<GLsizei>(LevelWidth(level));
        const auto h = static_cast<GLsizei>(LevelHeight(level));
        if (Format.Depth) {
            // Sampled without comparison: a shader reads the depth in red, as it would from an R32F target.
            const GLenum client = Format.HasStencil ? GL_DEPTH_STENCIL : GL_DEPTH_COMPONENT;
            // The client type has to suit the internal format even though no data is passed,
            // because GL checks the combination anyway: packed depth and stencil formats refuse a
            // plain GL_FLOAT.
            const GLenum type = !Format.HasStencil                        ? GL_FLOAT
                                : Format.Internal == GL_DEPTH32F_STENCIL8 ? GL_FLOAT_32_UNSIGNED_INT_24_8_REV
                                                                          : GL_UNSIGNED_INT_24_8;
            glTexImage2D(GL_TEXTURE_2D, GLint(level), GLint(Format.Internal), w, h, 0, client, type, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        } else if (Decoded) {
            // What zeroed blocks decode to: black, opaque in DXT1, transparent in the formats with alpha.
            const uint32_t zero = Format.Format == D3DFMT_DXT1 ? 0xFF000000u : 0u;
            std::vector<uint32_t> texels(size_t(w) * size_t(h), zero);
            glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         texels.data());
        } else if (Format.ClientFormat == GL_NONE) {
            // Passing real zeros gives the blocks a defined content; a null pointer would allocate
            // the level and leave its texels undefined.
            std::vector<uint8_t> zeros(LevelBytes(Format.Format, UINT(w), UINT(h)));
            glCompressedTexImage2D(GL_TEXTURE_2D, GLint(level), Format.Internal, w, h, 0,
                                   GLsizei(zeros.size()), zeros.data());
        } else {
            glTexImage2D(GL_TEXTURE_2D, GLint(level), GLint(Format.Internal), w, h, 0, Format.ClientFormat,
                         Format.ClientType, nullptr);
        }
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // GL's default maximum level lies far beyond the chain. Without this limit a texture with
    // fewer levels than the full chain would count as incomplete when sampled with a mip-map
    // filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(Levels - 1));
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, Format.Swizzle);
    Device->RestoreStage0();
}

// Level surfaces hold a reference on their texture, so none of them still exists when this runs.
GLTexture::~GLTexture() {
    glDeleteTextures(1, &Name);
}

// A texture with a generated chain reports one level although GL holds more. The level checks in
// GetLevelDesc, GetSurfaceLevel, LockRect and UnlockRect go through this method, so callers cannot
// reach the generated levels.
DWORD GLTexture::GetLevelCount() {
    if (!OnDeviceThread("GetLevelCount"))
        return 0;
    return (Usage & D3DUSAGE_AUTOGENMIPMAP) ? 1 : Levels;
}

HRESULT GLTexture::SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) {
    if (!OnDeviceThread("SetAutoGenFilterType"))
        return D3DERR_INVALIDCALL;
    if (!(Usage & D3DUSAGE_AUTOGENMIPMAP) || filter == D3DTEXF_NONE || filter > D3DTEXF_ANISOTROPIC)
        return D3DERR_INVALIDCALL;
    AutoGenFilter = filter;
    return D3D_OK;
}

// Rebuilds the levels below the top from level 0 as GL holds it now. UnlockRect calls it after a
// write to level 0. Block formats are left out because the constructor gave them a single level.
void GLTexture::GenerateMipSubLevels() {
    if (!OnDeviceThread("GenerateMipSubLevels"))
        return;
    if (!(Usage & D3DUSAGE_AUTOGENMIPMAP) || Format.ClientFormat == GL_NONE)
        return;
    Device->BindTextureForEdit(Name);
    glGenerateMipmap(GL_TEXTURE_2D);
    Device->RestoreStage0();
}

HRESULT GLTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    if (!OnDeviceThread("GetLevelDesc"))
        return D3DERR_INVALIDCALL;
    if (level >= GetLevelCount())
        return D3DERR_INVALIDCALL;
    *desc = D3DSURFACE_DESC{Format.Format,     D3DRTYPE_SURFACE,  Usage, Pool, D3DMULTISAMPLE_NONE, 0,
                            LevelWidth(level), LevelHeight(level)};
    return D3D_OK;
}

HRESULT GLTexture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
    if (!OnDeviceThread("GetSurfaceLevel"))
        return Fail(surface, D3DERR_INVALIDCALL);
    if (level >= GetLevelCount())
        return Fail(surface, D3DERR_INVALIDCALL);
    // A level has at most one surface object at a time: while it lives, further calls return the
    // same pointer with one more reference. The surface's destructor reports back through
    // SurfaceGone.
    if (GLSurface* existing = LevelSurfaces[level]) {
        existing->AddRef();
        *surface = existing;
        return D3D_OK;
    }
    auto* made = new GLSurface(Device, this, level);
    LevelSurfaces[level] = made;
    *surface = made;
    return D3D_OK;
}

// Gives the CPU copy of a level, ready to be read or partly overwritten. The reference stays good
// until the next successful Upload of a texture that is not decoded, which swaps the storage away.
std::vector<uint8_t>& GLTexture::Copy(UINT level) {
    std::vector<uint8_t>& copy = Copies[level];
    size_t size = LevelBytes(Format.Format, LevelWidth(level), LevelHeight(level));
    // Covers both the first use and a copy freed by Upload. It has to come before the read-back,
    // which writes a whole level into this memory.
    if (copy.size() != size)
        copy.assign(size, 0);
    // The flag is set only by Upload, and not for decoded textures, so what GL returns here is in
    // the same format as the copy.
    if (CopyLetGo[level]) {
        CopyLetGo[level] = 0;
        Device->BindTextureForEdit(Name);
        if (Format.ClientFormat == GL_NONE)
            glGetCompressedTexImage(GL_TEXTURE_2D, GLint(level), copy.data());
        else
            glGetTexImage(GL_TEXTURE_2D, GLint(level), Format.ClientFormat, Format.ClientType, copy.data());
        Device->RestoreStage0();
    }
    return copy;
}

HRESULT GLTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    if (!OnDeviceThread("LockRect"))
        return D3DERR_INVALIDCALL;
    *locked = D3DLOCKED_RECT{};
    size_t offset = 0;
    // A level can be locked once at a time. Textures in the default pool can be locked only if
    // they were created as dynamic.
    if (level >= GetLevelCount() || LockState[level] != 0 ||
        (Pool == D3DPOOL_DEFAULT && !(Usage & D3DUSAGE_DYNAMIC)) ||
        !Locate(Format.Format, LevelWidth(level), LevelHeight(level), rect, &offset))
        return D3DERR_INVALIDCALL;
    // The caller writes straight into the CPU copy. The pitch is that of the whole level even for
    // a partial rectangle, so stepping by it reaches the same column in the next row.
    locked->pBits = Copy(level).data() + offset;
    locked->Pitch = static_cast<int32_t>(FormatRowBytes(Format.Format, LevelWidth(level)));
    LockState[level] = (flags & D3DLOCK_READONLY) ? 2 : 1;
    return D3D_OK;
}

HRESULT GLTexture::UnlockRect(UINT level) {
    if (!OnDeviceThread("UnlockRect"))
        return D3DERR_INVALIDCALL;
    if (level >= GetLevelCount() || LockState[level] == 0)
        return D3DERR_INVALIDCALL;
    // The state is read before it is cleared, and cleared before the upload, so a failing upload
    // still leaves the level unlocked. After a read-only lock nothing is sent to GL.
    bool written = LockState[level] == 1;
    LockState[level] = 0;
    if (!written)
        return D3D_OK;
    HRESULT hr = Upload(level);
    // The generated levels derive from level 0 and would show its old content otherwise. The
    // result returned is that of the upload.
    if (level == 0)
        GenerateMipSubLevels();
    return hr;
}

// Sends the whole CPU copy of a level to GL, whatever part of it changed, and then frees the copy
// if GL can give the same bytes back. Callers fill the copy through Copy() first.
HRESULT GLTexture::Upload(UINT level) {
    const std::vector<uint8_t>& copy = Copy(level);
    const auto w = static_cast<GLsizei>(LevelWidth(level));
    const auto h = static_cast<GLsizei>(LevelHeight(level));
    Device->BindTextureForEdit(Name);
    if (Decoded) {
        // Every texel is decoded into it: not zeroed first.
        const size_t bytes = size_t(w) * size_t(h) * 4;
        const std::unique_ptr<uint8_t[]> texels(new uint8_t[bytes]);
        // If the blocks cannot be decoded the texels are cleared, since the buffer would otherwise
        // be sent with indeterminate content.
        if (!DecodeBlocks(Format.Format, copy.data(), UINT(w), UINT(h), texels.get()))
            std::memset(texels.get(), 0, bytes);
        glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, texels.get());
    } else if (Format.ClientFormat == GL_NONE)
        glCompressedTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, w, h, Format.Internal,
                                  GLsizei(copy.size()), copy.data());
    else
        glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, w, h, Format.ClientFormat, Format.ClientType,
                        copy.data());
    Device->RestoreStage0();
    const HRESULT hr = TakeGLError();
    // GL has taken its own copy of the data by the time the upload call returns, so the memory can
    // go. Swapping with an empty vector really frees it, where clear() would keep the capacity.
    // After an error the copy stays, being the one known to hold the new content.
    if (hr == D3D_OK && !Decoded) {
        std::vector<uint8_t>().swap(Copies[level]);
        CopyLetGo[level] = 1;
    }
    return hr;
}

// ---- Surfaces ----

GLSurface::GLSurface(GLDevice* device, GLTexture* texture, UINT level)
    : GLResource(device), SurfaceKind(Kind::TextureLevel), Format(&texture->Format), Texture(texture),
      Level(level) {
    // Keeps the texture alive as long as the surface, even if the application releases the texture
    // first. The destructor gives the reference back.
    texture->AddRef();
    texture->GetLevelDesc(level, &Desc);
}

// Makes a surface that belongs to no texture. The format must be one that FindGLFormat knows,
// because Allocate reads it unchecked; the Create methods test this beforehand. The sample count
// matters only to renderbuffers.
GLSurface::GLSurface(GLDevice* device, Kind kind, const D3DSURFACE_DESC& desc, GLsizei samples)
    : GLResource(device), SurfaceKind(kind), Desc(desc), Format(FindGLFormat(desc.Format)) {
    if (kind == Kind::Memory)
        Bytes.assign(LevelBytes(desc.Format, desc.Width, desc.Height), 0);
    else
        Allocate(desc.Width, desc.Height, samples);
}

GLSurface::~GLSurface() {
    if (Texture) {
        // The order matters: Release may drop the last reference and destroy the texture, so the
        // texture has to be told first.
        Texture->SurfaceGone(Level);
        Texture->Release();
    }
    if (Renderbuffer)
        glDeleteRenderbuffers(1, &Renderbuffer);
}

// Can be called again to give the surface new storage: the renderbuffer keeps its name and its
// former content is lost. A sample count of 0 gives ordinary single-sampled storage.
void GLSurface::Allocate(UINT width, UINT height, GLsizei samples) {
    if (!Renderbuffer)
        glGenRenderbuffers(1, &Renderbuffer);
    Samples = samples;
    glBindRenderbuffer(GL_RENDERBUFFER, Renderbuffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, Format->Internal, GLsizei(width),
                                     GLsizei(height));
}

HRESULT GLSurface::GetDesc(D3DSURFACE_DESC* desc) {
    if (!OnDeviceThread("GetDesc"))
        return D3DERR_INVALIDCALL;
    *desc = Desc;
    return D3D_OK;
}

HRESULT GLSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    if (!OnDeviceThread("LockRect"))
        return D3DERR_INVALIDCALL;
    *locked = D3DLOCKED_RECT{};
    if (Locked)
        return D3DERR_INVALIDCALL;
    if (SurfaceKind == Kind::TextureLevel) {
        // The texture does the work and keeps its own lock state for the level, so a level locked
        // through the texture is refused here too. Locked is set only on success, which keeps a
        // failed lock from being unlocked later.
        HRESULT hr = Texture->LockRect(Level, locked, rect, flags);
        Locked = hr == D3D_OK;
        return hr;
    }
    size_t offset = 0;
    // Renderbuffers have no CPU copy and cannot be locked.
    if (SurfaceKind != Kind::Memory || !Locate(Desc.Format, Desc.Width, Desc.Height, rect, &offset))
        return D3DERR_INVALIDCALL;
    locked->pBits = Bytes.data() + offset;
    locked->Pitch = static_cast<int32_t>(FormatRowBytes(Desc.Format, Desc.Width));
    Locked = true;
    return D3D_OK;
}

HRESULT GLSurface::UnlockRect() {
    if (!OnDeviceThread("UnlockRect"))
        return D3DERR_INVALIDCALL;
    if (!Locked)
        return D3DERR_INVALIDCALL;
    Locked = false;
    return SurfaceKind == Kind::TextureLevel ? Texture->UnlockRect(Level) : D3D_OK;
}

// Attaches the surface to the framebuffer bound at the target. A memory surface has no GL object
// to attach, which is why StretchRect tests OnDevice first.
void GLSurface::Attach(GLenum target, GLenum attachment) const {
    if (SurfaceKind == Kind::TextureLevel)
        glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, Texture->Name, GLint(Level));
    else
        glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, Renderbuffer);
}

// ---- Buffers ----

GLBufferData::GLBufferData(GLenum target, UINT size, DWORD usage) : Target(target), Bytes(size, 0) {
    // Bytes is a full CPU copy kept for the buffer's lifetime. Locks hand out pointers into it and
    // unlocking sends the locked range, so GL memory is not mapped or read back.
    glGenBuffers(1, &Name);
    // This changes the current binding of the target, here and in UnlockBytes. For index buffers
    // that binding is part of the bound vertex array object.
    glBindBuffer(Target, Name);
    glBufferData(Target, GLsizeiptr(size), Bytes.data(),
                 (usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
}

GLBufferData::~GLBufferData() {
    glDeleteBuffers(1, &Name);
}

HRESULT GLBufferData::LockBytes(UINT offset, UINT size, void** data, DWORD flags) {
    *data = nullptr;
    // The offset is tested first so that the subtraction cannot wrap. In a buffer of 100 bytes,
    // offset 60 with size 50 is refused because only 40 remain, while size 0 locks those 40.
    if (Locked || offset > Bytes.size() || (size != 0 && size > Bytes.size() - offset))
        return D3DERR_INVALIDCALL;
    LockOffset = offset;
    LockSize = size != 0 ? size : UINT(Bytes.size()) - offset;
    ReadOnly = (flags & D3DLOCK_READONLY) != 0;
    Locked = true;
    *data = Bytes.data() + offset;
    return D3D_OK;
}

HRESULT GLBufferData::UnlockBytes() {
    if (!Locked)
        return D3DERR_INVALIDCALL;
    Locked = false;
    // The size is 0 when a lock with size 0 began exactly at the end of the buffer; there is
    // nothing to send.
    if (ReadOnly || LockSize == 0)
        return D3D_OK;
    glBindBuffer(Target, Name);
    glBufferSubData(Target, GLintptr(LockOffset), GLsizeiptr(LockSize), Bytes.data() + LockOffset);
    return TakeGLError();
}

GLVertexBuffer::GLVertexBuffer(GLDevice* device, const D3DVERTEXBUFFER_DESC& desc)
    : GLResource(device), GLBufferData(GL_ARRAY_BUFFER, desc.Size, desc.Usage), Desc(desc) {}

HRESULT GLVertexBuffer::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    if (!OnDeviceThread("Lock"))
        return D3DERR_INVALIDCALL;
    return LockBytes(offset, size, data, flags);
}

HRESULT GLVertexBuffer::Unlock() {
    if (!OnDeviceThread("Unlock"))
        return D3DERR_INVALIDCALL;
    return UnlockBytes();
}

HRESULT GLVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
    if (!OnDeviceThread("GetDesc"))
        return D3DERR_INVALIDCALL;
    *desc = Desc;
    return D3D_OK;
}

GLIndexBuffer::GLIndexBuffer(GLDevice* device, const D3DINDEXBUFFER_DESC& desc)
    : GLResource(device), GLBufferData(GL_ELEMENT_ARRAY_BUFFER, desc.Size, desc.Usage), Desc(desc) {}

HRESULT GLIndexBuffer::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    if (!OnDeviceThread("Lock"))
        return D3DERR_INVALIDCALL;
    return LockBytes(offset, size, data, flags);
}

HRESULT GLIndexBuffer::Unlock() {
    if (!OnDeviceThread("Unlock"))
        return D3DERR_INVALIDCALL;
    return UnlockBytes();
}

HRESULT GLIndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
    if (!OnDeviceThread("GetDesc"))
        return D3DERR_INVALIDCALL;
    *desc = Desc;
    return D3D_OK;
}

// ---- Creation ----

HRESULT GLDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* sharedHandle) {
    if (!OnDeviceThread("CreateTexture"))
        return Fail(texture, D3DERR_INVALIDCALL);
    const GLFormat* gl = FindGLFormat(format);
    if (width == 0 || height == 0 || sharedHandle || !gl || GLint(width) > MaxTextureSize ||
        GLint(height) > MaxTextureSize || !TextureUsable(*gl, usage, pool, levels))
        return Fail(texture, D3DERR_INVALIDCALL);
    // Takes an error left by earlier calls, so that the check after the constructor reports what
    // the creation itself caused. The other Create methods that allocate GL storage do the same.
    TakeGLError();
    auto* made = new GLTexture(this, width, height, levels, usage, *gl, pool);
    // A constructor has no result to return, so running out of memory, for example, shows up here.
    // Release then destroys the half-made texture.
    if (HRESULT hr = TakeGLError(); hr != D3D_OK) {
        made->Release();
        return Fail(texture, hr);
    }
    *texture = made;
    return D3D_OK;
}

HRESULT GLDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                     IDirect3DVertexBuffer9** buffer, HANDLE* sharedHandle) {
    if (!OnDeviceThread("CreateVertexBuffer"))
        return Fail(buffer, D3DERR_INVALIDCALL);
    if (length == 0 || sharedHandle)
        return Fail(buffer, D3DERR_INVALIDCALL);
    TakeGLError();
    auto* made = new GLVertexBuffer(
        this, D3DVERTEXBUFFER_DESC{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage, pool, length, fvf});
    if (HRESULT hr = TakeGLError(); hr != D3D_OK) {
        made->Release();
        return Fail(buffer, hr);
    }
    *buffer = made;
    return D3D_OK;
}

HRESULT GLDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DIndexBuffer9** buffer, HANDLE* sharedHandle) {
    if (!OnDeviceThread("CreateIndexBuffer"))
        return Fail(buffer, D3DERR_INVALIDCALL);
    // Index buffers accept the two index formats only.
    if (length == 0 || sharedHandle || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return Fail(buffer, D3DERR_INVALIDCALL);
    TakeGLError();
    auto* made =
        new GLIndexBuffer(this, D3DINDEXBUFFER_DESC{format, D3DRTYPE_INDEXBUFFER, usage, pool, length});
    if (HRESULT hr = TakeGLError(); hr != D3D_OK) {
        made->Release();
        return Fail(buffer, hr);
    }
    *buffer = made;
    return D3D_OK;
}

HRESULT GLDevice::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                            D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL,
                                            IDirect3DSurface9** surface, HANDLE* sharedHandle) {
    if (!OnDeviceThread("CreateDepthStencilSurface"))
        return Fail(surface, D3DERR_INVALIDCALL);
    const GLFormat* gl = FindGLFormat(format);
    // NONMASKABLE asks for the most samples the device has, values from 2 up are sample counts
    // themselves, and no multisampling becomes 0. A count above MaxSamples is refused below rather
    // than lowered.
    GLsizei samples = multiSample == D3DMULTISAMPLE_NONMASKABLE ? MaxSamples
                      : multiSample >= 2                        ? GLsizei(multiSample)
                                                                : 0;
    if (width == 0 || height == 0 || sharedHandle || !gl || !gl->Depth || samples > MaxSamples ||
        GLint(width) > MaxTextureSize || GLint(height) > MaxTextureSize)
        return Fail(surface, D3DERR_INVALIDCALL);
    TakeGLError();
    auto* made = new GLSurface(this, GLSurface::Kind::Renderbuffer,
                               D3DSURFACE_DESC{format, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL,
                                               D3DPOOL_DEFAULT, multiSample, quality, width, height},
                               samples);
    if (HRESULT hr = TakeGLError(); hr != D3D_OK) {
        made->Release();
        return Fail(surface, hr);
    }
    *surface = made;
    return D3D_OK;
}

HRESULT GLDevice::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                              IDirect3DSurface9** surface, HANDLE* sharedHandle) {
    if (!OnDeviceThread("CreateOffscreenPlainSurface"))
        return Fail(surface, D3DERR_INVALIDCALL);
    const GLFormat* gl = FindGLFormat(format);
    if (width == 0 || height == 0 || sharedHandle || pool == D3DPOOL_MANAGED || !gl || gl->Depth ||
        !HoldsPixels(*gl))
        return Fail(surface, D3DERR_INVALIDCALL);
    // Plain surfaces live in system memory whatever the pool: they are filled by locks and read-backs.
    *surface = new GLSurface(
        this, GLSurface::Kind::Memory,
        D3DSURFACE_DESC{format, D3DRTYPE_SURFACE, 0, pool, D3DMULTISAMPLE_NONE, 0, width, height}, 0);
    return D3D_OK;
}

// ---- Copies ----

HRESULT GLDevice::UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect,
                                IDirect3DSurface9* destination, const POINT* destPoint) {
    if (!OnDeviceThread("UpdateSurface"))
        return D3DERR_INVALIDCALL;
    auto* src = AsGL<GLSurface>(source);
    auto* dst = AsGL<GLSurface>(destination);
    if (!src || !dst || src->SurfaceKind != GLSurface::Kind::Memory ||
        dst->SurfaceKind != GLSurface::Kind::TextureLevel || src->Desc.Format != dst->Desc.Format ||
        src->Locked || dst->Locked)
        return D3DERR_INVALIDCALL;
    const D3DFORMAT format = src->Desc.Format;
    RECT r = sourceRect ? *sourceRect : RECT{0, 0, LONG(src->Desc.Width), LONG(src->Desc.Height)};
    POINT p = destPoint ? *destPoint : POINT{};
    // The target has the size of the source rectangle, as this copy does not scale. Both
    // rectangles go through Locate, which keeps the row loop inside both buffers.
    RECT target{p.x, p.y, p.x + (r.right - r.left), p.y + (r.bottom - r.top)};
    size_t from = 0;
    size_t to = 0;
    if (!Locate(format, src->Desc.Width, src->Desc.Height, &r, &from) ||
        !Locate(format, dst->Desc.Width, dst->Desc.Height, &target, &to))
        return D3DERR_INVALIDCALL;
    // Upload sends the whole level, so the texels outside the target rectangle must be current:
    // Copy reads them back from GL if they were let go.
    std::vector<uint8_t>& copy = dst->Texture->Copy(dst->Level);
    const size_t rowBytes = FormatRowBytes(format, UINT(r.right - r.left));
    const size_t srcPitch = FormatRowBytes(format, src->Desc.Width);
    const size_t dstPitch = FormatRowBytes(format, dst->Desc.Width);
    // For block formats a row is a row of blocks, so the loop steps through block rows. Source and
    // destination have their own pitches because their widths may differ.
    for (UINT row = 0; row < FormatRowCount(format, UINT(r.bottom - r.top)); ++row)
        std::memcpy(copy.data() + to + row * dstPitch, src->Bytes.data() + from + row * srcPitch, rowBytes);
    return dst->Texture->Upload(dst->Level);
}

HRESULT GLDevice::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) {
    if (!OnDeviceThread("GetRenderTargetData"))
        return D3DERR_INVALIDCALL;
    auto* src = AsGL<GLSurface>(renderTarget);
    auto* dst = AsGL<GLSurface>(destination);
    // Size and format must match because the read-back goes straight into the destination's bytes,
    // without scaling or conversion. Multisampled sources are not refused here.
    if (!src || !dst || !(src->Desc.Usage & D3DUSAGE_RENDERTARGET) ||
        dst->SurfaceKind != GLSurface::Kind::Memory || dst->Desc.Pool != D3DPOOL_SYSTEMMEM ||
        src->Desc.Width != dst->Desc.Width || src->Desc.Height != dst->Desc.Height ||
        src->Desc.Format != dst->Desc.Format || dst->Locked)
        return D3DERR_INVALIDCALL;
    RECT whole{0, 0, LONG(src->Desc.Width), LONG(src->Desc.Height)};
    return ReadSurface(*src, whole, dst->Bytes.data(), FormatRowBytes(dst->Desc.Format, dst->Desc.Width));
}

HRESULT GLDevice::StretchRect(IDirect3DSurface9* source, const RECT* sourceRect,
                              IDirect3DSurface9* destination, const RECT* destRect,
                              D3DTEXTUREFILTERTYPE filter) {
    if (!OnDeviceThread("StretchRect"))
        return D3DERR_INVALIDCALL;
    auto* src = AsGL<GLSurface>(source);
    auto* dst = AsGL<GLSurface>(destination);
    // Depth goes only to depth, and then both sides must agree on having stencil. A colour
    // destination must be a render target, and a multisampled destination is refused.
    if (!src || !dst || !src->OnDevice() || !dst->OnDevice() || src->Format->Depth != dst->Format->Depth ||
        (src->Format->Depth && src->Format->HasStencil != dst->Format->HasStencil) ||
        !HoldsPixels(*src->Format) || !HoldsPixels(*dst->Format) ||
        (!src->Format->Depth && !(dst->Desc.Usage & D3DUSAGE_RENDERTARGET)) || dst->Samples > 0)
        return D3DERR_INVALIDCALL;
    RECT s = sourceRect ? *sourceRect : RECT{0, 0, LONG(src->Desc.Width), LONG(src->Desc.Height)};
    RECT d = destRect ? *destRect : RECT{0, 0, LONG(dst->Desc.Width), LONG(dst->Desc.Height)};
    size_t unused = 0;
    if (!Locate(src->Desc.Format, src->Desc.Width, src->Desc.Height, &s, &unused) ||
        !Locate(dst->Desc.Format, dst->Desc.Width, dst->Desc.Height, &d, &unused))
        return D3DERR_INVALIDCALL;
    // The window's framebuffer cannot be attached: the back buffer takes storage of its own for good.
    if (src->InWindow || dst->InWindow)
        LeaveWindow();
    // Two texture levels of one format and size, copied whole: the bytes, without drawing.
    if (CopiesImages && src->SurfaceKind == GLSurface::Kind::TextureLevel &&
        dst->SurfaceKind == GLSurface::Kind::TextureLevel && src->Format == dst->Format && s.left == d.left &&
        s.top == d.top && s.right == d.right && s.bottom == d.bottom) {
        glCopyImageSubData(src->Texture->Name, GL_TEXTURE_2D, GLint(src->Level), s.left, s.top, 0,
                           dst->Texture->Name, GL_TEXTURE_2D, GLint(dst->Level), d.left, d.top, 0,
                           s.right - s.left, s.bottom - s.top, 1);
        return TakeGLError();
    }
    GLenum attachment = !src->Format->Depth       ? GL_COLOR_ATTACHMENT0
                        : src->Format->HasStencil ? GL_DEPTH_STENCIL_ATTACHMENT
                                                  : GL_DEPTH_ATTACHMENT;
    GLbitfield mask = src->Format->Depth ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, ReadFbo);
    src->Attach(GL_READ_FRAMEBUFFER, attachment);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, WriteFbo);
    dst->Attach(GL_DRAW_FRAMEBUFFER, attachment);
    // The scissor test also clips blits, so it is off for the copy. Afterwards it is put back
    // according to the render state, which spares a query to GL.
    glDisable(GL_SCISSOR_TEST);
    // GL allows linear filtering for colour only; a depth blit with GL_LINEAR would be an error
    // and copy nothing.
    glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom, mask,
                      filter == D3DTEXF_LINEAR && !src->Format->Depth ? GL_LINEAR : GL_NEAREST);
    if (RenderStates[D3DRS_SCISSORTESTENABLE])
        glEnable(GL_SCISSOR_TEST);
    // Attaching renderbuffer 0 clears the attachment point whether a texture or a renderbuffer was
    // there, so the two framebuffers do not keep hold of surfaces between copies.
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
    return TakeGLError();
}

} // namespace d3d9
