// Arrival, encounters and capture: what an army ran into after a move (other armies close by, a building
// it entered), the battles a computer army fights over them at once, the capture of buildings by force
// and by the influence of nearby hostile castles, and the siege values of an assault (AssaultParameters,
// declared with the battle's seam in game/battle/campaign_seam.h).
#pragma once

#include <cstdint>

// AssaultParameters back to no assault: every value 0, both attackers -12345.
void ResetAssaultParameters();
// Fills AssaultParameters for an assault of army a on building b: the building's values, the fire of its
// garrison and of the stationary hostile field armies inside it.
void SetAssaultParameters(int32_t attacker, int32_t building);
// Adds the fire of an active army's units to AssaultParameters.FireValue (wrapping at 16 bits): a fighter
// with pGuard adds AttackBlow / 3, a shooter its AttackShot.
void AddSiegePower(int32_t army);
