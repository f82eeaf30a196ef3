/*
 * Returns the battle code's process-wide state, such as the reporter and the loaded rules, to its
 * defaults.
 */
#include "game/battle/battle_reset.h"

#include "game/battle/battle_rules.h"
#include "game/battle/battle_start.h"
#include "game/battle/battle_state.h"
#include "game/battle/menus_seam.h"

void ResetGameBattleLibrary() {
    ResetBattleMenuOptions();
    ResetBattleStart();
    ResetBattleRules();
    ResetBattleModule();
}
