// The recipes of the picture generator. Each draws from the line's size, colours, variant and label;
// colours a line leaves out take the recipe's own defaults.
#include "tools/uigen/picture_set.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

using Draw = void (*)(Canvas&, const PictureLine&, const GlyphFace&);

const Rgba Gold{0.93f, 0.78f, 0.42f, 1};
const Rgba DarkLine{0.12f, 0.09f, 0.06f, 1};
const Rgba Light{0.98f, 0.9f, 0.6f, 1};

Rgba Color(const PictureLine& p, size_t i, const Rgba& fallback) {
    return i < p.Colors.size() ? p.Colors[i] : fallback;
}

float Side(const Canvas& c) {
    return static_cast<float>(std::min(c.W, c.H));
}

int32_t TextSize(float pixels) {
    return std::max(6, static_cast<int32_t>(std::lround(pixels)));
}

// A rounded box filled with a vertical gradient and outlined.
void Box(Canvas& c, float inset, float radius, const Rgba& top, const Rgba& bottom, const Rgba& line,
         float lineWidth) {
    const float w = static_cast<float>(c.W), h = static_cast<float>(c.H);
    for (int32_t y = 0; y < c.H; ++y)
        for (int32_t x = 0; x < c.W; ++x) {
            const float d = RoundedBoxDistance(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f,
                                               inset, inset, w - inset, h - inset, radius);
            const float t = static_cast<float>(y) / static_cast<float>(std::max(c.H - 1, 1));
            c.Blend(x, y, Mix(top, bottom, t), 0.5f - d);
            c.Blend(x, y, line, std::min(0.5f - d, d + lineWidth + 0.5f));
        }
}

void Label(Canvas& c, const PictureLine& p, const GlyphFace& face, const Rgba& color, float size, float cy) {
    face.DrawCentred(c, p.Label, TextSize(size), static_cast<float>(c.W) / 2, cy, color,
                     static_cast<float>(c.W) * 0.9f);
}

// ---- fills ----

void Fill(Canvas& c, const PictureLine& p, const GlyphFace&) {
    const Rgba top = Color(p, 0, Rgba{0, 0, 0, 1});
    const Rgba bottom = Color(p, 1, top);
    for (int32_t y = 0; y < c.H; ++y)
        for (int32_t x = 0; x < c.W; ++x)
            c.At(x, y) = Mix(top, bottom, static_cast<float>(y) / static_cast<float>(std::max(c.H - 1, 1)));
}

void Clear(Canvas&, const PictureLine&, const GlyphFace&) {}

void Noise(Canvas& c, const PictureLine& p, const GlyphFace& face) {
    const Rgba a = Color(p, 0, Rgba{0.5f, 0.45f, 0.35f, 1}), b = Color(p, 1, Shade(a, 0.7f));
    const float cell = std::max(4.0f, Side(c) / 8);
    for (int32_t y = 0; y < c.H; ++y)
        for (int32_t x = 0; x < c.W; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            const float n = 0.6f * ValueNoise(fx, fy, cell, 11) + 0.3f * ValueNoise(fx, fy, cell / 3, 12) +
                            0.1f * HashNoise(x, y, 13);
            c.At(x, y) = Mix(a, b, n);
        }
    if (!p.Label.empty())
        Label(c, p, face, Color(p, 2, DarkLine), Side(c) * 0.12f, static_cast<float>(c.H) / 2);
}

void Bricks(Canvas& c, const PictureLine& p, const GlyphFace&) {
    const Rgba brick = Color(p, 0, Rgba{0.55f, 0.33f, 0.24f, 1}),
               mortar = Color(p, 1, Rgba{0.7f, 0.68f, 0.62f, 1});
    const int32_t rowHeight = std::max(4, c.H / 8), brickWidth = std::max(8, c.W / 4);
    const int32_t joint = std::max(1, rowHeight / 8);
    for (int32_t y = 0; y < c.H; ++y)
        for (int32_t x = 0; x < c.W; ++x) {
            const int32_t row = y / rowHeight;
            const int32_t shifted = x + (row % 2) * brickWidth / 2;
            const int32_t column = shifted / brickWidth;
            const bool isJoint = y % rowHeight < joint || shifted % brickWidth < joint;
            const float grain = 0.08f * HashNoise(x, y, 21);
            c.At(x, y) = isJoint ? Shade(mortar, 0.95f + grain)
                                 : Shade(brick, 0.8f + 0.3f * HashNoise(column, row, 22) + grain);
        }
}

void FlatNormal(Canvas& c, const PictureLine& p, const GlyphFace&) {
    const Rgba up = Color(p, 0, Rgba{128.0f / 255, 128.0f / 255, 1, 1});
    std::fill(c.Pixels.begin(), c.Pixels.end(), up);
}

// Sixteen tiles of ground, four by four, each its own colour of the line (taken in turn) with noise.
void TerrainAtlas(Canvas& c, const PictureLine& p, const GlyphFace&) {
    const int32_t tileW = std::max(1, c.W / 4), tileH = std::max(1, c.H / 4);
    const float cell = std::max(3.0f, static_cast<float>(tileW) / 6);
    for (int32_t y = 0; y < c.H; ++y)
        for (int32_t x = 0; x < c.W; ++x) {
            const int32_t tile = std::min(y / tileH, 3) * 4 + std::min(x / tileW, 3);
            const Rgba base = p.Colors.empty() ? Rgba{0.4f, 0.5f, 0.25f, 1}
                                               : p.Colors[static_cast<size_t>(tile) % p.Colors.size()];
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            const uint32_t seed = 100 + static_cast<uint32_t>(tile);
            const float n =
                0.65f * ValueNoise(fx, fy, cell, seed) + 0.35f * ValueNoise(fx, fy, cell / 3, seed + 50);
            c.At(x, y) = Shade(base, 0.75f + 0.5f * n);
        }
}

// ---- interface parts ----

void Panel(Canvas& c, const PictureLine& p, const GlyphFace& face) {
    const float side = Side(c);
    Box(c, 2, std::max(3.0f, side * 0.055f), Color(p, 0, Rgba{0.2f, 0.16f, 0.12f, 0.94f}),
        Color(p, 1, Rgba{0.09f, 0.07f, 0.05f, 0.94f}), Color(p, 2, Gold), std::max(1.2f, side * 0.01f));
    if (!p.Label.empty())
        Label(c, p, face, Color(p, 3, Light), std::clamp(side * 0.08f, 10.0f, 28.0f),
              std::max(12.0f, side * 0.08f));
}

// One of two panels drawn one under the other as one window: "upper" has its rounded corners at the top
// and its outline square along its bottom edge, "lower" continues it, its fill running up to its top
// edge without an outline there and its rounded corners at the bottom. Standing alone, the upper part is
// a closed panel; joined, nothing of what is behind shows between them.
void PanelPart(Canvas& c, const PictureLine& p, const GlyphFace&) {
    const bool upper = p.Variant == "upper";
    const float side = Side(c);
    const float w = static_cast<float>(c.W), h = static_cast<float>(c.H);
    const float inset = 2, radius = std::max(3.0f, side * 0.055f), lineWidth = std::max(1.2f, side * 0.01f);
    const Rgba top = Color(p, 0, Rgba{0.2f, 0.16f, 0.12f, 1}),
               bottom = Color(p, 1, Rgba{0.09f, 0.07f, 0.05f, 1});
    const Rgba line = Color(p, 2, Gold);
    // The lower part's label: the rows left clear at its top, where the foot of the upper part (drawn
    // reaching that far under it) shows through.
    int32_t clear = 0;
    if (!upper && std::sscanf(p.Label.c_str(), "%d", &clear) == 1)
        clear = std::clamp(clear, 0, c.H - 1);
    // The open side lies beyond the picture's edge, out of sight with its corners and its outline.
    const float open = static_cast<float>(clear) - (radius + lineWidth + 2);
    const float boxTop = upper ? inset : open, boxBottom = upper ? h : h - inset;
    for (int32_t y = clear; y < c.H; ++y)
        for (int32_t x = 0; x < c.W; ++x) {
            const float fy = static_cast<float>(y) + 0.5f;
            // The upper part's bottom corners are square.
            const float r = upper && fy > h / 2 ? 0.0f : radius;
            const float d =
                RoundedBoxDistance(static_cast<float>(x) + 0.5f, fy, inset, boxTop, w - inset, boxBottom, r);
            const float t = static_cast<float>(y - clear) / static_cast<float>(std::max(c.H - 1 - clear, 1));
            c.Blend(x, y, Mix(top, bottom, t), 0.5f - d);
            c.Blend(x, y, line, std::min(0.5f - d, d + lineWidth + 0.5f));
        }
}

// A panel with a round window cut through it, outlined, for a dial the screen draws behind the panel; the
// label gives the window's centre and radius in pixels ("cx cy r").
void PanelWindow(Canvas& c, const PictureLine& p, const GlyphFace&) {
    const float side = Side(c);
    Box(c, 2, std::max(3.0f, side * 0.055f), Color(p, 0, Rgba{0.2f, 0.16f, 0.12f, 0.94f}),
        Color(p, 1, Rgba{0.09f, 0.07f, 0.05f, 0.94f}), Color(p, 2, Gold), std::max(1.2f, side * 0.01f));
    float cx = 0, cy = 0, r = 0;
    if (std::sscanf(p.Label.c_str(), "%f %f %f", &cx, &cy, &r) != 3 || r <= 0)
        return;
    for (int32_t y = 0; y < c.H; ++y)
        for (int32_t x = 0; x < c.W; ++x) {
            const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
            c.At(x, y).A *= std::clamp(d - r + 0.5f, 0.0f, 1.0f);
        }
    const Rgba line = Color(p, 2, Gold);
    c.FillShape([&](float x, float y) { return std::abs(std::hypot(x - cx, y - cy) - r) - 1.5f; },
                [&](float, float) { return line; });
}

// A panel with a well at one of its corners for a picture the screen draws there (a portrait); the label
// gives the picture's place in pixels ("x y w h"). The well reaches out to the panel's outline, squaring
// the corner it stands in, so that the picture lies wholly on the panel; a line outlines it.
void PanelWell(Canvas& c, const PictureLine& p, const GlyphFace& face) {
    PictureLine plain = p;
    plain.Label.clear();
    Panel(c, plain, face);
    float x = 0, y = 0, w = 0, h = 0;
    if (std::sscanf(p.Label.c_str(), "%f %f %f %f", &x, &y, &w, &h) != 4 || w <= 0 || h <= 0)
        return;
    const float lineWidth = std::max(1.2f, Side(c) * 0.01f);
    const float margin = lineWidth + 1;
    // The panel's own outline runs 2 pixels in from its edges: the well's outline joins it there.
    const float left = std::min(2.0f, x), top = std::min(2.0f, y);
    const float right = x + w + margin, bottom = y + h + margin;
    const Rgba well = Color(p, 3, Rgba{0.05f, 0.04f, 0.03f, 1});
    const Rgba line = Color(p, 2, Gold);
    for (int32_t py = 0; py < c.H; ++py)
        for (int32_t px = 0; px < c.W; ++px) {
            const float d = RoundedBoxDistance(static_cast<float>(px) + 0.5f, static_cast<float>(py) + 0.5f,
                                               left, top, right, bottom, 1.0f);
            c.Blend(px, py, well, 0.5f - d);
            c.Blend(px, py, line, std::min(0.5f - d, d + lineWidth + 0.5f));
        }
}

// The day dial: a disc whose upper half is the day sky with the sun and whose lower half is the night sky
// with the moon and stars, ringed; turned by the screen once a day, it shows the hour's half at the top.
void Dial(Canvas& c, const PictureLine& p, const GlyphFace&) {
    const Rgba day = Color(p, 0, Rgba{0.45f, 0.68f, 0.92f, 1}),
               night = Color(p, 1, Rgba{0.06f, 0.08f, 0.2f, 1});
    const Rgba sun = Color(p, 2, Rgba{1, 0.85f, 0.3f, 1}), moon = Color(p, 3, Rgba{0.92f, 0.92f, 0.85f, 1});
    const Rgba rim = Color(p, 4, Gold);
    const float cx = static_cast<float>(c.W) / 2, cy = static_cast<float>(c.H) / 2;
    const float radius = Side(c) / 2 - 2;
    c.FillShape([&](float x, float y) { return std::hypot(x - cx, y - cy) - radius; },
                [&](float, float y) {
                    const float t = std::clamp((y - cy) / radius, -1.0f, 1.0f);
                    // Light towards the horizon by day, deepest at the bottom by night.
                    return t < 0 ? Mix(Shade(day, 0.85f), Shade(day, 1.2f), t + 1)
                                 : Mix(night, Shade(night, 0.6f), t);
                });
    const float sunR = radius * 0.2f;
    c.FillShape([&](float x, float y) { return std::hypot(x - cx, y - (cy - radius * 0.55f)) - sunR; },
                [&](float, float) { return sun; });
    const float moonY = cy + radius * 0.55f, moonR = radius * 0.17f;
    c.FillShape(
        [&](float x, float y) {
            const float whole = std::hypot(x - cx, y - moonY) - moonR;
            const float bite = moonR * 0.8f - std::hypot(x - (cx + moonR * 0.5f), y - (moonY - moonR * 0.2f));
            return std::max(whole, bite);
        },
        [&](float, float) { return moon; });
    const float stars[][2] = {{-0.5f, 0.25f}, {0.45f, 0.35f}, {-0.3f, 0.7f}, {0.55f, 0.15f}, {0.25f, 0.75f}};
    for (const auto& star : stars)
        c.FillShape(
            [&](float x, float y) {
                return std::hypot(x - (cx + star[0] * radius), y - (cy + star[1] * radius)) - radius * 0.025f;
            },
            [&](float, float) { return moon; });
    c.FillShape([&](float x, float y) { return std::abs(std::hypot(x - cx, y - cy) - radius) - 1.5f; },
                [&](float, float) { return rim; });
}

void Button(Canvas& c, const PictureLine& p, const GlyphFace& face) {
    Rgba top = Color(p, 0, Rgba{0.36f, 0.27f, 0.17f, 1}), bottom = Color(p, 1, Rgba{0.17f, 0.12f, 0.08f, 1});
    Rgba line = Color(p, 2, Gold), text = Color(p, 3, Light);
    // "-icon": the word stands right of a square of the button's height that is left free for a marker
    // the screen draws over the button's left end.
    const bool iconPlace = p.Variant.ends_with("-icon");
    const std::string_view state =
        iconPlace ? std::string_view(p.Variant).substr(0, p.Variant.size() - 5) : std::string_view(p.Variant);
    if (state == "hover") {
        top = Shade(top, 1.4f);
    } else if (state == "down") {
        std::swap(top, bottom);
    } else if (state == "selected") {
        // The chosen one of a group: a warmer ground, a bright frame and a lit rim inside it.
        top = Shade(top, 1.25f);
        bottom = Shade(bottom, 1.6f);
        line = Rgba{1.0f, 0.9f, 0.55f, 1};
    } else if (state == "disabled") {
        auto grey = [](const Rgba& k) {
            const float v = (k.R + k.G + k.B) / 3;
            return Rgba{v, v, v, k.A};
        };
        top = grey(top);
        bottom = grey(bottom);
        line = grey(line);
        text = Shade(grey(text), 0.7f);
    }
    const float radius = std::min(9.0f, static_cast<float>(c.H) / 4);
    Box(c, 1.5f, radius, top, bottom, line, state == "selected" ? 3.0f : 1.5f);
    if (state == "selected") {
        const float w = static_cast<float>(c.W), h = static_cast<float>(c.H);
        Rgba rim = line;
        rim.A *= 0.6f;
        c.FillShape(
            [&](float x, float y) {
                return std::abs(RoundedBoxDistance(x, y, 5.5f, 5.5f, w - 5.5f, h - 5.5f, radius - 4)) - 0.8f;
            },
            [&](float, float) { return rim; });
    }
    if (state == "hover") {
        // A light rim inside the border, so that a button already at full brightness still lights up.
        const float w = static_cast<float>(c.W), h = static_cast<float>(c.H);
        Rgba rim = text;
        rim.A *= 0.45f;
        c.FillShape(
            [&](float x, float y) {
                return std::abs(RoundedBoxDistance(x, y, 3.5f, 3.5f, w - 3.5f, h - 3.5f, radius - 2)) - 0.6f;
            },
            [&](float, float) { return rim; });
    }
    const float cy = static_cast<float>(c.H) / 2 + (state == "down" ? 1.0f : 0.0f);
    if (p.Label.empty())
        return;
    if (iconPlace) {
        const float left = static_cast<float>(c.H), width = static_cast<float>(c.W) - left;
        face.DrawCentred(c, p.Label, TextSize(static_cast<float>(c.H) * 0.42f), left + width / 2 - 4, cy,
                         text, width * 0.9f);
    } else {
        Label(c, p, face, text, static_cast<float>(c.H) * 0.42f, cy);
    }
}

// A tick mark.
void Tick(Canvas& c, const Rgba& color) {
    const float w = static_cast<float>(c.W);
    auto segment = [&](Point a, Point b) {
        c.FillShape([&](float x, float y) { return SegmentDistance(x, y, a, b) - w * 0.09f; },
                    [&](float, float) { return color; });
    };
    segment({w * 0.25f, w * 0.52f}, {w * 0.43f, w * 0.7f});
    segment({w * 0.43f, w * 0.7f}, {w * 0.76f, w * 0.3f});
}

void Arrow(Canvas& c, std::string_view direction, const Rgba& color);

// Two upright bars: the pause symbol.
void PauseBars(Canvas& c, const Rgba& color) {
    const float w = static_cast<float>(c.W), h = static_cast<float>(c.H);
    for (const float x : {w * 0.38f, w * 0.62f})
        c.FillShape(
            [&](float px, float py) {
                return SegmentDistance(px, py, {x, h * 0.3f}, {x, h * 0.7f}) - w * 0.07f;
            },
            [&](float, float) { return color; });
}

void CheckBox(Canvas& c, const PictureLine& p, const GlyphFace&) {
    const bool on = p.Variant == "on" || p.Variant == "ondown";
    const bool down = p.Variant == "offdown" || p.Variant == "ondown";
    Rgba top = Color(p, 0, Rgba{0.3f, 0.25f, 0.19f, 1});
    // A box with a symbol ("play", "pause") shows it in both states, lit while ticked.
    const bool symbol = p.Label == "play" || p.Label == "pause";
    if (symbol && on)
        top = Shade(top, 1.6f);
    Box(c, 1.5f, Side(c) / 6, down ? Shade(top, 0.55f) : top, Color(p, 1, Rgba{0.12f, 0.1f, 0.08f, 1}),
        Color(p, 2, Gold), 1.2f);
    const Rgba mark = Color(p, 3, Light);
    if (p.Label == "play")
        Arrow(c, "right", on ? mark : Shade(mark, 0.6f));
    else if (p.Label == "pause")
        PauseBars(c, on ? mark : Shade(mark, 0.6f));
    else if (on)
        Tick(c, mark);
}

// A filled triangle pointing along the variant (up, down, left, right), centred.
void Arrow(Canvas& c, std::string_view direction, const Rgba& color) {
    const float cx = static_cast<float>(c.W) / 2, cy = static_cast<float>(c.H) / 2;
    const float half = Side(c) * 0.28f;
    std::vector<Point> up = {{0, -half * 0.9f}, {half * 0.9f, half * 0.6f}, {-half * 0.9f, half * 0.6f}};
    for (Point& q : up) {
        Point r = q;
        if (direction == "down")
            r = {q.X, -q.Y};
        else if (direction == "left")
            r = {q.Y, q.X};
        else if (direction == "right")
            r = {-q.Y, q.X};
        q = {cx + r.X, cy + r.Y};
    }
    FillDistance(
        c, [&](float x, float y) { return PolygonDistance(x, y, up); }, color);
}

void ScrollArrow(Canvas& c, const PictureLine& p, const GlyphFace&) {
    Box(c, 1, Side(c) / 5, Color(p, 0, Rgba{0.28f, 0.23f, 0.17f, 1}),
        Color(p, 1, Rgba{0.14f, 0.11f, 0.08f, 1}), Color(p, 2, Gold), 1);
    Arrow(c, p.Variant, Color(p, 3, Light));
}

void Thumb(Canvas& c, const PictureLine& p, const GlyphFace&) {
    Box(c, 2, Side(c) / 4, Color(p, 0, Rgba{0.62f, 0.5f, 0.28f, 1}), Color(p, 1, Rgba{0.4f, 0.3f, 0.16f, 1}),
        Color(p, 2, DarkLine), 1);
}

void Track(Canvas& c, const PictureLine& p, const GlyphFace&) {
    const Rgba edge = Color(p, 0, Rgba{0.08f, 0.06f, 0.05f, 1});
    const Rgba middle = Color(p, 1, Rgba{edge.R, edge.G, edge.B, 0.75f});
    const bool vertical = c.H >= c.W;
    for (int32_t y = 0; y < c.H; ++y)
        for (int32_t x = 0; x < c.W; ++x) {
            const int32_t across = vertical ? std::min(x, c.W - 1 - x) : std::min(y, c.H - 1 - y);
            c.At(x, y) = across < 1 ? edge : middle;
        }
}

void Frame(Canvas& c, const PictureLine& p, const GlyphFace&) {
    const Rgba dark = Color(p, 0, DarkLine), line = Color(p, 1, Gold);
    const int32_t border = std::max(4, static_cast<int32_t>(Side(c) / 16));
    for (int32_t y = 0; y < c.H; ++y)
        for (int32_t x = 0; x < c.W; ++x) {
            const int32_t edge = std::min({x, y, c.W - 1 - x, c.H - 1 - y});
            if (edge < border)
                c.At(x, y) = edge >= border / 4 && edge < border * 3 / 4 ? line : dark;
        }
    if (p.Colors.size() > 2)
        for (int32_t y = border; y < c.H - border; ++y)
            for (int32_t x = border; x < c.W - border; ++x)
                c.At(x, y) = p.Colors[2];
}

// A hint frame's edge: a band six pixels wide three pixels in from the top, transparent elsewhere. The
// corner turns the band down at its right end; the frame puts each corner one pixel further out than the
// edges beside it, so the corner's band lies four pixels in from its top and right sides, and a corner of
// 27 x 15 pixels closes the gaps to both edges it joins.
void Edge(Canvas& c, const PictureLine& p, const GlyphFace&) {
    const Rgba band = Color(p, 0, Gold);
    const bool corner = p.Variant == "corner";
    const int32_t inset = corner ? 4 : 3;
    constexpr int32_t Width = 6;
    for (int32_t y = inset; y < c.H; ++y)
        for (int32_t x = 0; x < c.W; ++x) {
            const bool top = y < inset + Width;
            const bool side = corner && x >= c.W - inset - Width && x < c.W - inset;
            if ((top && (!corner || x < c.W - inset)) || side)
                c.At(x, y) = band;
        }
}

void Stripes(Canvas& c, const PictureLine& p, const GlyphFace&) {
    const Rgba a = Color(p, 0, Rgba{0.18f, 0.14f, 0.1f, 1}), b = Color(p, 1, Rgba{0.14f, 0.11f, 0.08f, 1});
    for (int32_t y = 0; y < c.H; ++y)
        for (int32_t x = 0; x < c.W; ++x)
            c.At(x, y) = ((x + y) / 4) % 2 == 0 ? a : b;
}

void Spark(Canvas& c, const PictureLine& p, const GlyphFace&) {
    const Rgba core = Color(p, 0, Rgba{1, 1, 1, 1}), rim = Color(p, 1, Rgba{1, 0.85f, 0.5f, 1});
    const float cx = static_cast<float>(c.W) / 2 - 0.5f, cy = static_cast<float>(c.H) / 2 - 0.5f;
    for (int32_t y = 0; y < c.H; ++y)
        for (int32_t x = 0; x < c.W; ++x) {
            const float d =
                std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy) / std::max(cx, 1.0f);
            const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            Rgba k = Mix(rim, core, a);
            k.A = a * a;
            c.At(x, y) = k;
        }
}

// The frame of a slot of that side, and the inside of the light line within it.
float SlotFrameWidth(float side) {
    return std::max(2.0f, side / 22);
}

// A square slot: dark well, frame, a light line inside the frame; "glow" adds a soft outer light.
void Slot(Canvas& c, const PictureLine& p, const GlyphFace& face) {
    const float w = static_cast<float>(c.W), h = static_cast<float>(c.H);
    const float side = Side(c);
    const float frame = SlotFrameWidth(side);
    const float inset = p.Variant == "glow" ? std::max(2.0f, side / 14) : 0.5f;
    const Rgba well = Color(p, 0, Rgba{0.1f, 0.08f, 0.06f, 0.92f});
    const Rgba line = Color(p, 1, Gold);
    const Rgba inner = Color(p, 2, Shade(line, 0.55f));
    const float radius = side / 10;
    if (p.Variant == "glow")
        c.FillShape([&](float x, float y) { return RoundedBoxDistance(x, y, 0, 0, w, h, radius + inset); },
                    [&](float x, float y) {
                        const float d = -RoundedBoxDistance(x, y, 0, 0, w, h, radius + inset);
                        Rgba k = line;
                        k.A = std::clamp(1 - d / inset, 0.0f, 1.0f) * 0.6f;
                        return k;
                    });
    Box(c, inset, radius, Shade(well, 1.3f), well, line, frame);
    c.FillShape(
        [&](float x, float y) {
            return std::abs(RoundedBoxDistance(x, y, inset + frame + 1, inset + frame + 1,
                                               w - inset - frame - 1, h - inset - frame - 1, radius)) -
                   0.5f;
        },
        [&](float, float) { return inner; });
    if (p.Label.empty())
        return;
    const SlotWord word = LayOutSlotWord(face, p.Label, c.W, c.H);
    if (word.Rows.empty())
        return;
    const float rowStep = std::round(static_cast<float>(word.PixelSize) * 1.25f);
    const float firstRow = h / 2 - rowStep * static_cast<float>(word.Rows.size() - 1) / 2;
    for (size_t row = 0; row < word.Rows.size(); ++row)
        face.DrawCentred(c, word.Rows[row], word.PixelSize, w / 2,
                         firstRow + rowStep * static_cast<float>(row), Color(p, 3, Light), word.MaxWidth);
}

// A soft rounded outline that lays over a picture, transparent inside.
// The label, when it is a number, leaves that many columns clear at the left and the right: a marker drawn
// from a list's left edge while the list clips its margin then shows whole.
void Selection(Canvas& c, const PictureLine& p, const GlyphFace&) {
    float inset = 0;
    if (float columns = 0;
        std::sscanf(p.Label.c_str(), "%f", &columns) == 1 && columns > 0 && columns < c.W / 3.0f)
        inset = columns;
    const float w = static_cast<float>(c.W) - inset, h = static_cast<float>(c.H);
    const Rgba color = Color(p, 0, Rgba{1, 0.77f, 0.38f, 1});
    const float width = std::max(2.0f, Side(c) / 20);
    const float radius = Side(c) / 8;
    c.FillShape(
        [&](float x, float y) {
            return x < inset || x >= w
                       ? 1.0f
                       : std::abs(RoundedBoxDistance(x, y, inset, 0, w, h, radius)) - width * 2;
        },
        [&](float x, float y) {
            const float d =
                std::abs(RoundedBoxDistance(x, y, inset + width, width, w - width, h - width, radius));
            Rgba k = color;
            k.A *= std::clamp(1.2f - d / (width * 1.5f), 0.0f, 1.0f);
            return k;
        });
}

void Bar(Canvas& c, const PictureLine& p, const GlyphFace&) {
    Box(c, 0.5f, static_cast<float>(c.H) / 3, Color(p, 0, Rgba{0.8f, 0.15f, 0.1f, 1}),
        Color(p, 1, Rgba{0.4f, 0.05f, 0.03f, 1}), Color(p, 2, DarkLine), 1);
}

// The lower roller of a scroll: a rounded, outlined bar across the foot of the picture, everything above
// it transparent; the label gives the transparent rows at the top (half the picture when missing), where
// what is drawn before the roller (a line of text on the paper's end) stays seen.
void Roller(Canvas& c, const PictureLine& p, const GlyphFace&) {
    const float w = static_cast<float>(c.W), h = static_cast<float>(c.H);
    float free = h / 2;
    if (float rows = 0; std::sscanf(p.Label.c_str(), "%f", &rows) == 1 && rows >= 0 && rows < h - 4)
        free = rows;
    const float inset = 1, radius = std::max(2.0f, (h - free) / 2.6f), lineWidth = std::max(1.2f, h * 0.02f);
    const Rgba top = Color(p, 0, Rgba{0.42f, 0.31f, 0.19f, 1}),
               bottom = Color(p, 1, Rgba{0.23f, 0.16f, 0.09f, 1});
    const Rgba line = Color(p, 2, Gold);
    for (int32_t y = 0; y < c.H; ++y)
        for (int32_t x = 0; x < c.W; ++x) {
            const float d = RoundedBoxDistance(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f,
                                               inset, free, w - inset, h - inset, radius);
            const float t =
                std::clamp((static_cast<float>(y) - free) / std::max(h - free - 1, 1.0f), 0.0f, 1.0f);
            c.Blend(x, y, Mix(top, bottom, t), 0.5f - d);
            c.Blend(x, y, line, std::min(0.5f - d, d + lineWidth + 0.5f));
        }
}

void Ring(Canvas& c, const PictureLine& p, const GlyphFace&) {
    const float cx = static_cast<float>(c.W) / 2, cy = static_cast<float>(c.H) / 2;
    const float r = Side(c) * 0.42f, width = std::max(2.0f, Side(c) * 0.07f);
    const Rgba color = Color(p, 0, Rgba{1, 0.85f, 0.3f, 1});
    FillDistance(
        c, [&](float x, float y) { return std::abs(CircleDistance(x, y, cx, cy, r)) - width / 2; }, color);
}

std::vector<Point> Hexagon(float cx, float cy, float r) {
    std::vector<Point> points;
    for (int i = 0; i < 6; ++i) {
        const float a = std::numbers::pi_v<float> / 3 * static_cast<float>(i) + std::numbers::pi_v<float> / 6;
        points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return points;
}

void HexGrid(Canvas& c, const PictureLine& p, const GlyphFace&) {
    const float cx = static_cast<float>(c.W) / 2, cy = static_cast<float>(c.H) / 2;
    const auto hex = Hexagon(cx, cy, Side(c) / 2 - 1.5f);
    const Rgba line = Color(p, 0, Rgba{1, 1, 1, 0.55f});
    if (p.Colors.size() > 1)
        FillDistance(
            c, [&](float x, float y) { return PolygonDistance(x, y, hex); }, p.Colors[1]);
    FillDistance(
        c, [&](float x, float y) { return std::abs(PolygonDistance(x, y, hex)) - 1.0f; }, line);
}

// ---- icons ----

// The outline of a glyph shape in the unit square.
std::vector<Point> UnitShape(std::string_view shape) {
    std::vector<Point> s;
    auto bezier = [&](Point a, Point k, Point b, int steps) {
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps), u = 1 - t;
            s.push_back(
                {u * u * a.X + 2 * u * t * k.X + t * t * b.X, u * u * a.Y + 2 * u * t * k.Y + t * t * b.Y});
        }
    };
    if (shape == "shield") {
        s = {{0.08f, 0.04f}, {0.92f, 0.04f}, {0.92f, 0.5f}};
        bezier({0.92f, 0.5f}, {0.92f, 0.84f}, {0.5f, 0.97f}, 10);
        bezier({0.5f, 0.97f}, {0.08f, 0.84f}, {0.08f, 0.5f}, 10);
    } else if (shape == "diamond") {
        s = {{0.5f, 0.02f}, {0.98f, 0.5f}, {0.5f, 0.98f}, {0.02f, 0.5f}};
    } else if (shape == "hexagon") {
        for (const Point& q : Hexagon(0.5f, 0.5f, 0.5f))
            s.push_back(q);
    } else if (shape == "triangle") {
        s = {{0.5f, 0.04f}, {0.97f, 0.92f}, {0.03f, 0.92f}};
    } else if (shape == "star") {
        for (int i = 0; i < 10; ++i) {
            const float a =
                std::numbers::pi_v<float> / 5 * static_cast<float>(i) - std::numbers::pi_v<float> / 2;
            const float r = i % 2 == 0 ? 0.5f : 0.22f;
            s.push_back({0.5f + r * std::cos(a), 0.54f + r * std::sin(a)});
        }
    } else if (shape == "up" || shape == "down") {
        s = {{0.5f, 0.04f},  {0.96f, 0.5f}, {0.68f, 0.5f}, {0.68f, 0.96f},
             {0.32f, 0.96f}, {0.32f, 0.5f}, {0.04f, 0.5f}};
        if (shape == "down")
            for (Point& q : s)
                q.Y = 1 - q.Y;
    } else if (shape == "left" || shape == "right") {
        s = {{0.04f, 0.5f},  {0.5f, 0.04f}, {0.5f, 0.32f}, {0.96f, 0.32f},
             {0.96f, 0.68f}, {0.5f, 0.68f}, {0.5f, 0.96f}};
        if (shape == "right")
            for (Point& q : s)
                q.X = 1 - q.X;
    } else if (shape == "both") {
        s = {{0.5f, 0.02f}, {0.9f, 0.36f}, {0.64f, 0.36f}, {0.64f, 0.64f}, {0.9f, 0.64f},
             {0.5f, 0.98f}, {0.1f, 0.64f}, {0.36f, 0.64f}, {0.36f, 0.36f}, {0.1f, 0.36f}};
    } else if (shape == "cross") {
        s = {{0.35f, 0.04f}, {0.65f, 0.04f}, {0.65f, 0.35f}, {0.96f, 0.35f}, {0.96f, 0.65f}, {0.65f, 0.65f},
             {0.65f, 0.96f}, {0.35f, 0.96f}, {0.35f, 0.65f}, {0.04f, 0.65f}, {0.04f, 0.35f}, {0.35f, 0.35f}};
    } else if (shape == "saltire") {
        // The cross turned by an eighth: the mark of closing and of failing.
        s = {{0.04f, 0.18f}, {0.18f, 0.04f}, {0.5f, 0.36f}, {0.82f, 0.04f}, {0.96f, 0.18f}, {0.64f, 0.5f},
             {0.96f, 0.82f}, {0.82f, 0.96f}, {0.5f, 0.64f}, {0.18f, 0.96f}, {0.04f, 0.82f}, {0.36f, 0.5f}};
    } else if (shape == "drop") {
        s = {{0.5f, 0.02f}};
        bezier({0.5f, 0.02f}, {0.92f, 0.5f}, {0.86f, 0.7f}, 8);
        bezier({0.86f, 0.7f}, {0.5f, 1.18f}, {0.14f, 0.7f}, 12);
        bezier({0.14f, 0.7f}, {0.08f, 0.5f}, {0.5f, 0.02f}, 8);
    } else if (shape == "sandglass") {
        s = {{0.12f, 0.04f}, {0.88f, 0.04f}, {0.56f, 0.5f}, {0.88f, 0.96f}, {0.12f, 0.96f}, {0.44f, 0.5f}};
    }
    return s;
}

float ShapeDistance(std::string_view shape, const std::vector<Point>& polygon, float x, float y, float left,
                    float top, float size) {
    if (shape == "circle")
        return CircleDistance(x, y, left + size / 2, top + size / 2, size / 2);
    if (shape == "square")
        return RoundedBoxDistance(x, y, left, top, left + size, top + size, size * 0.14f);
    return PolygonDistance(x, y, polygon);
}

void ShapeAndLetter(Canvas& c, std::string_view shape, const Rgba& fill, const Rgba& line, const Rgba& letter,
                    std::string_view text, const GlyphFace& face, float margin) {
    const float size = Side(c) - 2 * margin;
    const float left = (static_cast<float>(c.W) - size) / 2, top = (static_cast<float>(c.H) - size) / 2;
    std::vector<Point> polygon = UnitShape(shape);
    for (Point& q : polygon)
        q = {left + q.X * size, top + q.Y * size};
    auto distance = [&](float x, float y) { return ShapeDistance(shape, polygon, x, y, left, top, size); };
    const float lineWidth = std::max(1.2f, size / 22);
    c.FillShape(distance, [&](float, float y) {
        return Mix(Shade(fill, 1.25f), Shade(fill, 0.75f), (y - top) / size);
    });
    OutlineDistance(c, distance, line, lineWidth);
    if (!text.empty()) {
        const float textSize = size * (text.size() > 1 ? 0.4f : 0.52f);
        const float cy = top + size * (shape == "shield" || shape == "triangle" ? 0.55f : 0.5f);
        // A dark rim under the letter keeps it readable on any fill.
        face.DrawCentred(c, text, TextSize(textSize), static_cast<float>(c.W) / 2 + 1, cy + 1,
                         Rgba{0, 0, 0, 0.6f}, size * 0.8f);
        face.DrawCentred(c, text, TextSize(textSize), static_cast<float>(c.W) / 2, cy, letter, size * 0.8f);
    }
}

void Glyph(Canvas& c, const PictureLine& p, const GlyphFace& face) {
    ShapeAndLetter(c, p.Variant, Color(p, 0, Rgba{0.35f, 0.3f, 0.5f, 1}), Color(p, 1, Gold),
                   Color(p, 2, Light), p.Label, face, std::max(1.0f, Side(c) * 0.06f));
}

void Cursor(Canvas& c, const PictureLine& p, const GlyphFace& face) {
    const float w = static_cast<float>(c.W), h = static_cast<float>(c.H);
    const std::vector<Point> pointer = {{1.5f, 1.5f},           {1.5f, h * 0.72f},      {w * 0.2f, h * 0.56f},
                                        {w * 0.34f, h * 0.86f}, {w * 0.44f, h * 0.81f}, {w * 0.3f, h * 0.52f},
                                        {w * 0.55f, h * 0.52f}};
    auto distance = [&](float x, float y) { return PolygonDistance(x, y, pointer); };
    FillDistance(c, distance, Color(p, 0, Light));
    OutlineDistance(c, distance, Color(p, 1, DarkLine), 1.2f);
    if (!p.Label.empty()) {
        const float r = w * 0.22f;
        FillDistance(
            c, [&](float x, float y) { return CircleDistance(x, y, w - r - 1, h - r - 1, r); },
            Color(p, 1, DarkLine));
        face.DrawCentred(c, p.Label, TextSize(r * 1.3f), w - r - 1, h - r - 1, Color(p, 0, Light), r * 1.8f);
    }
}

// A head and shoulders against a background, the label on a band at the foot.
void Portrait(Canvas& c, const PictureLine& p, const GlyphFace& face) {
    const float w = static_cast<float>(c.W), h = static_cast<float>(c.H);
    const Rgba top = Color(p, 0, Rgba{0.3f, 0.35f, 0.45f, 1}),
               bottom = Color(p, 1, Rgba{0.1f, 0.1f, 0.15f, 1});
    const Rgba figure = Color(p, 2, Rgba{0.08f, 0.07f, 0.06f, 1});
    for (int32_t y = 0; y < c.H; ++y)
        for (int32_t x = 0; x < c.W; ++x) {
            const float dx = (static_cast<float>(x) - w / 2) / w, dy = (static_cast<float>(y) - h * 0.4f) / h;
            const float light = std::clamp(1.1f - std::hypot(dx, dy) * 1.2f, 0.6f, 1.1f);
            c.At(x, y) = Shade(Mix(top, bottom, static_cast<float>(y) / h), light);
        }
    FillDistance(
        c, [&](float x, float y) { return CircleDistance(x, y, w / 2, h * 0.36f, w * 0.17f); }, figure);
    FillDistance(
        c,
        [&](float x, float y) {
            return RoundedBoxDistance(x, y, w * 0.41f, h * 0.44f, w * 0.59f, h * 0.62f, 3);
        },
        figure);
    FillDistance(
        c,
        [&](float x, float y) {
            return RoundedBoxDistance(x, y, w * 0.1f, h * 0.56f, w * 0.9f, h * 1.2f, w * 0.24f);
        },
        figure);
    if (!p.Label.empty()) {
        const float band = std::max(10.0f, h * 0.12f);
        for (int32_t y = static_cast<int32_t>(h - band); y < c.H; ++y)
            for (int32_t x = 0; x < c.W; ++x)
                c.Blend(x, y, Rgba{0, 0, 0, 0.55f}, 1);
        Label(c, p, face, Color(p, 3, Light), band * 0.6f, h - band / 2);
    }
    OutlineDistance(
        c, [&](float x, float y) { return RoundedBoxDistance(x, y, 0, 0, w, h, 0); }, Color(p, 4, DarkLine),
        std::max(1.0f, w / 80));
}

// A shield of two colours divided by the number's pattern, the number on a roundel in the middle.
void Coat(Canvas& c, const PictureLine& p, const GlyphFace& face) {
    const int number = std::atoi(p.Label.c_str());
    const Rgba field = Color(p, 0, Rgba{0.7f, 0.1f, 0.1f, 1}),
               charge = Color(p, 1, Rgba{0.95f, 0.85f, 0.3f, 1});
    const float margin = std::max(1.0f, Side(c) * 0.04f);
    const float size = Side(c) - 2 * margin;
    const float left = (static_cast<float>(c.W) - size) / 2, top = (static_cast<float>(c.H) - size) / 2;
    std::vector<Point> shield = UnitShape("shield");
    for (Point& q : shield)
        q = {left + q.X * size, top + q.Y * size};
    const int pattern = number % 9;
    auto inCharge = [&](float x, float y) {
        const float u = (x - left) / size, v = (y - top) / size;
        switch (pattern) {
        case 0:
            return u > 0.5f; // per pale
        case 1:
            return v > 0.5f; // per fess
        case 2:
            return (u > 0.5f) != (v > 0.5f); // quarterly
        case 3:
            return v > u; // per bend
        case 4:
            return v > 0.35f + std::abs(u - 0.5f) * 0.9f && v < 0.75f + std::abs(u - 0.5f) * 0.9f; // chevron
        case 5:
            return std::abs(u - v) < 0.13f || std::abs(u + v - 1) < 0.13f; // saltire
        case 6:
            return std::abs(u - 0.5f) < 0.12f || std::abs(v - 0.45f) < 0.12f; // cross
        case 7:
            return v < 0.3f; // chief
        default:
            return std::abs(u - 0.5f) < 0.18f; // pale
        }
    };
    FillDistance(
        c, [&](float x, float y) { return PolygonDistance(x, y, shield); }, field);
    c.FillShape([&](float x, float y) { return inCharge(x, y) ? PolygonDistance(x, y, shield) : 1.0f; },
                [&](float, float) { return charge; });
    OutlineDistance(
        c, [&](float x, float y) { return PolygonDistance(x, y, shield); }, Color(p, 2, DarkLine),
        std::max(1.0f, size / 28));
    if (!p.Label.empty()) {
        const float cx = static_cast<float>(c.W) / 2, cy = top + size * 0.5f, r = size * 0.22f;
        FillDistance(
            c, [&](float x, float y) { return CircleDistance(x, y, cx, cy, r); },
            Rgba{0.06f, 0.05f, 0.04f, 0.85f});
        face.DrawCentred(c, p.Label, TextSize(r * 1.15f), cx, cy, Rgba{1, 1, 1, 1}, r * 1.8f);
    }
}

// A background with a vignette and a grain, its title across the upper third.
void Background(Canvas& c, const PictureLine& p, const GlyphFace& face) {
    const float w = static_cast<float>(c.W), h = static_cast<float>(c.H);
    const Rgba top = Color(p, 0, Rgba{0.25f, 0.3f, 0.4f, 1}),
               bottom = Color(p, 1, Rgba{0.08f, 0.06f, 0.05f, 1});
    const float cell = std::max(8.0f, w / 12);
    for (int32_t y = 0; y < c.H; ++y)
        for (int32_t x = 0; x < c.W; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            const float dx = fx / w - 0.5f, dy = fy / h - 0.5f;
            const float vignette = std::clamp(1.15f - (dx * dx + dy * dy) * 1.6f, 0.35f, 1.0f);
            const float grain = 0.85f + 0.3f * ValueNoise(fx, fy, cell, 31);
            c.At(x, y) = Shade(Mix(top, bottom, fy / h), vignette * grain);
        }
    // A line of hills across the lower third: dark, or of the line's fourth colour (the ground the
    // building window's lists stand on).
    const Rgba land = Color(p, 3, Shade(bottom, 0.6f));
    for (int32_t x = 0; x < c.W; ++x) {
        const float horizon = h * (0.7f + 0.08f * ValueNoise(static_cast<float>(x), 0, w / 5, 32) +
                                   0.03f * ValueNoise(static_cast<float>(x), 0, w / 25, 33));
        for (int32_t y = 0; y < c.H; ++y)
            c.Blend(x, y, land, static_cast<float>(y) + 0.5f - horizon);
    }
    if (!p.Label.empty()) {
        const float size = std::clamp(h * 0.09f, 10.0f, 72.0f);
        face.DrawCentred(c, p.Label, TextSize(size), w / 2 + 2, h * 0.3f + 2, Rgba{0, 0, 0, 0.7f}, w * 0.9f);
        face.DrawCentred(c, p.Label, TextSize(size), w / 2, h * 0.3f, Color(p, 2, Light), w * 0.9f);
    }
}

struct RecipeEntry {
    RecipeInfo Info;
    Draw Function;
};

const std::vector<RecipeEntry>& Table() {
    static const std::vector<RecipeEntry> table = {
        {{"fill", 1, {}}, Fill},
        {{"clear", 0, {}}, Clear},
        {{"noise", 1, {}}, Noise},
        {{"bricks", 0, {}}, Bricks},
        {{"normal", 0, {}}, FlatNormal},
        {{"atlas", 1, {}}, TerrainAtlas},
        {{"panel", 0, {}}, Panel},
        {{"panelwindow", 0, {}}, PanelWindow},
        {{"panelwell", 0, {}}, PanelWell},
        {{"panelpart", 0, {"upper", "lower"}}, PanelPart},
        {{"dial", 0, {}}, Dial},
        {{"button",
          0,
          {"normal", "hover", "down", "disabled", "selected", "normal-icon", "hover-icon", "down-icon",
           "disabled-icon"}},
         Button},
        {{"checkbox", 0, {"off", "on", "offdown", "ondown"}}, CheckBox},
        {{"scrollarrow", 0, {"up", "down", "left", "right"}}, ScrollArrow},
        {{"thumb", 0, {}}, Thumb},
        {{"track", 0, {}}, Track},
        {{"frame", 0, {}}, Frame},
        {{"stripes", 0, {}}, Stripes},
        {{"edge", 0, {"line", "corner"}}, Edge},
        {{"spark", 0, {}}, Spark},
        {{"slot", 0, {"plain", "glow"}}, Slot},
        {{"selection", 0, {}}, Selection},
        {{"bar", 0, {}}, Bar},
        {{"roller", 0, {}}, Roller},
        {{"ring", 0, {}}, Ring},
        {{"hexgrid", 0, {}}, HexGrid},
        {{"glyph",
          0,
          {"circle", "square", "diamond", "shield", "hexagon", "triangle", "star", "up", "down", "both",
           "left", "right", "cross", "saltire", "drop", "sandglass"}},
         Glyph},
        {{"cursor", 0, {}}, Cursor},
        {{"portrait", 0, {}}, Portrait},
        {{"coat", 2, {}}, Coat},
        {{"background", 0, {}}, Background},
    };
    return table;
}

} // namespace

SlotWord LayOutSlotWord(const GlyphFace& face, std::string_view label, int32_t width, int32_t height) {
    SlotWord word;
    word.PixelSize = SlotWordPixelSize;
    const float side = static_cast<float>(std::min(width, height));
    // Clear of the frame, its light line and a margin of three pixels each side.
    word.MaxWidth = static_cast<float>(width) - 2 * (0.5f + SlotFrameWidth(side) + 1 + 3);
    // Words on one row while they fit; a row that would grow too wide starts a new one.
    size_t start = 0;
    while (start < label.size()) {
        size_t end = label.find(' ', start);
        if (end == std::string_view::npos)
            end = label.size();
        const std::string_view next = label.substr(start, end - start);
        if (!next.empty()) {
            if (!word.Rows.empty() &&
                face.TextWidth(word.Rows.back() + " " + std::string(next), word.PixelSize) <= word.MaxWidth)
                word.Rows.back() += " " + std::string(next);
            else
                word.Rows.emplace_back(next);
        }
        start = end + 1;
    }
    return word;
}

const std::vector<RecipeInfo>& Recipes() {
    static const std::vector<RecipeInfo> infos = [] {
        std::vector<RecipeInfo> out;
        for (const RecipeEntry& entry : Table())
            out.push_back(entry.Info);
        return out;
    }();
    return infos;
}

Canvas DrawPicture(const PictureLine& picture, const GlyphFace& face) {
    Canvas canvas(picture.Width, picture.Height);
    for (const RecipeEntry& entry : Table())
        if (entry.Info.Name == picture.Recipe) {
            entry.Function(canvas, picture, face);
            break;
        }
    return canvas;
}
