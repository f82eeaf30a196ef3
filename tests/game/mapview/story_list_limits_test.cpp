// A scenario whose story events or companions could not be shown by the story windows' fixed lists is
// refused when it loads, with its name and the text, instead of halting the game when the event's page,
// the quest or the companion panel opens. The rows are counted as the lists wrap them, in fonts of
// fixed-width glyphs.
#include "engine/support_folders.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/content_keywords.h"
#include "game/core/items.h"
#include "game/mapview/quest_list.h"
#include "game/mapview/story_list_limits.h"
#include "render/render_glue.h"
#include "tests/support/recorded_drawing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class StoryListLimits : public testing::Test {
protected:
    void SetUp() override {
        // A 1280 x 1024 screen; every glyph 10 pixels wide in the choice, stage and companion fonts.
        recorded_drawing::Install(1280, 1024);
        savedFonts = UIFonts;
        for (const size_t slot : {28u, 25u, 17u}) {
            recorded_drawing::AddFont(static_cast<int32_t>(slot), 10, 0, 16);
            UIFonts[slot] = static_cast<int32_t>(slot);
        }
        // The journal's own description gives its list area: 507 wide, a stage list of 440.
        InterfacePath = std::string(VELMORA_RUN_FOLDER) + "/Interface/";
        ResetQuestList();
        StoryEventCount = 2;
        StoryEventStarts.assign(3, TStoryEvent{});
        StoryEventTexts.assign(3, TStoryEventText{});
        DependentEvents.assign(3, TIntArray{});
        StoryEventStarts[2].ChoiceMode = TChoiceMode::PlayerPicks;
        LastScenarioName = "riverlands";
    }
    void TearDown() override {
        StoryEventCount = 0;
        StoryEventStarts.clear();
        StoryEventTexts.clear();
        DependentEvents.clear();
        LastScenarioName.clear();
        Items[1] = TItems{};
        ItemNames[1] = TNamesLang{};
        ItemCount = savedItemCount;
        UIFonts = savedFonts;
        ResetSupportFolders();
        recorded_drawing::Uninstall();
    }
    decltype(UIFonts) savedFonts{};
    int32_t savedItemCount = ItemCount;
    // Event 2 (a choice list) with that many linked events and own choices.
    static void Choices(int32_t linked, int32_t own) {
        DependentEvents[2].assign(static_cast<size_t>(linked), 1);
        StoryEventTexts[2].ChoiceLabels.assign(static_cast<size_t>(own), u"Go on.");
    }
    static std::string LoadError() {
        try {
            CheckStoryListLimits();
        } catch (const CampaignError& e) {
            return e.what();
        }
        return {};
    }
};

TEST_F(StoryListLimits, TheChoiceListTakesTwentyRowsOfLinkedTitlesAndChoices) {
    struct Case {
        int32_t Linked, Own;
        bool Refused;
    } const cases[] = {{0, 20, false}, {5, 15, false}, {5, 16, true}, {21, 0, true}};
    for (const Case& c : cases) {
        Choices(c.Linked, c.Own);
        const std::string error = LoadError();
        EXPECT_EQ(!error.empty(), c.Refused) << c.Linked << " + " << c.Own;
        if (c.Refused) {
            EXPECT_EQ(error.rfind("Scenario riverlands: event 2's choice list", 0), 0u) << error;
        }
    }
    // Only a choice-list event shows them: the same counts on a yes/no event pass.
    StoryEventStarts[2].ChoiceMode = TChoiceMode::YesNo;
    EXPECT_EQ(LoadError(), "");
}

TEST_F(StoryListLimits, AJournalTextPastTheStageListIsRefused) {
    std::u16string text = u"First";
    for (int32_t k = 2; k <= QuestStageListRows; ++k)
        text += k % 3 == 0 ? u"<br>Line" : k % 3 == 1 ? u"\r\nLine" : u"#\\Line";
    EXPECT_EQ(TextListPieces(text), QuestStageListRows);
    StoryEventTexts[1].JournalTexts = {u"", text};
    EXPECT_EQ(LoadError(), "");
    StoryEventTexts[1].JournalTexts[1] += u"<br>One more";
    EXPECT_EQ(LoadError().rfind("Scenario riverlands: event 1's journal text 1", 0), 0u);
}

// n words of nine letters, one space between.
std::u16string Words(int32_t n, const std::u16string& word = u"abcdefghi") {
    std::u16string text;
    for (int32_t i = 0; i < n; ++i)
        text += (i == 0 ? u"" : u" ") + word;
    return text;
}

// The choice list is 700 - 2 x 7 pixels wide on this screen: a choice of nine words (89 glyphs) wraps to
// two rows, and twelve such choices are 24 rows in the list of 20.
TEST_F(StoryListLimits, ChoicesThatWrapAreCountedInRows) {
    Choices(0, 10);
    for (std::u16string& label : StoryEventTexts[2].ChoiceLabels)
        label = Words(9);
    EXPECT_EQ(LoadError(), "");
    Choices(0, 12);
    for (std::u16string& label : StoryEventTexts[2].ChoiceLabels)
        label = Words(9);
    StoryEventTexts[2].ChoiceLabels[10] = u"The eleventh " + Words(8);
    const std::string error = LoadError();
    EXPECT_EQ(error, "Scenario riverlands: event 2's choice list takes 24 rows, the list holds 20, over at "
                     "\"The eleventh abcdefghi abcdefghi abcdefghi abcdefghi abcdefg...\"");
    // Linked events' titles wrap as well.
    StoryEventTexts[1].Title = Words(9) + u" # the editor's note is not shown";
    Choices(10, 0);
    EXPECT_EQ(LoadError(), "");
    Choices(11, 0);
    EXPECT_EQ(LoadError().rfind("Scenario riverlands: event 2's choice list takes 22 rows", 0), 0u);
}

// An event that shows an image has its choices in the narrow column beside it (1280 / 3 pixels here).
TEST_F(StoryListLimits, AnImageEventsChoicesWrapInItsColumn) {
    Choices(0, 10);
    for (std::u16string& label : StoryEventTexts[2].ChoiceLabels)
        label = Words(5); // 49 glyphs: one row of the text panel, two of the column
    EXPECT_EQ(LoadError(), "");
    StoryEventTexts[2].Text = u"<image=swan>The swans fly south.";
    EXPECT_EQ(LoadError(), "");
    Choices(0, 11);
    for (std::u16string& label : StoryEventTexts[2].ChoiceLabels)
        label = Words(5);
    EXPECT_EQ(LoadError().rfind("Scenario riverlands: event 2's choice list takes 22 rows", 0), 0u);
}

// The stage list is 440 pixels wide: four words a row. Two paragraphs of 100 words fill its 50 rows;
// one word more is refused, although the text has only two pieces.
TEST_F(StoryListLimits, AJournalTextOfLongParagraphsIsCountedInWrappedRows) {
    StoryEventTexts[1].JournalTexts = {Words(100) + u"<br>" + Words(100)};
    EXPECT_EQ(LoadError(), "");
    StoryEventTexts[1].JournalTexts[0] += u" one more";
    EXPECT_EQ(LoadError().rfind(
                  "Scenario riverlands: event 1's journal text 0 takes 51 rows, the list holds 50", 0),
              0u);
}

// A companion's name has two rows of 78 pixels: seven glyphs each.
TEST_F(StoryListLimits, ACompanionNameOfThreeRowsIsRefused) {
    ItemCount = std::max(ItemCount, 1);
    Items[1].MainType = Ord(TItemType::NPC);
    ItemNames[1].Name = u"Abcdef Ghijkl # the ferryman";
    EXPECT_EQ(LoadError(), "");
    ItemNames[1].Name = u"Abcdef Ghijkl Mnopqr";
    EXPECT_EQ(LoadError(),
              "Scenario riverlands: companion item 1's name under its portrait takes 3 rows, the "
              "list holds 2, over at \"Abcdef Ghijkl Mnopqr\"");
    // Another kind of item is no companion.
    Items[1].MainType = Ord(TItemType::Potion);
    EXPECT_EQ(LoadError(), "");
}

} // namespace
