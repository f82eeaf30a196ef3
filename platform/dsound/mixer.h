// The software mixer under the dsound layer: every secondary buffer is a voice; Mix adds the playing
// voices into the 16-bit output at the primary format. One lock guards all voice and listener state,
// since the audio callback runs on its own thread.
#pragma once

#include "platform/dsound/dsound.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace dsound {

// Settings of the 3D model of one voice.
struct Voice3D {
    D3DVECTOR Position;
    D3DVECTOR Velocity;
    DWORD ConeInside = DS3D_DEFAULTCONEANGLE;
    DWORD ConeOutside = DS3D_DEFAULTCONEANGLE;
    D3DVECTOR ConeOrientation{0, 0, 1};
    LONG ConeOutsideVolume = DS3D_DEFAULTCONEOUTSIDEVOLUME;
    float MinDistance = DS3D_DEFAULTMINDISTANCE;
    float MaxDistance = DS3D_DEFAULTMAXDISTANCE;
    DWORD Mode = DS3DMODE_NORMAL;
};

struct ListenerState {
    D3DVECTOR Position;
    D3DVECTOR Velocity;
    D3DVECTOR Front{0, 0, 1};
    D3DVECTOR Top{0, 1, 0};
    float DistanceFactor = DS3D_DEFAULTDISTANCEFACTOR;
    float RolloffFactor = DS3D_DEFAULTROLLOFFFACTOR;
    float DopplerFactor = DS3D_DEFAULTDOPPLERFACTOR;
};

// One secondary buffer as the mixer sees it.
struct Voice {
    std::shared_ptr<std::vector<uint8_t>> Samples; // shared by duplicates
    WAVEFORMATEX Format;
    DWORD Flags = 0;
    uint32_t Frames = 0;   // length in sample frames
    uint64_t Position = 0; // play position in frames, 32.32 fixed point
    bool Playing = false;
    bool Looping = false;
    LONG Volume = 0;
    Voice3D Current;
    Voice3D Pending;
    bool PendingChanged = false;
    // Effective gains for the left and right output channels (volume, 3D distance and pan).
    float GainLeft = 1;
    float GainRight = 1;
};

// Linear gain of an attenuation in hundredths of a decibel; DSBVOLUME_MIN and below are silence.
float VolumeToGain(LONG volume);
// Distance gain of the default model: 1 up to the minimum distance, then min / (min + rolloff x (d -
// min)); beyond the maximum distance it holds the maximum's value, or 0 when muted there.
float DistanceGain(float distance, float minDistance, float maxDistance, float rolloff, bool muteAtMax);

class Mixer {
public:
    Mixer();

    std::mutex& Lock() { return lock_; }

    // The following need the lock held.
    void SetOutputFormat(int32_t channels, int32_t rate);
    int32_t Channels() const { return channels_; }
    int32_t Rate() const { return rate_; }
    void AddVoice(Voice* voice);
    void RemoveVoice(Voice* voice);
    // Recomputes the gains of one voice from its volume, its 3D settings and the listener.
    void UpdateGains(Voice& voice) const;
    // Moves pending 3D settings (listener and voices) to the current ones and updates the gains.
    void CommitDeferred();
    // Recomputes the gains of every voice (after an immediate listener change).
    void RefreshGains();
    ListenerState Listener;
    ListenerState PendingListener;
    bool ListenerPending = false;
    LONG MasterVolume = 0;
    // Called (without the lock) after the primary format changed, to reopen the device.
    std::function<void()> FormatChanged;
    // Frames of one mixing block of the device (the write cursor's lead).
    uint32_t BlockFrames = 1024;

    // Takes the lock and mixes frames into out.
    void Mix(int16_t* out, uint32_t frames);
    // Takes the lock and fills bytes of output: the frame count follows the output format read under
    // the same lock, so a format change on the game thread cannot make the mix overrun out.
    void MixBytes(int16_t* out, uint32_t bytes);

private:
    void MixLocked(int16_t* out, uint32_t frames);
    void MixVoice(Voice& voice, float* acc, uint32_t frames);

    std::mutex lock_;
    int32_t channels_ = 2;
    int32_t rate_ = 44100;
    std::vector<Voice*> voices_;
    std::vector<float> accumulator_;
};

} // namespace dsound
