// The unit rules: recalculation of a unit from its type, level, traits, equipment and bonuses; the
// equipment rules; the strength rating. Called from the main thread, the start-up loading thread and the
// scenario loading thread, one at a time; the shared random generator is used under its lock.
//
// Statistics are numbered 1..8 (Hits, Initiative, AttackBlow, AttackShot, MagicPower, Defense, Protect,
// Will) and equipment slots 1..14; in the record's C++ arrays element k - 1 holds number k.
#pragma once

#include "engine/records.h"
#include "game/core/personage.h"

#include <cstdint>
#include <vector>

// Item numbers a rule took off a unit and hands back to the caller (for the army's bag).
using TItemList = std::vector<int32_t>;
// The usable item types 0..39 of a unit (5 bytes).
using TWeaponTypeSet = ByteSet<5>;

// Modes of RecalcUnit.
enum : uint8_t {
    RecalcKeep = 0,         // after any change: equipment kept and validated
    RecalcLevelUp = 1,      // level-up: equipment validated, spell book rebuilt
    RecalcWeaponSwitch = 2, // the battle's weapon switch: equipment untouched
    RecalcNewUnit = 4,      // new unit with the template's equipment
    RecalcRandomKit = 5,    // new unit with a random weapon kit
    RecalcGivenKit = 6,     // new unit with the given weapon kit
    RecalcLoaded = 7,       // armies read from a scenario or a saved game
};

// The item number of an item reference (low 16 bits of its absolute value).
int32_t ItemIndex(int32_t reference);
// The item type of a reference, -1 when it names no loaded item.
int32_t ItemTypeOf(int32_t reference);

// ---- Recalculation ----

// Rebuilds the unit in place. kit: the weapon kit (-1 or 0 none). displaced is reset to one element 0 and
// receives every item taken off the unit that is not one of its own defaults.
void RecalcUnit(TPersonage& unit, uint8_t mode, int32_t kit, TItemList& displaced);
// The same where what comes off is not kept (unit types, templates, units whose items the caller has put
// back itself).
void RecalcUnit(TPersonage& unit, uint8_t mode, int32_t kit);
// The events after which the wound rule scales a unit's hits and initiative; other codes change nothing.
enum class TUnitValueEvent : int32_t {
    Rebuilt = 0,      // the unit was rebuilt: its full values are its new stats
    BattleCap = 4,    // in battle: the health cap from the wounds
    AfterBattle = 19, // a battle's experience and wounds were written back
    WoundDayHealed = 21,
    WoundsHealed = 25, // wounds taken off: the health fills up to the new hits
    WoundsAdded = 26,  // wounds added: the health is cut to the new hits
};
static_assert(static_cast<int32_t>(TUnitValueEvent::BattleCap) == 4 &&
              static_cast<int32_t>(TUnitValueEvent::AfterBattle) == 19 &&
              static_cast<int32_t>(TUnitValueEvent::WoundDayHealed) == 21 &&
              static_cast<int32_t>(TUnitValueEvent::WoundsAdded) == 26);
void UpdateUnitValue(TPersonage& unit, TUnitValueEvent event);
// The weapon bonus kind for a main action, a unit kind and the items in the two hands; 0 when none.
uint8_t GetWeaponBonus(uint8_t action, uint8_t kind, int32_t rightItem, int32_t leftItem);

// The steps of the recalculation, each on its own (exposed for the tests and the content dump).
// Rule M: 4, 13 or 16 by the strictly greatest of AttackBlow, AttackShot, MagicPower; 0 on ties.
uint8_t ChooseMainAction(const TPersonage& unit);
// Statistics from the level: Stat[k] := Round((GrowthWhole + GrowthTenths / 10) x CurLevel) + BaseStat.
void StatsFromLevel(TPersonage& unit);
// Rule I over one item: the accumulators of the item modifiers.
struct TItemModifiers {
    int32_t Fixed[8] = {};
    int32_t Add[8] = {};
    int64_t Percent[8] = {10000, 10000, 10000, 10000, 10000, 10000, 10000, 10000};
    void Include(int32_t itemReference, ByteSet<26>& bonusSet);
    void ApplyTo(TPersonage& unit) const;
};
// Experience for the next level: Round(StartExpirience x (LevelMultipler / 100) ^ CurLevel / 5) x 5.
int32_t NextLevelExperience(int32_t startExperience, int32_t levelMultiplier, int32_t level);

// ---- Equipment ----

TWeaponTypeSet GetUsableWeaponTypes(const TPersonage& unit);
bool IsItemUsableBy(const TPersonage& unit, int32_t item, bool force);
// The highest-numbered loaded item of the type that suits the unit; 0 when none.
int32_t FindUsableItemOfKind(const TPersonage& unit, uint8_t itemType);
// 0 may be equipped, else the refusal code (1..12). slot -1: the unit only; slot > 0: also the place;
// 0: the place rules that need no slot; -2: only "already in place" (12) is kept.
uint8_t CanEquipItem(const TPersonage& unit, int32_t item, int32_t slot);
// Puts the item on (slot > 0 into that slot, -1 into its own slot, 0 with a potion: drinks it). displaced
// is emptied first and receives every item the caller must put back into the bag, the final
// recalculation's included.
void EquipItem(TPersonage& unit, int32_t item, int32_t slot, TItemList& displaced, float factor);
// Takes the item of a slot off (a default item is not handed back), restores the default of slots 1..4
// and recalculates; displaced receives what came off.
void UnequipSlot(TPersonage& unit, int32_t slot, TItemList& displaced);
// The gain in strength that equipping would bring to unit `slot` of the army; the unit is left unchanged.
int32_t TryEquipUnitItem(int32_t army, int32_t slot, int32_t item);
// The same gain for a copy of the record.
int32_t CanUseItemByRecord(const TPersonage& unit, int32_t item);
void AutoEquipArmy(int32_t army);
void AutoEquipUnit(int32_t army, int32_t slot);
// Switches a rider between the lance (mount 1) and the hand weapon (mount 0); displaced items go into
// the army's bag and are also listed in `displaced`.
void SwapUnitItem(int32_t army, int32_t slot, int32_t mount, TItemList& displaced);

// ---- Strength rating ----

// Sets Strength and StrengthWithItems (each at most 65535); Stat and BonusSet are left as they were.
void RateUnitStrength(TPersonage& unit);
