// Readers of the texture image files: TGA, DDS and PNG. The Load_ forms take a full game path (the caller
// resolves mods and folders) and end the program when the file cannot be opened; the Decode forms read
// bytes already in memory. Every size, count and colour-map index is checked against the bytes: a
// damaged image gives false and no image, never a read outside the data.
#pragma once

#include "engine/pixel_buffer.h"
#include "platform/d3d9/d3d9_constants.h"

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

// The renderer's low-texture switch: DDS files of at least 4 levels lose their top level. The game's
// start-up copies the option into it.
extern std::atomic<bool> RenderLowTextures;

// Pixel buffers of a multi-level image; frees them when it goes out of scope.
struct TImageLevels {
    std::vector<TPixelBuffer*> Levels;
    TImageLevels() = default;
    TImageLevels(const TImageLevels&) = delete;
    TImageLevels& operator=(const TImageLevels&) = delete;
    ~TImageLevels() { Clear(); }
    void Clear();
};

// TGA types 1 (colour-mapped, 24-bit map entries, 8-bit indices), 2 (true colour) and 3 (grey) at 8,
// 16, 24 and 32 bits, uncompressed. Results: 8-bit mapped and 24/32-bit images as 32-bit A8R8G8B8
// (blue, green, red, alpha in memory), other 8-bit images as L8, 16-bit images as X1R5G5B5 (A1R5G5B5
// when the descriptor gives one attribute bit); rows top-down, left to right. false for other types and
// depths and for damaged files.
bool DecodeTGA(std::string_view bytes, d3d9::D3DFORMAT& format, TPixelBuffer*& image);
bool Load_TGA(std::string_view path, d3d9::D3DFORMAT& format, TPixelBuffer*& image);

// DDS files of DXT1, DXT3 or DXT5 blocks ('DXT1' for any other code). Each level is a buffer of block
// rows, 8 bits per "pixel". With lowTextures and at least 4 levels the top level is dropped and the
// reported size halved. A level count of 0 means one level; a count beyond the image's full mip chain
// is cut to the chain. false (no levels) when the levels do not fit in the file.
bool DecodeDDS(std::string_view bytes, bool lowTextures, d3d9::D3DFORMAT& format, TImageLevels& levels,
               int32_t& height, int32_t& width);
bool Load_DDS(std::string_view path, d3d9::D3DFORMAT& format, TImageLevels& levels, int32_t& height,
              int32_t& width);

// PNG files of every colour type and depth, interlaced or not, as a 32-bit A8R8G8B8 image: palette and
// grey images expanded to colour, 16-bit samples cut to 8, alpha from the file's alpha channel (colour
// types 4 and 6) and 255 otherwise. false for damaged files.
bool DecodePNG(std::string_view bytes, TPixelBuffer*& image);
bool Load_PNG(std::string_view path, TPixelBuffer*& image);

// Bits of one pixel of a texture format, as the texture code counts them for copies and costs
// (DXT1 4, DXT3 and DXT5 8; 0 for formats it does not know), from the device layer's format table.
int32_t TextureFormatBits(d3d9::D3DFORMAT format);
// True for the DXT block formats.
bool IsBlockFormat(d3d9::D3DFORMAT format);
