// TExecFile: the launcher's program starter. It starts a program file with its parameters (an argument
// vector, no shell), optionally waits for it, and reports a failed start through its last error code
// and OnFail.
#pragma once

#include "platform/win32/process.h"

#include <cstdint>
#include <functional>
#include <string>

enum TPriorityClass : uint8_t { pcNormal, pcIdle, pcHigh, pcRealTime };
enum TWaitStyle : uint8_t { wRegular, wSuspend };
enum TWindowStyle : uint8_t { wsNorm, wsMinimize, wsMaximize, wsHide, wsMinNoActivate, wsShowNoActivate };

class TExecFile {
public:
    TExecFile() = default;
    ~TExecFile();
    TExecFile(const TExecFile&) = delete;
    TExecFile& operator=(const TExecFile&) = delete;

    // Published properties.
    bool Associate = false;
    std::string CommandLine;
    std::string Parameters;
    TPriorityClass Priority = pcNormal;
    bool Wait = false;
    TWaitStyle WaitStyle = wRegular;
    TWindowStyle WindowStyle = wsNorm;
    std::function<void()> OnFail;

    // Starts the program: CommandLine is the program file, Parameters its arguments separated by
    // blanks. True when it was started.
    bool Execute();

    bool Waiting = false;
    bool Finished = false;
    uint32_t LastError = 0;
    std::string AssociatedProgram;
    win32::STARTUPINFO StartupInfo;
    win32::PROCESS_INFORMATION ProcessInfo;

    // The priority class value and the show command of the properties.
    static uint32_t PriorityValue(TPriorityClass priority);
    static uint16_t ShowCommand(TWindowStyle style);
    // The argument vector of a program file and a parameter text.
    static std::vector<std::string> Arguments(const std::string& program, const std::string& parameters);
};
