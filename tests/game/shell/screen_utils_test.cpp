// The shared screen utilities: formation rows, replace-all, scenario names, the difficulty, the start
// file's deletion, the options defaults, labels, the selected personage and the menu background.
#include "engine/ini_file.h"
#include "engine/support_folders.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/game_texts.h"
#include "game/core/personage.h"
#include "game/shell/game_start.h"
#include "game/shell/screen_utils.h"
#include "game/shell/shell_services.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_label.h"
#include "gui/gui_processor.h"
#include "platform/win32/code_page.h"
#include "render/render_glue.h"
#include "tests/support/screen_driver.h"
#include "tests/support/temp_dir.h"
#include "tools/worlds/campaign_map_fake.h"
#include "tools/writers/image_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Checks the helpers that several screens share, mostly by running a table of inputs and expected
// results through one function. Some helpers take no such inputs but work on global paths,
// options, texts and services. Their tests point the paths at a temporary folder, call the helper
// and look at the globals or the files it leaves. Those globals outlive a test, so each test or
// its fixture restores or resets what it changed.
TEST(ScreenUtils, PanelSlotRows) {
    // Both ends of each row are tried: slots 0 to 4 are row 1, 5 to 8 row 2 and 9 to 11 row 3. Row
    // 0 is the answer for a slot outside that range.
    for (auto [slot, row] : {std::pair{0, 1}, {4, 1}, {5, 2}, {8, 2}, {9, 3}, {11, 3}, {12, 0}, {-1, 0}})
        EXPECT_EQ(PanelSlotRow(slot), row) << slot;
}

TEST(ScreenUtils, ReplaceTextAllCases) {
    struct Case {
        std::u16string Text, Find, Replacement, Result;
    };
    // In the first case the search text and its replacement differ only in case, and the text is
    // left alone: replacing would have given "aXbXc". Elsewhere case is ignored in finding, so
    // removing "x" from "axbXc" takes out both letters.
    for (const Case& c : {
             Case{u"axbXc", u"x", u"X", u"axbXc"}, // the same text in another case
             Case{u"axbXc", u"x", u"", u"abc"},    // removed, any case
             Case{u"Hello hello", u"HELLO", u"bye", u"bye bye"},
             Case{u"aa", u"a", u"aa", u"aaaa"},                  // the search goes on after the insertion
             Case{u"abc", u"", u"z", u"abc"},                    // an empty find changes nothing
             Case{u"Привет привет", u"ПРИВЕТ", u"ok", u"ok ok"}, // Cyrillic without regard to case
             Case{u"", u"x", u"y", u""},
         })
        EXPECT_EQ(ReplaceTextAll(c.Text, c.Find, c.Replacement), c.Result);
}

// The name can come from the story's title, the argument or the scenario list, and the fixture
// gives the tests control of the two that are global. The title is cleared before and after
// because it wins over the others, so a leftover one would decide every result.
class ScenarioNameTest : public ::testing::Test {
protected:
    void SetUp() override {
        MapStoryHeader.Title.clear();
        entry.clear();
        // The lambda captures nothing and reads the static entry when it is called, so a test can
        // change the entry after SetUp.
        ShellServices.ScenarioListEntry = [] { return entry; };
    }
    void TearDown() override {
        ResetShellServices();
        MapStoryHeader.Title.clear();
    }
    static std::u16string entry;
};
std::u16string ScenarioNameTest::entry;

// The title is taken first, then the argument if it is longer than one letter, then the list's
// entry. The ending goes only if exactly three letters follow the first dot: "Valley.ToV" becomes
// "Valley", while "A.b.cde" has "b.cde" after its first dot and stays whole.
TEST_F(ScenarioNameTest, TheFirstNameThatQualifiesWithoutAThreeLetterExtension) {
    struct Case {
        std::u16string Title, Name, Entry, Result;
    };
    for (const Case& c : {
             Case{u"", u"", u"Valley.ToV", u"Valley"}, Case{u"", u"", u"Map.backup", u"Map.backup"},
             Case{u"", u"x", u"Lake.abc", u"Lake"}, // a one-letter name does not qualify
             Case{u"", u"Given.sav", u"Lake.abc", u"Given"}, Case{u"", u"Долина", u"Lake", u"Долина"},
             Case{u"Title.one", u"Given", u"Lake", u"Title"},
             Case{u"", u"A.b.cde", u"", u"A.b.cde"}, // only the first "." counts
         }) {
        MapStoryHeader.Title = c.Title;
        entry = c.Entry;
        EXPECT_EQ(GetScenarioDisplayName(c.Name), c.Result);
    }
}

// Moves the save folder into a temporary one, so that the deletions under test cannot reach real
// saved games.
class StartFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedFolder = SaveFolderPath;
        SaveFolderPath = dir.Folder() + "Saves/";
    }
    void TearDown() override {
        SaveFolderPath = savedFolder;
        StartScenarioName.clear();
    }
    // Paths start at the temporary folder and not at the save folder, so a test can also look at
    // files beside "Saves".
    bool Exists(const std::string& relative) const { return std::filesystem::exists(dir.Path() / relative); }

    TempDir dir;
    std::string savedFolder;
};

TEST_F(StartFileTest, DeletedOnlyBeforeTheFirstSave) {
    dir.Write("Saves/Valley.startscenario", "x");
    // The global holds the bare name; the deletion adds the save folder and the ".startscenario"
    // ending.
    StartScenarioName = "Valley";
    for (int32_t saves : {1, 2}) {
        DeleteStartScenarioFile(saves);
        EXPECT_TRUE(Exists("Saves/Valley.startscenario")) << saves << " saves made";
    }
    DeleteStartScenarioFile(0);
    EXPECT_FALSE(Exists("Saves/Valley.startscenario"));
    DeleteStartScenarioFile(0); // a missing file is no fault
}

TEST_F(StartFileTest, OnlyAPlainFileNameIsDeleted) {
    // The two files stand where the names below would lead if they were simply joined to the save
    // folder: "../Outside" climbs out of "Saves" and "Sub/In" goes down into it. Names with either
    // kind of slash must be refused.
    dir.Write("Outside.startscenario", "x");
    dir.Write("Saves/Sub/In.startscenario", "x");
    for (const char* name : {"..\\Outside", "../Outside", "Sub\\In", "Sub/In", ""}) {
        StartScenarioName = name;
        DeleteStartScenarioFile(0);
    }
    EXPECT_TRUE(Exists("Outside.startscenario"));
    EXPECT_TRUE(Exists("Saves/Sub/In.startscenario"));
}

TEST(ScreenUtils, OptionsDefaultsFillOnlyWhatTheUserFileLacks) {
    TempDir dir;
    const std::string game = GamePath, user = UserDataPath;
    GamePath = dir.Folder() + "Game/";
    UserDataPath = dir.Folder() + "User/";
    std::filesystem::create_directories(dir.Path() / "User");
    // The sections follow different rules. In [Main] only listed keys are filled in, so "Volume"
    // must not appear, while in [Arenas] each missing key is copied. A key the user already has
    // keeps its value: "Castle" stays "7,7" and does not become "1,2".
    dir.Write("Game/Options_Game.ini",
              "[Main]\nLoading_ProgressBarSize=300,20\nVolume=9\n[Arenas]\nCastle=1,2\n"
              "Forest=3,4\nTower=5\n");
    OptionsIni.Clear();
    OptionsIni.LoadFromText("[Main]\nLoading_ProgressBarSize=412,24\n[Arenas]\nCastle=7,7\nSwamp=8\n");
    CopyOptionsDefaults();
    OptionsIni.SelectSection("Main");
    EXPECT_EQ(OptionsIni.ReadString("Loading_ProgressBarSize"), "412,24") << "the measured size stays";
    EXPECT_FALSE(OptionsIni.KeyExists("Volume")) << "only the listed keys";
    OptionsIni.SelectSection("Arenas");
    EXPECT_EQ(OptionsIni.ReadString("Castle"), "7,7");
    EXPECT_EQ(OptionsIni.ReadString("Forest"), "3,4");
    EXPECT_EQ(OptionsIni.ReadString("Tower"), "5");
    EXPECT_EQ(OptionsIni.ReadString("Swamp"), "8");
    // The merged options must also reach the user's file in the same call, not just the memory.
    EXPECT_NE(dir.Read("User/Options_Game.ini").find("Forest=3,4"), std::string::npos);
    OptionsIni.Clear();
    GamePath = game;
    UserDataPath = user;
}

// Options that cannot be written are told in the game's language, naming the file by its real path in
// the letters of the user's folder; without the texts the English words stand.
TEST(ScreenUtils, OptionsThatCannotBeSavedAreToldInTheGamesLanguage) {
    TempDir dir;
    const std::string game = GamePath, user = UserDataPath;
    // The folder's letters lie outside ASCII and are written as UTF-8 bytes. The expected messages
    // hold the same bytes under code pages 1251 and 1252, so the page must not alter the path.
    const std::string folder = dir.Folder() + "\xD0\x9E\xD0\xBB\xD1\x8C\xD0\xB3\xD0\xB0/"; // Ольга
    GamePath = dir.Folder() + "Game/";
    // The backslash at the end is deliberate: the message must show the path with "/", as it is on
    // the disk.
    UserDataPath = folder + "Velmora_Tarn\\";
    dir.Write("Game/Options_Game.ini", "[Main]\nLoading_ProgressBarSize=300,20\n");
    // Something other than a file stands under the options' name: the write cannot replace it.
    std::filesystem::create_directories(std::filesystem::path(folder) / "Velmora_Tarn/Options_Game.ini/x");
    // Static because the lambda below captures nothing; it is cleared at once since it keeps its
    // contents if the test runs again in the same process.
    static std::vector<std::string> reports;
    reports.clear();
    ShellServices.ReportProblem = [](const std::string& text) { reports.push_back(text); };
    const std::string file = folder + "Velmora_Tarn/Options_Game.ini";
    struct Case {
        bool Texts;
        const char* Language;
        int Page;
        std::string Text;
    };
    const Case cases[] = {
        {true, "RUS", 1251, "Не удалось сохранить настройки в файл " + file + "."},
        {true, "ENG", 1252, "The options could not be saved in " + file + "."},
        {false, "RUS", 1251, "The options could not be saved in " + file + "."},
    };
    for (const Case& c : cases) {
        // Emptied for each case, or the last one would still find the texts loaded by those before
        // it and never fall back to English.
        TextsIni.Clear();
        if (c.Texts) {
            ASSERT_TRUE(TextsIni.Load(
                (std::filesystem::path(std::getenv("VELMORA_TEST_DATA")) / "../data/Config/Texts.ini")
                    .string()));
        }
        TextsIni.SelectSection("Texts");
        SetLanguageKeys(c.Language);
        win32::SetCodePage(c.Page);
        OptionsIni.Clear();
        // The progress bar's size is left out, so in each case there is a default to add and the
        // write that must fail is tried again.
        OptionsIni.LoadFromText("[Main]\n");
        CopyOptionsDefaults();
        // One failed write gives exactly one report. The list is emptied after each case so that
        // the next count starts from zero.
        ASSERT_EQ(reports.size(), 1u) << c.Language;
        EXPECT_EQ(reports[0], c.Text) << c.Language;
        reports.clear();
    }
    ResetShellServices();
    TextsIni.Clear();
    ResetGameTexts();
    win32::ResetCodePage();
    OptionsIni.Clear();
    GamePath = game;
    UserDataPath = user;
}

// The narrow name serves only while the wide one is empty. Once both are set the wide one wins,
// for the full and the short name alike.
TEST(ScreenUtils, DisplayNamesFallBackToTheNarrowNames) {
    TPersonage unit{};
    unit.Name = "Rolf";
    unit.ShortName = "R";
    EXPECT_EQ(GetPersItemsText(unit), u"Rolf");
    EXPECT_EQ(GetPersItemsTextShort(unit), u"R");
    unit.NameWide = u"Рольф";
    unit.ShortNameWide = u"Р";
    EXPECT_EQ(GetPersItemsText(unit), u"Рольф");
    EXPECT_EQ(GetPersItemsTextShort(unit), u"Р");
}

TEST(ScreenUtils, SetLabelTextFindsTheLabelByName) {
    {
        TGUI_GraphicWindow window(nullptr, "Test_Window");
        TGUI_Label label(nullptr);
        window.AddObject(&label, "lbTitle", 2);
        // The label was added as "lbTitle", so this also shows that names are matched without
        // regard to case.
        EXPECT_TRUE(SetLabelText(window, "LBTITLE", u"Долина"));
        EXPECT_EQ(label.Text, u"Долина");
        EXPECT_FALSE(SetLabelText(window, "lbOther", u"x"));
        // The label is a local declared after the window and is destroyed first, so it is taken
        // out of the window while both still exist. The inner block ends both before the GUI
        // module is reset.
        window.RemoveObject(&label);
    }
    ResetGuiModule();
}

TEST(ScreenUtils, AMissingBackgroundKeepsTheRunningEffect) {
    TempDir dir;
    const std::string interface = InterfacePath;
    InterfacePath = dir.Folder();
    // 12 and 5 are just marks: with an empty interface folder no picture can be loaded, and a
    // failed load must leave both as they were.
    BackgroundEffect.X = 12;
    BackgroundSprite = 5;
    TGUI_GraphicWindow window(nullptr, "Menu_Window");
    EXPECT_EQ(LoadBackgroundImage(window, 0), -1);
    EXPECT_EQ(BackgroundEffect.X, 12);
    EXPECT_EQ(BackgroundSprite, 5);
    InterfacePath = interface;
    ResetScreenUtils();
}

// A random background on the recording device: with every picture present one is loaded into the
// window's "s_Background"; the running effect stays when the picture has no effect file.
class BackgroundTest : public GuiFixture {};

TEST_F(BackgroundTest, APresentPictureIsLoadedIntoTheBackgroundSprite) {
    TempDir dir;
    const std::string interface = InterfacePath;
    T3D_Render* main = MainRender;
    InterfacePath = dir.Folder();
    MainRender = Render;
    // The choice is random, so each picture from 1 to 23 needs a file for the load to succeed
    // whatever is drawn.
    for (int32_t n = 1; n <= 23; ++n)
        dir.Write("Common/Images/" + std::string(BackgroundNames[static_cast<size_t>(n)]) + ".dds",
                  WriteDds(8, 8, 1, 0x31545844u)); // "DXT1"
    TGUI_GraphicWindow window(Render, "Menu_Window");
    BackgroundEffect.X = 12;
    const int32_t texture = LoadBackgroundImage(window, 0);
    EXPECT_GE(texture, 0);
    EXPECT_EQ(BackgroundSprite, -1) << "the window has no s_Background";
    EXPECT_EQ(BackgroundEffect.X, 12) << "no effect file: the running effect stays";
    EXPECT_EQ(BackgroundEffect.SystemsCount, 0);
    // With the pictures gone the result is -1, whatever was drawn.
    std::filesystem::remove_all(dir.Path() / "Common");
    // The result is -1 even though a valid texture is passed in: the earlier number is not handed
    // back when loading fails.
    EXPECT_EQ(LoadBackgroundImage(window, texture), -1);
    EXPECT_EQ(BackgroundEffect.X, 12);
    ResetScreenUtils();
    // The fixture's renderer does not outlast the test, so the global must stop pointing at it
    // here.
    MainRender = main;
    InterfacePath = interface;
}

// A size kept from a larger screen, or one no window can have, becomes the display's: the whole window
// lies on the screen.
TEST(ScreenUtils, TheWindowSizeFitsTheDisplay) {
    struct Case {
        int32_t width, height, displayWidth, displayHeight;
        TScreenSize expected;
    };
    // A size that does not fit is replaced whole, not trimmed edge by edge: 1024 x 768 on a 1280 x
    // 720 display gives 1280 x 720 and not 1024 x 720. One bad edge is enough, as -5 x 768 shows.
    // When the display's size is unknown (0 x 0) there is nothing to compare with and the asked
    // size stays.
    const Case cases[] = {
        {1024, 768, 1280, 720, {1280, 720}},    // taller than the display
        {1920, 600, 1280, 720, {1280, 720}},    // wider than the display
        {1280, 720, 1280, 720, {1280, 720}},    // the display's own size
        {1024, 600, 1280, 720, {1024, 600}},    // fits: kept
        {0, 0, 1920, 1080, {1920, 1080}},       // no size stored
        {-5, 768, 1920, 1080, {1920, 1080}},    // a damaged option
        {20000, 768, 1920, 1080, {1920, 1080}}, // no window can have it
        {1024, 768, 0, 0, {1024, 768}},         // a display of unknown size
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseScreenSize(c.width, c.height, c.displayWidth, c.displayHeight), c.expected)
            << c.width << " x " << c.height << " on " << c.displayWidth << " x " << c.displayHeight;
}

// Pictures are chosen by their number in this table, so moving an entry would change which file is
// loaded. "funeral" at 24 lies just past the numbers 1 to 23 that the random choice above needs.
TEST(ScreenUtils, BackgroundNamesTable) {
    EXPECT_EQ(BackgroundNames[1], "altar");
    EXPECT_EQ(BackgroundNames[13], "town_night");
    EXPECT_EQ(BackgroundNames[24], "funeral");
}

} // namespace
