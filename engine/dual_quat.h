// Math: dual quaternions, with which the scene meshes blend skinned bone transforms. Pure functions in
// extended precision, thread-safe.
#pragma once

#include "engine/math_matrix.h"
#include "engine/math_vector.h"

// Real part r: the rotation quaternion (x, y, z, w with w the scalar). Dual part d = 1/2 (t, 0) r for
// the translation t.
struct TDualQuat {
    TVector4 Real;
    TVector4 Dual;
};
static_assert(sizeof(TDualQuat) == 32);

// The dual quaternion of a rigid (rotation and translation) matrix.
TDualQuat MatToDualQuat(const TMatrix4& m);
// The matrix of a dual quaternion; no normalisation.
TMatrix4 DualQuatToMat(const TDualQuat& q);
// Linear blend toward q2, or toward -q2 when the real parts point apart, so that the blend takes the
// shorter arc. The result is not normalised.
TDualQuat DualQuatBlend(const TDualQuat& q1, const TDualQuat& q2, float t);
