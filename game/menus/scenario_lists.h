// The scenario lists of a new game: every scenario file of the game's own scenario folder and of the
// active mod's, read once at start-up into the main list and the user list (each entry a parchment with
// its title, kind and unfolding description), and the window "SelectScenario_Window" that shows them in
// two tabs. The choice (ShowUserScenarios, SelectedScenarioIndex) is what the hero selection and the
// scenario loader read. Main thread only.
#pragma once

#include "gui/gui_label.h"
#include "gui/gui_string_list.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TGUI_GraphicWindow;
class TGUI_Window;

// One list of scenario entries: parallel arrays, one element per entry. The pictures stay at their
// positions when the list is sorted; every other array moves with its entry.
struct TScenarioList {
    std::vector<std::unique_ptr<TGUI_Label>> Titles;
    std::vector<std::unique_ptr<TGUI_Label>> Kinds;     // Tag: the entry's sort key
    std::vector<std::unique_ptr<TGUI_Object>> Pictures; // Tag: the entry's position
    std::vector<int32_t> Zero;
    std::vector<uint8_t> Expanded;
    std::vector<std::unique_ptr<TGUI_StringList>> Descriptions;
    std::vector<int32_t> DescriptionSprites;
    std::vector<uint8_t> NotReady;
    std::vector<uint8_t> Personalization;
    std::vector<std::string> Folders; // ending in a backslash
    std::vector<std::string> Files;   // with the ".ToV" extension
    // The title texts and sort keys (kept beside the widgets, so that lists work without a renderer).
    std::vector<std::u16string> TitleTexts;
    std::vector<int32_t> Keys;

    int32_t Count() const { return static_cast<int32_t>(Files.size()); }
    void Clear();
};

extern TScenarioList MainScenarioList;
extern TScenarioList UserScenarioList;
extern bool ShowUserScenarios;
extern int32_t SelectedScenarioIndex;
// The title of the chosen entry (for GetScenarioDisplayName).
extern std::u16string ChosenScenarioTitle;
extern TGUI_GraphicWindow* SelectScenarioWindow;

// The list area read from the layout.
struct TScenarioListArea {
    int32_t X = 0, Y = 0, Width = 0, Height = 838;
    int32_t Visible = 820; // Height - 18
};
extern TScenarioListArea ScenarioListArea;
extern float ScenarioScrollPosition;

// The sort key and the kind text key of an entry (main or user list).
struct TScenarioKind {
    int32_t Key = 0;
    const char* Text = "";
};
TScenarioKind ScenarioKindOf(bool campaign, bool continuation, bool notReady, bool userList);
// Whether a scenario of that list mask byte belongs to a list of mask (0 main, 1 user); every mod
// scenario belongs to the user list.
bool ScenarioListTakes(uint8_t listMask, uint8_t mask, bool modFolder);
// The row factor of a description: 0.9 above 900 characters, else 1.
float DescriptionRowFactor(size_t length);
// The chosen list (the user list while ShowUserScenarios).
TScenarioList& ShownScenarioList();
// The entry's folder and file name joined; empty when the list has no such entry.
std::string ScenarioEntryPath(const TScenarioList& list, int32_t index);
// The index of the first entry whose file name contains the text (case-sensitive); 0 when none does.
int32_t FindScenarioByName(const TScenarioList& list, std::string_view text);

// Fills both lists from the scenario folders (widgets made when a window is given).
void ScanScenarioFolders(TScenarioList& list, TGUI_GraphicWindow* window);
void BuildScenarioListControls(TScenarioList& list, const std::string& folder, int32_t first, uint8_t mask,
                               const std::vector<std::string>& files, TGUI_GraphicWindow* window);
void SortScenarioList(TScenarioList& list);
void SelectScenarioEntry(TScenarioList& list, int32_t position);
void LayoutScenarioList(TScenarioList& list);
int32_t ScenarioListHeight(const TScenarioList& list);
// One wheel turn (positive: up) over the list.
void ScrollScenarioList(int32_t notches);
void DrawScenarioList(TScenarioList& list);
void ShowMainScenarios();
void ShowUserScenarioTab();
// "b_Yes": false when the chosen entry is missing or not ready.
bool ConfirmScenario();

// The wheel step: one parchment of the first entry over the part of the list that does not fit; 0 when
// the list fits.
float ScenarioWheelStep(int32_t firstPictureHeight, int32_t listHeight, int32_t areaHeight, int32_t visible);
// The window's scroll bar moved to ScenarioScrollPosition after a wheel scroll (nothing without the
// window).
void ShowScenarioScrollPosition();
// "Windows\Common\scroll_quest_dawn.DDS" once the window is built; -1 before.
extern int32_t ScenarioScrollEndSprite;

void CreateSelectScenarioWindow();
void SelectScenarioWindowProc(int32_t code, TGUI_Window* window);
void FreeSelectScenarioWindow();
// Both lists, the choice and the window back to the start.
void ResetScenarioLists();
