// A program of the run folder started as a player's desktop starts it: its own process, the X display,
// the environment given, standard error kept in a file that the test reads.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace outside {

class GameProcess {
public:
    ~GameProcess();
    // Starts program (a path) in folder with the extra environment entries ("NAME=value" sets, "-NAME"
    // removes); its standard
    // output and error go to logPath. False with the reason when it cannot be started.
    bool Start(const std::string& program, const std::string& folder,
               const std::vector<std::string>& environment, const std::string& logPath, std::string& error);
    // True while the process runs (reaps it when it has ended).
    bool Running();
    // The exit status once ended: the code, or 128 + the signal.
    int Status() const { return ExitStatus; }
    // Waits up to seconds for the end; true when it ended.
    bool WaitForEnd(int seconds);
    // Ends it (a termination signal, then a kill) and reaps it.
    void Stop();
    // What it has written to standard output and error so far.
    std::string Log() const;

private:
    pid_t Pid = -1;
    int ExitStatus = -1;
    std::string LogPath;
};

// Every process started from the program (a path): the game the launcher started, which becomes this
// process's child when the launcher ends.
std::vector<pid_t> ProcessesNamed(const std::string& name);
// The exit status of a process that is not our child cannot be read: waits until it is gone.
bool WaitUntilGone(pid_t pid, int seconds);

} // namespace outside
