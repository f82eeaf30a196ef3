// A second process for tests of what processes share (locks, sockets): this test program started again
// to run one test, which reads its task from ChildArgument and is skipped in a normal run.
#pragma once

#include <string>
#include <sys/types.h>

class ChildProcess {
public:
    // Starts this program with --gtest_filter=testName; the child finds argument in ChildArgument().
    ChildProcess(const std::string& testName, const std::string& argument);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    // Waits up to timeoutMs for the child's SignalParentReady; false when it ended or did not signal.
    bool WaitReady(int timeoutMs);
    // Waits for the end; the exit status, or 128 + the signal number.
    int Wait();
    // Ends the child at once (SIGKILL) and waits for it.
    void Kill();

private:
    pid_t pid_ = -1;
    int readyFd_ = -1;
};

// In the child: the argument its parent gave; empty in a normal run.
std::string ChildArgument();
// In the child: tells the parent that it is ready.
void SignalParentReady();
