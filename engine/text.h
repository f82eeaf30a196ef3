// Text and number conversions shared by every reader of settings, layouts and model files.
// Narrow text is bytes of the active code page; wide text is UTF-16. All functions are pure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using TStringArray = std::vector<std::string>;
using TSingleArray = std::vector<float>;
using TIntArray = std::vector<int32_t>;

std::string UpperCaseText(std::string_view text);
std::string LowerCaseText(std::string_view text);
std::u16string LowerCaseWide(std::u16string_view text);
std::u16string UpperCaseWide(std::u16string_view text);

// Digits accumulate in 64 bits, everything else is skipped, a leading "-" negates; low 32 bits.
int32_t TextToInt(std::string_view text);
// Single-precision reading with "." or "," and a lower-case "e" exponent.
float TextToFloat(std::string_view text);
// True when the trimmed, lower-cased text starts with "t" or "y".
bool TextToBool(std::string_view text);
std::string IntToText(int64_t value, bool withPlus = false);
std::string IntToTextZero(int64_t value, int width);
// decimals -1: as many as needed (up to 8); a zero value is always "0".
std::string FloatToText(float value, int decimals);
std::string BoolToText(bool value);

// Wide text to the active code page's bytes ('?' for characters the page lacks) and back.
std::string WideToNarrow(std::u16string_view text);
std::u16string NarrowToWide(std::string_view text);

int32_t PCharLen(const char* text);
// Byte-wise: 0 when equal, else the difference of the first differing bytes or of the lengths.
int32_t CompareTexts(std::string_view a, std::string_view b);

// Tokens separated by tab, line feed, carriage return, space and ":"; empty tokens skipped.
TStringArray SplitToStrings(std::string_view text);
TSingleArray SplitToSingles(std::string_view text);
TIntArray SplitToInts(std::string_view text);

std::string ReplaceAllText(std::string_view text, std::string_view pattern, std::string_view replacement);
std::u16string ReplaceAllWide(std::u16string_view text, std::u16string_view pattern,
                              std::u16string_view replacement);
// index is 1-based; nothing happens unless the text is non-empty, 1 <= index <= length and count > 0.
std::u16string DeleteWide(std::u16string_view text, int32_t index, int32_t count);
// Puts insert before the character at the 1-based index (clamped to the text).
std::u16string InsertWide(std::u16string_view insert, std::u16string_view text, int32_t index);

// The n-th field (1-based; n below 2 means the first); empty when there are fewer fields.
std::string GetDelimitedField(std::string_view text, int32_t n, char delimiter);
// Removes characters with codes below 33 at both ends.
std::string TrimText(std::string_view text);
std::u16string TrimWide(std::u16string_view text);
// Removes one leading and one trailing double quote, each when present.
std::string StripQuotes(std::string_view text);
// The count characters from the 1-based start, with tab, LF, CR and space removed at both ends.
std::string CopyTrimmed(std::string_view text, int32_t start, int32_t count);

// One step of the reflected CRC-32 of IEEE 802.3; callers choose the start value and final inversion.
uint32_t UpdateCRC32(uint8_t byte, uint32_t crc);
