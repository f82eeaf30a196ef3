// Texts the screens show: bonus lists, bonus and spell descriptions with their numbers filled in, the
// game date; the interface texts of the current language and the short game-time text.
#pragma once

#include "engine/records.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TIniFile;
struct TBonusTTX;
struct TPersonage;

// Bonus kinds (TBonusType values).
using TBonusList = std::vector<uint8_t>;

// The separator between a title and its description.
inline constexpr std::u16string_view DescriptionSeparator = u"<br>----------------<br>";

// The number of a token: its digits (other characters ignored), negative when it starts with "-"; a
// long digit run stays at 2,147,483,647.
int64_t TokenNumber(std::u16string_view token);
// Copies the text with each "[token]" replaced by the number the function gives for the text between
// the brackets; an unclosed "[" and what follows it are copied as they are.
std::u16string ReplaceTokens(std::u16string_view text,
                             const std::function<int64_t(std::u16string_view)>& value);

// Every bonus number 1..203 of the set, ascending; returns the count.
int32_t BonusSetToList(const ByteSet<26>& bonusSet, TBonusList& list);
// Copies the bonus record of a kind; nothing happens for kind 0 or a kind that is not loaded.
void GetBonusTTX(uint8_t kind, TBonusTTX& record);
void FormatBonusText(uint8_t kind, std::u16string& text);
// As FormatBonusText, with the unit's battle counters for the tokens "[%...]".
void FormatBonusTextTTX(uint8_t kind, const TPersonage& unit, std::u16string& text);
// Every number of the spell's description raised by percent.
void FormatSpellText(int32_t spell, int32_t percent, std::u16string& text);
// Mode 0: the spell of book place index at the unit's CurMana; else spell index at its MagicPower.
void FormatSpellTextDefault(int32_t index, const TPersonage& unit, int32_t mode, std::u16string& text);
// "dd.mm.yyyy hh:mm" of a campaign time (minutes x 10000); 0 means the campaign's current time.
void FormatGameDate(std::string& text, int64_t time);

// The language suffixes of text keys, set by the start-up from "Global_Language".
extern std::string LanguageCode;      // "deu"
extern std::string LanguageKeyUpper;  // "DEU"
extern std::string LanguageKeySuffix; // "_Deu"
// The localized day letter (key "DayChar" of the interface texts), set when the journal is built.
extern std::u16string DayChar;

// Sets the three suffixes from a language code in any case ("deu", "DEU").
void SetLanguageKeys(std::string_view code);
// The text of a key in the selected section of the document, in the current language or English; empty
// when none of the key's forms has a value. True when one of the key's forms exists, empty or not.
bool GetLocalizedText(TIniFile& ini, std::string_view key, std::u16string& text);
// Days, hours and minutes of a span of game minutes: "7:05", "3d 14:05".
void FormatGameTime(std::u16string& text, double minutes);

// Test support: the suffixes and DayChar back to their start values (empty).
void ResetGameTexts();
