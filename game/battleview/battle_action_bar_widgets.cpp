// The action bar on Battle_Window: the 19 slot buttons with their pictures and hint areas, the slot
// orders they give, and the hints of the slots and of the fast-battle and menu buttons.
#include "game/battleview/battle_action_bar.h"

#include "engine/ini_file.h"
#include "game/battleview/battle_orders.h"
#include "game/battleview/battle_view.h"
#include "game/core/bonus_spells.h"
#include "game/core/game_texts.h"
#include "game/core/items.h"
#include "game/shell/game_start.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "game/shell/shared_resources.h"
#include "gui/gui.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/sprite.h"

#include <algorithm>

// Gives each slot of ActionBar a button, a hint area and four pictures, and passes clicks and
// hover events back to the bar. CreateActionSlots makes the widgets once, and
// UpdateActionSlotWidgets then copies the slots into them after each change of the bar. Pictures
// are either shared sprites used directly or tinted copies that the slot owns and deletes on the
// next update. Clicks and hints are ignored unless the bar still belongs to the unit of
// CurrentAction.
std::array<TActionSlotWidget, ActionSlotCount> ActionSlotWidgets;

namespace {

constexpr int32_t SlotFadeHover = 200;
constexpr int32_t SlotFadePress = 100;
constexpr int32_t SlotFadeRelease = 70;
// An offset of 5 plus a size of 66 ends at 71, which leaves the same 5 pixel margin on the far
// side of the 76 pixel slot.
constexpr int32_t ItemIconOffset = 5;
constexpr int32_t ItemIconSize = 66;

// The spell of a unit's book place 1..7, nullptr when none.
const TSpell* BookSpell(const TPersonage& unit, int32_t place) {
    if (place < 1 || place > 7)
        return nullptr;
    const int32_t spell = unit.SpellBook[place - 1][0];
    return spell > 0 ? Spells.Find(spell) : nullptr;
}

// The item a belt entry 1..BeltCount names (the potion places Item[9], Item[10]); 0 when none.
int32_t BeltItem(const TPersonage& unit, int32_t entry) {
    if (entry < 1 || entry > std::min<int32_t>(unit.BeltCount, 4))
        return 0;
    // The entry holds a potion place, not an item. Place 1 reads element 8 of Item and place 2
    // element 9; a negative value there is returned as 0, so callers have one value for none.
    const int32_t place = unit.Belt[entry - 1];
    if (place < 1 || place > 2)
        return 0;
    return std::max(unit.Item[7 + place], 0);
}

// The bonus record of a kind, nullptr when the kind is not loaded.
const TBonusTTX* BonusOf(uint8_t kind) {
    const TBonusPlace* place = BonusIndex.Find(kind);
    // Kind 0 and group 0 both mean no bonus. The place found for the kind gives the group and
    // level under which the record itself is stored.
    if (kind == 0 || place == nullptr || place->Group == 0)
        return nullptr;
    const TBonusGroup* group = Bonuses.Find(place->Group);
    return group != nullptr ? group->Find(place->Level) : nullptr;
}

// Guards the click and hint handlers against a bar built for another unit than the one now acting.
// The range checks also keep the later BattleState.Unit call within the units present.
bool ShowsBarUnit() {
    return ActionBarSide == CurrentAction.Army && ActionBarUnit == CurrentAction.Unit && ActionBarSide >= 1 &&
           ActionBarSide <= 2 && ActionBarUnit >= 1 &&
           ActionBarUnit <= std::min(BattleState.Army(ActionBarSide).UnitCount, BattleSlotCount);
}

// Yields nullptr without a renderer or for a negative index, so callers can pass -1 for a missing
// picture.
T3D_Sprite* SpriteOf(int32_t index) {
    return MainRender != nullptr && index >= 0 ? MainRender->Sprite_Get(index) : nullptr;
}

// A copy of the source tinted (and, for an item icon, placed and sized); -1 when there is none.
int32_t MadeCopy(TActionSlotWidget& widget, int32_t source, uint32_t tint, bool itemIcon, bool additive) {
    if (SpriteOf(source) == nullptr)
        return -1;
    const int32_t copy = CloneSprite(source);
    T3D_Sprite* sprite = SpriteOf(copy);
    if (sprite == nullptr)
        return -1;
    // Recorded as soon as the copy is known to exist, since DeleteMade finds the sprites to delete
    // only through this list.
    widget.Made.push_back(copy);
    if (itemIcon) {
        sprite->SetSize(0, static_cast<float>(ItemIconSize), static_cast<float>(ItemIconSize));
        sprite->SetPosition(static_cast<float>(ItemIconOffset), static_cast<float>(ItemIconOffset));
        sprite->UpdateSize();
    }
    // White stands for no tint here, so the copy keeps the colour it was cloned with.
    if (tint != 0xFFFFFF)
        sprite->SetColor(tint, -1);
    if (additive)
        GuiSpriteSetBlend(MainRender, copy, GuiBlendAlpha, GuiBlendOne);
    return copy;
}

// Deletes only the copies listed in Made; shared sprites that Sprites also refers to are left
// alone. The indexes go back to -1 so that none names a deleted sprite.
void DeleteMade(TActionSlotWidget& widget) {
    for (int32_t sprite : widget.Made)
        if (SpriteOf(sprite) != nullptr)
            MainRender->Sprite_Delete(sprite);
    widget.Made.clear();
    widget.Sprites = {-1, -1, -1, -1};
}

void MakePictures(TActionSlotWidget& widget, const TActionSlotSources& src) {
    DeleteMade(widget);
    // An item has one icon for all four states. Each state gets its own copy, because tint, size,
    // position and blending are set on the sprite itself.
    if (src.ItemIcon) {
        widget.Sprites[0] = MadeCopy(widget, src.Normal, 0xFFFFFF, true, false);
        widget.Sprites[1] = MadeCopy(widget, src.Normal, ActionSlotPressedTint, true, false);
        widget.Sprites[2] = MadeCopy(widget, src.Normal, ActionSlotHoverTint, true, true);
        widget.Sprites[3] = MadeCopy(widget, src.Normal, ActionSlotDisabledTint, true, false);
        return;
    }
    widget.Sprites[0] = src.Normal;
    widget.Sprites[1] = src.Pressed;
    widget.Sprites[2] = src.Hover;
    // The other three pictures are the shared sprites themselves. Only this one is cloned, because
    // tinting the shared sprite would change it wherever else it is drawn.
    widget.Sprites[3] = MadeCopy(widget, src.DisabledSource, ActionSlotDisabledTint, false, false);
}

// The first hint slot attached to the widget and emptied.
THint& SlotHint(TGUI_Object* owner) {
    THint& hint = SharedHint();
    SetHintOwner(hint, HintHideOffOwner, HintShowOnOwner, nullptr, 1, owner);
    ClearHint(hint, 1, 0);
    return hint;
}

std::u16string HintsText(std::string_view key) {
    std::u16string text;
    // Without the section the text stays empty and the callers carry on with an empty string.
    if (TextsIni.SelectSection("Hints"))
        GetLocalizedText(TextsIni, key, text);
    return text;
}

void ButtonHint(TGUI_Object* button, std::string_view key) {
    THint& hint = SlotHint(button);
    AddHintLine(hint);
    if (TGUI_StringList* list = HintLineText(hint))
        AddHintText(*list, HintsText(key), HintFont());
    ShowHint(hint, 0);
}

} // namespace

TActionSlotSources ActionSlotSourcesOf(const TPersonage& unit, const TActionSlot& slot) {
    TActionSlotSources s;
    // Takes three neighbouring icons in the order normal, hover, pressed. Wait uses entries 0 to 2
    // and retreat 3 to 5; the pressed one also serves as the source of the disabled picture.
    auto wait = [&s](int32_t first) {
        s.Normal = SharedSprites.Abilities[static_cast<size_t>(first)];
        s.Hover = SharedSprites.Abilities[static_cast<size_t>(first + 1)];
        s.Pressed = s.DisabledSource = SharedSprites.Abilities[static_cast<size_t>(first + 2)];
    };
    switch (slot.Kind) {
    case askWait:
        wait(0);
        break;
    case askRetreat:
        wait(3);
        break;
    case askStance: {
        if (slot.Value < 1 || slot.Value > std::min<int32_t>(unit.StanceListCount, 6))
            break;
        const TBonusTTX* bonus = BonusOf(unit.StanceList[slot.Value - 1]);
        if (bonus == nullptr || bonus->SimpleIcon <= 0) {
            wait(0);
            break;
        }
        s.Normal = bonus->SimpleIcon;
        s.Hover = bonus->LightenIcon;
        s.Pressed = s.DisabledSource = bonus->PuttedIcon;
        break;
    }
    case askItem: {
        const TItems* item = Items.Find(BeltItem(unit, slot.Value));
        // The image number is checked against the loaded icons from 1 upwards. Leaving here keeps
        // all sources at -1, for which MadeCopy makes nothing.
        if (item == nullptr || item->Image < 1 || static_cast<size_t>(item->Image) >= ItemIcons.size())
            break;
        s.Normal = s.Pressed = s.Hover = s.DisabledSource = ItemIcons[static_cast<size_t>(item->Image)];
        s.ItemIcon = true;
        break;
    }
    case askAbility: {
        const TSpell* spell = BookSpell(unit, slot.Value);
        if (spell == nullptr)
            break;
        s.Normal = spell->Icon;
        // A spell without its own pressed or hover picture falls back to its normal icon, so the
        // button has an image in each state.
        s.Pressed = s.DisabledSource = spell->PuttedIcon > 0 ? spell->PuttedIcon : spell->Icon;
        s.Hover = spell->LightenIcon > 0 ? spell->LightenIcon : spell->Icon;
        break;
    }
    default:
        break;
    }
    return s;
}

void CreateActionSlots(TGUI_Window* window) {
    for (int32_t i = 0; i < ActionSlotCount; ++i) {
        TActionSlotWidget& w = ActionSlotWidgets[static_cast<size_t>(i)];
        auto* button = new TGUI_Button(MainRender);
        // Slot 0 starts at x = 133 and slot 18 at 133 + 18 * 76 = 1501, so the bar ends at 1577.
        button->X = ActionSlotX0 + ActionSlotSize * i;
        button->Y = 0;
        button->Width = button->Height = ActionSlotSize;
        button->EnterFade = button->LeaveFade = SlotFadeHover;
        button->DownFade = SlotFadePress;
        button->ClickFade = SlotFadeRelease;
        // The tag is how ActionSlotClick and ActionSlotHint find the slot in ActionBar, so it must
        // equal the array index.
        button->Tag = i;
        button->OnClick = ActionSlotClick;
        button->OnEnter = ActionSlotHint;
        button->Visible = button->Enabled = false;
        auto* area = new TGUI_Object(MainRender);
        area->X = button->X;
        area->Y = button->Y;
        area->Width = area->Height = ActionSlotSize;
        area->Tag = i;
        area->OnEnter = ActionSlotHint;
        area->Enabled = false;
        w.Button = button;
        w.HintArea = area;
        // With another kind of window the widgets are still created and kept in ActionSlotWidgets,
        // but no window holds them.
        if (auto* graphic = dynamic_cast<TGUI_GraphicWindow*>(window)) {
            graphic->AddObject(button, "b_ActionSlot" + std::to_string(i), pmByCode);
            graphic->AddObject(area, "o_ActionSlotHint" + std::to_string(i), pmByCode);
        }
    }
}

void FreeActionSlots(TGUI_Window* window) {
    for (TActionSlotWidget& w : ActionSlotWidgets) {
        if (auto* graphic = dynamic_cast<TGUI_GraphicWindow*>(window)) {
            // Taken out before the delete below, so that the window keeps no pointer to a freed
            // object.
            graphic->RemoveObject(w.Button);
            graphic->RemoveObject(w.HintArea);
        }
        DeleteMade(w);
        delete w.Button;
        delete w.HintArea;
        // Back to null pointers, which UpdateActionSlotWidgets and DrawBattleHud test before using
        // a widget.
        w = TActionSlotWidget{};
    }
}

void UpdateActionSlotWidgets() {
    // Guards the BattleState.Unit call below. Unlike ShowsBarUnit it does not ask for the unit of
    // CurrentAction, so a bar can be drawn for a unit that is not acting.
    const bool unitShown =
        ActionBarSide >= 1 && ActionBarSide <= 2 && ActionBarUnit >= 1 &&
        ActionBarUnit <= std::min(BattleState.Army(ActionBarSide).UnitCount, BattleSlotCount);
    for (int32_t i = 0; i < ActionSlotCount; ++i) {
        const TActionSlot& slot = ActionBar[static_cast<size_t>(i)];
        TActionSlotWidget& w = ActionSlotWidgets[static_cast<size_t>(i)];
        if (slot.Kind == askNone || !unitShown)
            DeleteMade(w);
        else
            MakePictures(w, ActionSlotSourcesOf(BattleState.Unit(ActionBarSide, ActionBarUnit), slot));
        if (w.Button != nullptr) {
            TGUI_Button& b = *w.Button;
            b.Visible = slot.Visible && slot.Kind != askNone;
            // The selected ability is disabled although it is selectable, so it cannot be clicked
            // a second time.
            b.Enabled = b.Visible && slot.Selectable != 0 && !slot.Selected;
            b.NormalImage = b.Sprite = w.Sprites[0];
            b.DownImage = w.Sprites[1];
            b.HoverImage = w.Sprites[2];
            // The chosen ability shows its icon in full.
            b.DisabledImage = slot.Selected ? w.Sprites[0] : w.Sprites[3];
            // The running fade is dropped together with the old pictures, whose copies may just
            // have been deleted.
            b.Current = -1;
            b.FadeTime = 0;
        }
        if (w.HintArea != nullptr)
            w.HintArea->Enabled = slot.Kind != askNone && slot.HintArea;
    }
}

void ActionSlotClick(TGUI_Object* button) {
    if (button == nullptr || !ShowsBarUnit())
        return;
    ActionSlotOrder(button->Tag);
    // Runs after a refused order too; the slots are simply shown again as they stand.
    UpdateActionSlotWidgets();
}

void ActionSlotHint(TGUI_Object* widget) {
    if (widget == nullptr || widget->Tag < 0 || widget->Tag >= ActionSlotCount || !ShowsBarUnit())
        return;
    const TActionSlot& slot = ActionBar[static_cast<size_t>(widget->Tag)];
    const TPersonage& unit = BattleState.Unit(ActionBarSide, ActionBarUnit);
    // Claims and empties the shared hint before the slot is examined, so the early returns below
    // leave it blank.
    THint& hint = SlotHint(widget);
    std::u16string text;
    switch (slot.Kind) {
    case askAbility: {
        const TSpell* spell = BookSpell(unit, slot.Value);
        if (spell == nullptr)
            return;
        FormatSpellTextDefault(slot.Value, unit, 0, text);
        AddHintLine(hint);
        ShowBonusHint(text);
        AddHintLine(hint);
        ShowHint(hint, 0);
        AddHintLine(hint);
        // The digits are plain ASCII, so widening them one by one to UTF-16 is enough. A cost of
        // 12 gives the localized label, a space and "12".
        const std::string cost = std::to_string(spell->CostMana);
        if (TGUI_StringList* list = HintLineText(hint))
            AddHintText(*list, HintsText("ManaCost") + u" " + std::u16string(cost.begin(), cost.end()),
                        HintFont());
        ShowHint(hint, 0);
        break;
    }
    case askItem: {
        const int32_t item = BeltItem(unit, slot.Value);
        if (item <= 0)
            return;
        AddHintLine(hint);
        ShowPersonageStatsHint(item);
        ShowHint(hint, 0);
        break;
    }
    case askStance:
        // The stance number comes from the bar, so it is checked against the unit's current list
        // before it is used as an index.
        if (slot.Value < 1 || slot.Value > std::min<int32_t>(unit.StanceListCount, 6))
            return;
        FormatBonusText(unit.StanceList[slot.Value - 1], text);
        ShowTextHint(hint, text, HintFont());
        break;
    case askWait:
        ShowTextHint(hint, HintsText("BattleActions_Wait"), HintFont());
        break;
    case askRetreat:
        ShowTextHint(hint, HintsText("RetreatInBattle"), HintFont());
        break;
    default:
        break;
    }
}

void FastBattleButtonHint(TGUI_Object* button) {
    ButtonHint(button, "Battle_FastBattle");
}

void MenuButtonHint(TGUI_Object* button) {
    ButtonHint(button, "Battle_Menu");
}
