// The map worker thread: started once, woken by the frame's signal, its render run on the main thread
// while the frame waits, faults handed to the frame, stopped and started again.
#include "game/mapview/map_screen.h"
#include "game/mapview/map_worker.h"
#include "game/shell/map_screen_flags.h"
#include "platform/d3d9/recording_device.h"
#include "platform/win32/sleep.h"
#include "render/d3d_check.h"
#include "render/main_thread_jobs.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// The worker renders the real "MAP" scene of a renderer on the recording device, which refuses (and
// records as a fault) any device call made off the main thread. The scene has its main pass and the two
// picking passes, which stay off unless a snapshot is asked for.
class MapWorkerTest : public testing::Test {
protected:
    void SetUp() override {
        BindMainThreadJobs();
        ResetMapScreen();
        ResetRenderDeviceModule();
        win32::SetSleepWaits(false);
        session = d3d9::InstallRecordingBackend();
        session->Logging = false;
        render = T3D_Render::Create();
        static int window;
        render->InitDevice(reinterpret_cast<win32::HWND>(&window), 64, 64, false, 1, 0, d3d9::D3DFMT_D24S8);
        MainRender = render;
        scene = render->Scene_Get(render->Scene_Add("MAP"));
        for (const char* pass : {"MAIN", "CP_XYZ", "CP_INDEX"})
            scene->AddPass(pass, 0, 0, 0, 0);
        scene->EnablePass("CP_XYZ", false);
        scene->EnablePass("CP_INDEX", false);
        MapPickState = TMapPickState::Valid;
    }
    void TearDown() override {
        StopMapPickWorker();
        ResetMapScreen();
        EXPECT_EQ(session->Faults, std::vector<std::string>{}) << "every device call on the main thread";
        MainRender = nullptr;
        render->Destroy();
        d3d9::UninstallRecordingBackend();
        ResetD3DCheck();
        MapPickState = TMapPickState::Valid;
    }
    void Frame() {
        SignalMapPickWorker();
        WaitForMapPickWorker();
        CountRender();
    }
    // Renders of the scene so far (each presents).
    int32_t Renders() const { return static_cast<int32_t>(session->PresentCount); }
    // A render since the last count with the picking passes on (the scene counts the passes it rendered
    // in its last render).
    void CountRender() {
        if (Renders() > counted && scene->Statistics.PassesRendered == 3)
            ++pickingRenders;
        counted = Renders();
    }
    // The scene's next present fails until the renderer gives up and halts.
    void FailNextRender() { session->FailCall("Present", d3d9::D3DERR_INVALIDCALL, 11); }

    int32_t counted = 0, pickingRenders = 0;
    std::shared_ptr<d3d9::RecordingSession> session;
    T3D_Render* render = nullptr;
    T3D_Scene* scene = nullptr;
};

TEST_F(MapWorkerTest, StartRunsOneWorkerOnItsOwnThread) {
    EXPECT_FALSE(MapPickWorkerRunning());
    EXPECT_EQ(MapPickWorkerThread(), std::thread::id{});
    StartMapPickWorker();
    ASSERT_TRUE(MapPickWorkerRunning());
    const std::thread::id worker = MapPickWorkerThread();
    EXPECT_NE(worker, std::thread::id{});
    EXPECT_NE(worker, std::this_thread::get_id());
    // A second start keeps the running worker.
    StartMapPickWorker();
    EXPECT_EQ(MapPickWorkerThread(), worker);
}

TEST_F(MapWorkerTest, TheRenderRunsOnTheMainThreadWhileTheFrameWaits) {
    StartMapPickWorker();
    SignalMapPickWorker();
    // The frame's simulation runs meanwhile: the worker's render waits for the main thread. The worker
    // posts it whenever the system runs its thread, which on a busy machine can take a while.
    for (int waited = 0; waited < 10000 && PendingMainThreadJobs() == 0; waited += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Renders(), 0);
    EXPECT_EQ(PendingMainThreadJobs(), 1u);
    WaitForMapPickWorker();
    EXPECT_EQ(Renders(), 1);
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
    EXPECT_EQ(Renders(), static_cast<int32_t>(rows.size()));
    // The picking passes are off again after each snapshot.
    EXPECT_EQ(scene->PassEnabled, (std::vector<uint8_t>{1, 0, 0}));
}

TEST_F(MapWorkerTest, ManyFramesEachRenderOnce) {
    StartMapPickWorker();
    for (int32_t k = 0; k < 300; ++k) {
        MapPickState = k % 5 == 0 ? TMapPickState::Requested : TMapPickState::Valid;
        Frame();
        ASSERT_EQ(Renders(), k + 1);
    }
    EXPECT_EQ(pickingRenders, 60);
}

TEST_F(MapWorkerTest, ASecondSignalBeforeTheWaitRendersOnce) {
    StartMapPickWorker();
    SignalMapPickWorker();
    SignalMapPickWorker();
    WaitForMapPickWorker();
    // Waiting without a signal returns at once.
    WaitForMapPickWorker();
    EXPECT_EQ(Renders(), 1);
}

TEST_F(MapWorkerTest, AFaultOfTheRenderReachesTheWaitAndTheWorkerGoesOn) {
    StartMapPickWorker();
    FailNextRender();
    SignalMapPickWorker();
    EXPECT_THROW(WaitForMapPickWorker(), std::runtime_error);
    EXPECT_EQ(Renders(), 0);
    ResetD3DCheck();
    win32::SetSleepWaits(false);
    Frame();
    EXPECT_EQ(Renders(), 1);
}

TEST_F(MapWorkerTest, StopJoinsTheWorkerAndAStartAfterwardsRunsAgain) {
    StopMapPickWorker(); // nothing started: nothing to stop
    StartMapPickWorker();
    Frame();
    // Stopped with a signalled step: the step finishes first.
    SignalMapPickWorker();
    StopMapPickWorker();
    EXPECT_EQ(Renders(), 2);
    EXPECT_FALSE(MapPickWorkerRunning());
    SignalMapPickWorker();
    WaitForMapPickWorker();
    EXPECT_EQ(Renders(), 2);
    StartMapPickWorker();
    Frame();
    EXPECT_EQ(Renders(), 3);
    StopMapPickWorker();
    StopMapPickWorker();
}

TEST_F(MapWorkerTest, TheMapFrameDrivesTheWorker) {
    StartMapPickWorker();
    // A held map runs no campaign, and its scene is rendered all the same.
    MapHeld = true;
    MapPickState = TMapPickState::Requested;
    MapScreenFrame();
    CountRender();
    EXPECT_EQ(pickingRenders, 1);
    EXPECT_EQ(MapPickState, TMapPickState::Rendered);
    EXPECT_FALSE(MapPickWorkerBusy);
    // The next frame takes the snapshot over for reading.
    MapScreenFrame();
    CountRender();
    EXPECT_EQ(MapPickState, TMapPickState::Valid);
    EXPECT_EQ(Renders(), 2);
    EXPECT_EQ(pickingRenders, 1);
    MapHeld = false;
}

} // namespace
