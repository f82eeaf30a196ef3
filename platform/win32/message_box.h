// Message boxes: the text always goes to standard error; a dialog is shown only when a display exists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
// UTF-8 text broken into lines of at most `columns` characters (letters, not bytes), as a box shows it:
// a long line is broken after its last blank (which goes) or a "/" inside a word (which stays) that fits,
// else at the limit; its own line breaks stay.
std::string WrapBoxText(const std::string& text, size_t columns);

// The locale of a box's own process. SDL's X11 box is drawn by a process forked from the program, which
// takes the locale the environment names (LANG, LC_*) and draws the box's UTF-8 text with an X font set
// made for that locale. An environment that names no locale (the plain C locale), one whose character set
// is not UTF-8, or one not installed, gives a font set of Latin-1 fonts only: Russian text is an empty
// box. While an object of this kind lives, a process that the constructing thread forks finds in its
// environment a UTF-8 locale (LC_ALL) in place of such a one; the environment's own UTF-8 locale is kept.
// The program's own locale and environment stay as they are.
class BoxProcessLocale {
public:
    BoxProcessLocale();
    ~BoxProcessLocale();
    BoxProcessLocale(const BoxProcessLocale&) = delete;
    BoxProcessLocale& operator=(const BoxProcessLocale&) = delete;

    // The locale given to the box's process; empty when the environment's own is kept (or no UTF-8
    // locale is installed).
    const std::string& Given() const { return given; }

private:
    std::string given;
    // The box process's environment: the program's, with LC_ALL naming the given locale.
    std::vector<std::string> entries;
    std::vector<char*> environment;
    char** outer = nullptr;
};

} // namespace win32
