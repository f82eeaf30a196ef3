// The personage info panel's name and the signs panel: limits, the shield signs, the grid layout and the
// labels that shrink.
#include "game/battleview/battle_view.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_keywords.h"
#include "game/core/personage.h"
#include "game/menus/hero_selection.h"
#include "game/party/pers_info_panel.h"
#include "gui/gui.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_label.h"
#include "gui/gui_string_list.h"
#include "gui/gui_window.h"
#include "gui/window_names.h"
#include "render/render_glue.h"
#include "tests/support/interface_pictures.h"
#include "tests/support/party_kit_fixture.h"
#include "tests/support/recorded_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Holds one signs panel without a parent window and one zeroed personage. A test registers bonuses
// with Define, gives the personage bonuses, armour or a shield, and lets FillSignsPanel turn these
// into signs, or adds signs one at a time with AddSign. The bonus tables and the hero's name are
// global, so TearDown empties them for the next test.
class SignsPanels : public testing::Test {
protected:
    void SetUp() override {
        party_kit::Install();
        CreateSignsPanel(panel, nullptr);
    }
    void TearDown() override {
        ResetBonusSpellTables();
        HeroName.clear();
        party_kit::Uninstall();
        ResetGuiModule();
    }
    // A bonus kind with a picture and a name; active ones are shown as abilities.
    void Define(int32_t kind, bool active, std::u16string name = u"Sign") {
        // Static, so it runs on across calls and tests through 1 to 200 and then starts again at 1
        // (200 % 200 + 1 = 1). It is never 0, and a test can define up to 200 kinds before one
        // overwrites another's record.
        static int32_t level = 0;
        level = level % 200 + 1;
        // The index leads from the kind to its record at [1][level]; both have to be written for
        // the kind to be found.
        BonusIndex[kind] = TBonusPlace{1, level};
        TBonusTTX& record = Bonuses[1][level];
        record = TBonusTTX{};
        record.Kind = static_cast<uint8_t>(kind);
        record.WindowIcon = 100 + kind;
        record.Active = active;
        record.Name = std::move(name);
    }

    TSignsPanel panel;
    TPersonage unit{};
};

TEST_F(SignsPanels, A25thSignAndA21stEffectAreDropped) {
    // Kinds 1 to 30 are all defined, so the codes 1 to 25 used below have pictures and only the
    // limits can refuse them.
    for (int32_t kind = 1; kind <= 30; ++kind)
        Define(kind, true);
    for (int32_t i = 0; i < 25; ++i)
        EXPECT_EQ(AddSign(panel, TSignKind::Ability, i + 1, -1, &unit), i < 24) << i;
    // The 24 signs are already taken at this point, and 20 effects still fit: the two kinds are
    // counted apart.
    for (int32_t i = 0; i < 21; ++i)
        EXPECT_EQ(AddSign(panel, TSignKind::EffectBonus, i + 1, -1, &unit), i < 20) << i;
    EXPECT_EQ(panel.SignTotal, 24);
    EXPECT_EQ(panel.EffectTotal, 20);
    EXPECT_FALSE(AddSign(panel, TSignKind::Ability, 40, -1, &unit))
        << "a bonus without a picture adds nothing";
}

TEST_F(SignsPanels, AShieldOfValueTwoGivesTwoShieldSigns) {
    // The shields are defined as not active, so they appear as equipment and not as abilities.
    Define(Ord(TBonusType::BigShield), false);
    Define(Ord(TBonusType::SmallShield), false);
    Define(Ord(TBonusType::Pavise), false);
    unit.Armor = 5; // heavy armour has no picture here
    // The order counts as well: for value 2 the big shield comes before the small one.
    const struct {
        uint8_t shield;
        std::vector<int32_t> signs;
    } cases[] = {{0, {}},
                 {1, {Ord(TBonusType::SmallShield)}},
                 {2, {Ord(TBonusType::BigShield), Ord(TBonusType::SmallShield)}},
                 {3, {Ord(TBonusType::Pavise)}}};
    for (const auto& c : cases) {
        unit.Shield = c.shield;
        // The same panel is filled again in each round, so filling has to start from nothing;
        // otherwise the sign of value 1 would still be there for value 2.
        FillSignsPanel(panel, unit, 1, false);
        std::vector<int32_t> codes;
        for (int32_t i = 0; i < panel.SignTotal; ++i) {
            EXPECT_EQ(panel.Signs[static_cast<size_t>(i)].Kind, TSignKind::Equipment);
            codes.push_back(panel.Signs[static_cast<size_t>(i)].Code);
        }
        EXPECT_EQ(codes, c.signs) << int(c.shield);
    }
}

TEST_F(SignsPanels, InTheGridTheNinthSignStartsASecondRow) {
    for (int32_t kind = 1; kind <= 10; ++kind) {
        Define(kind, true);
        // Defining a bonus does not give it to anyone; the personage shows it once it is in its
        // set.
        unit.BonusSet.Include(static_cast<size_t>(kind));
    }
    // Armour without a picture again, so the total stays at the ten bonuses.
    unit.Armor = 5;
    // The position is set before filling because the grid is laid out from it; the last argument
    // false below asks for the grid, true for a list with labels.
    SetSignsDefaultPos(panel, 450, 250);
    FillSignsPanel(panel, unit, 1, false);
    ASSERT_EQ(panel.SignTotal, 10);
    const TGUI_Object& first = *panel.Signs[0].Region;
    // With the position (450, 250) the first sign lands at (203, 225).
    EXPECT_EQ(first.X, 450 - 247);
    EXPECT_EQ(first.Y, 250 - 25);
    // Eight signs fill a row at steps of 33: the eighth stands at 203 + 231 = 434, and the ninth
    // is back at 203, one step lower at 258.
    EXPECT_EQ(panel.Signs[7].Region->X, first.X + 7 * 33);
    EXPECT_EQ(panel.Signs[8].Region->X, first.X);
    EXPECT_EQ(panel.Signs[8].Region->Y, first.Y + 33);
    EXPECT_EQ(panel.SignLabels[0]->X, -500) << "no labels in the grid";
    ShowSignsPanel(panel);
    EXPECT_TRUE(panel.Signs[9].Region->Visible);
    // Unused places have a region too, and showing the panel must leave those hidden.
    EXPECT_FALSE(panel.Signs[10].Region->Visible);
    HideSignsPanel(panel);
    EXPECT_FALSE(panel.Signs[0].Region->Visible);
}

TEST_F(SignsPanels, ALabelOverTwentyCharactersShrinks) {
    Define(1, true, u"Twenty characters ok");  // 20
    Define(2, true, u"Twenty-one characters"); // 21
    unit.BonusSet.Include(1);
    unit.BonusSet.Include(2);
    unit.Armor = 5;
    FillSignsPanel(panel, unit, 1, true);
    ASSERT_EQ(panel.SignTotal, 2);
    EXPECT_EQ(panel.SignLabels[0]->GetText(), u"Twenty characters ok");
    // A MaxWidth of 0 means that the label has no width limit; at exactly twenty characters it is
    // not yet held.
    EXPECT_EQ(panel.SignLabels[0]->MaxWidth, 0);
    EXPECT_GT(panel.SignLabels[1]->MaxWidth, 0) << "the longer label is held to its width";
    EXPECT_EQ(panel.SignLabels[0]->X, panel.Signs[0].Region->X + 34) << "labels beside the signs in a list";
    EXPECT_EQ(panel.SignLabels[0]->Align, TTextAlign::Left)
        << "the name starts beside its sign, clear of the picture";
}

TEST_F(SignsPanels, TheHeroClassesShowTheHerosName) {
    HeroName = u"Aldric";
    TPersonage p{};
    // The name shown ends before the "#", and the space in front of it goes too.
    p.NameWide = std::u16string_view(u"Pikeman # town guard");
    // Types 1, 3 and 6 take the hero's name, type 7 its own, and type 0 gives an empty name even
    // though NameWide is filled.
    const struct {
        int32_t type;
        std::u16string name;
    } cases[] = {{3, u"Aldric"}, {1, u"Aldric"}, {6, u"Aldric"}, {7, u"Pikeman"}, {0, u""}};
    for (const auto& c : cases) {
        p.Index = c.type;
        EXPECT_EQ(PersInfoName(p), c.name) << c.type;
    }
}

} // namespace

namespace {

// The level and the experience stand side by side over the member's stats: however wide the texts print
// (the font, the language, a long experience figure), the level ends before the experience begins.
TEST(PersInfoPanelTexts, TheLevelAndTheExperienceNeverOverlap) {
    party_kit::Install();
    const struct { int32_t level, experience; } widths[] = {{40, 60}, {60, 170}, {120, 260}};
    for (const bool centred : {false, true})
        for (const auto& w : widths) {
            TPersInfoPanel panel;
            CreatePersInfoPanel(panel, nullptr);
            // Entry 1 is the level and entry 0 the experience. The widths are written over the
            // panel's own, so the layout can be tried without real texts or fonts.
            panel.TextWidth[1] = w.level;
            panel.TextWidth[0] = w.experience;
            ShowPersInfoPanel(panel, 200, 300, centred);
            // The right end of the level may touch the start of the experience but not pass it.
            EXPECT_LE(panel.TextX[1] + w.level, panel.TextX[0])
                << (centred ? "centred, " : "") << w.level << " and " << w.experience;
            if (!centred) {
                // The level is centred on the point 65 pixels into the panel: at a width of 40 it
                // starts at 200 + 65 - 20 = 245, at 120 it starts at 205.
                EXPECT_EQ(panel.TextX[1], 200 + 65 - w.level / 2)
                    << "the level keeps its place, clear of the window's edge";
            }
        }
    party_kit::Uninstall();
    ResetGuiModule();
}

// Beside the tent's left edge (the panel starts 10 pixels left of the window), the level and experience
// keep their places while they fit; wider texts move right as one pair until they start inside the window,
// and below the name's second row when it reaches their line.
TEST(PersInfoPanelTexts, TheLevelAndExperienceStayInsideTheWindowAndClearOfTheName) {
    party_kit::Install();
    // The font table is global and this entry is replaced below, so the old value is kept and put
    // back at the end.
    const int32_t savedNameFont = UIFonts[31];
    constexpr int32_t NameFontIndex = 31;
    recorded_drawing::AddFont(NameFontIndex, 12, 0, 28); // the name's large letters
    UIFonts[31] = NameFontIndex;
    TGUI_GraphicWindow owner(nullptr, WindowNames::Tent);
    owner.SetValue("Window.X", "100", true);
    constexpr int32_t x = 90, y = 300;
    // A level 40 wide starts at 90 + 65 - 20 = 135, inside the window's edge at 100. One 160 wide
    // would start at 90 + 65 - 80 = 75, so the pair has to move right.
    const struct {
        int32_t level, experience;
        bool secondRow;
    } cases[] = {{40, 60, false}, {40, 60, true}, {160, 200, false}, {160, 200, true}};
    for (const auto& c : cases) {
        TPersInfoPanel panel;
        CreatePersInfoPanel(panel, &owner);
        TGUI_StringList& name = *panel.NameList;
        name.Clear();
        name.Add_Item(u"Sir Aldric", UIFonts[31], UIFonts[31], TTextAlign::Centre, true, 0, -1000);
        if (c.secondRow)
            name.Add_Item(u"(Knight)", UIFonts[27], UIFonts[27], TTextAlign::Centre, true, 0, -1000);
        // Centres the rows in the list's height, as they were added by hand here; rows taller than
        // the list get a margin of 0 and not a negative one.
        name.VMargin = std::max(0, (name.Height - name.ContentHeight()) / 2);
        panel.TextWidth[1] = c.level;
        panel.TextWidth[0] = c.experience;
        ShowPersInfoPanel(panel, x, y, false);
        const std::string what =
            std::to_string(c.level) + (c.secondRow ? " under two rows" : " under one row");
        // The lower edge of the last name row: the list's top, its margin and the height of its
        // rows.
        const int32_t nameBottom = name.Y + name.VMargin + name.ContentHeight();
        EXPECT_GE(panel.TextX[1], 100) << what << ": the level starts left of the window";
        EXPECT_LE(panel.TextX[1] + c.level, panel.TextX[0]) << what;
        EXPECT_EQ(panel.TextY[0], panel.TextY[1]) << what;
        EXPECT_GE(panel.TextY[1], nameBottom) << what << ": the pair runs into the name's rows";
        // Holds with one row or two: a second row may push the pair down but not sideways.
        if (c.level == 40) {
            EXPECT_EQ(panel.TextX[1], x + 65 - c.level / 2) << what << ": texts that fit keep their places";
        }
        // The usual line at y + 60 is checked with a single row only, as a second row may reach it
        // and move the texts lower.
        if (c.level == 40 && !c.secondRow) {
            EXPECT_EQ(panel.TextY[1], y + 60) << what;
        }
    }
    UIFonts[31] = savedNameFont;
    party_kit::Uninstall();
    ResetGuiModule();
}

// A caster's attack shows its mana with its spell power while the battle window is up (active or covered
// by a pop-up), the spell power alone elsewhere.
TEST(PersInfoPanelTexts, ACastersAttackShowsItsManaWhileTheBattleWindowIsUp) {
    party_kit::Install();
    TPersInfoPanel panel;
    CreatePersInfoPanel(panel, nullptr);
    TPersonage caster{};
    caster.MainAction = 16;
    // Mana 3 and the 7 below are the two halves of the "3/7" expected in battle.
    caster.CurMana = 3;
    caster.Stat[4] = 7;
    // Fills the panel anew on each call, so the text follows the window's present state. A missing
    // text sprite gives "none", which shows up as a readable mismatch.
    auto attack = [&] {
        FillPersInfoPanel(panel, caster);
        const int32_t text = panel.ParameterTexts[InfoAttack];
        return recorded_drawing::Sprite(text) != nullptr ? recorded_drawing::Text(text)
                                                         : std::u16string(u"none");
    };
    EXPECT_EQ(attack(), u"7") << "no battle window";
    TGUI_Window battle(nullptr, WindowNames::Battle);
    // The global now points at a local window, so it must be set back to null before the test
    // ends.
    Battle_Window = &battle;
    for (const int32_t state : {GUI_STATE_ACTIVE, GUI_STATE_COVERED}) {
        battle.State = state;
        EXPECT_EQ(attack(), u"3/7") << state;
    }
    // The pointer is still set here; it is the closed state that takes the mana away again.
    battle.State = GUI_STATE_CLOSE;
    EXPECT_EQ(attack(), u"7");
    Battle_Window = nullptr;
    party_kit::Uninstall();
    ResetGuiModule();
}

} // namespace
