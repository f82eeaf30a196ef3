// The one-thread rule of the device layer: a device and every object made on it are used from the thread
// that created the device (the program's main thread). Both back ends check it on every entry and refuse
// a call from another thread: the call does nothing, fails with D3DERR_INVALIDCALL where it returns a
// result, and the fault procedure receives a message that names the call and both threads. Other
// threads hand device work to the main thread's job queue (render/main_thread_jobs.h).
#pragma once

#include <string>
#include <thread>

namespace d3d9 {

// The thread a device belongs to, taken when the device is made.
struct DeviceThread {
    DeviceThread();
    // True on the owning thread.
    bool Current() const { return std::this_thread::get_id() == Id; }

    std::thread::id Id;
    std::string Label; // the owner's name and number, for messages
};

// True on the owning thread; otherwise reports the refused call through the fault procedure.
bool CheckDeviceThread(const DeviceThread& owner, const char* call);

// Receives the message of every refused call. The default writes it to standard error; the test
// programs install one that fails the running test.
using DeviceThreadFaultProc = void (*)(const std::string& message);
// Returns the previous procedure; nullptr restores the default.
DeviceThreadFaultProc SetDeviceThreadFaultProc(DeviceThreadFaultProc proc);
// Refused calls since the program started (any device).
unsigned long RefusedDeviceThreadCalls();

// The calling thread's name and system number: "'scenario loader' (thread 4711)".
std::string CurrentThreadLabel();
// Names the calling thread (shown in messages and debuggers; at most 15 bytes are kept).
void NameCurrentThread(const char* name);

} // namespace d3d9
