/*
 * Loads the coat pictures and the achievements, and starts and ends the life of the content
 * tables. Coats come in two steps: the file names are listed first, then each name gets its
 * sprites at the same index, so the two vectors stay equally long. Startup empties everything
 * before it sets its defaults, and registers the release routine as a module finalizer.
 */
#include "game/core/content_module.h"

#include "engine/file_utils.h"
#include "engine/ini_file.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_loading.h"
#include "game/core/content_paths.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"

std::vector<TCoatIcon> CoatIcons;
TStringArray CoatIconFiles;
std::vector<TAchievement> Achievements;
uint16_t BattlePlaceArenaKinds = 0;

namespace {

// Arena kinds 1..10 and 12.
constexpr uint16_t DefaultArenaKinds = 0x17FE;
// Worked out: bits 0..12 give 0x1FFF, without bit 0 0x1FFE, without bit 11 (0x800) 0x17FE.
static_assert(DefaultArenaKinds == ((1u << 13) - 1 - 1 - (1u << 11)));

std::string CoatFolder() {
    return InterfacePath + "Common\\Icons\\Coats\\";
}

// The coat pictures of the game and of every configured mod; a later file of the same bare name
// replaces the earlier one at its own position.
void ListCoatFiles() {
    TStringArray listed;
    ListFiles(CoatFolder() + "Coat*.DDS", listed, false);
    for (const std::string& mod : ModNames)
        if (IsSafeFileName(mod))
            ListFiles(GamePath + "\\Mods\\" + mod + "\\Interface\\Common\\Icons\\Coats\\Coat*.DDS", listed,
                      true);
    CoatIconFiles.clear();
    for (size_t i = 0; i < listed.size(); ++i) {
        std::string bare = LowerCaseText(ExtractBareName(listed[i]));
        bool later = false;
        // Only the last file of a name is kept, compared without case. Coat1 and Coat2 from the
        // game with coat1 from a mod give Coat2, coat1, so a replacement also shifts the coat
        // numbers.
        for (size_t j = i + 1; j < listed.size() && !later; ++j)
            later = LowerCaseText(ExtractBareName(listed[j])) == bare;
        if (!later)
            CoatIconFiles.push_back(listed[i]);
    }
}

TCoatIcon MakeCoat(const TContentGraphics& graphics, const std::string& name) {
    TCoatIcon coat;
    coat.Large = graphics.NewImageSprite(ResolveModFile(CoatFolder() + name), 1);
    graphics.SetSpriteSize(coat.Large, 54, 54);
    coat.Source = graphics.NewImageSprite(ResolveModFile(CoatFolder() + "32\\" + name), 1);
    // Medium and Small are cloned from Source and only the clones are resized, so Source keeps the
    // size of its picture.
    coat.Medium = graphics.CloneSprite(coat.Source);
    graphics.SetSpriteSize(coat.Medium, 26, 26);
    coat.Small = graphics.CloneSprite(coat.Source);
    graphics.SetSpriteSize(coat.Small, 16, 16);
    graphics.SetSpriteAnisotropic(coat.Large);
    graphics.SetSpriteAnisotropic(coat.Medium);
    graphics.SetSpriteAnisotropic(coat.Small);
    return coat;
}

} // namespace

void LoadCoatIcons() {
    ListCoatFiles();
    // Sized before the graphics check: without graphics each coat still has an entry, with all its
    // sprites at -1.
    CoatIcons.assign(CoatIconFiles.size(), TCoatIcon{});
    const TContentGraphics* graphics = ContentGraphics();
    if (graphics == nullptr)
        return;
    content_loading::TextureDefaultsScope defaults(graphics, 3, 2);
    for (size_t i = 0; i < CoatIconFiles.size(); ++i)
        CoatIcons[i] = MakeCoat(*graphics, CoatIconFiles[i]);
}

void LoadAchievements() {
    Achievements.clear();
    std::string path = ResolveConfigPath("Achievements.Ini");
    if (path.empty())
        return;
    TIniFile ini;
    ini.Load(path);
    std::string suffix(LanguageCodeOf(CurrentLanguage));
    // One entry per section in file order. A missing file has already returned above and leaves
    // the list empty.
    Achievements.resize(static_cast<size_t>(ini.SectionCount()));
    for (int32_t s = 0; s < ini.SectionCount(); ++s) {
        ini.SelectSectionIndex(s);
        TAchievement& a = Achievements[static_cast<size_t>(s)];
        a.UID = ini.ReadString("UID");
        a.FileName1 = ini.ReadString("FileName", 1);
        a.FileName2 = ini.ReadString("FileName", 2);
        a.Name = ReadLangKey(ini, "Name", suffix);
        a.Text = ReadLangKey(ini, "Text", suffix);
    }
}

void InitContentGlobals() {
    // Comes first because it zeroes the two globals set below and unregisters the finalizer that
    // is registered last.
    ResetContentModule();
    BattlePlaceArenaKinds = DefaultArenaKinds;
    DefaultLanguage = LangEng;
    RegisterModuleFinalizer(ReleaseContentTables);
}

void ReleaseContentTables() {
    // After a direct call the finalizer is no longer registered, so shutdown does not repeat the
    // release.
    UnregisterModuleFinalizer(ReleaseContentTables);
    ResetBonusSpellTables();
    ResetItemTables();
    ResetUnitTypeTables();
    CoatIcons.clear();
    // clear() alone keeps the capacity; this asks for the memory back too.
    CoatIcons.shrink_to_fit();
    CoatIconFiles.clear();
    CoatIconFiles.shrink_to_fit();
    Achievements.clear();
    Achievements.shrink_to_fit();
}

void ResetContentModule() {
    ReleaseContentTables();
    ResetContentPaths();
    BattlePlaceArenaKinds = 0;
}
