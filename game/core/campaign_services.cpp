#include "game/core/campaign_services.h"

namespace {

TCampaignServices* installed = nullptr;

} // namespace

TCampaignServices* CampaignServices() {
    return installed;
}

TCampaignServices* SetCampaignServices(TCampaignServices* services) {
    TCampaignServices* previous = installed;
    installed = services;
    return previous;
}

void ResetCampaignServices() {
    installed = nullptr;
}
