// The hint frames on the recording renderer: the interface's pictures (interface_pictures.h), the hint
// font and a tick source under the game clock (the shell's frame clock, which the hints read). The texts
// the hints show are the shell's interface texts (interface_texts.h).
#pragma once

#include "tests/support/interface_pictures.h"

#include <cstdint>
#include <string>

namespace hint_fixture {

// The frame pieces' pictures: "Common\LittleFrame_line" and "Common\LittleFrame_corner".
constexpr int32_t LineLength = interface_pictures::LineLength;
constexpr int32_t CornerWidth = interface_pictures::CornerWidth;
constexpr int32_t CornerHeight = interface_pictures::CornerHeight;
constexpr int32_t IconSize = interface_pictures::IconSize;
// The hint font's index: glyphs advance 4 pixels, lines are 16 high.
constexpr int32_t Font = 7;
constexpr int32_t GlyphAdvance = 4;
constexpr int32_t LineHeight = 16;

// Installs the drawing on the recording device (recorded_drawing, unless the test has a renderer there
// already), the pictures and the clock; the hint font is UIFonts[25]; the GUI space is
// 640 x 480.
void Install();
// Puts the hint module, the drawing, the clock and the render glue back.
void Uninstall();

// The game clock's tick source reads it (1000 after Install).
extern uint32_t Now;
// How a frame piece's sprite is shaped, read from its quad: "AsDrawn", "FlipVertical", "FlipHorizontal",
// "FlipBoth", "TurnLeft" or "TurnRight", then " LxT" (the picture's length and thickness as shown) when
// that is not the picture's own size, and " alpha A" when the alpha is not 255.
std::string ShapeOf(int32_t sprite);

} // namespace hint_fixture
