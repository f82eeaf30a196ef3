// Internal to platform/: the SDL window behind a window of the window layer, for the device back ends
// that draw on it (an OpenGL context is made on this window).
#pragma once

#include "platform/win32/types.h"

#include <SDL.h>

namespace win32 {

// nullptr for no window, a destroyed one or a window of another process.
SDL_Window* SdlWindowOf(HWND window);
// The layer's window of an SDL window; nullptr when the layer did not make it.
HWND WindowOfSdl(SDL_Window* window);

} // namespace win32
