/*
 * Fires the due story events one after another and describes each in a line of text.
 * RunDueStoryEvents takes the next event from SelectTriggeredEvents, and Fire runs its action and
 * reads the outcome from globals straight afterwards, before another action runs. Chained events
 * go through the same Fire.
 */
#include "tests/support/story_event_runner.h"

#include "engine/text.h"
#include "game/campaign/scenario_tables.h"
#include "game/campaign/story_events.h"

namespace {

// Only the plus is added by hand: 150 gives "+150", -20 gives "-20" and 0 stays "0".
std::string Signed(int32_t value) {
    return (value > 0 ? "+" : "") + std::to_string(value);
}

std::string Title(int32_t event) {
    // The cast makes a negative number huge, so this one test catches both ends of the range.
    if (static_cast<size_t>(event) >= StoryEventTexts.size())
        return {};
    return WideToNarrow(StoryEventTexts[static_cast<size_t>(event)].Title);
}

std::string ChoiceText(int32_t event, int32_t choice) {
    std::string text = "choice " + std::to_string(choice);
    if (static_cast<size_t>(event) < StoryEventTexts.size()) {
        const TStoryEventText& t = StoryEventTexts[static_cast<size_t>(event)];
        if (static_cast<size_t>(choice) < t.ChoiceLabels.size() &&
            !t.ChoiceLabels[static_cast<size_t>(choice)].empty())
            text += " (" + WideToNarrow(t.ChoiceLabels[static_cast<size_t>(choice)]) + ")";
    }
    return text;
}

std::string Fire(int32_t event, std::vector<std::string>& lines) {
    const int32_t choice = AutoChoiceMade ? AutoChoice : 0;
    RunEventAction(event, choice);
    std::string line =
        "Event " + std::to_string(event) + " " + Title(event) + ": " + ChoiceText(event, choice);
    if (AutoChoiceMade)
        line += " automatic";
    if (EventResultLists.GoldChange != 0)
        line += "; gold " + Signed(EventResultLists.GoldChange);
    for (const TEventItemChange& i : EventResultLists.ItemChanges)
        line += "; item " + std::to_string(i.Item) + " x" + std::to_string(i.Count) +
                (i.Sign > 0 ? " gained" : " lost");
    for (const TEventUnitChange& u : EventResultLists.UnitChanges)
        line += "; unit " + std::to_string(u.UnitType) + (u.Sign > 0 ? " gained" : " lost");
    if (!EventFollowUps.empty()) {
        line += "; follow-ups";
        for (const TEventFollowUp& f : EventFollowUps)
            line += " " + std::to_string(f.RowKind) + "/" + std::to_string(f.Class) + "/" +
                    std::to_string(f.Value);
    }
    // Emptied so that the next line does not list these rows again.
    EventFollowUps.clear();
    lines.push_back(line);
    return line;
}

} // namespace

std::vector<std::string> RunDueStoryEvents() {
    std::vector<std::string> lines;
    // Each event fires at most once at one map time, so this ends; the bound guards the sim all the same.
    for (int32_t round = 0; round <= 2 * StoryEventCount; ++round) {
        const int32_t event = SelectTriggeredEvents();
        if (event == 0)
            break;
        // A copy, because the list is global and the calls below could change it during the loop.
        const TIntArray chained = ChainedEvents;
        Fire(event, lines);
        for (int32_t d : chained) {
            // Tested after the first event's action has run, so its effects count in the
            // condition.
            if (!EvaluateEventCondition(d, true))
                continue;
            CheckEventStart(d);
            Fire(d, lines);
        }
    }
    return lines;
}
