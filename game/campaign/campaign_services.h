// The campaign as the unit rules see it (game/core's TCampaignServices): personalization settings and
// lists, the random helpers, armies, buildings, the clock, the gold samples and the rule settings.
#pragma once

#include <cstdint>

// The personalization switch of the difficulty screen, kept in saved games.
extern bool PersonalizationOn;

// The difficulty level 1..4 whose row of the AI rules the prices read: the level in force, Difficulty
// (saved_game.h), which the difficulty setter, the console and loaded games write; it starts at level 2.
int32_t CampaignDifficulty();
int32_t InitialDifficulty();

// Installs the campaign's implementation unless another one (a test's fake) is installed.
void InstallCampaignServices();
// The personalization switch off, as at the start.
void ResetCampaignServiceSettings();
