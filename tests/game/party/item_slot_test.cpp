// Item slots: kinds, hints, the trade button, the drag threshold and items or pictures outside their
// tables. Drops on the tent's equipment places (equipped, refused, put back) are the tent's tests.
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/core/items.h"
#include "game/core/unit_rules.h"
#include "game/party/drag_state.h"
#include "game/party/inventory.h"
#include "game/party/party_widgets.h"
#include "game/shell/event_log.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "gui/gui.h"
#include "gui/window_names.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/sprite.h"
#include "tests/support/hint_fixture.h"
#include "tests/support/interface_pictures.h"
#include "tests/support/interface_texts.h"
#include "tests/support/party_kit_fixture.h"
#include "tests/support/recorded_drawing.h"
#include "tools/worlds/unit_rule_fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Copies each UTF-16 unit into one char, so only plain ASCII comes through unchanged. The texts
// these tests set keep to that.
std::string Narrow(const std::u16string& text) {
    return std::string(text.begin(), text.end());
}

// Each test here puts an item into a slot on a tent window, calls the slot handlers directly with
// the slot's region, and reads the outcome from shared state: the mouse position, the one shared
// hint, the drag state and the recorded draws. Because that state is global and outlives a test,
// SetUp builds it afresh and TearDown resets it. Locals of a test body, such as its slots, are
// gone before TearDown runs, so they are destroyed while the window still exists.
class ItemSlots : public testing::Test {
protected:
    void SetUp() override {
        party_kit::Install();
        CreateHintSlots(12);
        // The tent on the recording renderer, drawing into its scene 2.
        recorded_drawing::AddScenes(2);
        window = std::make_unique<TGUI_GraphicWindow>(MainRender, WindowNames::Tent);
        window->Scene = 2;
        bag = std::make_unique<TInventoryList>();
        CreateInventoryList(*bag, window.get(), lkBaggage);
        PlaceInventoryList(*bag, 0, 0, 384, 400);
        // Image 1 points at the second entry of the icon table set below, and the cost of 40 is
        // what the personal item's hint must print.
        ring = world.AddItem(TItemType::Ring, [](TItems& i) {
            i.Abs[6] = 1;
            i.Cost = 40;
            i.Image = 1;
        });
        // Has no Image or Cost of its own; the picture test later gives it numbers outside the
        // icon table.
        oldRing = world.AddItem(TItemType::Ring, [](TItems& i) { i.Abs[6] = 1; });
        spectral = world.AddItem(TItemType::Spectral);
        horseItem = world.AddItem(TItemType::HorseItem, [](TItems& i) { i.Cost = 15; });
        // The ring's icon: a picture of the interface, at the icons' 92 x 92.
        icon = NewImageSprite(WindowsPath + "Common\\Icons\\HorseShoe", 1);
        MainRender->Sprite_Get(icon)->SetSize(0, 92, 92);
        MainRender->Sprite_Get(icon)->UpdateSize();
        // The table has places 0 and 1, and ItemIconLast names the last valid place, not the
        // count. Image 1 is therefore the highest that finds a picture, and 2 is already outside.
        ItemIcons = {-1, icon};
        ItemIconLast = 1;
    }
    void TearDown() override {
        // The list was created inside the window and was given a pointer to it, so it goes first.
        bag.reset();
        window.reset();
        ResetEventLog();
        party_kit::Uninstall();
        ResetGuiModule();
    }
    // The texts of the shared hint's blocks, one string each.
    static std::vector<std::string> HintTexts() {
        std::vector<std::string> out;
        for (const THintLine& line : SharedHint().Lines) {
            std::string s;
            // The bar marks where a caption ends: caption "A" with text "b" gives "A|b", so a
            // captioned block never equals the same words without a caption.
            if (line.Caption)
                s += Narrow(line.Caption->Text) + "|";
            if (line.Text)
                for (int32_t i = 0; i < line.Text->Count; ++i)
                    s += Narrow(line.Text->Texts[static_cast<size_t>(i)]);
            // A block with neither caption nor text, such as one holding just a picture, is left
            // out. That makes back() the last block with words, which the price checks rely on.
            if (!s.empty())
                out.push_back(s);
        }
        return out;
    }
    // Item 0 makes an empty place. The default position (200, 100) is the one the draw test
    // expects to find in its recorded line, so changing it means changing that text too.
    void Slot(TItemSlot& slot, int32_t kind, int32_t item, int32_t x = 200, int32_t y = 100) {
        CreateItemSlot(slot, window.get(), nullptr, x, y, kind);
        slot.ReturnList = bag.get();
        SetSlotItem(slot, item);
        ShowItemSlot(slot, x, y);
    }
    // The handlers receive only the region and take the pointer from MouseState, so the position
    // has to be set before the call. This point is where the drag distance is measured from.
    void PressAt(TItemSlot& slot, int32_t x, int32_t y) {
        MouseState.GuiX = x;
        MouseState.GuiY = y;
        ItemSlotMouseDown(slot.Region.get());
    }
    // The second half of a drag, to be called after PressAt: how far this point lies from the
    // pressed one decides whether the item is picked up.
    void HoldAt(TItemSlot& slot, int32_t x, int32_t y) {
        MouseState.GuiX = x;
        MouseState.GuiY = y;
        ItemSlotDragStart(slot.Region.get());
    }

    RulesWorld world;
    std::unique_ptr<TGUI_GraphicWindow> window;
    std::unique_ptr<TInventoryList> bag;
    // Numbers in the item table as AddItem returns them; 0 stands for no item.
    int32_t ring = 0, oldRing = 0, spectral = 0, horseItem = 0;
    int32_t icon = -1;
};

TEST_F(ItemSlots, KindsHaveTheirSizesEmptyTextsAndFrames) {
    // An empty string in the third or fourth column means the kind has no text when empty, or no
    // frame picture. The shop kinds are 144 high instead of 96, which the button's place in the
    // shop test depends on.
    const struct {
        TItemSlotKind kind;
        int32_t width, height;
        const char* empty;
        const char* frame;
        bool priceLine;
    } cases[] = {
        {skBaggage, 96, 96, "icBaggage", "Inventory\\slot_inventory", true},
        {skForSale, 96, 144, "icShopSell", "Building\\slot_shop_inactive", false},
        {skStore, 96, 144, "icShopBuy", "Building\\slot_shop_inactive", false},
        {skTrophy, 96, 96, "icTrophy", "", false},
        {skPersonal, 50, 50, "icDefault", "Inventory\\slot_default", true},
        {skHandRight, 96, 96, "icHandRight", "Inventory\\slot_character", true},
        {skAlterWeapon, 96, 96, "icAlterWeapon", "Inventory\\slot_character", true},
        {skAmulet3, 70, 70, "icAmulet", "Inventory\\slot_amulets", true},
        {skBelt2, 70, 70, "icBelt", "Inventory\\slot_amulets", true},
        {skSpare, 96, 96, "", "", false},
        {skHorseItemBare, 96, 96, "icHorseItem", "", false},
        {skHorseItem, 96, 96, "icHorseItem", "Inventory\\slot_character", true},
        {skSmallPicture, 57, 57, "", "", true},
        {skTinyPicture, 35, 35, "", "", true},
    };
    for (const auto& c : cases) {
        int32_t w = 0, h = 0;
        ItemSlotRegionSize(c.kind, w, h);
        EXPECT_EQ(w, c.width) << int(c.kind);
        EXPECT_EQ(h, c.height) << int(c.kind);
        EXPECT_EQ(EmptySlotKey(c.kind, false), c.empty) << int(c.kind);
        EXPECT_EQ(ItemSlotFrame(c.kind, 0), c.frame) << int(c.kind);
        EXPECT_EQ(ItemSlotHasPriceLine(c.kind), c.priceLine) << int(c.kind);
    }
    EXPECT_EQ(EmptySlotKey(skHandRight, true), "icAlterWeapon")
        << "the alternate set swaps the two hands' texts";
    EXPECT_EQ(EmptySlotKey(skAlterWeapon, true), "icHandRight");
    // The second argument picks the frame's colour: 0 gives the plain picture, 1 the one ending in
    // _green and -1 the one ending in _red.
    EXPECT_EQ(ItemSlotFrame(skBaggage, 1), "Inventory\\slot_inventory_green");
    EXPECT_EQ(ItemSlotFrame(skStore, -1), "Building\\slot_shop_inactive_red");
}

TEST_F(ItemSlots, HorseItemHintEndsWithThePriceOnlyOnTheCharacterPlace) {
    // The %% is where the number goes, so the item's cost of 15 turns this into "Cost: 15".
    interface_texts::Set("Texts", "BA_Cost", u"Cost: %%");
    // Both rounds use the same item, so a difference between the two hints can only come from the
    // slot's kind.
    for (const auto& [kind, priced] : {std::pair{skHorseItemBare, false}, std::pair{skHorseItem, true}}) {
        TItemSlot slot;
        Slot(slot, kind, horseItem);
        ShowItemSlotHint(slot.Region.get());
        const std::vector<std::string> texts = HintTexts();
        // Stops the test before back() is called on an empty vector, which would be undefined.
        ASSERT_FALSE(texts.empty()) << int(kind);
        // Comparing with the flag tests both directions: the price must close the hint on one kind
        // and must not close it on the other.
        EXPECT_EQ(texts.back() == "Cost: 15", priced) << int(kind) << ": " << texts.back();
        EXPECT_EQ(SharedHint().Owner, slot.Region.get());
    }
}

TEST_F(ItemSlots, APersonalItemsHintOpensWithItsCaptionAndASeparator) {
    interface_texts::Set("Texts", "icPersonalItem", u"Personal");
    interface_texts::Set("Texts", "BA_Cost", u"Cost: %%");
    TItemSlot personal;
    Slot(personal, skPersonal, ring);
    ShowItemSlotHint(personal.Region.get());
    // This is a reference into the shared hint, not a copy, so it is read only before the reset
    // further down.
    const std::vector<THintLine>& lines = SharedHint().Lines;
    // Caption, separator and at least one block about the item; the check also guards the indexing
    // below.
    ASSERT_GE(lines.size(), 3u);
    ASSERT_TRUE(lines[0].Caption);
    EXPECT_EQ(Narrow(lines[0].Caption->Text), "Personal");
    EXPECT_NE(lines[1].WidePicture, 0) << "the separator";
    EXPECT_EQ(HintTexts().back(), "Cost: 40");
    // A hidden slot shows no hint.
    ResetHint(SharedHint());
    // Wipes the lines shown above. If the hidden slot leaves the hint untouched, the old lines
    // would otherwise still be there and fail the last check.
    ClearHint(SharedHint(), 0, 0);
    HideItemSlot(personal);
    ShowItemSlotHint(personal.Region.get());
    EXPECT_TRUE(SharedHint().Lines.empty());
}

TEST_F(ItemSlots, EmptySlotHints) {
    interface_texts::Set("Texts", "icHorseItem", u"Horse gear");
    interface_texts::Set("Texts", "sNoItem", u"(none)");
    TItemSlot spare, gear, bad;
    Slot(spare, skSpare, 0);
    ShowItemSlotHint(spare.Region.get());
    // This kind's empty-text key is the empty string, as the table of kinds above shows, so there
    // is nothing to print, not even the "(none)" part.
    EXPECT_EQ(SharedHint().State, HintOff) << "a spare place shows nothing when empty";
    EXPECT_TRUE(HintTexts().empty());

    Slot(gear, skHorseItemBare, 0);
    ShowItemSlotHint(gear.Region.get());
    // The place's own text and the sNoItem text are joined with one space: "Horse gear" and
    // "(none)".
    EXPECT_EQ(HintTexts(), std::vector<std::string>{"Horse gear (none)"});

    // An item number outside the item table shows as an empty place.
    Slot(bad, skHorseItemBare, 599);
    ShowItemSlotHint(bad.Region.get());
    EXPECT_EQ(HintTexts(), std::vector<std::string>{"Horse gear (none)"});
    EXPECT_EQ(bad.Picture, -1);
    // Drops what was recorded so far, so that the list below holds the draws of this one call. The
    // kind has no frame either, hence nothing at all is expected.
    recorded_drawing::ClearDraws();
    DrawItemSlot(bad);
    EXPECT_TRUE(recorded_drawing::Draws().empty());
}

TEST_F(ItemSlots, PicturesComeFromTheIconTableWithinItsBounds) {
    EXPECT_EQ(ItemIconSprite(ring), icon);
    // The sign of an item number does not matter for the picture: the negative number finds the
    // same icon.
    EXPECT_EQ(ItemIconSprite(-ring), icon);
    Items[oldRing].Image = 2; // past the icon table
    EXPECT_EQ(ItemIconSprite(oldRing), -1);
    Items[oldRing].Image = -3;
    EXPECT_EQ(ItemIconSprite(oldRing), -1);
    EXPECT_EQ(ItemIconSprite(0), -1);
    // A slot with a picture of its own shows the icon's texture, 2 pixels smaller than its region.
    TItemSlot amulet;
    Slot(amulet, skAmulet1, ring);
    // The amulet place is 70 x 70, so its picture is 70 - 2 = 68 pixels on each side.
    EXPECT_EQ(interface_pictures::NameOf(amulet.Picture), "Common\\Icons\\HorseShoe 68x68");
    // Its own picture stays undrawn for an item whose picture lies outside the icon table.
    TItemSlot other;
    // The item still has Image -3 from the checks above, which is what leaves the slot without a
    // picture to draw.
    Slot(other, skAmulet1, oldRing);
    recorded_drawing::ClearDraws();
    DrawItemSlot(other);
    const std::vector<std::string> draws = interface_pictures::NamedDraws();
    // Its frame covers the slot: the frame picture at the slot's size.
    EXPECT_EQ(draws, std::vector<std::string>{"Inventory\\slot_amulets 70x70 at (200, 100) alpha -1"});
}

TEST_F(ItemSlots, ShopCellWithoutPriceHasNoPriceTextAndAnInactiveButton) {
    TInventoryList shop;
    CreateInventoryList(shop, window.get(), lkForSale);
    AddItemToList(shop, world.AddItem(TItemType::Item)); // no campaign: no price
    // This item has a Cost of 40, yet its cell shows no price here: Cost alone does not fill the
    // cell's Price.
    AddItemToList(shop, ring);
    PlaceInventoryList(shop, 0, 0, 384, 300);
    SetListCategory(shop, 1, "Invent");
    LayoutInventoryList(shop, true);
    ASSERT_EQ(shop.Cells.size(), 2u);
    for (TItemSlot& cell : shop.Cells) {
        // Trade is allowed on purpose, so that the missing price is the one reason left for the
        // button to stay off.
        cell.TradeAllowed = 1;
        EnableItemSlot(cell);
        EXPECT_EQ(cell.Price, 0);
        EXPECT_FALSE(cell.TradeButton->Enabled);
        EXPECT_FALSE(cell.TradeButton->Visible);
        recorded_drawing::ClearDraws();
        DrawItemSlot(cell);
        for (const std::string& d : interface_pictures::NamedDraws())
            EXPECT_EQ(d.find("sprite " + std::to_string(cell.PriceText)), std::string::npos) << d;
    }
    // A positive price with trade allowed makes the button active; without trade it stays inactive.
    TItemSlot& cell = shop.Cells[0];
    // The price is set by hand, as none is worked out in this test.
    cell.Price = 25;
    cell.Item = ring;
    ShowItemSlot(cell, skBaggage, 10);
    EXPECT_TRUE(cell.TradeButton->Visible);
    // The button sits on the cell's bottom edge: top 10 plus the height 144 of a for-sale cell,
    // less the button's own height.
    EXPECT_EQ(cell.TradeButton->Y, 10 + 144 - interface_pictures::ButtonHeight);
    EXPECT_EQ(cell.TradeLabel->X, cell.TradeButton->X + 50);
    EnableItemSlot(cell);
    EXPECT_TRUE(cell.TradeButton->Enabled);
    cell.TradeAllowed = 0;
    // EnableItemSlot works the button's state out from price and permission, so it is called again
    // after TradeAllowed changes.
    EnableItemSlot(cell);
    EXPECT_FALSE(cell.TradeButton->Enabled);
}

TEST_F(ItemSlots, ADragStartsOnlyBeyondTheSquareRootOfEight) {
    // The squared distance must exceed 8. (2, 2) and (-2, -2) give 4 + 4 = 8 and do not drag, (1,
    // 2) gives 5, while (3, 0) and (0, -3) give 9 and do.
    const struct {
        int32_t dx, dy;
        bool drags;
    } cases[] = {{2, 2, false}, {3, 0, true}, {0, -3, true}, {1, 2, false}, {-2, -2, false}};
    for (const auto& c : cases) {
        TInventoryList list;
        CreateInventoryList(list, window.get(), lkBaggage);
        AddItemToList(list, ring);
        // Categories count from 1 and the list's parts from 0, so category 5 here is Sub(4) in the
        // checks below.
        SetListCategory(list, 2 + 3, "Invent"); // talismans
        PlaceInventoryList(list, 0, 0, 384, 400);
        LayoutInventoryList(list, true);
        TItemSlot& cell = list.Cells[0];
        PressAt(cell, 40, 40);
        HoldAt(cell, 40 + c.dx, 40 + c.dy);
        EXPECT_EQ(DragState.Active != 0, c.drags) << c.dx << "," << c.dy;
        if (c.drags) {
            EXPECT_EQ(DragState.Item, ring);
            // The press was at 40, but the grab point is 96 / 2 = 48, half the width of a baggage
            // cell, wherever the cell was pressed.
            EXPECT_EQ(DragState.GrabX, 48) << "a list cell is held at its middle";
            EXPECT_TRUE(list.Sub(4).Items.empty()) << "taken out of the list";
            EXPECT_TRUE(list.Region->Enabled) << "the list takes drops now";
            // Released over the cell itself: nothing took it, it goes back into the list.
            ItemSlotClick(cell.Region.get());
            EXPECT_FALSE(DragState.Active);
            EXPECT_EQ(list.Sub(4).Items, std::vector<int32_t>{ring});
            EXPECT_EQ(list.Cells[0].Item, ring);
            // The list's region is enabled just for the length of the drag; here the drag is over,
            // so it no longer takes drops.
            EXPECT_FALSE(list.Region->Enabled);
        }
        // The drag state is global and this round's list is about to be destroyed, so nothing of
        // it may reach the next round.
        ResetDragState();
    }
}

TEST_F(ItemSlots, InventoryButtonHintsByNumber) {
    interface_texts::Set("Hints", "InventoryButtonHint3", u"Goods");
    interface_texts::Set("Hints", "InventoryButtonHint8", u"-");
    TGUI_CheckBox box(nullptr);
    // Button 3 has a text. Button 8's text is a lone "-", which counts as no hint, and 7 and 0 are
    // given no text in this test.
    const struct {
        int32_t number;
        bool shown;
    } cases[] = {{3, true}, {8, false}, {7, false}, {0, false}};
    for (const auto& c : cases) {
        // Without the reset, the line shown for button 3 could still stand when button 8 is
        // checked and look like its hint.
        ResetHint(SharedHint());
        ClearHint(SharedHint(), 0, 0);
        box.Tag = c.number;
        ShowInventoryButtonHint(&box);
        EXPECT_EQ(!SharedHint().Lines.empty(), c.shown) << c.number;
    }
}

} // namespace
