// The game program: the shell's start-up with the screens and subsystems it does not link filled in.
#include "game/shell/game_start.h"
#include "programs/campaign_reports.h"
#include "programs/game_installation.h"

int main(int argc, char** argv) {
    InstallGameProgram();
    SetCampaignInterfaceRunning(true);
    const int status = GameMain(argc, argv);
    SetCampaignInterfaceRunning(false);
    return status;
}
