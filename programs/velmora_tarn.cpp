// The game program: the shell's start-up with the screens and subsystems it does not link filled in.
#include "game/arena/arena_scene.h"
#include "game/battle/menus_seam.h"
#include "game/campaign/campaign_install.h"
#include "game/mapview/map_view_install.h"
#include "game/mapview/story_screen_links.h"
#include "game/menus/event_log.h"
#include "game/menus/hint_frames.h"
#include "game/shell/game_start.h"
#include "game/shell/shell_services.h"
#include "programs/campaign_reports.h"

// The options screen's CascadeBattle switch; off until the options screen is built.
uint8_t CascadeBattleOption = 0;

namespace {

void InstallStartupServices() {
    InstallCampaignRoutines();
    InstallCampaignReports();
    InstallMapViewLinks();
    InstallEventLog();
    InstallShellStoryLinks();
    InstallShellHintLinks();
    ShellServices.LoadingThreadState = [] { return LoadingState.load(); };
    ShellServices.OpenEventLog = [] { OpenGameLog(); };
    ShellServices.FlushEventLog = [] { FlushGameLog(); };
    ShellServices.LoadHintFrames = [] { CreateHintSlots(12); };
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
