// The battle-result window.
#include "game/mapview/victory_window.h"

#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/battleview/battle_menu.h"
#include "game/campaign/battle_sides_campaign.h"
#include "game/campaign/campaign_state.h"
#include "game/core/items.h"
#include "game/mapview/battle_window_common.h"
#include "game/menus/save_lists.h"
#include "game/party/army_panel.h"
#include "game/shell/event_log.h"
#include "game/shell/game_start.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/music.h"
#include "gui/gui.h"
#include "gui/window_names.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/sprite.h"

#include <algorithm>
#include <string>

// Null until CreateVictoryWindow succeeds and again after DestroyVictoryWindow, so the functions
// here test it before use.
TGUI_GraphicWindow* VictoryWindow = nullptr;
TArmyPanel* VictoryArmyPanel = nullptr;
// Each place owns its icon, label and sprite. The window is only handed pointers to the first two,
// so they have to be taken out of it before a place is emptied.
TTrophyPlace TrophyEntries[TrophyEntryCount];
// Index of the trophy shown at the left end of the list. The arrows change it, and opening a
// victory sets it back to 0.
int32_t FirstVisibleTrophy = 0;

namespace {

struct TVictoryButton {
    const char* Name;
    void (*Action)();
};
// A button's position in this table is stored in its Tag, which is how ButtonClick finds the
// action. Entries can be reordered freely, because the tags are set from the same table.
constexpr TVictoryButton VictoryButtons[] = {
    {"b_Close", VictoryContinueClick},          {"b_LoadBefore", VictoryLoadBeforeClick},
    {"b_ExitToWin", VictoryExitToWindowsClick}, {"b_ResetBattle", VictoryExitToMenuClick},
    {"b_ExitToMenu", VictoryExitToMenuClick},   {"b_ArrowLeft", VictoryArrowLeftClick},
    {"b_ArrowRight", VictoryArrowRightClick}};

// The defeat mode's four captions with their buttons.
struct TDefeatCaption {
    const char* Label;
    const char* Key;
    const char* Button;
};
// The text key fills the caption, and the named button sets how wide the caption may be.
constexpr TDefeatCaption DefeatCaptions[] = {{"c_ResetBattle", "Defeat_ResetBattle", "b_ResetBattle"},
                                             {"c_ExitToMenu", "Defeat_ExitToMenu", "b_ExitToMenu"},
                                             {"c_LoadBefore", "Defeat_Load", "b_LoadBefore"},
                                             {"c_ExitToWin", "Defeat_Exit", "b_ExitToWin"}};

// Indexed by LoserResult - 1, so a result of 2 shows the text of "VictoryRetreat".
constexpr const char* OutcomeTextKeys[] = {"VictoryDraw", "VictoryRetreat", "VictoryLose",
                                           "VictorySurrender"};

// Holds the gold picture. The trophy places borrow its texture and keep their own sprites. -1
// means that it has not been made.
int32_t GoldSprite = -1;

// The one click handler of the buttons in the table; a Tag outside the table does nothing.
void ButtonClick(TGUI_Object* sender) {
    const int32_t i = sender->Tag;
    if (i >= 0 && i < static_cast<int32_t>(std::size(VictoryButtons)))
        VictoryButtons[i].Action();
}

void Request(TGUI_Window* window, int32_t code) {
    if (window != nullptr)
        TGUI_Window::RequestState(window, code);
}

// The trophies that count: at most the 50 places.
int32_t TrophyCount() {
    return static_cast<int32_t>(
        std::min<size_t>(BattleOutcome.TrophyItems.size(), static_cast<size_t>(TrophyEntryCount)));
}

// An item number that may be shown: the gold marker or an item of the item table.
bool ShowableTrophy(int32_t number) {
    return number == GoldTrophyItem || (number >= 1 && number <= ItemMax);
}

// The texture of an item's icon, -1 when it has none.
int32_t ItemIconTexture(int32_t number) {
    if (number < 1 || number > ItemMax || MainRender == nullptr)
        return -1;
    const int32_t image = Items[number].Image;
    if (image < 1 || image > ItemIconLast || static_cast<size_t>(image) >= ItemIcons.size())
        return -1;
    const T3D_Sprite* icon = MainRender->Sprite_Get(ItemIcons[static_cast<size_t>(image)]);
    return icon != nullptr ? icon->MainTexture : -1;
}

// The entry's own sprite shows the texture; the icon takes the sprite's size. No texture: nothing drawn.
void ShowTexture(TTrophyPlace& entry, int32_t texture) {
    TGUI_Object& icon = *entry.Icon;
    T3D_Sprite* sprite = MainRender != nullptr ? MainRender->Sprite_Get(entry.Sprite) : nullptr;
    if (sprite == nullptr || texture < 0) {
        icon.Sprite = -1;
        return;
    }
    // The texture is changed on the place's own sprite, so the sprite the texture came from is
    // left alone. The size is read only after this.
    sprite->SetTexture(texture, 0);
    icon.Sprite = entry.Sprite;
    icon.Width = static_cast<int32_t>(sprite->Width);
    icon.Height = static_cast<int32_t>(sprite->Height);
}

// Tag holds the item number that OpenVictory stored in the icon, and the hint's content is chosen
// by it.
void TrophyEnter(TGUI_Object* sender) {
    THint& hint = SharedHint();
    SetHintOwner(hint, HintHideOffOwner, HintShowOnOwner, nullptr, 1, sender);
    ClearHint(hint, 1, 0);
    AddHintLine(hint);
    ShowPersonageStatsHint(sender->Tag);
    ShowHint(hint, 0);
}

// Clears away what an earlier victory may have left in the list before the defeat view is shown.
// Places that have not been created are skipped.
void HideTrophies() {
    for (TTrophyPlace& entry : TrophyEntries) {
        if (entry.Icon) {
            entry.Icon->Visible = false;
            entry.Icon->Enabled = false;
        }
        if (entry.Label) {
            entry.Label->Visible = false;
            entry.Label->Enabled = false;
        }
    }
}

// Gives null when there is no window, no object of that name, or an object that is not a label, so
// callers test the result.
TGUI_Label* Label(const char* name) {
    return VictoryWindow != nullptr ? dynamic_cast<TGUI_Label*>(VictoryWindow->FindObject(name)) : nullptr;
}

void SetTitle(const char* key, uint32_t color) {
    if (TGUI_Label* title = Label("c_Title")) {
        title->SetText(BattleWindowText(key));
        title->SetColor(color);
    }
}

// The layout variables are set first, then the window is arranged, and only then are positions
// read back for the army panel and the trophies. Reading them before Arrange would use the layout
// from before these changes.
void OpenVictory(TGUI_GraphicWindow& w) {
    w.SetVariableInt("Defeat.mode", 0, true);
    SetTitle("TitleVictory", VictoryTitleColor);
    if (VictoryArmyPanel != nullptr)
        SetArmyPanelArmy(*VictoryArmyPanel, PlayerArmyIndex);
    const int32_t gold = BattleOutcome.TrophyGold;
    // A negative gold value leaves the label's text as it is, while 0 is written as a number.
    if (gold >= 0)
        if (TGUI_Label* reward = Label("c_RewardGold"))
            reward->SetText(NarrowToWide(IntToText(gold, false)));
    // With trophies the reward part is shown even when there is no gold; without them it is shown
    // only for gold above 0.
    if (!BattleOutcome.TrophyItems.empty()) {
        w.SetVariableInt("Reward.vis", 1, true);
        w.SetVariableInt("Items.vis", 1, true);
        w.SetVariableInt("s_List.Height", 109, true);
    } else {
        w.SetVariableInt("Reward.vis", gold > 0 ? 1 : 0, true);
        w.SetVariableInt("Items.vis", 0, true);
    }
    if (VictoryArmyPanel != nullptr)
        for (int32_t slot = 1; slot <= 12; ++slot)
            if (BattleOutcome.ExpBySlot[slot - 1] > 0)
                MarkArmyPanelSlot(*VictoryArmyPanel, slot, BattleOutcome.ExpBySlot[slot - 1]);
    w.Arrange();
    PlayRandomMusic(5, 0);
    // The item number belongs to the icon, not to a position on screen. Scrolling only moves the
    // icons, so the tags need no change until the next victory. Places past the trophy count get
    // 0.
    for (int32_t i = 0; i < TrophyEntryCount; ++i)
        if (TrophyEntries[i].Icon)
            TrophyEntries[i].Icon->Tag =
                i < TrophyCount() ? BattleOutcome.TrophyItems[static_cast<size_t>(i)] : 0;
    if (VictoryArmyPanel != nullptr) {
        LayoutArmyPanel(*VictoryArmyPanel, w.GetValue("s_Back.X") + 46, w.GetValue("s_Back.Y") + 110, 1, 120,
                        40);
        SetArmyPanelEnabled(*VictoryArmyPanel, true);
    }
    // Has to come before the fill, which works out the icon positions from it.
    FirstVisibleTrophy = 0;
    FillBattleOutcomeText();
}

// Uses the same window as the victory, switched by Defeat.mode. Since the window keeps its state
// between openings, the parts that belong to a victory are hidden here one by one.
void OpenDefeat(TGUI_GraphicWindow& w) {
    HideTrophies();
    w.SetVariableInt("Defeat.mode", 1, true);
    w.SetVariableInt("Items.vis", 0, true);
    w.SetVariableInt("Reward.vis", 0, true);
    // Loading is offered only when there is a save to load.
    w.SetVariableInt("LoadGame.vis", FindNewestSave().empty() ? 0 : 1, true);
    if (VictoryArmyPanel != nullptr)
        SetArmyPanelEnabled(*VictoryArmyPanel, false);
    SetTitle("TitleDefeat", ColorBrightRed);
    for (const TDefeatCaption& c : DefeatCaptions) {
        TGUI_Label* caption = Label(c.Label);
        if (caption == nullptr)
            continue;
        caption->SetText(BattleWindowText(c.Key));
        // The caption is kept 20 units narrower than its button and never below 0. When the button
        // is missing the caption keeps its size.
        if (const TGUI_Object* button = w.FindObject(c.Button))
            caption->SetSize(std::max(0, button->Width - 20));
    }
    // The outcome text is the victory's: the one a victory before showed is not left under the title.
    if (TGUI_Label* text = Label("c_Text"))
        text->Visible = false;
    w.Arrange();
    PlayRandomMusic(4, 0);
}

void UpdatePanel() {
    if (VictoryArmyPanel != nullptr)
        UpdateArmyPanel(*VictoryArmyPanel);
}

} // namespace

// Starts by destroying what an earlier call made, so it can be called again without leaving old
// sprites or objects behind. If the window cannot be made, nothing else is created.
void CreateVictoryWindow() {
    DestroyVictoryWindow();
    VictoryWindow = CreateBattleWindow(WindowNames::Victory, "Victory.ini", VictoryWindowProc);
    if (VictoryWindow == nullptr)
        return;
    TGUI_GraphicWindow& w = *VictoryWindow;
    // A button that the window's layout does not contain is skipped.
    for (size_t i = 0; i < std::size(VictoryButtons); ++i)
        if (TGUI_Object* button = w.FindObject(VictoryButtons[i].Name)) {
            button->Tag = static_cast<int32_t>(i);
            button->OnClick = ButtonClick;
        }
    SetInterfaceCaption(w, "c_Close", "Continue");
    SetInterfaceCaption(w, "c_Trophies", "cTrophies");
    VictoryArmyPanel = NewBattleArmyPanel(VictoryWindow, 2);
    GoldSprite = NewImageSprite(WindowsPath + "Victory\\Trophy_Gold.tga", 1);
    const int32_t font = UIFonts[25];
    for (int32_t i = 0; i < TrophyEntryCount; ++i) {
        TTrophyPlace& entry = TrophyEntries[i];
        // Every place has a sprite of its own, because the places show different textures at the
        // same time.
        entry.Sprite = NewShaderSprite();
        entry.Icon = std::make_unique<TGUI_Object>(MainRender);
        TGUI_Object& icon = *entry.Icon;
        icon.X = 0;
        // Placed above the visible area and switched off. FillBattleOutcomeText gives the icon its
        // real position later.
        icon.Y = -200;
        icon.Visible = false;
        icon.Enabled = false;
        icon.OnEnter = TrophyEnter;
        w.AddObject(&icon, "Trophy" + std::to_string(i), pmByCode);
        entry.Label = std::make_unique<TGUI_Label>(MainRender);
        TGUI_Label& label = *entry.Label;
        label.Visible = false;
        label.Enabled = false;
        label.Align = TTextAlign::Centre;
        // A font number below 0 leaves the label with its default font.
        if (font >= 0)
            label.SetFont(font);
        label.SetText(u"");
        w.AddObject(&label, "TrophyCount" + std::to_string(i), pmByCode);
    }
    AddConsoleLine(w);
}

// Opening decides between the two views and switches the blur on, and the first active frame
// switches it off again. While covered, the window is still drawn and its panel updated, but the
// frame services are left out.
void VictoryWindowProc(int32_t code, TGUI_Window* window) {
    switch (code) {
    case GUI_STATE_OPEN:
        ResetTutorialHint(SharedHint());
        // The window lies over the battle: the arena's picture, without the interface, goes into the
        // blur's source, as for the battle menu, in place of the map's picture from before the battle.
        RenderBlurredBackground();
        SetBlurPass(window, true);
        if (VictoryWindow != nullptr) {
            // The player's army decides the view: Defeated at 0 means the victory.
            if (MapArmy(PlayerArmyIndex).Defeated == 0)
                OpenVictory(*VictoryWindow);
            else
                OpenDefeat(*VictoryWindow);
        }
        LogWindowEvent(window->Name, GUI_STATE_OPEN);
        break;
    case GUI_STATE_ACTIVE:
        window->Draw();
        UpdatePanel();
        // The blurred battle is taken once, in the first frame, and stays.
        DrawWindowFrameServices(window);
        SetBlurPass(window, false);
        break;
    case GUI_STATE_COVERED:
        window->Draw();
        UpdatePanel();
        break;
    case GUI_STATE_CLOSE:
        PlayRandomMusic(0, 0);
        LogWindowEvent(window->Name, GUI_STATE_CLOSE);
        PlayWindowSound(false);
        break;
    default:
        break;
    }
}

// Lays out the trophies and the outcome text from BattleOutcome and FirstVisibleTrophy. It is run
// on opening a victory and after each scroll step, and reads the list's position from the window
// each time.
void FillBattleOutcomeText() {
    if (VictoryWindow == nullptr)
        return;
    TGUI_GraphicWindow& w = *VictoryWindow;
    const int32_t listX = w.GetValue("s_List.X"), listY = w.GetValue("s_List.Y");
    const int32_t count = TrophyCount();
    const T3D_Sprite* gold = MainRender != nullptr ? MainRender->Sprite_Get(GoldSprite) : nullptr;
    for (int32_t i = 0; i < TrophyEntryCount; ++i) {
        TTrophyPlace& entry = TrophyEntries[i];
        if (!entry.Icon || !entry.Label)
            continue;
        TGUI_Object& icon = *entry.Icon;
        TGUI_Label& label = *entry.Label;
        // Hidden first, so that places skipped below, or scrolled out of the list, do not stay
        // visible from the call before.
        icon.Visible = icon.Enabled = false;
        label.Visible = label.Enabled = false;
        const int32_t number = i < count ? BattleOutcome.TrophyItems[static_cast<size_t>(i)] : 0;
        // An item number outside the item table (other than the gold marker) is never shown.
        if (number == 0 || !ShowableTrophy(number))
            continue;
        // Position within the visible part of the list. With FirstVisibleTrophy at 2, trophy 4 has
        // place 2 and is shown if TrophiesShown is above 2, while trophy 1 has place -1 and stays
        // hidden.
        const int32_t place = i - FirstVisibleTrophy;
        icon.X = place * TrophySpacing + listX + 10;
        icon.Y = listY + 10;
        icon.Visible = icon.Enabled = place >= 0 && place < TrophiesShown;
        if (number == GoldTrophyItem) {
            ShowTexture(entry, gold != nullptr ? gold->MainTexture : -1);
            label.SetText(NarrowToWide(IntToText(BattleOutcome.TrophyGold, false)));
            label.X = icon.X + 48;
            // Counted from the bottom of the list: with the height of 109 that OpenVictory sets,
            // the label stands 79 units below the top of the icon.
            label.Y = w.GetValue("s_List.Height") + icon.Y - 30;
            // The label is shown with its icon but not enabled, as it only displays the amount.
            label.Visible = icon.Visible;
            w.BringToFront(&label);
        } else {
            ShowTexture(entry, ItemIconTexture(number));
        }
        w.BringToFront(&icon);
    }
    TGUI_Label* text = Label("c_Text");
    if (text == nullptr)
        return;
    // Results from 1 to 4 have a text; any other value hides the label.
    const uint8_t kind = BattleOutcome.LoserResult;
    if (kind >= 1 && kind <= 4) {
        text->SetText(BattleWindowText(OutcomeTextKeys[kind - 1]));
        text->Visible = true;
        w.BringToFront(text);
    } else {
        text->Visible = false;
    }
}

void VictoryArrowLeftClick() {
    if (FirstVisibleTrophy > 0) {
        --FirstVisibleTrophy;
        FillBattleOutcomeText();
    }
}

void VictoryArrowRightClick() {
    // The last allowed start leaves the list full: with 10 trophies and 4 shown it is 6. When all
    // trophies fit, the difference is 0 or less and the arrow does nothing.
    if (FirstVisibleTrophy < TrophyCount() - TrophiesShown) {
        ++FirstVisibleTrophy;
        FillBattleOutcomeText();
    }
}

// The way back to the map. The outcome of the player's units is cleared so that this battle's
// result does not stay with them, then this window and the battle are asked to close and the map
// to open, and the map is released.
void VictoryContinueClick() {
    const int32_t n = MapArmy(PlayerArmyIndex).UnitCount;
    // Limited by the slots of an army as well as by the unit count, since both bound what may be
    // read.
    for (int32_t slot = 1; slot <= n && slot <= ArmySlots; ++slot)
        ArmyUnit(PlayerArmyIndex, slot).Outcome = 0;
    Request(VictoryWindow, GUI_STATE_CLOSE);
    RequestWindowByName(WindowNames::Battle, GUI_STATE_CLOSE);
    RequestWindowByName(WindowNames::Map, GUI_STATE_OPEN);
    MapHeld = false;
}

void VictoryLoadBeforeClick() {
    Request(VictoryWindow, GUI_STATE_CLOSE);
    RequestWindowByName(WindowNames::Battle, GUI_STATE_CLOSE);
    // The newest save is looked up again at the click, so one made or removed after the window
    // opened is taken into account.
    BeginLoadSavedGame(FindNewestSave());
}

void VictoryExitToMenuClick() {
    Request(VictoryWindow, GUI_STATE_CLOSE);
    RequestWindowByName(WindowNames::Battle, GUI_STATE_CLOSE);
    RequestWindowByName(WindowNames::MainMenu, GUI_STATE_OPEN);
}

// The map is asked to close first and then to be destroyed; no other window is asked to open.
void VictoryExitToWindowsClick() {
    Request(VictoryWindow, GUI_STATE_CLOSE);
    RequestWindowByName(WindowNames::Battle, GUI_STATE_CLOSE);
    RequestWindowByName(WindowNames::Map, GUI_STATE_CLOSE);
    RequestWindowByName(WindowNames::Map, GUI_STATE_DESTROY);
}

// Works with or without a window, and a second call finds nothing left to free.
void DestroyVictoryWindow() {
    // The objects leave the window before the places that own them are reset. The other way round,
    // the window would keep pointers to deleted objects.
    if (VictoryWindow != nullptr)
        for (TTrophyPlace& entry : TrophyEntries) {
            VictoryWindow->RemoveObject(entry.Icon.get());
            VictoryWindow->RemoveObject(entry.Label.get());
        }
    for (TTrophyPlace& entry : TrophyEntries) {
        // The sprite is deleted before the reset below, which would lose its number.
        if (MainRender != nullptr && entry.Sprite >= 0)
            MainRender->Sprite_Delete(entry.Sprite);
        entry = TTrophyPlace();
    }
    if (MainRender != nullptr && GoldSprite >= 0)
        MainRender->Sprite_Delete(GoldSprite);
    // Set back so that the sprite is not deleted a second time.
    GoldSprite = -1;
    DeleteBattleArmyPanel(VictoryArmyPanel);
    FirstVisibleTrophy = 0;
    FreeBattleWindow(VictoryWindow);
}
