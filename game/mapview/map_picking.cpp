/*
 * Picking reads work on a snapshot: CopyPickingTargets has to run after the picking passes have
 * drawn, and until it runs again the texel reads return the older picture. PickingTexelOf yields
 * the coordinates both reads take.
 */
#include "game/mapview/map_picking.h"

#include "game/mapview/map_camera.h"
#include "game/mapview/map_hud.h"
#include "game/mapview/map_renderer.h"
#include "render/render_device.h"
#include "render/render_glue.h"

#include <cmath>

namespace {

bool InsidePicking(int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < MapPickingTexels && y < MapPickingTexels;
}

} // namespace

void CopyPickingTargets() {
    if (MainRender == nullptr)
        return;
    if (CpIndexTarget >= 0 && CpIndexReadback >= 0)
        MainRender->Texture_CopyTarget(CpIndexTarget, CpIndexReadback);
    if (CpXyzTarget >= 0 && CpXyzReadback >= 0)
        MainRender->Texture_CopyTarget(CpXyzTarget, CpXyzReadback);
}

uint16_t PickingNumberAt(int32_t x, int32_t y) {
    if (MainRender == nullptr || CpIndexReadback < 0 || !InsidePicking(x, y))
        return 0;
    uint8_t bytes[16] = {};
    MainRender->Texture_ReadPixel(CpIndexReadback, x, y, bytes);
    // Low byte first: bytes 0x70 and 0x17 give 0x1770 = 6000, the base of the army numbers in
    // MapPickingNumber.
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

bool PickingGroundAt(int32_t x, int32_t y, uint16_t words[4]) {
    if (MainRender == nullptr || CpXyzReadback < 0 || !InsidePicking(x, y))
        return false;
    uint8_t bytes[16] = {};
    MainRender->Texture_ReadPixel(CpXyzReadback, x, y, bytes);
    // Word k lies in bytes 2k and 2k + 1; on the early return above, the caller's words stay
    // untouched.
    for (int k = 0; k < 4; ++k)
        words[k] = static_cast<uint16_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8));
    return true;
}

bool PickingTexelOf(float x, float y, float z, int32_t& u, int32_t& v) {
    float sx = 0, sy = 0;
    if (!ProjectMapPoint(MapOverlayMatrix(), x, y, z, sx, sy))
        return false;
    // Rounding down keeps a point just left of the view outside: -0.3 becomes -1, where a plain
    // cast would give 0 and pass the range check.
    u = static_cast<int32_t>(std::floor(sx * MapPickingTexels));
    v = static_cast<int32_t>(std::floor(sy * MapPickingTexels));
    return InsidePicking(u, v);
}
