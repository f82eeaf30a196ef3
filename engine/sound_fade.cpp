#include "engine/game_clock.h"
#include "engine/sound_internal.h"

#include <algorithm>

namespace {

// In ascending StartTime order; fades with equal StartTime keep the order in which they were added.
std::list<TSoundFade> fades;

constexpr uint32_t RefillInterval = 250;

} // namespace

namespace sound_detail {

std::list<TSoundFade>& Fades() {
    return fades;
}

void ResetFades() {
    for (TSoundFade& f : fades)
        if (TGlobalSound* s = SoundSlot(f.Slot); s != nullptr && s->Fade == &f)
            s->Fade = nullptr;
    fades.clear();
}

} // namespace sound_detail

void Sound_AddFade(int32_t startTime, int32_t duration, int32_t from, int32_t to, int32_t slot) {
    TSoundLockGuard guard(SoundLock());
    if (SoundSlot(slot) == nullptr)
        return;
    TSoundFade fade;
    fade.StartTime = startTime;
    fade.Duration = std::max(duration, 1);
    fade.From = std::clamp(from, 0, 1000);
    fade.To = std::clamp(to, 0, 1000);
    fade.Slot = slot;
    auto later = std::find_if(fades.begin(), fades.end(),
                              [&](const TSoundFade& f) { return f.StartTime > startTime; });
    fades.insert(later, fade);
}

namespace {

void RunFades(uint32_t now) {
    const int64_t time = now;
    for (auto it = fades.begin(); it != fades.end() && it->StartTime < time;) {
        TSoundFade& f = *it;
        TGlobalSound* s = SoundSlot(f.Slot);
        if (s == nullptr) {
            it = fades.erase(it);
            continue;
        }
        if (int64_t{f.StartTime} + f.Duration < time) {
            // Ended: the slot keeps the target volume. A fade from silence that ends before it was
            // ever run (a long stall between updates) still starts the sound it was meant to bring in.
            if (f.From == 0 && f.To != 0 && s->Fade != &f) {
                Sound_SetVolume(f.Slot, 1);
                Sound_Play(f.Slot, true, true);
            }
            Sound_SetVolume(f.Slot, f.To);
            if (f.To == 0)
                Sound_Stop(f.Slot);
            if (s->Fade == &f)
                s->Fade = nullptr;
            it = fades.erase(it);
            continue;
        }
        if (s->Fade != nullptr && s->Fade != &f) {
            // A newer fade takes over from the volume the older one reached; the older one ends here.
            TSoundFade* older = s->Fade;
            auto old = std::find_if(fades.begin(), fades.end(),
                                    [older](const TSoundFade& g) { return &g == older; });
            if (old != fades.end())
                fades.erase(old);
            f.From = s->Volume;
            s->Fade = nullptr;
        }
        if (f.From == 0) {
            f.From = 1;
            Sound_SetVolume(f.Slot, 1);
            Sound_Play(f.Slot, true, true);
        }
        int64_t volume = (time - f.StartTime) * (f.To - f.From) / f.Duration + f.From;
        Sound_SetVolume(f.Slot, static_cast<int32_t>(volume));
        if (volume == 0)
            Sound_Stop(f.Slot);
        s->Fade = &f;
        ++it;
    }
}

} // namespace

void Sound_Update() {
    TSoundLockGuard guard(SoundLock());
    if (SoundDevice() == nullptr)
        return;
    uint32_t now = GetGameTime(true);
    if (LastRefill > now)
        LastRefill = 0;
    if (uint64_t{LastRefill} + RefillInterval < now) {
        for (int32_t i = 1; i <= StreamBufferCount; ++i)
            if (StreamBufferAt(i).Playing)
                Sound_RefillStream(i, false);
        LastRefill = now;
    }
    RunFades(now);
    if (ListenerChanged) {
        sound_detail::CommitListener();
        ListenerChanged = false;
    }
}
