// The operations that change a battle unit's standing outside the arithmetic of a blow: health changes
// with wounds, deaths and the side's bookkeeping; the weapon switch of a unit that loses its horse; fear,
// command and cohesion from the neighbours; and the experience credit of hits and heals.
#pragma once

#include "game/battle/battle_state.h"

#include <cstdint>

// Step results: the action code of the step that shows what a change did to the unit.
enum TStepResult : uint8_t {
    stOther = 0,
    stQuietSwitch = 1, // the weapon switch at the start of a battle
    stHit = 22,
    stFriendlySpell = 25,
    stHostileSpell = 26,
    stPutOut = 27,
    stDismounted = 36,
    stDismountedPutOut = 37,
    stPutOutStatue = 48,
    stPutOutStatueHorse = 49,
};
static_assert(stQuietSwitch == +acPass && stHit == +acDefense && stFriendlySpell == +acBlessed &&
              stHostileSpell == +acCursed && stPutOut == +acDie && stDismounted == +acHorseFall &&
              stDismountedPutOut == +acHorseDie && stPutOutStatue == +acDieGhost &&
              stPutOutStatueHorse == +acDieGhostHorse);

// Applies a health change of delta caused by the source unit (0: none) with the step code of the change;
// returns the step result.
uint8_t ChangeUnitHealth(TBattleState& state, int32_t army, int32_t unit, int32_t delta, uint8_t code,
                         int32_t sourceArmy, int32_t sourceUnit);
// Puts a unit out of the battle as a fatal health change does: health 0, its outcome (with the wound of
// the fall), its side's living units, its cell and the end of the battle; sourceArmy above 0 counts a kill.
void PutOutOfBattle(TBattleState& state, int32_t army, int32_t unit, int32_t sourceArmy);
// 27, or for ArmorKind 168 48 (49 while mounted).
uint8_t DeathResult(const TBattleState& state, int32_t army, int32_t unit);
// Swaps the weapons and puts the horse away. Code stQuietSwitch is the quiet switch at the start of a battle;
// any other code is a dismounting by a blow of that step code. A living unit whose fall reaches its wound
// limit is put out of the battle (PutOutOfBattle) unless leaveField is false, which only the stats
// recomputation's look at a fall uses: it puts the unit back as it was.
uint8_t SwitchWeapon(TBattleState& state, int32_t army, int32_t unit, uint8_t code, bool leaveField = true);
// Recomputes the unit's fear, command and cohesion from its six neighbours.
void UpdateFear(TBattleState& state, int32_t army, int32_t unit);
// After a unit of the army moved: the unit, or every unit of an army led by a living tCohesion unit.
void UpdateFearAround(TBattleState& state, int32_t army, int32_t unit);
// Books the experience that a change of amount by the source on the target earns.
void ExperienceCredit(TBattleState& state, int32_t sourceArmy, int32_t sourceUnit, int32_t amount,
                      int32_t targetUnit, int32_t targetArmy);
