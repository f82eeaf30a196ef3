// Building blocks of stored records: Pascal short strings, byte sets, checked 1-based tables and the
// rounding rule of the rules code.
#pragma once

#include <array>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

[[noreturn]] void FatalError(std::string_view message);

static_assert(std::endian::native == std::endian::little, "stored records assume a little-endian host");

// A length byte followed by N bytes of text, as stored in records and files.
template <size_t N> struct ShortString {
    static_assert(N >= 1 && N <= 255);
    uint8_t Length = 0;
    char Chars[N] = {};

    ShortString() = default;
    ShortString(std::string_view text) { Assign(text); }

    // Longer texts are cut to N bytes.
    void Assign(std::string_view text) {
        size_t n = text.size() < N ? text.size() : N;
        std::memcpy(Chars, text.data(), n);
        if (n < N)
            std::memset(Chars + n, 0, N - n);
        Length = static_cast<uint8_t>(n);
    }
    ShortString& operator=(std::string_view text) {
        Assign(text);
        return *this;
    }
    // A damaged length byte never reads past the field.
    std::string Str() const { return std::string(Chars, Length <= N ? Length : N); }
    operator std::string() const { return Str(); }
    bool Empty() const { return Length == 0; }
};

// A fixed-size set of small values stored as bits, element 0 in bit 0 of byte 0.
template <size_t Bytes> struct ByteSet {
    uint8_t Bits[Bytes] = {};
    static constexpr size_t Capacity = Bytes * 8;
    bool Has(size_t v) const { return v < Capacity && (Bits[v / 8] & (1u << (v % 8))) != 0; }
    void Include(size_t v) {
        if (v < Capacity)
            Bits[v / 8] |= static_cast<uint8_t>(1u << (v % 8));
    }
    void Exclude(size_t v) {
        if (v < Capacity)
            Bits[v / 8] &= static_cast<uint8_t>(~(1u << (v % 8)));
    }
    void Clear() { std::memset(Bits, 0, Bytes); }
    bool Empty() const {
        for (uint8_t b : Bits)
            if (b != 0)
                return false;
        return true;
    }
};

// Rounds to the nearest integer, halves to even, whatever the caller's rounding mode.
inline long double RoundHalfEven(long double value) {
    int previous = std::fegetround();
    if (previous != FE_TONEAREST)
        std::fesetround(FE_TONEAREST);
    long double r = std::nearbyint(value);
    if (previous != FE_TONEAREST)
        std::fesetround(previous);
    return r;
}

// Rounds and converts to a 64-bit integer; NaN gives 0 and values beyond the range saturate.
inline int64_t RoundToInt64(long double value) {
    // Below 2^62 the truncation and the fraction it leaves are exact whatever the rounding mode, so the
    // nearest integer (halves to even) is worked out from them without touching the rounding mode.
    if (value > -0x1p62L && value < 0x1p62L) {
        int64_t whole = static_cast<int64_t>(value);
        const long double fraction = value - static_cast<long double>(whole);
        if (fraction > 0.5L || (fraction == 0.5L && (whole & 1) != 0))
            ++whole;
        else if (fraction < -0.5L || (fraction == -0.5L && (whole & 1) != 0))
            --whole;
        return whole;
    }
    if (std::isnan(value))
        return 0;
    long double r = RoundHalfEven(value);
    if (r >= 9.2233720368547758e18L)
        return INT64_MAX;
    if (r <= -9.2233720368547758e18L)
        return INT64_MIN;
    return static_cast<int64_t>(r);
}

// Truncates toward zero with the same guards.
inline int64_t TruncToInt64(long double value) {
    if (std::isnan(value))
        return 0;
    if (value >= 9.2233720368547758e18L)
        return INT64_MAX;
    if (value <= -9.2233720368547758e18L)
        return INT64_MIN;
    return static_cast<int64_t>(value);
}

// A 16-bit length followed by N UTF-16 code units, as stored in records and files. Packed, so it can sit
// at any offset of a packed record.
#pragma pack(push, 1)
template <size_t N> struct WideShortString {
    static_assert(N >= 1 && N <= 65535);
    uint16_t Length = 0;
    char16_t Chars[N] = {};

    WideShortString() = default;
    WideShortString(std::u16string_view text) { Assign(text); }

    // Longer texts are cut to N code units.
    void Assign(std::u16string_view text) {
        size_t n = text.size() < N ? text.size() : N;
        for (size_t i = 0; i < N; ++i)
            Chars[i] = i < n ? text[i] : u'\0';
        Length = static_cast<uint16_t>(n);
    }
    WideShortString& operator=(std::u16string_view text) {
        Assign(text);
        return *this;
    }
    // A damaged length never reads past the field.
    std::u16string Str() const {
        size_t n = Length <= N ? Length : N;
        std::u16string s(n, u'\0');
        for (size_t i = 0; i < n; ++i)
            s[i] = Chars[i];
        return s;
    }
    bool Empty() const { return Length == 0; }
};
#pragma pack(pop)
static_assert(sizeof(WideShortString<40>) == 82 && alignof(WideShortString<40>) == 1);

// A table indexed Lo..Hi, as the rules number it. Every index goes through one check: operator[] halts
// with an error log line on an index outside the bounds, Find gives nullptr for it.
template <class T, int32_t Lo, int32_t Hi> class CheckedTable {
    static_assert(Lo <= Hi);

public:
    static constexpr int32_t Low = Lo;
    static constexpr int32_t High = Hi;
    static constexpr size_t Size = static_cast<size_t>(Hi - Lo + 1);

    static constexpr bool InRange(int64_t index) { return index >= Lo && index <= Hi; }
    T& operator[](int64_t index) {
        Check(index);
        return items_[static_cast<size_t>(index - Lo)];
    }
    const T& operator[](int64_t index) const {
        Check(index);
        return items_[static_cast<size_t>(index - Lo)];
    }
    T* Find(int64_t index) { return InRange(index) ? &items_[static_cast<size_t>(index - Lo)] : nullptr; }
    const T* Find(int64_t index) const {
        return InRange(index) ? &items_[static_cast<size_t>(index - Lo)] : nullptr;
    }
    void Fill(const T& value) {
        for (T& item : items_)
            item = value;
    }
    T* begin() { return items_.data(); }
    T* end() { return items_.data() + Size; }
    const T* begin() const { return items_.data(); }
    const T* end() const { return items_.data() + Size; }

private:
    static void Check(int64_t index) {
        if (!InRange(index))
            FatalError("Table index " + std::to_string(index) + " outside " + std::to_string(Lo) + ".." +
                       std::to_string(Hi) + " -> INVALID INDEX!");
    }
    std::array<T, Size> items_{};
};
