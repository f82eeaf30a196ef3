// Named mutexes shared between processes. A mutex is a lock file in the runtime folder; every open
// handle of any process holds a lock on it and so keeps the mutex in existence. A lock dies with its
// process, so the mutex whose handles all belonged to processes that ended is gone, whatever files
// they left. Ownership is the creator's until it releases it; nothing here waits for a mutex.
#pragma once

#include "platform/win32/kernel_object.h"
#include "platform/win32/types.h"

#include <string>

namespace win32 {

constexpr DWORD SYNCHRONIZE = 0x00100000;
constexpr DWORD MUTEX_ALL_ACCESS = 0x001F0001;

// Creates the mutex, or opens it when another handle (of any process) keeps it. GetLastError gives
// ERROR_ALREADY_EXISTS in the second case, and the caller then does not own it whatever it asked.
// nullptr when no lock file can be made.
HANDLE CreateMutex(const std::string& name, bool initialOwner);
// Opens a mutex that exists; nullptr with ERROR_FILE_NOT_FOUND when none does.
HANDLE OpenMutex(DWORD desiredAccess, bool inheritHandle, const std::string& name);
// Gives up ownership; the handle stays open and keeps the mutex in existence. False with
// ERROR_NOT_OWNER when the caller does not own it.
BOOL ReleaseMutex(HANDLE mutex);
// True when the handle is a mutex that this process owns.
bool OwnsMutex(HANDLE mutex);

// True when the process of that id has a handle of the named mutex open (it joined the mutex). Reads
// the process's open files, so it sees processes of the same user only.
bool ProcessHoldsMutex(DWORD processId, const std::string& name);

// The lock file of a name (for diagnostics and tests).
std::string MutexLockPath(const std::string& name);

} // namespace win32
