/*
 * Creates the Direct3D 9 object and device, brings the device back after a loss and filters
 * render-state changes on their way to it. Create chooses the adapter and reads its limits,
 * InitDevice then builds the device, and Destroy takes both down. CheckDevice leads a lost device
 * through release, reset and restore. ApplyRenderState compares a request with the cached state
 * and hands the differing fields to SetFieldStates, so the cache must be cleared whenever the
 * device loses its state. The adapter number is shared by the renderers and has to be set before
 * Create.
 */
#include "render/render_device.h"

#include "engine/run_log.h"
#include "engine/system.h"
#include "platform/d3d9/gl_backend.h"
#include "platform/win32/sleep.h"
#include "render/d3d_check.h"
#include "render/image_readers.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace d3d9;

namespace {

// Read by Create, ProbeCapabilities and InitDevice. Changing it between these calls would create
// the device on another adapter than the one whose limits were read.
int32_t Adapter = 0;

// The fields of the render-state word in the order ApplyRenderState visits them.
std::array<uint64_t, 25> FieldOrder() {
    // Six single fields, sixteen texture filters and three more make the 25 entries; a new field
    // needs a larger array here and in Fields. An entry left at 0 would simply be skipped by
    // ApplyRenderState.
    std::array<uint64_t, 25> order{};
    size_t n = 0;
    order[n++] = RenderStateField::Cull;
    order[n++] = RenderStateField::AlphaMode;
    order[n++] = RenderStateField::DepthWrite;
    order[n++] = RenderStateField::DepthTest;
    order[n++] = RenderStateField::Shading;
    order[n++] = RenderStateField::Fill;
    for (int stage = 0; stage < 16; ++stage)
        order[n++] = RenderStateField::Filter(stage);
    order[n++] = RenderStateField::ColorWrite;
    order[n++] = RenderStateField::SourceBlend;
    order[n++] = RenderStateField::DestBlend;
    return order;
}

const std::array<uint64_t, 25> Fields = FieldOrder();

} // namespace

// Takes the number unchecked; Create compares it with the adapters present.
void T3D_Render::SetAdapter(int32_t adapter) {
    Adapter = adapter;
}

int32_t T3D_Render::GetAdapter() {
    return Adapter;
}

// Puts the module-wide settings back to their starting values; renderers already created are not
// touched.
void ResetRenderDeviceModule() {
    Adapter = 0;
    RenderLowTextures = false;
}

// Marks what the device holds as unknown or at its start, so later calls do not skip a setting
// because of an old entry. It works on the caches alone, which is why Create can call it before
// there is a device.
void T3D_Render::ResetCaches() {
    for (TSamplerCacheEntry& entry : SamplerCache) {
        entry.Texture = -1;
        entry.Changed = 0;
        entry.Enabled = 0;
    }
    CurrentVertexShader = -1;
    CurrentPixelShader = -1;
    StateCache = TRenderState{};
    // Kept in the shifted form of AlphaModeBits, the form SetFieldStates compares it with.
    // Starting from Opaque, the first mode change does not try to leave coverage.
    LastAlphaMode = AlphaModeBits(TAlphaMode::Opaque);
    CurrentDeclaration = 0;
}

namespace {

// The renderers between Create and Destroy (a program has one; tests make one after another).
std::mutex& LiveRenderersLock() {
    // A static inside the function is built on first use, so the lock is ready whatever order the
    // program's other statics are built in.
    static std::mutex lock;
    return lock;
}
// Hands out the bare list; the caller must hold LiveRenderersLock while using it.
std::vector<const T3D_Render*>& LiveRenderers() {
    static std::vector<const T3D_Render*> live;
    return live;
}

// Erasing a pointer that is not in the list does nothing.
void ForgetRenderer(const T3D_Render* render) {
    std::lock_guard lock(LiveRenderersLock());
    std::erase(LiveRenderers(), render);
}

} // namespace

// Compares addresses and does not look into the object, so it can be asked about a renderer that
// has been destroyed. The answer holds for the moment of the call, as the lock is released on
// return.
bool T3D_Render::IsLive(const T3D_Render* render) {
    if (render == nullptr)
        return false;
    std::lock_guard lock(LiveRenderersLock());
    const std::vector<const T3D_Render*>& live = LiveRenderers();
    return std::find(live.begin(), live.end(), render) != live.end();
}

// Returns a renderer without a device; InitDevice must follow before drawing. The caller ends it
// with Destroy, which also frees the memory.
T3D_Render* T3D_Render::Create() {
    auto* render = new T3D_Render();
    {
        // The block ends the lock early: ForgetRenderer takes the same mutex on the failure path
        // below, and locking it twice on one thread would hang.
        std::lock_guard lock(LiveRenderersLock());
        LiveRenderers().push_back(render);
    }
    render->MainThread = std::this_thread::get_id();
    render->ResetCaches();

    render->Direct3D = Direct3DCreate9(RenderSdkVersion);
    if (!render->Direct3D) {
        // Taken off the list before the memory is freed, so IsLive cannot report a deleted
        // renderer as live.
        ForgetRenderer(render);
        delete render;
        FatalError("D3D.Direct3DCreate9: D3DERR_NOTAVAILABLE -> DIRECT3D ERROR!");
    }
    // An adapter this machine does not have (an options file brought from a machine with more) gives way
    // to the first one, for the probe and the device alike; the setting is left as written.
    const UINT adapters = render->Direct3D->GetAdapterCount();
    // The negative check is needed before the cast, which would turn -1 into a huge unsigned
    // number and hide what was meant.
    if (Adapter < 0 || static_cast<UINT>(Adapter) >= adapters) {
        EngineLog("RENDER", "Adapter " + std::to_string(Adapter) + " is not present (" +
                                std::to_string(adapters) + " adapters): the first adapter is used");
        // Writes the shared number, so ProbeCapabilities and InitDevice use the first adapter as
        // well.
        Adapter = 0;
    }
    const auto adapter = static_cast<UINT>(Adapter);
    // The desktop size serves as Width and Height until InitDevice puts in the size of the back
    // buffer.
    render->Direct3D->GetAdapterDisplayMode(adapter, &render->DisplayMode);
    render->Width = static_cast<int32_t>(render->DisplayMode.Width);
    render->Height = static_cast<int32_t>(render->DisplayMode.Height);

    D3DCAPS9 caps;
    render->Direct3D->GetDeviceCaps(adapter, D3DDEVTYPE_HAL, &caps);
    // Kept for SetFieldStates, which sends it with the anisotropic filter.
    render->MaxAnisotropy = caps.MaxAnisotropy;

    // The highest multisample type from 16 down to 1 that the adapter accepts; none accepted gives 0.
    render->MaxMultiSample = 0;
    render->MultiSampleQuality = 0;
    // Going downwards, the first type accepted is the highest: an adapter that takes 2, 4 and 8
    // samples ends with 8. The quality belongs to that type, so both are stored together.
    for (int32_t type = 16; type >= 1; --type) {
        DWORD quality = 0;
        if (render->Direct3D->CheckDeviceMultiSampleType(adapter, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 1,
                                                         static_cast<D3DMULTISAMPLE_TYPE>(type),
                                                         &quality) == D3D_OK) {
            render->MaxMultiSample = type;
            render->MultiSampleQuality = quality;
            break;
        }
    }
    return render;
}

const std::array<D3DFORMAT, 8> ProbedRenderTargetFormats = {D3DFMT_G16R16,  D3DFMT_A16B16G16R16,  D3DFMT_R16F,
                                                            D3DFMT_G16R16F, D3DFMT_A16B16G16R16F, D3DFMT_R32F,
                                                            D3DFMT_G32R32F, D3DFMT_A32B32G32R32F};
const std::array<D3DFORMAT, 3> ProbedCompressedFormats = {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5};
const std::array<D3DFORMAT, 2> ProbedAlphaToCoverageFormats = {D3DFMT_ATOC, D3DFMT_A2M1};

void T3D_Render::ProbeCapabilities() {
    const auto adapter = static_cast<UINT>(Adapter);
    // Clearing first keeps a second call from appending the same formats again. If the caps cannot
    // be read, the shader versions stay at their defaults and the formats are still probed.
    Capabilities = TRenderCapabilities{};
    D3DCAPS9 caps;
    if (Direct3D->GetDeviceCaps(adapter, D3DDEVTYPE_HAL, &caps) == D3D_OK) {
        Capabilities.VertexShaderVersion = caps.VertexShaderVersion;
        Capabilities.PixelShaderVersion = caps.PixelShaderVersion;
    }
    // Formats are asked for the windowed X8R8G8B8 display the game runs on.
    auto probe = [&](const auto& formats, DWORD usage, D3DRESOURCETYPE type, std::vector<D3DFORMAT>& out) {
        // Accepted formats keep the order of the probed list.
        for (D3DFORMAT format : formats)
            if (Direct3D->CheckDeviceFormat(adapter, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, usage, type, format) ==
                D3D_OK)
                out.push_back(format);
    };
    probe(ProbedRenderTargetFormats, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
          Capabilities.RenderTargetFormats);
    probe(ProbedCompressedFormats, 0, D3DRTYPE_TEXTURE, Capabilities.CompressedFormats);
    // The driver formats are announced as plain surfaces.
    probe(ProbedAlphaToCoverageFormats, 0, D3DRTYPE_SURFACE, Capabilities.AlphaToCoverageFormats);
}

uint32_t T3D_Render::GetAvailableTextureMem() {
    return Device ? Device->GetAvailableTextureMem() : 0;
}

// Used after creating the device and again after a reset. Both getters add a reference to the
// surface, so the one held before is released first; a reference left over would make a later
// Reset fail.
void T3D_Render::GetTargetSurfaces() {
    GuardedD3DCall(D3DCALL_GETRENDERTARGET, [&] {
        SafeRelease(BackBuffer);
        return Device->GetRenderTarget(0, &BackBuffer);
    });
    GuardedD3DCall(D3DCALL_GETDEPTHSTENCILSURFACE, [&] {
        SafeRelease(DepthSurface);
        return Device->GetDepthStencilSurface(&DepthSurface);
    });
}

void T3D_Render::CreateVertexDeclarations() {
    // Formats count from 1 up to and including VertexFormatCount, and the format number is the
    // index, so entry 0 is not filled here.
    for (int32_t format = 1; format <= VertexFormatCount; ++format) {
        IDirect3DVertexDeclaration9*& declaration = VertexDeclarations[static_cast<size_t>(format)];
        GuardedD3DCall(D3DCALL_CREATEVERTEXDECLARATION, [&] {
            SafeRelease(declaration);
            return Device->CreateVertexDeclaration(VertexFormatLayout(format).Elements.data(), &declaration);
        });
    }
}

// Create must have run before this. The parameters stay in the member because CheckDevice passes
// them to Reset again.
void T3D_Render::InitDevice(win32::HWND window, int32_t width, int32_t height, bool fullscreen,
                            int32_t presentInterval, int32_t multiSample, int32_t depthFormat) {
    PresentParameters = D3DPRESENT_PARAMETERS{};
    PresentParameters.BackBufferWidth = static_cast<UINT>(width);
    PresentParameters.BackBufferHeight = static_cast<UINT>(height);
    // In a window, the unknown format makes Direct3D take the format of the desktop.
    PresentParameters.BackBufferFormat = fullscreen ? D3DFMT_A8R8G8B8 : D3DFMT_UNKNOWN;
    PresentParameters.BackBufferCount = 1;
    PresentParameters.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(multiSample);
    PresentParameters.MultiSampleQuality = 0;
    // Direct3D 9 allows multisampling with the discard swap effect alone, so flipping is kept for
    // full screen without it.
    PresentParameters.SwapEffect =
        fullscreen && multiSample == 0 ? D3DSWAPEFFECT_FLIP : D3DSWAPEFFECT_DISCARD;
    PresentParameters.hDeviceWindow = window;
    PresentParameters.Windowed = fullscreen ? 0 : 1;
    PresentParameters.EnableAutoDepthStencil = 1;
    PresentParameters.AutoDepthStencilFormat = static_cast<D3DFORMAT>(depthFormat);
    PresentParameters.Flags = 0;
    PresentParameters.FullScreen_RefreshRateInHz = 0;
    PresentParameters.PresentationInterval = static_cast<UINT>(presentInterval);

    // The multithreaded flag makes the device guard its calls with a lock of its own, at some cost
    // in speed.
    HRESULT result = Direct3D->CreateDevice(static_cast<UINT>(Adapter), D3DDEVTYPE_HAL, window,
                                            D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED,
                                            &PresentParameters, &Device);
    // A missing device counts as a failure even when the result says otherwise.
    if (result != D3D_OK || !Device) {
        Device = nullptr;
        FatalError("D3D.CreateDevice: " + D3DResultName(result) + " -> DIRECT3D ERROR!");
    }
    // Direct3D 9 wants Reset and TestCooperativeLevel called from the thread that created the
    // device, so this thread replaces the one noted in Create.
    MainThread = std::this_thread::get_id();

    GetTargetSurfaces();
    // Depth buffering stays switched on; the DepthTest field later changes the comparison, not
    // this state.
    Device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    Device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    CreateVertexDeclarations();

    Fullscreen = fullscreen ? 1 : 0;
    Width = width;
    Height = height;
    WorkerPool.Init(2);
}

// The steps are separate ifs, not else branches, so one call can pass through several states, even
// from lost to ready. The state is kept between calls, so each call goes on where the last one
// stopped. Nothing may be drawn while it returns false.
bool T3D_Render::CheckDevice() {
    if (DeviceState == DEVICE_READY && Device->TestCooperativeLevel() != D3D_OK)
        DeviceState = DEVICE_LOST;
    if (DeviceState == DEVICE_LOST) {
        // Keeps a caller that polls in a loop from using up the processor while the device is
        // away.
        win32::Sleep(50);
        // This result means the device can be reset now; while it is still lost, the state stays
        // and the next call asks again.
        if (Device->TestCooperativeLevel() == D3DERR_DEVICENOTRESET)
            DeviceState = DEVICE_RELEASING;
    }
    if (DeviceState == DEVICE_RELEASING) {
        // Reset fails while resources in the default pool or references to the device's surfaces
        // are still held, so they go first.
        ReleaseTableDeviceObjects();
        SafeRelease(UndrawnTargetTexture);
        SafeRelease(BackBuffer);
        SafeRelease(DepthSurface);
        DeviceState = DEVICE_RESETTING;
    }
    // If Reset fails, the state stays at resetting and the next call tries the reset alone,
    // without releasing again.
    if (DeviceState == DEVICE_RESETTING && Device->Reset(&PresentParameters) == D3D_OK)
        DeviceState = DEVICE_RESTORING;
    if (DeviceState == DEVICE_RESTORING) {
        GetTargetSurfaces();
        RestoreTableDeviceObjects();
        // Reset returns the device to its default state, so the remembered values no longer
        // describe it. -1 matches no real entry and forces the next set call through.
        CurrentDeclaration = -1;
        StateCache = TRenderState{};
        CurrentVertexShader = -1;
        CurrentPixelShader = -1;
        for (TSamplerCacheEntry& entry : SamplerCache)
            entry.Texture = -1;
        // The contents of the back buffer are lost in a reset; a new serial marks them as
        // different from before.
        BackBufferSerial = NextContentSerial();
        DeviceState = DEVICE_READY;
    }
    return DeviceState == DEVICE_READY;
}

void T3D_Render::ReleaseShaderCompiler() {
    // Called on another thread or without a device, this does nothing. The d3d9:: prefix is needed
    // because the method has the same name and would otherwise hide the function.
    if (Device != nullptr && OnMainThread())
        d3d9::ReleaseShaderCompiler(Device);
}

void T3D_Render::ReleaseTableDeviceObjects() {
    // Meshes, then textures, then shaders, then the render passes' screen quads.
    ReleaseMeshesForReset();
    ReleaseTexturesForReset();
    ReleaseShadersForReset();
    ReleaseScenesForReset();
}

void T3D_Render::RestoreTableDeviceObjects() {
    // Shaders, then textures, then meshes and screen quads; the device constant table is marked for
    // upload.
    RestoreShadersAfterReset();
    RestoreTexturesAfterReset();
    // The constants held in the device do not survive a reset, so they must be sent again.
    MarkDeviceConstantsDirty();
    RestoreMeshesAfterReset();
    RestoreScenesAfterReset();
}

void T3D_Render::Destroy() {
    // Taken off the list first, so IsLive answers false while the rest is being taken apart.
    ForgetRenderer(this);
    // The workers are ended before the queue and the resources they might use are removed.
    WorkerPool.Done();
    ClearDeferredQueue();
    DestroyScenes();
    DestroySprites();
    DestroyFonts();
    DestroyMeshes();
    DestroyTextures();
    DestroyShaders();
    for (IDirect3DVertexDeclaration9*& declaration : VertexDeclarations)
        SafeRelease(declaration);
    SafeRelease(UndrawnTargetTexture);
    SafeRelease(BackBuffer);
    SafeRelease(DepthSurface);
    // The device goes after the resources created from it, and the Direct3D object after the
    // device.
    SafeRelease(Device);
    SafeRelease(Direct3D);
    // The object must come from Create, which uses new; the caller's pointer is invalid after this
    // call.
    delete this;
}

// Expects one field mask and the value still at its place within the word; each branch shifts it
// down as far as its enum needs. It does not touch StateCache, which ApplyRenderState updates
// afterwards.
void T3D_Render::SetFieldStates(uint64_t field, uint64_t v) {
    using namespace RenderStateField;
    if (field == Cull) {
        // $C (nothing set) leaves the device as it is.
        switch (static_cast<TCullMode>(v)) {
        case TCullMode::None:
            Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            break;
        case TCullMode::Clockwise:
            Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
            break;
        case TCullMode::CounterClockwise:
            Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
            break;
        }
    } else if (field == AlphaMode) {
        const auto mode = static_cast<TAlphaMode>(v >> AlphaModeShift);
        // The blend factors are fields of their own, so switching blending on here leaves them as
        // they were.
        if (mode == TAlphaMode::Opaque) {
            Device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
            Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        } else if (mode == TAlphaMode::Blend) {
            Device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
            Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
            Device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
        } else {
            // The remaining modes test alpha against a reference: 128 keeps the more opaque half,
            // 1 drops just fully transparent pixels and 255 keeps just fully opaque ones.
            Device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
            Device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
            Device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
            if (mode == TAlphaMode::Test)
                Device->SetRenderState(D3DRS_ALPHAREF, 128);
            else if (mode == TAlphaMode::TestAny)
                Device->SetRenderState(D3DRS_ALPHAREF, 1);
            else if (mode == TAlphaMode::TestFull)
                Device->SetRenderState(D3DRS_ALPHAREF, 255);
            else if (mode == TAlphaMode::Coverage) {
                // Direct3D 9 has no state for alpha to coverage. Drivers take it as a FourCC code
                // written to a state meant for something else, and two such conventions are served
                // here.
                Device->SetRenderState(D3DRS_ADAPTIVETESS_Y, FourCC_ATOC);
                Device->SetRenderState(D3DRS_POINTSIZE, FourCC_A2M1);
            }
        }
        // Coverage is switched on through states that no other mode writes, so it has to be
        // switched off when it is left, or it would go on affecting later draws.
        if (v != AlphaModeBits(TAlphaMode::Coverage) &&
            LastAlphaMode == AlphaModeBits(TAlphaMode::Coverage)) {
            Device->SetRenderState(D3DRS_ADAPTIVETESS_Y, 0);
            Device->SetRenderState(D3DRS_POINTSIZE, FourCC_A2M0);
        }
        LastAlphaMode = v;
    } else if (field == DepthWrite) {
        const bool on = static_cast<TDepthWrite>(v >> 4) == TDepthWrite::On;
        Device->SetRenderState(D3DRS_ZWRITEENABLE, on ? 1 : 0);
    } else if (field == DepthTest) {
        const bool lessEqual = static_cast<TDepthTest>(v >> 5) == TDepthTest::LessEqual;
        // Always passing instead of disabling the depth buffer keeps depth writes possible, since
        // Direct3D 9 stops them when depth buffering is off.
        Device->SetRenderState(D3DRS_ZFUNC, lessEqual ? D3DCMP_LESSEQUAL : D3DCMP_ALWAYS);
    } else if (field == Shading) {
        const bool gouraud = static_cast<TShadeMode>(v) == TShadeMode::Gouraud;
        Device->SetRenderState(D3DRS_SHADEMODE, gouraud ? D3DSHADE_GOURAUD : D3DSHADE_FLAT);
    } else if (field == Fill) {
        const bool solid = static_cast<TFillMode>(v) == TFillMode::Solid;
        Device->SetRenderState(D3DRS_FILLMODE, solid ? D3DFILL_SOLID : D3DFILL_WIREFRAME);
    } else if (field == ColorWrite) {
        const bool all = static_cast<TColorWrite>(v >> 24) == TColorWrite::All;
        // 15 sets the four bits for red, green, blue and alpha (1 + 2 + 4 + 8); 0 leaves depth as
        // the only output.
        Device->SetRenderState(D3DRS_COLORWRITEENABLE, all ? 15 : 0);
    } else if (field == SourceBlend) {
        // 3 (nothing set) leaves the device as it is.
        switch (static_cast<TSourceBlend>(v >> 28)) {
        case TSourceBlend::One:
            Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
            break;
        case TSourceBlend::Zero:
            Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
            break;
        case TSourceBlend::SourceAlpha:
            Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            break;
        }
    } else if (field == DestBlend) {
        // As with the source factor, a value that matches no case leaves the device unchanged.
        switch (static_cast<TDestBlend>(v >> 30)) {
        case TDestBlend::One:
            Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
            break;
        case TDestBlend::Zero:
            Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
            break;
        case TDestBlend::InverseSourceAlpha:
            Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            break;
        }
    } else {
        // Looks for the stage whose filter mask is the given field. One filter mode is used for
        // minifying, magnifying and between mip levels alike.
        for (DWORD stage = 0; stage < SamplerStageCount; ++stage) {
            if (field != Filter(static_cast<int>(stage)))
                continue;
            D3DTEXTUREFILTERTYPE filter = D3DTEXF_POINT;
            const auto mode = static_cast<TTextureFilter>(v >> FilterShift(static_cast<int>(stage)));
            switch (mode) {
            case TTextureFilter::Point:
                filter = D3DTEXF_POINT;
                break;
            case TTextureFilter::Linear:
                filter = D3DTEXF_LINEAR;
                break;
            case TTextureFilter::Anisotropic:
                filter = D3DTEXF_ANISOTROPIC;
                break;
            default: // 3: nothing set
                // Goes on with the for loop, so the sampler calls below are not made for this
                // stage.
                continue;
            }
            Device->SetSamplerState(stage, D3DSAMP_MIPFILTER, filter);
            Device->SetSamplerState(stage, D3DSAMP_MAGFILTER, filter);
            Device->SetSamplerState(stage, D3DSAMP_MINFILTER, filter);
            if (mode == TTextureFilter::Anisotropic)
                Device->SetSamplerState(stage, D3DSAMP_MAXANISOTROPY, MaxAnisotropy);
        }
    }
}

// Changes just the fields named in the request's mask; the others keep what earlier calls set.
// This holds as long as other code does not set these states on the device without clearing
// StateCache.
void T3D_Render::ApplyRenderState(const TRenderState& requested) {
    if (requested.Mask == StateCache.Mask && requested.Value == StateCache.Value)
        return;
    for (uint64_t field : Fields) {
        if ((requested.Mask & field) == 0)
            continue;
        const uint64_t v = requested.Value & field;
        // A field is skipped when its bits are fully known and equal; the mask check keeps an
        // unknown field from passing as a cached zero.
        if ((StateCache.Mask & field) == field && (StateCache.Value & field) == v)
            continue;
        SetFieldStates(field, v);
        StateCache.Mask |= field;
        // Replaces the bits of this field alone: for a field 0x30, a cached 0x15 and a new 0x20
        // give 0x05 | 0x20 = 0x25.
        StateCache.Value = (StateCache.Value & ~field) | v;
    }
}
