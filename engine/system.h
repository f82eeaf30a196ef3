// Engine core: the system base of both programs. The engine folder owns the configuration and data
// readers, math, path finding, expressions, sound and the data-folder glue; it may use platform/ and the
// libraries bzip2, zlib and libvorbisfile, never render/, gui/ or game code.
//
// This header: process start-up and shutdown, the fatal error log and the process-wide values.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

// Accumulated fatal error messages; empty while all is well.
extern std::string ErrorLog;
// Folder of the program file with a trailing separator; the base of the game folder.
extern std::string ProgramFolder;
// Program file name without folder and extension; caption of the error box.
extern std::string ProgramName;
// Program file name with extension, without folder.
extern std::string ProgramFileName;
// The user's name from the environment, "Player" when the environment names nobody; the default
// profile name, which starts the names of saved games.
extern std::string UserName;
// The name taken when the environment gives no user name.
constexpr const char* PlainUserName = "Player";
extern uint32_t ProcessorCount;
// The timer period taken at start-up (ms), 0 when none.
extern int32_t TimerPeriod;

// The one lock of the system module: guards the game clock and the shared random generator.
using TClockLock = std::recursive_mutex;
extern TClockLock ClockLock;

// Runs once before any other engine module; nested calls only count.
void SystemStartup();
// Runs once after every later module has shut down; only the call matching the first start-up acts.
void SystemShutdown();

// Module finalizers run in reverse order of registration by the shutdown sequence, at a normal end
// and after a fatal halt alike. Registering the same procedure twice keeps one entry.
using ModuleProc = void (*)();
void RegisterModuleFinalizer(ModuleProc proc);
void UnregisterModuleFinalizer(ModuleProc proc);
// Runs and forgets every registered finalizer, newest first.
void RunModuleFinalizers();

// The value of "USERNAME", or of "USER" when that is unset; empty when neither is set.
std::string GetEnvUserName();
// The path of a shell special folder (0x1C: the local application-data folder) without a trailing
// separator; empty when the system cannot give it.
std::string GetSpecialFolder(int32_t csidl);

// Fatal halt. Appends a line feed, a carriage return and the message to ErrorLog, then runs the halt
// procedure, which does not return. The program's procedure runs the shutdown sequence, shows the
// "ERRORS:" box and exits with status 1; tests install one that throws.
[[noreturn]] void FatalError(std::string_view message);

using HaltProc = void (*)();
// Installs the halt procedure; nullptr restores the program's. Returns the previous one.
HaltProc SetHaltProc(HaltProc proc);

// The text of the error box for the current log ("ERRORS:" followed by the log).
std::string ErrorBoxText();

// Test support: back to the state before start-up (nesting count, log, finalizers, hooks).
void ResetSystemModule();
// Test support: the program's own halt procedure again. Apart from ResetSystemModule, which tests call
// between the halts they provoke, keeping the halt procedure they installed.
void ResetHaltProc();
