/*
 * Fills the 1-based item table from the sections of Items.Ini and gives the entries their
 * materials, meshes, textures and icon numbers. LoadItems drives the work: sections become entries
 * first, then, when models are asked for, meshes and icon sprites are loaded, and last the icon
 * names are turned into indices. The order matters, since the model step needs the file names read
 * from the sections, and an icon number is a position in the sorted icon list. The steps share the
 * tables, ItemCount and the remembered section names as file-level state.
 */
#include "game/core/items.h"

#include "engine/file_utils.h"
#include "engine/ini_file.h"
#include "engine/support_folders.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_loading.h"
#include "game/core/content_paths.h"
#include "game/core/unit_rules_internal.h"

#include <algorithm>
#include <cstdio>

CheckedTable<TItems, 1, ItemMax> Items;
// Also the number of the last filled entry: valid items are 1..ItemCount.
int32_t ItemCount = 0;
CheckedTable<TNamesLang, 1, ItemMax> ItemNames;
int32_t MaxItemCost = 0;
TStringArray ItemIconFiles;
std::vector<int32_t> ItemIcons;
int32_t ItemIconLast = 0;

using content_loading::KeywordPosition;

namespace {

// The order fixes the places in Max, Abs and Prc, and each name is the tail of three keys: place 0
// is read from MaxHits, AbsHits and PrcHits.
constexpr const char* StatKeys[8] = {"Hits",       "Initiative", "AttackBlow", "AttackShot",
                                     "MagicPower", "Defense",    "Protect",    "Will"};
// Each key holds two bonus names, so key b fills Bns[2b] and Bns[2b + 1]; BnsAttack (b = 1) goes
// to places 2 and 3.
constexpr const char* BonusKeys[4] = {"BnsLive", "BnsAttack", "BnsDefense", "BnsSpirit"};

// The colour vector of a file's colour integer: x from byte 2, y from byte 1, z from byte 0, alpha 1,
// then divided by its largest component (all zero stays zero).
void MaterialColor(uint32_t value, float out[4]) {
    long double c[3] = {((value >> 16) & 0xFF) / 255.0L, ((value >> 8) & 0xFF) / 255.0L,
                        (value & 0xFF) / 255.0L};
    // Dividing by the largest component keeps the hue and drops the brightness: 0x804020 has the
    // parts 128, 64 and 32 and becomes 1, 0.5, 0.25.
    long double largest = std::max({c[0], c[1], c[2]});
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<float>(largest > 0 ? c[i] / largest : 0.0L);
    out[3] = 1.0f;
}

// Where the items were read: the real path of Items.Ini and each item's section (index n), so that a
// stop over an item's data names the entry that holds it.
std::string itemsFile;
std::vector<std::string> itemSections;

// Names are compared in this form throughout, so folder, extension and letter case do not count in
// a match.
std::string BareLower(std::string_view path) {
    return LowerCaseText(ExtractBareName(path));
}

// Turns one section into the next item. The number comes from the order of the sections, not from
// their names, so inserting a section renumbers the items behind it.
void ReadItemSection(TLocalizedIni& file, int32_t section, TIniFile& materials,
                     content_loading::SkipReport& skipped) {
    TIniFile& ini = file.Main;
    ini.SelectSectionIndex(section);
    std::string name = ini.SectionName(section);
    // Tested before the count is raised, so a full table keeps its 600 entries and ItemCount never
    // passes the table's end.
    if (ItemCount >= ItemMax) {
        skipped.Skip(name);
        return;
    }
    int32_t n = ++ItemCount;
    // One element more than the item number, because place 0 stays unused: the first item makes
    // the size 2.
    itemSections.resize(static_cast<size_t>(n) + 1);
    itemSections[static_cast<size_t>(n)] = name;
    TNamesLang& texts = ItemNames[n];
    texts.Name = ini.ReadWideString("Name");
    texts.Descript = ini.ReadWideString("Descript");
    texts.Name = LocalizeText(file, name, "Name", texts.Name);
    TItems& item = Items[n];
    // Taken after the localization above, so the narrow name follows the current language too.
    item.Name = WideToNarrow(texts.Name);
    item.Descript = WideToNarrow(texts.Descript);
    item.MainType = KeywordPosition(ItemTypeKeywords, ini.ReadString("MainType"));
    item.Alignment = KeywordPosition(AlignmentKeywords, ini.ReadString("Alignment"));
    item.SubType = ini.ReadInteger("SubType", -1, 0);
    item.FileName = ini.ReadString("FileName");
    item.IconFileName = ini.ReadString("IconFileName");
    item.Image = ini.ReadInteger("Image", -1, 0);
    item.Cost = ini.ReadInteger("Cost", -1, 0);
    item.Strength = ini.ReadInteger("Strength", -1, 0);
    item.Unique = ini.ReadInteger("Unique", -1, 0);
    item.EquipmentType = ini.ReadInteger("EquipmentType", -1, 0);
    // Any Unique value besides 0 and 1 overrides the EquipmentType just read; with Unique=2 the
    // file's own EquipmentType has no effect.
    if (item.Unique != 0 && item.Unique != 1)
        item.EquipmentType = EquipmentClassUnique;
    item.dHit = ini.ReadInteger("dHit", -1, 0);
    item.dMana = ini.ReadInteger("dMana", -1, 0);
    item.dWound = ini.ReadInteger("dWound", -1, 0);
    for (int32_t s = 0; s < 8; ++s) {
        std::string stat = StatKeys[s];
        item.Max[s] = static_cast<int16_t>(ini.ReadInteger("Max" + stat, -1, 0));
        item.Abs[s] = static_cast<int16_t>(ini.ReadInteger("Abs" + stat, -1, 0));
        item.Prc[s] = static_cast<int16_t>(ini.ReadInteger("Prc" + stat, -1, 0));
    }
    for (int32_t b = 0; b < 4; ++b) {
        item.Bns[2 * b] = BonusTypeFromName(ini.ReadString(BonusKeys[b], 1));
        item.Bns[2 * b + 1] = BonusTypeFromName(ini.ReadString(BonusKeys[b], 2));
    }
    // Starts from 0 at each load, so it is the highest cost read so far and never negative.
    MaxItemCost = std::max(MaxItemCost, item.Cost);
    ReadModelMaterial(item.FileName, materials, item.Material);
}

void LoadItemModel(const TContentGraphics& graphics, int32_t n) {
    TItems& item = Items[n];
    // Set before the early returns below, so an item without a usable model ends with mesh -1 and
    // zero textures.
    item.Mesh = -1;
    item.Textures.fill(0);
    std::string bare = ExtractBareName(item.FileName);
    if (bare.empty())
        return;
    std::string model = ResolveModFile(WeaponsPath + bare + ".D3D");
    // A model that is not there (a mistyped or damaged FileName; a name with wildcards never is) leaves
    // the item without one, as an item without FileName, and the line names the entry to mend.
    if (bare.find_first_of("*?") != std::string::npos || !IsFilePresent(model)) {
        const std::string section = static_cast<size_t>(n) < itemSections.size()
                                        ? itemSections[static_cast<size_t>(n)]
                                        : std::string();
        std::fprintf(stderr, "%s: item [%s] FileName=%s: the model %s is missing; the item has none\n",
                     itemsFile.c_str(), section.c_str(), item.FileName.c_str(), ResolvePath(model).c_str());
        return;
    }
    item.Mesh = graphics.AddMesh(static_cast<int32_t>(TContentMeshFormat::Skinned),
                                 "IID[" + std::to_string(n) + "] " + item.Name.Str());
    // The first mesh named by the model file is the one loaded; if the file names none, an empty
    // name is passed on.
    std::vector<std::string> meshes = graphics.MeshNames(model);
    std::string first = meshes.empty() ? std::string() : meshes.front();
    std::vector<std::string> textures = graphics.MeshTextureFiles(model, first);
    graphics.LoadMesh(item.Mesh, model, first, static_cast<uint8_t>(TContentTangentMode::Radial));
    // The record holds six texture slots; further slots of the model file are not used.
    size_t slots = std::min(textures.size(), static_cast<size_t>(ItemTextureSlots));
    for (size_t i = 0; i < slots; ++i) {
        std::string texture = ExtractBareName(textures[i]);
        // An empty texture name skips its slot without closing the gap, so later textures keep the
        // slot numbers of the model file.
        if (texture.empty())
            continue;
        std::string path = ResolveModFile(WeaponsPath + "Textures_Small\\" + texture + ".DDS");
        item.Textures[i] = graphics.LoadTexture(path);
        graphics.SetMeshTexture(item.Mesh, static_cast<int32_t>(i), path);
    }
}

// The icon files of the game and of every configured mod, later duplicates replacing earlier ones,
// sorted byte-wise.
void ListItemIcons() {
    TStringArray listed;
    ListFiles(InterfacePath + "Common\\Icons\\Items\\*.DDS", listed, false);
    for (const std::string& mod : ModNames)
        if (IsSafeFileName(mod))
            ListFiles(GamePath + "\\Mods\\" + mod + "\\Interface\\Common\\Icons\\Items\\*.DDS", listed, true);
    ItemIconFiles.clear();
    // An entry is dropped when the same bare name comes again further on, so the last listing
    // wins. With Sword.DDS from the game and sword.dds from a mod, the mod's spelling stays.
    // Afterwards the bare names are unique.
    for (size_t i = 0; i < listed.size(); ++i) {
        std::string bare = BareLower(listed[i]);
        bool later = false;
        for (size_t j = i + 1; j < listed.size() && !later; ++j)
            later = BareLower(listed[j]) == bare;
        if (!later)
            ItemIconFiles.push_back(listed[i]);
    }
    std::sort(ItemIconFiles.begin(), ItemIconFiles.end(),
              [](const std::string& a, const std::string& b) { return CompareTexts(a, b) < 0; });
    // The last index, not a count: five files give 4, while an empty list and a single file both
    // give 0.
    ItemIconLast = ItemIconFiles.empty() ? 0 : static_cast<int32_t>(ItemIconFiles.size()) - 1;
}

// Replaces the Image number read from the file by the icon's place in ItemIconFiles; an empty or
// unmatched icon name gives 0.
void MatchItemIcons() {
    for (int32_t n = 1; n <= ItemCount; ++n) {
        TItems& item = Items[n];
        item.Image = 0;
        if (item.IconFileName.empty())
            continue;
        std::string wanted = BareLower(item.IconFileName);
        // Starts at 1 because index 0 stands for no icon.
        for (size_t j = 1; j < ItemIconFiles.size(); ++j)
            if (BareLower(ItemIconFiles[j]) == wanted) {
                item.Image = static_cast<int32_t>(j);
                break;
            }
    }
}

} // namespace

// White with alpha 1 leaves the colour neutral, and the scale of 100 matches what a section with a
// zero Scale receives.
TModelMaterial DefaultModelMaterial() {
    TModelMaterial m{};
    for (float& c : m.ColorizationColor)
        c = 1.0f;
    m.Shadow = 1;
    m.Scale = 100;
    return m;
}

// Scans the sections in order on every call and leaves the matching one selected in the document,
// so callers must not rely on an earlier selection.
void ReadModelMaterial(std::string_view modelFile, TIniFile& materials, TModelMaterial& material) {
    std::string wanted = BareLower(modelFile);
    for (int32_t s = 0; s < materials.SectionCount(); ++s) {
        if (BareLower(materials.SectionName(s)) != wanted)
            continue;
        materials.SelectSectionIndex(s);
        // Clears what the caller's record held before, so nothing from a previous model survives.
        material = TModelMaterial{};
        material.Gamma = materials.ReadInteger("Gamma", -1, 0);
        material.Ambient = materials.ReadInteger("Ambient", -1, 0);
        material.Occlusion = materials.ReadInteger("Occlusion", -1, 0);
        uint32_t color = static_cast<uint32_t>(materials.ReadInteger("Colorization_Color", -1, 0));
        // A colour of 0 counts as not given and becomes white; black would otherwise come out as
        // three zero components.
        MaterialColor(color == 0 ? 0xFFFFFFu : color, material.ColorizationColor);
        material.ColorizationStrength = materials.ReadInteger("Colorization_Strength", -1, 0);
        material.Specular = materials.ReadInteger("Specular", -1, 0);
        material.SpecularSRE = materials.ReadInteger("Specular_SRE", -1, 0);
        if (material.SpecularSRE == 0)
            material.SpecularSRE = 100;
        std::string type = materials.ReadString("SpecularType");
        // The spelling must match exactly, including case; other text gives None.
        material.SpecularType = type == "Phong"           ? TSpecularType::Phong
                                : type == "Kook-Torrance" ? TSpecularType::KookTorrance
                                                          : TSpecularType::None;
        material.Normal = materials.ReadInteger("Normal", -1, 0);
        material.Shadow = materials.ReadBool("Shadow", -1, false) ? 1 : 0;
        material.Scale = materials.ReadInteger("Scale", -1, 0);
        if (material.Scale == 0)
            material.Scale = 100;
        return;
    }
    material = DefaultModelMaterial();
}

// Unlike LoadItems, this also empties the icon list, the sprite handles and the remembered file
// path.
void ResetItemTables() {
    Items.Fill(TItems{});
    ItemCount = 0;
    ItemNames.Fill(TNamesLang{});
    MaxItemCost = 0;
    ItemIconFiles.clear();
    ItemIcons.clear();
    ItemIconLast = 0;
    itemsFile.clear();
    itemSections.clear();
}

// If Items.Ini cannot be opened, the tables stay empty with ItemCount 0, and the icon steps still
// run.
void LoadItems(bool withModels) {
    Items.Fill(TItems{});
    ItemNames.Fill(TNamesLang{});
    ItemCount = 0;
    MaxItemCost = 0;
    itemSections.clear();
    if (std::unique_ptr<TLocalizedIni> file = OpenLocalizedIni("Items.Ini")) {
        itemsFile = ResolvePath(file->Main.GetFolder() + "Items.Ini");
        TIniFile materials;
        materials.Load(PersonagesPath + "Settings\\Weapons.kvs");
        // The text repeats the value of ItemMax, so the two must be changed together.
        content_loading::SkipReport skipped("Items.Ini", "skipped: past 600 items");
        for (int32_t section = 0; section < file->Main.SectionCount(); ++section)
            ReadItemSection(*file, section, materials, skipped);
        CloseLocalizedIni(*file);
    }
    if (withModels) {
        const TContentGraphics* graphics = ContentGraphics();
        if (graphics != nullptr) {
            content_loading::TextureDefaultsScope defaults(graphics, 1, 0);
            for (int32_t n = 1; n <= ItemCount; ++n)
                LoadItemModel(*graphics, n);
        }
        ListItemIcons();
        // Sized like the file list even without graphics, so both share one index; -1 marks an
        // icon without a sprite.
        ItemIcons.assign(ItemIconFiles.size(), -1);
        if (graphics != nullptr) {
            content_loading::TextureDefaultsScope defaults(graphics, 3, 2);
            for (size_t i = 0; i < ItemIconFiles.size(); ++i)
                ItemIcons[i] = graphics->NewImageSprite(
                    ResolveModFile(InterfacePath + "Common\\Icons\\Items\\" + ItemIconFiles[i]), 1);
        }
    }
    // Runs without models as well. The icon list is not refreshed then, so after a reset it is
    // empty and every Image becomes 0.
    MatchItemIcons();
}
