/*
 * Adds every call to two process-wide atomic tallies before any waiting, so a sleep counts even
 * when it is for 0 milliseconds or waiting is off.
 */
#include "platform/win32/sleep.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace win32 {

namespace {

std::atomic<bool> waits{true};
std::atomic<uint64_t> count{0};
std::atomic<uint64_t> milliseconds{0};

} // namespace

void Sleep(DWORD ms) {
    count.fetch_add(1);
    milliseconds.fetch_add(ms);
    if (ms > 0 && waits.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TSleepTally SleepTally() {
    // Two separate loads: a Sleep running meanwhile may show in one figure only.
    return TSleepTally{count.load(), milliseconds.load()};
}

void SetSleepWaits(bool wait) {
    waits = wait;
}

bool SleepWaits() {
    return waits.load();
}

void ResetSleep() {
    waits = true;
    count = 0;
    milliseconds = 0;
}

} // namespace win32
