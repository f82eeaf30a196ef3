// The drawing surface of the picture generator: a canvas of float RGBA pixels with coverage blending,
// signed-distance shapes (rounded boxes, circles, polygons), a hash noise that depends on nothing but
// its arguments, and letters from a DejaVu face through FreeType.
#pragma once

#include "tools/writers/picture_files.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct Rgba {
    float R = 0, G = 0, B = 0, A = 0;
};

Rgba Mix(const Rgba& a, const Rgba& b, float t);
// The colour with red, green and blue scaled by factor (alpha kept).
Rgba Shade(const Rgba& c, float factor);

struct Point {
    float X = 0, Y = 0;
};

struct Canvas {
    int32_t W = 0, H = 0;
    std::vector<Rgba> Pixels;
    Canvas(int32_t w, int32_t h) : W(w), H(h), Pixels(static_cast<size_t>(w) * static_cast<size_t>(h)) {}
    Rgba& At(int32_t x, int32_t y) { return Pixels[static_cast<size_t>(y) * static_cast<size_t>(W) + x]; }
    const Rgba& At(int32_t x, int32_t y) const {
        return Pixels[static_cast<size_t>(y) * static_cast<size_t>(W) + x];
    }
    // Lays a colour over a pixel with coverage cover (clamped to 0..1); outside the canvas nothing.
    void Blend(int32_t x, int32_t y, const Rgba& c, float cover);
    // Every pixel by a function of its centre: colour and coverage from the signed distance d (negative
    // inside) of a shape, with one pixel of smoothing at the edge.
    template <typename Distance, typename Color> void FillShape(Distance distance, Color color) {
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                const float d = distance(px, py);
                if (d < 0.5f)
                    Blend(x, y, color(px, py), 0.5f - d);
            }
    }
    RgbaImage ToImage() const;
};

// Signed distances (negative inside).
float RoundedBoxDistance(float x, float y, float left, float top, float right, float bottom, float radius);
float CircleDistance(float x, float y, float cx, float cy, float radius);
float SegmentDistance(float x, float y, Point a, Point b);
float PolygonDistance(float x, float y, const std::vector<Point>& polygon);

// Fills a shape of one colour; outlines it with a line of the width inside the edge.
void FillDistance(Canvas& c, const std::function<float(float, float)>& distance, const Rgba& color);
void OutlineDistance(Canvas& c, const std::function<float(float, float)>& distance, const Rgba& color,
                     float width);

// A value in 0..1 from integer coordinates and a seed; smooth value noise of the cell size over it.
float HashNoise(int32_t x, int32_t y, uint32_t seed);
float ValueNoise(float x, float y, float cell, uint32_t seed);

// Letters of one TrueType face.
class GlyphFace {
public:
    // Opens the face; Valid() tells whether it could be read.
    explicit GlyphFace(const std::string& fontFile);
    ~GlyphFace();
    GlyphFace(const GlyphFace&) = delete;
    GlyphFace& operator=(const GlyphFace&) = delete;
    bool Valid() const;
    // The width in pixels of a line of text at the pixel size.
    float TextWidth(std::string_view text, int32_t pixelSize) const;
    // Draws a line of text whose capital letters are centred on (cx, cy); maxWidth > 0 shrinks the size
    // until the line fits.
    void DrawCentred(Canvas& c, std::string_view text, int32_t pixelSize, float cx, float cy,
                     const Rgba& color, float maxWidth = 0) const;
    // Draws a line of text with its baseline starting at (x, baseline).
    void Draw(Canvas& c, std::string_view text, int32_t pixelSize, float x, float baseline,
              const Rgba& color) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
