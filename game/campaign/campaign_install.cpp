/*
 * Hands the installation over to InstallCampaignServices and does nothing more.
 */
#include "game/campaign/campaign_install.h"

#include "game/campaign/campaign_services.h"

void InstallCampaignRoutines() {
    InstallCampaignServices();
}
