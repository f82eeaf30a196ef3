// The window "SelectScenario_Window": the two tabs of scenario lists and the confirmation.
#include "engine/sound.h"
#include "engine/support_folders.h"
#include "game/menus/hero_selection.h"
#include "game/menus/main_menu.h"
#include "game/menus/menu_services.h"
#include "game/menus/menu_windows.h"
#include "game/menus/options.h"
#include "game/menus/save_lists.h"
#include "game/menus/scenario_lists.h"
#include "game/shell/console.h"
#include "game/shell/event_log.h"
#include "game/shell/hint_frames.h"
#include "game/shell/screen_utils.h"
#include "gui/gui.h"
#include "gui/gui_label.h"
#include "gui/gui_scroll_bar.h"
#include "gui/gui_string_list.h"
#include "gui/window_names.h"
#include "platform/win32/virtual_keys.h"
#include "render/render_device.h"
#include "render/render_glue.h"

#include <memory>

// Null until CreateSelectScenarioWindow succeeds. Code that can run without a window tests it
// first, so the scenario lists and the confirmation also work with no window built.
TGUI_GraphicWindow* SelectScenarioWindow = nullptr;
int32_t ScenarioScrollEndSprite = -1;

namespace {

// The window is handed only the raw pointer, so this owner must keep the object alive until
// FreeSelectScenarioWindow has removed it from the window.
std::unique_ptr<TGUI_Object> wheelArea;
// One latch shared by the Space and Escape handling; it is cleared on every open so that a key
// state from an earlier visit does not carry over.
bool keyPressed = false;

// Gives null both without a window and for an unknown name, so a single test after the
// dynamic_cast covers either case.
TGUI_Object* Find(std::string_view name) {
    return SelectScenarioWindow != nullptr ? SelectScenarioWindow->FindObject(name) : nullptr;
}

// Titles, kinds and pictures follow the flag, and any of them may be null. Descriptions are hidden
// with their list but not turned on here; otherwise showing a tab would bring up every description
// at once.
void ShowList(TScenarioList& list, bool shown) {
    for (size_t i = 0; i < static_cast<size_t>(list.Count()); ++i) {
        for (TGUI_Object* w : {static_cast<TGUI_Object*>(list.Titles[i].get()),
                               static_cast<TGUI_Object*>(list.Kinds[i].get()), list.Pictures[i].get()})
            if (w != nullptr)
                w->Visible = shown;
        if (list.Pictures[i])
            list.Pictures[i]->Enabled = shown;
        if (!shown && list.Descriptions[i])
            list.Descriptions[i]->Visible = false;
    }
}

// The flag is set before ShownScenarioList is asked for the list, because that call takes no
// argument saying which tab is meant.
void ShowTab(bool user) {
    ShowUserScenarios = user;
    ShowList(MainScenarioList, !user);
    ShowList(UserScenarioList, user);
    TScenarioList& list = ShownScenarioList();
    // The position and the bar are both set to 0. If only the position were reset, FollowScrollBar
    // would notice the difference on the next active frame and scroll the new list to the old
    // tab's place.
    ScenarioScrollPosition = 0;
    if (SelectScenarioWindow != nullptr) {
        // The bar appears only when the list is higher than its area: at a visible height of 500,
        // a list of 501 gives "1" and one of 500 gives "0". Arrange follows so that the layout
        // takes up the new value.
        SelectScenarioWindow->SetValue("Scroll.vis",
                                       ScenarioListHeight(list) > ScenarioListArea.Visible ? "1" : "0", true);
        SelectScenarioWindow->Arrange();
        if (auto* bar = dynamic_cast<TGUI_ScrollBar*>(Find("sb_Bar")))
            bar->SetPosition(0);
    }
    SelectScenarioEntry(list, 0);
    LayoutScenarioList(list);
}

// The two tabs act as a radio pair: the sender is drawn pressed and the other one released.
// Opening the window calls this as well, with b_Main as the sender.
void PressScenarioTab(TGUI_Object* sender) {
    for (const char* name : {"b_Main", "b_Users"})
        if (auto* b = dynamic_cast<TGUI_Button*>(Find(name))) {
            if (b == sender)
                b->ShowPressed();
            else
                b->Release();
        }
}

void WheelOver(TGUI_Object*) {
    // Windows reports 120 per wheel notch, and the division drops the remainder: 240 scrolls by 2,
    // -120 by -1, and 60 gives 0 and is ignored.
    if (MouseState.Wheel / 120 != 0)
        ScrollScenarioList(MouseState.Wheel / 120);
}

// A change of the scroll bar itself moves the list.
void FollowScrollBar() {
    // Polled on each active frame. Once the bar and ScenarioScrollPosition agree the layout is
    // skipped, so a scroll made by code and passed on through ShowScenarioScrollPosition is not
    // taken for a move of the bar.
    auto* bar = dynamic_cast<TGUI_ScrollBar*>(Find("sb_Bar"));
    if (bar == nullptr || bar->Position == ScenarioScrollPosition)
        return;
    ScenarioScrollPosition = bar->Position;
    LayoutScenarioList(ShownScenarioList());
}

// The range test comes before the array access. An index outside the list answers false here;
// ConfirmScenario has turned that case away before it asks.
bool ChosenNotReady() {
    const TScenarioList& list = ShownScenarioList();
    return SelectedScenarioIndex >= 0 && SelectedScenarioIndex < list.Count() &&
           list.NotReady[static_cast<size_t>(SelectedScenarioIndex)] != 0;
}

} // namespace

void ShowMainScenarios() {
    ShowTab(false);
}

// An empty user list leaves the shown list, the selection and the scroll position as they were.
void ShowUserScenarioTab() {
    if (UserScenarioList.Count() == 0)
        return;
    ShowTab(true);
}

// Returns true only when the choice was accepted. An absent entry is reported to the player, while
// a scenario that is not ready is refused silently, since the hint on b_Yes already explains it.
bool ConfirmScenario() {
    const TScenarioList& list = ShownScenarioList();
    // An empty list needs no test of its own: index 0 against a count of 0 already fails here.
    if (SelectedScenarioIndex < 0 || SelectedScenarioIndex >= list.Count()) {
        ReportToPlayer(MenuText("Texts", "NoScenarios"));
        return false;
    }
    if (ChosenNotReady())
        return false;
    // The difficulty is applied only after both refusals, so a rejected confirmation does not
    // change it.
    SetDifficulty(DifficultyOption);
    if (SelectScenarioWindow != nullptr)
        TGUI_Window::RequestState(SelectScenarioWindow, GUI_STATE_CLOSE);
    if (SelectHeroWindow != nullptr)
        TGUI_Window::RequestState(SelectHeroWindow, GUI_STATE_OPEN);
    return true;
}

// Opening resets the state and selects the main tab, each active frame scrolls, draws and reads
// keys, and closing withdraws MenuScreenOpen.
void SelectScenarioWindowProc(int32_t code, TGUI_Window* window) {
    auto* w = static_cast<TGUI_GraphicWindow*>(window);
    switch (code) {
    case GUI_STATE_OPEN:
        keyPressed = false;
        // Every open starts on the main tab, whichever tab was shown last. The tab's look and the
        // list are set by separate calls, so both are needed.
        if (TGUI_Object* main = Find("b_Main")) {
            PressScenarioTab(main);
            ShowMainScenarios();
        }
        // While this is true, ShowTutorialForEvent lets tutorials through regardless of the
        // tutorial option.
        MenuScreenOpen = true;
        MenuWindowOpened(window);
        break;
    case GUI_STATE_ACTIVE:
        // The bar is read before drawing so that the list appears at this frame's position, and
        // the list is drawn after the window so that it lies on top.
        FollowScrollBar();
        w->Draw();
        DrawScenarioList(ShownScenarioList());
        MenuFrameServices(window);
        // With the console visible, Space and Escape belong to it and must not press the buttons.
        if (!IsConsoleVisible()) {
            auto* yes = dynamic_cast<TGUI_Button*>(w->FindObject("b_Yes"));
            auto* no = dynamic_cast<TGUI_Button*>(w->FindObject("b_No"));
            const bool wasPressed = keyPressed;
            WidgetKeys(yes, win32::VK_SPACE, keyPressed);
            // Escape is looked at only if Space left the latch unchanged, so one frame cannot
            // serve both buttons.
            if (keyPressed == wasPressed)
                WidgetKeys(no, win32::VK_ESCAPE, keyPressed);
        }
        break;
    case GUI_STATE_CLOSE:
        MenuScreenOpen = false;
        LogWindowEvent(window->Name, GUI_STATE_CLOSE);
        PlayMenuWindowSound(false);
        break;
    default:
        break;
    }
}

// The opposite direction to FollowScrollBar: it copies the list's position into the bar.
void ShowScenarioScrollPosition() {
    if (auto* bar = dynamic_cast<TGUI_ScrollBar*>(Find("sb_Bar")))
        bar->SetPosition(ScenarioScrollPosition);
}

void CreateSelectScenarioWindow() {
    SelectScenarioWindow =
        CreateMenuWindow(WindowNames::SelectScenario, "SelectScenario.ini", SelectScenarioWindowProc);
    TGUI_GraphicWindow* w = SelectScenarioWindow;
    // Even with no window the main scenarios are scanned and the difficulty controls wired, so the
    // scenario data is there for other code.
    if (w == nullptr) {
        ScanScenarioFolders(MainScenarioList, nullptr);
        WireDifficultyControls();
        return;
    }
    SetCaption(w, "c_Title", "TitleSelectScenario");
    SetCaption(w, "c_Main", "ScenarioMain");
    SetCaption(w, "c_Users", "ScenarioUsers");
    SetCaption(w, "c_Yes", "shYes");
    SetCaption(w, "c_No", "shBack");
    w->Arrange();
    ScanScenarioFolders(MainScenarioList, w);
    w->SetValue("tex.Width", "500", true);
    w->SetVariableInt("tex.Height", ScenarioListArea.Visible, true);
    w->SetValue("Scroll.vis", ScenarioListHeight(MainScenarioList) > ScenarioListArea.Visible ? "1" : "0",
                true);
    // A second Arrange is needed because Scroll.vis depends on the list's height, which is known
    // only after the scan.
    w->Arrange();
    // The sprite is made only when the window draws with the main renderer; otherwise the handle
    // keeps -1.
    if (w->Render != nullptr && w->Render == MainRender)
        ScenarioScrollEndSprite = NewImageSprite(WindowsPath + "Common\\scroll_quest_dawn.DDS", 0);
    // An undrawn object over the whole list area whose only task is to catch the wheel.
    wheelArea = std::make_unique<TGUI_Object>(w->Render);
    wheelArea->X = ScenarioListArea.X;
    wheelArea->Y = ScenarioListArea.Y;
    wheelArea->Width = ScenarioListArea.Width;
    wheelArea->Height = ScenarioListArea.Height;
    wheelArea->OnHover = WheelOver;
    wheelArea->AutoDraw = false;
    w->AddObject(wheelArea.get(), "", pmByCode);
    // Behind the parchments, so that a click reaches them and the wheel reaches the list everywhere.
    w->SendToBack(wheelArea.get());
    if (TGUI_Object* yes = Find("b_Yes")) {
        yes->OnClick = [](TGUI_Object*) { ConfirmScenario(); };
        // Explains on hover why a click would do nothing for a scenario that is not ready.
        yes->OnEnter = [](TGUI_Object* sender) {
            if (ChosenNotReady())
                ShowWidgetHint(sender, "Texts", "ScenarioNotReady");
        };
    }
    if (TGUI_Object* no = Find("b_No"))
        no->OnClick = [](TGUI_Object*) { TGUI_Window::RequestState(SelectScenarioWindow, GUI_STATE_CLOSE); };
    if (TGUI_Object* bar = Find("sb_Bar")) {
        bar->OnHover = WheelOver;
    }
    // The pressed look changes on mouse down, while the list itself changes on the click.
    for (const char* name : {"b_Main", "b_Users"})
        if (TGUI_Object* tab = Find(name))
            tab->OnMouseDown = PressScenarioTab;
    if (TGUI_Object* main = Find("b_Main"))
        main->OnClick = [](TGUI_Object*) { ShowMainScenarios(); };
    if (TGUI_Object* users = Find("b_Users"))
        users->OnClick = [](TGUI_Object*) { ShowUserScenarioTab(); };
    SelectedScenarioIndex = 0;
    if (auto* name = dynamic_cast<TGUI_Label*>(Find("c_MapName")))
        name->MaxWidth = 340;
    WireDifficultyControls();
}

void FreeSelectScenarioWindow() {
    if (SelectScenarioWindow != nullptr && wheelArea)
        SelectScenarioWindow->RemoveObject(wheelArea.get());
    // The lists own these widgets and the window knows them by raw pointer, so they are removed
    // from the window before Clear destroys them. Clear also runs when there is no window.
    for (TScenarioList* list : {&MainScenarioList, &UserScenarioList}) {
        if (SelectScenarioWindow != nullptr) {
            for (auto& w : list->Titles)
                SelectScenarioWindow->RemoveObject(w.get());
            for (auto& w : list->Kinds)
                SelectScenarioWindow->RemoveObject(w.get());
            for (auto& w : list->Pictures)
                SelectScenarioWindow->RemoveObject(w.get());
            for (auto& w : list->Descriptions)
                SelectScenarioWindow->RemoveObject(w.get());
        }
        list->Clear();
    }
    wheelArea.reset();
    FreeMenuWindow(SelectScenarioWindow);
    ScenarioScrollEndSprite = -1;
}

// The window is freed first, while the lists still match it; then the selection, area and scroll
// position go back to their starting values.
void ResetScenarioLists() {
    FreeSelectScenarioWindow();
    ShowUserScenarios = false;
    SelectedScenarioIndex = 0;
    ChosenScenarioTitle.clear();
    ScenarioListArea = TScenarioListArea();
    ScenarioScrollPosition = 0;
    keyPressed = false;
}
