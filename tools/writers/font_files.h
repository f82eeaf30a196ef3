// Writers of font description files and glyph sheets for the font tests and benchmarks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A glyph sheet of solid glyph cells: glyph i is Widths[i] wide and LineHeight high, laid left to right
// from column 1 with one empty column between glyphs, a new band (one empty row apart) when a glyph
// would pass Width. Every pixel of glyph i is white-ish with alpha 255 and red = i + 1, so copies can be
// traced.
struct GlyphSheetFixture {
    int32_t Width = 64;
    int32_t LineHeight = 8;
    std::vector<int32_t> Widths;
};

// The sheet as a top-down 32-bit TGA file; its height is the rows the bands need (at least 1).
std::string WriteGlyphSheet(const GlyphSheetFixture& sheet);
// The left column and top row of glyph i on the sheet.
void GlyphSheetCell(const GlyphSheetFixture& sheet, size_t glyph, int32_t& left, int32_t& top);
// A font description: section "Font" with "Texture" and "Charset" (UTF-8).
std::string FontDescription(const std::string& texture, const std::string& charsetUtf8);
