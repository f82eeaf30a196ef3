// A game folder for content tests: a temporary folder set as the game folder (with its data folders),
// the content tables emptied before and after, optional mods.
#pragma once

#include "game/core/content_paths.h"
#include "tests/support/temp_dir.h"

#include <cstdint>

#include <initializer_list>
#include <string>

class ContentFolder {
public:
    ContentFolder();
    ~ContentFolder();
    ContentFolder(const ContentFolder&) = delete;
    ContentFolder& operator=(const ContentFolder&) = delete;

    // Writes a file below the game folder ("Config/Units.Ini").
    void Write(const std::string& relative, const std::string& text) const;
    // Configures the mods in this order (ModNames; ModFolder = the first one whose folder exists).
    void UseMods(std::initializer_list<std::string> names) const;
    const TempDir& Dir() const { return dir_; }

private:
    TempDir dir_;
};

// The content database of a game folder (the sample data set of the run folder, or a test's own), loaded
// as the game's start-up loads it, for the tests that need the real tables.
struct ContentLoad {
    // The content language (LangEng, ...; 0 the configured default) and whether the interface's texts
    // follow it (SetLanguageKeys).
    uint8_t Language = LangEng;
    bool LanguageKeys = false;
    bool Spells = true;
    // The icons of bonuses and spells and the units' portraits, and the items' models, drawn by the
    // renderer's content graphics (MainRender) while they load.
    bool Icons = false;
    bool ItemModels = false;
};

// Sets the game folder (ending in a separator) and the content folders in it as the game's start-up
// does: the program folder, personages, weapons, interface, windows, shaders, arenas, the landscape's
// shaders and the scenarios.
void UseGameFolder(const std::string& folder);
// Loads the bonuses, spells, items and unit types of the game folder set by UseGameFolder.
void LoadContentDatabase(const ContentLoad& load = {});
