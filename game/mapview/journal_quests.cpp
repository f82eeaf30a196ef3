/*
 * Keeps the journal's record of each story event: its title and stage text, quest kind, parent,
 * outcome and map marks. RefreshEventStructures rebuilds these from the events that have fired and
 * their last choices, then has ApplyQuestStages replay the stage texts and outcome marks.
 * MarkQuestParents works on the parent links stored by that refresh. The shared EventStructures is
 * indexed directly by event number, with slot 0 belonging to no event.
 */
#include "game/mapview/journal_quests.h"

#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"

#include <algorithm>
#include <cmath>

std::vector<TEventStructure> EventStructures;
int32_t JournalUpdates = 0;
int32_t JournalUpdatesSeen = 0;
int32_t QuestListLastRow = 0;

namespace {

// Values of a journal result's Form. The first two set the outcome of the event named in V8,
// MapMark places a mark on the target given by B2 and V8, and the last names the parent quest in
// V8.
constexpr int8_t MarkDone = 0, MarkFailed = 1, MapMark = 2, ParentQuestResult = 3;

// The event tables are sized separately, so the number must fit each of them, not just
// StoryEventCount.
bool ValidEvent(int32_t event) {
    return event >= 1 && event <= StoryEventCount && static_cast<size_t>(event) < EventStructures.size() &&
           static_cast<size_t>(event) < StoryEventStarts.size() &&
           static_cast<size_t>(event) < StoryEventStates.size();
}

// Indexes StoryEventStarts unchecked, so the event must have passed ValidEvent. A negative choice,
// or one past either the declared count or the stored list, gives nullptr.
const TStoryChoice* Choice(int32_t event, int32_t choice) {
    const TStoryEvent& start = StoryEventStarts[static_cast<size_t>(event)];
    if (choice < 0 || choice >= start.ChoiceCount || static_cast<size_t>(choice) >= start.Choices.size())
        return nullptr;
    return &start.Choices[static_cast<size_t>(choice)];
}

bool IsQuestStage(const TStoryChoice& choice) {
    return choice.CompletesQuest != 0 || choice.OpensQuest != 0;
}

// The results of a stage that the journal reads; none when the stage holds more than it may.
const std::vector<TEventResult>* StageResults(const TStoryChoice& choice) {
    if (choice.ResultCount < 0 || choice.ResultCount > MaxQuestStageResults)
        return nullptr;
    return &choice.Results;
}

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t RoundToInt(float v) {
    return static_cast<int32_t>(std::nearbyint(v));
}

// A mark on a building, a map point or an army; false when the value names none of the tables.
bool MarkPosition(uint8_t target, int32_t value, TQuestMark& mark) {
    switch (StoryTargetOf(target)) {
    case TStoryTarget::Building:
        if (value < 1 || value > MapBuildings.Count)
            return false;
        mark = {RoundToInt(MapBuildings[value].X), RoundToInt(MapBuildings[value].Z),
                TMiniMapIconKind::Building};
        return true;
    case TStoryTarget::MapPoint:
        if (value < 1 || value > MapPoints.Count)
            return false;
        mark = {RoundToInt(MapPoints[value].X), RoundToInt(MapPoints[value].Z), TMiniMapIconKind::MapPoint};
        return true;
    case TStoryTarget::Army:
        // Armies accept index 0, unlike buildings and map points, which count from 1.
        if (value < 0 || static_cast<size_t>(value) >= MapArmies.size())
            return false;
        mark = {RoundToInt(MapArmies[static_cast<size_t>(value)].X),
                RoundToInt(MapArmies[static_cast<size_t>(value)].Z), TMiniMapIconKind::Army};
        return true;
    default:
        // Any other target succeeds with a mark of kind None at 0, 0, so the caller still stores
        // it.
        mark = {0, 0, TMiniMapIconKind::None};
        return true;
    }
}

} // namespace

void ResetEventStructures() {
    // One slot more than there are events, so 12 events give 13 entries and event 12 is a valid
    // index. A negative count is taken as 0. Outcomes, parents and marks gathered so far are
    // dropped.
    EventStructures.assign(static_cast<size_t>(std::max(StoryEventCount, 0)) + 1, TEventStructure{});
    for (size_t e = 0; e < EventStructures.size(); ++e)
        EventStructures[e].EventIndex = static_cast<int32_t>(e);
    QuestListLastRow = 0;
}

// Takes title and text from the event's last choice and passes its done or failed marks on to the
// events they name. Returns true when the choice is a quest stage or set at least one such mark.
// An invalid event or choice returns false with nothing changed.
bool SetQuestStageText(int32_t event) {
    if (!ValidEvent(event))
        return false;
    const int32_t c = StoryEventStates[static_cast<size_t>(event)].LastChoice;
    const TStoryChoice* choice = Choice(event, c);
    if (choice == nullptr)
        return false;
    TEventStructure& quest = EventStructures[static_cast<size_t>(event)];
    quest.StageText.clear();
    quest.Title.clear();
    if (static_cast<size_t>(event) < StoryEventTexts.size()) {
        const TStoryEventText& texts = StoryEventTexts[static_cast<size_t>(event)];
        if (static_cast<size_t>(c) < texts.JournalTexts.size())
            quest.StageText = texts.JournalTexts[static_cast<size_t>(c)];
        quest.Title = texts.Title;
    }
    bool result = IsQuestStage(*choice);
    if (const std::vector<TEventResult>* results = StageResults(*choice)) {
        for (const TEventResult& r : *results) {
            if (r.Kind != rkJournal || (r.Form != MarkDone && r.Form != MarkFailed))
                continue;
            // A mark naming no event is ignored.
            if (r.V8 < 1 || r.V8 > StoryEventCount || static_cast<size_t>(r.V8) >= EventStructures.size())
                continue;
            // The bits are added, never cleared here, so replaying a stage does no harm, and an
            // event marked done by one stage and failed by another carries both.
            EventStructures[static_cast<size_t>(r.V8)].Outcome |=
                r.Form == MarkDone ? QuestDone : QuestFailed;
            result = true;
        }
    }
    // Counts once per call, however many marks the choice held.
    if (result)
        ++JournalUpdates;
    return result;
}

void ApplyQuestStages() {
    // The count restarts because the replay below raises it again; without this each refresh would
    // add the same stages anew. An event that fired three times still counts once.
    JournalUpdates = 0;
    for (int32_t e = 1; e <= StoryEventCount; ++e)
        if (ValidEvent(e) && StoryEventStates[static_cast<size_t>(e)].FireCount > 0)
            SetQuestStageText(e);
}

void RefreshEventStructures() {
    // Rebuilt only when the number of events changed, so outcomes and parents survive an ordinary
    // refresh.
    if (EventStructures.size() != static_cast<size_t>(std::max(StoryEventCount, 0)) + 1)
        ResetEventStructures();
    for (int32_t e = 1; e <= StoryEventCount; ++e) {
        if (!ValidEvent(e))
            continue;
        TEventStructure& quest = EventStructures[static_cast<size_t>(e)];
        quest.Occurrences = StoryEventStates[static_cast<size_t>(e)].FireCount;
        if (quest.Occurrences <= 0)
            continue;
        const TStoryChoice* choice = Choice(e, StoryEventStates[static_cast<size_t>(e)].LastChoice);
        // When the last choice is out of range, the event's first choice stands in for it.
        if (choice == nullptr)
            choice = Choice(e, 0);
        // Marks are appended below, so the old ones must go first or each refresh would duplicate
        // them.
        quest.Marks.clear();
        quest.HasMarks = false;
        if (choice == nullptr || !IsQuestStage(*choice))
            continue; // kind and parent keep what an earlier refresh gave them
        // CompletesQuest decides alone: a choice that both completes and opens a quest is Main.
        quest.QuestKind = choice->CompletesQuest != 0 ? TQuestKind::Main : TQuestKind::Other;
        for (const TEventResult& r : choice->Results) {
            if (r.Kind != rkJournal)
                continue;
            if (r.Form == ParentQuestResult) {
                // A parent naming no event is ignored.
                if (r.V8 >= 1 && r.V8 <= StoryEventCount)
                    quest.ParentQuest = r.V8;
            } else if (r.Form == MapMark) {
                TQuestMark mark;
                if (!MarkPosition(r.B2, r.V8, mark))
                    continue;
                quest.Marks.push_back(mark);
                quest.HasMarks = true;
            }
        }
    }
    ApplyQuestStages();
}

// Flags quests that have sub-quests, but only at the top level. If event 7 names parent 3 and 3
// has no parent, 3 is flagged; if 9 names 7, then 7 is not, since it has a parent itself.
void MarkQuestParents() {
    const auto parentOf = [](const TEventStructure& q) -> TEventStructure* {
        if (q.ParentQuest < 1 || static_cast<size_t>(q.ParentQuest) >= EventStructures.size())
            return nullptr;
        return &EventStructures[static_cast<size_t>(q.ParentQuest)];
    };
    // Clearing needs its own pass: done together with the setting, a later child could wipe the
    // flag an earlier one had just set.
    for (size_t e = 1; e < EventStructures.size(); ++e)
        if (TEventStructure* parent = parentOf(EventStructures[e]))
            parent->HasSubQuests = false;
    for (size_t e = 1; e < EventStructures.size(); ++e)
        if (TEventStructure* parent = parentOf(EventStructures[e]);
            parent != nullptr && parent->ParentQuest == 0)
            parent->HasSubQuests = true;
}
