// The OpenGL device: context set-up, the back buffer and targets, clearing, presentation and reading
// pixels back.
#include "platform/d3d9/gl_device.h"
#include "platform/d3d9/gl_backend.h"

#include "platform/d3d9/d3d9_names.h"

#include <algorithm>
#include <cstring>

namespace d3d9 {

// ---- Objects ----

GLObject::GLObject(GLDevice* device) : Device(device) {
    if (Device)
        Device->AddRef();
}

GLObject::~GLObject() {
    if (Device && !Implicit)
        Device->Release();
}

// A reference on an implicit surface also takes one on the device. The device owns and deletes
// such a surface, so a caller that holds the back buffer has to keep the device alive. Other
// objects took their single device reference in the constructor.
ULONG GLObject::DoAddRef() {
    if (Implicit)
        Device->AddRef();
    return ++Refs;
}

bool GLObject::OnDeviceThread(const char* call) const {
    if (!CheckDeviceThread(Thread, call))
        return false;
    // Destroying the window a context is current on leaves no context current.
    if (Device != nullptr)
        Device->KeepCurrent();
    return true;
}

// Two lifetimes meet here. An implicit surface gives back the device reference that DoAddRef took
// and is not deleted, even at zero. Any other object is deleted by its last release, and its
// destructor then releases the device.
ULONG GLObject::DoRelease() {
    if (Implicit) {
        // Implicit surfaces start at zero references. A release without a matching DoAddRef has to
        // stop here, or it would give up a device reference that belongs to someone else.
        if (Refs == 0)
            return 0;
        ULONG left = --Refs;
        // The count was copied to a local first: this may be the device's last reference, and the
        // device's destructor deletes its implicit surfaces, this object among them.
        Device->Release();
        return left;
    }
    ULONG left = --Refs;
    if (left == 0) {
        if (Device) {
            // The window may be gone already: the device's context must be current for the deletes.
            Device->MakeCurrent();
            // Has to come before the delete, because the device keeps plain pointers to the
            // objects bound to it.
            Device->Forget(this);
        }
        delete this;
    }
    return left;
}

// GL can hold several error flags at once, so the loop empties them all and lets the first one
// decide the result. Callers also use it to drop the errors of an optional query, which would
// otherwise surface in a later call's result.
HRESULT TakeGLError() {
    HRESULT result = D3D_OK;
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
        if (result == D3D_OK)
            result = error == GL_OUT_OF_MEMORY ? D3DERR_OUTOFVIDEOMEMORY : D3DERR_INVALIDCALL;
    return result;
}

namespace {

// Empty and inverted rectangles fail too, since left and top must lie strictly below right and
// bottom. For an 800 x 600 area, 0, 0, 800, 600 passes and 10, 10, 10, 20 does not.
bool RectInside(const RECT& r, LONG width, LONG height) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= width &&
           r.bottom <= height;
}

bool WholeRect(const RECT* r, LONG width, LONG height) {
    // A null rectangle stands for the whole area, as in Present's arguments.
    return !r || (r->left == 0 && r->top == 0 && r->right == width && r->bottom == height);
}

// The depth bits a depth-stencil format holds in the window's framebuffer; 0 for formats the window's
// depth buffer cannot stand for.
GLint WindowDepthBits(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
        return 24;
    case D3DFMT_D16:
        return 16;
    default:
        return 0;
    }
}

// A size of the window's framebuffer (GL_BACK_LEFT, GL_DEPTH or GL_STENCIL); 0 when it has no such
// buffer.
GLint WindowBufferBits(GLenum attachment, GLenum size) {
    // The type is asked for first because GL reports an error when the size of an absent
    // attachment is queried.
    GLint type = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    GLint bits = 0;
    if (type != GL_NONE)
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, size, &bits);
    TakeGLError();
    return type != GL_NONE ? bits : 0;
}

// The colour of one pixel of the window's back buffer, red, green and blue.
uint32_t WindowPixel(int x, int y) {
    uint8_t rgba[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Alpha is left out, so the value compares directly with the 0xRRGGBB colours of the swap test
    // in WindowFitsBackBuffer.
    return uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | rgba[2];
}

} // namespace

// ---- Device ----

GLDevice::GLDevice(HWND handle, SDL_Window* window, SDL_GLContext context, DWORD behaviorFlags,
                   const D3DPRESENT_PARAMETERS& parameters)
    : GLResource(nullptr), Window(window), WindowHandle(handle), Context(context), Flags(behaviorFlags),
      Params(parameters) {
    // The GL calls below act on whichever context is current, so this one has to be made current
    // first.
    MakeCurrent();
    CopiesImages = epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_copy_image");
    // An upper-left origin and depths from 0 to 1 are Direct3D's conventions; with them, row 0 of
    // a framebuffer object is the top row. BindTargets changes the origin while drawing goes to
    // the window.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    // Rows pass to and from GL without padding. ReadSurface sizes its buffer as row bytes times
    // height; with GL's default alignment of 4, a 6-byte row would take 8 bytes, so later rows
    // would shift and run past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A core profile context refuses to draw without a vertex array object, so one is bound from
    // the start.
    glGenVertexArrays(1, &Vao);
    glBindVertexArray(Vao);
    glGenFramebuffers(1, &DrawFbo);
    glGenFramebuffers(1, &ReadFbo);
    glGenFramebuffers(1, &WriteFbo);
    glGenBuffers(1, &StreamVertices);
    glGenBuffers(1, &StreamIndices);
    glGenSamplers(static_cast<GLsizei>(Samplers.size()), Samplers.data());
    // A sampler object bound to a unit overrides the sampling parameters of the texture there.
    // Filtering and addressing thus belong to the stage, as in Direct3D, and not to the texture.
    for (GLuint stage = 0; stage < SamplerStageCount; ++stage)
        glBindSampler(stage, Samplers[stage]);
    TakeGLError();
}

GLDevice::~GLDevice() {
    // The deletes below, those made by the surfaces' destructors included, need this context
    // current, even if the device's window has been destroyed.
    MakeCurrent();
    delete BackBuffer;
    delete AutoDepth;
    for (auto& entry : Programs)
        if (entry.second.Name)
            glDeleteProgram(entry.second.Name);
    glDeleteSamplers(static_cast<GLsizei>(Samplers.size()), Samplers.data());
    glDeleteBuffers(1, &StreamVertices);
    glDeleteBuffers(1, &StreamIndices);
    glDeleteRenderbuffers(1, &ResolveBuffer);
    glDeleteFramebuffers(1, &DrawFbo);
    glDeleteFramebuffers(1, &ReadFbo);
    glDeleteFramebuffers(1, &WriteFbo);
    glDeleteVertexArrays(1, &Vao);
    if (PixelShaderQuery != 0)
        glDeleteQueries(1, &PixelShaderQuery);
    for (GLsync frame : FramesInFlight)
        glDeleteSync(frame);
    // The context is detached before it is deleted, and the anchor window goes last because
    // DrawableWindow may just have returned it.
    SDL_GL_MakeCurrent(DrawableWindow(), nullptr);
    SDL_GL_DeleteContext(Context);
    if (Anchor)
        SDL_DestroyWindow(Anchor);
}

// Gives a window the context can be current on. Once the handle no longer resolves to the device's
// window, a hidden 1 x 1 window takes its place, made on first need and kept until the destructor.
// Callers compare the result with Window to learn whether the real window still exists.
SDL_Window* GLDevice::DrawableWindow() {
    if (!WindowHandle || ResolveWindow(WindowHandle) == Window)
        return Window;
    if (!Anchor)
        Anchor = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    return Anchor;
}

// Switching contexts is costly, so nothing happens when both the context and the window are
// already the right ones. The window is compared too, since Present can leave the context on
// another one for a while.
void GLDevice::MakeCurrent() {
    SDL_Window* window = DrawableWindow();
    if (SDL_GL_GetCurrentContext() != Context || SDL_GL_GetCurrentWindow() != window)
        SDL_GL_MakeCurrent(window, Context);
}

UINT GLDevice::GetAvailableTextureMem() {
    if (!OnDeviceThread("GetAvailableTextureMem"))
        return 0;
    // Four values, because the ATI query writes four integers; only the first is used.
    GLint kilobytes[4] = {0, 0, 0, 0};
    if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info"))
        glGetIntegerv(GL_GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX, kilobytes);
    else if (epoxy_has_gl_extension("GL_ATI_meminfo"))
        glGetIntegerv(GL_TEXTURE_FREE_MEMORY_ATI, kilobytes);
    TakeGLError();
    // GL does not tell everywhere; software renderers and drivers without the query report 1 GB.
    uint64_t bytes = kilobytes[0] > 0 ? uint64_t(kilobytes[0]) * 1024 : uint64_t(1) << 30;
    // The result is 32 bits wide, so larger amounts are held at its maximum: 8388608 kilobytes
    // make 8589934592 bytes and are reported as 4294967295.
    return static_cast<UINT>(std::min<uint64_t>(bytes, 0xFFFFFFFFu));
}

HRESULT GLDevice::GetDeviceCaps(D3DCAPS9* caps) {
    if (!OnDeviceThread("GetDeviceCaps"))
        return D3DERR_INVALIDCALL;
    FillDeviceCaps(caps, MaxTextureSize, MaxAnisotropy);
    return D3D_OK;
}

HRESULT GLDevice::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) {
    if (!OnDeviceThread("GetDisplayMode"))
        return D3DERR_INVALIDCALL;
    SDL_DisplayMode current;
    int display = SDL_GetWindowDisplayIndex(Window);
    // Only swap chain 0 exists. The size and rate are those of the display the window is on at the
    // moment, while the format is fixed whatever the desktop uses.
    if (swapChain != 0 || display < 0 || SDL_GetCurrentDisplayMode(display, &current) != 0)
        return D3DERR_INVALIDCALL;
    *mode = D3DDISPLAYMODE{static_cast<UINT>(current.w), static_cast<UINT>(current.h),
                           static_cast<UINT>(current.refresh_rate), D3DFMT_X8R8G8B8};
    return D3D_OK;
}

// Sample types from 2 up are themselves the number of samples, so type 4 gives 4. The nonmaskable
// type takes the most the device offers, and 0 means a buffer without multisampling.
GLsizei GLDevice::BackBufferSamples() const {
    if (Params.MultiSampleType == D3DMULTISAMPLE_NONMASKABLE)
        return MaxSamples;
    return Params.MultiSampleType >= 2 ? static_cast<GLsizei>(Params.MultiSampleType) : 0;
}

bool GLDevice::TargetMultisampled() const {
    return Target && Target->Samples > 0;
}

// Completes and checks the parameters, rebuilds the implicit surfaces and puts the states back to
// their starting values. The steps run in that order because the surfaces are made from Params.
HRESULT GLDevice::Reset(D3DPRESENT_PARAMETERS* parameters) {
    if (!OnDeviceThread("Reset"))
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    // Work goes on in a copy, so a call refused by the checks below leaves both the device's
    // parameters and the caller's structure as they were.
    D3DPRESENT_PARAMETERS p = *parameters;
    if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0) {
        int w = 0;
        int h = 0;
        SDL_GL_GetDrawableSize(Window, &w, &h);
        if (p.BackBufferWidth == 0)
            p.BackBufferWidth = static_cast<UINT>(std::max(w, 1));
        if (p.BackBufferHeight == 0)
            p.BackBufferHeight = static_cast<UINT>(std::max(h, 1));
    }
    if (p.BackBufferFormat == D3DFMT_UNKNOWN)
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
    if (p.BackBufferCount == 0)
        p.BackBufferCount = 1;
    const GLFormat* color = FindGLFormat(p.BackBufferFormat);
    const GLFormat* depth = p.EnableAutoDepthStencil ? FindGLFormat(p.AutoDepthStencilFormat) : nullptr;
    if (!color || !color->ColorTarget || (p.EnableAutoDepthStencil && (!depth || !depth->Depth)) ||
        static_cast<GLint>(p.BackBufferWidth) > MaxTextureSize ||
        static_cast<GLint>(p.BackBufferHeight) > MaxTextureSize)
        return D3DERR_INVALIDCALL;
    // Surfaces are not replaced between BeginScene and EndScene.
    if (Scene)
        return D3DERR_INVALIDCALL;
    // The completed values also go back to the caller, who can read there the size chosen for a
    // zero width or height.
    Params = p;
    *parameters = p;
    HRESULT hr = CreateImplicitSurfaces();
    if (hr != D3D_OK)
        return hr;
    // Every interval other than immediate waits for one vertical retrace, longer ones included.
    SDL_GL_SetSwapInterval(p.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    ResetStates();
    return TakeGLError();
}

// Makes or resizes the back buffer and the automatic depth surface, then decides whether the
// window's own framebuffer can stand in for both. The surfaces get storage first and lose it again
// if the window is used.
HRESULT GLDevice::CreateImplicitSurfaces() {
    GLsizei samples = BackBufferSamples();
    const auto width = Params.BackBufferWidth;
    const auto height = Params.BackBufferHeight;
    auto makeImplicit = [&](GLSurface*& surface, D3DFORMAT format, DWORD usage) {
        D3DSURFACE_DESC desc{format,
                             D3DRTYPE_SURFACE,
                             usage,
                             D3DPOOL_DEFAULT,
                             Params.MultiSampleType,
                             Params.MultiSampleQuality,
                             width,
                             height};
        if (!surface) {
            // Built with a null device so that the constructor takes no reference: a device
            // holding a reference on itself would never reach zero. Device and Implicit are filled
            // in afterwards, and the count starts at zero because no caller holds the surface yet.
            surface = new GLSurface(nullptr, GLSurface::Kind::Renderbuffer, desc, samples);
            surface->Device = this;
            surface->Implicit = true;
            surface->Refs = 0;
        } else {
            // A later Reset keeps the same object and only changes its description and storage, so
            // a back buffer pointer that a caller holds stays valid.
            surface->Desc = desc;
            surface->Format = FindGLFormat(format);
            surface->Allocate(width, height, samples);
        }
    };
    makeImplicit(BackBuffer, Params.BackBufferFormat, D3DUSAGE_RENDERTARGET);
    if (Params.EnableAutoDepthStencil) {
        makeImplicit(AutoDepth, Params.AutoDepthStencilFormat, D3DUSAGE_DEPTHSTENCIL);
    } else if (AutoDepth) {
        delete AutoDepth;
        AutoDepth = nullptr;
    }
    // The order of the tests matters: WindowFitsBackBuffer may clear and swap the window to test
    // it, so it runs only when the window is allowed and no multisampling is asked for.
    WindowBackBuffer = WindowBackBufferAllowed && samples == 0 && WindowFitsBackBuffer();
    for (GLSurface* surface : {BackBuffer, AutoDepth}) {
        if (!surface)
            continue;
        surface->InWindow = WindowBackBuffer;
        // The window's framebuffer holds the pixels: the surface needs no storage of its own.
        if (WindowBackBuffer && surface->Renderbuffer) {
            glDeleteRenderbuffers(1, &surface->Renderbuffer);
            surface->Renderbuffer = 0;
        }
    }
    if (!ResolveBuffer)
        glGenRenderbuffers(1, &ResolveBuffer);
    // The resolve buffer has a single sample per pixel and the back buffer's size and format, as a
    // multisample resolve in Present needs.
    if (samples > 0) {
        glBindRenderbuffer(GL_RENDERBUFFER, ResolveBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, BackBuffer->Format->Internal, static_cast<GLsizei>(width),
                              static_cast<GLsizei>(height));
    }
    return TakeGLError();
}

// Tells whether drawing straight into the window gives the same pixels as a buffer of its own.
// Size, colour, alpha, depth and stencil bits all have to match, and the window has to keep its
// picture across swaps.
bool GLDevice::WindowFitsBackBuffer() {
    // A window that is gone has no framebuffer to use, and BindTargets needs clip control to turn
    // the origin over when it draws into the window.
    if (DrawableWindow() != Window ||
        !(epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control")))
        return false;
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(Window, &width, &height);
    const bool alpha = Params.BackBufferFormat == D3DFMT_A8R8G8B8;
    if ((Params.BackBufferFormat != D3DFMT_X8R8G8B8 && !alpha) || !Params.EnableAutoDepthStencil ||
        width != static_cast<int>(Params.BackBufferWidth) ||
        height != static_cast<int>(Params.BackBufferHeight))
        return false;
    const GLFormat* depth = FindGLFormat(Params.AutoDepthStencilFormat);
    // The sample count and the attachment sizes are read from whichever framebuffer is bound, so
    // the window's has to be bound before the queries.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    // The same bits as the buffers of their own: an alpha channel the back buffer lacks would change
    // blending with the target's alpha, other depth bits the depth tests.
    if (samples != 0 || WindowBufferBits(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE) != 8 ||
        WindowBufferBits(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE) != 8 ||
        WindowBufferBits(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE) != 8 ||
        WindowBufferBits(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE) != (alpha ? 8 : 0) ||
        WindowBufferBits(GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE) !=
            WindowDepthBits(Params.AutoDepthStencilFormat) ||
        (depth->HasStencil && WindowBufferBits(GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE) != 8))
        return false;
    // A negative value means not measured yet. The answer is kept, so the window shows the test
    // pictures at most once in the device's life.
    if (WindowKeepsContents < 0) {
        // The renderer relies on the back buffer holding its picture after a present (a pass that draws
        // what it drew before is not drawn again), as a buffer of its own does; the window's must keep
        // its contents across swaps. Two nearly black pictures in turn, each read back after its swap,
        // then black.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glReadBuffer(GL_BACK);
        bool kept = true;
        // Each colour differs from the one before, so a driver that hands back an older buffer
        // after the swap is found out. 0x010000 clears red to 1 / 255, which reads back as the
        // byte 1 and compares equal. Black comes last and stays in the window.
        for (uint32_t colour : {0x010000u, 0x000100u, 0x000000u}) {
            glClearColor(float(colour >> 16) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            SDL_GL_SwapWindow(Window);
            kept = kept && WindowPixel(0, 0) == colour && WindowPixel(width / 2, height / 2) == colour;
        }
        WindowKeepsContents = kept && TakeGLError() == D3D_OK ? 1 : 0;
    }
    return WindowKeepsContents == 1;
}

// Moves the back buffer and the automatic depth surface out of the window into renderbuffers,
// taking their pixels along. Present and BindTargets call it when the window can no longer stand
// for the back buffer; the window is considered again only when CreateImplicitSurfaces next runs.
void GLDevice::LeaveWindow() {
    if (!WindowBackBuffer)
        return;
    WindowBackBuffer = false;
    const auto width = static_cast<GLint>(Params.BackBufferWidth);
    const auto height = static_cast<GLint>(Params.BackBufferHeight);
    GLbitfield mask = GL_COLOR_BUFFER_BIT;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, WriteFbo);
    for (GLSurface* surface : {BackBuffer, AutoDepth}) {
        if (!surface)
            continue;
        surface->InWindow = false;
        surface->Allocate(Params.BackBufferWidth, Params.BackBufferHeight, 0);
        if (surface == AutoDepth) {
            const bool stencil = surface->Format->HasStencil;
            surface->Attach(GL_DRAW_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT);
            mask |= GL_DEPTH_BUFFER_BIT | (stencil ? GL_STENCIL_BUFFER_BIT : 0);
        } else {
            surface->Attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
        }
    }
    // What the window holds so far, its rows turned over into Direct3D's order (the window may have been
    // resized meanwhile: its top-left part).
    int windowWidth = 0;
    int windowHeight = 0;
    // If the window is gone, both sizes stay 0 and the copy below is skipped.
    if (DrawableWindow() == Window)
        SDL_GL_GetDrawableSize(Window, &windowWidth, &windowHeight);
    const GLint w = std::min(width, windowWidth);
    const GLint h = std::min(height, windowHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // A blit is cut off by the scissor rectangle, so scissoring is switched off for the copy. The
    // copy uses nearest filtering because GL allows no other for depth and stencil. With 600 rows,
    // window row 599, the top one, lands in row 0.
    glDisable(GL_SCISSOR_TEST);
    if (w > 0 && h > 0)
        glBlitFramebuffer(0, windowHeight - h, w, windowHeight, 0, h, w, 0, mask, GL_NEAREST);
    if (RenderStates[D3DRS_SCISSORTESTENABLE])
        glEnable(GL_SCISSOR_TEST);
    // WriteFbo is shared with the multisample resolve in Present, so it does not keep these
    // attachments.
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    // Makes BindTargets attach the new renderbuffers to DrawFbo. DrawingWindow is left alone here:
    // BindTargets turns the origin and the scissor rectangle back when it next binds DrawFbo.
    TargetsDirty = true;
    TakeGLError();
}

// Takes a rectangle in Direct3D's top-down coordinates. With a 600-row window as the target, top
// 100 and bottom 250 become y 350 with height 150; in a framebuffer object y is simply 100. The
// result depends on DrawingWindow, so the rectangle has to be applied again whenever that flag
// changes.
void GLDevice::ApplyScissor(LONG left, LONG top, LONG right, LONG bottom) {
    // The window's rows run bottom-up.
    const LONG y = DrawingWindow ? static_cast<LONG>(Params.BackBufferHeight) - bottom : top;
    glScissor(left, y, right - left, bottom - top);
}

// Shows the back buffer in one of two ways: by a plain swap when the window itself holds the
// picture and all of it is wanted, or by a blit from the back buffer's own storage, which can take
// a part, scale it or go to another window.
HRESULT GLDevice::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                          const void*) {
    if (!OnDeviceThread("Present"))
        return D3DERR_INVALIDCALL;
    if (Scene)
        return D3DERR_INVALIDCALL;
    SDL_Window* window = destWindowOverride ? ResolveWindow(destWindowOverride) : Window;
    // Nothing to show on once the device's window is gone.
    if (!destWindowOverride && DrawableWindow() != Window)
        return D3D_OK;
    if (!window)
        return D3DERR_INVALIDCALL;
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GL_GetDrawableSize(window, &windowWidth, &windowHeight);
    const auto bufferWidth = static_cast<LONG>(Params.BackBufferWidth);
    const auto bufferHeight = static_cast<LONG>(Params.BackBufferHeight);
    RECT source = sourceRect ? *sourceRect : RECT{0, 0, bufferWidth, bufferHeight};
    RECT dest = destRect ? *destRect : RECT{0, 0, windowWidth, windowHeight};
    // The source has to lie inside the back buffer, while the destination only has to be
    // non-empty: GL cuts off what falls outside the window.
    if (!RectInside(source, bufferWidth, bufferHeight) || dest.left >= dest.right || dest.top >= dest.bottom)
        return D3DERR_INVALIDCALL;
    if (WindowBackBuffer) {
        // The window holds the picture already, whole and the right way up: swapping shows it.
        if (window == Window && windowWidth == bufferWidth && windowHeight == bufferHeight &&
            WholeRect(sourceRect, bufferWidth, bufferHeight) &&
            WholeRect(destRect, windowWidth, windowHeight)) {
            // Errors are collected before the swap, so the result speaks of the frame's own
            // commands.
            HRESULT hr = TakeGLError();
            SDL_GL_SwapWindow(Window);
            LimitFramesInFlight();
            return hr;
        }
        // A part, another window or another size is shown from a back buffer of its own.
        LeaveWindow();
    }

    // The blits below would be cut off by the scissor rectangle; the end of the method switches
    // the test on again if the render state asks for it.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, ReadFbo);
    BackBuffer->Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
    if (BackBuffer->Samples > 0) {
        // A multisampled buffer is resolved at its own size before it can be scaled or flipped.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, WriteFbo);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, ResolveBuffer);
        glBlitFramebuffer(0, 0, bufferWidth, bufferHeight, 0, 0, bufferWidth, bufferHeight,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, ResolveBuffer);
    }
    // Framebuffer 0 means the window the context is current on, so the context moves to the other
    // window before 0 is bound for drawing. The framebuffer objects belong to the context and go
    // along.
    if (window != Window)
        SDL_GL_MakeCurrent(window, Context);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Row 0 of the back buffer is its top row; the window's row 0 is its bottom row.
    bool sameSize = source.right - source.left == dest.right - dest.left &&
                    source.bottom - source.top == dest.bottom - dest.top;
    // Equal sizes are copied pixel for pixel, and only a scaled picture is filtered. In a 600-row
    // window a destination from 0 to 600 becomes y 600 down to 0, which turns the picture over.
    glBlitFramebuffer(source.left, source.top, source.right, source.bottom, dest.left,
                      windowHeight - dest.top, dest.right, windowHeight - dest.bottom, GL_COLOR_BUFFER_BIT,
                      sameSize ? GL_NEAREST : GL_LINEAR);
    HRESULT hr = TakeGLError();
    SDL_GL_SwapWindow(window);
    // Later calls draw and measure on the device's own window, so the context goes back to it.
    if (window != Window)
        MakeCurrent();
    LimitFramesInFlight();
    if (RenderStates[D3DRS_SCISSORTESTENABLE])
        glEnable(GL_SCISSOR_TEST);
    return hr;
}

// Keeps the program from running far ahead of the GPU. Each present leaves a fence behind, and the
// oldest is waited for while more than the maximum remain: with a maximum of 2, the third present
// waits until the first frame is finished. A maximum of 0 turns this off.
void GLDevice::LimitFramesInFlight() {
    if (MaxFramesInFlight == 0)
        return;
    FramesInFlight.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
    while (FramesInFlight.size() > MaxFramesInFlight) {
        // The flush bit sends the fence to the GPU; a fence still sitting in the command queue
        // would never be signalled, and this wait has no time limit.
        glClientWaitSync(FramesInFlight.front(), GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
        glDeleteSync(FramesInFlight.front());
        FramesInFlight.erase(FramesInFlight.begin());
    }
}

// ---- Targets ----

HRESULT GLDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
    if (!OnDeviceThread("SetRenderTarget"))
        return D3DERR_INVALIDCALL;
    if (index >= 4)
        return D3DERR_INVALIDCALL;
    if (index > 0)
        return surface ? D3DERR_INVALIDCALL : D3D_OK; // one target at a time
    auto* s = AsGL<GLSurface>(surface);
    if (!s || !(s->Desc.Usage & D3DUSAGE_RENDERTARGET))
        return D3DERR_INVALIDCALL;
    // Only the pointer is kept, without a reference. Forget clears it when the surface is deleted,
    // so a caller may release a surface that is still bound.
    Target = s;
    TargetsDirty = true;
    // As the original interface does, a new target resets the scissor rectangle to the whole target.
    Scissor = RECT{0, 0, static_cast<LONG>(s->Desc.Width), static_cast<LONG>(s->Desc.Height)};
    ApplyScissor(Scissor.left, Scissor.top, Scissor.right, Scissor.bottom);
    return D3D_OK;
}

HRESULT GLDevice::GetRenderTarget(DWORD index, IDirect3DSurface9** surface) {
    if (!OnDeviceThread("GetRenderTarget"))
        return Fail(surface, D3DERR_INVALIDCALL);
    *surface = nullptr;
    if (index >= 4)
        return D3DERR_INVALIDCALL;
    // Indices 1 to 3 are valid but never hold a target, so they answer "not found", unlike indices
    // from 4 up.
    if (index > 0 || !Target)
        return D3DERR_NOTFOUND;
    // The caller receives a reference of its own and has to release it.
    Target->AddRef();
    *surface = Target;
    return D3D_OK;
}

HRESULT GLDevice::SetDepthStencilSurface(IDirect3DSurface9* surface) {
    if (!OnDeviceThread("SetDepthStencilSurface"))
        return D3DERR_INVALIDCALL;
    auto* s = AsGL<GLSurface>(surface);
    // Null is allowed and means drawing without depth. A surface that is not of this back end
    // comes out of the cast as null and is told apart by the first test.
    if (surface && (!s || !(s->Desc.Usage & D3DUSAGE_DEPTHSTENCIL)))
        return D3DERR_INVALIDCALL;
    DepthStencil = s;
    TargetsDirty = true;
    return D3D_OK;
}

HRESULT GLDevice::GetDepthStencilSurface(IDirect3DSurface9** surface) {
    if (!OnDeviceThread("GetDepthStencilSurface"))
        return Fail(surface, D3DERR_INVALIDCALL);
    *surface = nullptr;
    if (!DepthStencil)
        return D3DERR_NOTFOUND;
    DepthStencil->AddRef();
    *surface = DepthStencil;
    return D3D_OK;
}

// Makes the chosen targets GL's draw framebuffer, and has to run before anything is drawn or
// cleared. The window is used when back buffer and automatic depth surface are bound together and
// still fit it; DrawFbo serves every other pair. Attachments and viewport are renewed only while
// TargetsDirty is set.
HRESULT GLDevice::BindTargets() {
    if (!Target)
        return D3DERR_INVALIDCALL;
    if (Target->InWindow || (DepthStencil && DepthStencil->InWindow)) {
        // The window's buffers go with each other only, at the back buffer's size (the window is
        // measured when the targets change: it is resized between frames).
        bool fits = Target == BackBuffer && DepthStencil == AutoDepth;
        // Asking for the window's size before every draw would be wasteful, so it is measured only
        // after a change of targets or when drawing comes back from DrawFbo.
        if (fits && (TargetsDirty || !DrawingWindow)) {
            int width = 0;
            int height = 0;
            if (DrawableWindow() == Window)
                SDL_GL_GetDrawableSize(Window, &width, &height);
            fits = width == static_cast<int>(Params.BackBufferWidth) &&
                   height == static_cast<int>(Params.BackBufferHeight);
        }
        if (fits) {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            if (!DrawingWindow) {
                // Clip y up to the window's top row, which is its last: the rasteriser sees the pixels in
                // the rows a framebuffer object drawn upper-left has, with the same facing.
                DrawingWindow = true;
                glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
                // The flag has just changed, so the same rectangle now needs a different y.
                ApplyScissor(Scissor.left, Scissor.top, Scissor.right, Scissor.bottom);
            }
            if (TargetsDirty) {
                glViewport(0, 0, static_cast<GLsizei>(Params.BackBufferWidth),
                           static_cast<GLsizei>(Params.BackBufferHeight));
                TargetsDirty = false;
            }
            return D3D_OK;
        }
        // One of the two surfaces lives in the window but cannot be used there, for example the
        // automatic depth surface paired with a texture target. Both move to renderbuffers, which
        // can be attached to DrawFbo. TargetsDirty is set by this call, so the attachments below
        // are renewed.
        LeaveWindow();
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, DrawFbo);
    if (DrawingWindow) {
        DrawingWindow = false;
        glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
        ApplyScissor(Scissor.left, Scissor.top, Scissor.right, Scissor.bottom);
    }
    if (TargetsDirty) {
        // A D3DFMT_NULL target draws depth alone: no colour attachment, no draw buffer.
        const bool colour = HoldsPixels(*Target->Format);
        if (colour)
            Target->Attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
        else
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glDrawBuffer(colour ? GL_COLOR_ATTACHMENT0 : GL_NONE);
        // Depth and stencil are detached together first. Otherwise a depth-only surface following
        // one with stencil would leave the old stencil buffer attached.
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        if (DepthStencil)
            DepthStencil->Attach(GL_DRAW_FRAMEBUFFER, DepthStencil->Format->HasStencil
                                                          ? GL_DEPTH_STENCIL_ATTACHMENT
                                                          : GL_DEPTH_ATTACHMENT);
        glViewport(0, 0, static_cast<GLsizei>(Target->Desc.Width), static_cast<GLsizei>(Target->Desc.Height));
        TargetsDirty = false;
    }
    // Checked on every call and not only after a change: TargetsDirty is already clear by now, so
    // a pair that GL rejects keeps failing until other targets are set.
    if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        TakeGLError();
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

// Called just before an object is deleted. Bindings hold no references, so each place that may
// point at the object is compared and emptied; an object can be bound in several at once, such as
// one texture on two stages.
void GLDevice::Forget(const GLObject* object) {
    auto is = [object](const GLObject* bound) { return bound && bound == object; };
    if (is(Target)) {
        Target = nullptr;
        TargetsDirty = true;
    }
    if (is(DepthStencil)) {
        DepthStencil = nullptr;
        TargetsDirty = true;
    }
    for (auto& texture : Textures)
        if (is(texture))
            texture = nullptr;
    // The whole entry is reset, not just the buffer pointer, so nothing set along with that buffer
    // outlives it.
    for (auto& stream : Streams)
        if (is(stream.Buffer))
            stream = Stream{};
    if (is(Indices))
        Indices = nullptr;
    if (is(Declaration))
        Declaration = nullptr;
    if (is(VertexShader))
        VertexShader = nullptr;
    if (is(PixelShader))
        PixelShader = nullptr;
}

// ---- Frame ----

HRESULT GLDevice::BeginScene() {
    if (!OnDeviceThread("BeginScene"))
        return D3DERR_INVALIDCALL;
    if (Scene)
        return D3DERR_INVALIDCALL;
    // This flag only guards the order of calls: while it is set, a second BeginScene, Present and
    // Reset are refused.
    Scene = true;
    return D3D_OK;
}

HRESULT GLDevice::EndScene() {
    if (!OnDeviceThread("EndScene"))
        return D3DERR_INVALIDCALL;
    if (!Scene)
        return D3DERR_INVALIDCALL;
    Scene = false;
    return D3D_OK;
}

HRESULT GLDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                        DWORD stencil) {
    if (!OnDeviceThread("Clear"))
        return D3DERR_INVALIDCALL;
    // Having nothing to clear is an error and not an empty success, and so is any flag outside the
    // low three bits.
    if ((count > 0 && !rects) || flags == 0 || (flags & ~DWORD{7}) != 0)
        return D3DERR_INVALIDCALL;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !DepthStencil)
        return D3DERR_INVALIDCALL;
    if ((flags & D3DCLEAR_STENCIL) && !DepthStencil->Format->HasStencil)
        return D3DERR_INVALIDCALL;
    // Comes before the state changes below because it can move the back buffer out of the window
    // and changes the scissor rectangle when the origin turns over.
    if (HRESULT hr = BindTargets(); hr != D3D_OK)
        return hr;
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        mask |= GL_COLOR_BUFFER_BIT;
        // GL clears obey the write masks, whereas a Direct3D clear ignores them, so each buffer's
        // mask is opened for the clear. The colour is unpacked from A8R8G8B8: 0x80FF0000 gives red
        // 1.0 and alpha 128 / 255.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                     float(color & 0xFF) / 255.0f, float(color >> 24) / 255.0f);
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        mask |= GL_DEPTH_BUFFER_BIT;
        glDepthMask(GL_TRUE);
        glClearDepth(std::clamp(z, 0.0f, 1.0f));
    }
    if (flags & D3DCLEAR_STENCIL) {
        mask |= GL_STENCIL_BUFFER_BIT;
        glStencilMask(0xFF);
        glClearStencil(static_cast<GLint>(stencil & 0xFF));
    }
    // Clears keep to the scissor rectangle when scissoring is on, and to the given rectangles.
    const LONG width = static_cast<LONG>(Target->Desc.Width);
    const LONG height = static_cast<LONG>(Target->Desc.Height);
    RECT limit{0, 0, width, height};
    if (RenderStates[D3DRS_SCISSORTESTENABLE])
        limit = RECT{std::max(limit.left, Scissor.left), std::max(limit.top, Scissor.top),
                     std::min(limit.right, Scissor.right), std::min(limit.bottom, Scissor.bottom)};
    // glClear has no rectangle of its own, so the scissor test confines every clear, whatever the
    // render state says.
    glEnable(GL_SCISSOR_TEST);
    // Clears the part of a rectangle that lies inside the limit and skips it when nothing is left.
    // With scissoring on at 100, 100, 300, 200, a clear of the whole 800 x 600 target covers 200 x
    // 100 and counts 20000 pixels.
    auto clearRect = [&](LONG x1, LONG y1, LONG x2, LONG y2) {
        x1 = std::max(x1, limit.left);
        y1 = std::max(y1, limit.top);
        x2 = std::min(x2, limit.right);
        y2 = std::min(y2, limit.bottom);
        if (x1 >= x2 || y1 >= y2)
            return;
        ApplyScissor(x1, y1, x2, y2);
        glClear(mask);
        if (Counting)
            ClearedPixels += static_cast<uint64_t>(x2 - x1) * static_cast<uint64_t>(y2 - y1);
    };
    if (count == 0)
        clearRect(0, 0, width, height);
    for (DWORD i = 0; i < count; ++i)
        clearRect(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
    // Puts back the colour mask, depth mask, scissor switch and scissor rectangle that the clear
    // changed, since the next draw relies on the render states being in force.
    ApplyRenderState(D3DRS_COLORWRITEENABLE);
    ApplyRenderState(D3DRS_ZWRITEENABLE);
    ApplyRenderState(D3DRS_SCISSORTESTENABLE);
    ApplyScissor(Scissor.left, Scissor.top, Scissor.right, Scissor.bottom);
    return TakeGLError();
}

HRESULT GLDevice::SetScissorRect(const RECT* rect) {
    if (!OnDeviceThread("SetScissorRect"))
        return D3DERR_INVALIDCALL;
    // An empty rectangle is accepted and lets nothing through; an inverted one is refused because
    // GL rejects negative sizes.
    if (!rect || rect->left > rect->right || rect->top > rect->bottom)
        return D3DERR_INVALIDCALL;
    Scissor = *rect;
    ApplyScissor(rect->left, rect->top, rect->right, rect->bottom);
    return D3D_OK;
}

HRESULT GLDevice::GetScissorRect(RECT* rect) {
    if (!OnDeviceThread("GetScissorRect"))
        return D3DERR_INVALIDCALL;
    *rect = Scissor;
    return D3D_OK;
}

// ---- Reading pixels ----

HRESULT GLDevice::ReadSurface(GLSurface& surface, const RECT& rect, uint8_t* data, size_t pitch) {
    // Only single-sampled colour surfaces on the device whose format has a matching client format
    // can be read, because glReadPixels cannot read multisampled buffers. The caller's memory has
    // to hold the rectangle's height times pitch.
    const GLFormat* format = surface.Format;
    if (!surface.OnDevice() || format->ClientFormat == GL_NONE || format->Depth || surface.Samples > 0 ||
        !RectInside(rect, static_cast<LONG>(surface.Desc.Width), static_cast<LONG>(surface.Desc.Height)))
        return D3DERR_INVALIDCALL;
    if (surface.InWindow) {
        const auto width = rect.right - rect.left;
        ReadWindowRows(rect.left, rect.top, width, rect.bottom - rect.top, format->ClientFormat,
                       format->ClientType, data,
                       FormatRowBytes(surface.Desc.Format, static_cast<uint32_t>(width)), pitch);
        return TakeGLError();
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, ReadFbo);
    surface.Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        TakeGLError();
        return D3DERR_INVALIDCALL;
    }
    const auto width = static_cast<GLsizei>(rect.right - rect.left);
    const auto height = static_cast<GLsizei>(rect.bottom - rect.top);
    const size_t rowBytes = FormatRowBytes(surface.Desc.Format, static_cast<uint32_t>(width));
    // GL writes the rows without gaps, while the caller's pitch may be wider than a row, so they
    // pass through a buffer and are copied one at a time.
    std::vector<uint8_t> rows(rowBytes * static_cast<size_t>(height));
    // Row 0 of every target is Direct3D's top row, so GL's rows come out in Direct3D's order.
    glReadPixels(rect.left, rect.top, width, height, format->ClientFormat, format->ClientType, rows.data());
    for (GLsizei y = 0; y < height; ++y)
        std::memcpy(data + size_t(y) * pitch, rows.data() + size_t(y) * rowBytes, rowBytes);
    return TakeGLError();
}

// Takes the rectangle in top-down coordinates and does not check it; callers do that beforehand.
// The result is top-down as well.
void GLDevice::ReadWindowRows(int x, int y, int width, int height, GLenum format, GLenum type, uint8_t* data,
                              size_t rowBytes, size_t pitch) {
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GL_GetDrawableSize(Window, &windowWidth, &windowHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    std::vector<uint8_t> rows(rowBytes * size_t(height));
    // In a 600-row window, y 10 with height 20 starts at GL row 570. The last row read, 589, is
    // Direct3D's row 10 and is copied out first.
    glReadPixels(x, windowHeight - y - height, width, height, format, type, rows.data());
    // GL gives the bottom row first.
    for (int row = 0; row < height; ++row)
        std::memcpy(data + size_t(row) * pitch, rows.data() + size_t(height - 1 - row) * rowBytes, rowBytes);
}

bool GLDevice::ReadWindow(int x, int y, int width, int height, uint32_t* pixels) {
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GL_GetDrawableSize(Window, &windowWidth, &windowHeight);
    // Pixels outside the window have no defined value, so a rectangle that reaches beyond it is
    // refused and not cut down.
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > windowWidth || y + height > windowHeight)
        return false;
    // Blue, green, red, alpha in byte order is what a 32-bit A8R8G8B8 value looks like in
    // little-endian memory, so the bytes can be written straight into the caller's integers.
    ReadWindowRows(x, y, width, height, GL_BGRA, GL_UNSIGNED_BYTE, reinterpret_cast<uint8_t*>(pixels),
                   size_t(width) * 4, size_t(width) * 4);
    return TakeGLError() == D3D_OK;
}

// The destination stands for the screen: the window's pixels are placed at the window's position,
// and the rest of the surface is left as it was. Only an unlocked A8R8G8B8 surface in system
// memory is accepted.
HRESULT GLDevice::GetFrontBufferData(UINT swapChain, IDirect3DSurface9* destination) {
    if (!OnDeviceThread("GetFrontBufferData"))
        return D3DERR_INVALIDCALL;
    auto* dst = AsGL<GLSurface>(destination);
    if (swapChain != 0 || !dst || dst->SurfaceKind != GLSurface::Kind::Memory ||
        dst->Desc.Pool != D3DPOOL_SYSTEMMEM || dst->Desc.Format != D3DFMT_A8R8G8B8 || dst->Locked)
        return D3DERR_INVALIDCALL;
    if (DrawableWindow() != Window)
        return D3DERR_INVALIDCALL;
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(Window, &width, &height);
    std::vector<uint32_t> pixels(width > 0 && height > 0 ? size_t(width) * size_t(height) : 0);
    if (pixels.empty() || !ReadWindow(0, 0, width, height, pixels.data()))
        return D3DERR_INVALIDCALL;
    int left = 0;
    int top = 0;
    SDL_GetWindowPosition(Window, &left, &top);
    const auto surfaceWidth = static_cast<int>(dst->Desc.Width);
    const auto surfaceHeight = static_cast<int>(dst->Desc.Height);
    const size_t pitch = FormatRowBytes(dst->Desc.Format, dst->Desc.Width);
    // Rows above the screen's top edge are skipped: with top at -10 the copy starts at window row
    // 10, which goes to surface row 0.
    for (int y = std::max(0, -top); y < height && top + y < surfaceHeight; ++y) {
        // Cuts the row on both sides. An 800-pixel window at left -20 on a 1024-wide surface gives
        // from 20 and to 800, so 780 pixels land at column 0.
        const int from = std::max(0, -left);
        const int to = std::min(width, surfaceWidth - left);
        if (to <= from)
            break;
        std::memcpy(dst->Bytes.data() + size_t(top + y) * pitch + size_t(left + from) * 4,
                    pixels.data() + size_t(y) * size_t(width) + size_t(from), size_t(to - from) * 4);
    }
    return D3D_OK;
}

// ---- Counting ----

bool GLDevice::StartCounting() {
    if (!OnDeviceThread("StartPipelineCounting") || Counting)
        return false;
    MakeCurrent();
    Counting = true;
    ClearedPixels = 0;
    if (epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_ARB_pipeline_statistics_query")) {
        if (PixelShaderQuery == 0)
            glGenQueries(1, &PixelShaderQuery);
        glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, PixelShaderQuery);
        // If the query could not be started, its name goes back to 0, which tells StopCounting
        // that there is none to end. Counting still goes on, as the cleared pixels do not depend
        // on it.
        if (TakeGLError() != D3D_OK) {
            glDeleteQueries(1, &PixelShaderQuery);
            PixelShaderQuery = 0;
        }
    }
    return true;
}

// Ends the count and returns the totals. A call without a running count gives zeros, and the query
// object is kept for the next count.
TPipelineCounts GLDevice::StopCounting() {
    TPipelineCounts counts;
    if (!OnDeviceThread("StopPipelineCounting") || !Counting)
        return counts;
    MakeCurrent();
    Counting = false;
    counts.ClearedPixels = ClearedPixels;
    if (PixelShaderQuery != 0) {
        glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
        GLuint64 runs = 0;
        // Asking for the result itself, and not whether it is available, makes GL wait until the
        // counted draws are finished.
        glGetQueryObjectui64v(PixelShaderQuery, GL_QUERY_RESULT, &runs);
        counts.PixelShaderRunsKnown = TakeGLError() == D3D_OK;
        counts.PixelShaderRuns = counts.PixelShaderRunsKnown ? runs : 0;
    }
    return counts;
}

bool StartPipelineCounting(IDirect3DDevice9* device) {
    auto* gl = AsGL<GLDevice>(device);
    return gl != nullptr && gl->StartCounting();
}

TPipelineCounts StopPipelineCounting(IDirect3DDevice9* device) {
    auto* gl = AsGL<GLDevice>(device);
    return gl != nullptr ? gl->StopCounting() : TPipelineCounts{};
}

void AllowWindowBackBuffer(IDirect3DDevice9* device, bool allowed) {
    // Only stores the wish; CreateImplicitSurfaces reads it when the surfaces are next rebuilt.
    if (auto* gl = AsGL<GLDevice>(device))
        gl->WindowBackBufferAllowed = allowed;
}

bool BackBufferIsWindow(IDirect3DDevice9* device) {
    auto* gl = AsGL<GLDevice>(device);
    return gl != nullptr && gl->WindowBackBuffer;
}

std::vector<uint32_t> ReadWindowPixels(IDirect3DDevice9* device, int x, int y, int width, int height) {
    auto* gl = AsGL<GLDevice>(device);
    // A zero or negative size gives an empty vector, which the next test turns into an empty
    // result without touching GL.
    std::vector<uint32_t> pixels(width > 0 && height > 0 ? size_t(width) * size_t(height) : 0);
    if (!gl || pixels.empty() || !gl->ReadWindow(x, y, width, height, pixels.data()))
        pixels.clear();
    return pixels;
}

} // namespace d3d9
