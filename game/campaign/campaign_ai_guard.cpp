/*
 * Writes reported faults to standard error and, when the Windowed hook says so, shows them in a
 * message box. The set of shown texts keeps a repeated one from opening a second box.
 */
#include "game/campaign/campaign_ai_guard.h"

#include "game/campaign/campaign_seams.h"

#include <cstdio>
#include <set>

namespace {

bool NotWindowed() {
    return false;
}
void NoCursor(bool) {}

constexpr TCampaignAIReport DefaultReport{NotWindowed, NoCursor};

// Texts already shown in a box: a fault that repeats every frame shows its box once.
std::set<std::string> shownTexts;

} // namespace

TCampaignAIReport CampaignAIReport = DefaultReport;

void ReportCampaignAIFault(const std::string& text, std::string_view what) {
    // The view need not end in a null character, hence the explicit length.
    std::fprintf(stderr, "Main AI Error: %s: %.*s\n", text.c_str(), static_cast<int>(what.size()),
                 what.data());
    // Windowed is asked first, so a text reported without a box is not recorded and can still get
    // its box later.
    if (!CampaignAIReport.Windowed() || !shownTexts.insert(text).second)
        return;
    CampaignAIReport.ShowCursor(true);
    CampaignView.ShowMessageBox(text, "Main AI Error");
    CampaignAIReport.ShowCursor(false);
}

void ResetCampaignAIGuard() {
    CampaignAIReport = DefaultReport;
    shownTexts.clear();
}
