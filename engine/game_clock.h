// The pausable game clock, calendar time stamps and the shared random generator, all under ClockLock.
#pragma once

#include <cstdint>

// The system tick source: 32-bit milliseconds that wrap. Tests install a fake.
using TickSource = uint32_t (*)();
// nullptr restores the monotonic system clock. Returns the previous source.
TickSource SetTickSource(TickSource source);
uint32_t SystemTickCount();

// With update: the game time now (frozen while paused), remembered as the last value; without: the
// last value.
uint32_t GetGameTime(bool update = true);
void PauseGameTime();
void ResumeGameTime();
bool GameTimePaused();
// The start-up state: start offset 0, not paused, random seed 0.
void ResetGameClock();
// The system's sources again: the tick count as the tick source, the cycle counter as RandomSeedSource.
void ResetTickSource();

// Milliseconds since 2000-01-01 on a calendar of 31-day months and 372-day years.
using TTimeStamp = int64_t;

struct TTimeStampParts {
    int32_t Year = 2000;
    int32_t Month = 1;
    int32_t Day = 1;
    int32_t Hour = 0;
    int32_t Minute = 0;
    int32_t Second = 0;
    int32_t Millisecond = 0;
};

TTimeStamp EncodeTimeStamp(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                           int32_t second, int32_t millisecond);
TTimeStampParts DecodeTimeStamp(TTimeStamp stamp);

// Seeds the random numbers from RandomSeedSource: the processor's cycle counter unless a caller (a
// scripted test that must replay the same game) put another source there.
void RandomizeSeed();
extern uint32_t (*RandomSeedSource)();
// 0 to 1 inclusive in steps of 0.0001.
float RandomFloat();
// 0 <= result < abs(n); 0 for n = 0 (the seed still advances).
int32_t RandomInt(int32_t n);
uint32_t GetRandomSeed();
void SetRandomSeed(uint32_t seed);
