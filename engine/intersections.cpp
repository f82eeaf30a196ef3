/*
 * Intersects lines and segments with planes, given by equation or by three points, and handles
 * line crossing and projection in 2D. The plane functions find the parameter s at which start +
 * direction * s meets the plane and turn it into a point. Work is done in long double and results
 * are rounded to float.
 */
#include "engine/intersections.h"

#include <cmath>

using LD = long double;

namespace {

// The default state is the "no crossing" answer that SolveLine returns with {}.
struct Line {
    LD s = 0.0L;
    bool parallel = true;
};

// s of the point start + direction s on the plane, and whether |n . direction| is below the limit.
Line SolveLine(const TVector3& start, const TVector3& direction, LD nx, LD ny, LD nz, LD w, LD limit) {
    LD h = nx * direction.x + ny * direction.y + nz * direction.z;
    // With a limit of 0 the first test is never true, so the second one is what prevents division
    // by zero.
    if (std::fabs(h) < limit || h == 0.0L)
        return {};
    // For the plane z = 5 (normal 0, 0, 1 and w = -5), start z 1 and direction z 2 give s = -(1 -
    // 5) / 2 = 2, which is z = 5.
    return {-(nx * start.x + ny * start.y + nz * start.z + w) / h, false};
}

TVector3 PointOnLine(const TVector3& start, const TVector3& direction, LD s) {
    return {static_cast<float>(start.x + direction.x * s), static_cast<float>(start.y + direction.y * s),
            static_cast<float>(start.z + direction.z * s)};
}

struct Normal {
    LD x, y, z;
};

Normal CrossOf(const TVector3& a, const TVector3& b) {
    return {LD(a.y) * b.z - LD(a.z) * b.y, LD(a.z) * b.x - LD(a.x) * b.z, LD(a.x) * b.y - LD(a.y) * b.x};
}

// The vector must not have zero length, since the length is the divisor.
Normal Normalized(Normal n) {
    LD length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    return {n.x / length, n.y / length, n.z / length};
}

} // namespace

// s is not bounded, so a crossing behind the start counts too. The parallel limit applies to the
// raw dot product and so depends on the lengths of normal and direction.
bool RayPlaneEquation(const TVector3& start, const TVector3& direction, TVector3& out, float nx, float ny,
                      float nz, float w) {
    Line line = SolveLine(start, direction, nx, ny, nz, w, 0.0000001L);
    if (line.parallel) {
        out = {0.0f, 0.0f, 0.0f};
        return false;
    }
    out = PointOnLine(start, direction, line.s);
    return true;
}

bool SegmentPlaneIntersect(const TVector3& start, const TVector3& direction, TVector3& out, float nx,
                           float ny, float nz, float w) {
    Line line = SolveLine(start, direction, nx, ny, nz, w, 0.0L);
    // Both ends count as hits; written as a negated range, the test also rejects a NaN s.
    if (line.parallel || !(line.s >= 0.0L && line.s <= 1.0L)) {
        out = {0.0f, 0.0f, 0.0f};
        return false;
    }
    out = PointOnLine(start, direction, line.s);
    return true;
}

bool RayPlaneByTriangle(const TVector3& p0, const TVector3& p1, const TVector3& p2, const TVector3& lineStart,
                        const TVector3& lineEnd, TVector3& out) {
    Normal n = Normalized(CrossOf(Vec3Sub(p1, p0), Vec3Sub(p2, p0)));
    auto nf = [](LD v) { return static_cast<float>(v); };
    // Chosen so that p0 satisfies the plane equation n . p + w = 0.
    LD w = -(n.x * p0.x + n.y * p0.y + n.z * p0.z);
    return RayPlaneEquation(lineStart, Vec3Sub(lineEnd, lineStart), out, nf(n.x), nf(n.y), nf(n.z), nf(w));
}

bool RayPlaneIntersect(const TVector3& p0, const TVector3& p1, const TVector3& p2, const TVector3& point,
                       const TVector3& direction, TVector3& out) {
    // The normal needs no unit length or fixed orientation, because its scale and sign cancel in
    // s.
    Normal n = CrossOf(Vec3Sub(p2, p0), Vec3Sub(p1, p0));
    LD h = n.x * direction.x + n.y * direction.y + n.z * direction.z;
    if (h == 0.0L) {
        out = {0.0f, 0.0f, 0.0f};
        return false;
    }
    LD s = (n.x * (LD(p0.x) - point.x) + n.y * (LD(p0.y) - point.y) + n.z * (LD(p0.z) - point.z)) / h;
    out = PointOnLine(point, direction, s);
    return true;
}

float PlaneDistance(const TVector3& p0, const TVector3& p1, const TVector3& p2, const TVector3& q) {
    Normal n = Normalized(CrossOf(Vec3Sub(p1, p0), Vec3Sub(p2, p0)));
    // The sign is negative on the side the normal points to: for a triangle in z = 0 with normal
    // (0, 0, 1), q at z = 3 gives -3.
    return static_cast<float>(n.x * (LD(p0.x) - q.x) + n.y * (LD(p0.y) - q.y) + n.z * (LD(p0.z) - q.z));
}

// Treats both pairs as endless lines; out is left unchanged when they are parallel.
bool LineIntersect2D(const TVector2& p1, const TVector2& p2, const TVector2& p3, const TVector2& p4,
                     TVector2& out) {
    LD ex = LD(p3.x) - p4.x, ey = LD(p3.y) - p4.y;
    LD g = (LD(p2.y) - p1.y) * ex - ey * (LD(p2.x) - p1.x);
    if (g == 0.0L)
        return false;
    LD s = (ex * (LD(p3.y) - p1.y) - ey * (LD(p3.x) - p1.x)) / g;
    out = {static_cast<float>(p1.x + (LD(p2.x) - p1.x) * s),
           static_cast<float>(p1.y + (LD(p2.y) - p1.y) * s)};
    return true;
}

void ProjectOnSegment2D(const TVector2& a, const TVector2& b, const TVector2& p, TVector2& foot,
                        int32_t& code) {
    LD dx = LD(b.x) - a.x, dy = LD(b.y) - a.y;
    LD length = std::sqrt(dx * dx + dy * dy);
    LD ux = dx / length, uy = dy / length;
    LD c = ux * (LD(p.x) - a.x) + uy * (LD(p.y) - a.y);
    foot = {static_cast<float>(a.x + ux * c), static_cast<float>(a.y + uy * c)};
    // The foot is not clamped: for a (0, 0), b (4, 0) and p (6, 3), c is 6, the foot is (6, 0) and
    // the code SegmentFootPastB. Points a and b must differ, as length is a divisor.
    code = c < 0.0L ? SegmentFootBeforeA : (c > length ? SegmentFootPastB : SegmentFootInside);
}
