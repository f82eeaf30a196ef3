/*
 * Reads the headers of WAV files and runs the vorbisfile decoder over an Ogg file held in memory.
 * The callbacks keep their place in the image's own Position, so two decoders cannot share one
 * image at the same time. OpenOggDecoder rewinds the image and records the channel count and rate
 * found on opening; OggReadPcm measures later sections against that count.
 */
#include "engine/sound_decode.h"

#include <algorithm>
#include <cstring>

namespace {

uint16_t Read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Memory callbacks of the decoder over a TOggImage.
size_t ImageRead(void* out, size_t elementSize, size_t count, void* source) {
    auto* image = static_cast<TOggImage*>(source);
    if (elementSize == 0 || count == 0)
        return 0;
    int64_t size = static_cast<int64_t>(image->Data.size());
    size_t left = static_cast<size_t>(size - image->Position);
    // Dividing the bytes left avoids the overflow that elementSize * count could give. Whole
    // elements are read: with 10 bytes left and elements of 4, two are copied and Position moves
    // by 8.
    if (count > left / elementSize)
        count = left / elementSize;
    if (count == 0)
        return 0;
    size_t bytes = elementSize * count;
    std::memcpy(out, image->Data.data() + image->Position, bytes);
    image->Position += static_cast<int64_t>(bytes);
    return count;
}

int ImageSeek(void* source, ogg_int64_t offset, int origin) {
    auto* image = static_cast<TOggImage*>(source);
    int64_t size = static_cast<int64_t>(image->Data.size());
    int64_t base = 0;
    switch (origin) {
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = image->Position;
        break;
    case SEEK_END:
        base = size;
        break;
    default:
        return -1;
    }
    // base lies between 0 and size, so bounding offset first keeps the sum from overflowing. A
    // target equal to size is valid: it is the end of the data, where the next read returns 0.
    if (offset > size || offset < -size)
        return -1;
    int64_t target = base + offset;
    if (target < 0 || target > size)
        return -1;
    image->Position = target;
    return 0;
}

// The bytes belong to the image, so closing releases nothing. ov_clear calls this, so the image
// must still exist when its decoder is deleted.
int ImageClose(void* source) {
    static_cast<TOggImage*>(source)->Position = 0;
    return 0;
}

long ImageTell(void* source) {
    return static_cast<long>(static_cast<TOggImage*>(source)->Position);
}

const ov_callbacks ImageCallbacks{ImageRead, ImageSeek, ImageClose, ImageTell};

} // namespace

void TOggDecoderDeleter::operator()(TOggDecoder* decoder) const {
    // A failed ov_open_callbacks has already cleaned up after itself; Open marks the decoders that
    // still need ov_clear.
    if (decoder != nullptr && decoder->Open)
        ov_clear(&decoder->File);
    delete decoder;
}

bool ParseWav(const uint8_t* data, size_t size, TWavInfo& info) {
    info = TWavInfo{};
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return false;
    bool haveFormat = false;
    bool haveData = false;
    uint16_t formatTag = 0;
    size_t pos = 12;
    // The two chunks are accepted in either order, others are stepped over, and the walk stops
    // once both are found.
    while (pos + 8 <= size && !(haveFormat && haveData)) {
        const uint8_t* chunk = data + pos;
        uint32_t chunkSize = Read32(chunk + 4);
        size_t body = pos + 8;
        size_t available = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && !haveFormat) {
            if (chunkSize < 16 || available < 16)
                return false;
            formatTag = Read16(data + body);
            info.Channels = Read16(data + body + 2);
            info.SampleRate = static_cast<int32_t>(std::min<uint32_t>(Read32(data + body + 4), INT32_MAX));
            info.BlockAlign = Read16(data + body + 12);
            info.BitsPerSample = Read16(data + body + 14);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0 && !haveData) {
            info.DataOffset = body;
            size_t bytes = std::min<size_t>(chunkSize, available);
            info.DataSize = static_cast<int32_t>(std::min<size_t>(bytes, INT32_MAX));
            haveData = true;
        }
        // Chunks are padded to an even size.
        uint64_t next = static_cast<uint64_t>(body) + chunkSize + (chunkSize & 1u);
        // The sum is made in 64 bits, so a huge chunkSize cannot wrap round to an earlier
        // position. A chunk of 5 bytes with its body at 20 puts the next one at 26. A data chunk
        // that overruns the file is already recorded here, so breaking off keeps it.
        if (next > size)
            break;
        pos = static_cast<size_t>(next);
    }
    if (!haveFormat || !haveData || formatTag != dsound::WAVE_FORMAT_PCM)
        return false;
    if ((info.Channels != 1 && info.Channels != 2) || (info.BitsPerSample != 8 && info.BitsPerSample != 16))
        return false;
    // BlockAlign must match the format, 4 for 16-bit stereo, which also rules out a zero divisor
    // in the rounding below.
    if (info.SampleRate < 100 || info.SampleRate > 200000 ||
        info.BlockAlign != info.Channels * info.BitsPerSample / 8)
        return false;
    info.DataSize -= info.DataSize % info.BlockAlign;
    return info.DataSize >= 4;
}

bool PlayableOggFormat(int32_t channels, int32_t rate) {
    return (channels == 1 || channels == 2) && rate >= 100 && rate <= 200000;
}

TOggDecoderPtr OpenOggDecoder(TOggImage& image) {
    TOggDecoderPtr decoder(new TOggDecoder());
    image.Position = 0;
    if (ov_open_callbacks(&image, &decoder->File, nullptr, 0, ImageCallbacks) != 0)
        return nullptr;
    decoder->Open = true;
    vorbis_info* info = ov_info(&decoder->File, -1);
    if (info == nullptr)
        return nullptr;
    decoder->Channels = info->channels;
    decoder->Rate = static_cast<int32_t>(std::clamp<long>(info->rate, 0, INT32_MAX));
    return decoder;
}

int64_t OggTotalFrames(TOggDecoder& decoder) {
    return ov_pcm_total(&decoder.File, -1);
}

int32_t OggReadPcm(TOggDecoder& decoder, uint8_t* out, int32_t length) {
    vorbis_info* info = ov_info(&decoder.File, -1);
    if (info == nullptr || info->channels != decoder.Channels)
        return 0;
    int bitstream = 0;
    // The constants ask for little-endian, two-byte, signed samples. One call may return far less
    // than length, so callers loop.
    long r = ov_read(&decoder.File, reinterpret_cast<char*>(out), length, 0, 2, 1, &bitstream);
    if (r > 0) {
        // Data of a chained section with another channel count would be garbled: it ends the sound.
        vorbis_info* section = ov_info(&decoder.File, bitstream);
        if (section == nullptr || section->channels != decoder.Channels)
            return 0;
    }
    return static_cast<int32_t>(r);
}

bool OggSeekFrame(TOggDecoder& decoder, int64_t frame) {
    return ov_pcm_seek(&decoder.File, frame) == 0;
}
