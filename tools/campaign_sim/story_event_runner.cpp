#include "tools/campaign_sim/story_event_runner.h"

#include "engine/text.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/campaign/story_events.h"
#include "game/mapview/dialogue_markup.h"
#include "game/mapview/event_outcomes.h"
#include "game/mapview/event_pages.h"
#include "game/mapview/journal_quests.h"
#include "game/menus/hero_selection.h"

namespace {

std::string Signed(int32_t value) {
    return (value > 0 ? "+" : "") + std::to_string(value);
}

std::string Title(int32_t event) {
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

// The event's dialogue pages as the event window would show them: speaker, side and text.
void AddPages(int32_t event, std::vector<std::string>& lines) {
    if (static_cast<size_t>(event) >= StoryEventTexts.size())
        return;
    // Without a hero selection the hero is called by its unit's name.
    if (HeroName.empty() && !ArmyUnits.empty())
        HeroName = NarrowToWide(ArmyUnit(PlayerArmyIndex, 1).Name.Str());
    ParseEventPages(StoryEventTexts[static_cast<size_t>(event)].Text);
    for (const TEventPage& page : EventPages) {
        // The window shows the hero's name for the hero's unit types, else the unit type's.
        std::string speaker = WideToNarrow(page.SpeakerName);
        if (speaker.empty())
            speaker = page.UnitType >= 1 && page.UnitType <= 6 ? WideToNarrow(HeroName)
                                                               : "type " + std::to_string(page.UnitType);
        lines.push_back("  page: " + speaker + " (side " + std::to_string(static_cast<int32_t>(page.Side)) +
                        "): " + WideToNarrow(ApplyDialogueMarkup(page.Text, false)));
    }
    ResetEventPages();
}

// The journal's view after the action: the event's quest with its stage text, and the done and failed
// marks of every quest.
void AddQuest(int32_t event, std::vector<std::string>& lines) {
    RefreshEventStructures();
    if (static_cast<size_t>(event) >= EventStructures.size())
        return;
    const TEventStructure& quest = EventStructures[static_cast<size_t>(event)];
    if (quest.QuestKind != TQuestKind::None) {
        std::string line = std::string("  quest ") +
                           (quest.QuestKind == TQuestKind::Main ? "main" : "other") + ": " +
                           WideToNarrow(quest.Title) + " - " + WideToNarrow(quest.StageText);
        if (quest.ParentQuest != 0)
            line += "; under event " + std::to_string(quest.ParentQuest);
        line += "; " + std::to_string(quest.Marks.size()) + " map marks";
        lines.push_back(line);
    }
    // The done and failed marks this event's stage sets on quests.
    const TStoryEvent& start = StoryEventStarts[static_cast<size_t>(event)];
    const int32_t choice = StoryEventState(event).LastChoice;
    if (choice < 0 || static_cast<size_t>(choice) >= start.Choices.size())
        return;
    for (const TEventResult& r : start.Choices[static_cast<size_t>(choice)].Results)
        if (r.Kind == 8 && (r.Form == 0 || r.Form == 1))
            lines.push_back("  quest " + std::to_string(r.V8) + (r.Form == 0 ? " done" : " failed"));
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
    lines.push_back(line);
    AddPages(event, lines);
    // The headless part of the event screens: the follow-up rows handled, the scenario's end checked.
    ProcessEventOutcomes();
    AddQuest(event, lines);
    if (BattleQueued)
        lines.push_back("  outcome: a battle queued");
    if (ScenarioEnded)
        lines.push_back("  outcome: scenario ended" +
                        (NextScenarioName.empty() ? std::string() : ", next " + NextScenarioName));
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
        const TIntArray chained = ChainedEvents;
        Fire(event, lines);
        for (int32_t d : chained) {
            if (!EvaluateEventCondition(d, true))
                continue;
            CheckEventStart(d);
            Fire(d, lines);
        }
    }
    return lines;
}
