/*
 * Builds, combines, inverts and applies 4 x 4 matrices, squeezes normals into three bytes and
 * turns a screen point into two points in space. Sums, products and quotients are worked out in
 * long double and cut to float when stored, so the inverse starts from the unrounded determinant
 * and minors and not from the float versions offered to callers. Inversion has two paths, a short
 * one for affine matrices and a cofactor one for the rest, such as projections. No state is kept
 * between calls; the builders that can fail report it through an HRESULT.
 */
#include "engine/math_matrix.h"

#include "engine/extended_rounding.h"
#include "engine/records.h"

#include <cmath>

using LD = long double;

namespace {

// An absolute cutoff, not one relative to the size of the input. It serves lengths, the near-far
// distance, the general determinant and the test for an affine bottom row alike.
constexpr LD kTiny = 0.0000001L;

TMatrix4 Zeros() {
    return TMatrix4{};
}

LD Det3(const TMatrix3Rows& a) {
    // The casts widen the first factor of each product, so that no product of two floats is
    // rounded to float before the subtraction.
    return LD(a[0]) * (LD(a[4]) * a[8] - LD(a[5]) * a[7]) - LD(a[1]) * (LD(a[3]) * a[8] - LD(a[5]) * a[6]) +
           LD(a[2]) * (LD(a[3]) * a[7] - LD(a[4]) * a[6]);
}

// Expands along row 0 with the signs + - + -, one 3 x 3 minor per column.
LD Determinant(const TMatrix4& m) {
    LD sum = 0.0L;
    for (int c = 0; c < 4; ++c) {
        LD term = LD(m.m[0][c]) * Det3(MatMinor3(m, 0, c));
        sum += (c % 2 == 0) ? term : -term;
    }
    return sum;
}

// Inverts the upper 3 x 3 part as its adjugate over the determinant, then derives the translation
// from it. The bottom row of m is not read and is taken as (0, 0, 0, 1).
win32::HRESULT InvertAffine(TMatrix4& out, const TMatrix4& m) {
    const auto& a = m.m;
    LD det = (LD(a[1][1]) * a[2][2] - LD(a[2][1]) * a[1][2]) * a[0][0] -
             (LD(a[2][2]) * a[0][1] - LD(a[2][1]) * a[0][2]) * a[1][0] +
             (LD(a[1][2]) * a[0][1] - LD(a[1][1]) * a[0][2]) * a[2][0];
    // Only an exactly singular part is refused: a small uniform scale is well conditioned.
    if (det == 0.0L) {
        out = MatIdentity();
        return win32::E_INVALIDARG;
    }
    LD inv[3][3];
    inv[0][0] = (LD(a[1][1]) * a[2][2] - LD(a[1][2]) * a[2][1]) / det;
    inv[0][1] = (LD(a[0][2]) * a[2][1] - LD(a[0][1]) * a[2][2]) / det;
    inv[0][2] = (LD(a[0][1]) * a[1][2] - LD(a[0][2]) * a[1][1]) / det;
    inv[1][0] = (LD(a[1][2]) * a[2][0] - LD(a[1][0]) * a[2][2]) / det;
    inv[1][1] = (LD(a[0][0]) * a[2][2] - LD(a[0][2]) * a[2][0]) / det;
    inv[1][2] = (LD(a[0][2]) * a[1][0] - LD(a[0][0]) * a[1][2]) / det;
    inv[2][0] = (LD(a[1][0]) * a[2][1] - LD(a[1][1]) * a[2][0]) / det;
    inv[2][1] = (LD(a[0][1]) * a[2][0] - LD(a[0][0]) * a[2][1]) / det;
    inv[2][2] = (LD(a[0][0]) * a[1][1] - LD(a[0][1]) * a[1][0]) / det;
    out = Zeros();
    for (int r = 0; r < 3; ++r) {
        LD t = 0.0L;
        for (int c = 0; c < 3; ++c) {
            out.m[r][c] = static_cast<float>(inv[r][c]);
            // The inverse must undo the translation after the linear part, so its fourth column is
            // -(inverse x translation). A scale of 2 with a shift of 6 gives a scale of 0.5 with a
            // shift of -3.
            t += inv[r][c] * a[c][3];
        }
        out.m[r][3] = static_cast<float>(-t);
    }
    out.m[3][3] = 1.0f;
    // A tiny but non-zero determinant can give elements too large for a float: a scale of 1e-39
    // would need 1e39. Such results, and NaN from the input, end as the identity with an error.
    for (const auto& row : out.m)
        for (float v : row)
            if (!std::isfinite(v)) {
                out = MatIdentity();
                return win32::E_INVALIDARG;
            }
    return win32::S_OK;
}

} // namespace

TMatrix4 MatIdentity() {
    TMatrix4 r = Zeros();
    for (int i = 0; i < 4; ++i)
        r.m[i][i] = 1.0f;
    return r;
}

// With a = MatScaling(2, 2, 2) and b = MatTranslation(10, 0, 0) the product takes (1, 0, 0) to (2,
// 0, 0) and then to (12, 0, 0).
TMatrix4 MatMultiply(const TMatrix4& a, const TMatrix4& b) {
    TMatrix4 out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            LD sum = 0.0L;
            for (int k = 0; k < 4; ++k)
                sum += LD(b.m[i][k]) * a.m[k][j];
            out.m[i][j] = static_cast<float>(sum);
        }
    return out;
}

void MatTranspose(TMatrix4& m) {
    // Starting c at r + 1 visits each off-diagonal pair once; a full range would swap each pair
    // back.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c) {
            float t = m.m[r][c];
            m.m[r][c] = m.m[c][r];
            m.m[c][r] = t;
        }
}

// The bottom row is ignored, so a projection needs Vec4Transform and a division by w.
TVector3 Vec3Transform(const TVector3& v, const TMatrix4& m) {
    float out[3];
    for (int r = 0; r < 3; ++r)
        out[r] =
            static_cast<float>(LD(m.m[r][0]) * v.x + LD(m.m[r][1]) * v.y + LD(m.m[r][2]) * v.z + m.m[r][3]);
    return {out[0], out[1], out[2]};
}

TVector4 Vec4Transform(const TVector4& v, const TMatrix4& m) {
    float out[4];
    for (int r = 0; r < 4; ++r)
        out[r] = static_cast<float>(LD(m.m[r][0]) * v.x + LD(m.m[r][1]) * v.y + LD(m.m[r][2]) * v.z +
                                    LD(m.m[r][3]) * v.w);
    return {out[0], out[1], out[2], out[3]};
}

TMatrix4 MatTranslation(float x, float y, float z) {
    TMatrix4 r = MatIdentity();
    r.m[0][3] = x;
    r.m[1][3] = y;
    r.m[2][3] = z;
    return r;
}

TMatrix4 MatTranslationVec(const TVector3& v) {
    return MatTranslation(v.x, v.y, v.z);
}

TMatrix4 MatScaling(float x, float y, float z) {
    TMatrix4 r = MatIdentity();
    r.m[0][0] = x;
    r.m[1][1] = y;
    r.m[2][2] = z;
    return r;
}

TMatrix4 MatRotationX(float angle) {
    float c = static_cast<float>(std::cos(LD(angle)));
    float s = static_cast<float>(std::sin(LD(angle)));
    TMatrix4 r = MatIdentity();
    r.m[1][1] = c;
    r.m[1][2] = -s;
    r.m[2][1] = s;
    r.m[2][2] = c;
    return r;
}

// The minus sign sits below the diagonal here, unlike in the X and Z turns: a quarter turn takes z
// to x and x to -z.
TMatrix4 MatRotationY(float angle) {
    float c = static_cast<float>(std::cos(LD(angle)));
    float s = static_cast<float>(std::sin(LD(angle)));
    TMatrix4 r = MatIdentity();
    r.m[0][0] = c;
    r.m[0][2] = s;
    r.m[2][0] = -s;
    r.m[2][2] = c;
    return r;
}

TMatrix4 MatRotationZ(float angle) {
    float c = static_cast<float>(std::cos(LD(angle)));
    float s = static_cast<float>(std::sin(LD(angle)));
    TMatrix4 r = MatIdentity();
    r.m[0][0] = c;
    r.m[0][1] = -s;
    r.m[1][0] = s;
    r.m[1][1] = c;
    return r;
}

// The sine terms have the opposite signs to those of MatRotationZ: a quarter turn about (0, 0, 1)
// takes (1, 0, 0) to (0, -1, 0). The axis may have any length but zero, since it is divided by its
// length unchecked.
TMatrix4 MatRotationAxis(const TVector3& axis, float angle) {
    LD len = std::sqrt(LD(axis.x) * axis.x + LD(axis.y) * axis.y + LD(axis.z) * axis.z);
    LD x = axis.x / len, y = axis.y / len, z = axis.z / len;
    LD c = std::cos(LD(angle)), s = std::sin(LD(angle)), C = 1.0L - c;
    TMatrix4 r = Zeros();
    r.m[0][0] = static_cast<float>(c + x * x * C);
    r.m[0][1] = static_cast<float>(x * y * C + z * s);
    r.m[0][2] = static_cast<float>(x * z * C - y * s);
    r.m[1][0] = static_cast<float>(x * y * C - z * s);
    r.m[1][1] = static_cast<float>(c + y * y * C);
    r.m[1][2] = static_cast<float>(y * z * C + x * s);
    r.m[2][0] = static_cast<float>(x * z * C + y * s);
    r.m[2][1] = static_cast<float>(y * z * C - x * s);
    r.m[2][2] = static_cast<float>(c + z * z * C);
    r.m[3][3] = 1.0f;
    return r;
}

float MatDet3(const TMatrix3Rows& a) {
    return static_cast<float>(Det3(a));
}

// The kept elements are packed in row order. Without row 0 and column 1, the elements at indices
// 4, 6, 7, 8, 10, 11, 12, 14, 15 remain.
TMatrix3Rows MatMinor3(const TMatrix4& m, int row, int column) {
    TMatrix3Rows out{};
    int n = 0;
    for (int r = 0; r < 4; ++r) {
        if (r == row)
            continue;
        for (int c = 0; c < 4; ++c)
            if (c != column)
                out[static_cast<size_t>(n++)] = m.m[r][c];
    }
    return out;
}

float MatDeterminant(const TMatrix4& m) {
    return static_cast<float>(Determinant(m));
}

// out must be a different object from m, because it is cleared before m is read.
win32::HRESULT MatInverse(TMatrix4& out, const TMatrix4& m) {
    out = Zeros();
    const auto& a = m.m;
    // Taking the affine path first matters for small scales: a uniform scale of 0.001 has a
    // determinant of 1e-9, which the cutoff of the general path would refuse.
    if (std::fabs(LD(a[3][3]) - 1.0L) <= kTiny && std::fabs(LD(a[3][0])) <= kTiny &&
        std::fabs(LD(a[3][1])) <= kTiny && std::fabs(LD(a[3][2])) <= kTiny)
        return InvertAffine(out, m);

    LD d = Determinant(m);
    if (std::fabs(d) < kTiny) {
        out = MatIdentity();
        return win32::E_INVALIDARG;
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            LD cofactor = Det3(MatMinor3(m, i, j));
            if ((i + j) % 2 != 0)
                cofactor = -cofactor;
            // The indices are swapped because the inverse is the transposed cofactor matrix over
            // the determinant.
            out.m[j][i] = static_cast<float>(cofactor / d);
        }
    return win32::S_OK;
}

// Builds three perpendicular unit axes and uses them as rows. out is written only after the last
// check, so a failure leaves it as it was.
win32::HRESULT MatLookAt(TMatrix4& out, const TVector3& eye, const TVector3& target, const TVector3& up) {
    auto length = [](LD x, LD y, LD z) { return std::sqrt(x * x + y * y + z * z); };
    LD fx = LD(target.x) - eye.x, fy = LD(target.y) - eye.y, fz = LD(target.z) - eye.z;
    LD fl = length(fx, fy, fz);
    if (fl < kTiny)
        return win32::E_INVALIDARG;
    fx /= fl;
    fy /= fl;
    fz /= fl;

    // Takes away the part of up that lies along the view direction, leaving it perpendicular.
    // Looking along (0, -1, 0) with up (0, 1, 0) leaves nothing, and so does the (0, 1, 0)
    // fallback; the (0, 0, 1) one then gives up = (0, 0, 1) and right = (1, 0, 0).
    LD d = up.x * fx + up.y * fy + up.z * fz;
    LD ux = up.x - fx * d, uy = up.y - fy * d, uz = up.z - fz * d;
    LD ul = length(ux, uy, uz);
    if (ul < kTiny) {
        ux = -fx * fy;
        uy = 1.0L - fy * fy;
        uz = -fz * fy;
        ul = length(ux, uy, uz);
    }
    if (ul < kTiny) {
        ux = -fx * fz;
        uy = -fy * fz;
        uz = 1.0L - fz * fz;
        ul = length(ux, uy, uz);
    }
    if (ul < kTiny)
        return win32::E_INVALIDARG;
    ux /= ul;
    uy /= ul;
    uz /= ul;

    // up x forward has length 1 already, as both are unit vectors at right angles; the reverse
    // order would mirror the view.
    LD rx = uy * fz - uz * fy, ry = uz * fx - ux * fz, rz = ux * fy - uy * fx;
    LD rows[3][3] = {{rx, ry, rz}, {ux, uy, uz}, {fx, fy, fz}};
    out = Zeros();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = static_cast<float>(rows[r][c]);
        // Minus the eye's projection on each axis, so that the eye lands on the origin.
        out.m[r][3] = static_cast<float>(-(eye.x * rows[r][0] + eye.y * rows[r][1] + eye.z * rows[r][2]));
    }
    out.m[3][3] = 1.0f;
    return win32::S_OK;
}

win32::HRESULT MatPerspective(TMatrix4& out, float fieldOfView, float horizontalFactor, float nearPlane,
                              float farPlane) {
    LD n = nearPlane, f = farPlane;
    LD s = std::sin(LD(fieldOfView) / 2.0L);
    if (std::fabs(f - n) < kTiny || std::fabs(s) < kTiny)
        return win32::E_INVALIDARG;
    // The cotangent of half the angle: 1 for a field of view of 90 degrees.
    LD k = std::cos(LD(fieldOfView) / 2.0L) / s;
    out = Zeros();
    out.m[0][0] = static_cast<float>(horizontalFactor * k);
    out.m[1][1] = static_cast<float>(k);
    // With near 1 and far 5 these two are 1.25 and -1.25: z = 1 gives 0, and z = 5 gives 5, which
    // is 1 after the division by w.
    out.m[2][2] = static_cast<float>(f / (f - n));
    out.m[2][3] = static_cast<float>(-n * f / (f - n));
    // Copies the view depth into w; [3][3] stays 0.
    out.m[3][2] = 1.0f;
    return win32::S_OK;
}

void PackNormal(const TVector3& v, uint8_t& x, uint8_t& y, uint8_t& z) {
    LD c[3] = {v.x == 0.0f ? 0.0L : LD(v.x), v.y == 0.0f ? 0.0L : LD(v.y), v.z == 0.0f ? 0.0L : LD(v.z)};
    if (std::fabs(c[0]) < kTiny && std::fabs(c[1]) < kTiny && std::fabs(c[2]) < kTiny) {
        x = 127;
        y = 0;
        z = 127;
        return;
    }
    // Worked out in double, and again in long double only for a byte that lies near a half (the two
    // lengths and quotients differ by far less than 1e-6): every mesh's vertices are packed here.
    const double d[3] = {static_cast<double>(c[0]), static_cast<double>(c[1]), static_cast<double>(c[2])};
    const double lengthD = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    uint8_t out[3];
    for (int i = 0; i < 3; ++i) {
        // For (0.6, 0, 0.8) the quotients 76.2, 0 and 101.6 round to 76, 0 and 102 and are stored
        // as 203, 127 and 229.
        const int64_t b = RoundLikeExtended(d[i] * 127.0 / lengthD,
                                            [&] {
                                                const LD length =
                                                    std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
                                                return c[i] * 127.0L / length;
                                            }) +
                          127;
        out[i] = static_cast<uint8_t>(b < 0 ? 0 : (b > 255 ? 255 : b));
    }
    x = out[0];
    y = out[1];
    z = out[2];
}

TVector3 UnpackNormal(uint8_t x, uint8_t y, uint8_t z) {
    // Normalising makes up for the rounding of the bytes: 203, 127, 229 become (76, 0, 102), about
    // 127.2 long, and then roughly (0.597, 0, 0.802).
    return Vec3Normalize(Vec3Make(float(x) - 127.0f, float(y) - 127.0f, float(z) - 127.0f));
}

void ScreenToRay(const TVector2& point, const TMatrix4& inverse, float nearFactor, float farFactor,
                 TVector3& nearPoint, TVector3& farPoint) {
    const auto& a = inverse.m;
    LD q = LD(a[3][0]) * point.x + LD(a[3][1]) * point.y + a[3][3];
    // ka and kb multiply all four homogeneous components and cancel in the division by h[3]. They
    // must not be 0, so the inverse needs a non-zero [3][2], as that of a perspective view has,
    // and both factors must be non-zero.
    LD ka = -LD(a[3][2]) * nearFactor / q;
    LD kb = -LD(a[3][2]) * farFactor / q;
    auto project = [&](LD x, LD y, LD z, LD w) {
        LD h[4];
        for (int r = 0; r < 4; ++r)
            h[r] = a[r][0] * x + a[r][1] * y + a[r][2] * z + a[r][3] * w;
        return TVector3{static_cast<float>(h[0] / h[3]), static_cast<float>(h[1] / h[3]),
                        static_cast<float>(h[2] / h[3])};
    };
    nearPoint = project(ka * point.x, ka * point.y, 0.0L, ka);
    farPoint = project(kb * point.x, kb * point.y, kb, kb);
}
