#include "game/mapview/map_worker.h"

#include "engine/parallelizer.h"
#include "game/mapview/map_screen.h"
#include "render/main_thread_jobs.h"

#include <chrono>
#include <exception>

namespace {

// How long the waiting frame sleeps between two looks at the main thread's job queue.
constexpr std::chrono::milliseconds JobPollInterval{1};

struct TMapWorkerThread {
    TAutoResetEvent MapPickRequestEvent;
    TAutoResetEvent MapPickDoneEvent;
    std::thread Thread;
    // A fault of the last step, handed to the waiting frame (written before MapPickDoneEvent is set).
    std::exception_ptr Fault;
    // Signalled and not yet waited for (main thread only).
    bool Pending = false;
};

// The running worker; the game never ends it, so it is not freed at the end of the process either.
TMapWorkerThread* Worker = nullptr;

} // namespace

void MapPickWorkerProc() {
    TMapWorkerThread& worker = *Worker;
    NameThisThread("map worker");
    while (worker.MapPickRequestEvent.Wait()) {
        try {
            MapPickWorkerStep();
        } catch (...) {
            worker.Fault = std::current_exception();
        }
        worker.MapPickDoneEvent.Set();
    }
}

void StartMapPickWorker() {
    if (Worker == nullptr) {
        Worker = new TMapWorkerThread;
        Worker->Thread = std::thread(MapPickWorkerProc);
    }
}

void SignalMapPickWorker() {
    if (Worker == nullptr || Worker->Pending)
        return;
    Worker->Pending = true;
    Worker->MapPickRequestEvent.Set();
}

void WaitForMapPickWorker() {
    if (Worker == nullptr || !Worker->Pending)
        return;
    // The worker's render comes to this thread as a job: run the queue until the worker reports.
    do {
        DrainMainThreadJobs();
    } while (!Worker->MapPickDoneEvent.WaitFor(JobPollInterval));
    Worker->Pending = false;
    if (Worker->Fault) {
        std::exception_ptr fault = Worker->Fault;
        Worker->Fault = nullptr;
        std::rethrow_exception(fault);
    }
}

void StopMapPickWorker() {
    if (Worker == nullptr)
        return;
    if (Worker->Pending) {
        try {
            WaitForMapPickWorker();
        } catch (...) {
            // The step's fault has no frame left to reach.
        }
    }
    Worker->MapPickRequestEvent.Close();
    Worker->Thread.join();
    delete Worker;
    Worker = nullptr;
}

bool MapPickWorkerRunning() {
    return Worker != nullptr;
}

std::thread::id MapPickWorkerThread() {
    return Worker != nullptr ? Worker->Thread.get_id() : std::thread::id{};
}
