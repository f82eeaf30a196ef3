// A stand-in game program for the launcher's hand-off tests: it looks for the launcher's release
// mutex and writes "found" or "missing" (followed by " without map" when the launcher's "VelmoraMap"
// mutex does not exist, and " with arguments" when it got any) into the file named by
// VELMORA_STUB_REPORT. With VELMORA_STUB_HOLD_FILE it then keeps the mutex open, as the game
// keeps it for its whole run, until that file exists (20 s at most), and ends. Without it the game ends
// on its own and looks from a child process of its own, so the launcher never finds this process
// holding the release mutex: its waits end only at this process's end, whatever the machine's load.
#include "platform/win32/named_mutex.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

int LookAtTheMutexes(int argc) {
    // The map mutex first: the launcher lets it go once the game holds the release mutex.
    bool mapFound = false;
    if (win32::HANDLE map = win32::OpenMutex(win32::SYNCHRONIZE, false, "VelmoraMap")) {
        mapFound = true;
        win32::CloseHandle(map);
    }
    win32::HANDLE mutex = win32::OpenMutex(win32::SYNCHRONIZE, false, "Velmora_Release");
    const bool found = mutex != nullptr;
    const char* report = std::getenv("VELMORA_STUB_REPORT");
    if (report == nullptr) {
        if (found)
            win32::CloseHandle(mutex);
        return 2;
    }
    // Written aside and renamed, so the test never reads half a report.
    const std::string partial = std::string(report) + ".part";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr)
        return 3;
    std::fputs(found ? "found" : "missing", file);
    if (!mapFound)
        std::fputs(" without map", file);
    // The launcher starts the game without arguments.
    if (argc > 1)
        std::fputs(" with arguments", file);
    std::fclose(file);
    std::rename(partial.c_str(), report);
    if (const char* hold = std::getenv("VELMORA_STUB_HOLD_FILE")) {
        for (int waited = 0; waited < 2000; ++waited) {
            if (std::FILE* done = std::fopen(hold, "rb")) {
                std::fclose(done);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (found)
        win32::CloseHandle(mutex);
    return found ? 0 : 1;
}

} // namespace

int main(int argc, char**) {
    if (std::getenv("VELMORA_STUB_HOLD_FILE") != nullptr)
        return LookAtTheMutexes(argc);
    const pid_t looker = fork();
    if (looker < 0)
        return 4;
    if (looker == 0)
        _exit(LookAtTheMutexes(argc));
    int status = 0;
    if (waitpid(looker, &status, 0) != looker || !WIFEXITED(status))
        return 4;
    return WEXITSTATUS(status);
}
