#include "engine/frame_pacer.h"

int32_t FrameRateForRefresh(int32_t refreshRate) {
    return refreshRate >= 24 && refreshRate <= 500 ? refreshRate : DefaultFrameRate;
}

void TFramePacer::SetRate(int32_t framesPerSecond) {
    rate = framesPerSecond > 0 ? framesPerSecond : 0;
    period = rate > 0 ? 1000000 / rate : 0;
    started = false;
}

int64_t TFramePacer::WaitBefore(int64_t now) const {
    if (period == 0 || !started || now >= nextDue)
        return 0;
    return nextDue - now;
}

void TFramePacer::FrameStarted(int64_t now) {
    if (period == 0)
        return;
    if (!started || now - nextDue >= period)
        nextDue = now + period;
    else if (now >= nextDue)
        nextDue += period;
    // A frame let in early (work waiting for it) leaves the due time of the next one as it was.
    started = true;
}
