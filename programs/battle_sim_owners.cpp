// What the battle reads of its neighbours that battle_sim does not link: the options of the menus and
// the scenario's army and building names. battle_sim runs without a scenario or an options screen, so
// these hold what a game without them holds: blocking events last their pause, and no army or building
// has a name. The campaign's own records (the AI rules file, the difficulty, the army counts, the siege
// values, the army labels) come from the campaign library.
#include "game/battle/battle_start_seam.h"
#include "game/battle/menus_seam.h"

uint8_t CascadeBattleOption = 0;

// The battle's view of the hero's army number (the campaign keeps it as a constant of its own).
int32_t PlayerArmyIndex = 0;

std::u16string MapArmyTitle(int32_t) {
    return {};
}

std::u16string MapBuildingTitle(int32_t) {
    return {};
}
