// MergeEvenTerrain: the even parts of a terrain mesh drawn in fewer, larger triangles.
//
// A software rasteriser shades whole 4 x 4 pixel blocks, so a grid of small triangles pays for every
// block that its many edges cut. Where the ground is even (a rectangle of quads whose corners lie in one
// plane and whose vertices carry the same normal, colour, layer weights and extra values, with texture
// coordinates that change linearly across it), the rectangle's quads are drawn as one polygon instead:
// every value the shaders interpolate is then the same linear function as before, so the picture is the
// same up to rounding.
//
// The polygon keeps every grid point of its border that a neighbouring triangle uses, so no vertex of a
// neighbour lies inside a merged edge, which would leave pixel cracks where the two sides round
// differently. The points inside the rectangle go, and so do the border points that only merged
// rectangles on both sides share.
#include "game/mapview/terrain_meshes.h"

#include "render/vertex_formats.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t SubQuads = 16; // quads along a sub-block's side

// The grid point of a vertex: terrain vertices sit on whole x and z.
struct Point {
    int32_t X, Z;
};

Point PointOf(const T3D_InputVertex& v) {
    return {static_cast<int32_t>(std::floor(v.Position.x + 0.5f)),
            static_cast<int32_t>(std::floor(v.Position.z + 0.5f))};
}

// Twice the signed area of a triangle in the ground plane (x, z).
int64_t Area2(const Point& a, const Point& b, const Point& c) {
    return static_cast<int64_t>(b.X - a.X) * (c.Z - a.Z) - static_cast<int64_t>(b.Z - a.Z) * (c.X - a.X);
}

// What the mesh's vertex format stores of a vertex but its position and texture coordinates (the
// normal, colour, weights and extra values, packed as drawn): it must be the same over a merged rectangle.
// Position and texture coordinates are checked for linearity instead.
class StoredConstants {
public:
    StoredConstants(const T3D_VertexArray& vertices, int32_t format)
        : vertices_(vertices), format_(format),
          stride_(static_cast<size_t>(std::max(MeshFormatStride(format), 0))),
          bytes_(vertices.size() * stride_), packed_(vertices.size(), false) {}

    bool Same(int32_t a, int32_t b) {
        if (a == b || SameFields(vertices_[static_cast<size_t>(a)], vertices_[static_cast<size_t>(b)]))
            return true;
        return std::memcmp(Packed(a), Packed(b), stride_) == 0;
    }

private:
    // Equal fields store equal bytes; only vertices that differ are packed to be compared as drawn.
    static bool SameFields(const T3D_InputVertex& a, const T3D_InputVertex& b) {
        return std::memcmp(&a.Normal, &b.Normal,
                           offsetof(T3D_InputVertex, TexCoord0) - offsetof(T3D_InputVertex, Normal)) == 0 &&
               std::memcmp(&a.BoneIndices, &b.BoneIndices,
                           offsetof(T3D_InputVertex, Id) - offsetof(T3D_InputVertex, BoneIndices)) == 0;
    }

    const uint8_t* Packed(int32_t vertex) {
        const size_t i = static_cast<size_t>(vertex);
        if (!packed_[i]) {
            T3D_InputVertex v = vertices_[i];
            v.Position = {};
            v.TexCoord0 = v.TexCoord1 = v.TexCoord2 = v.TexCoord3 = {};
            ConvertInputVertex(format_, v, bytes_.data() + i * stride_);
            packed_[i] = true;
        }
        return bytes_.data() + i * stride_;
    }

    const T3D_VertexArray& vertices_;
    int32_t format_;
    size_t stride_;
    std::vector<uint8_t> bytes_;
    std::vector<bool> packed_;
};

// The values that vary linearly over an even rectangle: the height and the four texture pairs.
constexpr int32_t LinearCount = 9;

void LinearValues(const T3D_InputVertex& v, float (&out)[LinearCount]) {
    out[0] = v.Position.y;
    const TVector2 pairs[4] = {v.TexCoord0, v.TexCoord1, v.TexCoord2, v.TexCoord3};
    for (int32_t k = 0; k < 4; ++k) {
        out[1 + 2 * k] = pairs[k].x;
        out[2 + 2 * k] = pairs[k].y;
    }
}

// value(x, z) = Base + (x - X0) Dx + (z - Z0) Dz, taken from three corners of the first quad.
struct LinearModel {
    int32_t X0 = 0, Z0 = 0;
    float Base[LinearCount]{}, Dx[LinearCount]{}, Dz[LinearCount]{};

    LinearModel(const T3D_InputVertex& origin, const T3D_InputVertex& right, const T3D_InputVertex& far) {
        const Point p = PointOf(origin);
        X0 = p.X, Z0 = p.Z;
        float r[LinearCount], f[LinearCount];
        LinearValues(origin, Base);
        LinearValues(right, r);
        LinearValues(far, f);
        for (int32_t i = 0; i < LinearCount; ++i) {
            Dx[i] = r[i] - Base[i];
            Dz[i] = f[i] - Base[i];
        }
    }

    // Whether the vertex carries the model's values at its point, to float rounding: heights and
    // coordinates computed point by point differ from the linear function in their last bits only.
    bool Fits(const T3D_InputVertex& v) const {
        const Point p = PointOf(v);
        float values[LinearCount];
        LinearValues(v, values);
        for (int32_t i = 0; i < LinearCount; ++i) {
            const float predicted =
                Base[i] + static_cast<float>(p.X - X0) * Dx[i] + static_cast<float>(p.Z - Z0) * Dz[i];
            if (std::fabs(values[i] - predicted) > 1e-5f * (1.0f + std::fabs(predicted)))
                return false;
        }
        return true;
    }
};

// The grid points of a block that must stay vertices of the merged meshes. A point on a rectangle's border
// can go only when no other triangle needs it: when every triangle around it, in every mesh of the block,
// belongs to a merged rectangle that the point is not a corner of. Then the rectangles on both sides of a
// border leave out the same points, and no vertex of one lies inside an edge of the other. The points on
// the block's own border stay, since the neighbouring block's triangles are not known here.
class PointTable {
public:
    PointTable(Point origin, int32_t size)
        : origin_(origin), size_(size), kept_(static_cast<size_t>(size * size)) {
        for (int32_t z = 0; z < size; ++z)
            for (int32_t x = 0; x < size; ++x)
                kept_[static_cast<size_t>(z * size + x)] =
                    (origin.X + x) % BlockPoints == 0 || (origin.Z + z) % BlockPoints == 0;
    }
    void Keep(Point p) {
        if (Inside(p))
            kept_[Index(p)] = true;
    }
    bool Kept(Point p) const { return !Inside(p) || kept_[Index(p)]; }

private:
    static constexpr int32_t BlockPoints = 64;
    bool Inside(Point p) const {
        return p.X >= origin_.X && p.Z >= origin_.Z && p.X < origin_.X + size_ && p.Z < origin_.Z + size_;
    }
    size_t Index(Point p) const { return static_cast<size_t>((p.Z - origin_.Z) * size_ + (p.X - origin_.X)); }

    Point origin_;
    int32_t size_;
    std::vector<bool> kept_;
};

// The quads of one sub-block range of a mesh: which triangles lie in each and the vertex at each corner.
class SubBlockMerger {
public:
    SubBlockMerger(const T3D_VertexArray& vertices, StoredConstants& constants, const uint16_t* indices,
                   int32_t count)
        : vertices_(vertices), constants_(constants), indices_(indices), count_(count) {}

    // Chooses the range's even rectangles.
    void Choose() {
        collected_ = Collect();
        merged_.assign(static_cast<size_t>(SubQuads * SubQuads), false);
        if (!collected_)
            return;
        for (int32_t qz = 0; qz < SubQuads; ++qz)
            for (int32_t qx = 0; qx < SubQuads; ++qx) {
                if (merged_[QuadIndex(qx, qz)] || !Even(qx, qz))
                    continue;
                int32_t w = 0, h = 0;
                ChooseRectangle(qx, qz, merged_, w, h);
                if (w * h < 2)
                    continue;
                for (int32_t z = qz; z < qz + h; ++z)
                    for (int32_t x = qx; x < qx + w; ++x)
                        merged_[QuadIndex(x, z)] = true;
                rectangles_.push_back({qx, qz, w, h});
            }
    }

    // Marks the points that must stay vertices: every corner of a triangle left as it was and every
    // corner of a rectangle.
    void MarkKeptPoints(PointTable& points) const {
        for (int32_t i = 0; i < count_; ++i)
            if (!TriangleMerged(i / 3))
                points.Keep(PointOf(At(indices_[i])));
        for (const Rectangle& r : rectangles_)
            for (const auto& [dx, dz] :
                 {std::pair{0, 0}, std::pair{r.W, 0}, std::pair{0, r.H}, std::pair{r.W, r.H}})
                points.Keep({sx_ + r.Qx + dx, sz_ + r.Qz + dz});
    }

    // Appends the range's triangles, the rectangles merged, to out.
    void Emit(const PointTable& points, TWordArray& out) const {
        for (const Rectangle& r : rectangles_)
            EmitPolygon(r, points, out);
        // The triangles of the quads left as they were, in their order.
        for (int32_t i = 0; i < count_; i += 3)
            if (!TriangleMerged(i / 3))
                out.insert(out.end(), indices_ + i, indices_ + i + 3);
    }

private:
    struct Rectangle {
        int32_t Qx, Qz, W, H;
    };

    bool TriangleMerged(int32_t triangle) const {
        if (!collected_)
            return false;
        const int32_t quad = triangleQuad_[static_cast<size_t>(triangle)];
        return quad >= 0 && merged_[static_cast<size_t>(quad)];
    }

    struct Quad {
        int32_t Triangles = 0;
        int32_t Corner[4] = {-1, -1, -1, -1}; // vertices at (0, 0), (1, 0), (0, 1), (1, 1)
        bool Shared = true;                   // one vertex per corner for both triangles
        int64_t Winding = 0;                  // sign of the triangles' area in (x, z)
    };

    static size_t QuadIndex(int32_t qx, int32_t qz) { return static_cast<size_t>(qz * SubQuads + qx); }

    const T3D_InputVertex& At(int32_t vertex) const { return vertices_[static_cast<size_t>(vertex)]; }

    // Sorts the triangles into their quads; false when the range is not a sub-block's grid triangles.
    bool Collect() {
        if (count_ <= 0 || count_ % 3 != 0)
            return false;
        int32_t minX = INT32_MAX, minZ = INT32_MAX;
        for (int32_t i = 0; i < count_; ++i) {
            const Point p = PointOf(At(indices_[i]));
            minX = std::min(minX, p.X);
            minZ = std::min(minZ, p.Z);
        }
        sx_ = minX, sz_ = minZ;
        quads_.assign(static_cast<size_t>(SubQuads * SubQuads), Quad{});
        triangleQuad_.assign(static_cast<size_t>(count_ / 3), -1);
        for (int32_t i = 0; i < count_; i += 3) {
            Point p[3];
            int32_t qx = INT32_MAX, qz = INT32_MAX;
            for (int32_t k = 0; k < 3; ++k) {
                p[k] = PointOf(At(indices_[i + k]));
                qx = std::min(qx, p[k].X - sx_);
                qz = std::min(qz, p[k].Z - sz_);
            }
            if (qx >= SubQuads || qz >= SubQuads)
                return false;
            const int64_t area = Area2(p[0], p[1], p[2]);
            Quad& q = quads_[QuadIndex(qx, qz)];
            triangleQuad_[static_cast<size_t>(i / 3)] = static_cast<int32_t>(QuadIndex(qx, qz));
            ++q.Triangles;
            const int64_t winding = area > 0 ? 1 : (area < 0 ? -1 : 0);
            if (winding == 0 || (q.Winding != 0 && q.Winding != winding))
                q.Shared = false;
            q.Winding = winding;
            for (int32_t k = 0; k < 3; ++k) {
                const int32_t dx = p[k].X - sx_ - qx, dz = p[k].Z - sz_ - qz;
                if (dx < 0 || dx > 1 || dz < 0 || dz > 1) {
                    q.Shared = false; // not a triangle of one grid quad
                    continue;
                }
                int32_t& corner = q.Corner[dz * 2 + dx];
                const int32_t vertex = indices_[i + k];
                if (corner >= 0 && corner != vertex)
                    q.Shared = false;
                corner = vertex;
            }
        }
        return true;
    }

    // A quad that can join a rectangle: both its triangles here, sharing their four corner vertices,
    // which carry equal constants.
    bool Even(int32_t qx, int32_t qz) const {
        const Quad& q = quads_[QuadIndex(qx, qz)];
        if (q.Triangles != 2 || !q.Shared)
            return false;
        for (int32_t c : q.Corner)
            if (c < 0 || !constants_.Same(c, q.Corner[0]))
                return false;
        return true;
    }

    // Whether the quad can join the rectangle begun at the model's quad.
    bool Joins(int32_t qx, int32_t qz, const std::vector<bool>& merged, const Quad& first,
               const LinearModel& model) const {
        if (qx >= SubQuads || qz >= SubQuads || merged[QuadIndex(qx, qz)] || !Even(qx, qz))
            return false;
        const Quad& q = quads_[QuadIndex(qx, qz)];
        if (q.Winding != first.Winding || !constants_.Same(q.Corner[0], first.Corner[0]))
            return false;
        for (int32_t c : q.Corner)
            if (!model.Fits(At(c)))
                return false;
        return true;
    }

    // The larger of the rectangles grown first along x or first along z from the quad (qx, qz).
    void ChooseRectangle(int32_t qx, int32_t qz, const std::vector<bool>& merged, int32_t& w,
                         int32_t& h) const {
        const Quad& first = quads_[QuadIndex(qx, qz)];
        const LinearModel model(At(first.Corner[0]), At(first.Corner[1]), At(first.Corner[2]));
        auto joins = [&](int32_t x, int32_t z) { return Joins(x, z, merged, first, model); };
        if (!joins(qx, qz)) {
            w = h = 1;
            return;
        }
        auto rowJoins = [&](int32_t z, int32_t width) {
            for (int32_t x = qx; x < qx + width; ++x)
                if (!joins(x, z))
                    return false;
            return true;
        };
        auto columnJoins = [&](int32_t x, int32_t height) {
            for (int32_t z = qz; z < qz + height; ++z)
                if (!joins(x, z))
                    return false;
            return true;
        };
        // Along x first, then whole rows.
        int32_t w1 = 1, h1 = 1;
        while (joins(qx + w1, qz))
            ++w1;
        while (rowJoins(qz + h1, w1))
            ++h1;
        // Along z first, then whole columns.
        int32_t w2 = 1, h2 = 1;
        while (joins(qx, qz + h2))
            ++h2;
        while (columnJoins(qx + w2, h2))
            ++w2;
        const auto gain = [](int32_t a, int32_t b) { return a < 2 || b < 2 ? 0 : a * b; };
        if (gain(w2, h2) > gain(w1, h1))
            w = w2, h = h2;
        else
            w = w1, h = h1;
    }

    // The vertex at sub-block point (px, pz), taken from a quad of the rectangle that has that corner.
    int32_t VertexAt(int32_t px, int32_t pz, int32_t qx, int32_t qz, int32_t w, int32_t h) const {
        const int32_t x = std::min(px, qx + w - 1), z = std::min(pz, qz + h - 1);
        return quads_[QuadIndex(x, z)].Corner[(pz - z) * 2 + (px - x)];
    }

    // The rectangle's border, through every point of it that a neighbour needs (see PointTable), cut into
    // triangles: each time the ear with the shortest new edge, so that the triangles stay as compact as
    // the border allows.
    void EmitPolygon(const Rectangle& r, const PointTable& points, TWordArray& out) const {
        struct Corner {
            Point P;
            int32_t Vertex;
        };
        const int32_t qx = r.Qx, qz = r.Qz, w = r.W, h = r.H;
        std::vector<Corner> ring;
        ring.reserve(static_cast<size_t>(2 * (w + h)));
        auto add = [&](int32_t px, int32_t pz) {
            if (points.Kept({sx_ + px, sz_ + pz}))
                ring.push_back({{px, pz}, VertexAt(px, pz, qx, qz, w, h)});
        };
        for (int32_t x = qx; x < qx + w; ++x)
            add(x, qz);
        for (int32_t z = qz; z < qz + h; ++z)
            add(qx + w, z);
        for (int32_t x = qx + w; x > qx; --x)
            add(x, qz + h);
        for (int32_t z = qz + h; z > qz; --z)
            add(qx, z);
        // The ring runs with x, then z, growing: its area in (x, z) is positive. The triangles keep the
        // winding of the quads they replace, so that culling keeps the same side.
        const bool flip = quads_[QuadIndex(qx, qz)].Winding < 0;
        while (ring.size() > 3) {
            const size_t n = ring.size();
            size_t best = n;
            int64_t bestLength = 0;
            for (size_t i = 0; i < n; ++i) {
                const Point& a = ring[(i + n - 1) % n].P;
                const Point& c = ring[(i + 1) % n].P;
                if (Area2(a, ring[i].P, c) == 0)
                    continue; // a point inside a straight side: no ear
                const int64_t dx = c.X - a.X, dz = c.Z - a.Z;
                const int64_t length = dx * dx + dz * dz;
                if (best == n || length < bestLength)
                    best = i, bestLength = length;
            }
            if (best == n)
                break;
            Emit(ring[(best + n - 1) % n].Vertex, ring[best].Vertex, ring[(best + 1) % n].Vertex, flip, out);
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(best));
        }
        if (ring.size() == 3)
            Emit(ring[0].Vertex, ring[1].Vertex, ring[2].Vertex, flip, out);
    }

    static void Emit(int32_t a, int32_t b, int32_t c, bool flip, TWordArray& out) {
        out.push_back(static_cast<uint16_t>(a));
        out.push_back(static_cast<uint16_t>(flip ? c : b));
        out.push_back(static_cast<uint16_t>(flip ? b : c));
    }

    const T3D_VertexArray& vertices_;
    StoredConstants& constants_;
    const uint16_t* indices_;
    int32_t count_;
    int32_t sx_ = 0, sz_ = 0;
    bool collected_ = false;
    std::vector<Quad> quads_;
    std::vector<int32_t> triangleQuad_;
    std::vector<bool> merged_;
    std::vector<Rectangle> rectangles_;
};

} // namespace

namespace {

// Only the vertices still drawn are kept, in their order.
void DropUnusedVertices(TMergedGeometry& g, TWordArray& indices) {
    std::vector<int32_t> renumber(g.Vertices.size(), -1);
    for (uint16_t i : indices)
        renumber[i] = 0;
    T3D_VertexArray vertices;
    vertices.reserve(g.Vertices.size());
    for (size_t v = 0; v < g.Vertices.size(); ++v)
        if (renumber[v] == 0) {
            renumber[v] = static_cast<int32_t>(vertices.size());
            vertices.push_back(g.Vertices[v]);
        }
    for (uint16_t& i : indices)
        i = static_cast<uint16_t>(renumber[i]);
    g.Vertices = std::move(vertices);
    g.Indices = std::move(indices);
}

} // namespace

void MergeEvenTerrain(TTerrainBlockGeometry& block) {
    struct Mesh {
        TMergedGeometry* Geometry;
        int32_t Format;
    };
    const Mesh meshes[3] = {
        {&block.Water, MESH_WATER}, {&block.Plain, MESH_LANDSKAPE}, {&block.Hill, MESH_LANDSKAPE}};
    // The block's points: from the lowest corner of its triangles, 65 points a side.
    Point origin{INT32_MAX, INT32_MAX};
    for (const Mesh& m : meshes)
        for (uint16_t i : m.Geometry->Indices) {
            const Point p = PointOf(m.Geometry->Vertices[i]);
            origin = {std::min(origin.X, p.X), std::min(origin.Z, p.Z)};
        }
    if (origin.X == INT32_MAX)
        return;
    PointTable points(origin, 65);
    std::vector<StoredConstants> constants;
    constants.reserve(3);
    std::vector<SubBlockMerger> mergers;
    mergers.reserve(3 * 16);
    for (const Mesh& m : meshes) {
        constants.emplace_back(m.Geometry->Vertices, m.Format);
        for (size_t s = 0; s < m.Geometry->SubStart.size(); ++s)
            mergers.emplace_back(m.Geometry->Vertices, constants.back(),
                                 m.Geometry->Indices.data() + m.Geometry->SubStart[s],
                                 m.Geometry->SubCount[s]);
    }
    for (SubBlockMerger& merger : mergers) {
        merger.Choose();
        merger.MarkKeptPoints(points);
    }
    size_t next = 0;
    for (const Mesh& m : meshes) {
        TMergedGeometry& g = *m.Geometry;
        TWordArray indices;
        indices.reserve(g.Indices.size());
        for (size_t s = 0; s < g.SubStart.size(); ++s) {
            const int32_t start = static_cast<int32_t>(indices.size());
            mergers[next++].Emit(points, indices);
            g.SubStart[s] = start;
            g.SubCount[s] = static_cast<int32_t>(indices.size()) - start;
        }
        DropUnusedVertices(g, indices);
    }
}
