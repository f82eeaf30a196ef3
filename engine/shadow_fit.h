// Shadow fitting: the crop matrix that fits a shadow map to the part of the camera frustum that one
// shadow cascade covers, as the light sees it, and the matrix from the light's projection to shadow-map
// texture coordinates. Pure math on the vector and matrix helpers, safe on any thread.
#pragma once

#include "engine/math_matrix.h"

#include <array>
#include <cstdint>

// A fit matrix with the two side lengths of the fitted rectangle (in the light's projected units).
struct TShadowFit {
    TMatrix4 Matrix;
    float Width = 0.0f;
    float Height = 0.0f;
};

// The four corners of a rectangle as the light sees it, in order around it.
using TLightHull = std::array<TVector2, 4>;

constexpr int32_t MaxLightHullPoints = 16;

// cameraMatrix is the view-projection of the part of the camera frustum to cover; nearFactor and
// farFactor go to ScreenToRay. The eight corners of that frustum, seen through lightMatrix, end up
// inside the square -1..1 of the fit matrix applied after the light's projection.
TShadowFit FitShadowProjection(const TMatrix4& cameraMatrix, const TMatrix4& lightMatrix, float nearFactor,
                               float farFactor);
// The smallest-area rectangle among the candidate orientations (one per pair of points) that encloses
// the points (at most MaxLightHullPoints are used) projected by lightMatrix (x / w, y / w). All zero
// when no candidate is usable (fewer than two distinct points, or every area 1,000,000 or more).
TLightHull ComputeLightHull(const TVector3* points, int32_t count, const TMatrix4& lightMatrix);
// The matrix that moves the rectangle's centre to the origin, turns its c4-c1 side onto x and scales
// it to -1..1 (x mirrored), with width |c2 - c3| and height |c2 - c1|. A rectangle without area gives
// the identity with its (zero) sides.
TShadowFit BuildLightFitMatrix(const TVector2& c1, const TVector2& c2, const TVector2& c3,
                               const TVector2& c4);
// matrix, then scale (0.5, -0.5, 1), then translation (0.5 + 0.5 / size, 0.5 + 0.5 / size, 0): from the
// light's projection to the texture coordinates of a shadow map of that size, half a texel offset. A
// size of 0 or less gives no offset.
TMatrix4 ShadowTextureMatrix(const TMatrix4& matrix, int32_t size);
