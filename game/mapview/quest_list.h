// The journal's quest list: one row per quest of EventStructures, sub-quests listed under their parent
// with tree connectors, filtered by the journal's four tabs, each row a title line with a track box and
// an expand box and, expanded, the stage text with the time since the stage changed. This module keeps
// the rows' state, heights and scrolling; the journal window gives it the measured text sizes.
#pragma once

#include "game/mapview/journal_quests.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TGUI_CheckBox;
class TGUI_GraphicWindow;
class TGUI_Label;
class TGUI_Object;
class TGUI_StringList;

// A row's place in the quest tree: a single quest, a quest with sub-quests below it, a sub-quest with
// more to follow, the last sub-quest of a group.
enum class TQuestTreeKind : uint8_t { Single = 0, Parent = 1, SubQuest = 2, LastSubQuest = 3 };
// The rows that show their own title: top-level quests.
inline bool IsTitledTreeKind(TQuestTreeKind kind) {
    return kind == TQuestTreeKind::Single || kind == TQuestTreeKind::Parent;
}
// The rows that close a group with the end piece and show their time.
inline bool IsGroupEndTreeKind(TQuestTreeKind kind) {
    return kind == TQuestTreeKind::Single || kind == TQuestTreeKind::LastSubQuest;
}

struct TQuestRow {
    bool Visible = false; // passes the tab filter
    int32_t Y = 0;
    int32_t Height = 0;
    TQuestTreeKind TreeKind = TQuestTreeKind::Single;
    float StageTime = 0;                // game minute of the stage's last change
    uint8_t Outcome = 0;                // bit 0 done, bit 1 failed
    TQuestKind Kind = TQuestKind::None; // Main or Other once the row is added
    // The shown title (shortened to the row width) and stage text ("    " + text, "." when short).
    std::u16string Title;
    std::u16string StageText;
    // Measured heights of the title and of the stage list (its rows + 10).
    int32_t TitleHeight = 0;
    int32_t StageHeight = 0;
    bool TrackShown = false;
    bool TrackChecked = false;
    bool ExpandChecked = false;
    // The paper sprite's size behind the stage text (height 0 until laid out).
    int32_t PaperWidth = 0;
    int32_t PaperHeight = 0;
    // The row's widgets in the journal window (nullptr without a window); quest_list_widgets.cpp owns
    // them and keeps them by row number for the whole run.
    TGUI_Label* TitleLabel = nullptr;
    TGUI_CheckBox* TrackBox = nullptr;
    TGUI_CheckBox* ExpandBox = nullptr;
    TGUI_Object* ExpandArea = nullptr;
    TGUI_Label* TimeLabel = nullptr;
    TGUI_StringList* StageList = nullptr;
    int32_t Paper = -1; // the row's clone of the paper picture
    // The time label's text as the row was built.
    std::u16string TimeText;
};

struct TQuestList {
    int32_t X = 0;                 // left edge of the rows: the list area's x + 13
    std::vector<int32_t> RowEvent; // event of each row, 1..Count
    std::vector<TQuestRow> Rows;   // row 0 is the anchor; its Y is the scroll origin
    int32_t Count = 0;
    // The list area ("s_List.X", "s_List.Y", "s_List.Width", "s_List.Height").
    int32_t AreaX = 0, AreaY = 0, AreaWidth = 0, AreaHeight = 0;
    // The scroll bar's position 0..1.
    float Bar = 0;
    // The last visible row drawn, for scrolling (0 none).
    int32_t LastVisibleRow = 0;
    // The journal window holding the rows' widgets; nullptr keeps the list without widgets.
    TGUI_GraphicWindow* Window = nullptr;
};

// A title's line in the 19-pixel title font, and a row's stage text before its stage list measures it:
// one row of the 15-pixel stage font and the list's 10 pixels below it. A row with its widgets takes
// the measured heights.
inline constexpr int32_t QuestTitleRowHeight = 19;
inline constexpr int32_t QuestStageRowHeight = 15 + 10;
inline constexpr int32_t QuestTitleGap = 25;
inline constexpr int32_t QuestTextExtra = 35;
inline constexpr int32_t QuestGroupEnd = 56;
inline constexpr int32_t QuestHiddenY = -700;
inline constexpr float QuestWheelStep = 0.05f;

extern TQuestList QuestList;
// The journal's tabs, by their buttons "b_All", "b_Main", "b_Other", "b_Done".
enum class TJournalTab : int32_t { All = 1, Main = 2, Other = 3, Done = 4 };
// The journal's tab shown.
extern TJournalTab JournalTab;
// The first rebuild after start-up selects the Main tab.
extern bool JournalFirstRebuild;

// The row width w: the list area's width - 7.
int32_t QuestRowWidth(const TQuestList& list);
void InitQuestList(TQuestList& list, int32_t x, int32_t y, int32_t width, int32_t height);
void ClearQuestList(TQuestList& list);
// The new row's number, or 0 when the event already has a row or no row is left.
int32_t AddQuestRow(TQuestList& list, int32_t event);
void AddSubQuestRows(TQuestList& list, int32_t event);
void RebuildJournal();
void ApplyQuestFilter(TQuestList& list, TJournalTab tab);
void SetQuestTreeLines(TQuestList& list);
bool IsSubQuestRow(const TQuestList& list, int32_t n);
// The parent quest's event of row n's event, 0 for a top-level row.
int32_t QuestParentEvent(const TQuestList& list, int32_t n);
// The row showing the parent quest of row n's event has its expand box checked; false for a top-level row.
bool IsParentRowExpanded(const TQuestList& list, int32_t n);
void UpdateQuestRow(TQuestList& list, int32_t n);
void UpdateQuestRows(TQuestList& list, int32_t n);
void LayoutQuestRow(TQuestList& list, int32_t n);
void LayoutQuestRows(TQuestList& list);
// Places the visible rows one under another from the anchor with the heights of their expanded or
// collapsed state; hidden rows go to y -700.
void PlaceQuestRows(TQuestList& list);
void QuestExpandClick(TQuestList& list, int32_t n, bool checked);
void QuestTrackClick(TQuestList& list, int32_t n, bool checked);
void ScrollQuestList(TQuestList& list, bool fromBar);
// notches > 0 the wheel turned up (towards 0), < 0 down (towards 1).
void QuestListWheel(TQuestList& list, int32_t notches);

// The title cut at its first "#", trimmed, shortened from its end while wider than width; empty: " ".
std::u16string QuestRowTitle(std::u16string_view title, int32_t width);
// "    " + the stage text, "." appended when that is shorter than 5 characters.
std::u16string QuestStageText(std::u16string_view text);

void ResetQuestList();
