/*
 * Stores RGBA pictures as uncompressed 32-bit TGA or as one-level DDS in DXT1 or DXT5, and reads
 * these forms back. WriteDdsPicture cuts the image into 4 x 4 blocks and passes each to the colour
 * encoder and, for DXT5, the alpha encoder; ReadPicture runs the matching decoders. Encoder and
 * decoder share Palette, so the error the encoder minimises is the one the decoder will show.
 * Within a block, pixel i is column i % 4 of row i / 4.
 */
#include "tools/writers/picture_files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// ---- 5:6:5 colours ----

int Expand5(int v) {
    // Repeating the top bits at the bottom spreads 0 to 31 over the full 0 to 255: 31 gives 248 |
    // 7 = 255, and 16 gives 128 | 4 = 132.
    return v << 3 | v >> 2;
}
int Expand6(int v) {
    return v << 2 | v >> 4;
}
uint16_t Pack565(int r5, int g6, int b5) {
    // The arguments must fit 5, 6 and 5 bits, since a larger value would spill into the
    // neighbouring channel. Full red is 0xF800.
    return static_cast<uint16_t>(r5 << 11 | g6 << 5 | b5);
}
std::array<int, 3> Unpack565(uint16_t v) {
    return {Expand5(v >> 11 & 31), Expand6(v >> 5 & 63), Expand5(v & 31)};
}
uint16_t Round565(const std::array<int, 3>& c) {
    // Adding 127 rounds to the nearest step: 128 becomes 4095 / 255 = 16, where plain division
    // would give 15.
    return Pack565((c[0] * 31 + 127) / 255, (c[1] * 63 + 127) / 255, (c[2] * 31 + 127) / 255);
}

int Third(int a, int b) {
    // Lies nearer to a, so the argument order matters: Third(255, 0) is 170 and Third(0, 255) is
    // 85.
    return (2 * a + b) / 3;
}

// The four entries of a colour block, each red, green, blue, alpha.
std::array<std::array<int, 4>, 4> Palette(uint16_t c0, uint16_t c1) {
    // The order of the packed ends selects the form. Ends of 255 and 0 in a channel give 255, 0,
    // 170, 85 when c0 > c1; otherwise entry 2 is the midpoint and entry 3 is black with alpha 0.
    const auto e0 = Unpack565(c0), e1 = Unpack565(c1);
    std::array<std::array<int, 4>, 4> p{};
    for (size_t ch = 0; ch < 3; ++ch) {
        p[0][ch] = e0[ch];
        p[1][ch] = e1[ch];
        if (c0 > c1) {
            p[2][ch] = Third(e0[ch], e1[ch]);
            p[3][ch] = Third(e1[ch], e0[ch]);
        } else {
            p[2][ch] = (e0[ch] + e1[ch]) / 2;
            p[3][ch] = 0;
        }
    }
    p[0][3] = p[1][3] = p[2][3] = 255;
    p[3][3] = c0 > c1 ? 255 : 0;
    return p;
}

// For one channel of `bits` bits: the endpoint pair whose two-thirds entry comes nearest each 8-bit
// value, so that a block of one colour decodes as near as the format allows.
struct SingleColorTable {
    // Indexed by the 8-bit value; the first end of a pair carries two thirds of the weight, the
    // second one third.
    std::array<std::array<uint8_t, 2>, 256> Pair{};
    // Tries every pair of ends for each of the 256 values, up to 64 x 64 pairs for 6 bits.
    explicit SingleColorTable(int bits) {
        const int top = (1 << bits) - 1;
        for (int v = 0; v < 256; ++v) {
            int bestError = 1 << 30;
            for (int a = 0; a <= top; ++a)
                for (int b = 0; b <= top; ++b) {
                    const int ea = bits == 5 ? Expand5(a) : Expand6(a);
                    const int eb = bits == 5 ? Expand5(b) : Expand6(b);
                    // Prefer exact endpoints (a == b) and then the smaller error; ties keep the first.
                    const int error = std::abs(Third(ea, eb) - v) * 4 + (a == b ? 0 : 1);
                    // The factor 4 makes distance count first: an exact blend of unequal ends
                    // scores 1, equal ends that miss by 1 score 4. Equality of the ends only
                    // decides between equal distances.
                    if (error < bestError) {
                        bestError = error;
                        Pair[static_cast<size_t>(v)] = {static_cast<uint8_t>(a), static_cast<uint8_t>(b)};
                    }
                }
        }
    }
};

const SingleColorTable& Table5() {
    // Built on the first call and kept, so the search runs once per table and not once per block.
    static const SingleColorTable table(5);
    return table;
}
const SingleColorTable& Table6() {
    static const SingleColorTable table(6);
    return table;
}

// Both ends go low byte first, then the 16 two-bit indices, with pixel 0 in the lowest bits of
// byte 4.
void PutBlock(std::array<uint8_t, 8>& out, uint16_t c0, uint16_t c1, uint32_t indices) {
    out[0] = static_cast<uint8_t>(c0 & 0xFF);
    out[1] = static_cast<uint8_t>(c0 >> 8);
    out[2] = static_cast<uint8_t>(c1 & 0xFF);
    out[3] = static_cast<uint8_t>(c1 >> 8);
    for (int i = 0; i < 4; ++i)
        out[static_cast<size_t>(4 + i)] = static_cast<uint8_t>(indices >> (8 * i) & 0xFF);
}

// Squared distance over red, green and blue; alpha is left out. The largest value is 3 * 255 * 255
// = 195075, so even 16 pixels stay far below the 1 << 30 used as a starting value.
int ColorError(const std::array<int, 4>& entry, const std::array<uint8_t, 4>& pixel) {
    int e = 0;
    for (size_t ch = 0; ch < 3; ++ch) {
        const int d = entry[ch] - pixel[ch];
        e += d * d;
    }
    return e;
}

// Picks each opaque pixel's nearest entry; transparent pixels (three-colour form) take entry 3.
uint32_t ChooseIndices(const PixelBlock& pixels, uint16_t c0, uint16_t c1, bool transparentForm, int& total) {
    // Palette goes by the order of the ends, so the caller must already have c0 <= c1 for the
    // transparent form and c0 > c1 for the other.
    const auto palette = Palette(c0, c1);
    // Entry 3 is transparent in the three-colour form. Were it in the search, a dark opaque pixel
    // could pick it and disappear.
    const int entries = transparentForm ? 3 : 4;
    uint32_t indices = 0;
    total = 0;
    for (size_t i = 0; i < 16; ++i) {
        if (transparentForm && pixels[i][3] < 128) {
            indices |= 3u << (2 * i);
            continue;
        }
        int best = 0, bestError = 1 << 30;
        for (int k = 0; k < entries; ++k) {
            const int e = ColorError(palette[static_cast<size_t>(k)], pixels[i]);
            if (e < bestError) {
                bestError = e;
                best = k;
            }
        }
        total += bestError;
        indices |= static_cast<uint32_t>(best) << (2 * i);
    }
    return indices;
}

void PutLe32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

// Each byte is made unsigned before it widens, or values from 0x80 up would extend their sign over
// the higher bytes. The caller checks that at + 4 lies within the data.
uint32_t GetLe32(std::string_view bytes, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    return v;
}

// The first letter takes the lowest byte, so PutLe32 writes the letters in reading order; 'DXT1'
// is 0x31545844.
constexpr uint32_t FourCC(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
           static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

} // namespace

// Alpha below 128 counts as transparent. Blocks without an opaque pixel and blocks of one colour
// have direct answers; the rest try two pairs of ends and keep the one with the smaller total
// error.
std::array<uint8_t, 8> EncodeColorBlock(const PixelBlock& pixels, bool allowTransparent) {
    std::array<uint8_t, 8> out{};
    bool anyTransparent = false, anyOpaque = false;
    for (const auto& p : pixels) {
        if (p[3] < 128)
            anyTransparent = true;
        else
            anyOpaque = true;
    }
    const bool transparentForm = allowTransparent && anyTransparent;
    // Handled before the colours are gathered, because counted[0] below needs at least one entry.
    // Equal ends select the three-colour form, and all index bits set means entry 3, transparent,
    // for every pixel.
    if (transparentForm && !anyOpaque) {
        PutBlock(out, 0, 0, 0xFFFFFFFFu);
        return out;
    }
    // The opaque pixels that count: all of them in the four-colour form.
    std::vector<std::array<int, 3>> counted;
    for (const auto& p : pixels)
        if (!transparentForm || p[3] >= 128)
            counted.push_back({p[0], p[1], p[2]});
    const bool single =
        std::all_of(counted.begin(), counted.end(), [&](const auto& c) { return c == counted[0]; });
    // The tables rely on blends at thirds, which exist only in the four-colour form, so a block
    // with transparent pixels takes the general path even if its opaque ones share a colour.
    if (single && !transparentForm) {
        const auto& c = counted[0];
        const auto& r = Table5().Pair[static_cast<size_t>(c[0])];
        const auto& g = Table6().Pair[static_cast<size_t>(c[1])];
        const auto& b = Table5().Pair[static_cast<size_t>(c[2])];
        uint16_t c0 = Pack565(r[0], g[0], b[0]), c1 = Pack565(r[1], g[1], b[1]);
        uint32_t index = 2; // two thirds of the way from c1 to c0
        // The channels are looked up separately, so the packed ends can come out in either order,
        // while blends at thirds need c0 > c1. After a swap the wanted blend lies nearer the new
        // c1, which is entry 3. Equal ends already are the colour, so entry 0 serves.
        if (c0 < c1) {
            std::swap(c0, c1);
            index = 3;
        } else if (c0 == c1) {
            index = 0;
        }
        uint32_t indices = 0;
        for (int i = 0; i < 16; ++i)
            indices |= index << (2 * i);
        PutBlock(out, c0, c1, indices);
        return out;
    }
    // Endpoint candidates: the darkest and brightest pixels, and the corners of the colours' box.
    auto luma = [](const std::array<int, 3>& p) { return p[0] * 3 + p[1] * 6 + p[2]; };
    // A box corner need not be a colour of the block: pure red and pure blue give corners of
    // magenta and black, while the brightest and darkest pixels are red and blue themselves and
    // fit exactly.
    std::array<int, 3> lo = counted[0], hi = counted[0], boxLo = counted[0], boxHi = counted[0];
    for (const auto& p : counted) {
        if (luma(p) < luma(lo))
            lo = p;
        if (luma(p) > luma(hi))
            hi = p;
        for (size_t ch = 0; ch < 3; ++ch) {
            boxLo[ch] = std::min(boxLo[ch], p[ch]);
            boxHi[ch] = std::max(boxHi[ch], p[ch]);
        }
    }
    int bestTotal = 1 << 30;
    for (const auto& pair : {std::array{hi, lo}, std::array{boxHi, boxLo}}) {
        uint16_t c0 = Round565(pair[0]), c1 = Round565(pair[1]);
        // The swap must come before the indices are chosen, since they refer to entries in the
        // final order. Equal ends are allowed in the transparent form.
        if (transparentForm ? c0 > c1 : c0 < c1)
            std::swap(c0, c1);
        int total = 0;
        uint32_t indices = 0;
        if (c0 == c1 && !transparentForm) {
            // Equal ends read as the three-colour form: every pixel takes entry 0.
            for (const auto& p : pixels)
                total += ColorError(Palette(c0, c1)[0], p);
        } else {
            indices = ChooseIndices(pixels, c0, c1, transparentForm, total);
        }
        // The strict comparison keeps the pixel pair when the box pair is no better.
        if (total < bestTotal) {
            bestTotal = total;
            PutBlock(out, c0, c1, indices);
        }
    }
    return out;
}

std::array<uint8_t, 8> EncodeAlphaBlock(const PixelBlock& pixels) {
    // The starting values lie at the opposite limits, so the first pixel replaces or equals them.
    // Afterwards a0 is the highest alpha and a1 the lowest, which selects the eight-value form
    // unless they are equal; then all codes stay 0 and decode to exactly a0.
    uint8_t a0 = 0, a1 = 255;
    for (const auto& p : pixels) {
        a0 = std::max(a0, p[3]);
        a1 = std::min(a1, p[3]);
    }
    std::array<uint8_t, 8> out{};
    out[0] = a0;
    out[1] = a1;
    uint64_t bits = 0;
    if (a0 != a1) {
        // Eight steps from a0 down to a1: the extremes stay exact.
        for (size_t i = 0; i < 16; ++i) {
            int best = 0, bestError = 1 << 30;
            for (int k = 0; k < 8; ++k) {
                // Codes 0 and 1 are the ends and 2 to 7 step down between them: for 240 and 30,
                // code 2 is 1470 / 7 = 210 and code 7 is 420 / 7 = 60.
                const int value = k == 0 ? a0 : k == 1 ? a1 : ((8 - k) * a0 + (k - 1) * a1) / 7;
                const int e = std::abs(value - pixels[i][3]);
                if (e < bestError) {
                    bestError = e;
                    best = k;
                }
            }
            // Three-bit codes cross byte borders, pixel 5 taking bits 15 to 17, so all 48 bits are
            // gathered before they are split into six bytes.
            bits |= static_cast<uint64_t>(best) << (3 * i);
        }
    }
    for (size_t i = 0; i < 6; ++i)
        out[2 + i] = static_cast<uint8_t>(bits >> (8 * i) & 0xFF);
    return out;
}

// Reads 8 bytes. Alpha comes from the palette entry, 0 for entry 3 of the three-colour form and
// 255 otherwise.
PixelBlock DecodeColorBlock(const uint8_t* block) {
    const uint16_t c0 = static_cast<uint16_t>(block[0] | block[1] << 8);
    const uint16_t c1 = static_cast<uint16_t>(block[2] | block[3] << 8);
    const auto palette = Palette(c0, c1);
    const uint32_t indices = static_cast<uint32_t>(block[4]) | static_cast<uint32_t>(block[5]) << 8 |
                             static_cast<uint32_t>(block[6]) << 16 | static_cast<uint32_t>(block[7]) << 24;
    PixelBlock pixels{};
    for (size_t i = 0; i < 16; ++i) {
        const auto& entry = palette[indices >> (2 * i) & 3];
        for (size_t ch = 0; ch < 4; ++ch)
            pixels[i][ch] = static_cast<uint8_t>(entry[ch]);
    }
    return pixels;
}

// Replaces alpha alone, so it has to run after DecodeColorBlock, which sets all four channels.
void DecodeAlphaBlock(const uint8_t* block, PixelBlock& pixels) {
    const int a0 = block[0], a1 = block[1];
    uint64_t bits = 0;
    for (size_t i = 0; i < 6; ++i)
        bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    for (size_t i = 0; i < 16; ++i) {
        const int k = static_cast<int>(bits >> (3 * i) & 7);
        int value;
        if (k == 0)
            value = a0;
        else if (k == 1)
            value = a1;
        else if (a0 > a1)
            value = ((8 - k) * a0 + (k - 1) * a1) / 7;
        else if (k < 6)
            value = ((6 - k) * a0 + (k - 1) * a1) / 5;
        else
            value = k == 6 ? 0 : 255;
        pixels[i][3] = static_cast<uint8_t>(value);
    }
}

std::string WriteTgaPicture(const RgbaImage& image) {
    std::string out(18, '\0');
    // Type 2 is uncompressed true colour; its pixels are stored blue, green, red, alpha, hence the
    // reordering below.
    out[2] = 2;
    out[12] = static_cast<char>(image.Width & 0xFF);
    out[13] = static_cast<char>(image.Width >> 8 & 0xFF);
    out[14] = static_cast<char>(image.Height & 0xFF);
    out[15] = static_cast<char>(image.Height >> 8 & 0xFF);
    out[16] = 32;
    out[17] = 0x28; // eight attribute bits, rows top-down
    out.reserve(18 + image.Pixels.size());
    for (size_t i = 0; i + 3 < image.Pixels.size(); i += 4) {
        out.push_back(static_cast<char>(image.Pixels[i + 2]));
        out.push_back(static_cast<char>(image.Pixels[i + 1]));
        out.push_back(static_cast<char>(image.Pixels[i]));
        out.push_back(static_cast<char>(image.Pixels[i + 3]));
    }
    return out;
}

std::string WriteDdsPicture(const RgbaImage& image, PictureFormat format) {
    const bool dxt5 = format == PictureFormat::Dxt5;
    // Rounded up to whole blocks: a width of 10 needs 3.
    const uint32_t across = static_cast<uint32_t>((image.Width + 3) / 4);
    const uint32_t down = static_cast<uint32_t>((image.Height + 3) / 4);
    std::string out = "DDS ";
    // The header is appended field by field, so its layout rests on the number and order of these
    // calls: 31 values after the magic make 128 bytes, with height at 12, width at 16 and the code
    // at 84, where ReadPicture looks for them.
    PutLe32(out, 124);
    PutLe32(out, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000); // caps, height, width, pixel format, linear size
    PutLe32(out, static_cast<uint32_t>(image.Height));
    PutLe32(out, static_cast<uint32_t>(image.Width));
    PutLe32(out, across * down * (dxt5 ? 16 : 8));
    PutLe32(out, 0); // depth
    PutLe32(out, 1); // levels
    for (int i = 0; i < 11; ++i)
        PutLe32(out, 0);
    PutLe32(out, 32);  // pixel format size
    PutLe32(out, 0x4); // four-character code
    PutLe32(out, dxt5 ? FourCC('D', 'X', 'T', '5') : FourCC('D', 'X', 'T', '1'));
    for (int i = 0; i < 5; ++i)
        PutLe32(out, 0);
    PutLe32(out, 0x1000); // texture
    for (int i = 0; i < 4; ++i)
        PutLe32(out, 0);
    for (uint32_t by = 0; by < down; ++by)
        for (uint32_t bx = 0; bx < across; ++bx) {
            PixelBlock block{};
            for (int i = 0; i < 16; ++i) {
                // Past the right or bottom edge the last column or row is repeated, so padding
                // brings no foreign colour into the block. At a width of 10, columns 10 and 11
                // copy column 9.
                const int32_t x = std::min(static_cast<int32_t>(bx * 4) + i % 4, image.Width - 1);
                const int32_t y = std::min(static_cast<int32_t>(by * 4) + i / 4, image.Height - 1);
                std::memcpy(block[static_cast<size_t>(i)].data(), image.At(x, y), 4);
            }
            // In DXT5 the 8 alpha bytes precede the 8 colour bytes, and the colour block is
            // encoded without the transparent form.
            if (dxt5) {
                const auto alpha = EncodeAlphaBlock(block);
                out.append(reinterpret_cast<const char*>(alpha.data()), alpha.size());
            }
            const auto color = EncodeColorBlock(block, !dxt5);
            out.append(reinterpret_cast<const char*>(color.data()), color.size());
        }
    return out;
}

std::string WritePicture(const RgbaImage& image, PictureFormat format) {
    return format == PictureFormat::Tga32 ? WriteTgaPicture(image) : WriteDdsPicture(image, format);
}

// Recognises DDS by its magic and tries TGA otherwise. All checks come before the first
// assignment, so on false both image and format are unchanged.
bool ReadPicture(std::string_view bytes, RgbaImage& image, PictureFormat& format) {
    if (bytes.size() >= 128 && bytes.substr(0, 4) == "DDS ") {
        const int32_t height = static_cast<int32_t>(GetLe32(bytes, 12));
        const int32_t width = static_cast<int32_t>(GetLe32(bytes, 16));
        const uint32_t code = GetLe32(bytes, 84);
        if (code != FourCC('D', 'X', 'T', '1') && code != FourCC('D', 'X', 'T', '5'))
            return false;
        // Sizes above the int32_t range turn negative in the cast and fail here too. The upper
        // limit bounds the allocation and keeps the block arithmetic small.
        if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
            return false;
        const bool dxt5 = code == FourCC('D', 'X', 'T', '5');
        const size_t blockBytes = dxt5 ? 16 : 8;
        const int32_t across = (width + 3) / 4, down = (height + 3) / 4;
        // More data than the first level needs is accepted and ignored, such as smaller levels.
        if (bytes.size() < 128 + static_cast<size_t>(across) * static_cast<size_t>(down) * blockBytes)
            return false;
        image = RgbaImage(width, height);
        format = dxt5 ? PictureFormat::Dxt5 : PictureFormat::Dxt1;
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data()) + 128;
        for (int32_t by = 0; by < down; ++by)
            for (int32_t bx = 0; bx < across; ++bx) {
                const uint8_t* block = data + (static_cast<size_t>(by) * across + bx) * blockBytes;
                PixelBlock pixels = DecodeColorBlock(dxt5 ? block + 8 : block);
                if (dxt5)
                    DecodeAlphaBlock(block, pixels);
                for (int i = 0; i < 16; ++i) {
                    const int32_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
                    // Drops the padding that fills up blocks at the right and bottom edges.
                    if (x < width && y < height)
                        std::memcpy(image.At(x, y), pixels[static_cast<size_t>(i)].data(), 4);
                }
            }
        return true;
    }
    // A DDS file too short for its header ends here as well, since its third byte is 'S' and not
    // 2.
    if (bytes.size() < 18 || bytes[2] != 2 || static_cast<uint8_t>(bytes[16]) != 32)
        return false;
    const size_t idLength = static_cast<uint8_t>(bytes[0]);
    const int32_t width = static_cast<uint8_t>(bytes[12]) | static_cast<uint8_t>(bytes[13]) << 8;
    const int32_t height = static_cast<uint8_t>(bytes[14]) | static_cast<uint8_t>(bytes[15]) << 8;
    const bool topDown = (static_cast<uint8_t>(bytes[17]) & 0x20) != 0;
    // The pixels start after the optional id field, whose length is in byte 0.
    const size_t start = 18 + idLength;
    if (bytes.size() < start + static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return false;
    image = RgbaImage(width, height);
    format = PictureFormat::Tga32;
    for (int32_t row = 0; row < height; ++row)
        for (int32_t x = 0; x < width; ++x) {
            const size_t at = start + (static_cast<size_t>(row) * width + x) * 4;
            // Bottom-up files are flipped: in a height of 4, file row 0 lands on image row 3.
            uint8_t* p = image.At(x, topDown ? row : height - 1 - row);
            p[0] = static_cast<uint8_t>(bytes[at + 2]);
            p[1] = static_cast<uint8_t>(bytes[at + 1]);
            p[2] = static_cast<uint8_t>(bytes[at]);
            p[3] = static_cast<uint8_t>(bytes[at + 3]);
        }
    return true;
}
