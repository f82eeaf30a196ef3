// The journal's quests: every story event seen from the journal, rebuilt from the story-event states.
// An event becomes a quest once it has happened and the choice it took last (its stage) is marked as a
// main or another quest; the stage gives the title, the stage text, map marks, a parent quest and the
// done and failed marks it sets on other quests. Nothing here is saved.
#pragma once

#include "game/mapview/mini_map_icons.h"

#include <cstdint>
#include <string>
#include <vector>

struct TQuestMark {
    int32_t X = 0, Z = 0;
    TMiniMapIconKind Kind = TMiniMapIconKind::None; // None: a mark that is never drawn
};

// What the stage an event took last makes of it: no quest, a main quest or another quest.
enum class TQuestKind : uint8_t { None = 0, Main = 1, Other = 2 };

struct TEventStructure {
    int32_t EventIndex = 0;
    std::u16string Title;
    std::u16string StageText;
    int32_t ParentQuest = 0; // 0 top level
    bool Expanded = false;
    bool Tracked = false;
    TQuestKind QuestKind = TQuestKind::None;
    int32_t Occurrences = 0;
    std::vector<TQuestMark> Marks;
    bool HasMarks = false;
    uint8_t Outcome = 0; // bit 0 done, bit 1 failed
    bool HasSubQuests = false;
};

inline constexpr uint8_t QuestDone = 1;
inline constexpr uint8_t QuestFailed = 2;
// The most results a stage may have for its done and failed marks to count.
inline constexpr int32_t MaxQuestStageResults = 32;

// Index 0 .. StoryEventCount; entry 0 is not used.
extern std::vector<TEventStructure> EventStructures;
// Stages applied since the quest list was last rebuilt, and the count the list saw then.
extern int32_t JournalUpdates;
extern int32_t JournalUpdatesSeen;
// The quest list's last visible row, kept for scrolling; a new scenario starts at 0.
extern int32_t QuestListLastRow;

void ResetEventStructures();
// Applies the event's current stage; true when it is a quest stage or set an outcome.
bool SetQuestStageText(int32_t event);
void ApplyQuestStages();
// Occurrences, kinds, parents and marks of every event rebuilt, then the stages applied.
void RefreshEventStructures();
// HasSubQuests recomputed: set on every top-level quest that some event names as its parent.
void MarkQuestParents();
