/*
 * Owns the DirectSound device and the table of sound slots, loads WAV and Ogg files into static
 * buffers, and passes play, stop and volume calls on to a slot's own buffer or to the stream code.
 * Slots are numbered from 1, and 0 stands for no slot. Sound_Init has to succeed before a load can
 * take a slot, and Sound_Shutdown empties the table again. Loading, playback and volume calls hold
 * the recursive SoundLock, so they can call one another and run beside Sound_Update. 3D settings
 * are deferred until Sound_Update commits them.
 */
#include "engine/file_utils.h"
#include "engine/sound_decode.h"
#include "engine/sound_internal.h"
#include "engine/system.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

// Raised by the 3D position and listener setters and lowered by Sound_Update after its commit, so
// many moves between two updates cost a single commit.
bool ListenerChanged = false;
bool Use3D = false;
// Set by Sound_Init from the output format. Stream buffers are created with this size whatever the
// format of the stream they carry.
int32_t StreamBufferBytes = 0;
int32_t RefillThreshold = 0;
uint32_t LastRefill = 0;

namespace {

// Slot records are allocated when a slot is taken, so the table itself stays small.
std::vector<std::unique_ptr<TGlobalSound>> slots;
std::unique_ptr<dsound::DirectSound> device;
dsound::SoundBufferPtr primaryBuffer;
dsound::Listener3DPtr listener;
// Set as soon as the device exists, before the rest of Sound_Init has run. TakeFreeSlot therefore
// checks the device and the table as well.
bool initialised = false;
// The runtime's own generator for the start offsets of looping 3D sounds (not the game's generator).
std::minstd_rand loopStartRandom;

// A static Ogg Vorbis sound larger than this is refused rather than allocated.
constexpr int64_t MaxStaticOggBytes = int64_t{1} << 28;
// Consecutive decoder errors after which a static load gives up.
constexpr int32_t MaxDecodeErrors = 64;

dsound::WAVEFORMATEX PcmFormat(int32_t channels, int32_t rate, int32_t bits) {
    dsound::WAVEFORMATEX f;
    f.wFormatTag = dsound::WAVE_FORMAT_PCM;
    f.nChannels = static_cast<dsound::WORD>(channels);
    f.nSamplesPerSec = static_cast<dsound::DWORD>(rate);
    f.wBitsPerSample = static_cast<dsound::WORD>(bits);
    f.nBlockAlign = static_cast<dsound::WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
    return f;
}

// Creates the static buffer of a loaded sound; a failure ends the program with the sound's path.
dsound::SoundBufferPtr CreateStaticBuffer(std::string_view path, int32_t bytes,
                                          const dsound::WAVEFORMATEX& format, bool is3D) {
    dsound::DSBUFFERDESC desc;
    desc.dwFlags = dsound::DSBCAPS_STATIC | dsound::DSBCAPS_CTRLVOLUME;
    // Attach3D tests the same two conditions, and the two must agree: the 3D interface can be had
    // only from a buffer created with DSBCAPS_CTRL3D.
    if (is3D && Use3D)
        desc.dwFlags |= dsound::DSBCAPS_CTRL3D | dsound::DSBCAPS_MUTE3DATMAXDISTANCE;
    desc.dwBufferBytes = static_cast<dsound::DWORD>(bytes);
    desc.lpwfxFormat = &format;
    dsound::SoundBufferPtr buffer;
    Sound_CheckResult(device->CreateSoundBuffer(&desc, &buffer),
                      "DirectSound.CreateSoundBuffer \"" + std::string(path) + "\"");
    return buffer;
}

// Writes the record alone. The DirectSound buffer is given a volume when Sound_SetVolume is next
// called for the slot.
void FillLoadedSlot(TGlobalSound& s, std::string_view path, int32_t group, int32_t size, int32_t channels,
                    int32_t rate, int32_t bits) {
    s.Group = group;
    s.Size = size;
    s.Volume = 0;
    s.GroupLevel = 1000;
    s.Fade = nullptr;
    s.FileName = std::string(path);
    s.IsStream = false;
    s.Channels = channels;
    s.SampleRate = rate;
    s.BitsPerSample = bits;
}

void Attach3D(TGlobalSound& s, bool is3D) {
    if (!is3D || !Use3D)
        return;
    s.Is3D = true;
    Sound_CheckResult(s.Buffer->QueryInterface(&s.Buffer3D), "Sound.QueryInterface");
}

// A record with neither a buffer nor the stream flag counts as free. Whoever takes a slot must
// therefore set one of them before letting go of the lock, or the same number can be handed out
// twice.
bool Used(const std::unique_ptr<TGlobalSound>& s) {
    return s && (s->Buffer || s->IsStream);
}

} // namespace

// The lock is built on first use, so it does not depend on the order in which globals are
// initialised. It is recursive because Sound_SetGroupVolume, for one, calls Sound_SetVolume while
// holding it.
std::recursive_mutex& SoundLock() {
    static std::recursive_mutex lock;
    return lock;
}

namespace sound_detail {

dsound::DirectSound* Device() {
    return device.get();
}

// Searches upwards from 1 and replaces whatever unused record it finds, so pointers to that old
// record become invalid. The caller must hold SoundLock.
int32_t TakeFreeSlot() {
    // Before Sound_Init, or after one that failed, there is no device to hold a sound.
    if (!initialised || !device || slots.empty())
        return 0;
    for (int32_t i = 1; i <= SoundSlotCount; ++i) {
        if (!Used(slots[i])) {
            slots[i] = std::make_unique<TGlobalSound>();
            return i;
        }
    }
    return 0;
}

void ReleaseSlot(int32_t slot) {
    if (slot >= 1 && slot <= SoundSlotCount && !slots.empty())
        slots[slot].reset();
}

TGlobalSound* SlotRecord(int32_t slot) {
    if (slot < 1 || slot > SoundSlotCount || slots.empty())
        return nullptr;
    return slots[slot].get();
}

// One commit applies the deferred settings of the listener and of the 3D buffers together.
void CommitListener() {
    if (listener)
        listener->CommitDeferredSettings();
}

} // namespace sound_detail

TGlobalSound* SoundSlot(int32_t slot) {
    if (slot < 1 || slot > SoundSlotCount || slots.empty() || !Used(slots[slot]))
        return nullptr;
    return slots[slot].get();
}

dsound::DirectSound* SoundDevice() {
    return device.get();
}

void Sound_CheckResult(win32::HRESULT result, std::string_view callName) {
    if (win32::SUCCEEDED(result))
        return;
    FatalError(std::string(callName) + ": " + dsound::ResultDescription(result) +
               " -> DIRECTSOUND INTERNAL ERROR");
}

// A lost buffer is restored and tried again, up to ten times. Any other result, an error included,
// ends the attempts without a report.
void Sound_PlayBuffer(const dsound::SoundBufferPtr& buffer, dsound::DWORD flags) {
    for (int32_t attempt = 0; attempt < 10; ++attempt) {
        if (buffer->Play(0, 0, flags) != dsound::DSERR_BUFFERLOST)
            return;
        buffer->Restore();
    }
}

// Turns a volume and a group level, both 0 to 1000, into hundredths of a decibel below full
// volume. The two are multiplied first: 500 at level 1000 gives x = 500, s of about 22.36 and an
// attenuation of 932. Full volume at full level still gives 35, and a volume of 0 gives 10000,
// which is silence.
int32_t SoundAttenuation(int32_t volume, int32_t groupLevel) {
    // x and the attenuation are kept in single precision; the curve itself is worked out in extended
    // precision, which decides the rounding of values that fall near a half.
    float x = static_cast<float>(static_cast<long double>(int64_t{volume} * groupLevel) / 1000.0L);
    long double s = std::sqrt(static_cast<long double>(x));
    float attenuation = static_cast<float>(10000.0L - 10.0L * s / (s / 1309.0L + 1.0L / 132.0L));
    return std::clamp(static_cast<int32_t>(std::nearbyint(attenuation)), 0, 10000);
}

void Sound_Init(int32_t channels, int32_t rate, int32_t bits, bool use3D, win32::HWND window) {
    TSoundLockGuard guard(SoundLock());
    // A repeated call starts over: loaded sounds are dropped and their slot numbers lose their
    // meaning.
    if (initialised)
        Sound_Shutdown();
    Use3D = use3D;
    Sound_CheckResult(dsound::DirectSoundCreate(nullptr, &device), "DirectSoundCreate");
    initialised = true;
    RegisterModuleFinalizer(Sound_Shutdown);
    Sound_CheckResult(device->SetCooperativeLevel(window, dsound::DSSCL_PRIORITY),
                      "DirectSound.SetCooperativeLevel");
    dsound::DSBUFFERDESC desc;
    desc.dwFlags = dsound::DSBCAPS_PRIMARYBUFFER | dsound::DSBCAPS_CTRLVOLUME;
    if (Use3D)
        desc.dwFlags |= dsound::DSBCAPS_CTRL3D;
    Sound_CheckResult(device->CreateSoundBuffer(&desc, &primaryBuffer), "DirectSound.CreateSoundBuffer");
    if (Use3D)
        Sound_CheckResult(primaryBuffer->QueryInterface(&listener), "DSPrimaryBuffer.QueryInterface");
    // Four seconds of 16-bit sound at the output format, and below it one second as the refill
    // mark. Stereo at 44100 gives 16 * 44100 = 705600 bytes and a mark of 176400. A stream with
    // half that rate gets eight seconds out of the same buffer.
    StreamBufferBytes = (channels * 2 * 4000 / 1000) * rate;
    RefillThreshold = (channels * 2 * 1000 / 1000) * rate;
    dsound::WAVEFORMATEX format = PcmFormat(channels, rate, bits);
    Sound_CheckResult(primaryBuffer->SetFormat(&format), "DSPrimaryBuffer.SetFormat");
    slots.clear();
    // Entry 0 stays empty so that a slot number can be used directly as the index.
    slots.resize(SoundSlotCount + 1);
    sound_detail::ResetStreams();
    sound_detail::ResetFades();
}

// Returns the size of the sample data in bytes, or 0 with slot 0 when the file cannot be read, is
// not a playable WAV or finds no free slot. Reading and parsing happen before the lock is taken.
int32_t WAV_LoadSound(std::string_view path, int32_t& slot, int32_t group, bool is3D) {
    slot = 0;
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        return 0;
    TWavInfo info;
    if (!ParseWav(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), info))
        return 0;
    TSoundLockGuard guard(SoundLock());
    int32_t n = sound_detail::TakeFreeSlot();
    if (n == 0)
        return 0;
    TGlobalSound& s = *slots[n];
    dsound::WAVEFORMATEX format = PcmFormat(info.Channels, info.SampleRate, info.BitsPerSample);
    s.Buffer = CreateStaticBuffer(path, info.DataSize, format, is3D);
    void* p1 = nullptr;
    dsound::DWORD n1 = 0;
    Sound_CheckResult(s.Buffer->Lock(0, 0, &p1, &n1, nullptr, nullptr, dsound::DSBLOCK_ENTIREBUFFER),
                      "Sound.Lock");
    std::memcpy(p1, bytes.data() + info.DataOffset, std::min<size_t>(n1, static_cast<size_t>(info.DataSize)));
    s.Buffer->Unlock(p1, n1, nullptr, 0);
    FillLoadedSlot(s, path, group, info.DataSize, info.Channels, info.SampleRate, info.BitsPerSample);
    slot = n;
    Attach3D(s, is3D);
    return info.DataSize;
}

// Unlike WAV_LoadSound, treats a missing or undecodable file as fatal. An unplayable format, an
// unsuitable size or a full table still returns 0 with slot 0.
int32_t OGG_LoadSound(std::string_view path, int32_t& slot, int32_t group, bool is3D) {
    slot = 0;
    // Declared before the decoder so that it is destroyed after it; closing the decoder writes to
    // the image.
    TOggImage image;
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        FatalError("OGG_LoadSound(" + ResolvePath(path) + ") -> FILE NOT FOUND!");
    image.Data.assign(bytes.begin(), bytes.end());
    bytes.clear();
    TOggDecoderPtr decoder = OpenOggDecoder(image);
    if (!decoder)
        FatalError("ov_open_callbacks(" + std::string(path) + ") -> OGG DECODING ERROR!");
    // More than two channels would play garbled through a stereo buffer: such files are refused.
    int64_t frames = OggTotalFrames(*decoder);
    if (!PlayableOggFormat(decoder->Channels, decoder->Rate) || frames < 0)
        return 0;
    int64_t size = static_cast<int64_t>(decoder->Channels) * frames * 2;
    // The upper limit of 268435456 bytes also keeps size within int32_t for the casts below.
    if (size < 4 || size > MaxStaticOggBytes)
        return 0;
    // Decoded before the lock is taken, so that a load on the loading thread does not hold up the fades.
    std::vector<uint8_t> pcm(static_cast<size_t>(size));
    int32_t got = 0;
    int32_t errors = 0;
    // The vector starts zeroed, so whatever the decoder fails to deliver stays silent and the
    // sound keeps its full length. Any successful read resets the error count, so scattered holes
    // do not end the load.
    while (got < static_cast<int32_t>(size) && errors < MaxDecodeErrors) {
        int32_t r = OggReadPcm(*decoder, pcm.data() + got, static_cast<int32_t>(size) - got);
        if (r == 0)
            break;
        if (r < 0) {
            ++errors; // a hole in the data: skipped
            continue;
        }
        errors = 0;
        got += r;
    }
    const int32_t channels = decoder->Channels;
    const int32_t rate = decoder->Rate;
    decoder.reset();
    TSoundLockGuard guard(SoundLock());
    int32_t n = sound_detail::TakeFreeSlot();
    if (n == 0)
        return 0;
    TGlobalSound& s = *slots[n];
    dsound::WAVEFORMATEX format = PcmFormat(channels, rate, 16);
    s.Buffer = CreateStaticBuffer(path, static_cast<int32_t>(size), format, is3D);
    void* p1 = nullptr;
    dsound::DWORD n1 = 0;
    if (s.Buffer->Lock(0, 0, &p1, &n1, nullptr, nullptr, dsound::DSBLOCK_ENTIREBUFFER) != dsound::DS_OK) {
        // The record already holds a buffer and would count as used, so it has to be released by
        // hand.
        sound_detail::ReleaseSlot(n);
        return 0;
    }
    std::memcpy(p1, pcm.data(), std::min<size_t>(n1, pcm.size()));
    s.Buffer->Unlock(p1, n1, nullptr, 0);
    FillLoadedSlot(s, path, group, static_cast<int32_t>(size), channels, rate, 16);
    slot = n;
    Attach3D(s, is3D);
    return static_cast<int32_t>(size);
}

// Each output pointer may be null. A file that cannot be read or opened reports zeros. Stereo with
// 66150 frames at 44100 gives 264600 bytes and 1500 ms; bits is 16 because that is what OggReadPcm
// produces, not a property of the file.
void OGG_GetInfo(std::string_view path, int32_t* size, int32_t* channels, int32_t* rate, int32_t* bits,
                 int32_t* durationMs) {
    int64_t total = 0;
    int32_t ch = 0, hz = 0;
    TOggImage image;
    std::string bytes;
    if (ReadWholeFile(path, bytes)) {
        image.Data.assign(bytes.begin(), bytes.end());
        if (TOggDecoderPtr decoder = OpenOggDecoder(image)) {
            total = std::max<int64_t>(OggTotalFrames(*decoder), 0);
            ch = decoder->Channels;
            hz = decoder->Rate;
        }
    }
    if (size != nullptr)
        *size = static_cast<int32_t>(std::min<int64_t>(int64_t{ch} * total * 2, INT32_MAX));
    if (channels != nullptr)
        *channels = ch;
    if (rate != nullptr)
        *rate = hz;
    if (bits != nullptr)
        *bits = ch > 0 ? 16 : 0;
    if (durationMs != nullptr)
        *durationMs = hz > 0 ? static_cast<int32_t>(std::min<long double>(
                                   std::nearbyint(static_cast<long double>(total) / hz * 1000.0L), INT32_MAX))
                             : 0;
}

void Sound_PlayStatic(int32_t slot, bool restart, bool loop) {
    TGlobalSound& s = *slots[slot];
    dsound::DWORD status = 0;
    s.Buffer->GetStatus(&status);
    // A looping 3D sound starts between 0.2 and 1.2 seconds in, so copies started together do not
    // run in step. The offset is counted in whole frames to keep samples aligned: r = 0.5 at 22050
    // Hz, 16-bit mono, gives 15435 frames or 30870 bytes.
    if (loop && s.Is3D) {
        float r = std::uniform_real_distribution<float>(0.0f, 1.0f)(loopStartRandom);
        int64_t frames = static_cast<int64_t>(std::nearbyint((r + 0.2) * s.SampleRate));
        s.Buffer->SetCurrentPosition(static_cast<dsound::DWORD>(frames * (s.BitsPerSample / 8) * s.Channels));
    }
    // For a buffer that is already playing, a rewind is enough; it keeps the loop mode it was
    // started with, and the offset chosen above is overridden.
    if ((status & dsound::DSBSTATUS_PLAYING) != 0 && restart) {
        s.Buffer->SetCurrentPosition(0);
        return;
    }
    Sound_PlayBuffer(s.Buffer, loop ? dsound::DSBPLAY_LOOPING : 0);
}

void Sound_Play(int32_t slot, bool restart, bool loop) {
    TSoundLockGuard guard(SoundLock());
    TGlobalSound* s = SoundSlot(slot);
    if (s == nullptr)
        return;
    if (s->IsStream)
        Sound_PlayStream(slot, restart, loop);
    else
        Sound_PlayStatic(slot, restart, loop);
}

void Sound_Stop(int32_t slot) {
    TSoundLockGuard guard(SoundLock());
    TGlobalSound* s = SoundSlot(slot);
    if (s == nullptr)
        return;
    if (s->IsStream)
        Sound_StopStream(slot);
    else
        s->Buffer->Stop();
}

void Sound_SetVolume(int32_t slot, int32_t volume) {
    TSoundLockGuard guard(SoundLock());
    TGlobalSound* s = SoundSlot(slot);
    if (s == nullptr)
        return;
    // Stored before any buffer is touched, so a stream without a buffer keeps the value and
    // Sound_PlayStream applies it later.
    s->Volume = std::clamp(volume, 0, 1000);
    dsound::LONG value = -SoundAttenuation(s->Volume, s->GroupLevel);
    if (!s->IsStream) {
        s->Buffer->SetVolume(value);
        return;
    }
    if (s->StreamBuffer > 0) {
        TStreamBuffer& b = StreamBufferAt(s->StreamBuffer);
        // Another stream may have taken the buffer over since; its volume must not change with
        // this slot's.
        if (b.Playing && b.Owner == slot && b.Buffer)
            b.Buffer->SetVolume(value);
    }
}

int32_t Sound_Duplicate(int32_t slot) {
    TSoundLockGuard guard(SoundLock());
    TGlobalSound* from = SoundSlot(slot);
    // A stream has no buffer of its own to share.
    if (from == nullptr || from->IsStream)
        return 0;
    int32_t n = sound_detail::TakeFreeSlot();
    if (n == 0)
        return 0;
    from = SoundSlot(slot);
    TGlobalSound& s = *slots[n];
    Sound_CheckResult(device->DuplicateSoundBuffer(from->Buffer, &s.Buffer),
                      "DirectSound.DuplicateSoundBuffer");
    // The copy shares the sample memory but has its own play position and volume. Fade is not
    // copied, because a fade belongs to one slot.
    s.Group = from->Group;
    s.Size = from->Size;
    s.Volume = from->Volume;
    s.GroupLevel = from->GroupLevel;
    s.FileName = from->FileName;
    s.StreamFormat = from->StreamFormat;
    s.Loop = from->Loop;
    s.Channels = from->Channels;
    s.SampleRate = from->SampleRate;
    s.BitsPerSample = from->BitsPerSample;
    Attach3D(s, from->Is3D);
    return n;
}

void Sound_Free(int32_t slot) {
    TSoundLockGuard guard(SoundLock());
    TGlobalSound* s = SoundSlot(slot);
    // A slot without a Buffer, such as one opened as a stream, is left alone.
    if (s == nullptr || !s->Buffer)
        return;
    // Fades of the slot go too, so that they cannot drive a later sound in the same slot.
    sound_detail::Fades().remove_if([slot](const TSoundFade& f) { return f.Slot == slot; });
    sound_detail::ReleaseSlot(slot);
}

void Sound_SetGroupVolume(int32_t group, int32_t volume) {
    TSoundLockGuard guard(SoundLock());
    for (int32_t i = 1; i <= SoundSlotCount && !slots.empty(); ++i) {
        TGlobalSound* s = SoundSlot(i);
        // A slot with a running fade is skipped, since the fade sets its volume on each update. A
        // fade that has not begun yet does not protect its slot.
        if (s != nullptr && s->Group == group && s->Fade == nullptr)
            Sound_SetVolume(i, volume);
    }
}

void Sound_SetGroupLevel(int32_t group, int32_t level) {
    TSoundLockGuard guard(SoundLock());
    level = std::clamp(level, 0, 1000);
    for (int32_t i = 1; i <= SoundSlotCount && !slots.empty(); ++i) {
        TGlobalSound* s = SoundSlot(i);
        if (s != nullptr && s->Group == group) {
            // The level scales the slot's own volume, which stays as it was. Setting that volume
            // again recomputes the attenuation, also in the middle of a fade.
            s->GroupLevel = level;
            Sound_SetVolume(i, s->Volume);
        }
    }
}

void Sound_Set3DPosition(int32_t slot, const TVector3& position) {
    TSoundLockGuard guard(SoundLock());
    TGlobalSound* s = SoundSlot(slot);
    if (s == nullptr || !s->Is3D || !Use3D || !s->Buffer3D)
        return;
    // The cone covers the full circle, so the sound carries equally in all directions. It is at
    // full strength within 30 units and, because of the flag set in CreateStaticBuffer, silent
    // beyond 180.
    dsound::Sound3DBuffer& b = *s->Buffer3D;
    const dsound::DWORD d = dsound::DS3D_DEFERRED;
    b.SetPosition(position.x, position.y, position.z, d);
    b.SetVelocity(0, 0, 0, d);
    b.SetConeAngles(360, 360, d);
    b.SetConeOrientation(0, 1, 0, d);
    b.SetConeOutsideVolume(-10000, d);
    b.SetMinDistance(30, d);
    b.SetMaxDistance(180, d);
    b.SetMode(dsound::DS3DMODE_NORMAL, d);
    ListenerChanged = true;
}

void Sound_SetListener(const TVector3& position, const TVector3& front, const TVector3& top) {
    TSoundLockGuard guard(SoundLock());
    if (!listener)
        return;
    const dsound::DWORD d = dsound::DS3D_DEFERRED;
    listener->SetPosition(position.x, position.y, position.z, d);
    listener->SetVelocity(0, 0, 0, d);
    listener->SetOrientation(front.x, front.y, front.z, top.x, top.y, top.z, d);
    listener->SetDistanceFactor(1, d);
    listener->SetRolloffFactor(4, d);
    listener->SetDopplerFactor(1, d);
    ListenerChanged = true;
}

void Sound_Shutdown() {
    TSoundLockGuard guard(SoundLock());
    if (!initialised)
        return;
    initialised = false;
    UnregisterModuleFinalizer(Sound_Shutdown);
    // Fades go first, while the slot records whose Fade pointers they clear still exist. Buffers
    // and listener are released before the device that made them.
    sound_detail::ResetFades();
    for (auto& s : slots) {
        // A stream that was never played still has its file open; the first play closes it.
        if (s && s->FileHandle != INVALID_FILE_HANDLE)
            CloseFileHandle(s->FileHandle);
        s.reset();
    }
    slots.clear();
    sound_detail::ResetStreams();
    listener.reset();
    primaryBuffer.reset();
    device.reset();
}

void ResetSoundModule() {
    TSoundLockGuard guard(SoundLock());
    Sound_Shutdown();
    // Sound_Shutdown returns early when nothing was initialised, so these are reset here in either
    // case. Reseeding makes the loop offsets repeat the same sequence.
    ListenerChanged = false;
    Use3D = false;
    StreamBufferBytes = 0;
    RefillThreshold = 0;
    LastRefill = 0;
    loopStartRandom.seed(std::minstd_rand::default_seed);
    // New buffers open the audio device again, as they do at start-up.
    dsound::SetDeviceOutput(true);
}
