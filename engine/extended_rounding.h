// Rounding of values that the rules of a file format work out in extended precision, taken from double
// arithmetic where both round alike (the vertex packing of every mesh goes through it).
#pragma once

#include "engine/records.h"

#include <cmath>
#include <cstdint>

// RoundToInt64 of a value that the caller's rule works out in long double, taken from the same value
// worked out in double where both round alike. The caller's double result must lie within 1e-6 of its
// extended one when its magnitude is below 2^30 (a few multiplications or one division of floats): only
// a result that close to a half, a larger one, an infinity or a NaN is worked out again by `extended`,
// which returns the long double value. Halves go to even as in RoundToInt64.
template <typename Extended> int64_t RoundLikeExtended(double approx, Extended extended) {
    if (std::fabs(approx) < 1073741824.0) {
        const double low = std::floor(approx);
        const double fraction = approx - low; // exact: the two lie within one unit of each other
        if (std::fabs(fraction - 0.5) > 1e-4)
            return static_cast<int64_t>(fraction < 0.5 ? low : low + 1.0);
    }
    return RoundToInt64(extended());
}
