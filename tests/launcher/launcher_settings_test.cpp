/*
 * Checks how the launcher's dialog turns stored options, screen, locale and folder contents into
 * control states, and what it writes back. The tests share one pattern: write the launcher folder
 * and often the user's own options file, start the dialog, act on its controls as a user would,
 * then save and compare the file's text. Files, screen size, locale and adapters are set before
 * Start. Some tests start the dialog repeatedly, and each start replaces the dialog before it,
 * while the user's options file carries over.
 */
#include "tests/launcher/launcher_fixture.h"

#include "platform/win32/code_page.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

namespace {

std::vector<std::string> ResolutionItems(TLauncher& launcher) {
    std::vector<std::string> items;
    for (int32_t i = 0; i < launcher.sComboBoxResolution->Count(); ++i)
        items.push_back(win32::WideToUtf8(launcher.sComboBoxResolution->Item(i)));
    return items;
}

// The keys of section Main in file order.
std::vector<std::string> KeysOf(const std::string& text) {
    // Takes what stands before "=" on each line from the header on; "[Main]\r\nA=1\r\nB=2" gives A
    // and B. Main has to be the last section, because the reading goes on to the end of the text.
    // Without a Main header the result is empty.
    std::vector<std::string> keys;
    size_t start = text.find("[Main]");
    while (start != std::string::npos) {
        const size_t end = text.find('\n', start);
        // The last line may lack a line end; substr with npos then takes the rest. The carriage
        // return left on other lines does no harm, since a key is cut off at "=".
        const std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            keys.push_back(line.substr(0, equals));
        start = end == std::string::npos ? end : end + 1;
    }
    return keys;
}

using LauncherSettings = LauncherFixture;

TEST_F(LauncherSettings, ResolutionsOfA1920By1080Desktop) {
    WriteFolder();
    TLauncher& launcher = Start();
    // The desktop's own size comes first and carries the full screen text; the others follow by
    // falling width and, within one width, by falling height.
    const std::vector<std::string> all = {"1920 x 1080 (full screen)",
                                          "1680 x 1050",
                                          "1600 x 900",
                                          "1440 x 1080",
                                          "1440 x 960",
                                          "1440 x 900",
                                          "1400 x 1050",
                                          "1366 x 768",
                                          "1280 x 1024",
                                          "1280 x 960",
                                          "1280 x 854",
                                          "1280 x 800",
                                          "1280 x 768"};
    EXPECT_EQ(ResolutionItems(launcher), all);
    // The stored 1600 x 900 is selected.
    EXPECT_EQ(launcher.sComboBoxResolution->ItemIndex(), 2);
    EXPECT_EQ(launcher.ChosenWidth, 1600);
    EXPECT_EQ(launcher.ChosenHeight, 900);

    // The click leaves only sizes shaped like the desktop. The match is not exact: 1920 / 1080 and
    // 1600 / 900 are 1.778, while 1366 / 768 is 1.779 and still stays.
    launcher.cbAspectRatio->UserClick();
    EXPECT_EQ(ResolutionItems(launcher),
              (std::vector<std::string>{"1920 x 1080 (full screen)", "1600 x 900", "1366 x 768"}));
    // The choice survives the shorter list, although 1600 x 900 has moved from index 2 to index 1.
    EXPECT_EQ(launcher.ChosenWidth, 1600);
}

TEST_F(LauncherSettings, AStoredSizeTheListLacksSelectsTheDesktop) {
    WriteFolder();
    // Three ways to miss the list: a size larger than the desktop, one that fits the desktop but
    // is not among the entries, and no size at all. Each ends at entry 0, the desktop.
    for (const char* stored : {"2560,1440", "1000,700", ""}) {
        AppData.Write("Velmora_Tarn/Options_Game.ini",
                      std::string("[Main]\r\nScreenResolution=") + stored + "\r\n");
        TLauncher& launcher = Start();
        EXPECT_EQ(launcher.sComboBoxResolution->ItemIndex(), 0) << stored;
        EXPECT_EQ(launcher.ChosenWidth, 1920);
        EXPECT_EQ(launcher.ChosenHeight, 1080);
    }
}

// The options the game ships with choose no size: the first start of the launcher proposes the desktop's
// size, whatever the screen, and the game started without the launcher takes the screen's size too.
TEST_F(LauncherSettings, TheShippedOptionsProposeTheDesktopsSize) {
    std::ifstream in(std::filesystem::path(std::getenv("VELMORA_TEST_DATA")) / "../data/Options_Game.ini",
                     std::ios::binary);
    const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened would leave the text empty; this check stops the test there
    // instead of letting it run on options that are not the shipped ones.
    ASSERT_NE(shipped.find("[Main]"), std::string::npos);
    WriteFolder();
    // Replaces the sample options, whose stored 1600,900 would otherwise be the proposed size.
    Folder.Write("Options_Game.ini", shipped);
    for (auto [width, height] : {std::pair{1920, 1080}, {1366, 768}, {1280, 1024}}) {
        SetScreen(width, height);
        TLauncher& launcher = Start();
        EXPECT_EQ(launcher.sComboBoxResolution->ItemIndex(), 0) << width;
        EXPECT_EQ(launcher.ChosenWidth, width);
        EXPECT_EQ(launcher.ChosenHeight, height);
    }
}

TEST_F(LauncherSettings, ASmallDesktopListsItselfOnly) {
    WriteFolder();
    // This desktop is smaller than every other size the launcher lists on a large screen, so only
    // its own entry remains.
    SetScreen(1024, 768);
    TLauncher& launcher = Start();
    EXPECT_EQ(ResolutionItems(launcher), std::vector<std::string>{"1024 x 768 (full screen)"});
    EXPECT_EQ(launcher.ChosenHeight, 768);
}

TEST_F(LauncherSettings, PickingASizeOrAnAdapterSetsTheChosenSize) {
    WriteFolder();
    TLauncher& launcher = Start();
    // Entry 7 of the list for a 1920 x 1080 desktop is 1366 x 768.
    launcher.sComboBoxResolution->UserSelect(7);
    EXPECT_EQ(launcher.ChosenWidth, 1366);
    EXPECT_EQ(launcher.ChosenHeight, 768);
    // Cleared so that the adapter pick has to set the width again; the 1366 from the pick above
    // would otherwise satisfy the last check by itself.
    launcher.ChosenWidth = 0;
    launcher.sComboBoxVideo->SetEnabled(true);
    launcher.sComboBoxVideo->UserSelect(0);
    EXPECT_EQ(launcher.ChosenWidth, 1366);
}

TEST_F(LauncherSettings, StoredOptionsSetTheControls) {
    WriteFolder();
    // The values vary in spelling on purpose of coverage: "RUS", "yes" and "true" must be
    // understood like "rus", "Yes" and "Yes".
    AppData.Write(
        "Velmora_Tarn/Options_Game.ini",
        "[Main]\r\nGlobal_Language=RUS\r\nRender_ShadowsResolution=4096\r\nRender_AntiAliasing=yes\r\n"
        "Windowed_Mode=No\r\nMusic_Enable=No\r\nNo3Dsound=true\r\nGameStartDelay=1500\r\n");
    TLauncher& launcher = Start();
    EXPECT_EQ(launcher.rgLanguage->ItemIndex(), 1);
    // The interface keeps the locale's language until the user clicks one.
    EXPECT_EQ(launcher.LanguageCode, "Eng");
    EXPECT_TRUE(launcher.cbShadowQuality->Checked());
    EXPECT_TRUE(launcher.cbAntiAliasing->Checked());
    // Two boxes show the reverse of their keys: Windowed_Mode=No ticks cbWindow, and
    // Music_Enable=No ticks cbNoSound.
    EXPECT_TRUE(launcher.cbWindow->Checked());
    EXPECT_TRUE(launcher.cbNoSound->Checked());
    // With the sound off, the 3D sound box is disabled, whatever No3Dsound holds.
    EXPECT_FALSE(launcher.cbNotUse3Dsound->Enabled());
    // The stored 1500 is raised to 2000; a long delay such as 20000 is taken as it stands.
    EXPECT_EQ(StartDelay, 2000);
}

// The captions speak the locale's language at every start, whatever language is stored; the stored
// language ticks its item and is saved back as it was. Only the user's click on an item changes the
// captions. A language without its own captions shows those of its fallback.
TEST_F(LauncherSettings, TheCaptionsFollowTheLocaleAndTheStoredLanguageTicksItsItem) {
    WriteFolder();
    // Written after WriteFolder, which puts the plain sample texts in the same file. The added
    // lines fall into the Launcher section, the only one in the sample.
    Folder.Write("Config/Texts.ini", SampleTexts() + "cbAntiAliasing_Eng=Anti-aliasing\r\n"
                                                     "cbAntiAliasing_Rus=\xD0\xA1\xD0\xB3\r\n"
                                                     "PseudoFullScreen_Rus=(\xD0\xB2\xD0\xB5)\r\n"
                                                     "MessageNoSound_Rus=\xD0\x91\r\n");
    // Without a sound device the memo holds one message, which lets the loop check the language of
    // messages as well as captions.
    NoSoundDevice();
    struct Case {
        const char* Locale;
        const char* Stored;
        int32_t Item;
        const char* Code;
        bool Russian;
    };
    // Item follows the stored language, Code the locale. The be_BY row shows a fallback: the code
    // is Bel, but the captions are Russian because the texts have no Belarusian ones. In the de_DE
    // row German falls back to English in the same way.
    const Case cases[] = {{"en_US.UTF-8", "rus", 1, "Eng", false}, {"en_US.UTF-8", "bel", 3, "Eng", false},
                          {"ru_RU.UTF-8", "deu", 2, "Rus", true},  {"ru_RU.UTF-8", "eng", 0, "Rus", true},
                          {"be_BY.UTF-8", "eng", 0, "Bel", true},  {"de_DE.UTF-8", "rus", 1, "Deu", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Locale) + " " + c.Stored);
        SetLocale(c.Locale);
        AppData.Write("Velmora_Tarn/Options_Game.ini", std::string("[Main]\r\nGlobal_Language=") + c.Stored +
                                                           "\r\nScreenResolution=1600,900\r\n");
        // The second start reads the file the first one saved, so a save that swapped the stored
        // language for the locale's would show up there.
        for (int start = 0; start < 2; ++start) {
            TLauncher& launcher = Start();
            EXPECT_EQ(launcher.rgLanguage->ItemIndex(), c.Item);
            EXPECT_EQ(launcher.LanguageCode, c.Code);
            if (c.Russian) {
                EXPECT_EQ(launcher.bbRun->Caption(), u"\u041D\u0430\u0447\u0430\u0442\u044C");
                EXPECT_EQ(launcher.cbAntiAliasing->Caption(), u"\u0421\u0433");
                EXPECT_EQ(launcher.sComboBoxResolution->Item(0), u"1920 x 1080 (\u0432\u0435)");
                EXPECT_EQ(MemoLines(), std::vector<std::string>{"\xD0\x91"});
            } else {
                EXPECT_EQ(launcher.bbRun->Caption(), u"Game start");
                EXPECT_EQ(launcher.cbAntiAliasing->Caption(), u"Anti-aliasing");
                EXPECT_EQ(launcher.sComboBoxResolution->Item(0), u"1920 x 1080 (full screen)");
                EXPECT_EQ(MemoLines(), std::vector<std::string>{"No sound"});
            }
            // The stored size is kept, not replaced by the list's first entry.
            EXPECT_EQ(launcher.ChosenWidth, 1600);
            EXPECT_EQ(launcher.ChosenHeight, 900);
            ASSERT_TRUE(launcher.SaveSettings());
            EXPECT_NE(UserOptions().find(std::string("Global_Language=") + c.Stored + "\r\n"),
                      std::string::npos)
                << UserOptions();
        }
    }

    // The user's click on a language gives its captions and is stored.
    SetLocale("en_US.UTF-8");
    AppData.Write("Velmora_Tarn/Options_Game.ini", "[Main]\r\nGlobal_Language=eng\r\n");
    TLauncher& launcher = Start();
    ASSERT_EQ(launcher.bbRun->Caption(), u"Game start");
    launcher.rgLanguage->UserClick(1);
    EXPECT_EQ(launcher.LanguageCode, "Rus");
    // The charset changes together with the captions, on the form and on the button alike.
    EXPECT_EQ(launcher.FontCharset(), 204);
    EXPECT_EQ(launcher.bbRun->FontCharset(), 204);
    EXPECT_EQ(launcher.bbRun->Caption(), u"\u041D\u0430\u0447\u0430\u0442\u044C");
    EXPECT_EQ(launcher.cbAntiAliasing->Caption(), u"\u0421\u0433");
    ASSERT_TRUE(launcher.SaveSettings());
    // The file gets the item's own spelling, "rus", although LanguageCode reads "Rus".
    EXPECT_NE(UserOptions().find("Global_Language=rus\r\n"), std::string::npos) << UserOptions();
}

TEST_F(LauncherSettings, SaveWritesTheKeysInOrder) {
    WriteFolder();
    // An empty Main section makes the order of the keys the order in which the save adds them, not
    // that of a stored file.
    AppData.Write("Velmora_Tarn/Options_Game.ini", "[Main]\r\n");
    TLauncher& launcher = Start();
    launcher.cbShadowQuality->UserClick();
    launcher.cbAntiAliasing->UserClick();
    ASSERT_TRUE(launcher.SaveSettings());
    const std::string saved = UserOptions();
    EXPECT_EQ(KeysOf(saved),
              (std::vector<std::string>{"Global_Language", "Render_AntiAliasing", "Render_SystemCursor",
                                        "Render_ShadowsResolution", "Render_DisableShadowOnMap",
                                        "Render_UseLowTextures", "Windowed_Mode", "AutoLoad", "Music_Enable",
                                        "No3Dsound", "ScreenResolution", "UsedVideo", "Render_Adapter"}));
    // Ticking the shadow box stores 2048. Render_DisableShadowOnMap and Render_UseLowTextures,
    // which stand between the two texts compared here, are checked for their place only.
    EXPECT_NE(saved.find("Global_Language=eng\r\nRender_AntiAliasing=Yes\r\nRender_SystemCursor=No\r\n"
                         "Render_ShadowsResolution=2048\r\n"),
              std::string::npos)
        << saved;
    // No size was stored, so the desktop's 1920,1080 is written. The text ends without a line end
    // because Render_Adapter is the last key.
    EXPECT_NE(saved.find("Windowed_Mode=Yes\r\nAutoLoad=No\r\nMusic_Enable=No\r\nNo3Dsound=No\r\n"
                         "ScreenResolution=1920,1080\r\nUsedVideo=0\r\nRender_Adapter=0"),
              std::string::npos)
        << saved;
}

// Options without the section "Main" hold no options: they are made again from the defaults (the
// messages box says so) and Game start saves them, instead of doing nothing.
TEST_F(LauncherSettings, OptionsWithoutSectionMainAreMadeAgainAndSaved) {
    WriteFolder();
    const std::string stored = "[Other]\r\nKey=1\r\n";
    AppData.Write("Velmora_Tarn/Options_Game.ini", stored);
    TLauncher& launcher = Start();
    EXPECT_EQ(MemoLines(), std::vector<std::string>{"Options made again"});
    EXPECT_TRUE(launcher.SaveSettings());
    EXPECT_NE(UserOptions().find("[Main]\r\nGlobal_Language=eng\r\n"), std::string::npos);
    // The stored document is replaced as a whole, not merged with the defaults, so its other
    // section is gone.
    EXPECT_EQ(UserOptions().find("[Other]"), std::string::npos);
}

// What the user did not touch survives a save: long shadow sizes, mod lists, other languages.
TEST_F(LauncherSettings, SaveKeepsWhatTheUserDidNotChange) {
    WriteFolder();
    // Each value is one the controls cannot express: pol has no item in the language group, the
    // ticked shadow box alone would give 2048, and neither mod has a folder here. Writing the
    // controls' states blindly would lose them.
    const std::string stored = "[Main]\r\nGlobal_Language=pol\r\nRender_ShadowsResolution=4096\r\n"
                               "ModName=first,second\r\nRender_Adapter=0\r\n";
    AppData.Write("Velmora_Tarn/Options_Game.ini", stored);
    TLauncher& launcher = Start();
    ASSERT_TRUE(launcher.SaveSettings());
    const std::string saved = UserOptions();
    EXPECT_NE(saved.find("Global_Language=pol\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Render_ShadowsResolution=4096\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("ModName=first,second\r\n"), std::string::npos) << saved;
}

TEST_F(LauncherSettings, SaveWritesWhatTheUserChanged) {
    WriteFolder();
    // A file inside the folder is enough to make Alpha a mod, which the list then shows at index
    // 1.
    Folder.Write("Mods/Alpha/x", "x");
    // The adapters are named before Start, so that the video box has a second entry to pick.
    Session->AdapterDescriptions = {"First card", "Second card"};
    AppData.Write("Velmora_Tarn/Options_Game.ini",
                  "[Main]\r\nGlobal_Language=pol\r\nRender_ShadowsResolution=4096\r\n"
                  "ModName=first,second\r\nRender_Adapter=0\r\n");
    TLauncher& launcher = Start();
    launcher.rgLanguage->UserClick(5);
    // The stored 4096 starts the box ticked, so this click clears it and the save writes 1024.
    launcher.cbShadowQuality->UserClick();
    launcher.ListBoxMod->SetItemIndex(1);
    launcher.sComboBoxVideo->UserSelect(1);
    ASSERT_TRUE(launcher.SaveSettings());
    const std::string saved = UserOptions();
    EXPECT_NE(saved.find("Global_Language=Ita\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Render_ShadowsResolution=1024\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("ModName=Alpha\r\n"), std::string::npos) << saved;
    // One pick in the video box changes two keys, Render_Adapter and UsedVideo.
    EXPECT_NE(saved.find("Render_Adapter=1\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("UsedVideo=1"), std::string::npos) << saved;
}

// The game folder has the Japanese fonts and not the Chinese ones: Chinese is not offered, the items
// after it still store their own language, and a stored Chinese becomes the language the user sees.
TEST_F(LauncherSettings, OnlyLanguagesTheGameFolderCanShowAreOffered) {
    WriteFolder();
    // The files hold a single letter: being present is what makes Japanese available, not their
    // contents.
    for (const char* file : {"Candara_11px_white.ini", "Candara_13px_white.ini", "Candara_15px_white.ini",
                             "Candara_17px_white.ini", "Candara_19px_white.ini", "Candara_21px_white.ini",
                             "Candara_23px_white.ini", "Candara_23px_stroke.ini", "Candara_25px_white.ini",
                             "Candara_30px_white.ini", "Arial_9px_numbers.ini"})
        Folder.Write(std::string("Interface/Common/Fonts_Japan/") + file, "x");
    AppData.Write("Velmora_Tarn/Options_Game.ini", "[Main]\r\nGlobal_Language=Chs\r\n");
    TLauncher& launcher = Start();
    // Nine languages stand in the texts; without Chinese eight are left, and Japanese moves from
    // item 8 to item 7.
    ASSERT_EQ(launcher.rgLanguage->Count(), 8);
    EXPECT_EQ(win32::WideToUtf8(launcher.rgLanguage->Item(6)), "Espanol");
    EXPECT_EQ(win32::WideToUtf8(launcher.rgLanguage->Item(7)), "Japanese");
    // Chs is a language the launcher knows but does not offer here, so the first item is ticked
    // and the save stores eng. An unlisted code such as pol is kept instead.
    EXPECT_EQ(launcher.rgLanguage->ItemIndex(), 0);
    ASSERT_TRUE(launcher.SaveSettings());
    EXPECT_NE(UserOptions().find("Global_Language=eng\r\n"), std::string::npos) << UserOptions();

    // This start reads the eng saved just above, and the first dialog is gone once it returns.
    TLauncher& again = Start();
    // In the full list item 7 is Chinese; here it has to give Jap, so the code must come from the
    // language and not from the item's number.
    again.rgLanguage->UserClick(7);
    EXPECT_EQ(again.LanguageCode, "Jap");
    // The captions follow the language by its own place in the texts, not by the item's.
    EXPECT_EQ(win32::WideToUtf8(again.rgLanguage->Item(7)), "Japanese");
    ASSERT_TRUE(again.SaveSettings());
    EXPECT_NE(UserOptions().find("Global_Language=Jap\r\n"), std::string::npos) << UserOptions();
}

TEST_F(LauncherSettings, ExitLeavesTheOptionsFileByteIdentical) {
    WriteFolder();
    const std::string stored =
        "; mine\r\n[Main]\r\nRender_AntiAliasing=no  \r\nScreenResolution=1600,900\r\n";
    AppData.Write("Velmora_Tarn/Options_Game.ini", stored);
    TLauncher& launcher = Start();
    launcher.cbAntiAliasing->UserClick();
    launcher.sComboBoxResolution->UserSelect(1);
    // Both controls were changed before this, yet leaving through Exit saves nothing; only the
    // file's exact bytes can prove that.
    launcher.bbExit->Click();
    EXPECT_TRUE(launcher.Closed());
    EXPECT_EQ(UserOptions(), stored);
}

} // namespace
