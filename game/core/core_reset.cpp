/*
 * Resets the shared state of the game core for tests or a restart by calling eight module resets
 * one after another, graphics first and bonus tables last.
 */
#include "game/core/core_reset.h"

#include "game/core/bonus_spells.h"
#include "game/core/campaign_services.h"
#include "game/core/content_graphics.h"
#include "game/core/content_module.h"
#include "game/core/content_paths.h"
#include "game/core/game_texts.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"

void ResetGameCoreLibrary() {
    ResetContentGraphics();
    ResetCampaignServices();
    ResetGameTexts();
    ResetContentPaths();
    ResetUnitTypeTables();
    ResetContentModule();
    ResetItemTables();
    ResetBonusSpellTables();
}
