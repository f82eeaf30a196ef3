// The unit types: TPersonage templates read from Units.Ini (1 .. UnitTypeCount) and the scenario's NPC
// templates (-1 .. -n, written by the scenario reader). Filled on the loading thread.
#pragma once

#include "engine/records.h"
#include "game/core/items.h"
#include "game/core/personage.h"

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int32_t UnitTypeMax = 255;

extern CheckedTable<TPersonage, -UnitTypeMax, UnitTypeMax> UnitTypes;
extern int32_t UnitTypeCount;
// Localized names as wide text (Descript stays empty).
extern CheckedTable<TNamesLang, -UnitTypeMax, UnitTypeMax> UnitTypeNames;
// Offset of the first per-unit byte of TPersonage (624), set by LoadUnitTypes.
extern int32_t PersonageTemplateSize;
// Per type, beside UnitTypeNames: the type whose figure the campaign map shows (Units.Ini "MapFigure",
// a TagName; default the type itself) and the map's texture prefix ("TexturePrefix", default empty).
extern CheckedTable<int32_t, -UnitTypeMax, UnitTypeMax> MapFigureType;
extern CheckedTable<std::string, -UnitTypeMax, UnitTypeMax> MapTexturePrefix;

// Fills the positive half of the tables from Units.Ini (mod first); withPortraits makes the portrait
// sprites through the picture seam. Sections past 255 are skipped with one line on standard error.
void LoadUnitTypes(bool withPortraits);
// The last type 1 .. UnitTypeCount whose TagName is not empty and equals the text; 0 when none.
int32_t FindUnitTypeByName(std::string_view text);
// The bare name of a type's portrait picture (in "Common\Icons\Personages\" under InterfacePath): "NotModel"
// without a model file, else the model's name or, with a ReplaceHead suffix, a Duke head picture.
std::string PortraitPictureName(const TPersonage& type);

// Test support: the tables emptied.
void ResetUnitTypeTables();
