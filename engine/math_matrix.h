// Math: 4 x 4 matrices, view and projection builders, packed normals and the screen-to-ray projection.
//
// Convention: a matrix is stored row by row (m[r][c] is the float at index 4 r + c) and transforms column
// vectors, so a point p becomes M p and the translation lies in the fourth column. MatMultiply (A, B)
// gives B A: the product applies A first. View and projection matrices are left-handed with depth 0 to 1.
// Intermediate results are computed in extended precision; every routine is pure and thread-safe.
#pragma once

#include "engine/math_vector.h"
#include "platform/win32/types.h"

#include <array>
#include <cstdint>

struct TMatrix4 {
    float m[4][4];
};
static_assert(sizeof(TMatrix4) == 64);

TMatrix4 MatIdentity();

// out = B A: element [i][j] is the sum over k of B[i][k] A[k][j].
TMatrix4 MatMultiply(const TMatrix4& a, const TMatrix4& b);
void MatTranspose(TMatrix4& m);
// The point v with w = 1, no division by w.
TVector3 Vec3Transform(const TVector3& v, const TMatrix4& m);
TVector4 Vec4Transform(const TVector4& v, const TMatrix4& m);

TMatrix4 MatTranslation(float x, float y, float z);
TMatrix4 MatTranslationVec(const TVector3& v);
TMatrix4 MatScaling(float x, float y, float z);
// Turn a point by the angle about the axis (counter-clockwise seen from the positive axis in a
// right-handed frame: a quarter turn about z takes (1, 0, 0) to (0, 1, 0)).
TMatrix4 MatRotationX(float angle);
TMatrix4 MatRotationY(float angle);
TMatrix4 MatRotationZ(float angle);
// Turns a point by MINUS the angle about the (normalised) axis: the opposite sense to MatRotationX/Y/Z.
TMatrix4 MatRotationAxis(const TVector3& axis, float angle);

// A 3 x 3 matrix stored row by row.
using TMatrix3Rows = std::array<float, 9>;
float MatDet3(const TMatrix3Rows& a);
// M without the given row and column.
TMatrix3Rows MatMinor3(const TMatrix4& m, int row, int column);
// Expansion along row 0.
float MatDeterminant(const TMatrix4& m);

// 0 on success. A matrix whose determinant (of the upper 3 x 3 part for an affine matrix) is below
// 0.0000001 in magnitude gives the identity and E_INVALIDARG.
win32::HRESULT MatInverse(TMatrix4& out, const TMatrix4& m);
// Left-handed view matrix; E_INVALIDARG when eye and target coincide. An up vector parallel to the
// view direction is replaced by (0, 1, 0), then by (0, 0, 1).
win32::HRESULT MatLookAt(TMatrix4& out, const TVector3& eye, const TVector3& target, const TVector3& up);
// Left-handed projection, depth 0 at near and 1 at far; horizontalFactor is usually height / width.
// E_INVALIDARG (out unchanged) when near equals far or the field of view is a multiple of 2 pi.
win32::HRESULT MatPerspective(TMatrix4& out, float fieldOfView, float horizontalFactor, float nearPlane,
                              float farPlane);

// Each component times 127 / length, rounded half to even, plus 127, clamped to 0..255; a vector of
// length (nearly) 0 packs as (127, 0, 127), which unpacks to (0, -1, 0).
void PackNormal(const TVector3& v, uint8_t& x, uint8_t& y, uint8_t& z);
TVector3 UnpackNormal(uint8_t x, uint8_t y, uint8_t z);

// The near point (device depth 0) and the far point (depth 1) under a point of normalised device
// coordinates, through an inverse view-projection matrix. The factors scale the homogeneous vectors only.
void ScreenToRay(const TVector2& point, const TMatrix4& inverse, float nearFactor, float farFactor,
                 TVector3& nearPoint, TVector3& farPoint);
