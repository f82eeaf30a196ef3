// content_dump <game folder> [--mod name] [--lang code]: loads the content database of a game folder
// the way the game's loading thread does and prints every table, and each picture and mesh the loaders
// ask for. With --texts it prints every bonus and spell text with its numbers filled in, a few dates and
// game times, and the month names and day letter of the interface texts.
#include "engine/file_utils.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "engine/text.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_database.h"
#include "game/core/content_graphics.h"
#include "game/core/content_module.h"
#include "game/core/content_paths.h"
#include "game/core/game_texts.h"
#include "game/core/items.h"
#include "game/core/unit_rules.h"
#include "game/core/unit_types.h"
#include "platform/win32/code_page.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::u16string& text) {
    return win32::WideToUtf8(text);
}

std::string Utf8(const std::string& narrow) {
    return win32::WideToUtf8(NarrowToWide(narrow));
}

// The search from position 0 is a prefix test, so a path outside GamePath comes back whole. With
// GamePath "C:/G/", "C:/G/Config/a.ini" becomes "Config/a.ini", which keeps the dump free of the
// folder's own location.
std::string Relative(const std::string& path) {
    return path.rfind(GamePath, 0) == 0 ? path.substr(GamePath.size()) : path;
}

// The picture seam of the dump: numbers what it is asked for and prints every request.
uint32_t textureFlags = 0;
// Together with textureFlags this holds the last defaults the loaders set, so each picture line
// can show the ones in force when it was asked for.
uint32_t textureGroup = 0;
// New and cloned sprites draw from this one counter, but a clone prints nothing. The picture
// numbers in the dump can therefore skip: a picture, a clone and another picture print as 0 and 2.
int32_t spriteCount = 0;
int32_t meshCount = 0;
int32_t textureCount = 0;

// The loaders call these entries in place of real graphics code. Nothing is decoded or drawn: each
// entry only counts, prints and hands back a number that serves as the handle. The named
// initializers must stay in the order in which TContentGraphics declares its fields.
const TContentGraphics PrintingGraphics{
    .SetTextureDefaults =
        [](uint32_t flags, uint32_t group) {
            textureFlags = flags;
            textureGroup = group;
        },
    .NewImageSprite =
        [](const std::string& file, uint8_t) {
            // The number is printed before the return statement raises it, so it is the same
            // handle the loader receives and the tables later print. A file that is not there
            // still gets a handle and is marked, so loading goes on.
            std::printf("  picture %d: %s%s (defaults %u, %u)\n", spriteCount, Utf8(Relative(file)).c_str(),
                        IsFilePresent(file) ? "" : " [missing]", textureFlags, textureGroup);
            return spriteCount++;
        },
    .CloneSprite = [](int32_t) { return spriteCount++; },
    .AddMesh =
        [](int32_t format, const std::string& name) {
            std::printf("  mesh %d: format %d, %s\n", meshCount, format, Utf8(name).c_str());
            return meshCount++;
        },
    .LoadMesh =
        [](int32_t mesh, const std::string& file, const std::string&, uint8_t) {
            std::printf("  mesh %d file: %s%s\n", mesh, Utf8(Relative(file)).c_str(),
                        IsFilePresent(file) ? "" : " [missing]");
        },
    .LoadTexture =
        [](const std::string& file) {
            std::printf("  texture: %s\n", Utf8(Relative(file)).c_str());
            // Raised before it is returned, so texture handles start at 1, while sprites and
            // meshes start at 0.
            return ++textureCount;
        },
};

// Reads exactly eight values, so the caller must pass an array of at least that length.
std::string Stats(const int16_t* values) {
    std::string s;
    for (int i = 0; i < 8; ++i)
        s += (i ? " " : "") + std::to_string(values[i]);
    return s;
}

// Kind 0 marks an empty slot and is left out; a list with nothing in it prints as "-". The kind
// indexes BonusKeywords directly, so it must lie within that table.
std::string BonusList(const uint8_t* kinds, size_t count) {
    std::string s;
    for (size_t i = 0; i < count; ++i)
        if (kinds[i] != 0)
            s += (s.empty() ? "" : ",") + std::string(BonusKeywords[kinds[i]]);
    return s.empty() ? "-" : s;
}

// Unit types are numbered from 1, and the number printed first on each entry is the one that
// --unit accepts.
void PrintUnitTypes() {
    std::printf("\n== Unit types: %d (template size %d)\n", UnitTypeCount, PersonageTemplateSize);
    for (int32_t s = 1; s <= UnitTypeCount; ++s) {
        const TPersonage& t = UnitTypes[s];
        // The remainder keeps each index within its keyword table, so a value past the end prints
        // a wrapped keyword instead of reading beyond the table. The pointers go to %s, so the
        // keywords must be zero-terminated.
        std::printf("%d %s [%s] file %s level %d kind %s nature %s levelup %s action %s school %s class %s\n",
                    s, Utf8(t.Name.Str()).c_str(), Utf8(t.TagName.Str()).c_str(),
                    Utf8(t.FileName.Str()).c_str(), t.Level,
                    NatureKeywords[t.Kind % NatureKeywords.size()].data(),
                    NatureKeywords[t.Nature % NatureKeywords.size()].data(),
                    AttackKindKeywords[t.LevelUp % AttackKindKeywords.size()].data(),
                    ActionCodeNames[t.MainAction % ActionCodeNames.size()].data(),
                    MagicSchoolKeywords[t.MagicSchool % MagicSchoolKeywords.size()].data(),
                    UnitClassKeywords[t.SortGroup % UnitClassKeywords.size()].data());
        // Growth is kept as a whole part and tenths in separate arrays: 1 and 5 print as 1.5.
        std::printf("  base %s growth", Stats(t.BaseStat).c_str());
        for (int i = 0; i < 8; ++i)
            std::printf(" %d.%d", t.GrowthWhole[i], t.GrowthTenths[i]);
        // MapFigureType and MapTexturePrefix lie outside the template and are indexed by the same
        // type number, so they must stay in step with UnitTypes.
        std::printf("\n  cost %d strength %u x%d%% items %d %d %d %d next %d %d %d figure %d prefix '%s'\n",
                    t.Cost, t.Strength, t.StrengthMultipler, t.DefaultItem[0], t.DefaultItem[1],
                    t.DefaultItem[2], t.DefaultItem[3], t.NextUnit[0], t.NextUnit[1], t.NextUnit[2],
                    MapFigureType[s], MapTexturePrefix[s].c_str());
        std::printf("  bonus %s add %s portraits %d %d %d\n", BonusList(t.Bonus, 8).c_str(),
                    BonusList(t.BonusAdd, 8).c_str(), t.Portrait[0], t.Portrait[1], t.Portrait[2]);
    }
}

// Icons are counted from 0 and items from 1. The item number printed here is what --items expects.
void PrintItems() {
    std::printf("\n== Items: %d (highest cost %d), icons 0..%d\n", ItemCount, MaxItemCost, ItemIconLast);
    for (size_t i = 0; i < ItemIconFiles.size(); ++i)
        std::printf("icon %zu %s\n", i, ItemIconFiles[i].c_str());
    for (int32_t n = 1; n <= ItemCount; ++n) {
        const TItems& it = Items[n];
        std::printf("%d %s type %s cost %d unique %d equipment %d image %d mesh %d\n", n,
                    Utf8(it.Name.Str()).c_str(),
                    ItemTypeKeywords[it.MainType % ItemTypeKeywords.size()].data(), it.Cost, it.Unique,
                    it.EquipmentType, it.Image, it.Mesh);
        std::printf("  max %s abs %s prc %s bonus %s hit %d mana %d wound %d\n", Stats(it.Max.data()).c_str(),
                    Stats(it.Abs.data()).c_str(), Stats(it.Prc.data()).c_str(),
                    BonusList(it.Bns.data(), 8).c_str(), it.dHit, it.dMana, it.dWound);
    }
}

// Groups and the levels within them both start at 1. BonusGroupCounts says how many levels a group
// has, so a group with a count of 0 prints nothing. PrintTexts walks the table the same way, so
// its "group.level" labels match these.
void PrintBonuses() {
    std::printf("\n== Bonuses\n");
    for (int32_t g = 1; g <= BonusGroupMax; ++g)
        for (int32_t l = 1; l <= BonusGroupCounts[g]; ++l) {
            const TBonusTTX& b = Bonuses[g][l];
            std::printf("%d.%d %s '%s' value %d previous %d%s icons %d %d %d %d\n", g, l,
                        BonusKeywords[b.Kind].data(), Utf8(b.Name).c_str(), b.Value, b.Previous,
                        b.Active ? " active" : "", b.SimpleIcon, b.LightenIcon, b.PuttedIcon, b.WindowIcon);
        }
}

void PrintSpells() {
    std::printf("\n== Spells: %d\n", SpellCount);
    for (int32_t s = 1; s <= SpellCount; ++s) {
        const TSpell& sp = Spells[s];
        std::printf("%d '%s' school %s global %d level %d mana %d action %s previous %d effects", s,
                    Utf8(sp.Name).c_str(), MagicSchoolKeywords[sp.School % MagicSchoolKeywords.size()].data(),
                    sp.Global, sp.Level, sp.CostMana,
                    ActionCodeNames[sp.Action % ActionCodeNames.size()].data(), sp.Previous);
        // All three effect slots are printed, unused ones too, so every spell line has the same
        // shape.
        for (int k = 0; k < 3; ++k)
            std::printf(" %s(%d,%d,%d,%s)",
                        SpellEffectKeywords[sp.Effect[k] % SpellEffectKeywords.size()].data(), sp.EffectA[k],
                        sp.EffectB[k], sp.EffectC[k], BonusKeywords[sp.EffectBonus[k]].data());
        std::printf(" video '%s'\n", sp.VideoEffect.c_str());
    }
    // Schools run from 0 to SpellSchoolMax inclusive, and their keyword is looked up without a
    // remainder, so MagicSchoolKeywords needs an entry for each of them.
    for (int32_t school = 0; school <= SpellSchoolMax; ++school) {
        const TSchoolSpells& list = SpellsBySchool[school];
        if (list.Count > 0) {
            std::printf("school %s battle spells:", MagicSchoolKeywords[static_cast<size_t>(school)].data());
            for (int32_t i = 1; i <= list.Count; ++i)
                std::printf(" %d", list.Spell[i]);
            std::printf("\n");
        }
        // Presets are looked at even for a school without battle spells. An empty name marks an
        // unused preset; a named one prints all its values, whether set or not.
        for (int32_t p = 1; p <= SpellPresetMax; ++p) {
            if (SpellPresetNames[school][p].empty())
                continue;
            std::printf("school %s preset %d '%s':", MagicSchoolKeywords[static_cast<size_t>(school)].data(),
                        p, Utf8(SpellPresetNames[school][p]).c_str());
            for (int32_t v = 1; v <= SpellPresetValueMax; ++v)
                std::printf(" %d", SpellPresetValues[school][p][v]);
            std::printf("\n");
        }
    }
    std::printf("effect files: %d\n", EffectFileCount);
    for (const std::string& name : EffectFileNames)
        std::printf("  %s\n", name.c_str());
}

// CoatIconFiles is read with the index of CoatIcons, so the two lists must have matching entries.
void PrintCoatsAndAchievements() {
    std::printf("\n== Coats: %zu\n", CoatIcons.size());
    for (size_t i = 0; i < CoatIcons.size(); ++i)
        std::printf("%zu %s sprites %d %d %d %d\n", i, CoatIconFiles[i].c_str(), CoatIcons[i].Source,
                    CoatIcons[i].Medium, CoatIcons[i].Small, CoatIcons[i].Large);
    std::printf("\n== Achievements: %zu\n", Achievements.size());
    for (const TAchievement& a : Achievements)
        std::printf("%s '%s' '%s' files %s %s\n", a.UID.c_str(), Utf8(a.Name).c_str(), Utf8(a.Text).c_str(),
                    a.FileName1.c_str(), a.FileName2.c_str());
}

void PrintTexts() {
    std::printf("\n== Bonus texts\n");
    for (int32_t g = 1; g <= BonusGroupMax; ++g)
        for (int32_t l = 1; l <= BonusGroupCounts[g]; ++l) {
            uint8_t kind = Bonuses[g][l].Kind;
            std::u16string text;
            FormatBonusText(kind, text);
            std::printf("%d.%d %s: %s\n", g, l, BonusKeywords[kind].data(), Utf8(text).c_str());
        }
    std::printf("\n== Spell texts\n");
    // Each spell is formatted twice, at 0 and at 50 percent, to show which numbers in its text
    // move with the percentage.
    for (int32_t s = 1; s <= SpellCount; ++s)
        for (int32_t percent : {0, 50}) {
            std::u16string text;
            FormatSpellText(s, percent, text);
            std::printf("%d at %d%%: %s\n", s, percent, Utf8(text).c_str());
        }
    std::printf("\n== Dates\n");
    // FormatGameDate takes ten thousand units a minute. The largest sample, 519839 minutes,
    // becomes 5198390000, which does not fit in 32 bits, hence the int64_t.
    constexpr int64_t Minute = 10000;
    // The samples are the very start, then 4 days, two spans of 30 days and 14:07 (93007 minutes),
    // then 360 days and 23:59, the last minute of a day.
    for (int64_t minutes :
         {int64_t{0}, int64_t{4 * 1440 + 2 * 43200 + 14 * 60 + 7}, int64_t{518400 + 1439}}) {
        std::string date;
        FormatGameDate(date, minutes * Minute);
        std::printf("minute %lld: %s\n", static_cast<long long>(minutes), date.c_str());
    }
    // When no Texts.ini is found the lookups below still run, against an ini that was never
    // loaded.
    std::string path = ResolveConfigPath("Texts.ini");
    TIniFile texts;
    if (!path.empty())
        texts.Load(path);
    texts.SelectSection("Texts");
    GetLocalizedText(texts, "DayChar", DayChar);
    std::u16string months;
    GetLocalizedText(texts, "Months", months);
    std::printf("months: %s\nday letter: '%s'\n", Utf8(months).c_str(), Utf8(DayChar).c_str());
    // FormatGameTime takes plain minutes, not the scaled units of the dates above. The samples are
    // 0:00, 7:05, 23:59 and, after three whole days, 14:05.
    for (double minutes : {0.0, 425.0, 1439.0, 3 * 1440.0 + 845.0}) {
        std::u16string time;
        FormatGameTime(time, minutes);
        std::printf("game time %.0f: %s\n", minutes, Utf8(time).c_str());
    }
}

// Returns the status for wrong arguments, so that Refuse and main can print the help and leave in
// one return.
int Usage() {
    std::fprintf(stderr, "usage: content_dump <game folder> [--mod name] [--lang code]\n"
                         "       [--unit TYPE --level N --kit K --items a,b] [--texts]\n");
    return 2;
}

// What the --unit group of options asks for. Level, Kit and Items have an effect only when Type is
// given; without it main prints the tables or texts instead.
struct UnitRequest {
    std::string Type; // index or TagName; empty: no unit
    int32_t Level = 1;
    int32_t Kit = 0;
    // Equipped in the order given, so a later item can push out an earlier one.
    std::vector<int32_t> Items;
};

std::string ListOf(const TItemList& items) {
    std::string s;
    for (int32_t item : items)
        if (item != 0)
            s += (s.empty() ? "" : ",") + std::to_string(item);
    return s.empty() ? "-" : s;
}

// Makes a unit of the type at the level with the kit, equips the items and prints what the rules derive.
int PrintUnit(const UnitRequest& request) {
    // The name is tried first and the number only when no type has that name, so a type whose name
    // is all digits wins over the index. Text of digits and minus signs is read as a number, and
    // the range check below refuses 0, negatives and numbers past the last type.
    int32_t type = FindUnitTypeByName(request.Type);
    if (type == 0 && !request.Type.empty() &&
        request.Type.find_first_not_of("-0123456789") == std::string::npos)
        type = TextToInt(request.Type);
    if (type < 1 || type > UnitTypeCount) {
        std::fprintf(stderr, "content_dump: no unit type '%s'\n", request.Type.c_str());
        return 1;
    }
    // A copy, so the level, kit and items change this unit and leave the template in UnitTypes as
    // it was. The template must already have been recalculated, which main does before the call.
    TPersonage unit = UnitTypes[type];
    // Set before RecalcUnit, which derives the unit's values from its level.
    unit.CurLevel = request.Level;
    TItemList displaced;
    RecalcUnit(unit, RecalcGivenKit, request.Kit, displaced);
    // The displaced list is passed again to every EquipItem call, so what each step hands back is
    // gathered here for the last line of the report.
    TItemList handedBack;
    for (int32_t item : displaced)
        if (item != 0)
            handedBack.push_back(item);
    for (int32_t item : request.Items) {
        // Asked before equipping, while the unit is still unchanged. The code is only printed:
        // EquipItem is called whatever it says, so the output shows both the verdict and the
        // effect.
        uint8_t code = CanEquipItem(unit, item, -1);
        EquipItem(unit, item, -1, displaced, 1.0f);
        std::printf("equip %d: code %u, back %s\n", item, code, ListOf(displaced).c_str());
        handedBack.insert(handedBack.end(), displaced.begin(), displaced.end());
    }
    std::printf("\n== Unit %d %s, level %d, kit %d\n", type, Utf8(unit.Name.Str()).c_str(), unit.CurLevel,
                request.Kit);
    std::printf("stat %s\n", Stats(unit.Stat).c_str());
    std::printf("action %s, weapon bonus %s, armour bonus %s\n",
                ActionCodeNames[unit.MainAction % ActionCodeNames.size()].data(),
                BonusKeywords[unit.UnitBonus[2]].data(), BonusKeywords[unit.UnitBonus[4]].data());
    std::string set;
    // Starts at 1 because kind 0 stands for no bonus.
    for (int32_t b = 1; b < BonusTypeCount; ++b)
        if (unit.BonusSet.Has(static_cast<size_t>(b)))
            set += (set.empty() ? "" : ",") + std::string(BonusKeywords[static_cast<size_t>(b)]);
    std::printf("bonus set %s\n", set.empty() ? "-" : set.c_str());
    std::printf("spell book");
    for (int32_t i = 0; i < 7; ++i)
        std::printf(" %d/%d", unit.SpellBook[i][0], unit.SpellBook[i][1]);
    std::printf(" preset %u\n", unit.SpellPreset);
    std::printf("items");
    for (int32_t s = 0; s < 14; ++s)
        std::printf(" %d", unit.Item[s]);
    // Full hits are read from Stat[0], the first of the eight values printed on the stat line.
    std::printf("\nnext level %d, hits %d/%d (carry %d), mana %d, mounted %u charges %d\n", unit.NextLevelExp,
                unit.CurHits, unit.Stat[0], unit.HitsCarry, unit.CurMana, unit.Mounted, unit.LanceCharges);
    std::printf("strength %u, with items %u\n", unit.Strength, unit.StrengthWithItems);
    std::printf("displaced %s\n", ListOf(handedBack).c_str());
    return 0;
}

// A whole decimal number within [lo, hi].
bool ParseNumber(const char* text, long long lo, long long hi, int32_t& out) {
    // strtoll leaves end at the start when it finds no digits, at the first leftover character
    // otherwise, and sets errno on overflow. So "", "12a" and a number of thirty digits are all
    // refused, while "+5" passes. On refusal out keeps its earlier value.
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || v < lo || v > hi)
        return false;
    // The cast loses nothing as long as the caller's bounds fit in 32 bits, as those in this
    // program do.
    out = static_cast<int32_t>(v);
    return true;
}

// Item numbers separated by commas.
bool ParseItems(const char* text, std::vector<int32_t>& out) {
    // Cleared first, so a repeated --items replaces the earlier list instead of adding to it.
    out.clear();
    std::string list(text);
    size_t from = 0;
    // For "3,14" the first pass takes "3" and moves from to 2; the second finds no comma, takes
    // "14" and ends. An empty part fails in ParseNumber, so "3,,14", "3," and an empty text are
    // refused.
    while (true) {
        size_t comma = list.find(',', from);
        std::string part = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        int32_t item = 0;
        if (!ParseNumber(part.c_str(), 1, INT32_MAX, item))
            return false;
        out.push_back(item);
        if (comma == std::string::npos)
            return true;
        from = comma + 1;
    }
}

int Refuse(const std::string& message) {
    std::fprintf(stderr, "content_dump: %s\n", message.c_str());
    return Usage();
}

} // namespace

// Arguments are checked first, then the folder, mod and language, and only then is anything
// loaded. After loading, one of three outputs is chosen: a single unit, the texts, or all tables.
// Status 2 means wrong arguments; 1 means an unusable folder, no unit types or an unknown unit
// type.
int main(int argc, char** argv) {
    // The folder must come first; a leading dash means an option stands in its place. The count is
    // tested before argv[1] is touched.
    if (argc < 2 || argv[1][0] == '\0' || argv[1][0] == '-')
        return Refuse(argc < 2 ? "no game folder given"
                               : std::string("no game folder given before ") + argv[1]);
    // An error here is kept and reported with the folder check after the option loop, so a wrong
    // option is named first.
    std::error_code ec;
    std::string folder = std::filesystem::absolute(argv[1], ec).string();
    std::string mod;
    std::string lang = "Eng";
    UnitRequest unitRequest;
    bool texts = false;
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        const bool takesValue = option == "--mod" || option == "--lang" || option == "--unit" ||
                                option == "--level" || option == "--kit" || option == "--items";
        if (option == "--texts") {
            texts = true;
            continue;
        }
        if (!takesValue)
            return Refuse("unknown option '" + option + "'");
        if (i + 1 >= argc)
            return Refuse("option " + option + " needs a value");
        // The next argument is taken whatever it looks like, so "--kit -1" works although the
        // value starts with a dash.
        const char* value = argv[++i];
        // The parsers run inside the conditions. A good number is stored and makes its condition
        // false, after which the remaining tests do not match and the loop goes on; only a bad
        // value enters a branch and refuses.
        if (option == "--mod")
            mod = value;
        else if (option == "--lang")
            lang = value;
        else if (option == "--unit")
            unitRequest.Type = value;
        else if (option == "--level" && !ParseNumber(value, 0, 1000, unitRequest.Level))
            return Refuse("--level takes a number 0..1000, not '" + std::string(value) + "'");
        else if (option == "--kit" && !ParseNumber(value, -1, 255, unitRequest.Kit))
            return Refuse("--kit takes a number -1..255, not '" + std::string(value) + "'");
        else if (option == "--items" && !ParseItems(value, unitRequest.Items))
            return Refuse("--items takes item numbers separated by commas, not '" + std::string(value) + "'");
    }
    // The folder itself, not the folder it lies in: a path meant as a folder ends with a separator.
    if (ec || !IsDirectory(folder + "/")) {
        std::fprintf(stderr, "content_dump: the game folder %s does not exist or is not a folder\n",
                     folder.c_str());
        return 1;
    }
    // Checked before the name is joined into a path under Mods, so it can only be a plain name
    // there.
    if (!mod.empty() && !IsSafeFileName(mod)) {
        std::fprintf(stderr, "content_dump: '%s' is not a mod name\n", mod.c_str());
        return 2;
    }
    // LanguageCount is one past the last language and means "not found" until a code matches. The
    // comparison ignores case, so "eng" and "Eng" are the same.
    uint8_t language = LanguageCount;
    for (uint8_t l = 0; l < LanguageCount; ++l)
        if (LowerCaseText(LanguageCodes[l]) == LowerCaseText(lang))
            language = l;
    if (language == LanguageCount) {
        std::fprintf(stderr, "content_dump: unknown language '%s'\n", lang.c_str());
        return 2;
    }
    // Code page 1251 is Cyrillic and 1252 Western European. It is chosen before the content is
    // loaded and any of its narrow text is printed.
    win32::SetCodePage(language == 0 || language == 4 || language == 9 ? 1251 : 1252);

    // Must come before the mod check and the load, which build on GamePath.
    UseGameFolder(folder);
    if (!mod.empty()) {
        // The mod's name is registered even when it has no folder under Mods; ModFolder is set
        // only when that folder exists.
        ModNames = {mod};
        if (IsDirectory(GamePath + "Mods\\" + mod + "\\"))
            ModFolder = "Mods\\" + mod + "\\";
    }
    std::printf("== Game folder %s, mod '%s', language %s\n", GamePath.c_str(), mod.c_str(),
                LanguageCodeOf(language).data());
    // Printed before the load because PrintingGraphics writes its lines while the loaders run.
    std::printf("\n== Pictures and meshes requested\n");
    LoadContentDatabase({.Language = language,
                         .LanguageKeys = true,
                         .Achievements = true,
                         .Icons = true,
                         .ItemModels = true,
                         .Graphics = &PrintingGraphics});
    // From here on every way out releases the content tables first; a new return needs the same
    // call.
    if (UnitTypeCount < 1) {
        std::fprintf(stderr, "content_dump: no unit types in %sConfig\\Units.Ini\n", GamePath.c_str());
        ReleaseContentTables();
        return 1;
    }
    // A requested unit takes precedence: with --unit given, --texts has no effect and no tables
    // are printed.
    if (!unitRequest.Type.empty()) {
        // The campaign recalculates every template once after loading; the unit then derives from them.
        for (int32_t s = 1; s <= UnitTypeCount; ++s) {
            TItemList displaced;
            RecalcUnit(UnitTypes[s], RecalcKeep, -1, displaced);
        }
        int rc = PrintUnit(unitRequest);
        ReleaseContentTables();
        return rc;
    }
    if (texts) {
        PrintTexts();
        ReleaseContentTables();
        return 0;
    }
    PrintUnitTypes();
    PrintItems();
    PrintBonuses();
    PrintSpells();
    PrintCoatsAndAchievements();
    ReleaseContentTables();
    return 0;
}
