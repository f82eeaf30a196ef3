/*
 * Points the game's global paths at a temporary folder and empties the content tables and support
 * folders when the object is made and when it goes. Every change to paths, files or mods ends by
 * invalidating the path cache, so that later lookups do not use stale results.
 */
#include "tests/support/content_fixtures.h"

#include "engine/file_utils.h"
#include "engine/support_folders.h"
#include "game/core/content_module.h"

ContentFolder::ContentFolder() {
    ResetContentModule();
    ResetSupportFolders();
    GamePath = dir_.Folder();
    PersonagesPath = GamePath + "Personages\\";
    WeaponsPath = PersonagesPath + "Weapons\\";
    InterfacePath = GamePath + "Interface\\";
    WindowsPath = InterfacePath + "Windows\\";
    InvalidatePathCache();
}

ContentFolder::~ContentFolder() {
    ResetContentModule();
    ResetSupportFolders();
    InvalidatePathCache();
}

void ContentFolder::Write(const std::string& relative, const std::string& text) const {
    dir_.Write(relative, text);
    InvalidatePathCache();
}

void ContentFolder::UseMods(std::initializer_list<std::string> names) const {
    ModNames.assign(names.begin(), names.end());
    ModFolder.clear();
    // The first existing folder wins; with none, ModFolder stays empty.
    for (const std::string& name : ModNames)
        if (IsDirectory(GamePath + "Mods\\" + name + "\\")) {
            ModFolder = "Mods\\" + name + "\\";
            break;
        }
    InvalidatePathCache();
}
