/*
 * Cuts a sheet of drawn characters into rectangles and packs them into one texture, using fully
 * transparent rows and columns as separators. BuildFontImage runs the stages in order: it filters
 * the charset, finds the bands, scans them into Rects, picks a texture size, then copies pixels
 * while filling Advances and Glyphs. Rects and Charset are paired by index, so the n-th glyph met
 * on the sheet belongs to the n-th kept character. PackedTextureSize rehearses the placement that
 * the final loop carries out, so both must break rows at the same glyphs.
 */
#include "render/font_layout.h"

#include <algorithm>
#include <cstring>

namespace {

// Alpha is byte 3 of a four-byte pixel, so the sheet must be 32-bit; BuildFontImage checks that
// first. Widening before the multiplication keeps the offset from overflowing int32_t.
uint8_t AlphaAt(const TPixelBuffer& sheet, int32_t x, int32_t y) {
    return sheet
        .Data[(static_cast<size_t>(y) * static_cast<size_t>(sheet.Width) + static_cast<size_t>(x)) * 4 + 3];
}

bool RowInked(const TPixelBuffer& sheet, int32_t y) {
    for (int32_t x = 0; x < sheet.Width; ++x)
        if (AlphaAt(sheet, x, y) != 0)
            return true;
    return false;
}

bool ColumnInked(const TPixelBuffer& sheet, int32_t x, const TGlyphBand& band) {
    for (int32_t y = band.Start; y < band.End; ++y)
        if (AlphaAt(sheet, x, y) != 0)
            return true;
    return false;
}

// Glyph rectangles band by band, left to right; at most count of them.
void ScanGlyphs(const TPixelBuffer& sheet, const std::vector<TGlyphBand>& bands, size_t count,
                TFontImage& image, int64_t& total) {
    for (const TGlyphBand& band : bands) {
        // The first inked column of the current glyph, or -1 between glyphs. Ink in columns 5 to 9
        // with column 10 blank closes at x = 10 with width 5.
        int32_t open = -1;
        for (int32_t x = 0; x < sheet.Width; ++x) {
            const bool inked = ColumnInked(sheet, x, band);
            // Column 0 never starts a glyph.
            if (open < 0 && inked && x > 0)
                open = x;
            if (open >= 0 && (!inked || x == sheet.Width - 1)) {
                // Shapes beyond the last kept character are ignored, which also keeps the index
                // inside Rects. The height is the first band's, whichever band the glyph lies in.
                if (static_cast<size_t>(image.GlyphsFound) < count) {
                    image.Rects[static_cast<size_t>(image.GlyphsFound)] =
                        TGlyphRect{open, band.Start, x - open, image.LineHeight};
                    total += x - open;
                    ++image.GlyphsFound;
                }
                open = -1;
            }
        }
    }
}

// Copies a glyph's pixels into the packed image, both sides kept inside their images.
void CopyGlyph(const TPixelBuffer& sheet, const TGlyphRect& r, TPixelBuffer& packed, int32_t x, int32_t y) {
    // A zero rectangle, left for a character without a glyph, gives width 0 and copies nothing.
    const int32_t width = std::min({r.Width, sheet.Width - r.Left, packed.Width - x});
    const int32_t height = std::min({r.Height, sheet.Height - r.Top, packed.Height - y});
    if (width <= 0 || height <= 0 || r.Left < 0 || r.Top < 0)
        return;
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(PixelAddress(packed, x, y + row), PixelAddress(sheet, r.Left, r.Top + row),
                    static_cast<size_t>(width) * 4);
}

// Corner positions are in pixels from the glyph's own origin, texture coordinates are fractions of
// the packed texture: 10 pixels at x = 11 in a width of 32 span U 0.34375 to 0.65625. A zero
// rectangle gives a quad without area.
T3D_GlyphQuad GlyphQuad(const TGlyphRect& r, int32_t x, int32_t y, int32_t textureWidth,
                        int32_t textureHeight) {
    const float w = static_cast<float>(textureWidth);
    const float h = static_cast<float>(textureHeight);
    const float ul = static_cast<float>(x) / w;
    const float vt = static_cast<float>(y) / h;
    const float ur = static_cast<float>(x + r.Width) / w;
    const float vb = static_cast<float>(y + r.Height) / h;
    const float gw = static_cast<float>(r.Width);
    const float gh = static_cast<float>(r.Height);
    T3D_GlyphQuad quad{};
    quad[0].X = 0.0f, quad[0].Y = 0.0f, quad[0].U = ul, quad[0].V = vt;
    quad[1].X = gw, quad[1].Y = 0.0f, quad[1].U = ur, quad[1].V = vt;
    quad[2].X = gw, quad[2].Y = gh, quad[2].U = ur, quad[2].V = vb;
    quad[3].X = 0.0f, quad[3].Y = gh, quad[3].U = ul, quad[3].V = vb;
    return quad;
}

} // namespace

std::u16string KeptCharset(std::u16string_view charset) {
    std::u16string kept;
    for (char16_t c : charset)
        if (c > 32)
            kept.push_back(c);
    return kept;
}

std::vector<TGlyphBand> FindGlyphBands(const TPixelBuffer& sheet) {
    std::vector<TGlyphBand> bands;
    bool open = false;
    for (int32_t y = 0; y < sheet.Height; ++y) {
        const bool inked = RowInked(sheet, y);
        if (inked && !open) {
            // End starts as the sheet height, so a band whose ink reaches the last row needs no
            // closing step.
            bands.push_back(TGlyphBand{y, sheet.Height});
            open = true;
        } else if (!inked && open) {
            bands.back().End = y;
            open = false;
        }
    }
    return bands;
}

bool PackedTextureSize(const std::vector<TGlyphRect>& rects, int32_t lineHeight, int32_t& width,
                       int32_t& height) {
    // One blank row separates lines of glyphs; y below counts the rows used so far, gap included.
    const int64_t row = int64_t{lineHeight} + 1;
    for (int64_t w = 32; w <= MaxFontTextureSize; w *= 2) {
        int64_t x = 0;
        int64_t y = row;
        bool fits = y < w;
        for (size_t i = 0; fits && i < rects.size(); ++i) {
            const int64_t glyph = rects[i].Width;
            // A glyph must fit into a row of its own (the placement starts each row at 0).
            if (glyph + 1 >= w) {
                fits = false;
            } else if (glyph + x + 1 < w) {
                // Each glyph takes its width plus a gap column. With w = 32, three glyphs of width
                // 10 put x at 11, then 22; the third fails 10 + 22 + 1 < 32 and opens a second
                // row.
                x += glyph + 1;
            } else {
                x = glyph + 1;
                y += row;
                fits = y < w;
            }
        }
        if (fits) {
            width = static_cast<int32_t>(w);
            // The width is settled, so the height drops to a quarter or half when the rows still
            // fit. With w = 32 and y = 11, 8 is too low and 16 is enough, giving 32 x 16.
            height = static_cast<int32_t>(w / 4 > y ? w / 4 : w / 2 > y ? w / 2 : w);
            return true;
        }
    }
    return false;
}

TFontLayoutError BuildFontImage(std::u16string_view charset, const TPixelBuffer& sheet, TFontImage& image) {
    if (sheet.BitsPerPixel != 32 || !sheet.Data || sheet.Width <= 0 || sheet.Height <= 0)
        return TFontLayoutError::NotAlphaImage;
    image.Charset = KeptCharset(charset);
    const size_t count = image.Charset.size();
    const std::vector<TGlyphBand> bands = FindGlyphBands(sheet);
    if (count == 0 || bands.empty())
        return TFontLayoutError::NoGlyphs;
    image.LineHeight = bands.front().End - bands.front().Start;
    image.Rects.assign(count, TGlyphRect{});
    int64_t total = 0;
    ScanGlyphs(sheet, bands, count, image, total);
    if (image.GlyphsFound == 0)
        return TFontLayoutError::NoGlyphs;
    image.AverageWidth = static_cast<int32_t>(total / image.GlyphsFound);
    if (!PackedTextureSize(image.Rects, image.LineHeight, image.TextureWidth, image.TextureHeight))
        return TFontLayoutError::TooLarge;

    const char16_t largest = *std::max_element(image.Charset.begin(), image.Charset.end());
    // Kept characters are above 32, so the tables always have an entry for the space set at the
    // end. A character listed twice keeps its later glyph.
    image.Advances.assign(size_t{largest} + 1, 0);
    image.Glyphs.resize(size_t{largest} + 1);
    image.Packed = NewPixelBuffer(image.TextureWidth, image.TextureHeight, 32);
    int32_t x = 0;
    int32_t y = 0;
    for (size_t i = 0; i < count; ++i) {
        const char16_t c = image.Charset[i];
        const TGlyphRect& r = image.Rects[i];
        CopyGlyph(sheet, r, *image.Packed, x, y);
        image.Advances[c] = r.Width;
        image.Glyphs[c] = GlyphQuad(r, x, y, image.TextureWidth, image.TextureHeight);
        if (i + 1 < count) {
            const int64_t next = image.Rects[i + 1].Width;
            // Tests whether the next glyph fits after this one and its gap, the same condition
            // PackedTextureSize uses. Changing only one of them could place glyphs outside the
            // chosen texture.
            if (int64_t{x} + r.Width + 1 + next + 1 < image.TextureWidth) {
                x += r.Width + 1;
            } else {
                x = 0;
                y += image.LineHeight + 1;
            }
        }
    }
    // The space was dropped from the charset and has no rectangle, so it advances by the mean
    // glyph width, rounded down: widths 5, 6 and 8 give 6.
    image.Advances[32] = image.AverageWidth;
    return TFontLayoutError::None;
}
