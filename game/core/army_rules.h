// The army rules of the unit library: costs and prices (hiring, maintenance, healing, trade and the gold
// factor), unit creation, the army's 15 unit slots and its formation grid, the encounter queue, and
// levelling. They reach the campaign's armies, buildings, clock and settings through the seam of
// campaign_services.h; without an installed campaign they find no army and do nothing.
#pragma once

#include "game/core/unit_rules.h"

#include <array>
#include <cstdint>

struct TPersonage;

// ---- Costs and prices ----

// The price changed by the gold in circulation: mode 0 lowers it (what a seller receives), mode 1
// raises it (what a buyer pays). Single precision.
int32_t GetPriceFactor(int32_t mode, int32_t price);
// Gold for hiring the unit of a building's hire slot into the army.
int32_t GetHireCost(int32_t building, int32_t slot, int32_t army);
// Gold per day; recruits only when includeRecruits is set.
int32_t GetUnitMaintenance(const TPersonage& unit, bool includeRecruits);
// Healing cost of a unit of an army: action 0 only prices, 1 heals the wounds, 2 restores the hits,
// 3 does both; each only when the army can pay, which then pays.
int32_t GetHealingCost(int32_t army, int32_t slot, int32_t action);
// Price of an item: mode 0 bought from the building, 1 sold to it.
int32_t GetItemPrice(int32_t mode, int32_t item, int32_t army, int32_t building);
// The factor of potions used in the army: 1 + tAlchemy / 100 when its first unit has tAlchemy, else 1.
float GetArmyBonusFactor(int32_t army);
// The building trade flag of an item's category; false when the item has none (slings, Item, ...).
bool ItemTradeFlag(int32_t item, uint8_t& flag);

// ---- Unit creation and army roster ----

// Placement kinds and their row orders.
enum : uint8_t { PlaceFighter = 1, PlaceShooter = 2, PlaceCaster = 3, PlaceSecondRow = 4 };
inline constexpr std::array<std::array<int32_t, 3>, 5> FormationRowOrder = {{
    {0, 0, 0},
    {1, 2, 3}, // fighter
    {2, 3, 1}, // shooter
    {3, 2, 1}, // caster
    {2, 1, 3}, // pikeman or dagger-pair fighter
}};
// Places tried by formation mode 0..4 and row 1..3 (0 ends a shorter row).
inline constexpr std::array<std::array<std::array<int32_t, 5>, 3>, 5> FormationPlaceOrder = {{
    {{{3, 4, 2, 5, 1}, {3, 4, 2, 5, 0}, {3, 4, 2, 0, 0}}},
    {{{1, 2, 3, 4, 5}, {2, 3, 4, 5, 0}, {2, 3, 4, 0, 0}}},
    {{{5, 4, 3, 2, 1}, {5, 4, 3, 2, 0}, {4, 3, 2, 0, 0}}},
    {{{5, 1, 2, 4, 3}, {5, 2, 3, 4, 0}, {4, 2, 3, 0, 0}}},
    {{{1, 5, 4, 2, 3}, {2, 5, 4, 3, 0}, {2, 4, 3, 0, 0}}},
}};
// Whether a formation cell (row 1..3, place 1..6) can hold a unit (the battle field's outline).
bool IsFormationCellUsable(int32_t row, int32_t place);

// The unit becomes a copy of the template with Index := type, recalculated as a new unit.
void CreateUnitFromTemplate(const TPersonage& unitTemplate, int32_t type, TPersonage& unit);
// The unit offered in a building's hire slot; the same within a quarter day for the same number
// available. An empty hire slot gives a zeroed unit.
void CreateHireUnit(int32_t building, int32_t slot, TPersonage& unit);
// Hires the slot's unit into the army's first free slot; 0 when that is above 12 (nothing changes).
int32_t AddUnitToArmy(int32_t army, int32_t building, int32_t slot);
// A new unit of a type in the army's first free slot, its DefinitionTag the four bytes of tag (lowest
// first); 0 when that slot is above 12.
int32_t AddUnitOfTypeToArmy(int32_t army, int32_t type, THireCategory category, int32_t tag);
int32_t CreateNamedUnit(int32_t army, int32_t type, THireCategory category);
// Takes a unit out; its items go into the army's bag unless the army is the hero's and giveItems is
// clear, in which case they are handed back in items.
void RemoveUnitFromArmy(int32_t army, int32_t slot, bool giveItems, TItemList& items);
void ValidateFormation(int32_t army);
// Modes of ArrangeArmyFormation and PlaceUnitInFormation beside the place orders 0..4.
enum : int32_t {
    FormationUnplacedOnly = 5, // only the units without a cell, in the army's own order
    FormationRandom = 6,       // one of the place orders at random
    FormationOwn = 7,          // the army's own place order
};
void ArrangeArmyFormation(int32_t army, int32_t mode);
void PlaceUnitInFormation(int32_t army, int32_t slot, int32_t mode);
void QueueEncounter(int32_t number);

// ---- Levelling ----

// choice -1: the automatic stage (levels while the experience suffices; displaced receives what the
// recalculation took off); 0: a random choice; above 0: the unit type to upgrade into or, for the hero
// types 1..6, an ability coded group x 100 + level. The choice stage puts displaced items into the bag
// and leaves displaced empty.
void ApplyUnitLevelUps(int32_t army, int32_t slot, int32_t choice, TItemList& displaced);
// Fills the spell book of a caster up to level - 1 spells (at most 7).
void CompleteSpellBook(TPersonage& unit, int32_t level);
