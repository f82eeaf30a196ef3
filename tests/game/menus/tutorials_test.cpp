/*
 * Drives the tutorial viewer through its global state and reads the result from TutorialsViewer
 * and TutorialsList. The fixture loads five sample pages, puts one screen on WindowStack and sets
 * up story events. The cases then open the viewer with ShowTutorialForEvent, which follows an
 * event or the current screen, or with OpenTutorialsWindow for browsing, and turn pages by keys.
 * Further cases cover the page count read from the ini text, the picture lookup, the flags carried
 * by a saved game and the options written when the tutorial is completed.
 */
#include "game/menus/tutorials.h"

#include "engine/ini_file.h"
#include "engine/support_folders.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/scenario_tables.h"
#include "game/menus/main_menu.h"
#include "game/menus/options.h"
#include "gui/gui_window.h"
#include "gui/window_names.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Pages: 1..3 the camp's three-page tutorial (UID 5), 4 an event tutorial (UID 9), 5 the journal's.
constexpr const char* SampleTutorials = "[Hints]\r\n"
                                        "TutorialsCount=5\r\n"
                                        "Image1=tent_1\r\nLine1_Eng=Camp\r\nWindow1=Tent_Window\r\nUID1=5\r\n"
                                        "Image2=tent_2\r\nWindow2=Tent_Window\r\nUID2=5\r\n"
                                        "Image3=tent_3\r\nWindow3=Tent_Window\r\nUID3=5\r\n"
                                        "Image4=event\r\nLine4_Eng=Events\r\nUID4=9\r\n"
                                        "Image5=journal\r\nWindow5=Journal_Window\r\nUID5=0\r\n";

// The screen under the viewer, on the window stack.
std::unique_ptr<TGUI_Window> screenUnder;

// The game in progress: the menu's window, the option, the scenario and its story event starts (event 3
// names tutorial UID 9, the others UID 77).
void SetSituation(bool menu, bool useTutorial, bool tutorialScenario) {
    MenuScreenOpen = menu;
    UseTutorialOption = useTutorial ? 1 : 0;
    MapStoryHeader.IsTutorial = tutorialScenario ? 1 : 0;
}

// SetUp is also called again inside some tests to start a case afresh, so it has to work on state
// that is already in use, not only on a new object.
class TutorialsTest : public testing::Test {
protected:
    void SetUp() override {
        ResetTutorials();
        // The stack holds bare pointers, so it is emptied before the window it points to is
        // replaced on the next line.
        WindowStack.clear();
        screenUnder = std::make_unique<TGUI_Window>(nullptr, WindowNames::Tent);
        WindowStack = {screenUnder.get()};
        SetSituation(false, true, true);
        StoryEventCount = 10;
        // Eleven entries give the indexes 0 to 10. All get UID 77, which no sample page has, so
        // only event 3 leads to a page.
        StoryEventStarts.assign(11, TStoryEvent{});
        for (TStoryEvent& start : StoryEventStarts)
            start.EventId = 77;
        StoryEventStarts[3].EventId = 9;
        TIniFile ini;
        ini.LoadFromText(SampleTutorials);
        LoadTutorials(ini, dir.Folder());
    }
    void TearDown() override {
        ResetTutorials();
        // The pointer leaves the stack before the window is destroyed; the other order would leave
        // it dangling there.
        WindowStack.clear();
        screenUnder.reset();
        SetSituation(true, true, false);
        StoryEventCount = 0;
        StoryEventStarts.clear();
    }

    // Collects the flags in page order, so that one comparison covers all pages, including those
    // that must stay unmarked.
    std::vector<int32_t> ShownFlags() const {
        std::vector<int32_t> v;
        for (const tTutorialsList& t : TutorialsList)
            v.push_back(t.Shown);
        return v;
    }
    TempDir dir;
};

} // namespace

TEST_F(TutorialsTest, PopUpsOnlyInTheTutorialScenarioWithTheOptionOnOrFromTheMenu) {
    struct Case {
        bool menu, use, scenario, shows;
    };
    // A page pops up when the menu is open, whatever the other two say, or else only when both the
    // option and the tutorial scenario are on. The row {true, false, false} shows the page, while
    // {false, true, false} does not.
    const Case cases[] = {
        {false, true, true, true},    {false, false, true, false}, {false, true, false, false},
        {false, false, false, false}, {true, false, false, true},  {true, true, false, true},
    };
    for (const Case& c : cases) {
        // A page already seen does not pop up again, so each case needs the flags and the viewer
        // reset first.
        SetUp();
        SetSituation(c.menu, c.use, c.scenario);
        ShowTutorialForEvent(3, false); // event 3 names UID 9: page 4
        EXPECT_EQ(TutorialsViewer.Shown, c.shows) << c.menu << c.use << c.scenario;
        // Current counts from 0, so page 4 is index 3, and -1 means that no page is open.
        EXPECT_EQ(TutorialsViewer.Current, c.shows ? 3 : -1);
    }
}

TEST_F(TutorialsTest, TheTentShowsItsTutorialOnceAndPagesWithEveryCloseKey) {
    // Space, Escape and a click on the page each turn a page; after the third the viewer closes.
    for (int way = 0; way < 3; ++way) {
        SetUp();
        // With -1 there is no event to look up, and the page is found by the name of the screen on
        // the stack, here the tent.
        ShowTutorialForEvent(-1, false);
        ASSERT_TRUE(TutorialsViewer.Shown);
        std::vector<int32_t> pages;
        // The limit of five steps ends the loop even if the viewer never closes, so such an error
        // fails the test instead of hanging it.
        for (int step = 0; step < 5 && TutorialsViewer.Shown; ++step) {
            pages.push_back(TutorialsViewer.Current);
            if (way == 0)
                TutorialsKeyReleased(TTutorialKey::Space);
            else if (way == 1)
                TutorialsKeyReleased(TTutorialKey::Escape);
            else
                NextTutorialPage();
        }
        // Paging stays among the pages that share UID 5. Index 3 has UID 9, so the third turn
        // closes the viewer instead of moving on.
        EXPECT_EQ(pages, (std::vector<int32_t>{0, 1, 2})) << way;
        EXPECT_FALSE(TutorialsViewer.Shown);
        EXPECT_EQ(TutorialsViewer.Current, -1);
        EXPECT_EQ(ShownFlags(), (std::vector<int32_t>{1, 1, 1, 0, 0}));
        // Opening the camp again shows nothing.
        ShowTutorialForEvent(-1, false);
        EXPECT_FALSE(TutorialsViewer.Shown) << way;
    }
    // Another screen finds its own page; an event with no tutorial of its UID shows nothing.
    screenUnder->Name = WindowNames::Journal;
    // Event 8 names UID 77, which has no page. The journal page fits the current screen but is not
    // used as a substitute for an event's tutorial.
    ShowTutorialForEvent(8, false);
    EXPECT_FALSE(TutorialsViewer.Shown);
    // Event 0 goes by the screen, as -1 does, and finds the journal page at index 4.
    ShowTutorialForEvent(0, false);
    EXPECT_EQ(TutorialsViewer.Current, 4);
}

TEST_F(TutorialsTest, BrowsingMovesThroughAllPagesAndMarksNothing) {
    // With the menu closed and no tutorial scenario a pop-up would be refused; browsing must open
    // all the same.
    MapStoryHeader.IsTutorial = 0;
    OpenTutorialsWindow();
    ASSERT_TRUE(TutorialsViewer.Shown);
    EXPECT_TRUE(TutorialBrowseMode);
    struct Step {
        TTutorialKey key;
        int32_t current;
    };
    // Moves stop at the ends instead of wrapping: Down at index 4 stays at 4 and Up at 0 stays at
    // 0.
    const Step steps[] = {{TTutorialKey::Down, 1}, {TTutorialKey::Down, 2}, {TTutorialKey::End, 4},
                          {TTutorialKey::Down, 4}, {TTutorialKey::Up, 3},   {TTutorialKey::Home, 0},
                          {TTutorialKey::Up, 0}};
    for (const Step& s : steps) {
        TutorialsKeyReleased(s.key);
        EXPECT_EQ(TutorialsViewer.Current, s.current) << int(s.key);
    }
    // Space closes at once, even inside the three-page tutorial.
    TutorialsKeyReleased(TTutorialKey::Down);
    TutorialsKeyReleased(TTutorialKey::Space);
    EXPECT_FALSE(TutorialsViewer.Shown);
    EXPECT_EQ(ShownFlags(), (std::vector<int32_t>(5, 0)));
}

TEST_F(TutorialsTest, ANewGameResetsTheFlagsAndSavesCarryThem) {
    ShowTutorialForEvent(-1, false);
    // Closing after the first page marks that page alone, not the rest of its three-page tutorial.
    CloseTutorialsWindow();
    EXPECT_EQ(ShownFlags(), (std::vector<int32_t>{1, 0, 0, 0, 0}));
    // The links have to be installed before SavedGameView is used below, as its calls are expected
    // to reach TutorialsList.
    InstallTutorialLinks();
    std::vector<uint8_t> saved = SavedGameView.TutorialFlags();
    EXPECT_EQ(saved, (std::vector<uint8_t>{1, 0, 0, 0, 0}));
    ResetTutorialsSeen();
    EXPECT_EQ(ShownFlags(), (std::vector<int32_t>(5, 0)));
    // The flag index counts from 0, so 3 marks page 4.
    SavedGameView.SetTutorialFlag(3, true);
    SavedGameView.SetTutorialFlag(99, true); // beyond the list: ignored
    EXPECT_EQ(ShownFlags(), (std::vector<int32_t>{0, 0, 0, 1, 0}));
    ResetSavedGame();
}

TEST_F(TutorialsTest, ACountOfZeroReadsThirteenPages) {
    for (const char* text :
         {"[Hints]\r\nTutorialsCount=0\r\nImage13=last\r\nUID13=4\r\n",
          "[Hints]\r\nImage13=last\r\nUID13=4\r\n", "[Hints]\r\nTutorialsCount=-3\r\nUID13=4\r\n",
          // Damaged counts: one above what a save can flag, the largest number, a wrapped one.
          "[Hints]\r\nTutorialsCount=65537\r\nUID13=4\r\n",
          "[Hints]\r\nTutorialsCount=2147483647\r\nUID13=4\r\n",
          "[Hints]\r\nTutorialsCount=99999999999999999999\r\nUID13=4\r\n"}) {
        TIniFile ini;
        ini.LoadFromText(text);
        LoadTutorials(ini, dir.Folder());
        // The fallback of 13 is not cut down to the size of the section, which holds three lines
        // at most here. The check must end the test on failure, since index 12 is read below.
        ASSERT_EQ(TutorialsList.size(), 13u) << text;
        EXPECT_EQ(TutorialCount, 13);
        EXPECT_EQ(TutorialsList[12].UID, 4);
        // A page without lines of its own still gets an entry, with UID 0.
        EXPECT_EQ(TutorialsList[0].UID, 0);
    }
    EXPECT_EQ(TutorialsList.size(), 13u);
}

// The page count is checked against the file: a count far beyond its lines reads no more pages than the
// section holds lines, and a count within them is kept.
TEST_F(TutorialsTest, ACountBeyondTheFileIsBoundedByItsLines) {
    struct Case {
        const char* text;
        size_t pages;
    };
    // In the first case the section has three lines, the count itself and two UIDs, so 1000
    // becomes 3 and the third page is blank. In the second, 2 is below the four lines and stands,
    // which leaves UID3 unread.
    for (const Case& c : {Case{"[Hints]\r\nTutorialsCount=1000\r\nUID1=4\r\nUID2=5\r\n", 3},
                          Case{"[Hints]\r\nTutorialsCount=2\r\nUID1=4\r\nUID2=5\r\nUID3=6\r\n", 2}}) {
        TIniFile ini;
        ini.LoadFromText(c.text);
        LoadTutorials(ini, dir.Folder());
        EXPECT_EQ(TutorialsList.size(), c.pages) << c.text;
        EXPECT_EQ(TutorialCount, static_cast<int32_t>(TutorialsList.size()));
        ASSERT_GE(TutorialsList.size(), 2u);
        EXPECT_EQ(TutorialsList[1].UID, 5);
    }
}

TEST_F(TutorialsTest, ImageLookupOrder) {
    struct Case {
        std::vector<const char*> files;
        const char* name;
        const char* found;
    };
    // The search goes from the name with the language suffix to the "_eng" one and then to the
    // plain one. If no file exists the bare name comes back, while an empty name or one with a
    // folder part gives an empty text, even when x.DDS is there.
    const Case cases[] = {
        {{"p_deu.DDS", "p_eng.DDS", "p.DDS"}, "p", "p_deu.DDS"},
        {{"p_eng.DDS", "p.DDS"}, "p", "p_eng.DDS"},
        {{"p.DDS"}, "p", "p.DDS"},
        {{}, "p", "p"},
        {{"x.DDS"}, "../x", ""},
        {{}, "sub/p", ""},
        {{}, "", ""},
    };
    for (const Case& c : cases) {
        // A new folder for each case keeps files of an earlier case from being found in a later
        // one.
        TempDir folder;
        for (const char* f : c.files)
            folder.Write(f, "x");
        EXPECT_EQ(ResolveTutorialImage(c.name, folder.Folder(), "deu"), c.found) << c.name;
    }
}

TEST(TutorialCompletion, WritesBothKeysAndSavesTheOptions) {
    TempDir dir;
    // Both keys start with the opposite of the values expected at the end.
    std::string path = dir.Write("Options_Game.ini", "[Main]\r\nUseTutorial=Yes\r\nTutorialCompleted=No\r\n");
    ResetSupportFolders();
    ASSERT_TRUE(OptionsIni.Load(path));
    MarkTutorialCompleted();
    // A second TIniFile reads the file from disk, so the check fails if the change was made only
    // in OptionsIni's memory.
    TIniFile back;
    ASSERT_TRUE(back.Load(path));
    back.SelectSection("Main");
    // Each default is the opposite of the expected value, so a missing key fails the test as well.
    EXPECT_TRUE(back.ReadBool("TutorialCompleted", -1, false));
    EXPECT_FALSE(back.ReadBool("UseTutorial", -1, true));
    ResetSupportFolders();
}
