/*
 * Drives the input recorder through interface frames and compares the files it leaves with bytes
 * worked out by hand. The fixture installs GameFrameProc as the frame handler and puts a hand-set
 * tick counter behind the game clock, so a test changes the input and then calls Frame with a
 * time. Changes collect in memory and reach the file as a block once more than 1000 ms have passed
 * since the header. The remaining tests check how the command line picks a mode and file, which
 * clock a replay uses and which replay sizes the screen accepts.
 */
#include "engine/file_utils.h"
#include "engine/game_clock.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "game/shell/frame_tick.h"
#include "game/shell/input_record.h"
#include "game/shell/shell_services.h"
#include "tests/support/screen_driver.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

// Moves only when a test sets it, so flush times don't depend on how fast the machine runs.
uint32_t recordTicks = 0;
uint32_t RecordTicks() {
    return recordTicks;
}

// Outlives the fixture objects, so SetUp has to empty it before each test.
std::vector<std::string> reports;

// The bytes a recording holds, written out by hand.
struct ExpectedFile {
    std::string Bytes;
    // Appends the four bytes in the machine's own byte order, so the expected file matches a
    // recorder that writes its integers raw.
    void Int(int32_t v) { Bytes.append(reinterpret_cast<const char*>(&v), 4); }
    // A key frame: every key up but those listed as down.
    void Keys(int32_t time, std::initializer_list<int> down) {
        Int(time);
        std::string keys(3 * KeyStateCount, '\0');
        // Each key takes three bytes and a held key sets the first: key 0x41 (65) sets byte 195 of
        // the array.
        for (int key : down)
            keys[static_cast<size_t>(3 * key)] = 1;
        Bytes += keys;
    }
    void Mouse(int32_t time, int32_t x, int32_t y, int32_t wheel) {
        Int(time);
        Int(x);
        Int(y);
        Int(wheel);
    }
};

class InputRecordTest : public GuiFixture {
protected:
    void SetUp() override {
        // Has to run first: Processor, used at the end of this method, belongs to the base
        // fixture.
        GuiFixture::SetUp();
        ResetGameRecord();
        ResetFrameTick();
        ResetShellServices();
        reports.clear();
        ShellServices.ReportProblem = [](const std::string& text) { reports.push_back(text); };
        // The earlier source is kept because the tick source is global and TearDown must put it
        // back for other tests.
        previousTick = SetTickSource(RecordTicks);
        recordTicks = 0;
        ResetGameClock();
        ProgramFolder = dir.Folder();
        ScreenWidth = 640;
        ScreenHeight = 480;
        Processor->OnFrame = GameFrameProc;
    }
    void TearDown() override {
        ResetGameRecord();
        ResetFrameTick();
        ResetShellServices();
        SetTickSource(previousTick);
        ResetGameClock();
        ScreenWidth = ScreenHeight = 0;
        GuiFixture::TearDown();
    }
    // One frame at game time ms (the clock read at its start, as the frame tick does).
    void Frame(uint32_t ms) {
        recordTicks = ms;
        GetTimeMs(true);
        RunFrame();
    }

    // A fixture object is built per test, so each test starts with a folder of its own.
    TempDir dir;
    TickSource previousTick = nullptr;
};

TEST_F(InputRecordTest, ScriptedFramesRecordByteExact) {
    dir.Write("rec.replay", std::string(5000, 'x')); // an older, longer recording
    InitGameRecord({"GameRecord", "rec.replay"});
    ASSERT_EQ(RecordMode, RecordOn);
    MoveTo(5, 6);
    Frame(100); // the header, and the first key frame and mouse event
    Frame(200); // nothing changed
    KeyDown(SDL_SCANCODE_A);
    Frame(300);
    MoveTo(10, 20);
    Frame(400);
    Wheel(1, 10, 20);
    Frame(500);
    Frame(600);  // the wheel sum is back to 0
    Frame(1100); // a second after the header, not more: no flush
    Frame(1101); // the block is flushed
    Frame(1200); // the first frame after a flush holds the whole state
    Frame(1300);
    // Only 199 ms have passed since the flush at 1101, so the records of frame 1200 reach the file
    // only because this call forces them out.
    WriteRecordFrame(true); // the exit's flush

    ExpectedFile f;
    f.Int(640);
    f.Int(480);
    // A block is the key frame count, the key frames, the mouse event count and the mouse events.
    // Counts are per block, so the second block starts again at 1 and 1.
    f.Int(2);
    f.Keys(100, {});
    f.Keys(300, {0x41});
    f.Int(4);
    f.Mouse(100, 5, 6, 0);
    f.Mouse(400, 10, 20, 0);
    f.Mouse(500, 10, 20, 120);
    // The wheel falling back to 0 is itself a change, so it gets an event although the pointer
    // stayed put.
    f.Mouse(600, 10, 20, 0);
    f.Int(1);
    f.Keys(1200, {0x41});
    f.Int(1);
    f.Mouse(1200, 10, 20, 0);
    // The expected size is 2438 bytes, so anything left of the older 5000 byte file would show
    // here.
    EXPECT_EQ(dir.Read("rec.replay").size(), f.Bytes.size());
    EXPECT_TRUE(dir.Read("rec.replay") == f.Bytes) << "the recording differs";
    EXPECT_TRUE(reports.empty());
}

TEST_F(InputRecordTest, APausedClockKeepsTheRecordsInMemory) {
    InitGameRecord({"gamerecord", "rec.replay"});
    Frame(500);
    for (int i = 0; i < 5; ++i) {
        MoveTo(100 + i, 100 + i);
        Frame(500);
    }
    EXPECT_EQ(MouseEventCount, 6);
    EXPECT_EQ(dir.Read("rec.replay").size(), 8u) << "only the header";
    // 1501 is 1001 ms after the header, just past the limit; this frame adds no event of its own.
    Frame(1501);
    EXPECT_EQ(MouseEventCount, 0);
    // Header, key count, one key frame of 4 + 774 bytes, mouse count, then six events of 16 bytes.
    EXPECT_EQ(dir.Read("rec.replay").size(), 8u + 4 + 778 + 4 + 6 * 16);
}

TEST_F(InputRecordTest, TheClockWrapDoesNotStopTheFlushes) {
    InitGameRecord({"gamerecord", "rec.replay"});
    // The start lies 512 ms before the 32-bit wrap, so a plain comparison of the later, smaller
    // time with it would hold the flush back.
    Frame(0xFFFFFE00u);
    Frame(0xFFFFFF00u);
    EXPECT_EQ(dir.Read("rec.replay").size(), 8u);
    Frame(0x00000300u); // 1280 ms later across the wrap
    EXPECT_EQ(dir.Read("rec.replay").size(), 8u + 4 + 778 + 4 + 16);
}

TEST_F(InputRecordTest, HeaderWrittenOnceAlsoAtTimeZero) {
    InitGameRecord({"gamerecord", "rec.replay"});
    Frame(0);
    // Time 0 must not be taken for "no header yet": a second header would make the file 16 bytes.
    Frame(0);
    EXPECT_EQ(dir.Read("rec.replay").size(), 8u);
}

TEST_F(InputRecordTest, CommandLines) {
    struct Case {
        std::vector<std::string> Arguments;
        uint8_t Mode;
        std::string File; // created or opened in the program folder
    };
    dir.Write("old.replay", "1234");
    for (const Case& c :
         {Case{{"gamerecord"}, RecordOn, "Velmora.replay"}, Case{{"GAMERECORD", "a.rec"}, RecordOn, "a.rec"},
          Case{{"gamereplay", "old.replay"}, RecordReplay, "old.replay"},
          Case{{"gamereplay", "missing.replay"}, RecordOff, ""}, Case{{"play"}, RecordOff, ""},
          Case{{}, RecordOff, ""}, Case{{"gamerecord", "../up.replay"}, RecordOff, ""}}) {
        InitGameRecord(c.Arguments);
        EXPECT_EQ(RecordMode, c.Mode) << (c.Arguments.empty() ? "" : c.Arguments[0]);
        // An empty File in a case means that no file may be open afterwards.
        EXPECT_EQ(RecordFile != INVALID_FILE_HANDLE, !c.File.empty());
        if (!c.File.empty()) {
            EXPECT_TRUE(std::filesystem::exists(dir.Path() / c.File)) << c.File;
        }
        EXPECT_EQ(GameClockProc == GetTimeMsClock, c.Mode == RecordReplay);
        ResetGameRecord();
    }
    EXPECT_EQ(dir.Read("old.replay"), "1234") << "a replay reads, never writes";
    EXPECT_FALSE(std::filesystem::exists(dir.Path().parent_path() / "up.replay"));
}

TEST_F(InputRecordTest, ReplayClockKeepsTheFrameTime) {
    dir.Write("old.replay", "");
    InitGameRecord({"gamereplay", "old.replay"});
    recordTicks = 777;
    EXPECT_EQ(GameClockProc(true), 777u);
    EXPECT_EQ(FrameTime, 777);
}

TEST_F(InputRecordTest, AnUnwritableRecordingIsReportedOnceAndRecordingStops) {
    // A folder already holds the name, so opening it as a file fails.
    std::filesystem::create_directories(dir.Path() / "taken.replay");
    InitGameRecord({"gamerecord", "taken.replay"});
    EXPECT_EQ(RecordMode, RecordOff);
    for (int i = 0; i < 3; ++i)
        Frame(static_cast<uint32_t>(2000 * i + 100));
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(KeyFrameCount, 0);
}

TEST_F(InputRecordTest, ReplayScreenSize) {
    struct Case {
        int32_t ReplayW, ReplayH;
        int32_t W, H;
        uint8_t Mode;
    };
    // The replay's size is taken when both sides fit the screen, and 0 x 0 leaves the screen as it
    // is. 1024 x 900 is refused for its height alone, since 900 exceeds 800; a refusal keeps the
    // screen size and ends the replay.
    for (const Case& c : {Case{0, 0, 1280, 800, RecordReplay}, Case{1024, 768, 1024, 768, RecordReplay},
                          Case{1280, 800, 1280, 800, RecordReplay}, Case{1920, 1080, 1280, 800, RecordOff},
                          Case{1024, 900, 1280, 800, RecordOff}}) {
        RecordMode = RecordReplay;
        ScreenWidth = 1280;
        ScreenHeight = 800;
        ReplayWidth = c.ReplayW;
        ReplayHeight = c.ReplayH;
        CheckReplayScreenSize();
        EXPECT_EQ(ScreenWidth, c.W) << c.ReplayW << "x" << c.ReplayH;
        EXPECT_EQ(ScreenHeight, c.H);
        EXPECT_EQ(RecordMode, c.Mode);
    }
}

} // namespace
