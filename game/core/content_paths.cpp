/*
 * Finds configuration files and chooses the language of their texts. Lookups try the mod folder
 * before the game folder and answer an empty string when neither has the file. A localized file is
 * a main document plus an overlay for each language that has one, and LocalizeText picks among
 * them by CurrentLanguage and FallbackLanguage, so SetContentLanguage has to run first.
 * ReadLangKey serves documents that hold the languages side by side as key suffixes.
 */
#include "game/core/content_paths.h"

#include "engine/file_utils.h"
#include "engine/support_folders.h"

#include <string>

uint8_t CurrentLanguage = 0;
uint8_t FallbackLanguage = 0;
uint8_t DefaultLanguage = 0;

// LangRus and LangEng are their own fallback, so a search through fallbacks ends after one step.
uint8_t FallbackLanguageOf(uint8_t language) {
    return language == LangRus || language == LangBel || language == LangUkr ? LangRus : LangEng;
}

std::string_view LanguageCodeOf(uint8_t language) {
    return language < LanguageCount ? LanguageCodes[language] : LanguageCodes[LangEng];
}

void SetContentLanguage(uint8_t language) {
    // An index out of range becomes LangEng, and the fallback is derived from the corrected value,
    // not from the argument.
    CurrentLanguage = language < LanguageCount ? language : LangEng;
    FallbackLanguage = FallbackLanguageOf(CurrentLanguage);
}

std::string ResolveConfigPath(std::string_view name) {
    // ModFolder is joined without a separator, so it must bring its own trailing one.
    std::string modded = GamePath + ModFolder + "Config\\" + std::string(name);
    if (!ModFolder.empty() && IsFilePresent(modded))
        return modded;
    std::string plain = GamePath + "Config\\" + std::string(name);
    return IsFilePresent(plain) ? plain : std::string();
}

namespace {

// "Units.Ini" -> "Units.Eng": everything from the last point on is replaced by a point and the code.
std::string OverlayFileName(std::string_view name, std::string_view code) {
    size_t dot = name.rfind('.');
    std::string base(dot == std::string_view::npos ? name : name.substr(0, dot));
    return base + "." + std::string(code);
}

std::string FirstOverlayCandidate(std::string_view name, uint8_t language) {
    std::string_view code = LanguageCodeOf(language);
    // "Units.Ini" with the code "Eng" gives "Config\Eng\Units.Eng", looked up under the mod folder
    // and then under the game folder.
    std::string tail = "Config\\" + std::string(code) + "\\" + OverlayFileName(name, code);
    if (!ModFolder.empty() && IsFilePresent(GamePath + ModFolder + tail))
        return GamePath + ModFolder + tail;
    if (IsFilePresent(GamePath + tail))
        return GamePath + tail;
    return {};
}

} // namespace

std::string ResolveLangConfigPath(std::string_view name, uint8_t language, int32_t mode) {
    std::string found = FirstOverlayCandidate(name, language);
    // Any mode but 0 asks for this language alone, and an empty result is then final.
    if (!found.empty() || mode != 0)
        return found;
    uint8_t fallback = FallbackLanguageOf(language);
    if (fallback == language)
        return {};
    return FirstOverlayCandidate(name, fallback);
}

TIniFile* TLocalizedIni::Overlay(uint8_t language) {
    // The range check comes first, since the language indexes both arrays.
    if (language >= LanguageCount || !OverlayPresent[language])
        return nullptr;
    return LanguageOverlays[language].get();
}

std::unique_ptr<TLocalizedIni> OpenLocalizedIni(std::string_view name) {
    std::string path = ResolveConfigPath(name);
    // Without a main file there is no document, even if overlays exist.
    if (path.empty())
        return nullptr;
    auto file = std::make_unique<TLocalizedIni>();
    file->Main.Load(path);
    for (uint8_t language = 0; language < LanguageCount; ++language) {
        // Mode 1 keeps another language's file out of this slot; falling back is left to
        // LocalizeText, which works text by text.
        std::string overlay = ResolveLangConfigPath(name, language, 1);
        if (overlay.empty()) {
            file->OverlayPresent[language] = false;
            continue;
        }
        file->LanguageOverlays[language] = std::make_unique<TIniFile>();
        file->LanguageOverlays[language]->Load(overlay);
        file->OverlayPresent[language] = true;
    }
    return file;
}

void CloseLocalizedIni(TLocalizedIni& file) {
    for (int32_t language = 0; language < LanguageCount; ++language) {
        file.LanguageOverlays[language].reset();
        file.OverlayPresent[language] = false;
    }
    file.Main.Clear();
}

std::u16string ReadLangKey(TIniFile& document, std::string_view key, std::string_view suffix) {
    // The wanted suffix goes first, then the English spellings: for "Name" these are NameEng,
    // Nameeng, Name_Eng and NameENG. An empty value counts as missing.
    const std::string_view suffixes[] = {suffix, "Eng", "eng", "_Eng", "ENG"};
    for (std::string_view s : suffixes) {
        std::u16string value = document.ReadWideString(std::string(key) + std::string(s));
        if (!value.empty())
            return value;
    }
    return {};
}

std::u16string LocalizeText(TLocalizedIni& file, const std::string& sectionName, std::string_view key,
                            std::u16string mainText) {
    TIniFile* current = file.Overlay(CurrentLanguage);
    // The main text serves only when the current language has no overlay or its overlay lacks the
    // section.
    if (current == nullptr || !current->SelectSection(sectionName))
        return mainText;
    std::u16string text = current->ReadWideString(key);
    if (!text.empty())
        return text;
    // The section exists but its key is empty: the fallback overlay decides, and the result is
    // empty if it has no text either.
    TIniFile* fallback = file.Overlay(FallbackLanguage);
    if (fallback != nullptr && fallback->SelectSection(sectionName))
        text = fallback->ReadWideString(key);
    return text;
}

void ResetContentPaths() {
    CurrentLanguage = 0;
    FallbackLanguage = 0;
    DefaultLanguage = 0;
}
