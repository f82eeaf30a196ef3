// The battle log's pending steps: each played step waits here until its line is due (800 ms after the
// step starts). Moves are never logged; entries are reused once written.
#pragma once

#include "game/battle/action_steps.h"

#include <cstdint>
#include <vector>

// A played step and the time its line is due (ms; 0 marks a free entry).
struct TPendingLogStep {
    TActionStep Step;
    int32_t Due = 0;
};

struct TBattleLog {
    std::vector<TPendingLogStep> Pending;
};
extern TBattleLog BattleLog;

// How long after its step starts a line is written.
inline constexpr int32_t BattleLogDelayMs = 800;

// Queues a copy of the step for its line at due (moves are dropped; the kinds whose line names no other
// unit lose their other unit). The first free entry is reused.
void AddPendingLogStep(const TActionStep& step, int32_t due);
// Writes the lines of the entries due at now (or earlier) and frees them.
void WriteDueLogLines(int32_t now);
// The log emptied when a battle's scene is prepared.
void ClearBattleLog();
