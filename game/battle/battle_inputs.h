// What a battle takes from the campaign that starts it, handed to StartBattle and kept in the battle's
// state: the siege values of an assault, the unit types of summoned ghosts and the battle shield spell of
// the AI rules file, the difficulty, and the names by which reports and the battle dump call the two
// sides' armies. The campaign gathers them (CampaignBattleInputs, game/campaign/battle_inputs_campaign.h);
// a battle fought without a campaign (battle_sim, the battle's tests) fills its own, and the defaults are
// those of a campaign that has set nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// The hero's army: always army 0 (the campaign's headers give it from here).
inline constexpr int32_t PlayerArmyIndex = 0;

struct TAssaultParameters {
    int32_t Attacker = -12345;     // the army that assaults, -12345 when no assault is prepared
    int32_t LastAttacker = -12345; // kept after a computer battle
    uint16_t FireValue = 0;
    uint16_t WallValue = 0;
    uint8_t FortValue = 0;
};

struct TBattleInputs {
    // The assault's siege values (the campaign's AssaultParameters).
    TAssaultParameters Assault;
    // The unit type of the ghost that a caster of school n (1..8) summons is entry n - 1; 0 none.
    std::array<int32_t, 8> SummonGhostIndex{};
    // The spell that tFerrumShield puts on a unit at the start of a battle (Options_AI.ini MainAI).
    int32_t BattleShield = 0;
    // The chosen difficulty, 1..4.
    int32_t Difficulty = 2;
    // The labels of armies in reports ("#0 Hero army", "#3 Name"): side 1's owner, side 2's owner, and
    // the label of no army.
    std::string SideLogNames[2];
    std::string NoArmyLogName = "no army";
    // The display names the battle dump is named after: side 1's army, and side 2's army or, for a
    // garrison, its building.
    std::u16string DumpTitles[2];
};

// The label of an army in reports from its number and name in the content language: "#0 Hero army" for
// the hero's, "no army" for a negative number, otherwise "#" number, a space and the name.
std::string ArmyLogLabel(int32_t army, const std::string& name);
