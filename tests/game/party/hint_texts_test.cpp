// Hint texts: stat lines, bonus templates, the splitting of composed texts, item descriptions and the
// comment cut of names.
#include "game/campaign/battle_sides_campaign.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_keywords.h"
#include "game/core/items.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "gui/gui.h"
#include "tests/support/hint_fixture.h"
#include "tests/support/interface_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the texts that hints show by running the hint functions against one shared hint and
// comparing its lines, flattened to plain strings by Blocks(), with the expected ones. A test
// first writes the items, bonuses or interface texts it needs into global tables, then calls one
// function and reads the hint back. Those tables, the battle outcome and the hint slots outlive a
// test, so SetUp resets the tables before use and TearDown clears them again. Pure text functions
// are compared directly, without the hint.
class HintTexts : public testing::Test {
protected:
    void SetUp() override {
        hint_fixture::Install();
        ResetItemTables();
        ResetBonusSpellTables();
        CreateHintSlots(12);
        hint = &SharedHint();
        // The hint starts without an owner but already has the hide and show flags that
        // OneLineHintBelongsToTheWidget expects, so in that test it is the owner that changes.
        SetHintOwner(*hint, HintHideOffOwner, HintShowOnOwner, nullptr, 1, nullptr);
        ClearHint(*hint, 1, 0);
        // Tests start with one empty line in place, which is why the line counts and the expected
        // blocks below begin from one line and not from none.
        AddHintLine(*hint);
    }
    void TearDown() override {
        ResetItemTables();
        ResetBonusSpellTables();
        BattleOutcome = TBattleOutcome{};
        hint_fixture::Uninstall();
        ResetGuiModule();
    }

    // Each block as one line: "caption | text | picture", separators as "---".
    std::vector<std::string> Blocks() const {
        std::vector<std::string> out;
        for (const THintLine& line : hint->Lines) {
            // A line with a wide picture counts as a separator whatever else it holds, so its
            // caption and text are not looked at.
            if (line.WidePicture != 0) {
                out.push_back("---");
                continue;
            }
            std::string s;
            if (line.Caption)
                s += Narrow(line.Caption->Text);
            s += " |";
            // Each row of the text block gets a space before it, so rows "A" and "b" read " | A
            // b", and a line with neither caption nor text reads " |".
            if (line.Text)
                for (int32_t i = 0; i < line.Text->Count; ++i)
                    s += " " + Narrow(line.Text->Texts[static_cast<size_t>(i)]);
            if (line.Picture > 0)
                s += " | " + interface_pictures::NameOf(line.Picture);
            out.push_back(s);
        }
        return out;
    }
    // Each UTF-16 unit is cut down to one char, so expected texts must stay within ASCII to
    // compare correctly.
    static std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

    THint* hint = nullptr;
};

TEST_F(HintTexts, StatLinesByFormat) {
    struct Case {
        int32_t value;
        char16_t format;
        const char16_t* text;
    };
    // The format decides where the signed value goes: a space puts it before the name, '=' after
    // the name with a trailing space that belongs to the text, and '%' before the name with a
    // percent sign.
    const Case cases[] = {{-3, u' ', u"-3 Health"},   {5, u' ', u"+5 Health"},
                          {5, u'=', u"Health = +5 "}, {-2, u'=', u"Health = -2 "},
                          {10, u'%', u"+10% Health"}, {-10, u'%', u"-10% Health"}};
    for (const Case& c : cases)
        EXPECT_EQ(StatHintText(c.value, c.format, u"Health"), c.text) << c.value << char(c.format);

    int32_t counter = 0;
    const int32_t icon = HintPicture("Icons\\Charact_Health.tga");
    AddStatHintLine(0, icon, u' ', u"Health", counter);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(hint->Lines.size(), 1u) << "a zero adds no line";
    AddStatHintLine(-3, icon, u' ', u"Health", counter);
    EXPECT_EQ(counter, 1);
    // The stat filled the empty line from SetUp and left a new empty one after it, ready for the
    // next stat.
    EXPECT_EQ(Blocks(), (std::vector<std::string>{" | -3 Health | Common\\Icons\\Charact_Health", " |"}));
}

TEST_F(HintTexts, BonusTemplatesFillTheirPlaceholders) {
    struct Case {
        const char16_t* text;
        int64_t value;
        const char16_t* out;
    };
    // A number in brackets multiplies the value and one after '%' divides it: with 9, "[2]" gives
    // 18 and "[%3]" gives 3. Empty brackets give the value itself.
    const Case cases[] = {
        {u"[10]", 3, u"30"},
        {u"[%4]", 10, u"2"}, // 2.5 rounds to the even 2
        {u"[%4]", 14, u"4"}, // 3.5 rounds to the even 4
        {u"[]", 7, u"7"},
        {u"Deals [2] and [%3] more.", 9, u"Deals 18 and 3 more."},
        {u"Unclosed [5 stays", 9, u"Unclosed [5 stays"},
        {u"[99999999999]", 1, u"2147483647"}, // a long digit run saturates
        {u"[%0]", 6, u"6"},                   // no division by zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(FillBonusTemplate(c.text, c.value), c.out) << Narrow(c.text);
}

TEST_F(HintTexts, BonusHintAddsItsBlocksOrNamesAnIncorrectBonus) {
    const auto kind = static_cast<uint8_t>(TBonusType::tRage);
    // The bonus is found in two steps: its kind gives group 3 and level 2, and these select the
    // record in Bonuses. The value 4 then fills "[5]" as 4 * 5 = 20.
    BonusIndex[kind] = TBonusPlace{3, 2};
    BonusValues[kind] = 4;
    TBonusTTX& record = Bonuses[3][2];
    record.Name = u"Rage";
    record.Descript = u"Attack +[5]";
    record.WindowIcon = HintPicture("Icons\\Charact_Willpower.tga");

    std::u16string out;
    AddBonusHint(kind, out);
    EXPECT_EQ(out, u"Rage<br>----------------<br>Attack +20");
    // The separator comes first and no " |" stands before it, so the empty line from SetUp does
    // not remain above the bonus.
    EXPECT_EQ(Blocks(), (std::vector<std::string>{"---", " | Rage | Common\\Icons\\Charact_Willpower",
                                                  " | Attack +20"}));
    EXPECT_EQ(hint->State, HintWaiting);

    // A bonus without a place in the table (group 1..21, level 1..203) adds nothing and leaves the text.
    const auto unknown = static_cast<uint8_t>(TBonusType::eRage);
    const size_t blocks = Blocks().size();
    // The three places miss the range at its edges: group and level 0, group 22 just past the last
    // group, and level 204 just past the last level.
    for (const TBonusPlace place : {TBonusPlace{0, 0}, TBonusPlace{22, 1}, TBonusPlace{3, 204}}) {
        BonusIndex[unknown] = place;
        out = u"kept";
        AddBonusHint(unknown, out);
        EXPECT_EQ(out, u"kept") << place.Group << "/" << place.Level;
    }
    EXPECT_EQ(Blocks().size(), blocks);
}

TEST_F(HintTexts, ComposedTextsSplitAtEitherSeparator) {
    struct Case {
        const char16_t* text;
        std::vector<std::string> blocks;
    };
    // Both separator forms split the text into blocks. A lone "#\" without the dashes, as between
    // A and b, does not split: both parts stay in one block.
    const Case cases[] = {
        {u"Fear<br>----------------<br>Enemies flee<br>----------------<br>Twice a day",
         {" | Fear", "---", " | Enemies flee", "---", " | Twice a day"}},
        {u"Head#\\----------------#\\Body", {" | Head", "---", " | Body"}},
        // A "#\" before the "<br>" form: the "#\" separator holds.
        {u"A#\\b#\\----------------#\\C<br>----------------<br>D", {" | A b", "---", " | C", "---", " | D"}},
        {u"Plain text", {" | Plain text"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        // The hint is emptied for each case, or the blocks of the previous case would be compared
        // too.
        ClearHint(*hint, 1, 0);
        AddHintLine(*hint);
        ShowBonusHint(c.text);
        EXPECT_EQ(Blocks(), c.blocks);
    }
    ClearHint(*hint, 1, 0);
    // No line is added after this clearing, so the check shows that an empty text creates none
    // itself.
    ShowBonusHint(u"");
    EXPECT_TRUE(hint->Lines.empty());
}

TEST_F(HintTexts, ItemWithoutModifiersShowsNameKindAndNoSpecial) {
    ItemCount = 2;
    Items[1].MainType = Ord(TItemType::Sword);
    ItemNames[1].Name = u"Short sword # smithy note";
    interface_texts::Set("Texts", "sSword", u"Sword");
    interface_texts::Set("Texts", "sItemNoSpecial", u"Nothing special");
    ShowPersonageStatsHint(1);
    // Name and kind are captions, hence before the bar, and the name has lost its '#' note. The
    // "Nothing special" text stands in for the missing modifiers.
    EXPECT_EQ(Blocks(), (std::vector<std::string>{"Short sword |", "(Sword) |", " | Nothing special"}));
    EXPECT_EQ(hint->Lines.back().Text->Width, 280);
}

TEST_F(HintTexts, ItemModifiersPotionsAndBonusesBecomeLines) {
    ItemCount = 1;
    TItems& item = Items[1];
    item.MainType = Ord(TItemType::Armor);
    item.SubType = 2;
    // The array a modifier sits in selects its format: Max prints as "Health = +5", Abs as "-2
    // Melee defence" and Prc as "+10% Spell power".
    item.Max[0] = 5;  // health
    item.Abs[5] = -2; // melee defence
    item.Prc[4] = 10; // spell power
    item.dMana = 3;
    const auto bonus = static_cast<uint8_t>(TBonusType::tRage);
    item.Bns[2] = bonus;
    BonusIndex[bonus] = TBonusPlace{1, 1};
    Bonuses[1][1].Name = u"Rage";
    ItemNames[1].Name = u"Mail";
    interface_texts::Set("Texts", "sMediumArmor", u"medium armour");
    interface_texts::Set("Hints", "Health_Title", u"Health");
    interface_texts::Set("Hints", "MeleeDefense_Title", u"Melee defence");
    interface_texts::Set("Hints", "SpellPower_Title", u"Spell power");
    interface_texts::Set("Hints", "PotionMana", u"Mana");
    ShowPersonageStatsHint(1);
    // The bonus has only a name, so its line shows neither picture nor description. The last " |"
    // is the empty line left after the final entry.
    EXPECT_EQ(Blocks(), (std::vector<std::string>{
                            "Mail |",
                            "(medium armour) |",
                            " | Health = +5 | Common\\Icons\\Charact_Health",
                            " | -2 Melee defence | Common\\Icons\\Charact_MeleeArmor",
                            " | +10% Spell power | Common\\Icons\\Charact_SpellPower",
                            " | +3 Mana | Common\\Icons\\Charact_SpellPower",
                            " | Rage",
                            " |",
                        }));
}

TEST_F(HintTexts, CapturedGoldShowsTheBattlesGold) {
    BattleOutcome.TrophyGold = 250;
    interface_texts::Set("Texts", "CapturedGold", u"Gold: %%");
    // CapturedGoldItem is passed in place of an item index; the amount comes from BattleOutcome
    // and replaces "%%" in the text.
    ShowPersonageStatsHint(CapturedGoldItem);
    EXPECT_EQ(Blocks(), std::vector<std::string>{"Gold: 250 |"});
}

TEST_F(HintTexts, StripCommentCutsAtTheFirstHashAndTrims) {
    struct Case {
        const char16_t* in;
        const char16_t* out;
    };
    // Spaces left before the '#' are trimmed as well, and a text without '#' is still trimmed at
    // both ends.
    const Case cases[] = {
        {u"Word #x", u"Word"}, {u"#x", u""}, {u"  plain  ", u"plain"}, {u"", u""}, {u"a#b#c", u"a"}};
    for (const Case& c : cases)
        EXPECT_EQ(StripComment(c.in), c.out) << Narrow(c.in);
}

TEST_F(HintTexts, OneLineHintBelongsToTheWidget) {
    TGUI_Object widget(nullptr);
    ShowHintTextAt(u"Locked", &widget);
    EXPECT_EQ(hint->Owner, &widget);
    EXPECT_EQ(hint->HideFlags, HintHideOffOwner);
    EXPECT_EQ(hint->ShowFlags, HintShowOnOwner);
    EXPECT_EQ(Blocks(), std::vector<std::string>{" | Locked"});
    // Without a widget argument the owner is kept, while the new text replaces the old line
    // instead of joining it.
    ShowHintText(u"Still mine");
    EXPECT_EQ(hint->Owner, &widget);
    EXPECT_EQ(Blocks(), std::vector<std::string>{" | Still mine"});
}

} // namespace
