/*
 * Holds process start-up and shutdown, the list of module finalizers and the fatal error path.
 * SystemStartup and SystemShutdown are counted pairs, and only the outermost pair does the work.
 * FatalError logs its message and calls the current halt procedure; the default one runs the
 * finalizers, then the same ShutdownActions as a normal end, and leaves the process.
 * SystemShutdown does not run the finalizers itself.
 */
#include "engine/system.h"

#include "engine/game_clock.h"
#include "engine/main_window.h"
#include "platform/win32/message_box.h"
#include "platform/win32/system_info.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

std::string ErrorLog;
std::string ProgramFolder;
std::string ProgramName;
std::string ProgramFileName;
std::string UserName;
uint32_t ProcessorCount = 1;
int32_t TimerPeriod = 0;
TClockLock ClockLock;

namespace {

int startupCount = 0;
std::mutex logMutex;
std::mutex finalizerMutex;
std::vector<ModuleProc> finalizers;
std::atomic<bool> halting{false};

// The error box comes before the texts are cleared because ProgramName is its caption. The timer
// period is given back with the same value that timeBeginPeriod accepted.
void ShutdownActions() {
    ReleaseInstanceMutex();
    EndMessageLoop();
    if (TimerPeriod > 0) {
        win32::timeEndPeriod(static_cast<uint32_t>(TimerPeriod));
        TimerPeriod = 0;
    }
    if (!ErrorLog.empty())
        win32::MessageBox(ErrorBoxText(), ProgramName, win32::MB_ICONERROR);
    ProgramFolder.clear();
    ProgramName.clear();
    ProgramFileName.clear();
    UserName.clear();
}

// The program's halt: the shutdown sequence of all modules on this thread, the box, exit status 1.
void ProgramHalt() {
    bool expected = false;
    // The exchange lets one thread through; a thread that loses sleeps here until the winner ends
    // the process.
    if (!halting.compare_exchange_strong(expected, true)) {
        // Another thread is already ending the program.
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    RunModuleFinalizers();
    ShutdownActions();
    startupCount = 0;
    // _Exit runs no static destructors or exit handlers and need not flush streams, so buffered
    // output is written out first.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(1);
}

HaltProc currentHalt = ProgramHalt;

} // namespace

std::string GetEnvUserName() {
    std::string name = win32::GetEnvironmentVariable("USERNAME");
    if (name.empty())
        name = win32::GetEnvironmentVariable("USER");
    return name;
}

std::string GetSpecialFolder(int32_t csidl) {
    return win32::GetSpecialFolderPath(csidl);
}

void SystemStartup() {
    if (startupCount++ > 0)
        return;
    std::fesetround(FE_TONEAREST);

    TimerPeriod = 0;
    // Takes the smallest period the system accepts: if 1 and 2 ms are refused and 3 is granted,
    // TimerPeriod is 3. It stays 0 when all are refused, and shutdown then has nothing to give
    // back.
    for (uint32_t period = 1; period <= 1000; ++period) {
        if (win32::timeBeginPeriod(period) != win32::TIMERR_NOCANDO) {
            TimerPeriod = static_cast<int32_t>(period);
            break;
        }
    }

    ResetGameClock();

    UserName = GetEnvUserName();
    if (UserName.empty())
        UserName = PlainUserName;
    ProcessorCount = win32::GetProcessorCount();

    std::string path = win32::GetModuleFileName();
    // For "C:\Game\run.v2.exe" the folder is "C:\Game\", the file name "run.v2.exe" and the
    // program name "run.v2", as only the last dot counts.
    size_t slash = path.find_last_of("/\\");
    ProgramFolder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    ProgramFileName = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = ProgramFileName.rfind('.');
    ProgramName = dot == std::string::npos ? ProgramFileName : ProgramFileName.substr(0, dot);
}

void SystemShutdown() {
    // A shutdown without a matching start-up is ignored, so the count cannot go below zero.
    if (startupCount == 0)
        return;
    if (--startupCount > 0)
        return;
    ShutdownActions();
}

// A procedure already in the list keeps its old place, and with it its turn in the reverse order.
void RegisterModuleFinalizer(ModuleProc proc) {
    std::lock_guard lock(finalizerMutex);
    if (proc != nullptr && std::find(finalizers.begin(), finalizers.end(), proc) == finalizers.end())
        finalizers.push_back(proc);
}

void UnregisterModuleFinalizer(ModuleProc proc) {
    std::lock_guard lock(finalizerMutex);
    finalizers.erase(std::remove(finalizers.begin(), finalizers.end(), proc), finalizers.end());
}

void RunModuleFinalizers() {
    for (;;) {
        ModuleProc proc = nullptr;
        {
            // The entry is removed and the lock released before the call: SupportShutdown
            // unregisters itself, which takes this non-recursive mutex again. A finalizer
            // registered during the run is also picked up.
            std::lock_guard lock(finalizerMutex);
            if (finalizers.empty())
                return;
            proc = finalizers.back();
            finalizers.pop_back();
        }
        proc();
    }
}

void FatalError(std::string_view message) {
    {
        std::lock_guard lock(logMutex);
        ErrorLog += "\n\r";
        ErrorLog += message;
    }
    currentHalt();
    // A halt procedure never returns; if one does, nothing sane is left to do.
    std::abort();
}

HaltProc SetHaltProc(HaltProc proc) {
    HaltProc previous = currentHalt;
    currentHalt = proc != nullptr ? proc : ProgramHalt;
    return previous;
}

std::string ErrorBoxText() {
    return "ERRORS:" + ErrorLog;
}

void ResetSystemModule() {
    startupCount = 0;
    ErrorLog.clear();
    {
        std::lock_guard lock(finalizerMutex);
        // The finalizers are dropped here without being run.
        finalizers.clear();
    }
    TimerPeriod = 0;
    halting = false;
    ProgramFolder.clear();
    ProgramName.clear();
    ProgramFileName.clear();
    UserName.clear();
    ProcessorCount = 1;
}

void ResetHaltProc() {
    currentHalt = ProgramHalt;
}
