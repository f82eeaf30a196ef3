// A pool of worker threads that runs one procedure for every index of a range, split into slices.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// An event that wakes one waiter and then clears itself.
class TAutoResetEvent {
public:
    void Set();
    // Returns false when the event was closed while waiting.
    bool Wait();
    // Waits at most that long; true when the event was set (it is then cleared), false on time-out or
    // when it was closed.
    bool WaitFor(std::chrono::milliseconds timeout);
    void Close();

private:
    std::mutex Mutex;
    std::condition_variable Signal;
    bool Signalled = false;
    bool Closed = false;
};

using TParallelProc = void (*)(int32_t index, void* userData);

struct TParallelJob {
    int32_t First = 0;
    int32_t Last = -1;
    void* UserData = nullptr;
    uint32_t ThreadId = 0;
    std::thread* Thread = nullptr;
    TAutoResetEvent* StartEvent = nullptr;
    TAutoResetEvent* DoneEvent = nullptr;
    TParallelProc Callback = nullptr;
    bool Stop = false;
};

struct TParallelizer {
    // The most workers one wait on all of them covers.
    static constexpr int32_t MaxThreads = 64;

    int32_t ThreadCount = 0;
    std::vector<std::thread> Threads;
    std::vector<TParallelJob> Jobs;
    std::vector<std::unique_ptr<TAutoResetEvent>> DoneEvents;
    std::vector<std::unique_ptr<TAutoResetEvent>> StartEvents;

    TParallelizer() = default;
    TParallelizer(const TParallelizer&) = delete;
    TParallelizer& operator=(const TParallelizer&) = delete;
    ~TParallelizer() { Done(); }

    // ThreadCount := the larger of requested and the processor count, at most MaxThreads.
    void Init(int32_t requested);
    // Calls callback(i, userData) for every i from first to last; returns when all calls have returned.
    void Run(TParallelProc callback, int32_t first, void* userData, bool keepThreads, int32_t last);
    // Stops the started workers and empties the arrays.
    void Done();

private:
    void StopThreads();
};
