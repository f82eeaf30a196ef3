/*
 * Binds a device to the thread that made it and reports calls from elsewhere. A DeviceThread
 * records the creating thread's id and label; CheckDeviceThread compares the id with the caller's
 * and, on a mismatch, counts the call and hands a message to the installed procedure. Counter and
 * procedure are atomic because refused calls arrive on other threads.
 */
#include "platform/d3d9/device_thread.h"

#include <atomic>
#include <cstdio>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace d3d9 {

namespace {

void WriteToStandardError(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
}

std::atomic<DeviceThreadFaultProc> faultProc{nullptr};
std::atomic<unsigned long> refusedCalls{0};

} // namespace

std::string CurrentThreadLabel() {
    char name[32] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof(name)) != 0)
        name[0] = 0;
    return "'" + std::string(name) + "' (thread " + std::to_string(static_cast<long>(syscall(SYS_gettid))) +
           ")";
}

void NameCurrentThread(const char* name) {
    // Linux rejects longer names outright, so the name is cut to 15 bytes; the zeroed array
    // supplies the terminator.
    char shortName[16] = {};
    for (size_t i = 0; i + 1 < sizeof(shortName) && name[i] != 0; ++i)
        shortName[i] = name[i];
    pthread_setname_np(pthread_self(), shortName);
}

DeviceThread::DeviceThread() : Id(std::this_thread::get_id()), Label(CurrentThreadLabel()) {}

bool CheckDeviceThread(const DeviceThread& owner, const char* call) {
    if (owner.Current())
        return true;
    refusedCalls.fetch_add(1);
    const std::string message = std::string("Device call ") + call + " refused: called on thread " +
                                CurrentThreadLabel() + ", the device belongs to thread " + owner.Label;
    // Loaded once, so the pointer tested is the pointer called.
    DeviceThreadFaultProc proc = faultProc.load();
    (proc != nullptr ? proc : WriteToStandardError)(message);
    return false;
}

DeviceThreadFaultProc SetDeviceThreadFaultProc(DeviceThreadFaultProc proc) {
    return faultProc.exchange(proc);
}

unsigned long RefusedDeviceThreadCalls() {
    return refusedCalls.load();
}

} // namespace d3d9
