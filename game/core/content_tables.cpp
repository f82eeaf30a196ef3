// The tables of the content database.
#include "game/core/bonus_spells.h"
#include "game/core/content_module.h"
#include "game/core/content_paths.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"

// Zero is LangRus, so all three languages read as Russian until the start-up code assigns them.
uint8_t CurrentLanguage = 0;
uint8_t FallbackLanguage = 0;
uint8_t DefaultLanguage = 0;

CheckedTable<TBonusGroup, 1, BonusGroupMax> Bonuses;
CheckedTable<int32_t, 1, BonusGroupMax> BonusGroupCounts;
// Indexed by bonus kind from 0, like BonusIndex below, while the two group tables above start at
// 1.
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

// Item numbers start at 1. The equipment code uses 0 for an empty slot, so 0 has no row here.
CheckedTable<TItems, 1, ItemMax> Items;
int32_t ItemCount = 0;
CheckedTable<TNamesLang, 1, ItemMax> ItemNames;
int32_t MaxItemCost = 0;
TStringArray ItemIconFiles;
std::vector<int32_t> ItemIcons;
int32_t ItemIconLast = 0;

// The index runs from -UnitTypeMax to UnitTypeMax, so negative type numbers have rows of their
// own. The name, figure and texture tables below share this range and must keep it.
CheckedTable<TPersonage, -UnitTypeMax, UnitTypeMax> UnitTypes;
int32_t UnitTypeCount = 0;
CheckedTable<TNamesLang, -UnitTypeMax, UnitTypeMax> UnitTypeNames;
int32_t PersonageTemplateSize = PersonageTemplateBytes;
CheckedTable<int32_t, -UnitTypeMax, UnitTypeMax> MapFigureType;
CheckedTable<std::string, -UnitTypeMax, UnitTypeMax> MapTexturePrefix;

std::vector<TCoatIcon> CoatIcons;
TStringArray CoatIconFiles;
std::vector<TAchievement> Achievements;
uint16_t BattlePlaceArenaKinds = 0;
