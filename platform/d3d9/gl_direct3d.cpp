// The OpenGL back end's creation object: adapters are SDL's displays, capabilities come from a GL
// context probed once per process, and CreateDevice makes the context on the device window.
#include "platform/d3d9/gl_backend.h"
#include "platform/d3d9/gl_device.h"
#include "platform/win32/sdl_window.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace d3d9 {

namespace {

// What the GL implementation offers, read once.
struct GLLimits {
    // Set once a probe has been tried, even when it yielded no window or context, so the queries
    // do not repeat a failing attempt.
    bool Probed = false;
    // The verdict of ContextUsable at the last read. While it is false, CreateDevice reads the
    // limits again from its own context.
    bool Usable = false;
    // This and the other initial values are what the queries report when the probe could not get a
    // context.
    GLint MaxSamples = 4;
    GLint MaxAnisotropy = 1;
    GLint MaxTextureSize = 2048;
    std::string Renderer = "OpenGL";
    bool Software = false; // a rasteriser running on the CPU
};

GLLimits Limits;

// SDL keeps these attributes globally and applies them to contexts created later, so this has to
// run before SDL_GL_CreateContext.
void SetContextAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
}

// Asks the current context, so one must be current. epoxy encodes versions as major * 10 + minor:
// a 3.3 context passes only with GL_ARB_clip_control, a 4.5 one passes without asking, because
// clip control is core from there on.
bool ContextUsable() {
    return epoxy_gl_version() >= 33 &&
           (epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control"));
}

// Needs a current context. It may run twice in a process, from ProbeLimits and then from
// CreateDevice, so it overwrites what an earlier read left.
void ReadLimits() {
    glGetIntegerv(GL_MAX_SAMPLES, &Limits.MaxSamples);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &Limits.MaxTextureSize);
    Limits.MaxAnisotropy = 1;
    // Anisotropic filtering became core in 4.6. Older contexts must name the extension, since
    // querying the limit without it would raise a GL error.
    if (epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic")) {
        GLfloat anisotropy = 1;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
        Limits.MaxAnisotropy = static_cast<GLint>(anisotropy);
    }
    // glGetString can return null, which must not be assigned to a std::string; the earlier name
    // then stays.
    if (const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER)))
        Limits.Renderer = renderer;
    // The renderer string carries more than the rasteriser's name, hence a substring search rather
    // than a comparison.
    Limits.Software = Limits.Renderer.find("llvmpipe") != std::string::npos ||
                      Limits.Renderer.find("softpipe") != std::string::npos ||
                      Limits.Renderer.find("swrast") != std::string::npos;
    // A software rasteriser's anisotropic filtering takes its many taps per fetch on the CPU, which
    // costs the map and battle pictures several times their frame: the adapter offers none there.
    if (Limits.Software)
        Limits.MaxAnisotropy = 1;
    Limits.Usable = ContextUsable();
    Limits.Probed = true;
}

// Reads the limits from a context of a hidden window, unless a device's context did already.
void ProbeLimits() {
    if (Limits.Probed)
        return;
    Limits.Probed = true;
    // SDL_GL_CreateContext makes the new context current, so the caller's window and context are
    // remembered here and put back at the end. Otherwise a live device would go on issuing its
    // calls with no context.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    SetContextAttributes();
    // SDL creates a context only for a window made with the OpenGL flag; a hidden one of a single
    // pixel is enough to query limits.
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window)
        return;
    if (SDL_GLContext context = SDL_GL_CreateContext(window)) {
        ReadLimits();
        // The context is released from the thread before it is deleted, and deleted before its
        // window goes.
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(window);
    if (previousContext)
        SDL_GL_MakeCurrent(previousWindow, previousContext);
}

// Reads Limits, so callers fill them first. With MaxSamples 8, types 2 to 8 pass and 16 is
// refused; NONE and NONMASKABLE pass whatever the limit.
bool AcceptedMultiSample(D3DMULTISAMPLE_TYPE type) {
    return type == D3DMULTISAMPLE_NONE || type == D3DMULTISAMPLE_NONMASKABLE ||
           (type >= 2 && static_cast<GLint>(type) <= Limits.MaxSamples && type <= 16);
}

// Holds nothing but its reference count: adapter numbers are SDL display indices and the
// capability answers come from the shared Limits, so several of these objects agree with each
// other.
class GLDirect3D : public IDirect3D9 {
public:
    ULONG AddRef() override { return ++Refs; }
    ULONG Release() override {
        // The count is kept in a local because Refs no longer exists after the delete.
        ULONG left = --Refs;
        if (left == 0)
            delete this;
        return left;
    }

    UINT GetAdapterCount() override {
        // SDL returns a negative number on failure. It becomes 0 here, so the adapter checks in
        // the other methods refuse every index instead of comparing with a huge unsigned value.
        int count = SDL_GetNumVideoDisplays();
        return count > 0 ? static_cast<UINT>(count) : 0;
    }

    HRESULT GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* identifier) override {
        if (adapter >= GetAdapterCount())
            return D3DERR_INVALIDCALL;
        ProbeLimits();
        *identifier = D3DADAPTER_IDENTIFIER9{};
        std::snprintf(identifier->Driver, sizeof identifier->Driver, "OpenGL");
        std::snprintf(identifier->Description, sizeof identifier->Description, "%s", Limits.Renderer.c_str());
        // Adapters count from 0 but display names from 1: adapter 0 becomes \\.\DISPLAY1.
        std::snprintf(identifier->DeviceName, sizeof identifier->DeviceName, "\\\\.\\DISPLAY%u", adapter + 1);
        return D3D_OK;
    }

    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
        SDL_DisplayMode desktop;
        if (adapter >= GetAdapterCount() ||
            SDL_GetDesktopDisplayMode(static_cast<int>(adapter), &desktop) != 0)
            return D3DERR_INVALIDCALL;
        *mode = D3DDISPLAYMODE{static_cast<UINT>(desktop.w), static_cast<UINT>(desktop.h),
                               static_cast<UINT>(desktop.refresh_rate), D3DFMT_X8R8G8B8};
        return D3D_OK;
    }

    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE, D3DFORMAT, DWORD usage, D3DRESOURCETYPE,
                              D3DFORMAT checkFormat) override {
        if (adapter >= GetAdapterCount())
            return D3DERR_INVALIDCALL;
        // These two codes have no entry in the format table, so they must be answered before the
        // lookup would refuse them.
        if (checkFormat == D3DFMT_ATOC || checkFormat == D3DFMT_A2M1)
            return D3D_OK; // alpha-to-coverage is always there
        const GLFormat* format = FindGLFormat(checkFormat);
        if (!format)
            return D3DERR_NOTAVAILABLE;
        // Usage and format must agree both ways: D24S8 without the depth-stencil usage is refused,
        // and so is A8R8G8B8 with it.
        if ((usage & D3DUSAGE_DEPTHSTENCIL) ? !format->Depth : format->Depth)
            return D3DERR_NOTAVAILABLE;
        if ((usage & D3DUSAGE_RENDERTARGET) && !format->ColorTarget)
            return D3DERR_NOTAVAILABLE;
        // D3DOK_NOAUTOGEN is a success code: the format can be used, but without generated mip
        // levels. DXT1 gets this answer.
        if ((usage & D3DUSAGE_AUTOGENMIPMAP) && format->ClientFormat == GL_NONE)
            return D3DOK_NOAUTOGEN;
        return D3D_OK;
    }

    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE type,
                                       DWORD* qualityLevels) override {
        ProbeLimits();
        bool accepted = adapter < GetAdapterCount() && AcceptedMultiSample(type);
        if (qualityLevels)
            *qualityLevels = accepted ? 1 : 0;
        return accepted ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps) override {
        if (adapter >= GetAdapterCount())
            return D3DERR_INVALIDCALL;
        ProbeLimits();
        FillDeviceCaps(caps, Limits.MaxTextureSize, Limits.MaxAnisotropy);
        // FillDeviceCaps clears the whole structure, so the fields that depend on the call are set
        // after it.
        caps->DeviceType = deviceType;
        caps->AdapterOrdinal = adapter;
        return D3D_OK;
    }

    // The output is null on every failing path. Until the GLDevice is constructed, a failure has
    // to delete the context here; afterwards the function only releases the device.
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override {
        *device = nullptr;
        HWND handle = parameters->hDeviceWindow ? parameters->hDeviceWindow : focusWindow;
        SDL_Window* window = ResolveWindow(handle);
        if (adapter >= GetAdapterCount() || !window)
            return D3DERR_INVALIDCALL;
        SetContextAttributes();
        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (!context)
            return D3DERR_NOTAVAILABLE;
        // The context just created is current, so the limits can be read from it when the probe
        // did not run or found nothing usable.
        if (!Limits.Usable)
            ReadLimits();
        // Tests this very context rather than the stored verdict, which may stem from the hidden
        // window's context.
        if (!ContextUsable()) {
            SDL_GL_DeleteContext(context);
            return D3DERR_NOTAVAILABLE;
        }
        ProbeLimits();
        if (!AcceptedMultiSample(parameters->MultiSampleType)) {
            SDL_GL_DeleteContext(context);
            return D3DERR_INVALIDCALL;
        }
        auto* made = new GLDevice(handle, window, context, behaviorFlags, *parameters);
        // The limits are handed over before Reset, so that they are in place when it runs.
        made->MaxSamples = Limits.MaxSamples;
        made->MaxAnisotropy = Limits.MaxAnisotropy;
        made->MaxTextureSize = Limits.MaxTextureSize;
        made->DecodeBlockTextures = Limits.Software;
        made->MaxFramesInFlight = Limits.Software ? 2 : 0;
        if (HRESULT hr = made->Reset(parameters); hr != D3D_OK) {
            // Drops the single reference the new device starts with.
            made->Release();
            return hr;
        }
        *device = made;
        return D3D_OK;
    }

private:
    ULONG Refs = 1;
};

} // namespace

IDirect3D9* CreateGLDirect3D(UINT) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return nullptr;
    // The GL driver stays loaded for the rest of the process, however often windows come and go.
    static const bool driverLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
    // The static keeps the result of the first load, so a failure is final for the process and
    // later calls return nullptr too.
    if (!driverLoaded)
        return nullptr;
    return new GLDirect3D();
}

void FillDeviceCaps(D3DCAPS9* caps, GLint maxTextureSize, GLint maxAnisotropy) {
    *caps = D3DCAPS9{};
    // GL states one limit for both dimensions of a 2D texture, so width and height share it.
    caps->MaxTextureWidth = static_cast<DWORD>(maxTextureSize);
    caps->MaxTextureHeight = static_cast<DWORD>(maxTextureSize);
    caps->MaxAnisotropy = static_cast<DWORD>(maxAnisotropy);
    caps->MaxPrimitiveCount = 0xFFFFFF;
    caps->MaxVertexIndex = 0xFFFFFF;
    caps->MaxStreams = 16;
    caps->MaxStreamStride = 255;
    caps->VertexShaderVersion = D3DVS_VERSION(3, 0);
    caps->MaxVertexShaderConst = VertexShaderConstantCount;
    caps->PixelShaderVersion = D3DPS_VERSION(3, 0);
    caps->NumSimultaneousRTs = 1;
}

SDL_Window* ResolveWindow(HWND handle) {
    return handle ? win32::SdlWindowOf(handle) : nullptr;
}

} // namespace d3d9
