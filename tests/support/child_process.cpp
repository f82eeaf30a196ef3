/*
 * Starts the running test program again for one test and tracks it through a process id and the
 * read end of a pipe. The parent passes the argument and the pipe's descriptor number in
 * environment variables, which the child reads with ChildArgument and SignalParentReady. If the
 * start fails, pid_ stays -1 and the waiting calls return at once or report failure.
 */
#include "tests/support/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kArgumentVariable = "VELMORA_CHILD_ARG";
constexpr const char* kReadyVariable = "VELMORA_CHILD_READY_FD";
constexpr int kReadyFd = 3;

} // namespace

ChildProcess::ChildProcess(const std::string& testName, const std::string& argument) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        // The child runs its one test whatever shard of the program its parent runs in.
        const bool shard = text.rfind("GTEST_SHARD_INDEX=", 0) == 0 ||
                           text.rfind("GTEST_TOTAL_SHARDS=", 0) == 0 ||
                           text.rfind("GTEST_SHARD_STATUS_FILE=", 0) == 0;
        // Inherited copies of the two variables are dropped, so a child that starts its own child
        // does not pass on stale values.
        if (!shard && text.rfind(kArgumentVariable, 0) != 0 && text.rfind(kReadyVariable, 0) != 0)
            env.push_back(text);
    }
    env.push_back(std::string(kArgumentVariable) + "=" + argument);
    env.push_back(std::string(kReadyVariable) + "=" + std::to_string(kReadyFd));
    // Holds pointers into the strings of env, so env must be complete before this and unchanged
    // until the spawn.
    std::vector<char*> envp;
    for (std::string& text : env)
        envp.push_back(text.data());
    envp.push_back(nullptr);

    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0) {
        close(fds[0]);
        close(fds[1]);
        return;
    }
    // readlink writes no terminating zero, which is why one byte of the buffer was kept back.
    self[n] = 0;
    std::string filter = "--gtest_filter=" + testName;
    char* argv[] = {self, filter.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both pipe ends close on exec; the duplicate at descriptor 3 is the one the child keeps.
    posix_spawn_file_actions_adddup2(&actions, fds[1], kReadyFd);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, self, &actions, nullptr, argv, envp.data()) == 0)
        pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, the child's exit ends the pipe, so WaitReady wakes up
    // and its read returns 0 instead of waiting out the timeout.
    close(fds[1]);
    readyFd_ = fds[0];
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0)
        Kill();
    if (readyFd_ >= 0)
        close(readyFd_);
}

bool ChildProcess::WaitReady(int timeoutMs) {
    if (readyFd_ < 0)
        return false;
    pollfd entry{readyFd_, POLLIN, 0};
    if (poll(&entry, 1, timeoutMs) != 1)
        return false;
    char byte = 0;
    return read(readyFd_, &byte, 1) == 1;
}

int ChildProcess::Wait() {
    if (pid_ <= 0)
        return -1;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // Forgets the reaped child, so a later Kill or the destructor cannot signal a process that has
    // been given the same id.
    pid_ = -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

void ChildProcess::Kill() {
    if (pid_ <= 0)
        return;
    kill(pid_, SIGKILL);
    Wait();
}

std::string ChildArgument() {
    const char* value = std::getenv(kArgumentVariable);
    return value != nullptr ? std::string(value) : std::string();
}

void SignalParentReady() {
    const char* fdText = std::getenv(kReadyVariable);
    if (fdText == nullptr)
        return;
    int fd = std::atoi(fdText);
    char byte = 'R';
    (void)!write(fd, &byte, 1);
}
