/*
 * Feeds image files built in memory to the TGA, DDS and PNG decoders and compares the decoded size
 * and bytes with an expectation worked out from the same source data. For each format a table of
 * good files runs through one parameterised test, and a table of damaged files runs through
 * another, where the decoder must return false and hand back nothing. Separate tests call the TGA
 * and DDS loaders that take a path; there a missing file halts with a message instead of returning
 * false. Images from the TGA and PNG decoders are released with FreePixelBuffer once compared.
 */
#include "render/image_readers.h"

#include "engine/system.h"
#include "tests/support/halt_catcher.h"
#include "tests/support/temp_dir.h"
#include "tools/writers/image_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace d3d9;

namespace {

// The step of 37 is odd, so values repeat only after 256 bytes and a swapped channel, pixel or row
// shows up as a mismatch. The seed shifts the start: seed 9 begins 104, 141, 178. Sums past 255
// wrap in the cast.
std::vector<uint8_t> Pattern(size_t count, uint8_t seed) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + seed * 11 + 5);
    return bytes;
}

// Copies the pixels as one tightly packed block, so rows are taken to have no padding between
// them. A 3 x 2 image of 32 bits gives 24 bytes. The depth must be a whole number of bytes, since
// the division drops the rest.
std::vector<uint8_t> BufferBytes(const TPixelBuffer& image) {
    const size_t size = static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height) *
                        static_cast<size_t>(image.BitsPerPixel / 8);
    return std::vector<uint8_t>(image.Data, image.Data + size);
}

// ---- TGA ----

struct TgaCase {
    const char* Name;
    uint8_t Type;
    uint8_t Depth;
    // Origin and attribute bits of the header: 0x20 means the top row comes first, 0x10 right to
    // left, and the low four bits count the attribute bits per pixel.
    uint8_t Descriptor;
    D3DFORMAT Format;
    int32_t BitsPerPixel;
};

// GoogleTest finds this by argument lookup and prints the case's name in failure messages instead
// of the raw bytes of the struct.
void PrintTo(const TgaCase& c, std::ostream* os) {
    *os << c.Name;
}

class TgaRead : public testing::TestWithParam<TgaCase> {};

// The image read is the source image top-down and left to right whatever the origin bits, converted
// as the depth says.
TEST_P(TgaRead, GivesTopDownImageInTheDepthsFormat) {
    const TgaCase& c = GetParam();
    TgaFixture tga;
    tga.Type = c.Type;
    tga.Width = 3;
    tga.Height = 2;
    tga.Depth = c.Depth;
    tga.Descriptor = c.Descriptor;
    tga.Id = "id";
    const size_t pixels = 6;
    // Built without looking at the descriptor: the fixture's pixels count as top-down and left to
    // right in each case, so the same picture must come back for each origin.
    std::vector<uint8_t> expected;
    if (c.Type == 1) {
        tga.MapType = 1;
        tga.ColorMap = Pattern(4 * 3, 9);
        tga.Pixels = {3, 0, 1, 2, 3, 1};
        // Each index picks three map bytes, and an opaque alpha is added. The first index, 3,
        // takes map bytes 9 to 11, giving the pixel 181, 218, 255, 255.
        for (uint8_t index : tga.Pixels) {
            expected.insert(expected.end(), tga.ColorMap.begin() + index * 3,
                            tga.ColorMap.begin() + index * 3 + 3);
            expected.push_back(255);
        }
    } else {
        // Multiplying before dividing gives the byte count: 6 pixels of 16 bits are 12 bytes. The
        // depth doubles as the seed, so the depths get different patterns.
        tga.Pixels = Pattern(pixels * c.Depth / 8, c.Depth);
        // Only 24-bit pixels are widened, to four bytes with alpha 255. The other depths keep
        // their bytes as stored, and the format alone tells how to read them.
        if (c.Depth == 24) {
            for (size_t i = 0; i < pixels; ++i) {
                expected.insert(expected.end(), tga.Pixels.begin() + static_cast<ptrdiff_t>(i * 3),
                                tga.Pixels.begin() + static_cast<ptrdiff_t>(i * 3 + 3));
                expected.push_back(255);
            }
        } else {
            expected = tga.Pixels;
        }
    }
    D3DFORMAT format = D3DFMT_UNKNOWN;
    TPixelBuffer* image = nullptr;
    // A fatal assertion, because the checks below dereference the image and a failed decode leaves
    // it null.
    ASSERT_TRUE(DecodeTGA(WriteTga(tga), format, image));
    EXPECT_EQ(format, c.Format);
    EXPECT_EQ(image->Width, 3);
    EXPECT_EQ(image->Height, 2);
    EXPECT_EQ(image->BitsPerPixel, c.BitsPerPixel);
    EXPECT_EQ(BufferBytes(*image), expected);
    FreePixelBuffer(image);
}

// The lambda turns the case name into part of the test name, so names must be unique and use only
// letters, digits and underscores. An 8-bit image of type 2 is expected as grey, just like type 3,
// and the 16-bit format depends on the type and the attribute bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, TgaRead,
    testing::Values(TgaCase{"Mapped8BottomUp", 1, 8, 0x00, D3DFMT_A8R8G8B8, 32},
                    TgaCase{"Mapped8TopDown", 1, 8, 0x20, D3DFMT_A8R8G8B8, 32},
                    TgaCase{"Colour8IsGrey", 2, 8, 0x20, D3DFMT_L8, 8},
                    TgaCase{"Colour16Is1555", 2, 16, 0x00, D3DFMT_X1R5G5B5, 16},
                    TgaCase{"Colour16WithAttributeBit", 2, 16, 0x21, D3DFMT_A1R5G5B5, 16},
                    TgaCase{"Colour24BottomUp", 2, 24, 0x00, D3DFMT_A8R8G8B8, 32},
                    TgaCase{"Colour24RightToLeft", 2, 24, 0x10, D3DFMT_A8R8G8B8, 32},
                    TgaCase{"Colour32TopDown", 2, 32, 0x28, D3DFMT_A8R8G8B8, 32},
                    TgaCase{"Colour32TopDownRightToLeft", 2, 32, 0x30, D3DFMT_A8R8G8B8, 32},
                    TgaCase{"Grey8BottomUp", 3, 8, 0x00, D3DFMT_L8, 8},
                    TgaCase{"Grey8TopDownRightToLeft", 3, 8, 0x30, D3DFMT_L8, 8},
                    TgaCase{"Grey16IsGreyAndAlpha", 3, 16, 0x28, D3DFMT_A8L8, 16},
                    TgaCase{"Grey16BottomUp", 3, 16, 0x08, D3DFMT_A8L8, 16}),
    [](const testing::TestParamInfo<TgaCase>& p) { return std::string(p.param.Name); });

TEST(TgaReadOther, ColourMapOfTrueColourImageIsSkipped) {
    TgaFixture tga;
    tga.Width = 2;
    tga.Depth = 32;
    tga.MapType = 1;
    // Five map entries of three bytes lie between the header and the pixels. The seeds differ, so
    // a reader that failed to step over the map would return bytes starting with 16 instead of 27.
    tga.ColorMap = Pattern(5 * 3, 1);
    tga.Pixels = Pattern(8, 2);
    D3DFORMAT format = D3DFMT_UNKNOWN;
    TPixelBuffer* image = nullptr;
    ASSERT_TRUE(DecodeTGA(WriteTga(tga), format, image));
    EXPECT_EQ(BufferBytes(*image), tga.Pixels);
    FreePixelBuffer(image);
}

struct DamagedCase {
    const char* Name;
    std::string Bytes;
};

void PrintTo(const DamagedCase& c, std::ostream* os) {
    *os << c.Name;
}

// Each entry departs from a well-formed file in one respect, so a case that is accepted points at
// one check. The 18 in the offsets is the size of the TGA header, and cutting at 18 + 63 leaves
// the 64 pixel bytes one short.
std::vector<DamagedCase> DamagedTgaFiles() {
    TgaFixture good;
    good.Width = 4;
    good.Height = 4;
    good.Pixels = Pattern(64, 3);
    TgaFixture mapped;
    mapped.Type = 1;
    mapped.Depth = 8;
    mapped.MapType = 1;
    mapped.Width = 2;
    mapped.ColorMap = Pattern(2 * 3, 4);
    mapped.Pixels = {1, 2}; // 2 is past the map
    TgaFixture map16 = mapped;
    map16.MapEntryBits = 16;
    map16.ColorMap = Pattern(4, 5);
    map16.Pixels = {0, 1};
    TgaFixture rle = good;
    rle.Type = 10;
    TgaFixture depth15 = good;
    depth15.Depth = 15;
    TgaFixture empty = good;
    empty.Height = 0;
    std::string longId = WriteTga(good);
    // Byte 0 is the length of the id. The id would end at 18 + 255 = 273, but the file stops at
    // 118.
    longId[0] = static_cast<char>(255);
    longId.resize(18 + 100);
    std::string shortMap = WriteTga(mapped);
    shortMap[5] = static_cast<char>(200); // the map would need 600 bytes
    return {
        {"ShorterThanHeader", WriteTga(good).substr(0, 17)},
        {"PixelsCutShort", WriteTga(good).substr(0, 18 + 63)},
        {"IdPastTheEnd", longId},
        {"ColourMapPastTheEnd", shortMap},
        {"MapIndexOutsideTheMap", WriteTga(mapped)},
        {"MappedWith16BitEntries", WriteTga(map16)},
        {"RunLengthType", WriteTga(rle)},
        {"Depth15", WriteTga(depth15)},
        {"NoRows", WriteTga(empty)},
    };
}

// Empty, but needed to carry the parameter type. The damaged DDS and PNG tests use the same type,
// and a class of their own keeps the three lists apart.
class TgaDamaged : public testing::TestWithParam<DamagedCase> {};

TEST_P(TgaDamaged, GivesNoImage) {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    // Starts as a non-null value that is no real buffer, so the null check proves that the decoder
    // clears the pointer itself on failure. The decoder must not read or free what it is handed.
    TPixelBuffer* image = reinterpret_cast<TPixelBuffer*>(1);
    EXPECT_FALSE(DecodeTGA(GetParam().Bytes, format, image));
    EXPECT_EQ(image, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, TgaDamaged, testing::ValuesIn(DamagedTgaFiles()),
                         [](const testing::TestParamInfo<DamagedCase>& p) {
                             return std::string(p.param.Name);
                         });

TEST(TgaFile, MissingFileIsFatal) {
    TempDir dir;
    const std::string path = dir.Folder() + "Missing.tga";
    D3DFORMAT format;
    TPixelBuffer* image = nullptr;
    // The halt text includes the path exactly as passed in, so the expected message is put
    // together from the same string.
    EXPECT_HALT(Load_TGA(path, format, image), "Load_TGA(" + path + ") -> FILE NOT FOUND!");
    ResetSystemModule();
}

// ---- DDS ----

struct DdsCase {
    const char* Name;
    uint32_t Width;
    uint32_t Height;
    // The count written in the header, which may be zero or more than the size allows; Levels
    // below is the number that must come back.
    uint32_t LevelCount;
    uint32_t FourCC;
    bool Low;
    D3DFORMAT Format;
    uint32_t Levels;
    // Size in pixels of the first level returned, which is half the file's size when the top level
    // is dropped.
    int32_t ReportedWidth;
    int32_t ReportedHeight;
    uint32_t FirstFileLevel; // the file level the first level read comes from
};

void PrintTo(const DdsCase& c, std::ostream* os) {
    *os << c.Name;
}

class DdsRead : public testing::TestWithParam<DdsCase> {};

TEST_P(DdsRead, GivesTheLevelsAsBlockRows) {
    const DdsCase& c = GetParam();
    D3DFORMAT format = D3DFMT_UNKNOWN;
    TImageLevels levels;
    int32_t width = 0;
    int32_t height = 0;
    const std::string file = WriteDds(c.Width, c.Height, c.LevelCount, c.FourCC);
    // The height comes before the width in this call. The cases that are not square would catch
    // the two being swapped.
    ASSERT_TRUE(DecodeDDS(file, c.Low, format, levels, height, width));
    EXPECT_EQ(format, c.Format);
    ASSERT_EQ(levels.Levels.size(), c.Levels);
    EXPECT_EQ(width, c.ReportedWidth);
    EXPECT_EQ(height, c.ReportedHeight);
    // Bytes in a compressed block of 4 x 4 pixels: 8 for DXT1, 16 for DXT3 and DXT5.
    const int32_t blockBytes = c.Format == D3DFMT_DXT1 ? 8 : 16;
    for (uint32_t i = 0; i < c.Levels; ++i) {
        const uint32_t fileLevel = c.FirstFileLevel + i;
        const TPixelBuffer& level = *levels.Levels[i];
        EXPECT_EQ(level.BitsPerPixel, 8);
        // A level is stored as rows of blocks, with its width counted in bytes. Partial blocks
        // round up and a side never falls below one pixel: 10 x 6 in DXT5 is 3 blocks across and 2
        // down, so width 48 and height 2.
        const uint32_t across = (std::max(c.Width >> fileLevel, 1u) + 3) / 4;
        const uint32_t rows = (std::max(c.Height >> fileLevel, 1u) + 3) / 4;
        EXPECT_EQ(level.Width, static_cast<int32_t>(across) * blockBytes) << i;
        EXPECT_EQ(level.Height, static_cast<int32_t>(rows)) << i;
        const uint32_t size = DdsLevelBytes(c.Width, c.Height, c.FourCC, fileLevel);
        // Compared with the fill of the file level rather than of i, so with the top level dropped
        // the first result must hold the bytes of file level 1. The assertion stops at the first
        // wrong byte instead of reporting thousands.
        for (uint32_t offset = 0; offset < size; ++offset)
            ASSERT_EQ(level.Data[offset], LevelFill(fileLevel, offset))
                << "level " << i << " byte " << offset;
    }
}

// Direct3D defines these format values as the four-character codes themselves, so they can serve
// as the code written into the file.
constexpr uint32_t DXT1 = D3DFMT_DXT1;
constexpr uint32_t DXT3 = D3DFMT_DXT3;
constexpr uint32_t DXT5 = D3DFMT_DXT5;

// A 16 x 16 chain is 16, 8, 4, 2, 1, so a count of 40 is cut to 5 levels. The low setting drops
// one level from a chain of nine but none from a chain of three. A 256 x 64 chain reaches one row
// at level 6 and keeps it for levels 7 and 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, DdsRead,
    testing::Values(DdsCase{"Dxt1OneLevel", 8, 8, 1, DXT1, false, D3DFMT_DXT1, 1, 8, 8, 0},
                    DdsCase{"Dxt3TwoLevels", 16, 8, 2, DXT3, false, D3DFMT_DXT3, 2, 16, 8, 0},
                    DdsCase{"Dxt5OddSize", 10, 6, 1, DXT5, false, D3DFMT_DXT5, 1, 10, 6, 0},
                    DdsCase{"OtherCodeReadsAsDxt1", 8, 8, 1, 0x30303030u, false, D3DFMT_DXT1, 1, 8, 8, 0},
                    DdsCase{"NineLevels", 256, 256, 9, DXT1, false, D3DFMT_DXT1, 9, 256, 256, 0},
                    DdsCase{"WideChainKeepsOneRow", 256, 64, 9, DXT1, false, D3DFMT_DXT1, 9, 256, 64, 0},
                    DdsCase{"TallChainKeepsOneColumn", 8, 64, 7, DXT5, false, D3DFMT_DXT5, 7, 8, 64, 0},
                    DdsCase{"NineLevelsLowDropsTheTop", 256, 256, 9, DXT5, true, D3DFMT_DXT5, 8, 128, 128, 1},
                    DdsCase{"ThreeLevelsLowKeepsAll", 256, 256, 3, DXT1, true, D3DFMT_DXT1, 3, 256, 256, 0},
                    DdsCase{"LevelCountZeroIsOneLevel", 16, 16, 0, DXT1, false, D3DFMT_DXT1, 1, 16, 16, 0},
                    DdsCase{"LevelCountPastTheChainIsCut", 16, 16, 40, DXT1, false, D3DFMT_DXT1, 5, 16, 16,
                            0}),
    [](const testing::TestParamInfo<DdsCase>& p) { return std::string(p.param.Name); });

// The DDS header takes 128 bytes, and a 16 x 16 DXT1 level is 4 x 4 blocks of 8 bytes, another
// 128, so the second case lacks one byte. The last argument of WriteDds, where given, limits the
// levels written below the count in the header.
std::vector<DamagedCase> DamagedDdsFiles() {
    std::string hugeWidth = WriteDds(16, 16, 1, DXT1);
    hugeWidth[16 + 3] = 0x40; // 2^30 + 16 wide: far more blocks than the file holds
    std::string hugeCount = WriteDds(16, 16, 0xFFFFFFFFu, DXT1, 1);
    return {
        {"ShorterThanHeader", WriteDds(16, 16, 1, DXT1).substr(0, 127)},
        {"TopLevelCutShort", WriteDds(16, 16, 1, DXT1).substr(0, 128 + 127)},
        {"LastLevelMissing", WriteDds(64, 64, 7, DXT5, 6)},
        {"ZeroWidth", WriteDds(0, 16, 1, DXT1)},
        {"HugeWidth", hugeWidth},
        {"HugeLevelCountWithOneLevel", hugeCount},
    };
}

class DdsDamaged : public testing::TestWithParam<DamagedCase> {};

TEST_P(DdsDamaged, GivesNoLevels) {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    TImageLevels levels;
    int32_t width = -1;
    int32_t height = -1;
    EXPECT_FALSE(DecodeDDS(GetParam().Bytes, false, format, levels, height, width));
    // Holds even when earlier levels were complete, as in the case with six of seven levels: a
    // partial chain is not returned.
    EXPECT_TRUE(levels.Levels.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DdsDamaged, testing::ValuesIn(DamagedDdsFiles()),
                         [](const testing::TestParamInfo<DamagedCase>& p) {
                             return std::string(p.param.Name);
                         });

TEST(DdsFile, LowTextureSwitchAppliesToFiles) {
    TempDir dir;
    const std::string path = dir.Write("Low.dds", WriteDds(64, 64, 7, DXT1));
    D3DFORMAT format;
    TImageLevels levels;
    int32_t width = 0;
    int32_t height = 0;
    // A global switch that Load_DDS reads, while DecodeDDS takes the choice as an argument. The
    // check before it is switched off is not fatal, so a failure cannot leave it on for later
    // tests.
    RenderLowTextures = true;
    EXPECT_TRUE(Load_DDS(path, format, levels, height, width));
    RenderLowTextures = false;
    EXPECT_EQ(levels.Levels.size(), 6u);
    EXPECT_EQ(width, 32);
    EXPECT_TRUE(Load_DDS(path, format, levels, height, width));
    // The same levels object is used again, so 7 rather than 13 shows that a load replaces the
    // earlier list.
    EXPECT_EQ(levels.Levels.size(), 7u);
    EXPECT_HALT(Load_DDS(dir.Folder() + "none.dds", format, levels, height, width),
                "Load_DDS(" + dir.Folder() + "none.dds) -> FILE NOT FOUND!");
    ResetSystemModule();
}

// ---- PNG ----

struct PngCase {
    const char* Name;
    PngFixture Png;
    std::vector<uint8_t> Expected; // blue, green, red, alpha per pixel
};

void PrintTo(const PngCase& c, std::ostream* os) {
    *os << c.Name;
}

// Samples are packed rows in PNG order, red first, and the palette holds three bytes per entry.
// Colour types are those of PNG: 0 grey, 2 colour, 3 palette, 4 grey with alpha, 6 colour with
// alpha.
PngFixture Png(int32_t width, int32_t height, int32_t colorType, int32_t depth, std::vector<uint8_t> samples,
               std::vector<uint8_t> palette = {}, bool interlaced = false) {
    PngFixture png;
    png.Width = width;
    png.Height = height;
    png.ColorType = colorType;
    png.BitDepth = depth;
    png.Samples = std::move(samples);
    png.Palette = std::move(palette);
    png.Interlaced = interlaced;
    return png;
}

PngFixture PngWithTransparency(PngFixture png, std::vector<uint8_t> transparency) {
    png.Transparency = std::move(transparency);
    return png;
}

// Samples under 8 bits are packed from the high bits: 0x10, 0x20 holds indices 1, 0, 2 and an
// unused half byte, and index 1 is the entry 4, 5, 6, stored as 6, 5, 4. One-bit grey stretches to
// 0 or 255. Of 16-bit samples only the high byte stays, so 0x12, 0x34 becomes 0x12.
std::vector<PngCase> PngCases() {
    return {
        {"Grey8", Png(2, 1, 0, 8, {10, 200}), {10, 10, 10, 255, 200, 200, 200, 255}},
        {"Grey1Bit", Png(3, 1, 0, 1, {0b10100000}), {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
        {"Colour", Png(2, 1, 2, 8, {1, 2, 3, 4, 5, 6}), {3, 2, 1, 255, 6, 5, 4, 255}},
        {"Colour16Bit", Png(1, 1, 2, 16, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}), {0x9A, 0x56, 0x12, 255}},
        {"Palette",
         Png(2, 2, 3, 8, {0, 1, 1, 0}, {10, 20, 30, 40, 50, 60}),
         {30, 20, 10, 255, 60, 50, 40, 255, 60, 50, 40, 255, 30, 20, 10, 255}},
        {"Palette4Bit",
         Png(3, 1, 3, 4, {0x10, 0x20}, {1, 2, 3, 4, 5, 6, 7, 8, 9}),
         {6, 5, 4, 255, 3, 2, 1, 255, 9, 8, 7, 255}},
        {"GreyAlpha", Png(1, 1, 4, 8, {77, 128}), {77, 77, 77, 128}},
        // Without an alpha channel every pixel is opaque, a transparency chunk notwithstanding.
        {"PaletteWithTransparency",
         PngWithTransparency(Png(2, 1, 3, 8, {0, 1}, {10, 20, 30, 40, 50, 60}), {0, 100}),
         {30, 20, 10, 255, 60, 50, 40, 255}},
        {"GreyWithTransparency",
         PngWithTransparency(Png(2, 1, 0, 8, {10, 200}), {0, 10}),
         {10, 10, 10, 255, 200, 200, 200, 255}},
        {"ColourWithTransparency",
         PngWithTransparency(Png(1, 1, 2, 8, {1, 2, 3}), {0, 1, 0, 2, 0, 3}),
         {3, 2, 1, 255}},
        {"ColourAlpha", Png(2, 1, 6, 8, {1, 2, 3, 4, 5, 6, 7, 8}), {3, 2, 1, 4, 7, 6, 5, 8}},
        {"Interlaced",
         Png(3, 3, 0, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, true),
         {1, 1,   1, 255, 2, 2,   2, 255, 3, 3,   3, 255, 4, 4,   4, 255, 5, 5,
          5, 255, 6, 6,   6, 255, 7, 7,   7, 255, 8, 8,   8, 255, 9, 9,   9, 255}},
    };
}

class PngRead : public testing::TestWithParam<PngCase> {};

TEST_P(PngRead, GivesBlueGreenRedAlpha) {
    const PngCase& c = GetParam();
    TPixelBuffer* image = nullptr;
    ASSERT_TRUE(DecodePNG(WritePng(c.Png), image));
    EXPECT_EQ(image->Width, c.Png.Width);
    EXPECT_EQ(image->Height, c.Png.Height);
    EXPECT_EQ(image->BitsPerPixel, 32);
    EXPECT_EQ(BufferBytes(*image), c.Expected);
    FreePixelBuffer(image);
}

INSTANTIATE_TEST_SUITE_P(Cases, PngRead, testing::ValuesIn(PngCases()),
                         [](const testing::TestParamInfo<PngCase>& p) { return std::string(p.param.Name); });

// Cutting at 20 keeps the width but loses the height. The closing chunk takes 12 bytes, so
// removing 20 also takes 8 from the chunk before it.
std::vector<DamagedCase> DamagedPngFiles() {
    const std::string good = WritePng(Png(8, 8, 2, 8, Pattern(8 * 8 * 3, 6)));
    std::string badCrc = good;
    badCrc[good.size() / 2] ^= 0x55; // inside the image data
    std::string wide = WritePng(Png(1, 1, 0, 8, {0}));
    // 16384 x 16384 claimed in the header, with the CRC made right: the data is far too small.
    for (size_t i = 16; i < 24; ++i)
        wide[i] = (i % 4 == 2) ? 0x40 : 0;
    // The CRC covers the chunk type and its 13 data bytes, offsets 12 to 28, and is stored high
    // byte first at 29. With a stale CRC the file could be refused for that alone, and the size
    // would go untested.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 12; i < 29; ++i) {
        crc ^= static_cast<uint8_t>(wide[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    crc ^= 0xFFFFFFFFu;
    for (int k = 0; k < 4; ++k)
        wide[29 + static_cast<size_t>(k)] = static_cast<char>(crc >> (24 - 8 * k));
    return {
        {"NotAPng", "GIF89a and more"},
        {"SignatureOnly", good.substr(0, 8)},
        {"CutInTheHeader", good.substr(0, 20)},
        {"CutInTheData", good.substr(0, good.size() - 20)},
        {"DamagedData", badCrc},
        {"SizeBeyondItsData", wide},
    };
}

class PngDamaged : public testing::TestWithParam<DamagedCase> {};

TEST_P(PngDamaged, GivesNoImage) {
    // Some of these files break only after a valid header, when an image may already have been
    // allocated, so the null check also rules out handing back a half-filled one.
    TPixelBuffer* image = reinterpret_cast<TPixelBuffer*>(1);
    EXPECT_FALSE(DecodePNG(GetParam().Bytes, image));
    EXPECT_EQ(image, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, PngDamaged, testing::ValuesIn(DamagedPngFiles()),
                         [](const testing::TestParamInfo<DamagedCase>& p) {
                             return std::string(p.param.Name);
                         });

} // namespace
