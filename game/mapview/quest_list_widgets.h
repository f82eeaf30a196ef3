// The quest list's widgets and drawing: each row of the list is a set of real widgets of the journal
// window (title, track box, expand box, expand area, time label and stage list, named by row number), a
// paper picture behind the stage text, and the shared row pictures (frame, connector, end piece,
// outcome marks). Rows keep their widgets for the whole run; clearing the list only takes them out of
// the window. Without a window (QuestList.Window nullptr) nothing here makes or draws anything.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TGUI_Object;
struct TQuestList;

// The shared pictures of the rows, loaded with the journal window.
struct TQuestRowImages {
    int32_t Frame = -1;     // "Windows\Common\scroll_quest_up.DDS", w wide
    int32_t Connector = -1; // "Windows\Journal\separator_quest_part.DDS"
    int32_t EndPiece = -1;  // "Windows\Common\scroll_quest_dawn.DDS", (w + 10) x 64
    int32_t Paper = -1;     // "Windows\Journal\quest_texture_paper512.DDS"
    int32_t Done = -1;      // "Journal\quest_done"
    int32_t Fail = -1;      // "Journal\quest_fail"
};
extern TQuestRowImages QuestRowImages;

// A title's width and line height in the journal's 19-pixel title font; without the renderer's fonts 0
// wide (no title is cut) and 19 high.
int32_t QuestTitleWidth(std::u16string_view text);
int32_t QuestTitleHeight(std::u16string_view text);
// A row's stage list: its width in a quest list of that area width, and its font.
int32_t QuestStageListWidth(int32_t areaWidth);
int32_t QuestStageFont();
// The journal's quest list area width: the built journal's, else its window description's
// "s_List.width" (507 when the description gives no plain number).
int32_t JournalQuestAreaWidth();

// Loads the row pictures for a row width w.
void LoadQuestRowImages(int32_t rowWidth);
// Builds (or reuses) row n's widgets, fills them from the row and adds them to the window; the row's
// title and stage heights become the measured ones.
void AttachQuestRowWidgets(TQuestList& list, int32_t n);
// Every row's widgets taken out of the window and its stage list cleared (the widgets are kept).
void DetachQuestRowWidgets(TQuestList& list);
// The track box, expand box and expand area of every row moved to the start of the child order.
void SendQuestRowBoxesBack(TQuestList& list);
// The widgets follow the row's state: shown flags and check marks.
void SyncQuestRowWidgets(TQuestList& list, int32_t n);

// The list clipped to its area: rows placed and drawn in order, top-level rows each followed by their
// sub-quests.
void DrawQuestList(TQuestList& list);
void DrawQuestRow(TQuestList& list, int32_t n);

// Handlers of the row widgets.
void QuestExpandBoxClick(TGUI_Object* sender);
void QuestTrackBoxClick(TGUI_Object* sender);
void QuestExpandAreaClick(TGUI_Object* sender);
// Hover handler of every row widget, the scroll bar and the list area: the frame's wheel turns.
void QuestListWheelHover(TGUI_Object* sender);
// The stage-time text: the template with "%%" replaced by the game time since the stage changed.
std::u16string QuestTimeText(float stageTime);

// Test support: every row widget and picture freed.
void FreeQuestRowWidgets();
