// A stand-in for the renderer's sprites and fonts as the GUI toolkit sees them: a table of sprite
// sizes, a log of the draw commands appended to scene lists, and fonts of fixed-width glyphs.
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
// A font whose every glyph advances `advance` pixels, with the given spacing and line height.
void AddFont(int32_t index, float advance, float spacing, float lineHeight);
// "scene S sprite N at (x, y) alpha A", in order.
const std::vector<std::string>& Draws();
void ClearDraws();

} // namespace fake_gui_drawing
