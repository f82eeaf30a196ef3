// The recording back end of the device layer. It keeps state like a device (render and sampler
// states, bound targets, textures, streams, shaders and constants, resource contents), logs every call
// in a compact text form ("SetRenderState CULLMODE CW", "CreateTexture 256x256 1 0 A8R8G8B8 MANAGED ->
// Texture#1") and lets a test inject failing results, a lost device and a failed reset. Misuse that a
// real device would punish (a release too many, a lock of a locked buffer, a draw outside a scene, a
// reset while default-pool resources live) is listed in Faults.
#pragma once

#include "platform/d3d9/d3d9.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace d3d9 {

class RecordedObject;
class RecordingDeviceView;

// What the last presented frame showed on the back buffer, drawn again in software from its draws: the
// clears and the draws of pre-transformed vertices (sprites, text, window pictures and the screen quads
// that lay render targets over the screen), each into its target in the frame's order, as the stage 0
// texture (its level 0) times the vertex colour, with the alpha of the stage 1 texture as a mask when the
// pixel shader reads stage 1, under the frame's blending (the alpha's own included), alpha test, colour
// mask and scissor. Draws
// through vertex shaders (the 3D passes) are left out: what they would have drawn shows as what their
// targets held before (the device keeps no drawn pixels, so mostly black). Depth is not tested, the
// shaders' own arithmetic is not run and textures are not filtered between mip levels.
struct RecordedFramePicture {
    UINT Width = 0;
    UINT Height = 0;
    std::vector<uint32_t> Pixels; // A8R8G8B8, rows top-down
    int Draws = 0;                // pre-transformed draws rasterised, into any target
    int ScreenDraws = 0;          // of them, those on the back buffer
    int ShaderDraws = 0;          // draws through vertex shaders, left out
    int DroppedSteps = 0;         // older steps dropped for RecordingSession::MaxKeptSteps
};

class RecordingSession {
public:
    RecordingSession();
    ~RecordingSession();
    RecordingSession(const RecordingSession&) = delete;
    RecordingSession& operator=(const RecordingSession&) = delete;

    // ---- The adapter it pretends to be (set before Direct3DCreate9 / CreateDevice) ----
    bool FailCreate = false; // Direct3DCreate9 gives nullptr
    std::vector<std::string> AdapterDescriptions{"Recording Adapter"};
    D3DDISPLAYMODE DisplayMode{1920, 1080, 60, D3DFMT_X8R8G8B8};
    D3DCAPS9 Caps;
    // Accepted multisample types and the quality levels each reports; type 0 is always accepted.
    std::map<uint32_t, DWORD> MultiSampleTypes{{1, 4}, {2, 2}, {4, 2}, {8, 1}};
    // Formats CheckDeviceFormat accepts, whatever the usage.
    std::vector<D3DFORMAT> SupportedFormats;
    UINT AvailableTextureMem = 512u * 1024 * 1024;

    // ---- Fault injection ----
    // The next `times` calls of the method (its name as logged, e.g. "CreateTexture", "Lock",
    // "CreateDevice") return result and do nothing else.
    void FailCall(std::string_view method, HRESULT result, int times = 1);
    // The device is lost: TestCooperativeLevel gives D3DERR_DEVICELOST for the next lostTests calls,
    // then D3DERR_DEVICENOTRESET until a Reset succeeds; Present gives D3DERR_DEVICELOST meanwhile.
    void LoseDevice(int lostTests = 1);

    // ---- What happened ----
    // When false, calls are checked and change state as before but write no log lines (Faults are
    // still kept): for benchmarks and long sessions that never read the log.
    bool Logging = true;
    // When true, the device keeps the clears and pre-transformed draws of the frame being drawn and of
    // the last presented one, for RecordingDeviceView::PictureOfLastFrame. Off, a draw costs a test.
    bool KeepLastFrame = false;
    // Steps (clears and kept draws) kept since the last Present at most: a screen that draws many frames
    // without presenting them loses the older half of its steps whenever the limit is reached.
    size_t MaxKeptSteps = 20000;
    // Successful Present calls of the session's devices.
    uint64_t PresentCount = 0;
    std::vector<std::string> Log;
    std::vector<std::string> Faults;
    // The log so far, emptied.
    std::vector<std::string> TakeLog();
    // Log lines that start with prefix, in order.
    std::vector<std::string> LogLinesStartingWith(std::string_view prefix) const;

    // The last device created in this session (nullptr before CreateDevice).
    RecordingDeviceView* Device() const { return LastDevice; }
    // Objects of the session that still hold references (the creation object and devices included).
    int LiveObjectCount() const;
    // The logged name of an object ("Texture#1", "BackBuffer"), "NULL" for nullptr.
    static std::string NameOf(const IUnknown* object);

    // ---- Internal, for the back end's objects ----
    void Record(std::string line);
    // The injected failure for the method, D3D_OK when none is pending.
    HRESULT Injected(std::string_view method);
    template <typename T, typename... Args> T* Make(Args&&... args) {
        auto object = std::make_unique<T>(this, std::forward<Args>(args)...);
        T* raw = object.get();
        Adopt(std::move(object));
        return raw;
    }
    std::string NextName(const std::string& kind);
    int LostTestsLeft = 0;
    bool Lost = false;
    RecordingDeviceView* LastDevice = nullptr;
    void ForEachObject(void (*proc)(RecordedObject*, void*), void* data);

private:
    void Adopt(std::unique_ptr<RecordedObject> object);
    struct PendingFailure {
        HRESULT Result;
        int Times;
    };
    std::map<std::string, PendingFailure, std::less<>> Failures;
    std::map<std::string, int> Serials;
    std::vector<std::unique_ptr<RecordedObject>> Objects;
};

// Makes Direct3DCreate9 give recording creation objects of a new session until the returned session is
// replaced by another install or UninstallRecordingBackend is called.
std::shared_ptr<RecordingSession> InstallRecordingBackend();
void UninstallRecordingBackend();

// What a test may read of the recording device beyond the interface.
class RecordingDeviceView {
public:
    virtual ~RecordingDeviceView() = default;
    virtual IDirect3DDevice9* Interface() = 0;
    virtual IDirect3DBaseTexture9* BoundTexture(DWORD stage) const = 0;
    virtual IDirect3DSurface9* BoundRenderTarget(DWORD index) const = 0;
    virtual IDirect3DSurface9* BoundDepthStencil() const = 0;
    virtual IDirect3DVertexDeclaration9* BoundDeclaration() const = 0;
    virtual IDirect3DVertexShader9* BoundVertexShader() const = 0;
    virtual IDirect3DPixelShader9* BoundPixelShader() const = 0;
    virtual IDirect3DVertexBuffer9* BoundStream(UINT stream) const = 0;
    virtual IDirect3DIndexBuffer9* BoundIndices() const = 0;
    virtual const D3DPRESENT_PARAMETERS& Parameters() const = 0;
    virtual DWORD BehaviorFlags() const = 0;
    // The vertex bytes of the last DrawIndexedPrimitiveUP.
    virtual const std::vector<uint8_t>& LastUserVertices() const = 0;
    virtual bool InScene() const = 0;
    // The picture of the last presented frame (see RecordedFramePicture); false with the reason when
    // KeepLastFrame was off, no frame was presented since, or the frame drew nothing on the back buffer.
    virtual bool PictureOfLastFrame(RecordedFramePicture& picture, std::string& error) const = 0;
};

} // namespace d3d9
