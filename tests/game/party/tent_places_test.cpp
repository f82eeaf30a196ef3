// Items dragged and dropped on the tent's equipment places: what fits is worn, the displaced item goes to
// the place's list, a refused item stays on the pointer, and a quick drag still begins.
#include "tests/game/party/tent_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST_F(TentScreen, ASwordDraggedFromTheBagOntoTheRightHandIsWorn) {
    Open();
    TInventoryList& list = *TentItemList();
    TItemSlot& cell = list.Cells[0];
    ASSERT_EQ(ItemIndex(cell.Item), sword);
    TItemSlot& hand = *TentEquipmentSlot(6);
    ASSERT_EQ(hand.X, Tent_Window->GetValue("s_w1.X"));
    const int x = cell.X + 30, y = cell.Y + 30;
    MoveTo(x, y);
    RunFrame();
    Press(SDL_BUTTON_LEFT, x, y);
    RunFrame();
    MoveTo(x + 4, y);
    RunFrame();
    ASSERT_TRUE(DragState.Active);
    MoveTo(hand.X + 30, hand.Y + 30);
    RunFrame();
    Release(SDL_BUTTON_LEFT, hand.X + 30, hand.Y + 30);
    RunFrame();
    EXPECT_FALSE(DragState.Active);
    EXPECT_EQ(ArmyUnit(0, 1).Item[0], sword);
    EXPECT_EQ(ItemIndex(hand.Item), sword);
    EXPECT_FALSE(list.Region->Enabled);
    EXPECT_TRUE(list.Sub(ItemCategory(sword)).Items.empty()) << "nothing went back into the list";
    // Closed, the bag no longer holds the sword the hero wears.
    Click("b_Exit");
    EXPECT_EQ(std::find(ArmyItems[0].begin() + 1, ArmyItems[0].end(), sword), ArmyItems[0].end());
}

// The item slots' drops on an equipment place while the tent is on top: its member wears what fits, the
// displaced item goes to the place's return list, a refused item stays on the pointer, and an item taken
// off and put back is worn again.
class TentPlaces : public TentScreen {
protected:
    void SetUp() override {
        TentScreen::SetUp();
        if (HasFatalFailure())
            return;
        Open();
        ASSERT_TRUE(TentOnTop());
        ASSERT_EQ(ArmyUnit(0, 1).Item[4], ring);
    }
    void TearDown() override {
        ResetDragState();
        ResetEventLog();
        TentScreen::TearDown();
    }
    // A place of the kind outside the tent's layout, returning to the tent's list.
    void Place(TItemSlot& slot, int32_t kind, int32_t item) {
        CreateItemSlot(slot, Tent_Window, nullptr, 200, 100, kind);
        slot.ReturnList = TentItemList();
        SetSlotItem(slot, item);
        ShowItemSlot(slot, 200, 100);
    }
};

TEST_F(TentPlaces, ARingDroppedOnTheWornRingsPlaceIsWornAndTheOldRingGoesToTheList) {
    const int32_t newRing = world.AddItem(TItemType::Ring, [](TItems& item) { item.Image = 1; });
    OpenGameLog();
    const size_t logBefore = GameLogData().size();
    TItemSlot source, place;
    Place(source, skBaggage, newRing);
    Place(place, skAmulet1, ring);
    InitDragItem(DragState, source);
    source.Item = 0;
    ItemSlotEnter(place.Region.get());
    EXPECT_EQ(place.State, SlotHovered) << "the ring fits";
    MouseState.Wheel = 0;
    ItemSlotDrop(place.Region.get());
    EXPECT_FALSE(DragState.Active);
    EXPECT_EQ(ArmyUnit(0, 1).Item[4], newRing);
    size_t listed = 0;
    for (int32_t c = 1; c <= ListCategoryCount; ++c) {
        const std::vector<int32_t>& items = TentItemList()->Sub(c).Items;
        listed += static_cast<size_t>(std::count(items.begin(), items.end(), ring));
    }
    EXPECT_GE(listed, 1u) << "the displaced ring is in the tent's list";
    EXPECT_EQ(ItemIndex(TentEquipmentSlot(1)->Item), newRing) << "the tent filled its places again";
    EXPECT_GT(GameLogData().size(), logBefore) << "the equip is logged";
}

TEST_F(TentPlaces, ARefusedDropClearsTheMarkAndKeepsTheItemOnThePointer) {
    const int32_t spectral = world.AddItem(TItemType::Spectral);
    TItemSlot source, place;
    Place(source, skBaggage, spectral);
    Place(place, skBody, 0);
    InitDragItem(DragState, source);
    interface_texts::Set("Hints", "ItemEquip_NotSkill", u"No skill");
    ItemSlotEnter(place.Region.get());
    EXPECT_EQ(place.State, SlotHovered | SlotRefused);
    ASSERT_FALSE(SharedHint().Lines.empty());
    ItemSlotDrop(place.Region.get());
    EXPECT_EQ(place.State, SlotHovered);
    EXPECT_TRUE(DragState.Active);
    EXPECT_EQ(DragState.Item, spectral);
    EXPECT_EQ(ArmyUnit(0, 1).Item[3], 0);
    // Hovering on: the place still refuses to take it.
    ItemSlotDrop(place.Region.get());
    EXPECT_TRUE(DragState.Active);
    EXPECT_EQ(ArmyUnit(0, 1).Item[3], 0);
}

TEST_F(TentPlaces, AnItemTakenOffAPlaceAndPutBackIsWornAgain) {
    TItemSlot place;
    Place(place, skAmulet1, ring);
    MouseState.GuiX = 210;
    MouseState.GuiY = 110;
    ItemSlotMouseDown(place.Region.get());
    MouseState.GuiX = 214;
    ItemSlotDragStart(place.Region.get());
    ASSERT_TRUE(DragState.Active);
    EXPECT_EQ(ArmyUnit(0, 1).Item[4], 0) << "taken off when the drag began";
    EXPECT_EQ(place.Item, 0);
    EXPECT_TRUE(TentItemList()->Sub(ItemCategory(ring)).Items.empty())
        << "the ring on the pointer is not also put into the list";
    EXPECT_EQ(DragState.GrabX, 14);
    // The screen closes with the ring still on the pointer.
    DropDragItem(DragState, true);
    EXPECT_FALSE(DragState.Active);
    EXPECT_EQ(ArmyUnit(0, 1).Item[4], ring) << "the member wears it again";
    EXPECT_EQ(place.Item, ring);
    EXPECT_TRUE(TentItemList()->Sub(ItemCategory(ring)).Items.empty());
}

// A quick drag: the pointer leaves the place before any frame saw it move on it, the button still held.
// The drag begins all the same, the item held where it was grabbed; without the button it is no drag.
TEST_F(TentPlaces, LeavingAPressedPlaceWithTheButtonHeldBeginsTheDrag) {
    for (const bool held : {true, false}) {
        TItemSlot place;
        Place(place, skAmulet1, ring);
        MouseState.GuiX = 210;
        MouseState.GuiY = 110;
        ItemSlotMouseDown(place.Region.get());
        KeyStates[KeyIndexLeftButton].Down = held ? 1 : 0;
        MouseState.GuiX = 400;
        MouseState.GuiY = 300;
        ItemSlotLeave(place.Region.get());
        KeyStates[KeyIndexLeftButton].Down = 0;
        EXPECT_EQ(DragState.Active != 0, held) << (held ? "held" : "released");
        if (held) {
            EXPECT_EQ(DragState.Item, ring);
            EXPECT_EQ(ArmyUnit(0, 1).Item[4], 0) << "taken off when the drag began";
            EXPECT_EQ(DragState.GrabX, 10) << "held where it was pressed";
            DropDragItem(DragState, true);
        }
        EXPECT_EQ(ArmyUnit(0, 1).Item[4], ring);
        EXPECT_EQ(place.State, 0);
        ResetDragState();
    }
}

} // namespace
