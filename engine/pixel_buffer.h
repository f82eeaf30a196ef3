// A plain pixel buffer: rows top to bottom, each directly after the previous one.
#pragma once

#include <cstdint>

struct TPixelBuffer {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BitsPerPixel = 0;
    uint8_t* Data = nullptr;
};

// Allocates the record and width x height x (bitsPerPixel div 8) zero bytes; negative sizes count as 0.
TPixelBuffer* NewPixelBuffer(int32_t width, int32_t height, int32_t bitsPerPixel);
// Frees the pixels and the record and clears the reference; nothing for an empty reference.
void FreePixelBuffer(TPixelBuffer*& buffer);
// Address of pixel (x, y); no bounds are tested.
uint8_t* PixelAddress(const TPixelBuffer& buffer, int32_t x, int32_t y);
