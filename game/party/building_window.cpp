// The building window.
#include "game/party/building_window.h"

#include "engine/sound.h"
#include "engine/support_folders.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/building_shops.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/economy.h"
#include "game/campaign/scenario_tables.h"
#include "game/campaign/story_events.h"
#include "game/campaign/target_choice.h"
#include "game/core/army_rules.h"
#include "game/mapview/battle_window_common.h"
#include "game/mapview/battle_windows_links.h"
#include "game/mapview/event_outcomes.h"
#include "game/mapview/hero_contacts.h"
#include "game/mapview/map_drawing.h"
#include "game/mapview/map_screen_flags.h"
#include "game/mapview/map_screen_links.h"
#include "game/menus/event_log.h"
#include "game/menus/hint_frames.h"
#include "game/party/hint_texts.h"
#include "game/party/party_rules.h"
#include "game/shell/frame_tick.h"
#include "game/shell/presentation.h"
#include "game/shell/sound_tables.h"
#include "gui/gui.h"
#include "render/render_device.h"
#include "render/sprite.h"

#include <algorithm>
#include <string>

TBuildingWindowLinks BuildingWindowLinks;
TBuildingWindowState BuildingWin;
TGUI_GraphicWindow* BuildingWindow = nullptr;

namespace {

constexpr const char* TabButtonNames[] = {"", "b_Enc", "b_Hire", "b_Trade", "b_Actions", "b_Garrison"};
constexpr const char* TabContentNames[] = {"",          "Enc.vis",     "Hire.vis",
                                           "Trade.vis", "Actions.vis", "Garrison.vis"};
constexpr const char* TabFolderNames[] = {
    "", "Folder_Enc.vis", "Folder_Hire.vis", "Folder_Trade.vis", "Folder_Actions.vis", "Folder_Garrison.vis"};

TGUI_Button* ExitButton = nullptr;
std::array<TGUI_Button*, 6> TabButtons{};
std::array<TGUI_Button*, 8> ActionButtons{}; // rows 1..7
void* HeroPanel = nullptr;
void* GarrisonPanel = nullptr;
TShortcutKeys Keys;
TArmyRoster RosterSnapshot{};
TArmyInBuildingArr ArmiesHere;
int32_t OffsetX = 0, OffsetY = 0;
int32_t BackgroundTexture = -1;

const TBuildingWindowLinks& L() {
    return BuildingWindowLinks;
}

bool ValidBuilding(int32_t b) {
    return b >= 1 && b <= BuildingCount && b <= MapBuildings.Count &&
           static_cast<size_t>(b) < BuildingStates.size();
}

TMapArmy* Hero() {
    return MapArmies.empty() ? nullptr : &MapArmy(PlayerArmyIndex);
}

void SetVar(std::string_view name, int64_t value) {
    if (BuildingWindow != nullptr)
        BuildingWindow->SetVariableInt(name, value, true);
}

std::u16string Text(std::string_view section, std::string_view key) {
    return InterfaceText != nullptr ? InterfaceText(section, key) : std::u16string();
}

int32_t MinuteOfDay() {
    return static_cast<int32_t>((MapTime / TicksPerMinute) % 1440);
}

void ApplyPose(const TBuildingPose& p) {
    MapCamera.Distance = p[0];
    MapCamera.Yaw = p[1];
    MapCamera.Pitch = p[2];
    MapCamera.TargetX = p[3];
    MapCamera.TargetY = p[4];
    MapCamera.TargetZ = p[5];
}

void LoadBackground() {
    const TMapBuilding& def = MapBuildings[BuildingWin.CurrentBuilding];
    const TBuildingBackground bg = ChooseBuildingBackground(def.Kind, def.ModelType, def.ModelVariant,
                                                            MinuteOfDay(), BuildingWin.BackgroundPicture);
    if (bg.Kept)
        return;
    BuildingWin.BackgroundPicture = bg.Picture;
    BuildingWin.BackgroundFile = bg.FileName;
    if (L().PlaySpecialTheme != nullptr)
        L().PlaySpecialTheme(1, bg.Theme, bg.Phase);
    if (BuildingWindow == nullptr || BuildingWindow->Render == nullptr)
        return;
    T3D_Render& render = *BuildingWindow->Render;
    if (BackgroundTexture >= 0)
        render.Texture_Delete(BackgroundTexture, true);
    BackgroundTexture = render.Texture_Load(InterfacePath + bg.FileName);
    const int32_t sprite = BuildingWindow->FindSprite("s_Background");
    if (T3D_Sprite* s = sprite >= 0 ? render.Sprite_Get(sprite) : nullptr)
        s->SetTexture(BackgroundTexture, 0);
}

void SetActionRowState(int32_t row, uint8_t state) {
    const std::string base = "Actions" + std::to_string(row);
    SetVar(base + ".vis", state != RowHidden ? 1 : 0);
    SetVar(base + ".Enable", state == RowShown ? 1 : 0);
    if (TGUI_Button* b = ActionButtons[static_cast<size_t>(row)]) {
        b->Visible = state == RowShown;
        b->Enabled = state == RowShown;
    }
}

void SetCaption(std::string_view label, std::u16string_view text) {
    if (BuildingWindow == nullptr)
        return;
    if (auto* c = dynamic_cast<TGUI_Label*>(BuildingWindow->FindObject(label)))
        c->SetText(std::u16string(text));
}

void ActionClick(TGUI_Object* sender) {
    RunBuildingAction(sender->Tag);
}

void TabMouseDown(TGUI_Object* sender) {
    SelectBuildingTab(sender);
}

void ExitClick(TGUI_Object*) {
    LeaveBuilding();
}

void ButtonHint(TGUI_Object* sender) {
    if (HintSlots.empty())
        return;
    ShowTextHint(HintSlots[0], Text("Hints", "BuildingButtonHint" + std::to_string(sender->Tag)), HintFont());
}

void SetArmyPanelEnabled(void* panel, bool on) {
    if (panel != nullptr && L().SetArmyPanelEnabled != nullptr)
        L().SetArmyPanelEnabled(panel, on);
}

void ShowGarrisonTab(bool show) {
    const int32_t b = BuildingWin.CurrentBuilding;
    const bool on = show && BuildingWin.Available.Garrison && ValidBuilding(b);
    SetVar("Garrison.vis", on ? 1 : 0);
    if (on && GarrisonPanel != nullptr) {
        const int32_t garrison = BuildingObjectIndex(b);
        ValidateFormation(garrison);
        if (L().SetArmyPanelArmy != nullptr)
            L().SetArmyPanelArmy(GarrisonPanel, garrison);
    }
    SetArmyPanelEnabled(GarrisonPanel, on);
}

// The current tab's lists are stored back into the army and the building (the trade lists are the
// trade tab's; nothing is kept apart from the armies while the lists are not built).
void StoreItemLists() {}

void OpeningStep(TGUI_Window* window) {
    CursorKind = 1;
    if (L().ShowMapWidgets != nullptr)
        L().ShowMapWidgets(false);
    const int32_t b = BuildingWin.CurrentBuilding;
    if (ValidBuilding(b)) {
        const TMapBuilding& def = MapBuildings[b];
        BuildingWin.Poses = BuildingCameraPoses(CurrentMapPose(), def.Yaw, def.X, def.Y, def.Z);
        ApplyPose(BuildingWin.Poses.From);
        LoadBackground();
    }
    BuildingWin.HireScroll = 0;
    BuildingWin.ActiveHireSlots = CountActiveSlotsHere(true);
    BuildingWin.OpenTime = GetTimeMs(true);
    TGUI_Window::RequestState(window, BuildingOpeningMove);
    LogWindowEvent(window->Name, GUI_STATE_OPEN);
}

void OpeningMoveEnds(TGUI_Window* window) {
    if (L().DrawMapBehindWindow != nullptr)
        L().DrawMapBehindWindow();
    SetBlurPass(window, true);
    const int32_t b = BuildingWin.CurrentBuilding;
    if (Hero() != nullptr) {
        ValidateFormation(PlayerArmyIndex);
        if (HeroPanel != nullptr && L().SetArmyPanelArmy != nullptr)
            L().SetArmyPanelArmy(HeroPanel, PlayerArmyIndex);
        CopyArmyRoster(ArmyUnits.at(ArmyIndex(PlayerArmyIndex)), RosterSnapshot);
    }
    if (ValidBuilding(b) && b <= MapBuildingTexts.Count) {
        SetCaption("c_Name", StripComment(MapBuildingTexts[b].Title));
        SetCaption("c_Description", StripComment(MapBuildingTexts[b].Subtitle));
    }
    SetCaption("c_Army", Text("Texts", "YouArmy"));
    ChooseDefaultBuildingTab();
    TGUI_Window::RequestState(window, GUI_STATE_ACTIVE);
    PlayWindowSound(true);
}

void CameraMove(TGUI_Window* window, bool opening) {
    const float t = static_cast<float>(GetTimeMs(true) - BuildingWin.OpenTime) / 1000.0f;
    const TBuildingPose& from = opening ? BuildingWin.Poses.From : BuildingWin.Poses.To;
    const TBuildingPose& to = opening ? BuildingWin.Poses.To : BuildingWin.Poses.From;
    MoveBuildingCamera(from, to, std::min(t, 1.0f));
    if (t >= 1) {
        if (opening)
            OpeningMoveEnds(window);
        else
            TGUI_Window::RequestState(window, GUI_STATE_CLOSE);
    }
    if (L().ShowCompanions != nullptr)
        L().ShowCompanions();
    if (L().StopSpecialTheme != nullptr && !opening)
        L().StopSpecialTheme();
}

void ClosingStep(TGUI_Window* window) {
    ValidateFormation(PlayerArmyIndex);
    UpdateArmySummary(PlayerArmyIndex);
    if (!MapArmies.empty() && ArmyRosterChanged(ArmyUnits.at(ArmyIndex(PlayerArmyIndex)), RosterSnapshot))
        MarkRelationsChanged(PlayerArmyIndex);
    if (MapScreenLinks.ClearMapHotKeyStamp != nullptr)
        MapScreenLinks.ClearMapHotKeyStamp();
    if (L().ShowMapWidgets != nullptr)
        L().ShowMapWidgets(true);
    SelectBuildingTab(nullptr);
    Keys = TShortcutKeys();
    LogWindowEvent(window->Name, GUI_STATE_CLOSE);
}

void RunRequests() {
    if (HeroMustLeaveBuilding) {
        HeroMustLeaveBuilding = false;
        if (!MapArmies.empty() && PlanArmyRoute(PlayerArmyIndex)) {
            RestartArmyPath(PlayerArmyIndex, false);
            TArmyMotionState& motion = ArmyMotionStates.at(ArmyIndex(PlayerArmyIndex));
            const TMapArmy& hero = MapArmy(PlayerArmyIndex);
            motion.StepProgress1 = 0;
            motion.StepProgress2 = 0;
            motion.SegmentStartX = hero.X;
            motion.SegmentStartZ = hero.Z;
        }
    }
    if (CloseBuildingRequested) {
        CloseBuildingRequested = false;
        LeaveBuilding();
        if (L().ShowCompanions != nullptr)
            L().ShowCompanions();
    }
}

} // namespace

void ResetBuildingWindowLinks() {
    BuildingWindowLinks = TBuildingWindowLinks();
}

void InstallBuildingWindowLinks() {
    BuildingWindowLinks.DrawMapBehindWindow = DrawMapBehindWindow;
    BattleWindowLinks.ClearBuildingSelection = [] {
        BuildingWin.CurrentBuilding = 0;
        BuildingWin.CurrentTab = TabNone;
    };
}

TBuildingPose CurrentMapPose() {
    return {MapCamera.Distance, MapCamera.Yaw,     MapCamera.Pitch,
            MapCamera.TargetX,  MapCamera.TargetY, MapCamera.TargetZ};
}

void MoveBuildingCamera(const TBuildingPose& from, const TBuildingPose& to, float t) {
    ApplyPose(InterpolatePose(from, to, t));
    MapViewChanged = true;
    if (L().RenderMapView != nullptr)
        L().RenderMapView();
}

void CreateBuildingWindow() {
    DestroyBuildingWindow();
    BuildingWindow = CreateBattleWindow("Building_Window", "Building.ini", BuildingWindowProc);
    if (BuildingWindow == nullptr)
        return;
    TGUI_GraphicWindow& w = *BuildingWindow;

    w.Arrange();
    OffsetX = (w.GetValue("screen.width") - 1400) / 2;
    OffsetY = (w.GetValue("screen.height") - 1050) / 2;
    w.SetVariableInt("Window.X", OffsetX, true);
    ArrangeBuildingWindow();
    static constexpr const char* captions[][2] = {
        {"c_Title", "Build_Encounters"},   {"c_ActTitle", "Build_Actions"},
        {"c_Character", "Tent_Character"}, {"c_Inventory", "Tent_Inventory"},
        {"c_Marketplace", "Build_Market"}, {"c_HireCharacter", "HireCharacter"},
        {"c_Garrison", "Build_Garrison"}};
    for (const auto& c : captions)
        SetInterfaceCaption(w, c[0], c[1]);
    ExitButton = dynamic_cast<TGUI_Button*>(w.FindObject("b_Exit"));
    if (ExitButton != nullptr) {
        ExitButton->OnClick = ExitClick;
        ExitButton->Tag = 0;
        ExitButton->OnEnter = ButtonHint;
    }
    for (int32_t t = 1; t <= 5; ++t) {
        TGUI_Button* b = dynamic_cast<TGUI_Button*>(w.FindObject(TabButtonNames[t]));
        TabButtons[static_cast<size_t>(t)] = b;
        if (b == nullptr)
            continue;
        b->Tag = t;
        b->OnMouseDown = TabMouseDown;
        b->OnEnter = ButtonHint;
    }
    for (int32_t row = 1; row <= 7; ++row) {
        TGUI_Button* b = dynamic_cast<TGUI_Button*>(w.FindObject("b_acAction" + std::to_string(row)));
        ActionButtons[static_cast<size_t>(row)] = b;
        if (b == nullptr)
            continue;
        b->Tag = row;
        b->OnClick = ActionClick;
    }
    if (L().CreateArmyPanel != nullptr) {
        HeroPanel = L().CreateArmyPanel(BuildingWindow, 0);
        GarrisonPanel = L().CreateArmyPanel(BuildingWindow, 0);
        if (L().LayoutArmyPanel != nullptr) {
            L().LayoutArmyPanel(HeroPanel, OffsetX + 36, OffsetY + 73, 0, 100, 41);
            L().LayoutArmyPanel(GarrisonPanel, OffsetX + 963, OffsetY + 73, 0, 100, 41);
        }
    }
    BuildingWin.CurrentTab = TabNone;
    AddConsoleLine(w);
}

void ArrangeBuildingWindow() {
    if (BuildingWindow == nullptr)
        return;
    TGUI_GraphicWindow& w = *BuildingWindow;
    w.Arrange();
    PlaceGoldLabels();
    const int32_t sprite = w.FindSprite("s_Background");
    if (T3D_Sprite* s = sprite >= 0 && w.Render != nullptr ? w.Render->Sprite_Get(sprite) : nullptr) {
        s->SetQuad(255, 0, 1350, 1000, 0.1224f, 0, 0.8776f, 1);
        s->SetPosition(static_cast<float>(OffsetX + 25), static_cast<float>(OffsetY + 25));
    }
}

void PlaceGoldLabels() {
    if (BuildingWindow == nullptr)
        return;
    TGUI_GraphicWindow& w = *BuildingWindow;
    const int32_t x = w.GetValue("c_Gold.X"), y = w.GetValue("c_Gold.Y");
    for (const char* name : {"cGold", "cIncome", "cCastles", "cUnits", "cUnits2"})
        if (TGUI_Object* o = w.FindObject(name)) {
            if (std::string_view(name) == "cGold")
                o->X = x;
            o->Y = y;
            o->Visible = true;
        }
    for (const char* name : {"cTime", "cDate"})
        if (TGUI_Object* o = w.FindObject(name))
            o->Visible = false;
}

void OpenBuildingWindow(int32_t building) {
    BuildingWin.DefaultTabGuard = false;
    if (MapScreenLinks.UpdateArmyModel != nullptr)
        MapScreenLinks.UpdateArmyModel(PlayerArmyIndex);
    const TMapArmy* hero = Hero();
    BuildingWin.CurrentBuilding = hero != nullptr && hero->Building > 0 ? hero->Building : building;
    StopHeroArmy(true);
    if (!PresentationTasks.empty() || BuildingWindow == nullptr) {
        BuildingWin.CurrentBuilding = 0;
        BuildingWin.CurrentTab = TabNone;
        HeroTargetBuilding = 0;
        MapClickPending = 0;
        MapHeld = false;
        return;
    }
    ListArmiesInBuilding(BuildingWin.CurrentBuilding, ArmiesHere);
    Keys = TShortcutKeys();
    TGUI_Window::RequestState(BuildingWindow, GUI_STATE_OPEN);
    MapHeld = true;
    if (MapScreenLinks.ResetMapInput != nullptr)
        MapScreenLinks.ResetMapInput();
    HeroMustLeaveBuilding = false;
    CloseBuildingRequested = false;
}

void SetCurrentBuilding(int32_t building) {
    BuildingWin.CurrentBuilding = building;
}

bool IsBuildingOpen(int32_t building) {
    if (building < 1 || static_cast<size_t>(building) >= BuildingStates.size())
        return false;
    return BuildingStates[static_cast<size_t>(building)].ClosedByEvent == 0;
}

void BuildingWindowProc(int32_t code, TGUI_Window* window) {
    switch (code) {
    case GUI_STATE_OPEN:
        OpeningStep(window);
        break;
    case BuildingOpeningMove:
        CameraMove(window, true);
        break;
    case BuildingClosingMove:
        CameraMove(window, false);
        break;
    case GUI_STATE_ACTIVE:
        window->Draw();
        if (HeroPanel != nullptr && L().UpdateArmyPanel != nullptr && BuildingWin.CurrentTab != TabEncounters)
            L().UpdateArmyPanel(HeroPanel);
        DrawWindowFrameServices(window);
        SetBlurPass(window, false);
        ShortcutKey(Keys, ExitButton, VkEscape, 1);
        RunRequests();
        break;
    case GUI_STATE_COVERED:
        window->Draw();
        break;
    case GUI_STATE_CLOSE:
        ClosingStep(window);
        break;
    default:
        break;
    }
}

void SelectBuildingTab(TGUI_Object* button) {
    for (TGUI_Button* b : TabButtons)
        if (b != nullptr)
            b->Pressed = false;
    RefreshBuildingWindow(button != nullptr ? button->Tag : TabNone);
}

void PressBuildingTab(TGUI_Object* button) {
    if (button != nullptr) {
        button->Visible = true;
        button->Pressed = true;
        button->PressTime = GetTimeMs(false);
    }
    SelectBuildingTab(button);
    if (button != nullptr)
        button->Pressed = true;
}

void ChooseDefaultBuildingTab() {
    if (BuildingWin.DefaultTabGuard) {
        BuildingWin.DefaultTabGuard = false;
        return;
    }
    const int32_t b = BuildingWin.CurrentBuilding;
    TBuildingTabs& t = BuildingWin.Available;
    t = TBuildingTabs{};
    if (ValidBuilding(b) && !MapArmies.empty()) {
        const TMapBuilding& def = MapBuildings[b];
        const TBuildingState& state = BuildingState(b);
        ListArmiesInBuilding(b, ArmiesHere);
        t.Encounters = !TriggeredEvents.empty() || !ArmiesHere.empty();
        t.HasActiveSlot = CountActiveBuildingSlots(b, false) > 0;
        t.Hire = state.ClosedByEvent == 0 && CountActiveBuildingSlots(b, true) > 0 &&
                 CountHireSlots(b, PlayerArmyIndex) > 0;
        t.Trade = state.ClosedByEvent == 0 && def.ServiceFlags[ServiceShop] != 0;
        t.Actions = (GetBuildingServices(b, PlayerArmyIndex) & ServiceActionsMask) != 0;
        t.Garrison = state.Owner == PlayerArmyIndex && def.GarrisonLimit > 0 && def.GarrisonInactive == 0 &&
                     BuildingObjectIndex(b) >= 0;
    }
    const bool flags[] = {false, t.Encounters, t.Hire, t.Trade, t.Actions, t.Garrison};
    for (int32_t i = 1; i <= 5; ++i) {
        SetVar(TabFolderNames[i], flags[i] ? 1 : 0);
        if (TGUI_Button* btn = TabButtons[static_cast<size_t>(i)])
            btn->Enabled = flags[i];
    }
    const int32_t tab = ValidBuilding(b) ? DefaultBuildingTab(MapBuildings[b].Kind, t) : TabNone;
    if (tab == TabNone)
        RefreshBuildingWindow(TabNone);
    else
        PressBuildingTab(TabButtons[static_cast<size_t>(tab)]);
    BuildingWin.CurrentTab = tab;
    BuildingWin.DefaultTabGuard = tab != TabHire;
}

void RefreshBuildingWindow(int32_t tab) {
    for (const char* name : TabContentNames)
        if (*name != 0)
            SetVar(name, 0);
    SetVar("Hire.count", 0);
    for (int32_t row = 1; row <= 7; ++row)
        SetActionRowState(row, RowHidden);
    StoreItemLists();
    switch (tab) {
    case TabEncounters:
        SetArmyPanelEnabled(HeroPanel, false);
        ShowGarrisonTab(false);
        if (ValidBuilding(BuildingWin.CurrentBuilding))
            ListArmiesInBuilding(BuildingWin.CurrentBuilding, ArmiesHere);
        SetVar("Enc.vis", 1);
        break;
    case TabHire:
        SetArmyPanelEnabled(HeroPanel, true);
        ShowGarrisonTab(false);
        SetVar("Hire.vis", 1);
        UpdateHireAvailability(true);
        SetVar("Hire.count", BuildingWin.ActiveHireSlots);
        break;
    case TabTrade:
        SetArmyPanelEnabled(HeroPanel, true);
        SetVar("Trade.vis", 1);
        ShowGarrisonTab(false);
        break;
    case TabActions:
        SetArmyPanelEnabled(HeroPanel, true);
        ShowGarrisonTab(true);
        SetVar("Actions.vis", 1);
        BuildingWin.CurrentTab = TabActions;
        RefreshBuildingActions();
        break;
    case TabGarrison:
        SetArmyPanelEnabled(HeroPanel, true);
        ShowGarrisonTab(true);
        break;
    default:
        ShowGarrisonTab(false);
        SetArmyPanelEnabled(HeroPanel, false);
        break;
    }
    ArrangeBuildingWindow();
    BuildingWin.CurrentTab = tab;
}

void RefreshBuildingActions() {
    BuildingWin.Actions = {};
    for (int32_t row = 1; row <= 7; ++row)
        SetActionRowState(row, RowHidden);
    const int32_t b = BuildingWin.CurrentBuilding;
    TMapArmy* hero = Hero();
    if (!ValidBuilding(b) || hero == nullptr ||
        (BuildingWin.CurrentTab != TabNone && BuildingWin.CurrentTab != TabActions))
        return;
    if (BuildingWin.SelectedMember < 0 && HeroPanel != nullptr && L().SelectedArmySlot != nullptr)
        BuildingWin.SelectedMember = L().SelectedArmySlot(HeroPanel);
    TActionInput in;
    in.Services = GetBuildingServices(b, PlayerArmyIndex);
    in.Gold = hero->Gold;
    in.Building = b;
    for (int32_t s = 1; s <= ArmySlots; ++s)
        if (ArmyUnit(PlayerArmyIndex, s).Index != 0)
            in.TreatAllCost += GetHealingCost(PlayerArmyIndex, s, 0);
    if (BuildingWin.SelectedMember > 0) {
        in.MemberSlot = BuildingWin.SelectedMember;
        in.MemberCost = GetHealingCost(PlayerArmyIndex, in.MemberSlot, 0);
    }
    const TBuildingState& state = BuildingState(b);
    in.CoffersGold = state.StoredGold;
    in.ServageAmount = GetBuildingIncome(PlayerArmyIndex, b) + state.StoredGold;
    BuildingWin.Actions = PlanBuildingActions(in);
    for (int32_t row = 1; row <= 7; ++row) {
        const TActionRow& r = BuildingWin.Actions[static_cast<size_t>(row - 1)];
        SetActionRowState(row, r.State);
        SetCaption("c_acActionCost" + std::to_string(row), std::u16string(r.Cost.begin(), r.Cost.end()));
    }
}

void RunBuildingAction(int32_t row) {
    if (row < 1 || row > 7)
        return;
    const TActionRow& r = BuildingWin.Actions[static_cast<size_t>(row - 1)];
    if (!r.HasEntry || r.State != RowShown)
        return;
    switch (r.Kind) {
    case ActionTreatOne:
        GetHealingCost(PlayerArmyIndex, r.Parameter, 3);
        break;
    case ActionTreatAll:
        for (int32_t s = 1; s <= ArmySlots; ++s)
            if (ArmyUnit(PlayerArmyIndex, s).Index != 0)
                GetHealingCost(PlayerArmyIndex, s, 3);
        break;
    case ActionServage:
        CollectBuildingTax(PlayerArmyIndex, r.Parameter);
        break;
    case ActionCoffers:
        CollectBuildingGold(PlayerArmyIndex, r.Parameter);
        break;
    default:
        break;
    }
    if (SoundEnabled)
        Sound_Play(r.Kind == ActionTreatOne || r.Kind == ActionTreatAll ? SndGoldPay : SndGoldEarn, true,
                   false);
    if (MapScreenLinks.UpdateHeroPanel != nullptr)
        MapScreenLinks.UpdateHeroPanel();
    RefreshBuildingActions();
}

void LeaveBuilding() {
    StoreItemLists();
    BuildingWin.CurrentBuilding = 0;
    BuildingWin.CurrentTab = TabNone;
    HeroTargetBuilding = 0;
    MapClickPending = 0;
    if (BuildingWindow != nullptr)
        TGUI_Window::RequestState(BuildingWindow, BuildingClosingMove);
    MapHeld = false;
    BuildingWin.OpenTime = GetTimeMs(true);
    if (L().RenderMapView != nullptr)
        L().RenderMapView();
    PlayWindowSound(false);
}

// ---- Hire ----

void UpdateHireAvailability(bool keepButtons) {
    BuildingWin.HireCodes.fill(0);
    BuildingWin.HireSlotOf.fill(0);
    const int32_t b = BuildingWin.CurrentBuilding;
    TMapArmy* hero = Hero();
    int32_t n = 0, left = 0;
    if (ValidBuilding(b) && hero != nullptr)
        for (int32_t s = 1; s <= BuildingHireSlots; ++s) {
            if (!IsBuildingSlotActive(b, s, true))
                continue;
            ++n;
            const int32_t units = BuildingState(b).HireSlots[s - 1].Available;
            left += std::max(units, 0);
            THireCheck c;
            c.Building = b;
            c.HireSlot = s;
            c.UnitsLeft = units;
            c.Price = GetHireCost(b, s, PlayerArmyIndex);
            c.Gold = hero->Gold;
            c.HireCategory = MapBuildings[b].HireSlotDefs[s - 1].HireCategory;
            c.FreeSupport = ArmyHasFreeSlot(PlayerArmyIndex);
            c.ArmyUnits = hero->UnitCount;
            BuildingWin.HireSlotOf[static_cast<size_t>(n)] = s;
            BuildingWin.HireCodes[static_cast<size_t>(n)] = HireRefusalCode(c);
        }
    BuildingWin.ActiveHireSlots = n;
    if (left <= 0 && !keepButtons)
        ChooseDefaultBuildingTab();
}

bool HireUnit(int32_t recruitSlot) {
    if (recruitSlot < 1 || recruitSlot > 9)
        return false;
    const int32_t b = BuildingWin.CurrentBuilding;
    const int32_t s = BuildingWin.HireSlotOf[static_cast<size_t>(recruitSlot)];
    TMapArmy* hero = Hero();
    if (!ValidBuilding(b) || s < 1 || hero == nullptr || BuildingState(b).ClosedByEvent != 0)
        return false;
    const int32_t price = GetHireCost(b, s, PlayerArmyIndex);
    const bool mercenary = MapBuildings[b].HireSlotDefs[s - 1].HireCategory != 0;
    if (price > hero->Gold || hero->UnitCount >= MaxArmyUnits ||
        (!mercenary && !ArmyHasFreeSlot(PlayerArmyIndex)))
        return false;
    THireSlot& slot = BuildingState(b).HireSlots[s - 1];
    bool hired = false;
    if (slot.Available > 0) {
        // The gold never goes below 0, whatever the price is now.
        const int32_t cost = GetHireCost(b, s, PlayerArmyIndex);
        if (cost <= hero->Gold) {
            hero->Gold -= cost;
            AddUnitToArmy(PlayerArmyIndex, b, s);
            slot.Available = static_cast<int16_t>(slot.Available - 1);
            hired = true;
        }
    }
    UpdateArmySummary(PlayerArmyIndex);
    RecalcArmySupport(PlayerArmyIndex, -1);
    if (MapScreenLinks.UpdateHeroPanel != nullptr)
        MapScreenLinks.UpdateHeroPanel();
    UpdateHireAvailability(true);
    return hired;
}

std::u16string HireRefusalHint(int32_t recruitSlot) {
    if (recruitSlot < 1 || recruitSlot > 9)
        return {};
    const std::string_view key = HireRefusalKey(BuildingWin.HireCodes[static_cast<size_t>(recruitSlot)]);
    return key.empty() ? std::u16string() : Text("Hints", key);
}

void ScrollHireSlotsByWheel(int32_t wheel) {
    BuildingWin.HireScroll = HireWheelStep(BuildingWin.ActiveHireSlots, BuildingWin.HireScroll, wheel);
}

void DestroyBuildingWindow() {
    ExitButton = nullptr;
    TabButtons.fill(nullptr);
    ActionButtons.fill(nullptr);
    HeroPanel = GarrisonPanel = nullptr;
    Keys = TShortcutKeys();
    ArmiesHere.clear();
    if (BuildingWindow != nullptr && BackgroundTexture >= 0 && BuildingWindow->Render != nullptr)
        BuildingWindow->Render->Texture_Delete(BackgroundTexture, true);
    BackgroundTexture = -1;
    BuildingWin = TBuildingWindowState();
    HeroMustLeaveBuilding = CloseBuildingRequested = false;
    FreeBattleWindow(BuildingWindow);
}
