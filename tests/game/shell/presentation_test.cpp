// The presentation queue on a campaign built in code: tasks start at the head and hold the queue for
// their duration, their actions, the hero's walk and the overlays as drawn.
#include "engine/game_clock.h"
#include "engine/render_settings.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/scenario_tables.h"
#include "game/shell/frame_tick.h"
#include "game/shell/input_record.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/presentation.h"
#include "game/shell/shell_services.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "tests/support/recorded_drawing.h"
#include "tools/worlds/campaign_map_fake.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sprite numbers as they appear in the recorded draws, for example "sprite 7" for the fade.
constexpr int32_t kFade = 7;
constexpr int32_t kBar = 8;
constexpr int32_t kPicture = 9;

uint32_t ticks = 0;
uint32_t Ticks() {
    return ticks;
}

// The hooks installed in SetUp capture nothing, so what they record and answer is kept at
// namespace scope and reset before each test.
std::vector<std::string> calls;
bool insideArea = true;

// Runs the queue against a fake campaign map, with the shell's hooks replaced by ones that note
// their calls and with drawing recorded as text. Tests add tasks, step time with Frame, then
// compare the flags, the noted calls and the draws. ResetShellServices must come before the hooks
// are installed, or it would take them away again.
class PresentationTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallFakeCampaignMap();
        BuildMovementWorld(3, 2);
        ResetShellServices();
        ResetFrameTick();
        calls.clear();
        insideArea = true;
        previousTick = SetTickSource(Ticks);
        ticks = 1000;
        ResetGameClock();
        recorded_drawing::Install();
        recorded_drawing::AddSprite(kFade, 800, 600);
        // The bar is 60 high in a GUI of height 600, so a fully shown lower bar stands at 540;
        // placed by the window's 768 it would stand at 708.
        recorded_drawing::AddSprite(kBar, 800, 60);
        recorded_drawing::AddSprite(kPicture, 200, 100);
        // The overlays are drawn while the interface's scene renders.
        MainRender->CurrentScene = 0;
        // A scaled GUI: the bars are placed in the GUI space they are drawn in, not by the window's height.
        ScreenHeight = 768;
        savedGuiHeight = GuiHeight;
        GuiHeight = 600;
        StoryCheckDue = false;
        ShellServices.SetMapPause = [](bool paused) { calls.push_back(paused ? "pause" : "run"); };
        ShellServices.SetMapPanelsVisible = [](bool v) { calls.push_back(v ? "panels on" : "panels off"); };
        ShellServices.IsInsideMapArea = [](float, float) { return insideArea; };
        ShellServices.BuildArmyPath = [](int32_t army) { calls.push_back("path " + std::to_string(army)); };
        ShellServices.HideArmyPath = [] { calls.push_back("hide path"); };
        ShellServices.FadeSprite = [] { return kFade; };
        ShellServices.LetterboxSprite = [] { return kBar; };
        CampaignView.UpdateArmyModel = [](int32_t army) { calls.push_back("model " + std::to_string(army)); };
        ClearPresentationTasks();
        // Clearing the queue may itself call the hooks, so the notes are emptied once more and a
        // test sees only its own calls.
        calls.clear();
    }
    void TearDown() override {
        GuiHeight = savedGuiHeight;
        ClearPresentationTasks();
        StoryCheckDue = false;
        recorded_drawing::Uninstall();
        SetTickSource(previousTick);
        ResetGameClock();
        ResetShellServices();
        ResetFrameTick();
        ResetMovementWorld();
    }
    int32_t savedGuiHeight = 0;
    // One frame at time t: the queue runs, the overlays are drawn.
    std::vector<std::string> Frame(uint32_t t) {
        ticks = t;
        RunPresentationTasks();
        // The map's request to look for its next story event, noted once per raise.
        if (StoryCheckDue)
            calls.push_back("story check");
        // The flag is taken back after each frame, so a second "story check" in the notes means
        // that it was raised again.
        StoryCheckDue = false;
        GetTimeMs(true);
        // Earlier draws are dropped just before the overlays are drawn, so the result holds this
        // frame's overlays only.
        recorded_drawing::ClearDraws();
        DrawPresentationFade();
        return recorded_drawing::Draws();
    }

    TickSource previousTick = nullptr;
};

// The clock stands still at 1000 throughout, so it is the count of frames, not time, that moves
// the queue on. A task of duration 0 acts and leaves in the same frame; the next one waits for the
// following frame.
TEST_F(PresentationTest, TasksOfDurationZeroRunOneAFrame) {
    AddPresentationTask(ptHeroControlOff, 0, 0, 0);
    AddPresentationTask(ptHideInterface, 0, 0, 0);
    AddPresentationTask(ptLockInput, 0, 0, 0);
    Frame(1000);
    EXPECT_FALSE(HeroControlEnabled);
    EXPECT_TRUE(MapInterfaceVisible);
    EXPECT_EQ(PresentationTasks.size(), 2u);
    Frame(1000);
    EXPECT_FALSE(MapInterfaceVisible);
    EXPECT_FALSE(MapInputLocked);
    EXPECT_EQ(calls, (std::vector<std::string>{"panels off"}));
    Frame(1000);
    EXPECT_TRUE(MapInputLocked);
    EXPECT_TRUE(PresentationTasks.empty());
    EXPECT_EQ(calls, (std::vector<std::string>{"panels off", "story check"})) << "asked once, when emptied";
    // Running an already empty queue must not ask for the story check again.
    Frame(1000);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(PresentationTest, ATimedTaskHoldsTheQueueForItsDuration) {
    AddPresentationTask(ptHold, 0, 2000, 0);
    AddPresentationTask(ptHeroControlOn, 0, 0, 0);
    HeroControlEnabled = false;
    Frame(1500);
    // The duration counts from the frame in which the task starts at the head, not from when it
    // was added at 1000. It therefore ends at 1500 + 2000: 3499 still holds, 3500 lets go.
    EXPECT_EQ(PresentationTasks.front().StartTime, 1500);
    Frame(3499);
    EXPECT_EQ(PresentationTasks.size(), 2u);
    EXPECT_FALSE(HeroControlEnabled);
    Frame(3500);
    EXPECT_EQ(PresentationTasks.size(), 1u);
    // The frame that ends a timed task does not start its successor, so a second frame at the same
    // time is needed to switch the hero control on.
    Frame(3500);
    EXPECT_TRUE(HeroControlEnabled);
    EXPECT_TRUE(PresentationTasks.empty());
}

TEST_F(PresentationTest, ActionsOfTheFlagAndClockKinds) {
    struct Case {
        uint8_t Kind;
        int32_t Value;
        std::vector<std::string> Calls;
    };
    MapTime = 5;
    AddPresentationTask(ptPause, 0, 0, 0);
    Frame(1000);
    EXPECT_TRUE(PresentationPaused);
    AddPresentationTask(ptResume, 0, 0, 0);
    Frame(1000);
    EXPECT_FALSE(PresentationPaused);
    // Each task was alone in the queue, so each emptied it and raised its own story check.
    EXPECT_EQ(calls, (std::vector<std::string>{"pause", "story check", "run", "story check"}));
    // A skip of 300,000 game minutes is 3e9 ticks: beyond 32 bits.
    AddPresentationTask(ptTimeSkip, 300000, 4000, 0);
    Frame(2000);
    EXPECT_TRUE(TimeSkipActive);
    // The delta is 300000 * 10000 and the target adds the MapTime of 5 set above; both are beyond
    // the 32-bit limit of 2147483647.
    EXPECT_EQ(TimeSkip.Delta, 3000000000LL);
    EXPECT_EQ(TimeSkip.Target, 3000000005LL);
    EXPECT_EQ(TimeSkip.StartTime, 2000);
    EXPECT_EQ(TimeSkip.Duration, 4000);
    AddPresentationTask(ptResetOverlays, 0, 300, 0);
    Frame(6000);
    // The first frame at 6000 ends the skip, 4000 ms after its start at 2000; the second starts
    // the overlay reset, which is why the overlay's start time is 6000.
    Frame(6000);
    EXPECT_FALSE(TimeSkipActive);
    EXPECT_EQ(FadeOverlay.StartTime, 6000);
    EXPECT_EQ(LetterboxOverlay.Duration, 300);
}

TEST_F(PresentationTest, FadeInHidesTheHeroAndFadeOutBringsItBack) {
    AddPresentationTask(ptFadeIn, 0, 1000, 0);
    EXPECT_EQ(Frame(1000), (std::vector<std::string>{})) << "not drawn at its first millisecond";
    EXPECT_EQ(MapArmy(PlayerArmyIndex).Active, 0);
    // Half of 255 is 127.5, cut down to 127.
    EXPECT_EQ(Frame(1500), (std::vector<std::string>{"scene 0 sprite 7 at (0, 0) alpha 127"}));
    EXPECT_EQ(CursorKind, TCursorKind::None);
    // The alpha stays at 255 long after the duration, and the overlay is still drawn although its
    // task has left the queue.
    EXPECT_EQ(Frame(9000), (std::vector<std::string>{"scene 0 sprite 7 at (0, 0) alpha 255"}));
    AddPresentationTask(ptFadeOut, 0, 1000, 0);
    EXPECT_EQ(Frame(10000), (std::vector<std::string>{"scene 0 sprite 7 at (0, 0) alpha 255"}));
    EXPECT_EQ(MapArmy(PlayerArmyIndex).Active, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"story check", "model 0"}));
    // The alpha on the way out is 255 minus the one on the way in: three quarters give 191.25, cut
    // to 191, so 64 is left. Cutting 63.75 directly would give 63.
    EXPECT_EQ(Frame(10750), (std::vector<std::string>{"scene 0 sprite 7 at (0, 0) alpha 64"}));
    EXPECT_EQ(Frame(11000), (std::vector<std::string>{}));
    EXPECT_EQ(CursorKind, TCursorKind::Normal);
}

TEST_F(PresentationTest, LetterboxBarsSlideInAndOut) {
    AddPresentationTask(ptLetterboxIn, 0, 1000, 0);
    Frame(1000);
    // Half way in, 30 of the bar's 60 rows show: the upper bar stands at -60 + 30 and the lower
    // one at 600 - 30.
    EXPECT_EQ(Frame(1500), (std::vector<std::string>{"scene 0 sprite 8 at (0, -30) alpha -1",
                                                     "scene 0 sprite 8 at (0, 570) alpha -1"}));
    AddPresentationTask(ptLetterboxOut, 0, 1000, 0);
    Frame(3000);
    // The first frame at 3000 ends the slide in and the second starts the slide out, so at 3250 a
    // quarter of the way is done and 45 rows are still showing.
    Frame(3000);
    EXPECT_EQ(Frame(3250), (std::vector<std::string>{"scene 0 sprite 8 at (0, -15) alpha -1",
                                                     "scene 0 sprite 8 at (0, 555) alpha -1"}));
}

TEST_F(PresentationTest, ALetterboxOfDurationZeroIsFullyShown) {
    AddPresentationTask(ptLetterboxIn, 0, 0, 0);
    Frame(1000);
    // A zero duration counts as finished from the start, so no share of it is worked out and both
    // bars stand at their full 60 rows.
    EXPECT_EQ(Frame(1001), (std::vector<std::string>{"scene 0 sprite 8 at (0, 0) alpha -1",
                                                     "scene 0 sprite 8 at (0, 540) alpha -1"}));
    EXPECT_EQ(CursorKind, TCursorKind::None);
}

TEST_F(PresentationTest, APictureFadesInWithTheArrowCursor) {
    // For this kind the task's value is the sprite to show. After 100 of 400 ms the alpha is
    // 63.75, cut to 63.
    AddPresentationTask(ptPictureIn, kPicture, 400, 0);
    Frame(1000);
    EXPECT_EQ(Frame(1100), (std::vector<std::string>{"scene 0 sprite 9 at (0, 0) alpha 63"}));
    EXPECT_EQ(CursorKind, TCursorKind::Normal);
}

TEST_F(PresentationTest, AfterClearingOnlyTheCursorChanges) {
    AddPresentationTask(ptFadeIn, 0, 1000, 0);
    AddPresentationTask(ptLetterboxIn, 0, 1000, 0);
    AddPresentationTask(ptHideInterface, 0, 0, 0);
    Frame(1000);
    Frame(2000);
    // The fade starts at 1000 and ends at 2000, and the letterbox starts at 3000. The interface
    // task is therefore still waiting when the queue is cleared, and it must not take effect
    // afterwards.
    Frame(3000);
    ClearPresentationTasks();
    // Any cursor other than the normal one would do; it makes the change by the next frame
    // visible.
    CursorKind = TCursorKind::FriendlyBuilding;
    EXPECT_EQ(Frame(3500), (std::vector<std::string>{}));
    EXPECT_EQ(CursorKind, TCursorKind::Normal);
    EXPECT_TRUE(PresentationTasks.empty());
    EXPECT_TRUE(HeroControlEnabled);
    EXPECT_TRUE(MapInterfaceVisible);
    EXPECT_FALSE(FadeOverlay.Active);
}

TEST_F(PresentationTest, FadeAlphaCases) {
    struct Case {
        int32_t Elapsed, Duration, Alpha;
    };
    // Zero and negative durations give 255 and a negative elapsed time gives 0. A very long
    // elapsed time also counts as done: 600000 of 1000000 gives 255 where the plain share would be
    // 153, while 499999 still gives its share of 127.
    for (const Case& c :
         {Case{0, 0, 255}, Case{500, -1, 255}, Case{600000, 1000000, 255}, Case{499999, 1000000, 127},
          Case{500, 1000, 127}, Case{2000, 1000, 255}, Case{-50, 1000, 0}, Case{0, 1000, 0}})
        EXPECT_EQ(FadeAlpha(c.Elapsed, c.Duration), c.Alpha) << c.Elapsed << " of " << c.Duration;
}

// The walk task's target type.
int32_t WalkTo(TStoryTarget target) {
    return static_cast<int32_t>(target);
}

TEST_F(PresentationTest, AWalkOutsideThePlayableAreaHoldsItsOwnDuration) {
    insideArea = false;
    MapBuildings[1].X = 180;
    MapBuildings[1].Z = 170;
    // A target unlike the building's cell, so that an unchanged value shows that the walk was not
    // taken up.
    HeroTargetCell = {1, 2};
    AddPresentationTask(ptHeroWalk, 1, 300, WalkTo(TStoryTarget::Building));
    Frame(1000);
    EXPECT_EQ(PresentationTasks.front().Duration, 300);
    EXPECT_EQ(HeroTargetCell.Column, 1);
    EXPECT_EQ(HeroTargetCell.Row, 2);
    EXPECT_TRUE(calls.empty());
    Frame(1300);
    EXPECT_TRUE(PresentationTasks.empty());
}

TEST_F(PresentationTest, AWalkToAnArmyPlansTheHerosRouteAndWaitsForItsEnd) {
    PlaceArmy(2, 170.4f, 160.6f);
    // A leftover step progress; planning the new route must set it back to 0 and start the segment
    // at the hero's own position.
    ArmyMotionStates[0].StepProgress1 = 9;
    AddPresentationTask(ptHeroWalk, 2, 0, WalkTo(TStoryTarget::Army));
    Frame(1000);
    EXPECT_EQ(HeroTargetArmy, 2);
    EXPECT_EQ(HeroTargetCell.Column, 170);
    // The army's position goes to the nearest cell: 170.4 becomes 170 and 160.6 becomes 161.
    EXPECT_EQ(HeroTargetCell.Row, 161);
    ASSERT_EQ(PresentationTasks.size(), 1u);
    EXPECT_EQ(PresentationTasks.front().Duration, HeroWalkDuration);
    EXPECT_EQ(calls, (std::vector<std::string>{"path 0"}));
    EXPECT_EQ(ArmyMotionStates[0].StepProgress1, 0);
    EXPECT_EQ(ArmyMotionStates[0].SegmentStartX, MapArmy(0).X);
    // The duration of 0 was replaced by HeroWalkDuration, so the walk still holds the queue 49
    // seconds later. EndHeroWalkTask releases it, and the next frame removes it.
    Frame(50000);
    EXPECT_EQ(PresentationTasks.size(), 1u);
    EXPECT_FALSE(PresentationTasks.empty());
    EndHeroWalkTask();
    Frame(50001);
    EXPECT_TRUE(PresentationTasks.empty());
}

TEST_F(PresentationTest, AWalkToABlockedMapPointDoesNotPlan) {
    // The table is sized for one point and that point is number 1, so its numbers count from 1.
    MapPoints.Reset(1);
    MapPoints[1].X = 200;
    MapPoints[1].Z = 200;
    // A path cost of 0 marks the cell as blocked. The target cell is still set, but no route is
    // planned and the task ends in its first frame.
    MapCellAt(200, 200).PathCost = 0;
    AddPresentationTask(ptHeroWalk, 1, 0, WalkTo(TStoryTarget::MapPoint));
    Frame(1000);
    EXPECT_EQ(HeroTargetCell.Column, 200);
    EXPECT_EQ(calls, (std::vector<std::string>{"story check"})) << "no route planned, none hidden";
    EXPECT_TRUE(PresentationTasks.empty());
}

TEST_F(PresentationTest, AWalkToTheBuildingTheHeroStandsInEndsAtOnce) {
    MapBuildings[2].X = 150;
    MapBuildings[2].Z = 150;
    // The hero already stands in the target building, so the target is noted but no route is
    // needed, and the task does not wait for a walk to end.
    MapArmy(0).Building = 2;
    AddPresentationTask(ptHeroWalk, 2, 0, WalkTo(TStoryTarget::Building));
    Frame(1000);
    EXPECT_EQ(HeroTargetBuilding, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"story check"}));
    EXPECT_TRUE(PresentationTasks.empty());
}

} // namespace
