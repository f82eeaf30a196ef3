/*
 * Draws solid glyph cells into a 32-bit TGA and builds the text of a font description. The band
 * layout is decided in GlyphSheetCell alone; WriteGlyphSheet asks it once per glyph to find the
 * height and once more to paint, so a caller's own query matches the painted pixels.
 */
#include "tools/writers/font_files.h"

#include "tools/writers/image_files.h"

#include <algorithm>

// Replays the layout from glyph 0. With Width 64, LineHeight 8 and three widths of 30 the cells
// start at (1, 0), (32, 0) and (1, 9), because 63 + 30 passes 64.
void GlyphSheetCell(const GlyphSheetFixture& sheet, size_t glyph, int32_t& left, int32_t& top) {
    int32_t x = 1;
    int32_t y = 0;
    for (size_t i = 0; i <= glyph && i < sheet.Widths.size(); ++i) {
        if (x > 1 && x + sheet.Widths[i] >= sheet.Width) {
            x = 1;
            y += sheet.LineHeight + 1;
        }
        left = x;
        top = y;
        x += sheet.Widths[i] + 1;
    }
}

std::string WriteGlyphSheet(const GlyphSheetFixture& sheet) {
    int32_t height = 1;
    for (size_t i = 0; i < sheet.Widths.size(); ++i) {
        int32_t left = 0;
        int32_t top = 0;
        GlyphSheetCell(sheet, i, left, top);
        height = std::max(height, top + sheet.LineHeight);
    }
    TgaFixture tga;
    tga.Width = sheet.Width;
    tga.Height = height;
    tga.Depth = 32;
    tga.Descriptor = 0x28; // top-down rows, 8 alpha bits
    tga.Pixels.assign(static_cast<size_t>(sheet.Width) * static_cast<size_t>(height) * 4, 0);
    for (size_t i = 0; i < sheet.Widths.size(); ++i) {
        int32_t left = 0;
        int32_t top = 0;
        GlyphSheetCell(sheet, i, left, top);
        for (int32_t y = top; y < top + sheet.LineHeight; ++y) {
            // A glyph wider than the sheet stays at the start of its band and is cut here; uncut,
            // it would paint into the next row.
            for (int32_t x = left; x < left + sheet.Widths[i] && x < sheet.Width; ++x) {
                uint8_t* p = &tga.Pixels[(static_cast<size_t>(y) * static_cast<size_t>(sheet.Width) +
                                          static_cast<size_t>(x)) *
                                         4];
                p[0] = 0xEE;                        // blue
                p[1] = 0xDD;                        // green
                p[2] = static_cast<uint8_t>(i + 1); // red: the glyph's number
                p[3] = 255;                         // alpha
            }
        }
    }
    return WriteTga(tga);
}

std::string FontDescription(const std::string& texture, const std::string& charsetUtf8) {
    return "[Font]\r\nTexture=" + texture + "\r\nCharset=" + charsetUtf8 + "\r\n";
}
