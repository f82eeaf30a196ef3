// The building window.
#include "game/party/building_window.h"

#include "engine/render_settings.h"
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
#include "game/core/bonus_spells.h"
#include "game/core/game_texts.h"
#include "game/mapview/battle_window_common.h"
#include "game/mapview/companion_panel.h"
#include "game/mapview/event_outcomes.h"
#include "game/mapview/hero_contacts.h"
#include "game/mapview/map_camera.h"
#include "game/mapview/map_drawing.h"
#include "game/mapview/map_hud.h"
#include "game/mapview/map_scene.h"
#include "game/mapview/map_screen.h"
#include "game/party/army_panel.h"
#include "game/party/building_encounters.h"
#include "game/party/building_hire.h"
#include "game/party/building_trade.h"
#include "game/party/drag_state.h"
#include "game/party/inventory.h"
#include "game/party/party_rules.h"
#include "game/party/party_widgets.h"
#include "game/party/pers_info_panel.h"
#include "game/shell/event_log.h"
#include "game/shell/frame_tick.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/music.h"
#include "game/shell/presentation.h"
#include "game/shell/sound_tables.h"
#include "gui/gui.h"
#include "gui/gui_string_list.h"
#include "gui/window_names.h"
#include "platform/win32/virtual_keys.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/sprite.h"

#include <algorithm>
#include <string>

// Runs the building screen from the map's camera flight in to the flight back out, with a tab for
// each thing the hero can do there. OpenBuildingWindow requests the open state, and
// BuildingWindowProc then drives the stages: set-up, a camera move, the active window, a camera
// move back and the clean-up. RefreshBuildingWindow is the hub for tab changes: it stores the old
// tab's item lists, hides the contents and builds the new tab. BuildingWin holds the shared state,
// and its CurrentTab must still name the old tab when the lists are stored. The window has to be
// created before it can be opened.
TBuildingWindowState BuildingWin;
TGUI_GraphicWindow* BuildingWindow = nullptr;

namespace {

// Indexed by tab code 1..5, so entry 0 is an empty filler. The three name tables and the flags in
// ChooseDefaultBuildingTab must keep the same order.
constexpr const char* TabButtonNames[] = {"", "b_Enc", "b_Hire", "b_Trade", "b_Actions", "b_Garrison"};
// Layout variables that show a tab's contents. RefreshBuildingWindow sets them to 0 and then
// raises the one it needs, skipping the empty entry.
constexpr const char* TabContentNames[] = {"",          "Enc.vis",     "Hire.vis",
                                           "Trade.vis", "Actions.vis", "Garrison.vis"};
constexpr const char* TabFolderNames[] = {
    "", "Folder_Enc.vis", "Folder_Hire.vis", "Folder_Trade.vis", "Folder_Actions.vis", "Folder_Garrison.vis"};

// The raw button pointers here are looked up in the window and belong to it. The lists and panels
// in unique_ptr belong to this unit and are merely registered with the window, so they must be
// taken out of it before they are freed.
TGUI_Button* ExitButton = nullptr;
std::unique_ptr<TGUI_StringList> Description; // "Building_Description"
std::array<TGUI_Button*, 6> TabButtons{};
std::array<TGUI_Button*, 8> ActionButtons{};                 // rows 1..7
std::array<std::unique_ptr<TGUI_StringList>, 8> ActionLists; // rows 1..7: "Building_SL_Actions[n]"
std::unique_ptr<TArmyPanel> HeroPanel;
std::unique_ptr<TArmyPanel> GarrisonPanel;
TShortcutKeys Keys;
// The hero's roster as it stood when the opening move ended. ClosingStep compares the army with it
// to learn whether the visit changed the members.
TArmyRoster RosterSnapshot{};
// Top left corner of the 1400 by 1050 layout on the interface. A 1920 by 1080 interface gives 260
// and 15; a 1280 by 1024 one gives -60 and -13, so negative offsets are normal.
int32_t OffsetX = 0, OffsetY = 0;
// Texture handle of the loaded background; -1 means none is loaded and nothing has to be deleted.
int32_t BackgroundTexture = -1;

// Building numbers start at 1 and index several tables of separate lengths, so the number has to
// fit each of them. Callers test this before touching MapBuildings or BuildingState; 0, the value
// for no building, fails here.
bool ValidBuilding(int32_t b) {
    return b >= 1 && b <= BuildingCount && b <= MapBuildings.Count &&
           static_cast<size_t>(b) < BuildingStates.size();
}

// Null while no armies are loaded, which callers must check before reading gold or the unit count.
TMapArmy* Hero() {
    return MapArmies.empty() ? nullptr : &MapArmy(PlayerArmyIndex);
}

void SetVar(std::string_view name, int64_t value) {
    if (BuildingWindow != nullptr)
        BuildingWindow->SetVariableInt(name, value, true);
}

// Map time counts ticks, so it is first turned into whole minutes and then wrapped at 1440 per
// day: minute 1500 gives 60, one hour past midnight.
int32_t MinuteOfDay() {
    return static_cast<int32_t>((MapTime / TicksPerMinute) % 1440);
}

// The six values are positional. CurrentMapPose packs them in this same order, and changing one
// without the other would mix angles with coordinates.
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
    // The picture now shown is passed in so that the choice can answer that it still fits. In that
    // case neither the texture nor the music is touched.
    const TBuildingBackground bg = ChooseBuildingBackground(def.Kind, def.ModelType, def.ModelVariant,
                                                            MinuteOfDay(), BuildingWin.BackgroundPicture);
    if (bg.Kept)
        return;
    BuildingWin.BackgroundPicture = bg.Picture;
    BuildingWin.BackgroundFile = bg.FileName;
    // The theme starts before the renderer is tested, so the music plays even when no picture can
    // be drawn.
    PlaySpecialTheme(1, static_cast<uint8_t>(bg.Theme), static_cast<uint8_t>(bg.Phase));
    if (BuildingWindow == nullptr || BuildingWindow->Render == nullptr)
        return;
    T3D_Render& render = *BuildingWindow->Render;
    // The previous texture is released first, because its handle is overwritten by the next load
    // and could not be deleted afterwards.
    if (BackgroundTexture >= 0)
        render.Texture_Delete(BackgroundTexture, true);
    BackgroundTexture = render.Texture_Load(InterfacePath + bg.FileName);
    const int32_t sprite = BuildingWindow->FindSprite("s_Background");
    if (T3D_Sprite* s = sprite >= 0 ? render.Sprite_Get(sprite) : nullptr)
        s->SetTexture(BackgroundTexture, 0);
}

// A row has three looks: hidden, shown, and present but not usable. In the last one the backdrop
// and text stay visible while the button is hidden and disabled, so the player can still read why
// the action is refused.
void SetActionRowState(int32_t row, uint8_t state) {
    const std::string base = "Actions" + std::to_string(row);
    SetVar(base + ".vis", state != RowHidden ? 1 : 0);
    SetVar(base + ".Enable", state == RowShown ? 1 : 0);
    if (TGUI_Button* b = ActionButtons[static_cast<size_t>(row)]) {
        b->Visible = state == RowShown;
        b->Enabled = state == RowShown;
    }
    if (TGUI_StringList* list = ActionLists[static_cast<size_t>(row)].get())
        list->Visible = state != RowHidden;
}

// Colour 0 would be the font's own colour: black is asked with its alpha.
constexpr uint32_t TextBlack = 0xFF000000u;
constexpr uint32_t ActionTextRed = 0xFFFF0000u;

// The row's lines: its two texts in black, then, when the gold does not cover it or nothing is to be
// treated, the red warning under an empty line (none for the languages written without it).
void FillActionRowTexts(int32_t row, const TActionRow& r) {
    TGUI_StringList* list = ActionLists[static_cast<size_t>(row)].get();
    if (list == nullptr)
        return;
    list->Clear();
    // The list was cleared above, so a hidden row or one without a first text ends up empty
    // instead of keeping its old lines.
    if (r.State == RowHidden || r.Keys[0].empty())
        return;
    const int32_t font19 = UIFonts[27], font15 = UIFonts[25], font11 = UIFonts[23];
    auto text = [](const std::string& key) { return InterfaceText("Texts", key); };
    std::u16string second = text(r.Keys[1]);
    // For treating one member the parameter is that member's army slot, and the %% in the text is
    // replaced by the member's name.
    if (r.Kind == ActionTreatOne && r.HasEntry && !MapArmies.empty())
        second = ReplaceAllWide(second, u"%%", PersInfoName(ArmyUnit(PlayerArmyIndex, r.Parameter)));
    list->AddText(text(r.Keys[0]), font19, font19, TTextAlign::Left, TextBlack, -1000);
    const int32_t secondFont = r.SecondLinePixels == 15 ? font15 : font19;
    list->AddText(second, secondFont, secondFont, TTextAlign::Left, TextBlack, -1000);
    // Missing gold takes precedence over the row's own warning, so at most one warning is shown.
    const std::string warning = r.NoMoney ? std::string("BA_NoMoney") : r.Keys[2];
    if (warning.empty())
        return;
    if (LanguageCode != "chs" && LanguageCode != "jap")
        list->Add_Item(u"", font11, font11, TTextAlign::Left, true, TextBlack, -1000);
    list->AddText(text(warning), font15, font15, TTextAlign::Left, ActionTextRed, -1000);
}

// Every shown row's list sits 100 right of and 20 below its backdrop.
void PlaceActionLists() {
    if (BuildingWindow == nullptr)
        return;
    for (int32_t row = 1; row <= 7; ++row) {
        TGUI_StringList* list = ActionLists[static_cast<size_t>(row)].get();
        // Hidden lists are passed over, so the row states must be set before this runs;
        // RefreshBuildingActions calls it last.
        if (list == nullptr || !list->Visible)
            continue;
        const std::string backdrop = "s_acSubstrate" + std::to_string(row);
        list->X = BuildingWindow->GetValue(backdrop + ".X") + 100;
        list->Y = BuildingWindow->GetValue(backdrop + ".Y") + 20;
    }
}

void SetCaption(std::string_view label, std::u16string_view text) {
    if (BuildingWindow == nullptr)
        return;
    // A missing widget, or one of the same name that is not a label, is ignored.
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
    // The tag picks the text: the exit button has 0 and the tabs 1 to 5, so the trade tab asks for
    // BuildingButtonHint3.
    ShowHintTextAt(InterfaceText("Hints", "BuildingButtonHint" + std::to_string(sender->Tag)), sender);
}

// The panel's own flag and the state of its widgets are changed together, so that they cannot
// disagree. A panel not created yet is ignored.
void EnablePanel(std::unique_ptr<TArmyPanel>& panel, bool on) {
    if (panel == nullptr)
        return;
    panel->Enabled = on ? 1 : 0;
    SetArmyPanelEnabled(*panel, on);
}

// The current tab's lists are stored back into the army and the building.
void StoreItemLists() {
    StoreBuildingLists(BuildingWin.CurrentTab);
}

// The building's garrison army exists and is active.
bool GarrisonArmyActive(int32_t b) {
    const int32_t garrison = BuildingObjectIndex(b);
    return garrison >= 0 && static_cast<size_t>(garrison) < MapArmies.size() && MapArmy(garrison).Active != 0;
}

// The building keeps a garrison of the hero's: the hero owns it and its definition allows one.
bool HeroGarrisonHere(int32_t b) {
    if (!ValidBuilding(b) || MapArmies.empty())
        return false;
    const TMapBuilding& def = MapBuildings[b];
    return BuildingState(b).Owner == PlayerArmyIndex && def.GarrisonLimit > 0 && def.GarrisonInactive == 0;
}

// The building's third text in the description list, centred in 110 pixels; the layout's own
// "c_Description" caption only lends its place and font.
void ShowDescription(const std::u16string& text) {
    if (BuildingWindow == nullptr || Description == nullptr)
        return;
    auto* caption = dynamic_cast<TGUI_Label*>(BuildingWindow->FindObject("c_Description"));
    const int32_t font = caption != nullptr ? caption->GetFont() : UIFonts[26];
    if (caption != nullptr)
        caption->Visible = false;
    Description->Clear();
    // The margin is cleared before the height is measured, so that the margin of an earlier text
    // cannot influence the new one.
    Description->VMargin = 0;
    Description->AddText(text, font, font, TTextAlign::Centre, TextBlack, -1000);
    // Half of the free height goes above the text: 50 pixels of text get a margin of 30, and text
    // taller than 110 gets 0 instead of a negative margin.
    Description->VMargin = std::max(0, (110 - Description->ContentHeight()) / 2);
    Description->SetScroll(0);
    Description->Visible = true;
}

// The map's time, date and resource labels are shown in this window while it is open (the map puts
// them back with LayoutGoldCounters).
void ShareMapLabels(bool on) {
    if (BuildingWindow == nullptr)
        return;
    const TMapInterfacePanels& p = MapInterfacePanels;
    const std::pair<const char*, TGUI_Label*> labels[] = {
        {"cTime", p.Time},       {"cDate", p.Date},   {"cGold", p.Gold},    {"cIncome", p.Income},
        {"cCastles", p.Castles}, {"cUnits", p.Units}, {"cUnits2", p.Units2}};
    for (const auto& [name, label] : labels) {
        if (label == nullptr)
            continue;
        if (on)
            BuildingWindow->AddObject(label, name, pmByCode);
        else
            BuildingWindow->RemoveObject(label);
    }
}

// The tab contents drawn over the window's own widgets.
void DrawBuildingTabs() {
    const int32_t tab = BuildingWin.CurrentTab;
    if (tab == TabEncounters)
        DrawEncounterList();
    if (tab == TabHire)
        DrawHireSlots();
    DrawBuildingTradeTab(tab);
    if (tab != TabEncounters) {
        if (HeroPanel != nullptr)
            UpdateArmyPanel(*HeroPanel);
        if (GarrisonPanel != nullptr && BuildingWindow != nullptr &&
            BuildingWindow->GetValue("Garrison.vis") == 1)
            UpdateArmyPanel(*GarrisonPanel);
    }
}

// Prepares the visit while the map is still in view: borrows the labels, works out both camera
// poses, loads the picture and resets the hire and encounter state. It then hands over to the
// opening move; the tabs are not chosen until that has ended.
void OpeningStep(TGUI_Window* window) {
    CursorKind = TCursorKind::Normal;
    ShareMapLabels(true);
    ShowMapWidgets(false);
    const int32_t b = BuildingWin.CurrentBuilding;
    if (ValidBuilding(b)) {
        const TMapBuilding& def = MapBuildings[b];
        // The camera is read here, before ApplyPose moves it. Both poses are kept in BuildingWin,
        // so the closing move can fly back after the building number has been cleared.
        BuildingWin.Poses = BuildingCameraPoses(CurrentMapPose(), def.Yaw, def.X, def.Y, def.Z);
        ApplyPose(BuildingWin.Poses.From);
        LoadBackground();
    }
    BuildingWin.HireScroll = 0;
    BuildingWin.ActiveHireSlots = CountActiveSlotsHere(true);
    ClearLastStartedEncounter();
    ResetHireBandOpening();
    // The clock starts after the background is loaded, so a slow load does not eat into the
    // one-second camera move.
    BuildingWin.OpenTime = GetTimeMs(true);
    TGUI_Window::RequestState(window, BuildingOpeningMove);
    LogWindowEvent(window->Name, GUI_STATE_OPEN);
    LogBuildingSnapshot();
}

// Turns the finished flight into a usable window: draws the map behind it, fills the panel and
// captions, picks the first tab and requests the active state.
void OpeningMoveEnds(TGUI_Window* window) {
    DrawMapBehindWindow();
    SetBlurPass(window, true);
    const int32_t b = BuildingWin.CurrentBuilding;
    if (Hero() != nullptr) {
        ValidateFormation(PlayerArmyIndex);
        if (HeroPanel != nullptr)
            SetArmyPanelArmy(*HeroPanel, PlayerArmyIndex);
        // Taken after ValidateFormation, so that anything the validation changes does not count as
        // a change made during the visit.
        CopyArmyRoster(ArmyUnits.at(ArmyIndex(PlayerArmyIndex)), RosterSnapshot);
    }
    // The text table has its own length, so a valid building may still lie beyond it; its captions
    // are then left as they are.
    if (ValidBuilding(b) && b <= MapBuildingTexts.Count) {
        SetCaption("c_Name", StripComment(MapBuildingTexts[b].Title));
        ShowDescription(StripComment(MapBuildingTexts[b].Subtitle));
    }
    SetCaption("c_Army", InterfaceText("Texts", "YouArmy"));
    ChooseDefaultBuildingTab();
    TGUI_Window::RequestState(window, GUI_STATE_ACTIVE);
    PlayWindowSound(true);
}

// One step of either flight, placed by elapsed time and not by step count. The closing flight uses
// the same poses with their ends swapped and needs OpenTime restarted by LeaveBuilding.
void CameraMove(TGUI_Window* window, bool opening) {
    // Seconds since the move began, which is also the share of the way covered: 250 ms gives 0.25.
    // The value passed on is capped at 1, so a late step lands exactly on the end pose.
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
    // What follows belongs to the closing move and runs on each of its steps, the last one
    // included.
    if (opening)
        return;
    ShowCompanions(AdditionalPersonage);
    StopSpecialTheme();
}

// Settles the armies after the visit, then returns the labels and widgets to the map. Summaries
// are updated after the formations are validated, so they describe the final line-up.
void ClosingStep(TGUI_Window* window) {
    ValidateFormation(PlayerArmyIndex);
    UpdateArmySummary(PlayerArmyIndex);
    // The building comes from the hero's army record, because LeaveBuilding has already set
    // CurrentBuilding to 0 by the time the closing move ends.
    if (const int32_t b = MapArmies.empty() ? 0 : MapArmy(PlayerArmyIndex).Building; HeroGarrisonHere(b)) {
        const int32_t garrison = BuildingObjectIndex(b);
        if (garrison >= 0 && static_cast<size_t>(garrison) < MapArmies.size()) {
            ValidateFormation(garrison);
            UpdateArmySummary(garrison);
        }
    }
    // An item still held by the mouse is dropped here, so that the drag does not outlive the
    // window.
    if (DragState.Active != 0)
        DropDragItem(DragState, true);
    // Relations are marked as changed just when the roster differs from the snapshot; a visit that
    // leaves the members alone costs no update.
    if (!MapArmies.empty() && ArmyRosterChanged(ArmyUnits.at(ArmyIndex(PlayerArmyIndex)), RosterSnapshot))
        MarkRelationsChanged(PlayerArmyIndex);
    ClearMapHotKeyStamp();
    ShowMapWidgets(true);
    // A null button means no tab, which clears the tab contents and switches both panels off.
    // After LeaveBuilding the recorded tab is already none, so the trade and hire lists are not
    // written a second time.
    SelectBuildingTab(nullptr);
    ShareMapLabels(false);
    LayoutGoldCounters();
    Keys = TShortcutKeys();
    LogWindowEvent(window->Name, GUI_STATE_CLOSE);
}

// Carries out requests that other code raised through flags. Each flag is cleared before its work
// starts, so one request is acted on once. With both set, the walk out is planned before the
// window begins to close.
void RunRequests() {
    if (HeroMustLeaveBuilding) {
        HeroMustLeaveBuilding = false;
        // The route leads to the free cell the map stored when the hero stepped into the building.
        HeroTargetCell = HeroLastFreeCell;
        // The walk restarts only if a route to the free cell was found; otherwise the hero stays
        // put. This request alone does not close the window.
        if (!MapArmies.empty() && PlanHeroRoute({HeroTargetCell, HeroTargetArmy}))
            RestartHeroWalk();
    }
    if (CloseBuildingRequested) {
        CloseBuildingRequested = false;
        LeaveBuilding();
        ShowCompanions(AdditionalPersonage);
    }
}

} // namespace

// The panel remains owned here: null before creation, and a kept pointer is dead after
// DestroyBuildingWindow.
TArmyPanel* BuildingHeroPanel() {
    return HeroPanel.get();
}

TArmyPanel* BuildingGarrisonPanel() {
    return GarrisonPanel.get();
}

bool BuildingWindowOnTop() {
    return BuildingWindow != nullptr && !WindowStack.empty() && WindowStack.back() == BuildingWindow;
}

// The hero army member selected in the panel, or null. It also repairs the selection, so a call
// may change the panel: when the selected place is out of range or empty, the place showing army
// slot 1 is taken, and if there is none the selection becomes -1.
TPersonage* BuildingSelectedPersonage() {
    if (HeroPanel == nullptr || MapArmies.empty())
        return nullptr;
    TArmyPanel& panel = *HeroPanel;
    if (panel.Selected < 0 || panel.Selected >= ArmyPanelPlaces ||
        panel.Slots[static_cast<size_t>(panel.Selected)].Personage == nullptr) {
        panel.Selected = -1;
        for (int32_t i = 0; i < ArmyPanelPlaces; ++i)
            if (panel.Slots[static_cast<size_t>(i)].Personage != nullptr &&
                panel.Slots[static_cast<size_t>(i)].UnitSlot == 1)
                panel.Selected = i;
    }
    if (panel.Selected < 0)
        return nullptr;
    const TPersSlot& widget = panel.Slots[static_cast<size_t>(panel.Selected)];
    if (widget.UnitSlot < 1 || widget.UnitSlot > ArmySlots)
        return nullptr;
    // Returns the unit in the army itself, so changes made through the pointer reach the army.
    return &ArmyUnit(PlayerArmyIndex, widget.UnitSlot);
}

int32_t BuildingSelectedUnitSlot() {
    if (BuildingSelectedPersonage() == nullptr)
        return -1;
    // The successful call above guarantees that the panel exists and that its selection is in
    // range, so both are used without another test.
    return HeroPanel->Slots[static_cast<size_t>(HeroPanel->Selected)].UnitSlot;
}

// Shows or hides the garrison panel, which the actions tab and the garrison tab share. Asking for
// it is not enough: without an active garrison of the hero's here it stays hidden and disabled.
void ShowGarrisonTab(bool show) {
    const int32_t b = BuildingWin.CurrentBuilding;
    const bool on = show && HeroGarrisonHere(b) && GarrisonArmyActive(b);
    SetVar("Garrison.vis", on ? 1 : 0);
    if (on && GarrisonPanel != nullptr) {
        const int32_t garrison = BuildingObjectIndex(b);
        // The formation is validated before the panel is loaded, so the panel shows the corrected
        // order.
        ValidateFormation(garrison);
        SetArmyPanelArmy(*GarrisonPanel, garrison);
    }
    EnablePanel(GarrisonPanel, on);
}

TBuildingPose CurrentMapPose() {
    return {MapCamera.Distance, MapCamera.Yaw,     MapCamera.Pitch,
            MapCamera.TargetX,  MapCamera.TargetY, MapCamera.TargetZ};
}

// Moves the camera and redraws the map at once. The view is marked as changed before the render
// because the camera has just moved.
void MoveBuildingCamera(const TBuildingPose& from, const TBuildingPose& to, float t) {
    ApplyPose(InterpolatePose(from, to, t));
    MapViewChanged = true;
    RenderMapView();
}

// Builds the window and its widgets once, ahead of any visit. An earlier window is destroyed
// first, so calling it again is a rebuild. If the window cannot be created the widgets stay null,
// and OpenBuildingWindow then refuses to open.
void CreateBuildingWindow() {
    DestroyBuildingWindow();
    BuildingWindow = CreateBattleWindow(WindowNames::Building, "Building.ini", BuildingWindowProc);
    if (BuildingWindow == nullptr)
        return;
    TGUI_GraphicWindow& w = *BuildingWindow;

    w.Arrange();
    // Centred on the interface's own size (the window answers no "screen" values).
    OffsetX = (GuiWidth - 1400) / 2;
    OffsetY = (GuiHeight - 1050) / 2;
    w.SetVariableInt("Window.X", OffsetX, true);
    ArrangeBuildingWindow();
    static constexpr const char* captions[][2] = {
        {"c_Title", "Build_Encounters"},   {"c_ActTitle", "Build_Actions"},
        {"c_Character", "Tent_Character"}, {"c_Inventory", "Tent_Inventory"},
        {"c_Marketplace", "Build_Market"}, {"c_HireCharacter", "HireCharacter"},
        {"c_Garrison", "Build_Garrison"}};
    for (const auto& c : captions)
        SetInterfaceCaption(w, c[0], c[1]);
    Description = std::make_unique<TGUI_StringList>(w.Render, 10);
    const int32_t sizeX = w.GetValue("c_Description.SizeX");
    // A layout width below 300, including 0, is replaced by 360, while 320 is kept. The position
    // below depends on the result: a caption centred at 700 with width 360 puts the list's left
    // edge at 520.
    Description->Width = sizeX < 300 ? 360 : sizeX;
    // Where the layout's caption stands (its x is the centre of the text).
    if (const TGUI_Object* caption = w.FindObject("c_Description")) {
        Description->X = caption->X - Description->Width / 2;
        Description->Y = caption->Y;
    }
    Description->SetHeight(150);
    Description->Visible = false;
    Description->Enabled = false;
    // The window receives a plain pointer while Description keeps ownership, so
    // DestroyBuildingWindow must remove the object before resetting it.
    w.AddObject(Description.get(), "Building_Description", 3);
    ExitButton = dynamic_cast<TGUI_Button*>(w.FindObject("b_Exit"));
    if (ExitButton != nullptr) {
        ExitButton->OnClick = ExitClick;
        ExitButton->Tag = 0;
        ExitButton->OnEnter = ButtonHint;
    }
    for (int32_t t = 1; t <= 5; ++t) {
        TGUI_Button* b = dynamic_cast<TGUI_Button*>(w.FindObject(TabButtonNames[t]));
        // A button missing from the layout is stored as null and its handlers are skipped, so
        // later loops over this array test each entry.
        TabButtons[static_cast<size_t>(t)] = b;
        if (b == nullptr)
            continue;
        // The tag is the tab code that SelectBuildingTab passes on, and it also selects the hint.
        b->Tag = t;
        b->OnMouseDown = TabMouseDown;
        b->OnEnter = ButtonHint;
    }
    for (int32_t row = 1; row <= 7; ++row) {
        TGUI_Button* b = dynamic_cast<TGUI_Button*>(w.FindObject("b_acAction" + std::to_string(row)));
        ActionButtons[static_cast<size_t>(row)] = b;
        if (b == nullptr)
            continue;
        // The tag is the row number that ActionClick hands to RunBuildingAction.
        b->Tag = row;
        b->OnClick = ActionClick;
    }
    for (int32_t row = 1; row <= 7; ++row) {
        auto list = std::make_unique<TGUI_StringList>(w.Render, 10);
        list->Width = 260;
        list->SetHeight(90);
        list->Visible = false;
        list->Enabled = false;
        w.AddObject(list.get(), "Building_SL_Actions[" + std::to_string(row) + "]", 3);
        ActionLists[static_cast<size_t>(row)] = std::move(list);
    }
    HeroPanel = std::make_unique<TArmyPanel>();
    CreateArmyPanel(*HeroPanel, BuildingWindow, ArmyPanelArmy);
    LayoutArmyPanel(*HeroPanel, OffsetX + 36, OffsetY + 73, 0, 100, 41);
    BindArmyPanel(*HeroPanel, w.FindObject("b_Dismiss"));
    GarrisonPanel = std::make_unique<TArmyPanel>();
    CreateArmyPanel(*GarrisonPanel, BuildingWindow, ArmyPanelGarrison);
    LayoutArmyPanel(*GarrisonPanel, OffsetX + 963, OffsetY + 73, 0, 100, 41);
    BindArmyPanel(*GarrisonPanel, w.FindObject("b_gDismiss"));
    // The garrison panel starts disabled; ShowGarrisonTab enables it when a building really has a
    // garrison to show.
    EnablePanel(GarrisonPanel, false);
    CreateBuildingTradeWidgets(w);
    CreateEncounterWidgets(w);
    CreateHireSlots(w);
    BuildingWin.CurrentTab = TabNone;
    AddConsoleLine(w);
}

// Use this instead of a bare Arrange: the label places and the background's size and position are
// set in code and have to be applied again after the layout is computed.
void ArrangeBuildingWindow() {
    if (BuildingWindow == nullptr)
        return;
    TGUI_GraphicWindow& w = *BuildingWindow;
    w.Arrange();
    PlaceGoldLabels();
    const int32_t sprite = w.FindSprite("s_Background");
    if (T3D_Sprite* s = sprite >= 0 && w.Render != nullptr ? w.Render->Sprite_Get(sprite) : nullptr) {
        s->SetQuad(255, 0, 1350, 1000, 0.1224f, 0, 0.8776f, 1);
        // The 1350 by 1000 picture sits 25 pixels inside the 1400 by 1050 layout, which leaves the
        // same border on each side.
        s->SetPosition(static_cast<float>(OffsetX + 25), static_cast<float>(OffsetY + 25));
    }
}

// Puts the borrowed map labels on the line of the layout's c_Gold. The gold label also takes its
// x, while the others keep theirs and change height only. Labels not borrowed at the moment are
// not found and are skipped.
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

// Entry from the map. It records the building, stops the hero and requests the open state; the
// set-up itself happens in OpeningStep. The map is held from here until LeaveBuilding releases it.
void OpenBuildingWindow(int32_t building) {
    // The guard may still be set from an earlier visit. Left on, it would make the first tab
    // choice return without choosing anything.
    BuildingWin.DefaultTabGuard = false;
    UpdateArmyModel(PlayerArmyIndex);
    const TMapArmy* hero = Hero();
    // The building the hero's army stands in wins over the argument, which counts only when the
    // army record names none.
    BuildingWin.CurrentBuilding = hero != nullptr && hero->Building > 0 ? hero->Building : building;
    StopHeroArmy(true);
    // While presentation tasks are pending, or without a window, the visit is cancelled: the
    // building, the hero's target and the pending click are reset and the map is released, so that
    // it does not stay frozen.
    if (!PresentationTasks.empty() || BuildingWindow == nullptr) {
        BuildingWin.CurrentBuilding = 0;
        BuildingWin.CurrentTab = TabNone;
        HeroTargetBuilding = 0;
        MapClickPending = TMapClick::None;
        MapHeld = false;
        return;
    }
    ListArmiesInBuilding(BuildingWin.CurrentBuilding, BuildingArmiesHere);
    Keys = TShortcutKeys();
    TGUI_Window::RequestState(BuildingWindow, GUI_STATE_OPEN);
    MapHeld = true;
    ResetMapInput();
    // Requests raised before this visit are dropped; otherwise the first active step would send
    // the hero out or close the window again.
    HeroMustLeaveBuilding = false;
    CloseBuildingRequested = false;
}

// Changes the number alone. The tabs, background and lists keep their contents until they are
// refreshed.
void SetCurrentBuilding(int32_t building) {
    BuildingWin.CurrentBuilding = building;
}

// A number outside the state table counts as closed. A building in it is open unless an event has
// closed it.
bool IsBuildingOpen(int32_t building) {
    if (building < 1 || static_cast<size_t>(building) >= BuildingStates.size())
        return false;
    return BuildingStates[static_cast<size_t>(building)].ClosedByEvent == 0;
}

// The state machine of the window. The two camera moves draw the map without the window's widgets,
// and the active state adds input and requests to the drawing.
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
        // Drawing order is stacking order: tab contents over the window, then the dragged item
        // over both.
        DrawBuildingTabs();
        DrawDragItem(DragState);
        DrawWindowFrameServices(window);
        SetBlurPass(window, false);
        ShortcutKey(Keys, ExitButton, win32::VK_ESCAPE, 1);
        // Last in the step, because it may start the closing move, and the step's drawing should
        // still see the open building.
        RunRequests();
        break;
    // Under another window it is still drawn, but the exit key and pending requests wait until it
    // is active again.
    case GUI_STATE_COVERED:
        window->Draw();
        DrawBuildingTabs();
        break;
    case GUI_STATE_CLOSE:
        ClosingStep(window);
        break;
    default:
        break;
    }
}

// Releases the tab buttons and rebuilds the window for the sender's tab; null stands for no tab.
void SelectBuildingTab(TGUI_Object* button) {
    for (TGUI_Button* b : TabButtons)
        if (b != nullptr)
            b->Pressed = false;
    RefreshBuildingWindow(button != nullptr ? button->Tag : TabNone);
}

// Selects a tab from code as if its button had been pressed. A null button ends in the window
// without a tab.
void PressBuildingTab(TGUI_Object* button) {
    if (button != nullptr) {
        button->Visible = true;
        button->Pressed = true;
        button->PressTime = GetTimeMs(false);
    }
    SelectBuildingTab(button);
    // SelectBuildingTab has just released the buttons, so the chosen one is pressed again here.
    if (button != nullptr)
        button->Pressed = true;
}

// Works out which tabs the building offers, enables their buttons and folders, and opens the
// preferred one. The guard makes it skip one call: it clears the flag and leaves the present tab
// alone.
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
        ListArmiesInBuilding(b, BuildingArmiesHere);
        t.Encounters = !TriggeredEvents.empty() || !BuildingArmiesHere.empty();
        t.HasActiveSlot = CountActiveBuildingSlots(b, false) > 0;
        // Hire needs an open building, an active slot and something this hero can be offered. Hire
        // and trade are the tabs that test ClosedByEvent here.
        t.Hire = state.ClosedByEvent == 0 && CountActiveBuildingSlots(b, false) > 0 &&
                 CountHireSlots(b, PlayerArmyIndex) > 0;
        t.Trade = state.ClosedByEvent == 0 && def.ServiceFlags[ServiceShop] != 0;
        t.Actions = (GetBuildingServices(b, PlayerArmyIndex) & ServiceActionsMask) != 0;
        t.Garrison = HeroGarrisonHere(b) && GarrisonArmyActive(b);
    }
    // Built in tab code order, with a filler at 0, so that one index serves the names, the buttons
    // and the flags.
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
    // After any result but the hire tab the next call is skipped. After the hire tab it is not, so
    // UpdateHireAvailability can move on to another tab as soon as nobody is left to hire.
    BuildingWin.DefaultTabGuard = tab != TabHire;
}

// Rebuilds the window for a tab, also when that tab is already open. The order matters: hide the
// contents, store the old lists, hide the widgets, then fill the new tab. Loading a list before
// storing would lose the player's changes to it.
void RefreshBuildingWindow(int32_t tab) {
    // Noted now because the cases below overwrite CurrentTab.
    const bool sameTab = tab == BuildingWin.CurrentTab;
    for (const char* name : TabContentNames)
        if (*name != 0)
            SetVar(name, 0);
    SetVar("Hire.count", 0);
    for (int32_t row = 1; row <= 7; ++row)
        SetActionRowState(row, RowHidden);
    // CurrentTab still names the tab being left, and that decides which lists are written back.
    StoreItemLists();
    HideBuildingTradeLists();
    HideHireSlots();
    HideEncounterList();
    switch (tab) {
    case TabEncounters:
        EnablePanel(HeroPanel, false);
        ShowGarrisonTab(false);
        EnableEquipmentSlots(false);
        if (ValidBuilding(BuildingWin.CurrentBuilding))
            ListArmiesInBuilding(BuildingWin.CurrentBuilding, BuildingArmiesHere);
        SetVar("Enc.vis", 1);
        ArrangeBuildingWindow();
        BuildingWin.CurrentTab = TabEncounters;
        BuildEncounterList();
        break;
    case TabHire:
        EnablePanel(HeroPanel, true);
        ShowGarrisonTab(false);
        EnableEquipmentSlots(false);
        SetVar("Hire.vis", 1);
        BuildingWin.CurrentTab = TabHire;
        FillHireSlots();
        OpenBuildingHireList();
        // On a refresh of the open hire tab, as after hiring, the selected member's equipment is
        // shown again, because the slots were switched off just above.
        if (sameTab)
            ShowSelectedEquipment();
        break;
    case TabTrade:
        EnablePanel(HeroPanel, true);
        SetVar("Trade.vis", 1);
        ShowGarrisonTab(false);
        BuildingWin.CurrentTab = TabTrade;
        OpenBuildingTradeTab();
        break;
    case TabActions:
        EnablePanel(HeroPanel, true);
        ShowGarrisonTab(true);
        EnableEquipmentSlots(false);
        SetVar("Actions.vis", 1);
        // Must precede the refresh: RefreshBuildingActions returns early on any recorded tab but
        // actions or none, so coming from trade the rows would stay hidden.
        BuildingWin.CurrentTab = TabActions;
        RefreshBuildingActions();
        break;
    case TabGarrison:
        EnablePanel(HeroPanel, true);
        ShowGarrisonTab(true);
        EnableEquipmentSlots(false);
        break;
    default:
        ShowGarrisonTab(false);
        EnablePanel(HeroPanel, false);
        EnableEquipmentSlots(false);
        break;
    }
    // Runs after the visibility variables are set, so that the layout is computed from their new
    // values.
    ArrangeBuildingWindow();
    // With no member selected there is nobody to dismiss.
    if (HeroPanel != nullptr && HeroPanel->DismissButton != nullptr && HeroPanel->Selected < 0)
        HeroPanel->DismissButton->Enabled = false;
    BuildingWin.CurrentTab = tab;
}

// Plans the action rows anew from the hero's gold, the member costs and the building's services,
// then shows them. The old plan is emptied first, so an early return leaves no earlier rows
// behind.
void RefreshBuildingActions() {
    BuildingWin.Actions = {};
    for (int32_t row = 1; row <= 7; ++row)
        SetActionRowState(row, RowHidden);
    const int32_t b = BuildingWin.CurrentBuilding;
    TMapArmy* hero = Hero();
    if (!ValidBuilding(b) || hero == nullptr ||
        (BuildingWin.CurrentTab != TabNone && BuildingWin.CurrentTab != TabActions))
        return;
    BuildingWin.SelectedMember = BuildingSelectedUnitSlot();
    TActionInput in;
    in.Services = GetBuildingServices(b, PlayerArmyIndex);
    in.Gold = hero->Gold;
    in.Building = b;
    // Sums the healing price over the occupied slots; an index of 0 marks an empty one. The mode 0
    // passed here asks for the price, while RunBuildingAction passes 3 to carry out the treatment.
    for (int32_t s = 1; s <= ArmySlots; ++s)
        if (ArmyUnit(PlayerArmyIndex, s).Index != 0)
            in.TreatAllCost += GetHealingCost(PlayerArmyIndex, s, 0);
    if (BuildingWin.SelectedMember > 0) {
        in.MemberSlot = BuildingWin.SelectedMember;
        in.MemberCost = GetHealingCost(PlayerArmyIndex, in.MemberSlot, 0);
    }
    const TBuildingState& state = BuildingState(b);
    // The stored gold counts in two offers: alone for the coffers and again within the servage
    // amount. With income 100, a bonus of 2 and 50 stored, the rows offer 50 and 250.
    in.CoffersGold = state.StoredGold;
    // What collecting pays (CollectBuildingTax): the income times the feudal bonus, plus the stored gold.
    in.ServageAmount =
        GetBuildingIncome(PlayerArmyIndex, b) * BonusValues[static_cast<int32_t>(TBonusType::tFeudal)] +
        state.StoredGold;
    BuildingWin.Actions = PlanBuildingActions(in);
    for (int32_t row = 1; row <= 7; ++row) {
        // Rows count from 1 and the plan from 0, so row 1 reads entry 0.
        const TActionRow& r = BuildingWin.Actions[static_cast<size_t>(row - 1)];
        SetActionRowState(row, r.State);
        FillActionRowTexts(row, r);
        // The cost is widened character by character, which is right for plain ASCII such as
        // digits but not for multi-byte text.
        SetCaption("c_acActionCost" + std::to_string(row), std::u16string(r.Cost.begin(), r.Cost.end()));
    }
    PlaceActionLists();
}

// Carries out a row of the last plan. Clicks on rows that are hidden, unusable or without an entry
// do nothing.
void RunBuildingAction(int32_t row) {
    if (row < 1 || row > 7)
        return;
    // A reference into the plan, which RefreshBuildingActions replaces. It must not be used after
    // that call, so the sound is chosen before it.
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
    UpdateHeroPanel();
    // The action may have changed the gold and the members' health, so prices and refusals are
    // planned again for all the rows.
    RefreshBuildingActions();
}

// Starts the way out; the clean-up follows in ClosingStep once the camera is back. The lists are
// stored first, while CurrentTab still names their tab, and then forgotten so that later refreshes
// cannot write them again.
void LeaveBuilding() {
    StoreItemLists();
    ForgetBuildingTradeTabs();
    BuildingWin.CurrentBuilding = 0;
    BuildingWin.CurrentTab = TabNone;
    HeroTargetBuilding = 0;
    MapClickPending = TMapClick::None;
    if (BuildingWindow != nullptr)
        TGUI_Window::RequestState(BuildingWindow, BuildingClosingMove);
    MapHeld = false;
    // The closing move measures its time from here. With the old value it would be over on its
    // first step.
    BuildingWin.OpenTime = GetTimeMs(true);
    RenderMapView();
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
            // A negative count adds nothing, so it cannot hide units left elsewhere: -1 and 3 give
            // 3, not 2.
            left += std::max(units, 0);
            THireCheck c;
            c.Building = b;
            c.HireSlot = s;
            c.UnitsLeft = units;
            c.Price = GetHireCost(b, s, PlayerArmyIndex);
            c.Gold = hero->Gold;
            c.HireCategory = HireCategoryOf(MapBuildings[b].HireSlotDefs[s - 1].HireCategory);
            c.FreeSupport = ArmyHasFreeSlot(PlayerArmyIndex);
            c.ArmyUnits = hero->UnitCount;
            BuildingWin.HireSlotOf[static_cast<size_t>(n)] = s;
            BuildingWin.HireCodes[static_cast<size_t>(n)] = HireRefusalCode(c);
        }
    BuildingWin.ActiveHireSlots = n;
    ApplyHireButtons(keepButtons);
    // With nobody left another tab is chosen, except when the caller keeps the buttons. HireUnit
    // does so, and hiring the last unit therefore leaves the player on the hire tab.
    if (left <= 0 && !keepButtons) {
        ChooseDefaultBuildingTab();
        return;
    }
    LayoutHireSlots();
    if (BuildingWin.CurrentTab == TabHire)
        ShowSelectedEquipment();
}

// Hires one unit from a position on screen, not from a building slot; HireSlotOf translates it.
// The conditions are tested again here instead of relying on the button's state. Returns true only
// when a unit joined the army.
bool HireUnit(int32_t recruitSlot) {
    if (recruitSlot < 1 || recruitSlot > 9)
        return false;
    const int32_t b = BuildingWin.CurrentBuilding;
    // Positions without an active slot hold 0, which the test below rejects.
    const int32_t s = BuildingWin.HireSlotOf[static_cast<size_t>(recruitSlot)];
    TMapArmy* hero = Hero();
    if (!ValidBuilding(b) || s < 1 || hero == nullptr || BuildingState(b).ClosedByEvent != 0)
        return false;
    const int32_t price = GetHireCost(b, s, PlayerArmyIndex);
    // Hirelings outside the recruit category need no free support slot, but the price and the
    // army's size limit apply to them too.
    const bool mercenary =
        HireCategoryOf(MapBuildings[b].HireSlotDefs[s - 1].HireCategory) != THireCategory::Recruit;
    if (price > hero->Gold || hero->UnitCount >= MaxArmyUnits ||
        (!mercenary && !ArmyHasFreeSlot(PlayerArmyIndex)))
        return false;
    // A reference into the building's state, so the count lowered below stays lowered after the
    // visit.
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
            SetHireSlotCount(recruitSlot, BuildingState(b).ClosedByEvent == 0 ? slot.Available : 0);
            if (HeroPanel != nullptr)
                SetArmyPanelArmy(*HeroPanel, PlayerArmyIndex);
            LogPlayerUnitAction(s, b, 44);
            RefreshBuildingWindow(TabHire);
        }
    }
    UpdateArmySummary(PlayerArmyIndex);
    RecalcArmySupport(PlayerArmyIndex, -1);
    UpdateHeroPanel();
    // Comes last because the refusal codes depend on the gold, unit count and free support updated
    // just before. It also runs when nothing was hired, so an outdated button is corrected.
    UpdateHireAvailability(true);
    return hired;
}

std::u16string HireRefusalHint(int32_t recruitSlot) {
    if (recruitSlot < 1 || recruitSlot > 9)
        return {};
    const std::string_view key = HireRefusalKey(BuildingWin.HireCodes[static_cast<size_t>(recruitSlot)]);
    return key.empty() ? std::u16string() : InterfaceText("Hints", key);
}

// The number of active positions goes into the step along with the wheel movement, so HireScroll
// follows what UpdateHireAvailability last counted.
void ScrollHireSlotsByWheel(int32_t wheel) {
    BuildingWin.HireScroll = HireWheelStep(BuildingWin.ActiveHireSlots, BuildingWin.HireScroll, wheel);
    LayoutHireSlots();
}

// Also called when nothing was created, so each part is tested for null. The widgets go before the
// window because it holds plain pointers to them.
void DestroyBuildingWindow() {
    ExitButton = nullptr;
    TabButtons.fill(nullptr);
    ActionButtons.fill(nullptr);
    // The map's labels leave first (the map may be gone already); then the window is closed, which walks
    // its widgets, before they go and the window with them.
    ShareMapLabels(false);
    if (BuildingWindow != nullptr && BuildingWindow->IsOpen)
        TGUI_Window::Close(BuildingWindow);
    // Taken out of the window before it is freed, or the window would keep a pointer to a dead
    // object. The action lists below follow the same rule.
    if (BuildingWindow != nullptr && Description != nullptr)
        BuildingWindow->RemoveObject(Description.get());
    Description.reset();
    for (std::unique_ptr<TGUI_StringList>& list : ActionLists) {
        if (BuildingWindow != nullptr && list != nullptr)
            BuildingWindow->RemoveObject(list.get());
        list.reset();
    }
    DestroyBuildingTradeWidgets();
    DestroyEncounterWidgets();
    DestroyHireSlots();
    HeroPanel.reset();
    GarrisonPanel.reset();
    Keys = TShortcutKeys();
    BuildingArmiesHere.clear();
    // The texture is deleted through the window's renderer, so this has to happen while the window
    // still exists.
    if (BuildingWindow != nullptr && BackgroundTexture >= 0 && BuildingWindow->Render != nullptr)
        BuildingWindow->Render->Texture_Delete(BackgroundTexture, true);
    BackgroundTexture = -1;
    // Also forgets the recorded picture. Otherwise the next window could be told to keep a
    // background whose texture is gone.
    BuildingWin = TBuildingWindowState();
    HeroMustLeaveBuilding = CloseBuildingRequested = false;
    RosterSnapshot = {};
    OffsetX = OffsetY = 0;
    FreeBattleWindow(BuildingWindow);
}
