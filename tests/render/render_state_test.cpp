/*
 * Checks how a render state record stores fields as a pair of 64-bit words, where Mask tells which
 * bits are defined and Value holds their contents. A table of cases runs SetStateBits on a fresh
 * record and compares both words. The later tests make several calls on one record, since a field
 * set or undefined there must leave its neighbours alone, and then merge two records with
 * OverlayRenderState.
 */
#include "render/render_state.h"

#include <gtest/gtest.h>

namespace {

struct StateBitsCase {
    const char* Name;
    uint64_t Mask;
    uint64_t Value;
    uint64_t StoredMask;
    uint64_t StoredValue;
};

// Some masks take a plain number that is shifted up to the lowest mask bit: 2 under 0x300 becomes
// 0x200. Others take the value in place, as 0x4 under 0xC. Overlap with the mask does not prevent
// the shift: 0x200 under 0x300 moves to 0x20000 and is cut to 0.
const StateBitsCase StateBitsCases[] = {
    {"AnisotropicStage0IsShifted", 0x300, 2, 0x300, 0x200},
    {"AlphaBlendingTakenInPlace", 0xE000000, 0x2000000, 0xE000000, 0x2000000},
    {"PreShiftedNumberIsShiftedAgainAndCut", 0x300, 0x200, 0x300, 0},
    {"DepthWriteNumber", 0x10, 1, 0x10, 0x10},
    {"DestBlendNumber", 0xC0000000, 2, 0xC0000000, 0x80000000},
    {"HighHalfStage8Filter", 0x3ull << 32, 1, 0x3ull << 32, 1ull << 32},
    {"HighHalfStage15Filter", 0xC000ull << 32, 3, 0xC000ull << 32, 0xC000ull << 32},
    {"CullInPlace", 0xC, 0x4, 0xC, 0x4},
    {"SeveralFieldsTakeValueUnshifted", 0x30, 0x30, 0x30, 0x30},
    {"ValueOutsideMaskIsCut", 0x80, 0xFFC0, 0x80, 0x80},
};

// GoogleTest finds this overload by argument type, so a failing case prints its name instead of a
// dump of its bytes.
void PrintTo(const StateBitsCase& c, std::ostream* os) {
    *os << c.Name;
}

class SetStateBitsTable : public testing::TestWithParam<StateBitsCase> {};

TEST_P(SetStateBitsTable, StoresShiftedAndMaskedValue) {
    const StateBitsCase& c = GetParam();
    TRenderState state;
    SetStateBits(state, StateMask{c.Mask}, StateValue{c.Value});
    EXPECT_EQ(state.Mask, c.StoredMask);
    EXPECT_EQ(state.Value, c.StoredValue);
}

// The names become part of the test names, so each must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SetStateBitsTable, testing::ValuesIn(StateBitsCases),
                         [](const testing::TestParamInfo<StateBitsCase>& p) {
                             return std::string(p.param.Name);
                         });

TEST(RenderStateBits, RedefiningFieldKeepsOthers) {
    TRenderState state;
    SetStateBits(state, StateMask{0xC}, StateValue{0x8});
    SetStateBits(state, StateMask{0x300}, StateValue{1});
    SetStateBits(state, StateMask{0xC}, StateValue{0x4});
    EXPECT_EQ(state.Mask, 0x30Cu);
    // The second write to 0xC replaces 0x8 with 0x4 instead of combining them to 0xC; the 1
    // shifted to 0x100 stays.
    EXPECT_EQ(state.Value, 0x104u);
}

TEST(RenderStateBits, UndefineRemovesFieldsAndOverlayKeepsTheOtherRecords) {
    TRenderState base;
    SetStateBits(base, StateMask{0xC}, StateValue{0x8});
    SetStateBits(base, StateMask{0x10}, StateValue{1});

    TRenderState top;
    SetStateBits(top, StateMask{0xC}, StateValue{0x4});
    SetStateBits(top, StateMask{0x10}, StateValue{0});
    // Undefining clears the mask bits too. Writing zero, as done for 0x10, keeps the field
    // defined, and that lets it override the base.
    SetStateBits(top, StateMask{0xC}, UndefineState);
    EXPECT_EQ(top.Mask, 0x10u);
    EXPECT_EQ(top.Value, 0u);

    TRenderState merged = OverlayRenderState(base, top);
    EXPECT_EQ(merged.Mask, 0x1Cu);
    // Base holds 0x18. Top defines only 0x10, as zero, so that bit is cleared and 0x8 remains.
    EXPECT_EQ(merged.Value, 0x8u) << "culling from base, depth write off from top";
}

TEST(RenderStateBits, EmptyOverlayChangesNothing) {
    TRenderState base;
    SetStateBits(base, StateMask{0xE000000}, StateValue{0xA000000});
    EXPECT_EQ(OverlayRenderState(base, TRenderState{}), base);
    EXPECT_EQ(OverlayRenderState(TRenderState{}, base), base);
}

// A swapped (value, mask) pair must not compile.
static_assert(!std::is_invocable_v<decltype(&SetStateBits), TRenderState&, StateValue, StateMask>);

} // namespace
