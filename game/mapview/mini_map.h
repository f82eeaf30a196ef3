// The minimap's view: one 2048 x 2048 texture shown either as the small overview of the map screen (map
// mode, following the hero at 200 map units across) or as the journal's large map (journal mode, zoomed
// 1 to 3.5 and dragged). This module keeps the active rectangle, the zoom and the visible part of the
// texture, maps map coordinates to the screen and decides which icons are shown and in which cell.
#pragma once

#include <cstdint>

inline constexpr int32_t MiniMapTexture = 2048;
inline constexpr float MiniMapZoomMax = 3.5f;

struct TMiniMapView {
    int32_t X = 0, Y = 0, Width = 0, Height = 0;
    bool MapMode = true;
    int32_t Extent = 1; // MapSize - 256, at least 1
    float Scale = 0;    // Width / Extent
    float Zoom = 1;
    int32_t View = MiniMapTexture; // round(2048 / Zoom)
    int32_t OriginX = 0, OriginY = 0;
    int32_t DragX = -1, DragY = -1;
    bool Castles = true, Armies = true, Coats = false, Titles = true;
};
extern TMiniMapView MiniMap;

// The extent from MapInitData.MapSize; zoom 1 and the origin at (0, 0).
void ResetMiniMapExtent();
// mapMode: the map screen's minimap; else the journal map. The zoom goes back to 1.
void SetMiniMapRect(int32_t x, int32_t y, int32_t width, bool mapMode, int32_t height);
int32_t MapToMiniMapX(float x);
int32_t MapToMiniMapY(float z);
// The new zoom (1 .. 3.5); around the mouse the texture point under (mouseX, mouseY) keeps its place,
// else the view's centre does.
float ZoomMiniMap(bool aroundMouse, float zoom, int32_t mouseX, int32_t mouseY);
// The origin kept within 0 .. 2048 - View.
void ClampMiniMapOrigin();
// Map mode: the zoom and origin that centre the hero's cell (200 map units across).
void FollowHeroOnMiniMap(int32_t heroCellX, int32_t heroCellZ);
// An icon at screen (x, y) is shown: x in [X - 32, X + W + 32), y in [Y - 32, Y + H + 16).
bool MiniMapIconShown(int32_t x, int32_t y);
// The icon sheet's column of a building kind, -1 none (bridge, object, none).
int32_t MiniMapBuildingColumn(int32_t kind);
// The icon sheet's row of a building: 0 the hero's, 1 friendly, 2 hostile, 3 neutral, unowned or one of
// the kinds that never have an owner (ruin, cemetery, altar, cave).
int32_t MiniMapBuildingRow(int32_t kind, bool owned, bool hero, int32_t relation);
// The army icon's y in the sheet: 5 same group as the hero, 37 friendly, 69 hostile, 101 neutral.
int32_t MiniMapArmyCellY(bool sameGroup, int32_t relation);

void ResetMiniMap();
