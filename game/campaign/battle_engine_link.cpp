// The battle engine as the campaign's battle procedures (kept apart so that programs which do not fight
// battles do not link the engine).
#include "game/battle/battle_results.h"
#include "game/battle/battle_start.h"
#include "game/campaign/battle_sides_campaign.h"

namespace {

void EngineStartBattle(TBattleState& state, const TBattleArmy& side1, const TBattleArmy& side2,
                       TArenaKind arenaKind, uint8_t dayKind, uint8_t mode) {
    StartBattle(state, side1, side2, arenaKind, dayKind, mode);
}

} // namespace

void UseBattleEngine() {
    CampaignBattle.StartBattle = EngineStartBattle;
    CampaignBattle.SettleBattleResults = SettleBattleResults;
}
