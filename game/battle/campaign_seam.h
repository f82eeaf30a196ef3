// What the battle reads of the campaign: the siege values of an assault. The record belongs to the
// campaign's encounter rules; its fields are declared here with the widths the campaign gives them.
#pragma once

#include <cstdint>

struct TAssaultParameters {
    int32_t Attacker = -12345;     // the army that assaults, -12345 when no assault is prepared
    int32_t LastAttacker = -12345; // kept after a computer battle
    uint16_t FireValue = 0;
    uint16_t WallValue = 0;
    uint8_t FortValue = 0;
};

extern TAssaultParameters AssaultParameters;
