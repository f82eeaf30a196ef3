// Pictures of the arena scene outside the game's frame loop: one frame of ARENA drawn with its MAIN pass
// in an image target of the screen size, for the arena viewer and the tests that look at the picture.
#pragma once

#include <cstdint>
#include <string_view>

// Handles the frame flags and renders ARENA twice (the first frame prepares the passes) with MAIN drawing
// into a fresh target; returns a readable copy of it (an OFFSCREEN texture of MainRender, A8R8G8B8), or
// -1 without the scene. The caller deletes the copy.
int32_t RenderArenaToTexture();
// RenderArenaToTexture written as a TGA file; false when nothing was drawn or the file was not written.
bool SaveArenaFrame(std::string_view file);
