// The battle menu.
#include "game/battleview/battle_menu.h"

#include "game/battleview/battle_view.h"
#include "game/menus/menu_windows.h"
#include "game/menus/options.h"
#include "game/menus/save_lists.h"
#include "game/shell/frame_tick.h"
#include "gui/gui.h"

#include <string_view>

TGUI_GraphicWindow* BattleMenu_Window = nullptr;

namespace {

constexpr std::string_view MenuName = "BattleMenu_Window";

// Which key pressed "b_Close" (its release clicks it).
bool CloseKeyHeld = false;
TGUI_Button* CloseButton = nullptr;

void Request(TGUI_Window* window, int32_t code) {
    if (window != nullptr)
        TGUI_Window::RequestState(window, code);
}

void LogEvent(int32_t code) {
    if (BattleViewLinks.LogWindowEvent != nullptr)
        BattleViewLinks.LogWindowEvent(MenuName, code);
}

struct TMenuButton {
    const char* Control;
    const char* Label;
    const char* Key;
    void (*Action)(TGUI_Object*);
};
constexpr TMenuButton MenuButtons[] = {
    {"b_LoadGame", "c_LoadGame", "ButtonLoad", LoadGameClick},
    {"b_Restart", "c_Restart", "ButtonRestartBattle", nullptr},
    {"b_Options", "c_Options", "ButtonOptions", OptionsClick},
    {"b_ExitToMenu", "c_ExitToMenu", "ButtonExit", ExitToMenuClick},
    {"b_Close", "c_Close", "Continue", ContinueClick},
};

// The battle is handed to the campaign as it stands; the battle and its result window close and the main
// menu opens below whatever comes next.
void LeaveForMainMenu() {
    Request(BattleMenu_Window, GUI_STATE_CLOSE);
    LeaveBattle(0);
    if (BattleViewLinks.VictoryWindow != nullptr)
        Request(BattleViewLinks.VictoryWindow(), GUI_STATE_CLOSE);
    Request(Battle_Window, GUI_STATE_CLOSE);
    RequestWindowByName("MainMenu_Window", GUI_STATE_OPEN);
}

} // namespace

void CreateBattleMenuWindow() {
    FreeBattleMenuWindow();
    BattleMenu_Window = CreateMenuWindow(MenuName, "BattleMenu.ini", BattleMenuProc);
    if (BattleMenu_Window == nullptr)
        return;
    BattleMenu_Window->Arrange();
    for (const TMenuButton& entry : MenuButtons) {
        auto* button = dynamic_cast<TGUI_Button*>(BattleMenu_Window->FindObject(entry.Control));
        if (button != nullptr) {
            if (entry.Action != nullptr)
                button->OnClick = entry.Action;
            else
                button->Enabled = false;
        }
        SetCaption(BattleMenu_Window, entry.Label, entry.Key);
    }
    SetCaption(BattleMenu_Window, "c_Title", "BattleMenuTitle");
    CloseButton = dynamic_cast<TGUI_Button*>(BattleMenu_Window->FindObject("b_Close"));
}

void FreeBattleMenuWindow() {
    CloseButton = nullptr;
    CloseKeyHeld = false;
    FreeMenuWindow(BattleMenu_Window);
}

void ShowBattleMenu(TGUI_Object*) {
    CloseKeyHeld = false;
    Request(BattleMenu_Window, GUI_STATE_OPEN);
    LogEvent(GUI_STATE_OPEN);
}

void BattleMenuProc(int32_t code, TGUI_Window* window) {
    switch (code) {
    case GUI_STATE_OPEN:
        CursorKind = 1;
        MenuShell.WindowSound(true);
        break;
    case GUI_STATE_ACTIVE:
        window->Draw();
        MenuFrameServices();
        if (!MenuShell.IsConsoleVisible()) {
            const bool wasHeld = CloseKeyHeld;
            WidgetKeys(CloseButton, KeySpace, CloseKeyHeld);
            if (wasHeld == CloseKeyHeld)
                WidgetKeys(CloseButton, KeyEscape, CloseKeyHeld);
        }
        break;
    case GUI_STATE_CLOSE:
        MenuShell.WindowSound(false);
        break;
    default:
        break;
    }
}

void ContinueClick(TGUI_Object*) {
    Request(BattleMenu_Window, GUI_STATE_CLOSE);
    LogEvent(GUI_STATE_CLOSE);
}

void OptionsClick(TGUI_Object*) {
    Request(BattleMenu_Window, GUI_STATE_CLOSE);
    Request(OptionsWindow, GUI_STATE_OPEN);
}

void LoadGameClick(TGUI_Object*) {
    LeaveForMainMenu();
    if (SaveLoadWindow != nullptr)
        SaveLoadWindow->SetValue("MainMenu.mode", "0", true);
    OpenSaveLoadWindow(1);
    Request(SaveLoadWindow, GUI_STATE_OPEN);
}

void ExitToMenuClick(TGUI_Object*) {
    MenuShell.DeleteStartScenarioFile();
    LeaveForMainMenu();
    MenuShell.MenuMusic();
}
