// T3D_Render, the one renderer object of the game: the Direct3D device it creates for the main
// window, the vertex declarations, the per-frame device test with its lost-device state machine, the
// device state caches and the worker pool. The resource tables, textures, shaders, constants, passes
// and scenes join this class as members of their own files.
#pragma once

#include "engine/parallelizer.h"
#include "platform/d3d9/d3d9.h"
#include "render/render_state.h"
#include "render/vertex_formats.h"

#include <array>
#include <cstdint>

// One sampler stage as the renderer last bound it.
struct TSamplerCacheEntry {
    int32_t Texture = -1; // texture index, -1 none
    uint8_t Clamp = 0;
    uint8_t Changed = 0;
    uint8_t Enabled = 0;
    int32_t Source = 0; // 0 set from a pipeline entry or pass, 1 from a sprite
};

// DeviceState values.
enum TDeviceState : uint8_t {
    DEVICE_READY = 0,
    DEVICE_LOST = 1,
    DEVICE_RELEASING = 2,
    DEVICE_RESETTING = 3,
    DEVICE_RESTORING = 4,
};

// The SDK version value the renderer passes to Direct3DCreate9.
constexpr uint32_t RenderSdkVersion = 0x80000020u;

class T3D_Render {
public:
    // ---- Device (creation, device test, destruction) ----

    // The adapter every Direct3D call that takes one uses; 0 until set.
    static void SetAdapter(int32_t adapter);
    static int32_t GetAdapter();

    // Empty tables and caches, the Direct3D object, the display mode and the capability probe; no
    // device yet. Halts when the Direct3D object cannot be made.
    static T3D_Render* Create();

    // Creates the device for the window, gets its back buffer and depth surface, sets the first
    // states, creates the ten vertex declarations and starts the worker pool. Halts when the device
    // cannot be created.
    void InitDevice(win32::HWND window, int32_t width, int32_t height, bool fullscreen,
                    int32_t presentInterval, int32_t multiSample, int32_t depthFormat);

    // The per-frame device test: true when the device can draw this frame. Walks a lost device through
    // release, reset and restore.
    bool CheckDevice();

    // Stops the worker pool, releases the interfaces and frees the object.
    void Destroy();

    // Brings the device up to the requested record through the state cache.
    void ApplyRenderState(const TRenderState& requested);

    // ---- Device fields, in declaration order ----

    // Indexed 1..10 by vertex format; element 0 unused.
    std::array<d3d9::IDirect3DVertexDeclaration9*, VertexFormatCount + 1> VertexDeclarations{};
    int32_t CurrentDeclaration = 0;
    std::array<TSamplerCacheEntry, d3d9::SamplerStageCount> SamplerCache{};
    int32_t CurrentVertexShader = -1;
    int32_t CurrentPixelShader = -1;
    TRenderState StateCache;
    uint64_t LastAlphaMode = 0;
    d3d9::IDirect3D9* Direct3D = nullptr;
    d3d9::IDirect3DDevice9* Device = nullptr;
    d3d9::D3DPRESENT_PARAMETERS PresentParameters;
    uint32_t MaxAnisotropy = 0;
    int32_t MaxMultiSample = 0;
    uint32_t MultiSampleQuality = 0;
    uint8_t DeviceState = DEVICE_READY;
    uint8_t Fullscreen = 0;
    d3d9::IDirect3DSurface9* BackBuffer = nullptr;
    d3d9::IDirect3DSurface9* DepthSurface = nullptr;
    d3d9::D3DDISPLAYMODE DisplayMode;
    int32_t Width = 0;
    int32_t Height = 0;
    TParallelizer WorkerPool;

private:
    T3D_Render() = default;
    ~T3D_Render() = default;

    void ResetCaches();
    void GetTargetSurfaces();
    void CreateVertexDeclarations();
    // Lost-device steps over the resource tables: release every device object (meshes, textures,
    // shaders, screen quads) and re-create them after the reset. The tables add their steps here.
    void ReleaseTableDeviceObjects();
    void RestoreTableDeviceObjects();
    // Device states of one field of the render-state word for the field value v.
    void SetFieldStates(uint64_t field, uint64_t v);
};

// Test support: the adapter back to 0.
void ResetRenderDeviceModule();
