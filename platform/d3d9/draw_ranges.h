// What a draw reads, shared by the back ends' draw checks: how many indices a draw of primitives takes
// and the largest index of a range.
#pragma once

#include "platform/d3d9/d3d9_constants.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace d3d9 {

// Indices a draw of count primitives of the type reads; 0 for an unknown type or no primitives.
inline UINT IndexCountOf(D3DPRIMITIVETYPE type, UINT primitives) {
    if (primitives == 0)
        return 0;
    switch (type) {
    case D3DPT_POINTLIST:
        return primitives;
    case D3DPT_LINELIST:
        return primitives * 2;
    case D3DPT_LINESTRIP:
        return primitives + 1;
    case D3DPT_TRIANGLELIST:
        return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitives + 2;
    default:
        return 0;
    }
}

// The largest of count 16-bit or 32-bit indices from first.
inline uint32_t HighestIndex(const uint8_t* data, bool wide, size_t first, size_t count) {
    uint32_t result = 0;
    for (size_t i = first; i < first + count; ++i) {
        uint32_t index = 0;
        if (wide) {
            std::memcpy(&index, data + i * 4, 4);
        } else {
            uint16_t narrow = 0;
            std::memcpy(&narrow, data + i * 2, 2);
            index = narrow;
        }
        result = std::max(result, index);
    }
    return result;
}

} // namespace d3d9
