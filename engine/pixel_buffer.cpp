/*
 * Heap pixel buffers whose stored width and depth later turn coordinates into byte offsets.
 */
#include "engine/pixel_buffer.h"

#include <cstddef>

TPixelBuffer* NewPixelBuffer(int32_t width, int32_t height, int32_t bitsPerPixel) {
    auto* buffer = new TPixelBuffer;
    buffer->Width = width;
    buffer->Height = height;
    buffer->BitsPerPixel = bitsPerPixel;
    size_t w = width > 0 ? static_cast<size_t>(width) : 0;
    size_t h = height > 0 ? static_cast<size_t>(height) : 0;
    size_t bytes = bitsPerPixel > 0 ? static_cast<size_t>(bitsPerPixel / 8) : 0;
    // One byte follows the pixels: 4 x 2 at 24 bits takes 4 * 2 * 3 + 1 = 25.
    buffer->Data = new uint8_t[w * h * bytes + 1]();
    return buffer;
}

void FreePixelBuffer(TPixelBuffer*& buffer) {
    if (buffer == nullptr)
        return;
    // The record holds the only pointer used here to free the pixels, so they go first.
    delete[] buffer->Data;
    delete buffer;
    buffer = nullptr;
}

uint8_t* PixelAddress(const TPixelBuffer& buffer, int32_t x, int32_t y) {
    // With width 4 at 24 bits, (1, 2) is index 9, byte 27.
    ptrdiff_t index = static_cast<ptrdiff_t>(x) + static_cast<ptrdiff_t>(y) * buffer.Width;
    return buffer.Data + index * (buffer.BitsPerPixel / 8);
}
