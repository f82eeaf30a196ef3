// What the battle reads of the campaign under the battle's own names (game/battle/battle_start_seam.h)
// that the campaign does not define elsewhere: the titles of the scenario texts of armies and buildings.
#include "game/battle/battle_start_seam.h"
#include "game/campaign/scenario_tables.h"

std::u16string MapArmyTitle(int32_t army) {
    return army >= 1 && army <= MapArmyTexts.Count ? MapArmyTexts[army].Title : std::u16string();
}

std::u16string MapBuildingTitle(int32_t building) {
    return building >= 1 && building <= MapBuildingTexts.Count ? MapBuildingTexts[building].Title
                                                               : std::u16string();
}
