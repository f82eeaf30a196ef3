/*
 * Work from other threads waits in a locked queue until the main thread drains it, while its
 * sender blocks on a future. RunOnMainThread queues a pointer to the job, wakes the message loop
 * and waits; DrainMainThreadJobs runs the batch and settles each promise, which releases the
 * sender. One mutex guards the queue and the list of waiting threads, and the jobs themselves run
 * outside it.
 */
#include "render/main_thread_jobs.h"

#include "engine/main_window.h"
#include "platform/d3d9/device_thread.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

struct QueuedJob {
    // Points at the caller's own function object, which outlives the run because the caller blocks
    // until Done is settled.
    const std::function<void()>* Job;
    std::promise<void> Done;
};

std::mutex& JobsLock() {
    static std::mutex lock;
    return lock;
}
std::deque<QueuedJob>& Jobs() {
    static std::deque<QueuedJob> jobs;
    return jobs;
}
// The threads waiting in RunOnMainThread (guarded by JobsLock).
std::vector<std::thread::id>& WaitingThreads() {
    static std::vector<std::thread::id> threads;
    return threads;
}
std::thread::id& MainThreadId() {
    static std::thread::id id = std::this_thread::get_id();
    return id;
}
// The thread that initialises the program's statics is its main thread.
const bool bound = (MainThreadId(), true);

} // namespace

bool OnJobsMainThread() {
    return std::this_thread::get_id() == MainThreadId();
}

void RunOnMainThread(const std::function<void()>& job) {
    if (OnJobsMainThread()) {
        job();
        return;
    }
    std::future<void> done;
    {
        std::lock_guard lock(JobsLock());
        Jobs().push_back(QueuedJob{&job, {}});
        // Taken under the same lock as the push: once unlocked, the main thread may swap the queue
        // away and back() would no longer be this job.
        done = Jobs().back().Done.get_future();
        WaitingThreads().push_back(std::this_thread::get_id());
    }
    struct Waiting {
        // Runs on a normal return and on a rethrown job exception alike, so the thread is unlisted
        // either way.
        ~Waiting() {
            std::lock_guard lock(JobsLock());
            std::vector<std::thread::id>& threads = WaitingThreads();
            threads.erase(std::find(threads.begin(), threads.end(), std::this_thread::get_id()));
        }
    } waiting;
    // A main thread waiting for its next frame starts it now.
    WakeMessageLoop();
    done.get();
}

int32_t DrainMainThreadJobs() {
    if (!OnJobsMainThread())
        return 0;
    std::deque<QueuedJob> batch;
    {
        std::lock_guard lock(JobsLock());
        // The jobs run after the lock is released, so a job may itself call the queue functions
        // that take this non-recursive mutex.
        batch.swap(Jobs());
    }
    for (QueuedJob& queued : batch) {
        try {
            (*queued.Job)();
            queued.Done.set_value();
        } catch (...) {
            queued.Done.set_exception(std::current_exception());
        }
    }
    return static_cast<int32_t>(batch.size());
}

size_t PendingMainThreadJobs() {
    std::lock_guard lock(JobsLock());
    return Jobs().size();
}

bool WaitsForMainThread(std::thread::id thread) {
    std::lock_guard lock(JobsLock());
    const std::vector<std::thread::id>& threads = WaitingThreads();
    return std::find(threads.begin(), threads.end(), thread) != threads.end();
}

void BindMainThreadJobs() {
    std::lock_guard lock(JobsLock());
    MainThreadId() = std::this_thread::get_id();
    (void)bound;
}

void ResetMainThreadJobs() {
    std::deque<QueuedJob> dropped;
    {
        std::lock_guard lock(JobsLock());
        dropped.swap(Jobs());
        MainThreadId() = std::this_thread::get_id();
    }
    // Without this the waiters would get a broken_promise error when dropped is destroyed.
    for (QueuedJob& queued : dropped)
        queued.Done.set_exception(
            std::make_exception_ptr(std::runtime_error("the main thread's job queue was reset")));
}

void NameThisThread(const char* name) {
    d3d9::NameCurrentThread(name);
}
