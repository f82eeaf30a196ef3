// The journal window.
#include "game/mapview/journal_window.h"

#include "engine/support_folders.h"
#include "game/core/game_texts.h"
#include "game/mapview/battle_window_common.h"
#include "game/mapview/journal_quests.h"
#include "game/mapview/map_drawing.h"
#include "game/mapview/map_screen.h"
#include "game/mapview/map_screen_flags.h"
#include "game/mapview/mini_map.h"
#include "game/mapview/quest_list.h"
#include "game/menus/event_log.h"
#include "game/menus/tutorials.h"
#include "game/shell/frame_tick.h"
#include "gui/gui.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"

#include <algorithm>
#include <iterator>

TJournalWindowState JournalState;
TGUI_GraphicWindow* JournalWindow = nullptr;
std::u16string JournalStageTemplate;
bool JournalKeyHeld = false;
TJournalLinks JournalLinks;

namespace {

// Windows virtual keys of the journal's shortcuts.
constexpr int32_t VkF1 = 0x70, VkF2 = 0x71, VkF3 = 0x72, VkF4 = 0x73, VkAdd = 0x6B, VkSubtract = 0x6D;

struct TJournalKey {
    int32_t Key;
    const char* Button;
};
constexpr TJournalKey JournalKeys[] = {{'M', "b_Close"},     {'J', "b_Close"},       {'Q', "b_Close"},
                                       {VkSpace, "b_Close"}, {VkEscape, "b_Close"},  {VkF1, "b_Main"},
                                       {VkF2, "b_Other"},    {VkF3, "b_Done"},       {VkF4, "b_All"},
                                       {VkAdd, "b_Plus"},    {VkSubtract, "b_Minus"}};

TShortcutKeys Keys;

TGUI_Button* Button(const char* name) {
    return JournalWindow != nullptr ? dynamic_cast<TGUI_Button*>(JournalWindow->FindObject(name)) : nullptr;
}

void CloseClick(TGUI_Object*) {
    JournalCloseClick();
}

void TabPress(TGUI_Object* sender) {
    SelectJournalTab(sender->Tag);
}

// "b_Plus" and "b_Minus": half a step around the view's centre, within the journal's zoom range.
void ZoomClick(TGUI_Object* sender) {
    const float step = sender->Tag > 0 ? 0.5f : -0.5f;
    if ((step > 0 && MiniMap.Zoom < MiniMapZoomMax) || (step < 0 && MiniMap.Zoom > 1)) {
        ZoomMiniMap(false, MiniMap.Zoom + step, 0, 0);
        ClampMiniMapOrigin();
        if (JournalLinks.UpdateMiniMap != nullptr)
            JournalLinks.UpdateMiniMap();
    }
}

void BarChange(TGUI_Object*) {
    if (JournalState.ScrollBar != nullptr)
        QuestList.Bar = JournalState.ScrollBar->Position;
    ScrollQuestList(QuestList, true);
}

// The Main tab picked by pressing and releasing its button, as a click would.
void PressMainButton() {
    if (TGUI_Button* main = JournalState.MainButton) {
        main->MouseDown();
        main->Click();
    } else
        SelectJournalTab(2);
}

void OpenWindow(TGUI_Window* window) {
    if (MapWindow != nullptr)
        MapWindow->Visible = false;
    DrawMapBehindWindow();
    SetBlurPass(window, true);
    if (JournalTab == 2)
        SelectJournalTab(2);
    else
        PressMainButton();
    if (window != nullptr && JournalState.CloseButton != nullptr)
        window->SendToBack(JournalState.CloseButton);
    LogWindowEvent("Journal_Window", GUI_STATE_OPEN);
    ShowTutorialForEvent(-1, false);
    if (JournalLinks.SetMiniMapRect != nullptr && JournalWindow != nullptr)
        JournalLinks.SetMiniMapRect(JournalWindow->GetValue("s_Map.X"), JournalWindow->GetValue("s_Map.Y"),
                                    JournalWindow->GetValue("s_Map.Width"), MiniMapModeJournal,
                                    JournalWindow->GetValue("s_Map.Height"));
    if (JournalLinks.UpdateMiniMap != nullptr)
        JournalLinks.UpdateMiniMap();
    PlayWindowSound(true);
}

void DrawFrame(TGUI_Window* window) {
    window->Draw();
    if (JournalLinks.DrawMiniMap != nullptr)
        JournalLinks.DrawMiniMap(true);
    DrawWindowFrameServices(window);
    SetBlurPass(window, false);
    for (size_t i = 0; i < std::size(JournalKeys); ++i)
        ShortcutKey(Keys, Button(JournalKeys[i].Button), JournalKeys[i].Key, static_cast<int32_t>(i) + 1);
    JournalKeyHeld = Keys.Pressed;
}

void CloseWindow() {
    if (JournalLinks.SetMiniMapRect != nullptr) {
        int32_t x = 0, y = 0;
        if (JournalLinks.MiniMapAnchor != nullptr)
            JournalLinks.MiniMapAnchor(x, y);
        JournalLinks.SetMiniMapRect(x + 10, y + 37, 300, MiniMapModeMap, 300);
    }
    if (JournalLinks.UpdateMiniMap != nullptr)
        JournalLinks.UpdateMiniMap();
    if (MapWindow != nullptr)
        MapWindow->Visible = true;
    LogWindowEvent("Journal_Window", GUI_STATE_CLOSE);
    PlayWindowSound(false);
}

} // namespace

void OpenJournal() {
    CreateJournalWindow();
}

void CreateJournalWindow() {
    DestroyJournalWindow();
    if (MainRender == nullptr)
        return;
    auto* window = new TGUI_GraphicWindow(MainRender, "Journal_Window");
    JournalWindow = window;
    window->Handler = JournalWindowProc;
    T3D_Scene* scene = MainRender->Scene_Find("2D");
    window->Scene = scene != nullptr ? scene->Index : MainRender->Scene_Add("2D");
    window->SetVariable("%%", LanguageCode);
    if (LanguageCode == "chs")
        window->SetVariable("Fonts\\", "Fonts_China\\");
    else if (LanguageCode == "jap")
        window->SetVariable("Fonts\\", "Fonts_Japan\\");
    // The journal's description is read from the interface folder itself, never a mod's copy.
    window->LoadFromFile(InterfacePath + "Journal.ini", "GUI", InterfacePath + "Unknown.tga");
    SetInterfaceCaption(*window, "c_Title", "TitleJournal");
    JournalStageTemplate = BattleWindowText("GettingQuest");
    DayChar = BattleWindowText("DayChar");
    window->Arrange();

    JournalState.CloseButton = Button("b_Close");
    JournalState.AllButton = Button("b_All");
    JournalState.MainButton = Button("b_Main");
    JournalState.OtherButton = Button("b_Other");
    JournalState.DoneButton = Button("b_Done");
    JournalState.ScrollBar = dynamic_cast<TGUI_ScrollBar*>(window->FindObject("sb_Bar"));
    if (JournalState.CloseButton != nullptr)
        JournalState.CloseButton->OnClick = CloseClick;
    TGUI_Button* tabs[] = {JournalState.AllButton, JournalState.MainButton, JournalState.OtherButton,
                           JournalState.DoneButton};
    for (int32_t i = 0; i < 4; ++i)
        if (tabs[i] != nullptr) {
            tabs[i]->Tag = i + 1;
            tabs[i]->OnMouseDown = TabPress;
        }
    if (JournalState.ScrollBar != nullptr)
        JournalState.ScrollBar->OnHoldHover = BarChange;
    if (TGUI_Button* plus = Button("b_Plus")) {
        plus->Tag = 1;
        plus->OnClick = ZoomClick;
    }
    if (TGUI_Button* minus = Button("b_Minus")) {
        minus->Tag = -1;
        minus->OnClick = ZoomClick;
    }
    JournalTab = 1;
    InitQuestList(QuestList, window->GetValue("s_List.X"), window->GetValue("s_List.Y"),
                  window->GetValue("s_List.Width"), window->GetValue("s_List.Height"));
    AddConsoleLine(*window);
}

void JournalButtonClick() {
    JournalKeyHeld = false;
    Keys = TShortcutKeys();
    RefreshEventStructures();
    MapHeld = true;
    MapClickPending = 0;
    LayoutQuestRows(QuestList);
    JournalUpdates = 0;
    if (JournalWindow != nullptr)
        TGUI_Window::RequestState(JournalWindow, GUI_STATE_OPEN);
}

void JournalCloseClick() {
    if (JournalWindow != nullptr)
        TGUI_Window::RequestState(JournalWindow, GUI_STATE_CLOSE);
    MapHeld = false;
}

void SelectJournalTab(int32_t tab) {
    JournalTab = tab;
    TGUI_Button* tabs[] = {JournalState.AllButton, JournalState.MainButton, JournalState.OtherButton,
                           JournalState.DoneButton};
    for (int32_t i = 0; i < 4; ++i)
        if (tabs[i] != nullptr) {
            if (i + 1 == tab)
                tabs[i]->Press();
            else
                tabs[i]->Release();
        }
    if (JournalState.ScrollBar != nullptr)
        JournalState.ScrollBar->SetPosition(0);
    QuestList.Bar = 0;
    RebuildJournal();
    LayoutQuestRows(QuestList);
    ScrollQuestList(QuestList, true);
    if (JournalWindow != nullptr)
        for (TGUI_Button* b : {tabs[3], tabs[2], tabs[1], tabs[0], JournalState.CloseButton})
            if (b != nullptr)
                JournalWindow->SendToBack(b);
}

void JournalWindowProc(int32_t code, TGUI_Window* window) {
    switch (code) {
    case GUI_STATE_OPEN:
        OpenWindow(window);
        break;
    case GUI_STATE_ACTIVE:
        if (window != nullptr)
            DrawFrame(window);
        break;
    case GUI_STATE_CLOSE:
        CloseWindow();
        break;
    default:
        break;
    }
}

void DestroyJournalWindow() {
    FreeBattleWindow(JournalWindow);
    JournalState = TJournalWindowState{};
    JournalStageTemplate.clear();
    JournalKeyHeld = false;
    Keys = TShortcutKeys();
    JournalLinks = TJournalLinks{};
    ResetQuestList();
}
