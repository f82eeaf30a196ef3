// The map's drawing: the camera, light and shadow matrices of each drawn view of "MAP" with the fitted
// depth range and the ground outline of the view, the scene's light, fog and material constants, and the
// two special renders of the map: the backdrop of the windows drawn over it and the top-down map picture
// of the journal and the minimap.
#pragma once

#include "engine/math_matrix.h"

#include <array>
#include <cstdint>
#include <string_view>

// The fit record of FitDepthRange: four screen corners (input), the ground outline, up to 16 region
// points and the fitted near and far distances.
struct TMapFitRecord {
    std::array<TVector2, 4> Corners{};
    std::array<TVector3, 4> Outline{};
    std::array<TVector3, 16> Region{};
    int32_t RegionCount = 0;
    float Near = 0, Far = 0;
};

// The outline of the view on the ground (read by the minimap).
extern std::array<TVector3, 4> MapGroundCorners;
// The light position in camera space, the sky vector, the fitted camera depth range and the light's.
extern TVector3 MapLightInView;
extern TVector3 MapSkyVector;
extern float MapDepthNear, MapDepthFar;
extern float MapLightNear, MapLightFar;
// The extents of the light's fitted rectangle (x and y).
extern float MapLightExtentX, MapLightExtentY;

// Where the segment from a to b crosses the plane y = height: found when a.y < height <= b.y or
// a.y > height >= b.y.
bool SegmentAtHeight(const TVector3& a, const TVector3& b, float height, TVector3& point);
// Fills the record's fitted near and far (and with keepPoints its outline and region points): the range
// of depths over which the frustum through its screen corners meets the map's height band.
void FitDepthRange(const TMatrix4& viewProjection, bool keepPoints, TMapFitRecord& record, float farDistance,
                   float nearDistance);
// The camera's far distance before fitting: 2000, or the distance + the map size beyond 2000.
float MapCameraFar(float distance, int32_t mapSize);
// The top-down projection of the map picture: size 0 covers the playable area 128..N - 128.
TMatrix4 MapPreviewProjection(int32_t size, int32_t mapSize);

// Recomputes the camera's and the light's matrices. The shadow map's light is the sun's, except while
// the camera and the view stand still: then it stays where the shadow map was drawn from until the sun
// has moved the end of the longest shadow by a quarter of a shadow-map texel.
void UpdateShadowCascades(bool previewMode);
// The light position the shadow map is drawn from (the sun's, or where it stood).
TVector3 MapShadowLightPosition();
// True when a shadow map drawn from the light at held shows what one drawn from the light at exact
// would: the rotation between them moves the far end of the longest shadow (casters casterHeight above
// the lowest ground, under the lower of the two suns) by at most a quarter of a texel (texel in world units).
bool ShadowLightLagHidden(const TVector3& held, const TVector3& exact, float casterHeight, double texel);
void SetMapLightConstants();
void DrawMapBehindWindow();
// Renders the whole playable area from straight above into MapPreviewTarget; nothing on a map of 256
// or less.
void RenderScenarioPreview(int32_t size);

namespace MapDraw {
// Sends a pass of "MAP" to a render target (-1: the back buffer). The screen form draws a screen-size
// picture into the target as on the screen; the plain form (the map picture) takes the target as it is.
void SetPassTarget(std::string_view passName, int32_t target, bool screenForm = true);
} // namespace MapDraw

void ResetMapDrawing();
