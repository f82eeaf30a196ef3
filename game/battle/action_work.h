// Inside action execution: the working values of one ExecuteAction call, shared by the action itself
// (action_execution.cpp) and the end of the unit's action (end_of_action.cpp).
#pragma once

#include "game/battle/action_steps.h"
#include "game/battle/battle_state.h"

#include <cstdint>

struct TActionRun {
    TBattleState& State;
    TBattleAction Action;
    TActionList& List;
    uint8_t M = 0;     // the step code, rewritten by each ResolveAction
    uint8_t First = 0; // the action's first step code
    int32_t G = 0;     // the damage total of the action's hits
    bool J = false;    // a step put its unit out (27, 37)

    TPersonage& Actor() { return State.Unit(Action.Army, Action.Unit); }
};

// The change record of a step: ChangeScratch[index] while changes are tracked, else all zero.
const TUnitChange& StepChange(const TBattleState& state, int32_t index);

// Whether the action code uses up one of the unit's actions.
bool EndsAnAction(uint8_t code);

// The end of the action and, when the unit has no action left, of its turn, with the morale check.
void EndOfAction(TActionRun& run);

// The morale check after the actor's turn: may end the battle with the flight or surrender of the side
// facing the actor.
void MoraleCheck(TBattleState& state, int32_t actorSide);
