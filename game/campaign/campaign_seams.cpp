#include "game/campaign/campaign_seams.h"

namespace {

int32_t NoBonus(std::string_view) {
    return 0;
}

void NoResize(const TMapSceneObjectCounts&) {}
std::string NoTextFile(std::string_view) {
    return {};
}
void NoLog() {}
bool NotRunning() {
    return false;
}
void NoBox(std::string_view, std::string_view) {}

constexpr TCampaignContent DefaultContent{NoBonus};
constexpr TCampaignView DefaultView{NoResize, NoTextFile, NoLog, NotRunning, NoBox};

} // namespace

TCampaignContent CampaignContent = DefaultContent;
TCampaignView CampaignView = DefaultView;

void ResetCampaignSeams() {
    CampaignContent = DefaultContent;
    CampaignView = DefaultView;
}
