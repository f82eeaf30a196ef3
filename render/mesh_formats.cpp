// Conversion of the generic input vertex into the byte layouts of the ten vertex formats. The layouts
// are those of the renderer's vertex declarations (vertex_formats.cpp): slot n is format n.
#include "engine/extended_rounding.h"
#include "engine/records.h"
#include "render/mesh.h"
#include "render/vertex_formats.h"

#include <array>
#include <cstring>

namespace {

constexpr std::array<int32_t, VertexFormatCount> Strides = {16, 24, 32, 40, 40, 28, 24, 32, 28, 28};

void PutFloats(uint8_t* out, const float* values, size_t count) {
    std::memcpy(out, values, count * sizeof(float));
}

void PutPosition(uint8_t* out, const TVector3& p) {
    const float values[3] = {p.x, p.y, p.z};
    PutFloats(out, values, 3);
}

void PutU32(uint8_t* out, uint32_t value) {
    std::memcpy(out, &value, 4);
}

void PutU16(uint8_t* out, uint16_t value) {
    std::memcpy(out, &value, 2);
}

// A direction packed into three bytes; the fourth byte is given.
void PutNormal(uint8_t* out, const TVector3& v, uint8_t fourth = 0) {
    PackNormal(v, out[0], out[1], out[2]);
    out[3] = fourth;
}

// value x scale rounded to the nearest integer (halves to even) as the extended-precision product rounds.
// The product is taken in double: for the scales 4096, 32767 and 255 it is exact, for 255 / 50 and 3276.7
// it differs from the extended one by far less than 1e-6, and a product that close to a half is worked
// out again in long double, so the packed bytes are those of the extended arithmetic.
int64_t RoundScaled(float value, double scale, long double exactScale) {
    return RoundLikeExtended(static_cast<double>(value) * scale,
                             [&] { return static_cast<long double>(value) * exactScale; });
}

// value x scale rounded to the nearest integer, kept as a 16-bit field (the low 16 bits).
void PutScaledShort(uint8_t* out, float value, double scale) {
    PutU16(out, static_cast<uint16_t>(RoundScaled(value, scale, scale)));
}

// value x scale rounded, kept within 0..cap.
uint8_t ScaledByte(float value, double scale, long double exactScale, int64_t cap) {
    const int64_t v = RoundScaled(value, scale, exactScale);
    return static_cast<uint8_t>(v < 0 ? 0 : (v > cap ? cap : v));
}

// The second texture pair of the tree-crown format: unsigned, 65,535 or more stored as 65,534.
uint16_t TreeCrownCoordinate(float value) {
    const int64_t v = RoundScaled(value, 3276.7, 3276.7L);
    return static_cast<uint16_t>(v < 0 ? 0 : (v >= 65535 ? 65534 : v));
}

// The normal-mapped layout after the position: normal, tangent and binormal at 12, 16 and 20, the first
// texture pair at 24 and the colour at 28.
void PutNormalMapped(uint8_t* out, const T3D_InputVertex& v) {
    PutNormal(out + 12, v.Normal);
    PutNormal(out + 16, v.Tangent);
    PutNormal(out + 20, v.Binormal);
    PutScaledShort(out + 24, v.TexCoord0.x, 4096);
    PutScaledShort(out + 26, v.TexCoord0.y, 4096);
    PutU32(out + 28, v.Color);
}

} // namespace

int32_t MeshFormatStride(int32_t format) {
    if (format < 1 || format > VertexFormatCount)
        return 0;
    return Strides[static_cast<size_t>(format - 1)];
}

T3D_InputVertex ZeroInputVertex() {
    T3D_InputVertex v;
    std::memset(&v, 0, sizeof v);
    return v;
}

void ConvertInputVertex(int32_t format, const T3D_InputVertex& v, uint8_t* out) {
    const int32_t stride = MeshFormatStride(format);
    if (stride == 0)
        return;
    std::memset(out, 0, static_cast<size_t>(stride));
    PutPosition(out, v.Position);
    const uint8_t alpha = static_cast<uint8_t>(v.Color >> 24);
    switch (format) {
    case MESH_GRID:
        PutU32(out + 12, v.Color);
        break;
    case MESH_TEXTURED:
        PutNormal(out + 12, v.Normal);
        PutScaledShort(out + 16, v.TexCoord0.x, 4096);
        PutScaledShort(out + 18, v.TexCoord0.y, 4096);
        PutU32(out + 20, v.Color);
        break;
    case MESH_NORMALMAPPED:
        PutNormalMapped(out, v);
        break;
    case MESH_LANDSKAPE: {
        PutNormal(out + 12, v.Normal, alpha);
        const TVector2 coords[4] = {v.TexCoord0, v.TexCoord1, v.TexCoord2, v.TexCoord3};
        for (int i = 0; i < 4; ++i) {
            PutScaledShort(out + 16 + 4 * i, coords[i].x, 32767);
            PutScaledShort(out + 18 + 4 * i, coords[i].y, 32767);
        }
        std::memcpy(out + 32, v.Extra, 4);
        out[36] = ScaledByte(v.BoneWeights[0], 255.0 / 50.0, 255.0L / 50.0L, 255);
        out[37] = ScaledByte(v.BoneWeights[1], 255.0 / 50.0, 255.0L / 50.0L, 255);
        out[38] = ScaledByte(v.BoneWeights[2], 255.0, 255.0L, 255);
        break;
    }
    case MESH_SKINNED:
        // The declaration's order: the normal-mapped layout, blend indices at 32, blend weights at 36.
        PutNormalMapped(out, v);
        std::memcpy(out + 32, v.BoneIndices, 4);
        for (int i = 0; i < 4; ++i)
            out[36 + i] = ScaledByte(v.BoneWeights[i], 255.0, 255.0L, 255);
        break;
    case MESH_SPRITE: {
        const float w = 1.0f;
        PutFloats(out + 12, &w, 1);
        const float uv[2] = {v.TexCoord0.x, v.TexCoord0.y};
        PutFloats(out + 16, uv, 2);
        PutU32(out + 24, v.Color);
        break;
    }
    case MESH_WATER: {
        const float uv[2] = {v.TexCoord0.x, v.TexCoord0.y};
        PutFloats(out + 12, uv, 2);
        out[20] = v.Extra[0];
        out[21] = v.Extra[1];
        out[22] = v.Extra[2];
        out[23] = alpha;
        break;
    }
    case MESH_TREECOMA:
        PutNormal(out + 12, v.Normal);
        PutNormal(out + 16, v.Binormal);
        PutScaledShort(out + 20, v.TexCoord0.x, 4096);
        PutScaledShort(out + 22, v.TexCoord0.y, 4096);
        PutU16(out + 24, TreeCrownCoordinate(v.TexCoord1.x));
        PutU16(out + 26, TreeCrownCoordinate(v.TexCoord1.y));
        std::memcpy(out + 28, v.Extra, 4);
        break;
    case MESH_GRASS:
        PutNormal(out + 12, v.Normal);
        PutNormal(out + 16, v.Binormal, v.Extra[1]);
        PutScaledShort(out + 20, v.TexCoord0.x, 4096);
        PutScaledShort(out + 22, v.TexCoord0.y, 4096);
        PutU32(out + 24, v.Color);
        break;
    case MESH_PARTICLE:
        PutNormal(out + 12, v.Normal);
        PutU32(out + 24, v.Color);
        break;
    default:
        break;
    }
}
