// The rows the story windows' fixed lists hold, and the check a loaded scenario passes against them: a
// story event or companion that could not be shown is refused when the scenario loads, never when its
// page, quest or portrait comes up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The event window's choice list: the linked events' titles above the event's own choices.
inline constexpr int32_t EventChoiceListRows = 20;
// A journal quest's stage text.
inline constexpr int32_t QuestStageListRows = 50;

// The pieces a text list's AddText makes of a text (cut at CR LF, "#\" and "<br>").
int32_t TextListPieces(std::u16string_view text);
// The first list of the loaded scenario that would overflow, counted in the rows the list really makes
// (each item wrapped to the list's width in its font, on the current screen): "" when none, else a
// sentence naming the event or companion, the list and the text at which the list runs over. Checked:
// a choice event's choice list, each journal text of an event in a quest's stage list, and the name of
// every companion (an item of main type "NPC") under its portrait.
std::string StoryListOverflow();
// "Scenario <name>: <what>" when StoryListOverflow finds a list, "" when none.
std::string StoryListRefusal();
// Throws CampaignError with StoryListRefusal's text when it finds a list (the scenario loader's failed
// load).
void CheckStoryListLimits();
