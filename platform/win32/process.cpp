/*
 * Each started child becomes a ProcessObject, and its pointer is the HANDLE the caller receives.
 * No thread watches the child: its state moves on only when Poll asks waitpid, which waiting, the
 * exit-code query and the destructor do. Functions that take a HANDLE first turn it back into a
 * ProcessObject through AsProcess and fail with ERROR_INVALID_HANDLE when it is something else. A
 * failed start is translated by ErrorFromErrno into the last error.
 */
#include "platform/win32/process.h"

#include "platform/win32/last_error.h"

#include <cerrno>
#include <chrono>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace win32 {
namespace {

struct ProcessObject : KernelObject {
    explicit ProcessObject(pid_t id) : Pid(id) {}
    // A child that has not been waited for keeps running; the system reaps it when this process ends.
    ~ProcessObject() override { Poll(); }

    // True once the child has ended (its status is then kept).
    bool Poll() {
        // waitpid collects a child once, after which the system may reuse its pid, so an ended
        // child is not asked for again.
        if (Ended)
            return true;
        int status = 0;
        // WNOHANG makes this return 0 at once while the child runs, and the fields then stay as
        // they are.
        const pid_t result = waitpid(Pid, &status, WNOHANG);
        if (result == Pid) {
            Ended = true;
            // Exit status 3 gives 3; an end by signal 9 gives 128 + 9 = 137. An exit status is at
            // most 255, so it cannot be mistaken for STILL_ACTIVE (259).
            ExitCode = WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status))
                                         : 128u + static_cast<DWORD>(WTERMSIG(status));
        } else if (result < 0) {
            Ended = true; // reaped elsewhere: nothing left to wait for
        }
        return Ended;
    }

    pid_t Pid;
    bool Ended = false;
    DWORD ExitCode = STILL_ACTIVE;
};

DWORD ErrorFromErrno(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case ENOEXEC:
        return ERROR_BAD_EXE_FORMAT;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

ProcessObject* AsProcess(HANDLE handle) {
    // This test must come first because dynamic_cast reads the object; the cast then gives nullptr
    // for a live handle of another kind.
    if (!IsLiveHandle(handle))
        return nullptr;
    return dynamic_cast<ProcessObject*>(handle);
}

} // namespace

BOOL CreateProcess(const std::vector<std::string>& arguments, DWORD creationFlags, const STARTUPINFO&,
                   PROCESS_INFORMATION* information) {
    if (arguments.empty() || arguments[0].empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    // The pointers borrow the caller's strings, which outlive the call. The extra place is for the
    // nullptr that ends the list.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawn returns the error number instead of setting errno.
    const int error = posix_spawn(&pid, arguments[0].c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        SetLastError(ErrorFromErrno(error));
        return 0;
    }
    // 19 is the weakest priority. It is set after the start, so the program may run briefly at the
    // inherited one.
    if ((creationFlags & IDLE_PRIORITY_CLASS) != 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(pid), 19);
    auto* process = new ProcessObject(pid);
    if (information != nullptr) {
        information->hProcess = process;
        information->hThread = nullptr;
        information->dwProcessId = static_cast<DWORD>(pid);
        information->dwThreadId = static_cast<DWORD>(pid);
    } else {
        delete process;
    }
    SetLastError(ERROR_SUCCESS);
    return 1;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    ProcessObject* process = AsProcess(handle);
    if (process == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    const auto start = std::chrono::steady_clock::now();
    // Polling comes before the time check, so 0 milliseconds means one look, and an ended child
    // gives WAIT_OBJECT_0 even when the time is up.
    while (!process->Poll()) {
        if (milliseconds != INFINITE &&
            std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(milliseconds))
            return WAIT_TIMEOUT;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return WAIT_OBJECT_0;
}

void TrimWorkingSet() {
    malloc_trim(0);
}

void SetHeapReturnLimits() {
    // Either setting also stops the allocator from raising both limits on its own.
    mallopt(M_MMAP_THRESHOLD, HeapOwnMappingBytes);
    mallopt(M_TRIM_THRESHOLD, HeapKeptEndBytes);
}

BOOL GetExitCodeProcess(HANDLE handle, DWORD* exitCode) {
    ProcessObject* process = AsProcess(handle);
    if (process == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Without this poll, a child that ended while nobody waited would still read as STILL_ACTIVE.
    process->Poll();
    if (exitCode != nullptr)
        *exitCode = process->ExitCode;
    return 1;
}

intptr_t FindExecutable(const std::string&, const std::string&, std::string* program) {
    if (program != nullptr)
        program->clear();
    return SE_ERR_NOASSOC;
}

} // namespace win32
