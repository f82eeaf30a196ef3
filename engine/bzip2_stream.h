// One-shot bzip2 streams for the packed file and the data container: each block of those formats is
// one complete stream, compressed or decoded in a single call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Appends the 4-byte little-endian length and the complete stream of the bytes (level = the bzip2
// block-size parameter, 1 to 9; default work factor). False when the library refuses.
bool AppendBzip2Block(const uint8_t* bytes, size_t count, int level, std::string& out);

// Decodes one complete stream and appends its output to out. The output may not exceed limit bytes.
// True only when the stream ends within the input and its output fits; on false out is as before, so
// only whole, checked streams are ever kept. Memory grows with the output actually produced, not with
// the limit, so a damaged size field cannot force a large allocation.
bool DecodeBzip2Stream(const uint8_t* bytes, size_t count, size_t limit, std::vector<uint8_t>& out);

// Little-endian helpers for the formats' numbers.
inline void AppendU32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}
inline uint32_t LoadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
