// The companion panel.
#include "game/mapview/companion_panel.h"

#include "game/campaign/campaign_state.h"
#include "game/core/content_keywords.h"
#include "game/core/items.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "gui/gui.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/sprite.h"

#include <algorithm>

// Never destroyed at exit: its widgets free sprites of the renderer, which is gone by then.
TAdditionalPersonage& AdditionalPersonage = *new TAdditionalPersonage();

namespace {

constexpr int32_t HeroArmy = 0;
constexpr uint32_t White = 0xFFFFFFFFu;

// The layout numbers its places from 1, so index 0 with "X" gives "s_Companion1.X".
std::string Place(int32_t i, const char* what) {
    return "s_Companion" + std::to_string(i + 1) + "." + what;
}

// The texture of the item's icon, -1 when it has none.
int32_t IconTexture(int32_t item) {
    if (item < 1 || item > ItemMax || MainRender == nullptr)
        return -1;
    // The icon number is checked against the actual size of ItemIcons too, because the table may
    // hold fewer entries than ItemIconLast allows.
    const int32_t image = Items[item].Image;
    if (image < 1 || image > ItemIconLast || static_cast<size_t>(image) >= ItemIcons.size())
        return -1;
    const T3D_Sprite* icon = MainRender->Sprite_Get(ItemIcons[static_cast<size_t>(image)]);
    return icon != nullptr ? icon->MainTexture : -1;
}

} // namespace

int32_t CompanionNameFont() {
    return UIFonts[17];
}

// Keeps the items of main type NPC in bag order, duplicates included. The result never exceeds
// CompanionPlaceCount, which is what lets ShowCompanions use its positions as indices into the
// panel's arrays.
std::vector<int32_t> HeroCompanionItems() {
    std::vector<int32_t> found;
    if (static_cast<size_t>(HeroArmy) >= MapArmies.size() ||
        static_cast<size_t>(HeroArmy) >= ArmyItems.size())
        return found;
    const TIntArray& bag = ArmyItems[HeroArmy];
    // Bag slots count from 1, so an array of 11 entries has 10 usable ones and a BagCount of 12 is
    // cut to 10. An empty array gives -1 and the loop does not run.
    const int32_t count =
        std::min<int32_t>(MapArmies[HeroArmy].BagCount, static_cast<int32_t>(bag.size()) - 1);
    for (int32_t j = 1; j <= count && static_cast<int32_t>(found.size()) < CompanionPlaceCount; ++j) {
        const int32_t item = bag[static_cast<size_t>(j)];
        if (item >= 1 && item <= ItemMax && Items[item].MainType == Ord(TItemType::NPC))
            found.push_back(item);
    }
    return found;
}

// The spacing comes from the x of the first two frames. With first = 20, second = 120 and shown =
// 2, the step is 100 and the start 23, so the places lie at x 23 and 123, both at y 10; the third
// and later ones keep their default values.
std::array<TCompanionPlace, CompanionPlaceCount> PlaceCompanions(int32_t shown, int32_t first,
                                                                 int32_t second) {
    std::array<TCompanionPlace, CompanionPlaceCount> places{};
    const int32_t step = second - first, x0 = first + 3;
    for (int32_t i = 0; i < CompanionPlaceCount; ++i)
        if (i < shown)
            places[static_cast<size_t>(i)] = {true, step * i + x0, 10};
    return places;
}

// Makes each place's portrait and name list hidden and disabled, parked above the visible area
// until ShowCompanions moves them. The panel owns both through unique_ptr while the window gets
// raw pointers, so they have to leave the window before they are destroyed.
void CreateCompanionPanel(TAdditionalPersonage& panel, TGUI_GraphicWindow* window) {
    panel.Window = window;
    for (int32_t i = 0; i < CompanionPlaceCount; ++i) {
        auto& portrait = panel.Portraits[static_cast<size_t>(i)];
        portrait = std::make_unique<TGUI_Object>(MainRender);
        portrait->Visible = false;
        portrait->Enabled = false;
        portrait->X = 100;
        portrait->Y = -200;
        // The place index, by which ShowCompanionHint finds the name to show.
        portrait->Tag = i;
        portrait->OnEnter = ShowCompanionHint;
        // Without a renderer the place gets -1, which DestroyCompanionPanel takes as no sprite to
        // delete.
        panel.Sprites[static_cast<size_t>(i)] = MainRender != nullptr ? NewShaderSprite() : -1;
        auto& names = panel.Names[static_cast<size_t>(i)];
        names = std::make_unique<TGUI_StringList>(MainRender, CompanionNameRows);
        names->Visible = false;
        names->Enabled = false;
        names->X = portrait->X;
        names->Y = portrait->Y;
        names->RowBlending = TRowBlending::SourceAlpha;
        names->Width = CompanionNameWidth;
        names->SetHeight(80);
        names->Clear();
        if (window != nullptr) {
            window->AddObject(portrait.get(), "Companion" + std::to_string(i), pmByCode);
            window->AddObject(names.get(), "CompanionName" + std::to_string(i), pmByCode);
            window->SendToBack(portrait.get());
        }
    }
}

// Works in three passes: the portraits and names are filled from the hero's bag, the layout's
// frames are set and arranged, then the widgets are moved onto those frames. Without a window it
// ends after the first pass.
void ShowCompanions(TAdditionalPersonage& panel) {
    TGUI_GraphicWindow* w = panel.Window;
    // All portraits are hidden first, so a companion who has left the bag does not stay on show
    // from an earlier call.
    for (auto& portrait : panel.Portraits)
        if (portrait)
            portrait->Visible = false;
    if (w != nullptr)
        w->SetVariableInt("frame.Visible", 0, true);
    const std::vector<int32_t> items = HeroCompanionItems();
    const int32_t font = CompanionNameFont();
    // Stops at the first place without a portrait, so a panel that was never created shows
    // nothing.
    for (size_t n = 0; n < items.size() && panel.Portraits[n]; ++n) {
        TGUI_Object& portrait = *panel.Portraits[n];
        portrait.Visible = true;
        T3D_Sprite* sprite = MainRender != nullptr ? MainRender->Sprite_Get(panel.Sprites[n]) : nullptr;
        const int32_t texture = IconTexture(items[n]);
        if (sprite != nullptr && texture >= 0) {
            sprite->SetTexture(texture, 0);
            sprite->SetState(StateMask{RenderStateField::Filter(0)},
                             StateValue{FieldValue(TTextureFilter::Anisotropic)});
            portrait.Sprite = panel.Sprites[n];
            portrait.Width = static_cast<int32_t>(sprite->Width);
            portrait.Height = static_cast<int32_t>(sprite->Height);
        }
        // The text is also kept in the panel because the hint needs it later, when the mouse
        // enters the portrait.
        panel.NameTexts[n] = StripComment(ItemNames[items[n]].Name);
        panel.Names[n]->Clear();
        panel.Names[n]->AddText(panel.NameTexts[n], font, font, TTextAlign::Centre, White, -1000);
    }
    if (w == nullptr)
        return;
    const auto places = PlaceCompanions(static_cast<int32_t>(items.size()), w->GetValue("s_Companion1.X"),
                                        w->GetValue("s_Companion2.X"));
    // Hidden for as long as the companions are shown; HideCompanions sets it back to 1.
    w->SetVariableInt("b_Companions.Visible", 0, true);
    for (int32_t i = 0; i < CompanionPlaceCount; ++i) {
        const TCompanionPlace& p = places[static_cast<size_t>(i)];
        w->SetVariableInt(Place(i, "Visible"), p.Shown ? 1 : 0, true);
        w->SetVariableInt(Place(i, "X"), p.X, true);
        w->SetVariableInt(Place(i, "Y"), p.Y, true);
    }
    w->Arrange();
    // The widgets were added with pmByCode, so they are positioned here by hand from the same
    // places as the frames.
    for (int32_t i = 0; i < CompanionPlaceCount; ++i) {
        TGUI_Object* portrait = panel.Portraits[static_cast<size_t>(i)].get();
        TGUI_StringList* names = panel.Names[static_cast<size_t>(i)].get();
        if (portrait == nullptr || names == nullptr)
            continue;
        const TCompanionPlace& p = places[static_cast<size_t>(i)];
        portrait->X = p.X;
        portrait->Y = p.Y;
        portrait->Enabled = portrait->Visible;
        names->X = p.X;
        // The name goes directly under the picture: a place at y 10 with a portrait 96 high puts
        // it at y 106. A negative height counts as 0.
        names->Y = p.Y + std::max(portrait->Height, 0);
        names->Visible = names->Enabled = portrait->Visible;
        if (portrait->Visible)
            w->SendToBack(portrait);
    }
}

// Undoes the showing without freeing anything: sprites, texts and widgets stay ready for the next
// ShowCompanions. Each pointer is tested, so a panel that was never created is accepted too.
void HideCompanions(TAdditionalPersonage& panel) {
    TGUI_GraphicWindow* w = panel.Window;
    if (w != nullptr)
        w->SetVariableInt("b_Companions.Visible", 1, true);
    for (int32_t i = 0; i < CompanionPlaceCount; ++i) {
        if (auto& portrait = panel.Portraits[static_cast<size_t>(i)])
            portrait->Visible = portrait->Enabled = false;
        if (auto& names = panel.Names[static_cast<size_t>(i)])
            names->Visible = names->Enabled = false;
        if (w != nullptr)
            w->SetVariableInt(Place(i, "Visible"), 0, true);
    }
    if (w != nullptr)
        w->Arrange();
}

namespace {
constexpr uint32_t CompanionHintColor = 0xC8FFFF78u;
} // namespace

// The name comes from the global AdditionalPersonage, since the callback receives nothing but the
// portrait. The Tag is checked against the place count before it is used as an index.
void ShowCompanionHint(TGUI_Object* portrait) {
    if (portrait == nullptr || portrait->Tag < 0 || portrait->Tag >= CompanionPlaceCount)
        return;
    THint& hint = SharedHint();
    SetHintOwner(hint, HintHideOffOwner, HintShowOnOwner, nullptr, 2, portrait);
    // The hint object is shared and may still hold the lines of another owner, so it is emptied
    // before the name is added.
    ClearHint(hint, 4, 0);
    AddHintLine(hint);
    // The name in the hint font, pale yellow (255, 255, 120) at alpha 200.
    if (TGUI_StringList* list = HintLineText(hint))
        list->AddText(AdditionalPersonage.NameTexts[static_cast<size_t>(portrait->Tag)], HintFont(),
                      HintFont(), TTextAlign::Centre, CompanionHintColor, -1000);
    ShowHint(hint, 0);
}

// Takes the widgets out of the window first, as the window still points to them. Sprites are only
// numbers in the renderer and do not go with the panel, so each is deleted explicitly.
void DestroyCompanionPanel(TAdditionalPersonage& panel) {
    for (int32_t i = 0; i < CompanionPlaceCount; ++i) {
        if (panel.Window != nullptr) {
            if (panel.Portraits[static_cast<size_t>(i)])
                panel.Window->RemoveObject(panel.Portraits[static_cast<size_t>(i)].get());
            if (panel.Names[static_cast<size_t>(i)])
                panel.Window->RemoveObject(panel.Names[static_cast<size_t>(i)].get());
        }
        // Only a row that was made has sprites of its own.
        if (MainRender != nullptr && panel.Portraits[static_cast<size_t>(i)] &&
            panel.Sprites[static_cast<size_t>(i)] >= 0)
            MainRender->Sprite_Delete(panel.Sprites[static_cast<size_t>(i)]);
    }
    // The assignment destroys the widgets and clears the window pointer; a second call then finds
    // no portraits and deletes no sprites.
    panel = TAdditionalPersonage{};
}
