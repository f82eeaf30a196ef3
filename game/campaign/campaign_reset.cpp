/*
 * Returns the campaign modules to their starting state by calling their reset procedures one after
 * another. It keeps no state of its own, so a module's globals are restored only as far as its own
 * reset covers them.
 */
#include "game/campaign/campaign_reset.h"

#include "game/campaign/ai_rules.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/battle_sides_campaign.h"
#include "game/campaign/building_shops.h"
#include "game/campaign/campaign_ai_guard.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/encounters.h"
#include "game/campaign/hero_transfer.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/scenario_tables.h"
#include "game/campaign/story_events.h"

void ResetGameCampaignLibrary() {
    ResetCampaignServiceSettings();
    ResetCampaignSetup();
    ResetScenarioModule();
    ResetAIOptions();
    ResetSavedGame();
    ResetHeroTransfer();
    ResetCampaignState();
    ResetStoryEvents();
    ResetMapViewLink();
    // The map's cells given back (the screens' map grid, reset before, no longer points into them).
    FreeMapCells();
    ResetBuildingShops();
    ResetBattleSidesCampaign();
    ResetCampaignClock();
    ResetAssaultParameters();
    ResetArmyMovement();
    ResetCampaignAIGuard();
    // This comes last, so an earlier reset that calls through CampaignView still reaches the
    // installed procedures rather than the defaults.
    ResetCampaignSeams();
}
