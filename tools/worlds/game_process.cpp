/*
 * Starts a child process with its own environment, folder and log file, follows it until it ends,
 * and finds or awaits processes by path or number. Start fills Pid, and Running is where an ended
 * child is reaped, its status stored and Pid set back to -1. WaitForEnd and Stop are built on
 * Running, so they share that bookkeeping. The two free functions keep no state and read the
 * system's process table instead.
 */
#include "tools/worlds/game_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace outside {

// May block for up to about 30 seconds while Stop waits for the child.
GameProcess::~GameProcess() {
    Stop();
}

bool GameProcess::Start(const std::string& program, const std::string& folder,
                        const std::vector<std::string>& environment, const std::string& logPath,
                        std::string& error) {
    LogPath = logPath;
    // "NAME=value" sets a variable, "-NAME" removes it.
    auto nameOf = [](const std::string& entry) {
        // "-DISPLAY" gives DISPLAY, and "A=b=c" gives A.
        return entry[0] == '-' ? entry.substr(1) : entry.substr(0, entry.find('='));
    };
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        // An inherited variable is dropped whether the extra entry sets or removes it, so no name
        // appears twice through inheritance.
        for (const std::string& extra : environment)
            replaced = replaced || nameOf(entry) == nameOf(extra);
        if (!replaced)
            entries.push_back(entry);
    }
    for (const std::string& extra : environment)
        if (extra[0] != '-')
            entries.push_back(extra);
    // These pointers lead into the strings of entries, which must not change until the spawn is
    // done.
    std::vector<char*> envp;
    for (std::string& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opened before the change of folder, so a relative logPath counts from the caller's folder.
    // Appending keeps what the file already held.
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::string path = program;
    char* argv[] = {path.data(), nullptr};
    const int result = posix_spawn(&Pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (result != 0) {
        Pid = -1;
        error = "cannot start " + program + ": " + std::strerror(result);
        return false;
    }
    return true;
}

bool GameProcess::Running() {
    if (Pid <= 0)
        return false;
    int status = 0;
    const pid_t done = waitpid(Pid, &status, WNOHANG);
    if (done == 0)
        return true;
    // A child killed by signal 9 gives 137. When waitpid fails, the earlier ExitStatus stays.
    if (done == Pid)
        ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Once reaped, the number may be given to another process, so it must not be signalled again.
    Pid = -1;
    return false;
}

bool GameProcess::WaitForEnd(int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The process is asked before the clock, so even zero seconds notices one that has already
    // ended.
    while (Running()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

void GameProcess::Stop() {
    if (!Running())
        return;
    kill(Pid, SIGTERM);
    if (!WaitForEnd(20)) {
        kill(Pid, SIGKILL);
        WaitForEnd(10);
    }
}

std::string GameProcess::Log() const {
    // A log that cannot be opened reads as an empty string.
    std::ifstream file(LogPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<pid_t> ProcessesNamed(const std::string& name) {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream file(entry.path() / "cmdline", std::ios::binary);
        std::string command;
        // Arguments in cmdline are separated by NUL, so this reads just the first.
        std::getline(file, command, '\0');
        // The program as started (a path, or a name in the folder the process runs in).
        std::error_code error;
        const std::filesystem::path started =
            std::filesystem::path(command).is_absolute()
                ? std::filesystem::path(command)
                : std::filesystem::read_symlink(entry.path() / "cwd", error) / command;
        // Kernel threads and zombies have an empty command line. Both paths are resolved so that
        // symbolic links and ".." do not hide a match.
        if (!command.empty() && std::filesystem::weakly_canonical(started, error) ==
                                    std::filesystem::weakly_canonical(name, error))
            found.push_back(pid_t(std::stol(pid)));
    }
    return found;
}

bool WaitUntilGone(pid_t pid, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        // Signal 0 delivers nothing and just tests whether the process exists.
        if (kill(pid, 0) != 0 && errno == ESRCH)
            return true;
        int status = 0;
        // A zombie still counts as existing, so one that is our child must be reaped before the
        // probe can fail.
        waitpid(pid, &status, WNOHANG);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace outside
