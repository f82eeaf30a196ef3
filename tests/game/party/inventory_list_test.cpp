// Inventory lists: category sub-lists and "all", tab codes, sorting keys, storing to the army's bag and
// the building's store, the layout with its scroll bar and clipping, the wheel and the drop region.
#include "game/campaign/campaign_state.h"
#include "game/core/items.h"
#include "game/core/unit_rules.h"
#include "game/menus/options.h"
#include "game/party/drag_state.h"
#include "game/party/inventory.h"
#include "game/party/party_widgets.h"
#include "game/shell/hint_frames.h"
#include "gui/gui.h"
#include "gui/window_names.h"
#include "render/render_glue.h"
#include "tests/support/interface_pictures.h"
#include "tests/support/party_kit_fixture.h"
#include "tests/support/recorded_drawing.h"
#include "tools/worlds/unit_rule_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace {

// Every test starts from an empty baggage list on a window of the recording renderer, with its own
// scroll bar and a rules world that supplies the items. Nothing is loaded from an army or a store
// unless the test does so itself.
class InventoryLists : public testing::Test {
protected:
    // The kit goes in first and the scenes are added before the window is told to draw into scene
    // 2. The list comes after the window because it is created on it.
    void SetUp() override {
        party_kit::Install();
        CreateHintSlots(12);
        // The tent on the recording renderer, drawing into its scene 2.
        recorded_drawing::AddScenes(2);
        window = std::make_unique<TGUI_GraphicWindow>(MainRender, WindowNames::Tent);
        window->Scene = 2;
        list = std::make_unique<TInventoryList>();
        CreateInventoryList(*list, window.get(), lkBaggage);
        // The bar has no parent window. The fixture owns it and the list holds only a plain
        // pointer, so the bar has to outlive the list.
        bar = std::make_unique<TGUI_ScrollBar>(nullptr);
        list->ScrollBar = bar.get();
    }
    // The list goes before the window it was created on. The bar is left to the fixture's own
    // destruction, which comes after this, so the list never points at a dead bar.
    void TearDown() override {
        list.reset();
        window.reset();
        ResetCampaignState();
        party_kit::Uninstall();
        ResetGuiModule();
    }
    // Cost and strength are the two item values the sort keys are built from. Items made with the
    // defaults differ only by index, which is then what orders them.
    int32_t Item(TItemType type, int32_t cost = 10, int32_t strength = 0) {
        return world.AddItem(type, [&](TItems& i) {
            i.Cost = cost;
            i.Strength = strength;
        });
    }
    // Gives the live vector of a category, so a test can write entries straight into it, zeros
    // included, without going through AddItemToList.
    std::vector<int32_t>& Sub(int32_t c) { return list->Sub(c).Items; }
    // Takes its argument by value, so the list keeps its order. It serves the checks where only
    // the membership of a sub-list matters.
    static std::vector<int32_t> Sorted(std::vector<int32_t> v) {
        std::sort(v.begin(), v.end());
        return v;
    }

    RulesWorld world;
    std::unique_ptr<TGUI_GraphicWindow> window;
    std::unique_ptr<TInventoryList> list;
    std::unique_ptr<TGUI_ScrollBar> bar;
};

TEST_F(InventoryLists, ItemTypesFallIntoTheirCategories) {
    const struct {
        TItemType type;
        int32_t category;
    } cases[] = {
        {TItemType::Sword, 1},  {TItemType::Bow, 1},     {TItemType::SpellBook, 1}, {TItemType::Scroll, 1},
        {TItemType::Shield, 2}, {TItemType::Clothes, 2}, {TItemType::Item, 3},      {TItemType::Ring, 4},
        {TItemType::Potion, 5}, {TItemType::Horse, 6},   {TItemType::HorseItem, 6}, {TItemType::Spectral, 7},
        {TItemType::Head, 7},   {TItemType::NPC, 7},
    };
    // The sign of an entry only marks it as a fixed store item, so the category has to be the same
    // for both signs.
    for (const auto& c : cases) {
        const int32_t item = Item(c.type);
        EXPECT_EQ(ItemCategory(item), c.category) << static_cast<int>(c.type);
        EXPECT_EQ(ItemCategory(-item), c.category) << "a fixed store item";
    }
    // Zero is an empty entry and lands in the hidden category, so it can never turn up among the
    // shown ones.
    EXPECT_EQ(ItemCategory(0), 7);
    EXPECT_EQ(ItemCategory(599), 7) << "an item the table does not hold";
}

TEST_F(InventoryLists, TabCodesMapToCategories) {
    // The array index is the tab code: 0 is the hidden category 7, 1 is "all" (8), and tabs 2 to 7
    // give the category one below them, so tab 5 selects category 4.
    const int32_t expected[] = {7, 8, 1, 2, 3, 4, 5, 6};
    for (int32_t tab = 0; tab < 8; ++tab)
        EXPECT_EQ(TabCategory(tab), expected[tab]) << tab;
    // Codes outside 0 to 7 give 0, which is not the number of any sub-list.
    EXPECT_EQ(TabCategory(8), 0);
    EXPECT_EQ(TabCategory(-1), 0);
}

TEST_F(InventoryLists, AllMergesTheShownCategoriesAndGoingBackRedistributes) {
    const int32_t sword = Item(TItemType::Sword, 50), bow = Item(TItemType::Bow, 40);
    const int32_t helm = Item(TItemType::Helm, 30), potion = Item(TItemType::Potion, 20);
    const int32_t horse = Item(TItemType::Horse, 60), head = Item(TItemType::Head, 70);
    SetListCategory(*list, 2, "Invent"); // weapons
    // The list is on category 1 here, not on "all", so each item goes into the sub-list of its own
    // category. The negative sword is an entry of its own beside the positive one.
    for (int32_t item : {sword, bow, helm, potion, horse, head, -sword})
        AddItemToList(*list, item);

    SetListCategory(*list, 1, "Invent"); // all
    EXPECT_EQ(list->Category, CategoryAll);
    EXPECT_EQ(Sorted(Sub(8)), Sorted({sword, -sword, bow, helm, potion, horse}));
    for (int32_t c = 1; c <= 6; ++c)
        EXPECT_TRUE(Sub(c).empty()) << c;
    EXPECT_EQ(Sub(7), std::vector<int32_t>{head}) << "hidden category stays apart";
    // Shown highest cost first; the cells follow the sub-list.
    EXPECT_EQ(ItemIndex(Sub(8)[0]), horse);
    EXPECT_EQ(list->Cells.size(), 6u);
    EXPECT_EQ(list->Cells[0].Item, Sub(8)[0]);

    // Added while "all" is shown: sub-list 8, whatever the category.
    const int32_t ring = Item(TItemType::Ring, 5);
    AddItemToList(*list, ring);
    // The ring's cost of 5 is the lowest in the list, so the last position is right whether or not
    // adding sorts the entries.
    EXPECT_EQ(Sub(8).back(), ring);
    EXPECT_TRUE(Sub(4).empty());

    // Leaving "all" sends every entry back by its item's category, so the ring that was added
    // straight to sub-list 8 now reaches sub-list 4.
    SetListCategory(*list, 3, "Invent"); // armour
    EXPECT_TRUE(Sub(8).empty());
    EXPECT_EQ(Sorted(Sub(1)), Sorted({sword, -sword, bow}));
    EXPECT_EQ(Sub(2), std::vector<int32_t>{helm});
    EXPECT_EQ(Sub(4), std::vector<int32_t>{ring});
    EXPECT_EQ(Sub(5), std::vector<int32_t>{potion});
    EXPECT_EQ(Sub(6), std::vector<int32_t>{horse});
    EXPECT_EQ(list->Cells[0].Item, helm);
    // Six cells were made for "all" and armour needs one. The second cell still exists and is
    // emptied, so code that walks the cells must expect entries with item 0.
    EXPECT_EQ(list->Cells[1].Item, 0) << "cells past the shown sub-list are emptied";
}

TEST_F(InventoryLists, MergingReversesEachCategoryAndSplittingKeepsTheOrder) {
    const int32_t s1 = Item(TItemType::Sword), s2 = Item(TItemType::Axe), h1 = Item(TItemType::Helm);
    const int32_t h2 = Item(TItemType::Armor), p1 = Item(TItemType::Potion), head = Item(TItemType::Head);
    // The sub-lists are written directly to get a zero between two weapons and to fix an order
    // that no sorting has touched.
    Sub(1) = {s1, 0, s2};
    Sub(2) = {h1, h2};
    Sub(5) = {p1};
    Sub(7) = {head};
    MergeCategoriesIntoAll(*list);
    // Categories are taken in rising order but each is read from its end: {s1, 0, s2} gives s2,
    // s1, then {h1, h2} gives h2, h1, then p1.
    EXPECT_EQ(Sub(8), (std::vector<int32_t>{s2, s1, h2, h1, p1})) << "zeros dropped";
    EXPECT_TRUE(Sub(1).empty());
    EXPECT_EQ(Sub(7), std::vector<int32_t>{head});
    Sub(8).push_back(0);
    SplitAllIntoCategories(*list);
    EXPECT_TRUE(Sub(8).empty());
    // Splitting reads sub-list 8 from front to back, so category 1 comes back as s2, s1. A merge
    // followed by a split therefore leaves each category reversed, not as it began.
    EXPECT_EQ(Sub(1), (std::vector<int32_t>{s2, s1}));
    EXPECT_EQ(Sub(2), (std::vector<int32_t>{h2, h1}));
    EXPECT_EQ(Sub(5), std::vector<int32_t>{p1});
}

TEST_F(InventoryLists, ReselectingRebuildsExceptTheHiddenCategory) {
    const int32_t horse = Item(TItemType::Horse);
    // Tab 7 (horses) twice: the second selection rebuilds and shows the item added in between.
    SetListCategory(*list, 7, "Invent");
    AddItemToList(*list, horse);
    // Adding an item changes only the sub-list. Cells appear when a category is selected, so a
    // caller has to select again to show the new item.
    EXPECT_TRUE(list->Cells.empty());
    SetListCategory(*list, 7, "Invent");
    ASSERT_EQ(list->Cells.size(), 1u);
    EXPECT_EQ(list->Cells[0].Item, horse);
    EXPECT_EQ(list->Tab, 7);

    // Tab 0 (the hidden category) twice: the second selection does not rebuild or take the tab.
    SetListCategory(*list, 0, "Invent");
    EXPECT_EQ(list->Tab, 0);
    // The 5 is a marker: had the second selection gone through, it would have been overwritten
    // with 0.
    list->Tab = 5;
    SetListCategory(*list, 0, "Invent");
    EXPECT_EQ(list->Tab, 5);
    EXPECT_EQ(list->Category, CategoryHidden);
    EXPECT_EQ(list->PreviousCategory, CategoryHidden);
}

TEST_F(InventoryLists, SortKeysInBothModes) {
    const int32_t cheap = Item(TItemType::Sword, 7, 3);
    const int32_t dear = Item(TItemType::Sword, 900, 25);
    const int32_t huge = Item(TItemType::Sword, 3'000'000, 0); // cost x 1000 passes 32 bits
    // The key is (cost x 1000 + strength) x 1000 + index. For the cheap sword that is 7,003,000
    // plus its index, so cost decides first, then strength, then the index.
    EXPECT_EQ(ItemSortKey(cheap), (7 * 1000 + 3) * 1000LL + cheap);
    // The key of a negative entry uses the positive index, so a fixed store item sorts exactly
    // like its ordinary twin.
    EXPECT_EQ(ItemSortKey(-dear), (900 * 1000 + 25) * 1000LL + dear);
    // The inner value wraps as 32-bit arithmetic: 3,000,000,000 - 2^32.
    EXPECT_EQ(ItemSortKey(huge), -1'294'967'296LL * 1000 + huge);

    IndividualSortOption = 1;
    // A personage without weapon skills refuses the sword: usability -1 cancels the 1000.
    ASSERT_EQ(ItemUsability(dear), -1);
    // In this mode usability and strength come before cost: -1000 + 25 + 1000 leaves 25, times
    // 10000 plus the cost of 900 is 250,900, and times 1000 plus the index gives the key.
    EXPECT_EQ(ItemSortKey(dear), ((-1000 + 25 + 1000) * 10000LL + 900) * 1000 + dear);
    EXPECT_EQ(ItemSortKey(0), 0) << "an empty entry is refused: (-1000 + 0 + 1000) x 10000";

    // The cheap sword is present with both signs, and the two keys are equal. Their order between
    // themselves is not fixed, so the checks below compare indices only.
    std::vector<int32_t> items = {cheap, huge, dear, -cheap};
    IndividualSortOption = 0;
    SortItemsByKey(items);
    EXPECT_EQ(ItemIndex(items[0]), dear);
    EXPECT_EQ(ItemIndex(items[1]), cheap);
    EXPECT_EQ(ItemIndex(items[2]), cheap);
    EXPECT_EQ(items[3], huge) << "the wrapped key sorts last";
}

TEST_F(InventoryLists, StoringWritesTheBagAndTheStore) {
    MapArmies.resize(1);
    ArmyUnits.resize(1);
    // Position 0 of a bag is a placeholder and the items start at position 1, which is why the
    // stored bag below begins with 0 while its count is 3.
    ArmyItems.assign(1, TIntArray{0});
    BuildingCount = 1;
    // Buildings are numbered from 1, so a single building needs two entries.
    BuildingStates.resize(2);
    const int32_t sword = Item(TItemType::Sword), helm = Item(TItemType::Helm), head = Item(TItemType::Head);

    SetListCategory(*list, 2, "Invent");
    // Entries are pushed past AddItemToList so that the zero gets in. Its category is 7, so it
    // stands in front of the head there.
    for (int32_t item : {sword, 0, -helm, head})
        list->Sub(ItemCategory(item)).Items.push_back(item);
    StoreListToPlayer(*list, 0);
    EXPECT_EQ(ArmyBag(0), (TIntArray{0, sword, helm, head})) << "zeros dropped, negatives made positive";
    EXPECT_EQ(MapArmy(0).BagCount, 3);

    // Loading replaces what the list holds: the sword is there once, not twice, and the zero in
    // front of the head is gone.
    LoadListFromPlayer(*list, 0);
    EXPECT_EQ(Sub(1), std::vector<int32_t>{sword});
    EXPECT_EQ(Sub(7), std::vector<int32_t>{head});

    // A store keeps the first 40 entries in sub-list order, zeros taking positions.
    TInventoryList store;
    CreateInventoryList(store, window.get(), lkStore);
    // 30 swords and 15 helmets make 45 entries for 40 positions. The swords take 0 to 29, ten
    // helmets take 30 to 39, and the last five helmets are not stored.
    store.Sub(1).Items.assign(30, sword);
    store.Sub(1).Items[3] = 0;
    store.Sub(2).Items.assign(15, -helm);
    StoreListToPlayer(store, 1);
    const TBuildingState& state = BuildingState(1);
    EXPECT_EQ(state.Stock[0], sword);
    EXPECT_EQ(state.Stock[3], 0);
    EXPECT_EQ(state.Stock[29], sword);
    // Unlike the army's bag, the store keeps the minus sign, so a fixed item is still fixed when
    // the list is loaded again.
    EXPECT_EQ(state.Stock[30], -helm);
    EXPECT_EQ(state.Stock[39], -helm);
    LoadListFromPlayer(store, 1);
    EXPECT_EQ(store.Sub(1).Items.size(), 29u) << "the empty entry is not loaded";
    EXPECT_EQ(store.Sub(2).Items.size(), 10u);
}

TEST_F(InventoryLists, NineBaggageItemsInA200PixelListScrollOneRow) {
    // Falling costs make the order of the cells the order of adding, so each cell index below
    // stands for a known row and column.
    for (int32_t i = 0; i < 9; ++i)
        AddItemToList(*list, Item(TItemType::Sword, 100 - i));
    PlaceInventoryList(*list, 10, 20, 384, 200);
    SetListCategory(*list, 2, "Invent");
    LayoutInventoryList(*list, true);
    EXPECT_TRUE(bar->Enabled);
    // Visible rows Round(200 / 96) = 2, hidden rows (9 - 8 + 3) div 4 = 1; at the top nothing is offset.
    EXPECT_EQ(list->ScrollOffset, 0);
    // A width of 384 holds four cells of 96, so cell 5 is in column 1 of row 1.
    EXPECT_EQ(list->Cells[5].X, 10 + 96);
    EXPECT_EQ(list->Cells[5].Y, 20 + 96);
    EXPECT_TRUE(list->Cells[5].Region->Enabled) << "wholly inside";
    EXPECT_EQ(list->Cells[8].Y, 20 + 192);
    // Cell 8 spans 212 to 308 down the screen while the list ends at 220. Eight pixels of it show,
    // which is not enough for it to take the mouse.
    EXPECT_FALSE(list->Cells[8].Region->Enabled) << "partly outside: shown but inactive";
    EXPECT_EQ(list->Cells[8].Visible, 1);

    bar->SetPosition(1.0f);
    // The bar's position times the one hidden row times 96 gives the offset of 96. Cell 8 moves up
    // from 212 to 116, and cell 0 ends exactly at the list's top edge.
    LayoutInventoryList(*list, false);
    EXPECT_EQ(list->ScrollOffset, 96);
    EXPECT_EQ(list->Cells[8].Y, 20 + 96);
    EXPECT_TRUE(list->Cells[8].Region->Enabled);
    EXPECT_EQ(list->Cells[0].Y, 20 - 96);
    EXPECT_FALSE(list->Cells[0].Region->Enabled);
    EXPECT_EQ(list->Sub(2).Scroll, 0.0f) << "category 1's position is kept apart";
    EXPECT_EQ(list->Sub(1).Scroll, 1.0f);

    // Eight items fit: the bar goes inactive and its pictures dim.
    RemoveItemFromList(*list, 0, 1);
    SetListCategory(*list, 2, "Invent");
    LayoutInventoryList(*list, true);
    EXPECT_FALSE(bar->Enabled);
    // The bar had been at its end, yet the offset is 0: with eight items the hidden rows are (8 -
    // 8 + 3) div 4 = 0, and that cancels any position.
    EXPECT_EQ(list->ScrollOffset, 0);
}

TEST_F(InventoryLists, WheelMovesOneRowStepWithinTheBar) {
    for (int32_t i = 0; i < 13; ++i)
        AddItemToList(*list, Item(TItemType::Sword));
    PlaceInventoryList(*list, 0, 0, 384, 200);
    SetListCategory(*list, 2, "Invent");
    LayoutInventoryList(*list, true);
    // 13 items, 8 visible: step 1 / ((13 - 8 + 3) div 4) = 1/2.
    const struct {
        int32_t wheel;
        float before, after;
    } cases[] = {
        {-120, 0.0f, 0.5f}, {-120, 0.75f, 1.0f}, {120, 0.5f, 0.0f}, {120, 0.25f, 0.0f}, {0, 0.5f, 0.5f}};
    for (const auto& c : cases) {
        // A negative wheel moves towards the end of the list. From 0.75 the step of 0.5 would give
        // 1.25 and is held at 1, and from 0.25 upwards it is held at 0.
        bar->SetPosition(c.before);
        MouseState.Wheel = c.wheel;
        InventoryWheelScroll(list->Back.get());
        EXPECT_FLOAT_EQ(bar->Position, c.after) << c.wheel << " from " << c.before;
    }
    // A shop cell's trade button (Tag = its cell index) finds its list through the cell.
    TInventoryList shop;
    CreateInventoryList(shop, window.get(), lkForSale);
    TGUI_ScrollBar shopBar(nullptr);
    shop.ScrollBar = &shopBar;
    for (int32_t i = 0; i < 9; ++i)
        AddItemToList(shop, Item(TItemType::Sword));
    // Nine cells in four columns need three rows of 144, which is 432 pixels against a height of
    // 300, so there is something to scroll.
    PlaceInventoryList(shop, 0, 0, 384, 300);
    SetListCategory(shop, 2, "Invent");
    LayoutInventoryList(shop, true);
    ASSERT_TRUE(shop.Cells[0].TradeButton);
    MouseState.Wheel = -120;
    InventoryWheelScroll(shop.Cells[0].TradeButton.get());
    EXPECT_GT(shopBar.Position, 0.0f);
    // The mouse state is shared by the whole program, so a wheel value left here would reach the
    // tests that follow.
    MouseState.Wheel = 0;
}

TEST_F(InventoryLists, DrawingClipsToTheListAndFadesTheDropHighlight) {
    const int32_t sword = Item(TItemType::Sword);
    AddItemToList(*list, sword);
    PlaceInventoryList(*list, 10, 20, 384, 200);
    SetListCategory(*list, 2, "Invent");
    LayoutInventoryList(*list, true);
    recorded_drawing::ClearDraws();
    DrawInventoryList(*list);
    std::vector<std::string> draws = interface_pictures::NamedDraws();
    ASSERT_GE(draws.size(), 2u);
    // The clip is given by its edges, not by its size: 10 + 384 = 394 and 20 + 200 = 220.
    EXPECT_EQ(draws.front(), "clip (10, 20, 394, 220)");
    EXPECT_EQ(draws[1], "Inventory\\slot_inventory_red at (10, 20) alpha -1")
        << "refused by the empty reference";
    EXPECT_EQ(draws.back(), "clip (-1, -1, -1, -1)");

    // While a drop may end here the highlight fades in over 120 ms.
    list->Region->Enabled = true;
    // At 1060 the hover is 60 ms old, half of the fade, so the alpha is 255 x 60 / 120 = 127.5,
    // cut to 127.
    list->Region->HoverStart = 1000;
    party_kit::SetNow(1060);
    recorded_drawing::ClearDraws();
    DrawInventoryList(*list);
    draws = interface_pictures::NamedDraws();
    ASSERT_GE(draws.size(), 2u);
    // The highlight is the last picture before the clip is undone, so it lies over the cells and
    // is still held inside the list.
    EXPECT_EQ(draws[draws.size() - 2], "Common\\DropHighlight 384x200 at (10, 20) alpha 127");
}

TEST_F(InventoryLists, AnItemDroppedOnTheListStaysThere) {
    const int32_t sword = Item(TItemType::Sword), helm = Item(TItemType::Helm);
    AddItemToList(*list, sword);
    PlaceInventoryList(*list, 0, 0, 384, 200);
    SetListCategory(*list, 2, "Invent");
    TItemSlot source;
    CreateItemSlot(source, window.get(), nullptr, 500, 0, skHead);
    SetSlotItem(source, helm);
    InitDragItem(DragState, source);
    // The region is switched on by hand to stand for a drag that may end on the list. The drop has
    // to switch it off again.
    list->Region->Enabled = true;

    DropOnListRegion(list->Region.get());
    EXPECT_FALSE(DragState.Active);
    EXPECT_FALSE(list->Region->Enabled);
    // The list shows weapons, but the helmet goes to category 2, not to the sub-list on view.
    EXPECT_EQ(Sub(2), std::vector<int32_t>{helm}) << "in its own category";
    EXPECT_EQ(Sub(1), std::vector<int32_t>{sword});
    EXPECT_EQ(source.Item, helm) << "the source is not given the item back";

    // Without a drag the region does nothing.
    DropOnListRegion(list->Region.get());
    // A second call with no drag running must not add the helmet again.
    EXPECT_EQ(Sub(2).size(), 1u);
}

TEST_F(InventoryLists, TheScreensFilterBoxesFollowTheCategory) {
    const char* names[] = {"cb_All",       "cb_Weapon",  "cb_Armor", "cb_Goods",
                           "cb_Talismans", "cb_Potions", "cb_Horses"};
    std::vector<std::unique_ptr<TGUI_CheckBox>> boxes;
    for (const char* name : names) {
        boxes.push_back(std::make_unique<TGUI_CheckBox>(nullptr));
        window->AddObject(boxes.back().get(), name, 3);
    }
    // One character per box in the order of the names, so the first stands for "all" and the last
    // for the horses.
    auto ticked = [&] {
        std::string out;
        for (const auto& box : boxes)
            out += box->Ticked ? '1' : '0';
        return out;
    };
    SetListCategory(*list, 3, "Invent");
    EXPECT_EQ(ticked(), "0000000") << "a list of no screen leaves the boxes alone";
    static TInventoryList* tabbed = nullptr;
    tabbed = list.get();
    tabbed->CategoryBoxes = true;
    const struct {
        int32_t tab;
        const char* boxes;
    } cases[] = {{3, "0010000"}, {1, "1000000"}, {7, "0000001"}, {2, "0100000"}, {0, "0000000"}};
    // Tab n from 1 to 7 ticks box n alone, counted from 1, and clears the one ticked before. Tab 0
    // has no box, so everything is cleared.
    for (const auto& c : cases) {
        SetListCategory(*list, c.tab, "Invent");
        EXPECT_EQ(ticked(), c.boxes) << c.tab;
    }
    // The window keeps plain pointers to boxes that belong to this test, so they are taken out
    // before the vector destroys them.
    for (const auto& box : boxes)
        window->RemoveObject(box.get());
}

TEST_F(InventoryLists, ShopButtonsCallTheScreensHandlerWithTheirCellAndHidingDisablesAll) {
    TInventoryList shop;
    CreateInventoryList(shop, window.get(), lkStore);
    // Static, so that the handler below can write it without capturing anything.
    static int32_t clicked = -1;
    shop.TradeHandler = [](TGUI_Object* button) { clicked = button->Tag; };
    for (int32_t i = 0; i < 3; ++i)
        AddItemToList(shop, Item(TItemType::Sword, 30 - i));
    PlaceInventoryList(shop, 0, 0, 384, 300);
    SetListCategory(shop, 2, "Invent");
    LayoutInventoryList(shop, true);
    ASSERT_EQ(shop.Cells.size(), 3u);
    EXPECT_EQ(shop.Cells[1].Y, 0) << "shop rows are 144 high: three cells share the first row";
    // The click is called directly, without window input. The button's Tag is all the handler has
    // to tell which cell was meant.
    shop.Cells[2].TradeButton->OnClick(shop.Cells[2].TradeButton.get());
    EXPECT_EQ(clicked, 2);
    EXPECT_TRUE(shop.Back->Enabled);

    HideInventoryList(shop);
    EXPECT_EQ(shop.Visible, 0);
    EXPECT_FALSE(shop.Back->Enabled);
    EXPECT_FALSE(shop.Region->Enabled);
    // Hiding keeps the cells but switches off the region and the trade button of each one, so an
    // unseen cell cannot take a click.
    for (const TItemSlot& cell : shop.Cells) {
        EXPECT_EQ(cell.Visible, 0);
        EXPECT_FALSE(cell.Region->Enabled);
        EXPECT_FALSE(cell.TradeButton->Enabled);
    }
}

TEST_F(InventoryLists, CellsKeepTheirPlaceWhenTheListGrows) {
    AddItemToList(*list, Item(TItemType::Sword));
    SetListCategory(*list, 2, "Invent");
    ASSERT_EQ(list->Cells.size(), 1u);
    // A plain pointer into the cells. It stays good only if growing from 1 to 201 cells moves none
    // of them, which a plain vector would not promise.
    TItemSlot* first = &list->Cells[0];
    const int32_t tag = first->Region->Tag;
    for (int32_t i = 0; i < 200; ++i)
        AddItemToList(*list, Item(TItemType::Sword));
    SetListCategory(*list, 2, "Invent");
    ASSERT_EQ(list->Cells.size(), 201u);
    EXPECT_EQ(&list->Cells[0], first);
    EXPECT_EQ(ItemSlotOfTag(tag), first);
    // Each tag has to lead back to its own cell, which also shows that no two cells share a tag.
    for (TItemSlot& cell : list->Cells)
        EXPECT_EQ(ItemSlotOfTag(cell.Region->Tag), &cell);
    EXPECT_EQ(InventoryListOfTag(list->Region->Tag), list.get());
}

} // namespace
