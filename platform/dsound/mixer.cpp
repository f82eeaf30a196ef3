/*
 * Turns the playing voices into 16-bit output. Mix and MixBytes take the lock and call MixLocked,
 * which has MixVoice add each playing voice to a float stereo accumulator, then applies the master
 * volume, clips and writes the result. Gains are not worked out while mixing: UpdateGains stores
 * them in the voice, so a change of volume, 3D settings or listener needs a recompute before it is
 * heard.
 */
#include "platform/dsound/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dsound {

namespace {

template <int Bits> inline float ReadSample(const uint8_t* data, size_t index) {
    if constexpr (Bits == 16) {
        int16_t s;
        std::memcpy(&s, data + index * 2, 2);
        return static_cast<float>(s);
    } else {
        // 8-bit samples are unsigned around 128; shifting and scaling brings them to the 16-bit
        // range, so 0 gives -32768 and 255 gives 32512.
        return static_cast<float>((static_cast<int32_t>(data[index]) - 128) * 256);
    }
}

// One frame as left and right (a mono source gives the same value twice).
template <int Bits, int Channels>
inline void ReadFrame(const uint8_t* data, uint32_t frame, float& l, float& r) {
    if constexpr (Channels == 1) {
        l = r = ReadSample<Bits>(data, frame);
    } else {
        l = ReadSample<Bits>(data, static_cast<size_t>(frame) * 2);
        r = ReadSample<Bits>(data, static_cast<size_t>(frame) * 2 + 1);
    }
}

struct MixArgs {
    const uint8_t* Data;
    uint32_t Frames;
    uint64_t Step;
    bool Looping;
    bool ToMono; // 3D voices hear the source as one point
    float GainLeft;
    float GainRight;
};

// Mixes up to count output frames; returns false when a non-looping voice reached its end (the
// position is then back at 0).
template <int Bits, int Channels>
bool MixFrames(const MixArgs& a, uint64_t& position, float* acc, uint32_t count) {
    // Positions are 32.32 fixed point: the high half is the source frame, the low half the
    // fraction used to interpolate.
    const uint64_t end = static_cast<uint64_t>(a.Frames) << 32;
    uint64_t pos = position;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t index = static_cast<uint32_t>(pos >> 32);
        uint32_t frac = static_cast<uint32_t>(pos);
        float l, r;
        ReadFrame<Bits, Channels>(a.Data, index, l, r);
        if (frac != 0) {
            // The last frame of a loop blends into frame 0, which keeps the seam smooth; a
            // one-shot voice holds its last frame, since reading on would leave the buffer.
            uint32_t next = index + 1 < a.Frames ? index + 1 : (a.Looping ? 0 : index);
            float l1, r1;
            ReadFrame<Bits, Channels>(a.Data, next, l1, r1);
            float t = static_cast<float>(frac) * (1.0f / 4294967296.0f);
            l += (l1 - l) * t;
            r += (r1 - r) * t;
        }
        if constexpr (Channels == 2) {
            if (a.ToMono)
                l = r = (l + r) * 0.5f;
        }
        acc[2 * i] += l * a.GainLeft;
        acc[2 * i + 1] += r * a.GainRight;
        pos += a.Step;
        if (pos >= end) {
            if (!a.Looping) {
                position = 0;
                return false;
            }
            // A modulo, not one subtraction: a large Step can pass the end of a very short loop
            // more than once.
            pos %= end;
        }
    }
    position = pos;
    return true;
}

float Length(const D3DVECTOR& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

D3DVECTOR Cross(const D3DVECTOR& a, const D3DVECTOR& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

} // namespace

float VolumeToGain(LONG volume) {
    if (volume <= DSBVOLUME_MIN)
        return 0.0f;
    if (volume >= DSBVOLUME_MAX)
        return 1.0f;
    // 2000 units are a factor of ten in amplitude: -2000 gives 0.1.
    return static_cast<float>(std::pow(10.0, static_cast<double>(volume) / 2000.0));
}

float DistanceGain(float distance, float minDistance, float maxDistance, float rolloff, bool muteAtMax) {
    if (maxDistance < minDistance)
        maxDistance = minDistance;
    if (distance > maxDistance) {
        if (muteAtMax)
            return 0.0f;
        distance = maxDistance;
    }
    if (distance <= minDistance)
        return 1.0f;
    // With minimum 1, rolloff 1 and distance 4 this is 1 / (1 + 3) = 0.25. Minimum and rolloff
    // both 0 would divide by zero, hence the check.
    float denominator = minDistance + rolloff * (distance - minDistance);
    return denominator > 0 ? minDistance / denominator : 0.0f;
}

Mixer::Mixer() = default;

void Mixer::SetOutputFormat(int32_t channels, int32_t rate) {
    channels_ = channels;
    rate_ = rate;
}

void Mixer::AddVoice(Voice* voice) {
    // The pointer is not owned, so RemoveVoice has to run before the voice is destroyed.
    voices_.push_back(voice);
    UpdateGains(*voice);
}

void Mixer::RemoveVoice(Voice* voice) {
    voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end());
}

void Mixer::UpdateGains(Voice& voice) const {
    float gain = VolumeToGain(voice.Volume);
    voice.GainLeft = voice.GainRight = gain;
    if ((voice.Flags & DSBCAPS_CTRL3D) == 0 || voice.Current.Mode == DS3DMODE_DISABLE)
        return;
    const Voice3D& s = voice.Current;
    D3DVECTOR rel = s.Position;
    D3DVECTOR right{1, 0, 0};
    if (s.Mode == DS3DMODE_NORMAL) {
        rel = {rel.x - Listener.Position.x, rel.y - Listener.Position.y, rel.z - Listener.Position.z};
        // With the default listener (0,1,0) x (0,0,1) gives (1,0,0), the right-hand side. Parallel
        // vectors have no cross product to normalize and fall back to the x axis.
        right = Cross(Listener.Top, Listener.Front);
        float len = Length(right);
        right = len > 0 ? D3DVECTOR{right.x / len, right.y / len, right.z / len} : D3DVECTOR{1, 0, 0};
    }
    float distance = Length(rel);
    float g = gain * DistanceGain(distance, s.MinDistance, s.MaxDistance, Listener.RolloffFactor,
                                  (voice.Flags & DSBCAPS_MUTE3DATMAXDISTANCE) != 0);
    float pan = 0;
    if (distance > 0)
        pan = std::clamp((rel.x * right.x + rel.y * right.y + rel.z * right.z) / distance, -1.0f, 1.0f);
    // A centred source keeps full gain on both sides; moving aside only lowers the far one. Pan
    // 0.5 gives left 0.71 and right 1 (1.22 capped).
    voice.GainLeft = g * std::min(1.0f, std::sqrt(1.0f - pan));
    voice.GainRight = g * std::min(1.0f, std::sqrt(1.0f + pan));
}

void Mixer::CommitDeferred() {
    // The listener goes first because the gains computed below depend on it, which is also why
    // voices without pending changes are recomputed.
    if (ListenerPending) {
        Listener = PendingListener;
        ListenerPending = false;
    }
    for (Voice* v : voices_) {
        if (v->PendingChanged) {
            v->Current = v->Pending;
            v->PendingChanged = false;
        }
        UpdateGains(*v);
    }
}

void Mixer::RefreshGains() {
    for (Voice* v : voices_)
        UpdateGains(*v);
}

void Mixer::MixVoice(Voice& voice, float* acc, uint32_t frames) {
    if (voice.Frames == 0 || !voice.Samples) {
        voice.Playing = false;
        return;
    }
    MixArgs a;
    a.Data = voice.Samples->data();
    a.Frames = voice.Frames;
    // Source frames per output frame in 32.32: 22050 Hz into 44100 Hz gives 0x80000000, half a
    // frame.
    a.Step = (static_cast<uint64_t>(voice.Format.nSamplesPerSec) << 32) / static_cast<uint64_t>(rate_);
    a.Looping = voice.Looping;
    a.ToMono = (voice.Flags & DSBCAPS_CTRL3D) != 0;
    a.GainLeft = voice.GainLeft;
    a.GainRight = voice.GainRight;
    if (a.GainLeft == 0 && a.GainRight == 0) {
        // Silent: only the position moves.
        const uint64_t end = static_cast<uint64_t>(a.Frames) << 32;
        // A 32.32 step times the frame count can exceed 64 bits. The position still advances as if
        // mixed, so a voice turned up later resumes in time.
        unsigned __int128 next = static_cast<unsigned __int128>(a.Step) * frames + voice.Position;
        if (next >= end && !a.Looping) {
            voice.Position = 0;
            voice.Playing = false;
        } else {
            voice.Position = static_cast<uint64_t>(next % end);
        }
        return;
    }
    bool on = true;
    bool sixteen = voice.Format.wBitsPerSample == 16;
    bool stereo = voice.Format.nChannels == 2;
    if (sixteen && stereo)
        on = MixFrames<16, 2>(a, voice.Position, acc, frames);
    else if (sixteen)
        on = MixFrames<16, 1>(a, voice.Position, acc, frames);
    else if (stereo)
        on = MixFrames<8, 2>(a, voice.Position, acc, frames);
    else
        on = MixFrames<8, 1>(a, voice.Position, acc, frames);
    if (!on)
        voice.Playing = false;
}

void Mixer::Mix(int16_t* out, uint32_t frames) {
    std::lock_guard guard(lock_);
    MixLocked(out, frames);
}

void Mixer::MixBytes(int16_t* out, uint32_t bytes) {
    std::lock_guard guard(lock_);
    uint32_t frameBytes = 2 * static_cast<uint32_t>(channels_);
    MixLocked(out, bytes / frameBytes);
    // Bytes beyond the last whole frame are silenced: 4098 bytes in stereo make 1024 frames and
    // leave 2 to clear.
    std::memset(reinterpret_cast<uint8_t*>(out) + bytes / frameBytes * frameBytes, 0, bytes % frameBytes);
}

void Mixer::MixLocked(int16_t* out, uint32_t frames) {
    // Two channels even for mono output, because MixFrames writes pairs; zeroed each time because
    // it adds.
    accumulator_.assign(static_cast<size_t>(frames) * 2, 0.0f);
    for (Voice* v : voices_)
        if (v->Playing)
            MixVoice(*v, accumulator_.data(), frames);
    float master = VolumeToGain(MasterVolume);
    for (uint32_t i = 0; i < frames; ++i) {
        // Clipping waits for the master volume: two voices at 30000 sum to 60000, which a master
        // gain of 0.5 brings back to 30000 undistorted.
        float l = accumulator_[2 * i] * master;
        float r = accumulator_[2 * i + 1] * master;
        if (channels_ == 1) {
            float m = std::clamp(std::nearbyint((l + r) * 0.5f), -32768.0f, 32767.0f);
            out[i] = static_cast<int16_t>(m);
        } else {
            out[2 * i] = static_cast<int16_t>(std::clamp(std::nearbyint(l), -32768.0f, 32767.0f));
            out[2 * i + 1] = static_cast<int16_t>(std::clamp(std::nearbyint(r), -32768.0f, 32767.0f));
        }
    }
}

} // namespace dsound
