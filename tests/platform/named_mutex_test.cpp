/*
 * Tests named mutexes shared between handles and between processes, each backed by a lock file in
 * the runtime folder. A mutex exists as long as some process holds a handle to it, whether or not
 * anyone owns it; the file alone does not make one. Most results are read in two steps, the
 * returned handle and then the last error, which tells a new mutex from one that was found. The
 * tests with a second process start this program again to run the child test.
 */
#include "platform/win32/kernel_object.h"
#include "platform/win32/last_error.h"
#include "platform/win32/named_mutex.h"
#include "platform/win32/runtime_files.h"
#include "tests/support/child_process.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace win32;

namespace {

// The process id keeps runs at the same time from meeting in one mutex. A child process must be
// given the finished name, since its own id would make a different one.
std::string UniqueName(const std::string& stem) {
    return stem + "-" + std::to_string(getpid());
}

} // namespace

TEST(NamedMutex, SecondCreateFindsTheFirstAndDoesNotOwnIt) {
    std::string name = UniqueName("MutexSecondCreate");
    HANDLE first = CreateMutex(name, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_TRUE(OwnsMutex(first));

    // Asking for ownership has an effect only when the call makes the mutex. Here it finds one, so
    // the handle is valid but unowned, and only the last error shows the difference.
    HANDLE second = CreateMutex(name, true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(OwnsMutex(second));
    EXPECT_FALSE(ReleaseMutex(second));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);

    CloseHandle(second);
    CloseHandle(first);
}

TEST(NamedMutex, ReleasedMutexExistsUntilItsLastHandleCloses) {
    std::string name = UniqueName("MutexRelease");
    HANDLE owner = CreateMutex(name, true);
    ASSERT_NE(owner, nullptr);
    EXPECT_TRUE(ReleaseMutex(owner));
    // The first release gave up ownership, so a second has nothing to release, though the handle
    // stays open.
    EXPECT_FALSE(ReleaseMutex(owner));

    HANDLE opened = OpenMutex(MUTEX_ALL_ACCESS, false, name);
    EXPECT_NE(opened, nullptr);
    CloseHandle(opened);

    CloseHandle(owner);
    EXPECT_FALSE(std::filesystem::exists(MutexLockPath(name)));
    EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, false, name), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // Created again from nothing, it is new and owned.
    HANDLE again = CreateMutex(name, true);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_TRUE(OwnsMutex(again));
    CloseHandle(again);
}

TEST(NamedMutex, HandleOpenedWhileOwnedKeepsTheMutexAfterTheOwnerCloses) {
    // The hand-off: the launcher creates and owns the mutex, the game opens it, then the launcher
    // releases and closes its handle; the game's handle keeps the mutex in existence.
    std::string name = UniqueName("MutexHandOff");
    HANDLE launcher = CreateMutex(name, true);
    ASSERT_NE(launcher, nullptr);
    HANDLE game = OpenMutex(MUTEX_ALL_ACCESS, false, name);
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(OwnsMutex(game));
    EXPECT_TRUE(ReleaseMutex(launcher));
    CloseHandle(launcher);

    HANDLE later = OpenMutex(MUTEX_ALL_ACCESS, false, name);
    EXPECT_NE(later, nullptr);
    CloseHandle(later);
    // The launcher has released the mutex and nobody owns it, yet a create that finds it still
    // does not take ownership.
    HANDLE created = CreateMutex(name, true);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(OwnsMutex(created));
    CloseHandle(created);

    CloseHandle(game);
    EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, false, name), nullptr);
}

TEST(NamedMutex, LockFileLeftWithoutHolderIsNoMutex) {
    std::string name = UniqueName("MutexStale");
    { std::ofstream(MutexLockPath(name)) << "left behind"; }
    // The failed open also removes the stale file, which is why it is written again before the
    // create is tried.
    EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, false, name), nullptr);
    EXPECT_FALSE(std::filesystem::exists(MutexLockPath(name)));
    { std::ofstream(MutexLockPath(name)) << "left behind"; }
    HANDLE created = CreateMutex(name, false);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_FALSE(OwnsMutex(created));
    CloseHandle(created);
}

TEST(NamedMutex, ClosingTwiceIsAnInvalidHandle) {
    HANDLE mutex = CreateMutex(UniqueName("MutexClose"), false);
    EXPECT_TRUE(CloseHandle(mutex));
    EXPECT_FALSE(CloseHandle(mutex));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(ReleaseMutex(mutex));
}

TEST(NamedMutex, NamesStayInsideTheRuntimeFolderAndStayDistinct) {
    const std::string folder = detail::RuntimeFolder();
    // The names are close on purpose: replacing slashes with underscores would make "a/b" equal to
    // "a_b", and percent-encoding that left the percent sign alone would make it equal to "a%2Fb".
    const char* names[] = {"../escape", "a/b", "a\\b", "..", "a_b", "a%2Fb", "Velmora"};
    std::vector<std::string> paths;
    for (const char* name : names) {
        std::filesystem::path path = MutexLockPath(name);
        EXPECT_EQ(path.parent_path().string(), folder) << name;
        paths.push_back(path.filename().string());
    }
    // Sorting brings equal names together, so finding no equal neighbours means all are distinct.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(std::adjacent_find(paths.begin(), paths.end()), paths.end());

    std::string longName(1000, 'x');
    std::filesystem::path longPath = MutexLockPath(longName);
    EXPECT_EQ(longPath.parent_path().string(), folder);
    // Linux file systems commonly limit a file name to 255 bytes. Shortening must still depend on
    // the whole name, or the extra letter below would be lost.
    EXPECT_LT(longPath.filename().string().size(), 255u);
    EXPECT_NE(MutexLockPath(longName), MutexLockPath(longName + "y"));
}

// Child side of the next test: holds the mutex until it is killed.
TEST(NamedMutexChild, HoldMutex) {
    // In an ordinary run there is no argument, and the test must skip or its endless loop would
    // hang the run.
    std::string name = ChildArgument();
    if (name.empty())
        GTEST_SKIP() << "runs only as the child process of MutexOfLiveProcessIsFoundAndDiesWithIt";
    HANDLE mutex = CreateMutex(name, true);
    ASSERT_NE(mutex, nullptr);
    // Signalled only once the mutex is held, so the parent never looks for it too early.
    SignalParentReady();
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

TEST(NamedMutex, MutexOfLiveProcessIsFoundAndDiesWithIt) {
    std::string name = UniqueName("MutexOfChild");
    ChildProcess child("NamedMutexChild.HoldMutex", name);
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(child.WaitReady(20000));

    HANDLE opened = OpenMutex(MUTEX_ALL_ACCESS, false, name);
    EXPECT_NE(opened, nullptr);
    CloseHandle(opened);
    HANDLE created = CreateMutex(name, true);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(OwnsMutex(created));
    CloseHandle(created);

    // The child never leaves its loop to close the handle, so the mutex has to end with the
    // process itself.
    child.Kill();
    EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, false, name), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(NamedMutex, HandleOfThisProcessOutlivesTheProcessThatOwnedTheMutex) {
    std::string name = UniqueName("MutexOutlives");
    ChildProcess child("NamedMutexChild.HoldMutex", name);
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(child.WaitReady(20000));
    // Opened while the child lives: from the kill on, this handle alone keeps the mutex in
    // existence.
    HANDLE opened = OpenMutex(MUTEX_ALL_ACCESS, false, name);
    ASSERT_NE(opened, nullptr);

    child.Kill();
    HANDLE again = OpenMutex(MUTEX_ALL_ACCESS, false, name);
    EXPECT_NE(again, nullptr);
    CloseHandle(again);
    CloseHandle(opened);
    EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, false, name), nullptr);
}
