// The building window's trade tab: the hero army's bag beside the building's market, each with its
// category filter boxes; one click on an item's trade button sells or buys it at once. Also the 18
// equipment slots of the selected army member, which the trade and hire tabs show.
#pragma once

#include <cstdint>

class TGUI_GraphicWindow;
class TGUI_Object;
struct TInventoryList;
struct TItemSlot;
struct TPersonage;

inline constexpr int32_t BuildingEquipmentSlots = 18;

// Created with the window (lists, filter boxes, equipment slots); freed with it.
void CreateBuildingTradeWidgets(TGUI_GraphicWindow& window);
void DestroyBuildingTradeWidgets();

TInventoryList* BuildingArmyList();
TInventoryList* BuildingMarketList();
// Equipment slot 1..18; nullptr outside or before creation.
TItemSlot* BuildingEquipmentSlot(int32_t slot);

// The trade tab's set-up: both lists loaded, showing every category, trade flags set.
void OpenBuildingTradeTab();
// The hire tab's army list: the bag as plain baggage cells.
void OpenBuildingHireList();
// Trade flags of both lists from the prices now, then the selected member's equipment.
void RefreshBuildingTradeLists();
// The trade buttons of the two lists (Tag = cell index).
void SellItem(TGUI_Object* button);
void BuyItem(TGUI_Object* button);
// The same by cell index; false when nothing was traded.
bool SellItemAt(int32_t cell);
bool BuyItemAt(int32_t cell);
// The filter boxes ("cb_Weapon".."cb_All" and "cb_tWeapon".."cb_tAll"; Tag = filter tag).
void SetArmyTradeFilter(TGUI_Object* checkBox);
void SetMarketTradeFilter(TGUI_Object* checkBox);
// The filter box's tab code (1 all, 2 weapons .. 7 horses); 0 for an unknown tag.
int32_t TradeFilterTabCode(int32_t tag);

// The 18 slots filled from a copy of the personage, and shown.
void ShowPersonageEquipment(const TPersonage& personage);
// The selected member's equipment (nothing without one).
void ShowSelectedEquipment();
void EnableEquipmentSlots(bool on);
// The lists written back: on the trade tab the bag and the market, on the hire tab the bag. A dragged
// item is dropped back first so that it is stored with its list.
void StoreBuildingLists(int32_t tab);
void HideBuildingTradeLists();
// Leaving: both lists' tab codes back to 0; a list not loaded again is never stored.
void ForgetBuildingTradeTabs();
// The lists and slots of a tab drawn (tab 2 hire, 3 trade).
void DrawBuildingTradeTab(int32_t tab);
