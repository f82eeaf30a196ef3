/*
 * Turns the sections of Units.Ini into numbered unit templates, with localized name, map figure
 * and texture prefix in tables that share the number. LoadUnitTypes works in passes: it empties
 * the tables, reads the sections in file order, resolves the names that point at other types, and
 * last makes the portrait sprites if they are wanted. The links need their own pass because a tag
 * can be found only once it is stored. Section index and type number stay one apart throughout,
 * which leads the second pass back to the right section.
 */
#include "game/core/unit_types.h"
#include "game/core/head_picture.h"

#include "engine/file_utils.h"
#include "engine/ini_file.h"
#include "engine/support_folders.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_loading.h"
#include "game/core/content_paths.h"

#include <cmath>

CheckedTable<TPersonage, -UnitTypeMax, UnitTypeMax> UnitTypes;
int32_t UnitTypeCount = 0;
CheckedTable<TNamesLang, -UnitTypeMax, UnitTypeMax> UnitTypeNames;
int32_t PersonageTemplateSize = PersonageTemplateBytes;
CheckedTable<int32_t, -UnitTypeMax, UnitTypeMax> MapFigureType;
CheckedTable<std::string, -UnitTypeMax, UnitTypeMax> MapTexturePrefix;

using content_loading::KeywordPosition;

namespace {

constexpr const char* StatKeys[8] = {"Hits",       "Initiative", "AttackBlow", "AttackShot",
                                     "MagicPower", "Defense",    "Protect",    "Will"};
constexpr const char* DefaultItemKeys[4] = {"EquipRightHand", "EquipLeftHand", "EquipHelmet", "EquipArmor"};

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

void ReadKeywords(TIniFile& ini, TPersonage& t) {
    t.Nature = KeywordPosition(NatureKeywords, ini.ReadString("Nature"));
    t.Kind = KeywordPosition(NatureKeywords, ini.ReadString("Kind"));
    t.LevelUpName = KeywordPosition(NatureKeywords, ini.ReadString("LevelUpName"));
    t.LevelUp = KeywordPosition(AttackKindKeywords, ini.ReadString("LevelUp"));
    t.GarrisonUnit = KeywordPosition(GarrisonUnitKeywords, ini.ReadString("GarrisonUnit"));
    t.Armor = KeywordPosition(ArmourKeywords, ini.ReadString("Armor"));
    t.Shield = KeywordPosition(ShieldKeywords, ini.ReadString("Shield"));
    t.Sex = KeywordPosition(SexKeywords, ini.ReadString("Sex"));
    t.Alignment = KeywordPosition(AlignmentKeywords, ini.ReadString("Alignment"));
    t.SortGroup = KeywordPosition(UnitClassKeywords, ini.ReadString("SortGroup"));
    for (int32_t i = 0; i < 3; ++i)
        t.WeaponSkill[i] = KeywordPosition(WeaponSkillKeywords, ini.ReadString("Weapon", i + 1));
    // The main action follows from the LevelUp keyword alone, so LevelUp must be read before this
    // point; whatever is neither Fight nor Shoot counts as an ability user.
    if (t.LevelUp == Ord(TAttackKind::Fight))
        t.MainAction = acMelee;
    else if (t.LevelUp == Ord(TAttackKind::Shoot))
        t.MainAction = acShoot;
    else
        t.MainAction = acAbilityCell;
    t.MagicSchool = t.MainAction == acAbilityCell ? static_cast<uint8_t>(t.LevelUp - 1) : 0;
}

void ReadNumbers(TIniFile& ini, TPersonage& t) {
    t.UseQuiver = ini.ReadBool("UseQuiver", -1, false);
    t.Used = ini.ReadBool("Used", -1, false);
    t.ImportantNPC = ini.ReadBool("ImportantNPC", -1, false);
    t.Horse = ini.ReadBool("Horse", -1, false);
    t.Dagger = ini.ReadBool("Dagger", -1, false);
    t.UseAllWeapon = ini.ReadBool("UseAllWeapon", -1, false);
    t.UseAllDefence = ini.ReadBool("UseAllDefence", -1, false);
    t.Level = ini.ReadInteger("Level", -1, 0);
    t.EquipmentType = ini.ReadInteger("EquipmentType", -1, 0);
    t.Cost = ini.ReadInteger("Cost", -1, 0);
    t.StartExpirience = ini.ReadInteger("StartExpirience", -1, 0);
    t.LevelMultipler = ini.ReadInteger("LevelMultipler", -1, 0);
    t.Strength = static_cast<uint16_t>(ini.ReadInteger("Strength", -1, 0));
    t.ReplaceHead = static_cast<int16_t>(ini.ReadInteger("ReplaceHead", -1, 0));
    t.StrengthMultipler = ini.ReadInteger("StrengthMultipler", -1, 0);
    if (t.StrengthMultipler == 0)
        t.StrengthMultipler = 100;
    t.Surrender = static_cast<uint8_t>(ini.ReadInteger("Surrender", -1, 0));
    for (int32_t i = 0; i < 4; ++i)
        t.DefaultItem[i] = ini.ReadInteger(DefaultItemKeys[i], 1, 0);
    // One key carries two numbers per statistic: the first is the base value, the second the
    // growth per level, split into whole and tenths for the level formula.
    for (int32_t s = 0; s < 8; ++s) {
        t.BaseStat[s] = static_cast<int16_t>(ini.ReadInteger(StatKeys[s], 1, 0));
        content_loading::SplitGrowth(ini.ReadFloat(StatKeys[s], 2, 0.0f), t.GrowthWhole[s],
                                     t.GrowthTenths[s]);
    }
    for (int32_t i = 0; i < 8; ++i) {
        t.Bonus[i] = BonusTypeFromName(ini.ReadString("Bonus", i + 1));
        t.BonusAdd[i] = BonusTypeFromName(ini.ReadString("BonusAdd", i + 1));
    }
}

void ReadUnitSection(TLocalizedIni& file, int32_t section, TIniFile& materials,
                     content_loading::SkipReport& skipped) {
    TIniFile& ini = file.Main;
    ini.SelectSectionIndex(section);
    std::string name = ini.SectionName(section);
    if (UnitTypeCount >= UnitTypeMax) {
        skipped.Skip(name);
        return;
    }
    // The count goes up before the entry is filled, so types start at 1 and section i becomes type
    // i + 1, which ReadForwardLinks relies on.
    int32_t s = ++UnitTypeCount;
    TPersonage& t = UnitTypes[s];
    std::u16string text = LocalizeText(file, name, "Name", ini.ReadWideString("Name"));
    UnitTypeNames[s].Name = text;
    t.Name = WideToNarrow(text);
    t.NameWide = text;
    t.ShortName = t.Name.Str();
    t.ShortNameWide = text;
    t.FileName = ini.ReadString("FileName");
    t.TagName = ini.ReadString("TagName");
    t.VoiceTag = ini.ReadString("VoiceTag");
    t.Index = s;
    t.id = s;
    t.ModelHandle = -1;
    t.ModelHandle2 = -1;
    ReadNumbers(ini, t);
    ReadKeywords(ini, t);
    // Neither reader above sets WoundLimit, so this acts on the blank record's own value and puts
    // 4 in place of 0.
    if (t.WoundLimit == 0)
        t.WoundLimit = 4;
    ReadModelMaterial(t.FileName.Str(), materials, t.Material);
    MapTexturePrefix[s] = ini.ReadString("TexturePrefix");
}

// Names that may point at types further down the file.
void ReadForwardLinks(TIniFile& ini) {
    // Section s - 1 belongs to type s because sections were taken in order from index 0 and only
    // those after the table was full were left out.
    for (int32_t s = 1; s <= UnitTypeCount; ++s) {
        ini.SelectSectionIndex(s - 1);
        TPersonage& t = UnitTypes[s];
        for (int32_t i = 0; i < 3; ++i)
            t.NextUnit[i] = FindUnitTypeByName(ini.ReadString("NextUnit" + std::to_string(i + 1)));
        std::string figure = ini.ReadString("MapFigure");
        int32_t found = figure.empty() ? 0 : FindUnitTypeByName(figure);
        // An empty or unknown figure name falls back to the type itself, so the entry is never 0
        // here.
        MapFigureType[s] = found != 0 ? found : s;
    }
}

void MakePortraits(const TContentGraphics& graphics, TPersonage& t) {
    std::string folder = InterfacePath + "Common\\Icons\\Personages\\";
    std::string picture = ResolveModFile(folder + PortraitPictureName(t) + ".DDS");
    // The fallback is for a model whose own picture is missing. A type without a model file
    // already has the NotModel name and is not checked.
    if (!t.FileName.Empty() && !IsFilePresent(picture))
        picture = ResolveModFile(folder + "Empty.DDS");
    int32_t large = graphics.NewImageSprite(picture, 1);
    graphics.SetSpriteSize(large, 190, 230);
    int32_t medium = graphics.CloneSprite(large);
    graphics.SetSpriteSize(medium, 146, 174);
    graphics.SetSpriteAnisotropic(medium);
    int32_t small = graphics.CloneSprite(large);
    graphics.SetSpriteSize(small, 88, 104);
    graphics.SetSpriteAnisotropic(small);
    t.Portrait[0] = small;
    t.Portrait[1] = medium;
    t.Portrait[2] = large;
}

} // namespace

// Cuts toward zero and rounds the rest to tenths, both parts keeping the sign: 2.5 gives 2 and 5,
// -1.5 gives -1 and -5. Tenths can reach 10, as 1.96 gives 1 and 10; that needs no carry, because
// the level formula adds whole and tenths / 10 and gets 2 again.
void content_loading::SplitGrowth(float value, int16_t& whole, int16_t& tenths) {
    auto clamp16 = [](int64_t v) {
        return static_cast<int16_t>(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v);
    };
    long double v = value;
    // NaN and infinities have no integer value to truncate to, so they are settled first: NaN
    // gives 0, an infinity the 16-bit limit on its side, both without tenths.
    if (!std::isfinite(v)) {
        whole = std::isnan(v) ? 0 : clamp16(v > 0 ? INT16_MAX : INT16_MIN);
        tenths = 0;
        return;
    }
    long double w = std::trunc(v);
    whole = clamp16(TruncToInt64(w));
    tenths = clamp16(RoundToInt64((v - w) * 10));
}

// Only a Duke model with one of the listed head numbers gets a combined name; if either part is
// missing the result is the bare model name. DukeArmor03 with head 261 gives DukeArmor01 + 02 =
// DukeArmor0102.
std::string HeadPictureName(std::string_view model, int32_t replaceHead) {
    std::string suffix;
    switch (replaceHead) {
    case 260:
        suffix = "01";
        break;
    case 261:
        suffix = "02";
        break;
    case 262:
        suffix = "03";
        break;
    case 263:
        suffix = "04";
        break;
    case 264:
        suffix = "05";
        break;
    case 265:
        suffix = "06";
        break;
    case 282:
        suffix = "07";
        break;
    case 283:
        suffix = "08";
        break;
    default:
        break;
    }
    const std::string bare = ExtractBareName(model);
    std::string prefix;
    // DukeArmor is tested before Duke, since such a name contains both and the second branch would
    // use its bare name. Models with 01 or 03 share one set of heads, the others use DukeArmor02.
    if (Contains(model, "DukeArmor") || Contains(model, "dukearmor"))
        prefix = Contains(model, "01") || Contains(model, "03") ? "DukeArmor01" : "DukeArmor02";
    else if (Contains(model, "Duke") || Contains(model, "duke"))
        prefix = bare;
    return !prefix.empty() && !suffix.empty() ? prefix + suffix : bare;
}

std::string PortraitPictureName(const TPersonage& type) {
    const std::string file = type.FileName.Str();
    return file.empty() ? "NotModel" : HeadPictureName(file, type.ReplaceHead);
}

// The scan runs to the end without a break, which is how a later duplicate tag wins. The
// comparison is exact, and empty tags are skipped so that an empty text finds nothing.
int32_t FindUnitTypeByName(std::string_view text) {
    int32_t found = 0;
    for (int32_t s = 1; s <= UnitTypeCount && s <= UnitTypeMax; ++s) {
        const ShortString<32>& tag = UnitTypes[s].TagName;
        if (!tag.Empty() && tag.Str() == text)
            found = s;
    }
    return found;
}

void ResetUnitTypeTables() {
    UnitTypes.Fill(TPersonage{});
    UnitTypeCount = 0;
    UnitTypeNames.Fill(TNamesLang{});
    PersonageTemplateSize = PersonageTemplateBytes;
    for (int32_t s = -UnitTypeMax; s <= UnitTypeMax; ++s)
        MapFigureType[s] = s;
    MapTexturePrefix.Fill(std::string());
}

void LoadUnitTypes(bool withPortraits) {
    PersonageTemplateSize = PersonageTemplateBytes;
    UnitTypes.Fill(TPersonage{});
    UnitTypeCount = 0;
    // UnitTypes was cleared over both halves, but these three tables are reset only from 1 up;
    // their entries for negative types stay.
    for (int32_t s = 1; s <= UnitTypeMax; ++s) {
        UnitTypeNames[s] = TNamesLang{};
        MapFigureType[s] = s;
        MapTexturePrefix[s].clear();
    }
    std::unique_ptr<TLocalizedIni> file = OpenLocalizedIni("Units.Ini");
    if (!file)
        return;
    TIniFile materials;
    materials.Load(PersonagesPath + "Settings\\Personages.kvs");
    {
        content_loading::SkipReport skipped("Units.Ini", "skipped: past 255 unit types");
        for (int32_t section = 0; section < file->Main.SectionCount(); ++section)
            ReadUnitSection(*file, section, materials, skipped);
    }
    ReadForwardLinks(file->Main);
    // Closed only now, because ReadForwardLinks goes back into the same sections.
    CloseLocalizedIni(*file);
    const TContentGraphics* graphics = withPortraits ? ContentGraphics() : nullptr;
    if (graphics == nullptr)
        return;
    content_loading::TextureDefaultsScope defaults(graphics, 3, 2);
    for (int32_t s = 1; s <= UnitTypeCount; ++s)
        MakePortraits(*graphics, UnitTypes[s]);
}
