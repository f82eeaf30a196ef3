#include "tests/launcher/launcher_fixture.h"

#include "launcher/exec_file.h"
#include "platform/win32/last_error.h"
#include "platform/win32/named_mutex.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

bool MutexExists(const char* name) {
    win32::HANDLE mutex = win32::OpenMutex(win32::SYNCHRONIZE, false, name);
    if (mutex == nullptr)
        return false;
    win32::CloseHandle(mutex);
    return true;
}

// The states ('R', 'S', 'Z', ...) of this process's child processes.
std::string ChildStates() {
    std::string states;
    const std::string self = std::to_string(getpid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // Files of /proc report no size, and a process may end while its file is read (the read then
        // fails): read what there is with the plain calls, which report that instead of throwing.
        std::string stat;
        const int fd = open((entry.path() / "stat").c_str(), O_RDONLY);
        if (fd < 0)
            continue;
        char buffer[512];
        const ssize_t length = read(fd, buffer, sizeof buffer);
        close(fd);
        if (length > 0)
            stat.assign(buffer, static_cast<size_t>(length));
        // pid (name) state ppid ...: the name may hold blanks, so read after its closing bracket.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos || close + 4 > stat.size())
            continue;
        std::istringstream rest(stat.substr(close + 2));
        char state = 0;
        std::string parent;
        rest >> state >> parent;
        if (parent == self)
            states.push_back(state);
    }
    return states;
}

// Waits (real time, bounded) until the started game has written its report and, unless it holds the
// mutex for a while, has ended.
void WaitForStub(const std::string& reportPath, bool untilEnded) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto running = [] {
        const std::string states = ChildStates();
        return states.find_first_not_of('Z') != std::string::npos;
    };
    while ((!std::filesystem::exists(reportPath) || (untilEnded && running())) &&
           std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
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
    // Starts the game through the dialog with the stand-in game program, which keeps the release mutex
    // for a while when holds is set, and checks what the hand-off left.
    void StartStandInGame(bool holds);
    // The file whose appearance ends the stand-in game that holds the mutex.
    std::string HoldFile() const { return (Folder.Path() / "hold-done").string(); }
    TempDir Runtime;
    std::string SavedRuntime;
};

// The launcher holds both mutexes while the game starts; a game that has taken the hand-off, or has
// ended, ends the waits at once: the launcher does not sit hidden for the whole 21 start delays, and an
// ended game is reaped, not left as a zombie. The launcher waits for real here, polling the real game;
// its start delay is long enough that a slow start of the game on a loaded machine still finds the
// mutexes held.
void LauncherHandOff::StartStandInGame(bool holds) {
    WriteFolder(false, true);
    AppData.Write("Velmora_Tarn/Options_Game.ini", "[Main]\r\nGameStartDelay=20000\r\n");
    const std::filesystem::path game = Folder.Path() / "Velmora_Tarn";
    std::filesystem::copy_file(VELMORA_STUB_GAME, game);
    std::filesystem::permissions(game, std::filesystem::perms::owner_all);
    const std::string reportPath = (Folder.Path() / "report.txt").string();
    setenv("VELMORA_STUB_REPORT", reportPath.c_str(), 1);
    if (holds)
        setenv("VELMORA_STUB_HOLD_FILE", HoldFile().c_str(), 1);
    win32::SetSleepWaits(true);

    TLauncher& launcher = Start();
    ASSERT_TRUE(launcher.bbRun->Enabled());
    EXPECT_EQ(StartDelay, 20000);
    const win32::TSleepTally before = win32::SleepTally();
    launcher.bbRun->Click();
    const win32::TSleepTally after = win32::SleepTally();
    unsetenv("VELMORA_STUB_REPORT");
    unsetenv("VELMORA_STUB_HOLD_FILE");

    // A game that does not hold the release mutex ends on its own: wait for its end (under the sanitizer
    // its exit takes a while after the report), so that the caller's checks see it ended.
    WaitForStub(reportPath, !holds);
    std::string report;
    ReadWholeFile(reportPath, report);
    // The game found both mutexes held when it looked.
    EXPECT_EQ(report, "found");
    // The waits ended once the game was done with the hand-off, long before the first one's limit.
    EXPECT_LT(after.Milliseconds - before.Milliseconds, 20000u);
    EXPECT_FALSE(MutexExists("VelmoraMap"));
    // A game that keeps its handle keeps the release mutex in existence.
    EXPECT_EQ(MutexExists("Velmora_Release"), holds);
    EXPECT_TRUE(launcher.Closed());
    EXPECT_FALSE(launcher.Visible());
    EXPECT_NE(UserOptions().find("Windowed_Mode=Yes"), std::string::npos);
}

TEST_F(LauncherHandOff, AGameThatEndedIsReapedAndTheWaitsEnd) {
    StartStandInGame(false);
    EXPECT_EQ(ChildStates(), "") << "the ended game is no zombie";
}

TEST_F(LauncherHandOff, AGameThatHoldsTheReleaseMutexEndsTheWaits) {
    StartStandInGame(true);
    // The game still runs (not a zombie); it is the test's to end and reap.
    EXPECT_EQ(ChildStates().find('Z'), std::string::npos);
    std::ofstream(HoldFile()) << "done";
    int status = 0;
    wait(&status);
    EXPECT_EQ(ChildStates(), "");
}

TEST_F(LauncherHandOff, AGameThatCannotStartIsReportedAndTheDialogComesBack) {
    WriteFolder();
    TLauncher& launcher = Start();
    const uint64_t sleeps = win32::SleepTally().Count;
    launcher.bbRun->Click();
    EXPECT_EQ(MemoLines(), std::vector<std::string>{"Cannot start (5)"});
    EXPECT_EQ(win32::SleepTally().Count, sleeps) << "no wait without a game";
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

// Enter is the dialog's "Game start" and Escape its "Exit"; while the game cannot be started, Enter does
// nothing.
TEST_F(LauncherHandOff, EnterStartsTheGameAndEscapeLeaves) {
    WriteFolder();
    TLauncher& launcher = Start();
    launcher.UserKeyPress(vcl::TForm::TKey::Enter);
    EXPECT_EQ(MemoLines(), std::vector<std::string>{"Cannot start (5)"}) << "Game start ran";
    EXPECT_NE(UserOptions().find("Windowed_Mode=Yes"), std::string::npos);
    EXPECT_FALSE(launcher.Closed());
    launcher.UserKeyPress(vcl::TForm::TKey::Escape);
    EXPECT_TRUE(launcher.Closed());
}

TEST_F(LauncherHandOff, EnterDoesNothingWhileGameStartIsDisabled) {
    WriteFolder(false, true);
    TLauncher& launcher = Start();
    ASSERT_FALSE(launcher.bbRun->Enabled());
    const std::vector<std::string> before = MemoLines();
    launcher.UserKeyPress(vcl::TForm::TKey::Enter);
    EXPECT_EQ(MemoLines(), before);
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
