// The menus' shared services: interface texts, the player's message box, window sounds and the map
// window's state.
#include "game/menus/menu_services.h"

#include "engine/sound.h"
#include "engine/system.h"
#include "engine/text.h"
#include "game/mapview/map_screen.h"
#include "game/shell/hint_frames.h"
#include "game/shell/sound_tables.h"
#include "gui/gui_graphic_window.h"
#include "platform/win32/code_page.h"
#include "platform/win32/message_box.h"

std::u16string MenuText(std::string_view section, std::string_view key) {
    std::u16string text = InterfaceText(section, key);
    if (text.empty() && !InterfaceTextKnown(section, key))
        return std::u16string(key.begin(), key.end());
    return text;
}

void ReportToPlayer(std::u16string_view text) {
    // In UTF-8, which the box takes as it is: a file name in letters the code page lacks stays readable.
    win32::MessageBox(win32::WideToUtf8(text), ProgramName, win32::MB_ICONWARNING);
}

void PlayMenuWindowSound(bool open) {
    if (SoundEnabled)
        Sound_Play(open ? SndWindowMAppear : SndWindowMDisappear, true, false);
}

bool MapWindowRunning() {
    return MapWindow != nullptr && MapWindow->State == GUI_STATE_ACTIVE;
}

bool MapWindowCovered() {
    return MapWindow != nullptr && MapWindow->State == GUI_STATE_COVERED;
}
