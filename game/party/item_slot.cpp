// Item slots: creation, showing, hints, the pointer procedures (drag out, drop on an equipment place,
// put back) and drawing.
#include "engine/text.h"
#include "game/core/items.h"
#include "game/core/unit_rules.h"
#include "game/party/building_trade.h"
#include "game/party/drag_state.h"
#include "game/party/inventory.h"
#include "game/party/party_rules.h"
#include "game/party/party_widgets.h"
#include "game/party/tent_window.h"
#include "game/shell/event_log.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "game/shell/sound_tables.h"
#include "gui/gui_button.h"
#include "gui/gui_check_box.h"
#include "gui/gui_drawing.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_label.h"
#include "gui/gui_processor.h"
#include "gui/gui_string_list.h"
#include "render/render_glue.h"

#include <algorithm>

// Runs item slots from creation to drawing and carries items between them by drag and drop. Each
// slot owns a GUI region whose Tag is the slot's TagId, and the pointer procedures use that tag to
// get from the sender back to the slot. SetSlotItem derives picture and price from an item
// reference, while ItemSlotEnter sets the state flags that DrawItemSlot later reads. A drag starts
// with ItemSlotMouseDown noting the press, then BeginItemDrag takes the item out of its list or
// off the personage into the shared DragState. ItemSlotDrop equips it, or ItemSlotClick sends it
// back, and both switch the list regions off again.
int32_t ItemSlotSize = 96;
int32_t SmallItemSlotSize = 70;

namespace {

// A slot's tag is this base plus its index in slotTags, so the third slot made gets 0x100002.
// Small tags, such as the button numbers read in ShowInventoryButtonHint, stay below the base and
// find no slot.
constexpr int32_t SlotTagBase = 0x100000;
// Plain pointers, not owned. The constructor appends and the destructor only nulls its entry, so
// every loop over this table has to allow for null.
std::vector<TItemSlot*> slotTags;

// The shared label colour and the greyed one (ARGB).
constexpr uint32_t LabelColor = 0xC8FFE997u;
constexpr uint32_t GreyedColor = 0xFF7F7F7Fu;

int32_t LabelFont() {
    return UIFonts[27];
}
int32_t PriceFont() {
    return UIFonts[25];
}

// These kinds have a sprite of their own, made in CreateItemSlot and refilled in SetSlotItem. For
// the others Picture is just the number of a shared icon sprite and may be overwritten freely. The
// test is by range, so the kinds from skAmulet1 to skBelt2 must stay adjacent.
bool OwnPicture(int32_t kind) {
    return kind == skPersonal || (kind >= skAmulet1 && kind <= skBelt2) || kind == skSmallPicture ||
           kind == skTinyPicture;
}

// Cells are the slots that belong to an inventory list. Other code here tells places from cells by
// Kind > skStore, so the order of the kinds matters.
bool IsCell(int32_t kind) {
    return kind >= skBaggage && kind <= skStore;
}

bool IsShop(int32_t kind) {
    return kind == skForSale || kind == skStore;
}

bool IsEquipPlace(int32_t kind) {
    return kind >= skHandLeft && kind <= skHorseItem;
}

bool IsSmall(int32_t kind) {
    return kind >= skAmulet1 && kind <= skBelt2;
}

TItemSlot* SlotOf(TGUI_Object* sender) {
    return sender == nullptr ? nullptr : ItemSlotOfTag(sender->Tag);
}

// The item number of a reference that names a loaded item; 0 otherwise.
int32_t LoadedItem(int32_t reference) {
    const int32_t number = ItemIndex(reference);
    // Callers index Items directly with a nonzero result, so the range and the presence of the
    // entry are both settled here.
    if (number < 1 || number > ItemCount || Items.Find(number) == nullptr)
        return 0;
    return number;
}

// The list regions are on only while an item is dragged: BeginItemDrag turns them on,
// ItemSlotClick and ItemSlotDrop turn them off.
void SetRegionsActive(TItemSlot& slot, bool on) {
    for (TInventoryList* list : {slot.List, slot.ReturnList})
        if (list != nullptr && list->Region)
            list->Region->Enabled = on;
}

// Items the rules handed back go into the return list (logged as moved to the bag); the list is shown
// again. skip is an item that is not handed back (it stays on the pointer), once.
void ReturnDisplaced(TItemSlot& slot, const TItemList& returned, int32_t skip) {
    // A skip of 0 counts as already done, so nothing is withheld. With returned items 5, 7, 5 and
    // skip 5, the first 5 stays out and 7 and the second 5 go on to the list.
    bool skipped = skip == 0;
    bool any = false;
    for (int32_t item : returned) {
        if (item == 0)
            continue;
        if (!skipped && item == skip) {
            skipped = true;
            continue;
        }
        if (slot.ReturnList != nullptr)
            AddItemToList(*slot.ReturnList, item);
        LogItemMove(item, TItemMoveKind::Returned);
        any = true;
    }
    // The list is shown again once after the loop, and not at all when nothing was handed back.
    if (any && slot.ReturnList != nullptr)
        SetListCategory(*slot.ReturnList, slot.ReturnList->Tab, "Invent");
}

// The building window is asked first, so it wins over the tent; with neither on top nothing is
// refreshed.
void RefreshPersonageViews() {
    if (PartyBuildingOnTop())
        ShowSelectedEquipment();
    else if (PartyTentOnTop())
        RefreshTentMember();
}

// DrawItemSlot subtracts this width to align the price on its right edge. If measuring fails the
// result is 0 and the price starts at that edge instead.
int32_t PriceTextWidth(const TItemSlot& slot) {
    float width = 0, height = 0;
    const std::u16string text = NarrowToWide(std::to_string(slot.Price));
    if (!GuiTextSize(slot.Owner != nullptr ? slot.Owner->Render : MainRender, PriceFont(), text, -1000, true,
                     width, height))
        return 0;
    return static_cast<int32_t>(width);
}

} // namespace

TItemSlot::TItemSlot() {
    // The size is read before the push, so it equals the index this slot is about to take. The
    // table keeps the address, so a slot must stay where it was built while it is registered.
    TagId = SlotTagBase + static_cast<int32_t>(slotTags.size());
    slotTags.push_back(this);
}

// The entry is nulled rather than erased, since erasing would shift the indexes behind the other
// slots' tags. The bound check covers a slot that outlives ResetItemSlots, when the table may be
// shorter than its index.
TItemSlot::~TItemSlot() {
    const size_t index = static_cast<size_t>(TagId - SlotTagBase);
    if (index < slotTags.size())
        slotTags[index] = nullptr;
}

// Numbering starts again from SlotTagBase afterwards. Slots made earlier should be gone before new
// ones are created, because their old tags would name the new slots' entries.
void ResetItemSlots() {
    slotTags.clear();
}

TItemSlot* ItemSlotOfTag(int32_t tag) {
    // The subtraction is done in 64 bits so that a very low tag gives a negative index instead of
    // overflowing.
    const int64_t index = static_cast<int64_t>(tag) - SlotTagBase;
    if (index < 0 || index >= static_cast<int64_t>(slotTags.size()))
        return nullptr;
    return slotTags[static_cast<size_t>(index)];
}

TItemSlot* ItemSlotOfTradeButton(const TGUI_Object* button) {
    // This early return matters: a null button would otherwise match the first slot that has no
    // trade button.
    if (button == nullptr)
        return nullptr;
    for (TItemSlot* slot : slotTags)
        if (slot != nullptr && slot->TradeButton.get() == button)
            return slot;
    return nullptr;
}

void ItemSlotRegionSize(int32_t kind, int32_t& width, int32_t& height) {
    // The default is a square of ItemSlotSize; shop kinds change only the height and keep this
    // width.
    width = height = ItemSlotSize;
    if (IsShop(kind))
        height = ShopSlotHeight;
    else if (kind == skPersonal)
        width = height = PersonalSlotSize;
    else if (IsSmall(kind))
        width = height = SmallItemSlotSize;
    else if (kind == skSmallPicture)
        width = height = PopupSlotSize;
    else if (kind == skTinyPicture)
        width = height = TinySlotSize;
}

std::string EmptySlotKey(int32_t kind, bool alternateSet) {
    switch (kind) {
    case skBaggage:
        return "icBaggage";
    case skForSale:
        return "icShopSell";
    case skStore:
        return "icShopBuy";
    case skTrophy:
        return "icTrophy";
    case skPersonal:
        return "icDefault";
    case skHandLeft:
        return "icHandLeft";
    case skHandRight:
        // While the alternate set is on, the right hand and the alternate weapon exchange their
        // keys, so this case and skAlterWeapon must be changed together.
        return alternateSet ? "icAlterWeapon" : "icHandRight";
    case skBody:
        return "icBody";
    case skHead:
        return "icHead";
    case skHorse:
        return "icHorse";
    case skAlterWeapon:
        return alternateSet ? "icHandRight" : "icAlterWeapon";
    case skAmulet1:
    case skAmulet2:
    case skAmulet3:
    case skAmulet4:
        return "icAmulet";
    case skBelt1:
    case skBelt2:
        return "icBelt";
    case skHorseItemBare:
    case skHorseItem:
        return "icHorseItem";
    default:
        // A kind without a key gives an empty string, and ShowItemSlotHint then shows only the
        // general "sNoItem" text.
        return {};
    }
}

bool ItemSlotHasPriceLine(int32_t kind) {
    return kind == skBaggage || (kind >= skPersonal && kind <= skBelt2) ||
           (kind >= skHorseItem && kind <= skTinyPicture);
}

std::string ItemSlotFrame(int32_t kind, int32_t usability) {
    // Only the sign of usability counts, and only baggage and shop frames use the suffix:
    // skBaggage with -1 gives "Inventory\\slot_inventory_red", with 0 the plain name.
    const char* suffix = usability > 0 ? "_green" : usability < 0 ? "_red" : "";
    if (kind == skBaggage)
        return std::string("Inventory\\slot_inventory") + suffix;
    if (IsShop(kind))
        return std::string("Building\\slot_shop_inactive") + suffix;
    if (kind == skPersonal)
        return "Inventory\\slot_default";
    if ((kind >= skHandLeft && kind <= skAlterWeapon) || kind == skHorseItem)
        return "Inventory\\slot_character";
    if (IsSmall(kind))
        return "Inventory\\slot_amulets";
    // An empty name means no frame; DrawItemSlot checks for it before asking for a picture of a
    // place.
    return {};
}

int32_t ItemIconSprite(int32_t reference) {
    const int32_t number = LoadedItem(reference);
    if (number == 0)
        return -1;
    const int32_t image = Items[number].Image;
    // The image number must fit both ItemIconLast and the real length of the table; values below 1
    // are refused before the cast to an unsigned index. A result of -1 means no icon.
    if (image < 1 || image > ItemIconLast || static_cast<size_t>(image) >= ItemIcons.size())
        return -1;
    return ItemIcons[static_cast<size_t>(image)];
}

int32_t ItemCost(int32_t reference) {
    const int32_t number = LoadedItem(reference);
    return number == 0 ? 0 : Items[number].Cost;
}

// Leaves the slot empty, hidden and disabled. SetSlotItem and ShowItemSlot must follow before it
// shows anything, and a cell also needs EnableItemSlot before its region reacts to the pointer.
void CreateItemSlot(TItemSlot& slot, TGUI_GraphicWindow* ownerWindow, TInventoryList* list, int32_t x,
                    int32_t y, int32_t kind) {
    slot.Owner = ownerWindow;
    slot.List = list;
    slot.Kind = static_cast<uint8_t>(kind);
    slot.Item = 0;
    slot.Price = 0;
    slot.Visible = 0;
    slot.State = 0;
    slot.Usability = 0;
    slot.Mark = -1;
    slot.Picture = OwnPicture(kind) ? PartyNewSprite() : -1;
    slot.Overlay = PartyNewSprite();
    slot.PriceText = GuiSpriteAdd(ownerWindow != nullptr ? ownerWindow->Render : MainRender);
    slot.Spare1 = PartyNewSprite();
    slot.Spare2 = PartyNewSprite();
    slot.X = x;
    slot.Y = y;
    slot.Region = std::make_unique<TGUI_Object>(ownerWindow != nullptr ? ownerWindow->Render : MainRender);
    TGUI_Object& region = *slot.Region;
    region.X = x;
    region.Y = y;
    ItemSlotRegionSize(kind, region.Width, region.Height);
    // This tag is the only link from the region back to the slot, so SlotOf fails for any region
    // that lacks it.
    region.Tag = slot.TagId;
    region.Visible = false;
    region.AutoDraw = false;
    region.Enabled = false;
    // These three kinds only show a hint. They get no press or hold procedure, so no drag is
    // started through their region.
    if (kind == skPersonal || kind == skSmallPicture || kind == skTinyPicture) {
        region.OnEnter = ShowItemSlotHint;
    } else {
        region.OnEnter = ItemSlotEnter;
        region.OnLeave = ItemSlotLeave;
        region.OnMouseDown = ItemSlotMouseDown;
        region.OnClick = ItemSlotClick;
        region.OnHoldHover = ItemSlotDragStart;
        region.OnHover = ItemSlotDrop;
    }
    CreateTradeButton(slot, kind);
    // The window gets a plain pointer while the slot keeps ownership of the region, and the same
    // holds for the trade button and label.
    if (ownerWindow != nullptr)
        ownerWindow->AddObject(&region, "ic_obj_Region", 0);
}

// Button and label are made together or not at all. ShowItemSlot relies on that, testing the
// button alone before it moves both.
void CreateTradeButton(TItemSlot& slot, int32_t kind) {
    if (!IsShop(kind))
        return;
    T3D_Render* render = slot.Owner != nullptr ? slot.Owner->Render : MainRender;
    slot.TradeButton = std::make_unique<TGUI_Button>(render);
    TGUI_Button& button = *slot.TradeButton;
    button.NormalImage = SharedPicture("Common\\button_trade_inactive");
    button.DownImage = SharedPicture("Common\\button_trade_click");
    button.HoverImage = SharedPicture("Common\\button_trade_active");
    button.DisabledImage = SharedPicture("Common\\button_trade_disabled");
    button.Width = GuiSpriteWidth(render, button.NormalImage);
    button.Height = GuiSpriteHeight(render, button.NormalImage);
    button.Enabled = false;
    button.Visible = false;
    button.AutoDraw = false;
    button.OnHover = InventoryWheelScroll;
    slot.TradeLabel = std::make_unique<TGUI_Label>(render);
    TGUI_Label& label = *slot.TradeLabel;
    label.Width = 100;
    label.Height = 30;
    label.Align = TTextAlign::Centre;
    label.SetFont(LabelFont());
    label.SetColor(LabelColor);
    label.SetText(PartyText(kind == skForSale ? "icSell" : "icBuy"));
    label.Visible = true;
    label.Enabled = false;
    label.AutoDraw = false;
    if (slot.Owner != nullptr) {
        slot.Owner->AddObject(&button, "ic_Btn_Trade", 3);
        slot.Owner->AddObject(&label, "ic_Lbl_Trade", 3);
    }
}

// Works for an empty or unknown reference too: the icon becomes -1 and the price 0, while the
// reference itself is stored as given. Any earlier Mark is dropped.
void SetSlotItem(TItemSlot& slot, int32_t reference) {
    slot.Item = reference;
    const int32_t icon = ItemIconSprite(reference);
    if (OwnPicture(slot.Kind)) {
        // The picture is made two pixels smaller than the region, so a 70 pixel slot gets 68. The
        // size is read only here, which is why a resized slot has to be set again.
        const float w = slot.Region ? static_cast<float>(slot.Region->Width - 2) : 0.0f;
        const float h = slot.Region ? static_cast<float>(slot.Region->Height - 2) : 0.0f;
        PartyShowTextureOf(slot.Picture, icon, w, h);
    } else {
        slot.Picture = icon;
    }
    slot.Mark = -1;
    switch (slot.Kind) {
    case skBaggage:
        slot.Price = ItemCost(reference);
        break;
    case skForSale:
        // The flag picks the side of the trade: true for the player's goods for sale, false for
        // the store's. Empty cells skip the price rules and get 0.
        slot.Price = LoadedItem(reference) != 0 ? GetPlayerItemPrice(reference, true) : 0;
        break;
    case skStore:
        slot.Price = LoadedItem(reference) != 0 ? GetPlayerItemPrice(reference, false) : 0;
        break;
    default:
        slot.Price = 0;
        break;
    }
    if (IsShop(slot.Kind)) {
        // The price is printed into its sprite here and merely drawn later, so changing Price
        // alone would leave the old number on screen.
        GuiPrint(slot.Owner != nullptr ? slot.Owner->Render : MainRender, PriceFont(),
                 NarrowToWide(std::to_string(slot.Price)), slot.PriceText, -1000, LabelColor);
    }
}

void ShowItemSlot(TItemSlot& slot, int32_t x, int32_t y) {
    slot.Visible = 1;
    // Places react to the pointer as soon as they are shown; the region of a cell waits for
    // EnableItemSlot.
    if (slot.Kind > skStore && slot.Region)
        slot.Region->Enabled = true;
    // Coordinates 0, 0 mean "keep the position". The trade button is then not updated either.
    if (x == 0 && y == 0)
        return;
    if (IsShop(slot.Kind)) {
        if (!slot.TradeButton) {
            CreateTradeButton(slot, slot.Kind);
            if (slot.Owner != nullptr)
                slot.Owner->SendToBack(slot.TradeButton.get());
        }
        TGUI_Button& button = *slot.TradeButton;
        // TradeAllowed is not considered here; EnableItemSlot applies it when it sets the button.
        const bool on = slot.Price >= 1 && LoadedItem(slot.Item) != 0;
        button.Enabled = on;
        button.Visible = on;
        button.X = x;
        // The button's lower edge lies on the lower edge of the shop slot, whatever the height of
        // its picture.
        button.Y = y + ShopSlotHeight - button.Height;
        slot.TradeLabel->X = button.X + 50;
        slot.TradeLabel->Y = button.Y + 2;
    }
    slot.X = x;
    slot.Y = y;
    // The region must be moved with the slot, because DrawItemSlot takes the position back from
    // the region and would undo a change made to the slot alone.
    if (slot.Region) {
        slot.Region->X = x;
        slot.Region->Y = y;
    }
}

// Item, picture and price are kept, so ShowItemSlot can bring the slot back without setting it
// again.
void HideItemSlot(TItemSlot& slot) {
    slot.Visible = 0;
    DisableItemSlot(slot);
}

void EnableItemSlot(TItemSlot& slot) {
    if (slot.Region)
        slot.Region->Enabled = true;
    // For a cell without a loaded item the button keeps its state; otherwise it needs both a price
    // above 0 and permission to trade.
    if (IsShop(slot.Kind) && slot.TradeButton && LoadedItem(slot.Item) != 0)
        slot.TradeButton->Enabled = slot.Price > 0 && slot.TradeAllowed != 0;
}

void DisableItemSlot(TItemSlot& slot) {
    if (slot.Region)
        slot.Region->Enabled = false;
    if (IsShop(slot.Kind) && slot.TradeButton)
        slot.TradeButton->Enabled = false;
}

void DrawItemSlot(TItemSlot& slot) {
    if (!slot.Region)
        return;
    // The region's position wins, so a slot follows wherever its region has been moved.
    slot.X = slot.Region->X;
    slot.Y = slot.Region->Y;
    const int32_t x = slot.X, y = slot.Y;
    const int32_t now = PartyNow();
    const bool filled = LoadedItem(slot.Item) != 0;
    const TGUI_Window* window = slot.Owner;
    // Places are drawn here and return early. Below are the cells, which do not look at Visible
    // and draw nothing at all when empty.
    if (slot.Kind > skStore) {
        if (filled && slot.Visible) {
            // The frame covers the slot whatever its picture's own size, so that a filled place hides the
            // word of its empty well; the small personal slot's frame is two pixels wider than the slot.
            const std::string frame = ItemSlotFrame(slot.Kind, 0);
            const int32_t grow = slot.Kind == skPersonal && slot.Region->Width == PersonalSlotSize ? 2 : 0;
            if (!frame.empty())
                PartyDraw(window,
                          SharedSizedPicture(frame, slot.Region->Width + grow, slot.Region->Height + grow), x,
                          y, -1);
            const int32_t offset = slot.Kind == skPersonal ? 1 : 2;
            // A slot's own picture is drawn only while it shows an icon of the table.
            if (!OwnPicture(slot.Kind) || ItemIconSprite(slot.Item) >= 0)
                PartyDraw(window, slot.Picture, x + offset, y + offset, -1);
        }
        // Drawn for empty places too, so that the player sees during a drag whether the place
        // would take the item.
        if (slot.Visible && slot.Kind != skPersonal && (slot.State & SlotHovered)) {
            if (slot.State & SlotRefused) {
                const int32_t size = IsSmall(slot.Kind) ? 67 : 91;
                PartyDraw(window, SharedSizedPicture("Item_Locked", size, size), x, y, -1);
            } else {
                const int32_t hover = IsSmall(slot.Kind) ? SharedSizedPicture("Invent_Selection", 70, 70)
                                                         : SharedSizedPicture("Invent_Selection", 96, 96);
                PartyDraw(window, hover, x, y, HoverFadeAlpha(*slot.Region, 140, now));
            }
        }
        return;
    }
    if (!filled)
        return;
    PartyDraw(window, SharedPicture(ItemSlotFrame(slot.Kind, slot.Usability)), x, y, -1);
    PartyDraw(window, slot.Picture, x + 2, y + 2, -1);
    PartyDraw(window, slot.Overlay, x, y, -1);
    if (IsShop(slot.Kind) && slot.Price > 0) {
        // The price ends at x + 78: a text 30 pixels wide starts at x + 48.
        PartyDraw(window, slot.PriceText, x + 78 - PriceTextWidth(slot), y + 88, -1);
        if (slot.TradeButton && window != nullptr)
            slot.TradeButton->Draw(window->Scene);
        if (slot.TradeLabel && window != nullptr) {
            const uint32_t color = slot.TradeAllowed ? LabelColor : GreyedColor;
            // The colour is set only when it differs, since this runs at every drawing.
            if (slot.TradeLabel->Color != color)
                slot.TradeLabel->SetColor(color);
            slot.TradeLabel->Draw(window->Scene);
        }
    }
    // The mark stands beside the slot, two pixels past its right edge, so at x + 98 with the size
    // of 96. A negative Mark means none.
    if (slot.Mark >= 0)
        PartyDraw(window, slot.Mark, x + ItemSlotSize + 2, y, 180);
    // Drawn last so that the highlight lies over the frame and picture.
    PartyDraw(window, SharedSizedPicture("Invent_Selection", 96, 96), x, y,
              HoverFadeAlpha(*slot.Region, 255, now));
}

// Positions the personal slots at indexes 15 to 18 against the places at 5 to 8, which is why at
// least 19 entries are needed.
void PlaceOwnItemSlots(std::span<TItemSlot* const> slots) {
    struct TCorner {
        int32_t Dx, Dy;
    };
    // Offsets for places 5 to 8 in that order: (-28, 74), (74, 74), (74, 74) and (21, 86).
    static constexpr TCorner corners[4] = {
        {-50 + 22, 96 - 22}, {96 - 22, 96 - 22}, {96 - 22, 96 - 22}, {21, 96 - 10}};
    if (slots.size() < 19)
        return;
    for (size_t place = 5; place <= 8; ++place) {
        TItemSlot* own = slots[place + 10];
        const TItemSlot* at = slots[place];
        if (own == nullptr || at == nullptr)
            continue;
        // A personal item fills its place while that place is empty and moves to the corner once
        // something is worn there. With a filled place 8 at (100, 200) the personal slot goes to
        // (121, 286).
        const bool inside = own->Item != 0 && at->Item == 0;
        const TCorner& corner = corners[place - 5];
        own->X = at->X + (inside ? 0 : corner.Dx);
        own->Y = at->Y + (inside ? 0 : corner.Dy);
        if (own->Region != nullptr) {
            own->Region->X = own->X;
            own->Region->Y = own->Y;
            const int32_t size = inside && at->Region != nullptr ? at->Region->Width : PersonalSlotSize;
            // The item is set again only on a real change of size, which spares refitting the
            // picture on each call.
            if (own->Region->Width != size) {
                own->Region->Width = own->Region->Height = size;
                SetSlotItem(*own, own->Item); // the picture takes the new size
            }
        }
    }
}

void ShowItemSlotHint(TGUI_Object* sender) {
    TItemSlot* found = SlotOf(sender);
    if (found == nullptr || !found->Visible)
        return;
    TItemSlot& slot = *found;
    const int32_t number = LoadedItem(slot.Item);
    if (number != 0) {
        // The shared hint is taken over and cleared before lines are added, then shown once
        // complete. The order of the calls is the order of the lines: personal caption, item
        // stats, cost.
        THint& hint = SharedHint();
        SetHintOwner(hint, HintHideOffOwner, HintShowOnOwner, nullptr, 1, sender);
        ClearHint(hint, 1, 0);
        AddHintLine(hint);
        if (slot.Kind == skPersonal) {
            if (TGUI_Label* caption = HintLineCaption(hint))
                caption->SetText(PartyText("icPersonalItem"));
            AddHintSeparator(hint);
        }
        ShowPersonageStatsHint(number);
        if (ItemSlotHasPriceLine(slot.Kind)) {
            AddHintLine(hint);
            // This is the cost from the item table, not slot.Price, which is 0 for places.
            const std::u16string cost = NarrowToWide(std::to_string(Items[number].Cost));
            if (TGUI_StringList* list = HintLineText(hint))
                AddHintText(*list, ReplaceAllWide(PartyText("BA_Cost"), u"%%", cost), HintFont());
        }
        ShowHint(hint, 0);
        return;
    }
    if (slot.Kind == skSpare || slot.Kind > skTinyPicture)
        return;
    if (const TGUI_Window* popup = PartyPersonageInfoWindow()) {
        // While the personage window is open, an empty slot shows its hint only if it lies more
        // than one pixel right of and below that window's corner: for a corner at (100, 50), from
        // (102, 52) on.
        if (!(sender->X > popup->X + 1 && sender->Y > popup->Y + 1))
            return;
    }
    const bool alternate = TentAlternateSetOn();
    const std::string key = EmptySlotKey(slot.Kind, alternate);
    std::u16string text = key.empty() ? std::u16string() : PartyText(key) + u" ";
    text += PartyText("sNoItem");
    ShowHintTextAt(text, sender);
}

void ShowInventoryButtonHint(TGUI_Object* checkBox) {
    if (checkBox == nullptr)
        return;
    // The check box's Tag is a plain button number here, not a slot tag; 7 has no hint.
    const int32_t number = checkBox->Tag;
    if (!((number >= 1 && number <= 6) || number == 8))
        return;
    const std::u16string text = InterfaceText("Hints", "InventoryButtonHint" + std::to_string(number));
    // A text of one character or none counts as missing.
    if (text.size() <= 1)
        return;
    ShowHintTextAt(text, checkBox);
}

// ---- Pointer procedures ----

void ItemSlotEnter(TGUI_Object* sender) {
    TItemSlot* found = SlotOf(sender);
    if (found == nullptr)
        return;
    TItemSlot& slot = *found;
    if (DragState.Active && DragState.Kind == DragItem) {
        slot.State |= SlotHovered;
        if (!IsEquipPlace(slot.Kind))
            return;
        const TPersonage* personage = PartySelectedPersonage();
        if (personage == nullptr)
            return;
        // A code of 0 means the personage can take the item in this place. Any other code picks
        // the error hint and sets SlotRefused, which DrawItemSlot shows as a lock and ItemSlotDrop
        // tests.
        const int32_t code = DraggedItemEquipCode(*personage, ItemIndex(DragState.Item), slot.Kind);
        if (code != 0) {
            slot.State |= SlotRefused;
            ShowHintTextAt(GetEquipErrorHint(code), sender);
        } else {
            ShowItemSlotHint(sender);
        }
        return;
    }
    // Without a dragged item only a filled slot lights up, though an empty one still shows its
    // hint.
    if (LoadedItem(slot.Item) != 0)
        slot.State |= SlotHovered;
    ShowItemSlotHint(sender);
}

namespace {
// Declared ahead because ItemSlotLeave needs it before its definition further down.
void BeginItemDrag(TGUI_Object* sender, bool leaving);
} // namespace

void ItemSlotLeave(TGUI_Object* sender) {
    TItemSlot* slot = SlotOf(sender);
    if (slot == nullptr)
        return;
    // A quick drag leaves the cell before any frame saw the pointer move on it: leaving it with the button
    // still held begins the drag, as the player meant.
    if ((slot->State & SlotPressed) && KeyStates[KeyIndexLeftButton].Down != 0)
        BeginItemDrag(sender, true);
    // Clears hover, refusal and press at once. It must come after BeginItemDrag, which does
    // nothing without SlotPressed.
    slot->State = 0;
}

void ItemSlotMouseDown(TGUI_Object* sender) {
    TItemSlot* slot = SlotOf(sender);
    // Store goods cannot be dragged, and an empty slot has nothing to pick up, so neither gets the
    // pressed flag.
    if (slot == nullptr || slot->Kind == skStore || slot->Item == 0)
        return;
    slot->PressX = MouseState.GuiX;
    slot->PressY = MouseState.GuiY;
    slot->State |= SlotPressed;
}

void ItemSlotClick(TGUI_Object* sender) {
    TItemSlot* found = SlotOf(sender);
    if (found == nullptr || found->Kind == skStore)
        return;
    TItemSlot& slot = *found;
    // Done before the drag test, so a plain click also leaves the list regions off.
    SetRegionsActive(slot, false);
    if (!(DragState.Active && DragState.Kind == DragItem))
        return;
    // Nothing took the item: back where it came from (an equipment place puts it on the personage again).
    DropDragItem(DragState, true);
    // Shown again after the drop, as the item may be back in this list.
    if (slot.List != nullptr)
        SetListCategory(*slot.List, slot.List->Tab, "Invent");
}

void ReturnItemToPersonage(TItemSlot& slot, int32_t reference) {
    SetSlotItem(slot, reference);
    TPersonage* personage = PartySelectedPersonage();
    if (personage == nullptr || !IsEquipPlace(slot.Kind))
        return;
    TItemList returned;
    // Unlike ItemSlotDrop, which names the place, this passes -1. Whatever the item displaces goes
    // to the return list, with nothing withheld.
    EquipItem(*personage, ItemIndex(reference), -1, returned, 1.0f);
    ReturnDisplaced(slot, returned, 0);
    RefreshPersonageViews();
}

void ItemSlotDragStart(TGUI_Object* sender) {
    BeginItemDrag(sender, false);
}

namespace {

// The drag of the slot's item begins once the pointer has moved beyond the square root of eight from
// where it was pressed; a place's item is held where it was grabbed (the pointer, or the press point
// when the pointer has already left the place).
void BeginItemDrag(TGUI_Object* sender, bool leaving) {
    TItemSlot* found = SlotOf(sender);
    if (found == nullptr)
        return;
    TItemSlot& slot = *found;
    // A drag of any kind blocks a second one, so DragState holds one thing at a time.
    if (slot.Kind == skStore || slot.Item == 0 || DragState.Active)
        return;
    if (!(slot.State & SlotPressed) || (slot.State & SlotRefused))
        return;
    const int64_t dx = static_cast<int64_t>(MouseState.GuiX) - slot.PressX;
    const int64_t dy = static_cast<int64_t>(MouseState.GuiY) - slot.PressY;
    // The squares are compared, so no root is needed: a move of (2, 2) gives 8 and does not start
    // the drag, (3, 0) gives 9 and does.
    if (dx * dx + dy * dy <= 8)
        return;
    // This must come before the item is removed below, while the slot still holds it; from here on
    // DragState.Item is the one to use.
    InitDragItem(DragState, slot);
    if (slot.Kind > skStore) {
        // With the place at X 200 and the pointer at 230, GrabX is 30, so the picture does not
        // jump under the pointer.
        DragState.GrabX = (leaving ? slot.PressX : MouseState.GuiX) - slot.X;
        DragState.GrabY = (leaving ? slot.PressY : MouseState.GuiY) - slot.Y;
    } else {
        // Half of the 96 pixel slot: an item from a cell is held by its middle.
        DragState.GrabX = 48;
        DragState.GrabY = 48;
    }
    if (IsCell(slot.Kind) && slot.List != nullptr) {
        TInventoryList& list = *slot.List;
        for (size_t i = 0; i < list.Cells.size(); ++i) {
            // The cell's index is found by address, and the loop stops right after the removal
            // because that changes the list.
            if (&list.Cells[i] == &slot) {
                RemoveItemFromList(list, static_cast<int32_t>(i), list.Category);
                break;
            }
        }
        SetListCategory(list, list.Tab, "Invent");
        PartyPlaySound(SndInvItemDrag);
    } else if (IsEquipPlace(slot.Kind)) {
        if (TPersonage* personage = PartySelectedPersonage()) {
            TItemList returned;
            UnequipSlot(*personage, ItemTypeToEquipSlot(slot.Kind), returned);
            PartyPlaySound(SndInvItemRemove);
            // The item taken off is on the pointer; only what else came off goes to the bag.
            ReturnDisplaced(slot, returned, ItemIndex(DragState.Item));
            if (PartyTentOnTop())
                RefreshTentMember();
        }
        // Clearing Item is enough to empty the place on screen, since DrawItemSlot draws frame and
        // picture only for a loaded item.
        slot.Item = 0;
    }
    SetRegionsActive(slot, true);
}

} // namespace

// Serves two purposes on hover: over a cell it passes on the wheel, over an equipment place it
// puts on the dragged item.
void ItemSlotDrop(TGUI_Object* sender) {
    TItemSlot* found = SlotOf(sender);
    if (found == nullptr)
        return;
    TItemSlot& slot = *found;
    if (IsCell(slot.Kind)) {
        if (MouseState.Wheel != 0 && slot.List != nullptr && slot.List->Back)
            InventoryWheelScroll(slot.List->Back.get());
        return;
    }
    if (!IsEquipPlace(slot.Kind) || !(DragState.Active && DragState.Kind == DragItem))
        return;
    // The first call on a refused place only removes the mark and shows the slot's usual hint.
    // Later calls get past this point, so the check is made again below.
    if (slot.State & SlotRefused) {
        slot.State &= static_cast<uint8_t>(~SlotRefused);
        ShowItemSlotHint(sender);
        return;
    }
    TPersonage* personage = PartySelectedPersonage();
    if (personage == nullptr)
        return;
    const int32_t item = DragState.Item;
    // A place whose check fails never takes the item, even when its refusal mark was cleared.
    if (const int32_t code = DraggedItemEquipCode(*personage, ItemIndex(item), slot.Kind); code != 0) {
        ShowHintTextAt(GetEquipErrorHint(code), sender);
        return;
    }
    TItemList returned;
    EquipItem(*personage, ItemIndex(item), ItemTypeToEquipSlot(slot.Kind), returned, 1.0f);
    PartyPlaySound(SndInvItemEquip);
    LogItemMove(item, TItemMoveKind::PutOn);
    // What was worn there before goes to the return list. Skip is 0 because the dragged item is
    // now on the personage.
    ReturnDisplaced(slot, returned, 0);
    RefreshPersonageViews();
    // False because the item has been taken; ItemSlotClick passes true to have it put back.
    DropDragItem(DragState, false);
    SetRegionsActive(slot, false);
    ShowItemSlotHint(sender);
}
