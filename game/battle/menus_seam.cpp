/*
 * Keeps the battle menu options in one global, with reset to defaults.
 */
#include "game/battle/menus_seam.h"

TBattleMenuOptions BattleMenuOptions;

uint8_t CascadeBattleSetting() {
    return BattleMenuOptions.CascadeBattle();
}

void ResetBattleMenuOptions() {
    BattleMenuOptions = TBattleMenuOptions{};
}
