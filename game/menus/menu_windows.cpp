// Shared steps of the menu windows.
#include "game/menus/menu_windows.h"

#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/core/game_texts.h"
#include "game/mapview/map_screen.h"
#include "game/menus/menu_services.h"
#include "game/menus/save_lists.h"
#include "game/shell/console.h"
#include "game/shell/event_log.h"
#include "game/shell/frame_tick.h"
#include "gui/gui.h"
#include "gui/window_retire.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"

// Holds the steps the menu windows have in common: creating one from a layout file, freeing it,
// setting captions, finishing a frame and turning keys into button presses. The caller owns the
// window it gets, or nullptr without a renderer, and gives it back through FreeMenuWindow. A
// window's handler draws first and then calls MenuFrameServices, which presents the frame.
// MenuWindowOpened and MenuWindowClosing form a pair for the handler's OPEN and CLOSE.
TGUI_GraphicWindow* CreateMenuWindow(std::string_view name, std::string_view layout,
                                     void (*handler)(int32_t, TGUI_Window*)) {
    if (MainRender == nullptr)
        return nullptr;
    auto* window = new TGUI_GraphicWindow(MainRender, std::string(name));
    window->Handler = handler;
    T3D_Scene* scene = MainRender->Scene_Find("2D");
    // The menus share one "2D" scene; it is added only when none exists yet.
    window->Scene = scene != nullptr ? scene->Index : MainRender->Scene_Add("2D");
    // The variables are set before the layout is loaded, so that they are in place while it is
    // read.
    window->SetVariable("%%", LanguageKeySuffix);
    if (LanguageCode == "chs")
        window->SetVariable("Fonts\\", "Fonts_China\\");
    else if (LanguageCode == "jap")
        window->SetVariable("Fonts\\", "Fonts_Japan\\");
    window->LoadFromFile(ResolveModFile(InterfacePath + std::string(layout)), "GUI",
                         ResolveModFile(InterfacePath + "Unknown.tga"));
    return window;
}

void FreeMenuWindow(TGUI_GraphicWindow*& window) {
    if (window == nullptr)
        return;
    // The window is retired while it still exists. Since the pointer comes by reference, the
    // caller's variable ends as nullptr and a second call does nothing.
    RetireWindow(window);
    delete window;
    window = nullptr;
}

void SetCaption(TGUI_GraphicWindow* window, std::string_view label, std::string_view key) {
    if (window == nullptr)
        return;
    if (auto* caption = dynamic_cast<TGUI_Label*>(window->FindObject(label)))
        caption->SetText(MenuText("Texts", key));
}

void ShowCaptionInert(TGUI_GraphicWindow* window, std::string_view label, bool inert) {
    constexpr uint32_t InertCaptionColor = 0xFF7A7A7Au;
    if (window == nullptr)
        return;
    if (auto* caption = dynamic_cast<TGUI_Label*>(window->FindObject(label)))
        if (caption->Color != (inert ? InertCaptionColor : 0u))
            caption->SetColor(inert ? InertCaptionColor : 0u);
}

void MenuFrameServices(TGUI_Window* window) {
    RefreshHints();
    DrawDebugOverlay();
    // The frame is shown: the window's scene with its 2D list, presented.
    if (window != nullptr && window->Render != nullptr)
        if (T3D_Scene* scene = window->Render->Scene_Get(window->Scene))
            scene->Render(true);
}

void WidgetKeys(TGUI_Button* button, int32_t key, bool& pressed) {
    if (button == nullptr)
        return;
    const TKeyState& state = KeyStates[static_cast<size_t>(key)];
    // At most one change per call: a free key going down presses, holding it does nothing, and its
    // release lets go. Blocked stops only a new press, so a button already held can still be
    // released.
    if (!pressed && state.Down != 0 && state.Blocked == 0)
        PressWidgetByKey(*button, pressed);
    else if (pressed && state.Released != 0)
        ReleaseWidgetByKey(*button, pressed);
}

void MenuWindowOpened(TGUI_Window* window) {
    CursorKind = TCursorKind::Normal;
    LogWindowEvent(window->Name, GUI_STATE_OPEN);
    PlayMenuWindowSound(true);
}

void MenuWindowClosing(TGUI_Window* window) {
    // Only a menu lying over the map has a map scene to restore; one opened from the main menu
    // skips this.
    if (MapWindowCovered())
        RestoreMapScene();
    LogWindowEvent(window->Name, GUI_STATE_CLOSE);
    PlayMenuWindowSound(false);
}
