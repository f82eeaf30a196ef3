// The message box's fonts on a plain X server (run under Xvfb, test_platform_x11_message_box_fonts): SDL's
// X11 message box draws its UTF-8 text with a font set of the server's core fonts, made for the
// process's locale from one pattern. A charset of that set that the server has no font for is drawn
// with another charset's font: Russian text then shows as Latin-1 letters. The machine's installation
// (scripts/install-deps) gives the X servers the core fonts of every charset a UTF-8 locale asks for.
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// After the test library: Xlib's macros (None) would rename its names.
#include <X11/Xlib.h>

namespace {

// The pattern SDL's X11 message box makes its font set from (the string in libSDL2): 12-point medium
// upright fonts of any family and charset.
constexpr const char* MessageBoxFontPattern = "-*-*-medium-r-normal--*-120-*-*-*-*-*-*";

bool OnX11() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

TEST(MessageBoxFonts, CyrillicCharsetsOfAUtf8LocaleHaveTheirFonts) {
    if (!OnX11())
        GTEST_SKIP() << "runs on an X server (test_platform_x11_message_box_fonts)";
    // The box takes the locale of the environment; a fresh system's is C.UTF-8 at least.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X server at DISPLAY";
    char** missing = nullptr;
    int missingCount = 0;
    char* drawnForMissing = nullptr;
    XFontSet set = XCreateFontSet(display, MessageBoxFontPattern, &missing, &missingCount, &drawnForMissing);
    std::vector<std::string> missingCharsets(missing, missing + missingCount);
    std::vector<std::string> fontNames;
    if (set != nullptr) {
        XFontStruct** structs = nullptr;
        char** names = nullptr;
        const int count = XFontsOfFontSet(set, &structs, &names);
        fontNames.assign(names, names + count);
        XFreeFontSet(display, set);
    }
    if (missing != nullptr)
        XFreeStringList(missing);
    XCloseDisplay(display);
    std::setlocale(LC_ALL, previous.c_str());

    ASSERT_FALSE(fontNames.empty()) << "the font set of " << MessageBoxFontPattern << " cannot be made";
    // Each charset Xlib may take for Cyrillic letters in a UTF-8 locale has a font of its own charset.
    for (const char* charset : {"ISO8859-5", "KOI8-R", "ISO10646-1"}) {
        SCOPED_TRACE(charset);
        for (const std::string& name : missingCharsets)
            EXPECT_NE(name, charset) << "the X server has no " << charset << " font for the message box";
        std::string lowerCharset = charset;
        for (char& c : lowerCharset)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        bool found = false;
        for (const std::string& name : fontNames)
            found = found || name.ends_with("-" + lowerCharset);
        EXPECT_TRUE(found) << "no font of the charset in the message box's font set";
    }
}

} // namespace
