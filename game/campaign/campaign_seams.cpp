/*
 * Gives the campaign's calls to the map view and menus a default target, so they can go through
 * CampaignView before a program installs its own procedures. Most defaults do nothing; the
 * scenario text lookup and the random seeding do real work.
 */
#include "game/campaign/campaign_seams.h"

#include "engine/file_utils.h"
#include "engine/game_clock.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/army_rules.h"
#include "game/core/content_paths.h"
#include "game/core/unit_rules.h"
#include "game/core/unit_types.h"

#include <cstring>

namespace {

void NoResize(const TMapSceneObjectCounts&) {}
void NoLog() {}
bool NotRunning() {
    return false;
}
void NoBox(std::string_view, std::string_view) {}
void NoArmy(int32_t) {}
void NoStep() {}

constexpr TCampaignView DefaultView{
    NoResize, FindScenarioTextFile, NoLog, NotRunning, NoBox, NoArmy, NoArmy, NoArmy, NoStep, RandomizeSeed};

} // namespace

TCampaignView CampaignView = DefaultView;

void ResetCampaignSeams() {
    CampaignView = DefaultView;
    CampaignDifficulty = CurrentDifficulty;
}

std::string FindScenarioTextFile(std::string_view scenarioPath) {
    const uint8_t languages[] = {CurrentLanguage, LangEng, MapStoryHeader.TextLanguage};
    for (uint8_t language : languages) {
        // The header's language byte comes from scenario data, so a value beyond the code table is
        // skipped before it can index LanguageCodes.
        if (language >= LanguageCount)
            continue;
        std::string file = ChangeExtension(scenarioPath, LanguageCodes[language]);
        if (IsFilePresent(file))
            return file;
    }
    return {};
}
