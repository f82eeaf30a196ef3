// The game program's installation: the shell's start-up with the screens and subsystems it does not link
// filled in.
#include "programs/game_installation.h"

#include "engine/system.h"
#include "engine/text.h"
#include "game/arena/arena_scene.h"
#include "game/arena/battle_effects.h"
#include "game/battleview/battle_menu.h"
#include "game/battleview/battle_view.h"
#include "game/campaign/ai_rules.h"
#include "game/campaign/campaign_install.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/army_rules.h"
#include "game/mapview/assault_window.h"
#include "game/mapview/battle_window_common.h"
#include "game/mapview/event_window.h"
#include "game/mapview/journal_window.h"
#include "game/mapview/landscape_resources.h"
#include "game/mapview/map_camera.h"
#include "game/mapview/map_drawing.h"
#include "game/mapview/map_hud.h"
#include "game/mapview/map_lighting.h"
#include "game/mapview/map_renderer.h"
#include "game/mapview/map_screen.h"
#include "game/mapview/map_view_install.h"
#include "game/mapview/quest_list.h"
#include "game/mapview/victory_window.h"
#include "game/menus/main_menu.h"
#include "game/menus/map_menu.h"
#include "game/menus/meta_windows.h"
#include "game/menus/options.h"
#include "game/menus/save_lists.h"
#include "game/menus/scenario_end_window.h"
#include "game/menus/scenario_loader.h"
#include "game/menus/transfer.h"
#include "game/menus/tutorials.h"
#include "game/menus/tutorials_window.h"
#include "game/party/army_panel.h"
#include "game/party/building_window.h"
#include "game/party/info_popups.h"
#include "game/party/party_widgets.h"
#include "game/party/pers_info_panel.h"
#include "game/party/tent_window.h"
#include "game/shell/console.h"
#include "game/shell/event_log.h"
#include "game/shell/frame_tick.h"
#include "game/shell/game_start.h"
#include "game/shell/hint_frames.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/shell_services.h"
#include "game/shell/sound_tables.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_processor.h"
#include "gui/gui_window.h"
#include "programs/campaign_reports.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"

#include <algorithm>

// Fills the two tables the shell works through: ScreenCreator, which maps a screen slot to the
// function that makes its window, and ShellServices, a set of callbacks into the map, battle, menu
// and campaign code. The body calls the modules' own install routines and stores functions; a
// creator or lambda stored here runs only when its table entry is called. It therefore has to run
// before start-up uses either table. The lambdas capture nothing and work on global state as it
// stands at the time of the call.
void InstallGameProgram() {
    // Entries are plain assignments, so the last write to one stays. If an install routine fills
    // an entry that is also assigned directly, their order decides which function is used, so keep
    // the order when adding or moving either kind.
    InstallCampaignRoutines();
    InstallCampaignReports();
    InstallMapViewLinks();
    InstallEventLog();
    InstallTutorialLinks();
    InstallGameOptions();
    InstallMapScreenServices();
    InstallBattleReports();
    // The creator is stored without being called, so no window exists yet. The slots assigned
    // directly in this function are all different, so these assignments do not depend on each
    // other's order.
    ScreenCreator(TScreenSlot::BattleLoading) = CreateBattleLoadingWindow;
    ScreenCreator(TScreenSlot::BattleScreen) = CreateBattleWindow;
    ScreenCreator(TScreenSlot::BattleMenu) = CreateBattleMenuWindow;
    ScreenCreator(TScreenSlot::PersonageInfo) = CreatePersonageInfoWindow;
    ScreenCreator(TScreenSlot::BuildingInfo) = CreateBuildingInfoWindow;
    ScreenCreator(TScreenSlot::ArmyInfo) = CreateArmyInfoWindow;
    InstallNewGameLinks();
    // One service covers two loaders: the battle loader's wait has to return before the scenario
    // loader is joined, and the caller continues only after both.
    ShellServices.WaitForLoaders = [] {
        WaitForBattleLoader();
        JoinScenarioLoader();
    };
    // Unlike WaitForLoaders, this acts on the scenario loader alone.
    ShellServices.StopLoadersWithoutDisplay = [] { StopScenarioLoaderWithoutDisplay(); };
    ShellServices.LeaveGame = LeaveGameAtProgramEnd;
    ShellServices.LoadGameOptions = LoadGameOptions;
    // After every screen is made: the options' controls take the stored values, and the event log records
    // the options in force.
    ShellServices.BindOptionControls = BindOptionsControls;
    // The difficulty and both volumes are read when the service is called, so changes made after
    // installation reach the log. Inside the lambda the name means the free function, not this
    // service entry, so it does not call itself.
    ShellServices.LogOptionValues = [] {
        LogOptionValues(DifficultyOption, AppliedOptions.Value[OptMusicVolume],
                        AppliedOptions.Value[OptEffectsVolume]);
    };
    // CurrentEvent holds a single number: setting 7 and then 9 before it is read leaves only 9.
    ShellServices.SetPendingStoryEvent = [](int32_t event) { CurrentEvent = event; };
    // The map screen as the shell's presentation, console and other screens reach it.
    ShellServices.UpdateHeroPanel = UpdateHeroPanel;
    ShellServices.SetMapPause = SetMapPause;
    ShellServices.SetMapPanelsVisible = ShowMapWidgets;
    ShellServices.LoadBattleEffects = LoadBattleEffects;
    InstallEffectLibraryServices();
    ShellServices.PrepareMapRenderer = InitMapRenderer;
    // The map's picture behind the dialogs is what the "2D" scene blurs.
    ShellServices.MapColourTarget = [] { return MapBackdropTarget; };
    ShellServices.LoadMapLightOptions = LoadMapLightOptions;
    // The argument is a progress callback, as landscape_dump uses it to count steps. Null is
    // passed here, so loading through this service reports no progress.
    ShellServices.LoadLandscapeResources = [] { LoadLandscapeResources(nullptr); };
    ScreenCreator(TScreenSlot::TutorialReminder) = CreateTutorReminderWindow;
    ScreenCreator(TScreenSlot::Options) = CreateOptionsWindow;
    ScreenCreator(TScreenSlot::TopScoresScreen) = CreateTopScoresWindow;
    ScreenCreator(TScreenSlot::AchievementsScreen) = CreateAchievementsWindow;
    ScreenCreator(TScreenSlot::SaveLoad) = CreateSaveLoadWindow;
    ScreenCreator(TScreenSlot::Transfer) = CreateTransferWindow;
    ScreenCreator(TScreenSlot::ScenarioEnd) = CreateScenarioEndWindow;
    ScreenCreator(TScreenSlot::MapScreen) = CreateMapWindow;
    ScreenCreator(TScreenSlot::MapMenu) = CreateMapMenuWindow;
    ScreenCreator(TScreenSlot::Journal) = CreateJournalWindow;
    ScreenCreator(TScreenSlot::Tutorials) = CreateTutorialsWindow;
    // Slot and creator names differ in places: BattleResult gets the victory window and Camp the
    // tent window. Search by slot when tracing a screen.
    ScreenCreator(TScreenSlot::BattleResult) = CreateVictoryWindow;
    ScreenCreator(TScreenSlot::Assault) = CreateAssaultWindow;
    ScreenCreator(TScreenSlot::Building) = CreateBuildingWindow;
    ScreenCreator(TScreenSlot::Camp) = CreateTentWindow;

    ScreenCreator(TScreenSlot::StoryEvent) = CreateEventWindow;
    // AfterFrame is one entry, not a list. Further work after a frame has to be combined with this
    // call, since a second assignment would drop the queued boxes.
    ShellServices.AfterFrame = ShowQueuedCampaignBoxes;
    // The settings are reset before the scene is created, and the sun light is set before the
    // lighting is applied. The size goes only to the viewport, for example 800 by 600, and the
    // camera is updated last, once that size is in place.
    ShellServices.PrepareArenaScene = [](int32_t width, int32_t height) {
        ResetArenaSettings();
        CreateArenaScene();
        SetArenaSunLight();
        ApplyArenaLighting();
        SetArenaViewport(width, height);
        UpdateArenaCamera(true, true);
    };
}
