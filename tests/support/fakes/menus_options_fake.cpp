// A weak stand-in for the menus' CascadeBattle option; a real definition linked into the same program
// takes its place. Tests set it directly.
#include "game/battle/menus_seam.h"

__attribute__((weak)) uint8_t CascadeBattleOption = 0;
