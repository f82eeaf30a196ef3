// The game program's queue of the campaign's boxes between tests: what one test leaves waiting, or an
// interface it left running, the shared reset before the next takes away.
#include "game/campaign/campaign_seams.h"
#include "platform/win32/message_box.h"
#include "programs/campaign_reports.h"
#include "tests/support/module_resets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> shownBoxes;

TEST(CampaignReports, TheModuleResetsEmptyTheQueueAndStopTheInterface) {
    InstallCampaignReports();
    SetCampaignInterfaceRunning(true);
    ASSERT_TRUE(CampaignView.InterfaceRunning());
    CampaignView.ShowMessageBox("The scenario cannot be read.", "Velmora Tarn");

    ResetAllModules();
    InstallCampaignReports();
    EXPECT_FALSE(CampaignView.InterfaceRunning()) << "the interface an earlier test started still runs";
    shownBoxes.clear();
    win32::SetMessageBoxProc(
        [](const std::string& text, const std::string&, uint32_t) { shownBoxes.push_back(text); });
    ShowQueuedCampaignBoxes();
    EXPECT_EQ(shownBoxes, std::vector<std::string>{}) << "a box an earlier test queued is shown";

    // The queue still takes and shows the boxes asked for after the reset.
    CampaignView.ShowMessageBox("The save cannot be written.", "Velmora Tarn");
    ShowQueuedCampaignBoxes();
    EXPECT_EQ(shownBoxes, std::vector<std::string>{"The save cannot be written."});
}

} // namespace
