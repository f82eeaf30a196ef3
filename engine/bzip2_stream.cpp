#include "engine/bzip2_stream.h"

#include <algorithm>
#include <bzlib.h>
#include <climits>
#include <memory>

bool AppendBzip2Block(const uint8_t* bytes, size_t count, int level, std::string& out) {
    if (level < 1 || level > 9 || count > static_cast<size_t>(INT32_MAX / 2))
        return false;
    // The library's documented worst case: 1% more than the input plus 600 bytes. The stream is made in
    // an uninitialised buffer so that large blocks are not cleared first.
    size_t room = count + count / 100 + 600;
    auto stream = std::make_unique_for_overwrite<char[]>(room);
    auto destLength = static_cast<unsigned int>(room);
    char none = 0;
    char* source = count > 0 ? const_cast<char*>(reinterpret_cast<const char*>(bytes)) : &none;
    if (BZ2_bzBuffToBuffCompress(stream.get(), &destLength, source, static_cast<unsigned int>(count), level,
                                 0, 0) != BZ_OK)
        return false;
    AppendU32(out, destLength);
    out.append(stream.get(), destLength);
    return true;
}

bool DecodeBzip2Stream(const uint8_t* bytes, size_t count, size_t limit, std::vector<uint8_t>& out) {
    if (count == 0 || count > UINT_MAX)
        return false;
    bz_stream stream{};
    if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK)
        return false;
    const size_t start = out.size();
    stream.next_in = const_cast<char*>(reinterpret_cast<const char*>(bytes));
    stream.avail_in = static_cast<unsigned int>(count);
    // First guess: the whole limit when it is modest, else a generous multiple of the input.
    size_t room = std::min(limit, std::max<size_t>(count * 8, size_t(1) << 20));
    size_t produced = 0;
    bool ok = false;
    uint8_t probe = 0;
    for (;;) {
        bool probing = produced == limit;
        if (!probing && out.size() - start == produced) {
            size_t grow = std::min(limit - produced, std::max(room, produced));
            room = grow;
            out.resize(start + produced + grow);
        }
        size_t space = probing ? 1 : out.size() - start - produced;
        space = std::min<size_t>(space, UINT_MAX);
        stream.next_out = probing ? reinterpret_cast<char*>(&probe)
                                  : reinterpret_cast<char*>(out.data() + start + produced);
        stream.avail_out = static_cast<unsigned int>(space);
        int result = BZ2_bzDecompress(&stream);
        size_t made = space - stream.avail_out;
        if (probing && made > 0)
            break; // the stream holds more than the limit allows
        produced += made;
        if (result == BZ_STREAM_END) {
            ok = true;
            break;
        }
        if (result != BZ_OK)
            break;
        if (stream.avail_out > 0)
            break; // the input ran out before the stream ended
    }
    BZ2_bzDecompressEnd(&stream);
    out.resize(ok ? start + produced : start);
    return ok;
}
