// The tent window.
#include "game/party/tent_window.h"

#include "engine/game_clock.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/arena/arena_internal.h"
#include "game/arena/arena_scene.h"
#include "game/battleview/battle_view.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/target_choice.h"
#include "game/core/army_rules.h"
#include "game/core/items.h"
#include "game/core/personage.h"
#include "game/core/unit_rules.h"
#include "game/core/unit_types.h"
#include "game/mapview/battle_window_common.h"
#include "game/mapview/event_scene.h"
#include "game/mapview/map_camera.h"
#include "game/mapview/map_drawing.h"
#include "game/mapview/map_hud.h"
#include "game/menus/tutorials.h"
#include "game/party/army_panel.h"
#include "game/party/drag_state.h"
#include "game/party/inventory.h"
#include "game/party/party_rules.h"
#include "game/party/party_widgets.h"
#include "game/party/pers_info_panel.h"
#include "game/party/upgrade_tree.h"
#include "game/shell/event_log.h"
#include "game/shell/frame_tick.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "game/shell/map_screen_flags.h"
#include "gui/gui.h"
#include "gui/window_names.h"
#include "platform/win32/virtual_keys.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "render/sprite.h"
#include "render/textures.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <random>
#include <string>
#include <vector>

TTentState Tent;
TGUI_GraphicWindow* Tent_Window = nullptr;
bool CampSceneLoaded = false;

namespace {

constexpr const char* Arena = "ARENA";
// The drawing layer of the window's GUI quad in ARENA.
constexpr int32_t TentLayer = 73;
constexpr uint32_t ArenaTextureGroup = 64;
// The member figures of the 12 army-panel places, loaded the first time a member is shown and freed on
// closing; a place whose model failed is not tried again before the next opening.
std::array<TPersRenderAnimationData, ArmyPanelPlaces> Figures{};
// The tent's idle motion: the member's figure and the pulsing marks of the army panel and the trees
// step together, as often as the idle clock lets them, so that the tent's interface and the scene behind
// it are drawn again only then.
TIdleAnimationClock TentIdleClock;
int32_t TentFigureTime = 0;
std::optional<int32_t> TentPulseTime;
// The interface time at the pulses' last step.
int32_t TentPulseSteppedAt = 0;
// A step moves the pulses on by the time since the one before, but by at most an eighth of their
// 1.2-second period: where the idle clock steps about once a period (a busy processor), a step to the
// time now would show the glow at one phase each time, standing still.
constexpr int32_t TentPulseMaxStepMs = 150;
std::array<bool, ArmyPanelPlaces> FigureFailed{};

void StepTentIdleMotion() {
    TentFigureTime = TentIdleClock.Time(GetTimeMs(true));
    const int32_t now = PartyNow();
    if (!TentPulseTime) {
        TentPulseTime = now;
        TentPulseSteppedAt = now;
    } else if (TentIdleClock.Stepped()) {
        *TentPulseTime += std::clamp(now - TentPulseSteppedAt, 0, TentPulseMaxStepMs);
        TentPulseSteppedAt = now;
    }
}

uint32_t IdleSeed() {
    return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count() & 0x7FFFFFFF);
}

// The idle phase comes from the screens' own generator: the campaign's shared one is never reseeded here.
std::minstd_rand idleGenerator(IdleSeed());

int32_t IdlePhase() {
    return static_cast<int32_t>(idleGenerator() % static_cast<uint32_t>(TentIdlePhaseMs));
}

bool FigureLoaded(const TPersRenderAnimationData& figure) {
    return figure.SceneMesh >= 1;
}

void ShowFigureMesh(T3D_Scene& scene, int32_t slot, bool shown) {
    if (slot >= 0)
        if (T3D_SceneMesh* mesh = scene.GetMesh(slot)) {
            mesh->Visible = shown ? 1 : 0;
            ShowArenaSceneMesh(mesh, shown);
        }
}

// The body and every attachment of the figure shown or hidden.
void ShowFigure(TPersRenderAnimationData& figure, bool shown) {
    T3D_Scene* scene = ArenaScene();
    if (scene == nullptr || !FigureLoaded(figure))
        return;
    ShowFigureMesh(*scene, figure.SceneMesh, shown);
    for (const TWeaponData& slot : figure.Slots)
        ShowFigureMesh(*scene, slot.SceneMesh, shown);
}

bool FigureVisible(const TPersRenderAnimationData& figure) {
    T3D_Scene* scene = ArenaScene();
    if (scene == nullptr || !FigureLoaded(figure))
        return false;
    const T3D_SceneMesh* mesh = scene->GetMesh(figure.SceneMesh);
    return mesh != nullptr && mesh->Visible != 0;
}

bool FigureMounted(const TPersRenderAnimationData& figure) {
    return figure.Slots[SLOT_HP_HORSE].SceneMesh >= 0;
}

void FreeFigure(TPersRenderAnimationData& figure) {
    if (figure.SceneMesh >= 1 || figure.MeshIndex >= 0)
        FreeArenaPersModel(figure);
    ResetPersRenderAnimation(figure);
}

// The depth passes, MAIN and PIPE redrawn in the next frame.
void MarkArenaChanged() {
    if (T3D_Scene* scene = ArenaScene())
        scene->RenderPassByName("MAIN");
    RefreshPasses = true;
    PreparePipe = true;
}

void WithArenaTextures(bool on) {
    if (MainRender != nullptr)
        MainRender->SetTextureDefaults(on ? 1 : 0, on ? ArenaTextureGroup : 0);
}

// The figure's model, equipment, place and idle animation (its body or equipment made again when it was
// loaded before). Throws what the loaders throw; false when the unit type's model is missing.
bool BuildFigure(int32_t place, const TPersonage& unit) {
    TPersRenderAnimationData& figure = Figures[static_cast<size_t>(place)];
    WithArenaTextures(true);
    if (!FigureLoaded(figure))
        LoadPersonageModel("Tent[" + std::to_string(place) + "]", unit.Index, figure, 0);
    else
        DetachAllHardPoints(Arena, figure, true);
    if (FigureLoaded(figure)) {
        InitPersRenderAnimation(Arena, unit, figure);
        AttachPersEquipment(Arena, unit, figure, 0, LoadEquipmentMesh);
    }
    WithArenaTextures(false);
    if (!FigureLoaded(figure))
        return false;
    PlacePersModel(Arena, figure, 0.0f, 0.0f, TentMemberDepth, 0.0f, 1.0f);
    PlayPersAnimation(figure, "relax", GetTimeMs(true) - IdlePhase(), true);
    TentIdleClock.Reset();
    return true;
}

// Loads the member's figure; a failure is reported on standard error, the figure freed and the place
// marked so that it is not tried again in every frame.
bool LoadFigure(int32_t place, const TPersonage& unit) {
    std::string why;
    try {
        if (BuildFigure(place, unit))
            return true;
        why = "the model of unit type " + std::to_string(unit.Index) + " is missing";
    } catch (const std::exception& e) {
        why = e.what();
    } catch (...) {
        why = "unknown error";
    }
    WithArenaTextures(false);
    std::fprintf(stderr, "tent: the figure of army-panel place %d could not be shown: %s\n", place,
                 why.c_str());
    FreeFigure(Figures[static_cast<size_t>(place)]);
    FigureFailed[static_cast<size_t>(place)] = true;
    return false;
}

void FreeFigures() {
    for (TPersRenderAnimationData& figure : Figures)
        FreeFigure(figure);
    FigureFailed.fill(false);
}

// The tent scene in ARENA: the scene file of the game time loaded the first time (with the GUI quad),
// later only its settings read again, so the light follows the time of day.
void LoadTentScene() {
    if (ArenaScene() == nullptr)
        return;
    SetArenaProjection(0, 0);
    const std::string path = ArenaScenePath("Tent", MapTime);
    if (!CampSceneLoaded) {
        FreeBattleScene();
        // The story screen's backdrop went with its scene.
        EventScreenQuad = -1;
        WithArenaTextures(true);
        LoadSceneInfo(path);
        CreateArenaGuiQuad(TentLayer);
        WithArenaTextures(false);
        CampSceneLoaded = true;
    }
    ReadSceneSettings(path);
    SetTentCameraLight(false);
    RenderPipe = true;
}

// The blurred map around the tent: a sprite of four quads over the GUI space outside the tent's central
// rectangle, textured by the target of the "BLUR" pass of "2D" (which holds the map's picture while the
// tent is open). -1 while that target is missing; the renderer that owns it, so that a sprite index of
// a renderer gone is never used.
int32_t Background = -1;
T3D_Render* BackgroundRender = nullptr;

void FreeBlurredBackground() {
    if (Background >= 0 && BackgroundRender != nullptr && BackgroundRender == MainRender &&
        MainRender->Sprite_Get(Background) != nullptr)
        MainRender->Sprite_Delete(Background);
    Background = -1;
    BackgroundRender = nullptr;
}

// Makes the sprite when the blur target exists (and it is not made yet), its quads for the current GUI
// space and its texture the target as it is now.
void MakeBlurredBackground() {
    if (MainRender == nullptr)
        return;
    if (BackgroundRender != MainRender) {
        Background = -1;
        BackgroundRender = nullptr;
    }
    T3D_Scene* flat = MainRender->Scene_Find("2D");
    const T3D_RenderPass* blur = flat != nullptr ? flat->FindPass("BLUR") : nullptr;
    const T3D_Texture* target =
        blur != nullptr && blur->Target >= 0 ? MainRender->Textures.Get(blur->Target) : nullptr;
    if (target == nullptr || target->Width <= 0 || target->Height <= 0 || blur->Width <= 0 ||
        blur->Height <= 0)
        return;
    if (Background < 0 || MainRender->Sprite_Get(Background) == nullptr) {
        Background = NewShaderSprite();
        BackgroundRender = MainRender;
        T3D_Sprite& s = *MainRender->Sprite_Get(Background);
        namespace F = RenderStateField;
        // Opaque, and filtered: the screen-size picture is drawn in GUI units.
        s.SetState(StateMask{F::AlphaMode}, StateValue{AlphaModeBits(TAlphaMode::Opaque)});
        s.SetState(StateMask{F::SourceBlend}, StateValue{FieldValue(TSourceBlend::One)});
        s.SetState(StateMask{F::DestBlend}, StateValue{FieldValue(TDestBlend::Zero)});
        s.SetState(StateMask{F::Filter(0)}, StateValue{FieldValue(TTextureFilter::Linear)});
    }
    T3D_Sprite& s = *MainRender->Sprite_Get(Background);
    // The picture fills the target's top-left pass-size share of its texture.
    const float uShare = static_cast<float>(blur->Width) / static_cast<float>(target->Width);
    const float vShare = static_cast<float>(blur->Height) / static_cast<float>(target->Height);
    s.Clear();
    for (const TBorderQuad& q : TentBorderQuads(GuiWidth, GuiHeight, uShare, vShare))
        s.AddQuad(255, q.Width, q.Height, q.X, q.Y, q.U0, q.V0, q.U1, q.V1);
    s.UpdateSize();
    s.SetTextureSlot(blur->Target, 0, true);
}

// The map's time, date and resource labels stand in the tent while it is open; the map window keeps
// owning them. The ones added, so that they leave again even when the map has let go of them.
std::vector<TGUI_Object*> SharedLabels;

void ShareMapLabels(bool on) {
    if (Tent_Window == nullptr)
        return;
    for (TGUI_Object* label : SharedLabels)
        Tent_Window->RemoveObject(label);
    SharedLabels.clear();
    if (!on)
        return;
    const TMapInterfacePanels& p = MapInterfacePanels;
    const std::pair<const char*, TGUI_Label*> labels[] = {
        {"c_Time", p.Time},       {"c_Date", p.Date},   {"c_Gold", p.Gold},    {"c_Income", p.Income},
        {"c_Castles", p.Castles}, {"c_Units", p.Units}, {"c_Units2", p.Units2}};
    for (const auto& [name, label] : labels)
        if (label != nullptr) {
            Tent_Window->AddObject(label, name, pmByCode);
            SharedLabels.push_back(label);
        }
}

TGUI_Button* ExitButton = nullptr;
TGUI_Button* EquipButton = nullptr;
TGUI_Button* TreeButton = nullptr;
// The window's widget records are made by CreateTentWindow and freed by DestroyTentWindow only, never at
// static destruction: the widget kits' registries they leave on destruction may already be gone then.
TArmyPanel* Panel = nullptr;
TInventoryList* List = nullptr;
std::array<TItemSlot*, TentEquipmentSlotCount + 1> SlotWidgets{};
TPersInfoPanel* Info = nullptr;
TSignsPanel* Signs = nullptr;
bool InfoDrawn = true;
TGUI_CheckBox* TakeHorseBox = nullptr;
// The previous owners of the party procedures the tent shares with the building window.

// The filter check boxes of the item list: (name, hint tag); the tab code is 1 for "all", tag + 1 else.
constexpr std::pair<const char*, int32_t> FilterBoxes[] = {
    {"cb_Weapon", 1},  {"cb_Armor", 2},  {"cb_Goods", 3}, {"cb_Talismans", 4},
    {"cb_Potions", 5}, {"cb_Horses", 6}, {"cb_All", 8},
};
std::array<TSlotPlace, TentEquipmentSlotCount + 1> Places{};
TShortcutKeys Keys;
TArmyRoster RosterSnapshot{};

bool HasHeroArmy() {
    return PlayerArmyIndex >= 0 && static_cast<size_t>(PlayerArmyIndex) < MapArmies.size() &&
           static_cast<size_t>(PlayerArmyIndex) < ArmyUnits.size();
}

int32_t Value(std::string_view name) {
    return Tent_Window != nullptr ? Tent_Window->GetValue(name) : 0;
}

void SetVar(std::string_view name, int64_t value) {
    if (Tent_Window != nullptr)
        Tent_Window->SetVariableInt(name, value, true);
}

bool PlaceOf(std::string_view name, TSlotPlace& at) {
    if (Tent_Window == nullptr)
        return false;
    const std::string base(name);
    at.X = Tent_Window->GetValue(base + ".X");
    at.Y = Tent_Window->GetValue(base + ".Y");
    return true;
}

// The army slot of the current member; 0 when none.
int32_t CurrentArmySlot() {
    if (Panel == nullptr || Tent.CurrentMember < 0 || Tent.CurrentMember >= ArmyPanelPlaces)
        return 0;
    const TPersSlot& widget = Panel->Slots[static_cast<size_t>(Tent.CurrentMember)];
    return widget.Personage != nullptr ? widget.UnitSlot : 0;
}

TPersonage* CurrentPersonage() {
    const int32_t slot = CurrentArmySlot();
    return slot >= 1 && HasHeroArmy() ? &ArmyUnit(PlayerArmyIndex, slot) : nullptr;
}

// The item list at its layout place, its cells laid out.
void PlaceItemList() {
    if (List == nullptr)
        return;
    PlaceInventoryList(*List, Value("_Army_Items.X"), Value("_Army_Items.Y"), Value("_Army_Items.Width"),
                       Value("_Army_Items.Height"));
    LayoutInventoryList(*List, true);
}

// "cb_TakeHorse" from the current member, and the weapon slots placed by it.
void RefreshTakeHorse() {
    const TPersonage* unit = CurrentPersonage();
    Tent.LanceInUse = unit != nullptr && IsLanceInUse(*unit);
    if (TakeHorseBox != nullptr)
        TakeHorseBox->Ticked = Tent.LanceInUse;
    PlaceWeaponSlots(Tent.LanceInUse);
}

std::array<TItemSlot*, TentEquipmentSlotCount + 1> SlotPointers() {
    std::array<TItemSlot*, TentEquipmentSlotCount + 1> slots{};
    for (int32_t i = 1; i <= TentEquipmentSlotCount; ++i)
        slots[static_cast<size_t>(i)] = SlotWidgets[static_cast<size_t>(i)];
    return slots;
}

// "c_Units" (the map's label while the tent is open): the army's size as the map's HUD shows it.
void ShowArmySize() {
    if (Tent_Window == nullptr || !HasHeroArmy())
        return;
    if (auto* label = dynamic_cast<TGUI_Label*>(Tent_Window->FindObject("c_Units")))
        label->SetText(FormatArmySizeText());
}

void ExitClick(TGUI_Object*) {
    CloseTent();
}

void PressPageButton(TGUI_Button* button) {
    if (button == nullptr)
        return;
    SetTentPageButtons(button);
    TentPageClick(button);
}

void OpeningStep(TGUI_Window* window) {
    DrawMapBehindWindow();
    // The blur target takes the map's picture once; the backdrop shows it while the tent is open.
    if (MainRender != nullptr)
        if (T3D_Scene* flat = MainRender->Scene_Find("2D")) {
            flat->EnablePass("BLUR", true);
            flat->Render(true);
            flat->EnablePass("BLUR", false);
        }
    MakeBlurredBackground();
    CursorKind = TCursorKind::Normal;
    ShareMapLabels(true);
    FreeFigures();
    LoadTentScene();
    // The tent scene takes no picking passes.
    if (MainRender != nullptr)
        if (T3D_Scene* arena = MainRender->Scene_Find(Arena)) {
            arena->EnablePass("CP_INDEX", false);
            arena->EnablePass("CP_DIRECT", false);
        }
    Tent.CurrentMember = -1;
    if (HasHeroArmy()) {
        ValidateFormation(PlayerArmyIndex);
        Tent.MemberTrees = BuildMemberTreeTable(Tent_Window);
        if (Panel != nullptr)
            SetArmyPanelArmy(*Panel, PlayerArmyIndex);
        const int32_t hero = GetHeroSlot();
        SelectTentMember(hero >= 0 ? hero : 0);
        if (List != nullptr) {
            LoadListFromPlayer(*List, PlayerArmyIndex);
            SetListCategory(*List, 1, "Invent");
            PlaceItemList();
            if (auto* all = dynamic_cast<TGUI_CheckBox*>(Tent_Window->FindObject("cb_All")))
                all->Ticked = true;
        }
        if (const TPersonage* unit = CurrentPersonage())
            PressPageButton(TentOpeningPage(*unit, CurrentArmySlot()) > 0 ? TreeButton : EquipButton);
        RefreshTakeHorse();
        ShowArmySize();
        CopyArmyRoster(ArmyUnits.at(static_cast<size_t>(PlayerArmyIndex)), RosterSnapshot);
    }
    Keys = TShortcutKeys();
    LogWindowEvent(window->Name, GUI_STATE_OPEN);
    LogTentSnapshot();
    ShowTutorialForEvent(-1, false);
    TGUI_Window::RequestState(window, GUI_STATE_ACTIVE);
    PlayWindowSound(true);
}

// A personage of the tent's army panel is on the pointer.
bool DraggingMember() {
    if (DragState.Active == 0 || DragState.Kind != DragPersonage || Panel == nullptr)
        return false;
    for (const TPersSlot& widget : Panel->Slots)
        if (DragState.SourceWidget == &widget)
            return true;
    return false;
}

void DrawTentWindow(TGUI_Window* window) {
    if (Background >= 0 && BackgroundRender == window->Render)
        GuiDrawSprite(window->Render, window->Scene, Background, 0.0f, 0.0f, -1);
    // The member picked on the army panel becomes current; otherwise the current member stays.
    const int32_t picked = Panel != nullptr ? Panel->Selected : -1;
    if (picked >= 0 && picked != Tent.CurrentMember) {
        SelectTentMember(picked);
    } else if (Tent.CurrentMember >= 0) {
        SelectTentMember(Tent.CurrentMember);
    } else if (!DraggingMember()) {
        const int32_t hero = GetHeroSlot();
        SelectTentMember(hero >= 0 ? hero : 0);
    }
    // After the member's choice, which starts a new figure's motion at the time now.
    StepTentIdleMotion();
    SetPartyPulseTime(TentPulseTime);
    window->Draw();
    if (Info != nullptr && InfoDrawn)
        DrawPersInfoPanel(*Info);
    if (Panel != nullptr)
        UpdateArmyPanel(*Panel);
    if (List != nullptr && !Tent.UpgradePage)
        DrawInventoryList(*List);
    if (Tent.UpgradePage) {
        DrawUpgradeTree(HeroSkillTree);
        for (const TUpgradeTree& tree : UnitTrees)
            DrawUpgradeTree(tree);
    }
    for (int32_t i = 1; i <= TentEquipmentSlotCount; ++i)
        if (SlotWidgets[static_cast<size_t>(i)] != nullptr)
            DrawItemSlot(*SlotWidgets[static_cast<size_t>(i)]);
    SetPartyPulseTime(std::nullopt);
    if (ArenaScene() == nullptr)
        return;
    if (Tent.CurrentMember >= 0 && Tent.CurrentMember < ArmyPanelPlaces) {
        TPersRenderAnimationData& figure = Figures[static_cast<size_t>(Tent.CurrentMember)];
        if (FigureLoaded(figure))
            UpdatePersAnimation(Arena, figure, TentFigureTime, 0);
    }
    PrepareEventArenaFrame();
}

void ClosingStep(TGUI_Window* window) {
    if (DragState.Active != 0)
        DropDragItem(DragState, true);
    if (HasHeroArmy()) {
        if (List != nullptr)
            StoreListToPlayer(*List, PlayerArmyIndex);
        UpdateArmySummary(PlayerArmyIndex);
        ValidateFormation(PlayerArmyIndex);
        if (CampaignView.UpdateArmyModel != nullptr)
            CampaignView.UpdateArmyModel(PlayerArmyIndex);
        if (ArmyRosterChanged(ArmyUnits.at(static_cast<size_t>(PlayerArmyIndex)), RosterSnapshot))
            MarkRelationsChanged(PlayerArmyIndex);
    }
    for (TUpgradeTree& tree : UnitTrees)
        HideUpgradeTree(tree);
    HideUpgradeTree(HeroSkillTree);
    FreeFigures();
    Tent.CurrentMember = -1;
    MapViewChanged = true;
    RequestWindowByName(WindowNames::Map, GUI_STATE_OPEN);
    ClearMapHotKeyStamp();
    MapHeld = false;
    ShareMapLabels(false);
    LayoutGoldCounters();
    Keys = TShortcutKeys();
    LogWindowEvent(window->Name, GUI_STATE_CLOSE);
    PlayWindowSound(false);
}

} // namespace

int32_t TentLayoutValue(std::string_view name) {
    return Value(name);
}

bool TentSkillButton(std::string_view name, TSkillButtonPlace& place) {
    if (Tent_Window == nullptr || Tent_Window->FindObject(name) == nullptr)
        return false;
    const TGUI_Object* b = Tent_Window->FindObject(name);
    place.X = b->X;
    place.Y = b->Y;
    place.Width = b->Width;
    place.Height = b->Height;
    // The skill's states show in its button's own pictures: unavailable as it stands, learnable lit,
    // learned pressed.
    if (const auto* button = dynamic_cast<const TGUI_Button*>(b)) {
        place.Picture[0] = button->NormalImage;
        place.Picture[1] = button->HoverImage;
        place.Picture[2] = button->DownImage;
    }
    return true;
}

int32_t TentMemberSlot() {
    return CurrentArmySlot();
}

void AddTentItem(int32_t item) {
    if (List == nullptr)
        return;
    AddItemToList(*List, item);
    SetListCategory(*List, List->Tab, "Invent");
}

void StoreTentItems() {
    if (List != nullptr && HasHeroArmy())
        StoreListToPlayer(*List, PlayerArmyIndex);
}

void ReloadTentItems() {
    if (List != nullptr && HasHeroArmy()) {
        LoadListFromPlayer(*List, PlayerArmyIndex);
        SetListCategory(*List, List->Tab != 0 ? List->Tab : 1, "Invent");
    }
}

void TentMemberUpgraded(int32_t slot) {
    if (slot == 1) {
        ShowTentPage(1);
        return;
    }
    if (Panel != nullptr && HasHeroArmy())
        SetArmyPanelArmy(*Panel, PlayerArmyIndex);
    ShowTentPage(slot);
}

void CreateTentWindow() {
    DestroyTentWindow();
    Tent_Window = CreateBattleWindow(WindowNames::Tent, "Tent.ini", TentWindowProc);
    if (Tent_Window == nullptr)
        return;
    TGUI_GraphicWindow& w = *Tent_Window;
    static constexpr const char* captions[][2] = {{"c_Inventory", "Tent_Inventory"},
                                                  {"c_Character", "Tent_Character"},
                                                  {"c_Upgrade", "Tent_Upgrade"},
                                                  {"c_Skills", "Tent_Skills"},
                                                  {"c_Equip", "Tent_Army"}};
    for (const auto& c : captions)
        SetInterfaceCaption(w, c[0], c[1]);
    ExitButton = dynamic_cast<TGUI_Button*>(w.FindObject("b_Exit"));
    if (ExitButton != nullptr)
        ExitButton->OnClick = ExitClick;
    EquipButton = dynamic_cast<TGUI_Button*>(w.FindObject("b_Equip"));
    TreeButton = dynamic_cast<TGUI_Button*>(w.FindObject("b_Tree"));
    for (TGUI_Button* b : {EquipButton, TreeButton}) {
        if (b == nullptr)
            continue;
        b->OnMouseDown = SetTentPageButtons;
        b->OnClick = TentPageClick;
    }
    if (TreeButton != nullptr)
        TreeButton->OnEnter = ShowTreeDisabledHint;
    // Centred in the GUI space ("screen.width" is no variable the window can be asked for).
    w.SetVariableInt("Window.X", (GuiWidth - 1400) / 2, true);
    w.Arrange();
    MakeBlurredBackground();

    Panel = new TArmyPanel();
    CreateArmyPanel(*Panel, Tent_Window, ArmyPanelArmy);
    LayoutArmyPanel(*Panel, Value("Window.X") + 37, Value("Window.Y") + 73, 0, 100, 41);
    BindArmyPanel(*Panel, w.FindObject("b_Dismiss"));
    BindGarrisonPanel(*Panel, w.FindObject("b_Payment"));

    List = new TInventoryList();
    CreateInventoryList(*List, Tent_Window, lkBaggage);
    List->CategoryBoxes = true;
    BindInventoryListControls(*List, "sb_Bar", "s_SBBody");

    Places = EquipmentSlotPlaces(PlaceOf, false);
    for (int32_t i = 1; i <= TentEquipmentSlotCount; ++i) {
        auto& slot = SlotWidgets[static_cast<size_t>(i)];
        slot = new TItemSlot();
        const TSlotPlace& at = Places[static_cast<size_t>(i)];
        CreateItemSlot(*slot, Tent_Window, i <= 14 ? List : nullptr, at.X, at.Y, EquipmentSlotKind(i));
    }

    Info = new TPersInfoPanel();
    CreatePersInfoPanel(*Info, Tent_Window);
    Signs = new TSignsPanel();
    CreateSignsPanel(*Signs, Tent_Window);
    SetSignsDefaultPos(*Signs, Value("s_Skills.X") + 190, Value("s_Skills.Y"));
    InfoDrawn = true;

    TakeHorseBox = dynamic_cast<TGUI_CheckBox*>(w.FindObject("cb_TakeHorse"));
    if (TakeHorseBox != nullptr) {
        TakeHorseBox->Ticked = false;
        TakeHorseBox->OnClick = [](TGUI_Object*) { ToggleTakeHorse(); };
    }
    for (const auto& [name, tag] : FilterBoxes)
        if (TGUI_Object* box = w.FindObject(name)) {
            box->Tag = tag;
            box->OnClick = SetTentListFilter;
            box->OnEnter = ShowInventoryButtonHint;
        }
    CampSceneLoaded = false;

    InitUpgradeTree(HeroSkillTree, Tent_Window);
    // The window draws into the arena scene, over its GUI quad.
    if (MainRender != nullptr)
        if (T3D_Scene* arena = MainRender->Scene_Find(Arena))
            w.Scene = arena->Index;
    AddConsoleLine(w);
}

void TentWindowProc(int32_t code, TGUI_Window* window) {
    switch (code) {
    case GUI_STATE_OPEN:
        OpeningStep(window);
        break;
    case GUI_STATE_ACTIVE:
        DrawTentWindow(window);
        DrawDragItem(DragState);
        DrawWindowFrameServices(window);
        ShortcutKey(Keys, ExitButton, win32::VK_ESCAPE, 1);
        break;
    case GUI_STATE_COVERED:
        DrawTentWindow(window);
        break;
    case GUI_STATE_CLOSE:
        ClosingStep(window);
        break;
    default:
        break;
    }
}

void OpenTent() {
    if (Tent_Window == nullptr)
        return;
    RequestWindowByName(WindowNames::Map, GUI_STATE_CLOSE);
    if (List != nullptr && List->Tab != 0)
        RebuildInventoryList(*List, "Invent");
    TGUI_Window::RequestState(Tent_Window, GUI_STATE_OPEN);
    MapHeld = true;
    MapClockStart = 0;
}

void CloseTent() {
    if (Tent_Window != nullptr)
        TGUI_Window::RequestState(Tent_Window, GUI_STATE_CLOSE);
}

void SelectTentMember(int32_t place) {
    if (Panel == nullptr || place < 0 || place >= ArmyPanelPlaces)
        return;
    const TPersSlot& widget = Panel->Slots[static_cast<size_t>(place)];
    if (widget.Personage == nullptr)
        return;
    const TPersonage& unit = *widget.Personage;
    TPersRenderAnimationData& figure = Figures[static_cast<size_t>(place)];
    const bool withScene = ArenaScene() != nullptr && CampSceneLoaded;
    const bool shown = withScene && FigureVisible(figure);
    if (withScene && !FigureLoaded(figure)) {
        if (!FigureFailed[static_cast<size_t>(place)])
            LoadFigure(place, unit);
        // A member whose figure cannot be shown: the previous member stays on screen and current.
        const int32_t previous = Tent.CurrentMember;
        if (!FigureLoaded(figure) && previous >= 0 && previous != place &&
            FigureLoaded(Figures[static_cast<size_t>(previous)])) {
            Panel->Selected = previous;
            return;
        }
    }
    const bool changed = Tent.CurrentMember != place || (FigureLoaded(figure) && !shown);
    Tent.CurrentMember = place;
    Panel->Selected = place;
    if (changed && FigureLoaded(figure)) {
        for (TPersRenderAnimationData& other : Figures)
            if (&other != &figure)
                ShowFigure(other, false);
        ShowFigure(figure, true);
        SetTentCameraLight(FigureMounted(figure));
        MarkArenaChanged();
    }
    if (changed) {
        if (Signs != nullptr)
            FillSignsPanel(*Signs, unit, 2, true);
        PressPageButton(TentOpeningPage(unit, widget.UnitSlot) > 0 ? TreeButton : EquipButton);
        auto slots = SlotPointers();
        FillEquipmentSlots(slots, unit);
        if (Panel->DismissButton != nullptr)
            Panel->DismissButton->Enabled = CanDismissPersonage(unit, widget.UnitSlot, true);
        if (Panel->PaymentButton != nullptr && HasHeroArmy())
            Panel->PaymentButton->Enabled = PaymentButtonActive(unit.Debt, MapArmy(PlayerArmyIndex).Gold);
    }
    RefreshTakeHorse();
}

void TentMemberDismissed(int32_t place) {
    if (place < 0 || place >= ArmyPanelPlaces)
        return;
    // The member's figure goes with it: a member later put on this place gets its own.
    FreeFigure(Figures[static_cast<size_t>(place)]);
    FigureFailed[static_cast<size_t>(place)] = false;
    MarkArenaChanged();
    if (Tent.CurrentMember != place || Panel == nullptr)
        return;
    // The member selected now becomes current, the hero when none is.
    Tent.CurrentMember = -1;
    const int32_t hero = GetHeroSlot();
    SelectTentMember(Panel->Selected >= 0 ? Panel->Selected : hero >= 0 ? hero : 0);
}

void FillEquipmentSlots(std::array<TItemSlot*, TentEquipmentSlotCount + 1>& slots, const TPersonage& unit) {
    const auto items = EquipmentSlotItems(unit);
    for (int32_t i = 1; i <= TentEquipmentSlotCount; ++i)
        if (TItemSlot* slot = slots[static_cast<size_t>(i)])
            SetSlotItem(*slot, items[static_cast<size_t>(i)]);
    PlaceOwnItemSlots(slots);
    if (Info != nullptr) {
        FillPersInfoPanel(*Info, unit);
        PlaceTentInfoPanel();
    }
    if (Signs != nullptr) {
        FillSignsPanel(*Signs, unit, 2, true);
        if (Tent.UpgradePage)
            HideSignsPanel(*Signs);
        else
            ShowSignsPanel(*Signs);
    }
    if (List != nullptr && List->Tab != 0) {
        RebuildInventoryList(*List, "Invent");
        // The upgrade page keeps the bag out of sight: laid out, its cells and scroll bar would show.
        if (Tent.UpgradePage)
            HideInventoryList(*List);
        else
            PlaceItemList();
    }
}

void PlaceTentInfoPanel() {
    if (Info == nullptr || Tent_Window == nullptr)
        return;
    ShowPersInfoPanel(*Info, Value("Window.X") - 10, Value("Window.Y") + 347, false);
    // The upgrade page does not draw the panel's numbers: their stat icons stay hidden with them.
    if (Tent.UpgradePage)
        ResetPersInfoHighlights(*Info);
}

void SetTentCameraLight(bool mounted) {
    TSceneInfo& s = SceneInfo;
    s.FixCamera = 0;
    s.ZoomInput = 0;
    s.Angle_X = TentCameraPitch;
    s.Angle_Y = TentCameraYaw;
    s.Distance = mounted ? TentCameraDistanceMounted : TentCameraDistanceOnFoot;
    s.Target_pos = {0.022f, mounted ? -1.5f : -1.1f, 4.278f};
    UpdateArenaCamera(true, false);
}

void RefreshMemberModel(int32_t place, int32_t item, bool refill) {
    if (item < 1 || PartyBuildingOnTop() || Panel == nullptr || place < 0 || place >= ArmyPanelPlaces)
        return;
    const TPersSlot& widget = Panel->Slots[static_cast<size_t>(place)];
    if (widget.Personage == nullptr)
        return;
    TPersRenderAnimationData& figure = Figures[static_cast<size_t>(place)];
    const int32_t index = ItemIndex(item);
    const int32_t type = index >= 1 && index <= ItemMax ? static_cast<int32_t>(Items[index].MainType) : -1;
    if (((type >= 0 && type <= 24) || type == 32 || type == 35) && FigureLoaded(figure) &&
        ArenaScene() != nullptr) {
        const bool visible = FigureVisible(figure);
        if (LoadFigure(place, *widget.Personage)) {
            ShowFigure(figure, visible);
            if (visible)
                SetTentCameraLight(FigureMounted(figure));
            MarkArenaChanged();
        }
    }
    if (refill) {
        auto slots = SlotPointers();
        FillEquipmentSlots(slots, *widget.Personage);
    }
    if (place == Tent.CurrentMember)
        RefreshTakeHorse();
}

bool SwapWeaponSet(int32_t army, int32_t unitSlot, int32_t direction) {
    TPersonage& unit = ArmyUnit(army, unitSlot);
    if (unit.Item[12] > 0) { // item word 13: the horse
        TItemList displaced;
        SwapUnitItem(army, unitSlot, direction < 0 ? 0 : 1, displaced);
        if (List != nullptr) {
            bool any = false;
            for (int32_t item : displaced)
                if (item != 0) {
                    AddItemToList(*List, item);
                    any = true;
                }
            if (any)
                SetListCategory(*List, List->Tab, "Invent");
        }
    }
    return IsLanceInUse(unit);
}

void ToggleTakeHorse() {
    const int32_t slot = CurrentArmySlot();
    if (slot < 1 || !HasHeroArmy()) {
        if (TakeHorseBox != nullptr)
            TakeHorseBox->Ticked = false;
        return;
    }
    const bool lance = IsLanceInUse(ArmyUnit(PlayerArmyIndex, slot));
    const bool now = SwapWeaponSet(PlayerArmyIndex, slot, lance ? -1 : 1);
    Tent.LanceInUse = now;
    if (TakeHorseBox != nullptr)
        TakeHorseBox->Ticked = now;
    RefreshMemberModel(Tent.CurrentMember, ArmyUnit(PlayerArmyIndex, slot).Item[12], true);
    PlaceWeaponSlots(now);
}

void SetTentListFilter(TGUI_Object* sender) {
    if (sender == nullptr || List == nullptr)
        return;
    const int32_t tag = sender->Tag;
    if (!((tag >= 1 && tag <= 6) || tag == 8))
        return;
    SetListCategory(*List, tag == 8 ? 1 : tag + 1, "Invent");
    PlaceItemList();
}

void PlaceWeaponSlots(bool lance) {
    const auto places = EquipmentSlotPlaces(PlaceOf, lance);
    for (int32_t i : {6, 14}) {
        TItemSlot* slot = SlotWidgets[static_cast<size_t>(i)];
        if (slot == nullptr)
            continue;
        const TSlotPlace& at = places[static_cast<size_t>(i)];
        if (slot->X == at.X && slot->Y == at.Y)
            continue;
        slot->X = at.X;
        slot->Y = at.Y;
        if (slot->Visible != 0)
            ShowItemSlot(*slot, at.X, at.Y);
    }
}

void ShowTentPage(int32_t page) {
    for (const char* v : {"Upg.vis", "UpgHero.vis", "UpgKnight.vis", "UpgBaroness.vis", "UpgMystic.vis"})
        SetVar(v, 0);
    const int32_t armySlot = page > 0 ? page : -page;
    const TPersonage* unit = HasHeroArmy() && armySlot >= 1 && armySlot <= TentArmySlots
                                 ? &ArmyUnit(PlayerArmyIndex, armySlot)
                                 : nullptr;
    if (page > 0) {
        Tent.UpgradePage = true;
        SetVar("Upg.vis", 1);
        for (int32_t i = 1; i <= TentEquipmentSlotCount; ++i)
            if (SlotWidgets[static_cast<size_t>(i)] != nullptr)
                HideItemSlot(*SlotWidgets[static_cast<size_t>(i)]);
        if (List != nullptr)
            HideInventoryList(*List);
        if (Signs != nullptr)
            HideSignsPanel(*Signs);
        if (Info != nullptr)
            ResetPersInfoHighlights(*Info);
        InfoDrawn = false;
        const bool canLearn = unit != nullptr && unit->PendingLevelUps > 0;
        if (page == 1) {
            for (TUpgradeTree& tree : UnitTrees)
                HideUpgradeTree(tree);
            const int32_t type = unit != nullptr ? unit->Index : 0;
            if (type == 1 || type == 2 || type == 6) {
                SetVar("UpgHero.vis", 1);
                SetVar(type == 1 ? "UpgKnight.vis" : type == 2 ? "UpgMystic.vis" : "UpgBaroness.vis", 1);
            }
            MarkUpgradeStates(HeroSkillTree, 0, canLearn);
            ShowUpgradeTree(HeroSkillTree);
        } else {
            HideUpgradeTree(HeroSkillTree);
            // Every tree holding the member's type (the type its template names) shows, marked for it.
            const int32_t type = unit != nullptr && unit->Index >= 1 && unit->Index <= UnitTypeCount
                                     ? UnitTypes[unit->Index].Index
                                     : 0;
            const std::vector<int32_t> holding = type != 0 ? UnitTreesHolding(type) : std::vector<int32_t>{};
            for (size_t t = 0; t < UnitTrees.size(); ++t) {
                if (std::find(holding.begin(), holding.end(), static_cast<int32_t>(t)) != holding.end()) {
                    MarkUpgradeStates(UnitTrees[t], type, canLearn);
                    ShowUpgradeTree(UnitTrees[t]);
                } else {
                    HideUpgradeTree(UnitTrees[t]);
                }
            }
        }
    } else if (page < 0) {
        Tent.UpgradePage = false;
        HideUpgradeTree(HeroSkillTree);
        for (TUpgradeTree& tree : UnitTrees)
            HideUpgradeTree(tree);
        for (int32_t i = 1; i <= TentEquipmentSlotCount; ++i)
            if (TItemSlot* slot = SlotWidgets[static_cast<size_t>(i)])
                ShowItemSlot(*slot, slot->X, slot->Y);
        if (List != nullptr && HasHeroArmy())
            PlaceItemList();
        if (Signs != nullptr)
            ShowSignsPanel(*Signs);
        InfoDrawn = true;
    }
    if (page != 0 && unit != nullptr) {
        const bool mounted = unit->Item[12] > 0;
        SetVar("Horse.vis", mounted ? 1 : 0);
        for (int32_t i = 12; i <= 14; ++i)
            if (TItemSlot* slot = SlotWidgets[static_cast<size_t>(i)]) {
                if (mounted && page < 0)
                    ShowItemSlot(*slot, slot->X, slot->Y);
                else
                    HideItemSlot(*slot);
            }
        if (mounted) {
            PlaceWeaponSlots(TakeHorseBox != nullptr ? TakeHorseBox->Ticked : Tent.LanceInUse);
            auto slots = SlotPointers();
            FillEquipmentSlots(slots, *unit);
        }
    }
    if (Tent_Window != nullptr)
        Tent_Window->Arrange();
    // The map's labels shown in the tent stand where the map's layout puts them (while the tent is
    // closed the map or the building window places them).
    if (!SharedLabels.empty())
        LayoutGoldCounters();
}

void SetTentPageButtons(TGUI_Object* sender) {
    for (TGUI_Button* b : {EquipButton, TreeButton})
        if (b != nullptr)
            b->Pressed = b == sender;
}

void TentPageClick(TGUI_Object* sender) {
    const int32_t slot = CurrentArmySlot();
    if (slot < 1)
        return;
    if (sender != nullptr && sender == TreeButton)
        ShowTentPage(slot);
    else if (sender != nullptr && sender == EquipButton) {
        ShowTentPage(-slot);
        PlaceTentInfoPanel();
    }
    SetTentPageButtons(sender);
}

std::u16string TreeDisabledHintText() {
    const int32_t slot = CurrentArmySlot();
    if (slot <= 1 || !HasHeroArmy())
        return {};
    const int32_t tree = Tent.MemberTrees[static_cast<size_t>(slot)];
    if (tree >= 0 && static_cast<size_t>(tree) < UnitTrees.size() &&
        UnitTrees[static_cast<size_t>(tree)].Nodes.size() > 1)
        return {};
    return ReplaceAllWide(InterfaceText("Hints", "PersTreeDisable"), u"%%",
                          PersInfoName(ArmyUnit(PlayerArmyIndex, slot)));
}

void ShowTreeDisabledHint(TGUI_Object* sender) {
    const std::u16string text = TreeDisabledHintText();
    if (!text.empty())
        ShowHintTextAt(text, sender);
}

TArmyPanel* TentArmyPanel() {
    return Panel;
}

TInventoryList* TentItemList() {
    return List;
}

const TPersRenderAnimationData* TentMemberFigure(int32_t place) {
    return place >= 0 && place < ArmyPanelPlaces ? &Figures[static_cast<size_t>(place)] : nullptr;
}

TItemSlot* TentEquipmentSlot(int32_t slot) {
    return slot >= 1 && slot <= TentEquipmentSlotCount ? SlotWidgets[static_cast<size_t>(slot)] : nullptr;
}

int32_t TentBackgroundSprite() {
    return BackgroundRender == MainRender ? Background : -1;
}

void DestroyTentWindow() {
    FreeFigures();
    TentIdleClock.Reset();
    TentFigureTime = 0;
    TentPulseTime.reset();
    TentPulseSteppedAt = 0;
    // The map's labels leave before the window closes and goes (they are the map's).
    ShareMapLabels(false);
    SharedLabels.clear();
    FreeBlurredBackground();
    // The trees' hot spots live in the window: the trees go with it (they are made again on use).
    if (Tent_Window != nullptr) {
        if (HeroSkillTree.Owner == Tent_Window) {
            ClearUpgradeTree(HeroSkillTree);
            HeroSkillTree.Owner = nullptr;
        }
        for (TUpgradeTree& tree : UnitTrees)
            if (tree.Owner == Tent_Window)
                ClearUpgradeTree(tree);
        UnitTrees.clear();
    }
    for (TItemSlot*& slot : SlotWidgets) {
        delete slot;
        slot = nullptr;
    }
    delete Signs;
    Signs = nullptr;
    delete Info;
    Info = nullptr;
    delete List;
    List = nullptr;
    delete Panel;
    Panel = nullptr;
    FreeBattleWindow(Tent_Window);
    ExitButton = EquipButton = TreeButton = nullptr;
    TakeHorseBox = nullptr;
    CampSceneLoaded = false;
    InfoDrawn = true;
    Tent = TTentState();
    Keys = TShortcutKeys();
    Places = {};
    RosterSnapshot = {};
}

void ResetTentWindow() {
    DestroyTentWindow();
    idleGenerator.seed(IdleSeed());
}

bool TentWindowOnTop() {
    return Tent_Window != nullptr && !WindowStack.empty() && WindowStack.back() == Tent_Window;
}

TPersonage* TentCurrentPersonage() {
    return Tent_Window != nullptr ? CurrentPersonage() : nullptr;
}

bool TentAlternateSetOn() {
    return TakeHorseBox != nullptr && TakeHorseBox->Ticked;
}

void RefreshTentMember() {
    if (Tent_Window != nullptr)
        RefreshMemberModel(Tent.CurrentMember, 1, true);
}

void ShowTentArmySize() {
    ShowArmySize();
}
