// Arrival, encounters and capture: what an army ran into after a move (other armies close by, a building
// it entered), the battles a computer army fights over them at once, the capture of buildings by force
// and by the influence of nearby hostile castles, and the siege values of an assault (AssaultParameters,
// which a battle takes among its inputs, game/battle/battle_inputs.h).
#pragma once

#include "game/battle/battle_inputs.h"

#include <cstdint>

// The siege values of the assault being prepared or fought.
extern TAssaultParameters AssaultParameters;

// AssaultParameters back to no assault: every value 0, both attackers -12345.
void ResetAssaultParameters();
// Fills AssaultParameters for an assault of army a on building b: the building's values, the fire of its
// garrison and of the stationary hostile field armies inside it.
void SetAssaultParameters(int32_t attacker, int32_t building);
// Adds the fire of an active army's units to AssaultParameters.FireValue (wrapping at 16 bits): a fighter
// with pGuard adds AttackBlow / 3, a shooter its AttackShot.
void AddSiegePower(int32_t army);

// What an army ran into after a move (code 5 is never given).
enum class TArmyArrival : int32_t {
    Nothing = 0,
    Met = 1,      // the army is hidden, or a non-hostile meeting
    MetAgain = 2, // a non-hostile meeting of armies that met lately (both re-plan)
    HostileArmy = 3,
    FortifiedBuilding = 4, // a fortified hostile or ownerless building (AssaultParameters set)
    HostileBuilding = 6,   // a hostile or ownerless building with opponents queued
    EmptyBuilding = 7,     // such a building without opponents: taken at once
    OwnedBuilding = 8,     // a non-hostile owned building
};

// What the army ran into after a move; fills EncounterQueue (armies by number, a building as -b).
TArmyArrival CheckArmyArrival(int32_t army);
// Fights the queued encounters of a computer army at once; takes the building of the first entry when
// every battle there was won.
void ResolveArmyEncounters(int32_t army);
// Gives the building (0: the army's own Building) to the army; source is the building whose influence took
// it (0 by force).
void CaptureBuilding(int32_t army, int32_t building, int32_t source);
// The hourly capture of villages by the influence of nearby hostile castles.
void ApplyBuildingInfluence();
