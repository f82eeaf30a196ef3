// The journal window "Journal_Window", opened from the map screen's journal button: the scenario's name,
// the quest list with its four tabs (Main, Other, Done, All) and scroll bar, and the large journal map. It
// holds the map while open (MapHeld), draws over the blurred map, takes the minimap rectangle for its map
// and gives it back when it closes. M, J, Q, Space and Escape close it; F1..F4 pick the tabs.
#pragma once

#include <cstdint>
#include <string>

enum class TJournalTab : int32_t; // game/mapview/quest_list.h

class TGUI_Button;
class TGUI_GraphicWindow;
class TGUI_ScrollBar;
class TGUI_StringList;
class TGUI_Window;

struct TJournalWindowState {
    TGUI_Button* CloseButton = nullptr;
    TGUI_Button* MainButton = nullptr;
    TGUI_Button* OtherButton = nullptr;
    TGUI_Button* DoneButton = nullptr;
    TGUI_Button* AllButton = nullptr;
    TGUI_ScrollBar* ScrollBar = nullptr;
    // The tab shown lives in JournalTab (quest_list.h).
};
extern TJournalWindowState JournalState;
extern TGUI_GraphicWindow* JournalWindow;
// The stage-time template (text "GettingQuest").
extern std::u16string JournalStageTemplate;
// A shortcut key of the journal is held down (its release clicks its button).
extern bool JournalKeyHeld;

// Built once by the loading thread.
void OpenJournal();
void CreateJournalWindow();
void JournalButtonClick();
void JournalCloseClick();
void SelectJournalTab(TJournalTab tab);
void JournalWindowProc(int32_t code, TGUI_Window* window);
// The scenario's name shown above the journal map, centred vertically on "c_MapName.Y".
void ShowScenarioName(const std::u16string& name);
TGUI_StringList* JournalMapNameList();

// Test support: the window freed and the module's state back to the start.
void ResetJournalWindow();
