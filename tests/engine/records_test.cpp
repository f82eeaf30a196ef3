#include "engine/records.h"
#include "engine/text.h"
#include "platform/win32/code_page.h"
#include "tests/support/halt_catcher.h"

#include <gtest/gtest.h>

namespace {

TEST(WideShortString, CutsToCapacityAndKeepsItsLength) {
    WideShortString<4> s(u"abcdef");
    EXPECT_EQ(s.Length, 4);
    EXPECT_EQ(s.Str(), u"abcd");
    s = u"x";
    EXPECT_EQ(s.Str(), u"x");
    EXPECT_EQ(s.Chars[1], u'\0');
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
