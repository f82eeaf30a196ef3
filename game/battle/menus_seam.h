// What the battle reads of the menus' options: the CascadeBattle switch of the options screen. The
// variable belongs to the options module of the menus; it is declared here as that module defines it.
#pragma once

#include <cstdint>

// 1: a blocking visual event keeps the battle busy until its own end; 0: for the state's BlockPause.
extern uint8_t CascadeBattleOption;
