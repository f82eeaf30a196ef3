// Kernel objects of the platform layer (mutexes, later events). Every HANDLE points at one object
// derived from KernelObject; CloseHandle frees it whatever its kind.
#pragma once

#include "platform/win32/types.h"

namespace win32 {

struct KernelObject {
    KernelObject();
    virtual ~KernelObject();
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;
};

// True while the handle names a live object of this process.
bool IsLiveHandle(HANDLE handle);
// Frees the object; false (ERROR_INVALID_HANDLE) for a handle that is not live.
BOOL CloseHandle(HANDLE handle);

} // namespace win32
