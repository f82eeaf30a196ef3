/*
 * Draws shapes, noise and text in floating-point colour and turns the finished canvas into 8-bit
 * pixels. Shapes are described by distance functions, negative inside and positive outside, which
 * FillDistance and OutlineDistance hand to the canvas together with one colour. Text takes another
 * path: GlyphFace has FreeType render each character and passes its coverage to Canvas::Blend
 * pixel by pixel. ToImage comes last, since it copies the pixels as they stand at that moment.
 */
#include "tools/uigen/canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

Rgba Mix(const Rgba& a, const Rgba& b, float t) {
    return Rgba{a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t, a.A + (b.A - a.A) * t};
}

Rgba Shade(const Rgba& c, float factor) {
    return Rgba{std::min(c.R * factor, 1.0f), std::min(c.G * factor, 1.0f), std::min(c.B * factor, 1.0f),
                c.A};
}

// Lays the colour over the pixel, with colours stored unmultiplied by alpha. Pixels off the canvas
// are ignored, so shapes and glyphs may hang over its edge.
void Canvas::Blend(int32_t x, int32_t y, const Rgba& c, float cover) {
    if (x < 0 || y < 0 || x >= W || y >= H || cover <= 0)
        return;
    Rgba& p = At(x, y);
    const float a = c.A * std::min(cover, 1.0f);
    const float out = a + p.A * (1 - a);
    // Two fully transparent layers give zero here, and the divisions below would fail.
    if (out <= 0)
        return;
    // Dividing by the joint alpha restores the unmultiplied colour: half cover over a half-opaque
    // pixel gives alpha 0.75, with the new colour weighing 0.5 / 0.75, two thirds.
    p.R = (c.R * a + p.R * p.A * (1 - a)) / out;
    p.G = (c.G * a + p.G * p.A * (1 - a)) / out;
    p.B = (c.B * a + p.B * p.A * (1 - a)) / out;
    p.A = out;
}

namespace {

uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

} // namespace

RgbaImage Canvas::ToImage() const {
    RgbaImage image(W, H);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            const Rgba& p = At(x, y);
            uint8_t* out = image.At(x, y);
            out[0] = Byte(p.R);
            out[1] = Byte(p.G);
            out[2] = Byte(p.B);
            out[3] = Byte(p.A);
        }
    return image;
}

float RoundedBoxDistance(float x, float y, float left, float top, float right, float bottom, float radius) {
    // A radius over half the shorter side would put the clamp limits below in the wrong order. A
    // box of 20 by 10 thus allows at most 5.
    radius = std::min({radius, (right - left) / 2, (bottom - top) / 2});
    const float cx = std::clamp(x, left + radius, right - radius);
    const float cy = std::clamp(y, top + radius, bottom - radius);
    // Measured from the inner box, whose corners are the centres of the rounding. With a 20 by 10
    // box at the origin and radius 4, the point (1, 1) is 4.24 from (4, 4), so it lies 0.24
    // outside.
    const float outside = std::hypot(x - cx, y - cy);
    if (outside > 0)
        return outside - radius;
    // Inside the inner box: the distance to the nearest straight edge, negative.
    return -std::min({x - left, right - x, y - top, bottom - y});
}

float CircleDistance(float x, float y, float cx, float cy, float radius) {
    return std::hypot(x - cx, y - cy) - radius;
}

float SegmentDistance(float x, float y, Point a, Point b) {
    const float dx = b.X - a.X, dy = b.Y - a.Y;
    // This is the squared length, which the projection needs as its divisor. When both ends
    // coincide it is zero, and t stays 0 to give the distance to that point.
    const float length = dx * dx + dy * dy;
    const float t = length > 0 ? std::clamp(((x - a.X) * dx + (y - a.Y) * dy) / length, 0.0f, 1.0f) : 0.0f;
    return std::hypot(x - a.X - t * dx, y - a.Y - t * dy);
}

float PolygonDistance(float x, float y, const std::vector<Point>& polygon) {
    // An empty polygon skips the loop and returns this large value, so everywhere counts as
    // outside.
    float nearest = 1e9f;
    bool inside = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point& a = polygon[i];
        const Point& b = polygon[j];
        nearest = std::min(nearest, SegmentDistance(x, y, a, b));
        // Counts the edges crossed by a ray to the right; an odd number means inside. Comparing
        // both ends in the same way counts a shared corner once and skips horizontal edges, which
        // would divide by zero.
        if ((a.Y > y) != (b.Y > y) && x < (b.X - a.X) * (y - a.Y) / (b.Y - a.Y) + a.X)
            inside = !inside;
    }
    return inside ? -nearest : nearest;
}

void FillDistance(Canvas& c, const std::function<float(float, float)>& distance, const Rgba& color) {
    c.FillShape(distance, [&](float, float) { return color; });
}

void OutlineDistance(Canvas& c, const std::function<float(float, float)>& distance, const Rgba& color,
                     float width) {
    // Moves the zero line so that the band lies within the shape's edge: with width 2, distances 0
    // and -2 become 0 and the middle, -1, becomes -1.
    c.FillShape([&](float x, float y) { return std::abs(distance(x, y) + width / 2) - width / 2; },
                [&](float, float) { return color; });
}

// The same cell and seed give the same value, from 0 to 1 inclusive. The unsigned arithmetic
// wraps, so negative coordinates work too.
float HashNoise(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

float ValueNoise(float x, float y, float cell, uint32_t seed) {
    const float fx = x / cell, fy = y / cell;
    // Rounding down, not towards zero, keeps cells even across the origin: -0.5 falls in cell -1
    // with a fraction of 0.5.
    const int32_t ix = static_cast<int32_t>(std::floor(fx)), iy = static_cast<int32_t>(std::floor(fy));
    const float tx = fx - static_cast<float>(ix), ty = fy - static_cast<float>(iy);
    // The curve is flat at both ends, which hides the cell borders; a fraction of 0.25 becomes
    // about 0.156.
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const float top = HashNoise(ix, iy, seed) + (HashNoise(ix + 1, iy, seed) - HashNoise(ix, iy, seed)) * sx;
    const float bottom =
        HashNoise(ix, iy + 1, seed) + (HashNoise(ix + 1, iy + 1, seed) - HashNoise(ix, iy + 1, seed)) * sx;
    return top + (bottom - top) * sy;
}

struct GlyphFace::Impl {
    FT_Library Library = nullptr;
    FT_Face Face = nullptr;
};

// A failure to start FreeType or open the font leaves Face null and throws nothing; Valid reports
// it, and measuring and drawing then do nothing.
GlyphFace::GlyphFace(const std::string& fontFile) : impl_(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&impl_->Library) != 0) {
        impl_->Library = nullptr;
        return;
    }
    if (FT_New_Face(impl_->Library, fontFile.c_str(), 0, &impl_->Face) != 0)
        impl_->Face = nullptr;
}

GlyphFace::~GlyphFace() {
    // The face goes first, because closing the library also frees the faces that belong to it.
    if (impl_->Face)
        FT_Done_Face(impl_->Face);
    if (impl_->Library)
        FT_Done_FreeType(impl_->Library);
}

bool GlyphFace::Valid() const {
    return impl_->Face != nullptr;
}

float GlyphFace::TextWidth(std::string_view text, int32_t pixelSize) const {
    if (!Valid())
        return 0;
    FT_Set_Pixel_Sizes(impl_->Face, 0, static_cast<FT_UInt>(pixelSize));
    long width = 0;
    for (char ch : text)
        if (FT_Load_Char(impl_->Face, static_cast<uint8_t>(ch), FT_LOAD_DEFAULT) == 0)
            width += impl_->Face->glyph->advance.x;
    // FreeType counts advances in 1/64 pixel, so 640 is 10 pixels.
    return static_cast<float>(width) / 64.0f;
}

void GlyphFace::Draw(Canvas& c, std::string_view text, int32_t pixelSize, float x, float baseline,
                     const Rgba& color) const {
    if (!Valid())
        return;
    FT_Face face = impl_->Face;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    // The pen keeps 1/64 pixel steps, so rounding does not add up along the text.
    long pen = std::lround(x * 64.0f);
    const int32_t base = static_cast<int32_t>(std::lround(baseline));
    for (char ch : text) {
        if (FT_Load_Char(face, static_cast<uint8_t>(ch), FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        const int32_t left = static_cast<int32_t>(pen >> 6) + slot->bitmap_left;
        // bitmap_top counts upwards from the baseline, while canvas rows count downwards.
        const int32_t top = base - slot->bitmap_top;
        for (uint32_t row = 0; row < bitmap.rows; ++row)
            for (uint32_t col = 0; col < bitmap.width; ++col) {
                const uint8_t cover = bitmap.buffer[static_cast<long>(row) * bitmap.pitch + col];
                c.Blend(left + static_cast<int32_t>(col), top + static_cast<int32_t>(row), color,
                        static_cast<float>(cover) / 255.0f);
            }
        pen += slot->advance.x;
    }
}

void GlyphFace::DrawCentred(Canvas& c, std::string_view text, int32_t pixelSize, float cx, float cy,
                            const Rgba& color, float maxWidth) const {
    if (!Valid() || text.empty())
        return;
    // Shrinks the text until it fits, but not below 6 pixels, where it may still be too wide. A
    // maxWidth of 0 turns this off.
    while (maxWidth > 0 && pixelSize > 6 && TextWidth(text, pixelSize) > maxWidth)
        --pixelSize;
    const float width = TextWidth(text, pixelSize);
    // Capital letters of the DejaVu faces stand about 0.73 of the pixel size above the baseline.
    const float capital = 0.73f * static_cast<float>(pixelSize);
    // The baseline goes half a capital's height below the centre: at 20 pixels a capital is 14.6
    // high, so it sits 7.3 lower.
    Draw(c, text, pixelSize, cx - width / 2, cy + capital / 2, color);
}
