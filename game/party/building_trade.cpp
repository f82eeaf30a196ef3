// The building window's trade lists, filters and equipment slots.
#include "game/party/building_trade.h"

#include "game/campaign/campaign_state.h"
#include "game/mapview/map_hud.h"
#include "game/party/building_rules.h"
#include "game/party/building_window.h"
#include "game/party/drag_state.h"
#include "game/party/inventory.h"
#include "game/party/party_widgets.h"
#include "game/party/tent_rules.h"
#include "game/shell/sound_tables.h"
#include "gui/gui.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Equipment has one element more than there are slots, so that slot numbers from 1 index it
// directly. Element 0 stays null, and loops over the whole array must test for it.
struct TTradeWidgets {
    TInventoryList ArmyList;
    TInventoryList MarketList;
    std::array<std::unique_ptr<TItemSlot>, BuildingEquipmentSlots + 1> Equipment;
};
// Freed with the window only, never at static destruction: the lists and slots unregister themselves
// from the party widgets' registries, which may be gone by then.
TTradeWidgets* Trade = nullptr;

// Names and tags are paired by index, so both arrays must be changed together. The tags skip 7:
// "All" is 8, the same number the lists use as a category.
constexpr const char* FilterNames[] = {"Weapon", "Armor", "Goods", "Talismans", "Potions", "Horses", "All"};
constexpr int32_t FilterTags[] = {1, 2, 3, 4, 5, 6, 8};

// Guards the functions that index MapArmies with PlayerArmyIndex; a negative index is rejected
// before the cast to size_t could turn it into a huge number.
bool HeroExists() {
    return !MapArmies.empty() && PlayerArmyIndex >= 0 &&
           static_cast<size_t>(PlayerArmyIndex) < MapArmies.size();
}

// Category 1..6 or 8 (all) is shown.
bool ShowsItems(const TInventoryList& list) {
    return (list.Category >= 1 && list.Category <= 6) || list.Category == CategoryAll;
}

// Selecting the current tab again refills the cells after items have come or gone.
void Reselect(TInventoryList& list) {
    SetListCategory(list, list.Tab, "Building");
}

// The list becomes a list of that kind, every cell a cell of the same kind with the region height of the
// kind.
void SetCellKind(TInventoryList& list, TInventoryListKind kind, int32_t height) {
    // The kind is set on the list and on each cell, because both carry their own copy. A cell
    // without a region takes the kind alone.
    list.Kind = kind;
    for (TItemSlot& cell : list.Cells) {
        cell.Kind = kind;
        if (cell.Region)
            cell.Region->Height = height;
    }
}

// The rectangle comes from four named values of the window: base "_Army_Items" reads
// "_Army_Items.X", ".Y", ".Width" and ".Height".
void PlaceList(TInventoryList& list, std::string_view base) {
    if (BuildingWindow == nullptr)
        return;
    const std::string b(base);
    PlaceInventoryList(list, BuildingWindow->GetValue(b + ".X"), BuildingWindow->GetValue(b + ".Y"),
                       BuildingWindow->GetValue(b + ".Width"), BuildingWindow->GetValue(b + ".Height"));
}

void ClickBox(std::string_view name) {
    if (BuildingWindow == nullptr)
        return;
    if (auto* box = dynamic_cast<TGUI_CheckBox*>(BuildingWindow->FindObject(name))) {
        // The tick is cleared first so that Click starts from the same state whether or not the
        // box was ticked before.
        box->Ticked = false;
        box->Click();
    }
}

// The boxes of one list ticked by its category (categories 1..6 and 8 are the boxes' tags).
void TickBoxes(std::string_view prefix, int32_t tag) {
    if (BuildingWindow == nullptr)
        return;
    for (size_t i = 0; i < std::size(FilterNames); ++i)
        if (auto* box = dynamic_cast<TGUI_CheckBox*>(
                BuildingWindow->FindObject(std::string(prefix) + FilterNames[i])))
            box->Ticked = FilterTags[i] == tag;
}

// Call this after both the items and the gold have changed: the refresh works out the trade flags
// from the gold as it stands. The layout comes after the refresh so that it shows the cells in
// their final order.
void AfterTrade(int32_t sound) {
    Reselect(Trade->ArmyList);
    Reselect(Trade->MarketList);
    RefreshBuildingTradeLists();
    LayoutInventoryList(Trade->ArmyList, true);
    LayoutInventoryList(Trade->MarketList, true);
    UpdateHeroPanel();
    PartyPlaySound(sound);
}

// The shown item of a list's cell; 0 for an empty place.
int32_t ShownItem(TInventoryList& list, int32_t cell) {
    // The cell number is a zero-based index into the items of the shown category, so it holds only
    // until the list is next selected or sorted. The result can be negative for the building's
    // fixed goods.
    if (!ShowsItems(list) || cell < 0)
        return 0;
    const std::vector<int32_t>& items = list.Sub(list.Category).Items;
    return static_cast<size_t>(cell) < items.size() ? items[static_cast<size_t>(cell)] : 0;
}

} // namespace

// Existing widgets are destroyed first, so a second call starts afresh. Both lists and the
// equipment slots begin hidden; opening a tab shows them.
void CreateBuildingTradeWidgets(TGUI_GraphicWindow& window) {
    DestroyBuildingTradeWidgets();
    Trade = new TTradeWidgets();
    CreateInventoryList(Trade->ArmyList, &window, lkForSale);
    BindInventoryListControls(Trade->ArmyList, "sb_Bar", "s_SBBody");
    Trade->ArmyList.TradeHandler = SellItem;
    Trade->ArmyList.CategoryBoxes = true;
    CreateInventoryList(Trade->MarketList, &window, lkStore);
    BindInventoryListControls(Trade->MarketList, "sb_tBar", "s_tSBBody");
    Trade->MarketList.TradeHandler = BuyItem;
    HideInventoryList(Trade->ArmyList);
    HideInventoryList(Trade->MarketList);
    for (size_t i = 0; i < std::size(FilterNames); ++i) {
        // The prefix tells the two groups apart: "cb_Weapon" filters the army's list, "cb_tWeapon"
        // the market's. The tag given here is what the click handlers later turn into a tab code.
        for (const bool market : {false, true}) {
            auto* box = dynamic_cast<TGUI_CheckBox*>(
                window.FindObject(std::string(market ? "cb_t" : "cb_") + FilterNames[i]));
            if (box == nullptr)
                continue;
            box->Tag = FilterTags[i];
            box->OnClick = market ? SetMarketTradeFilter : SetArmyTradeFilter;
            box->OnEnter = ShowInventoryButtonHint;
        }
    }
    // Places are read through BuildingWindow and not through the parameter, so it must be set
    // before this call; without it the coordinates are 0.
    const auto places = EquipmentSlotPlaces(
        [](std::string_view name, TSlotPlace& at) {
            const std::string base(name);
            at.X = BuildingWindow != nullptr ? BuildingWindow->GetValue(base + ".X") : 0;
            at.Y = BuildingWindow != nullptr ? BuildingWindow->GetValue(base + ".Y") : 0;
            return BuildingWindow != nullptr;
        },
        false);
    for (int32_t i = 1; i <= BuildingEquipmentSlots; ++i) {
        auto& slot = Trade->Equipment[static_cast<size_t>(i)];
        slot = std::make_unique<TItemSlot>();
        const TSlotPlace& at = places[static_cast<size_t>(i)];
        // Slots up to 14 are tied to the army list and higher ones to no list, yet each has the
        // army list as its ReturnList.
        CreateItemSlot(*slot, &window, i <= 14 ? &Trade->ArmyList : nullptr, at.X, at.Y,
                       EquipmentSlotKind(i));
        slot->ReturnList = &Trade->ArmyList;
        // The place is kept in the slot because ShowPersonageEquipment passes it back when showing
        // the slot again.
        slot->X = at.X;
        slot->Y = at.Y;
        HideItemSlot(*slot);
    }
}

// Clearing the pointer makes the other functions here return early, so they may be called while no
// window exists. Pointers handed out earlier by the accessors are invalid from now on.
void DestroyBuildingTradeWidgets() {
    delete Trade;
    Trade = nullptr;
}

TInventoryList* BuildingArmyList() {
    return Trade != nullptr ? &Trade->ArmyList : nullptr;
}

TInventoryList* BuildingMarketList() {
    return Trade != nullptr ? &Trade->MarketList : nullptr;
}

// Slot numbers start at 1; 0, numbers past the end and calls before creation give nullptr.
TItemSlot* BuildingEquipmentSlot(int32_t slot) {
    if (Trade == nullptr || slot < 1 || slot > BuildingEquipmentSlots)
        return nullptr;
    return Trade->Equipment[static_cast<size_t>(slot)].get();
}

// Tab codes put "All" first, so tag 8 becomes 1 and tags 1 to 6 move up by one: Horses, tag 6, is
// code 7. Code 0 means an unknown tag, and callers then keep the present category.
int32_t TradeFilterTabCode(int32_t tag) {
    switch (tag) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        return tag + 1;
    case 8:
        return 1;
    default:
        return 0;
    }
}

// Both lists are loaded, set to show everything and placed before the refresh, which needs their
// items to set the trade flags. The layout comes last.
void OpenBuildingTradeTab() {
    if (Trade == nullptr || !HeroExists())
        return;
    EnableEquipmentSlots(true);
    TInventoryList& army = Trade->ArmyList;
    army.Kind = lkForSale;
    LoadListFromPlayer(army, PlayerArmyIndex);
    SetListCategory(army, 1, "Building");
    int32_t w = 0, h = 0;
    // The call fills in both sizes, but the cells need only the height.
    ItemSlotRegionSize(skForSale, w, h);
    SetCellKind(army, lkForSale, h);
    PlaceList(army, "_Army_Items");
    ClickBox("cb_All");
    TInventoryList& market = Trade->MarketList;
    // Building numbers start at 1, so 0 means the hero is at none. The market is then not loaded,
    // but still selected and placed.
    const int32_t building = MapArmy(PlayerArmyIndex).Building;
    if (building >= 1 && static_cast<size_t>(building) < BuildingStates.size())
        LoadListFromPlayer(market, building);
    SetListCategory(market, 1, "Building");
    PlaceList(market, "_Market_Items");
    ClickBox("cb_tAll");
    RefreshBuildingTradeLists();
    LayoutInventoryList(army, true);
    LayoutInventoryList(market, true);
}

// The hire tab borrows the trade tab's army list. Its kind and cell height are therefore set on
// each opening, here as plain baggage and in OpenBuildingTradeTab as goods for sale. No trade
// flags are worked out here and the equipment slots are not enabled.
void OpenBuildingHireList() {
    if (Trade == nullptr || !HeroExists())
        return;
    TInventoryList& army = Trade->ArmyList;
    army.Kind = lkBaggage;
    LoadListFromPlayer(army, PlayerArmyIndex);
    SetListCategory(army, 1, "Building");
    SetCellKind(army, lkBaggage, ItemSlotSize);
    PlaceList(army, "_Army_Items");
    ClickBox("cb_All");
    LayoutInventoryList(army, true);
}

void RefreshBuildingTradeLists() {
    if (Trade == nullptr || !HeroExists())
        return;
    // The lists are re-selected first and the flags set on the cells as they now stand, so that a cell
    // never keeps the flag of the item it showed before the sort.
    TInventoryList& army = Trade->ArmyList;
    if (ShowsItems(army)) {
        Reselect(army);
        // An item can be sold when it has a price above zero; empty cells are passed over.
        for (TItemSlot& cell : army.Cells)
            if (cell.Item > 0)
                cell.TradeAllowed = GetPlayerItemPrice(cell.Item, true) > 0 ? 1 : 0;
    }
    TInventoryList& market = Trade->MarketList;
    if (ShowsItems(market)) {
        Reselect(market);
        const int32_t gold = MapArmy(PlayerArmyIndex).Gold;
        // The building's fixed goods (negative references) are for sale as well as its random stock.
        for (TItemSlot& cell : market.Cells)
            if (cell.Item != 0) {
                // Having exactly the price is enough: with 100 gold an item at 100 is allowed and
                // one at 101 is not. A price of zero or less means not for sale.
                const int32_t price = GetPlayerItemPrice(cell.Item, false);
                cell.TradeAllowed = price > 0 && price <= gold ? 1 : 0;
            }
    }
    // The boxes are matched against the category and not the tab code, so showing everything,
    // category 8, ticks "cb_tAll".
    TickBoxes("cb_t", market.Category);
    ShowSelectedEquipment();
}

// The tests come before the first change, so a false result leaves items and gold as they were.
// Fixed goods, with their negative numbers, are refused here.
bool SellItemAt(int32_t cell) {
    if (Trade == nullptr || !HeroExists())
        return false;
    TInventoryList& army = Trade->ArmyList;
    const int32_t item = ShownItem(army, cell);
    if (item < 1)
        return false;
    const int32_t price = GetPlayerItemPrice(item, true);
    if (price <= 0)
        return false;
    // The gold is added before AfterTrade so that market goods the hero can now afford are enabled
    // at once.
    RemoveItemFromList(army, cell, army.Category);
    AddItemToList(Trade->MarketList, item);
    MapArmy(PlayerArmyIndex).Gold += price;
    AfterTrade(SndInvSell);
    return true;
}

bool BuyItemAt(int32_t cell) {
    if (Trade == nullptr || !HeroExists())
        return false;
    TInventoryList& market = Trade->MarketList;
    const int32_t item = ShownItem(market, cell);
    // Only 0 is refused, not negative numbers, since the building's fixed goods are bought through
    // them: reference -37 reaches the army as item 37.
    if (item == 0)
        return false;
    // The price is checked against the gold now, whatever the cell's flag says.
    const int32_t price = GetPlayerItemPrice(item, false);
    TMapArmy& hero = MapArmy(PlayerArmyIndex);
    if (price <= 0 || price > hero.Gold)
        return false;
    RemoveItemFromList(market, cell, market.Category);
    // A fixed item of the building becomes an ordinary item of the army (it can be sold back at once).
    AddItemToList(Trade->ArmyList, std::abs(item));
    // The payment must come before AfterTrade. With 300 gold and a price of 120, goods above 180
    // are then disabled straight away.
    hero.Gold -= price;
    AfterTrade(SndInvBuy);
    return true;
}

void SellItem(TGUI_Object* button) {
    // The button's Tag is the cell number, and a refused sale is silently ignored.
    if (button != nullptr)
        SellItemAt(button->Tag);
}

void BuyItem(TGUI_Object* button) {
    if (button != nullptr)
        BuyItemAt(button->Tag);
}

void SetArmyTradeFilter(TGUI_Object* checkBox) {
    if (Trade == nullptr || checkBox == nullptr)
        return;
    // An unknown tag changes no category, but the refresh and layout below still run.
    if (const int32_t code = TradeFilterTabCode(checkBox->Tag); code != 0) {
        SetListCategory(Trade->ArmyList, code, "Building");
    }
    RefreshBuildingTradeLists();
    LayoutInventoryList(Trade->ArmyList, true);
    // The army's bag shows on the hire tab too; the market, hidden there, must not show its goods again.
    if (BuildingWin.CurrentTab == TabTrade)
        LayoutInventoryList(Trade->MarketList, true);
}

// Unlike the army's filter this lays out the market whatever the current tab is.
void SetMarketTradeFilter(TGUI_Object* checkBox) {
    if (Trade == nullptr || checkBox == nullptr)
        return;
    if (const int32_t code = TradeFilterTabCode(checkBox->Tag); code != 0) {
        SetListCategory(Trade->MarketList, code, "Building");
    }
    RefreshBuildingTradeLists();
    LayoutInventoryList(Trade->ArmyList, true);
    LayoutInventoryList(Trade->MarketList, true);
}

// The order matters: each slot gets its equipped item first, since PlaceOwnItemSlots can tell
// which places are empty only after that, and the slots are shown last. Element 0 of the pointer
// array stays null, matching the numbering from 1.
void ShowPersonageEquipment(const TPersonage& personage) {
    if (Trade == nullptr)
        return;
    const TPersonage copy = personage;
    const auto items = EquipmentSlotItems(copy);
    std::array<TItemSlot*, BuildingEquipmentSlots + 1> slots{};
    for (int32_t i = 1; i <= BuildingEquipmentSlots; ++i) {
        TItemSlot& slot = *Trade->Equipment[static_cast<size_t>(i)];
        SetSlotItem(slot, items[static_cast<size_t>(i)]);
        slots[static_cast<size_t>(i)] = &slot;
    }
    // The member's own items fill their otherwise empty places, as in the tent.
    PlaceOwnItemSlots(slots);
    for (TItemSlot* slot : slots)
        if (slot != nullptr)
            ShowItemSlot(*slot, slot->X, slot->Y);
}

void ShowSelectedEquipment() {
    // The equipment places belong to the trade tab: on the hire tab they would lie over the recruits.
    if (BuildingWin.CurrentTab != TabTrade)
        return;
    // With no member selected the slots keep what they showed before.
    if (const TPersonage* member = BuildingSelectedPersonage())
        ShowPersonageEquipment(*member);
}

void EnableEquipmentSlots(bool on) {
    if (Trade == nullptr)
        return;
    for (int32_t i = 1; i <= BuildingEquipmentSlots; ++i) {
        TItemSlot& slot = *Trade->Equipment[static_cast<size_t>(i)];
        // DrawBuildingTradeTab tests this flag, so a slot switched off is neither drawn nor
        // enabled.
        slot.Visible = on ? 1 : 0;
        if (on)
            EnableItemSlot(slot);
        else
            DisableItemSlot(slot);
    }
}

// Writes the lists back to the game's records. It must run before ForgetBuildingTradeTabs, which
// sets the categories to 0 and so makes this function skip both lists.
void StoreBuildingLists(int32_t tab) {
    if (Trade == nullptr || !HeroExists() || (tab != TabTrade && tab != TabHire))
        return;
    // A dragged item goes back to where it came from before the lists are written.
    if (DragState.Active != 0 && DragState.Kind == DragItem)
        DropDragItem(DragState, true);
    if (Trade->ArmyList.Category != 0)
        StoreListToPlayer(Trade->ArmyList, PlayerArmyIndex);
    const int32_t building = MapArmy(PlayerArmyIndex).Building;
    // The market is written back from the trade tab alone, because the hire tab does not load it
    // and could hold another building's stock.
    if (tab == TabTrade && Trade->MarketList.Category != 0 && building >= 1 &&
        static_cast<size_t>(building) < BuildingStates.size())
        StoreListToPlayer(Trade->MarketList, building);
}

void HideBuildingTradeLists() {
    if (Trade == nullptr)
        return;
    HideInventoryList(Trade->ArmyList);
    HideInventoryList(Trade->MarketList);
    for (auto& slot : Trade->Equipment)
        if (slot != nullptr)
            HideItemSlot(*slot);
}

// Zeroing the category marks a list as not open: it shows no items, cannot be traded from and is
// not stored until a tab is opened again.
void ForgetBuildingTradeTabs() {
    if (Trade == nullptr)
        return;
    for (TInventoryList* list : {&Trade->ArmyList, &Trade->MarketList}) {
        list->Tab = 0;
        list->Category = 0;
        list->PreviousCategory = 0;
    }
}

void DrawBuildingTradeTab(int32_t tab) {
    if (Trade == nullptr || (tab != TabTrade && tab != TabHire))
        return;
    TInventoryList& army = Trade->ArmyList;
    // One army list serves both tabs, so its kind is set again at each draw to match the tab being
    // shown.
    army.Kind = tab == TabTrade ? lkForSale : lkBaggage;
    if (army.Visible != 0)
        DrawInventoryList(army);
    if (tab == TabTrade && Trade->MarketList.Visible != 0)
        DrawInventoryList(Trade->MarketList);
    for (int32_t i = 1; i <= BuildingEquipmentSlots; ++i) {
        TItemSlot& slot = *Trade->Equipment[static_cast<size_t>(i)];
        if (slot.Visible != 0)
            DrawItemSlot(slot);
    }
}
