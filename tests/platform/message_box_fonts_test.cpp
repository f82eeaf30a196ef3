// The message box's fonts on a plain X server (run under Xvfb, test_platform_x11_message_box_fonts): SDL's
// X11 message box draws its UTF-8 text with a font set of the server's core fonts, made for the
// process's locale from one pattern. A charset of that set that the server has no font for is drawn
// with another charset's font: Russian text then shows as Latin-1 letters. The machine's installation
// (scripts/install-deps) gives the X servers the core fonts of every charset a UTF-8 locale asks for.
// The box's process takes its locale from the environment; one that names no UTF-8 locale (the plain C
// locale of a fresh machine or a service) gives it a UTF-8 one of its own.
#include "platform/win32/message_box.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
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

// The fonts of the box's font set for the process's locale, and the charsets the server has no font for.
struct FontSetFonts {
    std::vector<std::string> Names;
    std::vector<std::string> Missing;
};

FontSetFonts MakeFontSet(Display* display) {
    FontSetFonts fonts;
    char** missing = nullptr;
    int missingCount = 0;
    char* drawnForMissing = nullptr;
    XFontSet set = XCreateFontSet(display, MessageBoxFontPattern, &missing, &missingCount, &drawnForMissing);
    fonts.Missing.assign(missing, missing + missingCount);
    if (set != nullptr) {
        XFontStruct** structs = nullptr;
        char** names = nullptr;
        const int count = XFontsOfFontSet(set, &structs, &names);
        fonts.Names.assign(names, names + count);
        XFreeFontSet(display, set);
    }
    if (missing != nullptr)
        XFreeStringList(missing);
    return fonts;
}

void ExpectCyrillicFonts(const FontSetFonts& fonts) {
    ASSERT_FALSE(fonts.Names.empty()) << "the font set of " << MessageBoxFontPattern << " cannot be made";
    // Each charset Xlib may take for Cyrillic letters in a UTF-8 locale has a font of its own charset.
    for (const char* charset : {"ISO8859-5", "KOI8-R", "ISO10646-1"}) {
        SCOPED_TRACE(charset);
        for (const std::string& name : fonts.Missing)
            EXPECT_NE(name, charset) << "the X server has no " << charset << " font for the message box";
        std::string lowerCharset = charset;
        for (char& c : lowerCharset)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        bool found = false;
        for (const std::string& name : fonts.Names)
            found = found || name.ends_with("-" + lowerCharset);
        EXPECT_TRUE(found) << "no font of the charset in the message box's font set";
    }
}

TEST(MessageBoxFonts, CyrillicCharsetsOfAUtf8LocaleHaveTheirFonts) {
    if (!OnX11())
        GTEST_SKIP() << "runs on an X server (test_platform_x11_message_box_fonts)";
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X server at DISPLAY";
    const FontSetFonts fonts = MakeFontSet(display);
    XCloseDisplay(display);
    std::setlocale(LC_ALL, previous.c_str());
    ExpectCyrillicFonts(fonts);
}

// The locale variables of the environment replaced by the given ones for the object's life.
class LocaleEnvironment {
public:
    explicit LocaleEnvironment(const std::vector<std::pair<std::string, std::string>>& settings) {
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            const std::string name = text.substr(0, text.find('='));
            if (name == "LANG" || name.starts_with("LC_"))
                saved.emplace_back(name, text.substr(name.size() + 1));
        }
        for (const auto& [name, value] : saved)
            unsetenv(name.c_str());
        for (const auto& [name, value] : settings)
            setenv(name.c_str(), value.c_str(), 1);
        set = settings;
    }
    ~LocaleEnvironment() {
        for (const auto& [name, value] : set)
            unsetenv(name.c_str());
        for (const auto& [name, value] : saved)
            setenv(name.c_str(), value.c_str(), 1);
    }

private:
    std::vector<std::pair<std::string, std::string>> saved;
    std::vector<std::pair<std::string, std::string>> set;
};

// What a process forked while the box's locale holds finds, as SDL's box process does: the code set of
// the locale it takes from its environment, that environment's LC_ALL, and its font set.
struct BoxProcessView {
    std::string CodeSet;
    std::string LcAll;
    FontSetFonts Fonts;
};

// One line per item: "codeset ...", "lc_all ...", "font ...", "missing ...".
bool ForkAsTheBox(BoxProcessView& view, std::string& error) {
    int fds[2];
    if (pipe(fds) != 0) {
        error = "no pipe";
        return false;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        std::string report;
        std::setlocale(LC_ALL, "");
        report += std::string("codeset ") + nl_langinfo(CODESET) + "\n";
        const char* lcAll = std::getenv("LC_ALL");
        report += std::string("lc_all ") + (lcAll != nullptr ? lcAll : "(unset)") + "\n";
        if (Display* display = XOpenDisplay(nullptr)) {
            const FontSetFonts fonts = MakeFontSet(display);
            XCloseDisplay(display);
            for (const std::string& name : fonts.Names)
                report += "font " + name + "\n";
            for (const std::string& name : fonts.Missing)
                report += "missing " + name + "\n";
        }
        const bool written =
            write(fds[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
        _exit(written ? 0 : 1);
    }
    close(fds[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t n = 0; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "the forked process failed";
        return false;
    }
    for (size_t at = 0; at < report.size();) {
        const size_t end = report.find('\n', at);
        const std::string line = report.substr(at, end - at);
        at = end == std::string::npos ? report.size() : end + 1;
        const size_t space = line.find(' ');
        const std::string kind = line.substr(0, space), value = line.substr(space + 1);
        if (kind == "codeset")
            view.CodeSet = value;
        else if (kind == "lc_all")
            view.LcAll = value;
        else if (kind == "font")
            view.Fonts.Names.push_back(value);
        else if (kind == "missing")
            view.Fonts.Missing.push_back(value);
    }
    return true;
}

TEST(MessageBoxFonts, TheBoxProcessOfAnEnvironmentWithoutAUtf8LocaleTakesOne) {
    if (!OnX11())
        GTEST_SKIP() << "runs on an X server (test_platform_x11_message_box_fonts)";
    struct Case {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Settings;
        // The LC_ALL the box's process finds.
        const char* BoxLcAll;
    };
    const Case cases[] = {
        {"no locale at all (LANG and LC_* unset)", {}, "C.UTF-8"},
        {"the C locale named", {{"LANG", "C"}}, "C.UTF-8"},
        {"LC_ALL=POSIX over a UTF-8 LANG", {{"LANG", "C.UTF-8"}, {"LC_ALL", "POSIX"}}, "C.UTF-8"},
        {"a locale that is not installed", {{"LANG", "xx_YY.UTF-8"}}, "C.UTF-8"},
        // The environment's own UTF-8 locale is the box's.
        {"a UTF-8 character type", {{"LC_CTYPE", "C.UTF-8"}}, "(unset)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const LocaleEnvironment environment(c.Settings);
        const std::string programLocale = std::setlocale(LC_ALL, nullptr);
        BoxProcessView view;
        std::string error;
        {
            const win32::BoxProcessLocale boxLocale;
            // The program's own environment and locale stay as they are.
            const char* lcAll = std::getenv("LC_ALL");
            std::string expected = "(unset)";
            for (const auto& [name, value] : c.Settings)
                if (name == "LC_ALL")
                    expected = value;
            EXPECT_EQ(lcAll != nullptr ? std::string(lcAll) : std::string("(unset)"), expected);
            ASSERT_TRUE(ForkAsTheBox(view, error)) << error;
        }
        EXPECT_EQ(std::setlocale(LC_ALL, nullptr), programLocale);
        EXPECT_EQ(view.CodeSet, "UTF-8");
        EXPECT_EQ(view.LcAll, c.BoxLcAll);
        ExpectCyrillicFonts(view.Fonts);
    }
}

} // namespace
