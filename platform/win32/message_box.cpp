#include "platform/win32/message_box.h"

#include "platform/win32/code_page.h"
#include "platform/win32/sdl_window.h"
#include "platform/win32/window_internal.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <pthread.h>
#include <unistd.h>

namespace win32 {
namespace {

// The environment a process forked by this thread takes (BoxProcessLocale), nullptr for the program's.
thread_local char** boxProcessEnvironment = nullptr;

// In the forked process, before it runs on: only a pointer is set (the forked copy of a threaded program
// may call little else safely).
void TakeBoxProcessEnvironment() {
    if (boxProcessEnvironment != nullptr)
        environ = boxProcessEnvironment;
}

// Whether the locale that setlocale(LC_ALL, "") would take from the environment exists and writes UTF-8.
bool EnvironmentLocaleIsUtf8() {
    locale_t locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr))
        return false;
    const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
    freelocale(locale);
    return utf8;
}

// The first installed of the UTF-8 locales that every current system has; empty when none is.
std::string InstalledUtf8Locale() {
    for (const char* name : {"C.UTF-8", "en_US.UTF-8"}) {
        locale_t locale = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
        if (locale != static_cast<locale_t>(nullptr)) {
            freelocale(locale);
            return name;
        }
    }
    return {};
}

void DefaultMessageBox(const std::string& narrowText, const std::string& narrowCaption, uint32_t flags) {
    // SDL and the terminal take UTF-8.
    const std::string text = NarrowToUtf8(narrowText);
    const std::string caption = NarrowToUtf8(narrowCaption);
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    if (!DisplayAvailable())
        return;
    Uint32 kind = SDL_MESSAGEBOX_INFORMATION;
    if ((flags & 0xF0) == MB_ICONERROR)
        kind = SDL_MESSAGEBOX_ERROR;
    else if ((flags & 0xF0) == MB_ICONWARNING)
        kind = SDL_MESSAGEBOX_WARNING;
    // Tied to the game's window: the box stays above it and is answered before the game goes on.
    SDL_MessageBoxButtonData button{};
    button.flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    button.buttonid = 1;
    button.text = "OK";
    // The box's process can draw Russian text whatever locale the environment names.
    const BoxProcessLocale boxLocale;
    SDL_MessageBoxData box{};
    box.flags = kind;
    box.window = MessageBoxParent();
    box.title = caption.c_str();
    box.message = text.c_str();
    box.numbuttons = 1;
    box.buttons = &button;
    int pressed = 0;
    if (SDL_ShowMessageBox(&box, &pressed) != 0 && box.window != nullptr)
        SDL_ShowSimpleMessageBox(kind, caption.c_str(), text.c_str(), nullptr);
}

MessageBoxProc currentProc = DefaultMessageBox;

} // namespace

BoxProcessLocale::BoxProcessLocale() {
    static const bool installed = pthread_atfork(nullptr, nullptr, TakeBoxProcessEnvironment) == 0;
    outer = boxProcessEnvironment;
    if (!installed || EnvironmentLocaleIsUtf8())
        return;
    given = InstalledUtf8Locale();
    if (given.empty())
        return;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        if (std::strncmp(*entry, "LC_ALL=", 7) != 0)
            entries.emplace_back(*entry);
    entries.push_back("LC_ALL=" + given);
    for (std::string& entry : entries)
        environment.push_back(entry.data());
    environment.push_back(nullptr);
    boxProcessEnvironment = environment.data();
}

BoxProcessLocale::~BoxProcessLocale() {
    boxProcessEnvironment = outer;
}

SDL_Window* MessageBoxParent() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return nullptr;
    for (HWND window : detail::LocalWindows()) {
        SDL_Window* sdl = SdlWindowOf(window);
        if (sdl == nullptr)
            continue;
        const Uint32 flags = SDL_GetWindowFlags(sdl);
        if ((flags & SDL_WINDOW_SHOWN) != 0 && (flags & SDL_WINDOW_HIDDEN) == 0)
            return sdl;
    }
    return nullptr;
}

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
