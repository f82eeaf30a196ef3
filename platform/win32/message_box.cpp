#include "platform/win32/message_box.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace win32 {
namespace {

void DefaultMessageBox(const std::string& text, const std::string& caption, uint32_t flags) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    if (!DisplayAvailable())
        return;
    Uint32 kind = SDL_MESSAGEBOX_INFORMATION;
    if ((flags & 0xF0) == MB_ICONERROR)
        kind = SDL_MESSAGEBOX_ERROR;
    else if ((flags & 0xF0) == MB_ICONWARNING)
        kind = SDL_MESSAGEBOX_WARNING;
    SDL_ShowSimpleMessageBox(kind, caption.c_str(), text.c_str(), nullptr);
}

MessageBoxProc currentProc = DefaultMessageBox;

} // namespace

bool DisplayAvailable() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != 0) || (wayland != nullptr && *wayland != 0);
}

void MessageBox(const std::string& text, const std::string& caption, uint32_t flags) {
    currentProc(text, caption, flags);
}

MessageBoxProc SetMessageBoxProc(MessageBoxProc proc) {
    MessageBoxProc previous = currentProc;
    currentProc = proc != nullptr ? proc : DefaultMessageBox;
    return previous;
}

} // namespace win32
