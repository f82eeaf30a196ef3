// The bonus table (abilities, traits, effects and weapon kinds per level, from Bonuses.Ini) and the spell
// tables (spells, each school's battle spells and presets, from Spells.Ini). Filled once on the loading
// thread, read-only afterwards.
#pragma once

#include "engine/records.h"
#include "engine/text.h"
#include "game/core/content_keywords.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int32_t BonusGroupMax = 21;
inline constexpr int32_t BonusLevelMax = 203;
inline constexpr int32_t SpellMax = 100;
inline constexpr int32_t SchoolSpellMax = 20;
inline constexpr int32_t SpellSchoolMax = 10; // schools 0..10 (9 BattleSpell, 10 RitualSpell)
inline constexpr int32_t SpellPresetMax = 5;
inline constexpr int32_t SpellPresetValueMax = 9;

// One bonus at one level.
struct TBonusTTX {
    uint8_t Kind = 0; // TBonusType
    int32_t Image = 0;
    int32_t WindowIcon = -1;
    int32_t SimpleIcon = 0;
    int32_t LightenIcon = 0;
    int32_t PuttedIcon = 0;
    std::u16string Name;
    std::u16string Descript;
    std::string FileName;
    int32_t Value = 0;
    int32_t Previous = 0;
    bool Active = false;
};

struct TBonusPlace {
    int32_t Group = 0;
    int32_t Level = 0;
};

using TBonusGroup = CheckedTable<TBonusTTX, 1, BonusLevelMax>;
extern CheckedTable<TBonusGroup, 1, BonusGroupMax> Bonuses;
// Levels loaded in each group.
extern CheckedTable<int32_t, 1, BonusGroupMax> BonusGroupCounts;
// The Value of the last loaded entry of each kind, 0 when none.
extern CheckedTable<int32_t, 0, BonusTypeCount - 1> BonusValues;
// Where the last loaded entry of each kind lies in Bonuses, (0, 0) when none.
extern CheckedTable<TBonusPlace, 0, BonusTypeCount - 1> BonusIndex;
// By item-type position: the weapon or armour bonus of that position when Bonuses.Ini defines it, else 0.
extern std::array<uint8_t, 40> BonusPresenceFlags;

// One spell.
struct TSpell {
    uint8_t School = 0; // 1..8, 0 none
    uint8_t Global = 0; // 9 BattleSpell, 10 RitualSpell, 0 none
    bool Tested = false;
    bool BonusOk = false;
    int32_t Image = 0;
    int32_t Icon = 0;
    int32_t WindowIcon = 0;
    int32_t IconCopy = 0;
    int32_t PuttedIcon = 0;
    int32_t LightenIcon = 0;
    std::u16string Name;
    std::u16string Descript;
    std::string File;
    bool MassEffect = false;
    int32_t Time = 0;
    int32_t Level = 0;
    int32_t CostGold = 0;
    int32_t CostMana = 0;
    int32_t CostManaDecrease = 0;
    int32_t ResultMultiply = 0;
    std::array<uint8_t, 3> Effect{}; // TSpellEffect
    std::array<int16_t, 3> EffectA{};
    std::array<int16_t, 3> EffectB{};
    std::array<int16_t, 3> EffectC{};
    std::array<uint8_t, 3> EffectBonus{}; // TBonusType
    std::array<uint8_t, 3> Condition{};   // TSpellTarget
    uint8_t Action = 0;                   // TActionCode
    std::array<int32_t, 4> SpellPower{};
    std::array<int32_t, 4> SpellStrength{};
    int32_t Previous = 0;
    bool CurseSpell = false;
    bool BlessSpell = false;
    bool NearbyTarget = false;
    bool Summons = false;
    bool TakesWill = false;
    uint8_t TakesWillEffect = 0;
    std::string VideoEffect;
    int32_t EffectIndex = -1;
};

// The battle spells of one school in file order.
struct TSchoolSpells {
    int32_t Count = 0;
    CheckedTable<int32_t, 1, SchoolSpellMax> Spell;
};

extern CheckedTable<TSpell, 1, SpellMax> Spells;
extern int32_t SpellCount;
extern CheckedTable<TSchoolSpells, 0, SpellSchoolMax> SpellsBySchool;
extern CheckedTable<CheckedTable<std::u16string, 1, SpellPresetMax>, 0, SpellSchoolMax> SpellPresetNames;
using TPresetValues = CheckedTable<int32_t, 1, SpellPresetValueMax>;
extern CheckedTable<CheckedTable<TPresetValues, 1, SpellPresetMax>, 0, SpellSchoolMax> SpellPresetValues;
// The battle effect files ("Effects\*.kvs" of the game folder), bare names in lower case.
extern TStringArray EffectFileNames;
extern int32_t EffectFileCount;

// The last of the keywords 1..203 equal to the text (case-sensitive, whole); 0 when none ("No" too).
uint8_t BonusTypeFromName(std::string_view text);

// Fill the tables from Bonuses.Ini / Spells.Ini (mod first); withIcons makes the icons through the
// picture seam. Sections past the tables' bounds are skipped with one line on standard error.
void LoadBonuses(bool withIcons);
void LoadSpells(bool withIcons);

// Test support: every table above emptied.
void ResetBonusSpellTables();
