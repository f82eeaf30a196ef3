// A DirectSound-shaped sound layer of our own: a primary buffer that sets the output format, static and
// looping secondary buffers with play and write cursors, duplicates that share samples, 3D buffers and
// the listener with deferred settings. Underneath runs our software mixer (platform/dsound/mixer.h) on
// an SDL2 audio device; with the device switched off the mixer is pulled by hand (tests, benchmarks).
//
// Result codes, flags and limits carry the published values so that logged numbers mean the same.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <memory>
#include <string>

namespace dsound {

using win32::DWORD;
using win32::HRESULT;
using win32::HWND;
using win32::LONG;
using win32::WORD;

class Mixer;
struct Voice;

// Results.
constexpr HRESULT DS_OK = 0;
constexpr HRESULT DSERR_ALLOCATED = static_cast<HRESULT>(0x8878000Au);
constexpr HRESULT DSERR_CONTROLUNAVAIL = static_cast<HRESULT>(0x8878001Eu);
constexpr HRESULT DSERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);
constexpr HRESULT DSERR_GENERIC = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT DSERR_PRIOLEVELNEEDED = static_cast<HRESULT>(0x88780046u);
constexpr HRESULT DSERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u);
constexpr HRESULT DSERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);
constexpr HRESULT DSERR_BUFFERLOST = static_cast<HRESULT>(0x88780096u);
constexpr HRESULT DSERR_UNINITIALIZED = static_cast<HRESULT>(0x887800AAu);
constexpr HRESULT DSERR_NOINTERFACE = static_cast<HRESULT>(0x80004002u);

// The text that describes a result; "?" for a result without one.
std::string ResultDescription(HRESULT result);

// Cooperative levels.
constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;
constexpr DWORD DSSCL_EXCLUSIVE = 3;
constexpr DWORD DSSCL_WRITEPRIMARY = 4;

// Buffer capabilities.
constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr DWORD DSBCAPS_STATIC = 0x00000002;
constexpr DWORD DSBCAPS_LOCHARDWARE = 0x00000004;
constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x00000008;
constexpr DWORD DSBCAPS_CTRL3D = 0x00000010;
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x00000020;
constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
constexpr DWORD DSBCAPS_CTRLPOSITIONNOTIFY = 0x00000100;
constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x00008000;
constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;
constexpr DWORD DSBCAPS_MUTE3DATMAXDISTANCE = 0x00020000;

constexpr DWORD DSBPLAY_LOOPING = 0x00000001;

constexpr DWORD DSBSTATUS_PLAYING = 0x00000001;
constexpr DWORD DSBSTATUS_BUFFERLOST = 0x00000002;
constexpr DWORD DSBSTATUS_LOOPING = 0x00000004;

constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x00000001;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x00000002;

constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;

constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

// 3D.
constexpr DWORD DS3D_IMMEDIATE = 0;
constexpr DWORD DS3D_DEFERRED = 1;
constexpr DWORD DS3DMODE_NORMAL = 0;
constexpr DWORD DS3DMODE_HEADRELATIVE = 1;
constexpr DWORD DS3DMODE_DISABLE = 2;
constexpr float DS3D_DEFAULTDISTANCEFACTOR = 1.0f;
constexpr float DS3D_DEFAULTROLLOFFFACTOR = 1.0f;
constexpr float DS3D_DEFAULTDOPPLERFACTOR = 1.0f;
constexpr float DS3D_MINROLLOFFFACTOR = 0.0f;
constexpr float DS3D_MAXROLLOFFFACTOR = 10.0f;
constexpr float DS3D_DEFAULTMINDISTANCE = 1.0f;
constexpr float DS3D_DEFAULTMAXDISTANCE = 1000000000.0f;
constexpr DWORD DS3D_DEFAULTCONEANGLE = 360;
constexpr LONG DS3D_DEFAULTCONEOUTSIDEVOLUME = DSBVOLUME_MAX;

constexpr WORD WAVE_FORMAT_PCM = 1;

struct WAVEFORMATEX {
    WORD wFormatTag = WAVE_FORMAT_PCM;
    WORD nChannels = 0;
    DWORD nSamplesPerSec = 0;
    DWORD nAvgBytesPerSec = 0;
    WORD nBlockAlign = 0;
    WORD wBitsPerSample = 0;
    WORD cbSize = 0;
};

struct DSBUFFERDESC {
    DWORD dwFlags = 0;
    DWORD dwBufferBytes = 0;
    const WAVEFORMATEX* lpwfxFormat = nullptr;
};

struct D3DVECTOR {
    float x = 0;
    float y = 0;
    float z = 0;
};

class SoundBuffer;
class Sound3DBuffer;
class Listener3D;
using SoundBufferPtr = std::shared_ptr<SoundBuffer>;
using Sound3DBufferPtr = std::shared_ptr<Sound3DBuffer>;
using Listener3DPtr = std::shared_ptr<Listener3D>;

// A primary or secondary sound buffer. Every method takes the mixer's lock, so the game thread and the
// audio callback thread may meet here.
class SoundBuffer : public std::enable_shared_from_this<SoundBuffer> {
public:
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    HRESULT GetStatus(DWORD* status);
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags);
    HRESULT Stop();
    HRESULT Restore();
    // Play and write cursors in bytes; the write cursor runs one mixing block ahead.
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write);
    HRESULT SetCurrentPosition(DWORD position);
    // Volume in hundredths of a decibel, DSBVOLUME_MIN (silence) to DSBVOLUME_MAX.
    HRESULT SetVolume(LONG volume);
    HRESULT GetVolume(LONG* volume);
    HRESULT GetFormat(WAVEFORMATEX* format);
    // Primary buffer only: the output format of the mixer.
    HRESULT SetFormat(const WAVEFORMATEX* format);
    // Locks bytes from offset (with wrap-around the second part starts at offset 0). The memory handed
    // out is a copy that Unlock writes back, so the audio thread never sees a half-written lock.
    HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
                 DWORD flags);
    HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2);
    // Secondary buffers created with DSBCAPS_CTRL3D: the 3D interface; the primary buffer with
    // DSBCAPS_CTRL3D: the listener.
    HRESULT QueryInterface(Sound3DBufferPtr* out);
    HRESULT QueryInterface(Listener3DPtr* out);

    // Size in bytes (0 for the primary buffer).
    DWORD Size() const;

private:
    friend class DirectSound;
    friend class Sound3DBuffer;
    SoundBuffer(std::shared_ptr<Mixer> mixer, DWORD flags);

    std::shared_ptr<Mixer> mixer_;
    DWORD flags_ = 0;
    std::unique_ptr<Voice> voice_; // secondary buffers only
    // Lock staging: the copy handed out by Lock and written back by Unlock.
    std::unique_ptr<uint8_t[]> staging_;
    DWORD lockOffset_ = 0;
    DWORD lockBytes_ = 0;
    bool locked_ = false;
};

// The 3D settings of one secondary buffer. With DS3D_DEFERRED a setting waits for the listener's
// CommitDeferredSettings.
class Sound3DBuffer {
public:
    HRESULT SetPosition(float x, float y, float z, DWORD apply);
    HRESULT SetVelocity(float x, float y, float z, DWORD apply);
    HRESULT SetConeAngles(DWORD inside, DWORD outside, DWORD apply);
    HRESULT SetConeOrientation(float x, float y, float z, DWORD apply);
    HRESULT SetConeOutsideVolume(LONG volume, DWORD apply);
    HRESULT SetMinDistance(float distance, DWORD apply);
    HRESULT SetMaxDistance(float distance, DWORD apply);
    HRESULT SetMode(DWORD mode, DWORD apply);
    HRESULT GetPosition(D3DVECTOR* position);
    HRESULT GetMinDistance(float* distance);
    HRESULT GetMaxDistance(float* distance);

    explicit Sound3DBuffer(SoundBufferPtr buffer) : buffer_(std::move(buffer)) {}

private:
    template <typename F> HRESULT Change(DWORD apply, F&& change);
    SoundBufferPtr buffer_;
};

// The listener: position, orientation and the distance model of every 3D buffer.
class Listener3D {
public:
    HRESULT SetPosition(float x, float y, float z, DWORD apply);
    HRESULT SetVelocity(float x, float y, float z, DWORD apply);
    HRESULT SetOrientation(float frontX, float frontY, float frontZ, float topX, float topY, float topZ,
                           DWORD apply);
    HRESULT SetDistanceFactor(float factor, DWORD apply);
    HRESULT SetRolloffFactor(float factor, DWORD apply);
    HRESULT SetDopplerFactor(float factor, DWORD apply);
    HRESULT GetRolloffFactor(float* factor);
    HRESULT GetDistanceFactor(float* factor);
    // Applies every deferred setting of the listener and of all 3D buffers.
    HRESULT CommitDeferredSettings();

    explicit Listener3D(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {}

private:
    template <typename F> HRESULT Change(DWORD apply, F&& change);
    std::shared_ptr<Mixer> mixer_;
};

class SdlOutput;

// The device object: creates buffers and owns the audio output.
class DirectSound {
public:
    ~DirectSound();
    DirectSound(const DirectSound&) = delete;
    DirectSound& operator=(const DirectSound&) = delete;

    // The window is only passed through; any level is accepted.
    HRESULT SetCooperativeLevel(HWND window, DWORD level);
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, SoundBufferPtr* out);
    // A new stopped buffer that shares the samples of the original.
    HRESULT DuplicateSoundBuffer(const SoundBufferPtr& original, SoundBufferPtr* out);

    // Mixes the next frames into out (interleaved 16-bit at the output format) and advances every
    // playing buffer. Meant for a device-less object; with a device the callback thread calls it.
    void PullOutput(int16_t* out, uint32_t frames);
    int32_t OutputChannels() const;
    int32_t OutputRate() const;
    // True when an SDL audio device is open.
    bool HasDevice() const;

private:
    friend HRESULT DirectSoundCreate(const void* device, std::unique_ptr<DirectSound>* out);
    DirectSound() = default;
    HRESULT ReopenOutput();

    std::shared_ptr<Mixer> mixer_;
    std::unique_ptr<SdlOutput> output_;
    friend class SoundBuffer;
};

// Whether new DirectSound objects open an SDL audio device (default) or are pulled by hand.
void SetDeviceOutput(bool open);
bool DeviceOutput();

// The device is always the default one (device must be nullptr).
HRESULT DirectSoundCreate(const void* device, std::unique_ptr<DirectSound>* out);

} // namespace dsound
