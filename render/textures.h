// Textures: the texture object with its kinds (file textures, render targets, offscreen surfaces for
// reading pixels back, plain default textures), how its device objects are created, filled, released
// and re-created. The table operations are members of T3D_Render (render_device.h).
#pragma once

#include "engine/pixel_buffer.h"
#include "platform/d3d9/d3d9.h"
#include "render/drawn_area.h"
#include "render/resource_tables.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Kinds of Texture_CreateTarget.
enum TTextureKind : int32_t {
    TEXTURE_OFFSCREEN = 0,
    TEXTURE_RENDERTARGET = 1,
    TEXTURE_DEFAULT = 2,
};

// Bits of TextureFlags.
constexpr uint32_t TEXTURE_KEEP_DATA = 1;
constexpr uint32_t TEXTURE_NO_MIPMAPS = 2;

// A depth-stencil format: a render target made in one draws depth only, into a texture shaders sample.
bool IsDepthFormat(d3d9::D3DFORMAT format);

// The size of a stored level (TPixelBuffer's width, height and bits per pixel); BitsPerPixel 0 for a
// level that was not stored.
struct TStoredLevelShape {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BitsPerPixel = 0;
};

class T3D_Texture : public T3D_UniversalResource {
public:
    // Create.
    T3D_Texture(T3D_Render* render, bool autoMipMaps, bool keepData);
    // Destroy: frees the stored levels. The device objects must have been released.
    ~T3D_Texture();

    // Reads the image file (TGA, DDS or PNG by the extension; no data for others or for a damaged
    // image) and sets the allocated size: powers of two from 2 up.
    void LoadFromFile(std::string_view path);
    // The fields of a texture made by Texture_CreateTarget.
    void Setup(std::string_view name, int32_t kind, d3d9::D3DFORMAT depthFormat, d3d9::D3DFORMAT format,
               int32_t levels, int32_t height, int32_t width);
    // Creates the device objects (again when force) and uploads the stored pixel data; queued when
    // creation is deferred or the caller is not the main thread.
    void CreateDeviceObjects(bool force);
    void ReleaseDeviceObjects(bool dropData);
    // Frees the stored levels, those left to the device texture included.
    void FreeLevels();

    uint32_t Group = 0;
    int32_t ImageWidth = 0;
    int32_t ImageHeight = 0;
    // Stored pixel data: one level for TGA and PNG, one per mip level for DDS; empty when none is held.
    std::vector<TPixelBuffer*> Levels;
    // Kept pixel data (KeepData) that the device texture alone holds: a managed texture gives its levels
    // back when locked, so after the upload no second copy stays in memory; these are the shapes of the
    // stored levels, read back into Levels before the device objects are released. Empty otherwise.
    std::vector<TStoredLevelShape> LevelsOnDevice;
    int32_t Width = 0; // allocated size of the device texture
    int32_t Height = 0;
    d3d9::D3DFORMAT Format = d3d9::D3DFMT_UNKNOWN;
    int32_t LevelCount = 1;
    uint8_t IsRenderTarget = 0;
    uint8_t IsOffscreen = 0;
    uint8_t AutoMipMaps = 0;
    // Its device objects wait for the first use (Texture_CreateTarget's whenUsed); cleared when made.
    uint8_t WaitsForUse = 0;
    // Read from a file whose every texel is transparent black (32 bits a texel, every byte 0).
    uint8_t Blank = 0;
    d3d9::IDirect3DTexture9* Texture = nullptr;
    d3d9::IDirect3DSurface9* Surface = nullptr;      // level 0 of a render target
    d3d9::IDirect3DSurface9* DepthSurface = nullptr; // the render target's own depth-stencil surface
    d3d9::D3DFORMAT DepthFormat = d3d9::D3DFMT_UNKNOWN;
    d3d9::IDirect3DSurface9* OffscreenSurface = nullptr;
    // A render target of a depth format draws depth alone: Texture is the depth texture that shaders
    // sample, DepthSurface its level, and Surface the level of this colour target without storage.
    d3d9::IDirect3DTexture9* ColourlessTarget = nullptr;
    // Changes whenever the device texture's content may have changed: made, uploaded, released, drawn
    // into (T3D_Render::NextContentSerial).
    uint64_t ContentSerial = 0;
    // Of a colour render target: what the last pass that drew into it touched, valid while ContentSerial
    // is DrawnAreaSerial (not 0); beyond it the target holds transparent black.
    T3D_DrawnArea DrawnArea;
    uint64_t DrawnAreaSerial = 0;

    // Bytes the device objects count for (bits per pixel x Width x Height / 8).
    int32_t DeviceBytes() const;

private:
    friend class T3D_Render;
    // Creation without the deferral test (the main thread's own re-creation after a device reset).
    void CreateNow(bool force);
    void MakeDeviceObjects();
    void Upload();
    void UploadLevel(uint32_t level, const TPixelBuffer& pixels, uint32_t rowBytes, uint32_t rows);
    // The bytes of each row and the rows, from the top left, that Upload copies of a stored level of
    // that shape into the device level (0 rows: none).
    void UploadedPart(uint32_t level, const TStoredLevelShape& shape, uint32_t& rowBytes,
                      uint32_t& rows) const;
    // After the upload of kept data: leaves it to a managed device texture (LevelsOnDevice).
    void LeaveLevelsToDevice();
    // Reads the kept levels back from the device texture into Levels.
    void TakeLevelsBack();

    int32_t CountedBytes = 0;    // what this texture added to the renderer's TextureBytes
    uint8_t ReleasedByReset = 0; // released by a device reset, to be re-created after it
};

// The smallest power of two from 2 up that is at least size.
int32_t TexturePowerOfTwo(int32_t size);
// Bytes of one pixel that Texture_ReadPixel copies for a format (0 for formats it does not read), from
// the device layer's format table.
int32_t ReadPixelBytes(d3d9::D3DFORMAT format);
