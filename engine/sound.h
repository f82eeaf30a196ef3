// The sound module: numbered sound slots (1..32768, 0 = none) holding static WAV and Ogg Vorbis sounds
// or Ogg Vorbis streams, groups with per-group levels, timed volume fades, 3D positions and the
// listener. Everything is driven from the main loop (Sound_Update every frame); it plays through the
// DirectSound-shaped layer platform/dsound. Sounds may be loaded on another thread (the loading thread)
// while the main thread fades music: every operation below holds SoundLock over the slots, the fades and
// the groups. The lock is recursive, so a caller may hold it across several calls.
#pragma once

#include "engine/file_utils.h"
#include "engine/math_vector.h"
#include "platform/dsound/dsound.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

constexpr int32_t SoundSlotCount = 32768;
constexpr int32_t StreamBufferCount = 128;
// The format of a stream slot: none (a static sound, or a stream the module cannot play) or Ogg Vorbis
// (the only kind that is created).
enum class TStreamFormat : int32_t {
    None = 0,
    Ogg = 2,
};

// A compressed file held whole in memory for the decoder.
struct TOggImage {
    std::vector<uint8_t> Data;
    int64_t Position = 0;
};

// The Ogg Vorbis decoder state of one stream (defined by the decoding module).
struct TOggDecoder;
struct TOggDecoderDeleter {
    void operator()(TOggDecoder* decoder) const;
};
using TOggDecoderPtr = std::unique_ptr<TOggDecoder, TOggDecoderDeleter>;

struct TSoundFade;

struct TGlobalSound {
    int32_t Group = -1;
    // Bytes of 16-bit PCM: the static buffer's size, or a stream's whole decoded length (0 until the
    // stream's decoder is opened).
    int64_t Size = 0;
    dsound::SoundBufferPtr Buffer;
    int32_t Volume = 0;        // 0..1000
    int32_t GroupLevel = 1000; // 0..1000
    TSoundFade* Fade = nullptr;
    std::string FileName;
    bool Is3D = false;
    dsound::Sound3DBufferPtr Buffer3D;
    bool IsStream = false;
    TStreamFormat StreamFormat = TStreamFormat::None;
    bool Loop = false;
    int32_t StreamBuffer = 0; // index into the streaming buffers, 0 = none
    // Stream positions in bytes of decoded PCM: the write cursor and the position the next play starts
    // from. 64 bits, so long looping tracks never overflow.
    int64_t Delivered = 0;
    int64_t StartPosition = 0;
    TFileHandle FileHandle = INVALID_FILE_HANDLE;
    int32_t Channels = 0;
    int32_t SampleRate = 0;
    int32_t BitsPerSample = 0;
    TOggImage Image;
    TOggDecoderPtr Decoder;
};

struct TStreamBuffer {
    dsound::SoundBufferPtr Buffer;
    bool Playing = false;
    int32_t Owner = 0;
    dsound::WAVEFORMATEX Format; // the format the buffer was created with
    // The play cursor at which the last fill ended right at the cursor, -1 when it did not: while the
    // cursor still stands there, write and play offsets are equal because the buffer is full, not empty.
    int64_t FullAtCursor = -1;
};

// Set by the 3D calls, cleared when the deferred 3D settings are committed.
extern bool ListenerChanged;
extern bool Use3D;
// Four seconds and one second of 16-bit audio at the primary format.
extern int32_t StreamBufferBytes;
extern int32_t RefillThreshold;
// Game time (ms) of the last stream refill pass.
extern uint32_t LastRefill;

// Channels, rate and bits of the output; the window is only passed through to the device.
void Sound_Init(int32_t channels, int32_t rate, int32_t bits, bool use3D, win32::HWND window);
// Static loads: the bytes of PCM loaded, 0 and slot 0 when nothing was loaded.
int32_t WAV_LoadSound(std::string_view path, int32_t& slot, int32_t group, bool is3D);
int32_t OGG_LoadSound(std::string_view path, int32_t& slot, int32_t group, bool is3D);
// Opens a stream; slot 0 when the file cannot be opened. Returns 0.
int32_t Sound_OpenStream(std::string_view path, int32_t& slot, int32_t group);
// Every output is optional (nullptr skips it); a file that is missing or refused reports zeros.
void OGG_GetInfo(std::string_view path, int32_t* size, int32_t* channels, int32_t* rate, int32_t* bits,
                 int32_t* durationMs);

// Slots outside 1..32768 and slots that hold neither a buffer nor a stream are ignored by all of these.
void Sound_Play(int32_t slot, bool restart, bool loop);
void Sound_Stop(int32_t slot);
void Sound_SetVolume(int32_t slot, int32_t volume);
int32_t Sound_Duplicate(int32_t slot);
void Sound_Free(int32_t slot);
void Sound_SetGroupVolume(int32_t group, int32_t volume);
void Sound_SetGroupLevel(int32_t group, int32_t level);
void Sound_Set3DPosition(int32_t slot, const TVector3& position);
void Sound_SetListener(const TVector3& position, const TVector3& front, const TVector3& top);
void Sound_Update();
void Sound_AddFade(int32_t startTime, int32_t duration, int32_t from, int32_t to, int32_t slot);
void Sound_Shutdown();

// The common failure check of the DirectSound calls: a failed result ends the program.
void Sound_CheckResult(win32::HRESULT result, std::string_view callName);
// Starts a buffer, restoring it when it was lost (at most 10 tries).
void Sound_PlayBuffer(const dsound::SoundBufferPtr& buffer, dsound::DWORD flags);
// The DirectSound attenuation (hundredths of a decibel, 0..10000) of a slot volume at a group level.
int32_t SoundAttenuation(int32_t volume, int32_t groupLevel);

// The one lock of the module's slots, fades and groups (recursive).
std::recursive_mutex& SoundLock();
using TSoundLockGuard = std::lock_guard<std::recursive_mutex>;

// The slot's record; nullptr for numbers outside 1..32768 and for free slots.
TGlobalSound* SoundSlot(int32_t slot);
// Streaming buffer 1..128 (a bad index halts).
TStreamBuffer& StreamBufferAt(int32_t index);
// The DirectSound object after Sound_Init (nullptr before); tests pull its mixer.
dsound::DirectSound* SoundDevice();
// Test support: shuts down and forgets everything.
void ResetSoundModule();
