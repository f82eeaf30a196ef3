// Sound files made in code: WAV files and Ogg Vorbis files from the reference encoder. Used by the
// tests and by the sample sound generator (tools/soundgen), so it needs no test framework.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A canonical 44-byte-header PCM WAV file of interleaved samples (16-bit, or 8-bit when bits is 8: then
// each value's low byte is stored).
std::string MakeWav(int channels, int rate, int bits, const std::vector<int16_t>& samples);
// A RIFF chunk: id, 32-bit size, body and a pad byte for odd sizes.
std::string RiffChunk(const std::string& id, const std::string& body);
// Encodes interleaved 16-bit samples as an Ogg Vorbis file.
std::string EncodeOgg(int channels, int rate, const std::vector<int16_t>& samples);
// A mono test signal: a slow ramp that repeats every period frames, so positions can be told apart.
std::vector<int16_t> RampSignal(int frames, int period, int16_t amplitude);
