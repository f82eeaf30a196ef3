/*
 * Scalar helpers and component-wise operations on two-, three- and four-float vectors. Add,
 * subtract and scale work directly in float; division, interpolation, lengths, dot and cross
 * products widen to long double and narrow once at the end. PowerF hands whole exponents to
 * IntPowerF, while the other functions rely on nothing but the standard library.
 */
#include "engine/math_vector.h"

#include <cmath>

using LD = long double;

long double ArcTanF(long double y) {
    return std::atan(y);
}

long double ArcTan2F(long double y, long double x) {
    return std::atan2(y, x);
}

long double ArcCosF(long double x) {
    // Ranges from 0 to pi: x of -1 gives atan2(0, -1), which is pi. Beyond 1 in magnitude the
    // root's argument is negative and the result is not a number.
    return std::atan2(std::sqrt(1.0L - x * x), x);
}

long double IntPowerF(long double base, int32_t n) {
    // Negating as unsigned keeps the lowest int32_t defined: its count is 2147483648.
    uint32_t count = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    LD result = 1.0L;
    LD square = base;
    // Takes the bits of count from the lowest up: 5 is binary 101, so result collects base and
    // then base^4.
    while (count != 0) {
        if ((count & 1u) != 0)
            result *= square;
        square *= square;
        count >>= 1;
    }
    return n < 0 ? 1.0L / result : result;
}

long double PowerF(long double base, long double exponent) {
    // Tested first, so a zero base with a zero exponent also gives 1.
    if (exponent == 0.0L)
        return 1.0L;
    if (base == 0.0L && exponent > 0.0L)
        return 0.0L;
    // The magnitude limit keeps the cast within int32_t; larger whole exponents take the logarithm
    // path.
    if (std::trunc(exponent) == exponent && std::fabs(exponent) <= 2147483647.0L)
        return IntPowerF(base, static_cast<int32_t>(exponent));
    return std::exp2(exponent * std::log2(base));
}

long double SignF(long double x) {
    if (x > 0.0L)
        return 1.0L;
    if (x < 0.0L)
        return -1.0L;
    // Not-a-number input also ends here, as it fails both comparisons.
    return 0.0L;
}

TVector2 Vec2Make(float x, float y) {
    return {x, y};
}
TVector3 Vec3Make(float x, float y, float z) {
    return {x, y, z};
}
TVector4 Vec4Make(float x, float y, float z, float w) {
    return {x, y, z, w};
}

TVector2 Vec2Add(const TVector2& a, const TVector2& b) {
    return {a.x + b.x, a.y + b.y};
}
TVector3 Vec3Add(const TVector3& a, const TVector3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
TVector2 Vec2Sub(const TVector2& a, const TVector2& b) {
    return {a.x - b.x, a.y - b.y};
}
TVector3 Vec3Sub(const TVector3& a, const TVector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
TVector2 Vec2Scale(const TVector2& v, float k) {
    return {v.x * k, v.y * k};
}
TVector3 Vec3Scale(const TVector3& v, float k) {
    return {v.x * k, v.y * k, v.z * k};
}
TVector2 Vec2Div(const TVector2& v, float k) {
    return {static_cast<float>(LD(v.x) / k), static_cast<float>(LD(v.y) / k)};
}
TVector3 Vec3Div(const TVector3& v, float k) {
    return {static_cast<float>(LD(v.x) / k), static_cast<float>(LD(v.y) / k),
            static_cast<float>(LD(v.z) / k)};
}

TVector3 Vec3Lerp(const TVector3& a, const TVector3& b, float t) {
    // t is not clamped, so values outside 0 to 1 extrapolate: from 2 to 6, t of 1.5 gives 8.
    return {static_cast<float>(a.x + (LD(b.x) - a.x) * t), static_cast<float>(a.y + (LD(b.y) - a.y) * t),
            static_cast<float>(a.z + (LD(b.z) - a.z) * t)};
}

bool Vec3Equal(const TVector3& a, const TVector3& b) {
    // Negative zero equals zero, and a not-a-number component makes a vector unequal even to
    // itself.
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

float Vec2Length(const TVector2& v) {
    return static_cast<float>(std::sqrt(LD(v.x) * v.x + LD(v.y) * v.y));
}

float Vec3Length(const TVector3& v) {
    return static_cast<float>(std::sqrt(LD(v.x) * v.x + LD(v.y) * v.y + LD(v.z) * v.z));
}

TVector3 Vec3Normalize(const TVector3& v) {
    // The length stays in long double instead of coming from Vec3Length, which would round it to
    // float before the divisions.
    LD length = std::sqrt(LD(v.x) * v.x + LD(v.y) * v.y + LD(v.z) * v.z);
    return {static_cast<float>(v.x / length), static_cast<float>(v.y / length),
            static_cast<float>(v.z / length)};
}

float Vec3Dot(const TVector3& a, const TVector3& b) {
    return static_cast<float>(LD(a.x) * b.x + LD(a.y) * b.y + LD(a.z) * b.z);
}

TVector3 Vec3Cross(const TVector3& a, const TVector3& b) {
    // Operand order matters: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), and swapping them flips the
    // sign.
    return {static_cast<float>(LD(a.y) * b.z - LD(a.z) * b.y),
            static_cast<float>(LD(a.z) * b.x - LD(a.x) * b.z),
            static_cast<float>(LD(a.x) * b.y - LD(a.y) * b.x)};
}

TVector2 AngleToVec2(float angle) {
    // Radians: 0 gives (0, 1), and a quarter turn gives about (1, 0).
    return {static_cast<float>(std::sin(LD(angle))), static_cast<float>(std::cos(LD(angle)))};
}

TVector4 Vec4Add(const TVector4& a, const TVector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
TVector4 Vec4Sub(const TVector4& a, const TVector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
TVector4 Vec4Scale(const TVector4& v, float k) {
    return {v.x * k, v.y * k, v.z * k, v.w * k};
}
float Vec4Dot(const TVector4& a, const TVector4& b) {
    return static_cast<float>(LD(a.x) * b.x + LD(a.y) * b.y + LD(a.z) * b.z + LD(a.w) * b.w);
}
