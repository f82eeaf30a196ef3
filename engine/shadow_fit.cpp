/*
 * Fits a shadow map to a piece of the camera frustum. FitShadowProjection turns the screen corners
 * into eight world points, ComputeLightHull projects them through the light and picks the smallest
 * of several enclosing rectangles, and BuildLightFitMatrix maps that rectangle onto the -1..1
 * square. ShadowTextureMatrix is a separate step for a finished matrix. Sums run in long double
 * and are stored as float.
 */
#include "engine/shadow_fit.h"

#include "engine/intersections.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using LD = long double;

// In radians, as the angles come from atan.
constexpr LD AngleTolerance = 0.001L;
// Candidates of this area or more are refused; if none is left, the hull is all zero and the fit
// matrix becomes the identity.
constexpr float AreaLimit = 1000000.0f;

// One candidate orientation of the hull: the segment AB between two projected points and the
// perpendicular CD from AB's midpoint.
struct HullCandidate {
    int32_t I = 0;
    int32_t J = 0;
    TVector2 A{};
    TVector2 B{};
    TVector2 C{};
    TVector2 D{};
    LD Angle = 0.0L;
    bool Valid = true;
    float Area = 0.0f;
};

// arctan of the slope from Q to P; a vertical pair gives plus or minus a quarter turn, and two equal
// points have no direction (the candidate is not usable).
bool PairAngle(const TVector2& p, const TVector2& q, LD& angle) {
    const LD dx = LD(p.x) - q.x;
    const LD dy = LD(p.y) - q.y;
    if (dx == 0.0L) {
        if (dy == 0.0L)
            return false;
        angle = dy > 0.0L ? std::numbers::pi_v<LD> / 2.0L : -std::numbers::pi_v<LD> / 2.0L;
        return true;
    }
    angle = std::atan(dy / dx);
    // Points marked NAN end here: their angle is not finite, so the pair is refused.
    return std::isfinite(angle);
}

TVector2 Midpoint(const TVector2& a, const TVector2& b) {
    return TVector2{static_cast<float>((LD(a.x) + b.x) / 2.0L), static_cast<float>((LD(a.y) + b.y) / 2.0L)};
}

// Extends the segment from first to second so that the foot of p lies on it.
void ExtendSegment(TVector2& first, TVector2& second, const TVector2& p) {
    TVector2 foot{};
    int32_t code = SegmentFootInside;
    ProjectOnSegment2D(first, second, p, foot, code);
    if (code == SegmentFootBeforeA)
        first = foot;
    else if (code == SegmentFootPastB)
        second = foot;
}

// Starts with CD as half of AB turned by a quarter, then stretches both until each point's foot
// lies on them. A (0,0) and B (4,0) give C (2,0) and D (2,-2); a point (5,1) moves B to (5,0) and
// C to (2,1), so the area is 5 * 3 = 15.
void MeasureCandidate(HullCandidate& k, const std::vector<TVector2>& projected) {
    k.C = Midpoint(k.A, k.B);
    k.D = TVector2{static_cast<float>(LD(k.C.x) + (LD(k.B.y) - k.C.y)),
                   static_cast<float>(LD(k.C.y) + (LD(k.C.x) - k.B.x))};
    for (int32_t m = 0; m < static_cast<int32_t>(projected.size()); ++m) {
        // The pair's own points need no test: their feet are A and B on one segment and the
        // starting C on the other.
        if (m == k.I || m == k.J)
            continue;
        ExtendSegment(k.A, k.B, projected[static_cast<size_t>(m)]);
        ExtendSegment(k.C, k.D, projected[static_cast<size_t>(m)]);
    }
    k.Area = static_cast<float>(LD(Vec2Length(Vec2Sub(k.B, k.A))) * Vec2Length(Vec2Sub(k.D, k.C)));
}

TVector2 Offset(const TVector2& base, const TVector2& to, const TVector2& from) {
    return TVector2{static_cast<float>(LD(base.x) + (LD(to.x) - from.x)),
                    static_cast<float>(LD(base.y) + (LD(to.y) - from.y))};
}

} // namespace

TShadowFit FitShadowProjection(const TMatrix4& cameraMatrix, const TMatrix4& lightMatrix, float nearFactor,
                               float farFactor) {
    TMatrix4 inverse{};
    MatInverse(inverse, cameraMatrix);
    static constexpr TVector2 ScreenCorners[4] = {{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}};
    TVector3 corners[8];
    // Each screen corner fills two neighbouring entries, one ray's two points, so four corners
    // fill all eight.
    for (int32_t i = 0; i < 4; ++i)
        ScreenToRay(ScreenCorners[i], inverse, nearFactor, farFactor, corners[2 * i], corners[2 * i + 1]);
    const TLightHull hull = ComputeLightHull(corners, 8, lightMatrix);
    return BuildLightFitMatrix(hull[0], hull[1], hull[2], hull[3]);
}

TLightHull ComputeLightHull(const TVector3* points, int32_t count, const TMatrix4& lightMatrix) {
    if (count > MaxLightHullPoints)
        count = MaxLightHullPoints;
    std::vector<TVector2> projected;
    for (int32_t i = 0; i < count; ++i) {
        const TVector3& p = points[i];
        const TVector4 h = Vec4Transform(TVector4{p.x, p.y, p.z, 1.0f}, lightMatrix);
        // A point at infinity (w = 0) has no place on the light's plane: it gives no candidate and
        // stretches none.
        if (h.w == 0.0f)
            projected.push_back(TVector2{NAN, NAN});
        else
            projected.push_back(
                TVector2{static_cast<float>(LD(h.x) / h.w), static_cast<float>(LD(h.y) / h.w)});
    }

    std::vector<HullCandidate> candidates;
    // Each unordered pair is taken once: 8 points give 28 candidates, the limit of 16 gives 120.
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t j = i + 1; j < count; ++j) {
            HullCandidate k;
            k.I = i;
            k.J = j;
            k.A = projected[static_cast<size_t>(i)];
            k.B = projected[static_cast<size_t>(j)];
            k.Valid = PairAngle(k.A, k.B, k.Angle);
            candidates.push_back(k);
        }
    }
    // A candidate (nearly) parallel or perpendicular to a later one gives the same rectangle: only the
    // later one is measured.
    for (size_t k = 0; k < candidates.size(); ++k) {
        for (size_t l = k + 1; l < candidates.size() && candidates[k].Valid; ++l) {
            if (!candidates[l].Valid)
                continue;
            const LD d = std::fabs(candidates[k].Angle - candidates[l].Angle);
            if (d < AngleTolerance || std::numbers::pi_v<LD> / 2.0L - d < AngleTolerance)
                candidates[k].Valid = false;
        }
    }

    const HullCandidate* best = nullptr;
    for (HullCandidate& k : candidates) {
        if (!k.Valid)
            continue;
        MeasureCandidate(k, projected);
        // The strict comparison keeps the earlier of two equal areas, and a NaN area fails it.
        // best points into candidates, so the vector must not grow after this loop.
        if (k.Area < AreaLimit && (!best || k.Area < best->Area))
            best = &k;
    }
    TLightHull hull{};
    if (!best)
        return hull;
    // Stretching may have moved C off AB, so the crossing point is computed anew. Each corner is
    // then an end of CD shifted by the way from the crossing to A or B.
    TVector2 x{};
    if (!LineIntersect2D(best->A, best->B, best->C, best->D, x))
        return hull;
    // With A (0,0), B (5,0), C (2,1), D (2,-2) and crossing (2,0), the corners are (0,1), (5,1),
    // (5,-2) and (0,-2), in order around the rectangle as BuildLightFitMatrix needs them.
    hull[0] = Offset(best->C, best->A, x);
    hull[1] = Offset(best->C, best->B, x);
    hull[2] = Offset(best->D, best->B, x);
    hull[3] = Offset(best->D, best->A, x);
    return hull;
}

TShadowFit BuildLightFitMatrix(const TVector2& c1, const TVector2& c2, const TVector2& c3,
                               const TVector2& c4) {
    TShadowFit fit;
    fit.Matrix = MatIdentity();
    fit.Width = Vec2Length(Vec2Sub(c2, c3));
    fit.Height = Vec2Length(Vec2Sub(c2, c1));
    const TVector2 side = Vec2Sub(c1, c4);
    const LD sideLength = Vec2Length(side);
    // The negated comparisons also catch NaN, and the test keeps zero out of the divisions below.
    if (!(fit.Width > 0.0f) || !(fit.Height > 0.0f) || !(sideLength > 0.0L) || !std::isfinite(fit.Width) ||
        !std::isfinite(fit.Height))
        return fit;
    // The centre is the middle of the diagonal from c2 to c4.
    const TMatrix4 t = MatTranslation(static_cast<float>(-(LD(c2.x) + c4.x) / 2.0L),
                                      static_cast<float>(-(LD(c2.y) + c4.y) / 2.0L), 0.0f);
    const float dx = static_cast<float>(side.x / sideLength);
    const float dy = static_cast<float>(side.y / sideLength);
    // This matrix turns and also mirrors (its determinant is -1); the negative x scale below
    // mirrors again, so the whole fit keeps the winding.
    TMatrix4 r = MatIdentity();
    r.m[0][0] = dx;
    r.m[0][1] = dy;
    r.m[1][0] = dy;
    r.m[1][1] = -dx;
    const TMatrix4 s =
        MatScaling(static_cast<float>(-2.0L / fit.Width), static_cast<float>(2.0L / fit.Height), 1.0f);
    // Order matters: centre, turn, then scale. For the corners (0,1), (5,1), (5,-2), (0,-2), c1
    // moves to (-2.5,1.5), turns to (1.5,-2.5) and scales by -2/3 and 2/5 to (-1,-1); c3 ends at
    // (1,1).
    fit.Matrix = MatMultiply(MatMultiply(t, r), s);
    return fit;
}

TMatrix4 ShadowTextureMatrix(const TMatrix4& matrix, int32_t size) {
    // For size 2048 the offset is 0.5 + 0.000244, so x = -1 lands on 0.000244, half a texel in.
    // The negative y scale is there because texture rows run downwards.
    const float offset = size > 0 ? static_cast<float>(0.5L + 0.5L / size) : 0.5f;
    return MatMultiply(MatMultiply(matrix, MatScaling(0.5f, -0.5f, 1.0f)),
                       MatTranslation(offset, offset, 0.0f));
}
