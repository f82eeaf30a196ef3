// The clock of a still screen's idle animations: stepped while the process's processor use since the
// last step stays below the budget.
#include "game/shell/idle_clock.h"

#include <chrono>
#include <ctime>

namespace {

TIdleAnimationClock::TSecondsSource CpuSource = nullptr;
TIdleAnimationClock::TSecondsSource WallSource = nullptr;

// Processor seconds of the whole process (every thread: a software renderer's rasteriser threads too).
double ProcessSeconds() {
    if (CpuSource != nullptr)
        return CpuSource();
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

double SteadySeconds() {
    if (WallSource != nullptr)
        return WallSource();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

TIdleAnimationClock::TIdleAnimationClock(double cores, int32_t minStepMs)
    : CpuSeconds(ProcessSeconds), WallSeconds(SteadySeconds), Cores(cores), MinStepMs(minStepMs) {}

int32_t TIdleAnimationClock::Time(int32_t now) {
    const double cpu = CpuSeconds();
    const double wall = WallSeconds();
    // A clock that went back (a new game time base) steps at once, as does the first call.
    const bool due = !Started || now < Shown ||
                     (now - Shown >= MinStepMs && cpu - CpuAtShown < Cores * (wall - WallAtShown));
    LastStepped = due;
    if (due) {
        Started = true;
        Shown = now;
        CpuAtShown = cpu;
        WallAtShown = wall;
    }
    return Shown;
}

void SetIdleClockSources(TIdleAnimationClock::TSecondsSource cpuSeconds,
                         TIdleAnimationClock::TSecondsSource wallSeconds) {
    CpuSource = cpuSeconds;
    WallSource = wallSeconds;
}

void ResetIdleClockSources() {
    CpuSource = nullptr;
    WallSource = nullptr;
}
