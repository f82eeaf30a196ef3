/*
 * Converts between packed integer colours and float vectors and mixes colours. The arithmetic runs
 * in long double and is narrowed to float at the end; the way back to bytes goes through
 * ColorByte, which bounds its input first.
 */
#include "engine/color_helpers.h"

#include "engine/records.h"

#include <algorithm>
#include <cmath>

namespace {

using LD = long double;

// One component of VectorToColor: 0..255.
uint32_t ColorByte(float component) {
    // NaN fails every ordered comparison, so without its own test it would reach the integer cast,
    // which is undefined for it.
    if (std::isnan(component) || component < 0.000001f)
        return 0;
    const LD scaled = LD(component) * 255.0L;
    if (scaled >= 255.0L)
        return 255;
    // 0.5 gives 127.5, which rounds to the even 128.
    return static_cast<uint32_t>(RoundHalfEven(scaled));
}

// t is not clamped: a = 0.25, b = 0.5, t = 2 gives -0.25 + 1 = 0.75.
float Mix(float a, float b, float t) {
    return static_cast<float>((1.0L - t) * a + LD(t) * b);
}

} // namespace

TVector3 UnpackRGB565(uint32_t value) {
    // Bits above 15 are masked off; 0xF800 gives (1, 0, 0).
    return TVector3{static_cast<float>(LD((value >> 11) & 31) / 31.0L),
                    static_cast<float>(LD((value >> 5) & 63) / 63.0L),
                    static_cast<float>(LD(value & 31) / 31.0L)};
}

TVector4 ColorToVector(uint32_t color) {
    return TVector4{static_cast<float>(LD((color >> 16) & 0xFF) / 255.0L),
                    static_cast<float>(LD((color >> 8) & 0xFF) / 255.0L),
                    static_cast<float>(LD(color & 0xFF) / 255.0L), 1.0f};
}

uint32_t VectorToColor(const TVector4& color) {
    return (ColorByte(color.x) << 16) | (ColorByte(color.y) << 8) | ColorByte(color.z);
}

TVector4 LerpColor(const TVector4& a, const TVector4& b, float t) {
    return TVector4{Mix(a.x, b.x, t), Mix(a.y, b.y, t), Mix(a.z, b.z, t), 1.0f};
}

TVector4 BlendColorByLightness(const TVector4& a, const TVector4& b, float t) {
    const LD largest = std::max({a.x, a.y, a.z});
    const LD smallest = std::min({a.x, a.y, a.z});
    // For a = (1, 0.5, 0) this is 0.5, so b = (0.8, 0.4, 0.2) is dimmed to (0.4, 0.2, 0.1) before
    // mixing.
    const LD lightness = (largest + smallest) / 2.0L;
    const TVector4 lit{static_cast<float>(b.x * lightness), static_cast<float>(b.y * lightness),
                       static_cast<float>(b.z * lightness), b.w};
    return LerpColor(a, lit, t);
}

TVector4 NormalizeColor(const TVector4& color) {
    const float largest = std::max({color.x, color.y, color.z});
    if (largest == 0.0f || std::isnan(largest))
        return color;
    return TVector4{static_cast<float>(LD(color.x) / largest), static_cast<float>(LD(color.y) / largest),
                    static_cast<float>(LD(color.z) / largest), color.w};
}
