// Army panels.
#include "game/party/army_panel.h"

#include "game/campaign/army_movement.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/economy.h"
#include "game/core/army_rules.h"
#include "game/core/unit_rules.h"
#include "game/mapview/event_scene.h"
#include "game/mapview/map_hud.h"
#include "game/menus/options.h"
#include "game/party/building_trade.h"
#include "game/party/building_window.h"
#include "game/party/drag_state.h"
#include "game/party/info_popups.h"
#include "game/party/inventory.h"
#include "game/party/party_rules.h"
#include "game/party/party_widgets.h"
#include "game/party/tent_window.h"
#include "game/shell/event_log.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "game/shell/screen_utils.h"
#include "game/shell/sound_tables.h"
#include "gui/gui_drawing.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_object.h"
#include "gui/gui_processor.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"

#include <string>
#include <vector>

namespace {

// Runs the panels that show an army's units in twelve places: filling and drawing them, hints,
// selection, dragging units and items, dismissal and paying debts. Each panel registers itself in
// one shared list and gets a range of tags, from which the widget callbacks find their panel
// again. CreateArmyPanel clears the button links, so buttons are bound after it; SetArmyPanelArmy
// then fills the places from the unit records. In a drag, ArmySlotEnter decides whether the place
// accepts the load and keeps the answer in Hovered, ArmySlotHoldHover starts the drag, and
// ArmySlotDrop or ArmySlotClick ends it through the shared DragState.
constexpr int32_t PanelTagBase = 0x200000;
// Must be at least the number of places, or the tags of neighbouring panels would overlap. The
// panel at index 2 owns the tags from 0x200020, and its twelve places use them up to 0x20002B.
constexpr int32_t PanelTagStride = 16;
// Never freed: panels of the pop-ups outlive the module's statics.
std::vector<TArmyPanel*>& panels = *new std::vector<TArmyPanel*>;

// The shared label colour (ARGB).
constexpr uint32_t LabelColor = 0xC8FFE997u;

// Indexed by the panel style, so the order must match the style values.
constexpr std::string_view PlaceNames[] = {"ArmyPersIcon", "GarrisonPersIcon", "VictoryPersIcon",
                                           "InfoPersIcon"};

// Records and rosters are separate tables, so an index has to fit both before either is used.
bool ValidArmy(int32_t army) {
    return army >= 0 && static_cast<size_t>(army) < MapArmies.size() &&
           static_cast<size_t>(army) < ArmyUnits.size();
}

// The formation cell of (row, column), nullptr outside the grid or without an army.
int32_t* FormationCell(int32_t army, int32_t row, int32_t column) {
    if (!ValidArmy(army) || row < 1 || row > 3 || column < 1 || column > 6)
        return nullptr;
    // The grid is stored row after row with six columns each, counted from 1: row 2, column 4 is
    // cell 1 * 6 + 3 = 9.
    return &MapArmies[static_cast<size_t>(army)].Formation[(row - 1) * 6 + (column - 1)];
}

// Unit slots count from 1 while the roster array counts from 0. Slot 0, which marks an empty
// formation cell, gives nullptr.
TPersonage* UnitOf(int32_t army, int32_t slot) {
    if (!ValidArmy(army) || slot < 1 || slot > ArmySlots)
        return nullptr;
    return &ArmyUnits[static_cast<size_t>(army)][static_cast<size_t>(slot - 1)];
}

TArmyPanel* PanelOf(TGUI_Object* sender, int32_t& place) {
    place = -1;
    return sender == nullptr ? nullptr : ArmyPanelOfTag(sender->Tag, place);
}

// The panel and place of a widget; nullptr when no panel holds it.
TArmyPanel* PanelOfWidget(const TPersSlot* widget, int32_t& place) {
    for (TArmyPanel* panel : panels) {
        // Destroyed panels leave nullptr in the list.
        if (panel == nullptr)
            continue;
        for (int32_t i = 0; i < ArmyPanelPlaces; ++i) {
            if (&panel->Slots[static_cast<size_t>(i)] == widget) {
                place = i;
                return panel;
            }
        }
    }
    place = -1;
    return nullptr;
}

// A panel may have no dismiss or payment button, so nullptr is accepted.
void SetButtonActive(TGUI_Object* button, bool on) {
    if (button != nullptr)
        button->Enabled = on;
}

void RefreshHeroPanel() {
    UpdateHeroPanel();
}

// Gives 0 when there is no valid player army.
int32_t PlayerBuilding() {
    return ValidArmy(PlayerArmyIndex) ? MapArmy(PlayerArmyIndex).Building : 0;
}

int32_t BuildingTab() {
    return BuildingWin.CurrentTab;
}

// The building window's two dismiss buttons follow the building's dismiss rule.
bool IsBuildingDismissButton(const TGUI_Object* button) {
    const TArmyPanel* hero = BuildingHeroPanel();
    const TArmyPanel* garrison = BuildingGarrisonPanel();
    return button != nullptr && ((hero != nullptr && hero->DismissButton == button) ||
                                 (garrison != nullptr && garrison->DismissButton == button));
}

// The story-event scene's figures of two places swap with their places; nothing for a place the
// table does not hold.
void SwapFigureAnimations(int32_t placeA, int32_t placeB) {
    // A place can be -1 when PanelOfWidget found no panel. Cast to unsigned, that becomes a huge
    // index, so the sign is tested on the original values below.
    const auto a = static_cast<size_t>(placeA), b = static_cast<size_t>(placeB);
    if (placeA >= 0 && placeB >= 0 && a < EventSpeakerFigures.size() && b < EventSpeakerFigures.size())
        std::swap(EventSpeakerFigures[a], EventSpeakerFigures[b]);
}

void RefreshList(TInventoryList* list) {
    if (list == nullptr)
        return;
    // Setting the category again comes before the layout, so that newly added items are part of
    // what gets laid out.
    SetListCategory(*list, list->Tab, "Invent");
    LayoutInventoryList(*list, true);
}

// Entry 0 of the bag is not counted, so BagCount is the vector's size less one. With a count of 3
// the bag is set to 4 entries, the item goes to index 4 and the count becomes 4.
void AppendToPlayerBag(int32_t item) {
    if (!ValidArmy(PlayerArmyIndex) || static_cast<size_t>(PlayerArmyIndex) >= ArmyItems.size())
        return;
    TIntArray& bag = ArmyBag(PlayerArmyIndex);
    TMapArmy& army = MapArmy(PlayerArmyIndex);
    if (army.BagCount < 0)
        army.BagCount = 0;
    // Brings the vector in line with the count first: missing entries are filled with 0 and
    // entries beyond the count are cut off, so the new item lands right after the last counted
    // one.
    bag.resize(static_cast<size_t>(army.BagCount) + 1, 0);
    bag.push_back(item);
    army.BagCount = static_cast<int32_t>(bag.size()) - 1;
}

// What a failed dismissal puts back.
struct TArmySnapshot {
    // Stays -1 when there was no valid army to copy, and RestoreSnapshot then does nothing.
    int32_t Army = -1;
    TMapArmy Record{};
    TArmyRoster Units{};
    TIntArray Bag;
};

// Copies the record, the roster and the bag by value, so later changes to the army do not reach
// the snapshot. The bag is copied if the item table reaches this army.
TArmySnapshot TakeSnapshot(int32_t army) {
    TArmySnapshot s;
    if (!ValidArmy(army))
        return s;
    s.Army = army;
    s.Record = MapArmies[static_cast<size_t>(army)];
    s.Units = ArmyUnits[static_cast<size_t>(army)];
    if (static_cast<size_t>(army) < ArmyItems.size())
        s.Bag = ArmyItems[static_cast<size_t>(army)];
    return s;
}

void RestoreSnapshot(const TArmySnapshot& s) {
    if (!ValidArmy(s.Army))
        return;
    MapArmies[static_cast<size_t>(s.Army)] = s.Record;
    ArmyUnits[static_cast<size_t>(s.Army)] = s.Units;
    if (static_cast<size_t>(s.Army) < ArmyItems.size())
        ArmyItems[static_cast<size_t>(s.Army)] = s.Bag;
}

// Gives an empty name when the window, its renderer or its scene is missing.
std::string SceneNameOf(const TGUI_GraphicWindow* window) {
    if (window == nullptr || window->Render == nullptr)
        return {};
    const T3D_Scene* scene = window->Scene >= 0 ? window->Render->Scene_Get(window->Scene) : nullptr;
    return scene != nullptr ? scene->Name : std::string();
}

void MovePersonage(TArmyPanel& panel, int32_t hovered);
void EquipDraggedItem(TArmyPanel& panel, int32_t hovered);

} // namespace

// Takes the first gap left by a destroyed panel, or a new entry at the end. The list and the place
// tags keep this panel's address, so a panel must not be moved or copied to another place after it
// is built.
TArmyPanel::TArmyPanel() {
    size_t index = panels.size();
    for (size_t i = 0; i < panels.size(); ++i)
        if (panels[i] == nullptr) {
            index = i;
            break;
        }
    if (index == panels.size())
        panels.push_back(this);
    else
        panels[index] = this;
    TagId = PanelTagBase + static_cast<int32_t>(index) * PanelTagStride;
    for (int32_t i = 0; i < ArmyPanelPlaces; ++i) {
        Tags[static_cast<size_t>(i)].Place = i;
        Tags[static_cast<size_t>(i)].Panel = this;
    }
}

// The entry is emptied and not erased: erasing would shift the later panels, whose tags are worked
// out from their index.
TArmyPanel::~TArmyPanel() {
    const size_t index = static_cast<size_t>((TagId - PanelTagBase) / PanelTagStride);
    if (index < panels.size() && panels[index] == this)
        panels[index] = nullptr;
}

// The panel shows 5, 4 and 3 places in its rows: places 0 to 4 are columns 1 to 5 of row 1, places
// 5 to 8 are columns 2 to 5 of row 2, and places 9 to 11 are columns 2 to 4 of row 3. So row 2,
// column 2 is place 5 and row 3, column 4 is place 11. Other cells give -1.
int32_t ArmyPanelPlace(int32_t row, int32_t column) {
    if (row == 1 && column >= 1 && column <= 5)
        return column - 1;
    if (row == 2 && column >= 2 && column <= 5)
        return column + 3;
    if (row == 3 && column >= 2 && column <= 4)
        return column + 7;
    return -1;
}

// The inverse of ArmyPanelPlace: place 7 lies in row 2 and gives 7 - 3 = column 4. A place without
// a row gives 0, which FormationCell refuses.
int32_t ArmyPanelColumn(int32_t place) {
    switch (PanelSlotRow(place)) {
    case 1:
        return place + 1;
    case 2:
        return place - 3;
    case 3:
        return place - 7;
    default:
        return 0;
    }
}

// Splits a tag into panel and place: 0x200025 is offset 37, so panel 37 / 16 = 2 and place 37 % 16
// = 5. Remainders of 12 to 15 lie in the gap between two panels and name no place.
TArmyPanel* ArmyPanelOfTag(int32_t tag, int32_t& place) {
    place = -1;
    // Worked out in 64 bits, because subtracting the base from a very low tag would overflow 32
    // bits.
    const int64_t offset = static_cast<int64_t>(tag) - PanelTagBase;
    if (offset < 0)
        return nullptr;
    const size_t index = static_cast<size_t>(offset / PanelTagStride);
    const int32_t i = static_cast<int32_t>(offset % PanelTagStride);
    if (index >= panels.size() || panels[index] == nullptr || i >= ArmyPanelPlaces)
        return nullptr;
    place = i;
    return panels[index];
}

// Sets the panel to its empty state and builds its twelve place widgets. The links to the buttons
// are cleared too, so BindArmyPanel and BindGarrisonPanel have to come later.
void CreateArmyPanel(TArmyPanel& panel, TGUI_GraphicWindow* ownerWindow, uint8_t style) {
    panel.Army = -1;
    panel.Style = style;
    panel.Owner = ownerWindow;
    panel.Hovered = -1;
    panel.Selected = -1;
    panel.DismissButton = nullptr;
    panel.PaymentButton = nullptr;
    panel.PressX = panel.PressY = 0;
    panel.Enabled = 1;
    panel.Greyed = 0;
    if (style == ArmyPanelVictory && panel.ExperiencePlace < 0)
        panel.ExperiencePlace = PartyPicture("Common\\Exp_Place.DDS");
    // A style beyond the last one uses the last name. Place 3 of a garrison panel is named
    // "GarrisonPersIcon3".
    const std::string_view prefix = PlaceNames[style <= ArmyPanelInfo ? style : ArmyPanelInfo];
    for (int32_t i = 0; i < ArmyPanelPlaces; ++i) {
        TArmyPlaceTag& tag = panel.Tags[static_cast<size_t>(i)];
        tag.Place = i;
        tag.Panel = &panel;
        tag.Marked = 0;
        TPersSlot& slot = panel.Slots[static_cast<size_t>(i)];
        CreatePersonageIcon(slot, ownerWindow, PersSlotArmy, std::string(prefix) + std::to_string(i));
        TGUI_Object& region = *slot.Region;
        // This tag is the callbacks' way back to the panel and place, through ArmyPanelOfTag.
        region.Tag = panel.TagId + i;
        region.OnEnter = ArmySlotEnter;
        region.OnLeave = ArmySlotLeave;
        region.OnHoldHover = ArmySlotHoldHover;
        // Panels of the later styles get no press, click or drop handlers: their units can be
        // looked at but not selected or moved.
        if (style <= ArmyPanelGarrison) {
            region.OnMouseDown = ArmySlotMouseDown;
            region.OnClick = ArmySlotClick;
            region.OnHover = ArmySlotDrop;
        }
        slot.Row = PanelSlotRow(i);
        if (style == ArmyPanelVictory && tag.ExperienceText < 0)
            tag.ExperienceText = PartyNewSprite();
    }
}

// Rebuilds the panel from the army's unit records, so it also serves as a refresh after the army
// has changed. The selection is lost, and both buttons go off because they act on the selected
// unit.
void SetArmyPanelArmy(TArmyPanel& panel, int32_t army) {
    panel.Army = army;
    panel.Hovered = -1;
    panel.Selected = -1;
    SetButtonActive(panel.DismissButton, false);
    SetButtonActive(panel.PaymentButton, false);
    for (int32_t i = 0; i < ArmyPanelPlaces; ++i) {
        TPersSlot& slot = panel.Slots[static_cast<size_t>(i)];
        // Emptied before the refill, or a unit that has left the army would stay visible in its
        // old place.
        slot.Personage = nullptr;
        slot.Row = PanelSlotRow(i);
        slot.Column = 0;
        slot.UnitSlot = 0;
        panel.Tags[static_cast<size_t>(i)].Marked = 0;
    }
    // Units 13..15 are never shown.
    for (int32_t s = 1; s <= ArmyPanelPlaces; ++s)
        if (const TPersonage* unit = UnitOf(army, s); unit != nullptr && unit->Index != 0)
            FillArmyPanelSlot(panel, army, s, nullptr);
}

// The place follows from the unit's own formation row and column, not from its slot number. A unit
// that comes from a hire widget slides from there to its place; with nullptr it appears at once.
void FillArmyPanelSlot(TArmyPanel& panel, int32_t army, int32_t unitSlot, const TPersSlot* fromWidget) {
    TPersonage* unit = UnitOf(army, unitSlot);
    if (unit == nullptr)
        return;
    // A unit whose row and column name no place is not shown.
    const int32_t place = ArmyPanelPlace(unit->FormationRow, unit->FormationPlace);
    if (place < 0)
        return;
    // The victory and info styles leave out units without hits; the other styles show them too.
    if (panel.Style >= ArmyPanelVictory && unit->CurHits <= 0)
        return;
    TPersSlot& widget = panel.Slots[static_cast<size_t>(place)];
    CreateHealthBar(widget, unit, army, unit->FormationPlace, unit->FormationRow, unitSlot);
    if (fromWidget != nullptr && fromWidget->Style == PersSlotHire && fromWidget->Region && widget.Region)
        StartSlotWidgetSlide(widget, fromWidget->Region->X, fromWidget->Region->Y, widget.Region->X,
                             widget.Region->Y);
}

// Finds the unit by its slot number in the formation grid, then marks its place and prepares the
// experience text, such as "+25" for an amount of 25. A unit in a cell without a place, such as
// one in column 6, is not marked.
void MarkArmyPanelSlot(TArmyPanel& panel, int32_t unitSlot, int32_t amount) {
    if (!ValidArmy(panel.Army))
        return;
    const TMapArmy& army = MapArmy(panel.Army);
    for (int32_t row = 1; row <= 3; ++row) {
        for (int32_t column = 1; column <= 6; ++column) {
            if (army.Formation[(row - 1) * 6 + (column - 1)] != unitSlot)
                continue;
            const int32_t place = ArmyPanelPlace(row, column);
            if (place < 0)
                continue;
            TArmyPlaceTag& tag = panel.Tags[static_cast<size_t>(place)];
            // Set even when the place has no text sprite; the text is prepared just where
            // CreateArmyPanel made one.
            tag.Marked = 1;
            if (tag.ExperienceText < 0)
                continue;
            const std::u16string text = u"+" + NarrowToWide(std::to_string(amount));
            T3D_Render* render = panel.Owner != nullptr ? panel.Owner->Render : MainRender;
            GuiPrint(render, UIFonts[27], text, tag.ExperienceText, -1000, LabelColor);
            float width = 0, height = 0;
            GuiTextSize(render, UIFonts[27], text, -1000, true, width, height);
            const TGUI_Object* region = panel.Slots[static_cast<size_t>(place)].Region.get();
            // Centres the text under the unit: a region 80 wide and a text 30 wide give 25. TextY
            // counts from the region's lower edge, where UpdateArmyPanel adds it, so the text
            // starts 6 above that edge.
            tag.TextX = region != nullptr ? static_cast<int32_t>((region->Width - width) / 2) : 0;
            tag.TextY = -6;
        }
    }
}

void LayoutArmyPanel(TArmyPanel& panel, int32_t x, int32_t y, int32_t /*flag*/, int32_t rowStep,
                     int32_t rowShift) {
    for (int32_t i = 0; i < ArmyPanelPlaces; ++i) {
        TPersSlot& slot = panel.Slots[static_cast<size_t>(i)];
        const int32_t f = PanelSlotRow(i) - 1;
        // The place's position within its row, from 0, while f is the row from 0. With x 100, y
        // 50, width 60, rowStep 70 and rowShift 30, place 6 has e = 1 and f = 1 and goes to 100 +
        // 60 + 30 = 190, 50 + 70 = 120.
        const int32_t e = i < 5 ? i : (i < 9 ? i - 5 : i - 9);
        const int32_t width = slot.Region ? slot.Region->Width : 0;
        SetSlotWidgetPos(slot, x + e * width + rowShift * f, y + rowStep * f);
    }
}

void SetArmyPanelEnabled(TArmyPanel& panel, bool on) {
    for (TPersSlot& slot : panel.Slots)
        SetSlotWidgetEnabled(slot, on);
}

// Draws the panel; a panel that is not enabled draws nothing.
void UpdateArmyPanel(TArmyPanel& panel) {
    if (!panel.Enabled)
        return;
    for (int32_t i = 0; i < ArmyPanelPlaces; ++i) {
        TPersSlot& slot = panel.Slots[static_cast<size_t>(i)];
        // Selection and greying are worked out anew on each call from the panel's fields. The
        // refused flag is left alone, since it belongs to the enter, leave and drop handlers.
        slot.Flags &= static_cast<uint8_t>(~(PersSlotSelected | PersSlotGreyed));
        if (panel.Greyed)
            slot.Flags |= PersSlotGreyed;
        if (i == panel.Selected)
            slot.Flags |= PersSlotSelected;
        // The result window's experience place stands under a unit only: an empty place shows no bar.
        if (panel.Style == ArmyPanelVictory && slot.Region && slot.Enabled && slot.Personage != nullptr)
            PartyDraw(panel.Owner, panel.ExperiencePlace, slot.Region->X,
                      slot.Region->Y + slot.Region->Height - 4, -1);
        DrawSlotWidget(slot, 0, 0);
    }
    if (panel.Style != ArmyPanelVictory)
        return;
    // The texts get a second pass after the last slot, so that no slot is drawn over them.
    for (int32_t i = 0; i < ArmyPanelPlaces; ++i) {
        const TArmyPlaceTag& tag = panel.Tags[static_cast<size_t>(i)];
        const TPersSlot& slot = panel.Slots[static_cast<size_t>(i)];
        if (tag.Marked && slot.Region && slot.Enabled)
            PartyDraw(panel.Owner, tag.ExperienceText, slot.Region->X + tag.TextX,
                      slot.Region->Y + slot.Region->Height + tag.TextY, -1);
    }
}

void BindArmyPanel(TArmyPanel& panel, TGUI_Object* button) {
    panel.DismissButton = button;
    if (button == nullptr)
        return;
    button->OnClick = DismissSelectedPersonage;
    button->OnEnter = DismissButtonEnter;
    // The tag of place 0 is enough for the click handlers, which need the panel and ignore the
    // place.
    button->Tag = panel.TagId;
    // Has to follow the lines above: it recognises a building window button by the panel's
    // DismissButton and finds the panel by the button's tag.
    ShowBanishHint(button);
}

void BindGarrisonPanel(TArmyPanel& panel, TGUI_Object* button) {
    panel.PaymentButton = button;
    if (button == nullptr)
        return;
    button->OnClick = PaySelectedPersonage;
    button->OnEnter = PaymentButtonEnter;
    button->Tag = panel.TagId;
}

// Shows the hint and, for the building window's two dismiss buttons, also sets Enabled from the
// panel's selected unit. With nothing selected the rule is asked with nullptr and slot 0.
void ShowBanishHint(TGUI_Object* button) {
    if (button == nullptr)
        return;
    ShowHintTextAt(PartyText("BanishCharacter"), button);
    if (!IsBuildingDismissButton(button))
        return;
    int32_t place = -1;
    const TArmyPanel* panel = ArmyPanelOfTag(button->Tag, place);
    const TPersonage* selected = nullptr;
    int32_t slot = 0;
    if (panel != nullptr && panel->Selected >= 0) {
        const TPersSlot& widget = panel->Slots[static_cast<size_t>(panel->Selected)];
        selected = widget.Personage;
        slot = widget.UnitSlot;
    }
    button->Enabled =
        BuildingBanishAllowed(selected, slot, panel != nullptr && panel->Army == PlayerArmyIndex);
}

void DismissButtonEnter(TGUI_Object* sender) {
    ShowHintTextAt(PartyText("BanishCharacter"), sender);
}

void PaymentButtonEnter(TGUI_Object* sender) {
    ShowHintTextAt(PartyText("PaymentCharacter"), sender);
}

// Decides whether this place takes what is being dragged. Hovered becomes the place if it does and
// -1 if not, and the hold, drop and click handlers rely on that value.
void ArmySlotEnter(TGUI_Object* sender) {
    int32_t i = -1;
    TArmyPanel* panel = PanelOf(sender, i);
    if (panel == nullptr)
        return;
    TPersSlot& widget = panel->Slots[static_cast<size_t>(i)];
    const TPersonage* p = widget.Personage;
    bool refused = false;
    // This hint just informs about the unit's readiness and does not refuse the place. A refusal
    // found below shows its own hint afterwards.
    if (p != nullptr)
        if (const std::string_view key = FightReadinessKey(*p); !key.empty())
            ShowRefusalHint(key, sender);
    if (DragState.Active && DragState.Kind == DragPersonage && DragState.PersonageCopy) {
        // Collects what the move rule needs to know: both units with their slots, and which armies
        // they stand in. An empty place counts as slot 0.
        TPersonageMove move;
        move.Dragged = DragState.PersonageCopy.get();
        move.DraggedSlot = DragState.UnitSlot;
        move.Other = p;
        move.OtherSlot = p != nullptr ? widget.UnitSlot : 0;
        move.FromPlayerArmy = DragState.SourceArmy == PlayerArmyIndex;
        move.ToPlayerArmy = panel->Army == PlayerArmyIndex;
        move.SameArmy = DragState.SourceArmy == panel->Army;
        move.SupportFull = PlayerSupportFull();
        if (const std::string_view key = PersonageMoveRefusal(move); !key.empty()) {
            ShowRefusalHint(key, sender);
            refused = true;
        }
    } else if (DragState.Active && DragState.Kind == DragItem && p != nullptr) {
        // Code 0 means that the unit can wear the item; other codes choose the hint.
        if (const int32_t code = DraggedItemEquipCode(*p, ItemIndex(DragState.Item), 0); code != 0) {
            ShowHintTextAt(GetEquipErrorHint(code), sender);
            refused = true;
        }
    }
    if (refused) {
        // With -1 here, ArmySlotDrop moves and equips nothing, and ArmySlotClick gives a dragged
        // unit back.
        panel->Hovered = -1;
        widget.Flags |= PersSlotRefused;
    } else {
        panel->Hovered = i;
        widget.Flags &= static_cast<uint8_t>(~PersSlotRefused);
    }
}

void ArmySlotLeave(TGUI_Object* sender) {
    int32_t i = -1;
    TArmyPanel* panel = PanelOf(sender, i);
    if (panel == nullptr)
        return;
    panel->Hovered = -1;
    panel->Slots[static_cast<size_t>(i)].Flags &= static_cast<uint8_t>(~PersSlotRefused);
}

// Selects the unit under the pointer and brings what depends on the selection up to date: the
// dismiss button, then either the payment button or, with the building window on top, its item
// lists and current tab.
void ArmySlotMouseDown(TGUI_Object* sender) {
    int32_t i = -1;
    TArmyPanel* panel = PanelOf(sender, i);
    if (panel == nullptr)
        return;
    // Stored even over an empty place; ArmySlotHoldHover measures from here how far the pointer
    // has moved.
    panel->PressX = MouseState.GuiX;
    panel->PressY = MouseState.GuiY;
    const TPersSlot& widget = panel->Slots[static_cast<size_t>(i)];
    if (widget.Personage == nullptr)
        return;
    const TPersonage& p = *widget.Personage;
    panel->Selected = i;
    SetButtonActive(panel->DismissButton,
                    CanDismissPersonage(p, widget.UnitSlot, panel->Army == PlayerArmyIndex));
    if (!PartyBuildingOnTop()) {
        if (panel->PaymentButton != nullptr && ValidArmy(PlayerArmyIndex))
            SetButtonActive(panel->PaymentButton, PaymentButtonActive(p.Debt, MapArmy(PlayerArmyIndex).Gold));
        return;
    }
    TInventoryList* lists[] = {BuildingArmyList(), BuildingMarketList()};
    for (TInventoryList* list : lists) {
        if (list == nullptr)
            continue;
        // Comes before the marking, so that the marks are put on the list as it stands after the
        // category is set again.
        if (IndividualSortOption != 0)
            SetListCategory(*list, list->Tab, "Invent");
        MarkUsableItems(*list, p);
    }
    switch (BuildingTab()) {
    case TabHire:
        ShowSelectedEquipment();
        break;
    case TabTrade:
        RefreshBuildingTradeLists();
        for (TInventoryList* list : lists)
            if (list != nullptr)
                LayoutInventoryList(*list, true);
        break;
    case TabActions:
        RefreshBuildingActions();
        break;
    default:
        break;
    }
}

// While a button is held over a place, the right one shows the unit's details and the left one
// starts a drag once the pointer has moved far enough.
void ArmySlotHoldHover(TGUI_Object* sender) {
    int32_t i = -1;
    TArmyPanel* panel = PanelOf(sender, i);
    if (panel == nullptr || panel->Hovered < 0)
        return;
    TPersSlot& widget = panel->Slots[static_cast<size_t>(panel->Hovered)];
    if (widget.Personage == nullptr)
        return;
    if (KeyStates[KeyIndexRightButton].Down) {
        ShowPersonageInfo(SceneNameOf(panel->Owner), MouseState.GuiX, MouseState.GuiY, *widget.Personage);
        return;
    }
    if (!KeyStates[KeyIndexLeftButton].Down || panel->Style > ArmyPanelGarrison || DragState.Active)
        return;
    // 64 bits keep the differences and their squares from overflowing.
    const int64_t dx = static_cast<int64_t>(MouseState.GuiX) - panel->PressX;
    const int64_t dy = static_cast<int64_t>(MouseState.GuiY) - panel->PressY;
    // A drag needs a distance of at least 3, compared as squares: a move of 2, 2 gives 8 and is
    // still a click, while 3, 0 gives 9 and starts the drag.
    if (dx * dx + dy * dy < 9)
        return;
    int32_t* cell = FormationCell(panel->Army, widget.Row, widget.Column);
    if (cell == nullptr || *cell == 0)
        return;
    // Must come before the cell and the widget are cleared below, because the drag takes the
    // unit's slot number from the cell and its data from the widget.
    InitDragPersonage(DragState, panel->Style, panel->Army, widget, *cell);
    if (widget.Region) {
        // Where the pointer holds the picture: with the pointer at 210 and the region at 200 this
        // is 10.
        DragState.GrabX = MouseState.GuiX - widget.Region->X;
        DragState.GrabY = MouseState.GuiY - widget.Region->Y;
    }
    *cell = 0;
    // The place looks empty during the drag, but the unit's record stays in its army's roster
    // until the drop.
    widget.Personage = nullptr;
    panel->Selected = -1;
}

// Finishes a drag over a place that accepted it. Over a refusing place it just clears the refused
// mark and the hint, and leaves the drag itself to others such as ArmySlotClick.
void ArmySlotDrop(TGUI_Object* sender) {
    int32_t i = -1;
    TArmyPanel* panel = PanelOf(sender, i);
    if (panel == nullptr)
        return;
    if (panel->Hovered < 0) {
        panel->Slots[static_cast<size_t>(i)].Flags &= static_cast<uint8_t>(~PersSlotRefused);
        if (DragState.Active)
            ResetTutorialHint(SharedHint());
        return;
    }
    if (!DragState.Active)
        return;
    if (DragState.Kind == DragPersonage)
        MovePersonage(*panel, panel->Hovered);
    else if (DragState.Kind == DragItem)
        EquipDraggedItem(*panel, panel->Hovered);
}

// Gives a dragged unit back when it is released over a refusing place, which is the case when
// Hovered is -1.
void ArmySlotClick(TGUI_Object* sender) {
    int32_t i = -1;
    TArmyPanel* panel = PanelOf(sender, i);
    if (panel == nullptr || panel->Hovered != -1 || !DragState.Active || DragState.Kind != DragPersonage)
        return;
    int32_t source = -1;
    // If the drag began in this panel, the unit's old place is selected again, since starting the
    // drag cleared the selection.
    if (PanelOfWidget(DragState.SourceWidget, source) == panel)
        panel->Selected = source;
    DropDragItem(DragState, true);
}

namespace {

// Puts the dragged unit on the place. Within one army just the formation changes and the units
// keep their roster slots; between two armies the records themselves are copied. In both cases the
// place may be empty or hold a unit, which then changes places with the dragged one.
void MovePersonage(TArmyPanel& panel, int32_t hovered) {
    TDragState& drag = DragState;
    const int32_t army = panel.Army;
    const int32_t row = PanelSlotRow(hovered);
    const int32_t column = ArmyPanelColumn(hovered);
    int32_t* cell = FormationCell(army, row, column);
    if (cell == nullptr || !drag.PersonageCopy || drag.SourceWidget == nullptr)
        return;
    {
        // A source widget that belongs to no panel leaves -1 here, and SwapFigureAnimations then
        // does nothing.
        int32_t sourcePlace = -1;
        PanelOfWidget(drag.SourceWidget, sourcePlace);
        SwapFigureAnimations(sourcePlace, hovered);
    }
    TPersSlot& source = *drag.SourceWidget;
    TPersSlot& target = panel.Slots[static_cast<size_t>(hovered)];
    const int32_t sourceArmy = drag.SourceArmy;
    // Kept as values, because the source widget may be filled with another unit below.
    const int32_t sourceRow = source.Row, sourceColumn = source.Column;
    const int32_t dragged = drag.UnitSlot;
    // The slot of the unit standing on the target, 0 for an empty place. A unit dropped back on
    // its own place also finds 0, since the drag emptied that cell, and simply gets its slot
    // number written back.
    const int32_t g = *cell;
    if (sourceArmy == army) {
        if (g > 0) {
            // With unit 3 dragged from row 1, column 1 onto unit 5 at row 2, column 4, the first
            // cell becomes 5 and the second 3, and both records take over the new row and column.
            if (int32_t* old = FormationCell(army, sourceRow, sourceColumn))
                *old = g;
            if (TPersonage* other = UnitOf(army, g)) {
                other->FormationRow = sourceRow;
                other->FormationPlace = sourceColumn;
                CreateHealthBar(source, other, army, sourceColumn, sourceRow, g);
            }
        }
        *cell = dragged;
        if (TPersonage* unit = UnitOf(army, dragged)) {
            unit->FormationRow = row;
            unit->FormationPlace = column;
            CreateHealthBar(target, unit, army, column, row, dragged);
        }
    } else {
        const int32_t building = PlayerBuilding();
        if (g == 0) {
            int32_t n = 0;
            // Takes the first roster record with Index 0 as free; the n == 0 condition ends the
            // search at the first hit.
            for (int32_t s = 1; s <= ArmySlots && n == 0; ++s)
                if (const TPersonage* u = UnitOf(army, s); u != nullptr && u->Index == 0)
                    n = s;
            if (n == 0) {
                // The receiving army has no free record: the drag ends without the move, and
                // neither roster has been touched.
                DropDragItem(drag, true);
                return;
            }
            // Logged while the unit still stands in its old army and slot; its record is blanked
            // further down.
            LogUnitAction(sourceArmy, dragged, building, 48);
            TPersonage& unit = *UnitOf(army, n);
            unit = *drag.PersonageCopy;
            unit.FormationRow = row;
            unit.FormationPlace = column;
            *cell = n;
            CreateHealthBar(target, &unit, army, column, row, n);
            if (int32_t* old = FormationCell(sourceArmy, drag.PersonageCopy->FormationRow,
                                             drag.PersonageCopy->FormationPlace))
                *old = 0;
            if (TPersonage* gone = UnitOf(sourceArmy, dragged))
                *gone = TPersonage{};
            int32_t sourcePlace = -1;
            // The source panel's selected unit has left it, so its dismiss button goes off, and
            // the one of the receiving panel goes on.
            if (TArmyPanel* sourcePanel = PanelOfWidget(drag.SourceWidget, sourcePlace))
                SetButtonActive(sourcePanel->DismissButton, false);
            SetButtonActive(panel.DismissButton, true);
        } else {
            LogUnitAction(sourceArmy, dragged, building, 48);
            LogUnitAction(army, g, building, 48);
            // Unit 4 of one army dropped on unit 2 of another: record 4 takes over unit 2, then
            // record 2 takes the dragged unit. Overwriting record 4 first loses nothing, because
            // the dragged unit lives on in PersonageCopy. The slot numbers stay, so the target
            // cell keeps 2 and the source cell gets its 4 back.
            TPersonage* other = UnitOf(army, g);
            TPersonage* back = UnitOf(sourceArmy, dragged);
            if (other == nullptr || back == nullptr)
                return;
            *back = *other;
            back->FormationRow = sourceRow;
            back->FormationPlace = sourceColumn;
            if (int32_t* old = FormationCell(sourceArmy, sourceRow, sourceColumn))
                *old = dragged;
            CreateHealthBar(source, back, sourceArmy, sourceColumn, sourceRow, dragged);
            *other = *drag.PersonageCopy;
            other->FormationRow = row;
            other->FormationPlace = column;
            CreateHealthBar(target, other, army, column, row, g);
        }
        // Needed just for moves between armies, since a move within one army leaves its members
        // the same.
        UpdateArmySummary(sourceArmy);
        UpdateArmySummary(army);
        RecalcArmySupport(PlayerArmyIndex, -1);
    }
    panel.Selected = hovered;
    // Comes after the last use of the drag's copy and source widget. The false tells it that the
    // move went through, unlike the true passed where the unit goes back.
    DropDragItem(drag, false);
    RefreshHeroPanel();
}

void EquipDraggedItem(TArmyPanel& panel, int32_t hovered) {
    TPersSlot& target = panel.Slots[static_cast<size_t>(hovered)];
    TPersonage* p = UnitOf(target.Army, target.UnitSlot);
    if (target.Personage == nullptr || p == nullptr)
        return;
    const int32_t item = DragState.Item;
    // The same test as in ArmySlotEnter, made again at the moment of the drop; a refusal leaves
    // the drag running.
    if (DraggedItemEquipCode(*p, ItemIndex(item), 0) != 0)
        return;
    TItemList returned;
    EquipItem(*p, ItemIndex(item), -1, returned, 1.0f);
    TItemSlot* source = DragState.SourceSlot;
    // Items pushed out by the new one go to the list the dragged item came from, or to its slot's
    // ReturnList when that slot belongs to no list.
    TInventoryList* list =
        source == nullptr ? nullptr : (source->List != nullptr ? source->List : source->ReturnList);
    bool any = false;
    for (int32_t back : returned) {
        if (back == 0 || list == nullptr)
            continue;
        AddItemToList(*list, back);
        any = true;
    }
    // One refresh after the loop covers the items put back.
    if (any)
        RefreshList(list);
    panel.Selected = hovered;
    RefreshTentMember();
    DropDragItem(DragState, false);
    PartyPlaySound(SndInvItemEquip);
}

} // namespace

// Removes the selected unit, hands its items on and refreshes the window on top. Both armies are
// copied beforehand, so that an exception on the way can be undone.
void DismissPanelPersonage(TArmyPanel& panel) {
    if (panel.Selected < 0 || !ValidArmy(panel.Army))
        return;
    const int32_t army = panel.Army;
    // Kept because Selected is cleared below, while the tent window still needs the place at the
    // end.
    const int32_t place = panel.Selected;
    const int32_t slot = panel.Slots[static_cast<size_t>(place)].UnitSlot;
    const TPersonage* unit = UnitOf(army, slot);
    if (unit == nullptr)
        return;
    // The dismiss rule holds whatever the button shows: the hero, and a member bound to him, stay.
    if (!CanDismissPersonage(*unit, slot, army == PlayerArmyIndex)) {
        SetButtonActive(panel.DismissButton, false);
        return;
    }
    // The player's army is copied as well: the unit may belong to another army, while its items
    // can end up in the player's bag.
    const TArmySnapshot player = TakeSnapshot(PlayerArmyIndex);
    const TArmySnapshot shown = TakeSnapshot(army);
    try {
        TItemList items;
        RemoveUnitFromArmy(army, slot, false, items);
        LogPlayerUnitAction(slot, PlayerBuilding(), 46);
        panel.Slots[static_cast<size_t>(panel.Selected)].Personage = nullptr;
        panel.Selected = -1;
        SetButtonActive(panel.DismissButton, false);
        const bool building = PartyBuildingOnTop();
        if (!building)
            SetButtonActive(panel.PaymentButton, false);
        const int32_t tab = building ? BuildingTab() : 0;
        // Where the unit's items go: the tent's list if the tent is on top, the building's army
        // list on tabs 2 and 3, and otherwise straight into the player's bag.
        TInventoryList* list = nullptr;
        if (PartyTentOnTop())
            list = TentItemList();
        else if (building && (tab == 2 || tab == 3))
            list = BuildingArmyList();
        bool any = false;
        for (int32_t item : items) {
            if (item <= 0)
                continue;
            if (list != nullptr) {
                AddItemToList(*list, item);
                any = true;
            } else if (!PartyTentOnTop() && !(building && (tab == 2 || tab == 3))) {
                AppendToPlayerBag(item);
            }
        }
        if (any)
            RefreshList(list);
        // Fills the places again from the changed records, which also clears the selection.
        SetArmyPanelArmy(panel, army);
        RecalcArmySupport(PlayerArmyIndex, -1);
        RefreshHeroPanel();
        if (PartyTentOnTop()) {
            ShowTentArmySize();
            TentMemberDismissed(place);
        }
        if (building) {
            if (tab == 2)
                UpdateHireAvailability(false);
            else
                RefreshBuildingTradeLists();
            // Comes after the refill, which switched the button off, and works out its state from
            // the now empty selection.
            ShowBanishHint(panel.DismissButton);
        }
        PartyPlaySound(SndInvCharKick);
    } catch (...) {
        // A failed dismissal leaves both armies as they were.
        RestoreSnapshot(shown);
        // If the shown army is the player's own, both copies are the same and the second restore
        // changes nothing.
        RestoreSnapshot(player);
        // The places have to be filled again from the restored records. The exception ends here
        // and does not reach the caller.
        SetArmyPanelArmy(panel, army);
    }
}

// Pays the selected unit's whole debt at once or nothing at all.
void PayPanelPersonage(TArmyPanel& panel) {
    if (panel.Selected < 0 || !ValidArmy(PlayerArmyIndex))
        return;
    const TPersSlot& widget = panel.Slots[static_cast<size_t>(panel.Selected)];
    TPersonage* unit = UnitOf(widget.Army, widget.UnitSlot);
    if (widget.Personage == nullptr || unit == nullptr)
        return;
    // The player pays: the debt is checked against and taken from the player army's gold.
    TMapArmy& player = MapArmy(PlayerArmyIndex);
    if (!CanPayDebt(unit->Debt, player.Gold))
        return;
    // The gold is taken before the debt is cleared, as it is the debt that says how much: 500 gold
    // and a debt of 300 leave 200 and 0.
    player.Gold -= unit->Debt;
    unit->Debt = 0;
    SetButtonActive(panel.PaymentButton, false);
    RefreshHeroPanel();
}

// The button's tag leads to its panel; a sender whose tag belongs to no panel is ignored.
void DismissSelectedPersonage(TGUI_Object* sender) {
    int32_t place = -1;
    if (TArmyPanel* panel = PanelOf(sender, place))
        DismissPanelPersonage(*panel);
}

void PaySelectedPersonage(TGUI_Object* sender) {
    int32_t place = -1;
    if (TArmyPanel* panel = PanelOf(sender, place))
        PayPanelPersonage(*panel);
}
