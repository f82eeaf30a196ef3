// Scene meshes: the draw ranges of a frame, from the boxes of the mesh's index ranges tested against
// the view-projection matrix and a rectangle of the viewport.
#include "render/scene_mesh.h"

#include <algorithm>
#include <cmath>

// Accepts 2, 4, 8 and so on up to 16384. The size 1 is refused, as are 0 and negative sizes.
bool IsPowerOfTwoSize(int32_t size) {
    for (int32_t p = 2; p <= 16384; p *= 2)
        if (size == p)
            return true;
    return false;
}

namespace {

// A projected box corner, in units where the viewport runs from 0 to 1 and Y grows downwards. The
// classes are relative to the tested rectangle, whose borders count as inside.
struct ScreenCorner {
    float X, Y;
    int H, V; // horizontal and vertical class: 0 before, 1 inside, 2 after
};

// The 12 edges of a box by corner numbers.
constexpr int Edges[12][2] = {{0, 2}, {1, 3}, {6, 4}, {7, 5}, {0, 1}, {2, 3},
                              {4, 5}, {6, 7}, {0, 6}, {1, 7}, {2, 4}, {3, 5}};

// Solves a + u * (b - a) = c + v * (d - c); the segments meet when u and v both lie within their
// lengths. For (0,0)-(1,1) and (0,1)-(1,0), det is -2 and u = v = 0.5, so they cross. Parallel
// segments count as not crossing, even when they overlap.
bool SegmentsCross(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy) {
    const float rx = bx - ax, ry = by - ay;
    const float sx = dx - cx, sy = dy - cy;
    const float det = rx * sy - ry * sx;
    if (std::fabs(det) <= 0.00001f)
        return false;
    const float qx = cx - ax, qy = cy - ay;
    const float u = (qx * sy - qy * sx) / det;
    const float v = (qx * ry - qy * rx) / det;
    return u >= 0.00001f && u <= 1.0f && v >= 0.00001f && v <= 1.0f;
}

} // namespace

// Sorts the box into hidden, drawn or partly drawn, with the cheap class tests first and the edge
// tests last. Each stage relies on the cases that the earlier ones have already returned, so their
// order matters.
uint8_t SceneMeshBoxTest(const T3D_MeshBox& box, const TMatrix4& matrix, float l, float t, float r, float b) {
    const float* m = &matrix.m[0][0];
    ScreenCorner corners[8];
    int minDepth = 2, maxDepth = 0;
    int inside = 0;
    bool hSpan[3] = {}, vSpan[3] = {};
    for (int i = 0; i < 8; ++i) {
        const float x = box.Corners[i].x, y = box.Corners[i].y, z = box.Corners[i].z;
        // A corner on the camera plane divides by a tiny w instead of 0.
        const float w = std::max(std::fabs(m[12] * x + m[13] * y + m[14] * z + m[15]), 1e-20f);
        // Dividing by the size of w rather than its signed value keeps a corner behind the camera
        // on its own side of the screen instead of mirroring it. The result goes from -1..1 to
        // 0..1, so 0 lands at 0.5.
        const float sx = ((m[0] * x + m[1] * y + m[2] * z + m[3]) / w + 1.0f) / 2.0f;
        const float sy = 1.0f - ((m[4] * x + m[5] * y + m[6] * z + m[7]) / w + 1.0f) / 2.0f;
        const float sz = ((m[8] * x + m[9] * y + m[10] * z + m[11]) / w + 1.0f) / 2.0f;
        // Written as a negated test so that a NaN depth falls into class 0.
        const int depth = !(sz > 0.0f) ? 0 : (sz > 1.0f ? 2 : 1);
        minDepth = std::min(minDepth, depth);
        maxDepth = std::max(maxDepth, depth);
        ScreenCorner& c = corners[i];
        c.X = sx;
        c.Y = sy;
        c.H = sx < l ? 0 : (sx > r ? 2 : 1);
        c.V = sy < t ? 0 : (sy > b ? 2 : 1);
        hSpan[c.H] = true;
        vSpan[c.V] = true;
        if (c.H == 1 && c.V == 1)
            ++inside;
    }
    // Hidden by depth only when all eight corners lie on the same side of the range; a box that
    // straddles a limit goes on to the rectangle tests.
    if (minDepth == 2 || maxDepth == 0)
        return DRAW_RANGE_HIDDEN;
    if (inside == 8)
        return DRAW_RANGE_DRAWN;
    if (inside > 0)
        return DRAW_RANGE_PARTLY;

    // No corner is inside from here on, yet the box may still cover the rectangle. With a
    // rectangle of 0..1, a box from -0.5 to 1.5 across and 0.2 to 0.8 down is found by hAcross
    // with vAllInside. Spanning both axes counts as partly visible without a closer look.
    const bool hAcross = hSpan[0] && hSpan[2];
    const bool vAcross = vSpan[0] && vSpan[2];
    const bool hAllInside = !hSpan[0] && !hSpan[2];
    const bool vAllInside = !vSpan[0] && !vSpan[2];
    if ((hAcross && vAcross) || (vAllInside && hAcross) || (hAllInside && vAcross))
        return DRAW_RANGE_PARTLY;
    // One class shared by all corners now means the box is off to one side. Even if it is the
    // middle class, the other axis must be all before or all after, since inside corners and
    // spanning boxes have returned.
    const bool hShared = int(hSpan[0]) + int(hSpan[1]) + int(hSpan[2]) == 1;
    const bool vShared = int(vSpan[0]) + int(vSpan[1]) + int(vSpan[2]) == 1;
    if (hShared || vShared)
        return DRAW_RANGE_HIDDEN;

    // As no corner is inside, ends that share the middle class on one axis and differ on the other
    // must be 0 and 2, so the edge runs straight through the rectangle.
    for (const auto& edge : Edges) {
        const ScreenCorner& p = corners[edge[0]];
        const ScreenCorner& q = corners[edge[1]];
        if ((p.H == 1 && q.H == 1 && p.V != q.V) || (p.V == 1 && q.V == 1 && p.H != q.H))
            return DRAW_RANGE_PARTLY;
    }
    // What remains are slanting edges that may cut a corner of the rectangle. Each is tested
    // against both diagonals of the rectangle. Edges whose ends share a class are skipped, as they
    // lie wholly to one side.
    for (const auto& edge : Edges) {
        const ScreenCorner& p = corners[edge[0]];
        const ScreenCorner& q = corners[edge[1]];
        if (p.H == q.H || p.V == q.V)
            continue;
        if (SegmentsCross(p.X, p.Y, q.X, q.Y, l, t, r, b) || SegmentsCross(p.X, p.Y, q.X, q.Y, l, b, r, t))
            return DRAW_RANGE_PARTLY;
    }
    return DRAW_RANGE_HIDDEN;
}

void T3D_SceneMesh::UpdateDrawRanges(std::string_view constantName, float left, float top, float right,
                                     float bottom) {
    const T3D_Mesh* mesh = GetMesh();
    if (!mesh)
        return;
    // Cleared only once there is a mesh; without one, DrawRanges and Visible keep their last
    // state.
    DrawRanges.clear();
    if (NoCulling) {
        Visible = 1;
        for (const T3D_MeshBox& box : mesh->Boxes)
            DrawRanges.push_back(T3D_BoundPart{DRAW_RANGE_DRAWN, box.Start, box.Count});
        return;
    }
    // If the named constant does not exist, the list stays empty and Visible stays 0.
    Visible = 0;
    const T3D_Constant* constant = Constants.Find(constantName);
    if (!constant)
        return;
    TMatrix4 m;
    std::copy(constant->Value.begin(), constant->Value.end(), &m.m[0][0]);
    for (const T3D_MeshBox& box : mesh->Boxes) {
        if (box.Count <= 0)
            continue;
        // A box whose indices lie within a range already listed as drawn adds nothing, for example
        // start 60, count 30 inside start 0, count 300. Only earlier entries are checked, so an
        // enclosing box helps only if it comes before the ones it encloses.
        const bool covered = std::any_of(DrawRanges.begin(), DrawRanges.end(), [&](const T3D_BoundPart& p) {
            return p.Kind == DRAW_RANGE_DRAWN && p.Start <= box.Start &&
                   box.Start + box.Count <= p.Start + p.Count;
        });
        if (covered)
            continue;
        uint8_t kind = SceneMeshBoxTest(box, m, left, top, right, bottom);
        if (kind != DRAW_RANGE_HIDDEN)
            Visible = 1;
        // A partly visible box with Contains 0 is promoted to drawn, and can then cover later
        // boxes and take part in the merge below.
        if (kind == DRAW_RANGE_PARTLY && box.Contains == 0)
            kind = DRAW_RANGE_DRAWN;
        // Hidden and partly visible boxes are listed too, with their kind.
        DrawRanges.push_back(T3D_BoundPart{kind, box.Start, box.Count});
    }
    if (!Visible || DrawRanges.size() < 2)
        return;
    // A drawn range absorbs the following drawn ranges that continue it.
    for (size_t i = 0; i < DrawRanges.size(); ++i) {
        T3D_BoundPart& range = DrawRanges[i];
        if (range.Kind != DRAW_RANGE_DRAWN)
            continue;
        // Start 0, count 30 followed by start 30, count 60 becomes start 0, count 90. Entries of
        // other kinds in between are passed over; the first drawn one that does not continue the
        // range ends the merge.
        for (size_t j = i + 1; j < DrawRanges.size(); ++j) {
            T3D_BoundPart& next = DrawRanges[j];
            if (next.Kind != DRAW_RANGE_DRAWN)
                continue;
            if (next.Start != range.Start + range.Count)
                break;
            range.Count += next.Count;
            // The absorbed entry stays in the list as hidden and empty, so nothing is erased
            // during the loops and the outer loop passes over it.
            next.Kind = DRAW_RANGE_HIDDEN;
            next.Count = 0;
        }
    }
}
