/*
 * Checks the conversions between packed colours and float vectors, and the mixing helpers built on
 * such vectors. The tests walk tables of input and expected value and name the current row with
 * SCOPED_TRACE, since a failure inside a shared loop or helper would not show which row it came
 * from. Packed colours hold red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
 */
#include "engine/color_helpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// EXPECT_FLOAT_EQ allows a few units in the last place, which absorbs the rounding of divisions
// such as 51 / 255.
void ExpectColor(const TVector4& actual, const TVector4& expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
    EXPECT_FLOAT_EQ(actual.w, expected.w);
}

TEST(ColorHelpers, ColorToVectorTakesRedFromByteTwoAndBlueFromByteZero) {
    struct Case {
        uint32_t Color;
        TVector4 Expected;
    };
    // Alpha is 1 in each row, also where the top byte is 0. The row 0x336699 has three different
    // channels (51, 102, 153), so swapped channels would show.
    const Case cases[] = {
        {0x000000u, {0.0f, 0.0f, 0.0f, 1.0f}},
        {0xFF0000u, {1.0f, 0.0f, 0.0f, 1.0f}},
        {0x00FF00u, {0.0f, 1.0f, 0.0f, 1.0f}},
        {0x0000FFu, {0.0f, 0.0f, 1.0f, 1.0f}},
        {0x336699u, {51.0f / 255.0f, 102.0f / 255.0f, 153.0f / 255.0f, 1.0f}},
        {0xAB102030u, {16.0f / 255.0f, 32.0f / 255.0f, 48.0f / 255.0f, 1.0f}}, // the top byte is ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Color);
        ExpectColor(ColorToVector(c.Color), c.Expected);
    }
}

TEST(ColorHelpers, VectorToColorRoundsClampsAndDropsTinyComponents) {
    struct Case {
        TVector4 Color;
        uint32_t Expected;
    };
    // The expected top byte is 0 whether w is 0 or 1, so alpha does not reach the packed value. A
    // channel is scaled by 255 and rounded: 0.25 gives 63.75 and so 64, or 0x40.
    const Case cases[] = {
        {{1.2f, 0.5f, -1.0f, 1.0f}, 0xFF8000u},        // 127.5 rounds to the even 128
        {{0.0000009f, 0.0f, 1.0f, 0.0f}, 0x0000FFu},   // below 0.000001 counts as 0
        {{0.002f, 1.0f, 0.0f, 1.0f}, 0x01FF00u},       // 0.51 rounds up to 1
        {{NAN, INFINITY, 0.25f, 1.0f}, 0x00FF40u},     // not a number is 0, infinity 255
        {{0.25f, 0.75f, 0.0000011f, 1.0f}, 0x40BF00u}, // 63.75 and 191.25; the tiny blue rounds to 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        EXPECT_EQ(VectorToColor(c.Color), c.Expected);
    }
}

// The round trip holds for colours with a zero top byte, since that byte is lost on the way to the
// vector. Rounding to nearest brings 127 / 255 back to 127, where cutting off could give 126.
TEST(ColorHelpers, VectorToColorIsTheInverseOfColorToVector) {
    for (uint32_t color : {0x000000u, 0xFFFFFFu, 0x123456u, 0x80FF01u, 0x7F7F80u})
        EXPECT_EQ(VectorToColor(ColorToVector(color)), color);
}

TEST(ColorHelpers, UnpackRGB565SpreadsEachFieldOverZeroToOne) {
    struct Case {
        uint32_t Value;
        TVector3 Expected;
    };
    // Red and blue have five bits and are divided by 31, green has six and is divided by 63. The
    // last row gives the three fields different values, so a wrong shift or mask shows.
    const Case cases[] = {
        {0x0000u, {0.0f, 0.0f, 0.0f}},
        {0xFFFFu, {1.0f, 1.0f, 1.0f}},
        {0xF800u, {1.0f, 0.0f, 0.0f}},
        {0x07E0u, {0.0f, 1.0f, 0.0f}},
        {0x001Fu, {0.0f, 0.0f, 1.0f}},
        {(3u << 11) | (10u << 5) | 30u, {3.0f / 31.0f, 10.0f / 63.0f, 30.0f / 31.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        const TVector3 v = UnpackRGB565(c.Value);
        EXPECT_FLOAT_EQ(v.x, c.Expected.x);
        EXPECT_FLOAT_EQ(v.y, c.Expected.y);
        EXPECT_FLOAT_EQ(v.z, c.Expected.z);
    }
}

TEST(ColorHelpers, LerpBlendAndNormalize) {
    // The alphas differ from 1 on purpose of the check: the lerp and blend rows expect alpha 1
    // whatever goes in, while the NormalizeColor rows expect the input's alpha back.
    const TVector4 red{1.0f, 0.0f, 0.0f, 0.3f};
    const TVector4 grey{0.5f, 0.5f, 0.5f, 0.7f};
    const TVector4 blue{0.0f, 0.0f, 1.0f, 0.5f};
    struct Case {
        const char* Name;
        TVector4 Actual;
        TVector4 Expected;
    };
    // The helpers run while this table is built, before the loop sets a trace. NormalizeColor
    // divides by the largest of x, y and z: 0.4 turns (0.2, 0.4, 0.1) into (0.5, 1, 0.25), and an
    // all-zero colour must come back without a division by zero.
    const Case cases[] = {
        {"lerp at 0 is a with alpha 1", LerpColor(red, blue, 0.0f), {1.0f, 0.0f, 0.0f, 1.0f}},
        {"lerp at 1 is b with alpha 1", LerpColor(red, blue, 1.0f), {0.0f, 0.0f, 1.0f, 1.0f}},
        {"lerp halfway", LerpColor(red, blue, 0.25f), {0.75f, 0.0f, 0.25f, 1.0f}},
        {"blend at 0 is the first colour", BlendColorByLightness(grey, blue, 0.0f), {0.5f, 0.5f, 0.5f, 1.0f}},
        // Red's lightness is (1 + 0) / 2: blue is halved before the mix.
        {"blend by a's lightness", BlendColorByLightness(red, blue, 1.0f), {0.0f, 0.0f, 0.5f, 1.0f}},
        // (0.8, 0.4, 0.2) has lightness 0.5: yellow becomes (0.5, 0.5, 0) and is mixed in halfway.
        {"blend by lightness halfway",
         BlendColorByLightness(TVector4{0.8f, 0.4f, 0.2f, 0.1f}, TVector4{1.0f, 1.0f, 0.0f, 1.0f}, 0.5f),
         {0.65f, 0.45f, 0.1f, 1.0f}},
        {"normalize to the largest",
         NormalizeColor(TVector4{0.2f, 0.4f, 0.1f, 0.6f}),
         {0.5f, 1.0f, 0.25f, 0.6f}},
        {"normalize keeps zero", NormalizeColor(TVector4{0.0f, 0.0f, 0.0f, 0.2f}), {0.0f, 0.0f, 0.0f, 0.2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ExpectColor(c.Actual, c.Expected);
    }
}

} // namespace
