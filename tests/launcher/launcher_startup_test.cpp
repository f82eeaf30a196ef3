/*
 * Pins down what the launcher settles while it starts: language, captions, desktop size, warnings,
 * options, mods and adapters. Two tests call plain functions with tables of values; the others go
 * through LauncherFixture. These prepare the folders, the locale, the screen or the graphics
 * session first, because the start reads them, and then look at the controls and the memo. Where a
 * loop calls Start() for each case, the checks must use the launcher of the latest call.
 */
#include "tests/launcher/launcher_fixture.h"

#include "platform/win32/code_page.h"

#include <array>

namespace {

std::string Utf8(const std::u16string& text) {
    return win32::WideToUtf8(text);
}

// An identifier holds the primary language in its low 10 bits and the sublanguage above them.
// 0x1407 is language 7 with sublanguage 5 and gives "Deu", while 0x1807, sublanguage 6, gives
// "Eng"; a known primary language alone is not enough.
TEST(LauncherLocale, LocaleIdentifiersGiveTheirLanguageCodes) {
    struct Case {
        uint32_t Lcid;
        const char* Code;
    };
    const Case cases[] = {
        {0x0407, "Deu"}, {0x0807, "Deu"}, {0x0C07, "Deu"}, {0x1007, "Deu"}, {0x1407, "Deu"}, {0x1807, "Eng"},
        {0x040C, "Fra"}, {0x3C0C, "Fra"}, {0xE40C, "Fra"}, {0x400C, "Eng"}, {0x0419, "Rus"}, {0x0819, "Rus"},
        {0x0422, "Rus"}, {0x0423, "Bel"}, {0x0410, "Eng"}, {0x0804, "Eng"}, {0x0411, "Eng"}, {0x0409, "Eng"},
        {0x5C0A, "Eng"}, {0x000A, "Eng"}, {0x0000, "Eng"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanguageFromLocale(c.Lcid), c.Code) << std::hex << c.Lcid;
    // Steps of 0x0400 run through the sublanguages 1 to 22: 0x5400 / 0x0400 + 1 = 22. The
    // neighbours on both sides, 0x000A and 0x5C0A, stand in the table above as "Eng".
    int spanish = 0;
    for (uint32_t lcid = 0x040A; lcid <= 0x580A; lcid += 0x0400) {
        EXPECT_EQ(LanguageFromLocale(lcid), "Spa") << std::hex << lcid;
        ++spanish;
    }
    EXPECT_EQ(spanish, 22);
}

TEST(LauncherDesktop, LogPixelsScalesTheReportedScreen) {
    struct Case {
        int32_t LogPixels, Width, Height, ExpectedWidth, ExpectedHeight;
    };
    // Each side is multiplied by LogPixels / 96 and the fraction is dropped: 1281 * 144 / 96 =
    // 1921.5 gives 1921. At 96 the size passes unchanged.
    const Case cases[] = {
        {120, 1536, 864, 1920, 1080}, {96, 1279, 767, 1279, 767}, {144, 1281, 721, 1921, 1081}};
    for (const Case& c : cases) {
        int32_t width = 0;
        int32_t height = 0;
        ScaleDesktopSize(c.LogPixels, c.Width, c.Height, width, height);
        EXPECT_EQ(width, c.ExpectedWidth);
        EXPECT_EQ(height, c.ExpectedHeight);
    }
}

using LauncherStartup = LauncherFixture;

TEST_F(LauncherStartup, KeysFallBackFromBelarusianToRussianToEnglish) {
    // The names differ in where their chain ends: A has a key at each step, B starts at Russian, C
    // has only English, and D exists only in a language outside the Belarusian chain.
    Folder.Write("Config/Texts.ini",
                 "[Launcher]\r\nA_Bel=a bel\r\nA_Rus=a rus\r\nA_Eng=a eng\r\nB_Rus=b rus\r\n"
                 "B_Eng=b eng\r\nC_Eng=c eng\r\nD_Deu=d deu\r\n");
    SetLocale("be_BY.UTF-8");
    TLauncher& launcher = Start();
    ASSERT_EQ(launcher.LanguageCode, "Bel");
    struct Case {
        const char* Code;
        const char* Name;
        const char* Key;
    };
    // "Deu" goes straight to English, so B gives B_Eng although B_Rus exists, while "Ukr" takes
    // the Russian step. A name without a key in its chain gives an empty key.
    const Case cases[] = {
        {"Bel", "A", "A_Bel"}, {"Bel", "B", "B_Rus"}, {"Bel", "C", "C_Eng"}, {"Bel", "D", ""},
        {"Ukr", "A", "A_Rus"}, {"Deu", "B", "B_Eng"}, {"Deu", "D", "D_Deu"}, {"Fra", "E", ""},
    };
    for (const Case& c : cases) {
        launcher.LanguageCode = c.Code;
        EXPECT_EQ(launcher.LocalizedKey(c.Name), c.Key) << c.Code << " " << c.Name;
    }
    // The loop leaves "Fra" behind, so the code is put back before Text is tried. An empty key
    // must give an empty text.
    launcher.LanguageCode = "Bel";
    EXPECT_EQ(Utf8(launcher.Text("B")), "b rus");
    EXPECT_EQ(Utf8(launcher.Text("D")), "");
}

TEST_F(LauncherStartup, CaptionsComeFromTheTextsAndFollowALanguageClick) {
    WriteFolder();
    TLauncher& launcher = Start();
    EXPECT_EQ(Utf8(launcher.bbRun->Caption()), "Game start");
    EXPECT_EQ(Utf8(launcher.LabelVer->Caption()), "1.0");
    EXPECT_EQ(Utf8(launcher.Caption()), "Tales of Velmora - Launcher");
    EXPECT_EQ(launcher.rgLanguage->ItemIndex(), 0);
    // bbExit has no Russian text: it falls back to English.
    launcher.rgLanguage->UserClick(1);
    // One click changes the code, the character set and the captions of the open launcher, without
    // a new Start().
    EXPECT_EQ(launcher.LanguageCode, "Rus");
    EXPECT_EQ(launcher.FontCharset(), 204);
    EXPECT_EQ(launcher.bbRun->Caption(), u"\u041D\u0430\u0447\u0430\u0442\u044C");
    EXPECT_EQ(Utf8(launcher.bbExit->Caption()), "Exit");
}

// SetItemIndex moves the selection but does not run the click handler, so the language code keeps
// its value from the start.
TEST_F(LauncherStartup, SelectingALanguageFromCodeRunsNoClick) {
    WriteFolder();
    TLauncher& launcher = Start();
    launcher.rgLanguage->SetItemIndex(1);
    EXPECT_EQ(launcher.LanguageCode, "Eng");
}

TEST_F(LauncherStartup, AShortLanguageValueDropsTheTrailingItems) {
    WriteFolder();
    // The first value is the caption of the group and the rest are its items, so four values leave
    // three items. There is no German key, so the English one serves here.
    Folder.Write("Config/Texts.ini", "[Launcher]\r\nrgLanguage_Eng=Sprache,English,Russian,Deutsch\r\n");
    // With no language stored in the options the locale decides, and de_DE selects item 2.
    Folder.Write("Options_Game.ini", "[Main]\r\n");
    SetLocale("de_DE.UTF-8");
    TLauncher& launcher = Start();
    ASSERT_EQ(launcher.rgLanguage->Count(), 3);
    EXPECT_EQ(Utf8(launcher.rgLanguage->Caption()), "Sprache");
    EXPECT_EQ(Utf8(launcher.rgLanguage->Item(2)), "Deutsch");
    EXPECT_EQ(launcher.rgLanguage->ItemIndex(), 2);
}

TEST_F(LauncherStartup, ControlsAreDisabledOnlyWithoutTheGameOrTheDefaultOptions) {
    struct Case {
        bool Game, Options, Enabled;
    };
    for (const Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        // Each case gets two fresh folders and a launcher built by hand, so that a file left by
        // one case cannot enable the controls of the next.
        TempDir folder;
        TempDir appData;
        if (c.Game)
            folder.Write("Velmora_Tarn", "x");
        if (c.Options)
            folder.Write("Options_Game.ini", SampleOptions());
        TLauncherStart start{folder.Folder(), {}, appData.Path().string()};
        TLauncher launcher(start);
        launcher.MainForm = false;
        InvalidatePathCache();
        launcher.FormCreate();
        // The casts give the braced list one element type; the loop could not deduce it from
        // pointers to different controls.
        for (vcl::TControl* control :
             {static_cast<vcl::TControl*>(launcher.bbRun), static_cast<vcl::TControl*>(launcher.rgLanguage),
              static_cast<vcl::TControl*>(launcher.GroupBoxGraph),
              static_cast<vcl::TControl*>(launcher.cbNoSound),
              static_cast<vcl::TControl*>(launcher.sComboBoxResolution),
              static_cast<vcl::TControl*>(launcher.LabelrunOn)})
            EXPECT_EQ(control->Enabled(), c.Enabled) << control->Name() << " game " << c.Game;
        // Exit stays usable in all three cases, so that the player can still close a launcher that
        // cannot start the game.
        EXPECT_TRUE(launcher.bbExit->Enabled());
        // Without any copy of the options nothing is written to the user folder.
        EXPECT_EQ(IsFilePresent(appData.Folder() + "Velmora_Tarn/Options_Game.ini"), c.Options);
    }
}

TEST_F(LauncherStartup, TheFirstArgumentNamesTheGameOnlyWhenItIsAFileOfTheFolder) {
    WriteFolder();
    Folder.Write("Other_Game", "x");
    struct Case {
        std::vector<std::string> Arguments;
        const char* Game;
    };
    // Other_Game is taken because it was written to the folder above. A missing file, a path that
    // climbs out and an empty argument list each give the default name.
    const Case cases[] = {{{"Other_Game"}, "Other_Game"},
                          {{"Missing"}, "Velmora_Tarn"},
                          {{"../Other_Game"}, "Velmora_Tarn"},
                          {{"Config"}, "Velmora_Tarn"},
                          {{}, "Velmora_Tarn"}};
    for (const Case& c : cases) {
        Start(c.Arguments);
        EXPECT_EQ(Launcher->GameFileName, c.Game);
    }
}

TEST_F(LauncherStartup, VideoMemoryBelow450MegabytesWarnsWithTheMegabytes) {
    WriteFolder();
    struct Case {
        uint32_t Megabytes;
        std::vector<std::string> Lines;
    };
    const Case cases[] = {{449, {"Only 449 MB (449 MB)"}}, {450, {}}};
    for (const Case& c : cases) {
        // The extra 1000 bytes show that the division rounds down: 449 MB and 1000 bytes are still
        // reported as 449. At 450 the warning is gone.
        Session->AvailableTextureMem = c.Megabytes * 1024u * 1024u + 1000u;
        Start();
        EXPECT_EQ(MemoLines(), c.Lines) << c.Megabytes;
        EXPECT_EQ(Launcher->GroupBoxMessage->Visible(), !c.Lines.empty());
        EXPECT_EQ(Launcher->Memo->FontColor(), c.Lines.empty() ? 0xC0C0C0u : 255u);
    }
}

TEST_F(LauncherStartup, ASmallDesktopWarnsForWidthAndHeightButKeepsTheGameStart) {
    WriteFolder();
    struct Case {
        int32_t Width, Height;
        std::vector<std::string> Lines;
    };
    // 1280 x 768 is the smallest desktop without a warning. The sides are judged separately, so
    // 1279 x 900 gives the width line alone.
    const Case cases[] = {
        {1280, 768, {}}, {1279, 767, {"Width 1279", "Height 767"}}, {1279, 900, {"Width 1279"}}};
    for (const Case& c : cases) {
        SetScreen(c.Width, c.Height);
        Start();
        EXPECT_EQ(MemoLines(), c.Lines);
        EXPECT_TRUE(Launcher->bbRun->Enabled());
        // Game start only changes its colour to 255, which is red in a VCL colour; the editor
        // button is the one that gets disabled.
        EXPECT_EQ(Launcher->bbRun->FontColor(), c.Lines.empty() ? 0xC0C0C0u : 255u);
        EXPECT_EQ(Launcher->bbEditor->Enabled(), c.Lines.empty());
        // The button row lies under the message box.
        if (!c.Lines.empty()) {
            EXPECT_EQ(Launcher->bbRun->Top(), Launcher->GroupBoxMessage->Bottom() + 5);
        }
        // This holds with and without the message box, so the window height has to be set after
        // the button row has found its place.
        EXPECT_EQ(Launcher->ClientHeight(), Launcher->bbRun->Bottom() + 4);
    }
}

TEST_F(LauncherStartup, TheStartUpMessagesFollowALanguageClick) {
    WriteFolder();
    // The English height text has two # marks and the Russian one has a single mark. Both marks
    // must take the number: "Height # (#)" becomes "Height 600 (600)".
    Folder.Write("Config/Texts.ini",
                 "[Launcher]\r\n"
                 "rgLanguage_Eng=Language,English,Russian\r\n"
                 "MessageNoSound_Eng=No sound\r\nMessageNoSound_Rus=\xD0\x97\xD0\xB2\xD1\x83\xD0\xBA\r\n"
                 "MessageMinWidth_Eng=Width #\r\nMessageMinWidth_Rus=\xD0\xA8\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBD"
                 "\xD0\xB0 #\r\n"
                 "MessageMinHeight_Eng=Height # (#)\r\nMessageMinHeight_Rus=\xD0\x92\xD1\x8B\xD1\x81\xD0\xBE"
                 "\xD1\x82\xD0\xB0 #\r\n");
    NoSoundDevice();
    SetScreen(1024, 600);
    TLauncher& launcher = Start();
    const std::vector<std::string> english = {"No sound", "Width 1024", "Height 600 (600)"};
    ASSERT_EQ(MemoLines(), english);
    struct Case {
        int32_t Item;
        std::vector<std::string> Lines;
    };
    // Item 0 comes last to show that the lines are built anew with the same numbers: back in
    // English the memo must equal its first state, with nothing appended.
    const Case cases[] = {
        {1,
         {"\xD0\x97\xD0\xB2\xD1\x83\xD0\xBA", "\xD0\xA8\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBD\xD0\xB0 1024",
          "\xD0\x92\xD1\x8B\xD1\x81\xD0\xBE\xD1\x82\xD0\xB0 600"}},
        {0, english},
    };
    for (const Case& c : cases) {
        launcher.rgLanguage->UserClick(c.Item);
        EXPECT_EQ(MemoLines(), c.Lines) << "item " << c.Item;
        EXPECT_EQ(launcher.Memo->FontColor(), 255u) << "item " << c.Item;
        EXPECT_TRUE(launcher.GroupBoxMessage->Visible());
    }
}

TEST_F(LauncherStartup, AFailedSoundProbeChecksNoSoundAndLeavesTheMemoColour) {
    WriteFolder();
    NoSoundDevice();
    TLauncher& launcher = Start();
    EXPECT_EQ(MemoLines(), std::vector<std::string>{"No sound"});
    EXPECT_TRUE(launcher.cbNoSound->Checked());
    EXPECT_FALSE(launcher.cbNotUse3Dsound->Enabled());
    // Missing sound shows the box but is not coloured as a warning, unlike a failed graphics
    // probe, which turns the memo to 255.
    EXPECT_EQ(launcher.Memo->FontColor(), 0xC0C0C0u);
    EXPECT_TRUE(launcher.GroupBoxMessage->Visible());
    EXPECT_EQ(ErrorLog, "");
}

TEST_F(LauncherStartup, AFailedGraphicsProbeReportsAndGoesOn) {
    WriteFolder();
    // The failure must cost no more than a line in the memo: the launcher is still shown and
    // ErrorLog stays empty.
    Session->FailCall("CreateDevice", static_cast<win32::HRESULT>(0x8876086Cu), 100);
    TLauncher& launcher = Start();
    EXPECT_EQ(MemoLines(), std::vector<std::string>{"No graphics"});
    EXPECT_EQ(launcher.Memo->FontColor(), 255u);
    EXPECT_EQ(ErrorLog, "");
    EXPECT_TRUE(launcher.Visible());
}

TEST_F(LauncherStartup, AdaptersFillTheRunOnListAndTheStoredOneIsSelected) {
    WriteFolder();
    Session->AdapterDescriptions = {"First card", "Second card"};
    // UsedVideo counts from 0, so 1 selects "Second card". The user folder has no options yet, so
    // the start takes them from this default file.
    Folder.Write("Options_Game.ini", "[Main]\r\nUsedVideo=1\r\n");
    TLauncher& launcher = Start();
    ASSERT_EQ(launcher.sComboBoxVideo->Count(), 2);
    EXPECT_EQ(Utf8(launcher.sComboBoxVideo->Item(1)), "Second card");
    EXPECT_EQ(launcher.sComboBoxVideo->ItemIndex(), 1);
    EXPECT_TRUE(launcher.sComboBoxVideo->Enabled());
    EXPECT_EQ(launcher.sComboBoxVideo->Left(),
              launcher.LabelrunOn->Left() + launcher.LabelrunOn->Width() + 5);
}

TEST_F(LauncherStartup, ModsAreListedAfterTheDefaultGameAndTheStoredOneSelected) {
    WriteFolder();
    // Files and folders both count as mods, but a name with a leading dot does not: with the main
    // game in front, the list has three entries.
    Folder.Write("Mods/beta/readme.txt", "x");
    Folder.Write("Mods/Alpha.pak", "x");
    Folder.Write("Mods/.hidden", "x");
    struct Case {
        const char* Stored;
        int32_t Index;
    };
    // The stored name is compared with its case: "beta" finds item 2, while "BETA" finds nothing
    // and falls back to item 0, as an empty name does.
    for (const Case c : {Case{"beta", 2}, Case{"BETA", 0}, Case{"", 0}}) {
        Folder.Write("Options_Game.ini", std::string("[Main]\r\nModName=") + c.Stored + "\r\n");
        // From the second pass on the user folder has its own copy of the options, which the
        // defaults do not replace, so the name has to be written there too.
        AppData.Write("Velmora_Tarn/Options_Game.ini", std::string("[Main]\r\nModName=") + c.Stored + "\r\n");
        TLauncher& launcher = Start();
        ASSERT_EQ(launcher.ListBoxMod->Count(), 3);
        EXPECT_EQ(Utf8(launcher.ListBoxMod->Item(0)), "Main game");
        EXPECT_EQ(Utf8(launcher.ListBoxMod->Item(1)), "Alpha.pak");
        EXPECT_EQ(launcher.ListBoxMod->ItemIndex(), c.Index) << c.Stored;
    }
}

TEST_F(LauncherStartup, AFirstRunCopiesTheDefaultOptionsIntoANewUserFolder) {
    WriteFolder();
    Start();
    EXPECT_NE(UserOptions().find("[Main]\r\nGlobal_Language=eng\r\n"), std::string::npos);
    EXPECT_EQ(StartDelay, 3000);
}

// A user's copy without the "Main" section (empty or random bytes) is made again from the default
// options, and the messages box says so; Game start then saves the options and starts.
TEST_F(LauncherStartup, OptionsWithoutTheirSectionAreMadeAgainFromTheDefaults) {
    for (const std::string& damaged : {std::string(), std::string("\x8f\x01\xfe random\r\nKey=1\r\n")}) {
        // The damaged bytes may not be printable, so a failure names its case by length, 0 for the
        // empty file.
        SCOPED_TRACE(damaged.size());
        WriteFolder();
        // Each pass has to damage the copy again, since the start of the pass before repaired it.
        AppData.Write("Velmora_Tarn/Options_Game.ini", damaged);
        TLauncher& launcher = Start();
        EXPECT_NE(UserOptions().find("[Main]\r\nGlobal_Language=eng\r\n"), std::string::npos);
        EXPECT_EQ(MemoLines(), std::vector<std::string>{"Options made again"});
        // Saving must work on the remade copy and keep the section; without it the next start
        // would throw the saved options away again.
        EXPECT_TRUE(launcher.SaveSettings());
        EXPECT_NE(UserOptions().find("[Main]"), std::string::npos);
    }
}

TEST_F(LauncherStartup, AMissingRunLogIsReported) {
    WriteFolder();
    // A file where the log folder should be.
    AppData.Write("Velmora_Launcher_Tarn", "x");
    // The file blocks a folder of the same name, so the log cannot be opened. This call has to
    // come before Start(), which then puts the failure in the memo.
    EXPECT_FALSE(RunLogStartup(AppData.Path().string(), "Velmora_Launcher_Tarn"));
    Start();
    EXPECT_EQ(MemoLines(), std::vector<std::string>{"No log"});
}

} // namespace
