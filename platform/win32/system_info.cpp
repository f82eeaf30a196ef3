/*
 * Answers questions about the process and the machine from Linux sources: /proc, the environment,
 * sysconf, the password database and the clocks. Most functions stand alone and report failure as
 * an empty string. Two pieces of replaceable state sit behind them: the home lookup, which
 * GetSpecialFolderPath calls, and the fixed time, which GetLocalTime checks before the clock.
 * ResetLocalTime puts both back.
 */
#include "platform/win32/system_info.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace win32 {

std::string GetModuleFileName() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return {};
    // readlink writes no terminating zero, so the length has to come from its result.
    std::string path(buffer, static_cast<size_t>(n));
    if (path.size() > 512)
        path.resize(512);
    return path;
}

std::string GetEnvironmentVariable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value != nullptr ? std::string(value) : std::string();
}

uint32_t GetProcessorCount() {
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    if (n < 1) {
        // Fallback when sysconf cannot tell; it may itself answer 0 for unknown, so the result is
        // at least 1.
        unsigned hw = std::thread::hardware_concurrency();
        return hw > 0 ? hw : 1;
    }
    return static_cast<uint32_t>(n);
}

namespace {

HomeLookup homeLookup = PasswordDatabaseHome;

} // namespace

std::string PasswordDatabaseHome() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no figure to suggest; 16384 bytes are used then.
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
    struct passwd entry;
    struct passwd* found = nullptr;
    // A user without an entry is not an error to getpwuid_r: it returns 0 and leaves found null,
    // so both are tested.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr)
        return {};
    // pw_dir points into buffer, so it is copied into the returned string before buffer goes.
    return found->pw_dir;
}

HomeLookup SetHomeLookup(HomeLookup lookup) {
    HomeLookup previous = homeLookup;
    homeLookup = lookup != nullptr ? lookup : PasswordDatabaseHome;
    return previous;
}

std::string GetSpecialFolderPath(int csidl) {
    if (csidl != CSIDL_LOCAL_APPDATA)
        return {};
    std::string folder = GetEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is treated as if it were not set.
    if (folder.empty() || folder[0] != '/') {
        std::string home = GetEnvironmentVariable("HOME");
        // Only an unset or empty HOME leads to the lookup; a relative HOME gives an empty result
        // below.
        if (home.empty())
            home = homeLookup();
        // Only an absolute home will do: anything else would land in the current or the root folder.
        if (home.empty() || home[0] != '/')
            return {};
        // "/home/a//" becomes "/home/a", giving "/home/a/.local/share". A home of only slashes
        // shrinks to "/" and is refused.
        while (home.size() > 1 && home.back() == '/')
            home.pop_back();
        if (home == "/")
            return {};
        folder = home + "/.local/share";
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

uint32_t timeBeginPeriod(uint32_t) {
    return TIMERR_NOERROR;
}
uint32_t timeEndPeriod(uint32_t) {
    return TIMERR_NOERROR;
}

uint32_t timeGetTime() {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    // The cut to 32 bits wraps after about 49.7 days. Unsigned subtraction still gives the right
    // interval across it: from 0xFFFFFFF0 to 0x10 is 32 ms.
    return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

namespace {

std::mutex localTimeLock;
std::optional<SYSTEMTIME> fixedLocalTime;

} // namespace

void GetLocalTime(SYSTEMTIME* time) {
    if (time == nullptr)
        return;
    {
        // The lock covers only the fixed time, and is released before the clock is read.
        std::lock_guard lock(localTimeLock);
        if (fixedLocalTime) {
            *time = *fixedLocalTime;
            return;
        }
    }
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Uses the same reading as the seconds, so both parts describe one instant.
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm counts years from 1900 and months from 0.
    time->wYear = static_cast<WORD>(local.tm_year + 1900);
    time->wMonth = static_cast<WORD>(local.tm_mon + 1);
    time->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    time->wDay = static_cast<WORD>(local.tm_mday);
    time->wHour = static_cast<WORD>(local.tm_hour);
    time->wMinute = static_cast<WORD>(local.tm_min);
    time->wSecond = static_cast<WORD>(local.tm_sec);
    // The remainder is negative for a clock before 1970; adding 1000 brings it into 0..999, so -1
    // becomes 999.
    time->wMilliseconds = static_cast<WORD>(((sinceEpoch.count() % 1000) + 1000) % 1000);
}

void SetFixedLocalTime(const SYSTEMTIME& time) {
    std::lock_guard lock(localTimeLock);
    fixedLocalTime = time;
}

void ResetLocalTime() {
    {
        std::lock_guard lock(localTimeLock);
        fixedLocalTime.reset();
    }
    homeLookup = PasswordDatabaseHome;
}

} // namespace win32
