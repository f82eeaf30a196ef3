// The queries through which every battle rule reads units: a parameter, a bonus, the health, the value
// of a spell's effect, the mana cost of an ability; and the snapshot a rule takes before a change.
//
// While RecalcUnitStats has computed one unit under an ability, the state names it in ActingArmy /
// ActingUnit and the queries read its working copies.
#pragma once

#include "game/battle/battle_state.h"

#include <cstdint>

// Parameter 1..8 of the unit (the active copy for the acting unit); 0 is the attack parameter by
// MainAction: AttackBlow for 4, AttackShot for 13, MagicPower for 16, else 0.
int32_t GetUnitParam(const TBattleState& state, int32_t army, int32_t unit, int32_t parameter);
// Membership in ActiveBonuses for the acting unit, in BonusSet otherwise; 208 and above never.
bool UnitHasBonus(const TBattleState& state, int32_t army, int32_t unit, uint8_t bonus);
// WorkingHealth of any unit while a unit is acting, otherwise CurHits.
int32_t GetUnitHealth(const TBattleState& state, int32_t army, int32_t unit);

// The change that effect 1..3 of the spell would make to the target's parameter, with the caster's
// power and the slot value (a percent); defenceSelector 6 makes eDefenseAll act on Defense.
int32_t SpellEffectValue(const TBattleState& state, int32_t spell, int32_t effect, int32_t power,
                         int32_t slotValue, int32_t targetArmy, int32_t targetUnit, int32_t defenceSelector);

// The same for an explicit parameter 0..8 of the target (0: the effect acts on no parameter, P = 0).
int32_t SpellEffectValueFor(const TBattleState& state, int32_t spell, int32_t effect, int32_t power,
                            int32_t slotValue, int32_t targetArmy, int32_t targetUnit, int32_t parameter);

// The mana that spell book place 1..7 costs against the target (target army 0: none).
int32_t GetManaCost(const TBattleState& state, int32_t army, int32_t unit, int32_t slot, int32_t targetArmy,
                    int32_t targetUnit);
// The place holds a spell and its cost does not exceed the unit's mana.
bool CanUseAbility(const TBattleState& state, int32_t army, int32_t unit, int32_t slot, int32_t targetArmy,
                   int32_t targetUnit);

void TakeUnitSnapshot(const TBattleState& state, int32_t army, int32_t unit, TUnitSnapshot& snapshot);
void MakeUnitChange(const TBattleState& state, const TUnitSnapshot& snapshot, int32_t army, int32_t unit,
                    TUnitChange& change);
// Values 208 and above are ignored.
void AddSnapshotBonus(TUnitSnapshot& snapshot, uint8_t bonus);
// Into the first free extra entry; nothing when all five are used.
void AddSnapshotEntry(TUnitSnapshot& snapshot, int32_t value);
