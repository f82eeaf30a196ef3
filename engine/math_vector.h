// Math: single-precision vectors and the scalar helpers. Intermediate results are computed in extended
// precision (long double) and stored as single floats. Every routine is a pure function, safe on any
// thread. Zero lengths and zero divisors are not tested: they give infinities or not-a-number values.
#pragma once

#include <cstdint>

struct TVector2 {
    float x, y;
};
struct TVector3 {
    float x, y, z;
};
// Also used for RGBA colours.
struct TVector4 {
    float x, y, z, w;
};
static_assert(sizeof(TVector2) == 8 && sizeof(TVector3) == 12 && sizeof(TVector4) == 16);

// Scalars, in extended precision.
long double ArcTanF(long double y);
// The angle of the point (x, y); y comes first.
long double ArcTan2F(long double y, long double x);
// The angle of (x, sqrt(1 - x^2)).
long double ArcCosF(long double x);
// Repeated squaring; n of 0 gives 1, a negative n gives 1 / base^-n.
long double IntPowerF(long double base, int32_t n);
// Whole exponents up to 2147483647 in magnitude go through IntPowerF (so negative bases work);
// otherwise 2^(exponent log2 base), not a number for a negative base.
long double PowerF(long double base, long double exponent);
long double SignF(long double x);

TVector2 Vec2Make(float x, float y);
TVector3 Vec3Make(float x, float y, float z);
TVector4 Vec4Make(float x, float y, float z, float w);

TVector2 Vec2Add(const TVector2& a, const TVector2& b);
TVector3 Vec3Add(const TVector3& a, const TVector3& b);
// First minus second.
TVector2 Vec2Sub(const TVector2& a, const TVector2& b);
TVector3 Vec3Sub(const TVector3& a, const TVector3& b);
TVector2 Vec2Scale(const TVector2& v, float k);
TVector3 Vec3Scale(const TVector3& v, float k);
TVector2 Vec2Div(const TVector2& v, float k);
TVector3 Vec3Div(const TVector3& v, float k);
// a + (b - a) t per component.
TVector3 Vec3Lerp(const TVector3& a, const TVector3& b, float t);
// Exact comparison of all three components.
bool Vec3Equal(const TVector3& a, const TVector3& b);
float Vec2Length(const TVector2& v);
float Vec3Length(const TVector3& v);
TVector3 Vec3Normalize(const TVector3& v);
float Vec3Dot(const TVector3& a, const TVector3& b);
TVector3 Vec3Cross(const TVector3& a, const TVector3& b);
// x holds the sine of the angle, y its cosine.
TVector2 AngleToVec2(float angle);

TVector4 Vec4Add(const TVector4& a, const TVector4& b);
TVector4 Vec4Sub(const TVector4& a, const TVector4& b);
TVector4 Vec4Scale(const TVector4& v, float k);
float Vec4Dot(const TVector4& a, const TVector4& b);
