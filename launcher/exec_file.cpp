/*
 * Starts another program and, when Wait is set, holds the caller until it ends. Execute turns the
 * chosen window style and priority into start settings and tries CommandLine itself; with
 * Associate set, a failed start is retried through the program registered for that file. The
 * process handle stays open after Execute returns, until the next run or the destructor closes it.
 */
#include "launcher/exec_file.h"

#include "platform/vcl/vcl.h"
#include "platform/win32/last_error.h"

#include <chrono>
#include <sstream>
#include <thread>

TExecFile::~TExecFile() {
    if (ProcessInfo.hProcess != nullptr)
        win32::CloseHandle(ProcessInfo.hProcess);
}

// Values outside the listed cases also end at the normal class, since pcNormal only breaks out to
// the final return.
uint32_t TExecFile::PriorityValue(TPriorityClass priority) {
    switch (priority) {
    case pcIdle:
        return win32::IDLE_PRIORITY_CLASS;
    case pcHigh:
        return win32::HIGH_PRIORITY_CLASS;
    case pcRealTime:
        return win32::REALTIME_PRIORITY_CLASS;
    case pcNormal:
        break;
    }
    return win32::NORMAL_PRIORITY_CLASS;
}

uint16_t TExecFile::ShowCommand(TWindowStyle style) {
    switch (style) {
    case wsMinimize:
        return 2;
    case wsMaximize:
        return 3;
    case wsHide:
        return 0;
    case wsMinNoActivate:
        return 7;
    case wsShowNoActivate:
        return 8;
    case wsNorm:
        break;
    }
    return 1;
}

// The program stays one entry even with spaces in it, while parameters are cut at runs of
// whitespace: "-x  10" adds "-x" and "10", an empty string nothing.
std::vector<std::string> TExecFile::Arguments(const std::string& program, const std::string& parameters) {
    std::vector<std::string> arguments{program};
    std::istringstream words(parameters);
    for (std::string word; words >> word;)
        arguments.push_back(word);
    return arguments;
}

bool TExecFile::Execute() {
    StartupInfo = win32::STARTUPINFO{};
    StartupInfo.cb = 68;
    StartupInfo.dwFlags = win32::STARTF_USESHOWWINDOW;
    StartupInfo.wShowWindow = ShowCommand(WindowStyle);
    const uint32_t flags = PriorityValue(Priority) | win32::CREATE_NEW_CONSOLE;
    // The handle of an earlier run must be closed before the record is cleared, or it would leak.
    if (ProcessInfo.hProcess != nullptr)
        win32::CloseHandle(ProcessInfo.hProcess);
    ProcessInfo = win32::PROCESS_INFORMATION{};

    bool started =
        win32::CreateProcess(Arguments(CommandLine, Parameters), flags, StartupInfo, &ProcessInfo) != 0;
    if (!started && Associate) {
        // Kept because the lookup may overwrite the thread's error code; restoring it lets
        // LastError report why the start failed.
        const uint32_t error = win32::GetLastError();
        if (win32::FindExecutable(CommandLine, "", &AssociatedProgram) < 32) {
            win32::SetLastError(error);
        } else {
            std::vector<std::string> arguments = Arguments(AssociatedProgram, Parameters);
            // The file goes right behind its program, ahead of the parameters.
            arguments.insert(arguments.begin() + 1, CommandLine);
            started = win32::CreateProcess(arguments, flags, StartupInfo, &ProcessInfo) != 0;
        }
    }
    if (!started) {
        LastError = win32::GetLastError();
        if (OnFail)
            OnFail();
        return false;
    }
    LastError = 0;
    if (Wait) {
        Waiting = true;
        // This branch blocks the calling thread, so it handles no messages until the program
        // exits.
        if (WaitStyle == wSuspend) {
            win32::WaitForSingleObject(ProcessInfo.hProcess, win32::INFINITE);
        } else {
            // The dialog keeps answering while the program runs.
            while (win32::WaitForSingleObject(ProcessInfo.hProcess, 0) == win32::WAIT_TIMEOUT) {
                vcl::Application::ProcessMessages();
                // Without the pause the zero-timeout check would keep a processor core busy.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            Finished = true;
            vcl::Application::ProcessMessages();
        }
        Waiting = false;
    }
    return true;
}
