/*
 * Tracks live kernel objects by address: constructors enter them, destructors remove them, and
 * CloseHandle deletes only what it finds there.
 */
#include "platform/win32/kernel_object.h"

#include "platform/win32/last_error.h"

#include <mutex>
#include <unordered_set>

namespace win32 {
namespace {

std::mutex registryMutex;
std::unordered_set<KernelObject*>& Registry() {
    // Never deleted, so objects destroyed during program exit can still remove themselves.
    static auto* live = new std::unordered_set<KernelObject*>();
    return *live;
}

thread_local DWORD lastError = ERROR_SUCCESS;

} // namespace

DWORD GetLastError() {
    return lastError;
}

void SetLastError(DWORD code) {
    lastError = code;
}

KernelObject::KernelObject() {
    std::lock_guard lock(registryMutex);
    Registry().insert(this);
}

KernelObject::~KernelObject() {
    std::lock_guard lock(registryMutex);
    Registry().erase(this);
}

bool IsLiveHandle(HANDLE handle) {
    std::lock_guard lock(registryMutex);
    return handle != nullptr && Registry().count(handle) != 0;
}

BOOL CloseHandle(HANDLE handle) {
    if (!IsLiveHandle(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // The registry lock is free again by now; the destructor takes it, and holding it here would
    // deadlock.
    delete handle;
    return 1;
}

} // namespace win32
