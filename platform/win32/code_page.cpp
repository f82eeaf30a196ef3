/*
 * Converts text between code page bytes, UTF-16 and UTF-8, and changes the case of single
 * characters. PageToWide is the base for the pages: WideToPage searches it backwards, and the byte
 * case tables are built by going to UTF-16, changing case there and coming back. The selected page
 * is shared by the whole process and read by the byte functions at call time, so a change of page
 * affects later calls but not text converted earlier. UTF-8 conversion does not depend on the
 * page, except in NarrowToUtf8, which falls back to it.
 */
#include "platform/win32/code_page.h"

#include <array>
#include <atomic>

namespace win32 {
namespace {

// Upper halves (0x80..0xFF) of the two pages as UTF-16 units. Bytes a page leaves undefined map to
// the C1 control of the same number, as the system's conversion does.
constexpr std::array<char16_t, 128> kPage1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152,
    0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0,
    0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD,
    0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA,
    0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4,
    0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF};

// Covers 0x80..0xBF only. The bytes from 0xC0 up follow U+0410..U+044F in order, so PageToWide
// computes them.
constexpr std::array<char16_t, 64> kPage1251Low = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// Atomic, so one thread may select a page while others convert. Holds 1251 or 1252 and nothing
// else.
std::atomic<int> activePage{1252};

// Both pages share ASCII below 0x80. On 1251, byte 0xE0 gives 0x0410 + 0x20 = U+0430. Any page
// number other than 1251 reads the 1252 table.
char16_t PageToWide(int page, unsigned char c) {
    if (c < 0x80)
        return c;
    if (page == 1251)
        return c < 0xC0 ? kPage1251Low[c - 0x80] : static_cast<char16_t>(0x0410 + (c - 0xC0));
    return kPage1252[c - 0x80];
}

// Reverse lookup; 0 means the page has no byte for the unit.
unsigned char WideToPage(int page, char16_t w) {
    if (w < 0x80)
        return static_cast<unsigned char>(w);
    // The inverse of the computed range in PageToWide; it spares the search for the common
    // Cyrillic letters.
    if (page == 1251 && w >= 0x0410 && w <= 0x044F)
        return static_cast<unsigned char>(0xC0 + (w - 0x0410));
    for (int c = 0x80; c < 0x100; ++c)
        if (PageToWide(page, static_cast<unsigned char>(c)) == w)
            return static_cast<unsigned char>(c);
    return 0;
}

struct CaseTables {
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> lower{};
};

// On page 1252, byte 0xFF is U+00FF, its capital is U+0178, and that is byte 0x9F. A result of 0
// keeps the original byte, which also leaves byte 0 as it is.
CaseTables BuildCaseTables(int page) {
    CaseTables t;
    for (int c = 0; c < 256; ++c) {
        auto b = static_cast<unsigned char>(c);
        char16_t w = PageToWide(page, b);
        unsigned char up = WideToPage(page, UpperWideChar(w));
        unsigned char low = WideToPage(page, LowerWideChar(w));
        t.upper[c] = up != 0 ? up : b;
        t.lower[c] = low != 0 ? low : b;
    }
    return t;
}

// Both tables are built once, at the first call, and do not change afterwards. Selecting a page
// only picks between them.
const CaseTables& Tables(int page) {
    static const CaseTables t1251 = BuildCaseTables(1251);
    static const CaseTables t1252 = BuildCaseTables(1252);
    return page == 1251 ? t1251 : t1252;
}

} // namespace

void SetCodePage(int codePage) {
    activePage = codePage == 1251 ? 1251 : 1252;
}
int ActiveCodePage() {
    return activePage;
}
void ResetCodePage() {
    activePage = 1252;
}

char16_t LowerWideChar(char16_t c) {
    if (c >= u'A' && c <= u'Z')
        return c + 32;
    if (c < 0xC0)
        return c;
    // Latin-1 and Greek capitals lie 32 below their small letters. The multiplication sign U+00D7
    // and the unassigned U+03A2 fall inside the ranges but have no pair.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3A9 && c != 0x3A2))
        return c + 32;
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x100 && c <= 0x17F) {
        // Here a capital and its small letter are neighbours, but the capital is even in some
        // stretches and odd in others: U+0160 goes to U+0161, U+017D to U+017E. U+0138, U+0149 and
        // U+017F belong to neither stretch and stay.
        bool evenUpper = (c < 0x138) || (c >= 0x14A && c < 0x178);
        bool oddUpper = (c >= 0x139 && c < 0x149) || (c >= 0x179 && c < 0x17F);
        if (c == 0x130 || c == 0x131)
            return c;
        if (evenUpper && c % 2 == 0)
            return c + 1;
        if (oddUpper && c % 2 == 1)
            return c + 1;
        return c;
    }
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    // These letters lie 80 from their small forms: U+0401 gives U+0451.
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    if (((c >= 0x460 && c <= 0x481) || (c >= 0x490 && c <= 0x4BF)) && c % 2 == 0)
        return c + 1;
    return c;
}

// Mirrors LowerWideChar range by range, so a change to one side belongs in the other too. The
// sharp s, U+00DF, stays because it has no single capital in these ranges.
char16_t UpperWideChar(char16_t c) {
    if (c >= u'a' && c <= u'z')
        return c - 32;
    if (c < 0xE0)
        return c;
    // Leaves out the division sign U+00F7 and the final sigma U+03C2, whose value minus 32 is the
    // unassigned U+03A2.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2))
        return c - 32;
    if (c == 0xFF)
        return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x130 || c == 0x131)
            return c;
        bool evenUpperPair = (c < 0x138) || (c >= 0x14A && c < 0x178);
        bool oddUpperPair = (c >= 0x139 && c < 0x149) || (c >= 0x179 && c < 0x17F);
        if (evenUpperPair && c % 2 == 1)
            return c - 1;
        if (oddUpperPair && c % 2 == 0)
            return c - 1;
        return c;
    }
    if (c >= 0x430 && c <= 0x44F)
        return c - 32;
    if (c >= 0x450 && c <= 0x45F)
        return c - 80;
    if (((c >= 0x460 && c <= 0x481) || (c >= 0x490 && c <= 0x4BF)) && c % 2 == 1)
        return c - 1;
    return c;
}

unsigned char UpperChar(unsigned char c) {
    return Tables(activePage).upper[c];
}
unsigned char LowerChar(unsigned char c) {
    return Tables(activePage).lower[c];
}

char16_t CodePageCharToWide(unsigned char c) {
    return PageToWide(activePage, c);
}

unsigned char WideCharToCodePage(char16_t c) {
    // WideToPage returns 0 for a missing unit too, so without this test a null unit would turn
    // into '?'.
    if (c == 0)
        return 0;
    unsigned char b = WideToPage(activePage, c);
    return b != 0 ? b : static_cast<unsigned char>('?');
}

std::u16string CodePageToWide(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    // Read once, so the whole string is converted with one page even if another thread selects a
    // different one meanwhile.
    int page = activePage;
    for (char ch : text)
        out.push_back(PageToWide(page, static_cast<unsigned char>(ch)));
    return out;
}

std::string WideToCodePage(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t w : text)
        out.push_back(static_cast<char>(WideCharToCodePage(w)));
    return out;
}

std::u16string Utf8ToWide(std::string_view text) {
    std::u16string out;
    // Enough in every case: no sequence yields more units than it has bytes.
    out.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    while (i < n) {
        unsigned char b = byte(i);
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        size_t need = 0;
        // Smallest code point that needs this sequence length. The bytes C0 80 decode to 0, below
        // 0x80, and are refused as overlong.
        uint32_t minimum = 0;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            need = 1;
            cp = b & 0x1F;
            minimum = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            need = 2;
            cp = b & 0x0F;
            minimum = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            need = 3;
            cp = b & 0x07;
            minimum = 0x10000;
        } else {
            cp = 0xFFFD;
        }
        if (need > 0) {
            bool ok = i + need < n;
            if (ok) {
                for (size_t k = 1; k <= need; ++k) {
                    if ((byte(i + k) & 0xC0) != 0x80) {
                        ok = false;
                        break;
                    }
                    // Each following byte adds six bits: E2 82 AC grows from 0x2 to 0x82 to
                    // 0x20AC.
                    cp = (cp << 6) | (byte(i + k) & 0x3F);
                }
            }
            if (ok && cp >= minimum && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
                len = need + 1;
            } else {
                // Only the lead byte is consumed, so the bytes after it are examined afresh. E2 82
                // 41 gives U+FFFD twice and then 'A', and the letter is not lost.
                cp = 0xFFFD;
                len = 1;
            }
        }
        if (cp >= 0x10000) {
            // Code points past U+FFFF take two units: 0x1F600 leaves 0xF600, which splits into
            // D83D and DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

std::string WideToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Joins the two halves, and the extra step of i skips the low one. A high half at the
            // very end of the text fails the bounds test above and becomes U+FFFD.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::string NarrowToUtf8(std::string_view text) {
    // Valid UTF-8 survives the round trip unchanged, while a malformed byte comes back as U+FFFD
    // and differs. A lone E9 on page 1252 therefore takes the second path and becomes C3 A9. Page
    // text whose bytes happen to form valid UTF-8 is kept as UTF-8.
    if (WideToUtf8(Utf8ToWide(text)) == text)
        return std::string(text);
    return WideToUtf8(CodePageToWide(text));
}

} // namespace win32
