/*
 * Keeps a text log whose entries show the time since start-up and the time since the previous
 * entry. RunLogStartup empties the file, writes the header and starts the clock; EngineLog then
 * formats each entry and hands it to Append. The state below is shared between threads under
 * logLock, which is not recursive, so no function here may call a public one that locks while it
 * holds the lock itself.
 */
#include "engine/run_log.h"

#include "engine/game_clock.h"
#include "engine/system.h"

#include <cstdio>
#include <filesystem>
#include <mutex>

namespace {

std::mutex logLock;
bool loggingOn = false;
bool logFailed = false;
std::string logPath;
uint32_t startTime = 0;
uint32_t previousEntry = 0; // elapsed ms of the previous entry

std::string Padded(const std::string& text, size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// EngineLog and RunLogStartup call this with logLock held. Code that takes ClockLock first and
// then logs reverses that order and can deadlock.
uint32_t Now() {
    std::lock_guard clock(ClockLock);
    return SystemTickCount();
}

// The caller holds logLock, since logPath is read here. The file is opened and closed for each
// entry, so no handle stays open between entries.
bool Append(const std::string& bytes) {
    std::FILE* file = std::fopen(logPath.c_str(), "ab");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; buffered data may
    // also fail only at this point.
    return std::fclose(file) == 0 && written;
}

} // namespace

std::string RunLogDifference(uint32_t milliseconds) {
    if (milliseconds < 1)
        return "\t   ";
    char fraction[8];
    // Three digits keep the zeros: 1005 ms gives "1.005", padded to "   1.005".
    std::snprintf(fraction, sizeof fraction, "%03u", milliseconds % 1000);
    return Padded(std::to_string(milliseconds / 1000) + "." + fraction, 8);
}

std::string RunLogTime(uint32_t elapsed) {
    const uint32_t hours = elapsed / 3600000;
    const uint32_t minutes = elapsed / 60000 % 60;
    // The last column holds seconds and milliseconds together: 3723004 ms is 1 hour, 2 minutes and
    // 3004 ms, shown as " 1: 2: 3004".
    const uint32_t msec = elapsed % 60000;
    return Padded(std::to_string(hours), 2) + ":" + Padded(std::to_string(minutes), 2) + ":" +
           Padded(std::to_string(msec), 5);
}

bool RunLogStartup(std::string_view folder, std::string_view programName) {
    std::unique_lock lock(logLock);
    loggingOn = false;
    logFailed = false;
    const std::filesystem::path dir = std::filesystem::path(std::string(folder)) / std::string(programName);
    logPath = (dir / (std::string(programName) + ".log")).string();
    std::error_code error;
    // The error code is not examined, because a folder that could not be made shows up as a failed
    // fopen below.
    if (!std::filesystem::is_directory(dir, error))
        std::filesystem::create_directories(dir, error);
    std::FILE* file = std::fopen(logPath.c_str(), "wb");
    if (file == nullptr) {
        logFailed = true;
        return false;
    }
    const std::string header = "Debug Information Engine (v. 0.9 MT)\r\n" + std::string(programName) +
                               " run log\r\n\r\nHr:Mn: MSec: Differ:\r\n";
    const bool written = std::fwrite(header.data(), 1, header.size(), file) == header.size();
    if (std::fclose(file) != 0 || !written) {
        logFailed = true;
        return false;
    }
    startTime = Now();
    previousEntry = 0;
    loggingOn = true;
    // EngineLog takes logLock itself, so the lock must be released first; loggingOn is already
    // set, or both entries would be dropped.
    lock.unlock();
    EngineLog("Start logging", "");
    EngineLog("KV7_System.Initialization", "");
    return true;
}

void RunLogShutdown() {
    if (!RunLogActive())
        return;
    EngineLog("KV7_System.Finalization", "");
    if (!ErrorLog.empty())
        EngineLog("ERRORS:", ErrorLog);
    EngineLog("End logging", "");
    std::lock_guard lock(logLock);
    loggingOn = false;
}

void EngineLog(std::string_view tag, std::string_view message, int32_t level) {
    std::lock_guard lock(logLock);
    if (!loggingOn)
        return;
    // Unsigned subtraction stays right when the tick count wraps once: start 4294967290 and now 10
    // give 16.
    const uint32_t elapsed = Now() - startTime;
    const uint32_t difference = elapsed - previousEntry;
    const std::string column = RunLogDifference(difference);
    if (difference >= 1)
        previousEntry = elapsed;
    std::string line;
    // A detail line drops the tag and the times, yet it has already moved previousEntry, so the
    // next timed line counts from it.
    if (level == 1)
        line = "\t\t     " + std::string(message);
    else
        line = RunLogTime(elapsed) + column + "  " + std::string(tag) + " " + std::string(message);
    // A failed append loses this entry only; the caller goes on.
    Append(line + "\r\n");
}

bool RunLogFailed() {
    std::lock_guard lock(logLock);
    return logFailed;
}

bool RunLogActive() {
    std::lock_guard lock(logLock);
    return loggingOn;
}

std::string RunLogPath() {
    std::lock_guard lock(logLock);
    return logPath;
}

void ResetRunLog() {
    std::lock_guard lock(logLock);
    loggingOn = false;
    logFailed = false;
    logPath.clear();
    startTime = 0;
    previousEntry = 0;
}
