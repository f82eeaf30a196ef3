// What the benchmarks that open a real window share: the plain window procedure and the sample run
// folder.
#pragma once

#include "platform/win32/window.h"

#include <string>

win32::LRESULT BenchWindowProc(win32::HWND window, win32::UINT message, win32::WPARAM wParam,
                               win32::LPARAM lParam);

// VELMORA_RUN_FOLDER, else the "run" folder beside the program's folder; with a final "/".
std::string BenchRunFolder();
