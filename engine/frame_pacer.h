// Frame pacing: the message loop starts a frame at most as often as the display shows one (or a fixed
// rate where the display gives none), so that a screen with nothing to do sleeps instead of drawing
// again at once. The pacer only decides when the next frame may start; what a frame does (the game
// clock, the steps it takes) is the frame's own. Times are microseconds of any monotonic clock.
#pragma once

#include <cstdint>

// The rate used where the display reports none.
constexpr int32_t DefaultFrameRate = 60;

// The frame rate for a display refresh rate: the refresh rate when it is a usable one (24 to 500 a
// second), else DefaultFrameRate.
int32_t FrameRateForRefresh(int32_t refreshRate);

class TFramePacer {
public:
    // framesPerSecond 0 or less: no pacing (every frame may start at once).
    void SetRate(int32_t framesPerSecond);
    int32_t Rate() const { return rate; }
    // Microseconds from now until the next frame may start; 0 when it may start now.
    int64_t WaitBefore(int64_t now) const;
    // A frame starts now: the next one is due one period after this one's due time, or one period
    // from now when this frame started late by more than a period (a slow frame is not made up for by
    // a burst of frames). A frame started before its due time leaves the next due time as it is.
    void FrameStarted(int64_t now);

private:
    int32_t rate = 0;
    int64_t period = 0;
    int64_t nextDue = 0;
    bool started = false;
};
