// The thread's sleep, shaped after the system's Sleep: the message loop's idle waits, the renderer's
// waits after a failed call or a lost device, the launcher's hand-off and update polls. Every sleep is
// tallied (how many, how many milliseconds asked), and tests that step through those waits switch the
// waiting off: the sleeps are then tallied and return at once. The game and the launcher always wait.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

namespace win32 {

// Suspends the calling thread for the milliseconds (none for 0), unless waiting is switched off.
void Sleep(DWORD milliseconds);

struct TSleepTally {
    uint64_t Count = 0;
    uint64_t Milliseconds = 0;
};
// The sleeps since the start or the last reset, of every thread.
TSleepTally SleepTally();
// Whether Sleep waits (the start: yes).
void SetSleepWaits(bool waits);
bool SleepWaits();

// Test support: waiting on, the tally zero.
void ResetSleep();

} // namespace win32
