/*
 * Exercises fixed-size wide strings, a bounds-checked table, conversion between wide and narrow
 * text, and rounding to 64-bit integers. The code-page and rounding tests change process or thread
 * state first, because the calls they check read it implicitly. Rounding is compared with a slower
 * reference built on the standard library, which must leave the caller's rounding mode as it found
 * it.
 */
#include "engine/records.h"
#include "engine/text.h"
#include "platform/win32/code_page.h"
#include "tests/support/halt_catcher.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

namespace {

TEST(WideShortString, CutsToCapacityAndKeepsItsLength) {
    WideShortString<4> s(u"abcdef");
    EXPECT_EQ(s.Length, 4);
    EXPECT_EQ(s.Str(), u"abcd");
    s = u"x";
    EXPECT_EQ(s.Str(), u"x");
    // The shorter text must also clear what the longer one left behind: slot 1 held 'b' before
    // this assignment.
    EXPECT_EQ(s.Chars[1], u'\0');
    // Twenty two-byte units take 40 bytes, which leaves 2 for the length.
    static_assert(sizeof(WideShortString<20>) == 42);
}

TEST(CheckedTable, IndicesOutsideTheBoundsHaltOrFindNothing) {
    CheckedTable<int32_t, -2, 3> table;
    table[-2] = 5;
    table[3] = 7;
    EXPECT_EQ(*table.Find(-2), 5);
    EXPECT_EQ(*table.Find(3), 7);
    EXPECT_EQ(table.Find(4), nullptr);
    EXPECT_EQ(table.Find(-3), nullptr);
    // Find answers a bad index with null, while the subscript operator halts with a message that
    // names the index and both bounds.
    EXPECT_HALT(table[4] = 1, "Table index 4 outside -2..3 -> INVALID INDEX!");
}

TEST(CodePageText, WideAndNarrowRoundTripInTheActivePage) {
    win32::SetCodePage(1251);
    std::u16string cyrillic = u"\u0420\u044b\u0446\u0430\u0440\u044c";
    EXPECT_EQ(NarrowToWide(WideToNarrow(cyrillic)), cyrillic);
    EXPECT_EQ(WideToNarrow(u"\u00e9"), "?") << "a letter the page lacks";
    win32::SetCodePage(1252);
    EXPECT_EQ(WideToNarrow(u"\u00e9"), "\xe9");
}

} // namespace

TEST(RoundToInt64, NearestWithHalvesToEvenUnderEveryRoundingMode) {
    // The reference: the nearest integer under round-to-nearest, saturated, NaN as 0.
    const auto reference = [](long double v) -> int64_t {
        // NaN has to go first: it fails both range comparisons below and would reach the cast,
        // which is undefined for it.
        if (std::isnan(v))
            return 0;
        // nearbyint obeys the current mode, so it is switched to nearest for one call and then put
        // back for the loop that set it.
        const int previous = std::fegetround();
        std::fesetround(FE_TONEAREST);
        const long double r = std::nearbyint(v);
        std::fesetround(previous);
        // Saturating before the cast keeps out-of-range values and infinities away from an
        // undefined conversion.
        if (r >= 9.2233720368547758e18L)
            return INT64_MAX;
        if (r <= -9.2233720368547758e18L)
            return INT64_MIN;
        return static_cast<int64_t>(r);
    };
    // The closest neighbours of one half: the lower must give 0, 0.5 itself the even 0, and the
    // upper 1.
    const long double below = std::nextafter(0.5L, 0.0L);
    const long double above = std::nextafter(0.5L, 1.0L);
    const long double cases[] = {0.0L,
                                 -0.0L,
                                 0.5L,
                                 -0.5L,
                                 1.5L,
                                 -1.5L,
                                 2.5L,
                                 -2.5L,
                                 below,
                                 -below,
                                 above,
                                 -above,
                                 2.4999L,
                                 -3.5001L,
                                 1e-30L,
                                 -1e-30L,
                                 123456789.5L,
                                 -123456788.5L,
                                 0x1p62L - 0.5L,
                                 -(0x1p62L - 1.5L),
                                 0x1p62L,
                                 -0x1p62L,
                                 0x1p62L + 1,
                                 0x1p63L - 0.5L,
                                 -0x1p63L,
                                 0x1p63L,
                                 1e30L,
                                 -1e30L,
                                 std::numeric_limits<long double>::infinity(),
                                 -std::numeric_limits<long double>::infinity(),
                                 std::numeric_limits<long double>::quiet_NaN()};
    for (const int mode : {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        for (const long double v : cases)
            EXPECT_EQ(RoundToInt64(v), reference(v)) << static_cast<double>(v) << " in mode " << mode;
        // Thirds, tenths and quarters over a wide band: every fraction on both sides of the halves.
        for (int64_t n = -4000; n <= 4000; ++n)
            for (const long double d : {3.0L, 4.0L, 10.0L, 10000.0L})
                ASSERT_EQ(RoundToInt64(n * 1234567.0L / d), reference(n * 1234567.0L / d))
                    << n << " " << mode;
    }
    // The mode outlives the test, so later tests on this thread would otherwise round toward zero.
    std::fesetround(FE_TONEAREST);
}
