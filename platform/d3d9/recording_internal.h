// Objects of the recording back end, shared by its source files only.
#pragma once

#include "platform/d3d9/device_thread.h"
#include "platform/d3d9/recording_device.h"

#include <array>
#include <string>
#include <vector>

namespace d3d9 {

class RecordingDeviceImpl;

// What every recorded object has: its session, logged name and reference count. Objects stay in the
// session's storage after their last release, so a release too many is reported, not undefined.
class RecordedObject {
public:
    RecordedObject(RecordingSession* session, std::string name) : Session(session), Name(std::move(name)) {}
    virtual ~RecordedObject() = default;

    RecordingSession* Session;
    std::string Name;
    ULONG Refs = 1;
    bool Freed = false;
    // Implicit surfaces (back buffer, automatic depth) belong to the device: their count is the
    // caller's references only, and they are never freed by a release.
    bool Implicit = false;
    // Default-pool resources must be released before a reset.
    bool DefaultPool = false;
    RecordingDeviceImpl* Owner = nullptr;
    // The thread the object was made on: the device's (a device call from another thread makes nothing).
    DeviceThread Thread;
    // True on that thread; otherwise the call is reported and must be refused, as the OpenGL device does.
    bool OnDeviceThread(const char* call) const { return CheckDeviceThread(Thread, call); }

    ULONG DoAddRef();
    ULONG DoRelease();
    // Reports a call on a freed object; true when the object may be used.
    bool CheckAlive(const char* method);
    // Called once when the object is freed: a freed object keeps its name and count for the fault
    // reports but not its contents, so a long session does not grow by every texture it ever made.
    virtual void DropContents() {}
};

// Sets *out to nullptr and returns D3DERR_INVALIDCALL: a call refused before it did anything.
template <typename T> HRESULT Refused(T** out) {
    if (out)
        *out = nullptr;
    return D3DERR_INVALIDCALL;
}

template <typename Interface> class Recorded : public Interface, public RecordedObject {
public:
    Recorded(RecordingSession* session, std::string name) : RecordedObject(session, std::move(name)) {}
    ULONG AddRef() override { return OnDeviceThread("AddRef") ? DoAddRef() : 0; }
    ULONG Release() override { return OnDeviceThread("Release") ? DoRelease() : 0; }
};

// Pixel storage of one level or surface.
struct RecordedPixels {
    D3DFORMAT Format = D3DFMT_UNKNOWN;
    UINT Width = 0;
    UINT Height = 0;
    std::vector<uint8_t> Bytes; // allocated on first use
    uint32_t Pitch() const;
    uint32_t Rows() const;
    uint8_t* Data();
};

class RecordedTexture;

class RecordedSurface : public Recorded<IDirect3DSurface9> {
public:
    RecordedSurface(RecordingSession* session, std::string name, D3DSURFACE_DESC desc);
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    void DropContents() override { std::vector<uint8_t>().swap(OwnPixels.Bytes); }

    D3DSURFACE_DESC Desc;
    RecordedPixels* Pixels = nullptr; // the texture level's storage, or OwnPixels
    RecordedPixels OwnPixels;
    bool Locked = false;
};

class RecordedTexture : public Recorded<IDirect3DTexture9> {
public:
    RecordedTexture(RecordingSession* session, std::string name, UINT width, UINT height, UINT levels,
                    DWORD usage, D3DFORMAT format, D3DPOOL pool);
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override;
    HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) override;
    D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override;
    void GenerateMipSubLevels() override;
    void DropContents() override {
        for (RecordedPixels& level : Levels)
            std::vector<uint8_t>().swap(level.Bytes);
    }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    DWORD Usage;
    D3DFORMAT Format;
    D3DPOOL Pool;
    D3DTEXTUREFILTERTYPE AutoGenFilter = D3DTEXF_LINEAR;
    std::vector<RecordedPixels> Levels;
    std::vector<RecordedSurface*> LevelSurfaces;
    std::vector<bool> LevelLocked;
};

class RecordedBuffer {
public:
    std::vector<uint8_t> Bytes;
    bool Locked = false;
    HRESULT LockBytes(RecordedObject& self, const char* method, UINT offset, UINT size, void** data,
                      DWORD flags);
    HRESULT UnlockBytes(RecordedObject& self, const char* method);
};

class RecordedVertexBuffer : public Recorded<IDirect3DVertexBuffer9>, public RecordedBuffer {
public:
    RecordedVertexBuffer(RecordingSession* session, std::string name, D3DVERTEXBUFFER_DESC desc);
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
    void DropContents() override { std::vector<uint8_t>().swap(Bytes); }
    D3DVERTEXBUFFER_DESC Desc;
};

class RecordedIndexBuffer : public Recorded<IDirect3DIndexBuffer9>, public RecordedBuffer {
public:
    RecordedIndexBuffer(RecordingSession* session, std::string name, D3DINDEXBUFFER_DESC desc);
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
    void DropContents() override { std::vector<uint8_t>().swap(Bytes); }
    D3DINDEXBUFFER_DESC Desc;
};

class RecordedDeclaration : public Recorded<IDirect3DVertexDeclaration9> {
public:
    RecordedDeclaration(RecordingSession* session, std::string name, std::vector<D3DVERTEXELEMENT9> elements)
        : Recorded(session, std::move(name)), Elements(std::move(elements)) {}
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;
    std::vector<D3DVERTEXELEMENT9> Elements; // the end element included
};

template <typename Interface> class RecordedShader : public Recorded<Interface> {
public:
    RecordedShader(RecordingSession* session, std::string name, std::vector<uint8_t> code)
        : Recorded<Interface>(session, std::move(name)), Code(std::move(code)) {}
    HRESULT GetFunction(void* data, UINT* size) override;
    std::vector<uint8_t> Code;
};

using RecordedVertexShader = RecordedShader<IDirect3DVertexShader9>;
using RecordedPixelShader = RecordedShader<IDirect3DPixelShader9>;

// ---- The draws of a frame, kept for its picture ----

// A vertex of a pre-transformed draw as the picture needs it: position in pixels of the target, the
// vertex colour (A8R8G8B8, white without a colour element) and two texture coordinates.
struct FrameVertex {
    float X = 0, Y = 0;
    uint32_t Color = 0xFFFFFFFFu;
    float U[2] = {0, 0};
    float V[2] = {0, 0};
};

struct FrameSampler {
    const RecordedTexture* Texture = nullptr;
    DWORD AddressU = D3DTADDRESS_WRAP;
    DWORD AddressV = D3DTADDRESS_WRAP;
    DWORD MagFilter = D3DTEXF_POINT;
};

// One clear or pre-transformed draw of a frame, with the states it was made under.
struct FrameStep {
    bool IsClear = false;
    const RecordedPixels* Target = nullptr;
    UINT TargetWidth = 0;
    UINT TargetHeight = 0;
    bool Scissored = false;
    RECT Scissor{};
    // A clear of the colour (only clears of the target colour are kept).
    D3DCOLOR ClearColor = 0;
    std::vector<RECT> ClearRects; // empty: the whole target
    // A draw: triangles over Vertices, three indices each.
    std::vector<FrameVertex> Vertices;
    std::vector<uint32_t> Triangles;
    std::array<FrameSampler, 2> Samplers;
    bool SamplesStage0 = false; // the pixel shader reads S0; otherwise the colour alone
    bool MasksByStage1 = false; // the pixel shader reads S1: its alpha masks the picture's
    bool AlphaBlend = false;
    DWORD SrcBlend = D3DBLEND_ONE;
    DWORD DestBlend = D3DBLEND_ZERO;
    DWORD BlendOp = D3DBLENDOP_ADD;
    // The alpha channel's own blending, when separate.
    bool SeparateAlpha = false;
    DWORD SrcBlendAlpha = D3DBLEND_ONE;
    DWORD DestBlendAlpha = D3DBLEND_ZERO;
    DWORD BlendOpAlpha = D3DBLENDOP_ADD;
    bool AlphaTest = false;
    DWORD AlphaFunc = D3DCMP_ALWAYS;
    DWORD AlphaRef = 0;
    DWORD ColorWrite = 0xF;
};

// The draws of one frame in order, and the draws through vertex shaders that the picture leaves out.
struct FrameRecord {
    std::vector<FrameStep> Steps;
    int ShaderDraws = 0;
    int DroppedSteps = 0;
    bool Presented = false;
    void Clear() {
        Steps.clear();
        ShaderDraws = 0;
        DroppedSteps = 0;
        Presented = false;
    }
};

// Rasterises the frame's steps in order, each into its own target; the picture is what the back buffer
// (backBuffer, of the given size) holds at the end. False with the reason when nothing could be drawn.
bool RasteriseFrame(const FrameRecord& frame, const RecordedPixels* backBuffer, UINT width, UINT height,
                    RecordedFramePicture& picture, std::string& error);

// Unbinds a freed object from the device that made it.
void DeviceForget(RecordingDeviceImpl* device, RecordedObject* object);

// The object behind an interface pointer of this back end; nullptr for nullptr.
RecordedObject* AsRecorded(const IUnknown* object);

} // namespace d3d9
