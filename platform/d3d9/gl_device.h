// The OpenGL back end's device: one GL 3.3 core context on the device window. Every render-target
// texture is a framebuffer object whose row 0 is Direct3D's top row (clip control upper-left, depth zero
// to one), so texture coordinates, scissor rectangles and read-backs keep Direct3D's orientation. The
// back buffer is the window's own framebuffer where that matches it (same size, no multisampling, the
// colour and depth-stencil bits of the back buffer's formats, contents kept across a swap): drawing into
// it turns clip control to lower-left, whose rows run bottom-up as the window's do, so the rasteriser
// sees the same picture in the same memory rows, and Present only swaps. Otherwise the back buffer is a
// framebuffer object of its own that Present blits to the window upside down.
#pragma once

#include "platform/d3d9/gl_backend.h"
#include "platform/d3d9/gl_internal.h"

namespace d3d9 {

class GLDevice : public GLResource<IDirect3DDevice9> {
public:
    GLDevice(HWND handle, SDL_Window* window, SDL_GLContext context, DWORD behaviorFlags,
             const D3DPRESENT_PARAMETERS& parameters);
    ~GLDevice() override;

    // The device's own calls: on its thread, its context then current (GLObject::OnDeviceThread does this
    // for the objects made on it).
    bool OnDeviceThread(const char* call) {
        if (!GLObject::OnDeviceThread(call))
            return false;
        KeepCurrent();
        return true;
    }

    // ---- Device ----
    HRESULT TestCooperativeLevel() override {
        return OnDeviceThread("TestCooperativeLevel") ? D3D_OK : D3DERR_INVALIDCALL;
    }
    UINT GetAvailableTextureMem() override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                    const void* dirtyRegion) override;

    // ---- Resources (gl_resources.cpp) ----
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* sharedHandle) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** buffer, HANDLE* sharedHandle) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** buffer, HANDLE* sharedHandle) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                      D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL discard,
                                      IDirect3DSurface9** surface, HANDLE* sharedHandle) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, HANDLE* sharedHandle) override;
    HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                          const POINT* destPoint) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) override;
    HRESULT GetFrontBufferData(UINT swapChain, IDirect3DSurface9* destination) override;
    HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                        const RECT* destRect, D3DTEXTUREFILTERTYPE filter) override;

    // ---- Targets ----
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;

    // ---- Frame ----
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;
    HRESULT SetScissorRect(const RECT* rect) override;
    HRESULT GetScissorRect(RECT* rect) override;

    // ---- States (gl_states.cpp) ----
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;

    // ---- Vertex input, shaders and drawing (gl_shaders.cpp, gl_draw.cpp) ----
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT CreateVertexShader(const void* code, UINT size, IDirect3DVertexShader9** shader) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT CreatePixelShader(const void* code, UINT size, IDirect3DPixelShader9** shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT SetVertexShaderConstantF(UINT startRegister, const float* data, UINT count) override;
    HRESULT GetVertexShaderConstantF(UINT startRegister, float* data, UINT count) override;
    HRESULT SetPixelShaderConstantF(UINT startRegister, const float* data, UINT count) override;
    HRESULT GetPixelShaderConstantF(UINT startRegister, float* data, UINT count) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offsetInBytes,
                            UINT stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertexIndex, UINT minVertexIndex,
                                 UINT numVertices, UINT startIndex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                   UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                   const void* vertexData, UINT vertexStride) override;

    // ---- Back end internals ----
    // Unbinds an object that is being freed.
    void Forget(const GLObject* object);
    // Drops the linked programs that use a shader that is being freed.
    void ForgetShader(uint64_t serial);
    // Makes the device's context current on its window.
    void MakeCurrent();
    // MakeCurrent where another context or none is current (the window it was current on destroyed).
    void KeepCurrent() {
        if (SDL_GL_GetCurrentContext() != Context)
            MakeCurrent();
    }
    // Binds the draw framebuffer with the current targets and sets the viewport to the colour target.
    HRESULT BindTargets();
    // Reads a rectangle of a device surface (Direct3D row order) into memory with the given pitch.
    HRESULT ReadSurface(GLSurface& surface, const RECT& rect, uint8_t* data, size_t pitch);
    // Reads the window's framebuffer (rows top-down) as 32-bit blue, green, red, alpha pixels.
    bool ReadWindow(int x, int y, int width, int height, uint32_t* pixels);
    // Binds a texture on unit 0 for editing; RestoreStage0 puts back what stage 0 samples.
    void BindTextureForEdit(GLuint name);
    void RestoreStage0();
    bool StartCounting();
    TPipelineCounts StopCounting();
    // The back buffer as the window's own framebuffer (see the top of this file): allowed at the next
    // Reset, and whether it is so now.
    bool WindowBackBufferAllowed = true;
    bool WindowBackBuffer = false;

    GLint MaxSamples = 0;
    GLint MaxAnisotropy = 1;
    GLint MaxTextureSize = 0;
    // Block-compressed textures are handed to GL decoded: a software rasteriser decodes the blocks
    // again at every texel fetch, several times slower than reading plain 8-bit texels.
    bool DecodeBlockTextures = false;
    // GL copies texture levels whole without drawing (ARB_copy_image): a software rasteriser copies the
    // bytes, where a blit of depth would run a shader over every pixel.
    bool CopiesImages = false;
    // How many presented frames may still be drawing when Present returns (0: as many as GL queues). A
    // software rasteriser queues the work of many frames behind the calling thread, and the first call
    // that touches a resource one of them uses then waits for all of them at once (a frame of a second
    // or more); Present waits instead for the frame that many presents back, as a Direct3D device does.
    size_t MaxFramesInFlight = 0;
    uint64_t NextShaderSerial = 1;

private:
    HRESULT CreateImplicitSurfaces();
    void ResetStates();
    void ApplyAllStates();
    void ApplyRenderState(D3DRENDERSTATETYPE state);
    void ApplySamplerStates(DWORD stage);
    void ApplyBlend();
    HRESULT PrepareDraw(bool indexed);
    GLProgram* UseProgram();
    void UploadProgramState(GLProgram& program);
    HRESULT SetAttributes(bool user, UINT userStride, UINT* vertexLimit);
    GLsizei BackBufferSamples() const;
    bool TargetMultisampled() const;
    // Whether the window's framebuffer can hold the back buffer and the automatic depth-stencil surface
    // of the present parameters (checked once the context is current on the window).
    bool WindowFitsBackBuffer();
    // Gives the back buffer and the automatic depth-stencil surface storage of their own again, with
    // what the window holds, when a use needs them as framebuffer attachments.
    void LeaveWindow();
    // Sets the GL scissor to a rectangle in Direct3D rows of the target being drawn.
    void ApplyScissor(LONG left, LONG top, LONG right, LONG bottom);
    // Reads a rectangle of the window's framebuffer (y counted from the top), rows top-down, in a client
    // format.
    void ReadWindowRows(int x, int y, int width, int height, GLenum format, GLenum type, uint8_t* data,
                        size_t rowBytes, size_t pitch);

    SDL_Window* Window;
    // The handle the device was made for; the window behind it may be destroyed before the device.
    HWND WindowHandle = nullptr;
    // A hidden window the context is made current on once the device's window is gone, so that
    // releasing resources after the window never runs GL calls without a current context.
    SDL_Window* Anchor = nullptr;
    // The device's window while it lives, else the anchor.
    SDL_Window* DrawableWindow();
    SDL_GLContext Context;
    DWORD Flags;
    D3DPRESENT_PARAMETERS Params;
    GLSurface* BackBuffer = nullptr;
    GLSurface* AutoDepth = nullptr;

    GLuint Vao = 0;
    GLuint DrawFbo = 0;
    GLuint ReadFbo = 0;
    GLuint WriteFbo = 0;
    GLuint ResolveBuffer = 0; // single-sample copy of a multisampled back buffer
    GLuint StreamVertices = 0;
    GLuint StreamIndices = 0;
    std::array<GLuint, SamplerStageCount> Samplers{};

    GLSurface* Target = nullptr;
    GLSurface* DepthStencil = nullptr;
    bool TargetsDirty = true;
    // The draw framebuffer last bound for drawing is the window's (clip control lower-left then).
    bool DrawingWindow = false;
    // The window kept its back buffer's contents across the swaps of a probe (asked once).
    int WindowKeepsContents = -1;
    std::array<GLTexture*, SamplerStageCount> Textures{};
    GLDeclaration* Declaration = nullptr;
    GLVertexShader* VertexShader = nullptr;
    GLPixelShader* PixelShader = nullptr;
    struct Stream {
        GLVertexBuffer* Buffer = nullptr;
        UINT Offset = 0;
        UINT Stride = 0;
    };
    std::array<Stream, 16> Streams{};
    GLIndexBuffer* Indices = nullptr;

    std::array<DWORD, D3DRS_LIMIT> RenderStates{};
    std::array<std::array<DWORD, D3DSAMP_LIMIT>, SamplerStageCount> SamplerStates{};
    RECT Scissor{};
    bool Scene = false;
    // Pipeline counting (StartPipelineCounting): the statistics query while it runs and the pixels that
    // clears covered meanwhile.
    bool Counting = false;
    GLuint PixelShaderQuery = 0;
    uint64_t ClearedPixels = 0;

    std::vector<float> VC = std::vector<float>(4 * VertexShaderConstantCount, 0.0f);
    std::vector<float> PC = std::vector<float>(4 * PixelShaderConstantCount, 0.0f);
    uint64_t VCVersion = 1;
    uint64_t PCVersion = 1;
    std::map<std::pair<uint64_t, uint64_t>, GLProgram> Programs;
    GLuint CurrentProgram = 0;
    std::vector<GLsync> FramesInFlight; // fences after the presents of the frames in flight, oldest first
    void LimitFramesInFlight();
};

// The device behind an interface pointer of this back end; nullptr for nullptr or a foreign object.
template <typename T, typename I> T* AsGL(I* object) {
    return object ? dynamic_cast<T*>(object) : nullptr;
}

} // namespace d3d9
