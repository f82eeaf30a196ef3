// The building window's hire band.
#include "game/party/building_hire.h"

#include "game/campaign/building_shops.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/army_rules.h"
#include "game/core/bonus_spells.h"
#include "game/core/game_texts.h"
#include "game/core/unit_rules.h"
#include "game/core/unit_types.h"
#include "game/party/building_rules.h"
#include "game/party/building_window.h"
#include "game/party/info_popups.h"
#include "game/party/party_rules.h"
#include "game/party/party_widgets.h"
#include "game/party/pers_info_panel.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "gui/gui.h"
#include "gui/gui_processor.h"
#include "render/render_glue.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Colour 0 would be the font's own colour: black is asked with its alpha.
constexpr uint32_t Black = 0xFF000000u;
// Row order is shared with HirePropCodes and the values array in FillHireSlots, so the three must
// change together. Row 1 is the attack row: InitHireSlot gives it the axe's bonus picture and
// doesn't read its entry here.
constexpr const char* PropIcons[6] = {
    "Common\\Icons\\Charact_Health.tga",       "",
    "Common\\Icons\\Charact_Initiative.tga",   "Common\\Icons\\Charact_MeleeArmor.tga",
    "Common\\Icons\\Charact_DistantArmor.tga", "Common\\Icons\\Charact_Willpower.tga"};

// Owns the slots' widgets and the wheel area, while the window is only handed raw pointers to
// them. They must be taken out of the window before this object is freed, which DestroyHireSlots
// does.
struct THireBand {
    TGUI_GraphicWindow* Window = nullptr;
    // Slot n sits at index n, so the array has one element more than there are slots and element 0
    // stays null.
    std::array<std::unique_ptr<THireUnit>, RecruitSlotCount + 1> Slots;
    std::unique_ptr<TGUI_Object> Region; // "AllHireObject"
    // Belongs to the window and is looked up by name; null if the layout has no such scroll bar.
    TGUI_ScrollBar* Bar = nullptr;
    int32_t RandomPicture = -1;
    bool EmptySeen = false; // the band was found without an active slot since the window opened
};
// Null before CreateHireSlots and after DestroyHireSlots; code reached from outside tests for that
// or goes through HireSlot, which does.
std::unique_ptr<THireBand> Band;

T3D_Render* RenderOf() {
    return Band != nullptr && Band->Window != nullptr ? Band->Window->Render : MainRender;
}

// Reads a layout value of the building window; without a window the answer is 0.
int32_t Value(std::string_view name) {
    return BuildingWindow != nullptr ? BuildingWindow->GetValue(name) : 0;
}

int32_t OffsetY() {
    return Value("Window.Y");
}

// The range is tested before the narrowing cast, because 256 would otherwise wrap to 0 and ask for
// another record. A record whose picture is 0 or less counts as having none, which callers see as
// -1.
int32_t BonusIcon(int32_t kind) {
    if (kind <= 0 || kind > 255)
        return -1;
    TBonusTTX record;
    GetBonusTTX(static_cast<uint8_t>(kind), record);
    return record.WindowIcon > 0 ? record.WindowIcon : -1;
}

// The range test comes first so that Spells is not indexed with a code outside 1..SpellMax; -1
// means no picture.
int32_t SpellIcon(int32_t code) {
    return code >= 1 && code <= SpellMax && Spells[code].WindowIcon > 0 ? Spells[code].WindowIcon : -1;
}

// The labels are drawn by DrawHireSlot inside the band's clip, hence no automatic drawing. They
// stay disabled so that the pointer passes through them to the button or icon below. With centre
// alignment, the X given later is the middle of the text.
std::unique_ptr<TGUI_Label> NewLabel(int32_t font, int32_t width) {
    auto label = std::make_unique<TGUI_Label>(RenderOf());
    label->SetFont(font);
    label->SetColor(Black);
    label->SetBlending(TTextBlending::Normal); // dark text: drawn over the picture, not added to it
    label->Align = TTextAlign::Centre;
    label->Width = width;
    label->Height = 30;
    label->AutoDraw = false;
    label->Enabled = false;
    label->Visible = false;
    return label;
}

// Switches drawing and pointer together, so that a hidden widget can't catch the pointer in front
// of a visible one.
void Show(TGUI_Object* o, bool on) {
    if (o != nullptr) {
        o->Visible = on;
        o->Enabled = on;
    }
}

// An icon place is free while its sprite is -1; sprite 0 is a valid picture.
bool HasSprite(const THireIcon& icon) {
    return icon.Icon != nullptr && icon.Icon->Sprite >= 0;
}

// Three icons a row in steps of 31 pixels, from the slot's stored corner. Icon 7 is in column 1 of
// row 2, so it stands at X + 296, Y + 70. The result is fixed at the time of the call, so a slot
// that moves has to place its icons again.
void PlaceIcon(THireUnit& h, int32_t i) {
    THireIcon& icon = h.Icons[static_cast<size_t>(i)];
    icon.Icon->X = h.X + 265 + (i % 3) * 31;
    icon.Icon->Y = h.Y + 8 + (i / 3) * 31;
}

// The button's Tag is the band's slot number, not the building's own hire slot.
void HireClick(TGUI_Object* sender) {
    if (sender != nullptr)
        HireUnit(sender->Tag);
}

// Runs when the pointer enters the button. An empty text means there is no refusal to explain, and
// no hint appears.
void RefusalHint(TGUI_Object* sender) {
    if (sender == nullptr)
        return;
    const std::u16string text = HireRefusalHint(sender->Tag);
    if (!text.empty())
        ShowHintTextAt(text, sender);
}

// A parameter row's hint: the parameter's name, or for the attack row its weapon's name and description;
// an attack row without a weapon kind still names the attack.
void PropHint(TGUI_Object* sender) {
    if (sender == nullptr)
        return;
    // Tag 0 is what FillHireSlots gives the attack row before FillHireSlot puts in the weapon's
    // bonus code.
    if (sender->Tag == 0) {
        ShowHintTextAt(InterfaceText("Hints", "Attack"), sender);
        return;
    }
    ShowPersInfoStatHint(sender);
}

// The recruit button of a slot that cannot hire shows its disabled picture in every state; it stays
// enabled so that the pointer still finds it and its hint tells why.
void ShowButtonRefused(TGUI_Button& b, bool refused) {
    const int32_t normal = SharedPicture("Common\\button_recruit_inactive.tga");
    const int32_t disabled = SharedPicture("Common\\button_trade_disabled.tga");
    b.NormalImage = refused ? disabled : normal;
    b.HoverImage = refused ? disabled : SharedPicture("Common\\button_recruit_active.tga");
    b.DownImage = refused ? disabled : SharedPicture("Common\\button_recruit_click.tga");
    // Current is set too, so that the button doesn't go on showing the picture it had before this
    // call.
    b.Current = b.NormalImage;
    b.FadeTime = 0;
}

// Hung on the wheel area, the scroll bar and the recruits' icons alike: the icons lie in front of
// the area and take the pointer from it, so without their own handler the wheel would stop over
// them.
void WheelHover(TGUI_Object*) {
    if (MouseState.Wheel != 0)
        ScrollHireSlotsByWheel(MouseState.Wheel);
}

// The right button on a recruit's portrait: the personage pop-up of the recruit at the pointer.
void PortraitInfo(TGUI_Object* sender) {
    // The pop-up is given the slot's own Preview, filled by FillHireSlots. A hidden slot or a
    // portrait without a personage opens nothing.
    if (sender == nullptr)
        return;
    if (const THireUnit* h = HireSlot(sender->Tag);
        h != nullptr && h->Visible && h->Portrait.Personage != nullptr)
        ShowPersonageInfo("2D", MouseState.GuiX, MouseState.GuiY, h->Preview);
}

// Icons carry no Tag, so the sender is searched for by address through all slots. The icon's Kind
// then decides whether its Id is a spell code or a bonus code. An Id of -1, left by
// ClearHireBonusIcons, never matches.
void IconHint(TGUI_Object* sender) {
    if (sender == nullptr || Band == nullptr)
        return;
    for (int32_t n = 1; n <= RecruitSlotCount; ++n)
        for (THireIcon& icon : Band->Slots[static_cast<size_t>(n)]->Icons)
            if (icon.Icon.get() == sender && icon.Id >= 0) {
                std::u16string text;
                if (icon.Kind == THireIconKind::Spell || icon.Kind == THireIconKind::SpellEffect) {
                    if (icon.Id >= 1 && icon.Id <= SpellMax)
                        text = Spells[icon.Id].Name;
                } else if (icon.Id > 0 && icon.Id <= 255) {
                    TBonusTTX record;
                    GetBonusTTX(static_cast<uint8_t>(icon.Id), record);
                    text = record.Name;
                }
                if (!text.empty())
                    ShowHintTextAt(text, sender);
                return;
            }
}

} // namespace

// Any earlier band is torn down first, so a repeated call doesn't leave old widgets in the window.
// Band and its Window must be set before the slots are made: InitHireSlot returns at once without
// a band and takes the window from it.
void CreateHireSlots(TGUI_GraphicWindow& window) {
    DestroyHireSlots();
    Band = std::make_unique<THireBand>();
    Band->Window = &window;
    Band->Region = std::make_unique<TGUI_Object>(window.Render);
    TGUI_Object& region = *Band->Region;
    region.X = window.GetValue("s_BodyHire.X");
    region.Y = window.GetValue("s_BodyHire.Y");
    region.Width = window.GetValue("s_BodyHire.Width");
    region.Height = window.GetValue("s_BodyHire.Height");
    region.Visible = false;
    region.Enabled = false;
    region.AutoDraw = false;
    region.OnHover = WheelHover;
    // The cast gives null when the object is missing or of another type; the layout then works
    // without a bar.
    Band->Bar = dynamic_cast<TGUI_ScrollBar*>(window.FindObject("sb_BarHire"));
    if (Band->Bar != nullptr) {
        // Both bar events run the layout with the bar as sender, which is how LayoutHireSlots
        // knows to read the new position from it.
        Band->Bar->OnHoldHover = LayoutHireSlots;
        Band->Bar->OnClick = LayoutHireSlots;
        Band->Bar->OnHover = WheelHover;
    }
    Band->RandomPicture = SharedPicture("Common\\Icons\\Personages\\Random.DDS");
    for (int32_t n = 1; n <= RecruitSlotCount; ++n)
        InitHireSlot(n);
    // After the slots: the pointer goes to the first enabled widget under it, so the band's wheel area
    // must come behind the recruit buttons, or it takes their clicks.
    window.AddObject(&region, "AllHireObject", 3);
}

// The window must still exist here, since each widget is removed from it by its raw pointer before
// Band.reset() frees the memory. The reverse order would leave the window with dangling pointers.
// Calling it without a band does nothing.
void DestroyHireSlots() {
    if (Band != nullptr && Band->Window != nullptr) {
        TGUI_GraphicWindow& w = *Band->Window;
        // Element 0 is null, as is a slot that was never initialised.
        for (auto& slot : Band->Slots) {
            if (slot == nullptr)
                continue;
            for (TOneProp& p : slot->Props) {
                w.RemoveObject(p.Icon.get());
                w.RemoveObject(p.Value.get());
            }
            for (TGUI_Object* o :
                 {static_cast<TGUI_Object*>(slot->Button.get()),
                  static_cast<TGUI_Object*>(slot->Caption.get()), static_cast<TGUI_Object*>(slot->Name.get()),
                  static_cast<TGUI_Object*>(slot->Count.get()),
                  static_cast<TGUI_Object*>(slot->PriceLabel.get())})
                w.RemoveObject(o);
            for (THireIcon& icon : slot->Icons)
                w.RemoveObject(icon.Icon.get());
            FreeSlotWidget(slot->Portrait);
        }
        w.RemoveObject(Band->Region.get());
    }
    Band.reset();
}

// The checked way to a slot: numbers outside 1..RecruitSlotCount and a missing band give null, so
// callers test the pointer instead of the range. The band keeps ownership, and the pointer dies
// with it.
THireUnit* HireSlot(int32_t n) {
    if (Band == nullptr || n < 1 || n > RecruitSlotCount)
        return nullptr;
    return Band->Slots[static_cast<size_t>(n)].get();
}

// Builds the slot's widgets and registers them with the window, without positions or recruit data:
// PlaceHireSlot and FillHireSlots supply those. CreateHireSlots calls it once for each slot.
void InitHireSlot(int32_t n) {
    if (Band == nullptr || n < 1 || n > RecruitSlotCount)
        return;
    auto& slot = Band->Slots[static_cast<size_t>(n)];
    slot = std::make_unique<THireUnit>();
    THireUnit& h = *slot;
    TGUI_GraphicWindow& w = *Band->Window;
    h.Number = n;
    h.SlotPicture = SharedPicture("Building\\slot_recruitment.tga");
    h.PricePicture = SharedPicture("Building\\recruitment_cost.tga");
    CreatePersonageIcon(h.Portrait, &w, PersSlotHire, "HirePersIcon" + std::to_string(n));
    if (h.Portrait.Region) {
        // PortraitInfo finds the slot again through this Tag.
        h.Portrait.Region->Tag = n;
        h.Portrait.Region->OnRightClick = PortraitInfo;
    }
    for (size_t i = 0; i < h.Props.size(); ++i) {
        TOneProp& p = h.Props[i];
        p.Icon = std::make_unique<TGUI_Object>(w.Render);
        // ShowPersInfoStatHint receives this icon as its sender. The attack row's code is only a
        // start value, replaced at each fill.
        p.Icon->Tag = HirePropCodes[i];
        p.Icon->Sprite = i == 1 ? BonusIcon(Ord(TBonusType::bAxe)) : SharedPicture(PropIcons[i]);
        p.Icon->Width = p.Icon->Height = 30;
        p.Icon->AutoDraw = false;
        p.Icon->OnEnter = PropHint;
        p.Value = NewLabel(UIFonts[27], 50);
        w.AddObject(p.Icon.get(), "hire_prop", 3);
        w.AddObject(p.Value.get(), "hire_value", 3);
    }
    h.Button = std::make_unique<TGUI_Button>(w.Render);
    TGUI_Button& b = *h.Button;
    b.NormalImage = SharedPicture("Common\\button_recruit_inactive.tga");
    b.HoverImage = SharedPicture("Common\\button_recruit_active.tga");
    b.DownImage = SharedPicture("Common\\button_recruit_click.tga");
    b.DisabledImage = SharedPicture("Common\\button_trade_disabled.tga");
    // The size comes from the normal picture, so that must be set first. PlaceHireSlot relies on
    // the width to centre the caption and to put the name right of the button.
    b.Width = GuiSpriteWidth(w.Render, b.NormalImage);
    b.Height = GuiSpriteHeight(w.Render, b.NormalImage);
    b.Tag = n;
    b.OnClick = HireClick;
    b.OnEnter = RefusalHint;
    b.AutoDraw = false;
    w.AddObject(&b, "hire_button", 3);
    h.Caption = NewLabel(UIFonts[28], 116);
    // The word is the caption's alone: the button's pictures are plain and light, so the black caption
    // reads on them and fits inside them.
    h.Caption->SetText(PartyText("HireCharacter"));
    h.Count = NewLabel(UIFonts[29], 116);
    // The count stands on the recruit's portrait: it keeps its light font's own colour.
    h.Count->SetColor(0);
    h.PriceLabel = NewLabel(UIFonts[27], 116);
    h.Name = NewLabel(UIFonts[27], HireNameWidth);
    for (TGUI_Label* l : {h.Caption.get(), h.Count.get(), h.PriceLabel.get(), h.Name.get()})
        w.AddObject(l, "hire_label", 3);
    for (THireIcon& icon : h.Icons) {
        icon.Icon = std::make_unique<TGUI_Object>(w.Render);
        // No sprite marks the place as free for AddHireBonusIcon.
        icon.Icon->Sprite = -1;
        icon.Icon->Width = icon.Icon->Height = 30;
        icon.Icon->AutoDraw = false;
        icon.Icon->OnHover = WheelHover;
        icon.Icon->OnEnter = IconHint;
        w.AddObject(icon.Icon.get(), "hire_icon", 3);
    }
    // Brings the widgets and the slot's own flags to one hidden state, until a fill shows them.
    HideHireSlot(n);
}

// Sets the whole slot at once. A Random slot shows its portrait only, without rows, button, labels
// or icons. ButtonShown is overwritten as well, so callers that want to keep a button's earlier
// state must save it before the call, as PlaceHireSlot and ClipHireSlot do.
void SetHireSlotVisible(int32_t n, bool on) {
    THireUnit* h = HireSlot(n);
    if (h == nullptr)
        return;
    h->Visible = on;
    h->ButtonShown = on;
    const bool details = on && !h->Random;
    for (TOneProp& p : h->Props) {
        Show(p.Icon.get(), details);
        p.Value->Visible = details;
    }
    Show(h->Button.get(), details);
    h->Caption->Visible = details;
    h->Name->Visible = details;
    h->PriceLabel->Visible = details;
    h->Count->Visible = details;
    for (int32_t i = 0; i < HireIconCount; ++i) {
        THireIcon& icon = h->Icons[static_cast<size_t>(i)];
        // Icons past HireIconsShown are stored but have no place on the grid, so they stay hidden
        // even with a picture.
        Show(icon.Icon.get(), details && HasSprite(icon) && i < HireIconsShown);
    }
    SetSlotWidgetEnabled(h->Portrait, on);
}

void HideHireSlot(int32_t n) {
    SetHireSlotVisible(n, false);
}

// Also switches off the wheel area, so that it doesn't take the pointer while no recruits are
// shown.
void HideHireSlots() {
    if (Band == nullptr)
        return;
    for (int32_t n = 1; n <= RecruitSlotCount; ++n)
        HideHireSlot(n);
    Show(Band->Region.get(), false);
    Band->Region->Enabled = false;
}

// Stores the corner, moves the widgets to it and then sets their visibility. The portrait is not
// moved here; LayoutHireSlots does that separately.
void PlaceHireSlot(int32_t n, int32_t x, int32_t y, bool show) {
    THireUnit* h = HireSlot(n);
    if (h == nullptr)
        return;
    h->X = x;
    h->Y = y;
    // With either coordinate 0 the widgets keep their old places, though the new corner is stored
    // and the visibility still applied.
    if (x != 0 && y != 0) {
        for (int32_t i = 0; i < 6; ++i) {
            // Two columns of three rows, 30 pixels apart. Row 4 gets column 213 and row 38, so its
            // icon stands at x + 182, y + 35 and its value is centred on x + 238 at y + 41.
            const int32_t column = i < 3 ? 130 : 213;
            const int32_t row = 8 + (i % 3) * 30;
            TOneProp& p = h->Props[static_cast<size_t>(i)];
            p.Icon->X = x + column - 31;
            p.Icon->Y = y + row - 3;
            p.Value->X = x + column + 25;
            p.Value->Y = y + row + 3;
        }
        TGUI_Button& b = *h->Button;
        b.X = x + 130;
        b.Y = y + 105;
        // The middle of the button, because the label is centred on its X.
        h->Caption->X = b.X + b.Width / 2;
        h->Caption->Y = b.Y + 5;
        h->PriceLabel->X = x + b.Width / 2;
        h->PriceLabel->Y = y + 105 - 6;
        // Measured from the price label, so that has to be placed first.
        h->Count->X = h->PriceLabel->X + 20;
        h->Count->Y = h->PriceLabel->Y - 25;
        // The unit's name on the button's row, right of the button.
        h->Name->X = b.X + b.Width + HireNameWidth / 2;
        h->Name->Y = h->PriceLabel->Y;
        // Only the first 12 icons have places on the grid.
        for (int32_t i = 0; i < HireIconsShown; ++i)
            if (HasSprite(h->Icons[static_cast<size_t>(i)]))
                PlaceIcon(*h, i);
    }
    // SetHireSlotVisible would turn every button on again, so the earlier state is read first. A
    // button that was hidden, for instance by ApplyHireButtons, stays hidden when the slot is
    // merely moved; a fresh fill shows it again.
    const bool buttonShown = h->ButtonShown;
    SetHireSlotVisible(n, show);
    if (show && !buttonShown)
        h->ButtonShown = false, Show(h->Button.get(), false);
}

// Hides a slot that has scrolled out of the band and trims one at the edge; y is the slot's top.
// DrawHireSlots clips from top + 530, and slots are 150 apart, so a slot at top + 380 ends just
// where the visible part begins and counts as out.
void ClipHireSlot(int32_t n, int32_t y) {
    THireUnit* h = HireSlot(n);
    if (h == nullptr)
        return;
    const int32_t top = OffsetY();
    const bool visible = top + 380 < y && y < top + 980;
    if (!visible) {
        // Hiding clears ButtonShown, so it is put back; otherwise a recruit scrolled out and in
        // again would lose its button.
        const bool button = h->ButtonShown;
        SetHireSlotVisible(n, false);
        h->ButtonShown = button;
        return;
    }
    // Only slots within 150 pixels of either end can be cut. One at top + 600 lies wholly inside
    // and keeps all its parts.
    if ((top + 380 < y && y < top + 530) || (top + 830 < y && y <= top + 980))
        ClipHireSlotParts(n);
}

// The drawing clip cuts pictures but doesn't stop the pointer, so rows and icons beyond the edge
// are disabled here and can't raise hints from outside the band. Hidden and Random slots have no
// details to trim.
void ClipHireSlotParts(int32_t n) {
    THireUnit* h = HireSlot(n);
    if (h == nullptr || !h->Visible || h->Random)
        return;
    const int32_t top = OffsetY();
    // Tests a widget's upper edge. A 30 pixel icon at top + 500 ends at top + 530, where the drawn
    // part starts, so it is already out.
    auto inside = [&](int32_t y) { return top + 500 < y && y < top + 975; };
    for (TOneProp& p : h->Props) {
        Show(p.Icon.get(), inside(p.Icon->Y));
        p.Value->Visible = inside(p.Value->Y);
    }
    for (int32_t i = 0; i < HireIconsShown; ++i) {
        THireIcon& icon = h->Icons[static_cast<size_t>(i)];
        if (HasSprite(icon))
            Show(icon.Icon.get(), inside(icon.Icon->Y));
    }
}

// Empties the places but keeps their widgets, which stay registered with the window. It has to run
// before a slot is filled for another recruit, as FillHireSlot adds behind the icons it finds.
void ClearHireBonusIcons(int32_t n) {
    THireUnit* h = HireSlot(n);
    if (h == nullptr)
        return;
    for (THireIcon& icon : h->Icons) {
        icon.Icon->Sprite = -1;
        icon.Kind = THireIconKind::None;
        icon.Id = -1;
        icon.Value = -1;
        Show(icon.Icon.get(), false);
    }
    h->NextIcon = 0;
}

// Takes the next free place. An id without a picture is dropped without using one up, and so is
// anything added once all HireIconCount places are taken. The order of the calls therefore decides
// which icons make it onto the grid.
void AddHireBonusIcon(int32_t n, int32_t id, THireIconKind kind, int32_t value) {
    THireUnit* h = HireSlot(n);
    if (h == nullptr)
        return;
    const int32_t picture = kind == THireIconKind::Ability || kind == THireIconKind::Bonus ? BonusIcon(id)
                            : kind == THireIconKind::Spell || kind == THireIconKind::SpellEffect
                                ? SpellIcon(id)
                                : -1;
    if (picture < 0 || h->NextIcon > HireIconCount - 1)
        return;
    const int32_t i = h->NextIcon;
    THireIcon& icon = h->Icons[static_cast<size_t>(i)];
    icon.Id = id;
    icon.Value = value;
    icon.Kind = kind;
    icon.Icon->Sprite = picture;
    PlaceIcon(*h, i);
    // An icon beyond the grid is stored but not shown, and one added to a hidden or Random slot
    // waits for SetHireSlotVisible.
    Show(icon.Icon.get(), i < HireIconsShown && h->Visible && !h->Random);
    ++h->NextIcon;
}

// Mode 1 adds weapons, armour, shield and spells, mode 2 the unit's bonuses. FillHireSlots calls
// both in that order, so equipment comes before bonuses on the grid. Either mode also sets the
// attack row for units whose main action is one of the three tested.
void FillHireSlot(int32_t n, const TPersonage& p, int32_t mode) {
    THireUnit* h = HireSlot(n);
    if (h == nullptr)
        return;
    if (p.MainAction == acMelee || p.MainAction == acShoot || p.MainAction == acAbilityCell) {
        TOneProp& attack = h->Props[1];
        // The Tag is set even when the weapon has no picture, so the hint can name it while the
        // row shows a substitute.
        attack.Icon->Tag = p.UnitBonus[2];
        // A kind without a picture keeps the row's picture.
        if (p.UnitBonus[2] != 0 && BonusIcon(p.UnitBonus[2]) >= 0)
            attack.Icon->Sprite = BonusIcon(p.UnitBonus[2]);
    }
    // Continues after the icons already there, which lets the second mode append to the first.
    // With all places taken NextIcon ends at HireIconCount and further additions are dropped.
    h->NextIcon = 0;
    while (h->NextIcon < HireIconCount && HasSprite(h->Icons[static_cast<size_t>(h->NextIcon)]))
        ++h->NextIcon;
    if (mode == 1) {
        const TWeaponTypeSet weapons = GetUsableWeaponTypes(p);
        // BonusPresenceFlags turns a weapon type into the bonus code whose picture stands for it;
        // types with 0 get no icon.
        for (int32_t j = 0; j <= 36; ++j)
            if (weapons.Has(static_cast<size_t>(j)) && BonusPresenceFlags[static_cast<size_t>(j)] != 0)
                AddHireBonusIcon(n, BonusPresenceFlags[static_cast<size_t>(j)], THireIconKind::Ability, -1);
        if (p.Dagger != 0)
            AddHireBonusIcon(n, Ord(TBonusType::bDagger), THireIconKind::Ability, -1);
        // An armour value below LightArmor is shown as clothes, so a unit without armour still
        // gets an icon.
        if (p.Armor < Ord(TArmourKind::LightArmor))
            AddHireBonusIcon(n, Ord(TBonusType::bClothes), THireIconKind::Ability, -1);
        else if (p.Armor == Ord(TArmourKind::LightArmor))
            AddHireBonusIcon(n, Ord(TBonusType::bLightArmor), THireIconKind::Ability, -1);
        else if (p.Armor == Ord(TArmourKind::MediumArmor))
            AddHireBonusIcon(n, Ord(TBonusType::bMediumArmor), THireIconKind::Ability, -1);
        else if (p.Armor == Ord(TArmourKind::HeavyArmor))
            AddHireBonusIcon(n, Ord(TBonusType::bHeavyArmor), THireIconKind::Ability, -1);
        if (p.Shield == Ord(TShieldKind::Shield)) {
            AddHireBonusIcon(n, Ord(TBonusType::SmallShield), THireIconKind::Ability, -1);
        } else if (p.Shield == Ord(TShieldKind::BigShield)) {
            // A unit with the big shield shows the small one too, the big one first.
            AddHireBonusIcon(n, Ord(TBonusType::BigShield), THireIconKind::Ability, -1);
            AddHireBonusIcon(n, Ord(TBonusType::SmallShield), THireIconKind::Ability, -1);
        }
        // A spell code of 0 or less is an empty place in the book. The icon's value is the band
        // slot number here, where the other kinds pass -1.
        for (const auto& place : p.SpellBook)
            if (place[0] > 0)
                AddHireBonusIcon(n, place[0], THireIconKind::Spell, n);
    } else if (mode == 2) {
        TBonusList bonuses;
        BonusSetToList(p.BonusSet, bonuses);
        for (uint8_t b : bonuses) {
            // Only codes 1..104, 106..112 and 167..169 are shown, less bHealthy. Code 105, for
            // example, is left out although the unit has it.
            const bool listed = (b >= 1 && b <= 104) || (b >= 106 && b <= 112) || (b >= 167 && b <= 169);
            if (listed && b != Ord(TBonusType::bHealthy))
                AddHireBonusIcon(n, b, THireIconKind::Bonus, -1);
        }
    }
}

// An active slot yields the unit that would be hired. For an inactive one the plain unit type is
// copied, negative types included, and a type outside the table gives an empty personage. The
// building's hire slots count from 1.
void GetHireSlotUnit(int32_t building, int32_t hireSlot, TPersonage& unit) {
    if (IsBuildingSlotActive(building, hireSlot, false)) {
        CreateHireUnit(building, hireSlot, unit);
        return;
    }
    const int32_t type = BuildingState(building).HireSlots[static_cast<size_t>(hireSlot - 1)].UnitType;
    unit = type >= -UnitTypeMax && type <= UnitTypeMax ? UnitTypes[type] : TPersonage{};
}

// Keeps the number and its label in step: 3 left reads "x3".
void SetHireSlotCount(int32_t n, int32_t unitsLeft) {
    THireUnit* h = HireSlot(n);
    if (h == nullptr)
        return;
    h->UnitsLeft = unitsLeft;
    h->Count->SetText(u"x" + NarrowToWide(std::to_string(unitsLeft)));
}

// Rebuilds the band from the current building. Active hire slots are packed without gaps: if the
// building's slots 1 and 3 are active, they fill band slots 1 and 2, and each band slot keeps the
// building's number in HireSlot. Without armies nothing changes; with an invalid building the band
// is left hidden.
void FillHireSlots() {
    if (Band == nullptr || MapArmies.empty())
        return;
    HideHireSlots();
    const int32_t b = BuildingWin.CurrentBuilding;
    if (b < 1 || b > MapBuildings.Count || static_cast<size_t>(b) >= BuildingStates.size())
        return;
    // A building closed by an event still lists its recruits, but with a count of 0.
    const bool allowed = BuildingState(b).ClosedByEvent == 0;
    int32_t count = 0;
    for (int32_t s = 1; s <= BuildingHireSlots && count < RecruitSlotCount; ++s) {
        if (!IsBuildingSlotActive(b, s, true))
            continue;
        ++count;
        THireUnit& h = *HireSlot(count);
        // Otherwise the icons of the slot's last recruit would stay and the new ones be added
        // behind them.
        ClearHireBonusIcons(count);
        const THireSlot& state = BuildingState(b).HireSlots[static_cast<size_t>(s - 1)];
        h.UnitType = state.UnitType;
        h.Building = b;
        h.HireSlot = s;
        TPersonage recruit{};
        CreateHireUnit(b, s, recruit);
        // Every fill starts the attack row from the axe and tag 0; a weapon bonus replaces them.
        TOneProp& attack = h.Props[1];
        attack.Icon->Tag = 0;
        attack.Icon->Sprite = BonusIcon(Ord(TBonusType::bAxe));
        if (recruit.UnitBonus[2] != 0 && BonusIcon(recruit.UnitBonus[2]) >= 0)
            attack.Icon->Sprite = BonusIcon(recruit.UnitBonus[2]);
        // A weapon kind without a picture of its own still shows the row as an attack: the sword, or the
        // bow for a shooter, as the item hints draw their attack lines.
        if (attack.Icon->Sprite < 0)
            attack.Icon->Sprite =
                SharedPicture(recruit.MainAction == acShoot ? "Common\\Icons\\Weapon_Bow.tga"
                                                            : "Common\\Icons\\Weapon_Sword.tga");
        // In the order of PropIcons. The attack row is one number, the sum of Stat[2], Stat[3] and
        // Stat[4]: 4, 2 and 1 would read 7.
        const int32_t values[6] = {recruit.Stat[0], recruit.Stat[2] + recruit.Stat[3] + recruit.Stat[4],
                                   recruit.Stat[1], recruit.Stat[5],
                                   recruit.Stat[6], recruit.Stat[7]};
        for (size_t i = 0; i < 6; ++i)
            h.Props[i].Value->SetText(NarrowToWide(std::to_string(values[i])));
        h.Price = GetHireCost(b, s, PlayerArmyIndex);
        // Must be cleared before the slot is shown, or a slot that was Random at the last fill
        // would keep its details hidden.
        h.Random = false;
        SetHireSlotVisible(count, true);
        SetHireSlotCount(count, allowed ? state.Available : 0);
        TPersonage preview{};
        GetHireSlotUnit(b, s, preview);
        FillHireSlot(count, preview, 1);
        FillHireSlot(count, preview, 2);
        h.PriceLabel->SetText(NarrowToWide(std::to_string(h.Price)));
        h.Name->SetText(UnitTypeNames.InRange(h.UnitType) ? StripComment(UnitTypeNames[h.UnitType].Name)
                                                          : std::u16string());
        // The portrait is given the address of this member, not of the local recruit, which ends
        // with the loop pass.
        h.Preview = recruit;
        CreateHealthBar(h.Portrait, &h.Preview, b, 0, 0, s);
        const int32_t defined = MapBuildings[b].HireSlotDefs[static_cast<size_t>(s - 1)].UnitType;
        // A sold-out slot defined with a type of 250 or more shows the random picture in place of
        // the last recruit. The visibility is set a second time because the first call ran with
        // Random false and turned the details on.
        if (state.Available <= 0 && defined >= 250) {
            h.Random = true;
            PartyShowTextureOf(h.Portrait.Portrait, Band->RandomPicture, 70, 80);
            SetHireSlotVisible(count, true);
        }
    }
    // LayoutHireSlots takes from this count how many slots to place and how far they scroll.
    BuildingWin.ActiveHireSlots = count;
    if (BuildingWindow != nullptr)
        BuildingWindow->SetVariableInt("Hire.count", count, true);
    ArrangeBuildingWindow();
    Show(Band->Region.get(), true);
    // The area stays enabled to catch the wheel but is not drawn.
    Band->Region->Visible = false;
    UpdateHireAvailability(true);
}

// Places the slots for the scroll position. It serves as the bar's callback and as a plain call;
// only when the bar is the sender is the position read from it, otherwise the stored one is
// written to the bar.
void LayoutHireSlots(TGUI_Object* sender) {
    if (Band == nullptr)
        return;
    if (sender != nullptr && sender == Band->Bar)
        BuildingWin.HireScroll = Band->Bar->Position;
    const int32_t active = BuildingWin.ActiveHireSlots;
    const int32_t step = Value("Hire.Height1") + Value("Hire._interval");
    // The layout shows the bar by this variable whenever the window is arranged again.
    if (BuildingWindow != nullptr)
        BuildingWindow->SetVariableInt("HireScroll.vis", active > 3 ? 1 : 0, true);
    // Three slots fit the band. With that many or fewer, an old scroll position is dropped so that
    // the first slot isn't left out of view.
    if (active <= 3) {
        BuildingWin.HireScroll = 0;
        if (Band->Bar != nullptr)
            Band->Bar->Visible = false;
    } else if (Band->Bar != nullptr) {
        Band->Bar->Visible = true;
        Band->Bar->SetPosition(BuildingWin.HireScroll);
    }
    // HireScroll is a fraction of the hidden height. With 5 slots, a step of 150 and position 0.5,
    // the range is 300 and the scroll 150: slot 1 lands at top + 380 and is hidden, slot 2 at top
    // + 530 is the first one seen.
    const int32_t range = std::max(0, (active - 3) * step);
    const int32_t scroll = std::max(0, static_cast<int32_t>(std::lround(range * BuildingWin.HireScroll)));
    const int32_t x = Value("Hire.X");
    for (int32_t n = 1; n <= active && n <= RecruitSlotCount; ++n) {
        THireUnit& h = *HireSlot(n);
        const int32_t y = OffsetY() + 380 + n * 150 - scroll;
        SetSlotWidgetPos(h.Portrait, x + 24, y + 28);
        // Placing comes before clipping: PlaceHireSlot shows the whole slot again, and
        // ClipHireSlot then hides what lies outside.
        PlaceHireSlot(n, x, y, BuildingWin.CurrentTab == TabHire);
        ClipHireSlot(n, y);
        if (BuildingWindow != nullptr)
            BuildingWindow->SetVariableInt("sh" + std::to_string(n) + "_Pers.Y", y, true);
    }
    // An empty band leaves the tab once per opening. EmptySeen is set before the refresh, so a
    // layout run during it can't start another.
    if (active == 0 && !Band->EmptySeen && BuildingWin.CurrentTab == TabHire) {
        Band->EmptySeen = true;
        RefreshBuildingWindow(TabNone);
        return;
    }
    ArrangeBuildingWindow();
}

// Applies the codes in HireCodes to the visible slots. With keepButtons false a refused recruit
// loses its button, and ButtonShown stays false until SetHireSlotVisible shows the slot again.
// With it true the button stays, with the disabled picture and still enabled.
void ApplyHireButtons(bool keepButtons) {
    for (int32_t n = 1; n <= RecruitSlotCount; ++n) {
        THireUnit* h = HireSlot(n);
        if (h == nullptr || !h->Visible)
            continue;
        const bool keep =
            h->ButtonShown && (BuildingWin.HireCodes[static_cast<size_t>(n)] == HireOk || keepButtons);
        h->ButtonShown = keep;
        Show(h->Button.get(), keep && !h->Random);
        ShowButtonRefused(*h->Button, BuildingWin.HireCodes[static_cast<size_t>(n)] != HireOk);
    }
}

// Paints back to front: the slot picture first, then rows, icons, portrait, price picture, button
// and labels. The widgets have automatic drawing off, so their Visible flags, set by layout and
// clipping, take effect here. The price picture has no such test and appears on a Random slot too.
void DrawHireSlot(int32_t n) {
    THireUnit* h = HireSlot(n);
    if (h == nullptr || !h->Visible || BuildingWindow == nullptr)
        return;
    TGUI_GraphicWindow& w = *BuildingWindow;
    PartyDraw(&w, h->SlotPicture, h->X, h->Y, -1);
    for (TOneProp& p : h->Props) {
        if (p.Icon->Visible)
            PartyDraw(&w, p.Icon->Sprite, p.Icon->X, p.Icon->Y, -1);
        if (p.Value->Visible)
            p.Value->Draw(w.Scene);
    }
    for (int32_t i = 0; i < HireIconsShown; ++i) {
        THireIcon& icon = h->Icons[static_cast<size_t>(i)];
        if (HasSprite(icon) && icon.Icon->Visible)
            PartyDraw(&w, icon.Icon->Sprite, icon.Icon->X, icon.Icon->Y, -1);
    }
    DrawSlotWidget(h->Portrait, 0, 0);
    PartyDraw(&w, h->PricePicture, h->X + 6, h->Y + 95, -1);
    // The caption is drawn only with its button, so a hidden button leaves no loose word behind.
    if (h->ButtonShown && h->Button->Visible) {
        h->Button->Draw(w.Scene);
        h->Caption->Draw(w.Scene);
    }
    if (h->PriceLabel->Visible)
        h->PriceLabel->Draw(w.Scene);
    if (h->Name->Visible)
        h->Name->Draw(w.Scene);
    if (h->Count->Visible)
        h->Count->Draw(w.Scene);
}

void DrawHireSlots() {
    if (Band == nullptr || BuildingWindow == nullptr)
        return;
    TGUI_GraphicWindow& w = *BuildingWindow;
    const int32_t x = Value("Hire.X");
    // Cuts slots that are partly scrolled out at the band's edges. The clip must be popped after
    // the last slot, or it would go on cutting what is drawn next.
    GuiPushClip(w.Render, w.Scene, x, OffsetY() + 530, x + 375, OffsetY() + 974);
    for (int32_t n = 1; n <= RecruitSlotCount; ++n)
        DrawHireSlot(n);
    GuiPopClip(w.Render, w.Scene);
}

// Lets LayoutHireSlots leave an empty hire tab once more. It belongs to each opening of the
// window, because the flag otherwise lasts as long as the band.
void ResetHireBandOpening() {
    if (Band != nullptr)
        Band->EmptySeen = false;
}
