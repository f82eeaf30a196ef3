// The battle screen: Battle_Window and its callback, one step of the battle a frame, the fast battle, the
// hand-back of a finished battle to the campaign and the arena's ambience.
#include "game/battleview/battle_view.h"

#include "engine/render_settings.h"
#include "engine/sound.h"
#include "engine/support_folders.h"
#include "game/arena/arena_scene.h"
#include "game/arena/battle_effects.h"
#include "game/battle/action_execution.h"
#include "game/battle/battle_start.h"
#include "game/battle/turn_flow.h"
#include "game/battle/visual_timeline.h"
#include "game/battleview/battle_action_bar.h"
#include "game/battleview/battle_hud.h"
#include "game/battleview/battle_log.h"
#include "game/battleview/battle_menu.h"
#include "game/battleview/battle_orders.h"
#include "game/battleview/battle_playback.h"
#include "game/battleview/battle_turn_queue.h"
#include "game/battleview/battle_unit_panels.h"
#include "game/campaign/battle_sides_campaign.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_relations.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/encounters.h"
#include "game/campaign/story_events.h"
#include "game/mapview/hero_contacts.h"
#include "game/mapview/map_army_loop.h"
#include "game/mapview/map_camera.h"
#include "game/mapview/map_hud.h"
#include "game/mapview/map_scene.h"
#include "game/mapview/map_screen.h"
#include "game/mapview/victory_window.h"
#include "game/menus/menu_services.h"
#include "game/menus/tutorials.h"
#include "game/shell/console.h"
#include "game/shell/event_log.h"
#include "game/shell/frame_tick.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/music.h"
#include "game/shell/sound_tables.h"
#include "gui/gui.h"
#include "gui/window_names.h"
#include "gui/window_retire.h"
#include "platform/win32/code_page.h"
#include "platform/win32/virtual_keys.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"
#include "render/scene_mesh.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Drives the battle a frame at a time while its window is on top, and draws it without advancing
// it while another window covers it. Each active frame takes the camera input, lets BattleTurnStep
// choose or carry out an action, draws the HUD into the arena's scene, renders, then reads the
// keys and checks for the end. BattleTurnState carries the turn between frames: Idle asks for the
// next actor, AwaitsOrder waits for the player, OrderGiven executes the action. The battle is left
// once BattleOver is set and VisualCount is back to 0, so the last visual events still play out.
// Opening and closing the window switch the ambience and bring the campaign map back.
TGUI_Window* Battle_Window = nullptr;
TBattleTurnState BattleTurnState = TBattleTurnState::Idle;
int32_t OrderArmy = 0;
int32_t OrderUnit = 0;
// Stays set until the player's next turn, so a request made during an animation or an enemy turn
// is not lost; OpenScreen clears it for the next battle.
uint8_t FastBattleRequested = 0;
TMarkerRefreshState MarkerRefreshState = TMarkerRefreshState::EventsPending;
// Index into MusicTracks of the ambience in use, 0 for none; CloseScreen needs it to stop the same
// track that OpenScreen started.
int32_t ArenaAmbientEntry = 0;
uint8_t CameraDragActive = 0;
int32_t ScreenOwnSide = 1;
int32_t ScreenEnemySide = 2;
// Starts true so that the first active frame sets up the arena camera without any input.
bool BattleCameraChanged = true;
bool HealthBarsOn = true;
// How the last fast battle ended: 0 fought to its end, 1 stopped by a freeze, 2 any other ending.
int32_t FastBattleEnd = 0;

namespace {

// The texture group CloseScreen reloads after the battle scene has been freed.
constexpr int32_t MapTextureGroup = 32;

// The widgets the window owns (it frees none of them).
struct TBattleWidgets {
    TGUI_Button* FastButton = nullptr;
    TGUI_Button* MenuButton = nullptr;
    TGUI_Object* Field = nullptr;
};
TBattleWidgets widgets;

bool KeyReleased(int32_t key) {
    return KeyStates[static_cast<size_t>(key)].Released != 0;
}

// A created victory window is not enough: it counts as open only while it is on the window stack.
bool VictoryOpen() {
    const TGUI_Window* victory = VictoryWindow;
    return victory != nullptr &&
           std::find(WindowStack.begin(), WindowStack.end(), victory) != WindowStack.end();
}

// The shown battle's guard against an actor that never finishes, as the fast battle's run has one: an
// actor whose steps are carried out as many times in a row as the run allows, or that stays chosen
// without its step being taken (an animation of its own or a blocking one that never ends) for
// ActorWaitLimitMs of battle time, ends the battle undecided with the run's report.
constexpr int32_t ActorRepeatLimit = 50;
constexpr int32_t ActorWaitLimitMs = 60000;
// A frame counts for at most this much of the wait: a slow frame or a clock that jumped after a pause is
// not taken for a minute of waiting.
constexpr int32_t ActorWaitFrameMs = 1000;

// Two independent counts: Side, Slot and Repeats follow steps carried out in a row, the Wait
// fields follow the frames in which the chosen actor did nothing.
struct TActorGuard {
    int32_t Side = 0, Slot = 0;
    int32_t Repeats = 0;
    int32_t WaitSide = -1, WaitSlot = -1;
    int32_t WaitedMs = 0;
    int32_t LastTime = 0;
};
TActorGuard actorGuard;

// A step of the actor carried out; true when it is one too many in a row.
bool StepRepeatsTooOften(int32_t side, int32_t slot) {
    TActorGuard& g = actorGuard;
    // A carried-out step ends the wait. Side -1 matches no real unit, so the next waiting frame
    // starts again from 0 ms.
    g.WaitSide = g.WaitSlot = -1;
    // The first step of a unit sets Repeats to 1, so its 50th step in a row returns true; a step
    // of any other unit in between starts the count again.
    if (side == g.Side && slot == g.Slot)
        return ++g.Repeats >= ActorRepeatLimit;
    g.Side = side;
    g.Slot = slot;
    g.Repeats = 1;
    return false;
}

// A frame in which the actor was chosen and its step not taken; true when it has waited too long.
bool ActorWaitsTooLong(int32_t side, int32_t slot) {
    TActorGuard& g = actorGuard;
    const int32_t now = BattleTimeMs();
    // The first frame of a wait adds nothing, because LastTime may belong to an earlier actor; it
    // only sets the starting point.
    if (side != g.WaitSide || slot != g.WaitSlot) {
        g.WaitSide = side;
        g.WaitSlot = slot;
        g.WaitedMs = 0;
    } else {
        // A clock that ran backwards adds 0 and a 5000 ms gap adds 1000, so at least 60 further
        // frames are needed to reach the limit of 60000.
        g.WaitedMs += std::clamp(GameTimeDiff(now, g.LastTime), 0, ActorWaitFrameMs);
    }
    g.LastTime = now;
    return g.WaitedMs >= ActorWaitLimitMs;
}

// The battle ends undecided where the actor froze, as a fast battle stopped by its guard does. The player
// is told in the game's own words; the run's report, which names the armies and the actor, goes to the log.
void EndFrozenBattle(int32_t side, int32_t slot) {
    // Pending events are dropped because ActiveFrame leaves the battle only when VisualCount is 0;
    // with the queue emptied here it does so in the same frame.
    for (TVisualEvent& event : BattleState.VisualQueue)
        event = {};
    BattleState.VisualCount = BattleState.BlockPause = BattleState.BusyUntil = 0;
    std::fprintf(stderr, "%s\n",
                 win32::NarrowToUtf8(BattleRunReport(BattleState, TRunEnd::Freeze, side, slot)).c_str());
    ReportToPlayer(MenuText("Texts", "BattleFrozen"));
    BattleState.BattleOver = 1;
    BattleTurnState = TBattleTurnState::Idle;
    // Cleared so that the counts do not carry over into the next battle.
    actorGuard = {};
}

void ShowPanel(int32_t panel, int32_t side, int32_t unit, bool forced) {
    ShowUnitPanel(panel, side, unit, forced);
}

void RebuildQueue() {
    RebuildTurnQueue();
}

void LogWindow(int32_t code) {
    LogWindowEvent(WindowNames::Battle, code);
}

// The caller owns the returned button and must delete it. The three images come from one base
// name: "button_battle_02" gives "button_battle_02_inactive.DDS", "_click.DDS" and "_active.DDS".
TGUI_Button* MakeButton(std::string_view name, int32_t x, int32_t y, void (*click)(TGUI_Object*)) {
    auto* button = new TGUI_Button(MainRender);
    const std::string folder = InterfacePath + "Windows\\Battle\\";
    button->NormalImage = NewImageSprite(folder + std::string(name) + "_inactive.DDS", 1);
    button->DownImage = NewImageSprite(folder + std::string(name) + "_click.DDS", 1);
    button->HoverImage = NewImageSprite(folder + std::string(name) + "_active.DDS", 1);
    button->Sprite = button->NormalImage;
    button->X = x;
    button->Y = y;
    button->EnterFade = button->LeaveFade = 100;
    button->ClickFade = button->DownFade = 70;
    button->OnClick = click;
    return button;
}

// The HUD's pieces that draw into the scene begun last (the health bars of the turn queue and the unit
// panels) go into the arena's picture while the HUD is drawn, also when a menu over the battle rendered its
// own scene last; the scene begun last is restored before anything renders.
class TArenaDrawScope {
public:
    // With no scene or no renderer the scope stays inactive and its destructor restores nothing.
    explicit TArenaDrawScope(const T3D_Scene* scene) {
        if (scene != nullptr && MainRender != nullptr) {
            saved = MainRender->CurrentScene.exchange(scene->Index);
            active = true;
        }
    }
    ~TArenaDrawScope() {
        if (active)
            MainRender->CurrentScene = saved;
    }
    // A copy would restore the saved scene a second time, possibly after another scene had been
    // begun, so copying is ruled out.
    TArenaDrawScope(const TArenaDrawScope&) = delete;
    TArenaDrawScope& operator=(const TArenaDrawScope&) = delete;

private:
    int32_t saved = -1;
    bool active = false;
};

void ActiveFrame(TGUI_Window* window) {
    if (MouseState.Wheel != 0) {
        // A wheel value of 2 becomes a zoom input of 6; the flag set next makes the camera take it
        // up in this same frame.
        SceneInfo.ZoomInput = 3 * MouseState.Wheel;
        BattleCameraChanged = true;
    }
    if (BattleCameraChanged) {
        UpdateArenaCamera(true, false);
        BattleCameraChanged = false;
    }
    // The turn step runs before anything is drawn, so the picking state and the HUD below already
    // show its result.
    BattleTurnStep();

    // The index and direct passes serve mouse picking, so they are rendered only when the player
    // can give an order and is not dragging the camera.
    const bool picking = BattleTurnState == TBattleTurnState::AwaitsOrder && CameraDragActive == 0;
    T3D_Scene* scene = ArenaScene();
    if (scene != nullptr) {
        scene->EnablePass("CP_INDEX", picking);
        scene->EnablePass("CP_DIRECT", picking);
    }
    {
        // The scope must close before scene->Render below, so that the renderer's current scene is
        // restored by then.
        const TArenaDrawScope arenaDrawing(scene);
        UpdateBattleScene();
        DrawBattleHud();
        DrawBattleLogText(BattleLog);
        if (window != nullptr)
            window->Draw();
        RefreshHints();
        DrawDebugOverlay();
    }
    if (scene != nullptr) {
        scene->Render(true);
        if (picking && MainRender != nullptr) {
            // Copied only after the render has filled the targets; without picking the passes were
            // off and the earlier copies are left as they are.
            MainRender->Texture_CopyTarget(ArenaIndexTarget, ArenaPickTargets[0]);
            MainRender->Texture_CopyTarget(ArenaDirectTarget, ArenaPickTargets[1]);
        }
    }

    if (KeyReleased(win32::VK_F1))
        OpenTutorialsWindow(0);
    if (KeyReleased(win32::VK_ESCAPE) || KeyReleased(win32::VK_F7))
        ShowBattleMenu();
    if (KeyReleased(win32::VK_F3))
        FastBattleRequested = 1;
    // Waits for the player's turn, so the fast battle does not cut into a step that is being
    // chosen or executed. It may set BattleOver, which the check below then handles in the same
    // frame.
    if (FastBattleRequested != 0 && BattleTurnState == TBattleTurnState::AwaitsOrder)
        RunFastBattle();
    // The campaign result is handed back first and the victory window asked to open afterwards.
    if (BattleState.BattleOver != 0 && BattleState.VisualCount == 0) {
        LeaveBattle(0);
        if (VictoryWindow != nullptr)
            TGUI_Window::RequestState(VictoryWindow, GUI_STATE_OPEN);
    }
}

void OpenScreen() {
    FastBattleRequested = 0;
    ShowTutorialForEvent(-1, false);
    if (!SoundEnabled)
        return;
    ArenaAmbientEntry = ArenaAmbience(ArenaName, MapTime);
    // Entry 0 means the arena has no ambience, and a track without a slot has no sound to play;
    // CloseScreen applies the same tests before stopping it.
    if (ArenaAmbientEntry > 0 && static_cast<size_t>(ArenaAmbientEntry) < MusicTracks.size() &&
        MusicTracks[static_cast<size_t>(ArenaAmbientEntry)].Slot != 0)
        Sound_Play(MusicTracks[static_cast<size_t>(ArenaAmbientEntry)].Slot, true, true);
}

void CloseScreen() {
    // Resets the music timer to 0 even when sound is off, before the ambience is dealt with.
    NextMusicChange = 0;
    if (SoundEnabled && ArenaAmbientEntry != 0) {
        if (static_cast<size_t>(ArenaAmbientEntry) < MusicTracks.size() &&
            MusicTracks[static_cast<size_t>(ArenaAmbientEntry)].Slot != 0)
            Sound_Stop(MusicTracks[static_cast<size_t>(ArenaAmbientEntry)].Slot);
        ArenaAmbientEntry = 0;
    }
    // The battle scene is freed before the map's texture group is loaded again; the rest prepares
    // the map and ends by drawing it, so MapViewChanged has to be set before RenderMapView.
    FreeBattleScene();
    if (MainRender != nullptr)
        MainRender->Texture_ReloadGroup(MapTextureGroup);
    ClearMapHotKeyStamp();
    StoryCheckDue = true;
    MapPickState = TMapPickState::Requested;
    UpdateArmyAnimations(0);
    MapViewChanged = true;
    RenderMapView();
}

} // namespace

int32_t ArenaAmbience(std::string_view name, int64_t time) {
    // Game time runs at 10000 units a minute, and the remainder by 1440 gives the minute of the
    // day: 4060000 gives 406, which is 6:46.
    const int64_t minute = (time / 10000) % 1440;
    // Both bounds are exclusive, so day lasts from minute 406 to 1209, 6:46 to 20:09; minute 405
    // is still night.
    const bool day = minute > 405 && minute < 1210;
    int32_t entry = 0;
    auto pick = [&](int32_t dayEntry, int32_t nightEntry) { entry = day ? dayEntry : nightEntry; };
    // Any name beginning with "Plain" matches here, while the other arenas need the exact name. A
    // name that matches nothing leaves entry at 0.
    if (name.substr(0, 5) == "Plain")
        pick(86, 87);
    if (name == "Castle")
        pick(80, 81);
    if (name == "Tower")
        pick(93, 94);
    if (name == "Ruins")
        pick(89, 90);
    if (name == "Forest" || name == "PineForest")
        pick(82, 83);
    if (name == "Swamp")
        pick(91, 92);
    if (name == "Lake")
        pick(84, 85);
    return entry;
}

// Does nothing when the window already exists, so repeated calls do not build a second set of
// widgets. Every part created here is given back by FreeBattleWindow, except the arena scene and
// the shared console line.
void CreateBattleWindow() {
    if (MainRender == nullptr || Battle_Window != nullptr)
        return;
    auto* window = new TGUI_GraphicWindow(MainRender, WindowNames::Battle);
    window->Handler = BattleWindowProc;
    // The scene has to exist before the window can take its index.
    CreateArenaScene();
    if (T3D_Scene* scene = ArenaScene())
        window->Scene = scene->Index;
    const int32_t w = GuiWidth;
    const int32_t h = GuiHeight;
    // Positions are measured from the lower right corner: at 1920 by 1080 the two buttons stand at
    // (1750, 1000) and (1840, 1000).
    widgets.FastButton =
        MakeButton("button_battle_02", w - 170, h - 80, [](TGUI_Object*) { FastBattleClick(); });
    widgets.MenuButton =
        MakeButton("button_battle_03", w - 80, h - 80, [](TGUI_Object*) { ShowBattleMenu(); });
    widgets.FastButton->OnEnter = FastBattleButtonHint;
    widgets.MenuButton->OnEnter = MenuButtonHint;
    // An object without images that covers the whole screen; the battlefield's mouse orders are
    // installed on it.
    widgets.Field = new TGUI_Object(MainRender);
    widgets.Field->Width = w;
    widgets.Field->Height = h;
    InstallBattlefieldOrders(widgets.Field);
    window->AddObject(widgets.FastButton, "b_FastBattle", pmByCode);
    window->AddObject(widgets.MenuButton, "b_Menu", pmByCode);
    CreateActionSlots(window);
    window->AddObject(widgets.Field, "o_Field", pmByCode);
    if (ConsoleLine != nullptr)
        window->AddObject(ConsoleLine, "", pmByCode);
    CreateUnitPanels();
    CreateEffectsManager(BattleEffects);
    Battle_Window = window;
    InitBattleLogWindow(BattleLog);
}

void FreeBattleWindow() {
    if (Battle_Window == nullptr)
        return;
    // The window is retired and its action slots freed while the pointer is still valid; only then
    // is it deleted.
    RetireWindow(Battle_Window);
    ClearTurnQueue();
    FreeActionSlots(Battle_Window);
    FreeUnitPanels();
    delete Battle_Window;
    Battle_Window = nullptr;
    // Deleting the window does not free its widgets, so they are deleted by hand, and the struct
    // is cleared to leave no dangling pointers for the next creation.
    delete widgets.FastButton;
    delete widgets.MenuButton;
    delete widgets.Field;
    widgets = {};
    FreeBattleLogWindow(BattleLog);
    ClearEffects(BattleEffects);
}

void BattleWindowProc(int32_t code, TGUI_Window* window) {
    switch (code) {
    case GUI_STATE_ACTIVE:
        ActiveFrame(window);
        break;
    // Under another window the battle stays visible but BattleTurnStep is not called, so no action
    // is chosen or executed. With the victory window open the HUD and the log are left out.
    case GUI_STATE_COVERED: {
        T3D_Scene* scene = ArenaScene();
        {
            const TArenaDrawScope arenaDrawing(scene);
            UpdateBattleScene();
            if (!VictoryOpen())
                DrawBattleHud();
            if (!VictoryOpen())
                DrawBattleLogText(BattleLog);
        }
        if (scene != nullptr)
            scene->Render(false);
        break;
    }
    case GUI_STATE_OPEN:
        OpenScreen();
        break;
    case GUI_STATE_CLOSE:
        CloseScreen();
        break;
    default:
        break;
    }
}

// One call can take an actor from Idle through OrderGiven to the executed action, since the blocks
// follow one another; only a player's order makes it stop in between. After BattleOver it goes on
// being called until the visual events have drained.
void BattleTurnStep() {
    if (BattleState.BattleOver != 0 && BattleState.VisualCount == 0)
        return;
    bool redraw = false;
    if (BattleTurnState == TBattleTurnState::Idle) {
        if (NextBattleStep(BattleState, CurrentAction)) {
            const int32_t side = CurrentAction.Army;
            const int32_t unit = CurrentAction.Unit;
            if (CurrentAction.Suggested != 0) {
                if (BattleState.BattleOver == 0) {
                    // An actor that needs an order but has nothing it can do passes at once,
                    // without waiting for the player.
                    if (CurrentAction.NothingToDo != 0) {
                        CurrentAction.Code = acPass;
                        BattleTurnState = TBattleTurnState::OrderGiven;
                    } else {
                        // Later frames skip NextBattleStep while this state holds, and OrderArmy
                        // and OrderUnit record whose order is awaited.
                        BattleTurnState = TBattleTurnState::AwaitsOrder;
                        OrderArmy = side;
                        OrderUnit = unit;
                        RefreshMarkers();
                        redraw = true;
                        ShowPanel(1, side, unit, true);
                    }
                    RebuildQueue();
                }
            } else {
                BattleTurnState = TBattleTurnState::OrderGiven;
                ShowPanel(1, side, unit, false);
                RebuildQueue();
            }
        } else if (BattleState.BattleOver == 0 && ActorWaitsTooLong(CurrentAction.Army, CurrentAction.Unit)) {
            EndFrozenBattle(CurrentAction.Army, CurrentAction.Unit);
            return;
        }
    } else {
        UpdateUnitMotion(BattleState);
    }
    if (BattleTurnState == TBattleTurnState::OrderGiven) {
        TActionList list;
        // ExecuteAction fills the list of steps and PlayActionSteps turns that list into visuals,
        // so the order is fixed. The state then returns to Idle, and the next frame asks for a new
        // step.
        ExecuteAction(BattleState, CurrentAction, list);
        PlayActionSteps(BattleState, list);
        BattleTurnState = TBattleTurnState::Idle;
        ShowPanel(1, CurrentAction.Army, CurrentAction.Unit, true);
        ShowPanel(2, CurrentAction.TargetArmy, CurrentAction.TargetUnit, true);
        RefreshMarkers();
        redraw = true;
        // Not counted when this very step ended the battle, so a regular ending is not turned into
        // a freeze.
        if (BattleState.BattleOver == 0 && StepRepeatsTooOften(CurrentAction.Army, CurrentAction.Unit)) {
            EndFrozenBattle(CurrentAction.Army, CurrentAction.Unit);
            return;
        }
    }
    // Markers are checked for expiry only when nothing above has already asked for a redraw.
    if (!redraw)
        redraw = ExpireMarkers();
    // The markers are refreshed once after the visual events end, one frame late: the first frame
    // with an empty queue moves to QueueDrained, the second refreshes and moves to Refreshed. New
    // events start the cycle again.
    if (BattleState.VisualCount > 0) {
        MarkerRefreshState = TMarkerRefreshState::EventsPending;
    } else if (MarkerRefreshState == TMarkerRefreshState::EventsPending) {
        MarkerRefreshState = TMarkerRefreshState::QueueDrained;
    } else if (MarkerRefreshState == TMarkerRefreshState::QueueDrained) {
        RefreshMarkers();
        MarkerRefreshState = TMarkerRefreshState::Refreshed;
        redraw = true;
    }
    if (redraw)
        RefreshPasses = PreparePipe = true;
}

void RunFastBattle() {
    // Events of the shown battle are dropped and the pause and busy times zeroed, so the run
    // starts with nothing left to play.
    for (TVisualEvent& event : BattleState.VisualQueue)
        event = {};
    BattleState.VisualCount = BattleState.BlockPause = BattleState.BusyUntil = 0;
    BattleState.FastBattleDone = 1;
    // The player's side gives up its control, so the run does not stop for orders.
    BattleState.Army(ScreenOwnSide).PlayerControlled = 0;
    int32_t side = 0;
    int32_t slot = 0;
    const TRunEnd end = RunBattle(BattleState, side, slot);
    FastBattleEnd = end == TRunEnd::Over ? 0 : end == TRunEnd::Freeze ? 1 : 2;
    if (end != TRunEnd::Over) {
        // A battle that cannot be fought to its end is reported and ends undecided.
        ReportBattleRun(BattleState, end, side, slot);
        // ActiveFrame needs both values to leave the battle, so an unfinished run is forced into
        // the same ending as a finished one.
        BattleState.VisualCount = 0;
        BattleState.BattleOver = 1;
    }
}

void FastBattleClick() {
    FastBattleRequested = 1;
}

void LeaveBattle(uint8_t flag) {
    // Side and unit -1 stand for no unit in both panels.
    ShowPanel(1, -1, -1, false);
    ShowPanel(2, -1, -1, false);
    ClearTurnQueue();
    AI_GetBattleResult(BattleState, flag != 0);
    if (HasPendingArmies()) {
        // The army just fought heads the pending list; it is zeroed and the list compacted, so the
        // HasPendingArmies test further down asks about the armies still to be fought.
        PendingArmies.front() = 0;
        CompactPendingArmies();
    }
    const bool atBuilding = HeroContactAtBuilding;
    const int32_t enemy = EnemyArmyIndex;
    // The enemy's map model is updated only for a contact away from a building and with an index
    // that lies inside the render list.
    if (!atBuilding && enemy >= 0 && static_cast<size_t>(enemy) < MapArmyRenders.size())
        UpdateArmyModel(enemy);
    // A building is decided only when no army is left pending; until then HeroContactAtBuilding
    // stays set for the battles that follow.
    if (!HasPendingArmies() && atBuilding) {
        const int32_t building = MapArmies.empty() ? 0 : MapArmy(PlayerArmyIndex).Building;
        // Relations address a building by its negated number, so building 7 is looked up as -7.
        // Only a building with a negative relation to the player is captured; the contact flag is
        // cleared either way.
        if (building > 0 && GetRelation(PlayerArmyIndex, -building, false) < 0)
            CaptureBuilding(PlayerArmyIndex, building, 0);
        HeroContactAtBuilding = false;
    }
    UpdateHeroPanel();
    ContactArmy = 0;
    HeroTargetArmy = 0;
    ClearEffects(BattleEffects);
    LogWindow(GUI_STATE_CLOSE);
    LogBattleSnapshot();
}

void UpdateBattleScene() {
    // The figures follow their units' animated positions; the effects, animations and scene objects follow.
    for (int32_t side = 1; side <= 2; ++side) {
        const TBattleArmy& army = BattleState.Army(side);
        // Sides and slots count from 1, and the unit count is capped at BattleSlotCount.
        for (int32_t slot = 1; slot <= std::min(army.UnitCount, BattleSlotCount); ++slot) {
            TPersRenderAnimationData* figure = BattleFigure(side, slot);
            if (figure == nullptr || figure->SceneMesh < 1)
                continue;
            const TPersonage& unit = army.Unit(slot);
            float position[3];
            // Copies the first three floats of Position. The middle one is not used: the figure is
            // placed at height 0 and shifted by -1 along the first axis.
            std::memcpy(position, &unit.Position, sizeof position);
            PlacePersModel("ARENA", *figure, position[0] - 1.0f, 0.0f, position[2],
                           static_cast<float>(unit.Facing) / 10000.0f, 1.0f);
        }
    }
    // Runs after the figures are placed, so the objects and effects work with this frame's
    // positions.
    UpdateBattleSceneObjects();
    if (!HealthBarsOn || VictoryOpen())
        return;
    // A second pass draws the bars, after the scene objects have been updated; a unit without a
    // marker gets none.
    for (int32_t side = 1; side <= 2; ++side) {
        const TBattleArmy& army = BattleState.Army(side);
        for (int32_t slot = 1; slot <= std::min(army.UnitCount, BattleSlotCount); ++slot)
            if (const TFieldMarker* marker = UnitMarker(side, slot))
                DrawUnitHealthBar(army.Unit(slot), *marker, side);
    }
}

// Resets the turn, guard, drag and hover state but keeps the window and any fast battle request;
// ResetBattleScreen goes further and frees the window too.
void ResetBattleScreenState() {
    BattleTurnState = TBattleTurnState::Idle;
    actorGuard = {};
    OrderArmy = OrderUnit = 0;
    ResetBattlefieldDrag();
    BattleCameraChanged = true;
    HoveredSide = HoveredSlot = HoveredColumn = HoveredRow = 0;
    HealthBarsOn = true;
}

void ResetBattleScreen() {
    // The window goes first, while the state its parts use is still in place.
    FreeBattleWindow();
    ResetBattleScreenState();
    FastBattleRequested = 0;
    MarkerRefreshState = TMarkerRefreshState::EventsPending;
    ArenaAmbientEntry = 0;
    ScreenOwnSide = 1;
    ScreenEnemySide = 2;
    FastBattleEnd = 0;
}

void ResetBattleView() {
    ResetBattleLoading();
    ResetBattleScreen();
    ResetBattleMarkers();
}
