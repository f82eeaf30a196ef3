// A hand-made footprint picture (game/mapview/map_view_seams.h) that records the threads that drew and
// released it, for the map grid's tests in place of the scene's "MAP_INDEX" pass.
#pragma once

#include "game/mapview/map_view_seams.h"

#include <map>
#include <thread>
#include <utility>

class HandMadePicture final : public TFootprintPicture {
public:
    std::map<std::pair<int32_t, int32_t>, uint16_t> Texels; // (u, v) -> value; others 0
    int32_t Renders = 0, Releases = 0;
    std::thread::id RenderThread, ReleaseThread;
    // Runs inside Render (e.g. to look at the renderer's queue).
    void (*OnRender)() = nullptr;

    // The four texels of grid point (x, z) of a map of size n, in the order (0, 0), (0, 1), (1, 0), (1, 1)
    // of (i, j).
    void Point(int32_t n, int32_t x, int32_t z, uint16_t t00, uint16_t t01, uint16_t t10, uint16_t t11);
    void Point(int32_t n, int32_t x, int32_t z, uint16_t all) { Point(n, x, z, all, all, all, all); }

    void Render() override;
    uint16_t Texel(int32_t u, int32_t v) const override;
    void Release() override;
};
