/*
 * Checks the text that the run log writes to disk, using a fake clock so that the time columns are
 * exact. The fixture installs the clock and a temporary folder, and tests advance the time between
 * entries before reading the whole file back. The log, its tick source and the error text are
 * global, so teardown resets them for the next test.
 */
#include "engine/run_log.h"

#include "engine/game_clock.h"
#include "engine/system.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

uint32_t fakeNow = 0;
uint32_t FakeTicks() {
    return fakeNow;
}

class RunLog : public testing::Test {
protected:
    void SetUp() override {
        // Starting away from zero shows that logged times count from startup: the first entries
        // read 0, not 5000.
        fakeNow = 5000;
        SetTickSource(FakeTicks);
    }
    void TearDown() override {
        ResetRunLog();
        SetTickSource(nullptr);
        ErrorLog.clear();
    }
    std::string Log() const { return Dir.Read("Velmora_Launcher_Tarn/Velmora_Launcher_Tarn.log"); }
    TempDir Dir;
};

TEST(RunLogColumns, DifferenceAndTimeColumns) {
    struct Case {
        uint32_t Milliseconds;
        const char* Difference;
        const char* Time;
    };
    // The last time column counts milliseconds within the minute, up to 59999. So 3661234 ms
    // splits into 1 hour, 1 minute and 1234 ms, while the difference column shows the total as
    // 3661.234 seconds.
    const Case cases[] = {{0, "\t   ", " 0: 0:    0"},        {1, "   0.001", " 0: 0:    1"},
                          {1234, "   1.234", " 0: 0: 1234"},  {59999, "  59.999", " 0: 0:59999"},
                          {60000, "  60.000", " 0: 1:    0"}, {3600000 + 61234, "3661.234", " 1: 1: 1234"}};
    for (const Case& c : cases) {
        EXPECT_EQ(RunLogDifference(c.Milliseconds), c.Difference) << c.Milliseconds;
        EXPECT_EQ(RunLogTime(c.Milliseconds), c.Time) << c.Milliseconds;
    }
}

TEST_F(RunLog, EntriesCarryTheirTimeAndTheDifferenceToThePreviousOne) {
    ASSERT_TRUE(RunLogStartup(Dir.Path().string(), "Velmora_Launcher_Tarn"));
    fakeNow += 1234;
    EngineLog("RENDER", "first");
    // Same millisecond: no difference, and the next one still counts from "first".
    EngineLog("RENDER", "same");
    // The detail entry prints no time but still moves the reference: the next one, at 1259, shows
    // 0.020 counted from 1239, not 0.025 from 1234.
    fakeNow += 5;
    EngineLog("", "detail", 1);
    fakeNow += 20;
    EngineLog("RENDER", "after detail");
    EXPECT_EQ(Log(), "Debug Information Engine (v. 0.9 MT)\r\n"
                     "Velmora_Launcher_Tarn run log\r\n"
                     "\r\n"
                     "Hr:Mn: MSec: Differ:\r\n"
                     " 0: 0:    0\t     Start logging \r\n"
                     " 0: 0:    0\t     KV7_System.Initialization \r\n"
                     " 0: 0: 1234   1.234  RENDER first\r\n"
                     " 0: 0: 1234\t     RENDER same\r\n"
                     "\t\t     detail\r\n"
                     " 0: 0: 1259   0.020  RENDER after detail\r\n");
}

TEST_F(RunLog, ASecondStartEmptiesTheLogAndShutdownClosesIt) {
    ASSERT_TRUE(RunLogStartup(Dir.Path().string(), "Velmora_Launcher_Tarn"));
    EngineLog("OLD", "entry");
    ASSERT_TRUE(RunLogStartup(Dir.Path().string(), "Velmora_Launcher_Tarn"));
    EXPECT_EQ(Log().find("OLD"), std::string::npos);
    // Shutdown copies this text into the log, so it must be set before the call.
    ErrorLog = "\n\rbroken";
    RunLogShutdown();
    EngineLog("LATE", "");
    const std::string log = Log();
    EXPECT_NE(log.find("KV7_System.Finalization \r\n"), std::string::npos);
    EXPECT_NE(log.find("ERRORS: \n\rbroken\r\n"), std::string::npos);
    // The closing line is 14 characters long with its line end, so nothing may follow it, not even
    // the late entry.
    EXPECT_EQ(log.substr(log.size() - 14), "End logging \r\n");
    EXPECT_EQ(log.find("LATE"), std::string::npos);
}

TEST_F(RunLog, ALogThatCannotBeCreatedStaysOff) {
    // A plain file occupies the name the log folder needs, so the folder can't be created.
    Dir.Write("Velmora_Launcher_Tarn", "a file, not a folder");
    EXPECT_FALSE(RunLogStartup(Dir.Path().string(), "Velmora_Launcher_Tarn"));
    EXPECT_TRUE(RunLogFailed());
    EXPECT_FALSE(RunLogActive());
    EngineLog("RENDER", "dropped");
}

TEST_F(RunLog, AFailedAppendDropsTheEntryAndTheLogGoesOn) {
    ASSERT_TRUE(RunLogStartup(Dir.Path().string(), "Velmora_Launcher_Tarn"));
    const std::filesystem::path log = Dir.Path() / "Velmora_Launcher_Tarn" / "Velmora_Launcher_Tarn.log";
    std::filesystem::remove(log);
    // A folder under the log's own name makes the append fail without stopping the log.
    std::filesystem::create_directory(log);
    EngineLog("RENDER", "lost");
    std::filesystem::remove(log);
    fakeNow += 2;
    EngineLog("RENDER", "kept");
    // The file is created anew by this entry, so the header lines are gone and only the kept entry
    // remains.
    EXPECT_EQ(Log(), " 0: 0:    2   0.002  RENDER kept\r\n");
}

} // namespace
