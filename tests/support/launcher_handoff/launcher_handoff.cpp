// The launcher's hand-off with the real programs: the launcher's dialog on the run folder (as its
// program starts it), its "Game start" button, and the real game program beside it. The game must take
// the hand-off (it keeps the launcher's release mutex), come up to its main menu instead of starting the
// launcher again, and end in order with status 0 on a termination signal (a window close), leaving
// nothing running.
//
// Usage: launcher_handoff <run folder>. Prints one line per step; exit status 0 when all steps hold,
// 1 with the failing step named otherwise. The environment (offscreen video, dummy audio, a user data
// folder and a runtime folder of the test's own) comes from the caller and passes to the game.
#include "engine/system.h"
#include "launcher/launcher.h"
#include "platform/vcl/vcl.h"
#include "platform/win32/named_mutex.h"
#include "platform/win32/window.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// How long a loaded machine may take: the game's start-up to the main menu (the content loads behind
// the loading screen, sanitizer builds included), and its orderly end after the signal.
constexpr auto MainMenuLimit = std::chrono::seconds(100);
constexpr auto EndLimit = std::chrono::seconds(30);

struct Child {
    pid_t Pid;
    std::string Name;
    char State;
};

// This process's children (the started game and, as this process is their subreaper, whatever it
// started in turn and left behind).
std::vector<Child> Children() {
    std::vector<Child> children;
    const std::string self = std::to_string(getpid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // Files of /proc report no size and may vanish while read: plain calls report that instead.
        const int fd = open((entry.path() / "stat").c_str(), O_RDONLY);
        if (fd < 0)
            continue;
        char buffer[512];
        const ssize_t length = read(fd, buffer, sizeof buffer);
        close(fd);
        if (length <= 0)
            continue;
        const std::string stat(buffer, static_cast<size_t>(length));
        // pid (name) state ppid ...: the name may hold blanks, so read after its closing bracket.
        const size_t open = stat.find('(');
        const size_t shut = stat.rfind(')');
        if (open == std::string::npos || shut == std::string::npos || shut + 4 > stat.size())
            continue;
        std::istringstream rest(stat.substr(shut + 2));
        char state = 0;
        std::string parent;
        rest >> state >> parent;
        if (parent == self)
            children.push_back({std::stoi(pid), stat.substr(open + 1, shut - open - 1), state});
    }
    return children;
}

std::string Describe(const std::vector<Child>& children) {
    std::string text;
    for (const Child& child : children)
        text += (text.empty() ? "" : ", ") + child.Name + " (" + std::to_string(child.Pid) + ", " +
                std::string(1, child.State) + ")";
    return text.empty() ? "none" : text;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

int Fail(const std::string& step, const std::string& why) {
    std::printf("FAILED: %s: %s\n", step.c_str(), why.c_str());
    std::fflush(stdout);
    // Leave nothing behind on failure either.
    for (const Child& child : Children())
        kill(child.Pid, SIGKILL);
    while (waitpid(-1, nullptr, 0) > 0) {
    }
    return 1;
}

// Waits for the child to end, up to the limit; its wait status, or -1 when it still runs.
int WaitForEnd(pid_t pid, Clock::duration limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        int status = 0;
        const pid_t result = waitpid(pid, &status, WNOHANG);
        if (result == pid)
            return status;
        if (result < 0)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

std::string StatusText(int status) {
    if (WIFEXITED(status))
        return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "killed by signal " + std::to_string(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

// The loading size in the user's options; empty while the file (written in place) does not hold it
// whole.
std::string LoadingSize(const std::string& path) {
    const std::string text = ReadFile(path);
    const std::string key = "Loading_ProgressBarSize=";
    const size_t at = text.find(key);
    if (at == std::string::npos)
        return "";
    const size_t end = text.find_first_of("\r\n", at);
    return end == std::string::npos ? "" : text.substr(at + key.size(), end - at - key.size());
}

// Copies the shipped options with the two keys set; false when either key is missing.
bool SeedUserOptions(const std::string& shipped, const std::string& user) {
    std::istringstream lines(ReadFile(shipped));
    std::string text;
    int replaced = 0;
    for (std::string line; std::getline(lines, line);) {
        const bool cr = !line.empty() && line.back() == '\r';
        if (line.rfind("Loading_ProgressBarSize=", 0) == 0) {
            line = "Loading_ProgressBarSize=1";
            ++replaced;
        } else if (line.rfind("GameStartDelay=", 0) == 0) {
            line = "GameStartDelay=15000";
            ++replaced;
        } else {
            text += line + "\n";
            continue;
        }
        text += line + (cr ? "\r\n" : "\n");
    }
    std::ofstream(user, std::ios::binary) << text;
    return replaced == 2;
}

// The hand-off, step by step, on the run folder; the user's options file tells when the main menu opened.
int Run(int argc, char** argv, const std::string& runFolder, const std::string& userOptions) {
    // The launcher program's own start-up, on the run folder: the window layer leaves the termination
    // signals to this process (to it alone: the game it starts must still end in order on them).
    win32::LeaveTerminationSignals();
    SystemStartup();
    ProgramFolder = runFolder;
    vcl::Application::Initialize(argc, argv);
    {
        TLauncherStart start;
        start.Folder = runFolder;
        start.LocalAppData = GetSpecialFolder(0x1C);
        TLauncher launcher(std::move(start));
        launcher.FormCreate();
        if (launcher.Closed() || !launcher.bbRun->Enabled())
            return Fail("launcher", "the dialog did not offer Game start");
        std::printf("launcher: dialog up, Game start enabled\n");
        std::fflush(stdout);
        launcher.bbRun->Click();
        if (!launcher.Closed())
            return Fail("launcher", "the dialog stayed open after Game start");
    }
    std::printf("launcher: Game start clicked, dialog closed\n");
    std::fflush(stdout);

    // The launcher has let go of both mutexes: the game alone keeps the release mutex now.
    std::vector<Child> children = Children();
    if (children.size() != 1 || children[0].Name != "Velmora_Tarn" || children[0].State == 'Z')
        return Fail("hand-off", "expected the running game alone, found " + Describe(children));
    const pid_t game = children[0].Pid;
    if (!win32::ProcessHoldsMutex(static_cast<win32::DWORD>(game), "Velmora_Release"))
        return Fail("hand-off", "the game does not keep the launcher's release mutex");
    std::printf("hand-off: the game (%d) keeps the release mutex\n", static_cast<int>(game));
    std::fflush(stdout);

    // The game writes the measured loading size into the user's options as it opens the main menu.
    const auto limit = Clock::now() + MainMenuLimit;
    const auto started = Clock::now();
    std::string measured;
    while ((measured = LoadingSize(userOptions)).empty() || measured == "1") {
        int status = 0;
        if (waitpid(game, &status, WNOHANG) == game)
            return Fail("main menu", "the game ended before its main menu: " + StatusText(status) +
                                         "; left running: " + Describe(Children()));
        if (Clock::now() > limit)
            return Fail("main menu", "the game did not reach its main menu in time");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count();
    std::printf("main menu: reached after %lld s (measured loading size %s)\n",
                static_cast<long long>(seconds), measured.c_str());
    std::fflush(stdout);
    children = Children();
    if (children.size() != 1 || children[0].Pid != game)
        return Fail("main menu", "expected the game alone, found " + Describe(children));

    // A window close reaches the game as a termination signal; it ends in order.
    kill(game, SIGTERM);
    const int status = WaitForEnd(game, EndLimit);
    if (status < 0)
        return Fail("end", "the game did not end after the termination signal");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return Fail("end", "the game ended with " + StatusText(status));
    // Give anything the game may have started a moment to show up here.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    children = Children();
    if (!children.empty())
        return Fail("end", "left running: " + Describe(children));
    std::printf("end: exit status 0, nothing left running\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <run folder>\n", argv[0]);
        return 2;
    }
    std::string runFolder = argv[1];
    if (runFolder.empty() || runFolder.back() != '/')
        runFolder += '/';
    // Whatever the game starts and leaves behind becomes ours, so none of it escapes the check.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    // A user data folder and a runtime folder (the mutexes' lock files) of this run alone, which the
    // game inherits: the options start without a measured loading size, and no other run's game
    // holds the mutexes.
    char scratch[] = "/tmp/velmora_handoff_XXXXXX";
    if (mkdtemp(scratch) == nullptr)
        return Fail("set-up", "no temporary folder");
    const std::filesystem::path home = scratch;
    std::filesystem::create_directories(home / "share");
    std::filesystem::create_directories(home / "runtime");
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    setenv("XDG_DATA_HOME", (home / "share").c_str(), 1);
    // The user's options as after an earlier run: the shipped ones with a loading size of 1, which the
    // game replaces by its measured one as it opens the main menu (the sign watched for below), and a
    // start delay that a loaded machine's game start-up cannot outrun.
    const std::filesystem::path options = home / "share" / "Velmora_Tarn" / "Options_Game.ini";
    std::filesystem::create_directories(options.parent_path());
    if (!SeedUserOptions(runFolder + "Options_Game.ini", options.string()))
        return Fail("set-up", "the shipped options lack the loading size or the start delay");
    setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    const int result = Run(argc, argv, runFolder, options.string());
    SystemShutdown();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
