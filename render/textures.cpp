/*
 * Moves pixels from image files into Direct3D 9 textures, makes render targets and read-back
 * surfaces, and runs the renderer's table of them. Texture_Load and Texture_CreateTarget claim a
 * slot, fill in the fields and normally call CreateDeviceObjects, which queues the work or runs
 * CreateNow: make the objects, upload the stored levels, then drop them or leave them to the
 * managed texture. ReleaseDeviceObjects goes the other way and reads kept levels back before the
 * texture goes, so that a reload or a device reset can upload them again. The renderer's byte and
 * texture totals follow both paths.
 */
#include "render/textures.h"

#include "engine/file_utils.h"
#include "engine/text.h"
#include "platform/d3d9/d3d9_names.h"
#include "render/d3d_check.h"
#include "render/image_readers.h"
#include "render/render_device.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

using namespace d3d9;

namespace {

// Indexed by TTextureKind, so the order must match that enum. Texture_CreateTarget appends the
// slot index, which gives names such as RENDERTARGET_7.
const char* const KindPrefixes[] = {"OFFSCREEN_", "RENDERTARGET_", "DEFAULT_"};

// Caps a size that 32 bits cannot hold: 32 bits a texel at 32768 x 32768 is 4294967296 bytes and
// comes out as 2147483647.
int32_t ClampBytes(int64_t bytes) {
    return static_cast<int32_t>(std::min<int64_t>(bytes, std::numeric_limits<int32_t>::max()));
}

} // namespace

int32_t TexturePowerOfTwo(int32_t size) {
    // Starting at 2 makes sizes of 0 and 1 give 2; 100 gives 128 and 256 stays 256. The bound of 1
    // << 30 stops the doubling before it overflows the signed type.
    int32_t side = 2;
    while (side < size && side < (1 << 30))
        side *= 2;
    return side;
}

int32_t ReadPixelBytes(D3DFORMAT format) {
    return static_cast<int32_t>(FormatReadBytes(format));
}

// ---- T3D_Texture ----

T3D_Texture::T3D_Texture(T3D_Render* render, bool autoMipMaps, bool keepData)
    : T3D_UniversalResource(render, keepData), AutoMipMaps(autoMipMaps ? 1 : 0) {}

T3D_Texture::~T3D_Texture() {
    FreeLevels();
}

// Clears the recorded shapes as well as the buffers. Code that still needs LevelsOnDevice must
// move it aside before calling this, as TakeLevelsBack does.
void T3D_Texture::FreeLevels() {
    for (TPixelBuffer*& level : Levels)
        FreePixelBuffer(level);
    Levels.clear();
    LevelsOnDevice.clear();
}

bool IsDepthFormat(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D32:
    case D3DFMT_D15S1:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D16:
    case D3DFMT_D32F_LOCKABLE:
    case D3DFMT_D24FS8:
        return true;
    default:
        return false;
    }
}

int32_t T3D_Texture::DeviceBytes() const {
    // The multiplication starts in 64 bits so that a large texture cannot overflow before the
    // clamp. A 1024 x 1024 texture of 32 bits a texel counts 4194304 bytes; further mip levels are
    // not counted.
    return ClampBytes(int64_t{TextureFormatBits(Format)} * Width * Height / 8);
}

void T3D_Texture::LoadFromFile(std::string_view path) {
    SetFile(path);
    // The branches below append to or swap into Levels, so it has to be empty first, or a second
    // load would mix old and new levels.
    FreeLevels();
    const std::string extension = ExtractExtUpper(FileName);
    if (extension == "TGA") {
        TPixelBuffer* image = nullptr;
        D3DFORMAT format = D3DFMT_UNKNOWN;
        if (Load_TGA(path, format, image)) {
            Levels.push_back(image);
            Format = format;
            ImageWidth = image->Width;
            ImageHeight = image->Height;
        }
    } else if (extension == "PNG") {
        TPixelBuffer* image = nullptr;
        if (Load_PNG(path, image)) {
            Levels.push_back(image);
            Format = D3DFMT_A8R8G8B8;
            ImageWidth = image->Width;
            ImageHeight = image->Height;
        }
    } else if (extension == "DDS") {
        TImageLevels levels;
        D3DFORMAT format = D3DFMT_UNKNOWN;
        int32_t width = 0;
        int32_t height = 0;
        if (Load_DDS(path, format, levels, height, width)) {
            // The swap takes over the buffers the reader made and leaves the local list with the
            // empty vector.
            Levels.swap(levels.Levels);
            Format = format;
            ImageWidth = width;
            ImageHeight = height;
            // A file that brings its own mip chain must not have one generated over it.
            if (Levels.size() > 1)
                AutoMipMaps = 0;
        }
    }
    if (Levels.empty()) {
        // No data: a 2 x 2 texture with nothing uploaded, in a format every device takes.
        Format = D3DFMT_A8R8G8B8;
        ImageWidth = 0;
        ImageHeight = 0;
    }
    Width = TexturePowerOfTwo(ImageWidth);
    Height = TexturePowerOfTwo(ImageHeight);
    Blank = 0;
    // Just a single 32-bit A8R8G8B8 level can count as blank; files with a mip chain or another
    // format keep 0. The scan stops at the first byte that is not zero, and a level without any
    // bytes is not blank.
    if (Levels.size() == 1 && Levels.front() && Levels.front()->Data && Format == D3DFMT_A8R8G8B8 &&
        Levels.front()->BitsPerPixel == 32) {
        const TPixelBuffer& level = *Levels.front();
        const size_t bytes = static_cast<size_t>(std::max(level.Width, 0)) *
                             static_cast<size_t>(std::max(level.Height, 0)) * 4;
        Blank = bytes > 0 && std::all_of(level.Data, level.Data + bytes, [](uint8_t b) { return b == 0; })
                    ? 1
                    : 0;
    }
}

void T3D_Texture::Setup(std::string_view name, int32_t kind, D3DFORMAT depthFormat, D3DFORMAT format,
                        int32_t levels, int32_t height, int32_t width) {
    FileName = std::string(name);
    Folder.clear();
    ImageWidth = width;
    ImageHeight = height;
    // Default textures are rounded up while targets and offscreen surfaces keep the exact size
    // asked for: 100 x 60 becomes 128 x 64 as a default texture and stays 100 x 60 as a render
    // target. ImageWidth and ImageHeight hold the requested size in both cases.
    Width = kind == TEXTURE_DEFAULT ? TexturePowerOfTwo(width) : width;
    Height = kind == TEXTURE_DEFAULT ? TexturePowerOfTwo(height) : height;
    LevelCount = levels;
    Format = format;
    DepthFormat = depthFormat;
    IsRenderTarget = kind == TEXTURE_RENDERTARGET ? 1 : 0;
    IsOffscreen = kind == TEXTURE_OFFSCREEN ? 1 : 0;
}

void T3D_Texture::CreateDeviceObjects(bool force) {
    if (Render->CreationDeferred()) {
        Render->QueueCreation(DEFERRED_TEXTURE, DeviceBytes(), this);
        return;
    }
    CreateNow(force);
}

// Runs the whole creation at once. Without force, a texture that is already created is left alone,
// which lets callers ask repeatedly at no cost.
void T3D_Texture::CreateNow(bool force) {
    if (State == RESOURCE_CREATED) {
        if (!force)
            return;
        // Released without dropping data, so that levels held by the managed texture are read back
        // into Levels and can be uploaded into the new one below.
        ReleaseDeviceObjects(false);
    }
    MakeDeviceObjects();
    ContentSerial = T3D_Render::NextContentSerial();
    WaitsForUse = 0;
    State = RESOURCE_CREATED;
    // The amount is remembered because release must subtract exactly what was added here, whatever
    // the format and size fields hold by then.
    CountedBytes = DeviceBytes();
    Render->TextureBytes += CountedBytes;
    Render->DeviceTextureCount += 1;
    if (!Levels.empty() && Levels.front()) {
        Upload();
        // Without KeepData the pixels are gone from memory after this upload, and a later
        // re-creation finds Levels empty and uploads nothing.
        if (!KeepData)
            FreeLevels();
        else
            LeaveLevelsToDevice();
    }
}

// The order of the cases decides: target and offscreen kinds come first, then a stored mip chain,
// then generated mipmaps, and LevelCount matters only when none of those apply.
void T3D_Texture::MakeDeviceObjects() {
    IDirect3DDevice9* device = Render->Device;
    const auto width = static_cast<UINT>(std::max(Width, 1));
    const auto height = static_cast<UINT>(std::max(Height, 1));
    auto createTexture = [&](UINT levels, DWORD usage, D3DPOOL pool) {
        GuardedD3DCall(D3DCALL_CREATETEXTURE, [&] {
            // The old pointer is released inside the guarded call, so if the call is run more than
            // once, each run starts from a released pointer and no texture leaks.
            SafeRelease(Texture);
            return device->CreateTexture(width, height, levels, usage, Format, pool, &Texture, nullptr);
        });
    };
    if (IsRenderTarget && IsDepthFormat(Format)) {
        createTexture(1, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT);
        GuardedD3DCall(D3DCALL_TEXTURE_GETSURFACELEVEL, [&] {
            SafeRelease(DepthSurface);
            return Texture->GetSurfaceLevel(0, &DepthSurface);
        });
        // Direct3D 9 draws with a colour target bound even when only depth is wanted. The
        // D3DFMT_NULL texture fills that place at the same size without taking colour storage.
        GuardedD3DCall(D3DCALL_CREATETEXTURE, [&] {
            SafeRelease(ColourlessTarget);
            return device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_NULL,
                                         D3DPOOL_DEFAULT, &ColourlessTarget, nullptr);
        });
        GuardedD3DCall(D3DCALL_TEXTURE_GETSURFACELEVEL, [&] {
            SafeRelease(Surface);
            return ColourlessTarget->GetSurfaceLevel(0, &Surface);
        });
    } else if (IsRenderTarget) {
        createTexture(1, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
        GuardedD3DCall(D3DCALL_TEXTURE_GETSURFACELEVEL, [&] {
            SafeRelease(Surface);
            return Texture->GetSurfaceLevel(0, &Surface);
        });
        // A target without a depth format gets no depth surface: no device makes one of format 0.
        if (DepthFormat != D3DFMT_UNKNOWN) {
            GuardedD3DCall(D3DCALL_CREATEDEPTHSTENCILSURFACE, [&] {
                SafeRelease(DepthSurface);
                // The argument 1 before the surface is Discard: the depth contents need not
                // survive once another depth surface is set.
                return device->CreateDepthStencilSurface(width, height, DepthFormat, D3DMULTISAMPLE_NONE, 0,
                                                         1, &DepthSurface, nullptr);
            });
        }
    } else if (IsOffscreen) {
        GuardedD3DCall(D3DCALL_CREATEOFFSCREENPLAINSURFACE, [&] {
            SafeRelease(OffscreenSurface);
            // System memory is required here, since GetRenderTargetData in Texture_CopyTarget
            // copies only into a surface of that pool.
            return device->CreateOffscreenPlainSurface(width, height, Format, D3DPOOL_SYSTEMMEM,
                                                       &OffscreenSurface, nullptr);
        });
    } else if (Levels.size() > 1) {
        createTexture(static_cast<UINT>(Levels.size()), 0, D3DPOOL_MANAGED);
    } else if (AutoMipMaps) {
        // Zero levels asks for the full chain. The application fills level 0 and the lower levels
        // are generated from it with the filter set next.
        createTexture(0, D3DUSAGE_AUTOGENMIPMAP, D3DPOOL_MANAGED);
        GuardedD3DCall(D3DCALL_TEXTURE_SETAUTOGENFILTERTYPE,
                       [&] { return Texture->SetAutoGenFilterType(D3DTEXF_ANISOTROPIC); });
    } else if (LevelCount < 2) {
        createTexture(1, 0, D3DPOOL_MANAGED);
    } else {
        createTexture(static_cast<UINT>(LevelCount), 0, D3DPOOL_DEFAULT);
    }
}

void T3D_Texture::UploadLevel(uint32_t level, const TPixelBuffer& pixels, uint32_t rowBytes, uint32_t rows) {
    D3DLOCKED_RECT locked{};
    GuardedD3DCall(D3DCALL_TEXTURE_LOCKRECT, [&] { return Texture->LockRect(level, &locked, nullptr, 0); });
    // The device level is at least as large as the stored one; the copy never leaves either.
    const uint32_t pitch = static_cast<uint32_t>(std::max(locked.Pitch, 0));
    const uint32_t copyBytes = std::min(rowBytes, pitch);
    auto* target = static_cast<uint8_t*>(locked.pBits);
    // Rows are copied one at a time because the device's pitch may be wider than the row of
    // pixels.
    for (uint32_t row = 0; row < rows; ++row)
        std::memcpy(target + size_t{row} * pitch, PixelAddress(pixels, 0, static_cast<int32_t>(row)),
                    copyBytes);
    GuardedD3DCall(D3DCALL_TEXTURE_UNLOCKRECT, [&] { return Texture->UnlockRect(level); });
}

// Upload and TakeLevelsBack both take their extent from here, so what is read back is the same
// region that was written. A change to one direction must therefore be made here for both.
void T3D_Texture::UploadedPart(uint32_t level, const TStoredLevelShape& shape, uint32_t& rowBytes,
                               uint32_t& rows) const {
    rowBytes = 0;
    rows = 0;
    if (!Texture || shape.BitsPerPixel <= 0)
        return;
    if (IsBlockFormat(Format)) {
        // Every stored level the device has: block rows of the stored width in bytes.
        if (level >= Texture->GetLevelCount())
            return;
        // A block covers 4 x 4 texels, so rows are rounded up: at height 64, level 3 has 8 texel
        // rows and 2 block rows, and level 6 has 1 texel row and still 1 block row.
        const uint32_t deviceRows = (static_cast<uint32_t>(std::max(Height >> level, 1)) + 3) / 4;
        rows = std::min(static_cast<uint32_t>(std::max(shape.Height, 0)), deviceRows);
        rowBytes = static_cast<uint32_t>(std::max(shape.Width, 0));
        return;
    }
    // Other formats: the image's rows of level 0 alone.
    if (level != 0)
        return;
    // The image size bounds the copy, not the allocated size: a 100 x 60 image at 32 bits in a 128
    // x 64 texture gives 400 bytes for 60 rows. The stored row and height are limits too, so the
    // copy cannot run past the buffer.
    const int64_t storedRowBytes = int64_t{shape.Width} * (shape.BitsPerPixel / 8);
    const int64_t bytes =
        std::min<int64_t>(int64_t{TextureFormatBits(Format)} * ImageWidth / 8, storedRowBytes);
    const int32_t count = std::min({shape.Height, ImageHeight, Height});
    if (bytes <= 0 || count <= 0)
        return;
    rowBytes = static_cast<uint32_t>(bytes);
    rows = static_cast<uint32_t>(count);
}

void T3D_Texture::Upload() {
    if (!Texture)
        return;
    for (uint32_t i = 0; i < Levels.size(); ++i) {
        const TPixelBuffer* level = Levels[i];
        // A null entry stands for a level that was not stored; skipping it keeps the index equal
        // to the device level.
        if (!level)
            continue;
        uint32_t rowBytes = 0;
        uint32_t rows = 0;
        UploadedPart(i, TStoredLevelShape{level->Width, level->Height, level->BitsPerPixel}, rowBytes, rows);
        if (rows > 0)
            UploadLevel(i, *level, rowBytes, rows);
    }
}

void T3D_Texture::LeaveLevelsToDevice() {
    D3DSURFACE_DESC desc{};
    // Only the managed pool keeps a system memory copy that a lock can return. For other textures
    // the levels stay in Levels, since the device could not give them back.
    if (!Texture || IsRenderTarget || IsOffscreen || Texture->GetLevelDesc(0, &desc) != D3D_OK ||
        desc.Pool != D3DPOOL_MANAGED)
        return;
    std::vector<TStoredLevelShape> shapes;
    for (const TPixelBuffer* level : Levels)
        shapes.push_back(level ? TStoredLevelShape{level->Width, level->Height, level->BitsPerPixel}
                               : TStoredLevelShape{});
    // The shapes are collected in a local list and assigned after this call, because FreeLevels
    // empties LevelsOnDevice too.
    FreeLevels();
    LevelsOnDevice = std::move(shapes);
}

void T3D_Texture::TakeLevelsBack() {
    std::vector<TStoredLevelShape> shapes;
    // Swapping the shapes out first saves them from FreeLevels below and marks the texture as no
    // longer holding the data. With no shapes recorded, Levels is left untouched.
    shapes.swap(LevelsOnDevice);
    if (shapes.empty() || !Texture)
        return;
    FreeLevels();
    for (uint32_t i = 0; i < shapes.size(); ++i) {
        const TStoredLevelShape& shape = shapes[i];
        if (shape.BitsPerPixel <= 0) {
            // The null placeholder keeps the following levels at their own mip index.
            Levels.push_back(nullptr);
            continue;
        }
        TPixelBuffer* level = NewPixelBuffer(shape.Width, shape.Height, shape.BitsPerPixel);
        Levels.push_back(level);
        uint32_t rowBytes = 0;
        uint32_t rows = 0;
        UploadedPart(i, shape, rowBytes, rows);
        if (rows == 0)
            continue;
        D3DLOCKED_RECT locked{};
        // The lock is read-only as nothing is written back. Each level is locked and unlocked on
        // its own.
        GuardedD3DCall(D3DCALL_TEXTURE_LOCKRECT,
                       [&] { return Texture->LockRect(i, &locked, nullptr, D3DLOCK_READONLY); });
        const uint32_t pitch = static_cast<uint32_t>(std::max(locked.Pitch, 0));
        const uint32_t copyBytes = std::min(rowBytes, pitch);
        const auto* source = static_cast<const uint8_t*>(locked.pBits);
        for (uint32_t row = 0; row < rows; ++row)
            std::memcpy(PixelAddress(*level, 0, static_cast<int32_t>(row)), source + size_t{row} * pitch,
                        copyBytes);
        GuardedD3DCall(D3DCALL_TEXTURE_UNLOCKRECT, [&] { return Texture->UnlockRect(i); });
    }
}

// Ends in RESOURCE_RELEASED, and a second call returns early. The serial changes before that test,
// so even a repeated release makes anything remembered under the old serial stale.
void T3D_Texture::ReleaseDeviceObjects(bool dropData) {
    WaitsForUse = 0;
    ContentSerial = T3D_Render::NextContentSerial();
    if (State == RESOURCE_RELEASED)
        return;
    if (State == RESOURCE_CREATED) {
        // This has to run before Texture is released, as the device texture may hold the only copy
        // of the kept pixels. When the data is to be dropped, the read-back is skipped.
        if (!dropData)
            TakeLevelsBack();
        SafeRelease(Surface);
        SafeRelease(DepthSurface);
        SafeRelease(Texture);
        SafeRelease(ColourlessTarget);
        SafeRelease(OffscreenSurface);
        Render->TextureBytes -= CountedBytes;
        Render->DeviceTextureCount -= 1;
        CountedBytes = 0;
    }
    // Outside the block above on purpose of state: a texture whose device objects were not created
    // still loses its name, size and levels here.
    if (dropData) {
        FileName.clear();
        Format = D3DFMT_UNKNOWN;
        Width = 0;
        Height = 0;
        Group = 0;
        FreeLevels();
    }
    State = RESOURCE_RELEASED;
}

// ---- Texture table ----

void T3D_Render::SetTextureDefaults(uint32_t flags, uint32_t group) {
    TextureFlags = flags;
    TextureGroup = group;
}

// Loads a file once per folder and name. A path already in the table returns its slot without
// reading the file again, so the current flags and group affect only the first load.
int32_t T3D_Render::Texture_Load(std::string_view path) {
    std::string folder;
    std::string fileName;
    SplitResourcePath(path, folder, fileName);
    const uint32_t flags = TextureFlags;
    T3D_Texture* texture = nullptr;
    bool created = false;
    const int32_t slot = Textures.FindOrClaim(
        [&](const T3D_Texture& t) { return t.IsFile(folder, fileName); },
        [&](int32_t index) {
            texture =
                new T3D_Texture(this, (flags & TEXTURE_NO_MIPMAPS) == 0, (flags & TEXTURE_KEEP_DATA) != 0);
            texture->Index = index;
            texture->Group = TextureGroup;
            // The names are set while the slot is being claimed, so a further load of the same
            // path can match this entry through IsFile before its pixels have been read.
            texture->Folder = folder;
            texture->FileName = fileName;
            return texture;
        },
        "T3D_Render.Texture_Load(" + std::string(path) + ") -> TEXTURE TABLE FULL!", created);
    if (!created)
        return slot;
    texture->LoadFromFile(path);
    texture->CreateDeviceObjects(true);
    return slot;
}

int32_t T3D_Render::Texture_CreateTarget(int32_t kind, int32_t width, int32_t height, int32_t levels,
                                         D3DFORMAT format, D3DFORMAT depthFormat, bool whenUsed) {
    // The range test also protects the KindPrefixes lookup below. No slot is claimed for an
    // unknown kind.
    if (kind < TEXTURE_OFFSCREEN || kind > TEXTURE_DEFAULT)
        return -1;
    const uint32_t flags = TextureFlags;
    const bool isDefault = kind == TEXTURE_DEFAULT;
    T3D_Texture* texture = nullptr;
    Textures.Claim(
        [&](int32_t index) {
            // Generated mipmaps are for default textures with fewer than 2 levels requested.
            // MakeDeviceObjects tests AutoMipMaps before LevelCount, so an explicit chain would be
            // ignored if the flag were set. Targets and offscreen surfaces never keep data.
            texture = new T3D_Texture(this, isDefault && levels < 2 && (flags & TEXTURE_NO_MIPMAPS) == 0,
                                      isDefault && (flags & TEXTURE_KEEP_DATA) != 0);
            texture->Group = TextureGroup;
            texture->Index = index;
            texture->Setup(KindPrefixes[kind] + IntToText(index), kind, depthFormat, format, levels, height,
                           width);
            return texture;
        },
        "T3D_Render.Texture_CreateTarget -> TEXTURE TABLE FULL!");
    // A default texture ignores whenUsed and is created straight away.
    if (whenUsed && kind != TEXTURE_DEFAULT)
        texture->WaitsForUse = 1;
    else
        texture->CreateDeviceObjects(true);
    return texture->Index;
}

// Gives the texture for real use and makes a waiting one on the spot, without the creation queue.
// CreateNow clears WaitsForUse, so later calls just look it up.
T3D_Texture* T3D_Render::Texture_InUse(int32_t index) {
    T3D_Texture* texture = Textures.Get(index);
    if (texture && texture->WaitsForUse && Device) {
        texture->CreateNow(false);
        // A sampler that read the stand-in of the waiting target reads the target from now on.
        for (TSamplerCacheEntry& entry : SamplerCache)
            if (entry.Texture == index)
                entry.Changed = 1;
    }
    return texture;
}

// Sampling a render target that still waits does not create it: the caller gets a shared 1 x 1
// transparent black texture instead. Other textures go through Texture_InUse, and an empty slot
// gives null.
IDirect3DBaseTexture9* T3D_Render::Texture_ForSampling(int32_t index) {
    T3D_Texture* texture = Textures.Get(index);
    if (!texture || !texture->WaitsForUse || !texture->IsRenderTarget || !Device) {
        texture = Texture_InUse(index);
        return texture ? texture->Texture : nullptr;
    }
    // Made at the first need and reused for each waiting target after that.
    if (!UndrawnTargetTexture) {
        GuardedD3DCall(D3DCALL_CREATETEXTURE, [&] {
            return Device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &UndrawnTargetTexture,
                                         nullptr);
        });
        D3DLOCKED_RECT locked{};
        GuardedD3DCall(D3DCALL_TEXTURE_LOCKRECT,
                       [&] { return UndrawnTargetTexture->LockRect(0, &locked, nullptr, 0); });
        // Four bytes are the one texel of this A8R8G8B8 texture.
        std::memset(locked.pBits, 0, 4);
        GuardedD3DCall(D3DCALL_TEXTURE_UNLOCKRECT, [&] { return UndrawnTargetTexture->UnlockRect(0); });
    }
    return UndrawnTargetTexture;
}

// Copies a render target into an offscreen surface, from which Texture_ReadPixel and
// Texture_ReadAllPixels can read. GetRenderTargetData requires both to have the same size and
// format.
void T3D_Render::Texture_CopyTarget(int32_t source, int32_t destination) {
    T3D_Texture* from = Texture_InUse(source);
    T3D_Texture* to = Texture_InUse(destination);
    if (!from || !to || !from->IsRenderTarget || !from->Surface || !to->IsOffscreen || !to->OffscreenSurface)
        return;
    GuardedD3DCall(D3DCALL_GETRENDERTARGETDATA,
                   [&] { return Device->GetRenderTargetData(from->Surface, to->OffscreenSurface); });
}

// The caller's buffer needs room for ReadPixelBytes of the texture's format. It stays unwritten
// when the texture is not offscreen, the format is not readable, the position is outside or the
// lock fails.
void T3D_Render::Texture_ReadPixel(int32_t index, int32_t x, int32_t y, void* bytes) {
    T3D_Texture* texture = Texture_InUse(index);
    if (!texture || !texture->IsOffscreen || !texture->OffscreenSurface)
        return;
    const int32_t count = ReadPixelBytes(texture->Format);
    if (count == 0 || x < 0 || y < 0 || x >= texture->Width || y >= texture->Height)
        return;
    // The rectangle of the one pixel: its right and bottom edges are exclusive.
    const RECT pixel{x, y, x + 1, y + 1};
    D3DLOCKED_RECT locked{};
    if (texture->OffscreenSurface->LockRect(&locked, &pixel, D3DLOCK_READONLY) != D3D_OK)
        return;
    std::memcpy(bytes, locked.pBits, static_cast<size_t>(count));
    texture->OffscreenSurface->UnlockRect();
}

// The result has no padding between rows: pixel (x, y) starts at (y * Width + x) * count, so with
// 4 bytes a pixel and a width of 100, pixel (3, 2) starts at byte 812. An empty vector means that
// nothing could be read.
std::vector<uint8_t> T3D_Render::Texture_ReadAllPixels(int32_t index) {
    std::vector<uint8_t> pixels;
    T3D_Texture* texture = Texture_InUse(index);
    if (!texture || !texture->IsOffscreen || !texture->OffscreenSurface)
        return pixels;
    const size_t count = static_cast<size_t>(ReadPixelBytes(texture->Format));
    if (count == 0 || texture->Width <= 0 || texture->Height <= 0)
        return pixels;
    D3DLOCKED_RECT locked{};
    if (texture->OffscreenSurface->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK)
        return pixels;
    const size_t row = count * static_cast<size_t>(texture->Width);
    pixels.resize(row * static_cast<size_t>(texture->Height));
    const auto* from = static_cast<const uint8_t*>(locked.pBits);
    for (int32_t y = 0; y < texture->Height; ++y)
        std::memcpy(pixels.data() + row * static_cast<size_t>(y),
                    from + static_cast<size_t>(locked.Pitch) * static_cast<size_t>(y), row);
    texture->OffscreenSurface->UnlockRect();
    return pixels;
}

void T3D_Render::Texture_Delete(int32_t index, bool free) {
    T3D_Texture* texture = Textures.Get(index);
    if (!texture)
        return;
    // Without free only the device objects go: the object keeps its slot, name and kept data, and
    // Texture_ReloadGroup can create it again under the same index.
    if (!free) {
        texture->ReleaseDeviceObjects(false);
        return;
    }
    // Out of the table first, so that no loader thread compares its texts while they are cleared.
    Textures.Take(index);
    // A queued creation holds a pointer to this texture, so it must leave the queue before the
    // delete.
    ForgetQueued(texture);
    texture->ReleaseDeviceObjects(true);
    delete texture;
}

// One shared bit is enough for a match: group 6 matches mask 4 but not mask 1, and a texture of
// group 0 matches no mask.
void T3D_Render::Texture_DeleteGroup(uint32_t mask, bool free) {
    const int32_t count = TextureCount();
    for (int32_t i = 0; i < count; ++i) {
        T3D_Texture* texture = Textures.Get(i);
        if (texture && (texture->Group & mask) != 0)
            Texture_Delete(i, free);
    }
}

void T3D_Render::Texture_ReloadGroup(uint32_t mask) {
    const int32_t count = TextureCount();
    for (int32_t i = 0; i < count; ++i) {
        T3D_Texture* texture = Textures.Get(i);
        // Without force, textures that are still created are skipped and the others of the group
        // are made again.
        if (texture && (texture->Group & mask) != 0)
            texture->CreateDeviceObjects(false);
    }
}

// ---- Device reset and destruction ----

void T3D_Render::ReleaseTexturesForReset() {
    // Only created textures are released and marked, so the restore leaves alone those that were
    // already released or still wait for their first use.
    const int32_t count = TextureCount();
    for (int32_t i = 0; i < count; ++i) {
        T3D_Texture* texture = Textures.Get(i);
        if (texture && texture->State == RESOURCE_CREATED) {
            texture->ReleaseDeviceObjects(false);
            texture->ReleasedByReset = 1;
        }
    }
}

void T3D_Render::RestoreTexturesAfterReset() {
    const int32_t count = TextureCount();
    for (int32_t i = 0; i < count; ++i) {
        T3D_Texture* texture = Textures.Get(i);
        if (texture && texture->ReleasedByReset) {
            texture->ReleasedByReset = 0;
            // Calls CreateNow directly, so the textures exist again when this returns instead of
            // waiting in the creation queue.
            texture->CreateNow(true);
        }
    }
}

void T3D_Render::DestroyTextures() {
    const int32_t count = TextureCount();
    for (int32_t i = 0; i < count; ++i) {
        // Each texture leaves the table before it is torn down, and its device objects are
        // released before the delete because the destructor frees stored levels only.
        T3D_Texture* texture = Textures.Take(i);
        if (texture) {
            texture->ReleaseDeviceObjects(true);
            delete texture;
        }
    }
}
