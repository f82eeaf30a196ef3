// Program start, shaped after CreateProcess: the program is started with an argument vector through
// posix_spawn, never through a shell, with this process's environment and current folder.
#pragma once

#include "platform/win32/kernel_object.h"
#include "platform/win32/types.h"

#include <string>
#include <vector>

namespace win32 {

// Creation flags.
constexpr DWORD CREATE_NEW_CONSOLE = 0x00000010;
constexpr DWORD NORMAL_PRIORITY_CLASS = 0x00000020;
constexpr DWORD IDLE_PRIORITY_CLASS = 0x00000040;
constexpr DWORD HIGH_PRIORITY_CLASS = 0x00000080;
constexpr DWORD REALTIME_PRIORITY_CLASS = 0x00000100;

constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;

// Error codes of a failed start.
constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;

// Waits.
constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD STILL_ACTIVE = 259;

// The start-up information: its size is 68 as the published record's; the show command has no effect
// here (the started program places its own windows).
struct STARTUPINFO {
    DWORD cb = 0;
    DWORD dwFlags = 0;
    WORD wShowWindow = 0;
};

struct PROCESS_INFORMATION {
    HANDLE hProcess = nullptr;
    HANDLE hThread = nullptr; // always nullptr: the process handle stands for both
    DWORD dwProcessId = 0;
    DWORD dwThreadId = 0;
};

// Starts arguments[0] (a path, not searched in PATH) with the whole vector as its arguments. The
// priority class of the flags: idle lowers the started program's priority; normal, high and real-time
// leave it as this process's. False with the error code (ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED,
// ERROR_BAD_EXE_FORMAT, ...) when the program could not be started.
BOOL CreateProcess(const std::vector<std::string>& arguments, DWORD creationFlags, const STARTUPINFO& startup,
                   PROCESS_INFORMATION* information);

// Waits for a process handle to end: WAIT_OBJECT_0 when it has ended, WAIT_TIMEOUT when the time ran
// out, WAIT_FAILED for a handle that is not a process.
DWORD WaitForSingleObject(HANDLE process, DWORD milliseconds);
// STILL_ACTIVE while it runs, else its exit status (128 + the signal number after a signal).
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode);

// Shaped after SetProcessWorkingSetSize(GetCurrentProcess(), -1, -1): gives the heap's free pages back
// to the system: every free block's whole pages in every allocator arena, and the free end of the main
// heap. A load frees one map's memory and builds the next one's from other threads; without this the
// freed pages stay resident, and the process's size climbs and falls by tens of MB from one game to the
// next with where the allocator happened to put them. The free end of another thread's arena is not
// reached here: SetHeapReturnLimits keeps that small as blocks are freed.
void TrimWorkingSet();

// The process heap's limits for giving memory back, set once at start-up, so that freed memory goes
// back to the system much as a Windows heap gives it back: a block of HeapOwnMappingBytes or more gets
// a mapping of its own, unmapped when it is freed, and free space of more than HeapKeptEndBytes at the
// end of any allocator arena goes back when a block next to it is freed. The allocator's own limits
// start at 128 kB and rise after each large free (to 16 and 32 MB after a map load), so the free end of
// a loader thread's arena, which no trim reaches, kept 30 to 40 MB of a freed map resident, once per
// arena that the loads happened to use.
constexpr int HeapOwnMappingBytes = 1 << 20;
constexpr int HeapKeptEndBytes = 4 << 20;
void SetHeapReturnLimits();

// No program associations exist here: always SE_ERR_NOASSOC (31), a failure.
constexpr intptr_t SE_ERR_NOASSOC = 31;
intptr_t FindExecutable(const std::string& file, const std::string& folder, std::string* program);

} // namespace win32
