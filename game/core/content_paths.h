// Where the content files lie (the game's "Config\" folder, overridden by the active mod) and their
// per-language overlay files with the translated texts.
#pragma once

#include "engine/ini_file.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

inline constexpr int32_t LanguageCount = 12;
inline constexpr std::array<std::string_view, LanguageCount> LanguageCodes = {
    "Rus", "Eng", "Deu", "Fra", "Bel", "Spa", "Ita", "Por", "Pol", "Ukr", "Chs", "Jap"};

inline constexpr uint8_t LangRus = 0;
inline constexpr uint8_t LangEng = 1;
inline constexpr uint8_t LangDeu = 2;
inline constexpr uint8_t LangBel = 4;
inline constexpr uint8_t LangIta = 6;
inline constexpr uint8_t LangUkr = 9;

// Set by the program's start-up (Global_Language) before the loading thread runs.
extern uint8_t CurrentLanguage;
// Rus for Rus, Bel and Ukr, else Eng; set with CurrentLanguage.
extern uint8_t FallbackLanguage;
// Eng; set by InitContentGlobals.
extern uint8_t DefaultLanguage;

// Rus (0) for Rus, Bel, Ukr; Eng (1) for every other index.
uint8_t FallbackLanguageOf(uint8_t language);
// The code of a language index; "Eng" for an index outside the list.
std::string_view LanguageCodeOf(uint8_t language);
// Sets CurrentLanguage and FallbackLanguage together.
void SetContentLanguage(uint8_t language);

// GamePath + ModFolder + "Config\" + name, else GamePath + "Config\" + name; empty when neither exists.
std::string ResolveConfigPath(std::string_view name);
// The overlay of name for a language ("Units.Ini", Eng -> Config\Eng\Units.Eng), mod first. Mode 1: the
// first candidate that exists, else empty. Mode 0: the same, then the fallback language's candidates
// (empty when the fallback is the language itself).
std::string ResolveLangConfigPath(std::string_view name, uint8_t language, int32_t mode);

// An open content file: the main document and the overlay of each language that exists.
struct TLocalizedIni {
    TIniFile Main;
    std::array<std::unique_ptr<TIniFile>, LanguageCount> LanguageOverlays;
    std::array<bool, LanguageCount> OverlayPresent{};

    // The overlay of a language while its flag is set, else nullptr.
    TIniFile* Overlay(uint8_t language);
};

// Opens the content file with its twelve overlays (mode 1); nullptr when the file exists neither in
// the mod nor in the game folder.
std::unique_ptr<TLocalizedIni> OpenLocalizedIni(std::string_view name);
// Frees the overlays and clears their flags (the object's destructor frees the rest).
void CloseLocalizedIni(TLocalizedIni& file);

// The value of the first key with a non-empty value in the selected section: key + suffix, key + "Eng",
// key + "eng", key + "_Eng", key + "ENG"; empty when none.
std::u16string ReadLangKey(TIniFile& document, std::string_view key, std::string_view suffix);

// The localized text merge of one key of the main document's section `sectionName`: mainText (already
// read from the main section) is replaced by the current language's overlay value when that overlay has
// the section (even by an empty value), and then, only when empty, by the fallback language's.
std::u16string LocalizeText(TLocalizedIni& file, const std::string& sectionName, std::string_view key,
                            std::u16string mainText);

// Test support: languages back to their initial values.
void ResetContentPaths();
