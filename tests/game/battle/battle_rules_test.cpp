/*
 * Checks how LoadBattleRules turns Config/Options_AI.ini into battle rules, with fractions held in
 * ten-thousandths. Two kinds of fallback are kept apart: the built-in values when no file is
 * found, and the defaults of the single keys when a file is there but a key is missing. The loader
 * keeps its result between calls and reads again when it sees a changed file, so the tests write
 * into a temporary game folder and reset the rules where an earlier result would get in the way.
 */
#include "engine/file_utils.h"
#include "engine/support_folders.h"
#include "game/battle/battle_rules.h"
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

class BattleRulesTest : public ::testing::Test {
protected:
    void SetUp() override { GamePath = dir.Folder(); }
    void TearDown() override {
        // The rules and the folders outlive a test, so values left here would leak into the next
        // one.
        ResetBattleRules();
        ResetSupportFolders();
    }
    void WriteRules(const std::string& text) { dir.Write("Config/Options_AI.ini", text); }

    TempDir dir;
};

TEST_F(BattleRulesTest, WithoutTheFileTheBuiltInValuesStay) {
    TBattleRules r = LoadBattleRules();
    EXPECT_EQ(r.UseRetreat, 1);
    EXPECT_EQ(r.FriendlyFear, 0);
    EXPECT_EQ(r.BattleEndTurn, 25);
    EXPECT_EQ(r.MinDamage, 5);
    EXPECT_EQ(r.MinManaCost, 5);
    // Items 4 and 6 are 10000 here but 30000 as key defaults, and UseRetreat is 1 here but 0
    // there; these fields tell the two fallbacks apart.
    const int64_t expected[6] = {10000, 40000, 10000, 10000, 10000, 10000};
    for (int32_t i = 1; i <= 6; ++i)
        EXPECT_EQ(r.ExpCorrectionItem(i), expected[i - 1]) << i;
    EXPECT_EQ(r.BadWound, -2500);
    EXPECT_EQ(RulesLoaded, 0);
}

TEST_F(BattleRulesTest, AnEmptySectionOrNoSectionGivesTheKeyDefaults) {
    // An empty file still counts as a file, and a key in another section is ignored:
    // UseRetreat=Yes under MainAI gives 0.
    for (const char* text : {"[DefaultRules]\r\n", "[MainAI]\r\nUseRetreat=Yes\r\n", ""}) {
        WriteRules(text);
        // Goes back to the built-in UseRetreat of 1, so the 0 expected below shows that this text
        // was really read.
        ResetBattleRules();
        TBattleRules r = LoadBattleRules();
        EXPECT_EQ(r.UseRetreat, 0) << text;
        EXPECT_EQ(r.FriendlyFear, 0);
        EXPECT_EQ(r.BattleEndTurn, 25);
        EXPECT_EQ(r.MinDamage, 5);
        EXPECT_EQ(r.MinManaCost, 5);
        const int64_t expected[6] = {10000, 40000, 10000, 30000, 10000, 30000};
        for (int32_t i = 1; i <= 6; ++i)
            EXPECT_EQ(r.ExpCorrectionItem(i), expected[i - 1]) << i;
        EXPECT_EQ(r.BadWound, -2500);
    }
}

struct FlagCase {
    const char* value;
    uint8_t expected;
};

TEST_F(BattleRulesTest, FlagsAreTrueForYesAndOneOnly) {
    // The text 10 does not pass for beginning with 1, and Y alone is enough while true is not.
    const FlagCase cases[] = {{"yes", 1}, {"Yes", 1}, {"1", 1}, {"Y", 1}, {"true", 0},
                              {"2", 0},   {"No", 0},  {"", 0},  {"10", 0}};
    int32_t n = 0;
    for (const FlagCase& c : cases) {
        // A longer text each time, so the loader sees a changed file.
        WriteRules("[DefaultRules]\r\nUseRetreat=" + std::string(c.value) + "\r\nFriendlyFear=" + c.value +
                   "\r\n" + std::string(static_cast<size_t>(++n), ';') + "\r\n");
        TBattleRules r = LoadBattleRules();
        EXPECT_EQ(r.UseRetreat, c.expected) << c.value;
        EXPECT_EQ(r.FriendlyFear, c.expected) << c.value;
    }
}

TEST_F(BattleRulesTest, ReadsNumbersAsFixedPoint) {
    WriteRules("[DefaultRules]\r\n"
               "UseRetreat=Yes\r\n"
               "FriendlyFear=No\r\n"
               "BattleEndTurn=30\r\n"
               "MinDamage=3\r\n"
               "MinManaCost=7\r\n"
               "ExpCorrection=1,2.5,1,3,0.5\r\n"
               "BadWound=0.25\r\n");
    TBattleRules r = LoadBattleRules();
    EXPECT_EQ(r.UseRetreat, 1);
    EXPECT_EQ(r.BattleEndTurn, 30);
    EXPECT_EQ(r.MinDamage, 3);
    EXPECT_EQ(r.MinManaCost, 7);
    const int64_t expected[6] = {10000, 25000, 10000, 30000, 5000, 30000}; // item 6 missing: its default
    for (int32_t i = 1; i <= 6; ++i)
        EXPECT_EQ(r.ExpCorrectionItem(i), expected[i - 1]) << i;
    // The file holds the value with the opposite sign: 0.25 is stored as -2500.
    EXPECT_EQ(r.BadWound, -2500);
    // Loading also fills the global rules, not just the returned copy.
    EXPECT_EQ(BattleRules.ExpCorrectionItem(2), 25000);
}

TEST_F(BattleRulesTest, ExtremeValuesSaturate) {
    WriteRules("[DefaultRules]\r\nExpCorrection=1e+30,-1e+30\r\nBadWound=-1e+30\r\n");
    TBattleRules r = LoadBattleRules();
    EXPECT_EQ(r.ExpCorrectionItem(1), INT64_MAX);
    EXPECT_EQ(r.ExpCorrectionItem(2), INT64_MIN);
    // The sign is turned here as well. -1e+30 saturates at INT64_MIN, whose plain negation does
    // not fit in 64 bits, so the result has to stop at INT64_MAX.
    EXPECT_EQ(r.BadWound, INT64_MAX);
}

// Whole numbers outside 0..10,000 (damaged, negative, or wrapped by the reader) count as missing.
TEST_F(BattleRulesTest, WholeNumbersOutsideTheirRangeGiveTheDefaults) {
    for (const char* value : {"2147483647", "99999999999999999999", "-1", "10001"}) {
        SCOPED_TRACE(value);
        ResetBattleRules();
        WriteRules(std::string("[DefaultRules]\r\nBattleEndTurn=") + value + "\r\nMinDamage=" + value +
                   "\r\nMinManaCost=" + value + "\r\n");
        TBattleRules r = LoadBattleRules();
        EXPECT_EQ(r.BattleEndTurn, 25);
        EXPECT_EQ(r.MinDamage, 5);
        EXPECT_EQ(r.MinManaCost, 5);
    }
    // Both ends of the range are valid, and a MinManaCost of 0 is a real value, not a missing key.
    WriteRules("[DefaultRules]\r\nMinDamage=10000\r\nMinManaCost=0\r\n");
    ResetBattleRules();
    TBattleRules r = LoadBattleRules();
    EXPECT_EQ(r.MinDamage, 10000);
    EXPECT_EQ(r.MinManaCost, 0);
}

TEST_F(BattleRulesTest, TheModFileWinsAndAChangedFileIsReadAgain) {
    WriteRules("[DefaultRules]\r\nMinDamage=8\r\n");
    EXPECT_EQ(LoadBattleRules().MinDamage, 8);
    // A file deleted after reading: the rules keep their values.
    ASSERT_TRUE(DeleteFileAt(dir.Folder() + "Config/Options_AI.ini"));
    // Drops remembered paths, so that the next load looks at the disk and finds the file gone.
    InvalidatePathCache();
    EXPECT_EQ(LoadBattleRules().MinDamage, 8);

    dir.Write("Mods/Red/Config/Options_AI.ini", "[DefaultRules]\r\nMinDamage=12\r\n");
    ModFolder = "Mods\\Red\\";
    InvalidatePathCache();
    EXPECT_EQ(LoadBattleRules().MinDamage, 12);
    // 12 and 13 are equally long, so the extra blank line makes the file differ in size as well as
    // in text.
    dir.Write("Mods/Red/Config/Options_AI.ini", "[DefaultRules]\r\nMinDamage=13\r\n\r\n");
    EXPECT_EQ(LoadBattleRules().MinDamage, 13);
}

TEST_F(BattleRulesTest, TheSampleDataSetGivesItsRules) {
    std::string sample;
    ASSERT_TRUE(ReadWholeFile(
        (std::filesystem::path(std::getenv("VELMORA_TEST_DATA")) / "../data/Config/Options_AI.ini").string(),
        sample));
    // Copied into the temporary game folder, so the sample passes through the same lookup as the
    // other texts.
    WriteRules(sample);
    TBattleRules r = LoadBattleRules();
    EXPECT_EQ(r.UseRetreat, 1);
    EXPECT_EQ(r.FriendlyFear, 0);
    EXPECT_EQ(r.BattleEndTurn, 25);
    EXPECT_EQ(r.MinDamage, 5);
    EXPECT_EQ(r.MinManaCost, 5);
    EXPECT_EQ(r.ExpCorrectionItem(4), 30000);
    EXPECT_EQ(r.BadWound, -2500);
}

} // namespace
