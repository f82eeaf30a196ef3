// The in-game menu.
#include "game/menus/map_menu.h"

#include "engine/support_folders.h"
#include "game/campaign/saved_game.h"
#include "game/mapview/map_drawing.h"
#include "game/mapview/map_screen.h"
#include "game/menus/main_menu.h"
#include "game/menus/menu_services.h"
#include "game/menus/menu_windows.h"
#include "game/menus/options.h"
#include "game/menus/save_lists.h"
#include "game/shell/console.h"
#include "game/shell/event_log.h"
#include "game/shell/frame_tick.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/music.h"
#include "game/shell/screen_utils.h"
#include "gui/gui.h"
#include "gui/window_names.h"
#include "platform/win32/virtual_keys.h"
#include "render/render_device.h"
#include "render/scene.h"

#include <string>

// Runs the in-game menu over the campaign map: a table ties each button to its caption and action,
// and the handler draws the menu, reads its keys and prepares the map behind it. A click finds its
// table row through the button's Tag. The actions close the menu first, or right after deleting
// the start file, and then ask for the next window or load. MapHeld is set when the menu opens,
// and of the actions here only MapMenuClose clears it. CreateMapMenuWindow has to run before the
// menu can be opened.
TGUI_GraphicWindow* MapMenuWindow = nullptr;

namespace {

// One flag for both Space and Escape, true between the press and the release of the Close button
// by key.
bool ShortcutHeld = false;
// Both point at widgets inside MapMenuWindow, so they are valid only as long as that window.
TGUI_Button* CloseButton = nullptr;
TGUI_Button* RestartButton = nullptr;

void Request(TGUI_Window* window, int32_t code) {
    if (window != nullptr)
        TGUI_Window::RequestState(window, code);
}

// The loaded scenario's start file in the save folder (its base name + ".startscenario"), when it exists.
std::string StartFile() {
    // An empty scenario name must not become the bare file name ".startscenario", so it stays
    // empty and counts as no file.
    const std::string name = StartScenarioName.empty() ? std::string() : StartScenarioName + ".startscenario";
    return !name.empty() && SaveFileExists(name) ? name : std::string();
}

// The window's "BLUR" pass blurs the picture behind the menu while it is open: the map as it stands when
// the menu opens, not the picture an earlier window left in the blur target.
void SetBlur(TGUI_Window* window, bool on) {
    if (window == nullptr || window->Render == nullptr)
        return;
    if (T3D_Scene* scene = window->Render->Scene_Get(window->Scene))
        scene->EnablePass("BLUR", on);
}

void MapMenuWindowProc(int32_t code, TGUI_Window* window) {
    switch (code) {
    case GUI_STATE_ACTIVE:
        window->Draw();
        MenuFrameServices(window);
        if (!IsConsoleVisible()) {
            const bool wasHeld = ShortcutHeld;
            WidgetKeys(CloseButton, win32::VK_SPACE, ShortcutHeld);
            // Escape is looked at only if Space changed nothing in this frame. Otherwise a press
            // by Space could be undone at once by an Escape release, or a release by Space be
            // followed by a new press from Escape.
            if (wasHeld == ShortcutHeld)
                WidgetKeys(CloseButton, win32::VK_ESCAPE, ShortcutHeld);
        }
        break;
    case GUI_STATE_OPEN:
        CursorKind = TCursorKind::Normal;
        // Checked at every opening, since the start file can appear or be deleted while the window
        // exists; button and caption change together.
        if (RestartButton != nullptr) {
            RestartButton->Enabled = !StartFile().empty();
            ShowCaptionInert(MapMenuWindow, "c_RestartScenario", !RestartButton->Enabled);
        }
        DrawMapBehindWindow();
        SetBlur(window, true);
        PlayMenuWindowSound(true);
        break;
    case GUI_STATE_CLOSE:
        // Undoes the opening in reverse: the blur goes off before the map scene is restored.
        SetBlur(window, false);
        RestoreMapScene();
        PlayMenuWindowSound(false);
        break;
    default:
        break;
    }
}

struct TMenuButton {
    const char* Control;
    const char* Label;
    const char* Key;
    void (*Action)();
};
// A row's position becomes its button's Tag, so rows can be added or moved without other changes.
// Restart is wrapped in a lambda because it returns bool and Action must return void.
constexpr TMenuButton MenuButtons[] = {
    {"b_LoadGame", "c_LoadGame", "ButtonLoad", MapMenuLoad},
    {"b_SaveGame", "c_SaveGame", "ButtonSave", MapMenuSave},
    {"b_RestartScenario", "c_RestartScenario", "ButtonRestartScenario", [] { MapMenuRestart(); }},
    {"b_Options", "c_Options", "ButtonOptions", MapMenuOptions},
    {"b_ExitToMenu", "c_ExitToMenu", "ButtonExit", MapMenuExitToMenu},
    {"b_ExitToDesktop", "c_ExitToDesktop", "ButtonQuit", MapMenuExitToDesktop},
    {"b_Close", "c_Close", "Continue", MapMenuClose},
};

void ButtonClicked(TGUI_Object* sender) {
    const int32_t i = sender->Tag;
    // The Tag is used as an array index, so anything outside the table is ignored.
    if (i >= 0 && i < static_cast<int32_t>(std::size(MenuButtons)))
        MenuButtons[i].Action();
}

} // namespace

void CreateMapMenuWindow() {
    // Frees an earlier window first, so a second call leaves no orphan, and clears the button
    // pointers, which then stay null if creation fails.
    DestroyMapMenuWindow();
    MapMenuWindow = CreateMenuWindow(WindowNames::MapMenu, "MapMenu.ini", MapMenuWindowProc);
    if (MapMenuWindow == nullptr)
        return;
    MapMenuWindow->Arrange();
    for (size_t i = 0; i < std::size(MenuButtons); ++i) {
        auto* button = dynamic_cast<TGUI_Button*>(MapMenuWindow->FindObject(MenuButtons[i].Control));
        if (button != nullptr) {
            button->Tag = static_cast<int32_t>(i);
            button->OnClick = ButtonClicked;
        }
        SetCaption(MapMenuWindow, MenuButtons[i].Label, MenuButtons[i].Key);
    }
    SetCaption(MapMenuWindow, "c_Title", "MapMenuTitle");
    CloseButton = dynamic_cast<TGUI_Button*>(MapMenuWindow->FindObject("b_Close"));
    RestartButton = dynamic_cast<TGUI_Button*>(MapMenuWindow->FindObject("b_RestartScenario"));
}

void OpenMapMenu() {
    // A flag left over from an earlier opening would make the first key release count as a click
    // on Close.
    ShortcutHeld = false;
    Request(MapMenuWindow, GUI_STATE_OPEN);
    MapHeld = true;
    // A click on the map that is still waiting is dropped, so it does not take effect once the
    // menu closes.
    MapClickPending = TMapClick::None;
    LogWindowEvent(WindowNames::MapMenu, GUI_STATE_OPEN);
}

void MapMenuLoad() {
    Request(MapMenuWindow, GUI_STATE_CLOSE);
    if (SaveLoadWindow != nullptr)
        SaveLoadWindow->SetValue("MainMenu.mode", "0", true);
    OpenSaveLoadWindow(TSaveListMode::LoadOwn);
    Request(SaveLoadWindow, GUI_STATE_OPEN);
}

void MapMenuSave() {
    Request(MapMenuWindow, GUI_STATE_CLOSE);
    if (SaveLoadWindow != nullptr)
        SaveLoadWindow->SetValue("MainMenu.mode", "0", true);
    OpenSaveLoadWindow(TSaveListMode::Save);
    SetSaveNameText(NewSaveTitle());
    // The new-save slot lives in memory until a title is confirmed.
    AddPlaceholderSave();
    // The list is put back to its top before the slots are shown.
    SaveScrollPosition = 0;
    ShowAllSaveSlots();
    OpenSaveLoadWindow(TSaveListMode::Save);
    Request(SaveLoadWindow, GUI_STATE_OPEN);
}

bool MapMenuRestart() {
    // Looked up again although the button is disabled without a file, because callers other than
    // the button rely on the false result.
    const std::string file = StartFile();
    if (file.empty())
        return false;
    // Only zero is raised: 0 becomes 1, while 3 stays 3.
    if (SaveCount == 0)
        SaveCount = 1;
    // The menu closes first, as for a load: left open it would stay on the window stack under the
    // reloaded map and own it, so that closing the game later brought the menu back instead of ending.
    Request(MapMenuWindow, GUI_STATE_CLOSE);
    BeginLoadSavedGame(file);
    return true;
}

void MapMenuOptions() {
    Request(MapMenuWindow, GUI_STATE_CLOSE);
    Request(OptionsWindow, GUI_STATE_OPEN);
}

void MapMenuExitToMenu() {
    DeleteStartScenarioFile(SaveCount);
    // The menu goes before the map, as its CLOSE step still works on the map scene. The map window
    // is only closed, not destroyed, so it remains available for a later game.
    Request(MapMenuWindow, GUI_STATE_CLOSE);
    RequestMenuWindow(WindowNames::Map, GUI_STATE_CLOSE);
    MapHeld = true;
    RequestMenuWindow(WindowNames::MainMenu, GUI_STATE_OPEN);
    PlayTitleMusic();
}

void MapMenuExitToDesktop() {
    DeleteStartScenarioFile(SaveCount);
    Request(MapMenuWindow, GUI_STATE_CLOSE);
    RequestMenuWindow(WindowNames::Map, GUI_STATE_CLOSE);
    // Unlike the way back to the main menu, the map window is destroyed here and no other window
    // is opened.
    RequestMenuWindow(WindowNames::Map, GUI_STATE_DESTROY);
}

void MapMenuClose() {
    Request(MapMenuWindow, GUI_STATE_CLOSE);
    MapHeld = false;
    LogWindowEvent(WindowNames::MapMenu, GUI_STATE_CLOSE);
}

void DestroyMapMenuWindow() {
    // The button pointers are dropped before the window they point into is deleted.
    CloseButton = RestartButton = nullptr;
    ShortcutHeld = false;
    FreeMenuWindow(MapMenuWindow);
}

void ResetMapMenu() {
    DestroyMapMenuWindow();
}
