#include "programs/campaign_reports.h"

#include "game/battle/battle_start.h"
#include "game/campaign/campaign_seams.h"
#include "platform/win32/message_box.h"

#include <atomic>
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
