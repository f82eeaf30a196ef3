// A game folder for content tests: a temporary folder set as the game folder (with its data folders),
// the content tables emptied before and after, optional mods. The content database of a game folder (the
// run folder's sample data set or a test's own) loads as the game's start-up loads it, through
// UseGameFolder and LoadContentDatabase (game/core/content_database.h).
#pragma once

#include "game/core/content_database.h"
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
