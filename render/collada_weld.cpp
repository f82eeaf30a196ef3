// Weld keys, the weld and the tangent pass of the COLLADA import.
#include "engine/records.h"
#include "render/collada.h"
#include "render/vertex_formats.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <unordered_map>

namespace {

// Reuses the checksum WeldKey stored in the key, so a key needs its Hash filled in before it is
// looked up.
struct KeyHash {
    size_t operator()(const TWeldKey& key) const { return key.Hash; }
};

// value x 10,000 truncated towards zero; values beyond 32 bits and NaN give the integer indefinite.
int32_t Quantise(float value) {
    const long double v = static_cast<long double>(value) * 10000.0L;
    // Tested before the cast, because converting an out-of-range float to an integer is undefined.
    // In range, 0.12341 and 0.12349 both give 1234, and anything between -0.0001 and 0.0001 gives
    // 0.
    if (std::isnan(v) || v >= 2147483648.0L || v <= -2147483649.0L)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// (uA - uB)(vA - vC) - (vA - vB)(uA - uC)
float Winding(const TVector2& a, const TVector2& b, const TVector2& c) {
    // Twice the signed area of the triangle in texture space, so the sign is the same from
    // whichever corner the cycle starts. For (0,0), (1,0), (0,1) it is 1; corners on one line give
    // 0.
    return (a.x - b.x) * (a.y - c.y) - (a.y - b.y) * (a.x - c.x);
}

TVector3 Rotated(const TVector3& v, const TVector3& axis, float angle) {
    return Vec3Normalize(Vec3Transform(v, MatRotationAxis(axis, angle)));
}

// The frame of corner p0 from p1 and p2.
void CornerFrame(T3D_InputVertex& p0, const T3D_InputVertex& p1, const T3D_InputVertex& p2) {
    const TVector3 e1 = Vec3Sub(p1.Position, p0.Position);
    const TVector3 e2 = Vec3Sub(p2.Position, p0.Position);
    // An edge this short has no usable direction. The zero frame marks the corner as having none,
    // which the filling step of ComputeTangentPass looks for.
    if (Vec3Length(e1) < 0.0001f || Vec3Length(e2) < 0.0001f) {
        p0.Tangent = {0, 0, 0};
        p0.Binormal = {0, 0, 0};
        return;
    }
    const TVector3& n = p0.Normal;
    // A corner of a triangle without area has no face direction to build on.
    const TVector3 face = Vec3Cross(e1, e2);
    if (Vec3Length(face) == 0) {
        p0.Tangent = {0, 0, 0};
        p0.Binormal = {0, 0, 0};
        return;
    }
    TVector3 f = Vec3Normalize(face);
    if (Vec3Dot(f, n) < 0)
        f = Vec3Scale(f, -1);
    const TVector2 &ta = p0.TexCoord0, &tb = p1.TexCoord0, &tc = p2.TexCoord0;
    const float pi = std::numbers::pi_v<float>;
    // The slope of the edge from p0 to p1 in texture space, negated, to turn that edge onto the
    // direction in which u grows. With ta (0,0) and tb (1,1) it is -45 degrees.
    float a = -static_cast<float>(std::atan2(tb.y - ta.y, tb.x - ta.x));
    if (std::fabs(tb.x - ta.x) < 0.000001f)
        a = tb.y > ta.y ? -pi / 2 : pi / 2;
    const float w = Winding(ta, tb, tc);
    // Positive winding reverses the sense of the turn, so this angle and the quarter turn of the
    // binormal below both change sign.
    if (w > 0)
        a = -a;
    TVector3 tangent = Rotated(Vec3Normalize(e1), f, a);
    TVector3 binormal = Rotated(tangent, f, w > 0 ? -pi / 2 : pi / 2);
    const float c = Vec3Dot(f, n);
    const TVector3 axisRaw = Vec3Cross(f, n);
    // A normal of no length (a document without normals) leaves the frame on the face.
    if (c < 0.999999f && Vec3Length(axisRaw) > 0) {
        // Tilts the frame from the face plane to the vertex normal. c serves as a cosine, so the
        // normal is expected to have unit length.
        const float angle = static_cast<float>(std::acos(std::max(-1.0f, c)));
        const TVector3 axis = Vec3Normalize(axisRaw);
        TVector3 t2 = Rotated(tangent, axis, -angle);
        TVector3 b2 = Rotated(binormal, axis, -angle);
        // Tells whether the tilt went the right way, as the frame's cross product then lies along
        // n and d is near 1 or -1. With the normal 30 degrees off the face, the wrong way leaves
        // it 60 degrees off, d is about 0.5 in size, and the opposite turn is taken.
        const float d = Vec3Dot(Vec3Cross(t2, b2), n);
        if (d > -0.999999f && d < 0.999999f) {
            t2 = Rotated(tangent, axis, angle);
            b2 = Rotated(binormal, axis, angle);
        }
        tangent = t2;
        binormal = b2;
    }
    p0.Tangent = tangent;
    p0.Binormal = binormal;
}

bool BothLonger(const T3D_InputVertex& v, float length) {
    return Vec3Length(v.Tangent) > length && Vec3Length(v.Binormal) > length;
}

uint8_t ByteOf(long double value) {
    const int64_t v = RoundToInt64(value);
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Vertex numbers grouped by key, each group in rising order.
std::vector<std::vector<uint32_t>> KeyGroups(const std::vector<TWeldKey>& keys) {
    std::unordered_map<TWeldKey, uint32_t, KeyHash> groupOf;
    std::vector<std::vector<uint32_t>> groups;
    for (uint32_t i = 0; i < keys.size(); ++i) {
        // The next group number is offered for the key and kept only if the key is new. Keys A, B,
        // A give the groups {0, 2} and {1}.
        auto [it, inserted] = groupOf.try_emplace(keys[i], static_cast<uint32_t>(groups.size()));
        if (inserted)
            groups.emplace_back();
        groups[it->second].push_back(i);
    }
    return groups;
}

} // namespace

bool TWeldKey::operator==(const TWeldKey& other) const {
    // Different values can share a checksum, so the values decide; the hash only rules out unequal
    // keys cheaply.
    return Hash == other.Hash && std::memcmp(Values, other.Values, sizeof Values) == 0;
}

// Corners share a key when position, normal and texture coordinate agree after Quantise and their
// triangles wind the same way in texture space, which keeps mirrored halves apart. next and
// nextNext must follow p in the triangle's order, or the winding turns over.
TWeldKey WeldKey(const T3D_InputVertex& p, const T3D_InputVertex& next, const T3D_InputVertex& nextNext) {
    TWeldKey key{};
    const float values[8] = {p.Position.x, p.Position.y, p.Position.z,  p.Normal.x,
                             p.Normal.y,   p.Normal.z,   p.TexCoord0.x, p.TexCoord0.y};
    for (int i = 0; i < 8; ++i)
        key.Values[i] = Quantise(values[i]);
    key.Values[8] = Winding(p.TexCoord0, next.TexCoord0, nextNext.TexCoord0) > 0 ? 0 : 1;
    uint32_t crc = 0xFFFFFFFFu;
    uint8_t bytes[sizeof key.Values];
    std::memcpy(bytes, key.Values, sizeof bytes);
    for (uint8_t b : bytes)
        crc = UpdateCRC32(b, crc);
    key.Hash = crc;
    return key;
}

uint32_t WeldHash(const T3D_InputVertex& vertex, const T3D_InputVertex& next,
                  const T3D_InputVertex& nextNext) {
    return WeldKey(vertex, next, nextNext).Hash;
}

// Each corner takes its turn as p0 in the same cyclic order, so the three see the same winding.
// CornerFrame reads no tangents, so earlier results do not affect later ones.
void ComputeTangentFrames(T3D_InputVertex& a, T3D_InputVertex& b, T3D_InputVertex& c) {
    CornerFrame(a, b, c);
    CornerFrame(b, c, a);
    CornerFrame(c, a, b);
}

// Sets the frames, then the extra data of the format, then shares frames among corners of equal
// key. keys must run parallel to vertices. It has to run before WeldVertices, which leaves one
// vertex per key and so nothing to share.
void ComputeTangentPass(T3D_VertexArray& vertices, const std::vector<uint32_t>& indices,
                        const std::vector<TWeldKey>& keys, uint8_t mode, int32_t format) {
    if (vertices.empty())
        return;
    TVector3 lo{10000000.0f, 10000000.0f, 10000000.0f};
    TVector3 hi{-10000000.0f, -10000000.0f, -10000000.0f};
    for (const T3D_InputVertex& v : vertices) {
        lo = {std::min(lo.x, v.Position.x), std::min(lo.y, v.Position.y), std::min(lo.z, v.Position.z)};
        hi = {std::max(hi.x, v.Position.x), std::max(hi.y, v.Position.y), std::max(hi.z, v.Position.z)};
    }
    TVector3 centre = Vec3Scale(Vec3Add(lo, hi), 0.5f);
    float radius = 0;
    for (T3D_InputVertex& v : vertices) {
        const float dx = v.Position.x - centre.x;
        const float dz = v.Position.z - centre.z;
        radius = std::max(radius, std::sqrt(dx * dx + dz * dz));
        v.Color = 0;
    }
    // The general radial mode is narrowed by the format; with any other format it stays as it is
    // and takes the triangle branch below.
    if (mode == TANGENT_RADIAL && format == MESH_TREECOMA)
        mode = TANGENT_RADIAL_CROWN;
    else if (mode == TANGENT_RADIAL && format == MESH_GRASS)
        mode = TANGENT_RADIAL_GRASS;
    if (mode == TANGENT_RADIAL_CROWN || mode == TANGENT_RADIAL_GRASS) {
        if (mode == TANGENT_RADIAL_GRASS)
            centre.y = 0;
        // Heights are rescaled so that the top of the box counts as far from the centre as the
        // radius. With radius 2 and top 4, an offset of (2, 4, 0) gives the direction (2, 2, 0),
        // 45 degrees up.
        const float top = hi.y - centre.y;
        for (T3D_InputVertex& v : vertices) {
            const TVector3 d = Vec3Sub(v.Position, centre);
            // A flat crown (no height above the centre) keeps its normals horizontal.
            const float dy = top != 0 ? radius * d.y / top : 0;
            const TVector3 n{d.x, dy, d.z};
            v.Normal = Vec3Length(n) > 0 ? Vec3Normalize(n) : TVector3{0, 1, 0};
            // Near the vertical the horizontal tangent would shrink to nothing, so fixed axes are
            // used there.
            if (std::fabs(v.Normal.y) < 0.9999f) {
                v.Tangent = Vec3Normalize({-v.Normal.z, 0, v.Normal.x});
                v.Binormal = Vec3Normalize(Vec3Cross(v.Normal, v.Tangent));
                if (v.Binormal.y > 0)
                    v.Binormal = Vec3Scale(v.Binormal, -1);
            } else {
                v.Tangent = {0, 0, v.Normal.y > 0 ? 1.0f : -1.0f};
                v.Binormal = {1, 0, 0};
            }
        }
    } else {
        // Corners are passed in reverse index order, which sets the sign of the winding in
        // CornerFrame. A vertex used by several triangles keeps the frame of the last one, and an
        // incomplete triangle at the end is skipped.
        for (size_t t = 0; t + 2 < indices.size(); t += 3)
            ComputeTangentFrames(vertices[indices[t + 2]], vertices[indices[t + 1]], vertices[indices[t]]);
    }
    const float height = hi.y - lo.y;
    if (format == MESH_TREECOMA) {
        for (T3D_InputVertex& v : vertices) {
            v.TexCoord1 = {radius, height};
            const long double rx =
                radius != 0 ? (v.Position.x - centre.x) / static_cast<long double>(radius) : 0;
            const long double rz =
                radius != 0 ? (v.Position.z - centre.z) / static_cast<long double>(radius) : 0;
            // Maps -1..1 to 0..254 with 127 at the centre; a radius of 0 also gives 127.
            v.Extra[0] = ByteOf((rx + 1) * 127);
            v.Extra[1] = ByteOf((rz + 1) * 127);
            v.Extra[2] = ByteOf(height != 0 ? (v.Position.y - lo.y) * 255.0L / height : 0);
            v.Extra[3] = 51;
        }
    } else if (format == MESH_GRASS) {
        for (T3D_InputVertex& v : vertices)
            v.Extra[1] = 51;
    }
    const std::vector<std::vector<uint32_t>> groups = KeyGroups(keys);
    if (mode == TANGENT_TRIANGLES_FILLED) {
        // A corner without a frame takes the frame of the last other corner of its key that has one.
        for (const std::vector<uint32_t>& group : groups) {
            int64_t donor = -1;
            for (uint32_t i : group)
                if (BothLonger(vertices[i], 0.5f))
                    donor = i;
            if (donor < 0)
                continue;
            for (uint32_t i : group) {
                T3D_InputVertex& v = vertices[i];
                // Filling comes before the sum below, so the donor gains weight: frames of none,
                // T1 and T2 add up to T1 + 2 x T2.
                if (Vec3Length(v.Tangent) < 0.5f && Vec3Length(v.Binormal) < 0.5f) {
                    v.Tangent = vertices[static_cast<size_t>(donor)].Tangent;
                    v.Binormal = vertices[static_cast<size_t>(donor)].Binormal;
                }
            }
        }
    }
    // Corners of one key share the normalised sum of their frames.
    for (const std::vector<uint32_t>& group : groups) {
        if (group.size() < 2)
            continue;
        TVector3 tangent{0, 0, 0};
        TVector3 binormal{0, 0, 0};
        for (uint32_t i : group) {
            tangent = Vec3Add(tangent, vertices[i].Tangent);
            binormal = Vec3Add(binormal, vertices[i].Binormal);
        }
        // Frames that cancel out (or corners without any) stay zero rather than become NaN.
        tangent = Vec3Length(tangent) > 0 ? Vec3Normalize(tangent) : tangent;
        binormal = Vec3Length(binormal) > 0 ? Vec3Normalize(binormal) : binormal;
        for (uint32_t i : group) {
            vertices[i].Tangent = tangent;
            vertices[i].Binormal = binormal;
        }
    }
}

// Keeps the lowest vertex of each key and rewrites vertices, keys and indices together so that
// they still match. Survivors can change places, so vertex numbers held from before are no longer
// valid.
void WeldVertices(T3D_VertexArray& vertices, std::vector<TWeldKey>& keys, std::vector<uint32_t>& indices) {
    const size_t count = vertices.size();
    if (count == 0)
        return;
    // first[r]: the lowest vertex of r's key. The vertices below r never move before r is visited, so
    // "the lowest vertex below r with the same key" is first[r] when that is below r.
    std::vector<uint32_t> first(count);
    {
        std::unordered_map<TWeldKey, uint32_t, KeyHash> lowest;
        lowest.reserve(count);
        for (uint32_t i = 0; i < count; ++i)
            first[i] = lowest.try_emplace(keys[i], i).first->second;
    }
    // Walk from the last vertex down, moving the last survivor into each gap; positions track where
    // every original vertex ends up.
    std::vector<uint32_t> at(count); // original vertex at each position
    std::vector<uint32_t> position(count);
    for (uint32_t i = 0; i < count; ++i)
        at[i] = position[i] = i;
    size_t length = count;
    for (size_t r = count; r-- > 0;) {
        if (first[r] >= r)
            continue;
        const size_t last = length - 1;
        // Positions above r have been visited already, so the vertex at last is a survivor and may
        // fill the gap. With keys A, B, A, C, vertex 3 moves to position 2 and three vertices
        // remain.
        if (r != last) {
            at[r] = at[last];
            position[at[r]] = static_cast<uint32_t>(r);
        }
        --length;
    }
    T3D_VertexArray welded(length);
    std::vector<TWeldKey> weldedKeys(length);
    for (size_t p = 0; p < length; ++p) {
        welded[p] = vertices[at[p]];
        weldedKeys[p] = keys[at[p]];
    }
    // Goes through first because a dropped vertex has no valid position of its own. With keys A,
    // B, A, C, index 2 becomes 0 and index 3 becomes 2.
    for (uint32_t& index : indices)
        index = position[first[index]];
    vertices = std::move(welded);
    keys = std::move(weldedKeys);
}
