// The spell loader: Spells.Ini's spell sections, then the eight school sections with their presets.
#include "engine/file_utils.h"
#include "engine/support_folders.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_loading.h"
#include "game/core/content_paths.h"
#include "game/core/personage.h"

using content_loading::KeywordPosition;

namespace {

constexpr int32_t SchoolSectionCount = 8;
constexpr int32_t PresetSchoolLast = 8; // schools 0..8 carry presets

// A target on the caster's side, cMag included, gives acAbilityFriend and an enemy one
// acAbilityEnemy; other conditions fall back to acSelect.
uint8_t CastAction(uint8_t condition) {
    switch (static_cast<TSpellTarget>(condition)) {
    case TSpellTarget::cMag:
    case TSpellTarget::cAlly:
    case TSpellTarget::cAllyFight:
    case TSpellTarget::cAllyShoot:
    case TSpellTarget::cAllySpell:
        return acAbilityFriend;
    case TSpellTarget::cEnemy:
    case TSpellTarget::cEnemyFight:
    case TSpellTarget::cEnemyShoot:
    case TSpellTarget::cEnemySpell:
        return acAbilityEnemy;
    default:
        return acSelect;
    }
}

// Each effect has its own key with five fields: effect keyword, three numbers and a bonus name.
// The three conditions instead share the one key Condition, one field each.
void ReadEffects(TIniFile& ini, TSpell& spell) {
    for (int32_t k = 0; k < 3; ++k) {
        std::string key = "Effect" + std::to_string(k + 1);
        spell.Effect[k] = KeywordPosition(SpellEffectKeywords, ini.ReadString(key, 1));
        spell.EffectA[k] = static_cast<int16_t>(ini.ReadInteger(key, 2, 0));
        spell.EffectB[k] = static_cast<int16_t>(ini.ReadInteger(key, 3, 0));
        spell.EffectC[k] = static_cast<int16_t>(ini.ReadInteger(key, 4, 0));
        spell.EffectBonus[k] = BonusTypeFromName(ini.ReadString(key, 5));
    }
    for (int32_t k = 0; k < 3; ++k)
        spell.Condition[k] = KeywordPosition(SpellTargetKeywords, ini.ReadString("Condition", k + 1));
}

// Needs the effects and conditions already read. Summons and TakesWill are only ever set to true
// here, so they rely on the record having been reset before, as LoadSpells does.
void DeriveFlags(TSpell& spell) {
    spell.Action = CastAction(spell.Condition[0]);
    uint8_t nearby = Ord(TSpellTarget::cNearby);
    // The first condition chooses the action, so cNearby counts only as the second or third.
    spell.NearbyTarget = spell.Condition[1] == nearby || spell.Condition[2] == nearby;
    for (int32_t k = 0; k < 3; ++k) {
        if (spell.Effect[k] == Ord(TSpellEffect::eSummonGhost))
            spell.Summons = true;
        if (spell.Effect[k] == Ord(TSpellEffect::eWill) &&
            spell.EffectBonus[k] == Ord(TBonusType::eWillLost)) {
            spell.TakesWill = true;
            // Numbered from 1; when several effects take will, the last one stays.
            spell.TakesWillEffect = static_cast<uint8_t>(k + 1);
        }
    }
}

// Only the presence of the plain icon is tested before all four sprites are made. Without it Icon
// becomes the Unknown picture and the other three are not set.
void MakeSpellIcons(const TContentGraphics& graphics, TSpell& spell) {
    std::string bare = ExtractBareName(spell.File);
    std::string folder = InterfacePath + "Common\\Icons\\Spells\\";
    std::string icon = ResolveModFile(folder + bare + ".DDS");
    if (IsFilePresent(icon)) {
        spell.Icon = graphics.NewImageSprite(icon, 1);
        std::string base = ResolveModFile(folder + bare);
        spell.IconCopy = graphics.NewImageSprite(base + ".DDS", 1);
        spell.PuttedIcon = graphics.NewImageSprite(base + "_putted.DDS", 1);
        spell.LightenIcon = graphics.NewImageSprite(base + "_lighten.DDS", 1);
    } else {
        spell.Icon = graphics.NewImageSprite(ResolveModFile(InterfacePath + "Unknown.tga"), 1);
    }
    std::string window = ResolveModFile(InterfacePath + "Windows\\Common\\Icons\\Spell_" + bare + ".tga");
    if (IsFilePresent(window)) {
        spell.WindowIcon = graphics.NewImageSprite(window, 1);
        return;
    }
    // A clone is resized to 27 by 27 so that Icon keeps its own size; Icon must therefore be made
    // first.
    spell.WindowIcon = graphics.CloneSprite(spell.Icon);
    graphics.SetSpriteSize(spell.WindowIcon, 27, 27);
    graphics.SetSpritePosition(spell.WindowIcon, 4, 4);
}

void ReadSpellSection(TLocalizedIni& file, int32_t section, content_loading::SkipReport& skipped,
                      content_loading::SkipReport& schoolFull, const TContentGraphics* graphics) {
    TIniFile& ini = file.Main;
    ini.SelectSectionIndex(section);
    std::string name = ini.SectionName(section);
    // Tested before the count goes up, so SpellCount never passes SpellMax here; the section is
    // reported and dropped.
    if (SpellCount >= SpellMax) {
        skipped.Skip(name);
        return;
    }
    // Spell numbers start at 1 and follow the order of the sections in the file, so moving a
    // section renumbers spells.
    int32_t number = ++SpellCount;
    TSpell& spell = Spells[number];
    spell.Name = LocalizeText(file, name, "Name", ini.ReadWideString("Name"));
    spell.Descript = LocalizeText(file, name, "Descript", ini.ReadWideString("Descript"));
    // Mode and Global are looked up in the same keyword list, the first within positions 1 to 8,
    // the second within 9 to 10.
    spell.School = KeywordPosition(MagicSchoolKeywords, ini.ReadString("Mode"), 1, 8);
    spell.Global = KeywordPosition(MagicSchoolKeywords, ini.ReadString("Global"), 9, 10);
    spell.File = ini.ReadString("File");
    spell.Image = ini.ReadInteger("Image", -1, 0);
    spell.Previous = ini.ReadInteger("Previous", -1, 0);
    spell.CostGold = ini.ReadInteger("CostGold", -1, 0);
    spell.CostMana = ini.ReadInteger("CostMana", -1, 0);
    spell.Level = ini.ReadInteger("Level", -1, 0);
    spell.Time = ini.ReadInteger("Time", -1, 0);
    spell.MassEffect = ini.ReadBool("MassEffect", -1, false);
    spell.BlessSpell = ini.ReadBool("BlessSpell", -1, false);
    spell.CurseSpell = ini.ReadBool("CurseSpell", -1, false);
    spell.Tested = ini.ReadBool("Tested", -1, false);
    spell.BonusOk = ini.ReadBool("BonusOk", -1, false);
    if (spell.Global == Ord(TMagicSchool::BattleSpell)) {
        TSchoolSpells& list = SpellsBySchool[spell.School];
        // The list is filled from element 1. A battle spell that finds it full still keeps its
        // number and record in Spells and is only missing from the school's list.
        if (list.Count < SchoolSpellMax)
            list.Spell[++list.Count] = number;
        else
            schoolFull.Skip(name);
    }
    ReadEffects(ini, spell);
    spell.CostManaDecrease = ini.ReadInteger("CostManaDecrease", -1, 0);
    spell.ResultMultiply = ini.ReadInteger("ResultMultiply", -1, 0);
    for (int32_t i = 0; i < 4; ++i) {
        spell.SpellPower[i] = ini.ReadInteger("SpellPower", i + 1, 0);
        spell.SpellStrength[i] = ini.ReadInteger("SpellStrength", i + 1, 0);
    }
    DeriveFlags(spell);
    // Lowercased like the names in EffectFileNames, so that the two can be compared directly.
    spell.VideoEffect = LowerCaseText(ini.ReadString("VideoEffect"));
    spell.EffectIndex = -1;
    if (graphics != nullptr)
        MakeSpellIcons(*graphics, spell);
}

void ListEffectFiles() {
    TStringArray files;
    ListFiles(GamePath + "Effects\\*.kvs", files, false);
    EffectFileNames.clear();
    for (const std::string& f : files)
        EffectFileNames.push_back(LowerCaseText(ExtractBareName(f)));
    EffectFileCount = static_cast<int32_t>(EffectFileNames.size());
}

void ReadPresets(TIniFile& ini) {
    for (int32_t school = 0; school <= PresetSchoolLast; ++school) {
        if (!ini.SelectSection(MagicSchoolKeywords[static_cast<size_t>(school)]))
            continue;
        for (int32_t p = 1; p <= SpellPresetMax; ++p) {
            std::string key = "Preset" + std::to_string(p);
            // Field 1 of a preset is its name and the numbers start at field 2, so value v is read
            // from field v + 1.
            SpellPresetNames[school][p] = ini.ReadWideString(key, 1);
            for (int32_t v = 1; v <= SpellPresetValueMax; ++v)
                SpellPresetValues[school][p][v] = ini.ReadInteger(key, v + 1, 0);
        }
    }
}

} // namespace

// Without the file the tables keep their earlier contents. Otherwise the spell tables and the
// count are reset before reading, and the presets come last from the same file, which is closed
// only after them.
void LoadSpells(bool withIcons) {
    std::unique_ptr<TLocalizedIni> file = OpenLocalizedIni("Spells.Ini");
    if (!file)
        return;
    Spells.Fill(TSpell{});
    SpellCount = 0;
    SpellsBySchool.Fill(TSchoolSpells{});
    const TContentGraphics* graphics = withIcons ? ContentGraphics() : nullptr;
    {
        // The block ends the life of these three objects once the spell sections are read, before
        // the presets.
        content_loading::TextureDefaultsScope defaults(graphics, 3, 2);
        content_loading::SkipReport skipped("Spells.Ini", "skipped: past 100 spells");
        content_loading::SkipReport schoolFull("Spells.Ini",
                                               "left out of their school's list: past 20 battle spells");
        // The school sections stand last. A file of 60 sections gives 52 spell sections, 0 to 51;
        // with 8 sections or fewer the loop doesn't run.
        int32_t spellSections = file->Main.SectionCount() - SchoolSectionCount;
        for (int32_t section = 0; section < spellSections; ++section)
            ReadSpellSection(*file, section, skipped, schoolFull, graphics);
    }
    ListEffectFiles();
    ReadPresets(file->Main);
    CloseLocalizedIni(*file);
}
