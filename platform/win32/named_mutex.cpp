#include "platform/win32/named_mutex.h"

#include "platform/win32/last_error.h"
#include "platform/win32/runtime_files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32 {
namespace {

struct MutexObject final : KernelObject {
    MutexObject(std::string lockName, int file, bool isOwned)
        : name(std::move(lockName)), fd(file), owned(isOwned) {}
    ~MutexObject() override;
    std::string name;
    int fd;
    bool owned;
};

MutexObject* AsMutex(HANDLE handle) {
    if (!IsLiveHandle(handle))
        return nullptr;
    return dynamic_cast<MutexObject*>(handle);
}

bool TryLock(int fd, int operation) {
    int result;
    do {
        result = flock(fd, operation | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// True while the open file is still the one the path names (the last holder removes the file).
bool IsCurrentFile(int fd, const std::string& path) {
    struct stat opened {
    }, named{};
    return fstat(fd, &opened) == 0 && stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// Opens the lock file and joins the mutex: every handle holds a shared lock on it, so the mutex
// exists while any handle of any process is open. The exclusive lock tried first succeeds only when
// no other handle exists (*first); it is then turned into the shared lock (a downgrade never waits).
// Lock files are removed by the last holder, so a lock taken on a file that was removed meanwhile is
// retried on the new one.
int JoinLockFile(const std::string& path, bool create, bool* first) {
    int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0);
    for (int attempt = 0; attempt < 100; ++attempt) {
        int fd;
        do {
            fd = open(path.c_str(), flags, 0600);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0)
            return -1;
        *first = TryLock(fd, LOCK_EX);
        // Exclusive locks are held only for a moment (by a handle joining or closing), so a shared
        // lock that is refused is tried again on a fresh open.
        if ((*first || TryLock(fd, LOCK_SH)) && IsCurrentFile(fd, path)) {
            if (*first && create)
                TryLock(fd, LOCK_SH);
            return fd;
        }
        close(fd);
        if (!*first)
            usleep(1000);
    }
    errno = EAGAIN;
    return -1;
}

// Closes a lock file; when no other holder is left, the file goes as well.
void CloseLockFile(int fd, const std::string& path) {
    if (TryLock(fd, LOCK_EX) && IsCurrentFile(fd, path))
        unlink(path.c_str());
    close(fd);
}

MutexObject::~MutexObject() {
    if (fd >= 0)
        CloseLockFile(fd, MutexLockPath(name));
}

} // namespace

std::string MutexLockPath(const std::string& name) {
    return detail::RuntimeFilePath("mutex", name, ".lock", 4000);
}

HANDLE CreateMutex(const std::string& name, bool initialOwner) {
    bool first = false;
    int fd = JoinLockFile(MutexLockPath(name), true, &first);
    if (fd < 0) {
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
        return nullptr;
    }
    if (first) {
        // No other handle: this call creates the mutex.
        SetLastError(ERROR_SUCCESS);
        return new MutexObject(name, fd, initialOwner);
    }
    SetLastError(ERROR_ALREADY_EXISTS);
    return new MutexObject(name, fd, false);
}

HANDLE OpenMutex(DWORD, bool, const std::string& name) {
    std::string path = MutexLockPath(name);
    bool first = false;
    int fd = JoinLockFile(path, false, &first);
    if (fd < 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (first) {
        // A lock file that nobody holds is what a process that ended left behind.
        CloseLockFile(fd, path);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return new MutexObject(name, fd, false);
}

bool ProcessHoldsMutex(DWORD processId, const std::string& name) {
    if (processId == 0)
        return false;
    const std::string path = MutexLockPath(name);
    char resolved[PATH_MAX];
    const std::string canonical = realpath(path.c_str(), resolved) != nullptr ? resolved : path;
    const std::string folder = "/proc/" + std::to_string(processId) + "/fd";
    DIR* fds = opendir(folder.c_str());
    if (fds == nullptr)
        return false;
    bool holds = false;
    while (const dirent* entry = readdir(fds)) {
        if (entry->d_name[0] == '.')
            continue;
        char target[PATH_MAX];
        const ssize_t length = readlink((folder + "/" + entry->d_name).c_str(), target, sizeof(target) - 1);
        if (length <= 0)
            continue;
        const std::string opened(target, static_cast<size_t>(length));
        if (opened == canonical || opened == path) {
            holds = true;
            break;
        }
    }
    closedir(fds);
    return holds;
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
    return 1;
}

bool OwnsMutex(HANDLE mutex) {
    MutexObject* object = AsMutex(mutex);
    return object != nullptr && object->owned;
}

} // namespace win32
