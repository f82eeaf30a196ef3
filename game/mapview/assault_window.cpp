// The assault window.
#include "game/mapview/assault_window.h"
#include "game/campaign/battle_inputs_campaign.h"

#include "engine/sound.h"
#include "engine/support_folders.h"
#include "game/battle/battle_results.h"
#include "game/battle/battle_start.h"
#include "game/battle/battle_state.h"
#include "game/battleview/battle_view.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/battle_place.h"
#include "game/campaign/battle_sides_campaign.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/target_choice.h"
#include "game/mapview/battle_window_common.h"
#include "game/mapview/hero_contacts.h"
#include "game/mapview/map_drawing.h"
#include "game/mapview/map_screen.h"
#include "game/menus/tutorials.h"
#include "game/party/army_panel.h"
#include "game/party/building_window.h"
#include "game/shell/event_log.h"
#include "game/shell/frame_tick.h"
#include "game/shell/map_screen_flags.h"
#include "gui/gui.h"
#include "gui/window_names.h"
#include "platform/win32/virtual_keys.h"

#include <exception>
#include <memory>

TGUI_GraphicWindow* AssaultWindow = nullptr;
TAssaultBackup AssaultBackup;
TArmyPanel* AssaultHeroPanel = nullptr;
TArmyPanel* AssaultEnemyPanel = nullptr;

namespace {

// Either pointer stays nullptr when the layout has no such button, and ShortcutKey then does
// nothing for it.
TGUI_Button* YesButton = nullptr;
TGUI_Button* NoButton = nullptr;
// The hot-key stamp: a shortcut key pressed a button and waits for its release.
TShortcutKeys Keys;

// The scratch sides the preview's settlement writes into, so that the set-up sides stay as they were.
std::unique_ptr<TBattleArmy[]> SettledSides;

constexpr int32_t PanelRowStep = 105;
constexpr int32_t PanelRowShift = 40;

// Copies both saved rosters back into the campaign armies. Taken stays set, so this can run twice
// for one opening: after a failed preview and again when the window closes. Without a backup it
// returns at once, which keeps the empty default rosters from overwriting army units.
void RestoreUnits() {
    TAssaultBackup& b = AssaultBackup;
    if (!b.Taken)
        return;
    ArmyUnits.at(ArmyIndex(b.HeroArmy)) = b.HeroUnits;
    ArmyUnits.at(ArmyIndex(b.EnemyArmy)) = b.EnemyUnits;
}

// The preview battle's health, Health parameter and battle experience of each unit of a side written
// into its campaign unit when that unit's health is above 1; the unit's battle outcome byte and settled
// battle value are cleared.
void CopyBackSide(const TBattleArmy& side) {
    // Battle units are counted from 1 here while SourceSlots and Units are indexed from 0. With
    // SourceSlots[0] = 3, the first fighter writes into campaign unit 3 of the owner's army.
    for (int32_t u = 1; u <= side.UnitCount && u <= BattleSlotCount; ++u) {
        const int32_t c = side.SourceSlots[u - 1];
        // A source slot outside 1 to ArmySlots names no campaign unit, so that fighter is passed
        // over before ArmyUnit is asked for it.
        if (c < 1 || c > ArmySlots)
            continue;
        TPersonage& unit = ArmyUnit(side.Owner, c);
        // This reads the campaign unit's health before the copy: a unit at 1 keeps all its fields,
        // one at 2 takes over the fighter's values.
        if (unit.CurHits <= 1)
            continue;
        const TPersonage& fought = side.Units[u - 1];
        unit.CurHits = fought.CurHits;
        unit.BattleHits = fought.BattleHits;
        unit.BattleExp = fought.BattleExp;
        unit.Outcome = 0;
        unit.SettleValue = 0;
    }
}

// Steps 3 to 7 of the opening: the place, the trial start, the copy-back, the panels, the settlement.
void RunPreview(TBattleArmy* sides) {
    const TMapArmy& hero = MapArmy(PlayerArmyIndex);
    // The type has to be written as "struct BattlePlace" because a global variable of the same
    // name hides it; that global receives the result on the next line.
    const struct BattlePlace place = FindBattlePlace(hero.CellX, hero.CellZ);
    ::BattlePlace = place;
    // Fills the shared BattleState, which the copy-back below and later Settle both read, so it
    // has to come first.
    StartBattle(BattleState, sides[0], sides[1], place.Kind, GetDaytimeSceneIndex(0, MapTime), bmPlayerSide1,
                CampaignBattleInputs(sides[0], sides[1]));
    // Sides are matched by owner, not by position. Only the two armies whose rosters were saved
    // are written, so RestoreUnits can undo every copy made here.
    for (int32_t k = 0; k < 2; ++k)
        if (BattleState.Armies[k].Owner == AssaultBackup.HeroArmy ||
            BattleState.Armies[k].Owner == AssaultBackup.EnemyArmy)
            CopyBackSide(BattleState.Armies[k]);
}

// Needs AssaultWindow to exist, since each panel's position is read from the window's frame
// values. With s_Army.X = 40 and s_Army.Y = 100 the hero's panel is laid out at 43, 102.
void ShowPanels() {
    TGUI_GraphicWindow& w = *AssaultWindow;
    const struct {
        TArmyPanel* Panel;
        int32_t Army;
        const char* Frame;
    } panels[] = {{AssaultHeroPanel, AssaultBackup.HeroArmy, "s_Army"},
                  {AssaultEnemyPanel, AssaultBackup.EnemyArmy, "s_Enemy"}};
    for (const auto& p : panels) {
        if (p.Panel == nullptr)
            continue;
        SetArmyPanelArmy(*p.Panel, p.Army);
        const std::string frame(p.Frame);
        LayoutArmyPanel(*p.Panel, w.GetValue(frame + ".X") + 3, w.GetValue(frame + ".Y") + 2, 1, PanelRowStep,
                        PanelRowShift);
        SetArmyPanelEnabled(*p.Panel, true);
    }
}

// Needs the BattleState that RunPreview filled. The scratch pair is allocated at the first
// settlement and reused, but both sides are copied in afresh each time, so nothing of an earlier
// preview carries over.
void Settle(TBattleArmy* sides) {
    if (!SettledSides)
        SettledSides = std::make_unique<TBattleArmy[]>(2);
    SettledSides[0] = sides[0];
    SettledSides[1] = sides[1];
    SettleBattleResults(BattleState, SettledSides[0], SettledSides[1]);
}

void UpdatePanels() {
    if (AssaultHeroPanel != nullptr)
        UpdateArmyPanel(*AssaultHeroPanel);
    if (AssaultEnemyPanel != nullptr)
        UpdateArmyPanel(*AssaultEnemyPanel);
}

// The backup has to be complete before RunPreview, which overwrites campaign units. With no sides
// to read the preview is skipped, and CloseStep later finds nothing to restore.
void OpenStep(TGUI_Window* window) {
    CursorKind = TCursorKind::Normal;
    DrawMapBehindWindow();
    SetBlurPass(window, true);
    TBattleArmy* sides = BattleSetupArmies.data();
    AssaultBackup.Taken = false;
    if (sides != nullptr) {
        AssaultBackup.HeroArmy = sides[0].Owner;
        AssaultBackup.EnemyArmy = sides[1].Owner;
        AssaultBackup.HeroUnits = ArmyUnits.at(ArmyIndex(AssaultBackup.HeroArmy));
        AssaultBackup.EnemyUnits = ArmyUnits.at(ArmyIndex(AssaultBackup.EnemyArmy));
        // Set only after both rosters are copied, so RestoreUnits cannot work from half a backup.
        AssaultBackup.Taken = true;
        // A trial start or settlement that fails leaves the armies as they were; the window still opens.
        try {
            RunPreview(sides);
            ShowPanels();
            Settle(sides);
        } catch (const std::exception&) {
            // The exception can come after some units were already overwritten, so both rosters go
            // back before the panels are filled again.
            RestoreUnits();
            ShowPanels();
        }
    }
    LogWindowEvent(window->Name, GUI_STATE_OPEN);
    ShowTutorialForEvent(-1, false);
    PlayWindowSound(true);
}

// Both answers close the window, so the campaign units return to their saved state on Yes as well
// as on No. RestoreUnits has to run before Taken is cleared, or it would return without copying
// anything.
void CloseStep(TGUI_Window* window) {
    RestoreUnits();
    AssaultBackup.Taken = false;
    RestoreMapScene();
    // Forgets a shortcut whose key is still held, so that the next opening does not wait for its
    // release.
    Keys = TShortcutKeys();
    LogWindowEvent(window->Name, GUI_STATE_CLOSE);
    PlayWindowSound(false);
}

void ButtonClick(TGUI_Object* sender) {
    if (sender == YesButton)
        AssaultYesClick();
    else if (sender == NoButton)
        AssaultNoClick();
}

} // namespace

// Frees an earlier window and its panels first, so it can be called again. When no window can be
// made it stops there, leaving the buttons and panels at nullptr.
void CreateAssaultWindow() {
    DestroyAssaultWindow();
    AssaultWindow = CreateBattleWindow(WindowNames::Assault, "Assault.ini", AssaultWindowProc);
    if (AssaultWindow == nullptr)
        return;
    TGUI_GraphicWindow& w = *AssaultWindow;
    static constexpr const char* captions[][2] = {
        {"c_Title", "TitleAssault"}, {"c_Info", "Assault_Info"},       {"c_Ask", "Assault_Ask"},
        {"c_Army", "Assault_Army"},  {"c_ArmyEnemy", "Assault_Enemy"}, {"c_Yes", "Assault_Begin"},
        {"c_No", "Assault_End"}};
    for (const auto& c : captions)
        SetInterfaceCaption(w, c[0], c[1]);
    w.Arrange();
    YesButton = dynamic_cast<TGUI_Button*>(w.FindObject("b_Yes"));
    NoButton = dynamic_cast<TGUI_Button*>(w.FindObject("b_No"));
    for (TGUI_Button* b : {YesButton, NoButton})
        if (b != nullptr)
            b->OnClick = ButtonClick;
    AssaultHeroPanel = NewBattleArmyPanel(AssaultWindow, 3);
    AssaultEnemyPanel = NewBattleArmyPanel(AssaultWindow, 3);
    AddConsoleLine(w);
}

// Only asks for the open state; the backup and preview run in OpenStep once the window procedure
// receives that code. MapHeld is released by AssaultNoClick, while AssaultYesClick leaves it set.
void OpenAssaultWindow() {
    Keys = TShortcutKeys();
    if (AssaultWindow != nullptr)
        TGUI_Window::RequestState(AssaultWindow, GUI_STATE_OPEN);
    MapHeld = true;
    MapClockStart = 0;
}

// Both the active and the covered state draw the window and update the panels, but the shortcuts
// are handled only in the active one, so Space and Escape do nothing while another window covers
// this one.
void AssaultWindowProc(int32_t code, TGUI_Window* window) {
    switch (code) {
    case GUI_STATE_OPEN:
        OpenStep(window);
        break;
    case GUI_STATE_ACTIVE:
        window->Draw();
        UpdatePanels();
        DrawWindowFrameServices(window);
        // OpenStep switched the pass on. It goes off only after the scene has been rendered above,
        // so the first active frame still gets its blur.
        SetBlurPass(window, false);
        // Both shortcuts share one stamp: while Space holds its button down, Escape has no effect
        // until Space is released.
        ShortcutKey(Keys, YesButton, win32::VK_SPACE, 1);
        ShortcutKey(Keys, NoButton, win32::VK_ESCAPE, 2);
        break;
    case GUI_STATE_COVERED:
        window->Draw();
        UpdatePanels();
        break;
    case GUI_STATE_CLOSE:
        CloseStep(window);
        break;
    default:
        break;
    }
}

void AssaultYesClick() {
    if (AssaultWindow != nullptr)
        TGUI_Window::RequestState(AssaultWindow, GUI_STATE_CLOSE);
    RequestWindowByName(WindowNames::Map, GUI_STATE_CLOSE);
    RequestWindowByName(WindowNames::BattleLoading, GUI_STATE_OPEN);
}

// Calls off the approach to the building: the pending armies, the building selection and the
// target building are cleared before a route to the last free cell is planned. The walk restarts
// only when that planning succeeds.
void AssaultNoClick() {
    if (AssaultWindow != nullptr)
        TGUI_Window::RequestState(AssaultWindow, GUI_STATE_CLOSE);
    PendingArmies.clear();
    BuildingWin.CurrentBuilding = 0;
    BuildingWin.CurrentTab = TabNone;
    MapHeld = false;
    MapClickPending = TMapClick::None;
    HeroTargetBuilding = 0;
    HeroTargetCell = HeroLastFreeCell;
    if (PlanHeroRoute({HeroTargetCell, HeroTargetArmy}))
        RestartHeroWalk();
}

void DestroyAssaultWindow() {
    YesButton = NoButton = nullptr;
    // The panels go before the window, because deleting one takes its slot regions out of the
    // window through the panel's Owner pointer.
    DeleteBattleArmyPanel(AssaultHeroPanel);
    DeleteBattleArmyPanel(AssaultEnemyPanel);
    Keys = TShortcutKeys();
    AssaultBackup.Taken = false;
    SettledSides.reset();
    FreeBattleWindow(AssaultWindow);
}

void ResetAssaultWindow() {
    // The window belongs to the window stack, which its reset empties.
    AssaultWindow = nullptr;
    // The fresh backup has Taken false, so a later RestoreUnits leaves the armies alone.
    AssaultBackup = TAssaultBackup{};
    YesButton = NoButton = nullptr;
    AssaultHeroPanel = AssaultEnemyPanel = nullptr;
    Keys = TShortcutKeys();
    SettledSides.reset();
}
