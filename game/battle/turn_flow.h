// The turn flow of a battle: who acts next, the start of a new turn and the end of the battle by turns.
// NextBattleStep asks the battle AI for the action through a replaceable chooser, so the rules run and
// are tested with scripted choosers. The turn order is the battle's own ActorOrderScore.
#pragma once

#include "game/battle/battle_state.h"

#include <cstdint>

// Chooses (or, for a player-controlled side, proposes) the action of action.Army / action.Unit; true
// when it filled an action. The battle AI installs its ChooseUnitAction here.
using TActionChooser = bool (*)(TBattleState& state, TBattleAction& action);

// Install a chooser (nullptr: none; the action then keeps only its actor). Returns the previous one. The
// battle AI's ChooseUnitAction is installed from the start.
TActionChooser SetActionChooser(TActionChooser chooser);

// Decides whose action comes next and fills the action; true when the caller should carry it out now
// (codes other than 28 "no action" and 30 "not now").
bool NextBattleStep(TBattleState& state, TBattleAction& action);
// Begins the next turn: CurTurn + 1, turn damage booked, every living unit's actions refilled; returns
// BattleOver (a side without living units, or CurTurn reaching BattleEndTurn).
bool StartNewTurn(TBattleState& state);

// Test support: the battle AI's chooser.
void ResetTurnFlow();
