// Starting a battle: two sides placed on the hex field with the start rules (weapons the terrain
// forbids, the battle shield, the initiative of attacking fighters and defending shooters, fear, the
// pre-battle fire of an assault), the battle dump, and one whole run of the battle with the battle AI on
// both sides. For a battle shown to the player that run only measures the battle and the state is then
// restored; for a battle between computer armies (mode 2) it is the battle itself.
//
// A run that repeats one actor 50 times (freeze) or fails is reported through a replaceable reporter,
// shown only when the game runs in a window.
#pragma once

#include "game/battle/battle_state.h"

#include <cstdint>
#include <string>

// Shows the text in a message box with the caption (and the system cursor while it is open).
using TBattleReportProc = void (*)(const std::string& text, const std::string& caption);

// Installs the reporter and whether the main window is windowed (nullptr: nothing is shown).
void SetBattleReporter(TBattleReportProc proc, bool windowed);

// Fills the state from copies of the two sides and what the campaign hands in, and runs the battle
// once; mode is a TBattleMode.
void StartBattle(TBattleState& state, const TBattleArmy& side1, const TBattleArmy& side2,
                 TArenaKind arenaKind, uint8_t dayKind, uint8_t mode, const TBattleInputs& inputs);

// The pre-battle fire of an assault on the placed units: side attacker (1 or 2) storms the walls (wall
// value, fire value of the state's assault inputs), its ranged units then fire on the defenders.
void ApplyAssaultFire(TBattleState& state, int32_t attacker);

// How a run of a battle ended: over, one actor chosen 50 times in a row (freeze), or a fault.
enum class TRunEnd { Over, Freeze, Error };
// Fights the battle with the battle AI until it is over, frozen or failed, putting every step on the
// timeline with duration 0; the last actor is left in side and slot.
TRunEnd RunBattle(TBattleState& state, int32_t& side, int32_t& slot);
// Reports a run that froze or failed as the start's trial run is reported (windowed only).
void ReportBattleRun(const TBattleState& state, TRunEnd end, int32_t side, int32_t slot);
// The text of that report: how the run ended, the armies and the last actor.
std::string BattleRunReport(const TBattleState& state, TRunEnd end, int32_t side, int32_t slot);

// Test support: no reporter, not windowed.
void ResetBattleStart();
