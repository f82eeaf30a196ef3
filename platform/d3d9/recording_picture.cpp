// The recording back end's picture of a frame: the kept clears and pre-transformed draws rasterised in
// software, each into its target, in the frame's order.
#include "platform/d3d9/d3d9_names.h"
#include "platform/d3d9/recording_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace d3d9 {

namespace {

// A picture of 8-bit A8R8G8B8 pixels, rows top-down.
struct Image {
    UINT Width = 0;
    UINT Height = 0;
    bool Opaque = false; // a target without alpha (X8R8G8B8, R5G6B5): its alpha reads as one
    // Width * Height entries without padding between rows, so the pixel at x, y is entry y * Width
    // + x.
    std::vector<uint32_t> Pixels;
};

// Nothing is masked here: a component above 255 would spill into the channel above it, so callers
// pass values already reduced to eight bits.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

// Scales by 255 / max with half of max added, so that the division rounds to nearest and the
// largest value becomes exactly 255. With five bits, 16 gives (4080 + 15) / 31 = 132 and 31 gives
// 255.
uint32_t Expand(uint32_t value, int bits) {
    const uint32_t max = (1u << bits) - 1;
    return (value * 255 + max / 2) / max;
}

uint32_t From565(uint16_t c) {
    return Argb(255, Expand(c >> 11 & 31, 5), Expand(c >> 5 & 63, 6), Expand(c & 31, 5));
}

// The four colours of a DXT colour block (the fourth transparent black in the three-colour form).
void ColorTable(const uint8_t* block, bool allowTransparent, uint32_t table[4]) {
    // Copied out byte by byte instead of read through a cast pointer, since the block lies in a
    // byte array that promises no alignment for 16-bit values.
    uint16_t c0, c1;
    std::memcpy(&c0, block, 2);
    std::memcpy(&c1, block + 2, 2);
    table[0] = From565(c0);
    table[1] = From565(c1);
    // Weighs the two end colours channel by channel, rounding to nearest; the loop stops before
    // bit 24, so the result stays opaque. For channel values 255 and 0, weights 2 and 1 of 3 give
    // (510 + 1) / 3 = 170.
    auto mix = [&](int w0, int w1, int total) {
        uint32_t out = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t a = table[0] >> shift & 0xFF, b = table[1] >> shift & 0xFF;
            out |= ((a * w0 + b * w1 + total / 2) / total) << shift;
        }
        return out;
    };
    // The order of the raw 16-bit end colours selects the form in DXT1 only. The other DXT formats
    // keep their alpha in a block of its own, so they have four opaque colours whatever the order.
    if (c0 > c1 || !allowTransparent) {
        table[2] = mix(2, 1, 3);
        table[3] = mix(1, 2, 3);
    } else {
        table[2] = mix(1, 1, 2);
        table[3] = 0;
    }
}

// Expects image.Pixels to be sized already and level.Bytes to hold the full pitch times rows;
// Decode checks both before it calls. The pitch here steps over one row of blocks, which is four
// rows of texels.
void DecodeBlocks(const RecordedPixels& level, Image& image) {
    const D3DFORMAT format = level.Format;
    const uint32_t blockBytes = FormatBlockBytes(format);
    const uint32_t pitch = level.Pitch();
    // Sizes are rounded up to whole blocks: a level 10 texels wide has three blocks in a row, the
    // last only partly used.
    for (UINT by = 0; by < (level.Height + 3) / 4; ++by) {
        for (UINT bx = 0; bx < (level.Width + 3) / 4; ++bx) {
            const uint8_t* block = level.Bytes.data() + size_t{by} * pitch + size_t{bx} * blockBytes;
            // A DXT1 block is colour alone; in the other formats eight bytes of alpha come before
            // the colour part.
            const uint8_t* colors = format == D3DFMT_DXT1 ? block : block + 8;
            uint32_t table[4];
            ColorTable(colors, format == D3DFMT_DXT1, table);
            // Two bits for each texel follow the two end colours, the first texel in the lowest
            // bits.
            uint32_t colorBits;
            std::memcpy(&colorBits, colors + 4, 4);
            uint8_t alphas[8] = {};
            if (format == D3DFMT_DXT4 || format == D3DFMT_DXT5) {
                alphas[0] = block[0];
                alphas[1] = block[1];
                for (int i = 2; i < 8; ++i) {
                    // With the first end alpha larger, six values are spread between the ends: 255
                    // and 0 give (255 * 6 + 3) / 7 = 219 for entry 2. Otherwise only four are, and
                    // entries 6 and 7 are fixed at 0 and 255: ends 0 and 255 give (255 + 2) / 5 =
                    // 51 for entry 2.
                    if (alphas[0] > alphas[1])
                        alphas[i] = static_cast<uint8_t>((alphas[0] * (8 - i) + alphas[1] * (i - 1) + 3) / 7);
                    else if (i < 6)
                        alphas[i] = static_cast<uint8_t>((alphas[0] * (6 - i) + alphas[1] * (i - 1) + 2) / 5);
                    else
                        alphas[i] = i == 6 ? 0 : 255;
                }
            }
            for (int p = 0; p < 16; ++p) {
                const UINT x = bx * 4 + p % 4, y = by * 4 + p / 4;
                // Blocks on the right and bottom edges may reach past the level. Without this
                // test, texels 10 and 11 of a level 10 wide would land at the start of the next
                // row, and those below the last row past the end of the image.
                if (x >= level.Width || y >= level.Height)
                    continue;
                uint32_t texel = table[colorBits >> (2 * p) & 3];
                if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
                    // Four bits of alpha for each texel, two texels to a byte with the low half
                    // first: texel 5 is the high half of byte 2.
                    const uint32_t a = block[p / 2] >> (4 * (p % 2)) & 15;
                    texel = (texel & 0xFFFFFFu) | Expand(a, 4) << 24;
                } else if (format == D3DFMT_DXT4 || format == D3DFMT_DXT5) {
                    // The 48 bits of three-bit indices follow the two end alphas. Starting from
                    // zero matters because only six of the eight bytes are filled; texel 15 uses
                    // bits 45 to 47.
                    uint64_t bits = 0;
                    std::memcpy(&bits, block + 2, 6);
                    texel = (texel & 0xFFFFFFu) | uint32_t{alphas[bits >> (3 * p) & 7]} << 24;
                }
                image.Pixels[size_t{y} * image.Width + x] = texel;
            }
        }
    }
}

uint32_t DecodeTexel(D3DFORMAT format, const uint8_t* p) {
    uint16_t v16 = 0;
    // Two bytes are read only for formats that have them: the last texel of an 8-bit level may be
    // the last byte of the storage.
    if (FormatBitsPerPixel(format) == 16)
        std::memcpy(&v16, p, 2);
    switch (format) {
    case D3DFMT_A8R8G8B8: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    case D3DFMT_X8R8G8B8: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        // The unused byte of the format can hold anything, so it is replaced by full alpha.
        return v | 0xFF000000u;
    }
    case D3DFMT_R5G6B5:
        return From565(v16);
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        // The top bit is alpha only in A1R5G5B5, where it means fully opaque or fully transparent;
        // X1R5G5B5 ignores it.
        return Argb(format == D3DFMT_X1R5G5B5 || (v16 & 0x8000) ? 255 : 0, Expand(v16 >> 10 & 31, 5),
                    Expand(v16 >> 5 & 31, 5), Expand(v16 & 31, 5));
    case D3DFMT_A4R4G4B4:
        return Argb(Expand(v16 >> 12, 4), Expand(v16 >> 8 & 15, 4), Expand(v16 >> 4 & 15, 4),
                    Expand(v16 & 15, 4));
    case D3DFMT_L8:
        return Argb(255, p[0], p[0], p[0]);
    case D3DFMT_A8L8:
        return Argb(p[1], p[0], p[0], p[0]);
    case D3DFMT_A8:
        return Argb(p[0], 0, 0, 0);
    default:
        return 0xFFFF00FFu; // a format the picture cannot read shows magenta
    }
}

// Level 0 of a texture or a target's storage as A8R8G8B8; storage never written reads as zeros.
Image Decode(const RecordedPixels& level) {
    Image image;
    image.Width = level.Width;
    image.Height = level.Height;
    image.Opaque =
        level.Format == D3DFMT_X8R8G8B8 || level.Format == D3DFMT_R5G6B5 || level.Format == D3DFMT_X1R5G5B5;
    image.Pixels.assign(size_t{level.Width} * level.Height, 0);
    const size_t size = size_t{level.Pitch()} * level.Rows();
    // Storage is allocated on first use and dropped when its object is freed, so its size may not
    // match. The zeros are returned then, as decoding would read past the end of the bytes.
    if (level.Bytes.size() != size || size == 0)
        return image;
    if (FormatBlockBytes(level.Format) != 0) {
        DecodeBlocks(level, image);
        return image;
    }
    const uint32_t bytes = FormatBitsPerPixel(level.Format) / 8;
    // The source is stepped by its pitch and the image by its width, so any padding at the end of
    // a stored row is left behind.
    for (UINT y = 0; y < level.Height; ++y)
        for (UINT x = 0; x < level.Width; ++x)
            image.Pixels[size_t{y} * level.Width + x] =
                DecodeTexel(level.Format, level.Bytes.data() + size_t{y} * level.Pitch() + size_t{x} * bytes);
    return image;
}

// Channels are nominally 0 to 1 but may leave that range while blending; ToArgb brings them back.
struct Color {
    float R = 0, G = 0, B = 0, A = 0;
};

Color ToColor(uint32_t argb) {
    return Color{float(argb >> 16 & 0xFF) / 255.0f, float(argb >> 8 & 0xFF) / 255.0f,
                 float(argb & 0xFF) / 255.0f, float(argb >> 24) / 255.0f};
}

// Clamps before rounding, so a blend result of 1.5 is stored as 255 and a negative one as 0. A
// pixel that goes through ToColor and back is unchanged.
uint32_t ToArgb(const Color& c) {
    auto byte = [](float v) {
        return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return Argb(byte(c.A), byte(c.R), byte(c.G), byte(c.B));
}

// A texel index of a coordinate under an address mode.
int Address(int i, int size, DWORD mode) {
    switch (mode) {
    case D3DTADDRESS_CLAMP:
    // FrameSampler keeps no border colour, so border addressing repeats the edge texel as clamping
    // does.
    case D3DTADDRESS_BORDER:
        return std::clamp(i, 0, size - 1);
    case D3DTADDRESS_MIRROR: {
        // The pattern repeats after two sizes, the second half reversed. The added period makes
        // the remainder of a negative index positive: with size 4, index 5 gives 2, and index -1
        // becomes 7 and gives 0.
        const int period = 2 * size;
        int m = ((i % period) + period) % period;
        return m < size ? m : period - 1 - m;
    }
    default:
        // The remainder of a negative number is negative in C++, hence the second step: with size
        // 4, index -1 gives 3. Modes without a case of their own wrap too.
        return ((i % size) + size) % size;
    }
}

Color Texel(const Image& image, int x, int y, const FrameSampler& sampler) {
    const int w = static_cast<int>(image.Width), h = static_cast<int>(image.Height);
    Color c = ToColor(image.Pixels[size_t(Address(y, h, sampler.AddressV)) * image.Width +
                                   size_t(Address(x, w, sampler.AddressU))]);
    // Applied at each read and not only when decoding, because clears and draws may store other
    // alpha bits in an image of such a target.
    if (image.Opaque)
        c.A = 1.0f;
    return c;
}

// Direct3D's texel centres lie at half texels: point sampling takes the texel the coordinate falls in,
// linear sampling weighs the four around it.
Color Sample(const Image& image, const FrameSampler& sampler, float u, float v) {
    // An empty image has no texel to address, and wrapping would divide by a size of zero.
    if (image.Width == 0 || image.Height == 0)
        return Color{};
    const float x = u * float(image.Width), y = v * float(image.Height);
    if (sampler.MagFilter == D3DTEXF_POINT || sampler.MagFilter == D3DTEXF_NONE)
        return Texel(image, static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), sampler);
    // Shifts the coordinate so that whole numbers fall on texel centres. With width 4 and u = 0.5,
    // x is 2 and fx is 1.5: texels 1 and 2 count half each.
    const float fx = x - 0.5f, fy = y - 0.5f;
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float ax = fx - float(x0), ay = fy - float(y0);
    // Each neighbour goes through the address mode by itself, so filtering at the edge blends with
    // the opposite side when wrapping and with the edge texel when clamping.
    const Color c00 = Texel(image, x0, y0, sampler), c10 = Texel(image, x0 + 1, y0, sampler);
    const Color c01 = Texel(image, x0, y0 + 1, sampler), c11 = Texel(image, x0 + 1, y0 + 1, sampler);
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    auto mix = [&](float a, float b, float c, float d) { return lerp(lerp(a, b, ax), lerp(c, d, ax), ay); };
    return Color{mix(c00.R, c10.R, c01.R, c11.R), mix(c00.G, c10.G, c01.G, c11.G),
                 mix(c00.B, c10.B, c01.B, c11.B), mix(c00.A, c10.A, c01.A, c11.A)};
}

bool AlphaPasses(DWORD func, float alpha, DWORD reference) {
    const auto a = static_cast<DWORD>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
    reference &= 0xFF;
    switch (func) {
    case D3DCMP_NEVER:
        return false;
    case D3DCMP_LESS:
        return a < reference;
    case D3DCMP_EQUAL:
        return a == reference;
    case D3DCMP_LESSEQUAL:
        return a <= reference;
    case D3DCMP_GREATER:
        return a > reference;
    case D3DCMP_NOTEQUAL:
        return a != reference;
    case D3DCMP_GREATEREQUAL:
        return a >= reference;
    default:
        return true;
    }
}

// The factor is returned for each channel, and its A applies to the alpha channel. D3DBLEND_ONE
// has no case of its own and takes the default.
Color Factor(DWORD blend, const Color& src, const Color& dst) {
    switch (blend) {
    case D3DBLEND_ZERO:
        return Color{0, 0, 0, 0};
    case D3DBLEND_SRCCOLOR:
        return src;
    case D3DBLEND_INVSRCCOLOR:
        return Color{1 - src.R, 1 - src.G, 1 - src.B, 1 - src.A};
    case D3DBLEND_SRCALPHA:
        return Color{src.A, src.A, src.A, src.A};
    case D3DBLEND_INVSRCALPHA:
        return Color{1 - src.A, 1 - src.A, 1 - src.A, 1 - src.A};
    case D3DBLEND_DESTALPHA:
        return Color{dst.A, dst.A, dst.A, dst.A};
    case D3DBLEND_INVDESTALPHA:
        return Color{1 - dst.A, 1 - dst.A, 1 - dst.A, 1 - dst.A};
    case D3DBLEND_DESTCOLOR:
        return dst;
    case D3DBLEND_INVDESTCOLOR:
        return Color{1 - dst.R, 1 - dst.G, 1 - dst.B, 1 - dst.A};
    case D3DBLEND_SRCALPHASAT: {
        // The colour factor is limited by the room left in the destination's alpha: source alpha
        // 0.75 over destination alpha 0.5 gives 0.5. The alpha channel itself is scaled by one.
        const float f = std::min(src.A, 1 - dst.A);
        return Color{f, f, f, 1};
    }
    default:
        return Color{1, 1, 1, 1};
    }
}

bool IgnoresFactors(DWORD op) {
    return op == D3DBLENDOP_MIN || op == D3DBLENDOP_MAX;
}

// The result is not clamped: a difference may be negative and a sum above one until ToArgb stores
// it.
float Combine(DWORD op, float s, float d) {
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        return s - d;
    case D3DBLENDOP_REVSUBTRACT:
        return d - s;
    case D3DBLENDOP_MIN:
        return std::min(s, d);
    case D3DBLENDOP_MAX:
        return std::max(s, d);
    default:
        return s + d;
    }
}

// Draws into decoded copies and leaves the recorded storage as it is. Steps must be given in the
// frame's order, since each reads what the earlier ones left in Targets, both when blending and
// when sampling a target as a texture.
class Rasteriser {
public:
    explicit Rasteriser(const FrameRecord& frame) : Frame(frame) {}

    // The first use decodes the stored pixels, so whatever the target held before lies under the
    // frame's draws; later steps get the same image. The pointer stays valid while other images
    // are added, because a std::map does not move its elements. The step's Target must not be
    // null.
    Image* TargetImage(const FrameStep& step) {
        auto it = Targets.find(step.Target);
        if (it == Targets.end())
            it = Targets.emplace(step.Target, Decode(*step.Target)).first;
        return &it->second;
    }

    // What a sampler reads: a target drawn earlier in the frame as drawn, else the texture's level 0.
    const Image* Source(const FrameSampler& sampler) {
        // A freed texture can still be asked because objects stay in the session's storage, but
        // its contents are gone. Shade decides what a stage without an image reads as.
        if (!sampler.Texture || sampler.Texture->Freed || sampler.Texture->Levels.empty())
            return nullptr;
        const RecordedPixels* level = &sampler.Texture->Levels[0];
        // Targets is searched first: a copy in Textures, made before the storage was first drawn
        // to, would miss the draws.
        if (auto it = Targets.find(level); it != Targets.end())
            return &it->second;
        auto it = Textures.find(level);
        if (it == Textures.end())
            it = Textures.emplace(level, Decode(*level)).first;
        return &it->second;
    }

    // The rectangle a step may write: the target, cut to the scissor rectangle when scissoring is on.
    static RECT Limit(const FrameStep& step) {
        // Right and bottom are exclusive. A scissor rectangle outside the target leaves right
        // below left or bottom below top, and the loops of a draw then cover nothing.
        RECT r{0, 0, static_cast<LONG>(step.TargetWidth), static_cast<LONG>(step.TargetHeight)};
        if (step.Scissored)
            r = RECT{std::max(r.left, step.Scissor.left), std::max(r.top, step.Scissor.top),
                     std::min(r.right, step.Scissor.right), std::min(r.bottom, step.Scissor.bottom)};
        return r;
    }

    void ClearStep(const FrameStep& step) {
        Image& image = *TargetImage(step);
        const RECT limit = Limit(step);
        std::vector<RECT> rects = step.ClearRects;
        if (rects.empty())
            rects.push_back(limit);
        // Each rectangle is cut to the limit, so the scissor rectangle also holds for clears. The
        // colour replaces all four channels; blending and the colour write mask play no part.
        for (const RECT& r : rects) {
            const LONG x1 = std::max(r.left, limit.left), x2 = std::min(r.right, limit.right);
            const LONG y1 = std::max(r.top, limit.top), y2 = std::min(r.bottom, limit.bottom);
            for (LONG y = y1; y < y2; ++y)
                std::fill_n(image.Pixels.begin() + y * LONG(image.Width) + x1, std::max(x2 - x1, LONG{0}),
                            step.ClearColor);
        }
    }

    void DrawStep(const FrameStep& step) {
        // Fetched before the sources, so that a sampler bound to this same storage finds the image
        // being drawn and not a separate decoded copy.
        Image& target = *TargetImage(step);
        const Image* stage0 = step.SamplesStage0 ? Source(step.Samplers[0]) : nullptr;
        const Image* stage1 = step.MasksByStage1 ? Source(step.Samplers[1]) : nullptr;
        const RECT limit = Limit(step);
        // Indices left over after the last full three are ignored. The indices themselves are not
        // checked against Vertices here, so whoever builds the step must keep them in range.
        for (size_t t = 0; t + 2 < step.Triangles.size(); t += 3)
            Triangle(step, target, stage0, stage1, limit, step.Vertices[step.Triangles[t]],
                     step.Vertices[step.Triangles[t + 1]], step.Vertices[step.Triangles[t + 2]]);
    }

    // Fills the pixels whose centres (whole coordinates, as Direct3D puts them) lie inside the triangle,
    // edges shared by two triangles drawn once (the top-left rule); attributes interpolate linearly in
    // screen space.
    void Triangle(const FrameStep& step, Image& target, const Image* stage0, const Image* stage1,
                  const RECT& limit, const FrameVertex& a, const FrameVertex& b0, const FrameVertex& c0) {
        // Twice the signed area, whose sign gives the winding. Corners (0,0), (4,0) and (0,4) give
        // 4 * 4 - 0 = 16. Doubles keep the products precise enough for the edge tests below.
        double area =
            (double(b0.X) - a.X) * (double(c0.Y) - a.Y) - (double(b0.Y) - a.Y) * (double(c0.X) - a.X);
        // A flat triangle covers nothing and would divide by zero below; corners that are infinite
        // or not a number end here too.
        if (area == 0 || !std::isfinite(area))
            return;
        // Either winding is drawn (the picture does not cull): the corners are taken so that the area is
        // positive.
        const FrameVertex& b = area > 0 ? b0 : c0;
        const FrameVertex& c = area > 0 ? c0 : b0;
        area = std::abs(area);
        const float minX = std::min({a.X, b.X, c.X}), maxX = std::max({a.X, b.X, c.X});
        const float minY = std::min({a.Y, b.Y, c.Y}), maxY = std::max({a.Y, b.Y, c.Y});
        // Rounds inwards to the whole coordinates the triangle can cover: a span from 0.5 to 3.5
        // leaves columns 1 to 3. The limit's right and bottom are exclusive, hence the - 1 for the
        // last column and row.
        const LONG x1 = std::max(limit.left, static_cast<LONG>(std::ceil(std::max(minX, -1e6f))));
        const LONG x2 = std::min(limit.right - 1, static_cast<LONG>(std::floor(std::min(maxX, 1e6f))));
        const LONG y1 = std::max(limit.top, static_cast<LONG>(std::ceil(std::max(minY, -1e6f))));
        const LONG y2 = std::min(limit.bottom - 1, static_cast<LONG>(std::floor(std::min(maxY, 1e6f))));
        struct Edge {
            double A, B, C;
            bool Inclusive;
        };
        // The edge from p to q, positive on the inside (the cross product of q - p and the point - p); a
        // top edge (horizontal, inside below) or a left edge (inside to its right) keeps the centres
        // that lie on it.
        auto edge = [](const FrameVertex& p, const FrameVertex& q) {
            Edge e{double(p.Y) - q.Y, double(q.X) - p.X, double(p.X) * q.Y - double(p.Y) * q.X, false};
            // A square from 0 to 4 keeps centres at 0 and drops those at 4, so it is four pixels
            // wide. The edge shared by two triangles runs in opposite directions in them, which
            // flips the signs, and just one of them keeps its centres.
            e.Inclusive = (e.A == 0 && e.B > 0) || e.A > 0;
            return e;
        };
        // Each edge is named after the corner opposite to it: its value is 0 on the edge and the
        // full area at that corner, so divided by the area it is the corner's weight. For (0,0),
        // (4,0), (0,4) the point (1,1) gives 8, 4 and 4 of 16, thus weights 0.5, 0.25 and 0.25.
        const Edge ea = edge(b, c), eb = edge(c, a), ec = edge(a, b);
        for (LONG y = y1; y <= y2; ++y) {
            for (LONG x = x1; x <= x2; ++x) {
                const double la = ea.A * x + ea.B * y + ea.C;
                const double lb = eb.A * x + eb.B * y + eb.C;
                const double lc = ec.A * x + ec.B * y + ec.C;
                if (la < 0 || lb < 0 || lc < 0 || (la == 0 && !ea.Inclusive) || (lb == 0 && !eb.Inclusive) ||
                    (lc == 0 && !ec.Inclusive))
                    continue;
                const float ka = float(la / area), kb = float(lb / area), kc = float(lc / area);
                Shade(step, target, stage0, stage1, x, y, a, b, c, ka, kb, kc);
            }
        }
    }

    // Takes one covered pixel through interpolation, texture, mask, alpha test, blending and write
    // mask, in that order. It does not check x and y, and relies on Triangle having kept them
    // within the limit. The three weights add up to about one.
    void Shade(const FrameStep& step, Image& target, const Image* stage0, const Image* stage1, LONG x, LONG y,
               const FrameVertex& a, const FrameVertex& b, const FrameVertex& c, float ka, float kb,
               float kc) {
        const float u = a.U[0] * ka + b.U[0] * kb + c.U[0] * kc;
        const float v = a.V[0] * ka + b.V[0] * kb + c.V[0] * kc;
        const Color ca = ToColor(a.Color), cb = ToColor(b.Color), cc = ToColor(c.Color);
        Color src{ca.R * ka + cb.R * kb + cc.R * kc, ca.G * ka + cb.G * kb + cc.G * kc,
                  ca.B * ka + cb.B * kb + cc.B * kc, ca.A * ka + cb.A * kb + cc.A * kc};
        if (step.SamplesStage0) {
            // A stage without an image reads as opaque black: the colour turns black while the
            // vertex alpha is kept.
            const Color t = stage0 ? Sample(*stage0, step.Samplers[0], u, v) : Color{0, 0, 0, 1};
            src = Color{src.R * t.R, src.G * t.G, src.B * t.B, src.A * t.A};
        }
        // Only the alpha of the second texture is used, and it must be applied before the alpha
        // test and the blend factors, which both depend on it. A missing mask changes nothing.
        if (step.MasksByStage1)
            src.A *= stage1 ? Sample(*stage1, step.Samplers[1], u, v).A : 1.0f;
        // A pixel that fails leaves the target untouched, alpha included.
        if (step.AlphaTest && !AlphaPasses(step.AlphaFunc, src.A, step.AlphaRef))
            return;
        uint32_t& pixel = target.Pixels[size_t(y) * target.Width + size_t(x)];
        Color dst = ToColor(pixel);
        // Makes the destination alpha factors see one, whatever the stored bits are.
        if (target.Opaque)
            dst.A = 1.0f;
        Color out = src;
        if (step.AlphaBlend) {
            // The minimum and maximum take source and destination as they are: the factors do not apply.
            const Color one{1, 1, 1, 1};
            const bool unscaled = IgnoresFactors(step.BlendOp);
            const Color fs = unscaled ? one : Factor(step.SrcBlend, src, dst);
            const Color fd = unscaled ? one : Factor(step.DestBlend, src, dst);
            // With D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA and addition, a red of 1 at alpha 0.25
            // over a red of 0 gives 0.25 + 0 and is stored as 64.
            out = Color{Combine(step.BlendOp, src.R * fs.R, dst.R * fd.R),
                        Combine(step.BlendOp, src.G * fs.G, dst.G * fd.G),
                        Combine(step.BlendOp, src.B * fs.B, dst.B * fd.B),
                        Combine(step.BlendOp, src.A * fs.A, dst.A * fd.A)};
            // Replaces the alpha just computed. It starts again from src and dst, which the colour
            // blend left unchanged.
            if (step.SeparateAlpha) {
                const bool unscaledAlpha = IgnoresFactors(step.BlendOpAlpha);
                const float sa = unscaledAlpha ? 1.0f : Factor(step.SrcBlendAlpha, src, dst).A,
                            da = unscaledAlpha ? 1.0f : Factor(step.DestBlendAlpha, src, dst).A;
                out.A = Combine(step.BlendOpAlpha, src.A * sa, dst.A * da);
            }
        }
        const uint32_t written = ToArgb(out);
        // Colour write bits: 1 red, 2 green, 4 blue, 8 alpha.
        uint32_t mask = 0;
        // Channels whose bit is clear keep the target's old value: a ColorWrite of 7 gives the
        // mask 0x00FFFFFF and preserves alpha.
        if (step.ColorWrite & 1)
            mask |= 0x00FF0000u;
        if (step.ColorWrite & 2)
            mask |= 0x0000FF00u;
        if (step.ColorWrite & 4)
            mask |= 0x000000FFu;
        if (step.ColorWrite & 8)
            mask |= 0xFF000000u;
        pixel = (pixel & ~mask) | (written & mask);
    }

    const FrameRecord& Frame;
    // Working images by the address of their storage, which is how a texture level and the target
    // drawn through its surface are recognised as the same. RasteriseFrame reads the back buffer's
    // image from here at the end.
    std::map<const RecordedPixels*, Image> Targets;
    // Decoded once and reused by later draws; these images are only read.
    std::map<const RecordedPixels*, Image> Textures;
};

} // namespace

bool RasteriseFrame(const FrameRecord& frame, const RecordedPixels* backBuffer, UINT width, UINT height,
                    RecordedFramePicture& picture, std::string& error) {
    // Reset first, so a failed call leaves no pixels of an earlier picture, only the counts of
    // this frame.
    picture = RecordedFramePicture{};
    picture.ShaderDraws = frame.ShaderDraws;
    picture.DroppedSteps = frame.DroppedSteps;
    Rasteriser rasteriser(frame);
    bool screenTouched = false;
    for (const FrameStep& step : frame.Steps) {
        // Limit cuts to the size noted in the step, while the image has the size of the storage.
        // If the two differ, pixels would be written to wrong places or outside the image, so the
        // step is left out and not counted.
        if (!step.Target || step.Target->Width != step.TargetWidth ||
            step.Target->Height != step.TargetHeight)
            continue;
        const bool screen = step.Target == backBuffer;
        screenTouched = screenTouched || screen;
        if (step.IsClear) {
            rasteriser.ClearStep(step);
        } else {
            rasteriser.DrawStep(step);
            // Counts draws on every target; ScreenDraws counts those on the back buffer alone.
            ++picture.Draws;
            picture.ScreenDraws += screen ? 1 : 0;
        }
    }
    if (!screenTouched) {
        error = "the last frame neither cleared nor drew the back buffer (" + std::to_string(picture.Draws) +
                " draws on other targets, " + std::to_string(frame.ShaderDraws) +
                " draws through vertex shaders)";
        return false;
    }
    // Always found: screenTouched is set only for a step that then ran, and both kinds of step put
    // their target into the map.
    auto it = rasteriser.Targets.find(backBuffer);
    picture.Width = width;
    picture.Height = height;
    picture.Pixels.resize(size_t{width} * height);
    // Copies entry by entry, so rows line up only if width equals that of the back buffer's
    // storage. The shorter of the two sizes ends the loop. Alpha is forced to full, so what the
    // draws left in that channel does not show in the picture.
    for (size_t i = 0; i < picture.Pixels.size() && i < it->second.Pixels.size(); ++i)
        picture.Pixels[i] = it->second.Pixels[i] | 0xFF000000u;
    return true;
}

} // namespace d3d9
