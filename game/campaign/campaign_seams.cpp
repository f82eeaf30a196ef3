#include "game/campaign/campaign_seams.h"

#include "engine/file_utils.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/content_paths.h"

namespace {

void NoResize(const TMapSceneObjectCounts&) {}
void NoLog() {}
bool NotRunning() {
    return false;
}
void NoBox(std::string_view, std::string_view) {}

constexpr TCampaignView DefaultView{NoResize, FindScenarioTextFile, NoLog, NotRunning, NoBox};

} // namespace

TCampaignView CampaignView = DefaultView;

void ResetCampaignSeams() {
    CampaignView = DefaultView;
}

std::string FindScenarioTextFile(std::string_view scenarioPath) {
    const uint8_t languages[] = {CurrentLanguage, LangEng, MapStoryHeader.TextLanguage};
    for (uint8_t language : languages) {
        if (language >= LanguageCount)
            continue;
        std::string file = ChangeExtension(scenarioPath, LanguageCodes[language]);
        if (IsFilePresent(file))
            return file;
    }
    return {};
}
