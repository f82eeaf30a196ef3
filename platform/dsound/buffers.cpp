/*
 * Implements DirectSound style buffers on top of a software mixer. A secondary buffer owns a voice
 * that the mixer plays through a raw pointer; a primary buffer has no voice and acts on the
 * mixer's master volume and output format instead, which is why so many methods branch on voice_.
 * Playback state is shared with the mixer and guarded by its lock. 3D settings go through a Change
 * helper, which applies them at once or holds them until CommitDeferredSettings. The output device
 * pulls from the same mixer and is reopened when the format changes.
 */
#include "platform/dsound/dsound.h"
#include "platform/dsound/mixer.h"
#include "platform/dsound/sdl_output.h"

#include <algorithm>
#include <cstring>

namespace dsound {

namespace {

// Read when a DirectSound is created; changing it later does not open or close the output of an
// existing one.
bool deviceOutput = true;

// Both limits are inclusive. They also keep a format's rate above zero and small enough for the
// cast to int32_t in SetFormat.
constexpr DWORD MinFrequency = 100;
constexpr DWORD MaxFrequency = 200000;

// The block size must match exactly: 16 bit stereo needs 2 * 16 / 8 = 4 bytes. This rules out a
// zero nBlockAlign, which later code divides by. nAvgBytesPerSec is not tested, because
// CreateSoundBuffer computes it afresh.
bool PlayableFormat(const WAVEFORMATEX& f) {
    return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
           (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec >= MinFrequency &&
           f.nSamplesPerSec <= MaxFrequency && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

} // namespace

// Codes without a case give a question mark, so the result is never empty.
std::string ResultDescription(HRESULT result) {
    switch (result) {
    case DS_OK:
        return "The call succeeded.";
    case DSERR_ALLOCATED:
        return "The resources are already in use by another caller.";
    case DSERR_CONTROLUNAVAIL:
        return "The buffer was not created with the control this call needs.";
    case DSERR_INVALIDPARAM:
        return "An invalid parameter was passed.";
    case DSERR_INVALIDCALL:
        return "This call is not valid for the object's current state.";
    case DSERR_GENERIC:
        return "An undetermined error occurred.";
    case DSERR_PRIOLEVELNEEDED:
        return "The caller does not have the priority level this call needs.";
    case DSERR_OUTOFMEMORY:
        return "Not enough memory.";
    case DSERR_BADFORMAT:
        return "The wave format is not supported.";
    case DSERR_UNSUPPORTED:
        return "The function called is not supported.";
    case DSERR_NODRIVER:
        return "No sound driver is available for use.";
    case DSERR_BUFFERLOST:
        return "The buffer memory has been lost and must be restored.";
    case DSERR_UNINITIALIZED:
        return "The object has not been initialized.";
    case DSERR_NOINTERFACE:
        return "The requested interface is not available.";
    default:
        return "?";
    }
}

void SetDeviceOutput(bool open) {
    deviceOutput = open;
}

bool DeviceOutput() {
    return deviceOutput;
}

// ---- SoundBuffer ----

SoundBuffer::SoundBuffer(std::shared_ptr<Mixer> mixer, DWORD flags)
    : mixer_(std::move(mixer)), flags_(flags) {}

// The mixer holds only a raw pointer, so the voice must be taken out under the lock before voice_
// is destroyed. A primary buffer has nothing to remove.
SoundBuffer::~SoundBuffer() {
    if (voice_) {
        std::lock_guard guard(mixer_->Lock());
        mixer_->RemoveVoice(voice_.get());
    }
}

// Counts whole frames, so it can be less than the size asked for: 1001 bytes at 4 bytes a frame
// report 1000. A primary buffer reports 0.
DWORD SoundBuffer::Size() const {
    return voice_ ? static_cast<DWORD>(voice_->Frames) * voice_->Format.nBlockAlign : 0;
}

HRESULT SoundBuffer::GetStatus(DWORD* status) {
    if (status == nullptr)
        return DSERR_INVALIDPARAM;
    std::lock_guard guard(mixer_->Lock());
    *status = 0;
    // A primary buffer always reports 0 here, even after a successful Play.
    if (voice_ && voice_->Playing)
        *status = DSBSTATUS_PLAYING | (voice_->Looping ? DSBSTATUS_LOOPING : 0);
    return DS_OK;
}

HRESULT SoundBuffer::Play(DWORD reserved, DWORD, DWORD flags) {
    if (reserved != 0)
        return DSERR_INVALIDPARAM;
    // A primary buffer has no voice to start, so the call only checks that looping was asked for.
    if (!voice_)
        return (flags & DSBPLAY_LOOPING) != 0 ? DS_OK : DSERR_INVALIDPARAM;
    std::lock_guard guard(mixer_->Lock());
    // Position is left alone here and in Stop, so playing resumes where it stopped. Use
    // SetCurrentPosition to start over.
    voice_->Playing = true;
    voice_->Looping = (flags & DSBPLAY_LOOPING) != 0;
    return DS_OK;
}

HRESULT SoundBuffer::Stop() {
    std::lock_guard guard(mixer_->Lock());
    if (voice_)
        voice_->Playing = false;
    return DS_OK;
}

// The samples live in ordinary memory and are not lost, so there is nothing to restore.
HRESULT SoundBuffer::Restore() {
    return DS_OK;
}

HRESULT SoundBuffer::GetCurrentPosition(DWORD* play, DWORD* write) {
    if (!voice_)
        return DSERR_PRIOLEVELNEEDED;
    std::lock_guard guard(mixer_->Lock());
    DWORD align = voice_->Format.nBlockAlign;
    // Position is fixed point, with the frame number in the upper 32 bits and the fraction of a
    // frame in the lower 32.
    uint32_t frame = static_cast<uint32_t>(voice_->Position >> 32);
    if (play != nullptr)
        *play = frame * align;
    if (write != nullptr) {
        // While playing, the write cursor runs one mixer block ahead and wraps at the end. With
        // 1000 frames, frame 900 and a block of 256, it is 1156 % 1000 = 156, or byte 624 at 4
        // bytes a frame. The sum is made in 64 bits so that it cannot wrap.
        uint32_t lead = voice_->Playing ? mixer_->BlockFrames : 0;
        *write = static_cast<DWORD>((static_cast<uint64_t>(frame) + lead) % voice_->Frames) * align;
    }
    return DS_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(DWORD position) {
    if (!voice_)
        return DSERR_INVALIDCALL;
    std::lock_guard guard(mixer_->Lock());
    // Rounds down to a whole frame, so byte 1003 at 4 bytes a frame becomes frame 250. Storing it
    // below also clears the fraction.
    uint32_t frame = position / voice_->Format.nBlockAlign;
    if (frame >= voice_->Frames)
        return DSERR_INVALIDPARAM;
    voice_->Position = static_cast<uint64_t>(frame) << 32;
    return DS_OK;
}

HRESULT SoundBuffer::SetVolume(LONG volume) {
    // A missing control flag is reported before a bad value, so the range does not matter on such
    // a buffer.
    if ((flags_ & DSBCAPS_CTRLVOLUME) == 0)
        return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    std::lock_guard guard(mixer_->Lock());
    // A voice's gains are derived from its volume, so they must be updated with it. On a primary
    // buffer the same call sets the master volume.
    if (voice_) {
        voice_->Volume = volume;
        mixer_->UpdateGains(*voice_);
    } else {
        mixer_->MasterVolume = volume;
    }
    return DS_OK;
}

HRESULT SoundBuffer::GetVolume(LONG* volume) {
    if (volume == nullptr)
        return DSERR_INVALIDPARAM;
    if ((flags_ & DSBCAPS_CTRLVOLUME) == 0)
        return DSERR_CONTROLUNAVAIL;
    std::lock_guard guard(mixer_->Lock());
    *volume = voice_ ? voice_->Volume : mixer_->MasterVolume;
    return DS_OK;
}

HRESULT SoundBuffer::GetFormat(WAVEFORMATEX* format) {
    if (format == nullptr)
        return DSERR_INVALIDPARAM;
    std::lock_guard guard(mixer_->Lock());
    // A primary buffer stores no format; it is built from the mixer's current output. Stereo at
    // 44100 gives 4 bytes a frame and 176400 bytes a second.
    if (voice_) {
        *format = voice_->Format;
    } else {
        format->wFormatTag = WAVE_FORMAT_PCM;
        format->nChannels = static_cast<WORD>(mixer_->Channels());
        format->nSamplesPerSec = static_cast<DWORD>(mixer_->Rate());
        format->wBitsPerSample = 16;
        format->nBlockAlign = static_cast<WORD>(format->nChannels * 2);
        format->nAvgBytesPerSec = format->nSamplesPerSec * format->nBlockAlign;
        format->cbSize = 0;
    }
    return DS_OK;
}

HRESULT SoundBuffer::SetFormat(const WAVEFORMATEX* format) {
    // Only the primary buffer's format can change. A voice's format is fixed, since its frame
    // count and samples were laid out for it.
    if (voice_)
        return DSERR_INVALIDCALL;
    if (format == nullptr || !PlayableFormat(*format))
        return DSERR_BADFORMAT;
    std::function<void()> reopen;
    {
        std::lock_guard guard(mixer_->Lock());
        // Asking for the current format returns early, which spares closing and reopening the
        // device.
        if (mixer_->Channels() == format->nChannels &&
            mixer_->Rate() == static_cast<int32_t>(format->nSamplesPerSec))
            return DS_OK;
        // The mixer always puts out 16 bits; the bits of the primary format only describe the device.
        mixer_->SetOutputFormat(format->nChannels, static_cast<int32_t>(format->nSamplesPerSec));
        // The callback is copied under the lock but called after the guard is gone, so that
        // reopening the output does not run with the mixer locked. It is empty when no device is
        // in use.
        reopen = mixer_->FormatChanged;
    }
    if (reopen)
        reopen();
    return DS_OK;
}

HRESULT SoundBuffer::Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
                          DWORD flags) {
    if (!voice_)
        return DSERR_PRIOLEVELNEEDED;
    if (part1 == nullptr || bytes1 == nullptr)
        return DSERR_INVALIDPARAM;
    std::lock_guard guard(mixer_->Lock());
    // There is one staging block and one stored range, so a second lock has to wait for Unlock.
    if (locked_)
        return DSERR_INVALIDCALL;
    DWORD size = static_cast<DWORD>(voice_->Samples->size());
    // Uses the same write cursor as GetCurrentPosition and replaces the caller's offset.
    if ((flags & DSBLOCK_FROMWRITECURSOR) != 0) {
        uint32_t frame = static_cast<uint32_t>(voice_->Position >> 32);
        uint32_t lead = voice_->Playing ? mixer_->BlockFrames : 0;
        offset = static_cast<DWORD>((static_cast<uint64_t>(frame) + lead) % voice_->Frames) *
                 voice_->Format.nBlockAlign;
    }
    // Tested last, so it overrides both the caller's range and the write cursor.
    if ((flags & DSBLOCK_ENTIREBUFFER) != 0) {
        offset = 0;
        bytes = size;
    }
    if (offset >= size || bytes == 0 || bytes > size)
        return DSERR_INVALIDPARAM;
    // A range past the end wraps to the start. With 1000 bytes, an offset of 900 and 300 bytes
    // asked for, the first part is 100 and the second 200. A caller that passes no second part
    // gets the 100 only.
    DWORD first = std::min(bytes, size - offset);
    DWORD second = bytes - first;
    if (part2 == nullptr || bytes2 == nullptr)
        second = 0;
    DWORD total = first + second;
    // The caller works on a copy, so the mixer keeps reading the old samples until Unlock. Filling
    // it with the current contents means bytes the caller leaves alone are written back unchanged.
    staging_.reset(new uint8_t[total]);
    std::memcpy(staging_.get(), voice_->Samples->data() + offset, first);
    if (second > 0)
        std::memcpy(staging_.get() + first, voice_->Samples->data(), second);
    locked_ = true;
    // Unlock is not told the offset, so it is kept here along with the length that bounds the copy
    // back.
    lockOffset_ = offset;
    lockBytes_ = total;
    *part1 = staging_.get();
    *bytes1 = first;
    if (part2 != nullptr && bytes2 != nullptr) {
        *part2 = second > 0 ? staging_.get() + first : nullptr;
        *bytes2 = second;
    }
    return DS_OK;
}

HRESULT SoundBuffer::Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) {
    std::lock_guard guard(mixer_->Lock());
    // The first pointer must be the one Lock returned, which is the start of the staging block.
    if (!voice_ || !locked_ || part1 != staging_.get())
        return DSERR_INVALIDPARAM;
    DWORD size = static_cast<DWORD>(voice_->Samples->size());
    // The caller's count is cut to the locked length and to the end of the buffer. In the example
    // of 900 plus 300, the first part is at most 100 bytes.
    DWORD first = std::min({bytes1, lockBytes_, size - lockOffset_});
    std::memcpy(voice_->Samples->data() + lockOffset_, staging_.get(), first);
    // The second part is taken only if it directly follows the first in the staging block, and it
    // goes to the start of the buffer. Duplicates share these samples, so they play the new data
    // too.
    if (part2 != nullptr && part2 == staging_.get() + first) {
        DWORD second = std::min(bytes2, lockBytes_ - first);
        std::memcpy(voice_->Samples->data(), staging_.get() + first, second);
    }
    staging_.reset();
    locked_ = false;
    return DS_OK;
}

HRESULT SoundBuffer::QueryInterface(Sound3DBufferPtr* out) {
    if (out == nullptr)
        return DSERR_INVALIDPARAM;
    // Only a secondary buffer created with 3D control has these settings. The new object shares
    // ownership of the buffer, so the voice it changes stays alive.
    if (!voice_ || (flags_ & DSBCAPS_CTRL3D) == 0)
        return DSERR_NOINTERFACE;
    *out = std::make_shared<Sound3DBuffer>(shared_from_this());
    return DS_OK;
}

HRESULT SoundBuffer::QueryInterface(Listener3DPtr* out) {
    if (out == nullptr)
        return DSERR_INVALIDPARAM;
    // The listener comes from the primary buffer, the reverse of the test above. It holds the
    // mixer rather than the buffer, so it may outlive the buffer.
    if (voice_ || (flags_ & DSBCAPS_CTRL3D) == 0)
        return DSERR_NOINTERFACE;
    *out = std::make_shared<Listener3D>(mixer_);
    return DS_OK;
}

// ---- DirectSound ----

HRESULT DirectSoundCreate(const void* device, std::unique_ptr<DirectSound>* out) {
    // Only the default device can be chosen, by passing null.
    if (out == nullptr || device != nullptr)
        return DSERR_INVALIDPARAM;
    std::unique_ptr<DirectSound> ds(new DirectSound());
    ds->mixer_ = std::make_shared<Mixer>();
    if (deviceOutput) {
        ds->output_ = SdlOutput::Open(ds->mixer_);
        if (!ds->output_)
            return DSERR_NODRIVER;
        DirectSound* self = ds.get();
        // The callback holds a plain pointer. Moving the unique_ptr out does not move the object,
        // so the pointer stays good until the destructor clears the callback.
        std::lock_guard guard(ds->mixer_->Lock());
        ds->mixer_->FormatChanged = [self] { self->ReopenOutput(); };
    }
    *out = std::move(ds);
    return DS_OK;
}

DirectSound::~DirectSound() {
    // The output goes first, so it stops using the mixer. Buffers share the mixer and may outlive
    // this object, so the callback must be cleared or a later SetFormat would call into a
    // destroyed object.
    output_.reset();
    if (mixer_) {
        std::lock_guard guard(mixer_->Lock());
        mixer_->FormatChanged = nullptr;
    }
}

HRESULT DirectSound::ReopenOutput() {
    // The old output is closed before the new one is opened. If opening fails, output_ stays null
    // and HasDevice turns false.
    output_.reset();
    output_ = SdlOutput::Open(mixer_);
    return output_ ? DS_OK : DSERR_NODRIVER;
}

HRESULT DirectSound::SetCooperativeLevel(HWND, DWORD level) {
    // The level is checked but not stored, and the window is ignored.
    return level >= DSSCL_NORMAL && level <= DSSCL_WRITEPRIMARY ? DS_OK : DSERR_INVALIDPARAM;
}

HRESULT DirectSound::CreateSoundBuffer(const DSBUFFERDESC* desc, SoundBufferPtr* out) {
    if (desc == nullptr || out == nullptr)
        return DSERR_INVALIDPARAM;
    if ((desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0) {
        // A primary buffer takes neither a size nor a format here; its format is set later through
        // SetFormat.
        if (desc->dwBufferBytes != 0 || desc->lpwfxFormat != nullptr)
            return DSERR_INVALIDPARAM;
        out->reset(new SoundBuffer(mixer_, desc->dwFlags));
        return DS_OK;
    }
    if (desc->lpwfxFormat == nullptr)
        return DSERR_INVALIDPARAM;
    const WAVEFORMATEX& f = *desc->lpwfxFormat;
    if (!PlayableFormat(f))
        return DSERR_BADFORMAT;
    // The last test guarantees at least one whole frame, which the modulo by Frames elsewhere
    // depends on.
    if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX ||
        desc->dwBufferBytes < f.nBlockAlign)
        return DSERR_INVALIDPARAM;
    SoundBufferPtr buffer(new SoundBuffer(mixer_, desc->dwFlags));
    auto voice = std::make_unique<Voice>();
    voice->Format = f;
    voice->Format.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
    voice->Format.cbSize = 0;
    voice->Flags = desc->dwFlags;
    // Bytes beyond the last whole frame are dropped: 1001 bytes at 4 a frame make 250 frames.
    voice->Frames = desc->dwBufferBytes / f.nBlockAlign;
    // 8 bit PCM is unsigned with its midpoint at 128, while 16 bit PCM is signed and rests at 0.
    uint8_t silence = f.wBitsPerSample == 8 ? 128 : 0;
    try {
        // Allocated before the lock is taken, so a large buffer does not hold up the mixer. On
        // failure the caller's pointer is untouched.
        voice->Samples = std::make_shared<std::vector<uint8_t>>(
            static_cast<size_t>(voice->Frames) * f.nBlockAlign, silence);
    } catch (const std::bad_alloc&) {
        return DSERR_OUTOFMEMORY;
    }
    std::lock_guard guard(mixer_->Lock());
    buffer->voice_ = std::move(voice);
    // The buffer keeps ownership of the voice; the mixer gets a raw pointer, which the buffer's
    // destructor takes back.
    mixer_->AddVoice(buffer->voice_.get());
    *out = std::move(buffer);
    return DS_OK;
}

HRESULT DirectSound::DuplicateSoundBuffer(const SoundBufferPtr& original, SoundBufferPtr* out) {
    // A primary buffer has no voice to copy, and a buffer of another DirectSound belongs to a
    // different mixer and lock.
    if (!original || out == nullptr || !original->voice_ || original->mixer_ != mixer_)
        return DSERR_INVALIDPARAM;
    SoundBufferPtr buffer(new SoundBuffer(mixer_, original->flags_));
    auto voice = std::make_unique<Voice>();
    std::lock_guard guard(mixer_->Lock());
    const Voice& from = *original->voice_;
    // The sample memory is shared, not copied, so writing through either buffer changes both.
    // Volume is copied once and then set separately.
    voice->Samples = from.Samples;
    voice->Format = from.Format;
    voice->Flags = from.Flags;
    voice->Frames = from.Frames;
    voice->Volume = from.Volume;
    buffer->voice_ = std::move(voice);
    mixer_->AddVoice(buffer->voice_.get());
    *out = std::move(buffer);
    return DS_OK;
}

// Mixes straight into the caller's memory without going through output_, so it also works when no
// device is open.
void DirectSound::PullOutput(int16_t* out, uint32_t frames) {
    mixer_->Mix(out, frames);
}

int32_t DirectSound::OutputChannels() const {
    std::lock_guard guard(mixer_->Lock());
    return mixer_->Channels();
}

int32_t DirectSound::OutputRate() const {
    std::lock_guard guard(mixer_->Lock());
    return mixer_->Rate();
}

bool DirectSound::HasDevice() const {
    return output_ != nullptr;
}

// ---- 3D ----

template <typename F> HRESULT Sound3DBuffer::Change(DWORD apply, F&& change) {
    if (apply != DS3D_IMMEDIATE && apply != DS3D_DEFERRED)
        return DSERR_INVALIDPARAM;
    Mixer& mixer = *buffer_->mixer_;
    std::lock_guard guard(mixer.Lock());
    Voice& v = *buffer_->voice_;
    if (apply == DS3D_DEFERRED) {
        // The first deferred change starts from the current settings, so fields that are not set
        // keep their present values at commit. Later ones add to the same pending set.
        if (!v.PendingChanged) {
            v.Pending = v.Current;
            v.PendingChanged = true;
        }
        change(v.Pending);
        return DS_OK;
    }
    change(v.Current);
    // An immediate change goes into the pending set as well; otherwise the next commit would bring
    // back the older value.
    if (v.PendingChanged)
        change(v.Pending);
    mixer.UpdateGains(v);
    return DS_OK;
}

HRESULT Sound3DBuffer::SetPosition(float x, float y, float z, DWORD apply) {
    return Change(apply, [&](Voice3D& s) { s.Position = {x, y, z}; });
}

HRESULT Sound3DBuffer::SetVelocity(float x, float y, float z, DWORD apply) {
    return Change(apply, [&](Voice3D& s) { s.Velocity = {x, y, z}; });
}

HRESULT Sound3DBuffer::SetConeAngles(DWORD inside, DWORD outside, DWORD apply) {
    // The inner cone may equal the outer one but not exceed it. Both are whole cone angles in
    // degrees.
    if (inside > 360 || outside > 360 || inside > outside)
        return DSERR_INVALIDPARAM;
    return Change(apply, [&](Voice3D& s) {
        s.ConeInside = inside;
        s.ConeOutside = outside;
    });
}

HRESULT Sound3DBuffer::SetConeOrientation(float x, float y, float z, DWORD apply) {
    return Change(apply, [&](Voice3D& s) { s.ConeOrientation = {x, y, z}; });
}

HRESULT Sound3DBuffer::SetConeOutsideVolume(LONG volume, DWORD apply) {
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    return Change(apply, [&](Voice3D& s) { s.ConeOutsideVolume = volume; });
}

HRESULT Sound3DBuffer::SetMinDistance(float distance, DWORD apply) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(distance > 0))
        return DSERR_INVALIDPARAM;
    return Change(apply, [&](Voice3D& s) { s.MinDistance = distance; });
}

HRESULT Sound3DBuffer::SetMaxDistance(float distance, DWORD apply) {
    if (!(distance > 0))
        return DSERR_INVALIDPARAM;
    return Change(apply, [&](Voice3D& s) { s.MaxDistance = distance; });
}

HRESULT Sound3DBuffer::SetMode(DWORD mode, DWORD apply) {
    // The modes are numbered from 0 up to DS3DMODE_DISABLE, so one comparison covers the range.
    if (mode > DS3DMODE_DISABLE)
        return DSERR_INVALIDPARAM;
    return Change(apply, [&](Voice3D& s) { s.Mode = mode; });
}

HRESULT Sound3DBuffer::GetPosition(D3DVECTOR* position) {
    if (position == nullptr)
        return DSERR_INVALIDPARAM;
    // Getters read the current settings, so a deferred value shows up only after it is committed.
    std::lock_guard guard(buffer_->mixer_->Lock());
    *position = buffer_->voice_->Current.Position;
    return DS_OK;
}

HRESULT Sound3DBuffer::GetMinDistance(float* distance) {
    if (distance == nullptr)
        return DSERR_INVALIDPARAM;
    std::lock_guard guard(buffer_->mixer_->Lock());
    *distance = buffer_->voice_->Current.MinDistance;
    return DS_OK;
}

HRESULT Sound3DBuffer::GetMaxDistance(float* distance) {
    if (distance == nullptr)
        return DSERR_INVALIDPARAM;
    std::lock_guard guard(buffer_->mixer_->Lock());
    *distance = buffer_->voice_->Current.MaxDistance;
    return DS_OK;
}

template <typename F> HRESULT Listener3D::Change(DWORD apply, F&& change) {
    // Follows the same scheme as Sound3DBuffer, with the pending set kept in the mixer, so all
    // Listener3D objects of one mixer share it.
    if (apply != DS3D_IMMEDIATE && apply != DS3D_DEFERRED)
        return DSERR_INVALIDPARAM;
    std::lock_guard guard(mixer_->Lock());
    if (apply == DS3D_DEFERRED) {
        if (!mixer_->ListenerPending) {
            mixer_->PendingListener = mixer_->Listener;
            mixer_->ListenerPending = true;
        }
        change(mixer_->PendingListener);
        return DS_OK;
    }
    change(mixer_->Listener);
    if (mixer_->ListenerPending)
        change(mixer_->PendingListener);
    // Moving the listener affects how each voice is heard, so the gains are refreshed for the
    // mixer and not for a single voice.
    mixer_->RefreshGains();
    return DS_OK;
}

HRESULT Listener3D::SetPosition(float x, float y, float z, DWORD apply) {
    return Change(apply, [&](ListenerState& s) { s.Position = {x, y, z}; });
}

HRESULT Listener3D::SetVelocity(float x, float y, float z, DWORD apply) {
    return Change(apply, [&](ListenerState& s) { s.Velocity = {x, y, z}; });
}

HRESULT Listener3D::SetOrientation(float frontX, float frontY, float frontZ, float topX, float topY,
                                   float topZ, DWORD apply) {
    // Both vectors are set in one change under one lock, so the mixer does not see a new front
    // with an old top.
    return Change(apply, [&](ListenerState& s) {
        s.Front = {frontX, frontY, frontZ};
        s.Top = {topX, topY, topZ};
    });
}

HRESULT Listener3D::SetDistanceFactor(float factor, DWORD apply) {
    if (!(factor > 0))
        return DSERR_INVALIDPARAM;
    return Change(apply, [&](ListenerState& s) { s.DistanceFactor = factor; });
}

HRESULT Listener3D::SetRolloffFactor(float factor, DWORD apply) {
    // Both ends are allowed, and zero is valid here, unlike for the distance factor.
    if (factor < DS3D_MINROLLOFFFACTOR || factor > DS3D_MAXROLLOFFFACTOR)
        return DSERR_INVALIDPARAM;
    return Change(apply, [&](ListenerState& s) { s.RolloffFactor = factor; });
}

HRESULT Listener3D::SetDopplerFactor(float factor, DWORD apply) {
    return Change(apply, [&](ListenerState& s) { s.DopplerFactor = factor; });
}

HRESULT Listener3D::GetRolloffFactor(float* factor) {
    if (factor == nullptr)
        return DSERR_INVALIDPARAM;
    std::lock_guard guard(mixer_->Lock());
    *factor = mixer_->Listener.RolloffFactor;
    return DS_OK;
}

HRESULT Listener3D::GetDistanceFactor(float* factor) {
    if (factor == nullptr)
        return DSERR_INVALIDPARAM;
    std::lock_guard guard(mixer_->Lock());
    *factor = mixer_->Listener.DistanceFactor;
    return DS_OK;
}

HRESULT Listener3D::CommitDeferredSettings() {
    // Holding the lock for the whole commit lets deferred changes take effect together, which is
    // the point of deferring them.
    std::lock_guard guard(mixer_->Lock());
    mixer_->CommitDeferred();
    return DS_OK;
}

} // namespace dsound
