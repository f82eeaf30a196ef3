// The message box's text on its way to the player: narrow text of the active code page, shown in UTF-8.
#include "platform/win32/code_page.h"
#include "platform/win32/message_box.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Text and caption are the game's narrow text, in the code page of the interface's language; the box and
// standard error get them in UTF-8. Text that is UTF-8 already (a file's name from the system) passes
// as it is.
TEST(MessageBoxText, NarrowTextOfEitherCodePageReachesTheBoxInUtf8) {
    struct Case {
        const char* name;
        int codePage;
        std::u16string text;
        std::u16string caption;
    };
    const Case cases[] = {
        {"Cyrillic", 1251,
         u"\u0418\u0433\u0440\u0443 \u043d\u0435 \u0443\u0434\u0430\u043b\u043e\u0441\u044c.",
         u"\u0418\u0433\u0440\u0430"},
        {"Western", 1252, u"Caf\u00e9 d\u00e9j\u00e0 \u20ac", u"Velmora"},
        {"plain", 1252, u"The game could not be loaded.", u"Velmora"},
    };
    const win32::MessageBoxProc previous = win32::SetMessageBoxProc(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win32::SetCodePage(c.codePage);
        testing::internal::CaptureStderr();
        win32::MessageBox(win32::WideToCodePage(c.text), win32::WideToCodePage(c.caption), win32::MB_OK);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  win32::WideToUtf8(c.caption) + ": " + win32::WideToUtf8(c.text) + "\n");
    }
    // A save's file name as the system gave it, under the Western page.
    win32::SetCodePage(1252);
    const std::string name = win32::WideToUtf8(u"\u0411\u0438\u0442\u0432\u0430.sav");
    testing::internal::CaptureStderr();
    win32::MessageBox("FILE NOT FOUND: " + name, "Velmora", win32::MB_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Velmora: FILE NOT FOUND: " + name + "\n");
    win32::ResetCodePage();
    win32::SetMessageBoxProc(previous);
}

// A box is as wide as its longest line: long lines (a deep folder's path) are broken so that the box fits
// the screen, at blanks or after a folder's "/", counted in letters rather than bytes.
TEST(MessageBoxText, LongLinesAreBrokenToFitTheScreen) {
    struct Case {
        std::string text;
        size_t columns;
        std::string lines;
    };
    const Case cases[] = {
        {"short text", 20, "short text"},
        {"aaa bbb ccc", 7, "aaa bbb\nccc"},
        {"/home/user/folder/file.ini", 12, "/home/user/\nfolder/\nfile.ini"},
        {"abcdefghij", 4, "abcd\nefgh\nij"},
        {"one two\nthree four", 9, "one two\nthree\nfour"},
        {"Щит Щит", 3, "Щит\nЩит"},
        {"Не удалось сохранить настройки в файл /home/Ольга/.local/share/Velmora_Tarn/Options_Game.ini.", 40,
         "Не удалось сохранить настройки в файл\n/home/Ольга/.local/share/Velmora_Tarn/\nOptions_Game.ini."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win32::WrapBoxText(c.text, c.columns), c.lines) << c.text;
}

} // namespace
