// The personage info panel and the signs panel.
#include "game/party/pers_info_panel.h"

#include "engine/render_settings.h"
#include "engine/text.h"
#include "game/battleview/battle_view.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_keywords.h"
#include "game/core/game_texts.h"
#include "game/core/personage.h"
#include "game/core/unit_rules.h"
#include "game/menus/hero_selection.h"
#include "game/party/party_widgets.h"
#include "game/party/pers_slot.h"
#include "game/party/tent_window.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "game/shell/screen_utils.h"
#include "gui/gui_drawing.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_label.h"
#include "gui/gui_object.h"
#include "gui/gui_string_list.h"
#include "gui/gui_window.h"
#include "render/render_glue.h"

#include <algorithm>
#include <vector>

namespace {

// The battle window is active or covered: a caster's attack shows its mana with its spell power.
bool BattleWindowShown() {
    return Battle_Window != nullptr &&
           (Battle_Window->State == GUI_STATE_ACTIVE || Battle_Window->State == GUI_STATE_COVERED);
}

constexpr int32_t SignTagBase = 0x300000;
// A sign's tag is SignTagBase + panel index * 64 + entry index, with the effects numbered after
// the signs. SignCount + SignEffectCount must therefore not exceed 64, or the tags of neighbouring
// panels would overlap.
constexpr int32_t SignTagStride = 64;
// Never freed: panels of the pop-ups outlive the module's statics.
std::vector<TSignsPanel*>& signPanels = *new std::vector<TSignsPanel*>;

// The shared label colour (ARGB).
constexpr uint32_t LabelColor = 0xC8FFE997u;

// The font helpers read UIFonts at each call instead of keeping a copy, so a changed font table
// takes effect at the next print.
int32_t NameFont() {
    return UIFonts[31];
}
int32_t SmallNameFont() {
    return UIFonts[27];
}
int32_t InterfaceFont() {
    return UIFonts[27];
}
int32_t ParameterFont() {
    return UIFonts[27];
}
int32_t SignFont() {
    return UIFonts[25];
}

// A panel without a window falls back to the main renderer, so it can still be created and filled.
T3D_Render* RenderOf(const TGUI_GraphicWindow* window) {
    return window != nullptr ? window->Render : MainRender;
}

std::u16string Number(int64_t value) {
    return NarrowToWide(std::to_string(value));
}

// Text places of TPersInfoPanel::TextX.
constexpr size_t TextExperience = 0, TextLevel = 1, TextCaption = 2, TextParameters = 3;

// Prints the text into the sprite and returns its measured width, cut to whole pixels. Callers
// store it in TextWidth, which the placing functions need later.
int32_t Print(const TPersInfoPanel& panel, int32_t sprite, int32_t font, const std::u16string& text) {
    T3D_Render* render = RenderOf(panel.Owner);
    GuiPrint(render, font, text, sprite, -1000, 0);
    float width = 0, height = 0;
    GuiTextSize(render, font, text, -1000, true, width, height);
    return static_cast<int32_t>(width);
}

// TextWidth must already be filled. The half is an integer division: a text 45 wide centred at 100
// starts at 100 - 22 = 78.
void PlaceText(TPersInfoPanel& panel, size_t index, int32_t centreX, int32_t y) {
    panel.TextX[index] = centreX - panel.TextWidth[index] / 2;
    panel.TextY[index] = y;
}

// Two texts of one line, left before right: when their places let them overlap (texts wider than the
// places were made for), the right one moves on past the left one, with a gap between them. The left one
// keeps its place: moved left it would leave the panel at its window's edge.
void KeepApart(TPersInfoPanel& panel, size_t left, size_t right) {
    constexpr int32_t Gap = 12;
    // Example: left text at 100 with width 80, right text at 185: 100 + 80 + 12 - 185 = 7, so the
    // right one moves to 192. A result of 0 or less means the gap is already there.
    const int32_t overlap = panel.TextX[left] + panel.TextWidth[left] + Gap - panel.TextX[right];
    if (overlap > 0)
        panel.TextX[right] += overlap;
}

// The level and experience texts of the panel beside a window's edge, as one pair: texts wider than their
// places were made for would start left of the window and reach into the name's second row. The pair moves
// right as one until it starts inside the window, and down below the name's rows when they reach its line;
// texts that fit keep their places.
void KeepPairClear(TPersInfoPanel& panel, const TGUI_StringList& name) {
    constexpr int32_t Margin = 20, Gap = 2;
    const int32_t windowLeft = panel.Owner != nullptr ? panel.Owner->GetValue("Window.X") : 0;
    // The leftmost of the two texts decides. With the window at 0, the level at -5 and the
    // experience at 40, the shift is 25 and they land at 20 and 65, their distance unchanged.
    const int32_t shift = windowLeft + Margin - std::min(panel.TextX[TextLevel], panel.TextX[TextExperience]);
    if (shift > 0) {
        panel.TextX[TextLevel] += shift;
        panel.TextX[TextExperience] += shift;
    }
    // An empty list has no rows to avoid, so the pair keeps its line.
    if (name.Count == 0)
        return;
    const int32_t nameBottom = name.Y + name.VMargin + name.ContentHeight() + Gap;
    // Testing the level's line is enough, because the caller puts both texts on the same one.
    if (panel.TextY[TextLevel] < nameBottom) {
        panel.TextY[TextLevel] = nameBottom;
        panel.TextY[TextExperience] = nameBottom;
    }
}

// The order is that of the panel's places: three of the left column from top to bottom, then three
// of the right. The empty path is the attack place, whose picture depends on the weapon and is set
// in FillPersInfoPanel.
constexpr std::string_view RegionIcons[6] = {
    "Common\\Icons\\Charact_Health.tga",       "",
    "Common\\Icons\\Charact_Initiative.tga",   "Common\\Icons\\Charact_MeleeArmor.tga",
    "Common\\Icons\\Charact_DistantArmor.tga", "Common\\Icons\\Charact_Willpower.tga"};
// Tags of the places, in the same order as the icons. ShowPersInfoStatHint turns a negative code
// into the key index -code - 1, so the last two run -5, -4 to match the key order there. The
// attack's 0 is replaced by the weapon's bonus code when there is one with a picture.
constexpr int32_t RegionCodes[6] = {-1, 0, -2, -3, -5, -4};

// The range test guards the narrowing to uint8_t: 256 would otherwise wrap to 0. A result of -1
// makes AddSign skip the bonus.
int32_t BonusPicture(int32_t kind) {
    if (kind <= 0 || kind > 255)
        return -1;
    TBonusTTX record;
    GetBonusTTX(static_cast<uint8_t>(kind), record);
    return record.WindowIcon > 0 ? record.WindowIcon : -1;
}

// Spell codes start at 1 and SpellMax itself is valid; any other code gives nullptr, which the
// callers treat as no picture or an empty name.
const TSpell* SpellOf(int32_t code) {
    return code >= 1 && code <= SpellMax ? &Spells[code] : nullptr;
}

int32_t SpellPicture(int32_t code) {
    const TSpell* spell = SpellOf(code);
    return spell != nullptr && spell->WindowIcon > 0 ? spell->WindowIcon : -1;
}

// FillSignsPanel uses this letter to separate effects from traits. Kinds outside the keyword
// table, and empty keywords, count as not starting with it.
bool KeywordStartsWithE(int32_t kind) {
    if (kind < 0 || static_cast<size_t>(kind) >= BonusKeywords.size())
        return false;
    const std::string_view keyword = BonusKeywords[static_cast<size_t>(kind)];
    return !keyword.empty() && (keyword[0] == 'e' || keyword[0] == 'E');
}

// Keeps these kinds out of the trait and effect signs only; the ability signs and the weapon signs
// don't ask it. The range 114..166 covers the codes that ShowPersInfoStatHint heads with Attack or
// Spell.
bool HiddenBonus(int32_t kind) {
    return kind == Ord(TBonusType::bHealthy) || (kind >= 114 && kind <= 166);
}

// The record's Active flag decides between an ability sign, shown in each mode, and a trait sign,
// which needs mode 2 or more.
bool ShownAsSign(int32_t kind) {
    TBonusTTX record;
    GetBonusTTX(static_cast<uint8_t>(kind), record);
    return record.Active;
}

// The list layout starts a new block whenever this number changes from one sign to the next.
// Abilities and spells share a number, so they run on in one block.
int32_t SignGroup(TSignKind kind) {
    switch (kind) {
    case TSignKind::Equipment:
        return 0;
    case TSignKind::Ability:
    case TSignKind::Spell:
        return 1;
    case TSignKind::Trait:
        return 2;
    default:
        return 3;
    }
}

// Spell and bonus codes are separate number ranges, so the kind must be looked at before the code
// means anything.
std::u16string SignName(const TSignEntry& entry) {
    if (IsSpellSign(entry.Kind)) {
        const TSpell* spell = SpellOf(entry.Code);
        return spell != nullptr ? spell->Name : std::u16string();
    }
    TBonusTTX record;
    if (entry.Code > 0 && entry.Code <= 255)
        GetBonusTTX(static_cast<uint8_t>(entry.Code), record);
    return record.Name;
}

void ClearEntry(TSignEntry& entry, TGUI_Label* label) {
    entry.Kind = TSignKind::None;
    entry.Code = -1;
    entry.Extra = -1;
    // The pointer is dropped so that a hint can't read a personage from an earlier fill.
    entry.Personage = nullptr;
    if (entry.Region) {
        // ShowSignsPanel decides by Sprite alone whether a place is in use, so -1 is what keeps a
        // cleared entry hidden.
        entry.Region->Sprite = -1;
        entry.Region->Visible = false;
        entry.Region->Enabled = false;
    }
    if (label != nullptr) {
        label->Visible = false;
        label->Enabled = false;
    }
}

// Undoes the tag formula. An offset of 133 gives panel 133 / 64 = 2 and entry 133 % 64 = 5.
// Negative offsets, slots of destroyed panels and unused numbers of a panel's range give nullptr.
TSignEntry* EntryOfTag(int32_t tag) {
    const int64_t offset = static_cast<int64_t>(tag) - SignTagBase;
    if (offset < 0)
        return nullptr;
    const size_t panel = static_cast<size_t>(offset / SignTagStride);
    const int32_t index = static_cast<int32_t>(offset % SignTagStride);
    if (panel >= signPanels.size() || signPanels[panel] == nullptr)
        return nullptr;
    TSignsPanel& p = *signPanels[panel];
    if (index < SignCount)
        return &p.Signs[static_cast<size_t>(index)];
    if (index < SignCount + SignEffectCount)
        return &p.Effects[static_cast<size_t>(index - SignCount)];
    return nullptr;
}

void PlaceEntry(TSignEntry& entry, TGUI_Label* label, int32_t x, int32_t y, bool listLayout,
                TGUI_GraphicWindow* owner) {
    entry.Region->X = x;
    entry.Region->Y = y;
    if (label == nullptr)
        return;
    // Only the list layout has room for names beside the signs. In the grid the label is parked
    // outside the screen, because ShowSignsPanel makes it visible either way.
    if (listLayout) {
        label->X = x + 34;
        label->Y = y + 10;
    } else {
        label->X = -500;
        label->Y = -50;
    }
    const std::u16string name = SignName(entry);
    label->SetText(name);
    if (name.size() > 20)
        label->SetSize(-1);
    if (owner != nullptr)
        owner->SendToBack(label);
}

// The caller owns the label and the window gets only a raw pointer to it. It starts hidden, until
// ShowSignsPanel finds a picture in its entry.
std::unique_ptr<TGUI_Label> NewSignLabel(TGUI_GraphicWindow* owner, const std::string& name) {
    auto label = std::make_unique<TGUI_Label>(RenderOf(owner));
    label->SetFont(SignFont());
    label->SetColor(LabelColor);
    label->Width = 150;
    label->Height = 30;
    // The name starts beside its sign: centred on that point it would run under the sign's picture.
    label->Align = TTextAlign::Left;
    label->Visible = false;
    label->Enabled = false;
    if (owner != nullptr)
        owner->AddObject(label.get(), name, 3);
    return label;
}

// The tag is fixed here for the region's whole life; later fills change the entry behind it, and
// ShowSignHint finds that entry again through the tag.
void NewSignRegion(TSignEntry& entry, TGUI_GraphicWindow* owner, const std::string& name, int32_t tag) {
    entry.Region = std::make_unique<TGUI_Object>(RenderOf(owner));
    entry.Region->Visible = false;
    entry.Region->Enabled = false;
    entry.Region->OnEnter = ShowSignHint;
    entry.Region->Tag = tag;
    entry.Code = -1;
    entry.Extra = -1;
    entry.Kind = TSignKind::None;
    if (owner != nullptr)
        owner->AddObject(entry.Region.get(), name, 3);
}

void OneLineHint(THint& hint, std::u16string_view text) {
    AddHintLine(hint);
    if (TGUI_StringList* list = HintLineText(hint))
        AddHintText(*list, text, HintFont());
}

} // namespace

// ---- Info panel ----

TPersInfoPanel::TPersInfoPanel() = default;
TPersInfoPanel::~TPersInfoPanel() = default;

// Indices 1 to 6 show the player's chosen hero name, any other non-zero index, negative ones too,
// shows the personage's own text, and 0 gives an empty name.
std::u16string PersInfoName(const TPersonage& personage) {
    if (personage.Index >= 1 && personage.Index <= 6)
        return HeroName;
    if (personage.Index != 0)
        return StripComment(GetPersItemsText(personage));
    return {};
}

// Must run before the other panel functions, which use the name list, regions and sprites made
// here without testing them. The panel owns the objects; the window holds plain pointers.
void CreatePersInfoPanel(TPersInfoPanel& panel, TGUI_GraphicWindow* ownerWindow) {
    panel.Owner = ownerWindow;
    T3D_Render* render = RenderOf(ownerWindow);
    panel.NameList = std::make_unique<TGUI_StringList>(render, 4);
    panel.NameList->Width = 340;
    panel.NameList->SetHeight(54);
    panel.NameList->Visible = false;
    if (ownerWindow != nullptr)
        ownerWindow->AddObject(panel.NameList.get(), "pi_SL_PersonageName", 3);
    panel.ShowParameters = 0;
    panel.X = panel.Y = 0;
    panel.ExperienceText = GuiSpriteAdd(render);
    panel.LevelText = GuiSpriteAdd(render);
    for (int32_t& text : panel.ParameterTexts)
        text = GuiSpriteAdd(render);
    panel.SkillsCaption = GuiSpriteAdd(render);
    for (size_t i = 0; i < panel.Regions.size(); ++i) {
        auto region = std::make_unique<TGUI_Object>(render);
        // The regions stay hidden and disabled until ShowPersInfoPanel has given them their
        // places.
        region->Visible = false;
        region->Enabled = false;
        region->OnEnter = ShowPersInfoStatHint;
        region->Tag = RegionCodes[i];
        region->Width = 32;
        region->Height = 32;
        if (ownerWindow != nullptr)
            ownerWindow->AddObject(region.get(), "pi_Object", 3);
        panel.Regions[i] = std::move(region);
    }
    // The caption doesn't depend on the personage, so it is printed and measured once here, unlike
    // the texts of FillPersInfoPanel.
    panel.TextWidth[TextCaption] =
        Print(panel, panel.SkillsCaption, InterfaceFont(), PartyText("Tent_Skills"));
    panel.Centred = 0;
}

// Prints all texts and records their widths but places nothing. ShowPersInfoPanel must follow,
// because new widths make the old centred positions wrong.
void FillPersInfoPanel(TPersInfoPanel& panel, const TPersonage& p) {
    panel.HorseFlag = p.Horse;
    const std::u16string name = PersInfoName(p);
    TGUI_StringList& list = *panel.NameList;
    list.Clear();
    list.Add_Item(name, NameFont(), NameFont(), TTextAlign::Centre, true, 0, -1000);
    const std::u16string second = GetPersItemsTextShort(p);
    // The second row appears only when it adds something: a short text equal to the name would
    // just repeat it in brackets.
    if (!second.empty() && second != name)
        list.Add_Item(u"(" + second + u")", SmallNameFont(), SmallNameFont(), TTextAlign::Centre, true,
                      0xD9FFFFFFu, -1000);
    // Centres the rows vertically: with a height of 54 and content of 30 the margin is 12. Content
    // taller than the list gets 0 instead of a negative margin.
    list.VMargin = std::max(0, (list.Height - list.ContentHeight()) / 2);

    for (size_t i = 0; i < panel.Regions.size(); ++i) {
        // The tags are set again at each fill because the attack place may still carry the weapon
        // code of the previous personage.
        panel.Regions[i]->Tag = RegionCodes[i];
        if (i != InfoAttack)
            panel.Regions[i]->Sprite = SharedPicture(RegionIcons[i]);
    }
    panel.TextWidth[TextExperience] =
        Print(panel, panel.ExperienceText, InterfaceFont(),
              PartyText("UnitExpirience") + u" " + Number(p.Experience) + u"/" + Number(p.NextLevelExp));
    // CurLevel counts from 0, so 1 is added for the player.
    panel.TextWidth[TextLevel] = Print(panel, panel.LevelText, InterfaceFont(),
                                       PartyText("UnitLevel") + u" " + Number(p.CurLevel + 1));
    // The order must match RegionIcons and the places laid out in ShowPersInfoPanel. The attack
    // stays empty here since the switch below prints it.
    const std::u16string values[6] = {Number(p.CurHits) + u"/" + Number(p.Stat[0]),
                                      u"",
                                      Number(p.Stat[1]),
                                      Number(p.Stat[5]),
                                      Number(p.Stat[6]),
                                      Number(p.Stat[7])};
    for (size_t i = 0; i < 6; ++i)
        if (i != InfoAttack)
            panel.TextWidth[TextParameters + i] =
                Print(panel, panel.ParameterTexts[i], ParameterFont(), values[i]);

    // Stays 0 when the main action is none of the three below, which leads to the NoIcon picture
    // and tag 0 at the end.
    uint8_t weapon = 0;
    std::u16string attack;
    const int32_t attackSprite = panel.ParameterTexts[InfoAttack];
    switch (p.MainAction) {
    case acAbilityCell: {
        const bool battle = BattleWindowShown();
        // In battle a caster with 12 mana and a spell power of 30 reads "12/30"; outside it just
        // "30".
        attack = battle ? Number(p.CurMana) + u"/" + Number(p.Stat[4]) : Number(p.Stat[4]);
        GuiPrint(RenderOf(panel.Owner), ParameterFont(), attack, attackSprite, -1000, 0);
        weapon = p.UnitBonus[2];
        break;
    }
    case acMelee:
        weapon = p.UnitBonus[2];
        // DrawStackCount puts the text into the attack sprite, and the string it returns is kept
        // for the measuring below.
        attack = DrawStackCount(ParameterFont(), p.Stat[2], weapon, -1, attackSprite);
        break;
    case acShoot:
        weapon = p.UnitBonus[2];
        attack = DrawStackCount(ParameterFont(), p.Stat[3], weapon, -1, attackSprite);
        break;
    default:
        GuiPrint(RenderOf(panel.Owner), ParameterFont(), u"", attackSprite, -1000, 0);
        break;
    }
    float width = 0, height = 0;
    // The attack doesn't go through Print, so its width has to be measured separately for
    // PlaceText.
    GuiTextSize(RenderOf(panel.Owner), ParameterFont(), attack, -1000, true, width, height);
    panel.TextWidth[TextParameters + InfoAttack] = static_cast<int32_t>(width);
    const int32_t picture = BonusPicture(weapon);
    TGUI_Object& region = *panel.Regions[InfoAttack];
    region.Sprite = picture > 0 ? picture : SharedPicture("Common\\Icons\\NoIcon.tga");
    // A positive tag makes the hint describe the weapon's bonus. Without a picture the tag is 0,
    // which gives an empty hint line, so icon and hint always agree.
    region.Tag = picture > 0 ? weapon : 0;
}

// Call it after FillPersInfoPanel: it centres the texts by the stored widths and reads the name
// list's content height. The two modes differ in the offsets from x and y and in where the name
// and the level line go.
void ShowPersInfoPanel(TPersInfoPanel& panel, int32_t x, int32_t y, bool centred) {
    TGUI_StringList& list = *panel.NameList;
    list.Visible = true;
    if (PartyTentOnTop() && panel.Owner != nullptr)
        panel.Owner->Arrange();
    panel.X = x;
    panel.Y = y;
    panel.Centred = centred ? 1 : 0;
    const bool upgrade = PartyTentOnTop() && Tent.UpgradePage;
    int32_t columns[2], rows[3];
    bool regionsShown = true;
    if (centred) {
        // On the tent's upgrade page a centred panel keeps only the name, level and experience;
        // the parameter texts and their regions are switched off together.
        panel.ShowParameters = upgrade ? 0 : 1;
        list.X = (GuiWidth - list.Width) / 2;
        list.Y = (panel.Owner != nullptr ? panel.Owner->GetValue("s_PersonageName.Y") : 0) + 15;
        regionsShown = !upgrade;
        columns[0] = 131;
        columns[1] = 248;
        rows[0] = 110;
        rows[1] = 152;
        rows[2] = 194;
        // DrawPersInfoPanel skips the caption of a centred panel; the position outside the screen
        // only keeps stale coordinates from staying behind.
        panel.TextX[TextCaption] = -50;
        panel.TextY[TextCaption] = -50;
        const int32_t top = list.Y + 50;
        // Experience goes 30 right of the centre and the level 70 left of it. With GuiWidth 1024
        // and widths of 100 and 80, they start at 492 and 402. The level ends at 482, so with the
        // gap of 12 KeepApart moves the experience on to 494.
        panel.TextX[TextExperience] =
            static_cast<int32_t>(RoundHalfEven((GuiWidth - panel.TextWidth[TextExperience]) / 2.0L)) + 30;
        panel.TextY[TextExperience] = top;
        panel.TextX[TextLevel] =
            static_cast<int32_t>(RoundHalfEven((GuiWidth - panel.TextWidth[TextLevel]) / 2.0L)) - 70;
        panel.TextY[TextLevel] = top;
        KeepApart(panel, TextLevel, TextExperience);
    } else {
        panel.ShowParameters = 1;
        list.X = x - 35;
        list.Y = y + 15;
        columns[0] = 19;
        columns[1] = 138;
        rows[0] = 103;
        rows[1] = 135;
        rows[2] = 168;
        PlaceText(panel, TextLevel, x + 65, y + 60);
        PlaceText(panel, TextExperience, x + 165, y + 60);
        // The gap is made before the pair is moved, since KeepPairClear shifts both texts by the
        // same amount and so preserves it. The other way round, the texts could still overlap when
        // the pair is checked.
        KeepApart(panel, TextLevel, TextExperience);
        KeepPairClear(panel, list);
        PlaceText(panel, TextCaption, x + 140, y + 203);
    }
    // Places run down the columns: i / 3 picks the column and i % 3 the row. Place 4, the distant
    // armour, takes column 1 and row 1, at x + 138, y + 135 beside the window. Its value is
    // centred 72 to the right of the icon's left edge.
    for (size_t i = 0; i < 6; ++i) {
        const int32_t cx = x + columns[i / 3];
        const int32_t cy = y + rows[i % 3];
        TGUI_Object& region = *panel.Regions[i];
        region.X = cx;
        region.Y = cy;
        region.Visible = regionsShown;
        region.Enabled = regionsShown;
        PlaceText(panel, TextParameters + i, cx + 72, cy + 2);
    }
}

// Only visibility and input are switched off; pictures and tags remain, so ShowPersInfoPanel can
// bring the regions back without a new fill.
void ResetPersInfoHighlights(TPersInfoPanel& panel) {
    for (auto& region : panel.Regions) {
        region->Visible = false;
        region->Enabled = false;
    }
}

// Draws just the printed texts. The name list and the icons are objects of the owner window, and
// without such a window PartyDraw does nothing.
void DrawPersInfoPanel(TPersInfoPanel& panel) {
    PartyDraw(panel.Owner, panel.ExperienceText, panel.TextX[TextExperience], panel.TextY[TextExperience],
              -1);
    PartyDraw(panel.Owner, panel.LevelText, panel.TextX[TextLevel], panel.TextY[TextLevel], -1);
    if (!panel.Centred)
        PartyDraw(panel.Owner, panel.SkillsCaption, panel.TextX[TextCaption], panel.TextY[TextCaption], -1);
    if (!panel.ShowParameters)
        return;
    for (size_t i = 0; i < 6; ++i)
        PartyDraw(panel.Owner, panel.ParameterTexts[i], panel.TextX[TextParameters + i],
                  panel.TextY[TextParameters + i], -1);
}

// The OnEnter handler of the six stat regions; everything it shows is derived from the sender's
// tag. The hint is shared with other widgets, so it is claimed for this sender and cleared before
// lines are added.
void ShowPersInfoStatHint(TGUI_Object* sender) {
    if (sender == nullptr)
        return;
    THint& hint = SharedHint();
    SetHintOwner(hint, 4, 2, nullptr, 1, sender);
    ClearHint(hint, 1, 0);
    const int32_t code = sender->Tag;
    static constexpr std::string_view StatKeys[] = {"Health", "Initiative", "MeleeDefense", "MagicDefense",
                                                    "DistanceDefense"};
    if (code >= -5 && code <= -1) {
        // Code -1 reads key 0 and code -5 reads key 4, so the order of StatKeys and the values in
        // RegionCodes must change together.
        OneLineHint(hint, InterfaceText("Hints", StatKeys[-code - 1]));
    } else if (code == 0) {
        OneLineHint(hint, u"");
    } else if (code > 0 && code <= 255) {
        std::string_view key;
        // The heading depends on the weapon's code range: 120 gets Attack, 150 gets Spell, and
        // codes outside the ranges, such as 132, get an empty heading line before the bonus text.
        if ((code >= 114 && code <= 131) || (code >= 134 && code <= 138))
            key = "Attack";
        else if (code >= 139 && code <= 162)
            key = "Spell";
        OneLineHint(hint, key.empty() ? std::u16string() : InterfaceText("Hints", key));
        std::u16string out;
        AddBonusHint(static_cast<uint8_t>(code), out);
    }
    ShowHint(hint, 0);
}

// ---- Signs panel ----

TSignsPanel::TSignsPanel() {
    // Takes the first slot left by a destroyed panel before growing the list, so tag ranges are
    // reused as pop-ups come and go. The first panel gets tags from 0x300000, the second from
    // 0x300040. The list stores this object's address, so a panel must stay where it was
    // constructed.
    size_t index = signPanels.size();
    for (size_t i = 0; i < signPanels.size(); ++i)
        if (signPanels[i] == nullptr) {
            index = i;
            break;
        }
    if (index == signPanels.size())
        signPanels.push_back(this);
    else
        signPanels[index] = this;
    TagId = SignTagBase + static_cast<int32_t>(index) * SignTagStride;
}

// The slot is emptied, not erased: erasing would shift the later panels away from the index their
// tags encode. Tags of this panel then resolve to nullptr in EntryOfTag.
TSignsPanel::~TSignsPanel() {
    const size_t index = static_cast<size_t>((TagId - SignTagBase) / SignTagStride);
    if (index < signPanels.size() && signPanels[index] == this)
        signPanels[index] = nullptr;
}

// Makes all places once, hidden and empty; fills only rewrite them. TagId comes from the
// constructor, and the effect tags start right after the signs, as EntryOfTag expects.
void CreateSignsPanel(TSignsPanel& panel, TGUI_GraphicWindow* ownerWindow) {
    panel.Owner = ownerWindow;
    panel.Mode = 0;
    panel.Shown = 0;
    panel.X = panel.Y = 0;
    for (int32_t i = 0; i < SignCount; ++i) {
        const std::string n = std::to_string(i);
        NewSignRegion(panel.Signs[static_cast<size_t>(i)], ownerWindow, "ps_Signs[" + n + "].obj_Region",
                      panel.TagId + i);
        panel.SignLabels[static_cast<size_t>(i)] = NewSignLabel(ownerWindow, "ps_SignsText[" + n + "]");
    }
    for (int32_t i = 0; i < SignEffectCount; ++i) {
        const std::string n = std::to_string(i);
        NewSignRegion(panel.Effects[static_cast<size_t>(i)], ownerWindow,
                      "ps_SignEffects[" + n + "].obj_Region", panel.TagId + SignCount + i);
        panel.EffectLabels[static_cast<size_t>(i)] =
            NewSignLabel(ownerWindow, "ps_SignEffectsText[" + n + "]");
    }
}

// Returns false, and uses no place, when the code has no picture or its row is full, so surplus
// signs are dropped silently in the order FillSignsPanel adds them. The personage's pointer is
// kept for the hint, so the personage must outlive the entry or be cleared by a new fill.
bool AddSign(TSignsPanel& panel, TSignKind kind, int32_t code, int32_t extra, const TPersonage* personage) {
    const int32_t picture = IsSpellSign(kind) ? SpellPicture(code) : BonusPicture(code);
    if (picture <= 0)
        return false;
    const bool effect = kind == TSignKind::EffectBonus || kind == TSignKind::SpellEffect;
    // A reference, so the increment at the end advances the counter of the array that was chosen.
    int32_t& total = effect ? panel.EffectTotal : panel.SignTotal;
    if (total >= (effect ? SignEffectCount : SignCount))
        return false;
    TSignEntry& entry =
        effect ? panel.Effects[static_cast<size_t>(total)] : panel.Signs[static_cast<size_t>(total)];
    entry.Kind = kind;
    entry.Code = code;
    entry.Extra = extra;
    entry.Personage = personage;
    entry.Region->Sprite = picture;
    entry.Region->Width = 32;
    entry.Region->Height = 32;
    // A provisional place in one row; the layout at the end of FillSignsPanel overwrites it.
    entry.Region->X = total * 34;
    ++total;
    return true;
}

// Rebuilds all entries, then lays them out around the panel's current X and Y. Equipment,
// abilities and spells appear in each mode, traits from mode 2, effects only in mode 3. The places
// are left hidden, so ShowSignsPanel must follow.
void FillSignsPanel(TSignsPanel& panel, const TPersonage& p, uint8_t mode, bool listLayout) {
    panel.Mode = mode;
    for (int32_t i = 0; i < SignCount; ++i)
        ClearEntry(panel.Signs[static_cast<size_t>(i)], panel.SignLabels[static_cast<size_t>(i)].get());
    for (int32_t i = 0; i < SignEffectCount; ++i)
        ClearEntry(panel.Effects[static_cast<size_t>(i)], panel.EffectLabels[static_cast<size_t>(i)].get());
    // Both counters must restart with the cleared entries, because AddSign uses them as the next
    // free index.
    panel.SignTotal = panel.EffectTotal = 0;

    const TWeaponTypeSet weapons = GetUsableWeaponTypes(p);
    // The array turns a weapon type into the code of its sign; 0 means that the type has none.
    for (int32_t j = 0; j <= 36; ++j)
        if (weapons.Has(static_cast<size_t>(j)) && BonusPresenceFlags[static_cast<size_t>(j)] != 0)
            AddSign(panel, TSignKind::Equipment, BonusPresenceFlags[static_cast<size_t>(j)], -1, &p);
    const uint8_t weapon = p.UnitBonus[2];
    if (weapon == Ord(TBonusType::bClaws) || weapon == Ord(TBonusType::bPaw))
        AddSign(panel, TSignKind::Equipment, weapon, -1, &p);
    if (p.Dagger != 0)
        AddSign(panel, TSignKind::Equipment, Ord(TBonusType::bDagger), -1, &p);
    // The comparisons follow each other as one chain, so a personage gets at most one armour sign.
    // Everything up to Robe counts as clothes.
    if (p.Armor <= Ord(TArmourKind::Robe))
        AddSign(panel, TSignKind::Equipment, Ord(TBonusType::bClothes), -1, &p);
    else if (p.Armor == Ord(TArmourKind::LightArmor))
        AddSign(panel, TSignKind::Equipment, Ord(TBonusType::bLightArmor), -1, &p);
    else if (p.Armor == Ord(TArmourKind::MediumArmor))
        AddSign(panel, TSignKind::Equipment, Ord(TBonusType::bMediumArmor), -1, &p);
    else if (p.Armor == Ord(TArmourKind::HeavyArmor))
        AddSign(panel, TSignKind::Equipment, Ord(TBonusType::bHeavyArmor), -1, &p);
    if (p.Shield == Ord(TShieldKind::Shield)) {
        AddSign(panel, TSignKind::Equipment, Ord(TBonusType::SmallShield), -1, &p);
    } else if (p.Shield == Ord(TShieldKind::BigShield)) {
        // A big shield also shows the small shield's sign; the pavise shows only its own.
        AddSign(panel, TSignKind::Equipment, Ord(TBonusType::BigShield), -1, &p);
        AddSign(panel, TSignKind::Equipment, Ord(TBonusType::SmallShield), -1, &p);
    } else if (p.Shield == Ord(TShieldKind::Pavise)) {
        AddSign(panel, TSignKind::Equipment, Ord(TBonusType::Pavise), -1, &p);
    }
    // The set is unpacked once and walked up to three times, so that abilities come before the
    // spells and traits after them. SignGroup's blocks depend on that order, since the layout only
    // compares neighbouring signs.
    TBonusList bonuses;
    BonusSetToList(p.BonusSet, bonuses);
    for (uint8_t b : bonuses)
        if (ShownAsSign(b))
            AddSign(panel, TSignKind::Ability, b, -1, &p);
    for (const auto& place : p.SpellBook)
        if (place[0] > 0)
            AddSign(panel, TSignKind::Spell, place[0], -1, &p);
    if (mode >= 2)
        for (uint8_t b : bonuses)
            if (!KeywordStartsWithE(b) && !ShownAsSign(b) && !HiddenBonus(b))
                AddSign(panel, TSignKind::Trait, b, -1, &p);
    if (mode == 3) {
        for (uint8_t b : bonuses)
            if (KeywordStartsWithE(b) && !HiddenBonus(b))
                AddSign(panel, TSignKind::EffectBonus, b, -1, &p);
        // The first value is the spell's code, 0 for a free place. The third travels in Extra to
        // ShowSignHint, which passes it on to FormatSpellText.
        for (const auto& effect : p.RunningEffects)
            if (effect[0] > 0)
                AddSign(panel, TSignKind::SpellEffect, effect[0], effect[2], &p);
    }

    // The signs' layout.
    int32_t rowTotal = 0, groups = 0, groupCount = 0, lastGroup = -1;
    for (int32_t k = 0; k < panel.SignTotal; ++k) {
        TSignEntry& entry = panel.Signs[static_cast<size_t>(k)];
        int32_t x = 0, y = 0;
        if (listLayout) {
            const int32_t group = SignGroup(entry.Kind);
            // Closing a block adds its rows: 3 signs take (3 - 1) / 2 + 1 = 2. The k > 0 test
            // keeps the first sign from closing a block that doesn't exist.
            if (k > 0 && group != lastGroup) {
                rowTotal += (groupCount - 1) / 2 + 1;
                ++groups;
                groupCount = 0;
            }
            lastGroup = group;
            const int32_t n = ++groupCount;
            // Two columns: odd signs stand 185 to the left of panel.X, even ones at it. After one
            // block of 2 rows, the next starts at 2 * 34 + 17 = 85 below panel.Y, the 17 being the
            // space between blocks.
            x = panel.X - (n % 2) * 185;
            y = panel.Y + ((n - 1) / 2 + rowTotal) * 34 + groups * 17;
        } else {
            // Eight signs to a row, 33 apart. Sign k = 9 is the second of the second row: panel.X
            // + 33 - 247 and panel.Y + 33 - 25.
            x = panel.X + (k % 8) * 33 - 247;
            y = panel.Y + (k / 8) * 33 - 25;
        }
        PlaceEntry(entry, panel.SignLabels[static_cast<size_t>(k)].get(), x, y, listLayout, panel.Owner);
    }
    for (int32_t k = 0; k < panel.EffectTotal; ++k) {
        const int32_t n = k + 1;
        int32_t x = 0, y = 0;
        if (listLayout) {
            // The same two columns as the signs, moved 300 further left, without blocks.
            x = panel.X - (n % 2) * 185 - 300;
            y = panel.Y + ((n - 1) / 2) * 34;
        } else {
            // Six effects to a row, and the rows grow upwards. As n starts at 1, the sixth effect
            // has n % 6 = 0 and takes the leftmost place of its row. The seventh goes one row up,
            // at panel.X - 444, panel.Y - 81.
            x = panel.X + (n % 6) * 32 - 476;
            y = panel.Y - ((n - 1) / 6) * 32 - 49;
        }
        PlaceEntry(panel.Effects[static_cast<size_t>(k)], panel.EffectLabels[static_cast<size_t>(k)].get(), x,
                   y, listLayout, panel.Owner);
    }
}

// Gives a position to used regions whose coordinate is still 0 or less, each axis on its own;
// positive ones stay. It also stores the origin, which the next FillSignsPanel uses for its
// layout.
void SetSignsDefaultPos(TSignsPanel& panel, int32_t x, int32_t y) {
    // The two arrays are walked through plain pointers to their first entries, so the length must
    // be picked by comparing the pointer.
    for (auto* entries :
         {static_cast<TSignEntry*>(panel.Signs.data()), static_cast<TSignEntry*>(panel.Effects.data())}) {
        const int32_t count = entries == panel.Signs.data() ? SignCount : SignEffectCount;
        for (int32_t i = 0; i < count; ++i) {
            TGUI_Object* region = entries[i].Region.get();
            if (region == nullptr || region->Sprite <= 0)
                continue;
            if (region->X <= 0)
                region->X = x;
            if (region->Y <= 0)
                region->Y = y;
        }
    }
    panel.X = x;
    panel.Y = y;
}

// A place is shown when its last fill gave it a picture, so calling this before FillSignsPanel
// shows nothing. Region and label are switched together, also in the grid layout, where the label
// lies outside the screen.
void ShowSignsPanel(TSignsPanel& panel) {
    panel.Shown = 1;
    for (int32_t i = 0; i < SignCount; ++i) {
        const bool on = panel.Signs[static_cast<size_t>(i)].Region->Sprite > 0;
        panel.Signs[static_cast<size_t>(i)].Region->Visible = on;
        panel.Signs[static_cast<size_t>(i)].Region->Enabled = on;
        panel.SignLabels[static_cast<size_t>(i)]->Visible = on;
        panel.SignLabels[static_cast<size_t>(i)]->Enabled = on;
    }
    for (int32_t i = 0; i < SignEffectCount; ++i) {
        const bool on = panel.Effects[static_cast<size_t>(i)].Region->Sprite > 0;
        panel.Effects[static_cast<size_t>(i)].Region->Visible = on;
        panel.Effects[static_cast<size_t>(i)].Region->Enabled = on;
        panel.EffectLabels[static_cast<size_t>(i)]->Visible = on;
        panel.EffectLabels[static_cast<size_t>(i)]->Enabled = on;
    }
}

// The entries keep their pictures and codes, so ShowSignsPanel can show the same signs again
// without a new fill.
void HideSignsPanel(TSignsPanel& panel) {
    panel.Shown = 0;
    for (int32_t i = 0; i < SignCount; ++i) {
        panel.Signs[static_cast<size_t>(i)].Region->Visible = false;
        panel.Signs[static_cast<size_t>(i)].Region->Enabled = false;
        panel.SignLabels[static_cast<size_t>(i)]->Visible = false;
        panel.SignLabels[static_cast<size_t>(i)]->Enabled = false;
    }
    for (int32_t i = 0; i < SignEffectCount; ++i) {
        panel.Effects[static_cast<size_t>(i)].Region->Visible = false;
        panel.Effects[static_cast<size_t>(i)].Region->Enabled = false;
        panel.EffectLabels[static_cast<size_t>(i)]->Visible = false;
        panel.EffectLabels[static_cast<size_t>(i)]->Enabled = false;
    }
}

// The OnEnter handler of the sign regions. It reads the entry at the moment of the hover, so after
// a refill the same region describes its new sign.
void ShowSignHint(TGUI_Object* sender) {
    const TSignEntry* entry = sender != nullptr ? EntryOfTag(sender->Tag) : nullptr;
    // The test relies on the order of TSignKind, from Equipment up to SpellEffect. Tags without a
    // panel and kinds outside that range show no hint, and leave the shared one as it was.
    if (entry == nullptr || entry->Kind < TSignKind::Equipment || entry->Kind > TSignKind::SpellEffect)
        return;
    THint& hint = SharedHint();
    SetHintOwner(hint, 4, 2, nullptr, 1, sender);
    ClearHint(hint, 1, 0);
    AddHintLine(hint);
    std::u16string text;
    // Used for bonus kinds only, where a code outside 1..255 becomes 0 instead of wrapping. The
    // spell cases pass entry->Code itself, which need not fit into 8 bits.
    const auto kind = static_cast<uint8_t>(entry->Code > 0 && entry->Code <= 255 ? entry->Code : 0);
    switch (entry->Kind) {
    case TSignKind::Equipment:
    case TSignKind::Ability:
        FormatBonusText(kind, text);
        break;
    case TSignKind::Spell:
        // A book spell is described for its owner; without one the text stays empty.
        if (entry->Personage != nullptr)
            FormatSpellTextDefault(entry->Code, *entry->Personage, 1, text);
        break;
    case TSignKind::Trait:
    case TSignKind::EffectBonus:
        // Traits and effects are worded with the personage's own values when it is known,
        // otherwise with the general text of the bonus.
        if (entry->Personage == nullptr)
            FormatBonusText(kind, text);
        else
            FormatBonusTextTTX(kind, *entry->Personage, text);
        break;
    default:
        // Running spell effects come here and are described by code and Extra alone, without the
        // personage.
        FormatSpellText(entry->Code, entry->Extra, text);
        break;
    }
    ShowBonusHint(text);
    ShowHint(hint, 0);
}
