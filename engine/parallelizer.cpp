/*
 * Run cuts an index range into one contiguous slice per job, starts any thread not yet running,
 * sets the start events and blocks on the done events. Each worker sleeps on its start event,
 * works through its slice and sets its done event. The job records have no lock of their own: the
 * events order access to them, so only one Run may be active at a time.
 */
#include "engine/parallelizer.h"

#include "engine/system.h"

#include <algorithm>
#include <functional>

// The signal is remembered if nobody waits yet, but repeated sets before a wait release only one
// wait.
void TAutoResetEvent::Set() {
    {
        std::lock_guard lock(Mutex);
        Signalled = true;
    }
    Signal.notify_one();
}

bool TAutoResetEvent::Wait() {
    std::unique_lock lock(Mutex);
    Signal.wait(lock, [this] { return Signalled || Closed; });
    // Closing wins over a pending signal.
    if (Closed)
        return false;
    Signalled = false;
    return true;
}

bool TAutoResetEvent::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(Mutex);
    if (!Signal.wait_for(lock, timeout, [this] { return Signalled || Closed; }) || Closed)
        return false;
    Signalled = false;
    return true;
}

void TAutoResetEvent::Close() {
    {
        std::lock_guard lock(Mutex);
        Closed = true;
    }
    Signal.notify_all();
}

namespace {

void Worker(TParallelJob* job) {
    job->ThreadId = static_cast<uint32_t>(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    for (;;) {
        if (!job->StartEvent->Wait() || job->Stop)
            return;
        for (int32_t i = job->First; i <= job->Last; ++i)
            job->Callback(i, job->UserData);
        // Set even after an empty slice, because Run waits for every job.
        job->DoneEvent->Set();
    }
}

} // namespace

void TParallelizer::Init(int32_t requested) {
    Done();
    int64_t count = std::max<int64_t>(requested, static_cast<int64_t>(ProcessorCount));
    ThreadCount = static_cast<int32_t>(std::clamp<int64_t>(count, 1, MaxThreads));
    // Both arrays get their final size here, since jobs and workers keep pointers into them;
    // threads start only in Run.
    Threads.resize(static_cast<size_t>(ThreadCount));
    Jobs.assign(static_cast<size_t>(ThreadCount), TParallelJob{});
    for (int32_t k = 0; k < ThreadCount; ++k) {
        DoneEvents.push_back(std::make_unique<TAutoResetEvent>());
        StartEvents.push_back(std::make_unique<TAutoResetEvent>());
        TParallelJob& job = Jobs[static_cast<size_t>(k)];
        job.Thread = &Threads[static_cast<size_t>(k)];
        job.StartEvent = StartEvents.back().get();
        job.DoneEvent = DoneEvents.back().get();
    }
}

void TParallelizer::Run(TParallelProc callback, int32_t first, void* userData, bool keepThreads,
                        int32_t last) {
    if (last < first)
        return;
    if (first == last || ThreadCount <= 0) {
        for (int32_t i = first; i <= last; ++i)
            callback(i, userData);
        return;
    }
    // The last job takes the remainder: 0 to 9 over 4 workers gives step 2, so slices 0-1, 2-3,
    // 4-5 and 6-9. With step 0 the last job does everything.
    int64_t step = (static_cast<int64_t>(last) - first) / ThreadCount;
    for (int32_t k = 0; k < ThreadCount; ++k) {
        TParallelJob& job = Jobs[static_cast<size_t>(k)];
        job.First = static_cast<int32_t>(first + step * k);
        job.Last = static_cast<int32_t>(first + step * (k + 1) - 1);
        job.UserData = userData;
        job.Callback = callback;
    }
    Jobs.back().Last = last;

    for (int32_t k = 0; k < ThreadCount; ++k) {
        // A joinable thread was kept by an earlier Run and is reused.
        if (!Threads[static_cast<size_t>(k)].joinable()) {
            Jobs[static_cast<size_t>(k)].Stop = false;
            Threads[static_cast<size_t>(k)] = std::thread(Worker, &Jobs[static_cast<size_t>(k)]);
        }
    }
    for (auto& start : StartEvents)
        start->Set();
    for (auto& done : DoneEvents)
        done->Wait();

    if (!keepThreads)
        StopThreads();
}

void TParallelizer::StopThreads() {
    for (size_t k = 0; k < Threads.size(); ++k) {
        if (!Threads[k].joinable())
            continue;
        // Stop must be written before the event is set, or the woken worker could miss it and run
        // its old slice again.
        Jobs[k].Stop = true;
        StartEvents[k]->Set();
        Threads[k].join();
        Jobs[k].Stop = false;
    }
}

void TParallelizer::Done() {
    // Workers must be joined first: they use the jobs and events, and destroying a joinable
    // std::thread terminates the program.
    StopThreads();
    Threads.clear();
    Jobs.clear();
    DoneEvents.clear();
    StartEvents.clear();
    ThreadCount = 0;
}
