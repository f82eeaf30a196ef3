// Decoding of the sound files: the WAV header walk and the Ogg Vorbis decoder over an in-memory image.
#pragma once

#include "engine/sound.h"

#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>

struct TOggDecoder {
    OggVorbis_File File{};
    bool Open = false;
    int32_t Channels = 0;
    int32_t Rate = 0;
};

// The PCM format and the sample data of a WAV file.
struct TWavInfo {
    int32_t Channels = 0;
    int32_t SampleRate = 0;
    int32_t BlockAlign = 0;
    int32_t BitsPerSample = 0;
    size_t DataOffset = 0;
    // Clamped to the bytes the file holds and rounded down to whole frames.
    int32_t DataSize = 0;
};

// Walks the RIFF chunks for "fmt " and "data"; false unless the file is 8- or 16-bit PCM with one or
// two channels and holds at least one sample frame.
bool ParseWav(const uint8_t* data, size_t size, TWavInfo& info);

// Sample rates and channel counts the sound module plays.
bool PlayableOggFormat(int32_t channels, int32_t rate);

// Opens the decoder over the image (the image must outlive the decoder); nullptr when the decoder
// refuses it.
TOggDecoderPtr OpenOggDecoder(TOggImage& image);
// Sample frames of the whole file; negative when unknown.
int64_t OggTotalFrames(TOggDecoder& decoder);
// Decodes up to length bytes of little-endian signed 16-bit PCM: the bytes written, 0 at the end,
// negative on a hole or damage. A later section with another channel count counts as the end.
int32_t OggReadPcm(TOggDecoder& decoder, uint8_t* out, int32_t length);
bool OggSeekFrame(TOggDecoder& decoder, int64_t frame);
