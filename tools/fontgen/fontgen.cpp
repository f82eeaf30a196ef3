// Bakes the interface's bitmap fonts: for each font a glyph sheet (a 32-bit TGA whose alpha marks the
// ink) and its font description (section "Font": "Texture", "Charset"), from scalable font files
// through FreeType.
//
// The sheet's colour is premultiplied by its alpha: white ink, a black stroke and black where there is
// no ink, so the text reads right whether it is blended by its alpha or added at full weight.
//
// Sheet rules the game's scan relies on: glyph cells are one line high and laid left to right from
// column 1 with one empty column between them, bands one empty row apart; every pixel of a cell has an
// alpha of at least 1, so a cell (blank glyphs included) is found whole and its width is the advance.
//
// Usage: velmora_fontgen <output folder> <text font file> <numbers font file>
//                        [<console folder> <console bold font file>]
// With the last two, the developer console's regular and bold faces are baked into the console folder
// (the regular one from the text font file).
#include "platform/win32/code_page.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int32_t SheetWidth = 512;

struct FontJob {
    const char* Name;
    int32_t Pixels;
    int32_t Stroke; // outline width in pixels, 0 none
    bool Numbers;   // the numbers font: digits and the signs around them
};

// The faces the game names stand in for: its text face at nine sizes and one outlined, and a small
// numbers face.
const FontJob Jobs[] = {
    {"Candara_11px_white", 11, 0, false}, {"Candara_13px_white", 13, 0, false},
    {"Candara_15px_white", 15, 0, false}, {"Candara_17px_white", 17, 0, false},
    {"Candara_19px_white", 19, 0, false}, {"Candara_21px_white", 21, 0, false},
    {"Candara_23px_white", 23, 0, false}, {"Candara_23px_stroke", 23, 1, false},
    {"Candara_25px_white", 25, 0, false}, {"Candara_30px_white", 30, 0, false},
    {"Arial_9px_numbers", 9, 0, true},
};

// The developer console's two faces: regular (the text font file) and bold.
const FontJob ConsoleRegular = {"SanSerif_11px", 11, 0, false};
const FontJob ConsoleBold = {"SanSerif_11px_Bold", 11, 0, false};

// One baked glyph cell: coverage of the fill and of the outline, Width x Height.
struct Cell {
    char16_t Code = 0;
    int32_t Width = 0;
    std::vector<float> Fill;
    std::vector<float> Border;
};

// Every printable character of both code pages (Western 1252 and Cyrillic 1251), in code order.
std::u16string TextCharset() {
    std::u16string charset;
    for (int page : {1252, 1251}) {
        win32::SetCodePage(page);
        for (int b = 0x21; b <= 0xFF; ++b) {
            const char16_t c = win32::CodePageCharToWide(static_cast<unsigned char>(b));
            if (c <= 32 || (c >= 0x7F && c <= 0x9F) || charset.find(c) != std::u16string::npos)
                continue;
            charset.push_back(c);
        }
    }
    win32::SetCodePage(1252);
    std::sort(charset.begin(), charset.end());
    return charset;
}

// Draws a rendered bitmap glyph into a cell's coverage, its origin at (originX, baseline).
void Blit(FT_Glyph glyph, int32_t originX, int32_t baseline, int32_t width, int32_t height,
          std::vector<float>& coverage) {
    const auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
    const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
    for (uint32_t row = 0; row < bitmap.rows; ++row) {
        for (uint32_t column = 0; column < bitmap.width; ++column) {
            const int32_t x = originX + bitmapGlyph->left + static_cast<int32_t>(column);
            const int32_t y = baseline - bitmapGlyph->top + static_cast<int32_t>(row);
            if (x < 0 || y < 0 || x >= width || y >= height)
                continue;
            const uint8_t value = bitmap.buffer[static_cast<ptrdiff_t>(row) * bitmap.pitch + column];
            float& target = coverage[static_cast<size_t>(y * width + x)];
            target = std::max(target, value / 255.0f);
        }
    }
}

// A rendered glyph (stroked when stroker is set); nullptr when FreeType fails.
FT_Glyph RenderGlyph(FT_Face face, FT_Stroker stroker) {
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) != 0)
        return nullptr;
    if (stroker && FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1) != 0) {
        FT_Done_Glyph(glyph);
        return nullptr;
    }
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
        FT_Done_Glyph(glyph);
        return nullptr;
    }
    return glyph;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string SheetTga(const std::vector<Cell>& cells, int32_t lineHeight) {
    // Lay the cells out in bands; a cell never reaches the last column.
    std::vector<std::pair<int32_t, int32_t>> places;
    int32_t x = 1;
    int32_t y = 0;
    for (const Cell& cell : cells) {
        if (x > 1 && x + cell.Width > SheetWidth - 1) {
            x = 1;
            y += lineHeight + 1;
        }
        places.emplace_back(x, y);
        x += cell.Width + 1;
    }
    const int32_t height = y + lineHeight;
    std::string tga(18, '\0');
    tga[2] = 2; // uncompressed true colour
    tga[12] = static_cast<char>(SheetWidth & 0xFF);
    tga[13] = static_cast<char>(SheetWidth >> 8);
    tga[14] = static_cast<char>(height & 0xFF);
    tga[15] = static_cast<char>(height >> 8);
    tga[16] = 32;
    tga[17] = 0x28; // rows top-down, 8 alpha bits
    std::vector<uint8_t> pixels(static_cast<size_t>(SheetWidth) * static_cast<size_t>(height) * 4, 0);
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& cell = cells[i];
        for (int32_t cy = 0; cy < lineHeight; ++cy) {
            for (int32_t cx = 0; cx < cell.Width; ++cx) {
                const size_t at = static_cast<size_t>(cy * cell.Width + cx);
                const float fill = cell.Fill[at];
                const float alpha = fill + cell.Border[at] * (1.0f - fill);
                // Colour premultiplied by the ink: the string lists add the sheet's colour at full weight
                // (source factor one), so a pixel without ink must be black, not white.
                const auto grey = static_cast<uint8_t>(std::lround(fill * 255.0f));
                uint8_t* p = &pixels[(static_cast<size_t>(places[i].second + cy) * SheetWidth +
                                      static_cast<size_t>(places[i].first + cx)) *
                                     4];
                p[0] = p[1] = p[2] = grey;
                p[3] = static_cast<uint8_t>(std::max<long>(1, std::lround(alpha * 255.0f)));
            }
        }
    }
    tga.append(reinterpret_cast<const char*>(pixels.data()), pixels.size());
    return tga;
}

bool BakeFont(FT_Library library, const std::string& fontFile, const FontJob& job,
              const std::string& folder) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontFile.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "fontgen: cannot open %s\n", fontFile.c_str());
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(job.Pixels));
    FT_Stroker stroker = nullptr;
    if (job.Stroke > 0) {
        FT_Stroker_New(library, &stroker);
        FT_Stroker_Set(stroker, job.Stroke * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    }
    const int32_t ascender = static_cast<int32_t>((face->size->metrics.ascender + 63) >> 6);
    const int32_t descender = static_cast<int32_t>((-face->size->metrics.descender + 63) >> 6);
    const int32_t lineHeight = ascender + descender + 2 * job.Stroke;
    const int32_t baseline = job.Stroke + ascender;

    const std::u16string wanted = job.Numbers ? std::u16string(u"0123456789+-%/.,:()x") : TextCharset();
    std::u16string charset;
    std::vector<Cell> cells;
    for (char16_t code : wanted) {
        if (FT_Get_Char_Index(face, code) == 0 || FT_Load_Char(face, code, FT_LOAD_DEFAULT) != 0)
            continue;
        FT_Glyph fill = RenderGlyph(face, nullptr);
        FT_Glyph border = stroker ? RenderGlyph(face, stroker) : nullptr;
        if (!fill)
            continue;
        const auto* fillBitmap = reinterpret_cast<FT_BitmapGlyph>(fill);
        const int32_t advance = static_cast<int32_t>((face->glyph->advance.x + 32) >> 6);
        // Glyphs that reach left of their origin are moved right so that nothing is cut off.
        const int32_t originX = job.Stroke + std::max(0, -fillBitmap->left);
        Cell cell;
        cell.Code = code;
        cell.Width = std::max(
            {1, advance + 2 * job.Stroke,
             originX + fillBitmap->left + static_cast<int32_t>(fillBitmap->bitmap.width) + job.Stroke});
        cell.Fill.assign(static_cast<size_t>(cell.Width * lineHeight), 0.0f);
        cell.Border.assign(cell.Fill.size(), 0.0f);
        Blit(fill, originX, baseline, cell.Width, lineHeight, cell.Fill);
        if (border)
            Blit(border, originX, baseline, cell.Width, lineHeight, cell.Border);
        FT_Done_Glyph(fill);
        if (border)
            FT_Done_Glyph(border);
        charset.push_back(code);
        cells.push_back(std::move(cell));
    }
    if (stroker)
        FT_Stroker_Done(stroker);
    FT_Done_Face(face);

    const std::string name = job.Name;
    const std::string description =
        "[Font]\r\nTexture=" + name + ".tga\r\nCharset=" + win32::WideToUtf8(charset) + "\r\n";
    if (!WriteFile(folder + "/" + name + ".tga", SheetTga(cells, lineHeight)) ||
        !WriteFile(folder + "/" + name + ".ini", description)) {
        std::fprintf(stderr, "fontgen: cannot write %s into %s\n", name.c_str(), folder.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 6) {
        std::fprintf(stderr,
                     "usage: %s <output folder> <text font file> <numbers font file> [<console folder> "
                     "<console bold font file>]\n",
                     argv[0]);
        return 2;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "fontgen: FreeType did not start\n");
        return 1;
    }
    bool ok = true;
    for (const FontJob& job : Jobs)
        ok = BakeFont(library, job.Numbers ? argv[3] : argv[2], job, argv[1]) && ok;
    if (argc == 6) {
        ok = BakeFont(library, argv[2], ConsoleRegular, argv[4]) && ok;
        ok = BakeFont(library, argv[5], ConsoleBold, argv[4]) && ok;
    }
    FT_Done_FreeType(library);
    return ok ? 0 : 1;
}
