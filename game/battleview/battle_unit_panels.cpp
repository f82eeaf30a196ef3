// The unit panels of the battle screen.
#include "game/battleview/battle_unit_panels.h"

#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/battle/battle_state.h"
#include "game/battleview/battle_action_bar.h"
#include "game/core/bonus_spells.h"
#include "game/core/unit_types.h"
#include "game/party/pers_slot.h"
#include "game/shell/frame_tick.h"
#include "game/shell/shared_resources.h"
#include "gui/gui_drawing.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/sprite.h"

#include <algorithm>
#include <string>

// Shows two units in the upper corners of the battle screen, panel 1 on the left and panel 2 on
// the right. CreateUnitPanels must load the art first; ShowUnitPanel then stores the chosen side
// and slot, prepares portrait and frame, and has UpdatePanelTexts print the numbers, while
// DrawUnitPanels only draws what is stored. The unit is looked up again by side and slot on each
// use, and a panel without a valid unit gets the empty frame. Panel numbers count from 1, the
// array from 0.
std::array<TUnitPanel, 2> UnitPanels;
// Owns the frames and bar pictures. The panels hold copies of these indexes in Frame, HealthLine,
// WoundLine and LostLine, so those must not be deleted through a panel.
TUnitPanelArt UnitPanelArt;

namespace {

constexpr int32_t PanelFontRole = 27;
constexpr int32_t QueueMarkFrames = 2;

// Gives null for a negative index or when there is no renderer, so callers can pass an index that
// was never filled.
T3D_Sprite* SpriteOf(int32_t index) {
    return MainRender != nullptr && index >= 0 ? MainRender->Sprite_Get(index) : nullptr;
}

// Takes the index by reference and sets it to -1 even when nothing was deleted, so a second call
// on the same field does nothing.
void DeleteSprite(int32_t& index) {
    if (SpriteOf(index) != nullptr)
        MainRender->Sprite_Delete(index);
    index = -1;
}

int32_t BattlePicture(std::string_view name) {
    if (MainRender == nullptr)
        return -1;
    return NewImageSprite(InterfacePath + "Windows\\" + std::string(name), 1);
}

// A copy of the picture for the right edge (drawn at x = W - its width).
int32_t RightCopy(int32_t picture) {
    // A picture that failed to load gives -1 instead of a clone of nothing.
    return SpriteOf(picture) != nullptr ? CloneSprite(picture) : -1;
}

int32_t RightX(int32_t sprite) {
    return GuiWidth - GuiSpriteWidth(MainRender, sprite);
}

int32_t PanelFont() {
    return UIFonts[PanelFontRole];
}

// Null for a cleared panel, whose side and slot are 0, and for a slot beyond the army's present
// count.
const TPersonage* PanelUnit(const TUnitPanel& p) {
    if (p.Side < 1 || p.Side > 2 || p.Slot < 1 ||
        p.Slot > std::min(BattleState.Army(p.Side).UnitCount, BattleSlotCount))
        return nullptr;
    return &BattleState.Unit(p.Side, p.Slot);
}

// Decimal digits and the minus sign are ASCII, so widening char by char gives correct UTF-16.
std::u16string Number(int64_t n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

void DrawPanel(int32_t n) {
    const TUnitPanel& p = UnitPanels[static_cast<size_t>(n - 1)];
    const int32_t w = GuiWidth;
    const TPersonage* unit = PanelUnit(p);
    if (unit == nullptr) {
        const int32_t frame = n == 1 ? UnitPanelArt.EmptyLeft : UnitPanelArt.EmptyRight;
        DrawSprite(frame, n == 1 ? 0 : RightX(frame), 0, -1);
        return;
    }
    DrawSprite(p.Frame, n == 1 ? 0 : RightX(p.Frame), 0, -1);
    const T3D_Sprite* portrait = SpriteOf(p.Portrait);
    // Needed for the right panel, where the portrait is placed by its right edge, 6 pixels from
    // the screen's; the fixed width stands in when there is no portrait.
    const int32_t portraitWidth =
        portrait != nullptr ? static_cast<int32_t>(portrait->Width) : PanelPortraitWidth;
    DrawSprite(p.Portrait, n == 1 ? 6 : w - portraitWidth - 6, 6, -1);
    if (n == 1) {
        DrawSprite(p.AttackIcon, 62, 146, -1);
        DrawSprite(p.HealthIcon, 4, 146, -1);
        DrawHealthBar(2, *unit, p.HealthLine, p.WoundLine, p.LostLine, 6, 182, 255, -1, -1);
        DrawSprite(p.HealthText, 38, 151, -1);
        DrawSprite(p.AttackText, 98, 151, -1);
    } else {
        DrawSprite(p.AttackIcon, w - 70, 146, -1);
        DrawSprite(p.HealthIcon, w - 128, 146, -1);
        DrawHealthBar(2, *unit, p.HealthLine, p.WoundLine, p.LostLine, w - 126, 182, 255, -1, -1);
        DrawSprite(p.HealthText, w - 94, 151, -1);
        DrawSprite(p.AttackText, w - 34, 151, -1);
    }
}

} // namespace

// Goes from the kind to its group and level through BonusIndex, then through Bonuses to the bonus
// record and its WindowIcon. A gap anywhere on the way leaves -1.
int32_t PanelAttackIcon(uint8_t attackKind, uint8_t weaponKind) {
    const TBonusPlace* place = BonusIndex.Find(weaponKind);
    int32_t icon = -1;
    if (weaponKind != Ord(TBonusType::NoBonus) && place != nullptr && place->Group != 0)
        if (const TBonusGroup* group = Bonuses.Find(place->Group))
            if (const TBonusTTX* bonus = group->Find(place->Level))
                icon = bonus->WindowIcon;
    // An ability returns the icon as found, even -1; other attacks fall back to NoIcon.
    if (attackKind == acAbilityCell)
        return icon;
    return weaponKind != Ord(TBonusType::NoBonus) && icon >= 0 ? icon : SharedSprites.NoIcon;
}

void CreateUnitPanels() {
    if (MainRender == nullptr)
        return;
    TUnitPanelArt& art = UnitPanelArt;
    const char* frames[2] = {"Battle\\slot_unit_large_01.DDS", "Battle\\slot_unit_large_02.DDS"};
    for (size_t i = 0; i < 2; ++i) {
        art.FrameLeft[i] = BattlePicture(frames[i]);
        art.FrameRight[i] = RightCopy(art.FrameLeft[i]);
    }
    // Both empty frames are clones of the first frame, separate sprites that FreeUnitPanels can
    // delete one by one.
    art.EmptyLeft = CloneSprite(art.FrameLeft[0]);
    art.EmptyRight = CloneSprite(art.FrameLeft[0]);
    art.HealthGreen = BattlePicture("Battle\\HealthLine_Big_Green.tga");
    art.HealthGray = BattlePicture("Battle\\HealthLine_Big_Gray.tga");
    art.HealthRed = BattlePicture("Battle\\HealthLine_Big_Red.tga");
    art.SlotItem = BattlePicture("Battle\\Slot_Item.DDS");
    // An icon found here is shared with SharedSprites, so deleting it along with the panel art
    // would take it from its other users. A picture is loaded only if none is found.
    for (size_t i = 0; i < SharedIconNames.size(); ++i)
        if (std::string_view(SharedIconNames[i]) == "Charact_Health")
            art.HealthIcon = SharedSprites.Icons[i];
    if (art.HealthIcon < 0)
        art.HealthIcon = BattlePicture("Common\\Icons\\Charact_Health.tga");
    for (TUnitPanel& p : UnitPanels) {
        // Created once without text; UpdatePanelTexts prints into the same two sprites each time.
        p.HealthText = GuiSpriteAdd(MainRender);
        p.AttackText = GuiSpriteAdd(MainRender);
        p.HealthLine = art.HealthGreen;
        p.WoundLine = art.HealthRed;
        p.LostLine = art.HealthGray;
    }
    // The turn queue's side frames and marks (the marks drawn additively).
    PersSlotBattleArt.SideFrame1 = BattlePicture("Siege\\slot_army_assault_01.DDS");
    PersSlotBattleArt.SideFrame2 = BattlePicture("Siege\\slot_army_assault_02.DDS");
    const uint32_t markColours[QueueMarkFrames] = {0x00FF00, 0xFF0000};
    int32_t* marks[QueueMarkFrames] = {&PersSlotBattleArt.Mark1, &PersSlotBattleArt.Mark2};
    for (int32_t i = 0; i < QueueMarkFrames; ++i) {
        *marks[i] = BattlePicture("Battle\\slot_army_ini_selection.DDS");
        // Both marks load the same picture, but as two sprites, because the colour is set per
        // sprite.
        if (T3D_Sprite* s = SpriteOf(*marks[i]))
            s->SetColor(markColours[i], -1);
        if (*marks[i] >= 0)
            GuiSpriteSetBlend(MainRender, *marks[i], GuiBlendAlpha, GuiBlendOne);
    }
}

// Needs the renderer still alive: without it the indexes are forgotten and no sprite is deleted.
// Only the portrait and texts are deleted through the panels; the frames and bars are deleted
// once, through the art. The side frames and marks of PersSlotBattleArt, made by CreateUnitPanels,
// go here too.
void FreeUnitPanels() {
    for (TUnitPanel& p : UnitPanels) {
        DeleteSprite(p.Portrait);
        DeleteSprite(p.HealthText);
        DeleteSprite(p.AttackText);
        p = TUnitPanel{};
    }
    TUnitPanelArt& art = UnitPanelArt;
    for (size_t i = 0; i < 2; ++i) {
        DeleteSprite(art.FrameLeft[i]);
        DeleteSprite(art.FrameRight[i]);
    }
    for (int32_t* s : {&art.EmptyLeft, &art.EmptyRight, &art.HealthGreen, &art.HealthGray, &art.HealthRed,
                       &art.SlotItem, &PersSlotBattleArt.SideFrame1, &PersSlotBattleArt.SideFrame2,
                       &PersSlotBattleArt.Mark1, &PersSlotBattleArt.Mark2})
        DeleteSprite(*s);
    art = TUnitPanelArt{};
}

void ShowUnitPanel(int32_t panel, int32_t side, int32_t slot, bool forced) {
    if (panel < 1 || panel > 2)
        return;
    TUnitPanel& p = UnitPanels[static_cast<size_t>(panel - 1)];
    // A side or slot of -1 empties the panel, while 0 below leaves it as it is. This test comes
    // first, so a panel can still be emptied after the battle is over.
    if (side == -1 || slot == -1) {
        // Only the choice is dropped; the portrait sprite stays until the next unit is shown or
        // the panels are freed.
        p.Side = p.Slot = 0;
        return;
    }
    if (BattleState.BattleOver != 0 || side == 0 || slot == 0)
        return;
    if (side < 1 || side > 2 || slot < 1 ||
        slot > std::min(BattleState.Army(side).UnitCount, BattleSlotCount))
        return;
    // Avoids cloning the portrait again for the unit already shown; forced rebuilds it all the
    // same.
    if (p.Side == side && p.Slot == slot && !forced)
        return;
    p.Side = side;
    p.Slot = slot;
    const TPersonage& unit = BattleState.Unit(side, slot);
    // The old clone belongs to this panel and must go before the index is overwritten. It also
    // leaves -1 when the new unit's type has no portrait.
    DeleteSprite(p.Portrait);
    // Cloned because the resizing and mirroring below would otherwise change the picture held by
    // the unit type.
    if (const TPersonage* type = UnitTypes.Find(unit.Index); type != nullptr && SpriteOf(type->Portrait[2]))
        p.Portrait = CloneSprite(type->Portrait[2]);
    if (T3D_Sprite* portrait = SpriteOf(p.Portrait)) {
        portrait->SetSize(0, static_cast<float>(PanelPortraitWidth), static_cast<float>(PanelPortraitHeight));
        portrait->SetPosition(0.0f, 0.0f);
        if (panel == 2)
            portrait->Mirror(true, false);
        portrait->UpdateSize();
    }
    // The unit's side picks the frame and the panel picks the copy: a unit of side 2 in panel 1
    // gets FrameLeft[1].
    const size_t frame = side == 1 ? 0 : 1;
    p.Frame = panel == 1 ? UnitPanelArt.FrameLeft[frame] : UnitPanelArt.FrameRight[frame];
    UpdatePanelTexts(panel);
    // The action bar follows the left panel only.
    if (panel == 1)
        ShowActionBar(side, slot);
}

// Reads the unit's present values, so it can be called alone after a change of health, mana or
// action, without rebuilding the portrait.
void UpdatePanelTexts(int32_t panel) {
    if (panel < 1 || panel > 2)
        return;
    TUnitPanel& p = UnitPanels[static_cast<size_t>(panel - 1)];
    const TPersonage* unit = PanelUnit(p);
    if (unit == nullptr)
        return;
    GuiPrint(MainRender, PanelFont(), Number(unit->CurHits), p.HealthText, -1000, PanelTextColor);
    p.AttackIcon = -1;
    p.HealthIcon = UnitPanelArt.HealthIcon;
    const uint8_t weapon = unit->UnitBonus[2];
    // For an ability the number beside the icon is the mana left, not an attack value.
    if (unit->MainAction == acAbilityCell) {
        GuiPrint(MainRender, PanelFont(), Number(unit->CurMana), p.AttackText, -1000, PanelTextColor);
        p.AttackIcon = PanelAttackIcon(unit->MainAction, weapon);
        return;
    }
    // Black as the health beside it: the light panel under both numbers left the label colour unreadable.
    if (unit->MainAction == acMelee)
        DrawStackCount(PanelFont(), unit->Stat[2], weapon, 32, p.AttackText, PanelTextColor);
    else if (unit->MainAction == acShoot)
        DrawStackCount(PanelFont(), unit->Stat[3], weapon, 32, p.AttackText, PanelTextColor);
    else
        GuiSpriteClear(MainRender, p.AttackText);
    // Set for every remaining action, so one that is neither melee nor shooting has an icon but no
    // number.
    p.AttackIcon = PanelAttackIcon(unit->MainAction, weapon);
}

// Drops the choices and the action bar together, since ShowUnitPanel fills the bar from panel 1.
// The sprites and art stay loaded for further use.
void ClearUnitPanels() {
    for (TUnitPanel& p : UnitPanels)
        p.Side = p.Slot = 0;
    ActionBar = {};
    ActionBarSide = ActionBarUnit = 0;
}

void DrawUnitPanels() {
    DrawPanel(1);
    DrawPanel(2);
}

// Forgets the indexes without deleting any sprite, so FreeUnitPanels has to run first if the
// renderer still holds them.
void ResetUnitPanels() {
    UnitPanels = {};
    UnitPanelArt = TUnitPanelArt{};
}
