#include "platform/win32/named_mutex.h"

#include "platform/win32/last_error.h"
#include "platform/win32/runtime_files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace win32 {
namespace {

struct MutexObject final : KernelObject {
    MutexObject(std::string lockName, int file, bool isOwned)
        : name(std::move(lockName)), fd(file), owned(isOwned) {}
    ~MutexObject() override {
        if (fd >= 0)
            close(fd);
    }
    std::string name;
    int fd;
    bool owned;
};

MutexObject* AsMutex(HANDLE handle) {
    if (!IsLiveHandle(handle))
        return nullptr;
    return dynamic_cast<MutexObject*>(handle);
}

int OpenLockFile(const std::string& path, bool create) {
    int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0);
    int fd;
    do {
        fd = open(path.c_str(), flags, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool TryLock(int fd, int operation) {
    int result;
    do {
        result = flock(fd, operation | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

} // namespace

std::string MutexLockPath(const std::string& name) {
    return detail::RuntimeFilePath("mutex", name, ".lock", 4000);
}

HANDLE CreateMutex(const std::string& name, bool initialOwner) {
    std::string path = MutexLockPath(name);
    int fd = OpenLockFile(path, true);
    if (fd < 0) {
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
        return nullptr;
    }
    if (TryLock(fd, LOCK_EX)) {
        // Nobody held it: this call creates the mutex.
        if (!initialOwner)
            TryLock(fd, LOCK_SH);
        SetLastError(ERROR_SUCCESS);
        return new MutexObject(name, fd, initialOwner);
    }
    // Held elsewhere: an existing mutex. A shared lock keeps it in existence when nobody owns it.
    TryLock(fd, LOCK_SH);
    SetLastError(ERROR_ALREADY_EXISTS);
    return new MutexObject(name, fd, false);
}

HANDLE OpenMutex(DWORD, bool, const std::string& name) {
    int fd = OpenLockFile(MutexLockPath(name), false);
    if (fd < 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (TryLock(fd, LOCK_EX)) {
        // A lock file that nobody holds is what a process that ended left behind.
        close(fd);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    TryLock(fd, LOCK_SH);
    SetLastError(ERROR_SUCCESS);
    return new MutexObject(name, fd, false);
}

BOOL ReleaseMutex(HANDLE mutex) {
    MutexObject* object = AsMutex(mutex);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!object->owned) {
        SetLastError(ERROR_NOT_OWNER);
        return 0;
    }
    object->owned = false;
    TryLock(object->fd, LOCK_SH);
    return 1;
}

bool OwnsMutex(HANDLE mutex) {
    MutexObject* object = AsMutex(mutex);
    return object != nullptr && object->owned;
}

} // namespace win32
