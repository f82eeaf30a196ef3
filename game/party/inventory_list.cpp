// Inventory lists: category sub-lists, sorting, usability marks, layout, scrolling, drawing and the drop
// region.
#include "game/campaign/campaign_state.h"
#include "game/core/army_rules.h"
#include "game/core/content_keywords.h"
#include "game/core/items.h"
#include "game/core/unit_rules.h"
#include "game/menus/options.h"
#include "game/party/building_trade.h"
#include "game/party/drag_state.h"
#include "game/party/inventory.h"
#include "game/party/party_widgets.h"
#include "game/shell/event_log.h"
#include "gui/gui_button.h"
#include "gui/gui_check_box.h"
#include "gui/gui_drawing.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_processor.h"
#include "gui/gui_scroll_bar.h"
#include "render/render_glue.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Keeps the items of a bag or store in category sub-lists and maps the one shown onto a grid of
// reusable cells, four to a row. Items come in through LoadListFromPlayer or a drop,
// SetListCategory picks the sub-list and RebuildInventoryList sorts it and fills the cells;
// LayoutInventoryList then places them, and StoreListToPlayer writes the sub-lists back. While
// "all" is shown, the entries of categories 1 to 6 are moved into sub-list 8 rather than copied,
// so an item has one home. The lists share this reference personage, which a rebuild refreshes
// from the selected one and which also affects the sort order.
TPersonage UsabilityReference{};

namespace {

// List tags start at this base, so a small Tag such as a cell index never resolves to a list;
// ListOfSender relies on that.
constexpr int32_t ListTagBase = 0x200000;
// Indexed by tag minus ListTagBase. It only grows: a destroyed list leaves nullptr behind, so the
// tags of the others stay right and no tag is given out twice.
std::vector<TInventoryList*> listTags;

// The row step of the grid. Layout and wheel scrolling must both use it, or the rows they count
// would differ.
int32_t CellHeight(const TInventoryList& list) {
    return list.Kind == lkForSale || list.Kind == lkStore ? ShopSlotHeight : ItemSlotSize;
}

// Categories 0 and 7 have no grid: rebuild and layout return at once for them.
bool Shown(int32_t category) {
    return (category >= 1 && category <= 6) || category == CategoryAll;
}

// Halves go to the even neighbour under the default rounding mode: a height of 240 with rows of 96
// gives 2.5 and so 2 rows, while 336 gives 3.5 and so 4.
int32_t RoundHalfEven(double value) {
    return static_cast<int32_t>(std::nearbyint(value));
}

// Appends to the sub-list of the entry's own category.
void AppendToCategory(TInventoryList& list, int32_t reference) {
    list.Sub(ItemCategory(reference)).Items.push_back(reference);
}

// Bypasses ItemCategory, so the entry's real category is worked out again only when
// SplitAllIntoCategories runs.
void AppendToAllList(TInventoryList& list, int32_t reference) {
    list.Sub(CategoryAll).Items.push_back(reference);
}

// Expects the cells to hold their items already, as each mark is computed from the cell and not
// from the sub-list.
void RefreshUsabilityMarks(TInventoryList& list, size_t count) {
    for (size_t i = 0; i < count && i < list.Cells.size(); ++i)
        list.Cells[i].Usability = ItemUsability(list.Cells[i].Item);
}

TInventoryList* ListOfSender(TGUI_Object* sender) {
    if (sender == nullptr)
        return nullptr;
    if (TInventoryList* list = InventoryListOfTag(sender->Tag))
        return list;
    // A shop cell's trade button carries its cell index as Tag: its list is found through the cell.
    if (TItemSlot* slot = ItemSlotOfTradeButton(sender))
        return slot->List;
    return nullptr;
}

} // namespace

// The list registers its own address, so it must stay where it was constructed for as long as its
// tag is in use.
TInventoryList::TInventoryList() {
    TagId = ListTagBase + static_cast<int32_t>(listTags.size());
    listTags.push_back(this);
}

// The entry is cleared and not erased; erasing would shift the index behind every later list's
// tag.
TInventoryList::~TInventoryList() {
    const size_t index = static_cast<size_t>(TagId - ListTagBase);
    if (index < listTags.size())
        listTags[index] = nullptr;
}

// A category outside 1..8 lands on the hidden sub-list 7, so a bad number never indexes outside
// the array.
TListCategory& TInventoryList::Sub(int32_t category) {
    if (category < 1 || category > ListCategoryCount)
        category = CategoryHidden;
    return Categories[static_cast<size_t>(category - 1)];
}

const TListCategory& TInventoryList::Sub(int32_t category) const {
    if (category < 1 || category > ListCategoryCount)
        category = CategoryHidden;
    return Categories[static_cast<size_t>(category - 1)];
}

TInventoryList* InventoryListOfTag(int32_t tag) {
    // Subtracted in 64 bits, because a very negative tag would overflow a 32-bit subtraction.
    const int64_t index = static_cast<int64_t>(tag) - ListTagBase;
    if (index < 0 || index >= static_cast<int64_t>(listTags.size()))
        return nullptr;
    return listTags[static_cast<size_t>(index)];
}

// Returns 1 to 7 and never 8, since "all" is a view and not a category of its own. A negative type
// counts as hidden.
int32_t ItemCategory(int32_t reference) {
    const int32_t type = ItemTypeOf(reference);
    using T = TItemType;
    if (type < 0)
        return CategoryHidden;
    switch (static_cast<T>(type)) {
    case T::Shield:
    case T::Helm:
    case T::Armor:
    case T::Clothes:
        return 2;
    case T::Item:
        return 3;
    case T::Amulet:
    case T::Ring:
        return 4;
    case T::Potion:
        return 5;
    case T::Horse:
    case T::HorseItem:
        return 6;
    case T::Spectral:
    case T::Head:
    case T::NPC:
        return CategoryHidden;
    default:
        // Relies on the order of TItemType: types up to SpellBook that have no case above fall
        // into category 1, later ones are hidden. A new enum value therefore gets its category
        // from its position unless it is given a case.
        return type <= Ord(T::SpellBook) ? 1 : CategoryHidden;
    }
}

// Tab codes and categories are numbered differently: tab 0 is the hidden category 7, tab 1 is
// "all" (8), and tabs 2 to 7 are categories 1 to 6, so tab 4 gives category 3.
int32_t TabCategory(int32_t tab) {
    static constexpr int32_t categories[] = {7, 8, 1, 2, 3, 4, 5, 6};
    if (tab < 0 || tab > 7)
        return 0;
    return categories[tab];
}

// Packs several criteria into one number, the most important highest. A reference without an item
// record counts as cost 0 and strength 0.
int64_t ItemSortKey(int32_t reference) {
    const int32_t number = ItemIndex(reference);
    const TItems* item = number >= 1 && number <= ItemCount ? Items.Find(number) : nullptr;
    // The inner value wraps as 32-bit arithmetic does (done unsigned, so that it is defined).
    const uint32_t cost = item != nullptr ? static_cast<uint32_t>(item->Cost) : 0u;
    const uint32_t strength = item != nullptr ? static_cast<uint32_t>(item->Strength) : 0u;
    uint32_t c = 0;
    if (IndividualSortOption != 0) {
        const uint32_t u = static_cast<uint32_t>(ItemUsability(reference));
        // Usability leads, then strength, then cost. The added 1000 brings a refused item (-1) to
        // zero: with strength 5 and cost 200 a usable item gives (1000 + 5 + 1000) * 10000 + 200 =
        // 20050200, a refused one 50200.
        c = (u * 1000u + strength + 1000u) * 10000u + cost;
    } else {
        // Cost leads and strength separates items of equal cost: cost 200 and strength 5 give
        // 200005.
        c = cost * 1000u + strength;
    }
    // The wrapped value is read as signed before it is widened, so a very large cost or strength
    // can give a negative key. The item number comes last and orders items whose other values are
    // equal, the higher number first.
    return static_cast<int64_t>(static_cast<int32_t>(c)) * 1000 + number;
}

// Keys are computed once up front, as each may need a usability check. With individual sorting on,
// UsabilityReference must be set before the call.
void SortItemsByKey(std::vector<int32_t>& items) {
    if (items.size() < 2)
        return;
    std::vector<int64_t> keys(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        keys[i] = ItemSortKey(items[i]);
    // Quicksort on the middle element, highest keys first.
    struct Sorter {
        std::vector<int32_t>& items;
        std::vector<int64_t>& keys;
        void Sort(int64_t left, int64_t right) {
            while (left < right) {
                int64_t i = left, j = right;
                // The pivot is a value copied from the range, so both inner scans meet a key that
                // stops them and need no bounds check.
                const int64_t pivot = keys[static_cast<size_t>((left + right) / 2)];
                while (i <= j) {
                    while (keys[static_cast<size_t>(i)] > pivot)
                        ++i;
                    while (keys[static_cast<size_t>(j)] < pivot)
                        --j;
                    if (i <= j) {
                        std::swap(keys[static_cast<size_t>(i)], keys[static_cast<size_t>(j)]);
                        // Items move together with their keys; otherwise later comparisons would
                        // judge the wrong entry.
                        std::swap(items[static_cast<size_t>(i)], items[static_cast<size_t>(j)]);
                        ++i;
                        --j;
                    }
                }
                // Recurses into the smaller part and loops on the larger one, which keeps the
                // recursion depth logarithmic even when the partitions are uneven.
                if (j - left < right - i) {
                    Sort(left, j);
                    left = i;
                } else {
                    Sort(i, right);
                    right = j;
                }
            }
        }
    } sorter{items, keys};
    sorter.Sort(0, static_cast<int64_t>(items.size()) - 1);
}

// The equip check comes first: results other than 0 and 5 decide at once, 12 as neutral and the
// rest as refused. For 0 and 5 the item's record decides between usable and neutral. An exception
// from either check counts as neutral, so one item cannot stop a rebuild.
int32_t ItemUsabilityFor(const TPersonage& personage, int32_t reference) {
    try {
        const int32_t number = ItemIndex(reference);
        const int32_t r = CanEquipItem(personage, number, -1);
        if (r != 0 && r != 5)
            return r == 12 ? 0 : -1;
        return CanUseItemByRecord(personage, number) > 0 ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int32_t ItemUsability(int32_t reference) {
    return ItemUsabilityFor(UsabilityReference, reference);
}

// With no armies on the map the building stays 0, which keeps MapArmy from being asked for an army
// that is not there.
int32_t GetPlayerItemPrice(int32_t reference, bool selling) {
    int32_t building = 0;
    if (!MapArmies.empty())
        building = MapArmy(PlayerArmyIndex).Building;
    return GetItemPrice(selling ? 1 : 0, reference, PlayerArmyIndex, building);
}

// Must run before BindInventoryListControls, whose scroll bar and sprite it clears. The sub-lists
// are emptied, but existing cells are kept.
void CreateInventoryList(TInventoryList& list, TGUI_GraphicWindow* ownerWindow, uint8_t kind) {
    list.Owner = ownerWindow;
    list.Kind = kind;
    list.Visible = 1;
    list.ReturnList = nullptr;
    list.TradeHandler = nullptr;
    list.CategoryBoxes = false;
    list.ScrollBar = nullptr;
    list.Category = list.PreviousCategory = list.ScrollOffset = 0;
    list.Left = list.Top = list.Width = list.Height = list.Spare = 0;
    list.Tab = 0;
    // Region is the drop target. It starts disabled, and placing or hiding the list and finishing
    // a drop disable it again.
    list.Region = std::make_unique<TGUI_Object>(ownerWindow != nullptr ? ownerWindow->Render : MainRender);
    list.Region->Visible = false;
    list.Region->Enabled = false;
    list.Region->AutoDraw = false;
    list.Region->Tag = list.TagId;
    list.Region->OnHover = DropOnListRegion;
    // Back covers the same rectangle as Region but handles the mouse wheel, so it stays enabled
    // while the list is placed.
    list.Back = std::make_unique<TGUI_Object>(ownerWindow != nullptr ? ownerWindow->Render : MainRender);
    list.Back->Visible = false;
    list.Back->Enabled = true;
    list.Back->AutoDraw = false;
    list.Back->Tag = list.TagId;
    list.Back->OnHover = InventoryWheelScroll;
    if (ownerWindow != nullptr) {
        ownerWindow->AddObject(list.Region.get(), "il_Region", 3);
        ownerWindow->AddObject(list.Back.get(), "il_Back", 3);
        ownerWindow->BringToFront(list.Back.get());
    }
    list.ScrollSprite = -1;
    // Each list takes its own clone, because PlaceInventoryList stretches the sprite to the list's
    // size.
    list.HighlightSprite = PartyCloneSprite(SharedPicture("Common\\DropHighlight"));
    for (TListCategory& category : list.Categories) {
        category.Items.clear();
        category.Scroll = 0.0f;
    }
}

// A scroll bar name that finds no such widget leaves ScrollBar null; the other functions then
// treat the list as one without a bar.
void BindInventoryListControls(TInventoryList& list, std::string_view scrollBarName,
                               std::string_view spriteName) {
    if (list.Owner == nullptr)
        return;
    list.ScrollBar = dynamic_cast<TGUI_ScrollBar*>(list.Owner->FindObject(scrollBarName));
    list.ScrollSprite = list.Owner->FindSprite(spriteName);
    if (list.ScrollBar != nullptr) {
        list.ScrollBar->Tag = list.TagId;
        list.ScrollBar->Speed = 0.33f;
        list.ScrollBar->OnHoldHover = InventoryScrollMoved;
        list.ScrollBar->OnHover = InventoryWheelScroll;
    }
}

// Changes only the sub-list, not the cells; the item shows after the next rebuild. While "all" is
// active it must go to sub-list 8, the one being shown.
void AddItemToList(TInventoryList& list, int32_t reference) {
    if (list.Category == CategoryAll)
        AppendToAllList(list, reference);
    else
        AppendToCategory(list, reference);
}

// The index is a position in the sub-list, which matches the cell index only until the sub-list
// changes; an index out of range is ignored. Cells keep their old items until the list is rebuilt.
void RemoveItemFromList(TInventoryList& list, int32_t index, int32_t category) {
    std::vector<int32_t>& items = list.Sub(category).Items;
    if (index >= 0 && index < static_cast<int32_t>(items.size()))
        items.erase(items.begin() + index);
}

// The owner is a building for a store list and an army for the other kinds. Empty places are
// skipped. The saved scroll positions survive, and the cells are not touched.
void LoadListFromPlayer(TInventoryList& list, int32_t owner) {
    for (TListCategory& category : list.Categories)
        category.Items.clear();
    if (list.Kind == lkStore) {
        for (int32_t reference : BuildingState(owner).Stock)
            if (reference != 0)
                AddItemToList(list, reference);
        return;
    }
    const TIntArray& bag = ArmyBag(owner);
    const int32_t count = MapArmy(owner).BagCount;
    // Bags count from 1, with element 0 unused; the second test guards against a BagCount larger
    // than the array.
    for (int32_t i = 1; i <= count && static_cast<size_t>(i) < bag.size(); ++i)
        if (bag[static_cast<size_t>(i)] != 0)
            AddItemToList(list, bag[static_cast<size_t>(i)]);
}

// Sub-list 8 is written along with the others, so storing works in either state, with the items
// split or merged. The order in the bag or store becomes that of the sub-lists, and the list keeps
// its items.
void StoreListToPlayer(TInventoryList& list, int32_t owner) {
    if (list.Kind == lkStore) {
        TBuildingState& state = BuildingState(owner);
        std::fill(std::begin(state.Stock), std::end(state.Stock), 0);
        size_t position = 0;
        // Stock has a fixed size: entries beyond its end are not written.
        for (int32_t c = 1; c <= ListCategoryCount; ++c)
            for (int32_t reference : list.Sub(c).Items)
                if (position < std::size(state.Stock))
                    state.Stock[position++] = reference;
        return;
    }
    TIntArray& bag = ArmyBag(owner);
    // Element 0 is put back as the unused place, which is why BagCount below is one less than the
    // size.
    bag.assign(1, 0);
    for (int32_t c = 1; c <= ListCategoryCount; ++c)
        for (int32_t reference : list.Sub(c).Items)
            if (reference != 0)
                bag.push_back(static_cast<int32_t>(std::min<int64_t>(std::llabs(reference), INT32_MAX)));
    MapArmy(owner).BagCount = static_cast<int32_t>(bag.size()) - 1;
}

// Setting every box makes them act as one group; a category without a box, such as 0 or 7, leaves
// them all unticked.
void CheckCategoryTabs(TInventoryList& list, int32_t category) {
    if (!list.CategoryBoxes || list.Owner == nullptr)
        return;
    static constexpr std::pair<const char*, int32_t> boxes[] = {
        {"cb_All", 8},       {"cb_Weapon", 1},  {"cb_Armor", 2},  {"cb_Goods", 3},
        {"cb_Talismans", 4}, {"cb_Potions", 5}, {"cb_Horses", 6},
    };
    for (const auto& [name, value] : boxes)
        if (auto* box = dynamic_cast<TGUI_CheckBox*>(list.Owner->FindObject(name)))
            box->Ticked = category == value;
}

// Choosing the current category again still rebuilds if it is a visible one; PlaceInventoryList
// and DropOnListRegion use this as a refresh.
void SetListCategory(TInventoryList& list, int32_t tab, std::string_view label) {
    const int32_t old = list.Category;
    // RebuildInventoryList reads this to learn whether the items still lie merged in sub-list 8,
    // so it must be set before the rebuild.
    list.PreviousCategory = old;
    list.Category = TabCategory(tab);
    CheckCategoryTabs(list, list.Category);
    if (old == list.Category && (old == 0 || old == CategoryHidden))
        return;
    RebuildInventoryList(list, label);
    list.Tab = static_cast<uint8_t>(tab);
}

void SplitAllIntoCategories(TInventoryList& list) {
    std::vector<int32_t> all;
    // The swap empties sub-list 8 before anything is handed out, so no item is held twice
    // afterwards.
    all.swap(list.Sub(CategoryAll).Items);
    for (int32_t reference : all)
        if (reference != 0)
            AppendToCategory(list, reference);
}

void MergeCategoriesIntoAll(TInventoryList& list) {
    for (int32_t c = 1; c <= 6; ++c) {
        std::vector<int32_t>& items = list.Sub(c).Items;
        // The index is unsigned, so the test comes before the decrement; an empty sub-list is
        // skipped without wrapping.
        for (size_t j = items.size(); j-- > 0;) {
            if (items[j] != 0)
                AppendToAllList(list, items[j]);
            items[j] = 0;
        }
        items.clear();
    }
}

// Fills the cells but does not place them: new ones start at 0, 0, and LayoutInventoryList gives
// them their positions.
void RebuildInventoryList(TInventoryList& list, std::string_view) {
    if (!Shown(list.Category))
        return;
    // Split comes before merge. When "all" is chosen again, the items go out to their categories
    // and come back, including any added since.
    if (list.PreviousCategory == CategoryAll)
        SplitAllIntoCategories(list);
    if (list.Category == CategoryAll)
        MergeCategoriesIntoAll(list);
    std::vector<int32_t>& shown = list.Sub(list.Category).Items;
    const size_t n = shown.size();
    // Set before sorting, because the sort keys may depend on usability. The record is copied;
    // with nobody selected the previous reference stays in force.
    if (TPersonage* selected = PartySelectedPersonage())
        UsabilityReference = *selected;
    SortItemsByKey(shown);
    // Each category remembers its own scroll position; LayoutInventoryList saves it and it is
    // restored here.
    if (list.ScrollBar != nullptr)
        list.ScrollBar->SetPosition(list.Sub(list.Category).Scroll);
    // The grid never shrinks, so cells beyond the new item count would go on showing old items if
    // they were not emptied.
    for (TItemSlot& cell : list.Cells)
        SetSlotItem(cell, 0);
    if (list.Cells.size() < n) {
        while (list.Cells.size() < n) {
            // A deque keeps existing elements in place when it grows at the end, so pointers and
            // tags to earlier cells stay valid.
            TItemSlot& cell = list.Cells.emplace_back();
            CreateItemSlot(cell, list.Owner, &list, 0, 0, list.Kind);
            if (list.Kind == lkBaggage && list.ReturnList != nullptr)
                cell.ReturnList = list.ReturnList;
        }
        for (TItemSlot& cell : list.Cells)
            cell.Region->Tag = cell.TagId;
    }
    for (size_t i = 0; i < n; ++i)
        SetSlotItem(list.Cells[i], shown[i]);
    RefreshUsabilityMarks(list, n);
}

// Turns the scroll position into a row offset and moves the cells by it. Pass force after the
// contents or the rectangle changed, since an unchanged offset otherwise leaves the cells alone.
void LayoutInventoryList(TInventoryList& list, bool force) {
    if (!Shown(list.Category))
        return;
    const int32_t h = CellHeight(list);
    const int64_t n = static_cast<int64_t>(list.Sub(list.Category).Items.size());
    int32_t offset = 0;
    TGUI_ScrollBar* bar = list.ScrollBar;
    auto spritesAlpha = [&](uint8_t alpha) {
        if (bar != nullptr) {
            PartySetSpriteAlpha(bar->Sprite, alpha);
            PartySetSpriteAlpha(bar->ThumbNormal, alpha);
        }
        PartySetSpriteAlpha(list.ScrollSprite, alpha);
    };
    // True when the items need more height than the list has, with both sides multiplied by four
    // to avoid a division. At height 384 and rows of 96, 16 items fit (1536 against 1536) and 17
    // do not (1632).
    if (static_cast<int64_t>(list.Height) * 4 < n * h) {
        float position = 0.0f;
        if (bar != nullptr) {
            bar->Enabled = true;
            position = bar->Position;
        }
        spritesAlpha(255);
        list.Sub(list.Category).Scroll = position;
        const int64_t visibleRows = RoundHalfEven(static_cast<double>(list.Height) / h);
        // Rounds up to whole rows: 30 items with 4 visible rows give (30 - 16 + 3) / 4 = 4 hidden
        // rows.
        const int64_t hiddenRows = (n - 4 * visibleRows + 3) / 4;
        // The cast drops the fraction before multiplying, so the grid moves by whole rows:
        // position 0.6 of 4 hidden rows is 2.4, hence 2 rows or 192 at a height of 96.
        offset = static_cast<int32_t>(static_cast<int64_t>(static_cast<double>(hiddenRows) * position) * h);
    } else {
        if (bar != nullptr)
            bar->Enabled = false;
        spritesAlpha(130);
    }
    if (force || offset != list.ScrollOffset) {
        for (size_t i = 0; i < list.Cells.size(); ++i) {
            TItemSlot& cell = list.Cells[i];
            const int32_t x = list.Left + static_cast<int32_t>(i % 4) * ItemSlotSize;
            const int32_t y = list.Top + static_cast<int32_t>(i / 4) * h - offset;
            ShowItemSlot(cell, x, y);
            // Must follow ShowItemSlot, as clipping judges the cell by its new position.
            ClipItemSlot(list, static_cast<int32_t>(i));
            if (list.TradeHandler != nullptr && cell.TradeButton) {
                // The button's Tag tells the trade handler which cell was clicked, which is why
                // ListOfSender finds the list of such a button through its slot.
                cell.TradeButton->Tag = static_cast<int32_t>(i);
                cell.TradeButton->OnClick = list.TradeHandler;
            }
        }
        if (list.Owner != nullptr && list.Back)
            list.Owner->BringToFront(list.Back.get());
    }
    list.ScrollOffset = offset;
}

// Measures only the ItemSlotSize square, for shop cells too. With top 100 and height 384, a cell
// at 3 is hidden, one at 4 only touches the edge and is disabled, and those from 100 to 388 are
// enabled.
void ClipItemSlot(TInventoryList& list, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= list.Cells.size())
        return;
    TItemSlot& cell = list.Cells[static_cast<size_t>(index)];
    const int32_t y = cell.Y;
    if (y + ItemSlotSize < list.Top || y > list.Top + list.Height)
        HideItemSlot(cell);
    else if (y < list.Top || y + ItemSlotSize > list.Top + list.Height)
        DisableItemSlot(cell);
    else
        EnableItemSlot(cell);
}

// Sets the rectangle and refreshes the contents of the current tab. The cells move only at the
// next LayoutInventoryList, which also decides whether the scroll bar is enabled.
void PlaceInventoryList(TInventoryList& list, int32_t left, int32_t top, int32_t width, int32_t height) {
    list.Left = left;
    list.Top = top;
    list.Width = width;
    list.Height = height;
    list.Visible = 1;
    for (TGUI_Object* region : {list.Region.get(), list.Back.get()}) {
        if (region == nullptr)
            continue;
        region->X = left;
        region->Y = top;
        region->Width = width;
        region->Height = height;
    }
    if (list.Region) {
        list.Region->Visible = false;
        list.Region->Enabled = false;
    }
    if (list.Back)
        list.Back->Enabled = true;
    PartySetSpriteSize(list.HighlightSprite, static_cast<float>(width), static_cast<float>(height));
    if (list.ScrollBar != nullptr)
        list.ScrollBar->Visible = true;
    // Tab 0 means no visible category was chosen, so there is nothing to rebuild.
    if (list.Tab != 0)
        SetListCategory(list, list.Tab, "Invent");
}

// Only the widgets are switched off: sub-lists, tab and rectangle remain, so PlaceInventoryList
// can bring the list back.
void HideInventoryList(TInventoryList& list) {
    list.Visible = 0;
    if (list.Region) {
        list.Region->Visible = false;
        list.Region->Enabled = false;
    }
    if (list.Back) {
        list.Back->Enabled = false;
        list.Back->Visible = false;
    }
    if (list.ScrollBar != nullptr) {
        list.ScrollBar->Enabled = false;
        list.ScrollBar->Visible = false;
    }
    for (TItemSlot& cell : list.Cells)
        HideItemSlot(cell);
}

void DrawInventoryList(TInventoryList& list) {
    const TGUI_Window* window = list.Owner;
    if (window == nullptr)
        return;
    // The clip cuts partly visible rows at the list's edge. It must be popped on every path after
    // this point, or later drawing would be cut too.
    GuiPushClip(window->Render, window->Scene, list.Left, list.Top, list.Left + list.Width,
                list.Top + list.Height);
    for (TItemSlot& cell : list.Cells)
        DrawItemSlot(cell);
    // The highlight is drawn after the cells and so lies over them, and only while Region accepts
    // a drop.
    if (list.Region && list.Region->Enabled)
        PartyDraw(window, list.HighlightSprite, list.Region->X, list.Region->Y,
                  HoverFadeAlpha(*list.Region, 255, PartyNow()));
    GuiPopClip(window->Render, window->Scene);
}

// Marks the cells for another personage without touching UsabilityReference or the order; the next
// rebuild overwrites these marks.
void MarkUsableItems(TInventoryList& list, const TPersonage& personage) {
    for (TItemSlot& cell : list.Cells)
        cell.Usability = ItemUsabilityFor(personage, cell.Item);
}

// Moves the scroll bar by one row per call, whatever the size of the wheel value; a positive value
// scrolls up.
void InventoryWheelScroll(TGUI_Object* sender) {
    TInventoryList* found = ListOfSender(sender);
    if (found == nullptr || MouseState.Wheel == 0)
        return;
    TInventoryList& list = *found;
    int64_t count = 0;
    for (const TItemSlot& cell : list.Cells)
        count += cell.Item != 0 ? 1 : 0;
    const int64_t visible =
        static_cast<int64_t>(RoundHalfEven(static_cast<double>(list.Height) / CellHeight(list))) * 4;
    if (count > visible && list.ScrollBar != nullptr) {
        // One row as a share of the hidden rows: 30 items with 16 visible leave 4 rows, so a step
        // is 0.25. The count exceeds the visible cells here, so the divisor is at least 1.
        const float step = 1.0f / static_cast<float>((count - visible + 3) / 4);
        TGUI_ScrollBar& bar = *list.ScrollBar;
        if (MouseState.Wheel > 0)
            bar.SetPosition(std::max(0.0f, bar.Position - step));
        else
            bar.SetPosition(std::min(1.0f, bar.Position + step));
    }
    LayoutInventoryList(list, false);
}

void InventoryScrollMoved(TGUI_Object* sender) {
    if (TInventoryList* list = ListOfSender(sender))
        LayoutInventoryList(*list, false);
}

// Runs as Region's hover handler and does nothing unless an item is being dragged.
void DropOnListRegion(TGUI_Object* sender) {
    TInventoryList* found = ListOfSender(sender);
    if (found == nullptr || !(DragState.Active && DragState.Kind == DragItem))
        return;
    TInventoryList& list = *found;
    const int32_t item = DragState.Item;
    // The item must be in its sub-list before SetListCategory runs, since that call rebuilds the
    // cells from the sub-lists.
    AddItemToList(list, item);
    LogItemMove(item, TItemMoveKind::IntoList);
    SetListCategory(list, list.Tab, "Invent");
    if (list.Region)
        list.Region->Enabled = false;
    DropDragItem(DragState, false);
    if (PartyBuildingOnTop()) {
        RefreshBuildingTradeLists();
        // Forced, because the market's contents may have changed while its scroll offset stayed
        // the same.
        if (TInventoryList* market = BuildingMarketList())
            LayoutInventoryList(*market, true);
    }
}

void ResetInventoryModule() {
    UsabilityReference = TPersonage{};
}
