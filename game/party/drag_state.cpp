// The dragged item or personage.
#include "game/party/drag_state.h"

#include "game/campaign/campaign_state.h"
#include "game/party/inventory.h"
#include "game/party/party_widgets.h"
#include "game/party/pers_slot.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_processor.h"

// Keeps one drag record from pick-up to drop. InitDragItem or InitDragPersonage notes where the
// object came from, DrawDragItem paints it at the pointer, and DropDragItem either writes it back
// to that source or just forgets it. The source slot and the source panel place are held as plain
// pointers, so both must outlive the drag.
TDragState DragState;

TDragState::TDragState() = default;
TDragState::~TDragState() = default;

namespace {

void ForgetWidget(TDragState& drag) {
    if (drag.Widget) {
        drag.Widget->Owner = nullptr; // the drag widget is drawn into its source's window, never added to it
        FreeSlotWidget(*drag.Widget);
        drag.Widget.reset();
    }
}

} // namespace

void InitDragState(TDragState& drag) {
    ForgetWidget(drag);
    drag.PersonageCopy.reset();
    drag.Active = 0;
    drag.Kind = 0;
    drag.GrabX = drag.GrabY = 0;
    drag.Picture = -1;
    drag.Item = 0;
    drag.SourceSlot = nullptr;
    drag.SourceArmy = 0;
    drag.UnitSlot = 0;
    drag.SourceWidget = nullptr;
}

void InitDragItem(TDragState& drag, TItemSlot& slot) {
    drag.Active = 1;
    drag.Kind = DragItem;
    drag.Item = slot.Item;
    drag.SourceSlot = &slot;
    drag.PersonageCopy.reset();
    drag.Picture = slot.Picture;
}

void InitDragPersonage(TDragState& drag, int32_t sourceStyle, int32_t army, TPersSlot& widget,
                       int32_t unitSlot) {
    drag.Active = 1;
    drag.Kind = DragPersonage;
    drag.Item = sourceStyle;
    drag.SourceArmy = army;
    drag.SourceWidget = &widget;
    drag.UnitSlot = unitSlot;
    // The personage is copied, so the drag widget built below does not depend on the source place,
    // which may be cleared while the drag lasts.
    drag.PersonageCopy =
        widget.Personage != nullptr ? std::make_unique<TPersonage>(*widget.Personage) : nullptr;
    if (!drag.Widget) {
        drag.Widget = std::make_unique<TPersSlot>();
        CreatePersonageIcon(*drag.Widget, nullptr, PersSlotArmy);
    }
    // The widget takes the source's column and row but gets the dragged style and the source's
    // window, since it is drawn there.
    CreateHealthBar(*drag.Widget, drag.PersonageCopy.get(), army, widget.Column, widget.Row, unitSlot);
    drag.Widget->Style = PersSlotDragged;
    drag.Widget->Owner = widget.Owner;
}

void DropDragItem(TDragState& drag, bool putBack) {
    if (drag.Active && drag.Kind == DragItem && putBack && drag.SourceSlot != nullptr) {
        TItemSlot& source = *drag.SourceSlot;
        // Three ways back, tried in order: into the inventory list the slot belongs to, onto the
        // personage for an equipment place, otherwise straight into the slot.
        if (source.List != nullptr)
            AddItemToList(*source.List, drag.Item);
        else if (source.Kind >= skHandLeft && source.Kind <= skHorseItem)
            ReturnItemToPersonage(source, drag.Item);
        else
            SetSlotItem(source, drag.Item);
    } else if (drag.Active && drag.Kind == DragPersonage) {
        if (putBack && drag.SourceWidget != nullptr) {
            TPersSlot& source = *drag.SourceWidget;
            const int32_t row = source.Row, column = source.Column;
            if (row >= 1 && row <= 3 && column >= 1 && column <= 6) {
                // Formation is a flat array of 3 rows by 6 columns, both counted from 1: row 2,
                // column 3 gives (2 - 1) * 6 + 2 = cell 8.
                MapArmy(drag.SourceArmy).Formation[(row - 1) * 6 + (column - 1)] = drag.UnitSlot;
                CreateHealthBar(source, &ArmyUnit(drag.SourceArmy, drag.UnitSlot), drag.SourceArmy, column,
                                row, drag.UnitSlot);
            }
        }
        drag.PersonageCopy.reset();
        ForgetWidget(drag);
    }
    // Runs for a taken object too, so no source pointer survives the drag.
    drag.Item = 0;
    drag.SourceSlot = nullptr;
    drag.SourceArmy = 0;
    drag.UnitSlot = 0;
    drag.SourceWidget = nullptr;
    drag.Picture = -1;
    drag.Active = 0;
}

void DrawDragItem(TDragState& drag) {
    if (!drag.Active)
        return;
    const int32_t x = MouseState.GuiX - drag.GrabX;
    const int32_t y = MouseState.GuiY - drag.GrabY;
    if (drag.Kind == DragItem) {
        if (drag.SourceSlot != nullptr)
            PartyDraw(drag.SourceSlot->Owner, drag.Picture, x, y, 255);
    } else if (drag.Kind == DragPersonage && drag.Widget) {
        DrawSlotWidget(*drag.Widget, x, y);
    }
}

void ResetDragState() {
    InitDragState(DragState);
}
