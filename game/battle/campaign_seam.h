// What the battle reads of the campaign: the siege values of an assault and the unit types of summoned
// ghosts. They belong to the campaign's encounter rules and AI rules file, which define them
// (game/campaign/assault_values.cpp, ai_rules.cpp); they are declared here with the widths the campaign
// gives them, and whatever links the battle links the campaign (game/battle/CMakeLists.txt).
#pragma once

#include <array>
#include <cstdint>

struct TAssaultParameters {
    int32_t Attacker = -12345;     // the army that assaults, -12345 when no assault is prepared
    int32_t LastAttacker = -12345; // kept after a computer battle
    uint16_t FireValue = 0;
    uint16_t WallValue = 0;
    uint8_t FortValue = 0;
};

extern TAssaultParameters AssaultParameters;

// The unit type of the ghost that a caster of school n (1..8) summons is entry n - 1; 0 none.
extern std::array<int32_t, 8> SummonGhostIndex;
