#include "game/battle/menus_seam.h"

TBattleMenuOptions BattleMenuOptions;

uint8_t CascadeBattleSetting() {
    return BattleMenuOptions.CascadeBattle != nullptr ? BattleMenuOptions.CascadeBattle() : 0;
}

void ResetBattleMenuOptions() {
    BattleMenuOptions = TBattleMenuOptions{};
}
