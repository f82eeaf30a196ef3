// The window "SaveLoad_Window": the slots of both save lists, their layout and scrolling, selecting,
// loading, saving, overwriting and deleting.
#include "engine/file_utils.h"
#include "engine/records.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "engine/text.h"
#include "game/campaign/saved_game.h"
#include "game/menus/hero_selection.h"
#include "game/menus/menu_services.h"
#include "game/menus/menu_windows.h"
#include "game/menus/save_lists.h"
#include "game/shell/console.h"
#include "game/shell/event_log.h"
#include "game/shell/frame_tick.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "game/shell/map_screen_flags.h"
#include "gui/gui.h"
#include "gui/window_names.h"
#include "platform/win32/virtual_keys.h"
#include "render/render_device.h"

#include <algorithm>
#include <cstdlib>

struct TSaveSlotWidgets {
    std::unique_ptr<TGUI_Button> Button;
    std::unique_ptr<TGUI_Label> Title, Scenario, Date;
    ~TSaveSlotWidgets() {
        if (SaveLoadWindow != nullptr && Button != nullptr)
            SaveLoadWindow->RemoveObject(Button.get());
    }
};

TGUI_GraphicWindow* SaveLoadWindow = nullptr;

namespace {

struct TSaveWindowControls {
    TGUI_Button* Yes = nullptr;
    TGUI_Button* No = nullptr;
    TGUI_Button* Delete = nullptr;
    TGUI_ScrollBar* Bar = nullptr;
    TGUI_Button* Private = nullptr;
    TGUI_Button* Auto = nullptr;
    std::unique_ptr<TGUI_Edit> Name;
    std::unique_ptr<TGUI_Button> DeleteIcon;
    std::unique_ptr<TGUI_Object> WheelCatcher;
    int32_t TitleFont = -1, TextFont = -1;
    int32_t SlotImage = -1, SlotGlowImage = -1, DeleteImage = -1, DeleteHoverImage = -1;
    float BarSeen = 0;
    bool KeyPressed = false;
    int32_t HoveredSlot = -1;
    // The slot the mark was pressed on, while the button holds it (-1 none): the mark stays there, and its
    // click deletes that save, wherever the pointer goes before the release.
    int32_t PressedMarkSlot = -1;
    // After a delete the mark stays parked for a double click's time, whatever the pointer does, and then
    // until the pointer moves from where it rested (client pixels): the save that slides under the
    // pointer must not take a double click's second click. A press on a slot in that time does nothing.
    bool MarkHeld = false;
    int32_t HeldX = 0, HeldY = 0;
    int32_t HeldSince = 0;
    TSaveListMode PressedTab =
        TSaveListMode::Hidden; // LoadOwn "b_Private", LoadAuto "b_Auto", Hidden neither
};
TSaveWindowControls Win;

std::u16string Text(std::string_view key) {
    return MenuText("Texts", key);
}

void Enable(TGUI_Object* widget, bool on) {
    if (widget == nullptr)
        return;
    widget->Enabled = on;
    if (widget == Win.Yes)
        ShowCaptionInert(SaveLoadWindow, "c_Yes", !on);
    else if (widget == Win.Delete)
        ShowCaptionInert(SaveLoadWindow, "c_D", !on);
}

// Nothing is selected any more, and no slot is drawn selected.
void DropSelection() {
    SaveSelection = -1;
    Enable(Win.Yes, false);
    Enable(Win.Delete, false);
    for (TSavedGameEntry& e : CurrentSaveList())
        if (e.Slot != nullptr)
            e.Slot->Button->Release();
}

void CloseSaveWindow() {
    if (SaveLoadWindow != nullptr)
        TGUI_Window::RequestState(SaveLoadWindow, GUI_STATE_CLOSE);
    MapHeld = false;
}

} // namespace

std::u16string SaveDateText(const TSavedGameEntry& e) {
    if (e.ClockMinutes <= 0 || e.Month <= 0)
        return {};
    // The month names of the interface texts, separated by commas.
    std::u16string month;
    const std::u16string months = Text("Months");
    size_t start = 0;
    for (int32_t m = 1; m <= e.Month && start <= months.size(); ++m) {
        size_t end = months.find(u',', start);
        if (end == std::u16string::npos)
            end = months.size();
        if (m == e.Month)
            month = months.substr(start, end - start);
        start = end + 1;
    }
    if (month.empty() || month == u"Months")
        month = NarrowToWide(IntToText(e.Month));
    return NarrowToWide(IntToTextZero(e.Hour, 2) + ":" + IntToTextZero(e.Minute, 2) + " " + IntToText(e.Day) +
                        " ") +
           month + NarrowToWide(" " + IntToText(e.Year));
}

namespace {

std::unique_ptr<TGUI_Label> MakeText(int32_t font, TTextAlign align) {
    auto label = std::make_unique<TGUI_Label>(SaveLoadWindow->Render);
    label->SetFont(font);
    label->SetBlending(TTextBlending::Normal);
    label->SetColor(0xFF000000u);
    label->Align = align;
    label->AutoDraw = false;
    return label;
}

int32_t SlotIndexOf(const TGUI_Object* sender) {
    return sender != nullptr ? sender->Tag : -1;
}

// The time within which the system takes two clicks for a double click (milliseconds of the GUI clock),
// whatever the pointer trembles between them.
constexpr int32_t DoubleClickTime = 500;
// Once that time has passed, a pointer within two pixels each way of where it rested has not moved.
constexpr int32_t MarkHoldSlack = 2;

// The hold of the mark after a delete ends once a double click's time has passed and the pointer has
// moved since.
void UpdateMarkHold() {
    if (!Win.MarkHeld)
        return;
    if (int64_t{GuiClockNow()} - Win.HeldSince < DoubleClickTime) {
        Win.HeldX = MouseState.X;
        Win.HeldY = MouseState.Y;
        return;
    }
    if (std::abs(MouseState.X - Win.HeldX) > MarkHoldSlack ||
        std::abs(MouseState.Y - Win.HeldY) > MarkHoldSlack)
        Win.MarkHeld = false;
}

// A press on a slot selects it, except the second click of a double click on a delete mark: within a
// double click's time of the delete the held mark swallows it, and the save that slid under the pointer
// stays unselected. A later press selects, however still the pointer stood.
void SlotPressed(TGUI_Object* sender) {
    UpdateMarkHold();
    if (Win.MarkHeld && int64_t{GuiClockNow()} - Win.HeldSince < DoubleClickTime)
        return;
    SaveWindowSelect(SlotIndexOf(sender));
}

// The delete mark leaves the list: off the screen, where nothing shows it and the pointer cannot reach it
// (at the screen's corner it would still delete the save last under the pointer), and stands on no slot.
void ParkDeleteIcon() {
    Win.HoveredSlot = -1;
    if (Win.DeleteIcon == nullptr)
        return;
    Win.DeleteIcon->X = Win.DeleteIcon->Y = -36;
    Win.DeleteIcon->Enabled = false;
}

// A delete parks the mark and holds it there (see MarkHeld).
void HoldDeleteIcon() {
    ParkDeleteIcon();
    Win.MarkHeld = true;
    Win.HeldX = MouseState.X;
    Win.HeldY = MouseState.Y;
    Win.HeldSince = GuiClockNow();
}

// The delete mark on the slot the pointer entered last, where the slot stands now; parked when that slot
// has no file (the new-save slot: nothing to delete) or takes no clicks (scrolled out of the list), and
// while a delete holds it.
void PlaceDeleteIcon() {
    const TSavedGameArr& list = CurrentSaveList();
    const int32_t i = Win.HoveredSlot;
    if (Win.DeleteIcon == nullptr || Win.MarkHeld || i < 0 || i >= static_cast<int32_t>(list.size()) ||
        list[static_cast<size_t>(i)].FileName.empty() || list[static_cast<size_t>(i)].Slot == nullptr ||
        !list[static_cast<size_t>(i)].Slot->Button->Enabled) {
        ParkDeleteIcon();
        return;
    }
    const TGUI_Button& slot = *list[static_cast<size_t>(i)].Slot->Button;
    Win.DeleteIcon->X = slot.X + 758;
    Win.DeleteIcon->Y = slot.Y + 40;
    Win.DeleteIcon->Enabled = true;
}

void SlotEntered(TGUI_Object* sender) {
    UpdateMarkHold();
    if (Win.PressedMarkSlot >= 0)
        return; // the pressed mark stays on its slot
    Win.HoveredSlot = SlotIndexOf(sender);
    PlaceDeleteIcon();
}

void IconEntered(TGUI_Object* sender) {
    ShowHintTextAt(MenuText("Hints", "SaveLoad_Delete_CurrentSave"), sender);
}

void IconPressed(TGUI_Object*) {
    Win.PressedMarkSlot = Win.HoveredSlot;
}

// The mark deletes the save it was pressed on, wherever the button is released.
void IconClicked(TGUI_Object*) {
    TSavedGameArr& list = CurrentSaveList();
    const int32_t i = Win.PressedMarkSlot >= 0 ? Win.PressedMarkSlot : Win.HoveredSlot;
    Win.PressedMarkSlot = -1;
    if (i >= 0 && i < static_cast<int32_t>(list.size()) && !list[static_cast<size_t>(i)].FileName.empty() &&
        RemoveSaveEntry(list, i))
        DropSelection();
    HoldDeleteIcon();
    SaveScrollPosition = SnapSaveScroll(static_cast<int32_t>(CurrentSaveList().size()), SaveScrollPosition);
    LayoutSaveLists();
}

// The wheel turned over the list: over a slot, the delete mark, the scroll bar or the transparent object
// that covers the rest of the list region.
void WheelOverList(TGUI_Object*) {
    if (MouseState.Wheel != 0)
        SaveWindowWheel(MouseState.Wheel / 120 != 0 ? MouseState.Wheel / 120
                                                    : (MouseState.Wheel > 0 ? 1 : -1));
}

// The pointer over a slot: the wheel scrolls the list, and the mark comes onto the slot unless a delete
// holds it (the pointer has not moved since).
void SlotHovered(TGUI_Object* sender) {
    WheelOverList(sender);
    UpdateMarkHold();
    if (!Win.MarkHeld && Win.PressedMarkSlot < 0 && Win.HoveredSlot != SlotIndexOf(sender)) {
        Win.HoveredSlot = SlotIndexOf(sender);
        PlaceDeleteIcon();
    }
}

void PlaceWheelCatcher() {
    if (Win.WheelCatcher == nullptr)
        return;
    Win.WheelCatcher->X = SaveListRegion.X;
    Win.WheelCatcher->Y = SaveListRegion.Y;
    Win.WheelCatcher->Width = SaveListRegion.Width;
    Win.WheelCatcher->Height = SaveListRegion.Height;
}

// Save mode with the new-save slot selected: the player names the new save in the name box.
bool NamingNewSave() {
    return Win.Name != nullptr && SaveListMode == TSaveListMode::Save && !PrivateSaves.empty() &&
           PrivateSaves.back().FileName.empty() &&
           SaveSelection == static_cast<int32_t>(PrivateSaves.size()) - 1;
}

// A press on the scroll bar takes the keyboard from the name box (every press does); while the new save
// is being named the box keeps it, so that the typing goes on where the list scrolls to.
void BarPressed(TGUI_Object*) {
    if (NamingNewSave() && FocusedEdit != Win.Name.get())
        Win.Name->Click();
}

// The name box on the slot's title line; shown and taking the pointer while the slot is drawn.
void PlaceNameBox(const TGUI_Button& slot) {
    Win.Name->X = slot.X + 30;
    Win.Name->Y = slot.Y + 14;
    Win.Name->Visible = Win.Name->Enabled = slot.Visible;
}

void SetScroll(double position) {
    SaveScrollPosition = std::clamp(position, 0.0, 1.0);
    if (Win.Bar != nullptr) {
        Win.Bar->SetPosition(static_cast<float>(SaveScrollPosition));
        Win.BarSeen = Win.Bar->Position;
    }
}

void DrawSaveWindow(TGUI_Window* window) {
    window->Draw();
    T3D_Render* render = window->Render;
    const int32_t scene = window->Scene;
    render->Scene_PushClip(scene, SaveListRegion.X, SaveListRegion.Y + SlotMargin,
                           SaveListRegion.X + SaveListRegion.Width,
                           SaveListRegion.Y + SaveListRegion.Height - SlotMargin, true);
    for (const TSavedGameEntry& e : CurrentSaveList()) {
        if (e.Slot == nullptr || !e.Slot->Button->Visible)
            continue;
        TGUI_Button& b = *e.Slot->Button;
        b.Draw(scene);
        const bool editing = Win.Name != nullptr && Win.Name->Visible && e.FileName.empty();
        if (!editing) {
            e.Slot->Title->X = b.X + SlotWidth / 2;
            e.Slot->Title->Y = b.Y + 14;
            e.Slot->Title->Draw(scene);
        }
        e.Slot->Scenario->X = b.X + 40;
        e.Slot->Scenario->Y = b.Y + 45;
        e.Slot->Date->X = b.X + SlotWidth - 80;
        e.Slot->Date->Y = b.Y + 45;
        e.Slot->Scenario->Draw(scene);
        e.Slot->Date->Draw(scene);
    }
    if (Win.Name != nullptr && Win.Name->Visible)
        Win.Name->Draw(scene);
    if (Win.DeleteIcon != nullptr)
        Win.DeleteIcon->Draw(scene);
    render->Scene_PopClip(scene);
}

void SaveLoadWindowProc(int32_t code, TGUI_Window* window) {
    switch (code) {
    case GUI_STATE_ACTIVE:
        DrawSaveWindow(window);
        MenuFrameServices(window);
        UpdateMarkHold();
        if (Win.Bar != nullptr && Win.Bar->Position != Win.BarSeen) {
            Win.BarSeen = Win.Bar->Position;
            SaveScrollPosition = Win.BarSeen;
            LayoutSaveLists();
        }
        if (KeyStates[win32::VK_UP].Released != 0 || KeyStates[win32::VK_DOWN].Released != 0) {
            const double step =
                SaveScrollStep(static_cast<int32_t>(CurrentSaveList().size()), SaveListRegion.Height);
            SetScroll(SaveScrollPosition + (KeyStates[win32::VK_UP].Released != 0 ? -step : step));
            LayoutSaveLists();
        }
        if (!IsConsoleVisible()) {
            WidgetKeys(Win.Yes, win32::VK_RETURN, Win.KeyPressed);
            WidgetKeys(Win.No, win32::VK_ESCAPE, Win.KeyPressed);
        }
        break;
    case GUI_STATE_OPEN:
        MenuWindowOpened(window);
        Win.KeyPressed = false;
        SortSaveLists();
        LayoutSaveLists();
        break;
    case GUI_STATE_CLOSE:
        if (!MapWindowCovered())
            SaveListMode = TSaveListMode::Hidden;
        MenuWindowClosing(window);
        break;
    default:
        break;
    }
}

void PressTab(TGUI_Object* sender) {
    const TSaveListMode mode = sender == Win.Auto ? TSaveListMode::LoadAuto : TSaveListMode::LoadOwn;
    TGUI_Button* other = mode == TSaveListMode::LoadAuto ? Win.Private : Win.Auto;
    if (other != nullptr)
        other->Release();
    static_cast<TGUI_Button*>(sender)->ShowPressed();
    Win.PressedTab = mode;
    SaveListMode = TSaveListMode::Hidden; // the tab's own press: the mode is applied anew
    OpenSaveLoadWindow(mode);
}

void ClickYes(TGUI_Object*) {
    SaveWindowConfirm();
}
void ClickNo(TGUI_Object*) {
    SaveWindowCancel();
}
void ClickDelete(TGUI_Object*) {
    SaveWindowDelete();
}

} // namespace

void SetupSlotWidgets(TSavedGameEntry& entry, int32_t index) {
    if (SaveLoadWindow == nullptr)
        return;
    if (entry.Slot == nullptr) {
        auto slot = std::make_shared<TSaveSlotWidgets>();
        slot->Button = std::make_unique<TGUI_Button>(SaveLoadWindow->Render);
        TGUI_Button& b = *slot->Button;
        b.Width = SlotWidth;
        b.Height = SlotHeight;
        b.NormalImage = Win.SlotImage;
        b.HoverImage = b.DownImage = Win.SlotGlowImage;
        b.EnterFade = b.LeaveFade = 70;
        b.ClickFade = b.DownFade = 50;
        b.AutoDraw = false;
        b.OnMouseDown = SlotPressed;
        b.OnEnter = SlotEntered;
        b.OnHover = SlotHovered;
        slot->Title = MakeText(Win.TitleFont, TTextAlign::Centre);
        slot->Scenario = MakeText(Win.TextFont, TTextAlign::Left);
        slot->Date = MakeText(Win.TextFont, TTextAlign::Right);
        SaveLoadWindow->AddObject(&b, "", pmNone);
        entry.Slot = std::move(slot);
        // The pointer goes to the first child under it: the delete mark stands first (from its creation)
        // and takes it from the slot it lies on; the wheel catcher stays last, behind every slot.
        if (Win.Name != nullptr)
            SaveLoadWindow->BringToFront(Win.Name.get());
        if (Win.WheelCatcher != nullptr)
            SaveLoadWindow->BringToFront(Win.WheelCatcher.get());
    }
    entry.Slot->Button->Tag = index;
    entry.Slot->Title->SetText(entry.Title);
    entry.Slot->Scenario->SetText(entry.ScenarioTitle);
    entry.Slot->Date->SetText(SaveDateText(entry));
    entry.TitleSprite = entry.Slot->Title->TextSprite;
    entry.ScenarioSprite = entry.Slot->Scenario->TextSprite;
    entry.DateSprite = entry.Slot->Date->TextSprite;
}

TGUI_Button* SlotButton(const TSavedGameEntry& entry) {
    return entry.Slot != nullptr ? entry.Slot->Button.get() : nullptr;
}

void RefreshSlotTexts(TSavedGameEntry& entry) {
    if (entry.Slot != nullptr)
        SetupSlotWidgets(entry, entry.Slot->Button->Tag);
}

void FreeSlotWidgets(TSavedGameEntry& entry) {
    entry.Slot.reset();
    entry.TitleSprite = entry.ScenarioSprite = entry.DateSprite = -1;
}

void CreateSaveLoadWindow() {
    DestroySaveLoadWindow();
    if (ProfileName.empty())
        ProfileName = UserName;
    PrepareSaveFolder();
    SaveLoadWindow = CreateMenuWindow(WindowNames::SaveLoad, "SaveLoad.ini", SaveLoadWindowProc);
    if (SaveLoadWindow != nullptr) {
        TGUI_GraphicWindow& w = *SaveLoadWindow;
        Win.Yes = dynamic_cast<TGUI_Button*>(w.FindObject("b_Yes"));
        Win.No = dynamic_cast<TGUI_Button*>(w.FindObject("b_No"));
        Win.Delete = dynamic_cast<TGUI_Button*>(w.FindObject("b_D"));
        Win.Bar = dynamic_cast<TGUI_ScrollBar*>(w.FindObject("sb_Bar"));
        Win.Private = dynamic_cast<TGUI_Button*>(w.FindObject("b_Private"));
        Win.Auto = dynamic_cast<TGUI_Button*>(w.FindObject("b_Auto"));
        for (const char* name :
             {"cCurrentUser.Visible", "cbCurrentUser.Visible", "cbSortByName.Visible", "cSortByName.Visible"})
            w.SetValue(name, "0", true);
        if (Win.Yes != nullptr)
            Win.Yes->OnClick = ClickYes;
        if (Win.No != nullptr)
            Win.No->OnClick = ClickNo;
        if (Win.Delete != nullptr)
            Win.Delete->OnClick = ClickDelete;
        if (Win.Bar != nullptr) {
            Win.Bar->OnHover = WheelOverList;
            Win.Bar->OnMouseDown = BarPressed;
        }
        if (Win.Private != nullptr)
            Win.Private->OnMouseDown = PressTab;
        if (Win.Auto != nullptr)
            Win.Auto->OnMouseDown = PressTab;
        SetCaption(SaveLoadWindow, "c_Private", "PrivateSave");
        SetCaption(SaveLoadWindow, "c_Auto", "FAutoSave");
        // The layout's own word stays where the texts have none.
        if (InterfaceTextKnown("Texts", "ButtonDelete"))
            SetCaption(SaveLoadWindow, "c_D", "ButtonDelete");
        if (auto* font = dynamic_cast<TGUI_Label*>(w.FindObject("c_SlotTitle")))
            Win.TitleFont = font->Font;
        if (auto* font = dynamic_cast<TGUI_Label*>(w.FindObject("c_SlotText")))
            Win.TextFont = font->Font;
        Win.SlotImage = w.FindSprite("slot_save2");
        Win.SlotGlowImage = w.FindSprite("slot_save_glow2");
        Win.DeleteImage = w.FindSprite("slot_delete");
        Win.DeleteHoverImage = w.FindSprite("slot_delete_hover");
        w.Arrange();
    }
    ReadSaveFolder();
    if (SaveLoadWindow != nullptr) {
        Win.Name = std::make_unique<TGUI_Edit>(SaveLoadWindow->Render);
        Win.Name->SetFont(Win.TitleFont);
        Win.Name->SetColor(0xFF000000u); // dark on the light slot, as the slot texts
        Win.Name->Width = 743;
        Win.Name->Height = 18;
        Win.Name->Y = -100;
        Win.Name->Visible = false;
        Win.Name->AutoDraw = false;
        // A typed title stays when the player goes on to press the save button.
        Win.Name->RevertOnLoss = false;
        SaveLoadWindow->AddObject(Win.Name.get(), "", pmNone);
        Win.DeleteIcon = std::make_unique<TGUI_Button>(SaveLoadWindow->Render);
        Win.DeleteIcon->Width = Win.DeleteIcon->Height = 36;
        Win.DeleteIcon->X = Win.DeleteIcon->Y = -36;
        // A button is drawn only with its pressed image as well: the icon lights up under the pointer.
        Win.DeleteIcon->NormalImage = Win.DeleteImage;
        Win.DeleteIcon->HoverImage = Win.DeleteHoverImage != -1 ? Win.DeleteHoverImage : Win.DeleteImage;
        Win.DeleteIcon->DownImage = Win.DeleteIcon->HoverImage;
        Win.DeleteIcon->AutoDraw = false;
        Win.DeleteIcon->OnMouseDown = IconPressed;
        Win.DeleteIcon->OnClick = IconClicked;
        Win.DeleteIcon->OnEnter = IconEntered;
        Win.DeleteIcon->OnHover = WheelOverList;
        SaveLoadWindow->AddObject(Win.DeleteIcon.get(), "", pmNone);
        SaveLoadWindow->SendToBack(Win.DeleteIcon.get());
        ParkDeleteIcon();
        Win.WheelCatcher = std::make_unique<TGUI_Object>(SaveLoadWindow->Render);
        Win.WheelCatcher->AutoDraw = false;
        Win.WheelCatcher->OnHover = WheelOverList;
        PlaceWheelCatcher();
        SaveLoadWindow->AddObject(Win.WheelCatcher.get(), "", pmNone);
    }
    LayoutSaveLists();
}

void OpenSaveLoadWindow(TSaveListMode mode) {
    const TSaveListMode old = SaveListMode;
    const bool save = mode == TSaveListMode::Save;
    if (SaveLoadWindow != nullptr && mode != old &&
        (save || old == TSaveListMode::Save || old == TSaveListMode::Hidden)) {
        SetCaption(SaveLoadWindow, "c_Title", save ? "TitleSave" : "TitleLoad");
        SaveLoadWindow->SetValue("Save.mode", save ? "1" : "0", true);
        SaveLoadWindow->Arrange();
        SaveListRegion.X = SaveLoadWindow->GetValue("rgn_Saves.X");
        SaveListRegion.Y = SaveLoadWindow->GetValue("rgn_Saves.Y");
        SaveListRegion.Width = SaveLoadWindow->GetValue("rgn_Saves.Width");
        SaveListRegion.Height = SaveLoadWindow->GetValue("rgn_Saves.Height");
        PlaceWheelCatcher();
    }
    if (mode != old) {
        SaveListMode = mode;
        TGUI_Button* tab = mode == TSaveListMode::LoadOwn    ? Win.Private
                           : mode == TSaveListMode::LoadAuto ? Win.Auto
                                                             : nullptr;
        if (tab != nullptr && Win.PressedTab != mode) {
            PressTab(tab);
            return;
        }
    }
    SaveSelection = -1;
    Enable(Win.Yes, false);
    Enable(Win.Delete, false);
    // A mark left on a slot of the other list, or of the last opening, would stand alone.
    ParkDeleteIcon();
    Win.PressedMarkSlot = -1;
    Win.MarkHeld = false;
    for (TSavedGameArr* list : {&PrivateSaves, &AutoSaves}) {
        const bool shown =
            list == &PrivateSaves ? mode != TSaveListMode::LoadAuto : mode != TSaveListMode::LoadOwn;
        for (TSavedGameEntry& e : *list)
            if (e.Slot != nullptr) {
                e.Slot->Button->Release();
                e.Slot->Button->Visible = e.Slot->Button->Enabled = shown;
            }
    }
    SetCaption(SaveLoadWindow, "c_Yes", save ? "ButtonSave" : "ButtonLoad");
    SetCaption(SaveLoadWindow, "c_No", "shNo");
    SetScroll(SnapSaveScroll(static_cast<int32_t>(CurrentSaveList().size()), SaveScrollPosition));
    LayoutSaveLists();
}

void ShowAllSaveSlots() {
    for (TSavedGameEntry& e : PrivateSaves)
        if (e.Slot != nullptr) {
            e.Slot->Button->Visible = e.Slot->Button->Enabled = true;
            e.Slot->Button->Release();
        }
}

void LayoutSaveLists() {
    const TSaveListRegion& r = SaveListRegion;
    for (TSavedGameArr* list : {&PrivateSaves, &AutoSaves}) {
        const bool current = list == &CurrentSaveList() && SaveListMode != TSaveListMode::Hidden;
        const int32_t n = static_cast<int32_t>(list->size());
        for (int32_t i = 0; i < n; ++i) {
            TSavedGameEntry& e = (*list)[static_cast<size_t>(i)];
            if (e.Slot == nullptr)
                continue;
            TGUI_Button& b = *e.Slot->Button;
            b.X = r.X + (r.Width - SlotWidth) / 2;
            b.Y = SaveSlotY(i, n, r, SaveScrollPosition);
            const int32_t top = r.Y + SlotMargin, bottom = r.Y + r.Height - SlotMargin;
            b.Visible = current && b.Y + SlotHeight > top && b.Y < bottom;
            b.Enabled = current && b.Y >= top && b.Y + SlotHeight <= bottom;
        }
    }
    // While the new-save slot is selected for a title, the name box stands on it wherever the list
    // scrolls, and leaves the view with it.
    if (Win.Name != nullptr) {
        const TSavedGameEntry* fresh = NamingNewSave() ? &PrivateSaves.back() : nullptr;
        if (fresh != nullptr && fresh->Slot != nullptr)
            PlaceNameBox(*fresh->Slot->Button);
        else
            Win.Name->Visible = false;
    }
    // The mark moves with its slot, and leaves when the slot leaves the list.
    if (Win.HoveredSlot >= 0)
        PlaceDeleteIcon();
}

std::u16string SaveNameText() {
    return Win.Name != nullptr ? Win.Name->Text : std::u16string();
}

void SetSaveNameText(std::u16string_view text) {
    if (Win.Name != nullptr)
        Win.Name->Text = std::u16string(text);
}

void SaveWindowSelect(int32_t c) {
    TSavedGameArr& list = CurrentSaveList();
    if (c < 0 || c >= static_cast<int32_t>(list.size()))
        return;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].Slot != nullptr) {
            if (static_cast<int32_t>(i) == c)
                list[i].Slot->Button->ShowPressed();
            else
                list[i].Slot->Button->Release();
        }
    const bool newSlot = SaveListMode == TSaveListMode::Save && list[static_cast<size_t>(c)].FileName.empty();
    if (newSlot && Win.Name != nullptr) {
        const TSavedGameEntry& e = list[static_cast<size_t>(c)];
        if (e.Slot != nullptr)
            PlaceNameBox(*e.Slot->Button);
        Win.Name->Text = e.Title == NewSaveTitle() ? MakeDefaultSaveName() : e.Title;
        Win.Name->SavedText = Win.Name->Text;
        Win.Name->Visible = Win.Name->Enabled = true;
        Win.Name->Click();
    } else if (SaveListMode == TSaveListMode::Save && Win.Name != nullptr) {
        if (Win.Name->Text.empty() || Win.Name->Text == NewSaveTitle())
            Win.Name->Text = NewSaveTitle();
    }
    SaveSelection = c;
    // A damaged save (no unit count) can be deleted, or overwritten by a new save, but never loaded.
    const bool loading = SaveListMode == TSaveListMode::LoadOwn || SaveListMode == TSaveListMode::LoadAuto;
    Enable(Win.Yes, !loading || list[static_cast<size_t>(c)].UnitCount >= 0);
    // The new-save slot has no file to delete.
    Enable(Win.Delete, !list[static_cast<size_t>(c)].FileName.empty());
}

TGUI_Button* SaveDeleteIcon() {
    return Win.DeleteIcon.get();
}

TGUI_Object* SaveWheelCatcher() {
    return Win.WheelCatcher.get();
}

void SaveWindowConfirm() {
    TSavedGameArr& list = CurrentSaveList();
    if (SaveSelection < 0 || SaveSelection >= static_cast<int32_t>(list.size()))
        return;
    TSavedGameEntry& e = list[static_cast<size_t>(SaveSelection)];
    if (SaveListMode == TSaveListMode::LoadOwn || SaveListMode == TSaveListMode::LoadAuto) {
        if (e.UnitCount < 0 || e.FileName.empty())
            return;
        LogSaveGame(e.Title, 0);
        BeginLoadSavedGame(e.FileName);
        SaveCount = 1;
        CloseSaveWindow();
        return;
    }
    if (SaveListMode != TSaveListMode::Save)
        return;
    if (e.FileName.empty()) {
        const std::u16string typed = SaveNameText();
        const std::u16string title =
            !typed.empty() && typed != NewSaveTitle() ? typed : MakeDefaultSaveName();
        // A refused write keeps the window open with the new-save slot in place.
        if (!AddNewSave(title, true, -1))
            return;
        LogSaveGame(title, 1);
        RemovePlaceholderSaves();
        if (Win.Name != nullptr) {
            Win.Name->Visible = false;
            if (FocusedEdit == Win.Name.get())
                ResetTextWidgetFocus();
        }
    } else {
        // An overwritten save is written without a title: its slot shows the file name.
        if (!SaveGame(u"", SaveFolderPath + e.FileName, HeroName, MapSpeedFactor, nullptr, nullptr)) {
            ReportToPlayer(Text("SaveRefused"));
            return;
        }
        UpdateSavedGameEntry(u"", e);
        LogSaveGame(e.Title, 1);
        RemovePlaceholderSaves();
    }
    ++SaveCount;
    LayoutSaveLists();
    CloseSaveWindow();
}

void SaveWindowCancel() {
    RemovePlaceholderSaves();
    if (Win.Private != nullptr)
        Win.Private->Release();
    if (Win.Auto != nullptr)
        Win.Auto->Release();
    Win.PressedTab = TSaveListMode::Hidden;
    if (Win.Name != nullptr && FocusedEdit == Win.Name.get())
        ResetTextWidgetFocus();
    CloseSaveWindow();
}

void SaveWindowDelete() {
    TSavedGameArr& list = CurrentSaveList();
    if (SaveSelection >= 0 && SaveSelection < static_cast<int32_t>(list.size()) &&
        SaveFileExists(list[static_cast<size_t>(SaveSelection)].FileName) &&
        !RemoveSaveEntry(list, SaveSelection))
        return; // the file stays: so do its entry and the selection (the player was told)
    DropSelection();
    HoldDeleteIcon();
    SetScroll(SnapSaveScroll(static_cast<int32_t>(list.size()), SaveScrollPosition));
    LayoutSaveLists();
}

void SaveWindowWheel(int32_t notches) {
    if (Win.Name != nullptr && FocusedEdit == Win.Name.get())
        return;
    const double step = SaveScrollStep(static_cast<int32_t>(CurrentSaveList().size()), SaveListRegion.Height);
    if (step == 0 || notches == 0)
        return;
    // A turn away from the user (positive) scrolls towards the top of the list.
    SetScroll(SaveScrollPosition - step * notches);
    LayoutSaveLists();
}

void DestroySaveLoadWindow() {
    for (TSavedGameArr* list : {&PrivateSaves, &AutoSaves})
        for (TSavedGameEntry& e : *list)
            FreeSlotWidgets(e);
    if (SaveLoadWindow != nullptr) {
        if (Win.Name != nullptr) {
            if (FocusedEdit == Win.Name.get())
                ResetTextWidgetFocus();
            SaveLoadWindow->RemoveObject(Win.Name.get());
        }
        if (Win.DeleteIcon != nullptr)
            SaveLoadWindow->RemoveObject(Win.DeleteIcon.get());
        if (Win.WheelCatcher != nullptr)
            SaveLoadWindow->RemoveObject(Win.WheelCatcher.get());
    }
    Win = TSaveWindowControls{};
    FreeMenuWindow(SaveLoadWindow);
}
