// The battle place: which arena kind a battle at a map cell gets and which place features (roads,
// castles, villages, ships, a bridge) its arena shows, read from the landscape classes and the buildings
// around the cell. Changes no campaign state.
#pragma once

#include "game/battle/battle_state.h"
#include "game/campaign/map_cells.h"

#include <cstdint>

// Feature bits of BattlePlace.Features.
enum : uint16_t {
    pfRoad = 1u << 0,
    pfCastle = 1u << 2,
    pfVillage = 1u << 3,
    pfMill = 1u << 4,
    pfHouse = 1u << 5,
    pfTavern = 1u << 6,
    pfRuins = 1u << 7,
    pfChurch = 1u << 10,
    pfBridge = 1u << 11,
    pfKogg = 1u << 12,
    pfGalere = 1u << 13,
    pfIsland = 1u << 14,
};

struct BattlePlace {
    TArenaKind Kind = TArenaKind::None; // Plain..Swamp or Lake
    uint16_t Features = 0;
};

// The place of a battle at map cell (x, z).
BattlePlace FindBattlePlace(int32_t x, int32_t z);
