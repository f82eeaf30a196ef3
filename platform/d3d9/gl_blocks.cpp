// Decoding of the block-compressed formats (DXT1 to DXT5) to 8-bit RGBA, texel for texel as the software
// rasteriser's S3TC sampling reads them: 5-6-5 end colours widened by repeating their high bits; the
// codes between two ends mixed with the weight (step x 255 / steps) / 256 of the second end, rounded
// down; DXT1's three-colour mode (first end colour not above the second) takes the rounded mean as its
// third colour and transparent black as its fourth.
#include "platform/d3d9/gl_formats.h"

#include <algorithm>
#include <cstring>

namespace d3d9 {

namespace {

// The mix of two 8-bit ends at step of steps, the second end weighing (step x 255 / steps) / 256.
int Mix(int first, int second, int step, int steps) {
    const int weight = step * 255 / steps;
    return (first * (256 - weight) + second * weight) >> 8;
}

struct Rgb {
    int R, G, B;
};

Rgb Widen(uint16_t c) {
    const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return Rgb{(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

uint16_t Word(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The colour half of a block (8 bytes) into 16 RGBA texels; alpha 255 except DXT1's transparent code.
void ColourBlock(const uint8_t* block, bool dxt1, uint8_t texels[16][4]) {
    const uint16_t c0 = Word(block), c1 = Word(block + 2);
    const Rgb a = Widen(c0), b = Widen(c1);
    const bool fourColours = !dxt1 || c0 > c1;
    uint8_t palette[4][4] = {
        {uint8_t(a.R), uint8_t(a.G), uint8_t(a.B), 255},
        {uint8_t(b.R), uint8_t(b.G), uint8_t(b.B), 255},
    };
    if (fourColours) {
        for (int k = 0; k < 2; ++k) {
            palette[2 + k][0] = uint8_t(Mix(a.R, b.R, k + 1, 3));
            palette[2 + k][1] = uint8_t(Mix(a.G, b.G, k + 1, 3));
            palette[2 + k][2] = uint8_t(Mix(a.B, b.B, k + 1, 3));
            palette[2 + k][3] = 255;
        }
    } else {
        palette[2][0] = uint8_t((a.R + b.R + 1) / 2);
        palette[2][1] = uint8_t((a.G + b.G + 1) / 2);
        palette[2][2] = uint8_t((a.B + b.B + 1) / 2);
        palette[2][3] = 255;
        std::memset(palette[3], 0, 4);
    }
    for (int i = 0; i < 16; ++i) {
        const int code = (block[4 + i / 4] >> (2 * (i % 4))) & 3;
        std::memcpy(texels[i], palette[code], 4);
    }
}

// DXT2/DXT3: 4-bit alpha per texel.
void ExplicitAlpha(const uint8_t* block, uint8_t texels[16][4]) {
    for (int i = 0; i < 16; ++i) {
        const int a = (block[i / 2] >> (4 * (i % 2))) & 15;
        texels[i][3] = uint8_t(a * 17);
    }
}

// DXT4/DXT5: two end alphas and 3-bit codes.
void InterpolatedAlpha(const uint8_t* block, uint8_t texels[16][4]) {
    const int a0 = block[0], a1 = block[1];
    uint64_t bits = 0;
    for (int k = 0; k < 6; ++k)
        bits |= uint64_t{block[2 + k]} << (8 * k);
    for (int i = 0; i < 16; ++i) {
        const int code = int((bits >> (3 * i)) & 7);
        int alpha;
        if (code == 0)
            alpha = a0;
        else if (code == 1)
            alpha = a1;
        else if (a0 > a1)
            alpha = Mix(a0, a1, code - 1, 7);
        else if (code < 6)
            alpha = Mix(a0, a1, code - 1, 5);
        else
            alpha = code == 6 ? 0 : 255;
        texels[i][3] = uint8_t(alpha);
    }
}

} // namespace

bool DecodeBlocks(D3DFORMAT format, const uint8_t* blocks, uint32_t width, uint32_t height, uint8_t* rgba) {
    const bool dxt1 = format == D3DFMT_DXT1;
    const bool explicitAlpha = format == D3DFMT_DXT2 || format == D3DFMT_DXT3;
    const bool interpolatedAlpha = format == D3DFMT_DXT4 || format == D3DFMT_DXT5;
    if (!dxt1 && !explicitAlpha && !interpolatedAlpha)
        return false;
    const size_t blockBytes = dxt1 ? 8 : 16;
    const uint32_t across = (width + 3) / 4, down = (height + 3) / 4;
    for (uint32_t by = 0; by < down; ++by) {
        for (uint32_t bx = 0; bx < across; ++bx) {
            const uint8_t* block = blocks + (size_t{by} * across + bx) * blockBytes;
            uint8_t texels[16][4];
            ColourBlock(dxt1 ? block : block + 8, dxt1, texels);
            if (explicitAlpha)
                ExplicitAlpha(block, texels);
            else if (interpolatedAlpha)
                InterpolatedAlpha(block, texels);
            // Blocks on the right and bottom edges of a level smaller than 4 keep only their texels
            // inside it.
            const uint32_t rows = std::min(4u, height - by * 4), columns = std::min(4u, width - bx * 4);
            for (uint32_t y = 0; y < rows; ++y)
                std::memcpy(rgba + (size_t{by * 4 + y} * width + bx * 4) * 4, texels[y * 4],
                            size_t{columns} * 4);
        }
    }
    return true;
}

} // namespace d3d9
