// The results panel of the story event window: what the chosen action gave or took (gold, items, units)
// in up to four rows (items received, items lost, units added, units that left), each a centred line of
// pictures 100 pixels apart under its caption.
#pragma once

#include <cstdint>
#include <vector>

class TGUI_GraphicWindow;
class TGUI_Label;

// Count labels kept per item row; a row shows at most this many.
inline constexpr int32_t EventResultLabels = 64;

struct TEventCollect {
    int32_t GoldReceived = 0;
    int32_t GoldLost = 0; // stored positive
    // Items received, items lost, units added, units that left.
    int32_t Counts[4] = {};
    std::vector<int32_t> ItemsReceived;
    std::vector<int32_t> ItemsLost;
    std::vector<int32_t> UnitsAdded;
    std::vector<int32_t> UnitsLeft;
    std::vector<int32_t> ReceivedPieces;
    std::vector<int32_t> LostPieces;
};
extern TEventCollect tEventCollect;
extern bool EventResultsShown;

// One picture of the panel as DrawEventResults places it.
struct TEventResultPlace {
    int32_t Row = 0;  // 0 received, 1 lost, 2 added, 3 left
    int32_t What = 0; // item number (the gold marker for gold) or unit type
    int32_t X = 0, Y = 0;
    int32_t Count = 0;       // gold amount or pieces; 0 for units
    bool CountLabel = false; // a label prints Count
};

// The row captions set from the interface texts and the panel's labels made (the event window exists);
// nullptr frees the labels.
void CreateEventResults(TGUI_GraphicWindow* window);
void ResetEventResults();
// Fills the panel from EventResultLists after the event's choice ran.
void LayoutEventResults(int32_t event, int32_t choice);
// Where every picture of the panel goes on a GUI of that width (at most 64 pictures a row).
std::vector<TEventResultPlace> EventResultPlaces(int32_t guiWidth);
// Draws the pictures and, for gold and for items of more than one piece, their labels into the event
// window's scene.
void DrawEventResults();
// The count label of entry index (0..63) of the received (row 0) or lost (row 1) items; the gold amount's
// white label and its shadow. nullptr before CreateEventResults.
TGUI_Label* EventResultCountLabel(int32_t row, int32_t index);
TGUI_Label* EventGoldLabel(bool shadow);
