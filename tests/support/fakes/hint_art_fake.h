// Stand-ins for what the hint frames take from the renderer and the shell: pictures of fixed sizes on
// the fake GUI drawing's sprite table, the shaping of frame pieces as size changes, a cursor picture, a
// settable clock and interface texts from a table.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fake_hint_art {

// Picture sizes: "LittleFrame_line" 32 x 12, "LittleFrame_corner" 26 x 14, "Black.DDS" 4 x 4, icons 24 x 24.
constexpr int32_t LineLength = 32;
constexpr int32_t CornerWidth = 26;
constexpr int32_t CornerHeight = 14;
constexpr int32_t IconSize = 24;
// The hint font's index: glyphs advance 4 pixels, lines are 16 high.
constexpr int32_t Font = 7;
constexpr int32_t GlyphAdvance = 4;
constexpr int32_t LineHeight = 16;

// Installs the drawing on the recording device (recorded_drawing, unless the test has a renderer there
// already), the art, the clock and the texts; the hint
// font is UIFonts[25]; the GUI space is 640 x 480.
void Install();
// Puts the hint module, the drawing and the render glue back.
void Uninstall();

extern uint32_t Now;
// The picture name of a sprite the art made; empty for others.
std::string PictureOf(int32_t sprite);
// The last shape given to a sprite: "AsDrawn 40x12" and the like.
std::string ShapeOf(int32_t sprite);
// "Section/Key" -> text; a key that is missing reads as "<Key>".
extern std::map<std::string, std::u16string> Texts;

} // namespace fake_hint_art
