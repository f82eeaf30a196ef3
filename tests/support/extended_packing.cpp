/*
 * Packs one input vertex into the byte layout of a mesh format, doing the scaling and normalising
 * in long double. ConvertInputVertexExtended clears the output, writes the position into the first
 * 12 bytes and lets the format's case fill the rest through small helpers. The helpers differ in
 * how they treat values out of range: shorts wrap, while bytes and tree crown values are clamped.
 */
#include "tests/support/extended_packing.h"

#include "engine/records.h"
#include "render/vertex_formats.h"

#include <cmath>
#include <cstring>

namespace {

using LD = long double;

void Normal(uint8_t* out, const TVector3& v, uint8_t fourth = 0) {
    PackNormalExtended(v, out[0], out[1], out[2]);
    out[3] = fourth;
}

void U16(uint8_t* out, uint16_t value) {
    std::memcpy(out, &value, 2);
}

void U32(uint8_t* out, uint32_t value) {
    std::memcpy(out, &value, 4);
}

// Keeps the low 16 bits, so negative values end up in two's complement: -0.5 at scale 4096 gives
// -2048, stored as 0xF800. Nothing is clamped.
void ScaledShort(uint8_t* out, float value, LD scale) {
    U16(out, static_cast<uint16_t>(RoundToInt64(static_cast<LD>(value) * scale)));
}

uint8_t ScaledByte(float value, LD scale) {
    const int64_t v = RoundToInt64(static_cast<LD>(value) * scale);
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// A value of 10 gives 32767 and 20 gives 65534. Larger results are held at 65534, so 65535 is
// never written.
uint16_t TreeCrown(float value) {
    const int64_t v = RoundToInt64(static_cast<LD>(value) * 3276.7L);
    return static_cast<uint16_t>(v < 0 ? 0 : (v >= 65535 ? 65534 : v));
}

void NormalMapped(uint8_t* out, const T3D_InputVertex& v) {
    Normal(out + 12, v.Normal);
    Normal(out + 16, v.Tangent);
    Normal(out + 20, v.Binormal);
    ScaledShort(out + 24, v.TexCoord0.x, 4096);
    ScaledShort(out + 26, v.TexCoord0.y, 4096);
    U32(out + 28, v.Color);
}

} // namespace

void PackNormalExtended(const TVector3& v, uint8_t& x, uint8_t& y, uint8_t& z) {
    const LD c[3] = {v.x == 0.0f ? 0.0L : LD(v.x), v.y == 0.0f ? 0.0L : LD(v.y),
                     v.z == 0.0f ? 0.0L : LD(v.z)};
    constexpr LD tiny = 0.0000001L;
    // A vector this short has no usable direction and would divide by a length near zero. It gets
    // the fixed bytes 127, 0, 127, the same as the direction (0, -1, 0).
    if (std::fabs(c[0]) < tiny && std::fabs(c[1]) < tiny && std::fabs(c[2]) < tiny) {
        x = 127;
        y = 0;
        z = 127;
        return;
    }
    const LD length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    uint8_t out[3];
    for (int i = 0; i < 3; ++i) {
        // Maps -1..1 to 0..254 with 127 as zero. For (3, 0, 4) the length is 5, and the bytes are
        // 76 + 127 = 203, 127 and 102 + 127 = 229.
        const int64_t b = RoundToInt64(c[i] * 127.0L / length) + 127;
        out[i] = static_cast<uint8_t>(b < 0 ? 0 : (b > 255 ? 255 : b));
    }
    x = out[0];
    y = out[1];
    z = out[2];
}

void ConvertInputVertexExtended(int32_t format, const T3D_InputVertex& v, uint8_t* out) {
    const int32_t stride = MeshFormatStride(format);
    if (stride == 0)
        return;
    // Gives the bytes that no case writes a fixed value, such as 16 to 23 of a particle or byte 39
    // of the landscape format; a byte for byte comparison needs that.
    std::memset(out, 0, static_cast<size_t>(stride));
    const float position[3] = {v.Position.x, v.Position.y, v.Position.z};
    std::memcpy(out, position, 12);
    const auto alpha = static_cast<uint8_t>(v.Color >> 24);
    switch (format) {
    case MESH_GRID:
        U32(out + 12, v.Color);
        break;
    case MESH_TEXTURED:
        Normal(out + 12, v.Normal);
        ScaledShort(out + 16, v.TexCoord0.x, 4096);
        ScaledShort(out + 18, v.TexCoord0.y, 4096);
        U32(out + 20, v.Color);
        break;
    case MESH_NORMALMAPPED:
        NormalMapped(out, v);
        break;
    case MESH_LANDSKAPE: {
        // The colour's alpha travels in the spare fourth byte of the normal, as this format stores
        // no colour of its own.
        Normal(out + 12, v.Normal, alpha);
        const TVector2 coords[4] = {v.TexCoord0, v.TexCoord1, v.TexCoord2, v.TexCoord3};
        for (int i = 0; i < 4; ++i) {
            ScaledShort(out + 16 + 4 * i, coords[i].x, 32767);
            ScaledShort(out + 18 + 4 * i, coords[i].y, 32767);
        }
        std::memcpy(out + 32, v.Extra, 4);
        // The first two weights cover 0 to 50 rather than 0 to 1: 10 becomes 51 and 50 becomes
        // 255. The third uses the plain 0 to 1 scale.
        out[36] = ScaledByte(v.BoneWeights[0], 255.0L / 50.0L);
        out[37] = ScaledByte(v.BoneWeights[1], 255.0L / 50.0L);
        out[38] = ScaledByte(v.BoneWeights[2], 255.0L);
        break;
    }
    case MESH_SKINNED:
        NormalMapped(out, v);
        std::memcpy(out + 32, v.BoneIndices, 4);
        for (int i = 0; i < 4; ++i)
            out[36 + i] = ScaledByte(v.BoneWeights[i], 255.0L);
        break;
    case MESH_SPRITE: {
        const float rest[3] = {1.0f, v.TexCoord0.x, v.TexCoord0.y};
        std::memcpy(out + 12, rest, 12);
        U32(out + 24, v.Color);
        break;
    }
    case MESH_WATER: {
        const float uv[2] = {v.TexCoord0.x, v.TexCoord0.y};
        std::memcpy(out + 12, uv, 8);
        out[20] = v.Extra[0];
        out[21] = v.Extra[1];
        out[22] = v.Extra[2];
        out[23] = alpha;
        break;
    }
    case MESH_TREECOMA:
        Normal(out + 12, v.Normal);
        Normal(out + 16, v.Binormal);
        ScaledShort(out + 20, v.TexCoord0.x, 4096);
        ScaledShort(out + 22, v.TexCoord0.y, 4096);
        U16(out + 24, TreeCrown(v.TexCoord1.x));
        U16(out + 26, TreeCrown(v.TexCoord1.y));
        std::memcpy(out + 28, v.Extra, 4);
        break;
    case MESH_GRASS:
        Normal(out + 12, v.Normal);
        // Extra[1] takes the spare byte behind the binormal; the other Extra bytes are not stored
        // for grass.
        Normal(out + 16, v.Binormal, v.Extra[1]);
        ScaledShort(out + 20, v.TexCoord0.x, 4096);
        ScaledShort(out + 22, v.TexCoord0.y, 4096);
        U32(out + 24, v.Color);
        break;
    case MESH_PARTICLE:
        Normal(out + 12, v.Normal);
        U32(out + 24, v.Color);
        break;
    default:
        break;
    }
}
