// Colour conversions between packed colours and colour vectors. A colour vector is a TVector4 of four
// floats: x red, y green, z blue, w alpha, each 0 to 1. Pure functions, safe on any thread.
#pragma once

#include "engine/math_vector.h"

#include <cstdint>

// The 16-bit 5-6-5 value as red, green and blue fractions (5 bits red at the top, 6 green, 5 blue).
TVector3 UnpackRGB565(uint32_t value);
// x = byte 2, y = byte 1, z = byte 0 of the colour, each / 255; w = 1.
TVector4 ColorToVector(uint32_t color);
// The inverse of ColorToVector: x into byte 2, y into byte 1, z into byte 0. A component below
// 0.000001 (or not a number) gives 0; others are scaled by 255, rounded to nearest (halves to even) and
// kept at most 255. Alpha is not stored.
uint32_t VectorToColor(const TVector4& color);
// (1 - t) a + t b for red, green and blue; alpha 1.
TVector4 LerpColor(const TVector4& a, const TVector4& b, float t);
// LerpColor (a, b x L, t) where L, the lightness of a, is (largest + smallest of a's components) / 2.
TVector4 BlendColorByLightness(const TVector4& a, const TVector4& b, float t);
// Red, green and blue divided by the largest of them; alpha unchanged. A colour whose largest
// component is 0 (all-zero among them) is returned unchanged.
TVector4 NormalizeColor(const TVector4& color);
