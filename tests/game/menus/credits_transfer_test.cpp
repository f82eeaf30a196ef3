/*
 * Checks the credits roll, the progress bar of a transfer and the answers to the tutorial
 * reminder. The credits fixture sends ini text through ReadCreditsLines and FillCreditsList into a
 * real string list, then reads back text, font and colour of the rows below the empty lead. The
 * remaining tests call free functions with tables of inputs and results. Scroll start, scenario
 * lists and options are global, so the tests that change them also reset them at the end.
 */
#include "game/menus/credits.h"
#include "game/menus/scenario_lists.h"
#include "game/menus/transfer.h"

#include "engine/ini_file.h"
#include "engine/support_folders.h"
#include "gui/gui_string_list.h"
#include "tests/support/recorded_drawing.h"
#include "tests/support/screen_driver.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kNormal = 1, kAlt = 2, kHeading = 3;

class CreditsList : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        recorded_drawing::AddFont(kNormal, 10, 0, 16);
        recorded_drawing::AddFont(kAlt, 10, 0, 16);
        recorded_drawing::AddFont(kHeading, 10, 0, 16);
        list = std::make_unique<TGUI_StringList>(Render, CreditsCapacity);
        list->Width = 400;
        list->SetHeight(600);
    }
    void TearDown() override {
        // The list was constructed with Render, so it goes before the base fixture is torn down.
        list.reset();
        GuiFixture::TearDown();
    }
    void Fill(const char* text) {
        TIniFile ini;
        ini.LoadFromText(text);
        FillCreditsList(*list, ReadCreditsLines(ini), {kNormal, kAlt, kHeading});
    }
    // Rows after the 41 leading empty ones: text, font and colour.
    std::vector<std::tuple<std::u16string, int32_t, uint32_t>> Shown() const {
        std::vector<std::tuple<std::u16string, int32_t, uint32_t>> v;
        for (int32_t i = CreditsLeadRows; i < list->Count; ++i) {
            // Rows and Texts run in parallel: the same index gives the look in one and the string
            // in the other.
            const TGUI_ListRow& r = list->Rows[static_cast<size_t>(i)];
            v.emplace_back(list->Texts[static_cast<size_t>(i)], r.Font, r.Color);
        }
        return v;
    }
    std::unique_ptr<TGUI_StringList> list;
};

} // namespace

TEST_F(CreditsList, TheFormatGivesFontsColoursAndRows) {
    // "$#Gold" loses both marks, while "#$Keeps" loses only its first and shows the dollar sign.
    // "A#\B<BR>C<br>  D  " becomes four trimmed rows, since "#\" and the tag in either case break
    // the line. An empty line still takes a row, with colour 0, and "---" ends the reading.
    Fill("[Other]\r\nnot=shown\r\n[Main]\r\n"
         "$#Gold\r\n"
         "#$Keeps\r\n"
         "#Plain heading\r\n"
         "$Alternate\r\n"
         "A#\\B<BR>C<br>  D  \r\n"
         "\r\n"
         "Last\r\n"
         "---\r\n"
         "After the end\r\n");
    for (int32_t i = 0; i < CreditsLeadRows; ++i)
        EXPECT_TRUE(list->Texts[static_cast<size_t>(i)].empty()) << i;
    using R = std::tuple<std::u16string, int32_t, uint32_t>;
    const uint32_t gold = CreditsHeadingColor, white = CreditsTextColor;
    const std::vector<R> expected = {
        {u"Gold", kHeading, gold},   {u"$Keeps", kHeading, gold}, {u"Plain heading", kHeading, gold},
        {u"Alternate", kAlt, white}, {u"A", kNormal, white},      {u"B", kNormal, white},
        {u"C", kNormal, white},      {u"D", kNormal, white},      {u"", kNormal, 0u},
        {u"Last", kNormal, white}};
    EXPECT_EQ(Shown(), expected);
    EXPECT_EQ(gold, 0xFFFFB743u);
    EXPECT_FLOAT_EQ(list->Rows[CreditsLeadRows].LineFactor, CreditsRowFactor);
}

TEST_F(CreditsList, WithoutTheEndLineReadingStopsAtTheSectionsEnd) {
    // No "---" here, so the [Next] header has to end the list, and "Three" must not appear.
    Fill("[Main]\r\nOne\r\nTwo\r\n[Next]\r\nThree\r\n");
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(std::get<0>(Shown()[1]), u"Two");
}

TEST(Credits, FileNameByLanguage) {
    EXPECT_EQ(CreditsFileName(0), "CreditsRus.txt");
    for (uint8_t language : {1, 2, 4, 9, 11, 200})
        EXPECT_EQ(CreditsFileName(language), "CreditsEng.txt") << int(language);
}

TEST(Credits, OnePixelEvery15MsFromEachOpening) {
    struct Case {
        uint32_t opened, now;
        int32_t offset;
    };
    // The offset is the elapsed time divided by 15, rounded down: 14 ms give 0 and 1500 ms give
    // 100. In the last case the tick counter has wrapped; unsigned subtraction still yields 512
    // ms, hence 34.
    const Case cases[] = {
        {1000, 1000, 0}, {1000, 1014, 0}, {1000, 1015, 1}, {1000, 2500, 100}, {0xFFFFFF00u, 0x00000100u, 34}};
    for (const Case& c : cases)
        EXPECT_EQ(CreditsScrollOffset(c.now, c.opened), c.offset) << c.opened << " " << c.now;
    // Reopening starts from below again.
    ResetCredits();
    CreditsOpened(5000);
    EXPECT_EQ(CreditsScrollOffset(5000 + 1500, CreditsOpenedAt), 100);
    // A later opening replaces the stored start, so the 100 pixels scrolled before do not carry
    // over.
    CreditsOpened(90000);
    EXPECT_EQ(CreditsScrollOffset(90000, CreditsOpenedAt), 0);
    ResetCredits();
}

TEST(Transfer, BarWidth) {
    struct Case {
        int32_t count, total, width;
    };
    // Half of 254 is 127, and a count above the total stays at full width. A zero or negative
    // total, or a negative count, gives 0. The last case would overflow a 32-bit product of count
    // and width.
    const Case cases[] = {{0, 10, 0}, {5, 10, 127}, {10, 10, 254}, {30, 10, 254},
                          {3, 0, 0},  {3, -5, 0},   {-4, 10, 0},   {2000000000, 2000000000, 254}};
    for (const Case& c : cases)
        EXPECT_EQ(TransferBarWidthOf(c.count, c.total), c.width) << c.count << "/" << c.total;
    EXPECT_EQ(TransferBarWidth, 254);
    EXPECT_EQ(TransferBarHeight, 14);
}

TEST(TutorReminder, AnswersChooseTheScenario) {
    struct Case {
        std::vector<std::string> files;
        bool yes;
        int32_t index;
    };
    // Yes finds only the capitalised prologue name: the lower-case one at index 1 still gives 0,
    // the fallback that an empty list gets too. No finds its scenario capitalised or all in lower
    // case, but not as NOVEMBER_BATTLE.sce, which again falls back to 0.
    const Case cases[] = {
        {{"a.sce", "Scenario01_Prologue.sce", "November_Battle.sce"}, true, 1},
        {{"a.sce", "scenario01_prologue.sce"}, true, 0},
        {{}, true, 0},
        {{"a.sce", "b.sce", "november_battle.sce"}, false, 2},
        {{"a.sce", "November_Battle.sce", "november_battle.sce"}, false, 1},
        {{"a.sce", "NOVEMBER_BATTLE.sce"}, false, 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        ResetScenarioLists();
        ResetSupportFolders();
        // The file starts with Yes, so a No answer has to change the stored option, while a Yes
        // has to leave it true.
        std::string path = dir.Write("Options_Game.ini", "[Main]\r\nUseTutorial=Yes\r\n");
        ASSERT_TRUE(OptionsIni.Load(path));
        MainScenarioList.Files = c.files;
        ShowUserScenarios = true;
        // Starting from -1 shows that the fallback 0 was really assigned.
        SelectedScenarioIndex = -1;
        if (c.yes)
            TutorReminderYes();
        else
            TutorReminderNo();
        EXPECT_EQ(SelectedScenarioIndex, c.index) << c.yes << " " << c.files.size();
        EXPECT_FALSE(ShowUserScenarios); // the entry is one of the main list
        OptionsIni.SelectSection("Main");
        EXPECT_EQ(OptionsIni.ReadBool("UseTutorial", -1, true), c.yes);
    }
    ResetScenarioLists();
    ResetSupportFolders();
}
