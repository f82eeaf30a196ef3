// The minimap's view and mapping.
#include "game/mapview/mini_map.h"

#include "game/campaign/scenario_tables.h"

#include <algorithm>
#include <cmath>

TMiniMapView MiniMap;

namespace {

int32_t Round(double v) {
    return static_cast<int32_t>(std::lround(v));
}

void SetZoom(float zoom) {
    MiniMap.Zoom = zoom;
    // The side of the visible texture square: zoom 1 shows 2048 texels, zoom 3.5 shows 585.
    MiniMap.View = std::max(1, Round(MiniMapTexture / static_cast<double>(zoom)));
}

} // namespace

void ResetMiniMapExtent() {
    // A map of 256 units or less would leave no extent to divide by.
    MiniMap.Extent = std::max(1, MapInitData.MapSize - 256);
    MiniMap.Scale = static_cast<float>(MiniMap.Width) / static_cast<float>(MiniMap.Extent);
    SetZoom(1);
    MiniMap.OriginX = MiniMap.OriginY = 0;
}

void SetMiniMapRect(int32_t x, int32_t y, int32_t width, bool mapMode, int32_t height) {
    MiniMap.X = x;
    MiniMap.Y = y;
    MiniMap.Width = width;
    MiniMap.Height = height;
    MiniMap.MapMode = mapMode;
    MiniMap.Scale = static_cast<float>(width) / static_cast<float>(std::max(1, MiniMap.Extent));
    SetZoom(1);
    // At zoom 1 View is 2048, so the clamp's limit is 0 and the origin returns to (0, 0).
    ClampMiniMapOrigin();
}

int32_t MapToMiniMapX(float x) {
    const TMiniMapView& m = MiniMap;
    // The map's outer 128 units lie off the picture. With Extent 1000, Width 250 and zoom 1, x =
    // 628 gives 500 * 0.25 = 125 pixels from the left edge.
    const double v = ((static_cast<double>(x) - 128) * m.Scale -
                      static_cast<double>(m.OriginX) / MiniMapTexture * m.Width) *
                     m.Zoom;
    return Round(v) + m.X;
}

int32_t MapToMiniMapY(float z) {
    const TMiniMapView& m = MiniMap;
    // Map z grows upwards and screen y downwards, so at zoom 1 z = 128 falls on the bottom edge.
    const double v = (m.Height - (static_cast<double>(z) - 128) * m.Scale -
                      static_cast<double>(m.OriginY) / MiniMapTexture * m.Height) *
                     m.Zoom;
    return Round(v) + m.Y;
}

void ClampMiniMapOrigin() {
    // FollowHeroOnMiniMap can set a zoom below 1, which makes View larger than the texture; the
    // limit then stays 0.
    const int32_t limit = std::max(0, MiniMapTexture - MiniMap.View);
    MiniMap.OriginX = std::clamp(MiniMap.OriginX, 0, limit);
    MiniMap.OriginY = std::clamp(MiniMap.OriginY, 0, limit);
}

float ZoomMiniMap(bool aroundMouse, float zoom, int32_t mouseX, int32_t mouseY) {
    TMiniMapView& m = MiniMap;
    zoom = std::max(1.0f, std::min(zoom, MiniMapZoomMax));
    const double fx = m.Width > 0 ? static_cast<double>(mouseX - m.X) / m.Width : 0.5;
    const double fy = m.Height > 0 ? static_cast<double>(mouseY - m.Y) / m.Height : 0.5;
    int32_t cx = 0, cy = 0;
    if (aroundMouse) {
        cx = m.OriginX + Round(m.View * fx);
        cy = m.OriginY + Round(m.View * fy);
    } else {
        cx = m.OriginX + m.View / 2;
        cy = m.OriginY + m.View / 2;
    }
    SetZoom(zoom);
    if (aroundMouse) {
        // This amounts to cx - fx * View. Going from zoom 1 to 2 with fx = 0.25: cx is 512, the
        // new View 1024 and the origin 256, so texel 512 is still under the mouse.
        m.OriginX = cx - m.View / 2 + Round((0.5 - fx) * m.View);
        m.OriginY = cy - m.View / 2 + Round((0.5 - fy) * m.View);
    } else {
        m.OriginX = cx - m.View / 2;
        m.OriginY = cy - m.View / 2;
    }
    // The origin may lie outside its range here; in journal mode UpdateMiniMap clamps it.
    return zoom;
}

void FollowHeroOnMiniMap(int32_t heroCellX, int32_t heroCellZ) {
    TMiniMapView& m = MiniMap;
    SetZoom(static_cast<float>(m.Extent) / 200.0f);
    // 228 is the 128-unit border plus half of the 200 units shown. With Extent 1000 and cell 628
    // the origin is 819 and View 410, so the centre is texel 1024, the hero's own place.
    m.OriginX = Round(static_cast<double>(heroCellX - 228) * MiniMapTexture / m.Extent);
    m.OriginY = Round(static_cast<double>(MapInitData.MapSize - heroCellZ - 228) * MiniMapTexture / m.Extent);
    ClampMiniMapOrigin();
}

bool MiniMapIconShown(int32_t x, int32_t y) {
    const TMiniMapView& m = MiniMap;
    return x >= m.X - 32 && x < m.X + m.Width + 32 && y >= m.Y - 32 && y < m.Y + m.Height + 16;
}

int32_t MiniMapBuildingColumn(int32_t kind) {
    constexpr int32_t Columns[] = {14, 3, 7, 6, 6, 6, 15, 8, 13, 8, 9, 10, 11, 12, 5, 1, 2, 4};
    return kind >= 0 && kind < static_cast<int32_t>(std::size(Columns)) ? Columns[kind] : -1;
}

int32_t MiniMapBuildingRow(int32_t kind, bool owned, bool hero, int32_t relation) {
    // Tested before the hero's ownership, so a ruin keeps row 3 whoever holds it.
    if (kind == bkRuin || kind == bkCementry || kind == bkAltar || kind == bkCave || !owned)
        return 3;
    if (hero)
        return 0;
    return relation < 0 ? 2 : relation == 0 ? 3 : 1;
}

int32_t MiniMapArmyCellY(bool sameGroup, int32_t relation) {
    if (sameGroup)
        return 5;
    return relation > 0 ? 37 : relation == 0 ? 101 : 69;
}

void ResetMiniMap() {
    MiniMap = TMiniMapView{};
}
