// What the campaign hands a battle at its start, gathered from its records.
#include "game/campaign/battle_inputs_campaign.h"

#include "game/campaign/ai_rules.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/encounters.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/scenario_tables.h"

std::u16string MapArmyTitle(int32_t army) {
    return army >= 1 && army <= MapArmyTexts.Count ? MapArmyTexts[army].Title : std::u16string();
}

std::u16string MapBuildingTitle(int32_t building) {
    return building >= 1 && building <= MapBuildingTexts.Count ? MapBuildingTexts[building].Title
                                                               : std::u16string();
}

TBattleInputs CampaignBattleInputs(const TBattleArmy& side1, const TBattleArmy& side2) {
    TBattleInputs in;
    in.Assault = AssaultParameters;
    in.SummonGhostIndex = SummonGhostIndex;
    in.BattleShield = MisticBattleShield;
    in.Difficulty = Difficulty;
    in.SideLogNames[0] = GetArmyLogName(side1.Owner);
    in.SideLogNames[1] = GetArmyLogName(side2.Owner);
    in.NoArmyLogName = GetArmyLogName(-1);
    // Side 2 may be a building's garrison (an owner above MapArmyCount): the dump takes its building's name.
    in.DumpTitles[0] = MapArmyTitle(side1.Owner);
    in.DumpTitles[1] =
        side2.Owner > MapArmyCount ? MapBuildingTitle(side2.Owner - MapArmyCount) : MapArmyTitle(side2.Owner);
    return in;
}
