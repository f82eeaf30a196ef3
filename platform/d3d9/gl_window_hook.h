// How the OpenGL back end finds the SDL window behind a window handle. The window layer registers its
// resolver once at start-up; tests register one for a window of their own.
#pragma once

#include "platform/win32/types.h"

struct SDL_Window;

namespace d3d9 {

using WindowResolver = SDL_Window* (*)(win32::HWND window);

// Sets the resolver CreateDevice and Present use; returns the previous one (nullptr when none).
// The window must have been created with SDL_WINDOW_OPENGL.
WindowResolver SetWindowResolver(WindowResolver resolver);

} // namespace d3d9
