// Message boxes: the text always goes to standard error; a dialog is shown only when a display exists.
#pragma once

#include <cstdint>
#include <string>

namespace win32 {

constexpr uint32_t MB_OK = 0x00000000;
constexpr uint32_t MB_ICONERROR = 0x00000010;
constexpr uint32_t MB_ICONWARNING = 0x00000030;
constexpr uint32_t MB_ICONINFORMATION = 0x00000040;

using MessageBoxProc = void (*)(const std::string& text, const std::string& caption, uint32_t flags);

// Shows a box through the installed reporter (tests install their own). Text and caption are narrow text
// of the active code page (or UTF-8 already); the box and standard error get them in UTF-8.
void MessageBox(const std::string& text, const std::string& caption, uint32_t flags);
// Installs a reporter; nullptr restores the default. Returns the previous one.
MessageBoxProc SetMessageBoxProc(MessageBoxProc proc);
// True when a display is there to show dialogs on.
bool DisplayAvailable();

} // namespace win32
