// The render-state word: fixed-function device states (culling, depth, alpha, blending, colour writes,
// texture filtering) packed into a record of two 64-bit words. Owners of drawable things keep one
// record each; the render pass merges them and T3D_Render::ApplyRenderState brings the device up to
// the result through its cache.
#pragma once

#include "engine/texture_filter.h"

#include <cstdint>

// Which fields a SetState call touches. Distinct from StateValue so that a swapped pair does not
// compile.
struct StateMask {
    uint64_t Bits = 0;
    constexpr StateMask() = default;
    constexpr explicit StateMask(uint64_t bits) : Bits(bits) {}
    friend constexpr bool operator==(StateMask, StateMask) = default;
};

// The value a SetState call gives those fields: "number" fields take a small number that SetStateBits
// shifts into place, "in place" fields the value already at its bits. UndefineState removes them.
struct StateValue {
    uint64_t Bits = 0;
    constexpr StateValue() = default;
    constexpr explicit StateValue(uint64_t bits) : Bits(bits) {}
    friend constexpr bool operator==(StateValue, StateValue) = default;
};

// A render-state record: Mask says which fields are defined, Value holds them (never bits outside Mask).
struct TRenderState {
    uint64_t Mask = 0;
    uint64_t Value = 0;
    friend constexpr bool operator==(const TRenderState&, const TRenderState&) = default;
};

// Field masks of the word.
namespace RenderStateField {
constexpr uint64_t Cull = 0xC;               // in place: 0 none, $4 CW, $8 CCW, $C nothing set
constexpr uint64_t DepthWrite = 0x10;        // number: 0 off, 1 on
constexpr uint64_t DepthTest = 0x20;         // number: 0 always, 1 less-or-equal
constexpr uint64_t Shading = 0x40;           // in place: 0 flat, $40 Gouraud
constexpr uint64_t Fill = 0x80;              // in place: 0 wireframe, $80 solid
constexpr uint64_t ColorWrite = 0x1000000;   // number: 0 none, 1 all four channels
constexpr uint64_t AlphaMode = 0xE000000;    // in place: mode m shifted left by 25
constexpr uint64_t SourceBlend = 0x30000000; // number: 0 one, 1 zero, 2 source alpha, 3 nothing set
constexpr uint64_t DestBlend = 0xC0000000;   // number: 0 one, 1 zero, 2 inverse source alpha, 3 nothing
constexpr int AlphaModeShift = 25;
// The two-bit texture filter field of sampler stage 0..15 (number: 0 point, 1 linear, 2 anisotropic,
// 3 nothing set).
constexpr int FilterShift(int stage) {
    return stage < 8 ? 8 + 2 * stage : 32 + 2 * (stage - 8);
}
constexpr uint64_t Filter(int stage) {
    return uint64_t{3} << FilterShift(stage);
}
} // namespace RenderStateField

// The modes of the AlphaMode field: opaque; alpha blending; the alpha test passing from 128, from 1 or
// only at 255; alpha to coverage.
enum class TAlphaMode : uint8_t {
    Opaque = 0,
    Blend = 1,
    Test = 2,
    TestAny = 3,
    TestFull = 4,
    Coverage = 5,
};
// The AlphaMode field's value of a mode (in place).
constexpr uint64_t AlphaModeBits(TAlphaMode mode) {
    return uint64_t{static_cast<uint8_t>(mode)} << RenderStateField::AlphaModeShift;
}
static_assert(AlphaModeBits(TAlphaMode::Blend) == 0x2000000 &&
              AlphaModeBits(TAlphaMode::Coverage) == 0xA000000);

// The modes of the Cull field (in place): no culling, or the faces that wind clockwise or counter-clockwise
// culled.
enum class TCullMode : uint8_t {
    None = 0x0,
    Clockwise = 0x4,
    CounterClockwise = 0x8,
};
// The DepthWrite field (a number).
enum class TDepthWrite : uint8_t {
    Off = 0,
    On = 1,
};
// The DepthTest field (a number): every pixel passes, or those at or before the depth already drawn.
enum class TDepthTest : uint8_t {
    Always = 0,
    LessEqual = 1,
};
// The Shading field (in place).
enum class TShadeMode : uint8_t {
    Flat = 0x0,
    Gouraud = 0x40,
};
// The Fill field (in place).
enum class TFillMode : uint8_t {
    Wireframe = 0x0,
    Solid = 0x80,
};
// The ColorWrite field (a number): no channel or all four.
enum class TColorWrite : uint8_t {
    None = 0,
    All = 1,
};
// The SourceBlend field (a number).
enum class TSourceBlend : uint8_t {
    One = 0,
    Zero = 1,
    SourceAlpha = 2,
};
// The DestBlend field (a number).
enum class TDestBlend : uint8_t {
    One = 0,
    Zero = 1,
    InverseSourceAlpha = 2,
};
// The filter fields take the texture filter modes (a number, engine/texture_filter.h).

// The value a SetState call gives a field for its mode: the number of a number field, the bits of an
// in-place one (the alpha modes go through AlphaModeBits).
constexpr uint64_t FieldValue(TCullMode mode) {
    return static_cast<uint8_t>(mode);
}
constexpr uint64_t FieldValue(TDepthWrite mode) {
    return static_cast<uint8_t>(mode);
}
constexpr uint64_t FieldValue(TDepthTest mode) {
    return static_cast<uint8_t>(mode);
}
constexpr uint64_t FieldValue(TShadeMode mode) {
    return static_cast<uint8_t>(mode);
}
constexpr uint64_t FieldValue(TFillMode mode) {
    return static_cast<uint8_t>(mode);
}
constexpr uint64_t FieldValue(TColorWrite mode) {
    return static_cast<uint8_t>(mode);
}
constexpr uint64_t FieldValue(TSourceBlend mode) {
    return static_cast<uint8_t>(mode);
}
constexpr uint64_t FieldValue(TDestBlend mode) {
    return static_cast<uint8_t>(mode);
}
constexpr uint64_t FieldValue(TTextureFilter mode) {
    return static_cast<uint8_t>(mode);
}
static_assert((FieldValue(TCullMode::CounterClockwise) & ~RenderStateField::Cull) == 0 &&
              (FieldValue(TShadeMode::Gouraud) & ~RenderStateField::Shading) == 0 &&
              (FieldValue(TFillMode::Solid) & ~RenderStateField::Fill) == 0);

// The value that removes the fields of a mask from a record.
constexpr StateValue UndefineState{0xFFFFFFFFu};

// Defines, redefines or undefines fields of a record (see StateValue).
void SetStateBits(TRenderState& state, StateMask mask, StateValue value);

// Record b laid over record a: b's fields win, a's other fields stay.
TRenderState OverlayRenderState(const TRenderState& a, const TRenderState& b);
