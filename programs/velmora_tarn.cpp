// The game program: the shell's start-up with the screens and subsystems it does not link filled in.
#include "game/arena/arena_scene.h"
#include "game/arena/battle_effects.h"
#include "game/campaign/campaign_install.h"
#include "game/mapview/assault_window.h"
#include "game/mapview/event_window.h"
#include "game/mapview/map_screen.h"
#include "game/mapview/map_screen_links.h"
#include "game/mapview/map_view_install.h"
#include "game/mapview/story_screen_links.h"
#include "game/mapview/victory_window.h"
#include "game/menus/event_log.h"
#include "game/menus/hint_frames.h"
#include "game/menus/options.h"
#include "game/menus/save_lists.h"
#include "game/menus/tutorials.h"
#include "game/shell/game_start.h"
#include "game/shell/shell_services.h"
#include "game/shell/sound_tables.h"
#include "programs/campaign_reports.h"

namespace {

void InstallStartupServices() {
    InstallCampaignRoutines();
    InstallCampaignReports();
    InstallMapViewLinks();
    InstallEventLog();
    InstallShellStoryLinks();
    InstallShellHintLinks();
    InstallTutorialLinks();
    InstallGameOptions();
    InstallShellMenuLinks();
    InstallMapScreenServices();
    InstallLandedMapScreenLinks();
    ShellServices.LoadingThreadState = [] { return LoadingState.load(); };
    ShellServices.OpenEventLog = [] { OpenGameLog(); };
    ShellServices.FlushEventLog = [] { FlushGameLog(); };
    ShellServices.LoadHintFrames = [] { CreateHintSlots(12); };
    ShellServices.LoadGameOptions = LoadGameOptions;
    ShellServices.SetPendingStoryEvent = [](int32_t event) { CurrentEvent = event; };
    ShellServices.LoadSoundDatabase = LoadSoundDatabase;
    ShellServices.LoadBattleEffects = LoadBattleEffects;
    InstallEffectLibraryServices();
    ScreenCreators[20] = CreateEventWindow;   // "StoryEvent"
    ScreenCreators[23] = CreateVictoryWindow; // "BattleResult"
    ScreenCreators[24] = CreateAssaultWindow; // "Assault"
    ShellServices.AfterFrame = ShowQueuedCampaignBoxes;
    ShellServices.PrepareArenaScene = [](int32_t width, int32_t height) {
        ResetArenaSettings();
        CreateArenaScene();
        SetArenaSunLight();
        ApplyArenaLighting();
        SetArenaViewport(width, height);
        UpdateArenaCamera(true, true);
    };
}

} // namespace

int main(int argc, char** argv) {
    InstallStartupServices();
    SetCampaignInterfaceRunning(true);
    const int status = GameMain(argc, argv);
    SetCampaignInterfaceRunning(false);
    return status;
}
