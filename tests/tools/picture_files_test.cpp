// The picture files the generator writes: DXT block encoding against its decoder, and the TGA and DDS
// files against the renderer's readers.
#include "render/image_readers.h"
#include "tools/writers/picture_files.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Members stand in the byte order of an RgbaImage pixel, so a braced list such as {10, 20, 30,
// 255} reads red, green, blue, alpha.
struct Color {
    uint8_t R, G, B, A;
};

RgbaImage Solid(int32_t width, int32_t height, Color c) {
    RgbaImage image(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = image.At(x, y);
            p[0] = c.R, p[1] = c.G, p[2] = c.B, p[3] = c.A;
        }
    return image;
}

// Failures here are only recorded, so the caller still gets an image back even when reading
// failed.
RgbaImage RoundTrip(const RgbaImage& image, PictureFormat format) {
    RgbaImage back;
    // Starts as a format the DXT tests do not ask for, so a reader that leaves it untouched fails
    // the comparison below.
    PictureFormat read = PictureFormat::Tga32;
    EXPECT_TRUE(ReadPicture(WritePicture(image, format), back, read));
    EXPECT_EQ(read, format);
    // The sizes must be checked here because WorstDifference stops at the shorter buffer and would
    // find no difference in an empty image.
    EXPECT_EQ(back.Width, image.Width);
    EXPECT_EQ(back.Height, image.Height);
    return back;
}

// The largest difference of one channel (alpha included when withAlpha) between two images.
int WorstDifference(const RgbaImage& a, const RgbaImage& b, bool withAlpha) {
    int worst = 0;
    // Bytes are promoted to int before the subtraction, so 10 against 250 gives 240 and does not
    // wrap. Every fourth byte, at i % 4 == 3, is alpha.
    for (size_t i = 0; i < a.Pixels.size() && i < b.Pixels.size(); ++i)
        if (withAlpha || i % 4 != 3)
            worst = std::max(worst, std::abs(a.Pixels[i] - b.Pixels[i]));
    return worst;
}

// For example 132 is the 5-bit value 16 (128 | 4) and 130 the 6-bit value 32 (128 | 2), so no
// tolerance is needed. Eight by eight pixels make four blocks.
TEST(DxtBlocks, SolidColorsThatFiveSixFiveHoldsDecodeExactly) {
    // Each channel a value the 5:6:5 ends expand to exactly (5 bits: v << 3 | v >> 2, 6 bits: v << 2 | v >>
    // 4).
    const Color colors[] = {{0, 0, 0, 255},       {255, 255, 255, 255}, {255, 0, 0, 255},
                            {132, 130, 132, 255}, {8, 4, 24, 255},      {239, 190, 66, 255}};
    for (const Color c : colors)
        for (const PictureFormat format : {PictureFormat::Dxt1, PictureFormat::Dxt5}) {
            const RgbaImage image = Solid(8, 8, c);
            EXPECT_EQ(RoundTrip(image, format).Pixels, image.Pixels)
                << int(c.R) << "," << int(c.G) << "," << int(c.B) << " format " << int(format);
        }
}

// A 5-bit end can be 0 or 8 but not 4; the entry two thirds of the way from 0 to 8 is about 5,
// which is within one.
TEST(DxtBlocks, EverySolidGreyAndColourDecodesWithinOne) {
    // Any 8-bit value: the two ends are chosen so that the two-thirds entry comes nearest.
    for (int v = 0; v < 256; ++v) {
        // Red climbs while green falls, so both pass through all 256 values; blue runs from 37 to
        // 164 and stays within a byte. At v = 200 the colour is 200, 55, 137.
        const RgbaImage image = Solid(
            4, 4,
            {static_cast<uint8_t>(v), static_cast<uint8_t>(255 - v), static_cast<uint8_t>(v / 2 + 37), 255});
        ASSERT_LE(WorstDifference(RoundTrip(image, PictureFormat::Dxt1), image, true), 1) << v;
    }
}

TEST(DxtBlocks, TwoColourGradientDecodesWithinEightPerChannel) {
    RgbaImage image(64, 36); // not a multiple of 4 high: the last block row repeats the edge
    for (int32_t y = 0; y < image.Height; ++y)
        for (int32_t x = 0; x < image.Width; ++x) {
            // Runs from 0 in the top left corner to 1 in the bottom right, where x + y is 63 + 35
            // = 98, the divisor. Halfway, at x + y = 49, the colour is 105, 125, 125.
            const float t = static_cast<float>(x + y) / static_cast<float>(image.Width + image.Height - 2);
            uint8_t* p = image.At(x, y);
            p[0] = static_cast<uint8_t>(200 * (1 - t) + 10 * t);
            p[1] = static_cast<uint8_t>(30 * (1 - t) + 220 * t);
            p[2] = static_cast<uint8_t>(90 * (1 - t) + 160 * t);
            p[3] = 255;
        }
    EXPECT_LE(WorstDifference(RoundTrip(image, PictureFormat::Dxt1), image, true), 8);
    EXPECT_LE(WorstDifference(RoundTrip(image, PictureFormat::Dxt5), image, true), 8);
}

TEST(DxtBlocks, Dxt5KeepsAlphaZeroAndFullExactly) {
    RgbaImage image = Solid(8, 8, {90, 60, 30, 255});
    // Every block holds 0, 255 and values between.
    const uint8_t alphas[] = {0, 255, 17, 128, 200, 0, 255, 64};
    // Each row shifts the list by three: the first block's rows take entries 0-3, 3-6, 6-1 and
    // 1-4, so it meets all eight. The other blocks are shifted by four or not at all and meet them
    // too.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            image.At(x, y)[3] = alphas[(x + 3 * y) % 8];
    const RgbaImage back = RoundTrip(image, PictureFormat::Dxt5);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            const int want = image.At(x, y)[3], got = back.At(x, y)[3];
            // Eight even levels lie 255 / 7, about 36.4, apart, so the nearest is at most about
            // 18.2 away, which the limit of 19 allows. The two extremes get no tolerance, since an
            // error there would make clear pixels faintly visible or solid ones see-through.
            if (want == 0 || want == 255)
                EXPECT_EQ(got, want) << x << "," << y;
            else
                EXPECT_NEAR(got, want, 19) << x << "," << y; // eight steps between 0 and 255
        }
}

TEST(DxtBlocks, Dxt1CutsAlphaAtHalfIntoTransparentAndOpaque) {
    RgbaImage image = Solid(4, 4, {200, 40, 40, 255});
    // The values 127 and 128 stand on either side of the cut; row 3 keeps the 255 it was filled
    // with.
    for (int32_t x = 0; x < 4; ++x) {
        image.At(x, 0)[3] = 0;
        image.At(x, 1)[3] = 127;
        image.At(x, 2)[3] = 128;
    }
    const RgbaImage back = RoundTrip(image, PictureFormat::Dxt1);
    for (int32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(back.At(x, 0)[3], 0);
        EXPECT_EQ(back.At(x, 1)[3], 0);
        EXPECT_EQ(back.At(x, 2)[3], 255);
        EXPECT_EQ(back.At(x, 3)[3], 255);
        // Colour is compared only in an opaque row, because DXT1's transparent entry carries no
        // colour of its own. The nearest 5-bit red to 200 is 198, well within 4.
        EXPECT_NEAR(back.At(x, 3)[0], 200, 4);
    }
}

TEST(PictureFiles, TgaReadsBackThroughTheRendererAsTopDownArgb) {
    RgbaImage image(3, 2);
    // The 24 bytes run from 1 to 254 without wrapping or repeating, so a swapped channel or a
    // flipped row cannot go unnoticed.
    for (size_t i = 0; i < image.Pixels.size(); ++i)
        image.Pixels[i] = static_cast<uint8_t>(i * 11 + 1);
    d3d9::D3DFORMAT format{};
    TPixelBuffer* pixels = nullptr;
    // Must stop on failure, as the pointer is still null until decoding succeeds.
    ASSERT_TRUE(DecodeTGA(WriteTgaPicture(image), format, pixels));
    EXPECT_EQ(format, d3d9::D3DFMT_A8R8G8B8);
    ASSERT_EQ(pixels->Width, 3);
    ASSERT_EQ(pixels->Height, 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) {
            const uint8_t* want = image.At(x, y);
            // Rows follow each other without padding, three pixels of four bytes each, the top row
            // first.
            const uint8_t* got = pixels->Data + (y * 3 + x) * 4; // blue, green, red, alpha
            EXPECT_EQ(got[0], want[2]);
            EXPECT_EQ(got[1], want[1]);
            EXPECT_EQ(got[2], want[0]);
            EXPECT_EQ(got[3], want[3]);
        }
    FreePixelBuffer(pixels);
}

TEST(PictureFiles, DdsReadsBackThroughTheRendererWithItsBlocks) {
    struct Case {
        PictureFormat Format;
        d3d9::D3DFORMAT Expected;
        // BlockBytes is the size of one encoded block of 4 by 4 pixels: 8 for DXT1, 16 for DXT5.
        int32_t Width, Height, BlockBytes;
    };
    // None of the sizes is a whole number of blocks in both directions, and the last is smaller
    // than a single block.
    const Case cases[] = {{PictureFormat::Dxt1, d3d9::D3DFMT_DXT1, 54, 54, 8},
                          {PictureFormat::Dxt5, d3d9::D3DFMT_DXT5, 190, 230, 16},
                          {PictureFormat::Dxt5, d3d9::D3DFMT_DXT5, 1, 1, 16}};
    for (const Case& c : cases) {
        const std::string file = WriteDdsPicture(Solid(c.Width, c.Height, {10, 20, 30, 255}), c.Format);
        d3d9::D3DFORMAT format{};
        TImageLevels levels;
        int32_t height = 0, width = 0;
        ASSERT_TRUE(DecodeDDS(file, false, format, levels, height, width)) << c.Width;
        EXPECT_EQ(format, c.Expected);
        EXPECT_EQ(width, c.Width);
        EXPECT_EQ(height, c.Height);
        ASSERT_EQ(levels.Levels.size(), 1u);
        // Rounds up to whole blocks: 54 pixels need 14 blocks, 190 need 48, 230 need 58 and 1
        // needs 1.
        const int32_t across = (c.Width + 3) / 4, down = (c.Height + 3) / 4;
        // For a compressed level the product of Width and Height is its byte count, not its pixel
        // count: 14 * 8 * 14 = 1568 in the first case.
        EXPECT_EQ(levels.Levels[0]->Width * levels.Levels[0]->Height, across * c.BlockBytes * down);
        // The 128 bytes are the DDS magic number and its header, so the first file has 1696 bytes
        // and holds no further levels.
        EXPECT_EQ(file.size(), 128u + static_cast<size_t>(across * down * c.BlockBytes));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(levels.Levels[0]->Data), file.size() - 128),
                  file.substr(128));
    }
}

TEST(PictureFiles, ReadPictureRefusesOtherFiles) {
    RgbaImage image;
    PictureFormat format;
    const std::string dds = WriteDdsPicture(Solid(8, 8, {1, 2, 3, 255}), PictureFormat::Dxt1);
    std::string dxt3 = dds;
    // The four-character format code fills bytes 84 to 87, so this turns DXT1 into DXT3 and leaves
    // the rest of the file valid.
    dxt3[87] = '3';
    EXPECT_FALSE(ReadPicture(dxt3, image, format));
    // Four DXT1 blocks and the header make 160 bytes; with 159 the last block is incomplete.
    EXPECT_FALSE(ReadPicture(dds.substr(0, dds.size() - 1), image, format)) << "cut short";
    std::string tga24 = WriteTgaPicture(Solid(2, 2, {1, 2, 3, 255}));
    // Byte 16 of a TGA header is the number of bits per pixel.
    tga24[16] = 24;
    EXPECT_FALSE(ReadPicture(tga24, image, format));
    EXPECT_FALSE(ReadPicture("", image, format));
}

} // namespace
