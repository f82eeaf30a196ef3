// The gameplay event log: its records byte for byte against hand-built fixtures, its timestamp, and its
// file across two runs.
#include "engine/packed_file.h"
#include "engine/system.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/scenario_tables.h"
#include "game/shell/event_log.h"
#include "gui/gui.h"
#include "gui/window_names.h"
#include "platform/win32/system_info.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// 2024-01-01 00:00:00: ((44 x 12 + 0) x 32 + 1) x 86,400.
constexpr uint32_t NewYear2024 = 1459900800u;

// Pins the local clock, so that the stamps in the records are known beforehand.
void UseNewYear2024() {
    win32::SYSTEMTIME t;
    t.wYear = 2024;
    t.wMonth = 1;
    t.wDay = 1;
    t.wMilliseconds = 999; // the stamp counts whole seconds
    win32::SetFixedLocalTime(t);
}

// Appends the value lowest byte first: 1234, which is 0x4D2, becomes D2 04 00 00.
void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Text carries no length of its own; the zero byte ends it and counts towards the record's length.
void PutText(Bytes& b, const std::string& text) {
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0);
}

// A record built by hand: length, type, then the pieces as given.
Bytes Record(uint16_t length, uint8_t type, std::initializer_list<uint32_t> values,
             const std::string* text = nullptr) {
    // The length counts its own two bytes and the type byte, so a record with one 32-bit value is
    // 3 + 4 = 7 long. Callers pass it as a literal instead of having it computed, which makes the
    // expected length a check of its own.
    Bytes b{static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8), type};
    for (uint32_t v : values)
        Put32(b, v);
    if (text != nullptr)
        PutText(b, *text);
    return b;
}

// Points the user data folder at a temporary directory, so each test reads and writes its own log
// file. Log, campaign state and seams are global and are cleared after every test.
class EventLog : public testing::Test {
protected:
    void SetUp() override {
        UseNewYear2024();
        const char* old = std::getenv("XDG_DATA_HOME");
        // Copied before setenv, which may invalidate the pointer from getenv. An unset variable is
        // kept as an empty string, and TearDown then unsets it again.
        savedHome = old == nullptr ? std::string() : old;
        setenv("XDG_DATA_HOME", Home.Path().c_str(), 1);
        MapTime = 0;
    }
    void TearDown() override {
        ResetEventLog();
        ResetCampaignState();
        ResetCampaignSeams();
        MapStoryHeader.Title.clear();
        if (savedHome.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", savedHome.c_str(), 1);
    }
    Bytes Content() { return GameLogData(); }
    // The hero army (0) with n empty slots and an empty bag.
    void MakeHeroArmy() {
        // Armies, rosters and bags are parallel arrays indexed by army, so all three must get the
        // same size. Entry 0 of a bag is not an item, which makes {0} an empty bag.
        MapArmies.assign(1, TMapArmy{});
        ArmyUnits.assign(1, TArmyRoster{});
        ArmyItems.assign(1, TIntArray{0});
    }

    TempDir Home;
    std::string savedHome;
};

TEST_F(EventLog, TimestampCountsMonthsOf32DaysAndKeepsTheLow32Bits) {
    struct Case {
        TLogDateTime time;
        uint32_t stamp;
    };
    // Years count from 1980 and months from 0, but days from 1, so 1980-02-01 is day 32 + 1 and
    // 01:02:03 adds 3723 seconds. The 2116 date comes to 4512240000, beyond 2^32, and keeps
    // 217272704.
    const Case cases[] = {
        {{2024, 1, 1, 0, 0, 0}, NewYear2024},
        {{1980, 1, 1, 0, 0, 1}, 86401u},
        {{1980, 2, 1, 1, 2, 3}, (32u + 1u) * 86400u + 3723u},
        // Past 2^31 seconds: the signed computation would overflow; the low 32 bits are kept.
        {{2045, 6, 1, 0, 0, 0}, 2170454400u},
        {{2116, 1, 1, 0, 0, 0}, static_cast<uint32_t>((136ULL * 12 * 32 + 1) * 86400ULL)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogTimestampOf(c.time), c.stamp) << c.time.Year << "-" << c.time.Month;
}

TEST_F(EventLog, WindowRecordsMatchTheirFixtures) {
    OpenGameLog();
    MapTime = 12344999; // 1234.4999 minutes round to 1234
    const std::string name = WindowNames::Tent;
    LogWindowEvent(name, GUI_STATE_OPEN);
    // The state code is stored as passed, after the stamp and the minute. 27 is 3 + 12 for the
    // fixed part, plus the window name and its zero byte.
    EXPECT_EQ(Content(), Record(27, 11, {NewYear2024, 1234, 0x10000003u}, &name));

    struct Case {
        int32_t code;
        uint8_t type;
    };
    // The small codes and the GUI_STATE constants are two ways to give the same event: 1 is logged
    // like open, 2 like close and 0 like closed.
    const Case cases[] = {{1, 11}, {GUI_STATE_CLOSE, 12}, {2, 12}, {GUI_STATE_CLOSED, 13}, {0, 13}};
    for (const Case& c : cases)
        EXPECT_EQ(WindowRecordType(c.code), c.type) << c.code;
    const std::string menu = "Menu";
    // Drops the first record, so that the comparison below starts from an empty log.
    ResetEventLog();
    OpenGameLog();
    MapTime = 0;
    LogWindowEvent(menu, 2);
    LogWindowEvent(menu, GUI_STATE_CLOSED);
    Bytes both = Record(20, 12, {NewYear2024, 0, 2}, &menu);
    const Bytes second = Record(20, 13, {NewYear2024, 0, 0x10000005u}, &menu);
    both.insert(both.end(), second.begin(), second.end());
    EXPECT_EQ(Content(), both);
}

TEST_F(EventLog, SmallRecordsMatchTheirFixtures) {
    MakeHeroArmy();
    ArmyUnit(0, 3).Index = 42;
    OpenGameLog();
    // The first argument becomes the type byte and the other three the values; -2 is stored in
    // two's complement.
    LogMapAction(17, 1, -2, 3);
    LogPlayerAction(4, 28, 99);
    // The -3 addresses slot 3 of the hero army, and the record carries that unit's Index, 42,
    // instead of the slot.
    LogPlayerUnitAction(-3, 7, 45);
    LogOptionValues(2, 80, 65);
    Bytes expected = Record(15, 17, {1, 0xFFFFFFFEu, 3});
    for (const Bytes& b : {Record(15, 28, {0, 4, 99}), Record(15, 45, {0, 42, 7})})
        expected.insert(expected.end(), b.begin(), b.end());
    // A single record holds all three options, each value led by its own tag byte: 49, 50 and 51.
    // That makes 2 + 3 x (1 + 4) = 17 bytes.
    const Bytes options{17, 0, 49, 2, 0, 0, 0, 50, 80, 0, 0, 0, 51, 65, 0, 0, 0};
    expected.insert(expected.end(), options.begin(), options.end());
    EXPECT_EQ(Content(), expected);
}

TEST_F(EventLog, ItemMovesOfUndefinedKindsWriteNothing) {
    using K = TItemMoveKind;
    struct Case {
        TItemMoveKind kind;
        uint8_t type; // the record's type byte; 0: no record
    };
    // Returned and numbers outside the enumeration must leave the log empty, not write a record
    // with a made-up type.
    const Case cases[] = {{K::PutOn, 35},         {K::IntoList, 36},      {K::OtherMove, 37},
                          {K::PlusMark, 43},      {K::StarMark, 42},      {K::Returned, 0},
                          {static_cast<K>(6), 0}, {static_cast<K>(-1), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        // Each case gets a fresh log, so Content holds at most this one record.
        ResetEventLog();
        OpenGameLog();
        LogItemMove(77, c.kind);
        if (c.type == 0)
            EXPECT_TRUE(Content().empty());
        else
            EXPECT_EQ(Content(), Record(7, c.type, {77}));
    }
    for (K kind : {K::PutOn, K::IntoList, K::OtherMove})
        EXPECT_EQ(static_cast<int>(ItemRecordType(kind, true)),
                  static_cast<int>(ItemRecordType(kind, false)) + 4)
            << static_cast<int>(kind);
}

TEST_F(EventLog, SaveKindTestsQuicksaveThenAutosaveThenTheProfile) {
    // TearDown does not restore UserName, so the test keeps the old value and puts it back itself.
    const std::string oldUser = UserName;
    UserName = "Mira";
    struct Case {
        const char16_t* title;
        uint8_t kind;
    };
    // The first two titles also contain the profile name, so testing for the profile first would
    // give them kind 2. A title with none of the three marks is kind 3.
    const Case cases[] = {{u"Mira (quicksave) 3", 0},
                          {u"Mira (autosave) 1", 1},
                          {u"Mira's journey", 2},
                          {u"Before the bridge", 3}};
    for (const Case& c : cases)
        EXPECT_EQ(SaveRecordKind(c.title), c.kind);

    MakeHeroArmy();
    MapArmy(0).Gold = 12;
    MapStoryHeader.Title = u"Bridge";
    MapTime = 600000; // minute 60
    OpenGameLog();
    LogSaveGame(u"Mira (autosave) 1", 1);
    const std::string title = "Bridge";
    // The save's title only decides the kind byte; the text stored is the story's title. 9 fixed
    // bytes plus "Bridge" and its zero make 16. The hero army's snapshot follows as a record of
    // its own, here with no units, no items and 12 gold.
    Bytes expected{16, 0, 20, 1, 1, 60, 0, 0, 0};
    PutText(expected, title);
    const Bytes snapshot = Record(15, 2, {0, 0, 12});
    expected.insert(expected.end(), snapshot.begin(), snapshot.end());
    EXPECT_EQ(Content(), expected);
    UserName = oldUser;
}

// The unit record of a unit whose every value is distinct: items by slot k = 100 + k, natural items
// 201..204, health 35, hire category 1, and a debt of -5 widened with its sign.
TEST_F(EventLog, UnitRecordIs91BytesInItsFieldOrder) {
    MakeHeroArmy();
    TPersonage& unit = ArmyUnit(0, 2);
    unit.Index = 9;
    // Slots are numbered from 1 while the array starts at 0, so slot k is Item[k - 1].
    for (int k = 1; k <= 14; ++k)
        unit.Item[k - 1] = 100 + k;
    for (int k = 0; k < 4; ++k)
        unit.DefaultItem[k] = 201 + k;
    unit.CurHits = 35;
    unit.HireCategory = THireCategory::Mercenary;
    unit.Debt = -5;
    OpenGameLog();
    // With true the call only returns the length. A tent snapshot stores its total length ahead of
    // the units inside it, so the measured and the written size have to agree.
    EXPECT_EQ(WriteUnitSnapshot(0, 2, true), 91);
    EXPECT_TRUE(Content().empty()) << "measuring writes nothing";
    EXPECT_EQ(WriteUnitSnapshot(0, 2, false), 91);
    // Items are not in slot order: 5 to 8 come first, then 2, 1, 3, 4, 9 and 10. The place of slot
    // 11 holds 0 although the unit has item 111 there. The 22 values of 4 bytes and the 3 leading
    // bytes make 91.
    const Bytes expected = Record(91, 1, {9, 105, 106, 107, 108, 102, 101, 103, 104, 109, 110,
                                          0, 112, 113, 114, 201, 202, 203, 204, 35,  1,   0xFFFFFFFBu});
    EXPECT_EQ(Content(), expected);
}

TEST_F(EventLog, SnapshotSkipsEmptySlotsAndCountsOnlyItsUnits) {
    MakeHeroArmy();
    // Slots 1 to 3 count. Slot 2 is left empty and must be skipped without a gap, so two units
    // remain.
    MapArmy(0).UnitCount = 3;
    MapArmy(0).Gold = 500;
    MapArmy(0).BagCount = 3;
    ArmyBag(0) = {0, 11, 0, 12, 13}; // entry 4 lies past the bag count
    ArmyUnit(0, 1).Index = 5;
    ArmyUnit(0, 3).Index = 7;
    ArmyUnit(0, 4).Index = 8; // past the unit count
    OpenGameLog();
    LogTentSnapshot();
    const Bytes content = Content();
    // The fixed 15 bytes are the length, the type, the unit count, the item count and the gold.
    // With two units of 91 bytes and two items of 4 the total is 205, which the first two bytes
    // must state.
    ASSERT_EQ(content.size(), 15u + 2 * 91 + 2 * 4);
    EXPECT_EQ(content[0] | content[1] << 8, 205);
    EXPECT_EQ(content[2], 34);
    EXPECT_EQ(content[3], 2) << "two unit records";
    // Unit records are nested whole, with their own length and type: the first starts at byte 7,
    // the second at 7 + 91 = 98, and a unit's Index lies 3 bytes into its record.
    EXPECT_EQ(content[7], 91);
    EXPECT_EQ(content[9], 1);
    EXPECT_EQ(content[10], 5) << "slot 1's type";
    EXPECT_EQ(content[7 + 91 + 3], 7) << "slot 3 follows at once";
    Bytes tail;
    // The record ends with the item count, the items and the gold. The zero entry between 11 and
    // 12 is left out of both list and count.
    for (uint32_t v : {2u, 11u, 12u, 500u})
        Put32(tail, v);
    EXPECT_EQ(Bytes(content.end() - 16, content.end()), tail);
}

TEST_F(EventLog, StoryEventsAndBattlesAddTheirFollowingRecords) {
    MakeHeroArmy();
    // Replaces the single army with two, so that the battle has a second side to record.
    MapArmies.assign(2, TMapArmy{});
    ArmyUnits.assign(2, TArmyRoster{});
    ArmyItems.assign(2, TIntArray{0});
    MapArmyCount = 1;
    MapArmy(0).Gold = 40;
    MapArmy(0).Support = 6;
    MapArmy(0).ClassCounts[0] = 2;
    MapArmy(1).Gold = 9;
    MapTime = 50000; // minute 5
    OpenGameLog();
    LogStoryEvent(3, false);
    LogStoryEvent(3, true);
    LogBattleResult(0, 1, 2);
    // The event logged with false is one record of type 24's neighbour 23. With true, type 24 is
    // followed by a type 10 record and a snapshot of army 0. The battle record is followed by
    // snapshots of both armies, 0 before 1.
    Bytes expected;
    for (const Bytes& b :
         {Record(15, 23, {3, NewYear2024, 5}), Record(15, 24, {3, NewYear2024, 5}),
          Record(15, 10, {40, 6, 4}), Record(15, 2, {0, 0, 40}), Record(15, 25, {NewYear2024, 5, 2}),
          Record(15, 2, {0, 0, 40}), Record(15, 2, {0, 0, 9})})
        expected.insert(expected.end(), b.begin(), b.end());
    EXPECT_EQ(Content(), expected);
}

TEST_F(EventLog, AFileWithoutThePackedHeaderIsTakenAsRawRecords) {
    const Bytes raw = Record(7, 35, {1234});
    // Written before the log is opened, because opening is what loads an existing file.
    Home.Write("Velmora/Velmora_beta.dat", std::string(raw.begin(), raw.end()));
    OpenGameLog();
    EXPECT_EQ(Content(), raw);
    LogItemMove(5, TItemMoveKind::IntoList);
    Bytes expected = raw;
    const Bytes item = Record(7, 36, {5});
    expected.insert(expected.end(), item.begin(), item.end());
    EXPECT_EQ(Content(), expected) << "appended behind the loaded records";
}

TEST_F(EventLog, AppendersWithoutAnOpenLogKeepNothing) {
    LogItemMove(5, TItemMoveKind::PutOn);
    LogSessionStart();
    EXPECT_TRUE(Content().empty());
    // With no log open there is nothing to write, and the flush counts that as success.
    EXPECT_TRUE(FlushGameLog());
}

TEST_F(EventLog, ASecondRunAppendsThroughThePackedFile) {
    // The log does not create this folder, so without this line the flush would leave no file to
    // read back.
    std::filesystem::create_directories(Home.Path() / "Velmora");
    MapStoryHeader.Title = u"Ford";
    OpenGameLog();
    // 20 x 1024 x 1024 bytes.
    EXPECT_EQ(GameLogFile().Capacity(), 20971520);
    LogSessionStart();
    ASSERT_TRUE(FlushGameLog());
    const std::string file = Home.Read("Velmora/Velmora_beta.dat");
    ASSERT_GE(file.size(), 12u);
    EXPECT_EQ(file.substr(0, 4), "KVpf");

    // Opening again stands for a second run: the log is loaded from the file just written. The
    // third opening below does the same, so the final comparison sees what reached the disk and
    // not what was left in memory.
    OpenGameLog();
    LogItemMove(3, TItemMoveKind::StarMark);
    ASSERT_TRUE(FlushGameLog());
    OpenGameLog();
    const std::string title = "Ford";
    Bytes expected = Record(12, 18, {NewYear2024}, &title);
    const Bytes item = Record(7, 42, {3});
    expected.insert(expected.end(), item.begin(), item.end());
    EXPECT_EQ(Content(), expected);
    // The cursor has to stand at the end after loading, or the next record would overwrite old
    // ones.
    EXPECT_EQ(GameLogFile().Cursor, GameLogFile().Size());
}

TEST_F(EventLog, WithoutItsFolderTheLogIsNotWrittenAndNothingIsSaid) {
    // The folder "Velmora" is not made by the game: without it the log is quietly not written.
    OpenGameLog();
    LogItemMove(3, TItemMoveKind::PutOn);
    testing::internal::CaptureStderr();
    // A missing folder is not treated as a failure, so the result is true although no file
    // appears.
    EXPECT_TRUE(FlushGameLog());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(std::filesystem::exists(Home.Path() / "Velmora"));
}

TEST_F(EventLog, AFailedWriteIsReportedOnStandardErrorWithTheRealPath) {
    // A folder where the file should be: the write fails.
    std::filesystem::create_directories(Home.Path() / "Velmora" / "Velmora_beta.dat");
    // The folder in the file's place does not stop the log from taking records; the failure is
    // reported by the flush.
    OpenGameLog();
    LogItemMove(3, TItemMoveKind::PutOn);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(FlushGameLog());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("event log could not be written to " +
                       (Home.Path() / "Velmora" / "Velmora_beta.dat").string() + ";"),
              std::string::npos)
        << err;
    // The message must show the path as the host system spells it, without backslashes.
    EXPECT_EQ(err.find('\\'), std::string::npos) << err;
}

TEST_F(EventLog, TheCampaignSeamsReachTheLog) {
    // Connects the log to the campaign and saved-game seams used below; TearDown takes the
    // connection away again.
    InstallEventLog();
    MapStoryHeader.Title = u"Ford";
    OpenGameLog();
    CampaignView.LogSessionStart();
    const Bytes content = Content();
    ASSERT_EQ(content.size(), 12u); // 8 + "Ford"
    EXPECT_EQ(content[2], 18);
    // The saved game gets the same bytes through its own seam as the log holds.
    EXPECT_EQ(SavedGameView.EventLogData(), content);
}

} // namespace
