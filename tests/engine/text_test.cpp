/*
 * Pins down the engine's own text conversions, whose results differ from those of the C library on
 * odd input such as stray letters, misplaced signs and overflow. Tables pair an input with the
 * output that data files depend on, so a changed row means that files would be read or written
 * differently. Positions in these helpers count from 1. The functions work on their arguments,
 * except that upper and lower case of byte text follows the active code page.
 */
#include "engine/text.h"
#include "platform/win32/code_page.h"

#include <gtest/gtest.h>

namespace {

struct IntCase {
    const char* text;
    int32_t expected;
};

TEST(TextToInt, DigitRules) {
    // Characters that are not digits are skipped, and a minus counts only in front: "1-2" gives
    // 12. Overflow keeps the low 32 bits, so 2147483648 becomes INT32_MIN and twenty nines, 10^20
    // - 1, leave 1661992959.
    const IntCase cases[] = {
        {"12a3", 123},
        {" -5", -5},
        {"1-2", 12},
        {"", 0},
        {"4294967297", 1}, // 2^32 + 1: low 32 bits
        {"2147483648", INT32_MIN},
        {"-0", 0},
        {"\t42\r\n", 42},
        {"abc", 0},
        {"99999999999999999999", 1661992959},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextToInt(c.text), c.expected) << '"' << c.text << '"';
}

struct FloatCase {
    const char* text;
    float expected;
};

TEST(TextToFloat, StepOrderInSinglePrecision) {
    // Comma and point both start the fraction. The character after "e" is taken as the sign
    // whatever it is, so "2.5e1" has no exponent digits left and stays 2.5. A minus at the end
    // still makes the number negative.
    const FloatCase cases[] = {
        {"1,5", 1.5f},
        {"-0.25", -0.25f},
        {"2.5e-1", 0.25f},
        {"2.5e1", 2.5f}, // the 1 is read as the
                         // sign
        {"1.", 1.0f},
        {"abc", 0.0f},
        {"", 0.0f},
        {"3e+2", 300.0f},
        {"1.5-", -1.5f},
        {"0.1", 0.1f},
        {" 12.75 ", 12.75f},
        {"5e+-2", 0.05f},  // the digits after the sign read as -2
        {"5e--2", 500.0f}, // a "-" sign takes the reciprocal of 10^-2
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(TextToFloat(c.text), c.expected) << '"' << c.text << '"';
    // The fraction is summed from the last digit backwards in floats, not parsed by the C library.
    float frac = 0.0f;
    // Repeats the reader's own steps: 3, then 3 / 10 + 3, and so on. The digits are equal, so
    // their direction does not matter here.
    for (char d : std::string("3333333"))
        frac = frac / 10.0f + static_cast<float>(d - '0');
    // Compared exactly, since the tolerance of EXPECT_FLOAT_EQ would hide a different order of
    // rounding.
    EXPECT_EQ(TextToFloat("0.3333333"), frac / 10.0f);
}

TEST(TextToBool, FirstLetterDecides) {
    EXPECT_TRUE(TextToBool(" Yes"));
    EXPECT_TRUE(TextToBool("true"));
    EXPECT_TRUE(TextToBool("YES"));
    EXPECT_FALSE(TextToBool("no"));
    // A number is no yes: the first letter after leading blanks has to be a y or a t.
    EXPECT_FALSE(TextToBool("1"));
    EXPECT_FALSE(TextToBool(""));
}

struct FloatTextCase {
    float value;
    // -1 asks for as many decimals as the value needs: 1.25 gives "1.25" and 3 gives "3".
    int decimals;
    const char* expected;
};

TEST(FloatToText, RoundingAndDecimals) {
    // Zero is written "0" whatever the decimals and loses its minus sign. Asking for 0 decimals
    // still writes one, so 2.4 becomes "2.0". Exact halves go to the even digit: 0.125 to 0.12,
    // but 0.375 to 0.38.
    const FloatTextCase cases[] = {
        {2.999f, 2, "3.00"}, {1.25f, -1, "1.25"}, {3.0f, -1, "3"},     {0.0f, 3, "0"},
        {-1.5f, 1, "-1.5"},  {2.4f, 0, "2.0"},    {0.125f, 2, "0.12"}, // half to even
        {0.375f, 2, "0.38"}, {2.5f, 0, "2.0"},    {-0.0f, 2, "0"},     {100.0f, 1, "100.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToText(c.value, c.decimals), c.expected) << c.value << " / " << c.decimals;
}

TEST(IntToText, SignAndPadding) {
    EXPECT_EQ(IntToText(0, true), "+0");
    EXPECT_EQ(IntToText(0, false), "0");
    EXPECT_EQ(IntToText(-12, true), "-12");
    // The magnitude of this value does not fit a positive int64_t, so negating it first would
    // overflow.
    EXPECT_EQ(IntToText(INT64_MIN, false), "-9223372036854775808");
    EXPECT_EQ(IntToTextZero(7, 3), "007");
    // The width is a minimum; longer numbers are not cut.
    EXPECT_EQ(IntToTextZero(1234, 3), "1234");
    EXPECT_EQ(BoolToText(true), "Yes");
    EXPECT_EQ(BoolToText(false), "No");
}

TEST(Splitters, SeparatorsAndEmptyTokens) {
    // A run of separators counts as one, so "2::3" gives no empty item between the numbers.
    EXPECT_EQ(SplitToInts("1 2::3\t"), (TIntArray{1, 2, 3}));
    EXPECT_EQ(SplitToStrings("  a:b\r\nc  "), (TStringArray{"a", "b", "c"}));
    EXPECT_EQ(SplitToSingles("0.5 -2"), (TSingleArray{0.5f, -2.0f}));
    EXPECT_TRUE(SplitToStrings(" \t: ").empty());
}

TEST(TextHelpers, FieldsQuotesAndTrims) {
    EXPECT_EQ(GetDelimitedField("a,b,c", 2, ','), "b");
    EXPECT_EQ(GetDelimitedField("a,b,c", 4, ','), "");
    // Field 0 gives the first field, and a number past the end gives an empty text.
    EXPECT_EQ(GetDelimitedField("a,b,c", 0, ','), "a");
    EXPECT_EQ(GetDelimitedField("a,b,", 3, ','), "");
    EXPECT_EQ(GetDelimitedField("a,,c", 2, ','), "");
    EXPECT_EQ(GetDelimitedField("a,,c", 3, ','), "c");
    // A lone quote is first and last character at once and must be removed just once. Either end
    // is stripped by itself, as "ab\"" shows.
    EXPECT_EQ(StripQuotes("\""), "");
    EXPECT_EQ(StripQuotes("\"ab\""), "ab");
    EXPECT_EQ(StripQuotes("ab\""), "ab");
    // Control characters are trimmed like blanks, at the ends but not inside.
    EXPECT_EQ(TrimText("\x01 a b \x1f"), "a b");
    EXPECT_EQ(TrimWide(u" \tx "), u"x");
    // Six characters from the third are "  cd  ", which are then trimmed.
    EXPECT_EQ(CopyTrimmed("ab  cd  ef", 3, 6), "cd");
    EXPECT_EQ(CopyTrimmed("abc", 5, 2), "");
}

TEST(TextHelpers, ReplaceAll) {
    // Inserted text is not searched again; otherwise replacing "a" by "aa" would never end.
    EXPECT_EQ(ReplaceAllText("aXa", "a", "aa"), "aaXaa");
    EXPECT_EQ(ReplaceAllText("a-b-c", "-", ""), "abc");
    EXPECT_EQ(ReplaceAllText("abc", "", "x"), "abc");
    EXPECT_EQ(ReplaceAllText("abc", "b", "b"), "abc");
    EXPECT_EQ(ReplaceAllWide(u"aXa", u"a", u"aa"), u"aaXaa");
}

TEST(TextHelpers, WideEditing) {
    EXPECT_EQ(DeleteWide(u"abcd", 2, 2), u"ad");
    // A start outside the text, 5 or 0 here, changes nothing, while a count that runs too far is
    // cut at the end.
    EXPECT_EQ(DeleteWide(u"abcd", 5, 1), u"abcd");
    EXPECT_EQ(DeleteWide(u"abcd", 0, 1), u"abcd");
    EXPECT_EQ(DeleteWide(u"abcd", 3, 10), u"ab");
    EXPECT_EQ(InsertWide(u"XY", u"abc", 2), u"aXYbc");
    EXPECT_EQ(InsertWide(u"XY", u"abc", 9), u"abcXY");
    EXPECT_EQ(InsertWide(u"", u"abc", 1), u"abc");
}

TEST(TextHelpers, CompareTexts) {
    EXPECT_EQ(CompareTexts("abc", "abc"), 0);
    EXPECT_EQ(CompareTexts("abd", "abc"), 1);
    // When one text begins the other, the result is the difference in length, 2 - 4 = -2, so
    // callers should test the sign and not compare with -1.
    EXPECT_EQ(CompareTexts("ab", "abcd"), -2);
    EXPECT_GT(CompareTexts("\xE0", "a"), 0); // bytes compare unsigned
    EXPECT_EQ(PCharLen("four"), 4);
    EXPECT_EQ(PCharLen(nullptr), 0);
}

TEST(CaseMapping, FollowsTheActiveCodePage) {
    // The same byte maps differently by page: \xFF becomes \xDF in 1251 but \x9F in 1252.
    win32::SetCodePage(1251);
    EXPECT_EQ(UpperCaseText("abc\xE0\xFF\xB8"), "ABC\xC0\xDF\xA8"); // а я ё
    EXPECT_EQ(LowerCaseText("\xC0\xA8"), "\xE0\xB8");
    win32::SetCodePage(1252);
    EXPECT_EQ(UpperCaseText("abc\xE0\xFF\x9A"), "ABC\xC0\x9F\x8A"); // à ÿ š
    EXPECT_EQ(LowerCaseText("\xC0\xD7"), "\xE0\xD7");               // × has no case
    // Page 1252 has no Б, yet it is lowered: wide text does not pass through the code page.
    EXPECT_EQ(LowerCaseWide(u"ÀБZ"), u"àбz");
}

TEST(Crc32, StandardCheckValue) {
    // The caller supplies the starting value and the final inversion; UpdateCRC32 just folds in
    // one byte.
    uint32_t crc = 0xFFFFFFFFu;
    for (char c : std::string("123456789"))
        crc = UpdateCRC32(static_cast<uint8_t>(c), crc);
    EXPECT_EQ(crc ^ 0xFFFFFFFFu, 0xCBF43926u);
}

} // namespace
