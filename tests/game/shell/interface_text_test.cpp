// The interface texts as every screen reads them from the shell's TextsIni: the key in the player's
// language, else in English; a key held empty is known but reads empty; a missing key or section reads
// empty and unknown; section "Texts" is selected again after every reading.
#include "game/core/game_texts.h"
#include "game/shell/game_start.h"
#include "game/shell/hint_frames.h"
#include "tests/support/module_resets.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr std::string_view SampleTexts = "[Texts]\n"
                                         "Title_Deu=Titel\n"
                                         "Title_Eng=Title\n"
                                         "OnlyEnglish_Eng=English only\n"
                                         "Blank_Deu=\n"
                                         "Blank_Eng=Blank in English\n"
                                         "Empty_Eng=\n"
                                         "[Hints]\n"
                                         "Title_Eng=A hint\n"
                                         "[Tips]\n"
                                         "Tip_Eng=A tip\n";

struct TReading {
    const char* Language; // "" leaves the language unset
    const char* Section;
    const char* Key;
    std::u16string Text;
    bool Known;
};

TEST(InterfaceTexts, ReadTheKeyInTheLanguageElseInEnglish) {
    const TReading readings[] = {
        {"deu", "Texts", "Title", u"Titel", true},
        {"eng", "Texts", "Title", u"Title", true},
        {"", "Texts", "Title", u"Title", true},
        {"deu", "Texts", "OnlyEnglish", u"English only", true},
        {"deu", "Texts", "Blank", u"Blank in English", true}, // an empty text in the language falls back
        {"eng", "Texts", "Empty", u"", true},
        {"eng", "Texts", "Missing", u"", false},
        {"eng", "Hints", "Title", u"A hint", true},
        {"eng", "Hints", "OnlyEnglish", u"", false}, // the key stands in another section only
        {"eng", "Tips", "Tip", u"A tip", true},
        {"eng", "Nowhere", "Title", u"", false},
    };
    for (const TReading& r : readings) {
        SCOPED_TRACE(std::string(r.Language) + " " + r.Section + "/" + r.Key);
        ResetGameTexts();
        if (*r.Language != 0)
            SetLanguageKeys(r.Language);
        TextsIni.LoadFromText(SampleTexts);
        TextsIni.SelectSection("Tips");
        EXPECT_EQ(InterfaceText(r.Section, r.Key), r.Text);
        EXPECT_EQ(TextsIni.ReadString("Title_Eng"), "Title") << "section Texts is selected again";
        TextsIni.SelectSection("Tips");
        EXPECT_EQ(InterfaceTextKnown(r.Section, r.Key), r.Known);
        EXPECT_EQ(TextsIni.ReadString("Title_Eng"), "Title") << "section Texts is selected again";
    }
}

// What one test loads, the module resets take away before the next.
TEST(InterfaceTexts, TheModuleResetsEmptyTheTexts) {
    TextsIni.LoadFromText(SampleTexts);
    ASSERT_TRUE(InterfaceTextKnown("Hints", "Title"));
    ResetAllModules();
    EXPECT_EQ(InterfaceText("Texts", "Title"), u"");
    EXPECT_FALSE(InterfaceTextKnown("Hints", "Title"));
}

} // namespace
