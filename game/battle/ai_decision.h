// The battle AI's decision: what the unit whose turn it is does next (move, strike, shoot, cast, drink,
// take a stance, retreat, wait or pass), and for a player-controlled side the maps and the suggestion
// the battle screen shows. No randomness and no memory between calls beyond the battle state; every
// working map lives on the stack.
#pragma once

#include "game/battle/battle_state.h"

// Fills the action of action.Army / action.Unit (every other field zero on entry); true unless the code
// is 28. NextBattleStep calls it for the unit whose turn it is.
bool ChooseUnitAction(TBattleState& state, TBattleAction& action);

// The sub-deciders that ChooseUnitAction calls at fixed points; each leaves the action untouched when
// it decides nothing.
// Code 39 with Item = the belt index when a potion is worth drinking.
void ChooseBeltItem(TBattleState& state, TBattleAction& action);
// Code 38 with Stance = the index in the stance list when a stance is worth taking.
void ChooseStance(TBattleState& state, TBattleAction& action);
// Code 32 with TargetCell = RetreatCell, or code 28 as the mark of a retreat called off. The actor's
// reach map is changed in place (the ability rules read it afterwards); RetreatCell is written whenever
// a retreat cell is found.
void ChooseRetreat(TBattleState& state, TBattleAction& action, TIntCellMap& reachMap);
// A caster's choice of ability and cell (step 9 of the decision encodes it), or code 38 / 39 itself, or
// a finished move towards a target that needs the caster next to it. reachMap is the actor's reach map
// as the retreat rule left it, cutMap its copy cut to the shortest ways to an enemy.
void ChooseAbility(TBattleState& state, TBattleAction& action, const TIntCellMap& reachMap,
                   const TIntCellMap& cutMap);
