// The party widget kit on the recording renderer: the hints' drawing, pictures, clock and texts
// (hint_fixture.h) and the interface fonts; the kit reads the game clock through the toolkit while no
// processor runs. The kit's own modules start reset.
#pragma once

#include <cstdint>

namespace party_kit {

// The interface fonts UIFonts 25 and 27: glyphs advance 4 pixels, lines are 16 high, printed texts can be
// read back (recorded_drawing::Text).
constexpr int32_t Font = 7;
constexpr int32_t GlyphAdvance = 4;

void Install();
void Uninstall();

// The game clock set to a time (1000 after Install).
void SetNow(int32_t ms);

} // namespace party_kit
