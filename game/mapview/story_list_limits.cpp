#include "game/mapview/story_list_limits.h"

#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"

int32_t TextListPieces(std::u16string_view text) {
    int32_t pieces = 1;
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, u"\r\n") == 0 || text.compare(i, 2, u"#\\") == 0) {
            ++pieces;
            i += 2;
        } else if (text.compare(i, 4, u"<br>") == 0) {
            ++pieces;
            i += 4;
        } else {
            ++i;
        }
    }
    return pieces;
}

std::string StoryListOverflow() {
    for (int32_t e = 1; e <= StoryEventCount; ++e) {
        const auto index = static_cast<size_t>(e);
        const TStoryEventText* texts = index < StoryEventTexts.size() ? &StoryEventTexts[index] : nullptr;
        const bool choiceList = index < StoryEventStarts.size() && StoryEventStarts[index].ChoiceMode == 2;
        if (choiceList) {
            const size_t linked = index < DependentEvents.size() ? DependentEvents[index].size() : 0;
            const size_t own = texts != nullptr ? texts->ChoiceLabels.size() : 0;
            if (linked + own > static_cast<size_t>(EventChoiceListRows))
                return "event " + std::to_string(e) + " offers " + std::to_string(linked + own) +
                       " choices, the choice list holds " + std::to_string(EventChoiceListRows);
        }
        if (texts == nullptr)
            continue;
        for (const std::u16string& stage : texts->JournalTexts)
            if (TextListPieces(stage) > QuestStageListRows)
                return "event " + std::to_string(e) + " has a journal text of more than " +
                       std::to_string(QuestStageListRows) + " lines";
    }
    return {};
}

void CheckStoryListLimits() {
    const std::string overflow = StoryListOverflow();
    if (!overflow.empty())
        throw CampaignError("Scenario " + LastScenarioName + ": " + overflow);
}
