// The campaign as the unit rules see it (game/core's TCampaignServices): personalization settings and
// lists, the random helpers, army units and item bags.
#pragma once

// The personalization switch of the difficulty screen, kept in saved games.
extern bool PersonalizationOn;

// Installs the campaign's implementation unless another one (a test's fake) is installed.
void InstallCampaignServices();
