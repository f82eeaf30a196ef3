// What the battle asks of the menus' options. The battle rules sit below the menus, and battle_sim and
// campaign_sim fight battles without them, so the option is a replaceable procedure that the menus fill
// (InstallGameOptions); its inert default answers as a game without an options screen: the switch is off.
#pragma once

#include <cstdint>

struct TBattleMenuOptions {
    // The CascadeBattle switch of the options screen: 1, a blocking visual event keeps the battle busy
    // until its own end; 0, for the state's BlockPause.
    uint8_t (*CascadeBattle)() = []() -> uint8_t { return 0; };
};
extern TBattleMenuOptions BattleMenuOptions;

// The switch through the installed procedure.
uint8_t CascadeBattleSetting();
// The inert procedure again, as at the start.
void ResetBattleMenuOptions();
