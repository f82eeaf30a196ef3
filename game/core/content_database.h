// The content database loaded from a game folder as the game's start-up loads it: the game folder with
// its content folders, fresh tables in a content language, and the loaders of the coats of arms,
// achievements, bonuses, spells, items and unit types in their order. The game's start-up, the programs
// (content_dump, arena_view, mapshot) and the tests share it.
#pragma once

#include "game/core/content_graphics.h"
#include "game/core/content_paths.h"

#include <cstdint>
#include <string>

struct TContentLoad {
    // The content language (LangEng, ...).
    uint8_t Language = LangEng;
    // Whether the interface's texts follow a language's keys (SetLanguageKeys), and whose: -1 the content
    // language's.
    bool LanguageKeys = false;
    int16_t KeysLanguage = -1;
    // The achievements and the coats of arms before the rest, as the start-up loads them.
    bool Achievements = false;
    bool Spells = true;
    // The icons of bonuses and spells and the units' portraits, and the items' models, made by the
    // content graphics while the tables load.
    bool Icons = false;
    bool ItemModels = false;
    // The content graphics installed while the tables load (nullptr: those installed already).
    const TContentGraphics* Graphics = nullptr;
};

// Sets the game folder (a separator is added when it lacks one) as the program's folder, and the content
// folders in it as the start-up does: personages, weapons, interface, windows, shaders, arenas, the
// landscape's models and shaders, the scenarios.
void UseGameFolder(const std::string& folder);

// Empties the content tables, sets the content language (and the interface's keys) and loads the tables
// from the game folder.
void LoadContentDatabase(const TContentLoad& load = {});

// Loads the tables from the game folder into the tables as they are (the start-up has set the language).
void LoadContentFiles(const TContentLoad& load);
