// The picture files the game reads, written from and read back into plain RGBA images: 32-bit TGA files
// and one-level DDS files of DXT1 or DXT5 blocks, with the block encoders and decoders. The picture
// generator (tools/uigen) writes the sample set with them and the tests read its output back; nothing
// here depends on the test framework.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// An image of 8-bit red, green, blue, alpha pixels, rows top-down.
struct RgbaImage {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Pixels; // Width x Height x 4 bytes

    RgbaImage() = default;
    RgbaImage(int32_t width, int32_t height)
        : Width(width), Height(height), Pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    }
    uint8_t* At(int32_t x, int32_t y) { return &Pixels[(static_cast<size_t>(y) * Width + x) * 4]; }
    const uint8_t* At(int32_t x, int32_t y) const {
        return &Pixels[(static_cast<size_t>(y) * Width + x) * 4];
    }
};

enum class PictureFormat { Tga32, Dxt1, Dxt5 };

// A block of 4 x 4 pixels, row by row, each red, green, blue, alpha.
using PixelBlock = std::array<std::array<uint8_t, 4>, 16>;

// The 8-byte colour block of DXT1 (and the colour half of DXT5). With allowTransparent (DXT1), a block
// with pixels of alpha below 128 uses the three-colour form whose fourth entry is transparent; otherwise
// the block has the four-colour form, and a block of one colour decodes as near to it as 5:6:5 ends allow.
std::array<uint8_t, 8> EncodeColorBlock(const PixelBlock& pixels, bool allowTransparent);
// The 8-byte alpha block of DXT5: alpha 0 and 255 stay exact.
std::array<uint8_t, 8> EncodeAlphaBlock(const PixelBlock& pixels);
// Decoders of the same blocks (alpha of a DXT1 block: 255, or 0 for the transparent entry).
PixelBlock DecodeColorBlock(const uint8_t* block);
void DecodeAlphaBlock(const uint8_t* block, PixelBlock& pixels);

// A top-down 32-bit TGA file (image type 2, descriptor 0x28).
std::string WriteTgaPicture(const RgbaImage& image);
// A one-level DDS file of DXT1 or DXT5 blocks; sides that are not multiples of 4 fill their last blocks
// with the edge pixels.
std::string WriteDdsPicture(const RgbaImage& image, PictureFormat format);
std::string WritePicture(const RgbaImage& image, PictureFormat format);

// Reads a file written as above back into pixels (a DDS file's first level, a TGA file of 32 bits, either
// row order); false for anything else.
bool ReadPicture(std::string_view bytes, RgbaImage& image, PictureFormat& format);
