// The hero's contacts on the map: the enemies queued in PendingArmies (game/shell/frame_tick.h) turned
// into battles one at a time, the battle sides prepared for the assault window and the battle loading,
// the choice between a plain battle and an assault, the capture of empty buildings, the test of an arrival
// at a building and the stop of the hero's army. SavedAssaultParameters and HeroContactAtBuilding are
// kept with the army loop (map_army_loop.h), which fills them.
#pragma once

#include "game/battle/battle_state.h"

#include <array>
#include <cstdint>

// The army the hero fights next (for a building, its garrison army); 0 none.
extern int32_t EnemyArmyIndex;
// Side 1 the hero's army, side 2 the enemy (read by the assault window).
extern std::array<TBattleArmy, 2> BattleSetupArmies;

// Sets up the fight with the first live entry of PendingArmies and switches the screen; true when a fight
// was set up. Empty buildings met on the way are captured.
bool CheckHeroContacts();
// What the hero meets at the building he walked to: nothing, a building whose window may open, or a
// defended hostile building.
enum class TBuildingArrival : int32_t {
    None = 0,
    OpenWindow = 1,
    Defended = 2,
};
// True with what he meets there, false (and None) for neither.
bool CheckHeroAtBuilding(int32_t building, TBuildingArrival& arrival);
// Stops the hero's army on its current cell; requestPick holds the map and asks for a new picking
// snapshot, else the view settles.
void StopHeroArmy(bool requestPick);

void ResetHeroContacts();
