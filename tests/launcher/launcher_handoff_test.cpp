#include "tests/launcher/launcher_fixture.h"

#include "launcher/exec_file.h"
#include "platform/win32/last_error.h"
#include "platform/win32/named_mutex.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

bool MutexExists(const char* name) {
    win32::HANDLE mutex = win32::OpenMutex(win32::SYNCHRONIZE, false, name);
    if (mutex == nullptr)
        return false;
    win32::CloseHandle(mutex);
    return true;
}

// What the hand-off looked like at each of the launcher's waits, on a fake clock that the waits advance.
struct HandOffWatch {
    std::string ReportPath;
    std::string Report;
    uint32_t Clock = 0;
    struct State {
        uint32_t Time;
        bool Release;
        bool Map;
    };
    std::vector<State> States;
};
HandOffWatch watch;

void WatchHandOff(uint32_t milliseconds) {
    if (watch.States.empty()) {
        // The game runs beside the first wait: give it real time to look for the mutex.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!std::filesystem::exists(watch.ReportPath) && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::string report;
        ReadWholeFile(watch.ReportPath, report);
        watch.Report = report;
    }
    watch.States.push_back({watch.Clock, MutexExists("Velmora_Release"), MutexExists("VelmoraMap")});
    watch.Clock += milliseconds;
}

// Each test has mutex names of its own: the lock files go to a runtime folder of the test, which the
// started game inherits.
class LauncherHandOff : public LauncherFixture {
protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        SavedRuntime = runtime != nullptr ? runtime : "";
        setenv("XDG_RUNTIME_DIR", Runtime.Path().c_str(), 1);
    }
    void TearDown() override {
        LauncherFixture::TearDown();
        setenv("XDG_RUNTIME_DIR", SavedRuntime.c_str(), 1);
    }
    TempDir Runtime;
    std::string SavedRuntime;
};

TEST_F(LauncherHandOff, TheGameFindsTheReleaseMutexWhichIsHeldForTheStartDelay) {
    WriteFolder(false, true);
    const std::filesystem::path game = Folder.Path() / "Velmora_Tarn";
    std::filesystem::copy_file(VELMORA_STUB_GAME, game);
    std::filesystem::permissions(game, std::filesystem::perms::owner_all);
    watch = HandOffWatch{};
    watch.ReportPath = (Folder.Path() / "report.txt").string();
    setenv("VELMORA_STUB_REPORT", watch.ReportPath.c_str(), 1);
    Machine().OnSleep = WatchHandOff;

    TLauncher& launcher = Start();
    ASSERT_TRUE(launcher.bbRun->Enabled());
    EXPECT_EQ(StartDelay, 3000);
    launcher.bbRun->Click();
    unsetenv("VELMORA_STUB_REPORT");

    EXPECT_EQ(watch.Report, "found");
    EXPECT_EQ(Machine().Sleeps, (std::vector<uint32_t>{3000, 60000}));
    ASSERT_EQ(watch.States.size(), 2u);
    EXPECT_TRUE(watch.States[0].Release);
    EXPECT_TRUE(watch.States[0].Map);
    // Released at 3 s; the second one 60 s later, when the launcher closes.
    EXPECT_EQ(watch.States[1].Time, 3000u);
    EXPECT_FALSE(watch.States[1].Release);
    EXPECT_TRUE(watch.States[1].Map);
    EXPECT_FALSE(MutexExists("VelmoraMap"));
    EXPECT_TRUE(launcher.Closed());
    EXPECT_FALSE(launcher.Visible());
    // The options were saved before the start.
    EXPECT_NE(UserOptions().find("Windowed_Mode=Yes"), std::string::npos);
}

TEST_F(LauncherHandOff, AGameThatCannotStartIsReportedAndTheDialogComesBack) {
    WriteFolder();
    TLauncher& launcher = Start();
    launcher.bbRun->Click();
    EXPECT_EQ(MemoLines(), std::vector<std::string>{"Cannot start (5)"});
    EXPECT_TRUE(Machine().Sleeps.empty());
    EXPECT_FALSE(MutexExists("Velmora_Release"));
    EXPECT_FALSE(MutexExists("VelmoraMap"));
    EXPECT_FALSE(launcher.Closed());
    EXPECT_TRUE(launcher.Visible());
    EXPECT_TRUE(launcher.GroupBoxMessage->Visible());
    // The options document is open again: a second try saves again.
    AppData.Write("Velmora_Tarn/Options_Game.ini", "[Main]\r\n");
    launcher.bbRun->Click();
    EXPECT_NE(UserOptions().find("Windowed_Mode=Yes"), std::string::npos);
    EXPECT_EQ(launcher.Memo->LineCount(), 2);
}

TEST(ExecFile, AFileThatIsNotAProgramFailsThroughOnFail) {
    TempDir dir;
    const std::string text = dir.Write("notes.txt", "plain text\n");
    std::filesystem::permissions(text, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    struct Case {
        std::string Program;
        uint32_t Error;
    };
    const Case cases[] = {{text, 193}, {dir.Folder() + "missing", 2}};
    for (const Case& c : cases) {
        TExecFile exec;
        exec.CommandLine = c.Program;
        int failures = 0;
        exec.OnFail = [&] { ++failures; };
        EXPECT_FALSE(exec.Execute());
        EXPECT_EQ(failures, 1);
        EXPECT_EQ(exec.LastError, c.Error);
        EXPECT_EQ(exec.AssociatedProgram, "");
    }
}

TEST(ExecFile, ParametersBecomeSeparateArgumentsAndWaitSeesTheEnd) {
    EXPECT_EQ(TExecFile::Arguments("/bin/prog", "-a  b; rm"),
              (std::vector<std::string>{"/bin/prog", "-a", "b;", "rm"}));
    EXPECT_EQ(TExecFile::Arguments("/bin/prog", ""), std::vector<std::string>{"/bin/prog"});
    EXPECT_EQ(TExecFile::PriorityValue(pcIdle), 0x40u);
    EXPECT_EQ(TExecFile::ShowCommand(wsShowNoActivate), 8);
    for (TWaitStyle style : {wSuspend, wRegular}) {
        TExecFile exec;
        exec.CommandLine = "/bin/sh";
        exec.Parameters = "-c true";
        exec.Wait = true;
        exec.WaitStyle = style;
        ASSERT_TRUE(exec.Execute());
        win32::DWORD code = 1;
        EXPECT_TRUE(win32::GetExitCodeProcess(exec.ProcessInfo.hProcess, &code));
        EXPECT_EQ(code, 0u);
        EXPECT_FALSE(exec.Waiting);
    }
}

} // namespace
