// The battle log: its panel, its pending steps and the composition of its lines.
#include "game/battleview/battle_log.h"

#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/battle/battle_unit.h"
#include "game/battleview/battle_view.h"
#include "game/core/bonus_spells.h"
#include "game/core/game_texts.h"
#include "game/menus/hero_selection.h"
#include "game/shell/game_start.h"
#include "game/shell/screen_utils.h"
#include "gui/gui.h"
#include "gui/gui_check_box.h"
#include "gui/gui_console.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_label.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/sprite.h"

#include <algorithm>
#include <array>
#include <cmath>

TBattleLog BattleLog;
int32_t BattleLogTop = 0;

namespace {

constexpr std::array<uint8_t, 3> MoveKinds = {2, 3, 32};
constexpr std::array<uint8_t, 8> LoneKinds = {1, 22, 27, 29, 36, 37, 48, 49};
// Codes whose line names the actor's weapon, and codes whose line names the spell of the change.
constexpr std::array<uint8_t, 9> WeaponKinds = {4, 5, 8, 9, 10, 13, 14, 15, 46};
constexpr std::array<uint8_t, 9> SpellKinds = {16, 17, 18, 19, 20, 25, 26, 43, 47};
// The hint titles of the parameter changes (Hits .. Will); the spell power is not logged.
constexpr std::array<const char*, 8> ParamTitles = {
    "Health_Title", "Initiative_Title",   "AttackMelee_Title",     "AttackBow_Title",
    nullptr,        "MeleeDefense_Title", "DistanceDefense_Title", "MagicDefense_Title"};
// The interface fonts of the title (the label font) and of the lines.
constexpr size_t TitleFont = 27;
constexpr size_t LineFont = 25;

template <size_t N> bool Among(const std::array<uint8_t, N>& kinds, uint8_t kind) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

bool ValidUnit(int32_t side, int32_t slot) {
    return side >= 1 && side <= 2 && slot >= 1 && slot <= BattleSlotCount;
}

uint32_t SideColor(int32_t side) {
    return side == ScreenOwnSide ? LogOwnColor : side == ScreenEnemySide ? LogEnemyColor : LogTextColor;
}

// The name a line gives a unit: the hero, a unit of the hero classes on the player's side, by the name the
// player gave her, as every other screen names her; any other unit by its display name.
std::u16string LogName(int32_t side, const TPersonage& unit) {
    if (side == ScreenOwnSide && unit.Index >= 1 && unit.Index <= 6 && !HeroName.empty())
        return HeroName;
    return GetPersItemsText(unit);
}

std::u16string HintText(std::string_view key) {
    std::u16string text;
    if (TextsIni.SelectSection("Hints"))
        GetLocalizedText(TextsIni, key, text);
    TextsIni.SelectSection("Texts");
    return text;
}

std::u16string Signed(int32_t value) {
    return NarrowToWide((value > 0 ? "+" : "") + std::to_string(value));
}

std::u16string BonusName(uint8_t kind) {
    TBonusTTX ttx;
    GetBonusTTX(kind, ttx);
    return ttx.Name;
}

// The bonuses gained, then lost, that have a picture, then the health and parameter changes; each part
// followed by " / ".
std::u16string ChangeText(const TUnitChange& change) {
    std::u16string text;
    for (const ByteSet<26>* set : {&change.BonusesGained, &change.BonusesLost}) {
        TBonusList bonuses;
        BonusSetToList(*set, bonuses);
        for (uint8_t bonus : bonuses)
            if (BonusPicture(bonus) > 0)
                text += BonusName(bonus) + u" / ";
    }
    if (change.HealthDelta < 0)
        text += HintText("Health_Dec") + u" " + Signed(change.HealthDelta) + u" / ";
    else if (change.HealthDelta > 0)
        text += HintText("Health_Inc") + u" " + Signed(change.HealthDelta) + u" / ";
    for (size_t k = 0; k < ParamTitles.size(); ++k)
        if (change.ParamDelta[k] != 0 && ParamTitles[k] != nullptr)
            text += HintText(ParamTitles[k]) + u" " + Signed(change.ParamDelta[k]) + u" / ";
    return text;
}

TGUI_Object* Picture(const std::string& file, int32_t width, int32_t height) {
    auto* object = new TGUI_Object(MainRender);
    object->Sprite = NewImageSprite(InterfacePath + file, 1);
    object->Width = width;
    object->Height = height;
    return object;
}

void Place(TBattleLog& log, int32_t top, bool open) {
    BattleLogTop = top;
    if (log.TopScroll != nullptr) {
        log.TopScroll->X = 110;
        log.TopScroll->Y = top;
    }
    if (log.Title != nullptr) {
        log.Title->X = 351;
        log.Title->Y = top + 5;
    }
    if (log.Switch != nullptr) {
        log.Switch->X = 552;
        log.Switch->Y = top + 5;
    }
    if (log.Paper != nullptr) {
        log.Paper->X = 116;
        log.Paper->Y = top + 20;
        log.Paper->Visible = log.Paper->Enabled = open;
    }
    if (log.Text != nullptr) {
        log.Text->X = 116 + 13;
        log.Text->Y = top + 20 + 5;
    }
    if (log.BottomScroll != nullptr) {
        log.BottomScroll->X = 105;
        log.BottomScroll->Y = top + 265;
        log.BottomScroll->Visible = log.BottomScroll->Enabled = open;
    }
}

} // namespace

void InitBattleLogWindow(TBattleLog& log) {
    log.Pending.clear();
    auto* window = dynamic_cast<TGUI_GraphicWindow*>(Battle_Window);
    if (MainRender == nullptr || window == nullptr || log.TopScroll != nullptr)
        return;
    log.TopScroll = Picture("Windows\\Common\\scroll_quest_up.DDS", 482, 53);
    log.Paper = Picture("Windows\\Journal\\quest_texture_paper512.DDS", 470, 280);
    // Only the paper's first 280 rows show.
    if (T3D_Sprite* paper = MainRender->Sprite_Get(log.Paper->Sprite))
        paper->SetQuadTexRect(470, 280, 0, 0, 0);
    log.BottomScroll = Picture("Windows\\Common\\scroll_quest_dawn.DDS", 492, 64);
    log.Title = new TGUI_Label(MainRender);
    log.Title->SetFont(UIFonts[TitleFont]);
    log.Title->Align = TTextAlign::Centre;
    log.Title->Width = 482;
    std::u16string title;
    if (TextsIni.SelectSection("Texts"))
        GetLocalizedText(TextsIni, "BattleLogTitle", title);
    log.Title->SetText(title);
    log.Switch = new TGUI_CheckBox(MainRender);
    const std::string folder = InterfacePath + "Windows\\Journal\\";
    log.Switch->OffImage = NewImageSprite(folder + "button_turn_off.DDS", 1);
    log.Switch->OffDownImage = NewImageSprite(folder + "button_turn_off_click.DDS", 1);
    log.Switch->OnImage = NewImageSprite(folder + "button_turn_on.DDS", 1);
    log.Switch->OnDownImage = NewImageSprite(folder + "button_turn_on_click.DDS", 1);
    log.Switch->OnClick = ToggleBattleLogPanel;
    // The box takes its image's size (again when it draws).
    if (const T3D_Sprite* off = MainRender->Sprite_Get(log.Switch->OffImage)) {
        log.Switch->Width = static_cast<int32_t>(off->Width);
        log.Switch->Height = static_cast<int32_t>(off->Height);
    }
    log.Text = new TGUI_ConsoleHelper(MainRender, UIFonts[LineFont], UIFonts[LineFont]);
    // The lines stay on the paper: its width less the margin of 13 on each side, and down to the lower
    // scroll, which lies over the paper's foot (the paper's top is 20 and the scroll's 265 below the
    // panel's top, the lines start 5 below the paper's).
    log.Text->Width = 470 - 2 * 13;
    log.Text->Height = 265 - 20 - 5;
    // The window hits its first children first and draws them first: the panel goes in front of the
    // battlefield (the switch foremost) and its pictures are drawn with the lines, below the switch.
    window->AddObject(log.TopScroll, "o_LogTop", pmByCode);
    window->AddObject(log.Title, "l_LogTitle", pmByCode);
    window->AddObject(log.Paper, "o_LogPaper", pmByCode);
    window->AddObject(log.BottomScroll, "o_LogBottom", pmByCode);
    window->AddObject(log.Switch, "cb_Log", pmByCode);
    for (TGUI_Object* object : {log.Paper, log.BottomScroll, log.TopScroll,
                                static_cast<TGUI_Object*>(log.Title), static_cast<TGUI_Object*>(log.Switch)})
        window->SendToBack(object);
    for (TGUI_Object* object :
         {log.Paper, log.BottomScroll, log.TopScroll, static_cast<TGUI_Object*>(log.Title)})
        object->AutoDraw = false;
    CollapseBattleLogPanel(log);
}

void FreeBattleLogWindow(TBattleLog& log) {
    delete log.TopScroll;
    delete log.Title;
    delete log.Paper;
    delete log.BottomScroll;
    delete log.Switch;
    delete log.Text;
    log = TBattleLog{};
}

void ExpandBattleLogPanel(TBattleLog& log) {
    Place(log, GuiHeight - BattleLogExpandedRise, true);
}

void CollapseBattleLogPanel(TBattleLog& log) {
    Place(log, GuiHeight - BattleLogCollapsedRise, false);
}

void ToggleBattleLogPanel(TGUI_Object* sender) {
    const auto* box = dynamic_cast<TGUI_CheckBox*>(sender);
    if (box != nullptr && box->Ticked)
        ExpandBattleLogPanel(BattleLog);
    else
        CollapseBattleLogPanel(BattleLog);
}

void DrawBattleLogText(TBattleLog& log) {
    if (log.Text == nullptr || MainRender == nullptr)
        return;
    const int32_t scene = Battle_Window != nullptr ? Battle_Window->Scene : MainRender->CurrentScene.load();
    // The paper lies below the title's line (the title at 5, the paper at 20 below the panel's top): the
    // title is drawn after it, last, so that the paper never covers any of the title's letters.
    for (TGUI_Object* object :
         {log.TopScroll, log.Paper, log.BottomScroll, static_cast<TGUI_Object*>(log.Title)})
        if (object != nullptr && object->Visible)
            object->Draw(scene);
    if (log.Paper != nullptr && log.Paper->Visible)
        log.Text->Render(scene);
}

int32_t BonusPicture(uint8_t kind) {
    TBonusTTX ttx;
    GetBonusTTX(kind, ttx);
    return ttx.SimpleIcon > 0 ? ttx.SimpleIcon : ttx.WindowIcon > 0 ? ttx.WindowIcon : 0;
}

void AddPendingLogStep(const TActionStep& step, int32_t due) {
    if (Among(MoveKinds, step.Kind))
        return;
    TActionStep copy = step;
    if (Among(LoneKinds, copy.Kind))
        copy.OtherSide = copy.OtherSlot = 0;
    auto free = std::find_if(BattleLog.Pending.begin(), BattleLog.Pending.end(),
                             [](const TPendingLogStep& entry) { return entry.Due == 0; });
    if (free == BattleLog.Pending.end())
        free = BattleLog.Pending.insert(BattleLog.Pending.end(), TPendingLogStep{});
    free->Step = copy;
    free->Due = due;
}

std::vector<std::vector<TLogPiece>> ComposeLogLines(const TActionStep& step) {
    std::vector<std::vector<TLogPiece>> lines;
    if (!ValidUnit(step.Side, step.Slot))
        return lines;
    const TPersonage& actorUnit = BattleState.Unit(step.Side, step.Slot);
    const TLogPiece actor{LogName(step.Side, actorUnit), SideColor(step.Side)};
    const bool hasTarget =
        step.OtherSide > 0 && step.OtherSlot > 0 && ValidUnit(step.OtherSide, step.OtherSlot);
    const TLogPiece target =
        hasTarget ? TLogPiece{LogName(step.OtherSide, BattleState.Unit(step.OtherSide, step.OtherSlot)),
                              SideColor(step.OtherSide)}
                  : TLogPiece{};
    std::u16string what;
    if (Among(WeaponKinds, step.Kind))
        what = BonusName(WeaponKind(actorUnit));
    else if (Among(SpellKinds, step.Kind) && step.Change.EffectDelta[0] > 0 &&
             step.Change.EffectDelta[0] <= SpellMax)
        what = Spells[step.Change.EffectDelta[0]].Name;
    if (!what.empty()) {
        const TLogPiece arrow{u"-> " + what + u" -> ", LogTextColor};
        std::vector<TLogPiece> line;
        if (step.Kind == acBlessed || step.Kind == acCursed) {
            if (hasTarget)
                line.push_back({target.Text + u" ", target.Color});
            line.push_back(arrow);
            line.push_back(actor);
        } else {
            line.push_back({actor.Text + u" ", actor.Color});
            line.push_back(arrow);
            if (hasTarget)
                line.push_back(target);
        }
        lines.push_back(std::move(line));
    }
    const std::u16string changes = ChangeText(step.Change);
    if (!changes.empty())
        lines.push_back({{actor.Text + u" ", actor.Color}, {u"-> " + changes, LogTextColor}});
    return lines;
}

std::vector<std::vector<TLogPiece>>
WrapLogLine(const std::vector<TLogPiece>& line, int32_t width,
            const std::function<int32_t(const std::u16string&)>& measure) {
    // Words with their trailing spaces, each in its piece's colour.
    std::vector<TLogPiece> words;
    for (const TLogPiece& piece : line) {
        size_t start = 0;
        while (start < piece.Text.size()) {
            size_t end = piece.Text.find(u' ', start);
            end = end == std::u16string::npos ? piece.Text.size() : piece.Text.find_first_not_of(u' ', end);
            if (end == std::u16string::npos)
                end = piece.Text.size();
            words.push_back({piece.Text.substr(start, end - start), piece.Color});
            start = end;
        }
    }
    std::vector<std::vector<TLogPiece>> rows(1);
    auto append = [&](const TLogPiece& word) {
        std::vector<TLogPiece>& row = rows.back();
        if (!row.empty() && row.back().Color == word.Color)
            row.back().Text += word.Text;
        else
            row.push_back(word);
    };
    // The width of the current row with the word added, as the pane draws it: piece by piece, each piece
    // one print of its whole text (a font's spacing between letters makes a piece wider than the sum of
    // its words measured apart).
    auto widthWith = [&](const std::u16string& bare, uint32_t color) {
        const std::vector<TLogPiece>& row = rows.back();
        int32_t drawn = 0;
        for (size_t k = 0; k < row.size(); ++k) {
            if (k + 1 == row.size() && row[k].Color == color)
                return drawn + measure(row[k].Text + bare);
            drawn += measure(row[k].Text);
        }
        return drawn + measure(bare);
    };
    for (TLogPiece word : words) {
        if (width <= 0) {
            append(word);
            continue;
        }
        std::u16string bare = word.Text;
        while (!bare.empty() && bare.back() == u' ')
            bare.pop_back();
        if (widthWith(bare, word.Color) <= width) {
            append(word);
            continue;
        }
        if (!rows.back().empty())
            rows.emplace_back();
        // A word wider than a whole row: as many characters as fit, then the rest on the next rows.
        while (!bare.empty() && measure(bare) > width) {
            size_t fit = 1;
            while (fit < bare.size() && measure(bare.substr(0, fit + 1)) <= width)
                ++fit;
            append({bare.substr(0, fit), word.Color});
            rows.emplace_back();
            word.Text.erase(0, fit);
            bare.erase(0, fit);
        }
        append(word);
    }
    if (rows.size() > 1 && rows.back().empty())
        rows.pop_back();
    return rows;
}

void WriteDueLogLines(int32_t now) {
    TGUI_ConsoleHelper* pane = BattleLog.Text;
    // A text's width as the pane draws it: printed into a sprite of its own, as wide as its letters.
    int32_t scratch = -1;
    auto measure = [pane, &scratch](const std::u16string& text) {
        if (pane == nullptr || text.empty())
            return 0;
        if (scratch == -1)
            scratch = GuiSpriteAdd(pane->Renderer);
        GuiPrint(pane->Renderer, pane->RegularFont, text, scratch, -1000, 0);
        return GuiSpriteWidth(pane->Renderer, scratch);
    };
    for (TPendingLogStep& entry : BattleLog.Pending) {
        if (entry.Due <= 0 || entry.Due > now)
            continue;
        if (pane != nullptr)
            for (const std::vector<TLogPiece>& line : ComposeLogLines(entry.Step))
                for (const std::vector<TLogPiece>& row : WrapLogLine(line, pane->Width, measure)) {
                    for (const TLogPiece& piece : row)
                        pane->Write(piece.Text, false, piece.Color);
                    pane->NewLine();
                }
        entry.Due = 0;
    }
    if (scratch != -1)
        GuiSpriteDelete(pane->Renderer, scratch);
}

void ClearBattleLog() {
    BattleLog.Pending.clear();
    if (BattleLog.Text != nullptr)
        BattleLog.Text->Clear();
}

void ResetBattleLog() {
    FreeBattleLogWindow(BattleLog);
    BattleLogTop = 0;
}
