// The part of a render target that its last drawing touched, kept as a grid of tiles, so that a screen
// quad which blends that target over a picture can leave out what holds only the clear's transparent
// black (blended, it would leave the picture as it is).
#pragma once

#include <cstdint>
#include <vector>

// A rectangle of whole pixels, right and bottom excluded.
struct TPixelRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool operator==(const TPixelRect&) const = default;
};

class T3D_DrawnArea {
public:
    // The edge of a tile, in target pixels.
    static constexpr int32_t TileSize = 32;

    // A drawing of a width x height target that starts from transparent black everywhere: nothing
    // touched yet.
    void Start(int32_t width, int32_t height);
    // The whole target may hold anything (a drawing that did not start from transparent black, or drew
    // what the area does not follow).
    void MarkAll();
    // The pixels that [left, right) x [top, bottom) reaches, clipped to the target.
    void Mark(float left, float top, float right, float bottom);

    bool Whole() const { return whole_; }
    bool Nothing() const;
    // Rectangles that together cover every touched tile, none overlapping another, each taken into
    // another space: an edge at x goes to the first whole coordinate at or after x x scaleX + offsetX
    // (y likewise), so that rectangles sharing an edge in the target share it there too. Neighbouring
    // tiles are joined, so there are a few rectangles for a few panels.
    std::vector<TPixelRect> Rectangles(float scaleX, float offsetX, float scaleY, float offsetY) const;

private:
    bool whole_ = true;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t columns_ = 0;
    int32_t rows_ = 0;
    std::vector<uint8_t> tiles_; // by row, 1 for a touched tile
};
