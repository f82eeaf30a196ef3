// The touched tiles of a render target and the rectangles that cover them.
#include "render/drawn_area.h"

#include <algorithm>
#include <cmath>

// Resets the grid for a new drawing and ends the state in which the whole target counts as
// touched, so it comes before the drawing's Mark and MarkAll calls.
void T3D_DrawnArea::Start(int32_t width, int32_t height) {
    whole_ = false;
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    // Rounds up so that a partial tile at the edge gets a column: width 100 gives 131 / 32 = 4.
    columns_ = (width_ + TileSize - 1) / TileSize;
    rows_ = (height_ + TileSize - 1) / TileSize;
    tiles_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), 0);
}

void T3D_DrawnArea::MarkAll() {
    whole_ = true;
}

void T3D_DrawnArea::Mark(float left, float top, float right, float bottom) {
    if (whole_)
        return;
    // A reach that is not a number is not known.
    if (std::isnan(left) || std::isnan(top) || std::isnan(right) || std::isnan(bottom)) {
        whole_ = true;
        return;
    }
    // Whole pixels, clipped to the target.
    const auto pixel = [](float value, int32_t limit) {
        // Limits the value before the cast, so a huge or infinite reach becomes the edge of the
        // target instead of overflowing the integer.
        return value > 0.0f ? static_cast<int32_t>(std::min(value, static_cast<float>(limit))) : 0;
    };
    const int32_t x1 = pixel(std::floor(left), width_);
    const int32_t y1 = pixel(std::floor(top), height_);
    const int32_t x2 = pixel(std::ceil(right), width_);
    const int32_t y2 = pixel(std::ceil(bottom), height_);
    if (x1 >= x2 || y1 >= y2)
        return;
    // Right and bottom are excluded, so the last tile comes from x2 - 1: with x2 = 64 that is tile
    // 1, not tile 2.
    for (int32_t y = y1 / TileSize; y <= (y2 - 1) / TileSize; ++y)
        for (int32_t x = x1 / TileSize; x <= (x2 - 1) / TileSize; ++x)
            tiles_[static_cast<size_t>(y) * static_cast<size_t>(columns_) + static_cast<size_t>(x)] = 1;
}

bool T3D_DrawnArea::Nothing() const {
    return !whole_ && std::find(tiles_.begin(), tiles_.end(), uint8_t{1}) == tiles_.end();
}

std::vector<TPixelRect> T3D_DrawnArea::Rectangles(float scaleX, float offsetX, float scaleY,
                                                  float offsetY) const {
    // In tiles first: each row's runs of touched tiles, a run joined to the one of the row above that
    // spans the same columns.
    std::vector<TPixelRect> runs;
    std::vector<size_t> open; // runs of the row above, by index
    if (whole_) {
        runs.push_back(TPixelRect{0, 0, columns_, rows_});
    } else {
        for (int32_t y = 0; y < rows_; ++y) {
            std::vector<size_t> next;
            const uint8_t* row = tiles_.data() + static_cast<size_t>(y) * static_cast<size_t>(columns_);
            for (int32_t x = 0; x < columns_;) {
                if (!row[x]) {
                    ++x;
                    continue;
                }
                int32_t end = x;
                while (end < columns_ && row[end])
                    ++end;
                // Both edges must match for a run to grow downwards. Tiles 0 to 2 in one row above
                // tiles 0 to 1 in the next therefore stay two rectangles.
                const auto above = std::find_if(open.begin(), open.end(), [&](size_t i) {
                    return runs[i].Left == x && runs[i].Right == end;
                });
                if (above != open.end()) {
                    runs[*above].Bottom = y + 1;
                    next.push_back(*above);
                } else {
                    runs.push_back(TPixelRect{x, y, end, y + 1});
                    next.push_back(runs.size() - 1);
                }
                x = end;
            }
            // Only this row's runs can be continued, so a rectangle ends at the first row without
            // a match.
            open = std::move(next);
        }
    }
    std::vector<TPixelRect> rects;
    rects.reserve(runs.size());
    const auto edge = [](int32_t pixel, int32_t limit, float scale, float offset) {
        // Clips the last partial tile to the target: with width 100 the edge 128 becomes 100, and
        // scale 0.5 with offset 0 takes it to 50. Equal edges give equal results, so neighbours
        // neither overlap nor leave a gap.
        return static_cast<int32_t>(std::ceil(static_cast<float>(std::min(pixel, limit)) * scale + offset));
    };
    for (const TPixelRect& run : runs)
        rects.push_back(TPixelRect{edge(run.Left * TileSize, width_, scaleX, offsetX),
                                   edge(run.Top * TileSize, height_, scaleY, offsetY),
                                   edge(run.Right * TileSize, width_, scaleX, offsetX),
                                   edge(run.Bottom * TileSize, height_, scaleY, offsetY)});
    return rects;
}
