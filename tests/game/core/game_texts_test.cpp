/*
 * Checks the text builders for bonuses, spells, dates and game time by filling the global tables
 * with a few records and comparing the finished strings. Bonus and spell texts put a title, a
 * separator and a description together, so most cases compare just the part after the separator. A
 * formatter reads the globals when it is called, so each test fills the tables first. Output
 * strings are often reused between calls, which also shows that old content is replaced.
 */
#include "engine/ini_file.h"
#include "game/core/bonus_spells.h"
#include "game/core/game_texts.h"
#include "game/core/personage.h"
#include "tools/worlds/fake_campaign_services.h"
#include "tools/worlds/unit_rule_fixtures.h"

#include <gtest/gtest.h>

namespace {

// A text without a separator yields a visible marker, so the comparison fails with a readable
// message instead of computing a position from npos.
std::u16string Body(const std::u16string& text) {
    size_t at = text.find(DescriptionSeparator);
    return at == std::u16string::npos ? u"<no separator>" : text.substr(at + DescriptionSeparator.size());
}

class RuleTexts : public ::testing::Test {
protected:
    RulesWorld world;

    // Puts a bonus kind with its value and description into group 1 at the level.
    void SetBonusText(TBonusType kind, int32_t value, std::u16string descript, int32_t level = 1) {
        world.SetBonus(kind, value);
        TBonusTTX& b = Bonuses[1][level];
        b.Kind = Ord(kind);
        b.Name = u"Title";
        b.Descript = std::move(descript);
        // The count never shrinks: setting level 1 after level 2 keeps it at 2, so the higher
        // record stays within the group.
        BonusGroupCounts[1] = std::max(BonusGroupCounts[1], level);
        // Formatting finds the record through this index. A second kind set at the same level
        // overwrites the first one's record, so a test that needs two kinds gives them different
        // levels.
        BonusIndex[Ord(kind)] = {1, level};
    }
};

TEST_F(RuleTexts, BonusTokens) {
    struct Case {
        int32_t value;
        std::u16string descript;
        std::u16string shown;
    };
    // A plain token multiplies the bonus value, 15 * 2 = 30, and # divides it, 10 / 3 = 3.33 shown
    // as 3. An empty or zero token shows the value itself, letters around the digits are skipped,
    // and an unclosed bracket stays as text. In the last row the token is held at 2147483647
    // before multiplying, so the product needs 64 bits.
    const Case cases[] = {
        {15, u"Deals [2] damage", u"Deals 30 damage"},
        {10, u"One [#3] in three", u"One 3 in three"},
        {10, u"[] and [0]", u"10 and 10"},
        {15, u"[-2] and [x2y]", u"-30 and 30"},
        {7, u"No tokens at all", u"No tokens at all"},
        {5, u"Open [3 at the end", u"Open [3 at the end"},
        {5, u"[2]] [", u"10] ["},
        {2, u"[#4] [#5] [#7]", u"0 0 0"}, // 0.5, 0.4 and 0.29 rounded, halves to even
        {3, u"[#2]", u"2"},
        {1000000, u"[99999999999]", u"2147483647000000"},
    };
    for (const Case& c : cases) {
        SetBonusText(TBonusType::tMerchant, c.value, c.descript);
        std::u16string text;
        FormatBonusText(Ord(TBonusType::tMerchant), text);
        EXPECT_TRUE(text.starts_with(u"Title"));
        EXPECT_EQ(Body(text), c.shown);
    }
}

TEST_F(RuleTexts, BonusErrors) {
    std::u16string text;
    // Kind 0 means no bonus, while tFeudal is a real kind without a record here. Both put the
    // message into the output text.
    FormatBonusText(0, text);
    EXPECT_EQ(text, u"Error! Attempt show empty bonus");
    FormatBonusText(Ord(TBonusType::tFeudal), text);
    EXPECT_EQ(text, u"Error! Incorrect bonus tFeudal");
}

TEST_F(RuleTexts, BattleCountersFillTheSpecialTokens) {
    // The counter token multiplies the unit's level by the value of the t bonus, 5 * 4 = 20, while
    // [2] still uses the e bonus, 3 * 2 = 6.
    world.SetBonus(TBonusType::tRage, 4);
    SetBonusText(TBonusType::eRage, 3, u"[2] rage, [%1] now");
    TPersonage unit{};
    unit.RageLevel = 5;
    std::u16string text;
    FormatBonusTextTTX(Ord(TBonusType::eRage), unit, text);
    EXPECT_EQ(Body(text), u"6 rage, 20 now");
    // With a bonus value of 0 every token shows the counter.
    world.SetBonus(TBonusType::tCohesion, 2);
    // Level 2 keeps the eRage record at level 1 intact. The counter is 3 * 2 = 6, and [2] shows it
    // without multiplying again.
    SetBonusText(TBonusType::eCohesion, 0, u"[2] and [%]", 2);
    unit.CohesionLevel = 3;
    FormatBonusTextTTX(Ord(TBonusType::eCohesion), unit, text);
    EXPECT_EQ(Body(text), u"6 and 6");
}

TEST_F(RuleTexts, SpellTextsRiseWithThePercent) {
    SpellCount = 2;
    Spells[2].Name = u"Fire";
    Spells[2].Descript = u"Burns [10] for [#4] turns, [0]";
    std::u16string text;
    // At 50 percent numbers grow by half: 10 becomes 15 and [#4] becomes 6, so # does not divide
    // here as it does in bonus texts. [0] counts as 1, and 1.5 rounds to 2.
    FormatSpellText(2, 50, text);
    EXPECT_EQ(text, u"Fire<br>----------------<br>Burns 15 for 6 turns, 2");
    // The text still holds the previous result, so an empty string proves that the call clears it.
    FormatSpellText(0, 50, text);
    EXPECT_TRUE(text.empty());
    FormatSpellText(3, 50, text);
    EXPECT_TRUE(text.empty()) << "not loaded";
    TPersonage unit{};
    unit.SpellBook[1][0] = 2;
    unit.CurMana = 100;
    unit.Stat[4] = 20;
    FormatSpellTextDefault(2, unit, 0, text);
    EXPECT_EQ(Body(text), u"Burns 20 for 8 turns, 2");
    world.SetBonus(TBonusType::bWand, 30);
    unit.UnitBonus[2] = Ord(TBonusType::bWand3);
    FormatSpellTextDefault(2, unit, 1, text);
    EXPECT_EQ(Body(text), u"Burns 15 for 6 turns, 2") << "MagicPower 20 + the wand's 30";
    FormatSpellTextDefault(8, unit, 0, text);
    EXPECT_TRUE(text.empty()) << "no book place 8";
}

TEST_F(RuleTexts, BonusSetToList) {
    ByteSet<26> set;
    TBonusList list{1, 2};
    EXPECT_EQ(BonusSetToList(set, list), 0);
    EXPECT_TRUE(list.empty());
    // The set has 26 * 8 = 208 bits, so 207 is its last one. Kinds 0, 204 and 207 are left out of
    // the list, and the rest come in ascending order whatever the order of insertion.
    for (size_t kind : {0, 5, 203, 204, 207, 77})
        set.Include(kind);
    EXPECT_EQ(BonusSetToList(set, list), 3);
    EXPECT_EQ(list, (TBonusList{5, 77, 203}));
}

TEST_F(RuleTexts, GetBonusTTXCopiesTheLoadedRecord) {
    SetBonusText(TBonusType::tMerchant, 5, u"x");
    TBonusTTX record;
    GetBonusTTX(Ord(TBonusType::tMerchant), record);
    EXPECT_EQ(record.Descript, u"x");
    TBonusTTX untouched;
    // The marker value shows that a kind without a record, and kind 0, leave the caller's record
    // as it was.
    untouched.Value = 99;
    GetBonusTTX(Ord(TBonusType::tFeudal), untouched);
    GetBonusTTX(0, untouched);
    EXPECT_EQ(untouched.Value, 99);
}

TEST(GameDate, MinutesToDayMonthYear) {
    FakeCampaignServices campaign;
    struct Case {
        int32_t start;
        int64_t time;
        int64_t mapTime;
        const char* text;
    };
    const int64_t minute = 10000;
    // Months have 30 days (43200 minutes) and years 360 (518400 minutes). Campaign time and the
    // time passed in are added together. A start of 1500 minutes counts as one day and its other
    // 60 are dropped, so one more hour gives 01:00, not 02:00. Parts of a minute are cut off, not
    // rounded.
    const Case cases[] = {
        {0, 0, 0, "01.01.1000 00:00"},
        {0, (4 * 1440 + 2 * 43200 + 14 * 60 + 7) * minute, 0, "05.03.1000 14:07"},
        {0, 0, (4 * 1440 + 2 * 43200 + 14 * 60 + 7) * minute, "05.03.1000 14:07"},
        {1500, 60 * minute, 0, "02.01.1000 01:00"}, // the start time counts in whole days
        {0, 518400 * minute, 0, "01.01.1001 00:00"},
        {0, (518399) * minute + 9999, 0, "30.12.1000 23:59"},
    };
    for (const Case& c : cases) {
        campaign.StartMinutes = c.start;
        campaign.Time = c.mapTime;
        std::string text;
        FormatGameDate(text, c.time);
        EXPECT_EQ(text, c.text);
    }
}

class LocalizedTexts : public ::testing::Test {
protected:
    void SetUp() override { ResetGameTexts(); }
    void TearDown() override { ResetGameTexts(); }
};

TEST_F(LocalizedTexts, KeyFormsAndTheEnglishFallback) {
    SetLanguageKeys("deu");
    EXPECT_EQ(LanguageCode, "deu");
    EXPECT_EQ(LanguageKeyUpper, "DEU");
    EXPECT_EQ(LanguageKeySuffix, "_Deu");
    struct Case {
        const char* lines;
        std::u16string text;
    };
    // The current language is tried before English, with or without the underscore. Another
    // language's key or a bare key is not accepted. The last literal is split because the letter e
    // is a hex digit and would otherwise join the \x9f escape.
    const Case cases[] = {
        {"StartEng=Begin\n", u"Begin"},
        {"StartEng=Begin\nStartDEU=Anfang\n", u"Anfang"},
        {"Start_Eng=Begin\n", u"Begin"},
        {"StartFra=Commencer\n", u""},
        {"Startdeu=\nStart_Deu=Los\n", u"Los"}, // an empty value counts as missing
        {"Start=Plain\n", u""},
        {"StartEng=Gr\xc3\xbc\xc3\x9f"
         "e\n",
         u"Gr\u00fc\u00dfe"},
    };
    for (const Case& c : cases) {
        TIniFile ini;
        ini.LoadFromText(std::string("[Texts]\n") + c.lines);
        ini.SelectSection("Texts");
        // The old content must go even when no key matches, as in the row with just a French key.
        std::u16string text = u"old";
        GetLocalizedText(ini, "Start", text);
        EXPECT_EQ(text, c.text) << c.lines;
    }
}

TEST_F(LocalizedTexts, GameTime) {
    DayChar = u"d";
    struct Case {
        double minutes;
        std::u16string text;
    };
    // Minutes are rounded before splitting, so 59.6 becomes 1:00. Hours are not padded but minutes
    // are, days appear from 1440 on, and negative times show as zero.
    const Case cases[] = {
        {0, u"0:00"},    {1439, u"23:59"}, {1440, u"1d 0:00"},
        {59.6, u"1:00"}, {425, u"7:05"},   {3 * 1440 + 845, u"3d 14:05"},
        {-5, u"0:00"},
    };
    for (const Case& c : cases) {
        std::u16string text;
        FormatGameTime(text, c.minutes);
        EXPECT_EQ(text, c.text) << c.minutes;
    }
    DayChar.clear();
    std::u16string text;
    FormatGameTime(text, 2880);
    EXPECT_EQ(text, u"2 0:00") << "before the journal set the day letter";
}

} // namespace
