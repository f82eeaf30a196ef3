#include "engine/frame_pacer.h"
#include "engine/main_window.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(FramePacerTest, RateForRefresh) {
    EXPECT_EQ(FrameRateForRefresh(60), 60);
    EXPECT_EQ(FrameRateForRefresh(144), 144);
    // No refresh rate, or one no display has: the fixed rate.
    EXPECT_EQ(FrameRateForRefresh(0), DefaultFrameRate);
    EXPECT_EQ(FrameRateForRefresh(1), DefaultFrameRate);
    EXPECT_EQ(FrameRateForRefresh(100000), DefaultFrameRate);
}

TEST(FramePacerTest, QuickFramesStartOnePeriodApartWithoutDrift) {
    TFramePacer pacer;
    pacer.SetRate(50); // 20 ms
    EXPECT_EQ(pacer.WaitBefore(1000), 0);
    pacer.FrameStarted(1000);
    EXPECT_EQ(pacer.WaitBefore(4000), 17000);
    // The loop woke a little late: the frame after keeps the cadence of the first.
    EXPECT_EQ(pacer.WaitBefore(21500), 0);
    pacer.FrameStarted(21500);
    EXPECT_EQ(pacer.WaitBefore(30000), 11000);
    EXPECT_EQ(pacer.WaitBefore(41000), 0);
}

TEST(FramePacerTest, ASlowFrameIsNotMadeUpByABurst) {
    TFramePacer pacer;
    pacer.SetRate(50);
    pacer.FrameStarted(0);
    // The next frame starts 100 ms late (a slow frame): one period from then, not five frames at once.
    pacer.FrameStarted(120000);
    EXPECT_EQ(pacer.WaitBefore(120001), 19999);
    EXPECT_EQ(pacer.WaitBefore(140000), 0);
}

TEST(FramePacerTest, AnEarlyFrameKeepsTheNextDueTime) {
    TFramePacer pacer;
    pacer.SetRate(50);
    pacer.FrameStarted(0);
    // Work queued for the main thread let frames in early: the next paced frame is still due at 20 ms.
    pacer.FrameStarted(5000);
    pacer.FrameStarted(6000);
    EXPECT_EQ(pacer.WaitBefore(6000), 14000);
}

TEST(FramePacerTest, NoRateMeansNoWaiting) {
    TFramePacer pacer;
    pacer.FrameStarted(0);
    EXPECT_EQ(pacer.WaitBefore(1), 0);
    pacer.SetRate(-5);
    EXPECT_EQ(pacer.Rate(), 0);
    pacer.FrameStarted(0);
    EXPECT_EQ(pacer.WaitBefore(1), 0);
}

// The message loop on the virtual pacing clock: the frames of one second and the time it spent waiting.
int framesRun = 0;
int framesWanted = 0;
bool jobWaiting = false;

class PacedLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        win32::ResetWindowLayer();
        framesRun = 0;
        jobWaiting = false;
        SetVirtualPacingClock(true);
    }
    void TearDown() override {
        ResetMainWindowModule();
        win32::ResetWindowLayer();
    }
};

TEST_F(PacedLoopTest, AnIdleLoopRunsAtTheRateAndWaitsTheRest) {
    SetFramePacing(60, nullptr);
    framesWanted = 60;
    RunMessageLoop(
        [] {
            AdvancePacingClock(1000); // a frame of 1 ms
            if (++framesRun == framesWanted)
                win32::PostQuitMessage(0);
        },
        200);
    EXPECT_EQ(framesRun, 60);
    // 59 periods of 16,666 us between the first frame and the last, 1 ms of each spent in the frame.
    EXPECT_EQ(PacingClockNow(), 59 * 16666 + 1000);
    EXPECT_EQ(PacingWaited(), 59 * (16666 - 1000));
}

TEST_F(PacedLoopTest, SlowFramesRunBackToBack) {
    SetFramePacing(60, nullptr);
    framesWanted = 5;
    RunMessageLoop(
        [] {
            AdvancePacingClock(40000);
            if (++framesRun == framesWanted)
                win32::PostQuitMessage(0);
        },
        200);
    EXPECT_EQ(framesRun, 5);
    EXPECT_EQ(PacingWaited(), 0);
}

TEST_F(PacedLoopTest, WorkForTheMainThreadStartsAFrameAtOnce) {
    SetFramePacing(60, [] { return jobWaiting; });
    RunMessageLoop(
        [] {
            ++framesRun;
            // The first frame queues work: the second frame runs without waiting for its turn.
            jobWaiting = framesRun == 1;
            if (framesRun == 2)
                win32::PostQuitMessage(0);
        },
        200);
    EXPECT_EQ(framesRun, 2);
    EXPECT_EQ(PacingWaited(), 0);
}

TEST_F(PacedLoopTest, WithoutPacingFramesNeverWait) {
    framesWanted = 100;
    RunMessageLoop(
        [] {
            if (++framesRun == framesWanted)
                win32::PostQuitMessage(0);
        },
        200);
    EXPECT_EQ(framesRun, 100);
    EXPECT_EQ(PacingWaited(), 0);
}

TEST_F(PacedLoopTest, AWakeFromAnotherThreadEndsTheRealWait) {
    SetVirtualPacingClock(false);
    const auto start = std::chrono::steady_clock::now();
    std::thread waker([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        WakeMessageLoop();
    });
    PacingWait(30000000); // 30 s unless woken
    waker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

} // namespace
