// What the battle reads of its neighbours that battle_sim does not link: the options of the menus.
// battle_sim runs without an options screen, so this holds what a game without one holds: blocking
// events last their pause. The campaign's records (the AI rules file, the difficulty, the army counts, the
// siege values, the army labels, the army and building names) come from the campaign library.
#include "game/battle/menus_seam.h"

uint8_t CascadeBattleOption = 0;
