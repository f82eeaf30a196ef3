/*
 * Text helpers for the engine: number conversion, case, trimming, splitting, replacing and a CRC
 * step. The parsers are lenient: they collect digits, skip other characters and report no error,
 * so text without digits reads as zero. The split functions for numbers build on SplitToStrings
 * and hand each token to TextToInt or TextToFloat. Positions and field numbers taken as parameters
 * count from 1.
 */
#include "engine/text.h"

#include "engine/records.h"
#include "platform/win32/code_page.h"

#include <array>
#include <cstdio>

namespace {

// The unsigned type matters: as a signed char, a byte such as 0xE9 would be negative and count as
// blank, and accented letters would be trimmed away.
bool IsBlank(unsigned char c) {
    return c < 33;
}
bool IsSpaceOrControl(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
// The colon separates too, so "1:2 3" gives three tokens.
bool IsTokenSeparator(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ':';
}

// Returns a view into the caller's text, so the text must outlive it. For text that is all blank
// the first loop reaches the end and the result is empty.
template <typename View, typename Pred> View TrimBy(View text, Pred blank) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

template <typename String, typename View> String ReplaceAll(View text, View pattern, View replacement) {
    String result(text);
    // An empty pattern would be found at every position and the loop would never end.
    if (pattern.empty() || pattern == replacement)
        return result;
    size_t pos = 0;
    while (true) {
        size_t found = result.find(pattern, pos);
        if (found == String::npos)
            break;
        result.replace(found, pattern.size(), replacement);
        // The search goes on behind the inserted text, so a replacement that contains the pattern
        // is not replaced again: "a" to "aa" turns "aba" into "aabaa".
        pos = found + replacement.size();
    }
    return result;
}

// Each entry is the effect of one byte value on the checksum, worked out in eight steps from the
// lowest bit up. The table below is constexpr, so it is filled at compile time.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

} // namespace

std::string UpperCaseText(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(win32::UpperChar(static_cast<unsigned char>(c)));
    return out;
}

std::string LowerCaseText(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(win32::LowerChar(static_cast<unsigned char>(c)));
    return out;
}

std::u16string LowerCaseWide(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out)
        c = win32::LowerWideChar(c);
    return out;
}

std::u16string UpperCaseWide(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out)
        c = win32::UpperWideChar(c);
    return out;
}

// Digits are joined across anything between them, so "1,234" gives 1234. Only a minus in first
// place after trimming makes the number negative. Too large a number wraps to its low 32 bits:
// "4294967295" gives -1.
int32_t TextToInt(std::string_view text) {
    std::string_view t = TrimBy(text, [](char c) { return IsBlank(static_cast<unsigned char>(c)); });
    if (t.empty())
        return 0;
    uint64_t value = 0;
    for (char c : t)
        if (IsDigit(c))
            value = value * 10 + static_cast<uint64_t>(c - '0');
    if (t[0] == '-')
        value = 0 - value;
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// Splits off the exponent at a lower-case "e", then reads the whole part and the fraction
// separately. A comma serves as the decimal sign when there is no point, so "12,5" gives 12.5.
float TextToFloat(std::string_view text) {
    std::string_view t = TrimBy(text, [](char c) { return IsBlank(static_cast<unsigned char>(c)); });
    if (t.empty())
        return 0.0f;

    float factor = 1.0f;
    size_t e = t.find('e');
    if (e != std::string_view::npos) {
        bool negative = e + 1 < t.size() && t[e + 1] == '-';
        // The character after "e" is the sign's place and the digits follow it: "1.5e-3" gives n =
        // 3, power 1000 and factor 0.001.
        int32_t n = e + 2 <= t.size() ? TextToInt(t.substr(e + 2)) : 0;
        float power = 1.0f;
        uint32_t count = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
        // The bound on power ends the loop early for a huge exponent, which would otherwise run up
        // to billions of times.
        for (uint32_t i = 0; i < count && power < 3.4e38f; ++i)
            power *= 10.0f;
        // 10 to the power n (n itself may be negative), then its reciprocal for a "-" sign.
        if (n < 0)
            power = 1.0f / power;
        factor = negative ? 1.0f / power : power;
        t = t.substr(0, e);
    }

    size_t sep = t.find('.');
    if (sep == std::string_view::npos)
        sep = t.find(',');
    std::string_view whole = sep == std::string_view::npos ? t : t.substr(0, sep);

    float sum = 0.0f;
    for (char c : whole)
        if (IsDigit(c))
            sum = sum * 10.0f + static_cast<float>(c - '0');

    float fraction = 0.0f;
    if (sep != std::string_view::npos && t.size() - sep >= 2) {
        float frac = 0.0f;
        // Works from the last digit to the first: for ".25" frac is 5, then 0.5 + 2 = 2.5, and the
        // final division by ten gives 0.25.
        for (size_t i = t.size() - 1; i > sep; --i)
            if (IsDigit(t[i]))
                frac = frac / 10.0f + static_cast<float>(t[i] - '0');
        fraction = frac / 10.0f;
    }

    float mantissa = sum + fraction;
    if (t.find('-') != std::string_view::npos)
        mantissa = -mantissa;
    return mantissa * factor;
}

// Only the first letter counts, in either case: "Yes" and "true" are true, while "1" and "on" are
// false. This reads back what BoolToText writes.
bool TextToBool(std::string_view text) {
    std::string t = LowerCaseText(TrimText(text));
    return !t.empty() && (t[0] == 't' || t[0] == 'y');
}

std::string IntToText(int64_t value, bool withPlus) {
    std::string digits = std::to_string(value);
    if (withPlus && value >= 0)
        return "+" + digits;
    return digits;
}

// Zeros fill up to width, so 7 with width 3 gives "007"; a longer number is never cut.
std::string IntToTextZero(int64_t value, int width) {
    std::string text = IntToText(value, false);
    if (width > 0 && text.size() < static_cast<size_t>(width))
        text.insert(0, static_cast<size_t>(width) - text.size(), '0');
    return text;
}

// With decimals = -1 up to eight decimals are written and trailing zeros dropped, so 0.5 gives
// "0.5". A count of 0 or more keeps its zeros. Zero and NaN give a plain "0" whatever the count.
std::string FloatToText(float value, int decimals) {
    if (value == 0.0f || std::isnan(value))
        return "0";
    std::string text;
    long double v = value;
    if (v < 0) {
        text = "-";
        v = -v;
    }
    if (std::isinf(v))
        return text + "INF";
    int count = decimals < 0 ? 8 : decimals;
    // Eighteen digits is the limit because the scaled fraction is printed as a long long, which
    // holds 10^18 but not 10^19.
    if (count > 18)
        count = 18;
    long double scale = 1.0L;
    for (int i = 0; i < count; ++i)
        scale *= 10.0L;
    long double whole = std::trunc(v);
    long double frac = RoundHalfEven((v - whole) * scale);
    // Rounding can fill the fraction up to a whole: 1.999 with two decimals gives frac = 100,
    // which carries over to make "2.00".
    if (frac >= scale) {
        frac = 0;
        whole += 1;
    }
    // The largest float has 39 digits before the point, so 64 characters are enough.
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.0Lf", whole);
    text += buffer;
    // The zero padding keeps the place of small fractions: 1.05 with two decimals has frac = 5 and
    // must print as "05".
    std::snprintf(buffer, sizeof(buffer), "%0*lld", count, static_cast<long long>(frac));
    std::string fracText = buffer;
    if (decimals != -1)
        return text + "." + fracText;
    if (frac == 0)
        return text;
    while (!fracText.empty() && fracText.back() == '0')
        fracText.pop_back();
    return text + "." + fracText;
}

std::string BoolToText(bool value) {
    return value ? "Yes" : "No";
}

int32_t PCharLen(const char* text) {
    if (text == nullptr)
        return 0;
    return static_cast<int32_t>(std::strlen(text));
}

// Orders by byte value, taken as unsigned so that bytes above 127 sort after ASCII. When one text
// is the start of the other, the shorter comes first: "ab" against "abc" gives -1.
int32_t CompareTexts(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        auto ca = static_cast<unsigned char>(a[i]);
        auto cb = static_cast<unsigned char>(b[i]);
        if (ca != cb)
            return static_cast<int32_t>(ca) - static_cast<int32_t>(cb);
    }
    return static_cast<int32_t>(a.size()) - static_cast<int32_t>(b.size());
}

// A run of separators counts as one, and those at the ends are skipped, so no token is empty.
TStringArray SplitToStrings(std::string_view text) {
    TStringArray out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsTokenSeparator(text[i]))
            ++i;
        size_t start = i;
        while (i < text.size() && !IsTokenSeparator(text[i]))
            ++i;
        if (i > start)
            out.emplace_back(text.substr(start, i - start));
    }
    return out;
}

// A token without digits still adds a 0, so later values keep their position: "1.5 x 2" gives 1.5,
// 0 and 2.
TSingleArray SplitToSingles(std::string_view text) {
    TSingleArray out;
    for (const std::string& token : SplitToStrings(text))
        out.push_back(TextToFloat(token));
    return out;
}

TIntArray SplitToInts(std::string_view text) {
    TIntArray out;
    for (const std::string& token : SplitToStrings(text))
        out.push_back(TextToInt(token));
    return out;
}

std::string ReplaceAllText(std::string_view text, std::string_view pattern, std::string_view replacement) {
    return ReplaceAll<std::string>(text, pattern, replacement);
}

std::u16string ReplaceAllWide(std::u16string_view text, std::u16string_view pattern,
                              std::u16string_view replacement) {
    return ReplaceAll<std::u16string>(text, pattern, replacement);
}

// An index outside the text or a count below 1 changes nothing; a count reaching past the end
// deletes up to the end.
std::u16string DeleteWide(std::u16string_view text, int32_t index, int32_t count) {
    std::u16string out(text);
    if (out.empty() || index < 1 || static_cast<size_t>(index) > out.size() || count <= 0)
        return out;
    out.erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
    return out;
}

std::u16string InsertWide(std::u16string_view insert, std::u16string_view text, int32_t index) {
    std::u16string out(text);
    if (insert.empty())
        return out;
    // An index below 1 inserts at the front, and one past the end appends.
    size_t at = index < 1 ? 0 : static_cast<size_t>(index - 1);
    if (at > out.size())
        at = out.size();
    out.insert(at, insert);
    return out;
}

// A missing field and an empty one give the same empty result: field 2 of "a;;c" and field 5 of
// "a;b" cannot be told apart.
std::string GetDelimitedField(std::string_view text, int32_t n, char delimiter) {
    if (n < 1)
        n = 1;
    int32_t field = 1;
    size_t start = 0;
    while (field < n) {
        size_t next = text.find(delimiter, start);
        // A delimiter that is the last character does not start a field.
        if (next == std::string_view::npos || next + 1 >= text.size())
            return {};
        start = next + 1;
        ++field;
    }
    size_t end = text.find(delimiter, start);
    return std::string(
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

std::string TrimText(std::string_view text) {
    return std::string(TrimBy(text, [](char c) { return IsBlank(static_cast<unsigned char>(c)); }));
}

std::u16string TrimWide(std::u16string_view text) {
    return std::u16string(TrimBy(text, [](char16_t c) { return c < 33; }));
}

// Each end is handled on its own and loses at most one quote. The second empty check is needed for
// a text that is a single quote, which the first step has already used up.
std::string StripQuotes(std::string_view text) {
    if (!text.empty() && text.front() == '"')
        text.remove_prefix(1);
    if (!text.empty() && text.back() == '"')
        text.remove_suffix(1);
    return std::string(text);
}

// The range is cut first and trimmed afterwards, so the result can be shorter than count. Only
// space, tab, line feed and carriage return are trimmed, fewer characters than TrimText removes.
std::string CopyTrimmed(std::string_view text, int32_t start, int32_t count) {
    if (start < 1)
        start = 1;
    if (count <= 0 || static_cast<size_t>(start) > text.size())
        return {};
    std::string_view range = text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count));
    return std::string(TrimBy(range, IsSpaceOrControl));
}

// Adds one byte to a running checksum; the caller passes each result into the next call. No
// starting value or final inversion is applied here, so both are up to the caller.
uint32_t UpdateCRC32(uint8_t byte, uint32_t crc) {
    return kCrcTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

std::string WideToNarrow(std::u16string_view text) {
    return win32::WideToCodePage(text);
}

std::u16string NarrowToWide(std::string_view text) {
    return win32::CodePageToWide(text);
}
