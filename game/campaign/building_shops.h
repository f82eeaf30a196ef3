// Shops, hire slots and building income: the daily restock of every building's random stock and hire
// slots, what a building trades, the order of its stock, and the gold and tax an army takes from it.
#pragma once

#include <cstdint>
#include <vector>

// Per item 0..ItemCount: for items whose Unique value is 4, how many shop slots held the item at the
// restocks so far. Kept for as long as the program runs; grows with ItemCount.
extern std::vector<int32_t> ShopItemCounts;

// The daily restock of all buildings; with atStart also the first fill with the fixed items.
void RestockBuildings(bool atStart);
// Fills the empty slots of a building's 40 stock slots (stock points at element 0 of slot 1).
void FillShopStock(int32_t building, int32_t* stock);
// Refills the hire slots and garrison slots of one building.
void RestockHireSlots(int32_t building);
// The hire slots (not garrison slots) with a unit type or pool that are open to the army.
int32_t CountHireSlots(int32_t building, int32_t army);
// The building's trade flag for the item's kind, 0 when it does not trade it.
uint8_t ShopTradesItem(int32_t building, int32_t item);
// The 40 stock slots by item cost, dearest first (empty slots and fixed items count as cost 0).
void SortShopStock(int32_t building);
// With the building economy: the building's stored gold goes to the army.
void CollectBuildingGold(int32_t army, int32_t building);
// The periodic tax of a building with the tax flag, once its tax time has come.
void CollectBuildingTax(int32_t army, int32_t building);

// ShopItemCounts emptied, for tests.
void ResetBuildingShops();
