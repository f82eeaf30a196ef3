/*
 * Holds one borrowed pointer to the current table; the setter hands back the old one so that
 * callers can restore it.
 */
#include "game/core/campaign_services.h"

namespace {

const TCampaignServices* installed = nullptr;

} // namespace

const TCampaignServices* CampaignServices() {
    return installed;
}

const TCampaignServices* SetCampaignServices(const TCampaignServices* services) {
    const TCampaignServices* previous = installed;
    installed = services;
    return previous;
}

void ResetCampaignServices() {
    installed = nullptr;
}
