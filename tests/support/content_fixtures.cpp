#include "tests/support/content_fixtures.h"

#include "engine/file_utils.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_graphics.h"
#include "game/core/content_module.h"
#include "game/core/game_texts.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "game/shell/render_content_graphics.h"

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
    for (const std::string& name : ModNames)
        if (IsDirectory(GamePath + "Mods\\" + name + "\\")) {
            ModFolder = "Mods\\" + name + "\\";
            break;
        }
    InvalidatePathCache();
}

void UseGameFolder(const std::string& folder) {
    GamePath = folder;
    ProgramFolder = GamePath;
    PersonagesPath = GamePath + "Personages\\";
    WeaponsPath = PersonagesPath + "Weapons\\";
    InterfacePath = GamePath + "Interface\\";
    WindowsPath = InterfacePath + "Windows\\";
    ShadersPath = InterfacePath + "Shaders\\";
    ArenasPath = GamePath + "Arenas\\";
    ArenaShadersPath = ArenasPath + "Shaders\\";
    LandscapeShadersPath = GamePath + "Landscape\\Shaders\\";
    ScenariosPath = GamePath + "Scenarios\\";
    InvalidatePathCache();
}

void LoadContentDatabase(const ContentLoad& load) {
    InitContentGlobals();
    SetContentLanguage(load.Language);
    if (load.LanguageKeys)
        SetLanguageKeys(LanguageCodeOf(load.Language));
    // The renderer's graphics stand in while the tables load, whatever the loading throws.
    struct Graphics {
        const TContentGraphics* previous;
        ~Graphics() { SetContentGraphics(previous); }
    } installed{load.Icons || load.ItemModels ? SetContentGraphics(&RenderContentGraphics())
                                              : ContentGraphics()};
    LoadBonuses(load.Icons);
    if (load.Spells)
        LoadSpells(load.Icons);
    LoadItems(load.ItemModels);
    LoadUnitTypes(load.Icons);
}
