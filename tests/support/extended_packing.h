// The vertex packing of the ten vertex formats worked out wholly in long double, as the formats define it:
// the measure that the renderer's faster packing (ConvertInputVertex) must meet byte for byte.
#pragma once

#include "render/mesh.h"

#include <cstdint>

// PackNormal in long double.
void PackNormalExtended(const TVector3& v, uint8_t& x, uint8_t& y, uint8_t& z);
// ConvertInputVertex in long double: the stride of the format is written (nothing for an unknown format).
void ConvertInputVertexExtended(int32_t format, const T3D_InputVertex& v, uint8_t* out);
