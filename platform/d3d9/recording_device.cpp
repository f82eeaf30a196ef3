// The recording back end's creation object and device.
#include "platform/d3d9/d3d9_defaults.h"
#include "platform/d3d9/d3d9_names.h"
#include "platform/d3d9/draw_ranges.h"
#include "platform/d3d9/gl_formats.h"
#include "platform/d3d9/recording_internal.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <typeinfo>

namespace d3d9 {

namespace {

// Implements Direct3D 9 as a recorder: calls are checked, may be given a failure the session
// injects, change the device's own copy of states and bindings, and leave a line in the session's
// log. The session is shared by the creation object, the devices and their resources; it makes and
// names the objects and collects misuse in Faults. Installing the back end registers a factory for
// the creation object, whose CreateDevice makes the device. While the session keeps frames, colour
// clears and pre-transformed triangle lists are also copied into a frame record, which Present
// hands over for PictureOfLastFrame to rasterise.
std::string Num(int64_t value) {
    return std::to_string(value);
}

// Width comes first, so 640 and 480 give "640x480".
std::string Size(UINT w, UINT h) {
    return Num(w) + "x" + Num(h);
}

std::string RectArg(const RECT* rect) {
    if (!rect)
        return "NULL";
    return Num(rect->left) + "," + Num(rect->top) + "," + Num(rect->right) + "," + Num(rect->bottom);
}

// The recorded object behind an interface pointer: a plain downcast when the object is exactly of the
// recorded class R, else the general cross cast (other classes, foreign objects).
template <typename R, typename I> RecordedObject* RecordedAs(I* object) {
    // The null test has to come first: typeid on a dereferenced null pointer throws
    // std::bad_typeid.
    if (object && typeid(*object) == typeid(R))
        return static_cast<R*>(object);
    return AsRecorded(object);
}

// The name an object gets in the log. It tells a null pointer ("NULL") from an object that is not
// a recorded one ("Foreign"), and does not ask whether the object is still alive, so a refused
// bind can be logged by name too.
template <typename R, typename I> std::string NameAs(I* object) {
    if (!object)
        return "NULL";
    const RecordedObject* recorded = RecordedAs<R>(object);
    return recorded ? recorded->Name : "Foreign";
}

// Bytes one element of a declaration reads from its vertex.
UINT ElementBytes(uint8_t type) {
    // The one-float, packed colour, four-byte and two-short types fall to the default of 4.
    // Callers skip D3DDECLTYPE_UNUSED beforehand, since it would also count as 4.
    switch (type) {
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_SHORT4:
    case D3DDECLTYPE_SHORT4N:
    case D3DDECLTYPE_USHORT4N:
    case D3DDECLTYPE_FLOAT16_4:
        return 8;
    case D3DDECLTYPE_FLOAT3:
        return 12;
    case D3DDECLTYPE_FLOAT4:
        return 16;
    default:
        return 4;
    }
}

} // namespace

// The setters share one order: thread check, injected failure, argument check, change of state,
// log line. State changes only while hr is still D3D_OK, so a failed call leaves the device as it
// was, and an injected failure wins over the device's own checks. The bindings are plain pointers
// that take no reference; Forget empties them.
class RecordingDeviceImpl : public Recorded<IDirect3DDevice9>, public RecordingDeviceView {
public:
    RecordingDeviceImpl(RecordingSession* session, std::string name, DWORD behaviorFlags,
                        const D3DPRESENT_PARAMETERS& parameters)
        : Recorded(session, std::move(name)), Flags(behaviorFlags), Params(parameters) {
        // The device is its own owner. LiveDefaultPoolObjects and DeviceForget therefore compare
        // against the device itself to leave it out.
        Owner = this;
        // This must precede ResetStates, which binds the back buffer made here and takes the
        // scissor rectangle from the parameters filled in here.
        CreateImplicitSurfaces();
        ResetStates();
    }

    // ---- View ----
    IDirect3DDevice9* Interface() override { return this; }
    // An index out of range answers nullptr just like an empty slot; BoundRenderTarget and
    // BoundStream do the same.
    IDirect3DBaseTexture9* BoundTexture(DWORD stage) const override {
        return stage < SamplerStageCount ? Textures[stage] : nullptr;
    }
    IDirect3DSurface9* BoundRenderTarget(DWORD index) const override {
        return index < 4 ? Targets[index] : nullptr;
    }
    IDirect3DSurface9* BoundDepthStencil() const override { return DepthStencil; }
    IDirect3DVertexDeclaration9* BoundDeclaration() const override { return Declaration; }
    IDirect3DVertexShader9* BoundVertexShader() const override { return VertexShader; }
    IDirect3DPixelShader9* BoundPixelShader() const override { return PixelShader; }
    IDirect3DVertexBuffer9* BoundStream(UINT stream) const override {
        return stream < 16 ? Streams[stream] : nullptr;
    }
    IDirect3DIndexBuffer9* BoundIndices() const override { return Indices; }
    const D3DPRESENT_PARAMETERS& Parameters() const override { return Params; }
    DWORD BehaviorFlags() const override { return Flags; }
    const std::vector<uint8_t>& LastUserVertices() const override { return UserVertices; }
    bool InScene() const override { return Scene; }
    bool PictureOfLastFrame(RecordedFramePicture& picture, std::string& error) const override {
        // The picture is emptied before the checks, so a failed call never leaves an earlier
        // picture behind.
        picture = RecordedFramePicture{};
        if (!Session->KeepLastFrame) {
            error = "the device keeps no frames (KeepLastFrame is off)";
            return false;
        }
        if (!LastFrame.Presented) {
            error = "no frame was presented since the device began keeping frames";
            return false;
        }
        // KeepLastFrame must still be on at this call, even when a frame was kept earlier. The
        // back buffer's pixel storage is passed along with the steps because each step names the
        // storage it was drawn into.
        return RasteriseFrame(LastFrame, BackBufferSurface->Pixels, BackBufferSurface->Desc.Width,
                              BackBufferSurface->Desc.Height, picture, error);
    }

    // Empties every slot in which the object is bound, so that a later draw finds the slot unset;
    // DrawReady then reports, for instance, "without indices". The offsets and strides of a stream
    // stay, as they mean nothing without its buffer. A new kind of binding needs a line here as
    // well.
    void Forget(RecordedObject* object) {
        // Slots hold interface pointers of different types. AsRecorded brings each to the common
        // base before comparing, and the generic parameter lets one lambda serve them all.
        auto clear = [object](auto*& slot) {
            if (slot && AsRecorded(slot) == object)
                slot = nullptr;
        };
        for (auto*& t : Textures)
            clear(t);
        for (auto*& t : Targets)
            clear(t);
        for (auto*& s : Streams)
            clear(s);
        clear(DepthStencil);
        clear(Declaration);
        clear(VertexShader);
        clear(PixelShader);
        clear(Indices);
    }

    // ---- Device ----
    HRESULT TestCooperativeLevel() override {
        if (!OnDeviceThread("TestCooperativeLevel"))
            return D3DERR_INVALIDCALL;
        // A lost device reports D3DERR_DEVICELOST for as many tests as the session asks and then
        // D3DERR_DEVICENOTRESET until Reset succeeds. With LostTestsLeft at 2 the answers are
        // lost, lost, not reset, not reset.
        HRESULT hr = D3D_OK;
        if (Session->Lost) {
            if (Session->LostTestsLeft > 0) {
                --Session->LostTestsLeft;
                hr = D3DERR_DEVICELOST;
            } else {
                hr = D3DERR_DEVICENOTRESET;
            }
        }
        // An injected result replaces the computed one, but the countdown above has already moved
        // on by then.
        HRESULT injected = Session->Injected("TestCooperativeLevel");
        if (injected != D3D_OK)
            hr = injected;
        Log("TestCooperativeLevel", hr);
        return hr;
    }

    UINT GetAvailableTextureMem() override {
        if (!OnDeviceThread("GetAvailableTextureMem"))
            return 0;
        Session->Record("GetAvailableTextureMem");
        return Session->AvailableTextureMem;
    }

    HRESULT GetDeviceCaps(D3DCAPS9* caps) override {
        if (!OnDeviceThread("GetDeviceCaps"))
            return D3DERR_INVALIDCALL;
        *caps = Session->Caps;
        Session->Record("GetDeviceCaps");
        return D3D_OK;
    }

    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override {
        if (!OnDeviceThread("GetDisplayMode"))
            return D3DERR_INVALIDCALL;
        *mode = Session->DisplayMode;
        Session->Record("GetDisplayMode " + Num(swapChain));
        return D3D_OK;
    }

    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override {
        if (!OnDeviceThread("Reset"))
            return D3DERR_INVALIDCALL;
        // The line is built before the parameters are filled in, so it shows the size as
        // requested, which may be 0x0.
        std::string line = "Reset " + Size(parameters->BackBufferWidth, parameters->BackBufferHeight);
        HRESULT hr = Session->Injected("Reset");
        // A lost device can be reset only after TestCooperativeLevel has counted LostTestsLeft
        // down to 0.
        if (hr == D3D_OK && Session->Lost && Session->LostTestsLeft > 0)
            hr = D3DERR_DEVICELOST;
        if (hr == D3D_OK) {
            // Direct3D refuses to reset a device while objects of the default pool are alive.
            // Their names go into Faults, so that whoever reads it sees what was not released.
            std::string live = LiveDefaultPoolObjects();
            if (!live.empty()) {
                Session->Faults.push_back("Reset while alive: " + live);
                hr = D3DERR_INVALIDCALL;
            }
        }
        // Nothing has been changed up to this point: a failed reset keeps the device lost, and its
        // parameters, bindings and frames stay as they were.
        if (hr != D3D_OK) {
            Log(line, hr);
            return hr;
        }
        Session->Lost = false;
        // Both frames go, so no picture is available until the next successful Present with
        // KeepLastFrame on.
        Drawing.Clear();
        LastFrame.Clear();
        Params = *parameters;
        FillParameters(Params);
        *parameters = Params;
        // The back buffer object is kept and only resized, so pointers to it remain valid. The
        // size has to come from Params after FillParameters, because zeros in the request have
        // been replaced there.
        BackBufferSurface->Desc.Width = Params.BackBufferWidth;
        BackBufferSurface->Desc.Height = Params.BackBufferHeight;
        // Runs after Params is updated, since the scissor rectangle is taken from the new size.
        ResetStates();
        Session->Record(line);
        return D3D_OK;
    }

    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND, const void*) override {
        if (!OnDeviceThread("Present"))
            return D3DERR_INVALIDCALL;
        std::string line = "Present " + RectArg(sourceRect) + " " + RectArg(destRect);
        // The checks run from the injected failure to the lost device to the open scene, and the
        // first that applies decides. Only the open scene is listed as a fault, being a mistake of
        // the caller and not a condition of the device.
        HRESULT hr = Session->Injected("Present");
        if (hr == D3D_OK && Session->Lost)
            hr = D3DERR_DEVICELOST;
        if (hr == D3D_OK && Scene) {
            Session->Faults.push_back("Present inside a scene");
            hr = D3DERR_INVALIDCALL;
        }
        if (hr == D3D_OK)
            ++Session->PresentCount;
        if (hr == D3D_OK && Session->KeepLastFrame) {
            // Swapping hands the finished frame over without copying its steps, and the older
            // frame's record becomes the next one to fill. Presented is set after the swap so that
            // it lands on the finished frame. When Present fails, the steps stay in Drawing and
            // the frame goes on growing.
            std::swap(LastFrame, Drawing);
            LastFrame.Presented = true;
            Drawing.Clear();
        }
        Log(line, hr);
        return hr;
    }

    // ---- Resources ----
    template <typename T> HRESULT Failed(const std::string& line, HRESULT hr, T** out) {
        // The out pointer is cleared so that the caller never keeps a stale object after a
        // failure. It may itself be null, and hr is returned so that callers can leave in one
        // statement.
        if (out)
            *out = nullptr;
        Log(line, hr);
        return hr;
    }

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* sharedHandle) override {
        if (!OnDeviceThread("CreateTexture"))
            return Refused(texture);
        std::string line = "CreateTexture " + Size(width, height) + " " + Num(levels) + " " +
                           UsageText(usage) + " " + FormatName(format) + " " + PoolName(pool);
        HRESULT hr = Session->Injected("CreateTexture");
        // Shared handles are refused outright. The size limits are those of the session's Caps, so
        // changing the Caps also changes which textures can be made.
        if (hr == D3D_OK &&
            (width == 0 || height == 0 || sharedHandle || !TextureFormat(format, usage, pool, levels) ||
             width > Session->Caps.MaxTextureWidth || height > Session->Caps.MaxTextureHeight))
            hr = D3DERR_INVALIDCALL;
        if (hr != D3D_OK)
            return Failed(line, hr, texture);
        // The name is drawn only after all checks have passed, so a refused call uses none up and
        // the names depend on successful creations alone.
        auto* object = Session->Make<RecordedTexture>(Session->NextName("Texture"), width, height, levels,
                                                      usage, format, pool);
        // The owner ties the object to this device: Reset looks for living objects by it.
        object->Owner = this;
        *texture = object;
        Session->Record(line + " -> " + object->Name);
        return D3D_OK;
    }

    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** buffer, HANDLE* sharedHandle) override {
        if (!OnDeviceThread("CreateVertexBuffer"))
            return Refused(buffer);
        // The FVF code is logged and stored in the description but not interpreted; draws take
        // their layout from the vertex declaration.
        std::string line = "CreateVertexBuffer " + Num(length) + " " + UsageText(usage) + " " + Num(fvf) +
                           " " + PoolName(pool);
        HRESULT hr = Session->Injected("CreateVertexBuffer");
        // Only an empty buffer or a shared handle is refused. Whether the length suits a stride is
        // not known yet and is checked per draw by BufferDrawFits.
        if (hr == D3D_OK && (length == 0 || sharedHandle))
            hr = D3DERR_INVALIDCALL;
        if (hr != D3D_OK)
            return Failed(line, hr, buffer);
        auto* object = Session->Make<RecordedVertexBuffer>(
            Session->NextName("VertexBuffer"),
            D3DVERTEXBUFFER_DESC{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage, pool, length, fvf});
        object->Owner = this;
        *buffer = object;
        Session->Record(line + " -> " + object->Name);
        return D3D_OK;
    }

    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** buffer, HANDLE* sharedHandle) override {
        if (!OnDeviceThread("CreateIndexBuffer"))
            return Refused(buffer);
        std::string line = "CreateIndexBuffer " + Num(length) + " " + UsageText(usage) + " " +
                           FormatName(format) + " " + PoolName(pool);
        HRESULT hr = Session->Injected("CreateIndexBuffer");
        // The draw code relies on there being just these two formats: KeepBufferDraw takes
        // whatever is not 16-bit as 4 bytes, while BufferDrawFits takes whatever is not 32-bit as
        // 2.
        if (hr == D3D_OK &&
            (length == 0 || sharedHandle || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)))
            hr = D3DERR_INVALIDCALL;
        if (hr != D3D_OK)
            return Failed(line, hr, buffer);
        auto* object = Session->Make<RecordedIndexBuffer>(
            Session->NextName("IndexBuffer"),
            D3DINDEXBUFFER_DESC{format, D3DRTYPE_INDEXBUFFER, usage, pool, length});
        object->Owner = this;
        *buffer = object;
        Session->Record(line + " -> " + object->Name);
        return D3D_OK;
    }

    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                      D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL discard,
                                      IDirect3DSurface9** surface, HANDLE* sharedHandle) override {
        if (!OnDeviceThread("CreateDepthStencilSurface"))
            return Refused(surface);
        std::string line = "CreateDepthStencilSurface " + Size(width, height) + " " + FormatName(format) +
                           " " + MultiSampleText(multiSample) + " " + Num(quality) + " " + Num(discard);
        HRESULT hr = Session->Injected("CreateDepthStencilSurface");
        // The multisample type and quality are not checked; they are only carried in the surface's
        // description.
        if (hr == D3D_OK &&
            (width == 0 || height == 0 || sharedHandle || !DepthFormat(format) ||
             width > Session->Caps.MaxTextureWidth || height > Session->Caps.MaxTextureHeight))
            hr = D3DERR_INVALIDCALL;
        if (hr != D3D_OK)
            return Failed(line, hr, surface);
        auto* object = Session->Make<RecordedSurface>(Session->NextName("DepthSurface"),
                                                      D3DSURFACE_DESC{format, D3DRTYPE_SURFACE,
                                                                      D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT,
                                                                      multiSample, quality, width, height});
        object->Owner = this;
        *surface = object;
        Session->Record(line + " -> " + object->Name);
        return D3D_OK;
    }

    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, HANDLE* sharedHandle) override {
        if (!OnDeviceThread("CreateOffscreenPlainSurface"))
            return Refused(surface);
        std::string line = "CreateOffscreenPlainSurface " + Size(width, height) + " " + FormatName(format) +
                           " " + PoolName(pool);
        HRESULT hr = Session->Injected("CreateOffscreenPlainSurface");
        // Direct3D has no managed plain surfaces, hence the test of the pool. Unlike textures and
        // depth surfaces, the size is not held against the Caps.
        if (hr == D3D_OK &&
            (width == 0 || height == 0 || sharedHandle || pool == D3DPOOL_MANAGED || !PlainFormat(format)))
            hr = D3DERR_INVALIDCALL;
        if (hr != D3D_OK)
            return Failed(line, hr, surface);
        // With a usage of 0 the surface can be neither a render target nor a depth surface. In
        // system memory it serves as the source of UpdateSurface and as the destination of the two
        // read-back calls.
        auto* object = Session->Make<RecordedSurface>(
            Session->NextName("Surface"),
            D3DSURFACE_DESC{format, D3DRTYPE_SURFACE, 0, pool, D3DMULTISAMPLE_NONE, 0, width, height});
        object->Owner = this;
        *surface = object;
        Session->Record(line + " -> " + object->Name);
        return D3D_OK;
    }

    HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                          const POINT* destPoint) override {
        if (!OnDeviceThread("UpdateSurface"))
            return D3DERR_INVALIDCALL;
        std::string line = "UpdateSurface " + RecordingSession::NameOf(source) + " " + RectArg(sourceRect) +
                           " " + RecordingSession::NameOf(destination);
        HRESULT hr = Session->Injected("UpdateSurface");
        // Both surfaces are resolved even after an injected failure, so use of a freed one is
        // checked regardless of the result.
        auto* src = Surface(source, "UpdateSurface");
        auto* dst = Surface(destination, "UpdateSurface");
        // The copy goes one way only, from system memory to the default pool, and converts
        // nothing: both formats must be equal.
        if (hr == D3D_OK && (!src || !dst || src->Desc.Pool != D3DPOOL_SYSTEMMEM ||
                             dst->Desc.Pool != D3DPOOL_DEFAULT || src->Desc.Format != dst->Desc.Format))
            hr = D3DERR_INVALIDCALL;
        // Stands in for a missing source rectangle. Without a usable source it is empty, but hr is
        // already a failure then and the copy is skipped.
        RECT whole{0, 0, src ? static_cast<LONG>(src->Desc.Width) : 0,
                   src ? static_cast<LONG>(src->Desc.Height) : 0};
        const RECT& r = sourceRect ? *sourceRect : whole;
        POINT origin{};
        const POINT& p = destPoint ? *destPoint : origin;
        // CopyPixels refuses a rectangle that does not fit and never clips it: a 64x64 source
        // placed at 40,40 in a 100x100 surface would reach 104 and fails the call.
        if (hr == D3D_OK && !CopyPixels(*src, r, *dst, p))
            hr = D3DERR_INVALIDCALL;
        Log(line, hr);
        return hr;
    }

    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) override {
        if (!OnDeviceThread("GetRenderTargetData"))
            return D3DERR_INVALIDCALL;
        std::string line = "GetRenderTargetData " + RecordingSession::NameOf(renderTarget) + " " +
                           RecordingSession::NameOf(destination);
        HRESULT hr = Session->Injected("GetRenderTargetData");
        auto* src = Surface(renderTarget, "GetRenderTargetData");
        auto* dst = Surface(destination, "GetRenderTargetData");
        // Size and format have to match exactly, which is what allows the bytes to be taken over
        // whole below, with no walk over the rows.
        if (hr == D3D_OK && (!src || !dst || !(src->Desc.Usage & D3DUSAGE_RENDERTARGET) ||
                             dst->Desc.Pool != D3DPOOL_SYSTEMMEM || src->Desc.Width != dst->Desc.Width ||
                             src->Desc.Height != dst->Desc.Height || src->Desc.Format != dst->Desc.Format))
            hr = D3DERR_INVALIDCALL;
        if (hr == D3D_OK)
            dst->Pixels->Bytes = src->Pixels->Bytes;
        Log(line, hr);
        return hr;
    }

    // The recording device's screen is its back buffer at the origin.
    HRESULT GetFrontBufferData(UINT swapChain, IDirect3DSurface9* destination) override {
        if (!OnDeviceThread("GetFrontBufferData"))
            return D3DERR_INVALIDCALL;
        std::string line =
            "GetFrontBufferData " + Num(swapChain) + " " + RecordingSession::NameOf(destination);
        HRESULT hr = Session->Injected("GetFrontBufferData");
        auto* dst = Surface(destination, "GetFrontBufferData");
        // There is one swap chain, number 0, and the destination has to be an A8R8G8B8 surface in
        // system memory, whatever the format of the back buffer.
        if (hr == D3D_OK && (swapChain != 0 || !dst || dst->Desc.Pool != D3DPOOL_SYSTEMMEM ||
                             dst->Desc.Format != D3DFMT_A8R8G8B8 || !BackBufferSurface))
            hr = D3DERR_INVALIDCALL;
        // CopyPixels takes its pixel size from the source, so only a back buffer of 4-byte pixels
        // can go into the A8R8G8B8 destination. With another depth the call succeeds and leaves
        // the destination's pixels alone.
        if (hr == D3D_OK && FormatBitsPerPixel(BackBufferSurface->Desc.Format) == 32) {
            // The copy covers the area the two surfaces share. An 800x600 back buffer read into a
            // 1024x768 surface fills the upper left 800x600 and leaves the rest as it was.
            const LONG width = static_cast<LONG>(std::min(dst->Desc.Width, BackBufferSurface->Desc.Width));
            const LONG height = static_cast<LONG>(std::min(dst->Desc.Height, BackBufferSurface->Desc.Height));
            if (width > 0 && height > 0)
                CopyPixels(*BackBufferSurface, RECT{0, 0, width, height}, *dst, POINT{0, 0});
        }
        Log(line, hr);
        return hr;
    }

    HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                        const RECT* destRect, D3DTEXTUREFILTERTYPE filter) override {
        if (!OnDeviceThread("StretchRect"))
            return D3DERR_INVALIDCALL;
        std::string line = "StretchRect " + RecordingSession::NameOf(source) + " " + RectArg(sourceRect) +
                           " " + RecordingSession::NameOf(destination) + " " + RectArg(destRect) + " " +
                           SamplerStateValueText(D3DSAMP_MAGFILTER, filter);
        HRESULT hr = Session->Injected("StretchRect");
        auto* src = Surface(source, "StretchRect");
        auto* dst = Surface(destination, "StretchRect");
        if (hr == D3D_OK && (!src || !dst || src->Desc.Pool != D3DPOOL_DEFAULT ||
                             dst->Desc.Pool != D3DPOOL_DEFAULT || !CopyableFormats(src->Desc, dst->Desc)))
            hr = D3DERR_INVALIDCALL;
        // Bytes move only when whole surfaces of equal size and format are copied. A call that
        // scales, converts or names a rectangle succeeds and is logged, but the destination's
        // pixels stay unchanged, so a test can rely on the log line and not on the pixels.
        if (hr == D3D_OK && !sourceRect && !destRect && src->Desc.Width == dst->Desc.Width &&
            src->Desc.Height == dst->Desc.Height && src->Desc.Format == dst->Desc.Format)
            dst->Pixels->Bytes = src->Pixels->Bytes;
        Log(line, hr);
        return hr;
    }

    // ---- Targets ----
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override {
        if (!OnDeviceThread("SetRenderTarget"))
            return D3DERR_INVALIDCALL;
        std::string line = "SetRenderTarget " + Num(index) + " " + RecordingSession::NameOf(surface);
        HRESULT hr = Session->Injected("SetRenderTarget");
        auto* s = Surface(surface, "SetRenderTarget");
        // Target 0 can be replaced but not removed, while targets 1 to 3 accept null to unbind. A
        // non-null surface that Surface could not resolve is an error and not an unbind. Because
        // index 0 demands a resolved surface, s can be used without a test when the scissor is set
        // below.
        if (hr == D3D_OK && (index >= 4 || (index == 0 && !s) || (surface && !s) ||
                             (s && !(s->Desc.Usage & D3DUSAGE_RENDERTARGET))))
            hr = D3DERR_INVALIDCALL;
        if (hr == D3D_OK)
            Targets[index] = surface;
        // A new first target resets the scissor rectangle to the whole target, as the GL device does.
        if (hr == D3D_OK && index == 0)
            Scissor = RECT{0, 0, static_cast<LONG>(s->Desc.Width), static_cast<LONG>(s->Desc.Height)};
        Log(line, hr);
        return hr;
    }

    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override {
        if (!OnDeviceThread("GetRenderTarget"))
            return Refused(surface);
        std::string line = "GetRenderTarget " + Num(index);
        HRESULT hr = Session->Injected("GetRenderTarget");
        // The index is tested before the slot is read. An empty slot within range is
        // D3DERR_NOTFOUND; an index of 4 or more is D3DERR_INVALIDCALL.
        if (hr == D3D_OK && (index >= 4 || !Targets[index]))
            hr = index < 4 ? D3DERR_NOTFOUND : D3DERR_INVALIDCALL;
        if (hr != D3D_OK)
            return Failed(line, hr, surface);
        *surface = Targets[index];
        // The caller receives a reference and has to release it. For an implicit surface this
        // count is also what tells Reset that somebody still holds it.
        AsRecorded(*surface)->Refs++;
        Session->Record(line + " -> " + RecordingSession::NameOf(*surface));
        return D3D_OK;
    }

    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override {
        if (!OnDeviceThread("SetDepthStencilSurface"))
            return D3DERR_INVALIDCALL;
        std::string line = "SetDepthStencilSurface " + RecordingSession::NameOf(surface);
        HRESULT hr = Session->Injected("SetDepthStencilSurface");
        auto* s = Surface(surface, "SetDepthStencilSurface");
        // Null is allowed and leaves the device without a depth buffer; anything else must be a
        // living recorded surface with depth usage.
        if (hr == D3D_OK && surface && (!s || !(s->Desc.Usage & D3DUSAGE_DEPTHSTENCIL)))
            hr = D3DERR_INVALIDCALL;
        if (hr == D3D_OK)
            DepthStencil = surface;
        Log(line, hr);
        return hr;
    }

    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override {
        if (!OnDeviceThread("GetDepthStencilSurface"))
            return Refused(surface);
        std::string line = "GetDepthStencilSurface";
        HRESULT hr = Session->Injected("GetDepthStencilSurface");
        if (hr == D3D_OK && !DepthStencil)
            hr = D3DERR_NOTFOUND;
        if (hr != D3D_OK)
            return Failed(line, hr, surface);
        *surface = DepthStencil;
        // As with GetRenderTarget, the reference added here belongs to the caller.
        AsRecorded(*surface)->Refs++;
        Session->Record(line + " -> " + RecordingSession::NameOf(*surface));
        return D3D_OK;
    }

    // ---- Frame ----
    HRESULT BeginScene() override {
        if (!OnDeviceThread("BeginScene"))
            return D3DERR_INVALIDCALL;
        HRESULT hr = Session->Injected("BeginScene");
        // Scenes do not nest. The flag is what DrawReady demands of a draw and what Present
        // refuses.
        if (hr == D3D_OK && Scene)
            hr = D3DERR_INVALIDCALL;
        if (hr == D3D_OK)
            Scene = true;
        Log("BeginScene", hr);
        return hr;
    }

    HRESULT EndScene() override {
        if (!OnDeviceThread("EndScene"))
            return D3DERR_INVALIDCALL;
        HRESULT hr = Session->Injected("EndScene");
        if (hr == D3D_OK && !Scene)
            hr = D3DERR_INVALIDCALL;
        if (hr == D3D_OK)
            Scene = false;
        Log("EndScene", hr);
        return hr;
    }

    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override {
        if (!OnDeviceThread("Clear"))
            return D3DERR_INVALIDCALL;
        HRESULT hr = Session->Injected("Clear");
        // Direct3D clears the whole target when count is 0, so rectangles are demanded only with a
        // positive count.
        if (hr == D3D_OK && count > 0 && !rects)
            hr = D3DERR_INVALIDCALL;
        // The kept frame records colour alone; a clear of only depth or stencil goes to the log
        // and adds no step.
        if (hr == D3D_OK && Session->KeepLastFrame && (flags & D3DCLEAR_TARGET))
            KeepClear(count, rects, color);
        LogLazy(hr, [&] {
            // Eight hexadecimal digits in ARGB order, so opaque red reads FFFF0000.
            char colorText[16];
            std::snprintf(colorText, sizeof colorText, "%08X", static_cast<unsigned>(color));
            return "Clear " + Num(count) + " " + Num(flags) + " " + colorText + " " + std::to_string(z) +
                   " " + Num(stencil);
        });
        return hr;
    }

    HRESULT SetScissorRect(const RECT* rect) override {
        if (!OnDeviceThread("SetScissorRect"))
            return D3DERR_INVALIDCALL;
        HRESULT hr = Session->Injected("SetScissorRect");
        // The rectangle is not compared with the target's size. It stays in force until the next
        // call, a new target 0 or a reset.
        if (hr == D3D_OK && !rect)
            hr = D3DERR_INVALIDCALL;
        if (hr == D3D_OK)
            Scissor = *rect;
        LogLazy(hr, [&] { return "SetScissorRect " + RectArg(rect); });
        return hr;
    }

    // This getter, like those for render states, sampler states and shader constants, writes no
    // log line and takes no injected failure, so reading a state leaves the log untouched.
    HRESULT GetScissorRect(RECT* rect) override {
        if (!OnDeviceThread("GetScissorRect"))
            return D3DERR_INVALIDCALL;
        *rect = Scissor;
        return D3D_OK;
    }

    // ---- States ----
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
        if (!OnDeviceThread("SetRenderState"))
            return D3DERR_INVALIDCALL;
        HRESULT hr = Session->Injected("SetRenderState");
        // Only the state's number is checked, because it indexes the array; the value is stored as
        // given.
        if (hr == D3D_OK && state >= D3DRS_LIMIT)
            hr = D3DERR_INVALIDCALL;
        if (hr == D3D_OK)
            RenderStates[state] = value;
        LogLazy(hr, [&] {
            return "SetRenderState " + RenderStateName(state) + " " + RenderStateValueText(state, value);
        });
        return hr;
    }

    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override {
        if (!OnDeviceThread("GetRenderState"))
            return D3DERR_INVALIDCALL;
        if (state >= D3DRS_LIMIT)
            return D3DERR_INVALIDCALL;
        *value = RenderStates[state];
        return D3D_OK;
    }

    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override {
        if (!OnDeviceThread("SetSamplerState"))
            return D3DERR_INVALIDCALL;
        HRESULT hr = Session->Injected("SetSamplerState");
        // Stage and type index the nested array, so both are tested before the write.
        if (hr == D3D_OK && (sampler >= SamplerStageCount || type >= D3DSAMP_LIMIT))
            hr = D3DERR_INVALIDCALL;
        if (hr == D3D_OK)
            SamplerStates[sampler][type] = value;
        LogLazy(hr, [&] {
            return "SetSamplerState " + Num(sampler) + " " + SamplerStateName(type) + " " +
                   SamplerStateValueText(type, value);
        });
        return hr;
    }

    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override {
        if (!OnDeviceThread("GetSamplerState"))
            return D3DERR_INVALIDCALL;
        if (sampler >= SamplerStageCount || type >= D3DSAMP_LIMIT)
            return D3DERR_INVALIDCALL;
        *value = SamplerStates[sampler][type];
        return D3D_OK;
    }

    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override {
        if (!OnDeviceThread("SetTexture"))
            return D3DERR_INVALIDCALL;
        HRESULT hr = Session->Injected("SetTexture");
        // The stage is tested first, so a bad stage ends the check before the texture is looked
        // at. Null passes Usable and unbinds the stage.
        if (hr == D3D_OK && (stage >= SamplerStageCount || !Usable<RecordedTexture>(texture, "SetTexture")))
            hr = D3DERR_INVALIDCALL;
        if (hr == D3D_OK)
            Textures[stage] = texture;
        LogLazy(hr, [&] { return "SetTexture " + Num(stage) + " " + NameAs<RecordedTexture>(texture); });
        return hr;
    }

    // ---- Vertex input and shaders ----
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override {
        if (!OnDeviceThread("CreateVertexDeclaration"))
            return Refused(declaration);
        // The caller gives no length, so elements are copied until the end marker or until
        // MAXD3DDECLLENGTH entries. A null array leaves the list empty and unended, and the call
        // fails.
        std::vector<D3DVERTEXELEMENT9> list;
        bool ended = false;
        for (UINT i = 0; elements && i < MAXD3DDECLLENGTH; ++i) {
            list.push_back(elements[i]);
            if (IsDeclEnd(elements[i])) {
                ended = true;
                break;
            }
        }
        // The logged count leaves out the end marker: three elements and the marker give 3, a list
        // without a marker gives -1.
        std::string line =
            "CreateVertexDeclaration " + Num(ended ? static_cast<int64_t>(list.size()) - 1 : -1);
        HRESULT hr = Session->Injected("CreateVertexDeclaration");
        if (hr == D3D_OK && !ended)
            hr = D3DERR_INVALIDCALL;
        if (hr != D3D_OK)
            return Failed(line, hr, declaration);
        // The marker is kept as the last element of the stored list, so code that walks Elements
        // has to skip it.
        auto* object = Session->Make<RecordedDeclaration>(Session->NextName("Declaration"), std::move(list));
        object->Owner = this;
        *declaration = object;
        Session->Record(line + " -> " + object->Name);
        return D3D_OK;
    }

    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override {
        if (!OnDeviceThread("SetVertexDeclaration"))
            return D3DERR_INVALIDCALL;
        HRESULT hr = Session->Injected("SetVertexDeclaration");
        if (hr == D3D_OK && !Usable<RecordedDeclaration>(declaration, "SetVertexDeclaration"))
            hr = D3DERR_INVALIDCALL;
        if (hr == D3D_OK)
            Declaration = declaration;
        LogLazy(hr, [&] { return "SetVertexDeclaration " + NameAs<RecordedDeclaration>(declaration); });
        return hr;
    }

    // Shared by both shader kinds. The method name is both the key for injected failures and the
    // start of the log line, and kind is the stem of the object's name.
    template <typename T, typename I>
    HRESULT CreateShader(const char* method, const char* kind, const void* code, UINT size, I** shader) {
        std::string line = std::string(method) + " " + Num(size);
        HRESULT hr = Session->Injected(method);
        if (hr == D3D_OK && (!code || size == 0))
            hr = D3DERR_INVALIDCALL;
        if (hr != D3D_OK)
            return Failed(line, hr, shader);
        // The code is copied byte for byte and not compiled. It is later searched as text to find
        // which samplers the pixel shader reads, by NewDrawStep and CheckSampledTargets.
        const auto* bytes = static_cast<const uint8_t*>(code);
        auto* object = Session->Make<T>(Session->NextName(kind), std::vector<uint8_t>(bytes, bytes + size));
        object->Owner = this;
        *shader = object;
        Session->Record(line + " -> " + object->Name);
        return D3D_OK;
    }

    HRESULT CreateVertexShader(const void* code, UINT size, IDirect3DVertexShader9** shader) override {
        if (!OnDeviceThread("CreateVertexShader"))
            return Refused(shader);
        return CreateShader<RecordedVertexShader>("CreateVertexShader", "VertexShader", code, size, shader);
    }

    HRESULT CreatePixelShader(const void* code, UINT size, IDirect3DPixelShader9** shader) override {
        if (!OnDeviceThread("CreatePixelShader"))
            return Refused(shader);
        return CreateShader<RecordedPixelShader>("CreatePixelShader", "PixelShader", code, size, shader);
    }

    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override {
        if (!OnDeviceThread("SetVertexShader"))
            return D3DERR_INVALIDCALL;
        HRESULT hr = Session->Injected("SetVertexShader");
        // Null is accepted and unbinds; the lack of a shader only becomes a fault at the next
        // draw, in DrawReady.
        if (hr == D3D_OK && !Usable<RecordedVertexShader>(shader, "SetVertexShader"))
            hr = D3DERR_INVALIDCALL;
        if (hr == D3D_OK)
            VertexShader = shader;
        LogLazy(hr, [&] { return "SetVertexShader " + NameAs<RecordedVertexShader>(shader); });
        return hr;
    }

    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override {
        if (!OnDeviceThread("SetPixelShader"))
            return D3DERR_INVALIDCALL;
        HRESULT hr = Session->Injected("SetPixelShader");
        if (hr == D3D_OK && !Usable<RecordedPixelShader>(shader, "SetPixelShader"))
            hr = D3DERR_INVALIDCALL;
        if (hr == D3D_OK)
            PixelShader = shader;
        LogLazy(hr, [&] { return "SetPixelShader " + NameAs<RecordedPixelShader>(shader); });
        return hr;
    }

    HRESULT SetConstants(const char* method, std::vector<float>& registers, UINT start, const float* data,
                         UINT count) {
        HRESULT hr = Session->Injected(method);
        if (hr == D3D_OK && (!data || start + count > registers.size() / 4 || start > registers.size() / 4))
            hr = D3DERR_INVALIDCALL;
        if (hr == D3D_OK)
            std::copy(data, data + 4 * count, registers.begin() + 4 * start);
        LogLazy(hr, [&] { return std::string(method) + " " + Num(start) + " " + Num(count); });
        return hr;
    }

    // The register file is passed in, so the same code reads the vertex and the pixel constants.
    // The caller's array receives 4 * count floats.
    static HRESULT GetConstants(const std::vector<float>& registers, UINT start, float* data, UINT count) {
        if (start > registers.size() / 4 || start + count > registers.size() / 4)
            return D3DERR_INVALIDCALL;
        std::copy(registers.begin() + 4 * start, registers.begin() + 4 * (start + count), data);
        return D3D_OK;
    }

    HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT count) override {
        if (!OnDeviceThread("SetVertexShaderConstantF"))
            return D3DERR_INVALIDCALL;
        return SetConstants("SetVertexShaderConstantF", VertexConstants, start, data, count);
    }
    HRESULT GetVertexShaderConstantF(UINT start, float* data, UINT count) override {
        if (!OnDeviceThread("GetVertexShaderConstantF"))
            return D3DERR_INVALIDCALL;
        return GetConstants(VertexConstants, start, data, count);
    }
    HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) override {
        if (!OnDeviceThread("SetPixelShaderConstantF"))
            return D3DERR_INVALIDCALL;
        return SetConstants("SetPixelShaderConstantF", PixelConstants, start, data, count);
    }
    HRESULT GetPixelShaderConstantF(UINT start, float* data, UINT count) override {
        if (!OnDeviceThread("GetPixelShaderConstantF"))
            return D3DERR_INVALIDCALL;
        return GetConstants(PixelConstants, start, data, count);
    }

    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override {
        if (!OnDeviceThread("SetStreamSource"))
            return D3DERR_INVALIDCALL;
        HRESULT hr = Session->Injected("SetStreamSource");
        if (hr == D3D_OK && (stream >= 16 || !Usable<RecordedVertexBuffer>(buffer, "SetStreamSource")))
            hr = D3DERR_INVALIDCALL;
        // The three values are stored together because a draw needs all of them. Offset and stride
        // are not judged here: whether they fit the buffer depends on the declaration, so
        // BufferDrawFits decides at the draw.
        if (hr == D3D_OK) {
            Streams[stream] = buffer;
            StreamOffsets[stream] = offset;
            StreamStrides[stream] = stride;
        }
        LogLazy(hr, [&] {
            return "SetStreamSource " + Num(stream) + " " + NameAs<RecordedVertexBuffer>(buffer) + " " +
                   Num(offset) + " " + Num(stride);
        });
        return hr;
    }

    HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override {
        if (!OnDeviceThread("SetIndices"))
            return D3DERR_INVALIDCALL;
        HRESULT hr = Session->Injected("SetIndices");
        if (hr == D3D_OK && !Usable<RecordedIndexBuffer>(buffer, "SetIndices"))
            hr = D3DERR_INVALIDCALL;
        if (hr == D3D_OK)
            Indices = buffer;
        LogLazy(hr, [&] { return "SetIndices " + NameAs<RecordedIndexBuffer>(buffer); });
        return hr;
    }

    // ---- Drawing ----
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertexIndex, UINT minVertexIndex,
                                 UINT numVertices, UINT startIndex, UINT primitiveCount) override {
        if (!OnDeviceThread("DrawIndexedPrimitive"))
            return D3DERR_INVALIDCALL;
        HRESULT hr = Session->Injected("DrawIndexedPrimitive");
        // DrawReady runs first, as BufferDrawFits needs the bindings it vouches for. Each adds its
        // own fault, and the first refusal ends the check.
        if (hr == D3D_OK && (!DrawReady("DrawIndexedPrimitive", true) ||
                             !BufferDrawFits(type, baseVertexIndex, startIndex, primitiveCount)))
            hr = D3DERR_INVALIDCALL;
        // Only an accepted draw is kept. minVertexIndex and numVertices serve the log alone; the
        // vertices needed are worked out from the indices.
        if (hr == D3D_OK && Session->KeepLastFrame)
            KeepBufferDraw(type, baseVertexIndex, startIndex, primitiveCount);
        LogLazy(hr, [&] {
            return "DrawIndexedPrimitive " + PrimitiveTypeName(type) + " " + Num(baseVertexIndex) + " " +
                   Num(minVertexIndex) + " " + Num(numVertices) + " " + Num(startIndex) + " " +
                   Num(primitiveCount);
        });
        return hr;
    }

    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                   UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                   const void* vertexData, UINT vertexStride) override {
        if (!OnDeviceThread("DrawIndexedPrimitiveUP"))
            return D3DERR_INVALIDCALL;
        std::string line = "DrawIndexedPrimitiveUP " + PrimitiveTypeName(type) + " " + Num(minVertexIndex) +
                           " " + Num(numVertices) + " " + Num(primitiveCount) + " " +
                           FormatName(indexFormat) + " " + Num(vertexStride);
        HRESULT hr = Session->Injected("DrawIndexedPrimitiveUP");
        // The pointers, the stride and the index format are tested before UserDrawFits, which
        // reads the caller's indices. Failures among these first tests return D3DERR_INVALIDCALL
        // without a fault.
        if (hr == D3D_OK && (!indexData || !vertexData || vertexStride == 0 ||
                             (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32) ||
                             !DrawReady("DrawIndexedPrimitiveUP", false) ||
                             !UserDrawFits(type, minVertexIndex, numVertices, primitiveCount, indexData,
                                           indexFormat, vertexStride)))
            hr = D3DERR_INVALIDCALL;
        if (hr == D3D_OK) {
            const auto* bytes = static_cast<const uint8_t*>(vertexData);
            // Indices count from the start of vertexData and not from minVertexIndex, so the
            // vertices in front are copied too: minimum 2, 4 vertices and a stride of 20 make 120
            // bytes. The copy has to come before KeepUserDraw, which reads UserVertices and not
            // the caller's memory.
            UserVertices.assign(bytes, bytes + size_t{minVertexIndex + numVertices} * vertexStride);
            if (Session->KeepLastFrame)
                KeepUserDraw(type, primitiveCount, indexData, indexFormat, vertexStride);
            // As the original interface does, the user-pointer draw leaves stream 0 and the indices unset.
            Streams[0] = nullptr;
            Indices = nullptr;
        }
        Log(line, hr);
        return hr;
    }

private:
    DWORD Flags;
    // Holds the values after FillParameters, so zero sizes have been replaced by those of the
    // display mode.
    D3DPRESENT_PARAMETERS Params;
    // Made once by the constructor and kept through every Reset, which only changes its size.
    RecordedSurface* BackBufferSurface = nullptr;
    // Stays null when the device was created without an automatic depth buffer; ResetStates then
    // binds no depth surface.
    RecordedSurface* AutoDepthSurface = nullptr;
    std::array<DWORD, D3DRS_LIMIT> RenderStates{};
    std::array<std::array<DWORD, D3DSAMP_LIMIT>, SamplerStageCount> SamplerStates{};
    // From here to Indices the bindings are interface pointers without a reference of their own;
    // null means unbound.
    std::array<IDirect3DBaseTexture9*, SamplerStageCount> Textures{};
    std::array<IDirect3DSurface9*, 4> Targets{};
    IDirect3DSurface9* DepthStencil = nullptr;
    IDirect3DVertexDeclaration9* Declaration = nullptr;
    IDirect3DVertexShader9* VertexShader = nullptr;
    IDirect3DPixelShader9* PixelShader = nullptr;
    std::array<IDirect3DVertexBuffer9*, 16> Streams{};
    IDirect3DIndexBuffer9* Indices = nullptr;
    // Four floats to a register, so register n begins at 4 * n. The size of the vector is the
    // limit SetConstants and GetConstants check against.
    std::vector<float> VertexConstants = std::vector<float>(4 * VertexShaderConstantCount, 0.0f);
    std::vector<float> PixelConstants = std::vector<float>(4 * PixelShaderConstantCount, 0.0f);
    RECT Scissor{};
    bool Scene = false;
    // The vertices of the latest accepted DrawIndexedPrimitiveUP. They stay until the next such
    // draw and are what LastUserVertices shows.
    std::vector<uint8_t> UserVertices;
    // Offset and stride in bytes, read together with the slot of the same number in Streams.
    std::array<UINT, 16> StreamOffsets{};
    std::array<UINT, 16> StreamStrides{};
    // The frame being drawn and the last presented one, while the session keeps frames.
    FrameRecord Drawing;
    FrameRecord LastFrame;

    // ---- Keeping the frame's draws ----

    // A step on the current target 0 with the scissor of the moment; nullptr when the target is unknown.
    FrameStep* NewStep(bool isClear) {
        // The cast gives null for an empty slot or an object that is no recorded surface, and then
        // no step is added.
        auto* target = dynamic_cast<RecordedSurface*>(AsRecorded(Targets[0]));
        if (!target)
            return nullptr;
        // A program that never presents would otherwise grow the record without end. At the limit
        // the older half is dropped in one go, so the remaining steps are moved only now and then:
        // with a limit of 100, the 101st step drops 50 and leaves 51. The lower bound of 2 makes
        // sure that at least one step goes.
        if (Drawing.Steps.size() >= std::max<size_t>(Session->MaxKeptSteps, 2)) {
            const size_t dropped = Drawing.Steps.size() / 2;
            Drawing.Steps.erase(Drawing.Steps.begin(),
                                Drawing.Steps.begin() + static_cast<ptrdiff_t>(dropped));
            Drawing.DroppedSteps += static_cast<int>(dropped);
        }
        // The reference, and the pointer returned below, hold only until the next step is added,
        // since the container may move its elements. Callers fill the step in before they ask for
        // another.
        FrameStep& step = Drawing.Steps.emplace_back();
        step.IsClear = isClear;
        step.Target = target->Pixels;
        step.TargetWidth = target->Desc.Width;
        step.TargetHeight = target->Desc.Height;
        // The switch and the rectangle are copied by value, so later changes of state do not reach
        // back into steps already kept.
        step.Scissored = RenderStates[D3DRS_SCISSORTESTENABLE] != 0;
        step.Scissor = Scissor;
        return &step;
    }

    void KeepClear(DWORD count, const D3DRECT* rects, D3DCOLOR color) {
        FrameStep* step = NewStep(true);
        if (!step)
            return;
        // With a count of 0 ClearRects stays empty, which stands for the whole target.
        step->ClearColor = color;
        for (DWORD i = 0; i < count; ++i)
            step->ClearRects.push_back(RECT{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2});
    }

    // Where the pre-transformed position, the colour and the texture coordinates lie in a vertex of
    // stream 0; false when the declaration has no pre-transformed position.
    struct VertexLayout {
        // Offsets in bytes from the vertex's start; -1 marks an element the declaration does not
        // have. ReadVertex tests the colour and the coordinates for it, while the position is
        // guaranteed by PretransformedLayout's result.
        int Position = -1;
        int Color = -1;
        int TexCoord[2] = {-1, -1};
        UINT Size = 0; // bytes the elements read from the vertex's start
    };
    // Walks the declaration and notes the elements the picture can use. POSITIONT at 0, a colour
    // at 16 and a pair of texture coordinates at 20 give a Size of 28. Elements of another usage
    // or type are passed over and do not add to Size.
    bool PretransformedLayout(VertexLayout& layout) const {
        const auto* declaration = dynamic_cast<const RecordedDeclaration*>(AsRecorded(Declaration));
        if (!declaration)
            return false;
        for (const D3DVERTEXELEMENT9& e : declaration->Elements) {
            // The end marker and the elements of other streams are left out, because only the
            // bytes of stream 0 are handed to ReadVertex.
            if (IsDeclEnd(e) || e.Stream != 0)
                continue;
            if (e.Usage == D3DDECLUSAGE_POSITIONT && e.Type == D3DDECLTYPE_FLOAT4) {
                layout.Position = e.Offset;
                layout.Size = std::max<UINT>(layout.Size, e.Offset + 16u);
            } else if (e.Usage == D3DDECLUSAGE_COLOR && e.UsageIndex == 0 && e.Type == D3DDECLTYPE_D3DCOLOR) {
                layout.Color = e.Offset;
                layout.Size = std::max<UINT>(layout.Size, e.Offset + 4u);
            } else if (e.Usage == D3DDECLUSAGE_TEXCOORD && e.UsageIndex < 2 && e.Type == D3DDECLTYPE_FLOAT2) {
                layout.TexCoord[e.UsageIndex] = e.Offset;
                layout.Size = std::max<UINT>(layout.Size, e.Offset + 8u);
            }
        }
        // The layout may be partly filled when this is false; NewDrawStep then drops the draw and
        // nobody reads it.
        return layout.Position >= 0;
    }

    // Expects at least layout.Size readable bytes at v and a position in the layout. Fields go
    // through memcpy because vertex bytes carry no promise of alignment. Elements the declaration
    // lacks keep FrameVertex's initial values.
    static FrameVertex ReadVertex(const uint8_t* v, const VertexLayout& layout) {
        FrameVertex out;
        float position[4];
        std::memcpy(position, v + layout.Position, sizeof position);
        // The position is already in pixels, so x and y are enough; depth and the reciprocal w are
        // dropped.
        out.X = position[0];
        out.Y = position[1];
        if (layout.Color >= 0)
            std::memcpy(&out.Color, v + layout.Color, 4);
        for (int i = 0; i < 2; ++i) {
            if (layout.TexCoord[i] >= 0) {
                std::memcpy(&out.U[i], v + layout.TexCoord[i], 4);
                std::memcpy(&out.V[i], v + layout.TexCoord[i] + 4, 4);
            }
        }
        return out;
    }

    // A new draw step with the states of the moment; nullptr when the draw is left out (drawn through
    // the vertex shader, or not a triangle list).
    FrameStep* NewDrawStep(D3DPRIMITIVETYPE type, VertexLayout& layout) {
        if (type != D3DPT_TRIANGLELIST || !PretransformedLayout(layout)) {
            // Draws that cannot be kept are only counted, which shows that the kept frame is not
            // complete.
            ++Drawing.ShaderDraws;
            return nullptr;
        }
        FrameStep* step = NewStep(false);
        if (!step)
            return nullptr;
        // The step takes the sampler states as they are now, because the device's may change
        // before the frame is rasterised. A stage with no texture gets a null pointer.
        for (size_t stage = 0; stage < step->Samplers.size(); ++stage) {
            FrameSampler& sampler = step->Samplers[stage];
            sampler.Texture = dynamic_cast<const RecordedTexture*>(AsRecorded(Textures[stage]));
            sampler.AddressU = SamplerStates[stage][D3DSAMP_ADDRESSU];
            sampler.AddressV = SamplerStates[stage][D3DSAMP_ADDRESSV];
            sampler.MagFilter = SamplerStates[stage][D3DSAMP_MAGFILTER];
        }
        // The shader is not run. Its text is searched for the literal calls "texture(S0" and
        // "texture(S1", so another spelling, such as a space after the bracket, is not recognised.
        // Without a recorded pixel shader both flags keep their initial values.
        if (const auto* shader = dynamic_cast<const RecordedPixelShader*>(AsRecorded(PixelShader))) {
            const std::string_view code(reinterpret_cast<const char*>(shader->Code.data()),
                                        shader->Code.size());
            step->SamplesStage0 = code.find("texture(S0") != std::string_view::npos;
            step->MasksByStage1 = code.find("texture(S1") != std::string_view::npos;
        }
        // The blend, alpha test and colour write states are kept as Direct3D's own values, without
        // translation; whoever draws the step has to interpret them.
        step->AlphaBlend = RenderStates[D3DRS_ALPHABLENDENABLE] != 0;
        step->SrcBlend = RenderStates[D3DRS_SRCBLEND];
        step->DestBlend = RenderStates[D3DRS_DESTBLEND];
        step->BlendOp = RenderStates[D3DRS_BLENDOP];
        step->SeparateAlpha = RenderStates[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
        step->SrcBlendAlpha = RenderStates[D3DRS_SRCBLENDALPHA];
        step->DestBlendAlpha = RenderStates[D3DRS_DESTBLENDALPHA];
        step->BlendOpAlpha = RenderStates[D3DRS_BLENDOPALPHA];
        step->AlphaTest = RenderStates[D3DRS_ALPHATESTENABLE] != 0;
        step->AlphaFunc = RenderStates[D3DRS_ALPHAFUNC];
        step->AlphaRef = RenderStates[D3DRS_ALPHAREF];
        step->ColorWrite = RenderStates[D3DRS_COLORWRITEENABLE];
        return step;
    }

    // Keeps the triangles whose vertices lie in the given bytes (count vertices of stride bytes).
    static void KeepTriangles(FrameStep& step, const VertexLayout& layout, const uint8_t* vertices,
                              size_t count, UINT stride, const std::vector<uint32_t>& indices) {
        // With a stride shorter than the elements reach, reading the last vertex would run past
        // the given bytes. The step stays, but without triangles.
        if (stride < layout.Size)
            return;
        uint32_t used = 0;
        // Triangles are judged one at a time: one with an index past the vertices is left out and
        // the others are kept. Indices left over at the end that do not make up a triangle are
        // ignored.
        for (size_t t = 0; t + 2 < indices.size(); t += 3) {
            if (indices[t] >= count || indices[t + 1] >= count || indices[t + 2] >= count)
                continue;
            step.Triangles.insert(step.Triangles.end(), indices.begin() + t, indices.begin() + t + 3);
            // One more than the highest index kept. Indices 0 1 2 and 2 1 7 give 8, so vertices 0
            // to 7 are decoded, the unused 3 to 6 among them, and the triangles keep their indices
            // without renumbering.
            used = std::max({used, indices[t] + 1, indices[t + 1] + 1, indices[t + 2] + 1});
        }
        step.Vertices.resize(used);
        for (uint32_t i = 0; i < used; ++i)
            step.Vertices[i] = ReadVertex(vertices + size_t{i} * stride, layout);
    }

    // Widens both index sizes to 32 bits so that KeepTriangles deals with one type. The data must
    // hold count indices, as their number is not checked here, and memcpy allows for any
    // alignment.
    static std::vector<uint32_t> ReadIndices(const void* data, D3DFORMAT format, size_t count) {
        std::vector<uint32_t> indices(count);
        for (size_t i = 0; i < count; ++i) {
            if (format == D3DFMT_INDEX16) {
                uint16_t index;
                std::memcpy(&index, static_cast<const uint8_t*>(data) + 2 * i, 2);
                indices[i] = index;
            } else {
                std::memcpy(&indices[i], static_cast<const uint8_t*>(data) + 4 * i, 4);
            }
        }
        return indices;
    }

    void KeepUserDraw(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* indexData,
                      D3DFORMAT indexFormat, UINT stride) {
        VertexLayout layout;
        FrameStep* step = NewDrawStep(type, layout);
        if (!step)
            return;
        // The vertex count is the copied bytes divided by the stride, which DrawIndexedPrimitiveUP
        // has already refused when 0. Three indices to a primitive holds because NewDrawStep lets
        // only triangle lists through.
        KeepTriangles(*step, layout, UserVertices.data(), UserVertices.size() / stride, stride,
                      ReadIndices(indexData, indexFormat, size_t{primitiveCount} * 3));
    }

    void KeepBufferDraw(D3DPRIMITIVETYPE type, int32_t baseVertexIndex, UINT startIndex,
                        UINT primitiveCount) {
        VertexLayout layout;
        // The step is added before the buffers are looked at. When one of the checks below gives
        // up, it remains in the frame without triangles.
        FrameStep* step = NewDrawStep(type, layout);
        if (!step)
            return;
        auto* vertexBuffer = dynamic_cast<RecordedVertexBuffer*>(AsRecorded(Streams[0]));
        auto* indexBuffer = dynamic_cast<RecordedIndexBuffer*>(AsRecorded(Indices));
        if (!vertexBuffer || !indexBuffer)
            return;
        const D3DFORMAT format = indexBuffer->Desc.Format;
        const size_t indexSize = format == D3DFMT_INDEX16 ? 2 : 4;
        const size_t first = size_t{startIndex} * indexSize;
        const size_t count = size_t{primitiveCount} * 3;
        // ReadIndices does no bounds check of its own, so the range has to lie inside the index
        // buffer here.
        if (first + count * indexSize > indexBuffer->Bytes.size())
            return;
        std::vector<uint32_t> indices = ReadIndices(indexBuffer->Bytes.data() + first, format, count);
        // The stream offset and the base vertex become one byte position, and the indices then
        // count from there. Offset 64, base vertex 10 and stride 20 give 264; in a buffer of 1000
        // bytes 36 whole vertices remain. The sum is 64-bit and signed because the base vertex may
        // be negative.
        const int64_t base = int64_t{StreamOffsets[0]} + int64_t{baseVertexIndex} * StreamStrides[0];
        const UINT stride = StreamStrides[0];
        // A position outside the buffer keeps nothing, and a stride of 0 has to be caught before
        // the division below.
        if (base < 0 || stride == 0 || size_t(base) >= vertexBuffer->Bytes.size())
            return;
        KeepTriangles(*step, layout, vertexBuffer->Bytes.data() + base,
                      (vertexBuffer->Bytes.size() - size_t(base)) / stride, stride, indices);
    }

    // A success is logged as the bare line and a failure with the name of its result after an
    // arrow, the same arrow that introduces an object's name on creation.
    void Log(std::string line, HRESULT hr) {
        if (!Session->Logging)
            return;
        if (hr != D3D_OK)
            line += " -> " + ResultName(hr);
        Session->Record(std::move(line));
    }

    // Logs the line makeLine builds; the line is built only when the session keeps a log, so the calls
    // of every frame cost no formatting when nobody reads it.
    template <typename MakeLine> void LogLazy(HRESULT hr, MakeLine&& makeLine) {
        if (Session->Logging)
            Log(makeLine(), hr);
    }

    // The formats the OpenGL device takes for each kind of resource.
    static bool TextureFormat(D3DFORMAT format, DWORD usage, D3DPOOL pool, UINT levels) {
        // A format that is missing from the GL table is refused, so the recorder turns down the
        // textures that the table cannot describe.
        const GLFormat* gl = FindGLFormat(format);
        return gl != nullptr && TextureUsable(*gl, usage, pool, levels);
    }
    static bool DepthFormat(D3DFORMAT format) {
        const GLFormat* gl = FindGLFormat(format);
        return gl != nullptr && gl->Depth;
    }
    // A copy between surfaces goes colour to colour target or depth to depth of the same kind, never
    // from or to a target without storage (as the GL device's StretchRect).
    static bool CopyableFormats(const D3DSURFACE_DESC& from, const D3DSURFACE_DESC& to) {
        const GLFormat* a = FindGLFormat(from.Format);
        const GLFormat* b = FindGLFormat(to.Format);
        if (!a || !b || !HoldsPixels(*a) || !HoldsPixels(*b) || a->Depth != b->Depth)
            return false;
        // Depth copies need both sides with stencil or both without. For colour only the
        // destination's usage counts: it has to be a render target, while the source may be any
        // colour surface with pixels.
        return a->Depth ? a->HasStencil == b->HasStencil : (to.Usage & D3DUSAGE_RENDERTARGET) != 0;
    }
    static bool PlainFormat(D3DFORMAT format) {
        const GLFormat* gl = FindGLFormat(format);
        // Depth formats and formats without pixel storage are left out, since a plain surface
        // exists to be filled and copied by the processor.
        return gl != nullptr && !gl->Depth && HoldsPixels(*gl);
    }

    // Resolves an interface pointer for the method named. Null, a foreign object and a freed one
    // all come back as nullptr, so a caller that allows null has to test the pointer it was given
    // as well.
    RecordedSurface* Surface(IDirect3DSurface9* surface, const char* method) {
        auto* s = dynamic_cast<RecordedSurface*>(AsRecorded(surface));
        return s && s->CheckAlive(method) ? s : nullptr;
    }

    // nullptr is usable (it unbinds); a freed object is not. R is the recorded class the object
    // usually is, which spares the cross cast of AsRecorded on every bind.
    template <typename R, typename I> bool Usable(I* object, const char* method) {
        RecordedObject* r = RecordedAs<R>(object);
        return !object || (r && r->CheckAlive(method));
    }

    // Here indexed means that the draw reads the bound buffers. DrawIndexedPrimitiveUP passes
    // false, as it brings its own vertices and indices.
    bool DrawReady(const char* method, bool indexed) {
        // The first thing missing, in this order, is the only one reported, so one refused draw
        // gives one fault here.
        const char* missing = !Scene                   ? "outside a scene"
                              : !Declaration           ? "without a vertex declaration"
                              : indexed && !Streams[0] ? "without stream 0"
                              : indexed && !Indices    ? "without indices"
                              : !VertexShader          ? "without a vertex shader"
                              : !PixelShader           ? "without a pixel shader"
                                                       : nullptr;
        if (!missing) {
            // Looked at only when the draw will go on. It can add faults but does not change the
            // result.
            CheckSampledTargets(method);
            return true;
        }
        Session->Faults.push_back(std::string(method) + " " + missing);
        return false;
    }

    // A draw whose pixel shader reads a stage holding the texture it draws into (a level whose surface is
    // a bound render target): OpenGL leaves such a draw's result undefined. Listed in Faults; the draw is
    // made, as the OpenGL device makes it.
    void CheckSampledTargets(const char* method) {
        const auto* shader = dynamic_cast<const RecordedPixelShader*>(AsRecorded(PixelShader));
        if (!shader)
            return;
        const std::string_view code(reinterpret_cast<const char*>(shader->Code.data()), shader->Code.size());
        for (DWORD stage = 0; stage < SamplerStageCount; ++stage) {
            const auto* texture = dynamic_cast<const RecordedTexture*>(AsRecorded(Textures[stage]));
            if (!texture)
                continue;
            for (const RecordedSurface* level : texture->LevelSurfaces) {
                // A texture may have levels without a surface, so the pointer is tested first.
                // Targets holds interface pointers, hence the cast of the level to that type
                // before comparing.
                const bool bound =
                    level && std::find(Targets.begin(), Targets.end(),
                                       static_cast<const IDirect3DSurface9*>(level)) != Targets.end();
                // The shader's text is searched only once a level has turned out to be a target,
                // which spares the search on most draws.
                if (bound && ReadsSampler(code, stage))
                    Session->Faults.push_back(std::string(method) + " samples its render target " +
                                              RecordingSession::NameOf(Textures[stage]) + " at stage " +
                                              Num(stage));
            }
        }
    }

    // Whether the shader's text names the sampler of the stage ("S3", not "S30" or "xS3").
    static bool ReadsSampler(std::string_view code, DWORD stage) {
        const std::string name = "S" + std::to_string(stage);
        // The cast to unsigned char is required, because isalnum is undefined for negative values
        // and a char may be one.
        auto identifier = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
        // Looks at every occurrence until one stands alone. For stage 3, "S30" is passed over
        // because a digit follows, and the search goes on one character later, so a later "S3," is
        // still found. A mere mention is enough, be it the sampler's declaration or its use.
        for (size_t at = code.find(name); at != std::string_view::npos; at = code.find(name, at + 1)) {
            const size_t end = at + name.size();
            if ((at == 0 || !identifier(code[at - 1])) && (end == code.size() || !identifier(code[end])))
                return true;
        }
        return false;
    }

    // Returns false without exception, so that a check can record its fault and refuse the draw in
    // one return statement.
    bool DrawFault(const char* method, const std::string& problem) {
        Session->Faults.push_back(std::string(method) + " " + problem);
        return false;
    }

    // What the OpenGL device checks of a draw from the bound buffers: primitives to draw, no locked
    // buffer, the indices inside the index buffer and every index inside every stream the declaration
    // reads.
    bool BufferDrawFits(D3DPRIMITIVETYPE type, int32_t baseVertexIndex, UINT startIndex, UINT primitives) {
        constexpr const char* method = "DrawIndexedPrimitive";
        const UINT count = IndexCountOf(type, primitives);
        if (count == 0)
            return DrawFault(method, "with no primitives");
        auto* indices = dynamic_cast<RecordedIndexBuffer*>(AsRecorded(Indices));
        if (indices == nullptr)
            return DrawFault(method, "without indices");
        if (indices->Locked)
            return DrawFault(method, "while the index buffer is locked");
        const bool wide = indices->Desc.Format == D3DFMT_INDEX32;
        const size_t available = indices->Bytes.size() / (wide ? 4 : 2);
        // The start is compared first, so the subtraction cannot wrap; adding start and count
        // instead could overflow. With 100 indices, a start of 90 allows a count of up to 10.
        if (startIndex > available || count > available - startIndex)
            return DrawFault(method, "past the end of the index buffer");
        // The number of vertices that every stream read so far can supply. It begins without a
        // limit, and each element of the declaration can only lower it.
        int64_t vertexLimit = INT64_MAX;
        auto* declaration = dynamic_cast<RecordedDeclaration*>(AsRecorded(Declaration));
        for (const D3DVERTEXELEMENT9& element :
             declaration ? declaration->Elements : std::vector<D3DVERTEXELEMENT9>{}) {
            // Skips the end marker, which is stored with the other elements and has stream 0xFF.
            if (element.Stream == 0xFF || element.Type == D3DDECLTYPE_UNUSED)
                continue;
            auto* stream = element.Stream < 16
                               ? dynamic_cast<RecordedVertexBuffer*>(AsRecorded(Streams[element.Stream]))
                               : nullptr;
            // DrawReady vouches only for stream 0, so the other streams a declaration names are
            // checked here. A stream number of 16 or more counts as not bound.
            if (stream == nullptr)
                return DrawFault(method, "without stream " + Num(element.Stream));
            if (stream->Locked)
                return DrawFault(method, "while vertex buffer " + stream->Name + " is locked");
            const int64_t bytes = int64_t(stream->Bytes.size());
            // The end of this element in the first vertex, counted from the start of the buffer.
            const int64_t needed =
                int64_t{StreamOffsets[element.Stream]} + element.Offset + ElementBytes(element.Type);
            const int64_t stride = StreamStrides[element.Stream];
            // The last vertex needs to reach only to the end of this element, not a full stride.
            // An element ending at byte 16 in a buffer of 96 bytes with a stride of 20 gives 80 /
            // 20 + 1 = 5 vertices, numbers 0 to 4. If even the first vertex does not fit, none do;
            // with a stride of 0 every vertex reads the same bytes and there is no limit.
            const int64_t fits =
                needed > bytes ? 0 : (stride == 0 ? INT64_MAX : (bytes - needed) / stride + 1);
            vertexLimit = std::min(vertexLimit, fits);
        }
        // The base vertex is added in 64 bits, so a large index cannot wrap round to a small one.
        // With 5 vertices, a highest index of 3 and a base of 2 reach vertex 5 and are refused.
        const int64_t highest =
            int64_t{HighestIndex(indices->Bytes.data(), wide, startIndex, count)} + baseVertexIndex;
        if (highest >= vertexLimit || int64_t{baseVertexIndex} < -vertexLimit)
            return DrawFault(method, "with an index past the vertices of its streams");
        return true;
    }

    // The same for a draw from caller memory: every index inside the vertices given, every element of
    // the declaration inside one vertex of stream 0.
    bool UserDrawFits(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices, UINT primitives,
                      const void* indexData, D3DFORMAT indexFormat, UINT stride) {
        constexpr const char* method = "DrawIndexedPrimitiveUP";
        const UINT count = IndexCountOf(type, primitives);
        if (count == 0 || numVertices == 0)
            return DrawFault(method, "with no primitives or no vertices");
        // Reads the caller's index memory, so the pointer and the format must have been checked
        // already, as DrawIndexedPrimitiveUP does before it calls.
        const uint32_t highest =
            HighestIndex(static_cast<const uint8_t*>(indexData), indexFormat == D3DFMT_INDEX32, 0, count);
        // With a minimum of 2 and 4 vertices, index 5 is the last one allowed. An index below the
        // minimum passes, since the vertices in front are copied as well.
        if (uint64_t{highest} >= uint64_t{minVertexIndex} + numVertices)
            return DrawFault(method, "with an index past its vertices");
        auto* declaration = dynamic_cast<RecordedDeclaration*>(AsRecorded(Declaration));
        for (const D3DVERTEXELEMENT9& element :
             declaration ? declaration->Elements : std::vector<D3DVERTEXELEMENT9>{}) {
            if (element.Stream == 0xFF || element.Type == D3DDECLTYPE_UNUSED)
                continue;
            // The draw supplies a single block of vertices, so an element of any other stream has
            // nothing to read. An element of 8 bytes at offset 20 needs a stride of at least 28.
            if (element.Stream != 0 || element.Offset + ElementBytes(element.Type) > stride)
                return DrawFault(method, "with a declaration that reads past the vertex stride");
        }
        return true;
    }

    // Copies a rectangle without scaling or converting. Callers make sure that the pixel sizes
    // agree: UpdateSurface demands equal formats and GetFrontBufferData uses 4-byte pixels on both
    // sides. Both also copy between different pools, so the two surfaces are never the same one
    // and memcpy meets no overlap.
    bool CopyPixels(RecordedSurface& src, const RECT& r, RecordedSurface& dst, const POINT& p) {
        // An empty or reversed rectangle, a negative position or any part outside either surface
        // is refused before a byte is written.
        if (r.left < 0 || r.top < 0 || r.right > static_cast<LONG>(src.Desc.Width) ||
            r.bottom > static_cast<LONG>(src.Desc.Height) || r.left >= r.right || r.top >= r.bottom ||
            p.x < 0 || p.y < 0 || p.x + (r.right - r.left) > static_cast<LONG>(dst.Desc.Width) ||
            p.y + (r.bottom - r.top) > static_cast<LONG>(dst.Desc.Height))
            return false;
        D3DFORMAT format = src.Desc.Format;
        if (FormatBlockBytes(format) != 0) {
            dst.Pixels->Bytes = src.Pixels->Bytes; // compressed copies are whole surfaces
            return true;
        }
        uint8_t* from = src.Pixels->Data();
        uint8_t* to = dst.Pixels->Data();
        // From here on the format is uncompressed, so a pixel is a whole number of bytes and a
        // position in a row is its column times this.
        uint32_t bpp = FormatBitsPerPixel(format) / 8;
        // Rows are copied one by one because the two pitches may differ. With a rectangle starting
        // at row 2 and a destination row of 10, source row 5 goes to row 13.
        for (LONG y = r.top; y < r.bottom; ++y)
            std::memcpy(to + size_t(p.y + y - r.top) * dst.Pixels->Pitch() + size_t(p.x) * bpp,
                        from + size_t(y) * src.Pixels->Pitch() + size_t(r.left) * bpp,
                        size_t(r.right - r.left) * bpp);
        return true;
    }

    // Replaces what the caller left at zero with the display mode's values. An unknown format is
    // replaced only for a windowed device; a full-screen one keeps it. Values already set are not
    // changed, and CreateDevice and Reset write the result back to the caller.
    void FillParameters(D3DPRESENT_PARAMETERS& p) const {
        if (p.BackBufferWidth == 0)
            p.BackBufferWidth = Session->DisplayMode.Width;
        if (p.BackBufferHeight == 0)
            p.BackBufferHeight = Session->DisplayMode.Height;
        if (p.BackBufferFormat == D3DFMT_UNKNOWN && p.Windowed)
            p.BackBufferFormat = Session->DisplayMode.Format;
        if (p.BackBufferCount == 0)
            p.BackBufferCount = 1;
    }

    void CreateImplicitSurfaces() {
        // Comes first because the descriptions below take the size and the format from Params.
        FillParameters(Params);
        BackBufferSurface = Session->Make<RecordedSurface>(
            "BackBuffer", D3DSURFACE_DESC{Params.BackBufferFormat, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET,
                                          D3DPOOL_DEFAULT, Params.MultiSampleType, Params.MultiSampleQuality,
                                          Params.BackBufferWidth, Params.BackBufferHeight});
        // Implicit surfaces belong to the device and exist without a reference from the program.
        // Refs therefore starts at 0, and LiveDefaultPoolObjects takes a count above 0 as a sign
        // that the program still holds one.
        BackBufferSurface->Implicit = true;
        BackBufferSurface->Refs = 0;
        BackBufferSurface->Owner = this;
        // The automatic depth surface has the size and the multisampling of the back buffer,
        // because both are drawn to together.
        if (Params.EnableAutoDepthStencil) {
            AutoDepthSurface = Session->Make<RecordedSurface>(
                "AutoDepth",
                D3DSURFACE_DESC{Params.AutoDepthStencilFormat, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL,
                                D3DPOOL_DEFAULT, Params.MultiSampleType, Params.MultiSampleQuality,
                                Params.BackBufferWidth, Params.BackBufferHeight});
            AutoDepthSurface->Implicit = true;
            AutoDepthSurface->Refs = 0;
            AutoDepthSurface->Owner = this;
        }
    }

    // Brings the device to its state after creation, for the constructor and for Reset. Slots are
    // simply overwritten, as a binding holds no reference that would have to be given back.
    void ResetStates() {
        SetDefaultDeviceStates(RenderStates, SamplerStates, Params.EnableAutoDepthStencil != 0);
        Textures.fill(nullptr);
        Targets.fill(nullptr);
        Targets[0] = BackBufferSurface;
        DepthStencil = AutoDepthSurface;
        Declaration = nullptr;
        VertexShader = nullptr;
        PixelShader = nullptr;
        Streams.fill(nullptr);
        Indices = nullptr;
        Scissor =
            RECT{0, 0, static_cast<LONG>(Params.BackBufferWidth), static_cast<LONG>(Params.BackBufferHeight)};
        // A reset in the middle of a scene ends it, so the next BeginScene is accepted.
        Scene = false;
    }

    // Returns the names separated by spaces; an empty string means that nothing stands in the way
    // of Reset.
    std::string LiveDefaultPoolObjects() {
        struct Search {
            RecordingDeviceImpl* Device;
            std::string Names;
        } search{this, ""};
        // The callback captures nothing and gets its state through the void pointer, so Search
        // carries both the device and the growing list. It lives on this stack frame, which
        // outlasts the walk only if the walk calls back before it returns.
        Session->ForEachObject(
            [](RecordedObject* object, void* data) {
                auto* s = static_cast<Search*>(data);
                // An implicit surface lasts as long as the device, so it counts only while the
                // program holds a reference; any other object counts until it is freed.
                bool alive = object->Implicit ? object->Refs > 0 : !object->Freed;
                if (object->Owner == s->Device && object != s->Device && object->DefaultPool && alive)
                    s->Names += (s->Names.empty() ? "" : " ") + object->Name;
            },
            &search);
        return search.Names;
    }
};

// As its own owner the device can arrive here as the object too. It is never bound in one of its
// own slots, so there is nothing to clear then.
void DeviceForget(RecordingDeviceImpl* device, RecordedObject* object) {
    if (device != object)
        device->Forget(object);
}

// ---- Creation object ----

class RecordingDirect3D : public Recorded<IDirect3D9> {
public:
    RecordingDirect3D(RecordingSession* session, std::string name) : Recorded(session, std::move(name)) {}

    UINT GetAdapterCount() override {
        Session->Record("GetAdapterCount");
        // The list of descriptions doubles as the list of adapters; GetAdapterIdentifier,
        // GetAdapterDisplayMode and CreateDevice check their adapter number against its length.
        return static_cast<UINT>(Session->AdapterDescriptions.size());
    }

    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override {
        std::string line = "GetAdapterIdentifier " + Num(adapter) + " " + Num(flags);
        if (adapter >= Session->AdapterDescriptions.size()) {
            Session->Record(line + " -> " + ResultName(D3DERR_INVALIDCALL));
            return D3DERR_INVALIDCALL;
        }
        *identifier = D3DADAPTER_IDENTIFIER9{};
        // The fields have fixed sizes, and snprintf cuts a longer text short and still ends it
        // with a zero.
        std::snprintf(identifier->Driver, sizeof identifier->Driver, "recording.drv");
        std::snprintf(identifier->Description, sizeof identifier->Description, "%s",
                      Session->AdapterDescriptions[adapter].c_str());
        // Windows numbers its displays from 1, so adapter 0 becomes \\.\DISPLAY1.
        std::snprintf(identifier->DeviceName, sizeof identifier->DeviceName, "\\\\.\\DISPLAY%u", adapter + 1);
        Session->Record(line);
        return D3D_OK;
    }

    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
        std::string line = "GetAdapterDisplayMode " + Num(adapter);
        HRESULT hr = Session->Injected("GetAdapterDisplayMode");
        if (hr == D3D_OK && adapter >= Session->AdapterDescriptions.size())
            hr = D3DERR_INVALIDCALL;
        if (hr == D3D_OK)
            *mode = Session->DisplayMode;
        Session->Record(hr == D3D_OK ? line : line + " -> " + ResultName(hr));
        return hr;
    }

    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override {
        std::string line = "CheckDeviceFormat " + Num(adapter) + " " + Num(deviceType) + " " +
                           FormatName(adapterFormat) + " " + UsageText(usage) + " " + Num(resourceType) +
                           " " + FormatName(checkFormat);
        // The checked format alone decides. Adapter, device type, usage and resource type go into
        // the log but have no influence on the answer.
        const auto& formats = Session->SupportedFormats;
        HRESULT hr = std::find(formats.begin(), formats.end(), checkFormat) != formats.end()
                         ? D3D_OK
                         : D3DERR_NOTAVAILABLE;
        Session->Record(hr == D3D_OK ? line : line + " -> " + ResultName(hr));
        return hr;
    }

    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT surfaceFormat,
                                       BOOL windowed, D3DMULTISAMPLE_TYPE type,
                                       DWORD* qualityLevels) override {
        std::string line = "CheckDeviceMultiSampleType " + Num(adapter) + " " + Num(deviceType) + " " +
                           FormatName(surfaceFormat) + " " + Num(windowed) + " " + Num(type);
        HRESULT hr = D3DERR_NOTAVAILABLE;
        DWORD quality = 0;
        // Drawing without multisampling is always available, with one quality level. Other types
        // are available only when the session lists them, and the quality count comes from there;
        // an unlisted type reports 0 levels.
        if (type == D3DMULTISAMPLE_NONE) {
            hr = D3D_OK;
            quality = 1;
        } else if (auto it = Session->MultiSampleTypes.find(type); it != Session->MultiSampleTypes.end()) {
            hr = D3D_OK;
            quality = it->second;
        }
        // The caller may pass null when only the availability matters. The count is written on
        // failure too.
        if (qualityLevels)
            *qualityLevels = quality;
        Session->Record(hr == D3D_OK ? line : line + " -> " + ResultName(hr));
        return hr;
    }

    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps) override {
        if (!OnDeviceThread("GetDeviceCaps"))
            return D3DERR_INVALIDCALL;
        std::string line = "GetDeviceCaps " + Num(adapter) + " " + Num(deviceType);
        HRESULT hr = Session->Injected("GetDeviceCaps");
        if (hr == D3D_OK) {
            *caps = Session->Caps;
            // The session's Caps are shared by all adapters, so the fields that identify the
            // request are set in the caller's copy.
            caps->AdapterOrdinal = adapter;
            caps->DeviceType = deviceType;
        }
        Session->Record(hr == D3D_OK ? line : line + " -> " + ResultName(hr));
        return hr;
    }

    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* p, IDirect3DDevice9** device) override {
        char flags[16];
        std::snprintf(flags, sizeof flags, "0x%X", static_cast<unsigned>(behaviorFlags));
        // Built from the parameters as requested, before the device fills them in, so a size left
        // to the device shows as 0x0.
        std::string line = "CreateDevice " + Num(adapter) + " " + Num(deviceType) + " " + flags + " " +
                           Size(p->BackBufferWidth, p->BackBufferHeight) + " " +
                           FormatName(p->BackBufferFormat) + " " + MultiSampleText(p->MultiSampleType) +
                           " swap" + Num(p->SwapEffect) + (p->Windowed ? " windowed" : " fullscreen") + " " +
                           (p->EnableAutoDepthStencil ? FormatName(p->AutoDepthStencilFormat) : "nodepth") +
                           " interval" + Num(p->PresentationInterval);
        HRESULT hr = Session->Injected("CreateDevice");
        // A device needs a window to present to: either the focus window or the one in the
        // parameters will do.
        if (hr == D3D_OK &&
            (adapter >= Session->AdapterDescriptions.size() || (!focusWindow && !p->hDeviceWindow)))
            hr = D3DERR_INVALIDCALL;
        if (hr != D3D_OK) {
            *device = nullptr;
            Session->Record(line + " -> " + ResultName(hr));
            return hr;
        }
        // The device gets its own copy of the parameters and fills in that copy; the completed
        // values are written back to the caller afterwards, as Direct3D does.
        auto* object = Session->Make<RecordingDeviceImpl>(Session->NextName("Device"), behaviorFlags, *p);
        *p = object->Parameters();
        // Gives whoever holds the session a way to the device without going through the program
        // that created it.
        Session->LastDevice = object;
        *device = object;
        Session->Record(line + " -> " + object->Name);
        return D3D_OK;
    }
};

// ---- Installation ----

namespace {

// Guards InstalledSession alone. It is held just long enough to copy or replace the pointer, and
// not during calls into the session or SetBackend.
std::mutex InstallLock;
std::shared_ptr<RecordingSession> InstalledSession;

IDirect3D9* CreateRecordingDirect3D(UINT sdkVersion) {
    // Taking a copy under the lock keeps the session alive for the rest of this call, even if the
    // back end is uninstalled meanwhile.
    std::shared_ptr<RecordingSession> session;
    {
        std::lock_guard lock(InstallLock);
        session = InstalledSession;
    }
    if (!session)
        return nullptr;
    std::string line = "Direct3DCreate9 " + Num(sdkVersion);
    // Lets a test play a system on which Direct3D cannot be created, which the interface reports
    // as a null pointer. The attempt is still logged.
    if (session->FailCreate) {
        session->Record(line + " -> NULL");
        return nullptr;
    }
    auto* object = session->Make<RecordingDirect3D>(session->NextName("Direct3D"));
    session->Record(line + " -> " + object->Name);
    return object;
}

} // namespace

// The session is stored before the factory is registered, so the factory never runs without one
// after a first installation. A second call replaces the session, and creation objects made later
// record into the new one. The caller shares ownership and can go on reading its session after
// UninstallRecordingBackend.
std::shared_ptr<RecordingSession> InstallRecordingBackend() {
    auto session = std::make_shared<RecordingSession>();
    {
        std::lock_guard lock(InstallLock);
        InstalledSession = session;
    }
    SetBackend(CreateRecordingDirect3D);
    return session;
}

void UninstallRecordingBackend() {
    {
        std::lock_guard lock(InstallLock);
        InstalledSession.reset();
    }
    // Another back end may have been set in the meantime; it is left in place, and only this one
    // is removed.
    if (GetBackend() == CreateRecordingDirect3D)
        SetBackend(nullptr);
}

} // namespace d3d9
