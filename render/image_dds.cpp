// DDS reader: DXT1, DXT3 and DXT5 block images with their mip levels, kept compressed.
#include "engine/file_utils.h"
#include "engine/system.h"
#include "platform/d3d9/d3d9_names.h"
#include "render/image_readers.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace d3d9;

std::atomic<bool> RenderLowTextures{false};

namespace {

constexpr size_t HeaderSize = 128; // the magic and the 124-byte header

uint32_t U32(std::string_view bytes, size_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Levels of the full mip chain of a w x h image.
uint32_t FullChain(uint32_t width, uint32_t height) {
    uint32_t levels = 1;
    for (uint32_t side = width > height ? width : height; side > 1; side /= 2)
        ++levels;
    return levels;
}

} // namespace

void TImageLevels::Clear() {
    for (TPixelBuffer*& level : Levels)
        FreePixelBuffer(level);
    Levels.clear();
}

bool DecodeDDS(std::string_view bytes, bool lowTextures, D3DFORMAT& format, TImageLevels& levels,
               int32_t& height, int32_t& width) {
    levels.Clear();
    height = 0;
    width = 0;
    if (bytes.size() < HeaderSize)
        return false;
    const uint32_t fileHeight = U32(bytes, 12);
    const uint32_t fileWidth = U32(bytes, 16);
    uint32_t levelCount = U32(bytes, 28);
    const uint32_t code = U32(bytes, 84);
    if (fileWidth == 0 || fileHeight == 0 || fileWidth > INT32_MAX || fileHeight > INT32_MAX)
        return false;

    format = D3DFMT_DXT1;
    uint64_t blockBytes = 8;
    if (code == D3DFMT_DXT3 || code == D3DFMT_DXT5) {
        format = static_cast<D3DFORMAT>(code);
        blockBytes = 16;
    }
    // A count of 0 is a file of one level; levels past the full chain would be empty.
    if (levelCount == 0)
        levelCount = 1;
    levelCount = std::min(levelCount, FullChain(fileWidth, fileHeight));

    const bool skipTop = lowTextures && levelCount >= 4;
    size_t pos = HeaderSize;
    uint32_t w = fileWidth;
    uint32_t h = fileHeight;
    for (uint32_t level = 0; level < levelCount; ++level) {
        const uint64_t across = (uint64_t{w} + 3) / 4;
        const uint64_t rows = (uint64_t{h} + 3) / 4;
        const uint64_t size = across * blockBytes * rows;
        if (size > bytes.size() - pos) {
            levels.Clear();
            return false;
        }
        if (level > 0 || !skipTop) {
            TPixelBuffer* buffer =
                NewPixelBuffer(static_cast<int32_t>(across * blockBytes), static_cast<int32_t>(rows), 8);
            if (size > 0)
                std::memcpy(buffer->Data, bytes.data() + pos, static_cast<size_t>(size));
            levels.Levels.push_back(buffer);
        }
        pos += static_cast<size_t>(size);
        // Each side halves down to 1, not 0: the last levels of a 256 x 64 chain are 2 x 1 and 1 x 1.
        w = std::max(w / 2, 1u);
        h = std::max(h / 2, 1u);
    }
    width = static_cast<int32_t>(skipTop ? std::max(fileWidth / 2, 1u) : fileWidth);
    height = static_cast<int32_t>(skipTop ? std::max(fileHeight / 2, 1u) : fileHeight);
    return true;
}

bool Load_DDS(std::string_view path, D3DFORMAT& format, TImageLevels& levels, int32_t& height,
              int32_t& width) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        FatalError("Load_DDS(" + ResolvePath(path) + ") -> FILE NOT FOUND!");
    return DecodeDDS(bytes, RenderLowTextures.load(), format, levels, height, width);
}

int32_t TextureFormatBits(D3DFORMAT format) {
    return static_cast<int32_t>(FormatStorageBits(format));
}

bool IsBlockFormat(D3DFORMAT format) {
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5;
}
