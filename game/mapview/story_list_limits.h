// The rows the story windows' fixed lists hold, and the check a loaded scenario passes against them: a
// story event that could not be shown is refused when the scenario loads, never when its page opens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The event window's choice list: the linked events' titles above the event's own choices.
inline constexpr int32_t EventChoiceListRows = 20;
// A journal quest's stage text, one row at least per piece.
inline constexpr int32_t QuestStageListRows = 50;

// The pieces a text list's AddText makes of a text (cut at CR LF, "#\" and "<br>").
int32_t TextListPieces(std::u16string_view text);
// The first story event of the loaded scenario that passes a list: "" when none, else a sentence naming
// the event and the list.
std::string StoryListOverflow();
// Throws CampaignError "Scenario <name>: <what>" when StoryListOverflow finds an event (the scenario
// loader's failed load).
void CheckStoryListLimits();
