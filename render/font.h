// Bitmap fonts: a font description file (an ini document, section "Font": "Texture" names the glyph
// sheet, "Charset" lists the characters drawn on it) is turned into a packed glyph texture with an
// advance width and a ready textured quad per character. Printing clears a sprite and appends one quad
// per character; measuring sums the advances. One line, one pixel size per font, no kerning.
//
// The renderer owns fonts in its table (T3D_Render::Font_Load, Font_Clone, Font_Get); callers keep the
// index. Text is UTF-16 (Print) or bytes of the active code page (PrintAnsi).
#pragma once

#include "engine/zero_pages.h"
#include "render/resource_tables.h"
#include "render/sprite.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The four corners of a glyph (corner 0 top-left, 2 bottom-right) with its cell's texture coordinates.
using T3D_GlyphQuad = std::array<T3D_SpriteVertex, 4>;
// Glyph quads indexed by character code, zeroed quads where a character has no glyph: a charset that
// reaches far (a few symbols above U+2000) leaves most of the table untouched, and unresident.
using T3D_GlyphTable = std::vector<T3D_GlyphQuad, TZeroPageAllocator<T3D_GlyphQuad>>;

// Spacing argument that means the font's own Spacing.
constexpr int32_t FontSpacingDefault = -1000;

class T3D_Font : public T3D_UniversalResource {
public:
    explicit T3D_Font(T3D_Render* render);
    ~T3D_Font() = default;

    // Builds the font from the description file; a missing or unusable description or sheet ends the
    // program with a message naming the file.
    void Load(std::string_view path);
    // Returns the number of spaces; width := the sum of the advances (spaces only when countSpaces) +
    // spacing x (length - spaces - 1); height := LineHeight. Spacing -1000 means Spacing.
    int32_t TextWidth(std::u16string_view text, int32_t& width, int32_t& height, int32_t spacing,
                      bool countSpaces) const;
    // Writes the text into the sprite (cleared first). Spacing -1000 means Spacing, colour 0 Color.
    // Characters without a glyph print as "?".
    void Print(std::u16string_view text, int32_t sprite, int32_t spacing, uint32_t color) const;
    // The same for text in the active code page (1251 or 1252).
    void PrintAnsi(std::string_view text, int32_t sprite, int32_t spacing, uint32_t color) const;
    void SetAlpha(uint8_t alpha);
    void SetColor(uint8_t red, uint8_t green, uint8_t blue);

    // The advance of a character, 0 when it has no glyph.
    int32_t Advance(char16_t c) const;

    int32_t Texture = -1;
    uint32_t Color = 0xFFFFFFFFu;
    int32_t Spacing = 1;
    int32_t LineHeight = 0;
    // Indexed by character code; shared with clones.
    std::shared_ptr<const std::vector<int32_t>> Advances;
    std::shared_ptr<const T3D_GlyphTable> Glyphs;
};
