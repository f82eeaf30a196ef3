// The interface texts of the current language and the short game-time text.
#include "engine/ini_file.h"
#include "engine/text.h"
#include "game/core/game_texts.h"

#include <cstdio>
#include <set>
#include <vector>

std::string LanguageCode;
std::string LanguageKeyUpper;
std::string LanguageKeySuffix;
std::u16string DayChar;

void SetLanguageKeys(std::string_view code) {
    LanguageCode = LowerCaseText(code);
    LanguageKeyUpper = UpperCaseText(code);
    LanguageKeySuffix = LanguageCode.empty()
                            ? std::string()
                            : "_" + UpperCaseText(LanguageCode.substr(0, 1)) + LanguageCode.substr(1);
}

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

namespace {

// The keys of one section of a document, in their order (from the document's text, so that lines read
// already count as well).
std::vector<std::string> SectionKeys(const TIniFile& ini, std::string_view section) {
    std::vector<std::string> keys;
    const std::string text = ini.SaveToText();
    bool inside = false;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line = std::string_view(text).substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (!line.empty() && line.front() == '[') {
            const size_t close = line.find(']');
            inside = close != std::string_view::npos && line.substr(1, close - 1) == section;
            continue;
        }
        const size_t separator = line.find('=');
        if (!inside || separator == std::string_view::npos)
            continue;
        std::string_view key = line.substr(0, separator);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
            key.remove_suffix(1);
        if (!key.empty())
            keys.emplace_back(key);
    }
    return keys;
}

} // namespace

bool LanguageTextsPresent(const TIniFile& ini, std::string_view section, std::string_view code) {
    const std::string lower = LowerCaseText(code);
    if (lower.empty() || lower == "eng")
        return true;
    const std::string forms[] = {lower, UpperCaseText(code),
                                 "_" + UpperCaseText(lower.substr(0, 1)) + lower.substr(1)};
    const std::vector<std::string> names = SectionKeys(ini, section);
    const std::set<std::string> keys(names.begin(), names.end());
    int32_t english = 0;
    int32_t translated = 0;
    for (const std::string& name : names) {
        // The English forms of a key, the longest first so that "X_Eng" stands for the text X.
        std::string_view base;
        for (std::string_view suffix : {"_Eng", "Eng", "eng", "ENG"})
            if (name.size() > suffix.size() && std::string_view(name).ends_with(suffix)) {
                base = std::string_view(name).substr(0, name.size() - suffix.size());
                break;
            }
        if (base.empty())
            continue;
        ++english;
        for (const std::string& form : forms)
            if (keys.count(std::string(base) + form) != 0) {
                ++translated;
                break;
            }
    }
    return english == 0 || translated * 2 >= english;
}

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
