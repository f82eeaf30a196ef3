// A stand-in for the renderer's sprites as the GUI toolkit sees them: a table of sprite sizes and a log
// of the draw commands appended to scene lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fake_gui_sprites {

// Installs the fake procedures with an empty table and log.
void Install();
// Restores the toolkit's defaults.
void Uninstall();
void AddSprite(int32_t index, float width, float height, bool hasTexture = true);
// "scene S sprite N at (x, y) alpha A", in order.
const std::vector<std::string>& Draws();
void ClearDraws();

} // namespace fake_gui_sprites
