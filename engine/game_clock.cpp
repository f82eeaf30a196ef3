/*
 * Derives a pausable 32-bit millisecond clock from a replaceable tick source, packs and unpacks
 * calendar stamps, and runs a small linear congruential random generator. Game time is the
 * source's tick minus startOffset; a pause freezes the value, and resuming moves the offset on by
 * the time spent paused. PauseGameTime calls GetGameTime with ClockLock already held, so that lock
 * has to be recursive.
 */
#include "engine/game_clock.h"

#include "engine/system.h"
#include "platform/win32/system_info.h"

#include <chrono>
#include <mutex>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace {

TickSource tickSource = win32::timeGetTime;

int64_t startOffset = 0;
bool paused = false;
uint32_t frozenValue = 0;
int64_t savedOffset = 0;
uint32_t lastValue = 0;

uint32_t seed = 0;

// The seed advances modulo 2^32 and the draw is its bits 16 to 30, so 0 to 32767; from seed 0 the
// first draw is 2531011 >> 16 = 38. Callers hold ClockLock.
uint32_t NextDraw() {
    seed = seed * 214013u + 2531011u;
    return (seed >> 16) & 0x7FFF;
}

} // namespace

TickSource SetTickSource(TickSource source) {
    std::lock_guard lock(ClockLock);
    TickSource previous = tickSource;
    tickSource = source != nullptr ? source : win32::timeGetTime;
    return previous;
}

uint32_t SystemTickCount() {
    return tickSource();
}

uint32_t GetGameTime(bool update) {
    std::lock_guard lock(ClockLock);
    if (!update)
        return lastValue;
    // The 64-bit difference is cut to 32 bits, so game time stays right modulo 2^32 when the
    // source wraps or startOffset is negative.
    if (paused)
        lastValue = frozenValue;
    else
        lastValue =
            static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(tickSource()) - startOffset));
    return lastValue;
}

void PauseGameTime() {
    std::lock_guard lock(ClockLock);
    if (paused)
        return;
    frozenValue = GetGameTime(true);
    paused = true;
    savedOffset = startOffset;
    // While paused, startOffset holds the tick at which the pause began.
    startOffset = tickSource();
}

void ResumeGameTime() {
    std::lock_guard lock(ClockLock);
    if (!paused)
        return;
    paused = false;
    int64_t now = tickSource();
    // Pausing at 1000 with offset 0 and resuming at 1500 gives 1500 + 0 - 1000 = 500, so tick 1600
    // reads as 1100.
    startOffset = now + savedOffset - startOffset;
    savedOffset = 0;
}

bool GameTimePaused() {
    std::lock_guard lock(ClockLock);
    return paused;
}

void ResetGameClock() {
    std::lock_guard lock(ClockLock);
    startOffset = 0;
    paused = false;
    frozenValue = 0;
    savedOffset = 0;
    lastValue = 0;
    seed = 0;
}

TTimeStamp EncodeTimeStamp(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                           int32_t second, int32_t millisecond) {
    if (year < 2000)
        return 0;
    // 2001-02-03 gives 372 + 31 + 2 = 405 days; the fields are not range-checked.
    int64_t days = 372LL * (year - 2000) + 31LL * (month - 1) + (day - 1);
    // The seconds are formed in 32 bits, as the stored stamps were.
    int64_t wide = ((days * 24 + hour) * 60 + minute) * 60 + second;
    auto seconds = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wide)));
    return static_cast<int64_t>(seconds) * 1000 + millisecond;
}

TTimeStampParts DecodeTimeStamp(TTimeStamp stamp) {
    TTimeStampParts p;
    int64_t v = stamp;
    p.Millisecond = static_cast<int32_t>(v % 1000);
    v /= 1000;
    p.Second = static_cast<int32_t>(v % 60);
    v /= 60;
    p.Minute = static_cast<int32_t>(v % 60);
    v /= 60;
    p.Hour = static_cast<int32_t>(v % 24);
    v /= 24;
    // For 405 days, 405 % 31 = 2 gives day 3, and the remaining 13 months give month 2 of 2001.
    p.Day = static_cast<int32_t>(v % 31) + 1;
    v /= 31;
    p.Month = static_cast<int32_t>(v % 12) + 1;
    p.Year = static_cast<int32_t>(v / 12) + 2000;
    return p;
}

namespace {

uint32_t CycleCounterSeed() {
#if defined(__x86_64__) || defined(__i386__)
    return static_cast<uint32_t>(__rdtsc());
#else
    return static_cast<uint32_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
#endif
}

} // namespace

uint32_t (*RandomSeedSource)() = CycleCounterSeed;

void ResetTickSource() {
    std::lock_guard lock(ClockLock);
    tickSource = win32::timeGetTime;
    RandomSeedSource = CycleCounterSeed;
}

void RandomizeSeed() {
    const uint32_t next = RandomSeedSource != nullptr ? RandomSeedSource() : CycleCounterSeed();
    std::lock_guard lock(ClockLock);
    seed = next;
}

float RandomFloat() {
    std::lock_guard lock(ClockLock);
    uint32_t r = NextDraw();
    return static_cast<float>(r % 10001) / 10000.0f;
}

int32_t RandomInt(int32_t n) {
    std::lock_guard lock(ClockLock);
    auto r = static_cast<int32_t>(NextDraw());
    if (n == 0)
        return 0;
    if (n == INT32_MIN)
        return r;
    // The remainder takes the sign of the non-negative draw, so a negative n works too: 100 % -7 =
    // 2.
    return r % n;
}

uint32_t GetRandomSeed() {
    std::lock_guard lock(ClockLock);
    return seed;
}

void SetRandomSeed(uint32_t value) {
    std::lock_guard lock(ClockLock);
    seed = value;
}
