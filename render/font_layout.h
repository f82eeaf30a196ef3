// The device-free half of font loading: the kept charset, the scan of a glyph sheet's alpha channel
// (bands, line height, glyph rectangles), the size of the packed texture and the packed image with the
// advances and glyph quads. Every size comes from the sheet and is checked against it.
#pragma once

#include "engine/pixel_buffer.h"
#include "render/font.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TGlyphRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

// Rows [Start, End) of a band of glyphs.
struct TGlyphBand {
    int32_t Start = 0;
    int32_t End = 0;
};

// The packed texture is at most this wide and high.
constexpr int32_t MaxFontTextureSize = 4096;

enum class TFontLayoutError {
    None,
    NotAlphaImage, // the sheet is not a 32-bit image
    NoGlyphs,      // no character, no inked pixel or no glyph found
    TooLarge,      // the glyphs do not fit into the largest packed texture
};

// What a font is built from, ready for its texture.
struct TFontImage {
    TFontImage() = default;
    TFontImage(const TFontImage&) = delete;
    TFontImage& operator=(const TFontImage&) = delete;
    ~TFontImage() { FreePixelBuffer(Packed); }

    std::u16string Charset; // the kept characters, in sheet order
    int32_t LineHeight = 0;
    std::vector<TGlyphRect> Rects; // one per kept character; zero for characters without a glyph
    int32_t GlyphsFound = 0;
    int32_t AverageWidth = 0;
    int32_t TextureWidth = 0;
    int32_t TextureHeight = 0;
    TPixelBuffer* Packed = nullptr; // TextureWidth x TextureHeight, 32 bits
    std::vector<int32_t> Advances;
    T3D_GlyphTable Glyphs;
};

// The characters of charset above 32, in order.
std::u16string KeptCharset(std::u16string_view charset);
// The bands of inked rows (a pixel is ink when its alpha is not 0).
std::vector<TGlyphBand> FindGlyphBands(const TPixelBuffer& sheet);
// The packed texture's size for glyphs of these widths; false when it would exceed the largest size.
bool PackedTextureSize(const std::vector<TGlyphRect>& rects, int32_t lineHeight, int32_t& width,
                       int32_t& height);
// The whole build from the charset text and a 32-bit sheet.
TFontLayoutError BuildFontImage(std::u16string_view charset, const TPixelBuffer& sheet, TFontImage& image);
