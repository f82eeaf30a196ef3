// The content database loaded from a game folder.
#include "game/core/content_database.h"

#include "engine/file_utils.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_module.h"
#include "game/core/game_texts.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"

void UseGameFolder(const std::string& folder) {
    GamePath = folder;
    // Either slash counts as a separator. An empty folder stays empty, which leaves the paths
    // below relative, such as "Landscape\".
    if (!GamePath.empty() && GamePath.back() != '/' && GamePath.back() != '\\')
        GamePath += "/";
    ProgramFolder = GamePath;
    LandscapePath = GamePath + "Landscape\\";
    BuildingsPath = LandscapePath + "Buildings\\";
    ObjectsPath = LandscapePath + "Objects\\";
    TreesPath = LandscapePath + "Trees\\";
    LandscapeShadersPath = LandscapePath + "Shaders\\";
    PersonagesPath = GamePath + "Personages\\";
    WeaponsPath = PersonagesPath + "Weapons\\";
    InterfacePath = GamePath + "Interface\\";
    WindowsPath = InterfacePath + "Windows\\";
    ShadersPath = InterfacePath + "Shaders\\";
    ArenasPath = GamePath + "Arenas\\";
    ArenaShadersPath = ArenasPath + "Shaders\\";
    ScenariosPath = GamePath + "Scenarios\\";
    InvalidatePathCache();
}

// The achievements take their texts by CurrentLanguage, so the content language has to be set
// before this runs.
void LoadContentFiles(const TContentLoad& load) {
    // The graphics stand in while the tables load, whatever the loading throws.
    struct Graphics {
        const TContentGraphics* previous;
        // With no table in the request, previous is the one already installed, and putting it back
        // changes nothing.
        ~Graphics() { SetContentGraphics(previous); }
    } installed{load.Graphics != nullptr ? SetContentGraphics(load.Graphics) : ContentGraphics()};
    if (load.Achievements) {
        LoadAchievements();
        LoadCoatIcons();
    }
    LoadBonuses(load.Icons);
    if (load.Spells)
        LoadSpells(load.Icons);
    LoadItems(load.ItemModels);
    LoadUnitTypes(load.Icons);
}

void LoadContentDatabase(const TContentLoad& load) {
    // Has to precede SetContentLanguage: it resets the language globals to 0 on its way and would
    // wipe the choice.
    InitContentGlobals();
    SetContentLanguage(load.Language);
    // A negative KeysLanguage falls back to the content language; 0 is a real language index,
    // which is why the test is >= 0.
    if (load.LanguageKeys)
        SetLanguageKeys(
            LanguageCodeOf(load.KeysLanguage >= 0 ? static_cast<uint8_t>(load.KeysLanguage) : load.Language));
    LoadContentFiles(load);
}
