// The item table (equipment and consumables from Items.Ini with their models and icons) and the model
// material reader shared with the unit types. Filled once on the loading thread, read-only afterwards.
#pragma once

#include "engine/records.h"
#include "engine/text.h"
#include "game/core/personage.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TIniFile;

inline constexpr int32_t ItemMax = 600;
inline constexpr int32_t ItemTextureSlots = 6;

// One item.
struct TItems {
    uint8_t MainType = 0; // TItemType
    int32_t SubType = 0;
    int32_t Image = 0; // index into ItemIcons, 0 none
    int32_t Mesh = -1;
    std::array<int32_t, ItemTextureSlots> Textures{};
    TModelMaterial Material{};
    ShortString<50> Name;
    ShortString<250> Descript;
    std::string FileName;
    std::string IconFileName;
    int32_t Cost = 0;
    int32_t Unique = 0;
    int32_t EquipmentType = 0;
    std::array<int16_t, 8> Max{}; // Hits .. Will
    std::array<int16_t, 8> Abs{};
    std::array<int16_t, 8> Prc{};
    std::array<uint8_t, 8> Bns{}; // TBonusType: BnsLive, BnsAttack, BnsDefense, BnsSpirit items 1, 2
    uint8_t Alignment = 0;        // TAlignment
    int32_t dHit = 0;
    int32_t dMana = 0;
    int32_t dWound = 0;
    int32_t Strength = 0;
};

// A localized name and description as wide texts.
struct TNamesLang {
    std::u16string Name;
    std::u16string Descript;
};

extern CheckedTable<TItems, 1, ItemMax> Items;
extern int32_t ItemCount;
extern CheckedTable<TNamesLang, 1, ItemMax> ItemNames;
extern int32_t MaxItemCost;
// Icon file names (sorted) and their sprites, both indexed 0 .. ItemIconLast; entry 0 is never matched.
extern TStringArray ItemIconFiles;
extern std::vector<int32_t> ItemIcons;
extern int32_t ItemIconLast;

// The model's section of a material document ("Settings\Weapons.kvs", "Settings\Personages.kvs" under
// PersonagesPath): the first section whose bare lower-cased name equals the model's; the defaults when
// none.
void ReadModelMaterial(std::string_view modelFile, TIniFile& materials, TModelMaterial& material);
// The material of a model without a section.
TModelMaterial DefaultModelMaterial();

// Fills the item tables from Items.Ini (mod first); withModels loads meshes, textures and icons through
// the picture seam. Sections past 600 are skipped with one line on standard error.
void LoadItems(bool withModels);

// Test support: every table above emptied.
void ResetItemTables();
