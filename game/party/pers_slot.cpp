// Personage slot widgets and the stack-count printer.
#include "game/party/pers_slot.h"

#include "game/core/content_keywords.h"
#include "game/core/personage.h"
#include "game/core/unit_types.h"
#include "game/party/drag_state.h"
#include "game/party/party_widgets.h"
#include "game/shell/frame_tick.h"
#include "gui/gui_drawing.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_object.h"
#include "render/render_glue.h"

#include <cstdlib>
#include <string>

// Builds, places, animates and draws the slot widgets that show one personage each, and prints
// stack counts. CreatePersonageIcon makes the region and the portrait sprite, CreateHealthBar
// binds a personage and loads the pictures its style needs, and DrawSlotWidget then paints the
// slot and switches its region on. FreeSlotWidget undoes the first two. Sprite handles use -1 for
// "none", and the bar loading relies on that. The frames and marks of the battle style live in
// this one object shared by all slots, while bars and portraits belong to each widget.
TPersSlotBattleArt PersSlotBattleArt;

namespace {

// The shared label colour (ARGB).
constexpr uint32_t LabelColor = 0xC8FFE997u;

constexpr int32_t PortraitWidth = 70;

int32_t Picture(std::string_view path) {
    return SharedPicture(path);
}

// The sprite of a bar picture, loaded once per widget.
void LoadBar(int32_t& sprite, std::string_view path) {
    // Keeps a handle that is already loaded, so binding another personage through CreateHealthBar
    // reuses the bars; FreeSlotWidget puts -1 back, which lets them load again.
    if (sprite == -1)
        sprite = PartyPicture(path);
}

// Reads the hire category without a null check, so callers test Personage first. Other categories
// leave the sprite at -1 and draw nothing. The mark is placed from the region's right edge: in an
// 81 wide army slot it starts at x + 44.
void DrawAllegianceMark(const TPersSlot& w, int32_t x, int32_t y) {
    const THireCategory kind = w.Personage->HireCategory;
    int32_t sprite = -1;
    if (kind == THireCategory::Mercenary || kind == THireCategory::Leader)
        sprite = Picture("Common\\Icons\\Unit_Mercenary.tga");
    else if (kind == THireCategory::Companion || kind == THireCategory::OtherCompanion)
        sprite = Picture("Common\\Icons\\Unit_Companion.tga");
    if (sprite < 0)
        return;
    const int32_t width = w.Region->Width;
    if (w.Style == PersSlotHire)
        PartyDraw(w.Owner, sprite, x + width - 32, y - 18, -1);
    else
        PartyDraw(w.Owner, sprite, x + width - 37, y - 5, -1);
}

void DrawStatusIcon(const TPersSlot& w, int32_t x, int32_t y) {
    const TPersonage& p = *w.Personage;
    std::string_view path;
    // The order is the priority, as only one icon is shown: a personage with 1 hit left and a debt
    // of 5 gets the wounded picture, not the money one.
    if (p.CurHits == 0)
        path = "Inventory\\Dead.tga";
    else if (p.CurHits == 1)
        path = "Inventory\\Wounded.tga";
    else if (p.Debt >= 1)
        path = "Inventory\\NoMoney.tga";
    if (!path.empty())
        PartyDraw(w.Owner, Picture(path), x, y, -1);
}

void DrawPortrait(const TPersSlot& w, int32_t x, int32_t y) {
    PartyDraw(w.Owner, w.Portrait, x + w.PortraitX, y + w.PortraitY, -1);
}

bool HasNewLevel(const TPersonage& p) {
    return p.PendingLevelUps > 0 || p.LevelUpFlag != 0;
}

// The selected variants are loaded by CreateHealthBar for the army style only; the battle and
// compact styles load just the plain three and so pass selected as false.
void HealthBar(const TPersSlot& w, uint8_t mode, bool selected, int32_t x, int32_t y) {
    DrawHealthBar(mode, *w.Personage, selected ? w.BarSelected : w.Bar,
                  selected ? w.GrayBarSelected : w.GrayBar, selected ? w.RedBarSelected : w.RedBar, x, y, 255,
                  -1, -1);
}

void DrawArmyStyle(TPersSlot& w, int32_t x, int32_t y, int32_t now) {
    int32_t sx = 0, sy = 0;
    // The slide shifts the drawing only. The region stays where it is, so the mouse area does not
    // travel with the picture.
    SlideOffset(w, now, sx, sy);
    x += sx;
    y += sy;
    const bool selected = (w.Flags & PersSlotSelected) != 0;
    int32_t background = -1;
    // Selection wins over occupancy, and the row pictures appear only in an empty, unselected
    // slot. A row outside 1 to 3 leaves the background at -1.
    if (selected)
        background = Picture("Common\\slot_army_active");
    else if (w.Personage != nullptr)
        background = Picture("Common\\slot_army");
    else if (w.Row == 1)
        background = Picture("Common\\slot_melee");
    else if (w.Row == 2)
        background = Picture("Common\\slot_range");
    else if (w.Row == 3)
        background = Picture("Common\\slot_support");
    PartyDraw(w.Owner, background, x, y, -1);
    if (w.Personage != nullptr) {
        DrawPortrait(w, x, y);
        HealthBar(w, 0, selected, x + 3, y + 89);
        if (HasNewLevel(*w.Personage))
            PartyDraw(w.Owner, Picture("_OldGraphics\\NewLevelSign"), x + 3, y + 48,
                      NewLevelPulse(PartyPulseNow()));
    }
    // A refused slot shows the lock in place of both the hover and the selection overlay, though a
    // selected one keeps its active background.
    if (w.Flags & PersSlotRefused) {
        PartyDraw(w.Owner, Picture("Army_Locked"), x, y, HoverFadeAlpha(*w.Region, 255, now));
    } else {
        const int32_t hover = Picture("Army_Selection");
        PartyDraw(w.Owner, hover, x, y, HoverFadeAlpha(*w.Region, 160, now));
        // Comes on top of the fading hover picture, so a selected slot stays highlighted when the
        // mouse is elsewhere.
        if (selected)
            PartyDraw(w.Owner, hover, x, y, 160);
    }
    if (w.Personage != nullptr) {
        DrawAllegianceMark(w, x, y);
        DrawStatusIcon(w, x, y);
    }
}

void DrawBattleStyle(TPersSlot& w, int32_t x, int32_t y, int32_t dy, int32_t now) {
    if (w.Personage == nullptr)
        return;
    PartyDraw(w.Owner, w.Army == 1 ? PersSlotBattleArt.SideFrame1 : PersSlotBattleArt.SideFrame2, x - 6,
              y - 6, -1);
    DrawPortrait(w, x, y);
    HealthBar(w, 1, false, x, y + 87);
    const int32_t hover = SharedSizedPicture("Army_Selection", 85, 70);
    PartyDraw(w.Owner, hover, x, y, HoverFadeAlpha(*w.Region, 160, now));
    if (w.Flags & PersSlotSelected)
        PartyDraw(w.Owner, hover, x, y, 160);
    // Region Y plus dy is the height the slot is really drawn at, so the pulse phase follows the
    // shifted position. Both marks share one value and pulse together.
    const int32_t m = BattleMarkPulse(PartyPulseNow(), w.Region->Y + dy);
    if (w.Flags & PersSlotBattleMark1)
        PartyDraw(w.Owner, PersSlotBattleArt.Mark1, x - 3, y - 3, m);
    if (w.Flags & PersSlotBattleMark2)
        PartyDraw(w.Owner, PersSlotBattleArt.Mark2, x - 3, y - 3, m);
}

} // namespace

// The destructor deletes Region, which needs the full TGUI_Object type included above.
TPersSlot::TPersSlot() = default;
TPersSlot::~TPersSlot() = default;

void PersSlotRegionSize(uint8_t style, int32_t& width, int32_t& height) {
    switch (style) {
    case PersSlotArmy:
        width = 81;
        height = 98;
        return;
    case PersSlotBattle:
        width = 70;
        height = 85;
        return;
    case PersSlotCompact:
        width = 78;
        height = 88;
        return;
    case PersSlotHire:
        width = 70;
        height = 80;
        return;
    default:
        width = 0;
        height = 0;
        return;
    }
}

// Expects a fresh or freed widget, because the sprite handles are overwritten without being
// released. With no owner window the region uses MainRender and is not registered anywhere.
void CreatePersonageIcon(TPersSlot& widget, TGUI_GraphicWindow* ownerWindow, uint8_t style,
                         std::string_view name) {
    widget.Personage = nullptr;
    widget.Style = style;
    widget.Enabled = 1;
    widget.Bar = widget.BarSelected = widget.GrayBar = widget.GrayBarSelected = widget.RedBar =
        widget.RedBarSelected = -1;
    widget.Portrait = PartyNewSprite();
    widget.Flags = 0;
    widget.Region = std::make_unique<TGUI_Object>(ownerWindow != nullptr ? ownerWindow->Render : MainRender);
    // The region starts off and takes no part in automatic drawing; DrawSlotWidget enables it on
    // the first draw, so a slot that is never drawn does not react.
    widget.Region->Enabled = false;
    widget.Region->Visible = false;
    widget.Region->AutoDraw = false;
    PersSlotRegionSize(style, widget.Region->Width, widget.Region->Height);
    widget.Owner = ownerWindow;
    if (ownerWindow != nullptr)
        ownerWindow->AddObject(widget.Region.get(), name.empty() ? std::string_view("pers_icon") : name, 0);
}

// Binds a personage, or null for an empty slot, and sets up its pictures. It must follow
// CreatePersonageIcon, since the style, the portrait sprite and the region size all come from
// there.
void CreateHealthBar(TPersSlot& widget, const TPersonage* personage, int32_t army, int32_t column,
                     int32_t row, int32_t unitSlot) {
    widget.Personage = personage;
    widget.Army = army;
    widget.Column = column;
    widget.Row = row;
    widget.UnitSlot = unitSlot;
    int32_t w = 0, h = 0;
    if (widget.Style == PersSlotBattle) {
        w = 70;
        h = 83;
    } else if (widget.Style <= PersSlotHire) {
        w = 70;
        h = 80;
    }
    int32_t source = -1;
    // The portrait is taken from the unit type found by Index, not from the personage itself. An
    // empty slot or an unknown type passes -1 as the source.
    if (personage != nullptr)
        if (const TPersonage* type = UnitTypes.Find(personage->Index))
            source = type->Portrait[0];
    PartyShowTextureOf(widget.Portrait, source, static_cast<float>(w), static_cast<float>(h));
    const int32_t width = widget.Region ? widget.Region->Width : 0;
    const int32_t height = widget.Region ? widget.Region->Height : 0;
    switch (widget.Style) {
    case PersSlotArmy:
        LoadBar(widget.Bar, "Common\\HealthBar");
        LoadBar(widget.BarSelected, "Common\\HealthBar_Selected");
        LoadBar(widget.RedBar, "Common\\HealthBarRed");
        LoadBar(widget.RedBarSelected, "Common\\HealthBarRed_Selected");
        LoadBar(widget.GrayBar, "Common\\HealthBarGray");
        LoadBar(widget.GrayBarSelected, "Common\\HealthBarGray_Selected");
        // Centres the portrait, then moves it 2 left: with the 81 by 98 army region this gives (81
        // - 70) / 2 - 2 = 3 and 98 - 80 - 10 = 8.
        widget.PortraitX = (width - PortraitWidth) / 2 - 2;
        widget.PortraitY = height - 80 - 10;
        break;
    case PersSlotBattle:
        LoadBar(widget.Bar, "Battle\\HealthBar1");
        LoadBar(widget.RedBar, "Battle\\HealthBar1_Red");
        LoadBar(widget.GrayBar, "Battle\\HealthBar1_Gray");
        widget.PortraitX = (width - PortraitWidth) / 2;
        widget.PortraitY = height - 83;
        break;
    case PersSlotCompact:
        LoadBar(widget.Bar, "Common\\HealthBar");
        LoadBar(widget.RedBar, "Common\\HealthBarRed");
        LoadBar(widget.GrayBar, "Common\\HealthBarGray");
        widget.PortraitX = (width - PortraitWidth) / 2;
        widget.PortraitY = height - 80;
        break;
    case PersSlotHire:
        widget.PortraitX = -1;
        widget.PortraitY = -5;
        break;
    default:
        widget.PortraitX = 2;
        widget.PortraitY = -2;
        break;
    }
}

void SetSlotWidgetPos(TPersSlot& widget, int32_t x, int32_t y) {
    if (widget.Region) {
        widget.Region->X = x;
        widget.Region->Y = y;
    }
}

// Switching off hides the region at once; switching on only sets the flag, and the region comes
// back with the next DrawSlotWidget.
void SetSlotWidgetEnabled(TPersSlot& widget, bool on) {
    widget.Enabled = on ? 1 : 0;
    if (!on && widget.Region) {
        widget.Region->Enabled = false;
        widget.Region->Visible = false;
    }
}

// Region is not moved here. Once the slide ends the slot is drawn at the region's own position, so
// that should equal the target, or the picture jumps.
void StartSlotWidgetSlide(TPersSlot& widget, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
    widget.MoveFromX = fromX;
    widget.MoveFromY = fromY;
    widget.MoveToX = toX;
    widget.MoveToY = toY;
    widget.MoveStart = PartyNow();
    widget.Flags |= PersSlotSliding;
}

// Gives the offset from the region to the current point of the slide, or zero when none runs. From
// 100 to 300 with the region at 300, half the time gives 100 + 100 - 300 = -100, so the slot is
// drawn at 200. The call that finds the time used up also clears the sliding flag.
void SlideOffset(TPersSlot& widget, int32_t now, int32_t& dx, int32_t& dy) {
    dx = 0;
    dy = 0;
    if (!(widget.Flags & PersSlotSliding) || !widget.Region)
        return;
    // 64 bits keep both the time difference and the later product with the distance from
    // overflowing.
    const int64_t elapsed = static_cast<int64_t>(now) - widget.MoveStart;
    if (elapsed >= PersSlotSlideTime) {
        widget.Flags &= static_cast<uint8_t>(~PersSlotSliding);
        return;
    }
    dx = static_cast<int32_t>(widget.MoveFromX +
                              (widget.MoveToX - widget.MoveFromX) * elapsed / PersSlotSlideTime -
                              widget.Region->X);
    dy = static_cast<int32_t>(widget.MoveFromY +
                              (widget.MoveToY - widget.MoveFromY) * elapsed / PersSlotSlideTime -
                              widget.Region->Y);
}

int32_t NewLevelPulse(int32_t now) {
    // The second modulo keeps t in 0 to 1199 for a negative time too. The result falls from 180 to
    // 0 at t = 600 and rises again; t = 300 gives |90 - 180| = 90.
    const int64_t t = ((static_cast<int64_t>(now) % 1200) + 1200) % 1200;
    return static_cast<int32_t>(std::llabs(t * 360 / 1200 - 180));
}

int32_t BattleMarkPulse(int32_t now, int32_t y) {
    // Each pixel of height shifts the phase by 50 time units, so slots at different heights pulse
    // out of step. For now = 700 and y = 100, h is 5700 / 7 = 814, m is 302, and folding gives 511
    // - 302 = 209.
    const int64_t h = (static_cast<int64_t>(now) + static_cast<int64_t>(y) * 50) / 7;
    int64_t m = ((h % 512) + 512) % 512;
    if (m > 255)
        m = 511 - m;
    return static_cast<int32_t>(m);
}

void DrawSlotWidget(TPersSlot& widget, int32_t dx, int32_t dy) {
    if (!widget.Enabled || !widget.Region)
        return;
    // A dragged slot leaves its region as it is, so drawing it does not turn on a mouse area.
    if (widget.Style != PersSlotDragged) {
        widget.Region->Enabled = true;
        widget.Region->Visible = true;
    }
    const int32_t now = PartyNow();
    const int32_t x = widget.Region->X + dx;
    const int32_t y = widget.Region->Y + dy;
    switch (widget.Style) {
    case PersSlotArmy:
        DrawArmyStyle(widget, x, y, now);
        break;
    case PersSlotBattle:
        DrawBattleStyle(widget, x, y, dy, now);
        break;
    case PersSlotCompact:
        PartyDraw(widget.Owner, Picture("Common\\slot_army"), x, y, -1);
        if (widget.Personage != nullptr) {
            DrawPortrait(widget, x, y);
            HealthBar(widget, 4, false, x + 3, y + widget.Region->Height + 1);
        }
        break;
    case PersSlotHire:
        if (widget.Personage != nullptr) {
            DrawPortrait(widget, x, y);
            // The hover highlight is left out while a drag is active.
            if (!DragState.Active)
                PartyDraw(widget.Owner, SharedSizedPicture("Army_Selection", 80, 70), x, y,
                          HoverFadeAlpha(*widget.Region, 64, now));
            DrawAllegianceMark(widget, x, y);
        }
        break;
    default:
        if (widget.Personage != nullptr) {
            DrawPortrait(widget, x, y);
            HealthBar(widget, 0, true, x + 3, y + 91);
            DrawAllegianceMark(widget, x, y);
        }
        break;
    }
}

// May be called twice: the region is tested and each handle returns to -1. Pictures obtained
// through SharedPicture are not released here.
void FreeSlotWidget(TPersSlot& widget) {
    if (widget.Region) {
        // The window was given a raw pointer, so the region is taken off its list before being
        // destroyed.
        if (widget.Owner != nullptr)
            widget.Owner->RemoveObject(widget.Region.get());
        widget.Region.reset();
    }
    for (int32_t* sprite : {&widget.Bar, &widget.BarSelected, &widget.GrayBar, &widget.GrayBarSelected,
                            &widget.RedBar, &widget.RedBarSelected, &widget.Portrait}) {
        if (*sprite != -1)
            PartyDeleteSprite(*sprite);
        *sprite = -1;
    }
}

// Prints the count into the given sprite and returns the printed text. The listed weapon kinds get
// "x2" added, so 12 becomes "12x2"; a colour of 0 means LabelColor.
std::u16string DrawStackCount(int32_t font, int32_t count, uint8_t weaponKind, int32_t maxWidth,
                              int32_t sprite, uint32_t color) {
    std::u16string text;
    for (char c : std::to_string(count))
        text.push_back(static_cast<char16_t>(c));
    const auto kind = static_cast<TBonusType>(weaponKind);
    const bool doubled = kind == TBonusType::bSwordDagger || kind == TBonusType::bAxeDagger ||
                         kind == TBonusType::bCrowbillDagger || kind == TBonusType::bMaceDagger ||
                         kind == TBonusType::bBow;
    const size_t digits = text.size();
    if (doubled)
        text += u"x2";
    GuiPrint(MainRender, font, text, sprite, -1000, color != 0 ? color : LabelColor);
    if (!doubled)
        return text;
    // The digit count is also the index of the "x": in "12x2" it is 2, so only that glyph is
    // restyled.
    PartyStyleGlyph(sprite, static_cast<int32_t>(digits), 128, -2.0f);
    float width = 0, height = 0;
    // Narrows only the width: a text 50 wide with a limit of 40 is scaled by 0.8. A limit of 0 or
    // less turns this off, and plain counts have already returned.
    if (maxWidth > 0 && GuiTextSize(MainRender, font, text, -1000, true, width, height) && width > maxWidth)
        GuiSpriteScale(MainRender, sprite, static_cast<float>(maxWidth) / width, 1.0f);
    return text;
}

// Returns only the shared battle art to its defaults; each widget still has to go through
// FreeSlotWidget.
void ResetPersSlots() {
    PersSlotBattleArt = TPersSlotBattleArt{};
}
