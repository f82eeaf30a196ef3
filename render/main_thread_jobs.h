// The renderer's main-thread job queue. Every device call runs on the main thread: code on another thread
// (a loader, the map's picking worker) hands such work to RunOnMainThread and waits for it; the frame
// loop drains the queue once a frame. On the main thread a job runs at once. The main thread is the one
// that started the program (static initialisation); BindMainThreadJobs moves it (tests).
//
// A thread that waits for a job must not be one the main thread waits for without draining: the main
// thread keeps calling DrainMainThreadJobs while it waits for a loader thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>

// Runs the job on the main thread and returns when it has run. An exception thrown by the job reaches
// the caller (on its own thread).
void RunOnMainThread(const std::function<void()>& job);
// Runs the jobs queued so far, oldest first; jobs queued meanwhile wait for the next call. Returns how
// many ran; does nothing on another thread.
int32_t DrainMainThreadJobs();
// True on the main thread.
bool OnJobsMainThread();
// The jobs waiting for the main thread.
size_t PendingMainThreadJobs();
// True while the thread waits in RunOnMainThread for its job, queued or running on the main thread: until
// the main thread drains its jobs again, the thread does nothing more.
bool WaitsForMainThread(std::thread::id thread);
// The calling thread becomes the main thread (tests; nothing may be queued).
void BindMainThreadJobs();
// The queue emptied and the calling thread the main thread: a job still waiting fails in the thread that
// queued it (RunOnMainThread throws there) instead of running against what was reset.
void ResetMainThreadJobs();
// Names the calling thread: the name shows in the message of a device call refused on it and in a
// debugger (at most 15 bytes are kept).
void NameThisThread(const char* name);
