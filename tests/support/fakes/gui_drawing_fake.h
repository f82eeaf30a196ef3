// A stand-in for the renderer's sprites and fonts as the GUI toolkit sees them: a table of sprite
// sizes, a log of the draw commands appended to scene lists, fonts of fixed-width glyphs, and sprites
// made by the text widgets that remember what was printed into them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fake_gui_drawing {

// Installs the fake procedures with an empty table and log.
void Install();
// Restores the toolkit's defaults.
void Uninstall();
void AddSprite(int32_t index, float width, float height, bool hasTexture = true);
// A font whose every glyph advances `advance` pixels, with the given spacing and line height. Glyphs
// exist for the codes 1 to 255; others have no glyph (advance 0) but still measure `advance`.
void AddFont(int32_t index, float advance, float spacing, float lineHeight);
// "scene S sprite N at (x, y) alpha A", "scene S clip (l, t, r, b)" and "scene S pop clip", in order.
const std::vector<std::string>& Draws();
void ClearDraws();

// Sprites made through the toolkit's SpriteAdd get indices from 1000 on.
constexpr int32_t FirstMadeSprite = 1000;
struct MadeSprite {
    bool Alive = true;
    std::u16string Text; // the last text printed into it; empty after Clear
    int32_t Font = -1;
    int32_t Spacing = 0;     // as passed to Print
    uint32_t PrintColor = 0; // as passed to Print
    uint32_t QuadColor = 0;  // the last SetColor, 0 none
    int32_t SourceBlend = -1;
    int32_t DestBlend = -1;
    int32_t Prints = 0;
    float Width = 0;
    float Height = 0;
};
// nullptr for an index never made.
const MadeSprite* Made(int32_t sprite);
int32_t MadeCount();

} // namespace fake_gui_drawing
