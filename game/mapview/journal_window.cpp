// The journal window.
#include "game/mapview/journal_window.h"

#include "engine/support_folders.h"
#include "game/core/game_texts.h"
#include "game/mapview/battle_window_common.h"
#include "game/mapview/journal_quests.h"
#include "game/mapview/map_drawing.h"
#include "game/mapview/map_screen.h"
#include "game/mapview/mini_map.h"
#include "game/mapview/mini_map_icons.h"
#include "game/mapview/quest_list.h"
#include "game/mapview/quest_list_widgets.h"
#include "game/menus/tutorials.h"
#include "game/shell/event_log.h"
#include "game/shell/frame_tick.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/screen_utils.h"
#include "gui/gui.h"
#include "gui/window_names.h"
#include "platform/win32/virtual_keys.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>

// Button pointers in here are borrowed from JournalWindow, which CreateJournalWindow fills in by
// object name. A name absent from Journal.ini leaves its pointer null, so users test each pointer
// before touching it.
TJournalWindowState JournalState;
TGUI_GraphicWindow* JournalWindow = nullptr;
std::u16string JournalStageTemplate;
bool JournalKeyHeld = false;

namespace {

// Windows virtual keys of the journal's shortcuts.

struct TJournalKey {
    int32_t Key;
    const char* Button;
};
// The place in this table matters: DrawFrame passes index + 1 to ShortcutKey as the key's number,
// so 'M' is 1 and VK_SUBTRACT is 11. Several keys may name the same button.
constexpr TJournalKey JournalKeys[] = {{'M', "b_Close"},
                                       {'J', "b_Close"},
                                       {'Q', "b_Close"},
                                       {win32::VK_SPACE, "b_Close"},
                                       {win32::VK_ESCAPE, "b_Close"},
                                       {win32::VK_F1, "b_Main"},
                                       {win32::VK_F2, "b_Other"},
                                       {win32::VK_F3, "b_Done"},
                                       {win32::VK_F4, "b_All"},
                                       {win32::VK_ADD, "b_Plus"},
                                       {win32::VK_SUBTRACT, "b_Minus"}};

// One state shared by all the shortcuts. It is cleared when the journal is opened or freed, so a
// key held from an earlier showing does not carry over.
TShortcutKeys Keys;
void FreeJournalWindow();
// The hover area over the list and the scenario-name list, made by code.
std::unique_ptr<TGUI_Object> listArea;
std::unique_ptr<TGUI_StringList> mapName;
// The tab captions (Main, Other, Done, All) and where they are drawn.
struct TCaption {
    // -1 means no sprite was made: DrawFrame then skips the caption and FreeJournalWindow has
    // nothing to delete.
    int32_t Sprite = -1;
    int32_t X = 0, Y = 0;
};
std::array<TCaption, 4> captions;
constexpr uint32_t CaptionBlack = 0xFF000000u;

// Gives null when the window is absent, when no object has that name, or when the object found is
// not a button.
TGUI_Button* Button(const char* name) {
    return JournalWindow != nullptr ? dynamic_cast<TGUI_Button*>(JournalWindow->FindObject(name)) : nullptr;
}

void CloseClick(TGUI_Object*) {
    JournalCloseClick();
}

// The tab travels in the button's Tag, which CreateJournalWindow sets to the TJournalTab value, so
// one handler serves all four tabs.
void TabPress(TGUI_Object* sender) {
    SelectJournalTab(static_cast<TJournalTab>(sender->Tag));
}

// The bar's position has to reach QuestList.Bar before the list is scrolled. Without a scroll bar
// the list is scrolled to the position it already has.
void BarChange(TGUI_Object*) {
    if (JournalState.ScrollBar != nullptr)
        QuestList.Bar = JournalState.ScrollBar->Position;
    ScrollQuestList(QuestList, true);
}

// The Main tab picked by pressing and releasing its button, as a click would.
void PressMainButton() {
    // The mouse-down handler is TabPress, so the tab change comes from the button's own event.
    // Without the button the tab is selected directly.
    if (TGUI_Button* main = JournalState.MainButton) {
        main->MouseDown();
        main->Click();
    } else
        SelectJournalTab(TJournalTab::Main);
}

// Runs on GUI_STATE_OPEN, after JournalButtonClick has refreshed the quests. The map window is
// hidden and the map drawn as a backdrop before the tab is chosen and the minimap rectangle is
// moved into this window.
void OpenWindow(TGUI_Window* window) {
    CursorKind = TCursorKind::Normal;
    if (MapWindow != nullptr)
        MapWindow->Visible = false;
    DrawMapBehindWindow();
    // The blur pass stays on until the end of the first DrawFrame, which switches it off.
    SetBlurPass(window, true);
    // The journal opens on Main whichever tab was shown last. A newly built journal has JournalTab
    // at All, so its first opening goes through the button.
    if (JournalTab == TJournalTab::Main)
        SelectJournalTab(TJournalTab::Main);
    else
        PressMainButton();
    if (window != nullptr && JournalState.CloseButton != nullptr)
        window->SendToBack(JournalState.CloseButton);
    LogWindowEvent(WindowNames::Journal, GUI_STATE_OPEN);
    ShowTutorialForEvent(-1, false);
    // The rectangle comes from the "s_Map" values of Journal.ini and must be set before
    // UpdateMiniMap; CloseWindow puts the map screen's rectangle back.
    if (JournalWindow != nullptr)
        SetMiniMapRect(JournalWindow->GetValue("s_Map.X"), JournalWindow->GetValue("s_Map.Y"),
                       JournalWindow->GetValue("s_Map.Width"), false,
                       JournalWindow->GetValue("s_Map.Height"));
    UpdateMiniMap();
    PlayWindowSound(true);
    StartQuestMapEffect();
}

// Draws one frame from back to front: the window, the captions over its buttons, the map, then the
// quest list. The shortcuts are polled here too, so they work just while the journal is being
// drawn.
void DrawFrame(TGUI_Window* window) {
    window->Draw();
    // The All caption only while its button shows.
    for (size_t i = 0; i < captions.size(); ++i)
        if (captions[i].Sprite >= 0 &&
            (i != 3 || (JournalState.AllButton != nullptr && JournalState.AllButton->Visible)))
            GuiDrawSprite(window->Render, window->Scene, captions[i].Sprite,
                          static_cast<float>(captions[i].X), static_cast<float>(captions[i].Y), -1);
    DrawMiniMap(true);
    DrawQuestList(QuestList);
    DrawWindowFrameServices(window);
    SetBlurPass(window, false);
    // Buttons are looked up by name in each frame, which also covers "b_Plus" and "b_Minus", for
    // which JournalState has no field.
    for (size_t i = 0; i < std::size(JournalKeys); ++i)
        ShortcutKey(Keys, Button(JournalKeys[i].Button), JournalKeys[i].Key, static_cast<int32_t>(i) + 1);
    JournalKeyHeld = Keys.Pressed;
}

// Undoes OpenWindow. With a map window 1920 pixels wide the minimap's left edge becomes 1920 - 320
// + 10 = 1610; without a map window the width counts as 0.
void CloseWindow() {
    // The map screen's minimap scroll stands at its window's top right corner, 320 pixels wide; the
    // minimap sits at (10, 37) in it.
    SetMiniMapRect((MapWindow != nullptr ? MapWindow->Width : 0) - 320 + 10, 37, 300, true, 300);
    UpdateMiniMap();
    if (MapWindow != nullptr)
        MapWindow->Visible = true;
    LogWindowEvent(WindowNames::Journal, GUI_STATE_CLOSE);
    PlayWindowSound(false);
}

// The four tab captions printed in the 19-pixel font, black, centred on their buttons (All on 104).
void MakeTabCaptions(TGUI_GraphicWindow& window) {
    const char* keys[] = {"sJournalButtonMain", "sJournalButtonOther", "sJournalButtonDone",
                          "sJournalButtonAll"};
    TGUI_Button* buttons[] = {JournalState.MainButton, JournalState.OtherButton, JournalState.DoneButton,
                              JournalState.AllButton};
    const int32_t font = UIFonts[27];
    // The arrays keys, buttons and captions share one index, and DrawFrame relies on index 3 being
    // All. A missing button or font leaves the caption's sprite at -1.
    for (size_t i = 0; i < captions.size(); ++i) {
        TCaption& c = captions[i];
        if (buttons[i] == nullptr || font < 0)
            continue;
        c.Sprite = GuiSpriteAdd(window.Render);
        GuiPrint(window.Render, font, BattleWindowText(keys[i]), c.Sprite, -1000, CaptionBlack);
        // A button takes its size from its picture at its first drawing.
        const int32_t own =
            buttons[i]->Width > 0 ? buttons[i]->Width : GuiSpriteWidth(window.Render, buttons[i]->Sprite);
        const int32_t width = i == 3 ? 104 : own;
        const int32_t textWidth = GuiSpriteWidth(window.Render, c.Sprite);
        // Half the spare width goes to the left. A 120-pixel button with a 61-pixel text gives
        // 29.5, which lround takes to 30. A text wider than its button gives a negative offset and
        // sticks out on both sides.
        c.X = buttons[i]->X + static_cast<int32_t>(std::lround((width - textWidth) / 2.0));
        c.Y = buttons[i]->Y + 4;
    }
}

} // namespace

// The scenario's name in the list above the map, centred vertically on "c_MapName.Y".
void ShowScenarioName(const std::u16string& name) {
    if (mapName == nullptr || JournalWindow == nullptr)
        return;
    mapName->Clear();
    mapName->AddText(name, UIFonts[28], UIFonts[28], TTextAlign::Centre, CaptionBlack, -1000);
    // 29 is the content height that leaves Y unchanged. A content height of 58 moves the list up
    // by 29 / 2 = 14 pixels, so a longer name grows both ways from the same middle. The text must
    // be added first, as the height is measured from it.
    mapName->Y = JournalWindow->GetValue("c_MapName.Y") - (mapName->ContentHeight() - 29) / 2;
}

TGUI_StringList* JournalMapNameList() {
    return mapName.get();
}

void OpenJournal() {
    CreateJournalWindow();
}

// Builds the window and its widgets but does not show them; JournalButtonClick asks for that.
// Without a renderer it stops after freeing the old journal.
void CreateJournalWindow() {
    // A journal built again keeps the links the program installed.
    FreeJournalWindow();
    if (MainRender == nullptr)
        return;
    auto* window = new TGUI_GraphicWindow(MainRender, WindowNames::Journal);
    JournalWindow = window;
    window->Handler = JournalWindowProc;
    T3D_Scene* scene = MainRender->Scene_Find("2D");
    // The "2D" scene is shared by name: an existing one is used and a new one is added just when
    // none is found.
    window->Scene = scene != nullptr ? scene->Index : MainRender->Scene_Add("2D");
    // These variables are set before LoadFromFile so that they are in place while the description
    // is read. Chinese and Japanese point the font folder to their own fonts.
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
            // Tags count up from TJournalTab::All in the order All, Main, Other, Done. The array
            // here, the one in SelectJournalTab and the enum must keep that same order, or a
            // button would pick another tab.
            tabs[i]->Tag = static_cast<int32_t>(TJournalTab::All) + i;
            tabs[i]->OnMouseDown = TabPress;
        }
    if (JournalState.ScrollBar != nullptr)
        JournalState.ScrollBar->OnHoldHover = BarChange;
    // The layer boxes, "b_Plus", "b_Minus" and the map's hit object.
    CreateJournalMapResources(window);
    MakeTabCaptions(*window);
    JournalTab = TJournalTab::All;
    // The list's rectangle has to be set first: the row images are loaded for the width taken from
    // it, and listArea copies its area.
    InitQuestList(QuestList, window->GetValue("s_List.X"), window->GetValue("s_List.Y"),
                  window->GetValue("s_List.Width"), window->GetValue("s_List.Height"));
    QuestList.Window = window;
    LoadQuestRowImages(QuestRowWidth(QuestList));
    listArea = std::make_unique<TGUI_Object>(window->Render);
    listArea->X = QuestList.AreaX;
    listArea->Y = QuestList.AreaY;
    listArea->Width = QuestList.AreaWidth;
    listArea->Height = QuestList.AreaHeight;
    listArea->AutoDraw = false;
    listArea->OnHover = QuestListWheelHover;
    // The window gets a plain pointer while listArea keeps ownership, so FreeJournalWindow must
    // take the object out of the window before destroying it. The same holds for mapName.
    window->AddObject(listArea.get(), "objJournalMouseMove", pmByCode);
    // The bar shares the list's hover handler, so the wheel is handled the same way over both.
    if (JournalState.ScrollBar != nullptr)
        JournalState.ScrollBar->OnHover = QuestListWheelHover;
    mapName = std::make_unique<TGUI_StringList>(window->Render, 250);
    mapName->RowBlending = TRowBlending::SourceAlpha;
    mapName->Width = 360;
    mapName->Height = 55;
    // Half of the 360-pixel width is taken off, so "c_MapName.X" is the middle: 700 gives a list
    // from 520 to 880.
    mapName->X = window->GetValue("c_MapName.X") - 180;
    mapName->Y = window->GetValue("c_MapName.Y");
    mapName->Enabled = false;
    window->AddObject(mapName.get(), "slMapName", pmByCode);
    AddConsoleLine(*window);
}

// Prepares the data before the window is asked to open. The rows are laid out from freshly rebuilt
// events, and since that rebuild applied the stages, the count of pending updates goes back to 0.
void JournalButtonClick() {
    JournalKeyHeld = false;
    Keys = TShortcutKeys();
    RefreshEventStructures();
    // Holds the map until JournalCloseClick lets it go; a map click still waiting is dropped.
    MapHeld = true;
    MapClickPending = TMapClick::None;
    LayoutQuestRows(QuestList);
    JournalUpdates = 0;
    ShowScenarioName(GetScenarioDisplayName(u""));
    if (JournalWindow != nullptr)
        TGUI_Window::RequestState(JournalWindow, GUI_STATE_OPEN);
}

void JournalCloseClick() {
    // This is a request: the restoring work is done in CloseWindow once JournalWindowProc receives
    // GUI_STATE_CLOSE.
    if (JournalWindow != nullptr)
        TGUI_Window::RequestState(JournalWindow, GUI_STATE_CLOSE);
    MapHeld = false;
}

// Used by tab clicks and by opening. The new tab is stored and the scroll position put to the top
// before the list is rebuilt, laid out and scrolled, so an offset from a longer tab cannot carry
// over to a shorter one.
void SelectJournalTab(TJournalTab tab) {
    JournalTab = tab;
    TGUI_Button* tabs[] = {JournalState.AllButton, JournalState.MainButton, JournalState.OtherButton,
                           JournalState.DoneButton};
    for (int32_t i = 0; i < 4; ++i)
        if (tabs[i] != nullptr) {
            // One button is shown pressed and the others are released, which makes the four act as
            // a radio group.
            if (static_cast<int32_t>(TJournalTab::All) + i == static_cast<int32_t>(tab))
                tabs[i]->ShowPressed();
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

// The window's Handler: opening and closing do their work on their own codes, GUI_STATE_ACTIVE
// draws a frame, and other codes are ignored.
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

namespace {

// The window and its widgets freed; the links the program installed stay.
void FreeJournalWindow() {
    FreeQuestRowWidgets();
    FreeMiniMapResources();
    if (JournalWindow != nullptr) {
        // The two widgets owned here leave the window before their owners destroy them and before
        // the window is freed; otherwise it would keep dangling pointers.
        for (TGUI_Object* w : {listArea.get(), static_cast<TGUI_Object*>(mapName.get())})
            if (w != nullptr)
                JournalWindow->RemoveObject(w);
    }
    listArea.reset();
    mapName.reset();
    for (TCaption& c : captions) {
        // Caption sprites belong to the renderer and not to the window, so they are deleted by
        // hand.
        if (MainRender != nullptr && c.Sprite >= 0)
            GuiSpriteDelete(MainRender, c.Sprite);
        c = TCaption{};
    }
    FreeBattleWindow(JournalWindow);
    JournalState = TJournalWindowState{};
    JournalStageTemplate.clear();
    JournalKeyHeld = false;
    Keys = TShortcutKeys();
    // The list goes back to its defaults because it pointed to the freed window.
    QuestList = TQuestList{};
    JournalTab = TJournalTab::All;
    JournalFirstRebuild = true;
}

} // namespace

void ResetJournalWindow() {
    FreeJournalWindow();
    ResetQuestList();
}
