// Shared steps of the assault and battle-result windows.
#include "game/mapview/battle_window_common.h"

#include "engine/sound.h"
#include "engine/support_folders.h"
#include "game/core/game_texts.h"
#include "game/menus/menu_windows.h"
#include "game/party/army_panel.h"
#include "game/shell/console.h"
#include "game/shell/frame_tick.h"
#include "game/shell/game_start.h"
#include "game/shell/sound_tables.h"
#include "gui/gui.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"

// The windows over the map load their layouts as the menus do.
TGUI_GraphicWindow* CreateBattleWindow(std::string_view name, std::string_view layout,
                                       void (*handler)(int32_t, TGUI_Window*)) {
    return CreateMenuWindow(name, layout, handler);
}

// The caller owns the panel and gives it back through DeleteBattleArmyPanel; a plain delete would
// skip taking its regions out of the window.
TArmyPanel* NewBattleArmyPanel(TGUI_GraphicWindow* window, uint8_t style) {
    auto* panel = new TArmyPanel();
    CreateArmyPanel(*panel, window, style);
    return panel;
}

void DeleteBattleArmyPanel(TArmyPanel*& panel) {
    if (panel == nullptr)
        return;
    // The slots own their regions and the window only refers to them, so each region leaves the
    // window before the delete frees it.
    if (panel->Owner != nullptr)
        for (TPersSlot& slot : panel->Slots)
            if (slot.Region != nullptr)
                panel->Owner->RemoveObject(slot.Region.get());
    delete panel;
    panel = nullptr;
}

void FreeBattleWindow(TGUI_GraphicWindow*& window) {
    // The one ConsoleLine object is shared by the windows that AddConsoleLine puts it in, so it is
    // taken out before this window is freed.
    if (window != nullptr && ConsoleLine != nullptr)
        window->RemoveObject(ConsoleLine);
    FreeMenuWindow(window);
}

std::u16string BattleWindowText(std::string_view key) {
    std::u16string text;
    // Without the section the text stays empty, and SetInterfaceCaption then blanks the label.
    if (TextsIni.SelectSection("Texts"))
        GetLocalizedText(TextsIni, key, text);
    return text;
}

void SetInterfaceCaption(TGUI_GraphicWindow& window, std::string_view label, std::string_view key) {
    // An object of that name which is not a label is passed over as well.
    if (auto* caption = dynamic_cast<TGUI_Label*>(window.FindObject(label)))
        caption->SetText(BattleWindowText(key));
}

void AddConsoleLine(TGUI_GraphicWindow& window) {
    if (ConsoleLine != nullptr)
        window.AddObject(ConsoleLine, "ConsoleLine", 2);
}

void SetBlurPass(TGUI_Window* window, bool on) {
    if (window == nullptr || window->Render == nullptr)
        return;
    if (T3D_Scene* scene = window->Render->Scene_Get(window->Scene))
        scene->EnablePass("BLUR", on);
}

void DrawWindowFrameServices(TGUI_Window* window) {
    RefreshHints();
    DrawDebugOverlay();
    if (window != nullptr && window->Render != nullptr)
        if (T3D_Scene* scene = window->Render->Scene_Get(window->Scene))
            scene->Render(true);
}

void PlayWindowSound(bool open) {
    if (SoundEnabled)
        Sound_Play(open ? SndWindowMAppear : SndWindowMDisappear, true, false);
}

// Runs once per frame for each shortcut. Pressed is not assigned here: it is handed to
// PressWidgetByKey and ReleaseWidgetByKey, and the two phases rely on them to change it. Space
// with id 1 going down sets Which to 1; its release later resets Which to 0.
void ShortcutKey(TShortcutKeys& keys, TGUI_Button* button, int32_t key, int32_t id) {
    if (button == nullptr || IsConsoleVisible())
        return;
    const TKeyState& state = KeyStates[static_cast<size_t>(key)];
    if (!keys.Pressed) {
        if (state.Down != 0 && state.Blocked == 0) {
            PressWidgetByKey(*button, keys.Pressed);
            keys.Which = id;
        }
    } else if (keys.Which == id && state.Released != 0) {
        // Reached only by the shortcut that made the press: with Which = 1, a call with id 2
        // changes nothing, even if its own key is released.
        ReleaseWidgetByKey(*button, keys.Pressed);
        keys.Which = 0;
    }
}
