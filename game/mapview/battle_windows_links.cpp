/*
 * Keeps the table of replaceable procedures and passes a window request to its hook or, when none
 * is set, to the first window of that name in WindowStack.
 */
#include "game/mapview/battle_windows_links.h"

#include "gui/gui.h"

TBattleWindowLinks BattleWindowLinks;

void ResetBattleWindowLinks() {
    BattleWindowLinks = TBattleWindowLinks();
}

void RequestNamedWindow(std::string_view name, int32_t code) {
    if (BattleWindowLinks.RequestWindowState != nullptr) {
        BattleWindowLinks.RequestWindowState(name, code);
        return;
    }
    for (TGUI_Window* window : WindowStack)
        if (window != nullptr && window->Name == name) {
            TGUI_Window::RequestState(window, code);
            return;
        }
}
