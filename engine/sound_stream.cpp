/*
 * Plays Ogg streams through a small pool of looping DirectSound buffers. A stream slot keeps its
 * own file image and decoder and borrows a buffer when it is played; Sound_RefillStream then
 * decodes into the part already heard, and Sound_StopStream works out where to resume. Positions
 * are bytes of decoded sound: StartPosition is what lay at buffer offset 0 when play began and
 * Delivered is how far the decoder has been written, so their difference modulo the buffer size is
 * the write offset. The play, fill, refill and stop steps rely on the caller holding SoundLock.
 */
#include "engine/sound_decode.h"
#include "engine/sound_internal.h"
#include "engine/system.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Entry 0 is unused. The last entry is held back as the reserve that Sound_AcquireStreamBuffer
// takes when the others are busy.
std::array<TStreamBuffer, StreamBufferCount + 1> streamBuffers;
// Scratch space shared by the streams, which is one more reason for fills to run under SoundLock.
std::vector<uint8_t> decodeBuffer;

bool SameFormat(const dsound::WAVEFORMATEX& f, const TGlobalSound& s) {
    return f.nChannels == s.Channels && static_cast<int32_t>(f.nSamplesPerSec) == s.SampleRate &&
           f.wBitsPerSample == s.BitsPerSample;
}

// The first play reads the file into memory and opens the decoder. False when the stream cannot play:
// a file the decoder accepts but whose format the module does not play (more than two channels, an
// odd rate) leaves the stream silent for good.
bool OpenStreamDecoder(TGlobalSound& s) {
    if (s.FileHandle != INVALID_FILE_HANDLE) {
        int64_t size = FileSizeOf(s.FileHandle);
        if (size > 0 && size < INT32_MAX) {
            s.Image.Data.resize(static_cast<size_t>(size));
            int32_t got = ReadFileAt(s.FileHandle, s.Image.Data.data(), static_cast<int32_t>(size), 0);
            s.Image.Data.resize(static_cast<size_t>(std::max(got, 0)));
        }
        CloseFileHandle(s.FileHandle);
        s.FileHandle = INVALID_FILE_HANDLE;
    }
    s.Decoder = OpenOggDecoder(s.Image);
    if (!s.Decoder)
        FatalError("ov_open_callbacks(" + s.FileName + ") -> OGG DECODING ERROR!");
    int64_t frames = OggTotalFrames(*s.Decoder);
    if (!PlayableOggFormat(s.Decoder->Channels, s.Decoder->Rate) || frames <= 0) {
        s.Decoder.reset();
        s.Image.Data.clear();
        // Sound_PlayStream tests StreamFormat first, so later plays return without another attempt
        // to open.
        s.StreamFormat = TStreamFormat::None;
        return false;
    }
    // A Size other than 0 also tells Sound_PlayStream that the decoder is open.
    s.Size = int64_t{s.Decoder->Channels} * frames * 2;
    s.Channels = s.Decoder->Channels;
    s.SampleRate = s.Decoder->Rate;
    s.BitsPerSample = 16;
    return true;
}

int64_t FrameBytes(const TGlobalSound& s) {
    return int64_t{s.Channels} * 2;
}

// The write offset W of a stream in its buffer and the buffer's play cursor P.
struct StreamCursors {
    int64_t Write = 0;
    int64_t Play = 0;
    // W = P right after a fill that reached the cursor: the buffer holds nothing but unplayed data.
    bool Full = false;
};

StreamCursors ReadCursors(const TGlobalSound& s, const TStreamBuffer& b) {
    StreamCursors c;
    c.Write = (s.Delivered - s.StartPosition) % StreamBufferBytes;
    dsound::DWORD cursor = 0;
    b.Buffer->GetCurrentPosition(&cursor, nullptr);
    c.Play = cursor;
    // Equal cursors can mean an empty buffer or a full one. FullAtCursor, noted at the last fill,
    // tells them apart until the play cursor moves on.
    c.Full = c.Write == c.Play && b.FullAtCursor == c.Play;
    return c;
}

// The stream position under the play cursor of its playing buffer.
int64_t PlayedPosition(const TGlobalSound& s, const StreamCursors& c) {
    const int64_t bytes = StreamBufferBytes;
    // With a buffer of 705600 and 900000 delivered from 0, the write offset is 194400. A play
    // cursor at 100000 gives 805600. One at 300000 lies ahead of the write offset, in data from
    // the previous round, so a buffer length comes off: 300000.
    int64_t played = s.Delivered - c.Write + c.Play;
    if (c.Play > c.Write || c.Full)
        played -= bytes;
    return played;
}

// Notes whether the fill just made ended right at the play cursor.
void NoteFill(const TGlobalSound& s, TStreamBuffer& b, int64_t cursor) {
    b.FullAtCursor = (s.Delivered - s.StartPosition) % StreamBufferBytes == cursor ? cursor : -1;
}

} // namespace

namespace sound_detail {

std::vector<uint8_t>& StreamDecodeBuffer() {
    return decodeBuffer;
}

void ResetStreams() {
    for (TStreamBuffer& b : streamBuffers)
        b = TStreamBuffer{};
    decodeBuffer.clear();
    decodeBuffer.shrink_to_fit();
}

} // namespace sound_detail

TStreamBuffer& StreamBufferAt(int32_t index) {
    if (index < 1 || index > StreamBufferCount)
        FatalError("StreamBuffers[" + std::to_string(index) + "] -> INDEX OUT OF RANGE");
    return streamBuffers[static_cast<size_t>(index)];
}

int32_t Sound_OpenStream(std::string_view path, int32_t& slot, int32_t group) {
    slot = 0;
    TFileHandle handle = OpenFileRead(path);
    if (handle == 0 || handle == INVALID_FILE_HANDLE)
        return 0;
    TSoundLockGuard guard(SoundLock());
    int32_t n = sound_detail::TakeFreeSlot();
    if (n == 0) {
        CloseFileHandle(handle);
        return 0;
    }
    TGlobalSound& s = *sound_detail::SlotRecord(n);
    s.Group = group;
    s.FileName = std::string(path);
    s.IsStream = true;
    s.StreamFormat = TStreamFormat::Ogg;
    s.FileHandle = handle;
    if (decodeBuffer.empty())
        decodeBuffer.resize(static_cast<size_t>(StreamBufferBytes));
    slot = n;
    // Returns 0 on success too, as the size is unknown until the first play opens the decoder;
    // success shows in slot.
    return 0;
}

int32_t Sound_AcquireStreamBuffer(int32_t slot) {
    TGlobalSound& s = *SoundSlot(slot);
    int32_t index = 0;
    bool fresh = false;
    // An idle buffer of the same format comes first, because it can be used without creating a new
    // one; an empty entry is next.
    for (int32_t i = 1; i < StreamBufferCount && index == 0; ++i)
        if (streamBuffers[i].Buffer && !streamBuffers[i].Playing && SameFormat(streamBuffers[i].Format, s))
            index = i;
    for (int32_t i = 1; i < StreamBufferCount && index == 0; ++i)
        if (!streamBuffers[i].Buffer)
            index = i, fresh = true;
    // A free buffer of another format is replaced rather than fed samples it would play garbled.
    for (int32_t i = 1; i < StreamBufferCount && index == 0; ++i)
        if (!streamBuffers[i].Playing)
            index = i, fresh = true;
    // The reserve is taken even while it plays. Its former stream still holds the index, which is
    // why other code compares Owner before touching a buffer.
    if (index == 0)
        index = StreamBufferCount, fresh = true;
    TStreamBuffer& b = streamBuffers[static_cast<size_t>(index)];
    if (fresh) {
        if (b.Buffer)
            b.Buffer->Stop();
        b = TStreamBuffer{};
        dsound::WAVEFORMATEX format;
        format.nChannels = static_cast<dsound::WORD>(s.Channels);
        format.nSamplesPerSec = static_cast<dsound::DWORD>(s.SampleRate);
        format.wBitsPerSample = static_cast<dsound::WORD>(s.BitsPerSample);
        format.nBlockAlign = static_cast<dsound::WORD>(s.Channels * s.BitsPerSample / 8);
        format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
        dsound::DSBUFFERDESC desc;
        desc.dwFlags = dsound::DSBCAPS_CTRLVOLUME | dsound::DSBCAPS_GETCURRENTPOSITION2;
        desc.dwBufferBytes = static_cast<dsound::DWORD>(StreamBufferBytes);
        desc.lpwfxFormat = &format;
        Sound_CheckResult(sound_detail::Device()->CreateSoundBuffer(&desc, &b.Buffer),
                          "DirectSound.CreateSoundBuffer");
        b.Format = format;
    }
    s.StreamBuffer = index;
    return index;
}

void Sound_FillStream(int32_t slot, int32_t offset, int32_t length) {
    TGlobalSound& s = *SoundSlot(slot);
    TStreamBuffer& b = StreamBufferAt(s.StreamBuffer);
    length = std::clamp(length, 0, static_cast<int32_t>(decodeBuffer.size()));
    uint8_t* out = decodeBuffer.data();
    int32_t got = 0;
    if (s.Loop || s.Delivered < s.Size) {
        bool justWrapped = false;
        while (got < length) {
            int32_t r = OggReadPcm(*s.Decoder, out + got, length - got);
            if (r < 0)
                break;
            if (r == 0) {
                if (!s.Loop) {
                    std::memset(out + got, 0, static_cast<size_t>(length - got));
                    got = length;
                    break;
                }
                // Wrap to the first sample; a wrap that yields nothing at all ends the fill.
                if (justWrapped || !OggSeekFrame(*s.Decoder, 0))
                    break;
                justWrapped = true;
                continue;
            }
            justWrapped = false;
            got += r;
        }
    } else {
        // Past the end, silence is written and still counted in Delivered. The play position can
        // so move beyond Size, which is how Sound_RefillStream notices the end.
        std::memset(out, 0, static_cast<size_t>(length));
        got = length;
    }
    s.Delivered += got;
    if (got <= 0)
        return;
    void *p1 = nullptr, *p2 = nullptr;
    dsound::DWORD n1 = 0, n2 = 0;
    // The buffer is a ring, so the lock may come back in two parts: 200000 bytes at offset 600000
    // of 705600 become 105600 at the end and 94400 at the start.
    if (b.Buffer->Lock(static_cast<dsound::DWORD>(offset), static_cast<dsound::DWORD>(got), &p1, &n1, &p2,
                       &n2, 0) != dsound::DS_OK)
        return;
    std::memcpy(p1, out, n1);
    if (p2 != nullptr)
        std::memcpy(p2, out + n1, n2);
    b.Buffer->Unlock(p1, n1, p2, n2);
}

void Sound_PlayStream(int32_t slot, bool restart, bool loop) {
    TGlobalSound& s = *SoundSlot(slot);
    if (s.StreamFormat != TStreamFormat::Ogg)
        return;
    if (s.Size == 0 && !OpenStreamDecoder(s))
        return;
    if (decodeBuffer.empty())
        decodeBuffer.resize(static_cast<size_t>(StreamBufferBytes));
    TStreamBuffer* b = s.StreamBuffer > 0 ? &streamBuffers[static_cast<size_t>(s.StreamBuffer)] : nullptr;
    if (b == nullptr || !b->Buffer || (b->Owner != slot && b->Playing) || !SameFormat(b->Format, s))
        b = &streamBuffers[static_cast<size_t>(Sound_AcquireStreamBuffer(slot))];
    // Set before the early return below, so a call without restart can change the looping of a
    // stream that is already playing.
    s.Loop = loop;
    if (restart)
        s.StartPosition = 0;
    bool playing = b->Playing && b->Owner == slot;
    if (playing && !restart)
        return;
    if (playing)
        b->Buffer->Stop();
    // The decoder starts where the stream stands, so a stream played again after a stop resumes there and
    // one played again after its end starts over.
    if (s.StartPosition < 0 || s.StartPosition >= s.Size)
        s.StartPosition = 0;
    // Starting inside a frame would swap the channels; in stereo, 100003 becomes 100000.
    s.StartPosition -= s.StartPosition % FrameBytes(s);
    OggSeekFrame(*s.Decoder, s.StartPosition / FrameBytes(s));
    s.Delivered = s.StartPosition;
    Sound_FillStream(slot, 0, StreamBufferBytes);
    // A whole fill brings the write offset back to 0, where the cursor also stands; without this
    // note the buffer would look empty.
    NoteFill(s, *b, 0);
    b->Playing = true;
    b->Owner = slot;
    // Must follow the two assignments above, as Sound_SetVolume reaches a stream's buffer only
    // when it is playing for that slot.
    Sound_SetVolume(slot, s.Volume);
    b->Buffer->SetCurrentPosition(0);
    // The buffer loops even for a stream that does not; s.Loop is dealt with in Sound_FillStream.
    Sound_PlayBuffer(b->Buffer, dsound::DSBPLAY_LOOPING);
}

void Sound_StopStream(int32_t slot) {
    TGlobalSound& s = *SoundSlot(slot);
    if (s.StreamBuffer <= 0)
        return;
    TStreamBuffer& b = streamBuffers[static_cast<size_t>(s.StreamBuffer)];
    // The buffer may have been taken over by another stream since: then it is not ours to stop.
    if (!b.Playing || b.Owner != slot)
        return;
    b.Buffer->Stop();
    int64_t played = PlayedPosition(s, ReadCursors(s, b));
    // Delivered keeps growing across wraps, so the position is folded back: 2300000 played of a
    // Size of 1000000 resumes at 300000.
    if (s.Size > 0 && s.Loop)
        played %= s.Size;
    else if (played >= s.Size)
        played = 0;
    s.StartPosition = std::max<int64_t>(played, 0);
    b.Playing = false;
}

void Sound_RefillStream(int32_t index, bool force) {
    TStreamBuffer& b = StreamBufferAt(index);
    if (!b.Playing)
        return;
    TGlobalSound* s = SoundSlot(b.Owner);
    if (s == nullptr || !s->IsStream || !s->Decoder) {
        b.Buffer->Stop();
        b.Playing = false;
        return;
    }
    const int64_t bytes = StreamBufferBytes;
    const StreamCursors c = ReadCursors(*s, b);
    // The test uses what has been heard, not what has been decoded, so the tail still in the
    // buffer is played out.
    if (PlayedPosition(*s, c) >= s->Size && !s->Loop) {
        Sound_Stop(b.Owner);
        return;
    }
    const int64_t w = c.Write;
    const int64_t p = c.Play;
    // In a buffer of 705600, w = 600000 and p = 500000 leave 605600 bytes free and 100000
    // unplayed, which is below a mark of 176400 and starts a refill. The fill runs up to the play
    // cursor, so NoteFill then marks the buffer full.
    int64_t freeBytes = c.Full ? 0 : w < p ? p - w : bytes - w + p;
    if (freeBytes <= 0)
        return;
    int64_t ahead = w < p ? bytes + w - p : w - p;
    if (ahead < RefillThreshold || force) {
        Sound_FillStream(b.Owner, static_cast<int32_t>(w), static_cast<int32_t>(freeBytes));
        NoteFill(*s, b, p);
    }
}
