#include "programs/campaign_reports.h"

#include "engine/system.h"
#include "game/battle/battle_start.h"
#include "game/campaign/campaign_seams.h"
#include "game/shell/shell_services.h"
#include "platform/win32/message_box.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

std::mutex queueLock;
std::vector<std::pair<std::string, std::string>> queuedBoxes;
std::atomic<bool> interfaceRunning{false};

void QueueBox(std::string_view text, std::string_view caption) {
    std::lock_guard<std::mutex> lock(queueLock);
    queuedBoxes.emplace_back(std::string(text), std::string(caption));
}

bool InterfaceRunning() {
    return interfaceRunning.load();
}

} // namespace

void InstallCampaignReports() {
    CampaignView.ShowMessageBox = QueueBox;
    CampaignView.InterfaceRunning = InterfaceRunning;
    // The shell's problems the player should hear of: written to standard error as before (a box asked
    // for after the interface has gone is never shown) and shown in a box from the next frame.
    ShellServices.ReportProblem = [](const std::string& text) {
        std::fprintf(stderr, "%s\n", text.c_str());
        QueueBox(text, ProgramName);
    };
}

void InstallBattleReports() {
    SetBattleReporter([](const std::string& text, const std::string& caption) { QueueBox(text, caption); },
                      true);
}

void SetCampaignInterfaceRunning(bool running) {
    interfaceRunning = running;
}

void ShowQueuedCampaignBoxes() {
    std::vector<std::pair<std::string, std::string>> boxes;
    {
        std::lock_guard<std::mutex> lock(queueLock);
        boxes.swap(queuedBoxes);
    }
    for (const auto& [text, caption] : boxes)
        win32::MessageBox(text, caption, win32::MB_OK);
}

void ResetCampaignReports() {
    {
        std::lock_guard<std::mutex> lock(queueLock);
        queuedBoxes.clear();
    }
    interfaceRunning = false;
}
