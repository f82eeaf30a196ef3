/*
 * Edits and merges render-state records with plain bit operations, keeping value bits inside the
 * record's mask.
 */
#include "render/render_state.h"

namespace {

// Masks of the fields that take a small number, and the shift that puts it into place.
struct NumberField {
    uint64_t Mask;
    int Shift;
};

constexpr NumberField NumberFields[] = {
    {0x10, 4},
    {0x20, 5},
    {0x300, 8},
    {0xC00, 10},
    {0x3000, 12},
    {0xC000, 14},
    {0x30000, 16},
    {0xC0000, 18},
    {0x300000, 20},
    {0xC00000, 22},
    {0x1000000, 24},
    {0x30000000, 28},
    {0xC0000000, 30},
    {0x3ull << 32, 32},
    {0xCull << 32, 34},
    {0x30ull << 32, 36},
    {0xC0ull << 32, 38},
    {0x300ull << 32, 40},
    {0xC00ull << 32, 42},
    {0x3000ull << 32, 44},
    {0xC000ull << 32, 46},
};

} // namespace

void SetStateBits(TRenderState& state, StateMask mask, StateValue value) {
    uint64_t m = mask.Bits;
    uint64_t v = value.Bits;
    if (v == UndefineState.Bits) {
        state.Mask &= ~m;
        state.Value &= ~m;
        return;
    }
    // Only a mask equal to one table entry shifts the value: mask 0x300 with 2 stores 0x200, while
    // the joined mask 0x30 needs its bits already in place.
    for (const NumberField& field : NumberFields) {
        if (m == field.Mask) {
            v <<= field.Shift;
            break;
        }
    }
    v &= m;
    state.Mask |= m;
    state.Value = (state.Value & ~m) | v;
}

TRenderState OverlayRenderState(const TRenderState& a, const TRenderState& b) {
    // b.Value needs no masking, since a record holds no value bits outside its mask.
    return TRenderState{a.Mask | b.Mask, (a.Value & ~b.Mask) | b.Value};
}
