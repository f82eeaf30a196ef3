// The map worker thread: started once, woken by the frame's signal, its render run on the main thread
// while the frame waits, faults handed to the frame, stopped and started again.
#include "game/mapview/map_screen.h"
#include "game/mapview/map_screen_flags.h"
#include "game/mapview/map_screen_links.h"
#include "game/mapview/map_worker.h"
#include "render/main_thread_jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

std::atomic<int32_t> renders{0};
std::atomic<int32_t> pickingRenders{0};
std::atomic<int32_t> offMainRenders{0};
std::atomic<bool> failNext{false};

void RecordRender(bool picking) {
    if (!OnJobsMainThread())
        ++offMainRenders;
    if (failNext.exchange(false))
        throw std::runtime_error("render failed");
    ++renders;
    if (picking)
        ++pickingRenders;
}

class MapWorkerTest : public testing::Test {
protected:
    void SetUp() override {
        BindMainThreadJobs();
        ResetMapScreen();
        ResetMapScreenLinks();
        MapScreenLinks.RenderMapScene = RecordRender;
        renders = 0;
        pickingRenders = 0;
        offMainRenders = 0;
        failNext = false;
        MapPickState = TMapPickState::Valid;
    }
    void TearDown() override {
        StopMapPickWorker();
        ResetMapScreen();
        ResetMapScreenLinks();
        MapPickState = TMapPickState::Valid;
    }
    static void Frame() {
        MapPickWorker.Signal();
        MapPickWorker.Wait();
    }
};

TEST_F(MapWorkerTest, StartRunsOneWorkerOnItsOwnThread) {
    EXPECT_FALSE(MapPickWorkerRunning());
    EXPECT_EQ(MapPickWorkerThread(), std::thread::id{});
    StartMapPickWorker();
    ASSERT_TRUE(MapPickWorkerRunning());
    const std::thread::id worker = MapPickWorkerThread();
    EXPECT_NE(worker, std::thread::id{});
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_EQ(MapPickWorker.Signal, SignalMapPickWorker);
    EXPECT_EQ(MapPickWorker.Wait, WaitForMapPickWorker);
    // A second start keeps the running worker.
    StartMapPickWorker();
    EXPECT_EQ(MapPickWorkerThread(), worker);
}

TEST_F(MapWorkerTest, TheRenderRunsOnTheMainThreadWhileTheFrameWaits) {
    StartMapPickWorker();
    MapPickWorker.Signal();
    // The frame's simulation runs meanwhile: the worker's render waits for the main thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(renders, 0);
    EXPECT_EQ(PendingMainThreadJobs(), 1u);
    MapPickWorker.Wait();
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(offMainRenders, 0);
    EXPECT_EQ(PendingMainThreadJobs(), 0u);
}

TEST_F(MapWorkerTest, PickingPassesOnlyWhenASnapshotIsRequested) {
    StartMapPickWorker();
    struct Row {
        TMapPickState before, after;
        int32_t picking;
    };
    using enum TMapPickState;
    const std::vector<Row> rows = {{Requested, Rendered, 1}, {Rendered, Rendered, 0},
                                   {Valid, Valid, 0},        {HeroWalks, HeroWalks, 0},
                                   {Settling, Settling, 0},  {Requested, Rendered, 1}};
    int32_t picked = 0;
    for (const Row& row : rows) {
        MapPickState = row.before;
        Frame();
        picked += row.picking;
        EXPECT_EQ(MapPickState, row.after) << int(row.before);
        EXPECT_EQ(pickingRenders, picked) << int(row.before);
    }
    EXPECT_EQ(renders, static_cast<int32_t>(rows.size()));
}

TEST_F(MapWorkerTest, ManyFramesEachRenderOnce) {
    StartMapPickWorker();
    for (int32_t k = 0; k < 300; ++k) {
        MapPickState = k % 5 == 0 ? TMapPickState::Requested : TMapPickState::Valid;
        Frame();
        ASSERT_EQ(renders, k + 1);
    }
    EXPECT_EQ(pickingRenders, 60);
    EXPECT_EQ(offMainRenders, 0);
}

TEST_F(MapWorkerTest, ASecondSignalBeforeTheWaitRendersOnce) {
    StartMapPickWorker();
    MapPickWorker.Signal();
    MapPickWorker.Signal();
    MapPickWorker.Wait();
    // Waiting without a signal returns at once.
    MapPickWorker.Wait();
    EXPECT_EQ(renders, 1);
}

TEST_F(MapWorkerTest, AFaultOfTheRenderReachesTheWaitAndTheWorkerGoesOn) {
    StartMapPickWorker();
    failNext = true;
    MapPickWorker.Signal();
    EXPECT_THROW(MapPickWorker.Wait(), std::runtime_error);
    EXPECT_EQ(renders, 0);
    Frame();
    EXPECT_EQ(renders, 1);
}

TEST_F(MapWorkerTest, StopJoinsTheWorkerAndAStartAfterwardsRunsAgain) {
    StopMapPickWorker(); // nothing started: nothing to stop
    StartMapPickWorker();
    Frame();
    // Stopped with a signalled step: the step finishes first.
    MapPickWorker.Signal();
    StopMapPickWorker();
    EXPECT_EQ(renders, 2);
    EXPECT_FALSE(MapPickWorkerRunning());
    EXPECT_EQ(MapPickWorker.Signal, nullptr);
    EXPECT_EQ(MapPickWorker.Wait, nullptr);
    SignalMapPickWorker();
    WaitForMapPickWorker();
    EXPECT_EQ(renders, 2);
    StartMapPickWorker();
    Frame();
    EXPECT_EQ(renders, 3);
    StopMapPickWorker();
    StopMapPickWorker();
}

TEST_F(MapWorkerTest, TheMapFrameDrivesTheWorker) {
    StartMapPickWorker();
    // A held map runs no campaign, and its scene is rendered all the same.
    MapHeld = true;
    MapPickState = TMapPickState::Requested;
    MapScreenFrame();
    EXPECT_EQ(pickingRenders, 1);
    EXPECT_EQ(MapPickState, TMapPickState::Rendered);
    EXPECT_FALSE(MapPickWorkerBusy);
    // The next frame takes the snapshot over for reading.
    MapScreenFrame();
    EXPECT_EQ(MapPickState, TMapPickState::Valid);
    EXPECT_EQ(renders, 2);
    EXPECT_EQ(pickingRenders, 1);
    EXPECT_EQ(offMainRenders, 0);
    MapHeld = false;
}

} // namespace
