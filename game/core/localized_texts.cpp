// The interface texts of the current language and the short game-time text.
#include "engine/ini_file.h"
#include "engine/text.h"
#include "game/core/game_texts.h"

#include <cstdio>

std::string LanguageCode;
std::string LanguageKeyUpper;
std::string LanguageKeySuffix;
std::u16string DayChar;

// Derives the three spellings used as key endings: "GER" gives ger, GER and _Ger. An empty code
// leaves all three empty, and lookups then use the English endings.
void SetLanguageKeys(std::string_view code) {
    LanguageCode = LowerCaseText(code);
    LanguageKeyUpper = UpperCaseText(code);
    LanguageKeySuffix = LanguageCode.empty()
                            ? std::string()
                            : "_" + UpperCaseText(LanguageCode.substr(0, 1)) + LanguageCode.substr(1);
}

// Tries the current language's endings before the English ones and stops at the first text that is
// not empty. A key that exists with an empty text does not end the search but still makes the
// answer true, so true can come with an empty text.
bool GetLocalizedText(TIniFile& ini, std::string_view key, std::u16string& text) {
    text.clear();
    bool found = false;
    const std::string_view suffixes[] = {
        LanguageCode, LanguageKeyUpper, LanguageKeySuffix, "Eng", "eng", "_Eng", "ENG"};
    for (std::string_view suffix : suffixes) {
        if (suffix.empty())
            continue;
        std::string name = std::string(key) + std::string(suffix);
        if (!ini.KeyExists(name))
            continue;
        found = true;
        text = ini.ReadWideString(name);
        if (!text.empty())
            return true;
    }
    return found;
}

// Below 1440 minutes the text is the clock alone: 65 gives 1:05. From there on the day count and
// DayChar precede it: 1505 gives 1, DayChar, a space and 1:05. Negative times count as 0.
void FormatGameTime(std::u16string& text, double minutes) {
    int64_t m = RoundToInt64(minutes);
    if (m < 0)
        m = 0;
    char clock[48];
    std::snprintf(clock, sizeof clock, "%lld:%02lld", static_cast<long long>(m / 60 % 24),
                  static_cast<long long>(m % 60));
    std::u16string hours(clock, clock + std::char_traits<char>::length(clock));
    if (m < 1440) {
        text = hours;
        return;
    }
    std::string days = std::to_string(m / 1440);
    text = std::u16string(days.begin(), days.end()) + DayChar + u" " + hours;
}

void ResetGameTexts() {
    LanguageCode.clear();
    LanguageKeyUpper.clear();
    LanguageKeySuffix.clear();
    DayChar.clear();
}
