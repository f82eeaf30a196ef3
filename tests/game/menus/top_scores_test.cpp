/*
 * Checks the score table and the achievement list against fixed numbers: the bytes of a stored
 * record, the table file, the row texts and positions, and the unlocking of achievements. The file
 * cases run on a fixture that points the global SaveFolderPath at a temporary folder and clears
 * the global TopScores. They write the file through LoadTopScoresForShow or straight through
 * TDatFile, then read it back with ReadTopScores. The record and text cases need neither folder
 * nor table, and the unlocking case changes global lists that it has to reset itself.
 */
#include "game/menus/achievements.h"
#include "game/menus/top_scores.h"

#include "engine/data_container.h"
#include "engine/file_utils.h"
#include "engine/game_clock.h"
#include "engine/support_folders.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A record built byte by byte at the stored offsets.
std::vector<uint8_t> HandBuiltRecord() {
    // Bytes that no field below sets stay zero, such as the tail of each text and bytes 322 and
    // 323. The whole-record memcmp therefore also demands zeros there from a freshly made
    // TopScoresMain.
    std::vector<uint8_t> b(324, 0);
    auto put32 = [&](size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); };
    // A text is stored as a length byte followed by its characters, without a terminator: "Ana" at
    // 4 puts 3 into byte 4 and the letters into bytes 5 to 7. The name and scenario fields each
    // span 129 bytes (4 to 133, 133 to 262), so a text must fit into 128 characters.
    auto text = [&](size_t at, const char* s) {
        b[at] = static_cast<uint8_t>(std::strlen(s));
        std::memcpy(&b[at + 1], s, std::strlen(s));
    };
    put32(0, -7);
    text(4, "Ana");
    text(133, "Prologue");
    text(262, "1:22:33");
    put32(296, 1500);
    put32(300, 2900);
    put32(304, 1234);
    put16(308, 12);
    put16(310, 7);
    put16(312, 31);
    put16(314, 10);
    put16(316, 45);
    put16(318, 60);
    b[320] = 3;
    b[321] = 2;
    return b;
}

// Each test gets its own fixture object and so its own empty folder, but the path and the table
// are globals. They are cleared on both sides so that no row passes from one test to the next.
class TopScoresTest : public testing::Test {
protected:
    void SetUp() override {
        SaveFolderPath = dir.Folder();
        ClearTopScores();
    }
    void TearDown() override {
        SaveFolderPath.clear();
        ClearTopScores();
    }
    TempDir dir;
};

// Stands in as the level lookup given to TopScoreRowTextsOf. It builds one character from '0' +
// level, so 3 gives "L3", and it suits only levels 0 to 9.
std::u16string LevelName(int32_t level) {
    return u"L" + std::u16string(1, static_cast<char16_t>(u'0' + level));
}

} // namespace

TEST(TopScoresRecord, EqualsHandBuiltBytesBothWays) {
    std::vector<uint8_t> bytes = HandBuiltRecord();
    TopScoresMain fromBytes;
    std::memcpy(&fromBytes, bytes.data(), 324);
    // The unary plus passes a promoted copy instead of the field itself, because EXPECT_EQ takes
    // its arguments by reference. It also makes a byte field print as a number on failure.
    EXPECT_EQ(+fromBytes.Key, -7);
    EXPECT_EQ(fromBytes.UserName.Str(), "Ana");
    EXPECT_EQ(fromBytes.Scenario.Str(), "Prologue");
    EXPECT_EQ(fromBytes.PlayTime.Str(), "1:22:33");
    EXPECT_EQ(+fromBytes.Score, 1500);
    EXPECT_EQ(+fromBytes.Wounds2, 7);
    EXPECT_EQ(+fromBytes.QuestsTotal, 60);
    EXPECT_EQ(+fromBytes.Difficulty, 3);
    EXPECT_EQ(+fromBytes.IconCount, 2);

    TopScoresMain built;
    built.Key = -7;
    built.UserName = "Ana";
    built.Scenario = "Prologue";
    built.PlayTime = "1:22:33";
    built.Score = 1500;
    built.Experience = 2900;
    built.Hidden1 = 1234;
    built.Wounds1 = 12;
    built.Wounds2 = 7;
    built.Battles = 31;
    built.Hidden2 = 10;
    built.QuestsDone = 45;
    built.QuestsTotal = 60;
    built.Difficulty = 3;
    built.IconCount = 2;
    // Comparing all 324 bytes covers the fields not read back above, such as Experience and
    // Battles, and catches any shifted offset.
    EXPECT_EQ(std::memcmp(&built, bytes.data(), 324), 0);
}

TEST_F(TopScoresTest, MissingFileIsGeneratedAndWritten) {
    // The seed makes a run repeatable, yet the checks on names, scenarios and difficulty rely only
    // on lengths and ranges, not on what this seed yields.
    SetRandomSeed(99);
    LoadTopScoresForShow();
    ASSERT_TRUE(IsFilePresent(TopScoresPath()));
    // The samples include both ends of the table. Row i has key 111 * i and the icons 1 to i, so
    // row 9 has key 999 and nine icons.
    for (int32_t i : {0, 1, 9, 100}) {
        const TTopScoreRow& row = TopScores[static_cast<size_t>(i)];
        EXPECT_EQ(+row.Main.Key, 111 * i);
        EXPECT_EQ(+row.Main.IconCount, i);
        // This must stop the test on a mismatch, as the loop below indexes the icons up to i.
        ASSERT_EQ(row.Icons.size(), static_cast<size_t>(i));
        for (int32_t k = 0; k < i; ++k)
            EXPECT_EQ(row.Icons[static_cast<size_t>(k)], k + 1);
        EXPECT_EQ(row.Main.UserName.Str().size(), 11u);
        EXPECT_EQ(row.Main.Scenario.Str().size(), 16u);
        EXPECT_GE(+row.Main.Difficulty, 1);
        EXPECT_LE(+row.Main.Difficulty, 3);
        EXPECT_EQ(+row.Main.Hidden1, 1234);
        EXPECT_EQ(+row.Main.QuestsTotal, 60);
    }
    // Row 9's icons 1..9 are drawn 40 px apart from s_ml5.X + 10; row 0 draws none.
    auto places = TopScoreIconPlaces(TopScores[9].Icons, 100);
    ASSERT_EQ(places.size(), 9u);
    EXPECT_EQ(places[0].X, 110);
    EXPECT_EQ(places[8].X, 110 + 320);
    EXPECT_TRUE(TopScoreIconPlaces(TopScores[0].Icons, 100).empty());

    // The file holds the same table: a cleared table reads it back.
    auto before = TopScores;
    // Without this the comparison would pass on the rows still in memory even if nothing were
    // read.
    ClearTopScores();
    ASSERT_TRUE(ReadTopScores());
    for (size_t i = 0; i < TopScores.size(); ++i) {
        EXPECT_EQ(std::memcmp(&TopScores[i].Main, &before[i].Main, 324), 0) << i;
        EXPECT_EQ(TopScores[i].Icons, before[i].Icons) << i;
    }
    // The container holds 101 records of 324 bytes and 1 + .. + 100 icon values.
    TDatFile f;
    f.Init();
    ASSERT_TRUE(f.Open(TopScoresPath()));
    // SelectEntry sets Selected, which the next line uses as an index into Directory, so a failed
    // selection has to end the test.
    ASSERT_TRUE(f.SelectEntry("TopScoresMain"));
    EXPECT_EQ(+f.Directory[static_cast<size_t>(f.Selected)].RecordCount, 101u);
    ASSERT_TRUE(f.SelectEntry("TopScoresVariable"));
    // Row i adds i icon values, and 1 + 2 + .. + 100 = 100 * 101 / 2 = 5050.
    EXPECT_EQ(+f.Directory[static_cast<size_t>(f.Selected)].RecordCount, 5050u);
    f.Close(0);
}

TEST_F(TopScoresTest, IconNumbersOutsideTheListAreNotDrawn) {
    // Dropped numbers leave no gap: 3 is the first one drawn, at 0 + 10, and 15 the second, at 10
    // + 40 = 50, although 0 stands between them in the list.
    auto places = TopScoreIconPlaces({16, 3, 0, 15, -1}, 0);
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0].Number, 3);
    EXPECT_EQ(places[0].X, 10);
    EXPECT_EQ(places[1].Number, 15);
    EXPECT_EQ(places[1].X, 50);
}

TEST_F(TopScoresTest, FileWithoutTheEntriesLeavesTheTable) {
    TopScores[4].Main.Key = 77;
    TopScores[4].Icons = {5, 6};
    TDatFile empty;
    empty.Init();
    empty.WriteLine("Other", "x");
    ASSERT_TRUE(empty.Close(48, TopScoresPath()));
    // A container that opens but lacks both entries still counts as read; the marked row 4 shows
    // that nothing was overwritten.
    EXPECT_TRUE(ReadTopScores());
    EXPECT_EQ(+TopScores[4].Main.Key, 77);
    EXPECT_EQ(TopScores[4].Icons, (std::vector<int32_t>{5, 6}));
    // Row 0 is untouched since SetUp, so 2 is the difficulty that ClearTopScores leaves.
    EXPECT_EQ(+TopScores[0].Main.Difficulty, 2);
}

TEST_F(TopScoresTest, ShortEntriesAreNeverReadPast) {
    // Two records; the second asks for 5 icon values of which only 2 follow the first row's 1.
    TopScoresMain a;
    a.Key = 1;
    a.IconCount = 1;
    TopScoresMain b;
    b.Key = 2;
    b.IconCount = 5;
    int32_t values[3] = {9, 4, 8};
    TDatFile f;
    f.Init();
    // Two writes under one entry name add up to two records, which come back as rows 0 and 1.
    f.WriteRecords("TopScoresMain", &a, 1, 324);
    f.WriteRecords("TopScoresMain", &b, 1, 324);
    f.WriteRecords("TopScoresVariable", values, 3, 4);
    ASSERT_TRUE(f.Close(48, TopScoresPath()));

    // Six old icons against a stored count of 5: the list is cut to five, 4 and 8 replace the
    // first two, 72 to 74 remain and 75 goes.
    TopScores[1].Icons = {70, 71, 72, 73, 74, 75};
    // Row 2 lies beyond the two stored records, so its key and icon must survive the read.
    TopScores[2].Main.Key = 555;
    TopScores[2].Icons = {1};
    ASSERT_TRUE(ReadTopScores());
    EXPECT_EQ(+TopScores[0].Main.Key, 1);
    EXPECT_EQ(TopScores[0].Icons, (std::vector<int32_t>{9}));
    EXPECT_EQ(+TopScores[1].Main.Key, 2);
    // Sized to the count; the values the entry does not hold keep theirs.
    EXPECT_EQ(TopScores[1].Icons, (std::vector<int32_t>{4, 8, 72, 73, 74}));
    EXPECT_EQ(+TopScores[2].Main.Key, 555);
    EXPECT_EQ(TopScores[2].Icons, (std::vector<int32_t>{1}));
}

TEST(TopScoresTexts, RowTexts) {
    struct Case {
        uint16_t done, total;
        uint8_t difficulty;
        const char16_t* quests;
        const char16_t* level;
    };
    // The quest share is rounded to the nearest percent: 2 of 3 is 66.7 and gives 67%, 10 of 60 is
    // 16.7 and gives 17%. A total of 0 gives "-" instead of a division, and so do the difficulties
    // 0 and 5, which lie outside 1 to 4.
    const Case cases[] = {
        {45, 60, 3, u"75%", u"L3"}, {1, 3, 1, u"33%", u"L1"}, {2, 3, 4, u"67%", u"L4"},
        {5, 0, 2, u"-", u"L2"},     {0, 60, 0, u"0%", u"-"},  {10, 60, 5, u"17%", u"-"},
    };
    for (const Case& c : cases) {
        TopScoresMain m;
        m.UserName = "Ana";
        m.PlayTime = "2:10:11";
        m.Score = 300;
        m.Wounds1 = 12;
        m.Wounds2 = 5;
        m.QuestsDone = c.done;
        m.QuestsTotal = c.total;
        m.Difficulty = c.difficulty;
        TTopScoreRowTexts t = TopScoreRowTextsOf(0, m, LevelName);
        EXPECT_EQ(t.Quests, c.quests) << c.done << "/" << c.total;
        EXPECT_EQ(t.DifLevel, c.level) << int(c.difficulty);
        EXPECT_EQ(t.Num, u"0");
        EXPECT_EQ(t.Wounds, u"12 / 5");
        EXPECT_EQ(t.UserName, u"Ana");
        EXPECT_EQ(t.Time, u"2:10:11");
        EXPECT_EQ(t.Scores, u"300");
    }
    // Rows are 50 px apart and the first starts 80 below the given Y: 20 + 80 = 100, and row 9 is
    // at 100 + 9 * 50 = 550.
    EXPECT_EQ(TopScoreRowY(20, 0), 100);
    EXPECT_EQ(TopScoreRowY(20, 9), 550);
}

// One wheel step moves the bar by 0.005 against its sign, and the result is held within 0 and 1:
// 0.002 - 0.005 would be -0.003 and becomes 0.
TEST(TopScoresTexts, WheelMovesTheBarWithinItsRange) {
    EXPECT_FLOAT_EQ(TopScoresWheel(0.5f, 1), 0.495f);
    EXPECT_FLOAT_EQ(TopScoresWheel(0.5f, -2), 0.51f);
    EXPECT_FLOAT_EQ(TopScoresWheel(0.002f, 1), 0.0f);
    EXPECT_FLOAT_EQ(TopScoresWheel(0.999f, -1), 1.0f);
}

TEST(Achievements, NamesHintsAndPlaces) {
    // Names repeat every five icons, so 1, 6, 11 and on to 46 share one name and one hint.
    for (int32_t icon = 1; icon <= 46; icon += 5) {
        EXPECT_EQ(AchievementIconName(icon), "Albedo") << icon;
        EXPECT_EQ(AchievementHint(icon), u"Astrology hint") << icon;
    }
    EXPECT_EQ(AchievementIconName(50), "Heal");
    EXPECT_EQ(AchievementIconName(4), "Bull");
    struct Case {
        int32_t icon, x, y;
    };
    // Icon 23 lies at (w_.X + 240, w_.Y + 240).
    for (Case c :
         {Case{1, 50, 60}, Case{10, 950, 60}, Case{11, 50, 160}, Case{23, 250, 260}, Case{50, 950, 460}}) {
        // Icons lie ten to a row, 100 px apart, starting 40 px inside the window. Icon 23 has
        // column 22 % 10 = 2 and row 22 / 10 = 2, so X = 10 + 40 + 200 = 250 and Y = 20 + 40 + 200
        // = 260.
        TAchievementPlace p = AchievementIconPlace(c.icon, 10, 20);
        EXPECT_EQ(p.X, c.x) << c.icon;
        EXPECT_EQ(p.Y, c.y) << c.icon;
    }
}

TEST(Achievements, UnlockingTwiceAddsOneEntry) {
    // Two different sprite numbers let the icon lookup show which state it saw.
    tAllAchievements[7].LockedSprite = 70;
    tAllAchievements[7].UnlockedSprite = 71;
    EXPECT_FALSE(IsAchievementUnlocked(7));
    EXPECT_EQ(AchievementIconSprite(7), 70);
    UnlockAchievement(7, 45000.5);
    // The second unlock must neither add an entry nor move the date, so the first date, 45000.5,
    // is the one expected below.
    UnlockAchievement(7, 45001.0);
    ASSERT_EQ(UnlockedAchievements.size(), 1u);
    EXPECT_EQ(UnlockedAchievements[0].Number, 7);
    EXPECT_EQ(UnlockedAchievements[0].Unlocked, 1);
    EXPECT_DOUBLE_EQ(UnlockedAchievements[0].Date, 45000.5);
    EXPECT_EQ(AchievementIconSprite(7), 71);
    // An entry whose unlocked byte is clear does not count.
    UnlockedAchievements.push_back({9, 0, 1.0});
    EXPECT_FALSE(IsAchievementUnlocked(9));
    // Called without a date, it still has to store one, which the check on Date below confirms.
    UnlockAchievement(9);
    EXPECT_TRUE(IsAchievementUnlocked(9));
    EXPECT_GT(UnlockedAchievements.back().Date, 40000.0);
    ResetAchievements();
    EXPECT_TRUE(UnlockedAchievements.empty());
    EXPECT_EQ(tAllAchievements[50].Number, 50);
}
