/*
 * Checks how a content file name becomes a path, and how translated text is picked once the file
 * is open. Paths are searched in the mod before the game folder, overlays by language with a
 * fallback, and OpenLocalizedIni joins the main file with its overlays for LocalizeText to read.
 * The order of mods and the current language are shared state and are set before the lookup.
 */
#include "engine/support_folders.h"
#include "game/core/content_paths.h"
#include "tests/support/content_fixtures.h"

#include <gtest/gtest.h>

namespace {

// Works only for paths that begin with GamePath, which is cut off by length without a comparison.
// An empty result, meaning not found, is handled first because substr would throw on it.
std::string Relative(const std::string& path) {
    if (path.empty())
        return "(none)";
    return path.substr(GamePath.size());
}

TEST(ContentPaths, ConfigFileComesFromTheModFirst) {
    ContentFolder game;
    game.Write("Config/Units.Ini", "[A]\n");
    EXPECT_EQ(Relative(ResolveConfigPath("Units.Ini")), "Config\\Units.Ini");
    // The same name is resolved before and after the mod gains its own copy, so only the mod can
    // account for the changed answer.
    game.Write("Mods/Big/Config/Units.Ini", "[A]\n");
    game.UseMods({"Big"});
    EXPECT_EQ(Relative(ResolveConfigPath("Units.Ini")), "Mods\\Big\\Config\\Units.Ini");
    EXPECT_EQ(ResolveConfigPath("Items.Ini"), "");
}

TEST(ContentPaths, OverlayLookupFallsBackByLanguageInModeZero) {
    ContentFolder game;
    game.Write("Config/Eng/X.Eng", "");
    game.Write("Config/Rus/X.Rus", "");
    game.Write("Config/Deu/X.Deu", "");
    struct Case {
        uint8_t language;
        int32_t mode;
        std::string expected;
    };
    // Mode 0 goes on to the fallback language and mode 1 accepts the asked language alone. The
    // extension follows the language that was found: X.Ini asked for in Italian ends at X.Eng.
    const Case cases[] = {
        {LangIta, 0, "Config\\Eng\\X.Eng"},
        {LangUkr, 0, "Config\\Rus\\X.Rus"},
        {LangDeu, 0, "Config\\Deu\\X.Deu"},
        {LangIta, 1, "(none)"},
        {LangUkr, 1, "(none)"},
        {LangBel, 0, "Config\\Rus\\X.Rus"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Relative(ResolveLangConfigPath("X.Ini", c.language, c.mode)), c.expected)
            << int(c.language) << " mode " << c.mode;
}

TEST(ContentPaths, RussianWithoutItsOverlayHasNoFallback) {
    ContentFolder game;
    game.Write("Config/Eng/X.Eng", "");
    // Russian is its own fallback, so the English file is never reached from it.
    EXPECT_EQ(ResolveLangConfigPath("X.Ini", LangRus, 0), "");
    EXPECT_EQ(Relative(ResolveLangConfigPath("X.Ini", LangEng, 0)), "Config\\Eng\\X.Eng");
}

TEST(ContentPaths, AModWithoutOverlaysStillGetsTheGameFolders) {
    ContentFolder game;
    game.Write("Mods/M/Config/Units.Ini", "[A]\nName=Main\n");
    game.Write("Mods/M/Config/Fra/Units.Fra", "[A]\nName=Mod\n");
    game.Write("Config/Eng/Units.Eng", "[A]\nName=Game\n");
    game.UseMods({"M"});
    auto file = OpenLocalizedIni("Units.Ini");
    ASSERT_TRUE(file);
    // Each language is searched on its own: English comes from the game folder although the mod
    // brings a French overlay for the same file.
    EXPECT_TRUE(file->OverlayPresent[LangEng]);
    EXPECT_TRUE(file->OverlayPresent[3]);
    EXPECT_FALSE(file->OverlayPresent[LangRus]);
    EXPECT_EQ(Relative(ResolveLangConfigPath("Units.Ini", 3, 1)), "Mods\\M\\Config\\Fra\\Units.Fra");
    CloseLocalizedIni(*file);
    for (bool present : file->OverlayPresent)
        EXPECT_FALSE(present);
}

TEST(ContentPaths, MissingFileOpensNothing) {
    ContentFolder game;
    EXPECT_FALSE(OpenLocalizedIni("Units.Ini"));
}

TEST(ContentPaths, TextMergeFollowsTheOverlays) {
    ContentFolder game;
    game.Write("Config/B.Ini", "[S1]\nName=Main1\n[S2]\nName=Main2\n[S3]\nName=Main3\n[S4]\nName=Main4\n");
    game.Write("Config/Deu/B.Deu", "[S1]\nName=\n[S3]\nName=Deutsch\n[S4]\nName=\n");
    game.Write("Config/Eng/B.Eng", "[S1]\nName=English\n[S2]\nName=English2\n");
    SetContentLanguage(LangDeu);
    auto file = OpenLocalizedIni("B.Ini");
    ASSERT_TRUE(file);
    struct Case {
        const char* section;
        std::u16string expected;
    };
    const Case cases[] = {
        {"S1", u"English"}, // current overlay's empty value, fallback has the section
        {"S2", u"Main2"},   // current overlay lacks the section: the main text stays
        {"S3", u"Deutsch"},
        {"S4", u""}, // empty in the current overlay, the fallback lacks the section
    };
    for (const Case& c : cases) {
        // ReadWideString takes only a key, so the section has to be selected before the main text
        // is read and handed over as the starting value.
        file->Main.SelectSection(c.section);
        EXPECT_EQ(LocalizeText(*file, c.section, "Name", file->Main.ReadWideString("Name")), c.expected)
            << c.section;
    }
}

TEST(ContentPaths, LanguageKeyFallsBackToEnglishSpellings) {
    TIniFile ini;
    ini.LoadFromText(
        "[A]\nNameDeu=\nNameEng=Hello\n[B]\nName_Eng=Under\n[C]\nNameENG=Upper\nNameeng=lower\n[D]\n"
        "Name=plain\n");
    struct Case {
        const char* section;
        std::u16string expected;
    };
    // In A the empty German value counts as missing. C has two spellings that differ only in case,
    // and the later line supplies the value. D shows that the bare key is not tried, so a caller
    // gets an empty text.
    const Case cases[] = {{"A", u"Hello"}, {"B", u"Under"}, {"C", u"lower"}, {"D", u""}};
    for (const Case& c : cases) {
        ini.SelectSection(c.section);
        EXPECT_EQ(ReadLangKey(ini, "Name", "Deu"), c.expected) << c.section;
    }
}

TEST(ContentPaths, FallbackLanguageIsRussianForTheCyrillicLanguages) {
    for (uint8_t language = 0; language < LanguageCount; ++language) {
        bool cyrillic = language == LangRus || language == LangBel || language == LangUkr;
        EXPECT_EQ(FallbackLanguageOf(language), cyrillic ? LangRus : LangEng) << int(language);
    }
}

} // namespace
