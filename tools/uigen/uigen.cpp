// Draws the interface's shared art: the panel, the button in three states, the check box in four, the
// scroll-bar set and the frames in "Interface/Windows/Common", and the spark of the sample particle
// effect in "Interface/Effects". Pictures are 32-bit TGA files; the panel is a DXT5 DDS file.
//
// Usage: velmora_uigen <run folder>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Rgba {
    float R = 0, G = 0, B = 0, A = 0;
};

Rgba Mix(const Rgba& a, const Rgba& b, float t) {
    return Rgba{a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t, a.A + (b.A - a.A) * t};
}

struct Canvas {
    int W, H;
    std::vector<Rgba> Pixels;
    Canvas(int w, int h) : W(w), H(h), Pixels(static_cast<size_t>(w * h)) {}
    Rgba& At(int x, int y) { return Pixels[static_cast<size_t>(y * W + x)]; }
    // Lays a colour over a pixel with coverage c (0..1).
    void Blend(int x, int y, const Rgba& c, float cover) {
        if (x < 0 || y < 0 || x >= W || y >= H || cover <= 0)
            return;
        Rgba& p = At(x, y);
        const float a = c.A * std::min(cover, 1.0f);
        const float out = a + p.A * (1 - a);
        if (out <= 0)
            return;
        p.R = (c.R * a + p.R * p.A * (1 - a)) / out;
        p.G = (c.G * a + p.G * p.A * (1 - a)) / out;
        p.B = (c.B * a + p.B * p.A * (1 - a)) / out;
        p.A = out;
    }
};

// Signed distance from a rounded rectangle's edge (negative inside).
float RoundedDistance(float x, float y, float left, float top, float right, float bottom, float radius) {
    const float cx = std::clamp(x, left + radius, right - radius);
    const float cy = std::clamp(y, top + radius, bottom - radius);
    return std::hypot(x - cx, y - cy) - radius;
}

// A rounded box filled with a vertical gradient and outlined.
void Box(Canvas& c, float inset, float radius, const Rgba& topColor, const Rgba& bottomColor,
         const Rgba& line, float lineWidth) {
    for (int y = 0; y < c.H; ++y)
        for (int x = 0; x < c.W; ++x) {
            const float d =
                RoundedDistance(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, inset, inset,
                                static_cast<float>(c.W) - inset, static_cast<float>(c.H) - inset, radius);
            const float t = static_cast<float>(y) / static_cast<float>(std::max(c.H - 1, 1));
            c.Blend(x, y, Mix(topColor, bottomColor, t), 0.5f - d);
            c.Blend(x, y, line, std::min(0.5f - d, d + lineWidth + 0.5f));
        }
}

// A filled triangle, pointing up (dir -1) or down (dir 1), centred in the canvas.
void Arrow(Canvas& c, int dir, const Rgba& color) {
    const float cx = static_cast<float>(c.W) / 2;
    const float cy = static_cast<float>(c.H) / 2;
    const float half = static_cast<float>(std::min(c.W, c.H)) * 0.28f;
    for (int y = 0; y < c.H; ++y)
        for (int x = 0; x < c.W; ++x) {
            const float px = static_cast<float>(x) + 0.5f - cx;
            const float py = (static_cast<float>(y) + 0.5f - cy) * static_cast<float>(-dir);
            // Inside when below the apex lines and above the base.
            const float fromBase = py + half * 0.6f;
            const float fromSides = (half * 0.9f - py) * 0.6f - std::abs(px);
            c.Blend(x, y, color, std::min({fromBase + 0.5f, fromSides + 0.5f, 1.0f}));
        }
}

// A tick mark.
void Tick(Canvas& c, const Rgba& color) {
    const float w = static_cast<float>(c.W);
    auto segment = [&](float x0, float y0, float x1, float y1) {
        for (int y = 0; y < c.H; ++y)
            for (int x = 0; x < c.W; ++x) {
                const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                const float dx = x1 - x0, dy = y1 - y0;
                const float t =
                    std::clamp(((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
                const float d = std::hypot(px - x0 - t * dx, py - y0 - t * dy);
                c.Blend(x, y, color, w * 0.09f - d + 0.5f);
            }
    };
    segment(w * 0.25f, w * 0.52f, w * 0.43f, w * 0.7f);
    segment(w * 0.43f, w * 0.7f, w * 0.76f, w * 0.3f);
}

uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

// A top-down 32-bit TGA file.
std::string Tga(Canvas& c) {
    std::string out(18, '\0');
    out[2] = 2;
    out[12] = static_cast<char>(c.W & 0xFF);
    out[13] = static_cast<char>(c.W >> 8);
    out[14] = static_cast<char>(c.H & 0xFF);
    out[15] = static_cast<char>(c.H >> 8);
    out[16] = 32;
    out[17] = 0x28;
    for (const Rgba& p : c.Pixels) {
        out.push_back(static_cast<char>(Byte(p.B)));
        out.push_back(static_cast<char>(Byte(p.G)));
        out.push_back(static_cast<char>(Byte(p.R)));
        out.push_back(static_cast<char>(Byte(p.A)));
    }
    return out;
}

uint16_t To565(const std::array<uint8_t, 4>& p) {
    return static_cast<uint16_t>((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3));
}

std::array<int, 3> From565(uint16_t v) {
    const int r = v >> 11 & 31, g = v >> 5 & 63, b = v & 31;
    return {r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2};
}

// One DXT5 block of 16 RGBA pixels: alpha between its extremes in 8 steps, colour between the two
// extreme colours (by luminance) in 4 steps.
void Dxt5Block(const std::array<std::array<uint8_t, 4>, 16>& px, std::string& out) {
    uint8_t a0 = 0, a1 = 255;
    for (const auto& p : px) {
        a0 = std::max(a0, p[3]);
        a1 = std::min(a1, p[3]);
    }
    out.push_back(static_cast<char>(a0));
    out.push_back(static_cast<char>(a1));
    uint64_t alphaBits = 0;
    for (int i = 0; i < 16; ++i) {
        int best = 0, bestError = 1 << 30;
        for (int k = 0; k < 8; ++k) {
            int value;
            if (a0 == a1)
                value = a0;
            else if (k == 0)
                value = a0;
            else if (k == 1)
                value = a1;
            else
                value = ((8 - k) * a0 + (k - 1) * a1) / 7;
            const int e = std::abs(value - px[static_cast<size_t>(i)][3]);
            if (e < bestError) {
                bestError = e;
                best = k;
            }
        }
        alphaBits |= static_cast<uint64_t>(best) << (3 * i);
    }
    for (int i = 0; i < 6; ++i)
        out.push_back(static_cast<char>(alphaBits >> (8 * i) & 0xFF));

    auto luma = [](const std::array<uint8_t, 4>& p) { return p[0] * 3 + p[1] * 6 + p[2]; };
    size_t hi = 0, lo = 0;
    for (size_t i = 1; i < 16; ++i) {
        if (luma(px[i]) > luma(px[hi]))
            hi = i;
        if (luma(px[i]) < luma(px[lo]))
            lo = i;
    }
    uint16_t c0 = To565(px[hi]), c1 = To565(px[lo]);
    if (c0 < c1)
        std::swap(c0, c1);
    const auto e0 = From565(c0), e1 = From565(c1);
    std::array<std::array<int, 3>, 4> palette = {e0, e1, std::array<int, 3>{}, std::array<int, 3>{}};
    for (int ch = 0; ch < 3; ++ch) {
        palette[2][static_cast<size_t>(ch)] =
            (2 * e0[static_cast<size_t>(ch)] + e1[static_cast<size_t>(ch)]) / 3;
        palette[3][static_cast<size_t>(ch)] =
            (e0[static_cast<size_t>(ch)] + 2 * e1[static_cast<size_t>(ch)]) / 3;
    }
    uint32_t indices = 0;
    for (int i = 0; i < 16; ++i) {
        int best = 0, bestError = 1 << 30;
        for (int k = 0; k < 4; ++k) {
            int e = 0;
            for (int ch = 0; ch < 3; ++ch)
                e += std::abs(palette[static_cast<size_t>(k)][static_cast<size_t>(ch)] -
                              px[static_cast<size_t>(i)][static_cast<size_t>(ch)]);
            if (e < bestError) {
                bestError = e;
                best = k;
            }
        }
        // With c0 == c1 every pixel takes index 0 (four-colour mode needs c0 > c1).
        indices |= static_cast<uint32_t>(c0 == c1 ? 0 : best) << (2 * i);
    }
    out.push_back(static_cast<char>(c0 & 0xFF));
    out.push_back(static_cast<char>(c0 >> 8));
    out.push_back(static_cast<char>(c1 & 0xFF));
    out.push_back(static_cast<char>(c1 >> 8));
    Put32(out, indices);
}

// A one-level DXT5 DDS file; the canvas sides are multiples of 4.
std::string Dds(Canvas& c) {
    std::string out = "DDS ";
    Put32(out, 124);
    Put32(out, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000); // caps, height, width, pixel format, linear size
    Put32(out, static_cast<uint32_t>(c.H));
    Put32(out, static_cast<uint32_t>(c.W));
    Put32(out, static_cast<uint32_t>(c.W / 4 * c.H / 4 * 16));
    Put32(out, 0); // depth
    Put32(out, 1); // levels
    for (int i = 0; i < 11; ++i)
        Put32(out, 0);
    Put32(out, 32);  // pixel format size
    Put32(out, 0x4); // four-character code
    out += "DXT5";
    for (int i = 0; i < 5; ++i)
        Put32(out, 0);
    Put32(out, 0x1000); // texture
    for (int i = 0; i < 4; ++i)
        Put32(out, 0);
    for (int by = 0; by < c.H; by += 4)
        for (int bx = 0; bx < c.W; bx += 4) {
            std::array<std::array<uint8_t, 4>, 16> px{};
            for (int i = 0; i < 16; ++i) {
                const Rgba& p = c.At(bx + i % 4, by + i / 4);
                px[static_cast<size_t>(i)] = {Byte(p.R), Byte(p.G), Byte(p.B), Byte(p.A)};
            }
            Dxt5Block(px, out);
        }
    return out;
}

const Rgba Gold{0.93f, 0.78f, 0.42f, 1};
const Rgba DarkLine{0.12f, 0.09f, 0.06f, 1};

Canvas Button(const Rgba& top, const Rgba& bottom) {
    Canvas c(160, 40);
    Box(c, 1.5f, 9, top, bottom, Gold, 1.5f);
    return c;
}

Canvas CheckBox(bool on, bool down) {
    Canvas c(24, 24);
    const Rgba top = down ? Rgba{0.16f, 0.13f, 0.1f, 1} : Rgba{0.3f, 0.25f, 0.19f, 1};
    Box(c, 1.5f, 4, top, Rgba{0.12f, 0.1f, 0.08f, 1}, Gold, 1.2f);
    if (on)
        Tick(c, Rgba{0.98f, 0.9f, 0.6f, 1});
    return c;
}

Canvas ArrowButton(int dir, float light) {
    Canvas c(20, 20);
    Box(c, 1, 4, Rgba{0.28f * light, 0.23f * light, 0.17f * light, 1}, Rgba{0.14f, 0.11f, 0.08f, 1}, Gold, 1);
    Arrow(c, dir, Rgba{0.98f, 0.88f, 0.6f, 1});
    return c;
}

Canvas Thumb(float light) {
    Canvas c(20, 28);
    Box(c, 2, 5, Rgba{0.62f * light, 0.5f * light, 0.28f * light, 1}, Rgba{0.4f, 0.3f, 0.16f, 1}, DarkLine,
        1);
    return c;
}

Canvas Track() {
    Canvas c(20, 64);
    for (int y = 0; y < c.H; ++y)
        for (int x = 0; x < c.W; ++x) {
            const float edge = std::min(static_cast<float>(x), static_cast<float>(c.W - 1 - x));
            c.At(x, y) = Rgba{0.08f, 0.06f, 0.05f, edge < 1 ? 1.0f : 0.75f};
        }
    return c;
}

Canvas Panel() {
    Canvas c(256, 256);
    Box(c, 2, 14, Rgba{0.2f, 0.16f, 0.12f, 0.94f}, Rgba{0.09f, 0.07f, 0.05f, 0.94f}, Gold, 2.5f);
    return c;
}

Canvas Frame() {
    Canvas c(64, 64);
    for (int y = 0; y < c.H; ++y)
        for (int x = 0; x < c.W; ++x) {
            const int edge = std::min({x, y, c.W - 1 - x, c.H - 1 - y});
            if (edge < 4)
                c.At(x, y) = edge == 1 || edge == 2 ? Gold : DarkLine;
        }
    return c;
}

Canvas FrameTile() {
    Canvas c(32, 32);
    for (int y = 0; y < c.H; ++y)
        for (int x = 0; x < c.W; ++x) {
            const bool stripe = ((x + y) / 4) % 2 == 0;
            c.At(x, y) = stripe ? Rgba{0.18f, 0.14f, 0.1f, 1} : Rgba{0.14f, 0.11f, 0.08f, 1};
        }
    return c;
}

Canvas Spark() {
    Canvas c(32, 32);
    for (int y = 0; y < c.H; ++y)
        for (int x = 0; x < c.W; ++x) {
            const float d = std::hypot(static_cast<float>(x) - 15.5f, static_cast<float>(y) - 15.5f) / 15.5f;
            const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            c.At(x, y) = Rgba{1, 0.85f + 0.15f * a, 0.5f + 0.5f * a, a * a};
        }
    return c;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora_uigen <run folder>\n");
        return 2;
    }
    const std::filesystem::path run = argv[1];
    const std::filesystem::path common = run / "Interface" / "Windows" / "Common";
    const std::filesystem::path effects = run / "Interface" / "Effects";
    std::error_code error;
    std::filesystem::create_directories(common, error);
    std::filesystem::create_directories(effects, error);

    struct Picture {
        std::filesystem::path Path;
        Canvas Image;
        bool Dds;
    };
    const Rgba normalTop{0.36f, 0.27f, 0.17f, 1}, normalBottom{0.17f, 0.12f, 0.08f, 1};
    std::vector<Picture> pictures;
    pictures.push_back({common / "Panel.dds", Panel(), true});
    pictures.push_back({common / "Button_Normal.tga", Button(normalTop, normalBottom), false});
    pictures.push_back(
        {common / "Button_Hover.tga", Button(Rgba{0.5f, 0.38f, 0.22f, 1}, normalBottom), false});
    pictures.push_back({common / "Button_Down.tga", Button(normalBottom, normalTop), false});
    pictures.push_back({common / "CheckBox_Off.tga", CheckBox(false, false), false});
    pictures.push_back({common / "CheckBox_On.tga", CheckBox(true, false), false});
    pictures.push_back({common / "CheckBox_OffDown.tga", CheckBox(false, true), false});
    pictures.push_back({common / "CheckBox_OnDown.tga", CheckBox(true, true), false});
    pictures.push_back({common / "Scroll_Up.tga", ArrowButton(-1, 1.0f), false});
    pictures.push_back({common / "Scroll_UpHover.tga", ArrowButton(-1, 1.5f), false});
    pictures.push_back({common / "Scroll_UpDown.tga", ArrowButton(-1, 0.6f), false});
    pictures.push_back({common / "Scroll_Down.tga", ArrowButton(1, 1.0f), false});
    pictures.push_back({common / "Scroll_DownHover.tga", ArrowButton(1, 1.5f), false});
    pictures.push_back({common / "Scroll_DownDown.tga", ArrowButton(1, 0.6f), false});
    pictures.push_back({common / "Scroll_Thumb.tga", Thumb(1.0f), false});
    pictures.push_back({common / "Scroll_ThumbHover.tga", Thumb(1.4f), false});
    pictures.push_back({common / "Scroll_Track.tga", Track(), false});
    pictures.push_back({common / "Frame.tga", Frame(), false});
    pictures.push_back({common / "Frame_Tile.tga", FrameTile(), false});
    pictures.push_back({effects / "Sparks1.TGA", Spark(), false});
    for (Picture& picture : pictures) {
        if (!WriteFile(picture.Path, picture.Dds ? Dds(picture.Image) : Tga(picture.Image))) {
            std::fprintf(stderr, "velmora_uigen: cannot write %s\n", picture.Path.string().c_str());
            return 1;
        }
    }
    return 0;
}
