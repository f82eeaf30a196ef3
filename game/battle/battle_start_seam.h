// What starting and settling a battle read of the campaign: the battle shield spell of the AI rules file,
// the difficulty, the number of field armies and the hero's army, the labels of armies for reports and
// the army and building names of the scenario texts. They are declared here with the widths their owners
// give them and defined by the campaign (ai_rules.cpp, saved_game_write.cpp, campaign_state.cpp,
// army_summary.cpp, battle_campaign_values.cpp), which whatever links the battle links
// (game/battle/CMakeLists.txt).
#pragma once

#include <cstdint>
#include <string>

// The spell that tFerrumShield puts on a unit at the start of a battle (Options_AI.ini MainAI).
extern int32_t MisticBattleShield;
// The chosen difficulty, 1..4.
extern int32_t Difficulty;
// Field armies 1..MapArmyCount; garrison armies follow them.
extern int32_t MapArmyCount;
// The hero's army: always army 0 (the campaign's headers give it from here).
inline constexpr int32_t PlayerArmyIndex = 0;

// The label of an army in reports ("#0 Hero army", "#3 Name", "no army").
std::string GetArmyLogName(int32_t army);
// The title of a field army's entry (army 0..MapArmyCount) and of a building's entry of the scenario
// texts; empty when there is none.
std::u16string MapArmyTitle(int32_t army);
std::u16string MapBuildingTitle(int32_t building);
