// The battle log's pending steps: which steps wait for a line, which lose their other unit, and how
// entries are reused.
#include "game/battleview/battle_log.h"

#include "engine/text.h"
#include "game/battleview/battle_view.h"
#include "game/core/bonus_spells.h"
#include "game/menus/hero_selection.h"
#include "game/shell/game_start.h"
#include "gui/gui_console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

TActionStep Step(uint8_t kind) {
    TActionStep step;
    step.Kind = kind;
    step.Side = 1;
    step.Slot = 2;
    step.OtherSide = 2;
    step.OtherSlot = 3;
    return step;
}

class BattleLogTest : public testing::Test {
protected:
    void SetUp() override { ClearBattleLog(); }
    void TearDown() override { ClearBattleLog(); }
};

TEST_F(BattleLogTest, MovesAreDroppedAndLoneKindsLoseTheirOtherUnit) {
    struct Case {
        uint8_t Kind;
        bool Kept;
        int32_t OtherSide;
    };
    const Case cases[] = {
        {2, false, 0}, {3, false, 0}, {32, false, 0}, {1, true, 0},  {22, true, 0},
        {27, true, 0}, {29, true, 0}, {36, true, 0},  {37, true, 0}, {48, true, 0},
        {49, true, 0}, {4, true, 2},  {25, true, 2},  {16, true, 2}, {33, true, 2},
    };
    for (const Case& c : cases) {
        ClearBattleLog();
        AddPendingLogStep(Step(c.Kind), 900);
        ASSERT_EQ(BattleLog.Pending.size(), c.Kept ? 1u : 0u) << int(c.Kind);
        if (!c.Kept)
            continue;
        EXPECT_EQ(BattleLog.Pending[0].Due, 900) << int(c.Kind);
        EXPECT_EQ(BattleLog.Pending[0].Step.OtherSide, c.OtherSide) << int(c.Kind);
        EXPECT_EQ(BattleLog.Pending[0].Step.OtherSlot, c.OtherSide == 0 ? 0 : 3) << int(c.Kind);
        EXPECT_EQ(BattleLog.Pending[0].Step.Slot, 2) << int(c.Kind);
    }
}

TEST_F(BattleLogTest, AFreeEntryIsReusedBeforeTheListGrows) {
    AddPendingLogStep(Step(4), 800);
    AddPendingLogStep(Step(5), 1000);
    AddPendingLogStep(Step(8), 1200);
    ASSERT_EQ(BattleLog.Pending.size(), 3u);
    BattleLog.Pending[1].Due = 0; // written
    AddPendingLogStep(Step(9), 1500);
    ASSERT_EQ(BattleLog.Pending.size(), 3u);
    EXPECT_EQ(BattleLog.Pending[1].Step.Kind, 9);
    EXPECT_EQ(BattleLog.Pending[1].Due, 1500);
    AddPendingLogStep(Step(10), 1600);
    EXPECT_EQ(BattleLog.Pending.size(), 4u);
    ClearBattleLog();
    EXPECT_TRUE(BattleLog.Pending.empty());
}

} // namespace

// ---- The lines and the panel ----

namespace {

class BattleLogLinesTest : public testing::Test {
protected:
    void SetUp() override {
        ClearBattleLog();
        static const TBattleState blank{};
        BattleState = blank;
        BattleState.Army(1).UnitCount = 1;
        BattleState.Army(2).UnitCount = 1;
        TPersonage& swordsman = BattleState.Unit(1, 1);
        swordsman.Name.Assign("Swordsman");
        swordsman.UnitBonus[2] = Ord(TBonusType::bSword);
        BattleState.Unit(2, 1).Name.Assign("Spearman");
        BonusIndex[Ord(TBonusType::bSword)] = TBonusPlace{1, 1};
        Bonuses[1][1].Name = u"Sword";
        TextsIni.LoadFromText("[Hints]\nHealth_DecEng=Damage\nInitiative_TitleEng=initiative\n"
                              "SpellPower_TitleEng=spell power\n[Texts]\n");
        BattleLog.Text = new TGUI_ConsoleHelper(nullptr, -1, -1);
    }
    void TearDown() override {
        delete BattleLog.Text;
        BattleLog = TBattleLog{};
        BonusIndex[Ord(TBonusType::bSword)] = TBonusPlace{};
        Bonuses[1][1] = TBonusTTX{};
        TextsIni.LoadFromText("");
    }

    // "text|RRGGBB" pieces joined by " + ", lines by " // ".
    static std::string Written() {
        std::string out;
        for (const TGUI_ConsoleHelper::TLine& line : BattleLog.Text->Lines) {
            if (line.empty())
                continue;
            if (!out.empty())
                out += " // ";
            for (size_t i = 0; i < line.size(); ++i) {
                char colour[8];
                std::snprintf(colour, sizeof colour, "%06X", line[i].Colour & 0xFFFFFFu);
                out += (i > 0 ? " + " : "") + WideToNarrow(line[i].Text) + "|" + colour;
            }
        }
        return out;
    }
};

TEST_F(BattleLogLinesTest, ASwordStrikeOnASpearmanIsWritten800MsAfterItsStep) {
    TActionStep strike;
    strike.Side = 1;
    strike.Slot = 1;
    strike.OtherSide = 2;
    strike.OtherSlot = 1;
    strike.Kind = acMelee;
    TActionStep hit;
    hit.Side = 2;
    hit.Slot = 1;
    hit.OtherSide = 1;
    hit.OtherSlot = 1;
    hit.Kind = acDefense;
    hit.Change.HealthDelta = -20;
    AddPendingLogStep(strike, 5000 + BattleLogDelayMs);
    AddPendingLogStep(hit, 5000 + BattleLogDelayMs);
    WriteDueLogLines(5799);
    EXPECT_EQ(Written(), "");
    WriteDueLogLines(5800);
    EXPECT_EQ(Written(), "Swordsman |008000 + -> Sword -> |000000 + Spearman|800000 // "
                         "Spearman |800000 + -> Damage -20 / |000000");
    // Written entries are free again.
    for (const TPendingLogStep& entry : BattleLog.Pending)
        EXPECT_EQ(entry.Due, 0);
}

TEST_F(BattleLogLinesTest, LineShapes) {
    TSpell& spell = Spells[4];
    spell.Name = u"Curse";
    struct Case {
        const char* Name;
        uint8_t Kind;
        int32_t Spell;
        int32_t Health;
        int32_t Initiative;
        int32_t SpellPower;
        const char* Expected;
    };
    const Case cases[] = {
        {"a move writes nothing", 3, 0, -5, 0, 0, ""},
        {"a spell cast names the spell", 17, 4, 0, 0, 0,
         "Swordsman |008000 + -> Curse -> |000000 + Spearman|800000"},
        {"a spell undergone names the target first", 25, 4, 0, 0, 0,
         "Spearman |800000 + -> Curse -> |000000 + Swordsman|008000"},
        {"parameter changes, not the spell power", 29, 0, 0, -2, 3,
         "Swordsman |008000 + -> initiative -2 / |000000"},
        {"a pass with no change writes nothing", 1, 0, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        BattleLog.Text->Clear();
        TActionStep step;
        step.Side = 1;
        step.Slot = 1;
        step.OtherSide = 2;
        step.OtherSlot = 1;
        step.Kind = c.Kind;
        step.Change.EffectDelta[0] = c.Spell;
        step.Change.HealthDelta = c.Health;
        step.Change.ParamDelta[1] = c.Initiative;
        step.Change.ParamDelta[4] = c.SpellPower;
        AddPendingLogStep(step, 100);
        WriteDueLogLines(100);
        EXPECT_EQ(Written(), c.Expected) << c.Name;
    }
    spell = TSpell{};
}

// The hero is named as the player named her, on both ends of a line; an enemy of the same class keeps its
// own name.
TEST_F(BattleLogLinesTest, TheHeroIsNamedByHerName) {
    const std::u16string savedName = HeroName;
    HeroName = u"Ysolde";
    BattleState.Unit(1, 1).Index = 2;
    BattleState.Unit(2, 1).Index = 2;
    BattleState.Unit(2, 1).UnitBonus[2] = Ord(TBonusType::bSword);
    ScreenOwnSide = 1;
    ScreenEnemySide = 2;
    TActionStep strike;
    strike.Side = 1;
    strike.Slot = 1;
    strike.OtherSide = 2;
    strike.OtherSlot = 1;
    strike.Kind = acMelee;
    TActionStep back = strike;
    back.Side = 2;
    back.OtherSide = 1;
    back.Kind = 10;
    AddPendingLogStep(strike, 100);
    AddPendingLogStep(back, 100);
    WriteDueLogLines(100);
    HeroName = savedName;
    EXPECT_EQ(Written(), "Ysolde |008000 + -> Sword -> |000000 + Spearman|800000 // "
                         "Spearman |800000 + -> Sword -> |000000 + Ysolde|008000");
}

// A unit frightened by the blow it struck (an effect of the step, not a selectable ability) shows the
// fear by name before the values it lowered.
TEST_F(BattleLogLinesTest, AnEffectGainedIsNamedByItsWindowPicture) {
    const uint8_t fear = Ord(TBonusType::eFear);
    BonusIndex[fear] = TBonusPlace{2, 1};
    Bonuses[2][1] = TBonusTTX{};
    Bonuses[2][1].Kind = fear;
    Bonuses[2][1].Name = u"Fear";
    Bonuses[2][1].WindowIcon = 7; // only the window icon: no action-bar pictures
    TActionStep strike;
    strike.Side = 1;
    strike.Slot = 1;
    strike.OtherSide = 2;
    strike.OtherSlot = 1;
    strike.Kind = acMelee;
    strike.Change.BonusesGained.Include(fear);
    strike.Change.ParamDelta[1] = -3;
    AddPendingLogStep(strike, 100);
    WriteDueLogLines(100);
    BonusIndex[fear] = TBonusPlace{};
    Bonuses[2][1] = TBonusTTX{};
    EXPECT_EQ(Written(), "Swordsman |008000 + -> Sword -> |000000 + Spearman|800000 // "
                         "Swordsman |008000 + -> Fear / initiative -3 / |000000");
}

// A line wider than the paper goes on over more rows instead of being cut at its right edge: rows
// break after spaces and keep each piece's colour; a word wider than a row is cut between characters.
TEST(BattleLogWrap, LongLinesWrapIntoRowsThatFit) {
    // Ten pixels a character.
    auto measure = [](const std::u16string& text) { return static_cast<int32_t>(text.size()) * 10; };
    auto shown = [](const std::vector<std::vector<TLogPiece>>& rows) {
        std::string out;
        for (const auto& row : rows) {
            out += out.empty() ? "" : " // ";
            for (size_t i = 0; i < row.size(); ++i)
                out += (i > 0 ? " + " : "") + WideToNarrow(row[i].Text) + "|" + std::to_string(row[i].Color);
        }
        return out;
    };
    struct Case {
        const char* name;
        std::vector<TLogPiece> line;
        int32_t width;
        const char* rows;
    };
    const Case cases[] = {
        {"a short line stays whole",
         {{u"Spearman ", 1}, {u"-> Damage -20", 2}},
         300,
         "Spearman |1 + -> Damage -20|2"},
        {"a break after a space, colours kept",
         {{u"Swordsman ", 1}, {u"-> Sword -> ", 2}, {u"Spearman", 3}},
         120,
         "Swordsman |1 + -> |2 // Sword -> |2 // Spearman|3"},
        {"a word wider than a row is cut", {{u"Abcdefghijklmno pq", 1}}, 100, "Abcdefghij|1 // klmno pq|1"},
        {"no width keeps the line whole",
         {{u"Swordsman -> Sword -> Spearman", 1}},
         0,
         "Swordsman -> Sword -> Spearman|1"},
    };
    for (const Case& c : cases) {
        const auto rows = WrapLogLine(c.line, c.width, measure);
        EXPECT_EQ(shown(rows), c.rows) << c.name;
        if (c.width > 0)
            for (const auto& row : rows) {
                std::u16string text;
                for (const TLogPiece& piece : row)
                    text += piece.Text;
                while (!text.empty() && text.back() == u' ')
                    text.pop_back();
                EXPECT_LE(measure(text), c.width) << c.name;
            }
    }
}

// A font with spacing between its letters draws a piece wider than its words measured apart (the
// spacing after each word's last letter counts only inside the piece): the row breaks by the width of the
// pieces as they are drawn, so that no letter is cut at the paper's right edge.
TEST(BattleLogWrap, RowsBreakByTheWidthOfTheirPiecesAsDrawn) {
    // Ten pixels a character and two between letters: one spacing fewer than the text's letters.
    auto measure = [](const std::u16string& text) {
        const auto letters = std::count_if(text.begin(), text.end(), [](char16_t c) { return c != u' '; });
        return static_cast<int32_t>(text.size() * 10 + (letters > 0 ? 2 * (letters - 1) : 0));
    };
    const auto rows = WrapLogLine({{u"aaaa bbbb cccc", 1}}, 160, measure);
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].size(), 1u);
    EXPECT_EQ(WideToNarrow(rows[0][0].Text), "aaaa bbbb ");
    for (const auto& row : rows) {
        std::u16string text = row[0].Text;
        while (!text.empty() && text.back() == u' ')
            text.pop_back();
        EXPECT_LE(measure(text), 160);
    }
}

} // namespace
