// The link of the battle screens that a neighbour which does not link them reaches.
#include "game/battleview/battle_view.h"

#include "game/mapview/battle_windows_links.h"

void InstallBattleViewLinks() {
    // The assault window hands the place of the coming battle to the battle loading.
    BattleWindowLinks.SetBattlePlace = [](struct BattlePlace place) { ::BattlePlace = place; };
}
