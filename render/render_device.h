// T3D_Render, the one renderer object of the game: the Direct3D device it creates for the main
// window, the vertex declarations, the per-frame device test with its lost-device state machine, the
// device state caches and the worker pool. The resource tables, textures, shaders, constants, passes
// and scenes join this class as members of their own files.
#pragma once

#include "engine/parallelizer.h"
#include "engine/text.h"
#include "platform/d3d9/d3d9.h"
#include "render/render_state.h"
#include "render/resource_tables.h"
#include "render/shader_constants.h"
#include "render/vertex_formats.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <string_view>
#include <thread>
#include <vector>

class T3D_Mesh;
class T3D_Sprite;
class T3D_Font;
class T3D_Scene;
class T3D_Shader;
class T3D_Texture;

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

// What the launcher's graphics probe reports of the adapter beyond the creation's own probe.
struct TRenderCapabilities {
    // As the adapter gives them: $FFFE0000 (vertex) or $FFFF0000 (pixel) + major x 256 + minor.
    uint32_t VertexShaderVersion = 0;
    uint32_t PixelShaderVersion = 0;
    // The supported formats of each group, in the order of the lists below.
    std::vector<d3d9::D3DFORMAT> RenderTargetFormats;
    std::vector<d3d9::D3DFORMAT> CompressedFormats;
    std::vector<d3d9::D3DFORMAT> AlphaToCoverageFormats;
};

// The formats the probe asks the adapter about: floating-point and 16-bit render targets, the DXT
// texture formats, and the two driver formats that announce alpha-to-coverage.
extern const std::array<d3d9::D3DFORMAT, 8> ProbedRenderTargetFormats;
extern const std::array<d3d9::D3DFORMAT, 3> ProbedCompressedFormats;
extern const std::array<d3d9::D3DFORMAT, 2> ProbedAlphaToCoverageFormats;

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

    // The launcher's probe: the adapter's shader versions and which of the probed render-target,
    // compressed and alpha-to-coverage formats it accepts, into Capabilities. Needs no device.
    void ProbeCapabilities();
    // The device's available texture memory in bytes; 0 before InitDevice.
    uint32_t GetAvailableTextureMem();

    // Stops the worker pool, releases the interfaces and frees the object.
    void Destroy();
    // True from Create until Destroy: what holds a renderer and may outlive it (a widget kept in module
    // state until the program ends) asks before it touches it.
    static bool IsLive(const T3D_Render* render);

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
    uint64_t LastAlphaMode = AlphaModeBits(TAlphaMode::Opaque); // the AlphaMode field last set, in place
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
    // Filled by ProbeCapabilities (the launcher); empty in the game.
    TRenderCapabilities Capabilities;
    // What a render target that has not been drawn yet reads as when sampled: one transparent-black
    // texel (Texture_ForSampling); made on first need, released with the device's other objects.
    d3d9::IDirect3DTexture9* UndrawnTargetTexture = nullptr;

    // ---- Resource tables and deferred creation (resource_tables.cpp) ----
    // The tables own their objects; callers keep indices (-1 = none), never references across frames.

    TGrowingTable<T3D_Mesh> _r_Meshes; // first empty slot reused, trailing empty slots trimmed
    TGrowingTable<T3D_Sprite> Sprites; // as the meshes
    TGrowingTable<T3D_Font> Fonts;     // always appended, never deleted
    TFixedTable<T3D_Scene, MaxScenes> Scenes;
    int32_t SceneCount() const { return Scenes.Count(); }
    std::atomic<int32_t> CurrentScene{-1}; // the scene last begun, -1 none
    TFixedTable<T3D_Shader, MaxShaders> Shaders;
    int32_t ShaderCount() const { return Shaders.Count(); }
    TFixedTable<T3D_Texture, MaxTextures> Textures;
    int32_t TextureCount() const { return Textures.Count(); }
    // Defaults given to the textures created next: bit 0 keep the pixel data, bit 1 no automatic mip maps.
    std::atomic<uint32_t> TextureFlags{0};
    std::atomic<uint32_t> TextureGroup{0};
    // The sprite drawn as cursor (-1 none) and the values the renderer reads at draw time.
    int32_t CursorSprite = -1;
    const int32_t* CursorX = nullptr;
    const int32_t* CursorY = nullptr;
    const uint8_t* CursorVisible = nullptr;
    // Drawing only what changed (render_pass_skip.cpp): a render pass whose inputs (its states,
    // constants, screen quad and textures, the 2D list with its sprites and the cursor) are those of its
    // last drawing, into a target that nothing wrote since, is not drawn again: the target still holds
    // that picture. A scene whose passes wrote nothing into the back buffer since it was last presented
    // is not presented again. Passes that draw scene meshes are judged by what they draw (their meshes,
    // and the constants each draw reads). Off unless the program switches it on (the game does): tests on
    // the recording device read what each frame draws.
    bool SkipUnchangedPasses = false;
    // Content serials: every drawing into the back buffer takes a new BackBufferSerial; PresentedSerial
    // is the one last presented. PresentWanted presents the next frame whatever (the window was uncovered).
    uint64_t BackBufferSerial = 1;
    uint64_t PresentedSerial = 0;
    bool PresentWanted = false;
    // The rectangles of the last present (a scene that presents a part of the back buffer), and whether
    // it had them.
    bool PresentedWithRects = false;
    win32::RECT PresentedSource{};
    win32::RECT PresentedDest{};
    // A new serial; texture creations and releases and drawings into a target each take one.
    static uint64_t NextContentSerial();
    // Device-resource creation is queued instead of performed (changed under QueueLock).
    std::atomic<uint8_t> DeferredLoading{0};
    std::deque<T3D_DeferredItem> DeferredQueue; // under QueueLock
    // Resource counters: meshes in the table, textures holding device objects, bytes of the meshes'
    // device buffers, bytes of the device textures.
    std::atomic<int32_t> MeshCount{0};
    std::atomic<int32_t> DeviceTextureCount{0};
    std::atomic<int32_t> MeshBufferBytes{0};
    std::atomic<int32_t> TextureBytes{0};
    // The thread that created the renderer: the only one that calls the device.
    std::thread::id MainThread;

    // CursorSprite := sprite; each reference replaces the stored one only when it is not nullptr.
    void SetCursor(int32_t sprite, const int32_t* x, const int32_t* y, const uint8_t* visible);
    void BeginDeferredLoading();
    void EndDeferredLoading();
    void QueueCreation(int32_t kind, int32_t cost, T3D_UniversalResource* resource);
    // Creates queued resources from the front until their costs reach budget; at least one per call.
    // Only the main thread creates; a call from any other thread does nothing.
    void ProcessDeferred(int32_t budget);
    bool IsDeferredQueueEmpty();
    // After a run of shader creation (a loading): the device's shader compiler lets go of what it keeps
    // between compilations; shaders made later build it again. Main thread only.
    void ReleaseShaderCompiler();
    bool OnMainThread() const { return std::this_thread::get_id() == MainThread; }
    // True when a creation routine must queue instead of creating: deferred loading is on, or the
    // caller is not the main thread (only the main thread ever calls the device).
    bool CreationDeferred() const { return DeferredLoading.load() != 0 || !OnMainThread(); }

    // ---- Textures (textures.cpp) ----

    void SetTextureDefaults(uint32_t flags, uint32_t group);
    // The index of the texture of the same file (folder and name compared in lower case), else a new
    // file texture.
    int32_t Texture_Load(std::string_view path);
    // kind 0 OFFSCREEN_, 1 RENDERTARGET_, 2 DEFAULT_; -1 for any other kind. With whenUsed the texture's
    // record (size, format, index) exists at once and its device objects are made by the first
    // Texture_InUse (a drawing into it, a copy or a read; not a sampling, see Texture_ForSampling): a
    // target that a screen may never draw costs no memory until it does.
    int32_t Texture_CreateTarget(int32_t kind, int32_t width, int32_t height, int32_t levels,
                                 d3d9::D3DFORMAT format, d3d9::D3DFORMAT depthFormat, bool whenUsed = false);
    // The texture of the index with its device objects made if it waited for its first use (main thread
    // only); nullptr when there is none.
    T3D_Texture* Texture_InUse(int32_t index);
    // The device texture that sampling the texture of the index reads (main thread only). A render target
    // that still waits for its first drawing is not made for that: it holds no picture yet, and reads as
    // transparent black (one shared 1 x 1 texture). nullptr when there is none.
    d3d9::IDirect3DBaseTexture9* Texture_ForSampling(int32_t index);
    // Copies a render target into an OFFSCREEN texture of the same size and format.
    void Texture_CopyTarget(int32_t source, int32_t destination);
    // Copies the pixel (x, y) of an OFFSCREEN texture into bytes (as many as the format has per pixel,
    // up to 16); nothing for other textures or a pixel outside.
    void Texture_ReadPixel(int32_t index, int32_t x, int32_t y, void* bytes);
    // Copies every pixel of an OFFSCREEN texture, rows top-down, each as many bytes as Texture_ReadPixel
    // gives for its format, in one lock; an empty result for other textures. Main thread only, as every
    // device call: a loader reads the copy instead of the texture.
    std::vector<uint8_t> Texture_ReadAllPixels(int32_t index);
    void Texture_Delete(int32_t index, bool free);
    void Texture_DeleteGroup(uint32_t mask, bool free);
    void Texture_ReloadGroup(uint32_t mask);

    // ---- Shaders (shaders.cpp) ----

    // kind 1 vertex shader, 0 pixel shader. The index of the shader of the same file, else a new one.
    int32_t Shader_Load(std::string_view path, int32_t kind);

    // ---- Shader constants (shader_constants.cpp) ----

    // The constants last merged for the device, one entry per register and kind.
    std::vector<T3D_Constant> DeviceConstants;
    // Brings the constants of a set whose register the template names alike and whose pass mask
    // shares a bit with mask into the device table; changed ones become Dirty.
    void MergeConstants(const T3D_ConstantTemplate& tmpl, const T3D_ShaderConstant& set, uint32_t mask);
    // Sends the Dirty entries that the template names at their register.
    void UploadConstants(const T3D_ConstantTemplate& tmpl);
    // After a device reset every entry is sent again.
    void MarkDeviceConstantsDirty();

    // ---- Sprites (sprite_table.cpp) ----

    // A new sprite of one quad of that size in the first empty slot, else appended.
    int32_t Sprite_Add(float width, float height);
    // nullptr when out of range or empty.
    T3D_Sprite* Sprite_Get(int32_t index) const;
    // Frees the sprite (not its textures or shaders); the table shrinks to its last occupied slot.
    void Sprite_Delete(int32_t index);

    // ---- Fonts (font.cpp) ----

    // The index of the font of the same file (folder and name in lower case), else a new loaded font.
    int32_t Font_Load(std::string_view path);
    // A new font sharing the glyph texture, advances and glyph quads of the font at index, with its
    // colour, spacing and line height; -1 when there is no font at index.
    int32_t Font_Clone(int32_t index);
    // nullptr when out of range.
    T3D_Font* Font_Get(int32_t index) const;
    // ---- Meshes (mesh_table.cpp; the mesh object is render/mesh.h) ----

    // A new mesh of the vertex format (1..10, or MESH_FORMAT_UNDECIDED) in the first empty slot; an
    // empty name becomes the slot number. flag is the mesh's keep-data flag.
    int32_t Mesh_Add(int32_t format, std::string_view name, uint8_t flag);
    // The first mesh of exactly that name; nullptr when none.
    T3D_Mesh* Mesh_Find(std::string_view name);
    // nullptr for an index outside the table or an empty slot.
    T3D_Mesh* Mesh_Get(int32_t index);
    // Destroys the mesh with its device buffers; nothing for an invalid index or empty slot.
    void Mesh_Delete(int32_t index);
    // T3D_Mesh.Load of the mesh in the slot (flag = tangent mode); halts on an invalid index or slot.
    void Mesh_Load(int32_t index, std::string_view file, std::string_view meshName, uint8_t flag);
    // The geometry names of a ".DAE" or the block names of a ".D3D" file; others leave names as they are.
    void Mesh_FindNames(std::string_view file, TStringArray& names);
    // The texture names of a mesh of the file (by stage for ".D3D", one for ".DAE").
    void Mesh_FindTexture(std::string_view file, std::string_view meshName, TStringArray& textures);
    // The first of Mesh_FindTexture's list, empty when the list is empty.
    void Mesh_FindFirstTexture(std::string_view file, std::string_view meshName, std::string& texture);

    // ---- Scenes (scene_render.cpp; the scene object is render/scene.h) ----

    // A new scene of that name in the first free slot of the scene table; halts when the table is full.
    int32_t Scene_Add(std::string_view name);
    // The first scene of exactly that name; nullptr when none.
    T3D_Scene* Scene_Find(std::string_view name) const;
    // -1: the scene rendered last (nullptr before any render); nullptr for other invalid indices.
    T3D_Scene* Scene_Get(int32_t index) const;
    // 2D commands of a scene; an invalid scene index, or a sprite that does not exist or has no
    // indices, appends nothing.
    void Scene_DrawSprite(int32_t scene, int32_t sprite, float x, float y, int32_t alpha);
    void Scene_PushClip(int32_t scene, int32_t left, int32_t top, int32_t right, int32_t bottom,
                        bool intersect);
    void Scene_PopClip(int32_t scene);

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
    void ReleaseTexturesForReset();
    void RestoreTexturesAfterReset();
    void ReleaseShadersForReset();
    void RestoreShadersAfterReset();
    // Frees the textures and shaders with their device objects and empties the queue (Destroy).
    void DestroyTextures();
    void DestroyShaders();
    void DestroySprites();
    void DestroyFonts();
    void ReleaseMeshesForReset();
    void RestoreMeshesAfterReset();
    void DestroyMeshes();
    void ReleaseScenesForReset();
    void RestoreScenesAfterReset();
    void DestroyScenes();
    void ClearDeferredQueue();
    // Drops every queued creation of the resource (it is being freed).
    void ForgetQueued(const T3D_UniversalResource* resource);
    // Device states of one field of the render-state word for the field value v.
    void SetFieldStates(uint64_t field, uint64_t v);
};

// Test support: the adapter back to 0 and the low-texture switch off.
void ResetRenderDeviceModule();
