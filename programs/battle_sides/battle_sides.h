// Seeded battle sides for battle_sim and for the battle's property tests, fuzz target and benchmarks.
// From a seed it fills two TBattleArmy blocks as the campaign's side preparation would (cells from the
// formation, one action a turn, lance charges, stances, the belt) with varied units: swordsmen with
// shields, spearmen, pikemen, lancers on horses, maces, dagger pairs, archers and casters. Every unit is
// made by the real unit rules (CreateUnitFromTemplate) from unit types and items written in code, so it
// carries real weapons (its weapon kind, items, horse and spare weapon); it also picks the arena, the
// time of day and sometimes an assault. With content loaded from a game folder the units can also be the
// content's own unit types, made the same way.
#pragma once

#include "game/battle/battle_state.h"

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
    TArenaKind Arena = TArenaKind::Plain;
    uint8_t DayKind = 0;
    bool Assault = false;
    TAssaultParameters Siege; // the assault of side 1 on side 2's building when Assault is set
    // What StartBattle takes for these sides: the assault, the ghost type and the battle shield of the
    // in-code content (none for units of the loaded content), and the armies' labels in reports, which
    // the campaign gives armies without scenario texts.
    TBattleInputs Inputs;
};

// The field armies the seeded owners are numbered among (1..SeededFieldArmies); garrison owners follow.
inline constexpr int32_t SeededFieldArmies = 20;

// Writes the unit types, items, spells, potions, bonus values, weapon kinds and the ghost type the sides
// use into the content tables (replacing what was there).
void InstallBattleSideContent();

// A new setup from the seed. The shared random generator is reseeded from it (the unit rules draw a
// lancer's hand weapon from it), so a seed always gives the same sides.
std::unique_ptr<TBattleSetup> BuildBattleSides(uint32_t seed, const TBattleSideOptions& options = {});

// CRC-32 of both settled sides and the turn count: the digest of a finished battle.
uint32_t BattleDigest(const TBattleArmy& side1, const TBattleArmy& side2, int32_t curTurn);
