/*
 * Converts rigid matrices to dual quaternions and back and blends two of them. The arithmetic runs
 * in long double and is narrowed to float at the end, and no function here normalises, so callers
 * of DualQuatToMat need a unit real part.
 */
#include "engine/dual_quat.h"

#include <cmath>

using LD = long double;

TDualQuat MatToDualQuat(const TMatrix4& m) {
    const auto& a = m.m;
    LD tx = a[0][3], ty = a[1][3], tz = a[2][3];
    LD trace = LD(a[0][0]) + a[1][1] + a[2][2];
    LD r[4]; // x, y, z, w
    // Here s is twice w, so k is 1/(4w) and turns differences such as 4wx into x. The identity has
    // trace 3, giving s = 2 and w = 1.
    if (trace > 0.0L) {
        LD s = std::sqrt(trace + 1.0L);
        r[3] = s / 2.0L;
        LD k = 0.5L / s;
        r[0] = (LD(a[2][1]) - a[1][2]) * k;
        r[1] = (LD(a[0][2]) - a[2][0]) * k;
        r[2] = (LD(a[1][0]) - a[0][1]) * k;
    } else {
        // With a small w, dividing by it would lose precision, so the largest diagonal element
        // picks the divisor. A half turn about x, diagonal (1, -1, -1), gives i = 0, s = 2, x = 1,
        // w = 0.
        int i = 0;
        if (a[1][1] > a[0][0])
            i = 1;
        if (a[2][2] > a[i][i])
            i = 2;
        int j = (i + 1) % 3;
        int k = (j + 1) % 3;
        LD s = std::sqrt(LD(a[i][i]) - a[j][j] - a[k][k] + 1.0L);
        r[i] = s / 2.0L;
        LD f = 0.5L / s;
        r[3] = (LD(a[k][j]) - a[j][k]) * f;
        r[j] = (LD(a[j][i]) + a[i][j]) * f;
        r[k] = (LD(a[k][i]) + a[i][k]) * f;
    }
    LD d[4];
    d[3] = -0.5L * (tx * r[0] + ty * r[1] + tz * r[2]);
    d[0] = 0.5L * (tx * r[3] + ty * r[2] - tz * r[1]);
    d[1] = 0.5L * (-tx * r[2] + ty * r[3] + tz * r[0]);
    d[2] = 0.5L * (tx * r[1] - ty * r[0] + tz * r[3]);
    auto f = [](LD v) { return static_cast<float>(v); };
    return {{f(r[0]), f(r[1]), f(r[2]), f(r[3])}, {f(d[0]), f(d[1]), f(d[2]), f(d[3])}};
}

TMatrix4 DualQuatToMat(const TDualQuat& q) {
    LD x = q.Real.x, y = q.Real.y, z = q.Real.z, w = q.Real.w;
    LD dx = q.Dual.x, dy = q.Dual.y, dz = q.Dual.z, dw = q.Dual.w;
    // The last column is the vector part of twice the dual part times the conjugate of the real
    // part.
    LD rows[3][4] = {
        {1.0L - 2.0L * (y * y + z * z), 2.0L * (x * y - w * z), 2.0L * (x * z + w * y),
         2.0L * (dx * w - x * dw + y * dz - z * dy)},
        {2.0L * (x * y + w * z), 1.0L - 2.0L * (z * z + x * x), 2.0L * (y * z - w * x),
         2.0L * (w * dy - dw * y + dx * z - x * dz)},
        {2.0L * (x * z - w * y), 2.0L * (y * z + w * x), 1.0L - 2.0L * (y * y + x * x),
         2.0L * (w * dz - dw * z + x * dy - dx * y)},
    };
    TMatrix4 out{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = static_cast<float>(rows[r][c]);
    out.m[3][3] = 1.0f;
    return out;
}

TDualQuat DualQuatBlend(const TDualQuat& q1, const TDualQuat& q2, float t) {
    // One sign serves both parts, because negating only one would reverse the translation.
    bool sameSide = Vec4Dot(q1.Real, q2.Real) >= 0.0f;
    auto blend = [&](const TVector4& a, const TVector4& b) {
        auto one = [&](float u, float v) {
            return static_cast<float>(sameSide ? u + (LD(v) - u) * t : u - (LD(v) + u) * t);
        };
        return TVector4{one(a.x, b.x), one(a.y, b.y), one(a.z, b.z), one(a.w, b.w)};
    };
    return {blend(q1.Real, q2.Real), blend(q1.Dual, q2.Dual)};
}
