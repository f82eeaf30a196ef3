// Item slots and inventory lists. An item slot shows one item: a cell of an inventory list, an
// equipment place of the selected personage, the tent's personal item or a picture in an info pop-up.
// It draws the item on a frame telling its role and usability, shows the item's hint, lets the player
// drag the item away and equips a dragged item dropped on an equipment place; shop cells carry a trade
// button with the price. An inventory list is the scrollable grid of cells (four a row) that shows the
// items of an army's bag or a building's store sorted into category sub-lists.
//
// Regions carry a Tag back to their record (ItemSlotOfTag, InventoryListOfTag). Records live in stable
// storage (a list's cells in a deque) and are never moved, so a Tag never points at a moved record.
// Main thread only.
#pragma once

#include "game/core/personage.h"
#include "game/party/item_slot_kinds.h"
#include "gui/gui_object.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TGUI_Button;
class TGUI_GraphicWindow;
class TGUI_Label;
class TGUI_ScrollBar;
struct TInventoryList;

// The region sizes (program constants; 96 is also the list's column and baggage row step).
extern int32_t ItemSlotSize;      // 96
extern int32_t SmallItemSlotSize; // 70
constexpr int32_t ShopSlotHeight = 144;
constexpr int32_t PopupSlotSize = 57;
constexpr int32_t TinySlotSize = 35;
constexpr int32_t PersonalSlotSize = 50;

// State bits of a slot.
constexpr uint8_t SlotHovered = 1;
constexpr uint8_t SlotPressed = 2;
constexpr uint8_t SlotRefused = 4;

struct TItemSlot {
    TItemSlot();
    ~TItemSlot();
    TItemSlot(const TItemSlot&) = delete;
    TItemSlot& operator=(const TItemSlot&) = delete;

    TGUI_GraphicWindow* Owner = nullptr;
    TInventoryList* List = nullptr;
    TInventoryList* ReturnList = nullptr;
    std::unique_ptr<TGUI_Object> Region; // "ic_obj_Region"; Tag = this slot's tag
    std::unique_ptr<TGUI_Button> TradeButton;
    std::unique_ptr<TGUI_Label> TradeLabel;
    uint8_t TradeAllowed = 0;
    uint8_t Kind = 0; // TItemSlotKind
    int32_t Item = 0;
    int32_t Price = 0;
    int32_t Picture = -1;
    int32_t Mark = -1;
    uint8_t Visible = 0;
    int32_t X = 0;
    int32_t Y = 0;
    int32_t PressX = 0;
    int32_t PressY = 0;
    uint8_t State = 0;
    int32_t Overlay = -1;
    int32_t PriceText = -1;
    int32_t Spare1 = -1;
    int32_t Spare2 = -1;
    int32_t Usability = 0;
    int32_t TagId = 0;
};

struct TListCategory {
    std::vector<int32_t> Items;
    float Scroll = 0.0f;
};

constexpr int32_t ListCategoryCount = 8;
constexpr int32_t CategoryHidden = 7;
constexpr int32_t CategoryAll = 8;

struct TInventoryList {
    TInventoryList();
    ~TInventoryList();
    TInventoryList(const TInventoryList&) = delete;
    TInventoryList& operator=(const TInventoryList&) = delete;

    TGUI_GraphicWindow* Owner = nullptr;
    uint8_t Visible = 0;
    uint8_t Kind = 0; // TInventoryListKind
    TInventoryList* ReturnList = nullptr;
    TGUI_ScrollBar* ScrollBar = nullptr;
    TGUI_ObjectEvent TradeHandler = nullptr;
    // The owner window's filter boxes ("cb_" names) are ticked by the list's category: the tent's list
    // and the building window's army list.
    bool CategoryBoxes = false;
    std::unique_ptr<TGUI_Object> Region; // "il_Region"
    std::unique_ptr<TGUI_Object> Back;   // "il_Back"
    int32_t ScrollSprite = -1;
    int32_t HighlightSprite = -1;
    std::deque<TItemSlot> Cells; // never shrinks, never moves a cell
    std::array<TListCategory, ListCategoryCount> Categories;
    uint8_t Tab = 0;
    int32_t Category = 0;
    int32_t PreviousCategory = 0;
    int32_t ScrollOffset = 0;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Spare = 0;
    int32_t TagId = 0;

    // Sub-list 1..8.
    TListCategory& Sub(int32_t category);
    const TListCategory& Sub(int32_t category) const;
};

// The personage against which lists mark usable items.
extern TPersonage UsabilityReference;

// ---- Tags ----

TItemSlot* ItemSlotOfTag(int32_t tag);
// Forgets every slot's tag (the tags start again); every slot is freed by then.
void ResetItemSlots();
TInventoryList* InventoryListOfTag(int32_t tag);
// The slot whose trade button this is; nullptr for other widgets.
TItemSlot* ItemSlotOfTradeButton(const TGUI_Object* button);

// ---- Item slots (item_slot.cpp) ----

// The region's size of a kind.
void ItemSlotRegionSize(int32_t kind, int32_t& width, int32_t& height);
// The Texts key of an empty slot of the kind; empty for kinds without one.
std::string EmptySlotKey(int32_t kind, bool alternateSet);
// The item hint ends with the price line.
bool ItemSlotHasPriceLine(int32_t kind);
// The frame picture of a filled slot ("Inventory\slot_inventory_green" and the like); empty for none.
std::string ItemSlotFrame(int32_t kind, int32_t usability);
// The item's icon sprite; -1 for references outside the item table or pictures outside the icon table.
int32_t ItemIconSprite(int32_t reference);
int32_t ItemCost(int32_t reference);

void CreateItemSlot(TItemSlot& slot, TGUI_GraphicWindow* ownerWindow, TInventoryList* list, int32_t x,
                    int32_t y, int32_t kind);
void CreateTradeButton(TItemSlot& slot, int32_t kind);
void SetSlotItem(TItemSlot& slot, int32_t reference);
void ShowItemSlot(TItemSlot& slot, int32_t x, int32_t y);
void HideItemSlot(TItemSlot& slot);
void EnableItemSlot(TItemSlot& slot);
void DisableItemSlot(TItemSlot& slot);
void DrawItemSlot(TItemSlot& slot);
// The member's own items of a screen's 18 equipment slots (slots[15..18], the built-in items of the places
// slots[5..8]; slots[0] unused): while a place holds nothing else, its own item fills the place's well as
// an item of the place does; beside the place's corner, at the small size, while the place shows another
// item.
void PlaceOwnItemSlots(std::span<TItemSlot* const> slots);
void ShowItemSlotHint(TGUI_Object* sender);
void ShowInventoryButtonHint(TGUI_Object* checkBox);

// An item put back on an equipment place: shown there and put on the selected personage again by the
// rules (it came off when the drag began); what else came off goes to the return list.
void ReturnItemToPersonage(TItemSlot& slot, int32_t reference);

// The region procedures.
void ItemSlotEnter(TGUI_Object* sender);
void ItemSlotLeave(TGUI_Object* sender);
void ItemSlotMouseDown(TGUI_Object* sender);
void ItemSlotClick(TGUI_Object* sender);
void ItemSlotDragStart(TGUI_Object* sender);
void ItemSlotDrop(TGUI_Object* sender);

// ---- Inventory lists (inventory_list.cpp) ----

// The category (1..7) of an item reference by its type.
int32_t ItemCategory(int32_t reference);
// The category of a tab code 0..7 (0 for other codes).
int32_t TabCategory(int32_t tab);
int64_t ItemSortKey(int32_t reference);
// Usability of an item for a personage: 1 usable, 0 neutral, -1 refused.
int32_t ItemUsabilityFor(const TPersonage& personage, int32_t reference);
int32_t ItemUsability(int32_t reference);
// The price of an item for the player's army in the building it stands in; selling: the army sells.
int32_t GetPlayerItemPrice(int32_t reference, bool selling);

void CreateInventoryList(TInventoryList& list, TGUI_GraphicWindow* ownerWindow, uint8_t kind);
void BindInventoryListControls(TInventoryList& list, std::string_view scrollBarName,
                               std::string_view spriteName);
void AddItemToList(TInventoryList& list, int32_t reference);
void RemoveItemFromList(TInventoryList& list, int32_t index, int32_t category);
void LoadListFromPlayer(TInventoryList& list, int32_t owner);
void StoreListToPlayer(TInventoryList& list, int32_t owner);
void SetListCategory(TInventoryList& list, int32_t tab, std::string_view label);
void RebuildInventoryList(TInventoryList& list, std::string_view label);
// The steps of a rebuild around "all": sub-list 8 handed back to the categories, in order; sub-lists
// 1..6 appended to sub-list 8, each from its last entry to its first (category 7 stays apart).
void SplitAllIntoCategories(TInventoryList& list);
void MergeCategoriesIntoAll(TInventoryList& list);
void LayoutInventoryList(TInventoryList& list, bool force);
void PlaceInventoryList(TInventoryList& list, int32_t left, int32_t top, int32_t width, int32_t height);
void HideInventoryList(TInventoryList& list);
void DrawInventoryList(TInventoryList& list);
void MarkUsableItems(TInventoryList& list, const TPersonage& personage);
void CheckCategoryTabs(TInventoryList& list, int32_t category);
void ClipItemSlot(TInventoryList& list, int32_t index);
// Sorts by descending ItemSortKey.
void SortItemsByKey(std::vector<int32_t>& items);
void InventoryWheelScroll(TGUI_Object* sender);
void InventoryScrollMoved(TGUI_Object* sender);
void DropOnListRegion(TGUI_Object* sender);

// Test support: the usability reference cleared (slots and lists unregister themselves).
void ResetInventoryModule();
