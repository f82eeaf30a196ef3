// The clock of a still screen's idle animations and effects: it steps while the process's processor use
// since its last step stays below a budget.
#pragma once

#include <cstdint>

// The time a still screen's idle animations (a standing figure's idle motion, the map's water) are shown
// at. Each step of an idle animation draws the screen's 3D passes again, which a software renderer pays
// with most of a frame's work: the animation steps to the time now only while the process, since its
// last step, has used less than IdleAnimationCores of the processor; otherwise it stays where it stood.
// Where drawing is cheap it steps every frame; on a software renderer a few times a second.
constexpr double IdleAnimationCores = 0.35;
// The same for a still story picture's particle effect: it steps only while the process has used less
// than this.
constexpr double SceneTimeCores = 0.05;
class TIdleAnimationClock {
public:
    // The process's processor seconds (every thread) and a steady wall clock in seconds; tests give
    // their own.
    using TSecondsSource = double (*)();
    // minStepMs: the least time between two steps.
    explicit TIdleAnimationClock(double cores = IdleAnimationCores, int32_t minStepMs = 0);
    TIdleAnimationClock(TSecondsSource cpuSeconds, TSecondsSource wallSeconds,
                        double cores = IdleAnimationCores, int32_t minStepMs = 0)
        : CpuSeconds(cpuSeconds), WallSeconds(wallSeconds), Cores(cores), MinStepMs(minStepMs) {}
    int32_t Time(int32_t now);
    // Whether the last Time stepped to the time it was given.
    bool Stepped() const { return LastStepped; }
    // The next Time steps to now.
    void Reset() { Started = false; }

private:
    TSecondsSource CpuSeconds;
    TSecondsSource WallSeconds;
    double Cores;
    int32_t MinStepMs;
    bool Started = false;
    bool LastStepped = false;
    int32_t Shown = 0;
    double CpuAtShown = 0;
    double WallAtShown = 0;
};

// Test support: the processor and wall seconds that the clocks made with the default sources read
// (nullptr: the process's own and the steady clock), so that a screen's test decides whether its idle
// motion is within the budget.
void SetIdleClockSources(TIdleAnimationClock::TSecondsSource cpuSeconds,
                         TIdleAnimationClock::TSecondsSource wallSeconds);
// Back to the process's own processor seconds and the steady clock.
void ResetIdleClockSources();
