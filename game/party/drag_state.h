// The one object the player drags with the left button in the tent and the building window: an item
// taken out of an item slot or an inventory list, or a personage taken out of an army panel. It follows
// the pointer, is offered to the places it passes and ends either taken by a target (kept there) or put
// back where it came from. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

struct TItemSlot;
struct TPersSlot;
struct TPersonage;

constexpr uint8_t DragItem = 1;
constexpr uint8_t DragPersonage = 2;

struct TDragState {
    TDragState();
    ~TDragState();
    TDragState(const TDragState&) = delete;
    TDragState& operator=(const TDragState&) = delete;

    uint8_t Active = 0;
    uint8_t Kind = 0;
    std::unique_ptr<TPersonage> PersonageCopy; // kind 2: the personage as it was when taken
    int32_t GrabX = 0;                         // pointer minus the object's corner at the start
    int32_t GrabY = 0;
    int32_t Picture = -1;              // kind 1: the item's picture
    std::unique_ptr<TPersSlot> Widget; // kind 2: what is drawn at the pointer
    int32_t Item = 0;                  // kind 1: the item reference; kind 2: the source panel's style
    TItemSlot* SourceSlot = nullptr;   // kind 1
    int32_t SourceArmy = 0;            // kind 2
    int32_t UnitSlot = 0;              // kind 2: the personage's slot in the source army
    TPersSlot* SourceWidget = nullptr; // kind 2: the army-panel place it was taken from
};

extern TDragState DragState;

// Nothing dragged.
void InitDragState(TDragState& drag);
// An item of the slot is dragged; the caller sets the grab offset and takes it out of its slot or list.
void InitDragItem(TDragState& drag, TItemSlot& slot);
// A personage of an army panel is dragged; the caller sets the grab offset and clears the formation cell.
void InitDragPersonage(TDragState& drag, int32_t sourceStyle, int32_t army, TPersSlot& widget,
                       int32_t unitSlot);
// Ends the drag: putBack returns the object where it came from; otherwise a target has taken it.
void DropDragItem(TDragState& drag, bool putBack);
// The dragged object at the pointer.
void DrawDragItem(TDragState& drag);

// Test support: the drag ended without putting anything back.
void ResetDragState();
