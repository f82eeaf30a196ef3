/*
 * Builds TGA, DDS and PNG files in memory and returns their bytes as strings. TGA and DDS headers
 * are zero-filled strings patched at fixed offsets, with the pixel or block data appended after
 * them; PNG goes through libpng, whose output callback appends to the result string. Header values
 * come from the caller and are not checked against the data, so a file can contradict itself when
 * a test wants that.
 */
#include "tools/writers/image_files.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Low byte first, as TGA and DDS store numbers. It overwrites in place, so the string must already
// reach past offset + 1.
void Put16(std::string& out, size_t offset, uint32_t value) {
    out[offset] = static_cast<char>(value & 0xFF);
    out[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[offset + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void AppendPng(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

// The bytes are already in the string, so there is nothing to flush; passing a callback keeps
// libpng from using its default one, which expects a FILE.
void FlushPng(png_structp) {}

} // namespace

std::string WriteTga(const TgaFixture& tga) {
    std::string out(18, '\0');
    out[0] = static_cast<char>(tga.Id.size());
    out[1] = static_cast<char>(tga.MapType);
    out[2] = static_cast<char>(tga.Type);
    // Entry sizes round up to whole bytes: 15 bits take 2 bytes, so a 512-byte map counts 256
    // entries. A size of 0 bits gives a count of 0 instead of a division by zero.
    const size_t entryBytes = (tga.MapEntryBits + 7u) / 8u;
    Put16(out, 5, static_cast<uint32_t>(entryBytes ? tga.ColorMap.size() / entryBytes : 0));
    out[7] = static_cast<char>(tga.MapEntryBits);
    Put16(out, 12, static_cast<uint32_t>(tga.Width));
    Put16(out, 14, static_cast<uint32_t>(tga.Height));
    out[16] = static_cast<char>(tga.Depth);
    out[17] = static_cast<char>(tga.Descriptor);
    out += tga.Id;
    out.append(tga.ColorMap.begin(), tga.ColorMap.end());

    const size_t bytesPerPixel = tga.Depth / 8u;
    const bool bottomUp = !(tga.Descriptor & 0x20);
    const bool rightToLeft = (tga.Descriptor & 0x10) != 0;
    for (int32_t row = 0; row < tga.Height; ++row) {
        // Pixels are top-down, so a bottom-up file of 3 rows takes them in the order 2, 1, 0.
        const int32_t y = bottomUp ? tga.Height - 1 - row : row;
        for (int32_t column = 0; column < tga.Width; ++column) {
            const int32_t x = rightToLeft ? tga.Width - 1 - column : column;
            const size_t at =
                (static_cast<size_t>(y) * static_cast<size_t>(tga.Width) + static_cast<size_t>(x)) *
                bytesPerPixel;
            // Pixels that the vector lacks become zero bytes, so the file keeps its full length.
            for (size_t b = 0; b < bytesPerPixel; ++b)
                out += at + b < tga.Pixels.size() ? static_cast<char>(tga.Pixels[at + b]) : '\0';
        }
    }
    return out;
}

std::string WriteSolidTga(int32_t width, int32_t height, uint8_t fill) {
    TgaFixture tga;
    tga.Width = width;
    tga.Height = height;
    tga.Pixels.assign(static_cast<size_t>(width * height * 4), fill);
    return WriteTga(tga);
}

// The sum wraps at 256. Level 1, offset 2 gives 31 + 14 + 1 = 46.
uint8_t LevelFill(uint32_t level, uint32_t offset) {
    return static_cast<uint8_t>(level * 31 + offset * 7 + 1);
}

uint32_t DdsLevelBytes(uint32_t width, uint32_t height, uint32_t fourCC, uint32_t level) {
    // 16-byte blocks for 'DXT2' to 'DXT5', 8 for 'DXT1' and anything else.
    const uint32_t blockBytes = fourCC >= 0x32545844u && fourCC <= 0x35545844u ? 16 : 8;
    // Each side halves with a floor of 1, as DDS writers lay out the chain.
    const uint32_t w = level < 32 ? std::max(width >> level, 1u) : 1;
    // Shifting a 32-bit value by 32 or more is undefined, hence the level test in front of both
    // shifts.
    const uint32_t h = level < 32 ? std::max(height >> level, 1u) : 1;
    // Partly covered blocks count whole: a 10 x 6 image has a 5 x 3 level 1, which takes 2 x 1
    // blocks.
    return (w + 3) / 4 * blockBytes * ((h + 3) / 4);
}

std::string WriteDds(uint32_t width, uint32_t height, uint32_t levelCount, uint32_t fourCC,
                     int32_t levelsWritten) {
    // Four magic bytes and the 124-byte header; the offsets below count from the start of the
    // file.
    std::string out(128, '\0');
    std::memcpy(out.data(), "DDS ", 4);
    Put32(out, 4, 124);
    Put32(out, 12, height);
    Put32(out, 16, width);
    Put32(out, 28, levelCount);
    Put32(out, 76, 32);
    Put32(out, 80, 4); // pixel format with a four-character code
    Put32(out, 84, fourCC);
    // The header keeps levelCount whatever is written here, so fewer levels make a truncated chain
    // and 0 leaves the header alone.
    const uint32_t levels =
        levelsWritten >= 0 ? static_cast<uint32_t>(levelsWritten) : (levelCount == 0 ? 1 : levelCount);
    for (uint32_t level = 0; level < levels; ++level) {
        const uint32_t bytes = DdsLevelBytes(width, height, fourCC, level);
        for (uint32_t i = 0; i < bytes; ++i)
            out += static_cast<char>(LevelFill(level, i));
    }
    return out;
}

std::string WritePng(const PngFixture& fixture) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("WritePng failed");
    }
    png_set_write_fn(png, &out, AppendPng, FlushPng);
    png_set_IHDR(png, info, static_cast<png_uint_32>(fixture.Width), static_cast<png_uint_32>(fixture.Height),
                 fixture.BitDepth, fixture.ColorType,
                 fixture.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // An incomplete triple at the end of the palette is dropped.
    std::vector<png_color> palette;
    for (size_t i = 0; i + 2 < fixture.Palette.size(); i += 3)
        palette.push_back(png_color{fixture.Palette[i], fixture.Palette[i + 1], fixture.Palette[i + 2]});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!fixture.Transparency.empty()) {
        const std::vector<uint8_t>& t = fixture.Transparency;
        // Reads a big-endian pair at byte i, or 0 where the bytes run out.
        auto sample = [&](size_t i) {
            return static_cast<png_uint_16>(i + 1 < t.size() ? (t[i] << 8) | t[i + 1] : 0);
        };
        if (fixture.ColorType == PNG_COLOR_TYPE_PALETTE) {
            png_set_tRNS(png, info, t.data(), static_cast<int>(t.size()), nullptr);
        } else {
            // The fields are index, red, green, blue, grey. Sample 0 fills both red and grey, and
            // libpng takes the one that suits the colour type.
            png_color_16 colour{0, sample(0), sample(2), sample(4), sample(0)};
            png_set_tRNS(png, info, nullptr, 0, &colour);
        }
    }
    png_write_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<uint8_t> samples = fixture.Samples;
    // Brings the data to exactly Height rows, zero-filled or cut, so that each row pointer below
    // has rowBytes bytes behind it. The pointers stay valid because the vector is not resized
    // again.
    samples.resize(rowBytes * static_cast<size_t>(fixture.Height));
    std::vector<png_bytep> rows;
    for (int32_t y = 0; y < fixture.Height; ++y)
        rows.push_back(samples.data() + rowBytes * static_cast<size_t>(y));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}
