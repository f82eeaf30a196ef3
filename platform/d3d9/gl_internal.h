// Objects of the OpenGL back end, shared by its source files only. Every GL call runs on the thread
// that created the device, with the device's context current.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/device_thread.h"
#include "platform/d3d9/gl_formats.h"

#include <SDL2/SDL.h>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace d3d9 {

class GLDevice;

// Reference counting shared by every object of the back end. A resource holds a reference on its
// device, as the original interface does, so the context outlives everything made in it.
class GLObject {
public:
    explicit GLObject(GLDevice* device);
    virtual ~GLObject();
    GLObject(const GLObject&) = delete;
    GLObject& operator=(const GLObject&) = delete;

    ULONG DoAddRef();
    ULONG DoRelease();
    // True on the thread that made the object, the device's context then current: where the window it
    // was current on has been destroyed (closed while a loader still hands the main thread its work), on
    // the device's hidden window of its own. Otherwise the call is reported and must be refused.
    bool OnDeviceThread(const char* call) const;

    GLDevice* Device;
    ULONG Refs = 1;
    // The device's own surfaces (back buffer, automatic depth): references to them are references to
    // the device, and the device frees them.
    bool Implicit = false;
    // The thread the object was made on: the device's (a device call from another thread makes nothing).
    DeviceThread Thread;
};

// Sets *out to nullptr and returns hr: what a failed call leaves in its output.
template <typename T> HRESULT Fail(T** out, HRESULT hr) {
    if (out)
        *out = nullptr;
    return hr;
}

template <typename Interface> class GLResource : public Interface, public GLObject {
public:
    explicit GLResource(GLDevice* device) : GLObject(device) {}
    ULONG AddRef() override { return OnDeviceThread("AddRef") ? DoAddRef() : 0; }
    ULONG Release() override { return OnDeviceThread("Release") ? DoRelease() : 0; }
};

// The SDL window behind a window handle of the window layer; nullptr when none.
SDL_Window* ResolveWindow(HWND handle);

// The first pending GL error as a result code (D3D_OK when none); drains the error queue.
HRESULT TakeGLError();

// The one table of what the back end offers, given the GL limits read from a context; the Direct3D
// object's and the device's GetDeviceCaps both answer from it.
void FillDeviceCaps(D3DCAPS9* caps, GLint maxTextureSize, GLint maxAnisotropy);

class GLSurface;

class GLTexture : public GLResource<IDirect3DTexture9> {
public:
    GLTexture(GLDevice* device, UINT width, UINT height, UINT levels, DWORD usage, const GLFormat& format,
              D3DPOOL pool);
    ~GLTexture() override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override;
    HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) override;
    D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override {
        return OnDeviceThread("GetAutoGenFilterType") ? AutoGenFilter : D3DTEXF_NONE;
    }
    void GenerateMipSubLevels() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    UINT LevelWidth(UINT level) const { return std::max(1u, Width >> level); }
    UINT LevelHeight(UINT level) const { return std::max(1u, Height >> level); }
    // The level's CPU copy, allocated (zeroed) on first use; read back from GL when it was let go.
    std::vector<uint8_t>& Copy(UINT level);
    // Sends a level's CPU copy to GL, then lets the copy go where GL can give the bytes back (every
    // format but the block formats GL holds decoded): a picture uploaded once is not held twice.
    HRESULT Upload(UINT level);
    void SurfaceGone(UINT level) { LevelSurfaces[level] = nullptr; }

    UINT Width;
    UINT Height;
    UINT Levels; // levels GL holds
    DWORD Usage;
    const GLFormat& Format;
    D3DPOOL Pool;
    // A block-compressed texture that GL holds decoded, as 8-bit RGBA (see GLDevice::DecodeBlockTextures).
    bool Decoded = false;
    GLuint Name = 0;
    D3DTEXTUREFILTERTYPE AutoGenFilter = D3DTEXF_LINEAR;
    std::vector<std::vector<uint8_t>> Copies;
    std::vector<uint8_t> CopyLetGo; // 1: GL alone holds the level's bytes
    std::vector<uint8_t> LockState; // 0 unlocked, 1 locked, 2 locked read-only
    std::vector<GLSurface*> LevelSurfaces;
};

class GLSurface : public GLResource<IDirect3DSurface9> {
public:
    enum class Kind { TextureLevel, Renderbuffer, Memory };
    // A level of a texture: holds a reference on the texture.
    GLSurface(GLDevice* device, GLTexture* texture, UINT level);
    // A renderbuffer (colour or depth-stencil) or a surface in system memory.
    GLSurface(GLDevice* device, Kind kind, const D3DSURFACE_DESC& desc, GLsizei samples);
    ~GLSurface() override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    // Attaches the surface to the bound framebuffer target at the attachment point.
    void Attach(GLenum target, GLenum attachment) const;
    bool OnDevice() const { return SurfaceKind != Kind::Memory; }
    // Creates the renderbuffer storage again (the device's own surfaces after a reset).
    void Allocate(UINT width, UINT height, GLsizei samples);

    Kind SurfaceKind;
    D3DSURFACE_DESC Desc;
    const GLFormat* Format;
    GLTexture* Texture = nullptr;
    UINT Level = 0;
    GLuint Renderbuffer = 0;
    GLsizei Samples = 0;
    // The device's back buffer or automatic depth-stencil surface while the window's own framebuffer
    // holds it (GLDevice::WindowBackBuffer): no storage of its own, never attached to a framebuffer object.
    bool InWindow = false;
    std::vector<uint8_t> Bytes; // Memory surfaces
    bool Locked = false;
};

// CPU copy plus GL buffer; a lock works on the copy and its unlock sends the locked range.
class GLBufferData {
public:
    GLBufferData(GLenum target, UINT size, DWORD usage);
    ~GLBufferData();
    HRESULT LockBytes(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT UnlockBytes();

    GLenum Target;
    GLuint Name = 0;
    std::vector<uint8_t> Bytes;
    bool Locked = false;
    bool ReadOnly = false;
    UINT LockOffset = 0;
    UINT LockSize = 0;
};

class GLVertexBuffer : public GLResource<IDirect3DVertexBuffer9>, public GLBufferData {
public:
    GLVertexBuffer(GLDevice* device, const D3DVERTEXBUFFER_DESC& desc);
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
    D3DVERTEXBUFFER_DESC Desc;
};

class GLIndexBuffer : public GLResource<IDirect3DIndexBuffer9>, public GLBufferData {
public:
    GLIndexBuffer(GLDevice* device, const D3DINDEXBUFFER_DESC& desc);
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
    D3DINDEXBUFFER_DESC Desc;
};

// How one declaration element feeds a GL vertex attribute.
struct GLAttribute {
    GLuint Location;
    UINT Stream;
    UINT Offset;
    GLint Size;
    GLenum Type;
    bool Normalized;
    bool Integer;
};

class GLDeclaration : public GLResource<IDirect3DVertexDeclaration9> {
public:
    GLDeclaration(GLDevice* device, std::vector<D3DVERTEXELEMENT9> elements,
                  std::vector<GLAttribute> attributes)
        : GLResource(device), Elements(std::move(elements)), Attributes(std::move(attributes)) {}
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;
    std::vector<D3DVERTEXELEMENT9> Elements; // the end element included
    std::vector<GLAttribute> Attributes;
    bool Pretransformed = false; // has a POSITIONT element
};

// A compiled GLSL stage with the layer's prologue.
template <typename Interface> class GLShader : public GLResource<Interface> {
public:
    GLShader(GLDevice* device, std::vector<uint8_t> code, GLuint name, uint64_t serial, std::string file)
        : GLResource<Interface>(device), Code(std::move(code)), Name(name), Serial(serial),
          File(std::move(file)) {}
    ~GLShader() override;
    HRESULT GetFunction(void* data, UINT* size) override;
    std::vector<uint8_t> Code;
    GLuint Name;
    uint64_t Serial;
    std::string File; // the file it came from, for messages; may be empty
};

using GLVertexShader = GLShader<IDirect3DVertexShader9>;
using GLPixelShader = GLShader<IDirect3DPixelShader9>;

// Compiles one stage with its prologue; 0 and the log when it fails.
GLuint CompileStage(bool vertex, const std::vector<uint8_t>& code, std::string* log);

// A linked vertex/pixel pair and what it last received.
struct GLProgram {
    GLuint Name = 0;
    GLint VCLocation = -1;
    GLint VCCount = 0;
    GLint PCLocation = -1;
    GLint PCCount = 0;
    GLint PixelOffsetLocation = -1;
    GLint PretransformedLocation = -1;
    GLint AlphaTestLocation = -1;
    GLint RowsDownLocation = -1; // only in pixel shaders that take derivatives along y
    uint64_t VCVersion = 0;
    uint64_t PCVersion = 0;
    float PixelOffset[2] = {0, 0};
    float Pretransformed[3] = {0, 0, 0};
    GLint AlphaTest[2] = {-1, -1};
    float RowsDown = 0;
};

} // namespace d3d9
