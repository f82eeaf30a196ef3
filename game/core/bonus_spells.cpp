/*
 * Holds the global bonus and spell tables and fills the bonus part from Bonuses.Ini. LoadBonuses
 * empties the bonus tables, then hands the sections one by one to a reader that appends each to
 * its group, so file order decides the level numbers. The same step updates the lookups by kind,
 * where a later section replaces an earlier one, and makes icons if graphics are at hand. The
 * spell tables are defined here and emptied by the reset, which clears the bonus tables as well.
 */
#include "game/core/bonus_spells.h"

#include "engine/file_utils.h"
#include "engine/support_folders.h"
#include "game/core/content_loading.h"
#include "game/core/content_paths.h"

CheckedTable<TBonusGroup, 1, BonusGroupMax> Bonuses;
CheckedTable<int32_t, 1, BonusGroupMax> BonusGroupCounts;
CheckedTable<int32_t, 0, BonusTypeCount - 1> BonusValues;
CheckedTable<TBonusPlace, 0, BonusTypeCount - 1> BonusIndex;
std::array<uint8_t, 40> BonusPresenceFlags{};
CheckedTable<TSpell, 1, SpellMax> Spells;
int32_t SpellCount = 0;
CheckedTable<TSchoolSpells, 0, SpellSchoolMax> SpellsBySchool;
CheckedTable<CheckedTable<std::u16string, 1, SpellPresetMax>, 0, SpellSchoolMax> SpellPresetNames;
CheckedTable<CheckedTable<TPresetValues, 1, SpellPresetMax>, 0, SpellSchoolMax> SpellPresetValues;
TStringArray EffectFileNames;
int32_t EffectFileCount = 0;

using content_loading::KeywordPosition;

namespace {

// Weapon and armour kinds by their BonusPresenceFlags position (0 = position unused).
constexpr TBonusType PresenceKinds[40] = {
    TBonusType::bSword,       TBonusType::bAxe,        TBonusType::bCrowbill,       TBonusType::bMace,
    TBonusType::bDagger,      TBonusType::bPole,       TBonusType::bPitchfork,      TBonusType::bSpear,
    TBonusType::bLongSword,   TBonusType::bHalberd,    TBonusType::bHammer,         TBonusType::bPike,
    TBonusType::bLance,       TBonusType::bSpectral,   TBonusType::bSling,          TBonusType::bBow,
    TBonusType::bArbalet,     TBonusType::bGun,        TBonusType::bCanon,          TBonusType::bStaff,
    TBonusType::bWand,        TBonusType::bBook,       TBonusType::NoBonus,         TBonusType::NoBonus,
    TBonusType::bSwordDagger, TBonusType::bAxeDagger,  TBonusType::bCrowbillDagger, TBonusType::bMaceDagger,
    TBonusType::bClothes,     TBonusType::bLightArmor, TBonusType::bMediumArmor,    TBonusType::bHeavyArmor,
    TBonusType::NoBonus,      TBonusType::NoBonus,     TBonusType::NoBonus,         TBonusType::bHand,
    TBonusType::bClaws,       TBonusType::bPaw,        TBonusType::NoBonus,         TBonusType::NoBonus,
};

// Stores the kind itself as the flag, at the position where PresenceKinds lists it; a kind that is
// not listed changes nothing. Kind 0 is left out because it stands for the unused positions.
void MarkPresence(uint8_t kind) {
    if (kind == 0)
        return;
    for (size_t position = 0; position < BonusPresenceFlags.size(); ++position)
        if (Ord(PresenceKinds[position]) == kind)
            BonusPresenceFlags[position] = kind;
}

int32_t ImageSprite(const TContentGraphics& graphics, const std::string& path) {
    return graphics.NewImageSprite(path, 1);
}

// The size is set on the clone, so the source sprite can go on being used at its own size.
int32_t SizedClone(const TContentGraphics& graphics, int32_t source, float width, float height) {
    int32_t clone = graphics.CloneSprite(source);
    graphics.SetSpriteSize(clone, width, height);
    return clone;
}

// Active bonuses get three ability pictures and a window icon, the others only a window icon. The
// entry must have its FileName and Active set before the call.
void MakeBonusIcons(const TContentGraphics& graphics, TBonusTTX& entry) {
    std::string bare = ExtractBareName(entry.FileName);
    std::string windowIcons = InterfacePath + "Windows\\Common\\Icons\\";
    if (entry.Active) {
        // An active bonus without a picture name keeps the icon values it came with.
        if (entry.FileName.empty())
            return;
        std::string base = InterfacePath + "Common\\Icons\\Abilities\\" + bare;
        entry.SimpleIcon = ImageSprite(graphics, ResolveModFile(base + "_Simple.DDS"));
        entry.LightenIcon = ImageSprite(graphics, ResolveModFile(base + "_Lighten.DDS"));
        entry.PuttedIcon = ImageSprite(graphics, ResolveModFile(base + "_Putted.DDS"));
        std::string window = ResolveModFile(windowIcons + "Ability_" + bare + ".TGA");
        // Without a window picture of its own, the icon is a 32 by 32 copy of the simple one, so
        // SimpleIcon has to be made first.
        entry.WindowIcon = IsFilePresent(window) ? ImageSprite(graphics, window)
                                                 : SizedClone(graphics, entry.SimpleIcon, 32, 32);
        return;
    }
    std::string window = ResolveModFile(windowIcons + bare + ".TGA");
    // -1 means there is no window icon.
    entry.WindowIcon = IsFilePresent(window) ? ImageSprite(graphics, window) : -1;
}

void ReadBonusSection(TLocalizedIni& file, int32_t section, content_loading::SkipReport& skipped,
                      const TContentGraphics* graphics) {
    TIniFile& ini = file.Main;
    ini.SelectSectionIndex(section);
    std::string name = ini.SectionName(section);
    int32_t group = ini.ReadInteger("Group", -1, 0);
    uint8_t kind = BonusTypeFromName(ini.ReadString("Mode"));
    // A section whose Mode is no known keyword is passed over without a report and uses up no
    // level.
    if (kind == 0)
        return;
    // The range test must come first, since the group indexes the count table. A group that
    // already holds 203 levels is full, and the section is reported by name.
    if (!BonusGroupCounts.InRange(group) || BonusGroupCounts[group] >= BonusLevelMax) {
        skipped.Skip(name);
        return;
    }
    // The count doubles as the index of the newest entry: the third accepted section of group 4
    // becomes Bonuses[4][3]. It is raised only after the checks, so skipped sections leave no gap.
    int32_t level = ++BonusGroupCounts[group];
    TBonusTTX& entry = Bonuses[group][level];
    entry.Kind = kind;
    entry.Name = ini.ReadWideString("Name");
    entry.Descript = ini.ReadWideString("Descript");
    entry.FileName = ini.ReadString("FileName");
    entry.Image = ini.ReadInteger("Image", -1, 0);
    entry.Value = ini.ReadInteger("Value", -1, 0);
    entry.Previous = ini.ReadInteger("Previous", -1, 0);
    entry.Active = ini.ReadBool("Active", -1, false);
    entry.Name = LocalizeText(file, name, "Name", entry.Name);
    entry.Descript = LocalizeText(file, name, "Descript", entry.Descript);
    // Both lookups keep only the last section of a kind. If one kind is read with value 5 and
    // later with 8, the value is 8 and the index points to the later entry.
    BonusValues[kind] = entry.Value;
    BonusIndex[kind] = TBonusPlace{group, level};
    MarkPresence(kind);
    // Replaced only if icons are made, so a load without graphics leaves -1 here.
    entry.WindowIcon = -1;
    if (graphics != nullptr)
        MakeBonusIcons(*graphics, entry);
}

// Empties the bonus groups, their counts, the values, the index and the presence flags.
void ClearBonusTables() {
    // The counts must be reset together with the entries, because the next load continues
    // numbering from them.
    for (TBonusGroup& group : Bonuses)
        group.Fill(TBonusTTX{});
    BonusGroupCounts.Fill(0);
    BonusValues.Fill(0);
    BonusIndex.Fill(TBonusPlace{});
    BonusPresenceFlags.fill(0);
}

} // namespace

uint8_t BonusTypeFromName(std::string_view text) {
    // The search starts at 1, which leaves 0 free to mean that nothing matched.
    return KeywordPosition(BonusKeywords, text, 1, BonusTypeCount - 1);
}

// The preset tables are nested, so the loops go down to the innermost table to clear the values.
void ResetBonusSpellTables() {
    ClearBonusTables();
    Spells.Fill(TSpell{});
    SpellCount = 0;
    SpellsBySchool.Fill(TSchoolSpells{});
    for (auto& names : SpellPresetNames)
        names.Fill(std::u16string());
    for (auto& presets : SpellPresetValues)
        for (TPresetValues& values : presets)
            values.Fill(0);
    EffectFileNames.clear();
    EffectFileCount = 0;
}

// Clearing comes before opening, so a missing file leaves empty tables instead of old ones, and a
// second load does not append to the first.
void LoadBonuses(bool withIcons) {
    ClearBonusTables();
    std::unique_ptr<TLocalizedIni> file = OpenLocalizedIni("Bonuses.Ini");
    if (!file)
        return;
    // A null pointer switches off icon making further down; the bonus data is read either way.
    const TContentGraphics* graphics = withIcons ? ContentGraphics() : nullptr;
    // Has to stay a named local: its scope must cover the whole loop, in which the sprites are
    // made.
    content_loading::TextureDefaultsScope defaults(graphics, 3, 2);
    content_loading::SkipReport skipped("Bonuses.Ini", "skipped: group outside 1..21 or past 203 levels");
    for (int32_t section = 0; section < file->Main.SectionCount(); ++section)
        ReadBonusSection(*file, section, skipped, graphics);
    CloseLocalizedIni(*file);
}
