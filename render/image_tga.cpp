// TGA reader: uncompressed colour-mapped, true-colour and grey images.
#include "engine/file_utils.h"
#include "engine/system.h"
#include "render/image_readers.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace d3d9;

namespace {

constexpr size_t HeaderSize = 18;

// Little-endian, low byte first: bytes 0x00 0x02 give 512. The casts to uint8_t matter because
// char may be signed, and a byte above 127 would otherwise spread its sign into the upper bits.
// The caller checks the length.
uint32_t U16(std::string_view bytes, size_t offset) {
    return static_cast<uint8_t>(bytes[offset]) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + 1])) << 8;
}

uint8_t U8(std::string_view bytes, size_t offset) {
    return static_cast<uint8_t>(bytes[offset]);
}

// Mirrors each row left to right.
void MirrorRows(TPixelBuffer& image) {
    // Whole pixels are swapped, so the channel order inside each one survives. The middle column
    // of an odd width stays in place.
    const int32_t bytesPerPixel = image.BitsPerPixel / 8;
    for (int32_t y = 0; y < image.Height; ++y) {
        for (int32_t left = 0, right = image.Width - 1; left < right; ++left, --right) {
            uint8_t* a = PixelAddress(image, left, y);
            uint8_t* b = PixelAddress(image, right, y);
            std::swap_ranges(a, a + bytesPerPixel, b);
        }
    }
}

// Swaps rows so that row 0 becomes the last.
void FlipRows(TPixelBuffer& image) {
    // Swaps in place from the outside inwards, without a scratch row; the pixels of a row must be
    // contiguous.
    const size_t rowBytes = static_cast<size_t>(image.Width) * static_cast<size_t>(image.BitsPerPixel / 8);
    for (int32_t top = 0, bottom = image.Height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = PixelAddress(image, 0, top);
        uint8_t* b = PixelAddress(image, 0, bottom);
        std::swap_ranges(a, a + rowBytes, b);
    }
}

// The header's colour map type and image types (uncompressed only).
constexpr uint32_t TgaHasColourMap = 1;
constexpr uint32_t TgaColourMapped = 1, TgaTrueColour = 2, TgaGrey = 3;

} // namespace

// Checks the header, then the extents, then the colour indices, and allocates only after the last
// possible failure. So no return of false has a buffer to free, and format is written only on
// success.
bool DecodeTGA(std::string_view bytes, D3DFORMAT& format, TPixelBuffer*& image) {
    image = nullptr;
    if (bytes.size() < HeaderSize)
        return false;
    const uint32_t idLength = U8(bytes, 0);
    const uint32_t mapType = U8(bytes, 1);
    const uint32_t imageType = U8(bytes, 2);
    const uint32_t mapLength = U16(bytes, 5);
    const uint32_t mapEntryBits = U8(bytes, 7);
    const int32_t width = static_cast<int32_t>(U16(bytes, 12));
    const int32_t height = static_cast<int32_t>(U16(bytes, 14));
    const uint32_t depth = U8(bytes, 16);
    const uint32_t descriptor = U8(bytes, 17);

    // Run-length coded images have types 9 to 11 and are refused here too.
    if (imageType != TgaColourMapped && imageType != TgaTrueColour && imageType != TgaGrey)
        return false;
    // The lookup below steps through the map three bytes at a time, which holds only for 24-bit
    // entries.
    if (imageType == TgaColourMapped && (mapType != TgaHasColourMap || mapEntryBits != 24))
        return false;
    if (depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return false;
    if (width == 0 || height == 0)
        return false;

    // Skips the optional identification field after the header. pos may now lie past the end of
    // the data, so it is compared with the size before each subtraction, which would wrap around
    // otherwise.
    size_t pos = HeaderSize + idLength;
    std::string_view map;
    if (mapType == TgaHasColourMap) {
        // The colour map lies before the pixels whatever the image type; only type 1 uses it.
        const size_t mapBytes = size_t{mapLength} * ((mapEntryBits + 7) / 8);
        if (pos > bytes.size() || mapBytes > bytes.size() - pos)
            return false;
        map = bytes.substr(pos, mapBytes);
        pos += mapBytes;
    }
    const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
    const size_t pixelBytes = pixelCount * (depth / 8);
    // Only too little data is an error; bytes after the pixels, such as a footer, are ignored.
    if (pos > bytes.size() || pixelBytes > bytes.size() - pos)
        return false;
    const auto* src = reinterpret_cast<const uint8_t*>(bytes.data() + pos);

    TPixelBuffer* result = nullptr;
    if (depth == 8 && imageType == TgaColourMapped) {
        // All indices are checked before the buffer exists, so the conversion loop can read the
        // map unchecked. A map of 16 entries allows indices 0 to 15.
        for (size_t i = 0; i < pixelCount; ++i)
            if (src[i] >= mapLength)
                return false;
        result = NewPixelBuffer(width, height, 32);
        const auto* entries = reinterpret_cast<const uint8_t*>(map.data());
        for (size_t i = 0; i < pixelCount; ++i) {
            // Index 5 starts at byte 15 of the map. Entries are stored blue, green, red, the order
            // the result needs, so only alpha is added.
            const uint8_t* entry = entries + size_t{src[i]} * 3;
            uint8_t* dst = result->Data + i * 4;
            dst[0] = entry[0];
            dst[1] = entry[1];
            dst[2] = entry[2];
            dst[3] = 255;
        }
        format = D3DFMT_A8R8G8B8;
    } else if (depth == 24) {
        result = NewPixelBuffer(width, height, 32);
        for (size_t i = 0; i < pixelCount; ++i) {
            uint8_t* dst = result->Data + i * 4;
            std::memcpy(dst, src + i * 3, 3);
            dst[3] = 255;
        }
        format = D3DFMT_A8R8G8B8;
    } else {
        // These depths keep their pixel size, so the block is copied whole and only the format
        // differs. The alpha byte of 32-bit pixels is taken as stored.
        result = NewPixelBuffer(width, height, static_cast<int32_t>(depth));
        std::memcpy(result->Data, src, pixelBytes);
        if (depth == 8)
            format = D3DFMT_L8;
        else if (depth == 16 && imageType == TgaGrey)
            // A 16-bit grey image is grey then alpha, one byte each: A8L8 on a little-endian host.
            format = D3DFMT_A8L8;
        else if (depth == 16)
            // 16-bit colour pixels are 1-5-5-5: the top bit is alpha when the descriptor gives an
            // attribute bit.
            format = (descriptor & 0x0F) != 0 ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
        else
            format = D3DFMT_A8R8G8B8;
    }

    // Descriptor bit 4 marks rows stored right to left, and bit 5 marks the top row as first. With
    // bit 5 clear the file runs bottom-up and is flipped. A descriptor of 0x28 needs neither step.
    // Both run on the converted buffer, so they use its pixel size, not the file's.
    if (descriptor & 0x10)
        MirrorRows(*result);
    if (!(descriptor & 0x20))
        FlipRows(*result);
    // Ownership passes to the caller here.
    image = result;
    return true;
}

bool Load_TGA(std::string_view path, D3DFORMAT& format, TPixelBuffer*& image) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        FatalError("Load_TGA(" + ResolvePath(path) + ") -> FILE NOT FOUND!");
    return DecodeTGA(bytes, format, image);
}
