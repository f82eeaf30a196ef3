// What the campaign hands a battle at its start (TBattleInputs, game/battle/battle_inputs.h): the siege
// values of the assault, the ghosts' unit types and the battle shield of the AI rules file, the difficulty,
// and the names of the two sides' armies for reports and the battle dump.
#pragma once

#include "game/battle/battle_state.h"

#include <cstdint>
#include <string>

// The inputs of a battle between the two sides as the campaign stands now.
TBattleInputs CampaignBattleInputs(const TBattleArmy& side1, const TBattleArmy& side2);

// The title of a field army's entry (army 0..MapArmyCount) and of a building's entry of the scenario
// texts; empty when there is none.
std::u16string MapArmyTitle(int32_t army);
std::u16string MapBuildingTitle(int32_t building);
