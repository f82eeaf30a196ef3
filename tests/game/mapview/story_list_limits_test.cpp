// A scenario whose story events could not be shown by the story windows' fixed lists is refused when it
// loads, with its name, instead of halting the game when the event's page opens.
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/mapview/story_list_limits.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class StoryListLimits : public testing::Test {
protected:
    void SetUp() override {
        StoryEventCount = 2;
        StoryEventStarts.assign(3, TStoryEvent{});
        StoryEventTexts.assign(3, TStoryEventText{});
        DependentEvents.assign(3, TIntArray{});
        StoryEventStarts[2].ChoiceMode = 2;
        LastScenarioName = "riverlands";
    }
    void TearDown() override {
        StoryEventCount = 0;
        StoryEventStarts.clear();
        StoryEventTexts.clear();
        DependentEvents.clear();
        LastScenarioName.clear();
    }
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
            EXPECT_EQ(error.rfind("Scenario riverlands: event 2 ", 0), 0u) << error;
        }
    }
    // Only a choice-list event shows them: the same counts on a yes/no event pass.
    StoryEventStarts[2].ChoiceMode = 1;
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
    EXPECT_EQ(LoadError().rfind("Scenario riverlands: event 1 ", 0), 0u);
}

} // namespace
