// The main-thread job queue: a job of the main thread runs at once; a loader thread's job waits for the
// main thread's drain, runs there and hands its exception back.
#include "render/main_thread_jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

class MainThreadJobs : public testing::Test {
protected:
    void SetUp() override {
        BindMainThreadJobs();
        ASSERT_EQ(PendingMainThreadJobs(), 0u);
    }
    // Drains until the thread has finished.
    static int Drain(std::thread& loader, std::atomic<bool>& done) {
        int ran = 0;
        while (!done)
            ran += DrainMainThreadJobs();
        loader.join();
        return ran;
    }
};

TEST_F(MainThreadJobs, OnTheMainThreadAJobRunsAtOnce) {
    std::thread::id ranOn;
    RunOnMainThread([&ranOn] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(PendingMainThreadJobs(), 0u);
    EXPECT_TRUE(OnJobsMainThread());
}

TEST_F(MainThreadJobs, ALoaderThreadsJobWaitsForTheDrainAndRunsOnTheMainThread) {
    std::vector<int> order;
    std::thread::id ranOn;
    std::atomic<bool> queued = false, done = false;
    bool sawResult = false;
    std::thread loader([&] {
        EXPECT_FALSE(OnJobsMainThread());
        EXPECT_EQ(DrainMainThreadJobs(), 0) << "only the main thread drains";
        queued = true;
        RunOnMainThread([&] {
            ranOn = std::this_thread::get_id();
            order.push_back(1);
        });
        sawResult = order == std::vector<int>{1};
        RunOnMainThread([&] { order.push_back(2); });
        done = true;
    });
    while (!queued || PendingMainThreadJobs() == 0)
        std::this_thread::yield();
    // The job waits until the main thread drains.
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(Drain(loader, done), 2);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(sawResult) << "the caller returns after its job has run";
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(MainThreadJobs, AJobsExceptionReachesTheLoaderThread) {
    std::atomic<bool> done = false;
    std::string caught;
    std::thread loader([&] {
        try {
            RunOnMainThread([] { throw std::runtime_error("no device"); });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        done = true;
    });
    EXPECT_EQ(Drain(loader, done), 1);
    EXPECT_EQ(caught, "no device");
}

TEST_F(MainThreadJobs, JobsOfSeveralLoadersAllRun) {
    std::atomic<int> count = 0, finished = 0;
    std::vector<std::thread> loaders;
    for (int t = 0; t < 4; ++t)
        loaders.emplace_back([&] {
            for (int k = 0; k < 25; ++k)
                RunOnMainThread([&] { ++count; });
            ++finished;
        });
    int ran = 0;
    while (finished < 4)
        ran += DrainMainThreadJobs();
    for (std::thread& t : loaders)
        t.join();
    EXPECT_EQ(ran, 100);
    EXPECT_EQ(count, 100);
}

// A job left waiting when the queue is reset never runs: its thread gets an error instead of waiting for
// ever, and the thread that reset the queue is the main thread.
TEST_F(MainThreadJobs, AResetFailsTheWaitingJobAndBindsTheCallingThread) {
    std::atomic<bool> ran = false;
    std::string caught;
    std::thread loader([&] {
        try {
            RunOnMainThread([&] { ran = true; });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
    });
    while (PendingMainThreadJobs() == 0)
        std::this_thread::yield();
    std::thread resetter([] {
        ResetMainThreadJobs();
        EXPECT_TRUE(OnJobsMainThread());
    });
    resetter.join();
    loader.join();
    EXPECT_FALSE(ran);
    EXPECT_EQ(caught, "the main thread's job queue was reset");
    EXPECT_EQ(PendingMainThreadJobs(), 0u);
    EXPECT_FALSE(OnJobsMainThread());
    EXPECT_EQ(DrainMainThreadJobs(), 0);
}

} // namespace
