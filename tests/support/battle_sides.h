// Seeded battle sides for the battle's property tests, fuzz target, benchmarks and the battle simulator
// (no GoogleTest inside). From a seed it fills two TBattleArmy blocks as the campaign's side preparation
// would (cells from the formation, one action a turn, lance charges, stances, the belt) with varied
// melee, ranged and caster units over content written in code, and picks the arena, the time of day and
// sometimes an assault. With content loaded from a game folder the units can also be the content's own
// unit types.
#pragma once

#include "game/battle/battle_state.h"
#include "game/battle/campaign_seam.h"

#include <cstdint>
#include <memory>

struct TBattleSideOptions {
    int32_t Units = 0;   // units a side, 1..12; 0 picks 1..12 by the seed
    bool Casters = true; // casters (spells, summons, heals) among the units
    // Units of the loaded content's unit types (UnitTypes) instead of the in-code kinds; a side without a
    // fighting type stays empty.
    bool FromContent = false;
};

struct TBattleSetup {
    TBattleArmy Side1 = {};
    TBattleArmy Side2 = {};
    TArenaKind Arena = 1;
    uint8_t DayKind = 0;
    bool Assault = false;
    TAssaultParameters Siege; // the assault of side 1 on side 2's building when Assault is set
};

// Writes the spells, potions, bonus values, ghost types and the battle shield spell the sides use into
// the content tables (replacing what was there).
void InstallBattleSideContent();

// A new setup from the seed.
std::unique_ptr<TBattleSetup> BuildBattleSides(uint32_t seed, const TBattleSideOptions& options = {});

// CRC-32 of both settled sides and the turn count: the digest of a finished battle.
uint32_t BattleDigest(const TBattleArmy& side1, const TBattleArmy& side2, int32_t curTurn);
