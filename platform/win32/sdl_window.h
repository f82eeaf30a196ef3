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
// The window a message box belongs to: the oldest shown window of this program, nullptr when none is
// shown. The box is its transient, so the window manager keeps it above that window until answered.
SDL_Window* MessageBoxParent();

} // namespace win32
