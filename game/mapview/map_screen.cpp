#include "game/mapview/map_screen.h"

#include "engine/game_clock.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/arena/arena_models.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/scenario_tables.h"
#include "game/mapview/army_route_display.h"
#include "game/mapview/companion_panel.h"
#include "game/mapview/event_outcomes.h"
#include "game/mapview/event_window.h"
#include "game/mapview/hero_contacts.h"
#include "game/mapview/map_army_figures.h"
#include "game/mapview/map_army_loop.h"
#include "game/mapview/map_camera.h"
#include "game/mapview/map_drawing.h"
#include "game/mapview/map_hud.h"
#include "game/mapview/map_lighting.h"
#include "game/mapview/map_picking.h"
#include "game/mapview/map_renderer.h"
#include "game/mapview/map_scene.h"
#include "game/mapview/map_worker.h"
#include "game/mapview/mini_map.h"
#include "game/mapview/mini_map_icons.h"
#include "game/menus/menu_windows.h"
#include "game/menus/save_lists.h"
#include "game/menus/scenario_loader.h"
#include "game/menus/tutorials.h"
#include "game/party/building_window.h"
#include "game/party/info_popups.h"
#include "game/shell/console.h"
#include "game/shell/event_log.h"
#include "game/shell/frame_tick.h"
#include "game/shell/game_start.h"
#include "game/shell/hint_frames.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/presentation.h"
#include "game/shell/shell_services.h"
#include "gui/gui.h"
#include "gui/window_names.h"
#include "platform/win32/process.h"
#include "platform/win32/virtual_keys.h"
#include "render/main_thread_jobs.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"
#include "render/sprite.h"

#include <algorithm>
#include <cstdio>
#include <memory>

TGUI_GraphicWindow* MapWindow = nullptr;
std::array<int32_t, 4> NamePlateBackgrounds = {-1, -1, -1, -1};
int32_t FadeSprite = -1;
int32_t LetterboxSprite = -1;
int64_t MapFrameDelta = 0;

namespace {

constexpr float HalfTurn = 31415.926535897932f;
constexpr int32_t LetterboxHeight = 150;
constexpr int32_t MiniMapScrollWidth = 320, MiniMapLeft = 10, MiniMapTop = 37, MiniMapSize = 300;

// The plain object over the window's rectangle (the window does not free objects made by code).
std::unique_ptr<TGUI_Object> MapPlainObject;

// The clock of the map's idle motion while the campaign stands (MapIdleTime).
TIdleAnimationClock MapIdleClock;

bool KeyReleased(int32_t key) {
    return KeyStates[static_cast<size_t>(key)].Released != 0;
}

uint8_t HeadKind() {
    return PresentationTasks.empty() ? 0 : PresentationTasks.front().Kind;
}

// A presentation step that runs campaign time: the hero's walk or the clock's fast-forward.
bool PresentationTimeTaskRuns() {
    const uint8_t head = HeadKind();
    return head == ptHeroWalk || head == ptTimeSkip || TimeSkipActive;
}

bool CameraDragOrZoom() {
    return MapDragState.Active || MapZoom.Running;
}

bool SaveInProgress() {
    return SaveWriteState.load() != TSaveWriteState::Idle;
}

// F8 waits while a scenario or a save is still being loaded (running or not yet reaped).
bool ScenarioLoaderBusy() {
    const TScenarioLoadState state = ScenarioLoadState.load();
    return state == TScenarioLoadState::Running || state == TScenarioLoadState::Finished;
}

// A capture or defence notice with the two names, anchored at the castles label.
void ShowCaptureNotice(std::u16string_view building, std::u16string_view army, TBuildingNoticeKind kind) {
    ShowBuildingCaptureNotice(building, army, kind, MapInterfacePanels.Castles);
}

// Step 5: the contacts of the hero and his arrival at the building he walked to; true when a screen
// took over.
bool HeroContactStep() {
    const int32_t event = CurrentEvent;
    if ((event != 0 && !BattleQueued) || ScenarioEnded)
        return false;
    if (HasPendingArmies() && CheckHeroContacts())
        return true;
    if (MapArmies.empty())
        return false;
    const int32_t building = MapArmy(PlayerArmyIndex).Building;
    if (building <= 0 || building != HeroTargetBuilding)
        return false;
    TBuildingArrival arrival = TBuildingArrival::None;
    if (!CheckHeroAtBuilding(building, arrival))
        return false;
    if (arrival == TBuildingArrival::OpenWindow)
        OpenBuildingWindow(building);
    return true;
}

// Step 13: the hero's last free cell.
void NoteHeroFreeCell() {
    const TMapArmy& hero = MapArmy(PlayerArmyIndex);
    if (hero.Building != 0)
        return;
    const int32_t cell = ArmyCell(hero);
    const int32_t x = cell & 0xFFFF, z = (cell >> 16) & 0xFFFF;
    if (x >= MapCellStride() || z >= MapCellStride() || MapCellAt(x, z).PathCost == 0)
        return;
    HeroLastFreeCell = {static_cast<uint16_t>(x), static_cast<uint16_t>(z)};
    SetCurrentBuilding(0);
}

// Step 14: the hero's route, the clock's run and the picking state.
void HeroRouteStep() {
    const TPF_Tracker& tracker = ArmyTracker(PlayerArmyIndex);
    if (tracker.KeyPointCount > 0) {
        UpdateArmyPathProgress(HeroRoutePath, PlayerArmyIndex);
        const TMapArmy& hero = MapArmy(PlayerArmyIndex);
        MapCamera.TargetX = -hero.X;
        MapCamera.TargetY = -hero.Y;
        MapCamera.TargetZ = -hero.Z;
        ClampMapCamera();
        MapPickState = TMapPickState::HeroWalks;
        HeroWasMoving = true;
        MapClockStart = MapLastFrameTime;
        MapViewChanged = true;
        StoryCheckDue = true;
    } else {
        HideArmyPath(HeroRoutePath);
        // A walk of the presentation ends with the route, whether the hero was stopped or arrived.
        if (HeroWasMoving)
            EndHeroWalkTask();
        const bool timeTask = PresentationTimeTaskRuns();
        if (MapPaused && !timeTask) {
            MapClockStart = 0;
        } else {
            MapClockStart = MapLastFrameTime;
            StoryCheckDue = true;
        }
        if (HeroWasMoving)
            MapPickState = TMapPickState::Settling;
        if (HeroWasMoving || CameraDragOrZoom() || !MapPaused || timeTask)
            MapViewChanged = true;
        HeroWasMoving = false;
    }
    if (tracker.KeyPointCount == 0 && !CameraDragOrZoom() && MapPickState == TMapPickState::Settling)
        MapPickState = TMapPickState::Requested;
}

std::u16string NoticeBuildingName(int32_t building) {
    return building >= 1 && building <= MapBuildingTexts.Count ? MapBuildingTexts[building].Title
                                                               : std::u16string();
}
// A field army by its scenario title; a garrison army by its building's.
std::u16string NoticeArmyName(int32_t army) {
    if (army > MapArmyCount)
        return NoticeBuildingName(army - MapArmyCount);
    return army >= 1 && army <= MapArmyTexts.Count ? MapArmyTexts[army].Title : std::u16string();
}

bool ArmyVisible(int32_t army) {
    return MapArmy(army).Active != 0 && MapArmy(army).Hidden == 0;
}

int32_t LoadPlateSprite(const std::string& file, bool centre) {
    const int32_t sprite = NewImageSprite(ResolveModFile(InterfacePath + file), 0);
    if (centre && MainRender != nullptr)
        if (T3D_Sprite* s = MainRender->Sprite_Get(sprite); s != nullptr && s->QuadCount() > 0)
            s->MoveQuad(0, -s->Width / 2, 0);
    return sprite;
}

bool ServiceInsideMapArea(float x, float z) {
    TMapWorldPoint point{x, 0, z};
    return IsInsideMapArea(point);
}
void ServiceBuildArmyPath(int32_t army) {
    BuildArmyPath(HeroRoutePath, army, ArmyRouteTemplateMesh);
}
void ServiceHideArmyPath() {
    HideArmyPath(HeroRoutePath);
}
int32_t ServiceFadeSprite() {
    return FadeSprite;
}
int32_t ServiceLetterboxSprite() {
    return LetterboxSprite;
}

} // namespace

bool InfoPopupOverMap() {
    for (TGUI_GraphicWindow* window : {PersonageInfoPopup != nullptr ? PersonageInfoPopup->Window : nullptr,
                                       BuildingInfoPopup != nullptr ? BuildingInfoPopup->Window : nullptr,
                                       ArmyInfoPopup != nullptr ? ArmyInfoPopup->Window : nullptr})
        if (window != nullptr && window->IsOpen)
            return true;
    return false;
}

bool PresentationAllowsMap() {
    if (PresentationTasks.empty())
        return false;
    const uint8_t head = HeadKind();
    if (head == ptFadeIn || head == ptFadeOut)
        return false;
    return (head == ptTimeSkip && TimeSkipActive) || PresentationPaused;
}

std::string QuicksaveTitle(const std::string& profile, int32_t number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", number);
    return profile + " " + digits + " (quicksave)";
}

int32_t FindLastQuicksave(const std::string& profile) {
    const std::u16string name = NarrowToWide(profile);
    for (int32_t i = static_cast<int32_t>(PrivateSaves.size()) - 1; i >= 0; --i) {
        const std::u16string& title = PrivateSaves[static_cast<size_t>(i)].Title;
        if (title.find(name) != std::u16string::npos && title.find(u"(quicksave)") != std::u16string::npos)
            return i;
    }
    return -1;
}

void MapSaveKeys() {
    if (KeyReleased(win32::VK_F5) && !SaveInProgress()) {
        ++QuicksaveNumber;
        AddNewSave(NarrowToWide(QuicksaveTitle(ProfileName, QuicksaveNumber)), true, -1);
    }
    if (MapTime - LastAutoSaveTime > AutoSaveInterval && !SaveInProgress() && PresentationTasks.empty()) {
        LastAutoSaveTime = MapTime;
        WriteAutoSave();
    }
    if (KeyReleased(win32::VK_F8) && !SaveInProgress() && !ScenarioLoaderBusy()) {
        const int32_t entry = FindLastQuicksave(ProfileName);
        if (entry >= 0) {
            const TSavedGameEntry& save = PrivateSaves[static_cast<size_t>(entry)];
            LogSaveGame(save.Title, 0);
            BeginLoadSavedGame(save.FileName);
        }
    }
    if (KeyReleased(win32::VK_F1))
        OpenTutorialsWindow(0);
}

void ShowMapNotices() {
    if (!MapInterfaceVisible || !PresentationTasks.empty())
        return;
    // The hint frames run every frame: the HUD's hints and the notices are shown and drawn by them.
    if (CaptureNotices.empty()) {
        RefreshHints();
        return;
    }
    // The list is taken first: a notice shown may not queue another into the list being read.
    const std::vector<TCaptureNotice> notices = std::move(CaptureNotices);
    CaptureNotices.clear();
    for (const TCaptureNotice& n : notices) {
        switch (n.Kind) {
        case TCaptureNoticeKind::Captured:
            ShowCaptureNotice(NoticeBuildingName(n.B), NoticeArmyName(n.A), TBuildingNoticeKind::Captured);
            break;
        case TCaptureNoticeKind::CapturedFrom:
            ShowCaptureNotice(NoticeBuildingName(n.B), NoticeBuildingName(n.C),
                              TBuildingNoticeKind::Captured);
            break;
        case TCaptureNoticeKind::Defended:
            ShowCaptureNotice(NoticeBuildingName(n.A), NoticeArmyName(n.B), TBuildingNoticeKind::Defended);
            break;
        default:
            break;
        }
    }
    RefreshHints();
}

namespace {

// Map frames still to draw before the heap's free pages go back to the system; 0: none pending.
int32_t framesBeforeTrim = 0;

} // namespace

void TrimMemoryAfterMapFrames(int32_t frames) {
    framesBeforeTrim = std::max(frames, 0);
}

void MapScreenFrame() {
    if (framesBeforeTrim > 0 && --framesBeforeTrim == 0)
        win32::TrimWorkingSet();
    // 1. Presentation and the overlay queued for this frame's render.
    RunPresentationTasks();
    UpdateMapScene();
    // 2. Captures and defences of the player's buildings.
    ShowMapNotices();
    // 3. The presentation gate.
    const bool allows = PresentationAllowsMap();
    DrawDebugOverlay();
    // 4. The picking snapshot rendered last frame becomes readable.
    if (MapPickState == TMapPickState::Rendered) {
        CopyPickingTargets();
        MapPickState = TMapPickState::Valid;
    }
    const bool queueLetsRun = PresentationTasks.empty() || allows;
    // 5. Story, contacts, keys.
    if (!MapHeld && queueLetsRun) {
        if (StoryCheckDue) {
            StoryCheckDue = false;
            StartStoryEvent();
        }
        if (!HeroContactStep() && MapInterfaceVisible) {
            if (!MapInputLocked && !IsConsoleVisible())
                RunMapHotKeys();
            MapSaveKeys();
        }
    }
    // 7, 8. Whether the campaign runs; camera, picking read, cursor and click.
    MapRunsThisFrame = !MapHeld && queueLetsRun;
    if (MapRunsThisFrame) {
        CursorKind = TCursorKind::Normal;
        AnimateMapCamera();
        if (MapPickState == TMapPickState::Valid)
            ReadMapPicking();
        if ((MapInterfaceVisible || HeroControlEnabled) && !MapInputLocked)
            UpdateMapHoverCursor();
        if (MapClickPending != TMapClick::None)
            CarryOutMapClick();
    }
    // 9. The frame's elapsed time.
    const int32_t now = static_cast<int32_t>(GetGameTime(true));
    MapFrameElapsed = now - MapLastFrameTime;
    MapLastFrameTime = now;
    // 10. The worker renders "MAP" from here to step 12.
    MapPickWorkerBusy = true;
    SignalMapPickWorker();
    // 11. The campaign.
    int64_t delta = 0;
    MapFrameDelta = 0;
    if (MapRunsThisFrame) {
        delta = MapClockDelta(now);
        RunMapCampaignStep(delta, TMapArmyLoopOptions{});
        MapFrameDelta = delta;
        UpdateMapAmbientSounds(true);
    }
    // 12.
    WaitForMapPickWorker();
    MapPickWorkerBusy = false;
    // 13. Route display requests, light, HUD, contacts of the hero's chase, his last free cell.
    if (MapRunsThisFrame && MapClockStart > 0 && !MapArmies.empty()) {
        if (HeroRouteDisplayRequest == THeroRouteDisplay::Rebuild)
            BuildArmyPath(HeroRoutePath, PlayerArmyIndex, ArmyRouteTemplateMesh);
        else if (HeroRouteDisplayRequest == THeroRouteDisplay::Hide)
            HideArmyPath(HeroRoutePath);
        HeroRouteDisplayRequest = THeroRouteDisplay::Nothing;
        SetMapLightTime(MapTime);
        UpdateMapTimeLabels();
        UpdateHeroPanel();
        if (ContactArmy > 0) {
            StoryCheckDue = true;
            if (ContactArmy == HeroTargetArmy)
                StopHeroArmy(false);
        }
        NoteHeroFreeCell();
    }
    // 14. The hero's route.
    if (MapRunsThisFrame && !MapArmies.empty())
        HeroRouteStep();
    // 15. The scene.
    AnimateMapObjects(MapRunsThisFrame && !MapPaused ? static_cast<int32_t>(GetGameTime(false))
                                                     : MapIdleTime());
    UpdateMapArmyModels(delta);
    RenderMapView();
    UpdateArmyAnimations(delta);
}

void MapPickWorkerStep() {
    const bool picking = MapPickState == TMapPickState::Requested;
    if (T3D_Scene* scene = MainRender != nullptr ? MainRender->Scene_Find("MAP") : nullptr) {
        const auto enablePicking = [scene](bool on) {
            scene->EnablePass("CP_XYZ", on);
            scene->EnablePass("CP_INDEX", on);
        };
        if (picking)
            enablePicking(true);
        try {
            RunOnMainThread([scene] { scene->Render(true); });
        } catch (...) {
            if (picking)
                enablePicking(false);
            throw;
        }
        if (picking)
            enablePicking(false);
    }
    if (picking)
        MapPickState = TMapPickState::Rendered;
}

void RestoreMapScene() {
    if (MapWindow != nullptr && MainRender != nullptr)
        if (const T3D_Scene* scene = MainRender->Scene_Find("MAP"))
            MapWindow->Scene = scene->Index;
}

void MapWindowProc(int32_t code, TGUI_Window* /*window*/) {
    switch (code) {
    case GUI_STATE_OPEN: {
        // A map opened straight from a load, with no story before it to hand the scene back, shows its
        // HUD too.
        RestoreMapScene();
        ClearMapHotKeyStamp();
        // The minimap scroll stands at the window's top right corner.
        const int32_t x = (MapWindow != nullptr ? MapWindow->Width : 0) - MiniMapScrollWidth, y = 0;
        SetMiniMapRect(x + MiniMapLeft, y + MiniMapTop, MiniMapSize, true, MiniMapSize);
        UpdateMiniMap();
        UpdateMapAmbientSounds(true);
        break;
    }
    case GUI_STATE_CLOSE:
        UpdateMapAmbientSounds(false);
        break;
    case GUI_STATE_COVERED:
        if (InfoPopupOverMap())
            UpdateMapScene();
        break;
    case GUI_STATE_ACTIVE:
        MapScreenFrame();
        break;
    case GUI_STATE_DESTROY:
        // The frame step frees the window after this call: nothing may reach it through MapWindow or the
        // companion row afterwards, nor free it again at shutdown.
        DestroyCompanionPanel(AdditionalPersonage);
        MapWindow = nullptr;
        break;
    default:
        break;
    }
}

void CreateMapWindow() {
    for (int32_t k = 0; k < 4; ++k)
        NamePlateBackgrounds[static_cast<size_t>(k)] =
            LoadPlateSprite("Windows\\Map\\Over_Title_" + std::to_string(k + 1) + ".DDS", true);
    MapWindow = CreateMenuWindow(WindowNames::Map, "Map.ini", MapWindowProc);
    // The map window has no background picture to take its size from: it covers the GUI space, so that
    // the minimap placed at its right edge lies inside the scroll and the pointer over the map is inside it.
    if (MapWindow != nullptr && MapWindow->Width == 0 && MapWindow->Height == 0) {
        MapWindow->Width = GuiWidth;
        MapWindow->Height = GuiHeight;
    }
    if (MapWindow != nullptr)
        CreateMapHud(*MapWindow);
    // The companion row lives on the map window, made once with it.
    CreateCompanionPanel(AdditionalPersonage, MapWindow);
    if (MapWindow != nullptr && MainRender != nullptr) {
        // A plain object over the window's own rectangle: the pointer over the map is inside the window.
        MapPlainObject = std::make_unique<TGUI_Object>(MainRender);
        TGUI_Object* plain = MapPlainObject.get();
        plain->X = MapWindow->X;
        plain->Y = MapWindow->Y;
        plain->Width = MapWindow->Width;
        plain->Height = MapWindow->Height;
        plain->AutoDraw = false;
        MapWindow->AddObject(plain, "", 3);
    }
    FadeSprite = LoadPlateSprite("Common\\Black.DDS", false);
    LetterboxSprite = LoadPlateSprite("Common\\Black.DDS", false);
    if (MainRender != nullptr) {
        const bool sized = MapWindow != nullptr && MapWindow->Width > 0 && MapWindow->Height > 0;
        const auto width = static_cast<float>(sized ? MapWindow->Width : 1500);
        const auto height = static_cast<float>(sized ? MapWindow->Height : 1050);
        if (T3D_Sprite* fade = MainRender->Sprite_Get(FadeSprite); fade != nullptr && fade->QuadCount() > 0)
            fade->StretchQuad(0, width, height);
        if (T3D_Sprite* bar = MainRender->Sprite_Get(LetterboxSprite); bar != nullptr && bar->QuadCount() > 0)
            bar->StretchQuad(0, width, static_cast<float>(LetterboxHeight));
    }
    ShowMiniMapScroll();
    StartMapPickWorker();
}

void EnterMapScreen() {
    ResetMapInput();
    StopMapCameraDrag();
    MapPickState = TMapPickState::Requested;
    ClampMapCamera();
    MapClickPending = TMapClick::None;
    PendingArmies.clear();
    if (!MapArmies.empty()) {
        TMapArmy& hero = MapArmy(PlayerArmyIndex);
        hero.Active = 1;
        hero.Hidden = 0;
        const int32_t cell = ArmyCell(hero);
        HeroLastFreeCell = {static_cast<uint16_t>(cell & 0xFFFF),
                            static_cast<uint16_t>((cell >> 16) & 0xFFFF)};
    }
    SetCurrentBuilding(0);
    StoryCheckDue = true;
    SetMapLightTime(MapTime);
    UpdateArmyAnimations(0);
    MapViewChanged = true;
    RenderMapView();
    ForceMapTimeLabels();
    MapClockStart = 0;
    SetMapPause(true);
    UpdateMapTimeLabels();
    UpdateHeroPanel();
    SetGameSpeed(1.0f);
    ClearPresentationTasks();
    LastAutoSaveTime = MapTime;
    HeroContactAtBuilding = false;
}

void UpdateMapArmyModels(int64_t delta) {
    for (int32_t a = 0; a <= MapArmyCount && static_cast<size_t>(a) < MapArmies.size(); ++a) {
        if (ArmyModelRefreshDue(a))
            UpdateArmyModel(a);
        if (!ArmyVisible(a))
            continue;
        TMapArmy& army = MapArmy(a);
        if (delta > 0 && army.EnteredBuilding != 0) {
            AddArmyToNamePlate(a, army.Building);
            UpdateArmyModel(a);
            army.EnteredBuilding = 0;
        }
        if (ArmyModelLoaded(a))
            PlaceArmyFigure(a, (static_cast<float>(army.ShownHeading) + HalfTurn) / 10000.0f);
    }
}

void UpdateArmyAnimations(int64_t delta) {
    const auto shown = [](int32_t a) { return ArmyVisible(a) && ArmyModelLoaded(a) && ArmyModelShown(a); };
    const auto walking = [delta](int32_t a) { return ArmyTracker(a).KeyPointCount > 0 && delta != 0; };
    for (int32_t a = 0; a <= MapArmyCount && static_cast<size_t>(a) < MapArmies.size(); ++a) {
        if (!shown(a))
            continue;
        const TArmyAnimation wanted = walking(a) ? TArmyAnimation::Walk : TArmyAnimation::Relax;
        if (ArmyFigureAnimation(a) != wanted) {
            PlayArmyFigureAnimation(a, wanted);
            // The new animation starts now: the idle motion is not shown before its start.
            MapIdleClock.Reset();
        }
    }
    const int32_t idle = MapIdleTime();
    for (int32_t a = 0; a <= MapArmyCount && static_cast<size_t>(a) < MapArmies.size(); ++a)
        if (shown(a))
            AdvanceArmyFigureAnimation(a, walking(a) ? ArmyMotionStates.at(ArmyIndex(a)).WalkCounter : idle);
}

int32_t MapIdleTime() {
    const auto now = static_cast<int32_t>(GetGameTime(true));
    if (MapRunsThisFrame && !MapPaused) {
        MapIdleClock.Reset();
        return now;
    }
    return MapIdleClock.Time(now);
}

void RenderMapView() {
    if (MapModelsChanged)
        RenderMapMainPass();
    if (MapViewChanged) {
        UpdateShadowCascades(false);
        UpdateMiniMap();
        UpdateMapSoundListener();
    }
    MapTimeValue = static_cast<float>(MapIdleTime());
    SetMapLightConstants();
    UpdateMapAttachments();
    // A mesh added since the last frame took a free place in the drawing order.
    T3D_Scene* scene = MainRender != nullptr && MapScene >= 0 ? MainRender->Scene_Get(MapScene) : nullptr;
    const bool reordered = scene != nullptr && OrderMapOccludersFirst(*scene);
    if (MapViewChanged || MapModelsChanged || reordered) {
        InvalidateMapPasses();
        PrepareMapPipePass();
    }
    MapViewChanged = false;
    MapModelsChanged = false;
}

void InstallMapScreenServices() {
    ShellServices.IsInsideMapArea = ServiceInsideMapArea;
    ShellServices.BuildArmyPath = ServiceBuildArmyPath;
    ShellServices.HideArmyPath = ServiceHideArmyPath;
    ShellServices.FadeSprite = ServiceFadeSprite;
    ShellServices.LetterboxSprite = ServiceLetterboxSprite;
    ShellServices.LoadArmyRouteMesh = LoadArmyRouteMesh;
}

void ShowMapWidgets(bool shown) {
    if (MapWindow != nullptr)
        MapWindow->Visible = shown;
}

void DestroyMapWindow() {
    // The companion row's widgets are the window's children: they go first.
    DestroyCompanionPanel(AdditionalPersonage);
    FreeMenuWindow(MapWindow);
    MapPlainObject.reset();
    // The HUD's controls were the window's: none is left to draw.
    MapInterfacePanels = {};
}

void ResetMapScreen() {
    framesBeforeTrim = 0;
    StopMapPickWorker();
    MapIdleClock.Reset();
    DestroyMapWindow();
    NamePlateBackgrounds.fill(-1);
    FadeSprite = -1;
    LetterboxSprite = -1;
    MapFrameDelta = 0;
    ResetMapArmyLoop();
    ResetHeroContacts();
    ResetArmyRouteDisplay();
    ResetMapScreenFlags();
}
