// Personage slot widgets: a personage shown as a portrait with its health bar, a background telling
// its formation row and small marks (selected, refused, new level, mercenary or companion, dead,
// wounded, unpaid). Army panels, the hire panel, the battle screen and the dragged personage use them.
// The widget draws itself; an invisible region receives the pointer. Also the stack-count printer.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

class TGUI_GraphicWindow;
class TGUI_Object;
struct TPersonage;

// Styles.
constexpr uint8_t PersSlotArmy = 0;
constexpr uint8_t PersSlotBattle = 1;
constexpr uint8_t PersSlotCompact = 2;
constexpr uint8_t PersSlotHire = 3;
constexpr uint8_t PersSlotDragged = 4;

// Flag bits.
constexpr uint8_t PersSlotSelected = 1;
constexpr uint8_t PersSlotGreyed = 2;
constexpr uint8_t PersSlotRefused = 4;
constexpr uint8_t PersSlotSliding = 8;
constexpr uint8_t PersSlotBattleMark1 = 16;
constexpr uint8_t PersSlotBattleMark2 = 32;

// Length of a slide in milliseconds.
constexpr int32_t PersSlotSlideTime = 400;

struct TPersSlot {
    TPersSlot();
    ~TPersSlot();
    TPersSlot(const TPersSlot&) = delete;
    TPersSlot& operator=(const TPersSlot&) = delete;

    const TPersonage* Personage = nullptr;
    uint8_t Style = 0;
    uint8_t Enabled = 0;
    std::unique_ptr<TGUI_Object> Region; // its Tag is the owner's
    TGUI_GraphicWindow* Owner = nullptr;
    int32_t Row = 0; // 1 melee, 2 range, 3 support, 0 none
    int32_t Column = 0;
    int32_t Army = 0;
    int32_t UnitSlot = 0;
    int32_t Bar = -1;
    int32_t BarSelected = -1;
    int32_t GrayBar = -1;
    int32_t GrayBarSelected = -1;
    int32_t RedBar = -1;
    int32_t RedBarSelected = -1;
    int32_t Portrait = -1;
    int32_t PortraitX = 0; // the portrait's offset in the widget
    int32_t PortraitY = 0;
    int32_t MoveFromX = 0;
    int32_t MoveFromY = 0;
    int32_t MoveToX = 0;
    int32_t MoveToY = 0;
    int32_t MoveStart = 0;
    uint8_t Flags = 0;
};

// The battle screen's pictures of the battle style (side frames and the two marks); -1 draws nothing.
struct TPersSlotBattleArt {
    int32_t SideFrame1 = -1; // side 1
    int32_t SideFrame2 = -1; // the other side
    int32_t Mark1 = -1;      // flag 16
    int32_t Mark2 = -1;      // flag 32
};
extern TPersSlotBattleArt PersSlotBattleArt;

// The region's size for a style.
void PersSlotRegionSize(uint8_t style, int32_t& width, int32_t& height);

// An empty widget of the style; its region (inactive, invisible) is added to the window under the name
// ("pers_icon" when empty) when a window is given.
void CreatePersonageIcon(TPersSlot& widget, TGUI_GraphicWindow* ownerWindow, uint8_t style,
                         std::string_view name = {});
// Puts a personage into the widget: its portrait and, by style, its health bar pictures.
void CreateHealthBar(TPersSlot& widget, const TPersonage* personage, int32_t army, int32_t column,
                     int32_t row, int32_t unitSlot);
void SetSlotWidgetPos(TPersSlot& widget, int32_t x, int32_t y);
// Off hides the region at once; drawing shows it again once on.
void SetSlotWidgetEnabled(TPersSlot& widget, bool on);
// Starts a slide of an army-panel widget from one point to another, now.
void StartSlotWidgetSlide(TPersSlot& widget, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);
// Draws the widget at its region's position plus (dx, dy).
void DrawSlotWidget(TPersSlot& widget, int32_t dx, int32_t dy);
// The region out of its window and freed; every sprite of the widget deleted.
void FreeSlotWidget(TPersSlot& widget);

// The slide's drawing offset at a time (clears the sliding flag once the slide is over).
void SlideOffset(TPersSlot& widget, int32_t now, int32_t& dx, int32_t& dy);
// The new-level sign's pulse at a time: |(t mod 1200)·360/1200 − 180|.
int32_t NewLevelPulse(int32_t now);
// The battle marks' pulse for a widget drawn at screen y.
int32_t BattleMarkPulse(int32_t now, int32_t y);

// Prints the count into the sprite in the font and the shared label colour (or the colour given: the
// battle's unit panels print it black beside the black health on their light panel); dual-weapon and bow
// kinds (bSwordDagger, bAxeDagger, bCrowbillDagger, bMaceDagger, bBow) add a faint, raised "x2" and are
// narrowed to maxWidth when wider. Returns the text printed.
std::u16string DrawStackCount(int32_t font, int32_t count, uint8_t weaponKind, int32_t maxWidth,
                              int32_t sprite, uint32_t color = 0);

// Test support: the battle pictures forgotten.
void ResetPersSlots();
