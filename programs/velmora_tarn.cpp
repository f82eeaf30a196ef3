// The game program: the shell's start-up with the screens and subsystems it does not link filled in.
#include "game/shell/game_start.h"
#include "platform/win32/process.h"
#include "programs/campaign_reports.h"
#include "programs/game_installation.h"

int main(int argc, char** argv) {
    // First of all: freed memory goes back to the system as a Windows heap gives it back.
    win32::SetHeapReturnLimits();
    InstallGameProgram();
    SetCampaignInterfaceRunning(true);
    const int status = GameMain(argc, argv);
    SetCampaignInterfaceRunning(false);
    return status;
}
