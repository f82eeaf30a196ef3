#include "platform/win32/message_box.h"

#include "platform/win32/code_page.h"
#include "platform/win32/sdl_window.h"
#include "platform/win32/window_internal.h"

#include <SDL.h>
#include <algorithm>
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

bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The characters a line of a box holds: the box is as wide as its longest line and is not wrapped by the
// system, so a long path would run past the screen's edge. About 9 pixels a character with margins.
size_t BoxColumns() {
    constexpr size_t Widest = 90;
    SDL_Rect bounds{};
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDisplayBounds(0, &bounds) != 0 || bounds.w <= 0)
        return Widest;
    const int fitting = (bounds.w - 160) / 9;
    return std::clamp<size_t>(fitting > 0 ? static_cast<size_t>(fitting) : 0, 30, Widest);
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
    const std::string lines = WrapBoxText(text, BoxColumns());
    SDL_MessageBoxData box{};
    box.flags = kind;
    box.window = MessageBoxParent();
    box.title = caption.c_str();
    box.message = lines.c_str();
    box.numbuttons = 1;
    box.buttons = &button;
    int pressed = 0;
    if (SDL_ShowMessageBox(&box, &pressed) != 0 && box.window != nullptr)
        SDL_ShowSimpleMessageBox(kind, caption.c_str(), lines.c_str(), nullptr);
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

std::string WrapBoxText(const std::string& text, size_t columns) {
    columns = std::max<size_t>(columns, 1);
    const std::u16string wide = Utf8ToWide(text);
    std::u16string out;
    size_t lineStart = 0;
    while (lineStart <= wide.size()) {
        size_t lineEnd = wide.find(u'\n', lineStart);
        if (lineEnd == std::u16string::npos)
            lineEnd = wide.size();
        std::u16string_view line(wide.data() + lineStart, lineEnd - lineStart);
        while (line.size() > columns) {
            size_t cut = 0, next = 0;
            for (size_t i = columns; i > 0 && cut == 0; --i) {
                if (line[i] == u' ') {
                    cut = i;
                    next = i + 1;
                } else if (line[i - 1] == u'/' && i >= 2 && line[i - 2] != u' ') { // not a path's leading "/"
                    cut = next = i;
                }
            }
            if (cut == 0) {
                cut = next = IsLowSurrogate(line[columns]) ? columns - 1 : columns;
                if (cut == 0)
                    cut = next = columns + 1;
            }
            out.append(line.substr(0, cut));
            out += u'\n';
            line.remove_prefix(next);
        }
        out.append(line);
        if (lineEnd < wide.size())
            out += u'\n';
        lineStart = lineEnd + 1;
    }
    return WideToUtf8(out);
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
